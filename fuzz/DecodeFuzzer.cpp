// Any bytes through the size readers, the decode bounds and the decoder alone: everything the check
// does before its rules, without the face detection that makes the whole check slow to fuzz. The
// readers and the decoder must agree, and nothing over the bounds may be decoded, down to the
// largest block the decoder asks for.
//
// An image within the bounds but larger than kDecodeBudget is read and bounded, not decoded: a few
// hundred bytes can declare 8 Mpx in 25 scans, which takes the decoder a second, and the fuzzer
// would spend most of its time there. The decoder is not instrumented, so such inputs teach it
// nothing that small ones do not; the check fuzzer still decodes them.
#include "check/PhotoDecoder.h"
#include "check/PhotoRules.h"
#include "fuzz/DecodeInvariants.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/Invariant.h"
#include "fuzz/LargestAllocation.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace pravik;
using fuzz::Require;

// A JPEG decoder works in whole MCUs of up to 32 x 32 pixels, and keeps two rows of them for the
// upsampling's context, however few rows or columns the image has.
constexpr std::uint64_t kMcuSide = 32;

std::uint64_t InWholeMcus(std::uint64_t side)
{
    return (side + kMcuSide - 1) / kMcuSide * kMcuSide;
}

// The largest block the decoder may ask for: 8 bytes a pixel (four 16-bit samples) of the image in
// whole MCUs or of its largest tile or strip, when the bounds let it be decoded, and a megabyte for
// its tables.
std::uint64_t LargestAllowedBlock(const std::optional<DeclaredImage>& image)
{
    if (!image || !WithinDecodeBounds(*image))
        return std::uint64_t{1} << 20;
    std::uint64_t pixels = std::max(
        InWholeMcus(image->width) * std::max(InWholeMcus(image->height), 2 * kMcuSide), image->blockPixels);
    return pixels * 8 + (std::uint64_t{1} << 20);
}

constexpr std::uint64_t kDecodeBudget = 2'000'000; // pixels times scans

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file = fuzz::ScratchDir() / "photo.jpg";

    // The size rule refuses longer files before anything is read.
    if (size >= kPhotoFileSizeLimit)
        return 0;
    std::span<const unsigned char> bytes(data, size);
    if (auto image = ReadDeclaredImage(bytes);
        image && WithinDecodeBounds(*image)
        && image->width * image->height * static_cast<std::uint64_t>(std::max(image->scans, 1))
               > kDecodeBudget)
        return 0;
    const fuzz::DeclaredInput declared = fuzz::ReadDeclared(bytes);

    fuzz::ResetLargestAllocation();
    DecodedPhoto decoded;
    try {
        decoded = DecodePhoto(bytes);
    } catch (const std::exception&) { // cv::Exception, std::bad_alloc: the check's library error
        return 0;
    }
    Require(fuzz::LargestAllocation() <= LargestAllowedBlock(declared.declared),
            "the decoder allocates no block larger than the declared image within the bounds");
    fuzz::RequireDecodedAsDeclared(declared, decoded.image);
    if (!decoded.image.empty())
        Require(decoded.decodedChannels == 1 || decoded.decodedChannels == 3 || decoded.decodedChannels == 4,
                "the decoder tells the channels it read: grey, colour or colour with alpha");
    if (declared.declared && declared.declared->unterminated && !decoded.image.empty()) {
        fuzz::WriteInput(file, bytes);
        fuzz::RequireLoadedAsTheFile(bytes, declared, decoded.image, file);
    }
    return 0;
}
