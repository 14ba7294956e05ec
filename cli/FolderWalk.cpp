/*
 * Flattens the command's arguments into one list of photo files, with a line for each folder that
 * could not be read. A single Walker serves all the arguments, so its set of folders already seen
 * spans the whole call, and it appends directly to the result that CollectPhotoFiles returns.
 */
#include "cli/FolderWalk.h"

#include "cli/FolderIdentity.h"
#include "cli/FolderListing.h"
#include "files/PathText.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace pravik {

namespace {

namespace fs = std::filesystem;

class Walker {
public:
    explicit Walker(WalkResult& result) : m_result(result) { }

    void Walk(const fs::path& folder)
    {
        std::error_code error;
        const std::optional<FolderId> id = IdentifyFolder(folder, error);
        if (!id)
            return Unreadable(folder, error);
        // Recorded before descending and by identity, not path; otherwise a link back to a parent
        // folder would recurse without end.
        if (!m_seen.insert(*id).second)
            return;

        std::vector<FolderEntry> entries;
        // A failure skips this folder alone; the walk goes on with its siblings.
        if ((error = ListFolder(folder, entries)))
            return Unreadable(folder, error);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });

        // Files and subfolders share one order: a.jpg, b and c.jpg give a.jpg, then the photos in
        // b, then c.jpg.
        for (const FolderEntry& entry : entries) {
            if (entry.folder)
                Walk(folder / entry.name);
            else if (HasPhotoExtension(entry.name))
                m_result.files.push_back(folder / entry.name); // broken links too: the check reports them
        }
    }

private:
    void Unreadable(const fs::path& folder, const std::error_code& error)
    {
        m_result.errors.push_back(PathText(folder) + ": cannot read folder (" + error.message() + ")");
    }

    WalkResult& m_result;
    std::set<FolderId> m_seen;
};

} // namespace

bool HasPhotoExtension(const std::filesystem::path& path)
{
    // A file named just ".jpg" has no extension by std::filesystem's rules, so it is not matched.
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
        if (IsFolder(argument)) // one that cannot be read is reported as such, not checked as a photo
            walker.Walk(argument);
        else
            result.files.push_back(argument); // a missing file gets its verdict from the check
    }
    return result;
}

} // namespace pravik
