#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pravik {

// What libjpeg finds when it reads a whole JPEG from memory as it reads a file: where the bytes
// end early, it supplies an end-of-image marker and makes up the image data that is missing.
struct LibjpegReading {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int scans = 0;             // start-of-scan markers read, up to the end or the error
    bool failed = false;       // libjpeg stopped with an error after the header
    bool ranOutOfData = false; // the bytes ended before the image data was complete
    bool suppliedEnd = false;  // libjpeg read to the end of the bytes and supplied the end marker
    bool damaged = false;      // libjpeg warned of corrupt data before the bytes ended
};

// Reads every scan without producing the image. Empty when libjpeg cannot read the header.
std::optional<LibjpegReading> ReadWithLibjpeg(std::span<const unsigned char> jpeg);

// The bytes of the whole-image coefficient buffer that libjpeg allocates to decode a JPEG of more
// than one scan, at any output scale; 0 for a single-scan JPEG, which it decodes row by row.
// Reads the header only. Empty when libjpeg cannot read the header.
std::optional<std::uint64_t> CoefficientBufferBytes(std::span<const unsigned char> jpeg);

} // namespace pravik
