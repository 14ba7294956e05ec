#include "cli/FolderWalk.h"

#include "cli/FolderIdentity.h"
#include "files/PathText.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

namespace pravik {

namespace {

namespace fs = std::filesystem;

class Walker {
public:
    explicit Walker(WalkResult& result) : m_result(result) { }

    void Walk(const fs::path& folder)
    {
        const std::optional<FolderId> id = IdentifyFolder(folder);
        if (!id || !m_seen.insert(*id).second)
            return;

        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.push_back(*it);
        if (error) {
            m_result.errors.push_back(PathText(folder) + ": cannot read folder (" + error.message() + ")");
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
    std::string extension = PathText(path.extension());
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
