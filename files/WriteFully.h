#pragma once

#include "files/NativeFile.h"

#include <functional>
#include <span>

namespace pravik {

using WriteSomeCall = std::function<NativeTransfer(std::span<const unsigned char>)>;

// Writes all of `bytes` through `writeSome`, again after a short write or an interruption. 0 when
// it did, else the error of the failed write (EIO for a device that takes nothing).
int WriteFully(std::span<const unsigned char> bytes, const WriteSomeCall& writeSome);
int WriteFully(const NativeFile& file, std::span<const unsigned char> bytes);

} // namespace pravik
