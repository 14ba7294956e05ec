// Any bytes through the preparation of a large photo (`--prepare`, `?prepare=1`): the reduced
// decode within its own bounds, then the fitting into a JPEG that meets the intake rules. What it
// prepares must meet them and decode within today's bounds at the size it says, and nothing may
// allocate more than the largest photo that a reduced decode may hold, or its coefficients.
//
// Inputs that would take the decoder longer than kDecodeBudget are bounded, not decoded, as in the
// decode fuzzer: the decoder is not instrumented, and large images teach it nothing small ones do
// not.
#include "check/CheckSequence.h"
#include "check/DecodeBounds.h"
#include "check/JpegSignature.h"
#include "check/PhotoDecoder.h"
#include "check/PreparePhoto.h"
#include "check/ReducedDecode.h"
#include "files/ExportLayout.h"
#include "fuzz/Invariant.h"
#include "fuzz/LargestAllocation.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace pravik;
using fuzz::Require;

constexpr std::uint64_t kDecodeBudget = 20'000'000; // pixels times scans

// The reduced photo at 8 bytes a pixel or the coefficients of a JPEG of several scans, and a
// megabyte for tables and rows.
constexpr std::uint64_t kLargestAllowedBlock =
    std::max(kMaxDecodedPixels * 8, kMaxCoefficientBufferBytes) + (std::uint64_t{1} << 20);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const unsigned char> bytes(data, size);
    if (auto image = ReadDeclaredImage(bytes);
        image
        && image->width * image->height * static_cast<std::uint64_t>(std::max(image->scans, 1))
               > kDecodeBudget)
        return 0;

    fuzz::ResetLargestAllocation();
    PreparedPhoto prepared;
    try {
        prepared = PreparePhoto(bytes);
    } catch (const std::exception&) { // cv::Exception, std::bad_alloc: the check's library error
        return 0;
    }
    Require(fuzz::LargestAllocation() <= kLargestAllowedBlock,
            "the preparation allocates no block larger than a reduced photo or its coefficients");
    const bool meetsIntake =
        size < kPhotoFileSizeLimit && (HasJpegSignature(bytes) || EndsWithPassMark(bytes));
    Require(meetsIntake == (prepared.outcome == PrepareOutcome::Untouched),
            "a photo is left alone exactly when it already meets the intake rules");
    if (prepared.outcome != PrepareOutcome::Prepared)
        return 0;

    const Preparation& preparation = prepared.preparation;
    Require(preparation.originalBytes == size, "the preparation tells the bytes it was made from");
    Require(preparation.jpeg.size() < kPhotoFileSizeLimit && HasJpegSignature(preparation.jpeg),
            "a prepared photo is a JPEG under the size limit");
    Require(preparation.size.width >= kMinPhotoWidth && preparation.size.height >= kMinPhotoHeight,
            "a prepared photo has the pixels the rules ask for");
    Require(preparation.size.width <= preparation.originalSize.width
                && preparation.size.height <= preparation.originalSize.height,
            "a photo is prepared smaller, never larger");
    const DecodedPhoto decoded = DecodePhoto(preparation.jpeg);
    Require(decoded.image.cols == preparation.size.width && decoded.image.rows == preparation.size.height,
            "a prepared photo decodes within the bounds at the size it says");
    return 0;
}
