#pragma once

#include <windows.h>

namespace pravik {

// The errno value the messages and the export's decisions are written for, from a Windows error.
int ErrnoFromWindowsError(DWORD error);

inline int LastErrno()
{
    return ErrnoFromWindowsError(::GetLastError());
}

// Closes a handle when it leaves scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) { }
    ~FileHandle()
    {
        if (valid())
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Closes now; false with the error left for GetLastError when closing failed.
    bool Close()
    {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

// Writes all of `size` bytes; 0 when it did, else the errno of the failed write.
int WriteAll(HANDLE file, const unsigned char* data, std::size_t size);

} // namespace pravik
