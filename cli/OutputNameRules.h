#pragma once

#include <string>

namespace pravik {

// What the platform's file systems make of an output's name.

// The key two names share when they name one file: the name itself on POSIX, the name without
// case on Windows.
std::string OutputNameKey(const std::string& name);

// Whether Windows takes a file of this stem for a device (CON, nul.tar, COM1, ...); never on POSIX.
bool NamesADevice(const std::string& stem);

} // namespace pravik
