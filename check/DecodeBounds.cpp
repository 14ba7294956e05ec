#include "check/DecodeBounds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

#include <webp/decode.h>

namespace pravik {

namespace {

using Bytes = std::span<const unsigned char>;

std::uint32_t BigEndian16(Bytes b, std::size_t at)
{
    return (b[at] << 8) | b[at + 1];
}

std::uint32_t BigEndian32(Bytes b, std::size_t at)
{
    return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

std::uint32_t LittleEndian32(Bytes b, std::size_t at)
{
    return (std::uint32_t{b[at + 3]} << 24) | (b[at + 2] << 16) | (b[at + 1] << 8) | b[at];
}

bool StartsWith(Bytes b, std::string_view magic)
{
    return b.size() >= magic.size()
           && std::equal(magic.begin(), magic.end(), b.begin(),
                         [](char m, unsigned char c) { return static_cast<unsigned char>(m) == c; });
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

// Skips entropy-coded data as libjpeg does: only a marker of SOF0 or above that is not a restart
// ends it. The decoder takes any other marker in a scan for missing data and, at its next restart,
// skips byte by byte to a marker it knows, so that a false marker hides nothing that it reads.
std::size_t SkipScanData(Bytes b, std::size_t at)
{
    while (at + 1 < b.size()) {
        if (b[at] == 0xFF && b[at + 1] >= 0xC0 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)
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
    bool ended = false;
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
        if (marker == 0xD9) {
            ended = true;
            break;
        }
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
    image->unterminated = !ended;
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

// Netpbm P1 to P6: "P", the kind and a blank, then width, height and (but for bitmaps) the
// largest sample value, read as the decoder reads them: blanks and "#" comments to the end of the
// line before each number, and the one character after it taken as its end, whatever it is ("3#1"
// is 3 and then 1). The decoder takes no header that ends within a number or its end.
std::optional<DeclaredImage> ReadPnm(Bytes b)
{
    if (b.size() < 3 || b[1] < '1' || b[1] > '6' || !std::isspace(b[2]))
        return std::nullopt;
    std::size_t at = 2;
    auto number = [&]() -> std::optional<std::uint64_t> {
        for (; at < b.size() && !std::isdigit(b[at]); ++at) {
            if (b[at] == '#')
                while (at < b.size() && b[at] != '\n' && b[at] != '\r')
                    ++at;
            else if (!std::isspace(b[at]))
                return std::nullopt;
        }
        std::uint64_t value = 0;
        for (; at < b.size() && std::isdigit(b[at]); ++at)
            if ((value = value * 10 + (b[at] - '0')) > INT32_MAX)
                return std::nullopt;
        if (at >= b.size())
            return std::nullopt;
        ++at;
        return value;
    };
    const bool bitmap = b[1] == '1' || b[1] == '4';
    auto width = number();
    auto height = width ? number() : std::nullopt;
    auto maxValue = !height ? std::nullopt : bitmap ? std::optional<std::uint64_t>(1) : number();
    if (!maxValue || *width == 0 || *height == 0 || *maxValue == 0 || *maxValue > 65535)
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

// WebP in its RIFF container, sized by libwebp from the header that the decoder reads first and
// claims the file by: whatever libwebp turns down goes to no decoder. Bare bitstreams without the
// container are not taken.
std::optional<DeclaredImage> ReadWebp(Bytes b)
{
    constexpr std::size_t kHeaderBytes = 32;
    WebPBitstreamFeatures features;
    if (b.size() < kHeaderBytes || !std::equal(b.begin() + 8, b.begin() + 12, "WEBP")
        || WebPGetFeatures(b.data(), kHeaderBytes, &features) != VP8_STATUS_OK)
        return std::nullopt;
    return DeclaredImage{std::uint64_t(features.width), std::uint64_t(features.height), 1};
}

// TIFF, first directory only (the decoder reads no other page). The decoder also allocates one
// tile or strip at a time, of up to 8 bytes a pixel, as large as stated, and libtiff one offset per
// strip: the block is bounded like the image, and more strips than the file could list give no
// size. Only lossless compressions are taken, since JPEG strips would hide their scans; neither
// does a directory that this reader cannot take.
std::optional<DeclaredImage> ReadTiff(Bytes b)
{
    const bool little = b[0] == 'I';
    auto u16 = [&](std::size_t at) { return little ? b[at] | (b[at + 1] << 8) : BigEndian16(b, at); };
    auto u32 = [&](std::size_t at) { return little ? LittleEndian32(b, at) : BigEndian32(b, at); };
    if (b.size() < 8)
        return std::nullopt;
    std::size_t directory = u32(4);
    if (directory + 2 > b.size())
        return std::nullopt;
    std::size_t entries = u16(directory);
    if (directory + 2 + entries * 12 > b.size())
        return std::nullopt;

    enum { Width, Height, Bits, Compression, Samples, RowsPerStrip, TileWidth, TileHeight, Fields };
    static constexpr std::array<std::uint32_t, Fields> tags = {256, 257, 258, 259, 277, 278, 322, 323};
    std::array<std::optional<std::uint64_t>, Fields> field;
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t entry = directory + 2 + i * 12;
        auto found = std::find(tags.begin(), tags.end(), u16(entry));
        if (found == tags.end())
            continue;
        auto& value = field[found - tags.begin()];
        std::uint32_t type = u16(entry + 2);
        std::uint64_t count = u32(entry + 4);
        if (value || (type != 3 && type != 4) || count == 0)
            return std::nullopt;
        bool bits = found - tags.begin() == Bits;
        if (!bits && count != 1)
            return std::nullopt;
        std::size_t size = type == 3 ? 2 : 4;
        std::size_t at = entry + 8;
        if (count * size > 4) {
            at = u32(entry + 8);
            if (at + count * size > b.size())
                return std::nullopt;
        }
        value = 0; // bits per sample: the largest of the samples
        for (std::uint64_t k = 0; k < count; ++k)
            value = std::max<std::uint64_t>(*value, type == 3 ? u16(at + k * size) : u32(at + k * size));
    }
    if (!field[Width] || !field[Height])
        return std::nullopt;
    std::uint64_t width = *field[Width], height = *field[Height];
    std::uint64_t pixelBits = field[Bits].value_or(1) * field[Samples].value_or(1);
    std::uint64_t compression = field[Compression].value_or(1);
    bool tiled = field[TileWidth] || field[TileHeight];
    std::uint64_t pieceWidth = tiled ? field[TileWidth].value_or(0) : width;
    // The decoder takes a strip as high as stated, more rows than the image too; only "all rows"
    // (zero, or the largest value) means the image's height.
    std::uint64_t rowsPerStrip = field[RowsPerStrip].value_or(0);
    if (rowsPerStrip == 0 || rowsPerStrip == UINT32_MAX)
        rowsPerStrip = height;
    std::uint64_t pieceHeight = tiled ? field[TileHeight].value_or(0) : rowsPerStrip;
    static constexpr std::array<std::uint64_t, 8> plainCompressions = {1, 2, 3, 4, 5, 8, 32773, 32946};
    if (width == 0 || height == 0 || pieceWidth == 0 || pieceHeight == 0 || pixelBits > 64
        || std::find(plainCompressions.begin(), plainCompressions.end(), compression)
               == plainCompressions.end())
        return std::nullopt;
    std::uint64_t pieces =
        ((width + pieceWidth - 1) / pieceWidth) * ((height + pieceHeight - 1) / pieceHeight);
    if (pieces > b.size() / 4)
        return std::nullopt;
    return DeclaredImage{width, height, 1, pieceWidth * pieceHeight};
}

// OpenCV hands the bytes to the first of its decoders that claims them. Each reader above gives a
// size only to what its format's decoder claims, by the same test; the decoders asked before it
// claim by leading bytes that no format read here shares, but for DICOM's, whose mark stands 128
// bytes in. So what gets a size is decoded by its own format's decoder, and DICOM's, GDAL's and
// the others that a photo never needs see none of it.
bool CarriesDicomSignature(Bytes b)
{
    return b.size() >= 132 && std::equal(b.begin() + 128, b.begin() + 132, "DICM");
}

} // namespace

std::optional<DeclaredImage> ReadDeclaredImage(std::span<const unsigned char> bytes)
{
    if (CarriesDicomSignature(bytes))
        return std::nullopt;
    using Reader = std::optional<DeclaredImage> (*)(Bytes);
    struct Format {
        std::string_view magic;
        Reader read;
    };
    using namespace std::string_view_literals;
    static constexpr std::array<Format, 8> formats = {{
        {"\xFF\xD8\xFF"sv, ReadJpeg},
        {"\x89PNG\r\n\x1A\n"sv, ReadPng},
        {"BM"sv, ReadBmp},
        {"P"sv, ReadPnm},
        {"\x59\xA6\x6A\x95"sv, ReadSunRaster},
        {"RIFF"sv, ReadWebp},
        {"II\x2A\x00"sv, ReadTiff},
        {"MM\x00\x2A"sv, ReadTiff},
    }};
    for (const Format& format : formats)
        if (StartsWith(bytes, format.magic))
            return format.read(bytes);
    return std::nullopt;
}

bool WithinDecodeBounds(const DeclaredImage& image)
{
    std::uint64_t pixels = image.width * image.height;
    return pixels <= kMaxDecodedPixels && image.blockPixels <= kMaxDecodedPixels
           && image.scans <= kMaxJpegScans
           && pixels * static_cast<std::uint64_t>(image.scans) <= kMaxJpegScanPixels;
}

bool WithinDecodeBounds(std::span<const unsigned char> bytes)
{
    auto image = ReadDeclaredImage(bytes);
    return image && WithinDecodeBounds(*image);
}

} // namespace pravik
