/*
 * Decides whether a photo can be checked as it is and, if not, decodes it at a reduced scale and
 * fits it into a JPEG under the size limit.
 */
#include "check/PreparePhoto.h"

#include "check/CheckSequence.h"
#include "check/FitJpeg.h"
#include "check/JpegSignature.h"
#include "check/PhotoRules.h"
#include "check/ReducedDecode.h"
#include "files/ExportLayout.h"

namespace pravik {

namespace {

bool MeetsIntakeRules(std::span<const unsigned char> bytes)
{
    return bytes.size() < kPhotoFileSizeLimit && (HasJpegSignature(bytes) || EndsWithPassMark(bytes));
}

} // namespace

PreparedPhoto PreparePhoto(std::span<const unsigned char> bytes)
{
    if (bytes.size() > kMaxPrepareBytes)
        return {PrepareOutcome::OutOfBounds, {}};
    // Tested before decoding, so a photo that qualifies is never encoded again.
    if (MeetsIntakeRules(bytes))
        return {PrepareOutcome::Untouched, {}};

    ReducedPhoto decoded = DecodeReduced(bytes);
    if (decoded.status == ReducedDecodeStatus::OutOfBounds)
        return {PrepareOutcome::OutOfBounds, {}};
    if (decoded.status != ReducedDecodeStatus::Decoded)
        return {PrepareOutcome::Unprepared, {}};

    // The rule wants fewer than 31744 bytes, so the JPEG may take at most 31743.
    auto fitted = FitJpeg(decoded.image, kPhotoFileSizeLimit - 1, {kMinPhotoWidth, kMinPhotoHeight});
    if (!fitted)
        return {PrepareOutcome::Unprepared, {}};
    return {PrepareOutcome::Prepared,
            {bytes.size(), decoded.original, std::move(fitted->bytes), fitted->size, fitted->quality}};
}

} // namespace pravik
