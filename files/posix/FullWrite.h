#pragma once

#include <span>

namespace pravik {

// Writes all of `bytes` to `fd`, again after a short write or an interruption. 0 when it did, else
// the errno of the failed write (EIO for a device that takes nothing).
int WriteFully(int fd, std::span<const unsigned char> bytes);

} // namespace pravik
