/*
 * Writes a file so that its name shows either the old content or the complete new one. Both public
 * functions go through WriteThenPublish and differ only in whether an existing target may be
 * replaced. Its steps run in a fixed order: create, write, set the mode, flush, close, publish.
 */
#include "files/AtomicFile.h"

#include "files/NativeFile.h"
#include "files/TemporaryName.h"
#include "files/WriteFully.h"

namespace pravik {

namespace {

struct Temporary {
    NativeOpen created;
    std::filesystem::path path;
};

Temporary CreateTemporary(const std::filesystem::path& folder, FilePermissions mode)
{
    constexpr int kAttempts = 100;
    Temporary temporary;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary.path = folder / RandomTemporaryName();
        temporary.created = CreateNewFile(temporary.path, mode);
        // Only a name already taken is worth another try; success and other errors end the loop.
        // After 100 collisions the caller gets EEXIST.
        if (temporary.created.error != EEXIST)
            break;
    }
    return temporary;
}

WriteOutcome WriteThenPublish(const std::filesystem::path& target,
                              std::initializer_list<std::span<const unsigned char>> parts,
                              FilePermissions creationMode, bool replace)
{
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    Temporary temporary = CreateTemporary(target.parent_path(), creationMode);
    NativeFile& file = temporary.created.file;
    if (!file.valid())
        return {false, temporary.created.error};

    // Every failure from here on must go through this, or the temporary file stays behind.
    auto fail = [&](int error) {
        file.Close();
        RemoveFile(temporary.path);
        return WriteOutcome{false, error};
    };
    for (auto part : parts)
        if (int error = WriteFully(file, part))
            return fail(error);
    if (int error = KeepModeOf(target, file, creationMode))
        return fail(error);
    // The data must reach the disk before the name does; otherwise a crash could leave `target`
    // naming an incomplete file.
    if (int error = FlushToDisk(file))
        return fail(error);
    if (int error = file.Close())
        return fail(error);
    if (int error = Publish(temporary.path, target, replace))
        return fail(error);
    return {true, 0};
}

} // namespace

WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                 std::initializer_list<std::span<const unsigned char>> parts,
                                 FilePermissions creationMode)
{
    return WriteThenPublish(target, parts, creationMode, true);
}

WriteOutcome WriteNewFileAtomically(const std::filesystem::path& target,
                                    std::initializer_list<std::span<const unsigned char>> parts,
                                    FilePermissions creationMode)
{
    return WriteThenPublish(target, parts, creationMode, false);
}

} // namespace pravik
