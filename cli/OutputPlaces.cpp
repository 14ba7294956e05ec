#include "cli/OutputPlaces.h"

#include "cli/FolderIdentity.h"
#include "files/AbsolutePath.h"
#include "files/CreateFolders.h"
#include "files/FolderAccess.h"
#include "files/PathText.h"

#include <algorithm>

namespace pravik {

namespace {

namespace fs = std::filesystem;

// Links and ".." resolved where the place exists, so that two names of one place compare equal.
fs::path Absolute(const fs::path& path)
{
    fs::path absolute = AbsolutePath(path);
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path(); // no trailing separator
    if (auto resolved = ResolvedPath(absolute))
        return *resolved;
    if (auto folder = ResolvedPath(absolute.parent_path()))
        return *folder / absolute.filename();
    return absolute.lexically_normal();
}

std::optional<std::string> RefuseFolder(const char* option, const fs::path& folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status))
        return std::nullopt; // made before the run, which says why it cannot be
    if (!fs::is_directory(status))
        return std::string(option) + ": " + PathText(folder) + " is not a folder";
    if (!FolderWritable(folder))
        return std::string(option) + ": cannot write in " + PathText(folder);
    return std::nullopt;
}

// The folders `path` lies in, from the nearest one that exists up to the root, as the file system
// resolves them: each spelling of one folder (case, a trailing dot, a \\?\ prefix, a link) gives
// the same identities.
std::vector<FolderId> EnclosingFolders(const fs::path& path)
{
    fs::path existing = AbsolutePath(path);
    std::optional<fs::path> resolved;
    while (!(resolved = ResolvedPath(existing)) && existing.has_relative_path())
        existing = existing.parent_path();
    std::vector<FolderId> folders;
    for (fs::path folder = resolved.value_or(fs::path()); !folder.empty(); folder = folder.parent_path()) {
        if (auto id = IdentifyFolder(folder / "")) // the separator makes a drive name its root folder
            folders.push_back(*id);
        if (!folder.has_relative_path())
            break;
    }
    return folders;
}

// The folder a named photo lies in, by its name and, for a link, by the file it names.
std::vector<FolderId> PhotoFolders(const fs::path& photo)
{
    std::vector<FolderId> folders;
    if (auto id = IdentifyFolder(AbsolutePath(photo).parent_path() / ""))
        folders.push_back(*id);
    if (auto resolved = ResolvedPath(photo))
        if (auto id = IdentifyFolder(resolved->parent_path() / ""))
            folders.push_back(*id);
    return folders;
}

bool Contains(const std::vector<FolderId>& folders, const std::optional<FolderId>& folder)
{
    return folder && std::find(folders.begin(), folders.end(), *folder) != folders.end();
}

// A folder of photos written where the next run would take them for new ones, or over the photo
// that was checked.
std::optional<std::string> RefuseOutputAmongPhotos(const char* option, const fs::path& outputDir,
                                                   const std::vector<fs::path>& arguments)
{
    const std::vector<FolderId> enclosing = EnclosingFolders(outputDir);
    const std::optional<FolderId> target = IdentifyFolder(outputDir);
    for (const fs::path& argument : arguments) {
        if (const std::optional<FolderId> input = IdentifyFolder(argument)) {
            if (Contains(enclosing, input))
                return std::string(option) + ": " + PathText(outputDir) + " is inside the folder to check "
                       + PathText(argument) + "; choose a folder outside it";
        } else if (target && Contains(PhotoFolders(argument), target)) {
            return std::string(option) + ": " + PathText(outputDir) + " holds the photo to check "
                   + PathText(argument) + "; choose another folder";
        }
    }
    return std::nullopt;
}

std::optional<std::string> RefuseTable(const fs::path& table, const BatchOptions& options,
                                       const std::vector<fs::path>& photos)
{
    std::error_code error;
    const fs::file_status status = fs::status(table, error);
    const fs::path absolute = Absolute(table);
    if (fs::is_directory(status))
        return "--csv: " + PathText(table) + " is a folder";
    for (const auto& [option, folder] : {std::pair{"--export", options.exportDir},
                                         {"--explain", options.explainDir},
                                         {"--prepared", options.preparedDir},
                                         {"--whitened", options.whitenedDir}})
        if (folder && absolute == Absolute(*folder))
            return "--csv: " + PathText(table) + " is the folder of " + option;
    if (fs::exists(status) && !fs::is_regular_file(status))
        return std::nullopt; // a device or a pipe, written to as it is
    const fs::path folder = absolute.parent_path();
    if (!fs::is_directory(folder, error))
        return "--csv: there is no folder " + PathText(folder);
    if (!FolderWritable(folder))
        return "--csv: cannot write in " + PathText(folder);
    for (const fs::path& photo : photos)
        if (fs::equivalent(table, photo, error))
            return "--csv: " + PathText(table) + " is one of the photos to check";
    return std::nullopt;
}

std::optional<std::string> MakeFolder(const char* option, const std::optional<fs::path>& folder)
{
    if (!folder)
        return std::nullopt;
    if (const std::error_code error = CreateFolders(*folder))
        return std::string(option) + ": cannot create " + PathText(*folder) + ": " + error.message();
    return std::nullopt;
}

} // namespace

std::optional<std::string> RefuseOutputs(const CommandLine& command, const std::vector<fs::path>& photos)
{
    const BatchOptions& options = command.options;
    for (const auto& [option, folder] : {std::pair{"--export", options.exportDir},
                                         {"--prepared", options.preparedDir},
                                         {"--whitened", options.whitenedDir}})
        if (folder) {
            if (auto refusal = RefuseFolder(option, *folder))
                return refusal;
            if (auto refusal = RefuseOutputAmongPhotos(option, *folder, command.arguments))
                return refusal;
        }
    if (options.explainDir)
        if (auto refusal = RefuseFolder("--explain", *options.explainDir))
            return refusal;
    if (command.csvFile)
        return RefuseTable(*command.csvFile, options, photos);
    return std::nullopt;
}

std::optional<std::string> MakeOutputFolders(const CommandLine& command)
{
    if (auto failure = MakeFolder("--export", command.options.exportDir))
        return failure;
    if (auto failure = MakeFolder("--prepared", command.options.preparedDir))
        return failure;
    if (auto failure = MakeFolder("--whitened", command.options.whitenedDir))
        return failure;
    return MakeFolder("--explain", command.options.explainDir);
}

} // namespace pravik
