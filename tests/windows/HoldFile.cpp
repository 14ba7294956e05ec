// Holds a file open and shares it with no one until it is ended, as a program that keeps a photo to
// itself does; says "held" once it does.
//   hold-file.exe FILE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    HANDLE file =
        ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    std::puts("held");
    std::fflush(stdout);
    ::Sleep(INFINITE);
    ::CloseHandle(file);
    return 0;
}
