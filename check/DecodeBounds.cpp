#include "DecodeBounds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace pravik {

namespace {

using Bytes = std::span<const unsigned char>;

std::uint32_t BigEndian16(Bytes b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }

std::uint32_t BigEndian32(Bytes b, std::size_t at)
{
    return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

std::uint32_t LittleEndian32(Bytes b, std::size_t at)
{
    return (std::uint32_t{b[at + 3]} << 24) | (b[at + 2] << 16) | (b[at + 1] << 8) | b[at];
}

bool StartsWith(Bytes b, std::span<const unsigned char> magic)
{
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
}

bool IsStartOfFrame(unsigned char marker)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool StandsAlone(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Skips entropy-coded data: up to the next marker that is neither a stuffed zero nor a restart.
std::size_t SkipScanData(Bytes b, std::size_t at)
{
    while (at + 1 < b.size()) {
        if (b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)
            && b[at + 1] != 0xFF)
            return at;
        ++at;
    }
    return b.size();
}

std::optional<DeclaredImage> ReadJpeg(Bytes b)
{
    std::optional<DeclaredImage> image;
    int scans = 0;
    std::size_t at = 2;
    while (at + 1 < b.size()) {
        if (b[at] != 0xFF) {
            ++at;
            continue;
        }
        unsigned char marker = b[at + 1];
        if (marker == 0xFF || marker == 0x00) {
            ++at; // fill byte, or garbage that the decoder skips byte by byte as well
            continue;
        }
        at += 2;
        if (marker == 0xD9)
            break;
        if (StandsAlone(marker))
            continue;
        if (at + 2 > b.size())
            break;
        std::size_t length = BigEndian16(b, at);
        if (IsStartOfFrame(marker) && !image && at + 7 <= b.size())
            image = DeclaredImage{BigEndian16(b, at + 5), BigEndian16(b, at + 3), 0};
        at += length;
        if (marker == 0xDA) {
            ++scans;
            at = SkipScanData(b, at);
        }
    }
    // Height 0 is announced later by a DNL marker, which the decoder does not take.
    if (!image || image->width == 0 || image->height == 0)
        return std::nullopt;
    image->scans = scans;
    return image;
}

std::optional<DeclaredImage> ReadPng(Bytes b)
{
    // Signature, then the IHDR chunk: length, type, width, height.
    if (b.size() < 24 || !std::equal(b.begin() + 12, b.begin() + 16, "IHDR"))
        return std::nullopt;
    return DeclaredImage{BigEndian32(b, 16), BigEndian32(b, 20), 1};
}

std::optional<DeclaredImage> ReadBmp(Bytes b)
{
    if (b.size() < 26)
        return std::nullopt;
    std::uint32_t infoSize = LittleEndian32(b, 14);
    if (infoSize == 12)
        return DeclaredImage{std::uint64_t(b[18] | (b[19] << 8)), std::uint64_t(b[20] | (b[21] << 8)), 1};
    auto width = static_cast<std::int32_t>(LittleEndian32(b, 18));
    auto height = static_cast<std::int32_t>(LittleEndian32(b, 22));
    auto magnitude = [](std::int32_t v) { return v < 0 ? -std::uint64_t(v) : std::uint64_t(v); };
    return DeclaredImage{magnitude(width), magnitude(height), 1};
}

// Netpbm P1 to P6: "P", the kind, then width and height as decimal numbers between blanks and
// "#" comments, read the way the decoder reads them.
std::optional<DeclaredImage> ReadPnm(Bytes b)
{
    if (b.size() < 3 || b[1] < '1' || b[1] > '6' || !std::isspace(b[2]))
        return std::nullopt;
    std::size_t at = 2;
    auto number = [&]() -> std::optional<std::uint64_t> {
        while (at < b.size() && !std::isdigit(b[at])) {
            if (b[at] == '#') {
                while (at < b.size() && b[at] != '\n' && b[at] != '\r')
                    ++at;
                ++at;
            } else if (std::isspace(b[at])) {
                ++at;
            } else {
                return std::nullopt;
            }
        }
        std::uint64_t value = 0;
        std::size_t start = at;
        for (; at < b.size() && std::isdigit(b[at]) && value <= INT32_MAX; ++at)
            value = value * 10 + (b[at] - '0');
        if (at == start || value > INT32_MAX)
            return std::nullopt;
        return value;
    };
    auto width = number();
    auto height = width ? number() : std::nullopt;
    if (!height)
        return std::nullopt;
    return DeclaredImage{*width, *height, 1};
}

// Sun raster: magic, then width and height, big-endian.
std::optional<DeclaredImage> ReadSunRaster(Bytes b)
{
    if (b.size() < 32)
        return std::nullopt;
    return DeclaredImage{BigEndian32(b, 4), BigEndian32(b, 8), 1};
}

// WebP in its RIFF container: the canvas of an extended file, or the frame size of a lossy or
// lossless bitstream. Bare bitstreams without the container are not taken.
std::optional<DeclaredImage> ReadWebp(Bytes b)
{
    if (b.size() < 30 || !std::equal(b.begin() + 8, b.begin() + 12, "WEBP"))
        return std::nullopt;
    auto chunk = [&](const char* fourcc) { return std::equal(b.begin() + 12, b.begin() + 16, fourcc); };
    auto littleEndian24 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16); };
    if (chunk("VP8X"))
        return DeclaredImage{littleEndian24(24) + 1ull, littleEndian24(27) + 1ull, 1};
    if (chunk("VP8L") && b[20] == 0x2F) {
        std::uint32_t bits = LittleEndian32(b, 21);
        return DeclaredImage{(bits & 0x3FFF) + 1ull, ((bits >> 14) & 0x3FFF) + 1ull, 1};
    }
    if (chunk("VP8 ") && b[23] == 0x9D && b[24] == 0x01 && b[25] == 0x2A)
        return DeclaredImage{(b[26] | (b[27] << 8)) & 0x3FFFu, (b[28] | (b[29] << 8)) & 0x3FFFu, 1};
    return std::nullopt;
}

} // namespace

std::optional<DeclaredImage> ReadDeclaredImage(std::span<const unsigned char> bytes)
{
    static constexpr std::array<unsigned char, 3> jpeg = {0xFF, 0xD8, 0xFF};
    static constexpr std::array<unsigned char, 8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::array<unsigned char, 2> bmp = {'B', 'M'};
    static constexpr std::array<unsigned char, 1> pnm = {'P'};
    static constexpr std::array<unsigned char, 4> sunRaster = {0x59, 0xA6, 0x6A, 0x95};
    static constexpr std::array<unsigned char, 4> riff = {'R', 'I', 'F', 'F'};
    if (StartsWith(bytes, jpeg))
        return ReadJpeg(bytes);
    if (StartsWith(bytes, png))
        return ReadPng(bytes);
    if (StartsWith(bytes, bmp))
        return ReadBmp(bytes);
    if (StartsWith(bytes, pnm))
        return ReadPnm(bytes);
    if (StartsWith(bytes, sunRaster))
        return ReadSunRaster(bytes);
    if (StartsWith(bytes, riff))
        return ReadWebp(bytes);
    return std::nullopt;
}

bool WithinDecodeBounds(std::span<const unsigned char> bytes)
{
    auto image = ReadDeclaredImage(bytes);
    if (!image)
        return false;
    std::uint64_t pixels = image->width * image->height;
    return pixels <= kMaxDecodedPixels && image->scans <= kMaxJpegScans
           && pixels * static_cast<std::uint64_t>(image->scans) <= kMaxJpegScanPixels;
}

} // namespace pravik
