/*
 * Gathers the rule constants into one JSON object, read from the shared headers, so a changed
 * constant reaches the readers without an edit here.
 */
#include "report/RulesReport.h"

#include "check/Messages.h"
#include "check/PhotoRules.h"
#include "check/ReducedDecode.h"

namespace pravik {

namespace {

nlohmann::ordered_json RangeJson(PercentRange range)
{
    // Braces around pairs that start with a string build a JSON object in this library, not an
    // array of arrays.
    return {{"min", range.min}, {"max", range.max}};
}

} // namespace

nlohmann::ordered_json RulesJson()
{
    // The ordered type keeps the fields as listed; readers look them up by name, so renaming one
    // breaks them.
    return {
        {"file_size_limit_bytes", kPhotoFileSizeLimit},
        {"stated_file_size_kib", kStatedFileSizeKiB},
        {"min_width_px", kMinPhotoWidth},
        {"min_height_px", kMinPhotoHeight},
        {"min_background_percent", kMinBackgroundPercent},
        {"white_max_saturation", kMaxWhiteSaturation},
        {"white_min_value", kMinWhiteValue},
        {"face_width_percent", RangeJson(kFaceWidthPercent)},
        {"face_height_percent", RangeJson(kFaceHeightPercent)},
        {"registration_width_px", kRegistrationWidth},
        {"registration_height_px", kRegistrationHeight},
        // So that a page can give the size verdict in the check's words without sending the photo.
        {"size_message", MessageFor(Verdict::Size).text},
        {"max_prepare_bytes", kMaxPrepareBytes},
    };
}

} // namespace pravik
