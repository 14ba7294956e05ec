#pragma once

// The few calls in which the platforms differ; files/ writes its algorithms once over them, and
// files/posix/NativeFile.cpp and files/windows/NativeFile.cpp implement them. Errors are errno
// values on every platform.

#include "files/AtomicFile.h"
#include "files/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace pravik {

// A file the system opened: a descriptor on POSIX, a handle on Windows. Both name no file by -1.
class NativeFile {
public:
    NativeFile() = default;
    explicit NativeFile(std::intptr_t value) : m_value(value) { }
    ~NativeFile() { Close(); }
    NativeFile(NativeFile&& other) noexcept : m_value(other.m_value) { other.m_value = kNone; }
    NativeFile& operator=(NativeFile&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_value = other.m_value;
            other.m_value = kNone;
        }
        return *this;
    }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    bool valid() const { return m_value != kNone; }
    std::intptr_t get() const { return m_value; }
    // Closes now: 0, or the error of a close that failed (a write the system had not yet made).
    int Close();

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t m_value = kNone;
};

struct NativeOpen {
    NativeFile file;
    int error = 0; // EBUSY when another program holds the file and shares it with no one (Windows)
};

struct NativeTransfer {
    std::size_t count = 0; // 0 with no error: the end of the file, or a device that takes nothing
    int error = 0;         // EINTR when a signal came first: try again
};

struct OpenFileFacts {
    bool regular = false; // a file on disk, not a folder, a device or a pipe
    std::uint64_t size = 0;
    bool openToAll = false; // any user may read or write it (POSIX; Windows' access lists are not judged)
};

// What a name that may be written over is, without opening it.
struct TargetFacts {
    int error = 0;         // ENOENT when there is nothing of that name
    bool writable = false; // a regular file that this user may write
    std::optional<FileIdentity> identity;
};

// Without blocking (a FIFO or a device in the file's place cannot hold the program) and, on
// Windows, shared for every access, so that the read neither waits for nor blocks another program.
NativeOpen OpenForReading(const std::filesystem::path& path);
std::optional<OpenFileFacts> DescribeOpenFile(const NativeFile& file);
// Apart from the facts above since Windows asks the volume for its serial number on every call.
std::optional<FileIdentity> IdentifyOpenFile(const NativeFile& file);
NativeTransfer ReadSome(const NativeFile& file, std::span<unsigned char> into);
NativeTransfer WriteSome(const NativeFile& file, std::span<const unsigned char> bytes);

// Creates `path` for writing, refusing (EEXIST) a name that exists. `mode` loses the umask's bits
// on POSIX; Windows gives the file its folder's permissions instead.
NativeOpen CreateNewFile(const std::filesystem::path& path, FilePermissions mode);
// An existing `target` keeps its own mode in the file that replaces it, but never more than `mode`.
int KeepModeOf(const std::filesystem::path& target, const NativeFile& replacement, FilePermissions mode);
int FlushToDisk(const NativeFile& file);
// Gives `from` the name `to` in one step, replacing what is there or refusing (EEXIST) if anything is.
int Publish(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);
void RemoveFile(const std::filesystem::path& path);

// A device, a pipe or a console of that name, opened for writing; none (and no error) when the
// name is a file, a folder, or nothing.
NativeOpen OpenDeviceForWriting(const std::filesystem::path& path);
TargetFacts DescribeTarget(const std::filesystem::path& path);
// Replacing a symbolic link would cut it; a write goes to the file it names instead.
std::filesystem::path ResolvedTarget(const std::filesystem::path& target);

// Random bytes from the system; left as they are when it has none to give.
void FillRandom(std::span<unsigned char> bytes);

} // namespace pravik
