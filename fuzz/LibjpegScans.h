#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pravik::fuzz {

struct LibjpegView {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int scans = 0; // start-of-scan markers that libjpeg itself read, up to its end or its error
};

// How libjpeg's own marker reader sees the file: what the decode bounds must agree with. Empty
// when libjpeg refuses the header.
std::optional<LibjpegView> ViewWithLibjpeg(std::span<const unsigned char> bytes);

} // namespace pravik::fuzz
