#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pravik {

// A file under the size limit can still declare an image of hundreds of megapixels, or make the
// decoder run thousands of progressive scans. The declared size is read from the header and
// bounded before anything is decoded. No real photograph of 8 Mpx fits in 31 KB, and a marked
// one that large could never be stored again (the working JPEG would not fit), while a check of
// 8 Mpx still ends within about a second.
inline constexpr std::uint64_t kMaxDecodedPixels = 8'000'000;
// A progressive decoder walks the whole image once per scan.
inline constexpr int kMaxJpegScans = 100;
inline constexpr std::uint64_t kMaxJpegScanPixels = 200'000'000; // pixels times scans

struct DeclaredImage {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int scans = 1;                 // JPEG start-of-scan markers
    std::uint64_t blockPixels = 0; // a TIFF tile or strip, which the decoder allocates as stated
    bool unterminated = false;     // a JPEG whose bytes end with no end-of-image marker after its scans
};

// The declared size of a JPEG, PNG, BMP, Netpbm (P1 to P6), Sun raster, WebP or TIFF file that the
// decoder for its format will claim; empty for any other format (JPEG 2000, PAM, HDR, DICOM: their
// headers are not read here, so they are not decoded), or a header that does not say its size.
std::optional<DeclaredImage> ReadDeclaredImage(std::span<const unsigned char> bytes);

// Whether a declared image may be handed to the decoder.
bool WithinDecodeBounds(const DeclaredImage& image);

// Whether the bytes may be handed to the decoder: a format whose size can be read, within the
// bounds above.
bool WithinDecodeBounds(std::span<const unsigned char> bytes);

} // namespace pravik
