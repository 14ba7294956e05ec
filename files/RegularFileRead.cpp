/*
 * Reads a file through one open handle, so that the facts checked and the bytes returned belong to
 * the same file even if its name is given to another meanwhile. The stated size decides early
 * refusal and the first buffer; the loop then trusts only what it reads.
 */
#include "files/RegularFileRead.h"

#include "files/NativeFile.h"

#include <algorithm>
#include <cerrno>

namespace pravik {

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxLength,
                                FileIdentityWanted identity)
{
    RegularFileRead file;
    NativeOpen opened = OpenForReading(path);
    if (!opened.file.valid()) {
        file.status = opened.error == EBUSY ? FileReadStatus::InUse : FileReadStatus::OpenFailed;
        return file;
    }
    const std::optional<OpenFileFacts> facts = DescribeOpenFile(opened.file);
    // The status is still OpenFailed, its default, here and when the identity is missing.
    if (!facts || !facts->regular)
        return file;
    file.openToAll = facts->openToAll;
    if (identity == FileIdentityWanted::Yes) {
        const std::optional<FileIdentity> known = IdentifyOpenFile(opened.file);
        if (!known)
            return file;
        file.identity = *known;
    }
    if (facts->size > maxLength) {
        file.status = FileReadStatus::TooLong;
        file.length = static_cast<std::size_t>(facts->size);
        return file;
    }

    // Room for what the file holds and a byte more, by which a file that grew since shows itself;
    // the buffer grows only while the file does, never past a byte beyond the bound.
    file.bytes.resize(static_cast<std::size_t>(facts->size) + 1);
    while (true) {
        // With 100 bytes stated and a bound of 150, the buffer starts at 101. A file that fills it
        // gets min(151, 202) = 151 bytes of room; if it fills those too, length 151 exceeds 150
        // and the loop ends.
        if (file.length == file.bytes.size()) {
            if (file.length > maxLength)
                break;
            file.bytes.resize(std::min(maxLength + 1, file.bytes.size() * 2));
        }
        NativeTransfer got = ReadSome(opened.file, std::span(file.bytes).subspan(file.length));
        if (got.error == EINTR)
            continue;
        if (got.error != 0) {
            file.status = FileReadStatus::ReadFailed;
            file.bytes.clear();
            return file;
        }
        if (got.count == 0)
            break;
        file.length += got.count;
    }
    // A file that outgrew the bound while being read reports maxLength + 1 as its length, not its
    // full size.
    file.status = file.length > maxLength ? FileReadStatus::TooLong : FileReadStatus::Read;
    file.bytes.resize(file.status == FileReadStatus::Read ? file.length : 0);
    return file;
}

} // namespace pravik
