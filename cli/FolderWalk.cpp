#include "cli/FolderWalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>
#include <utility>

namespace pravik {

namespace {

namespace fs = std::filesystem;

using FolderId = std::pair<dev_t, ino_t>;

class Walker {
public:
    explicit Walker(WalkResult& result) : m_result(result) { }

    void Walk(const fs::path& folder)
    {
        struct stat info { };
        if (::stat(folder.c_str(), &info) != 0 || !m_seen.insert({info.st_dev, info.st_ino}).second)
            return;

        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.push_back(*it);
        if (error) {
            m_result.errors.push_back(folder.string() + ": cannot read folder (" + error.message() + ")");
            return;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });

        for (const auto& entry : entries) {
            std::error_code statusError;
            if (entry.is_directory(statusError))
                Walk(entry.path());
            else if (HasPhotoExtension(entry.path()))
                m_result.files.push_back(entry.path()); // broken links too: the check reports them
        }
    }

private:
    WalkResult& m_result;
    std::set<FolderId> m_seen;
};

} // namespace

bool HasPhotoExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg";
}

WalkResult CollectPhotoFiles(const std::vector<std::filesystem::path>& arguments)
{
    WalkResult result;
    Walker walker(result);
    for (const auto& argument : arguments) {
        std::error_code error;
        if (fs::is_directory(argument, error))
            walker.Walk(argument);
        else
            result.files.push_back(argument); // a missing file gets its verdict from the check
    }
    return result;
}

} // namespace pravik
