/*
 * Turns the files given for --mark-key into one shared, read-only MarkKeys, or into an error
 * message. LoadMarkKeys checks the number of files, then has ReadKey read and judge each in turn;
 * the first refusal ends the load. The order of the files is kept, since MarkKeys signs with the
 * first key.
 */
#include "files/MarkKeyFiles.h"

#include "files/PathText.h"
#include "files/RegularFileRead.h"

namespace pravik {

namespace {

std::variant<MarkKey, std::string> ReadKey(const std::filesystem::path& path)
{
    const std::string prefix = "--mark-key " + PathText(path) + ": ";
    RegularFileRead file = ReadRegularFile(path, kMaxMarkKeyBytes);
    switch (file.status) {
    case FileReadStatus::Read: break;
    case FileReadStatus::TooLong:
        return prefix + "holds " + std::to_string(file.length) + " bytes, more than a key (at most "
               + std::to_string(kMaxMarkKeyBytes) + ")";
    case FileReadStatus::ReadFailed: return prefix + "the disk failed while reading it";
    // Takes in InUse as well as OpenFailed.
    default: return prefix + "cannot be read (missing, not a file, or not this user's to read)";
    }
    if (file.openToAll)
        return prefix + "any user may read or change it, and so mark photos (chmod o-rwx)";
    // The read already held the upper bound; the lower one is checked here, so an empty file is
    // refused too.
    if (file.bytes.size() < kMinMarkKeyBytes)
        return prefix + "holds " + std::to_string(file.bytes.size()) + " bytes; a key is at least "
               + std::to_string(kMinMarkKeyBytes) + " random bytes (head -c "
               + std::to_string(kMinMarkKeyBytes) + " /dev/urandom)";
    return std::move(file.bytes);
}

} // namespace

std::variant<std::shared_ptr<const MarkKeys>, std::string>
LoadMarkKeys(const std::vector<std::filesystem::path>& files)
{
    if (files.size() > kMostMarkKeys)
        return "--mark-key: given " + std::to_string(files.size())
               + " times, at most twice (the key that signs, then the one it replaces)";
    // Null rather than a MarkKeys without keys, since its Tag reads the first one.
    if (files.empty())
        return std::shared_ptr<const MarkKeys>();
    std::vector<MarkKey> keys;
    for (const std::filesystem::path& path : files) {
        auto key = ReadKey(path);
        if (auto* error = std::get_if<std::string>(&key))
            return std::move(*error);
        keys.push_back(std::move(std::get<MarkKey>(key)));
    }
    return std::make_shared<const MarkKeys>(std::move(keys));
}

} // namespace pravik
