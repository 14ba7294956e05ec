#include "cli/OutputPlaces.h"

#include "files/FolderAccess.h"
#include "files/PathText.h"

#include <algorithm>

namespace pravik {

namespace {

namespace fs = std::filesystem;

// Links and ".." resolved, no trailing separator, so that two names of one folder compare equal.
fs::path Absolute(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        resolved = absolute;
    return resolved.has_filename() || !resolved.has_relative_path() ? resolved : resolved.parent_path();
}

bool Within(const fs::path& inner, const fs::path& outer)
{
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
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

// A folder of photos written where the next run would take them for new ones.
std::optional<std::string> RefuseOutputAmongPhotos(const char* option, const fs::path& outputDir,
                                                   const std::vector<fs::path>& arguments)
{
    const fs::path target = Absolute(outputDir);
    for (const fs::path& argument : arguments) {
        std::error_code error;
        const bool folder = fs::is_directory(argument, error);
        const fs::path input = Absolute(argument);
        if (folder && Within(target, input))
            return std::string(option) + ": " + PathText(outputDir) + " is inside the folder to check "
                   + PathText(argument) + "; choose a folder outside it";
        if (!folder && target == input.parent_path())
            return std::string(option) + ": " + PathText(outputDir) + " holds the photo to check "
                   + PathText(argument) + "; choose another folder";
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
                                         {"--prepared", options.preparedDir}})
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
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error)
        return std::string(option) + ": cannot create " + folder->string() + ": " + error.message();
    return std::nullopt;
}

} // namespace

std::optional<std::string> RefuseOutputs(const CommandLine& command, const std::vector<fs::path>& photos)
{
    const BatchOptions& options = command.options;
    for (const auto& [option, folder] :
         {std::pair{"--export", options.exportDir}, {"--prepared", options.preparedDir}})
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
    return MakeFolder("--explain", command.options.explainDir);
}

} // namespace pravik
