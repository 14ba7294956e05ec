#pragma once

#include <cstdio>
#include <span>

namespace pravik {

// Whether the stream is a terminal, where a progress line may be drawn.
bool IsTerminal(std::FILE* stream);

// Writes all of `bytes` to the standard output, past the C library's buffer, again after a short
// write or an interruption. 0 when it did, else the errno of the failed write.
int WriteStandardOutput(std::span<const unsigned char> bytes);

} // namespace pravik
