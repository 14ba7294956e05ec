/*
 * Writes the parts to a randomly named file in the target's own folder, flushes and closes it,
 * then moves it to the target name, so the target does not show half-written content. The two
 * public functions differ only in the move flags: one replaces an existing target, the other
 * refuses it. Once the temporary exists, each failure goes through one lambda that closes and
 * deletes it.
 */
#include "files/AtomicFile.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/RandomName.h"
#include "files/windows/WindowsError.h"

namespace pravik {

namespace {

// The handle is raw, so whoever receives this must close it; error is an errno value, 0 once the
// file is open.
struct Temporary {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int error = 0;
    std::filesystem::path path;
};

// The file inherits the folder's permissions, which are the user's own in the state folder.
Temporary CreateTemporary(const std::filesystem::path& folder)
{
    constexpr int kAttempts = 100;
    Temporary temporary;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary.path = folder / RandomTemporaryName();
        // CREATE_NEW fails on a taken name, and a share mode of 0 keeps others from opening the
        // file while it is written.
        temporary.handle = ::CreateFileW(ExtendedPath(temporary.path).c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = temporary.handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        temporary.error = error == ERROR_SUCCESS ? 0 : ErrnoFromWindowsError(error);
        // Only a taken name is worth another draw; success or a different error ends the loop.
        if (temporary.error != EEXIST)
            break;
    }
    return temporary;
}

WriteOutcome WriteThenPublish(const std::filesystem::path& target,
                              std::initializer_list<std::span<const unsigned char>> parts, DWORD publishFlags)
{
    Temporary temporary = CreateTemporary(target.parent_path());
    if (temporary.handle == INVALID_HANDLE_VALUE)
        return {false, temporary.error};

    FileHandle file(temporary.handle);
    auto fail = [&](int error) {
        // The handle shares no delete access, so the file could not be deleted while it is open.
        if (file.valid())
            file.Close();
        ::DeleteFileW(ExtendedPath(temporary.path).c_str());
        return WriteOutcome{false, error};
    };
    for (auto part : parts)
        if (int error = WriteAll(file.get(), part.data(), part.size()))
            return fail(error);
    // LastErrno() is evaluated before fail runs, so the cleanup calls cannot overwrite the error.
    if (!::FlushFileBuffers(file.get()))
        return fail(LastErrno());
    // Closed before the move, which the unshared handle would block.
    if (!file.Close())
        return fail(LastErrno());
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that exists, as one step.
    if (!::MoveFileExW(ExtendedPath(temporary.path).c_str(), ExtendedPath(target).c_str(),
                       MOVEFILE_WRITE_THROUGH | publishFlags))
        return fail(LastErrno());
    return {true, 0};
}

} // namespace

WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                 std::initializer_list<std::span<const unsigned char>> parts, FilePermissions)
{
    return WriteThenPublish(target, parts, MOVEFILE_REPLACE_EXISTING);
}

WriteOutcome WriteNewFileAtomically(const std::filesystem::path& target,
                                    std::initializer_list<std::span<const unsigned char>> parts,
                                    FilePermissions)
{
    return WriteThenPublish(target, parts, 0);
}

} // namespace pravik
