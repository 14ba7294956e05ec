#pragma once

#include <windows.h>

namespace pravik {

// The errno value the messages and the export's decisions are written for, from a Windows error.
int ErrnoFromWindowsError(DWORD error);

inline int LastErrno()
{
    return ErrnoFromWindowsError(::GetLastError());
}

} // namespace pravik
