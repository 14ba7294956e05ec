// The C interface the page's worker (browser/pravik.mjs) calls. Each check leaves its outputs here
// until the next one: the JSON line that pravik-check --json prints, the exported photo, the
// explanation, the prepared JPEG and the mended photo.
#include "check/CheckSequence.h"
#include "check/FaceDetection.h"
#include "check/MendedCheck.h"
#include "check/ReducedDecode.h"
#include "files/ExportLayout.h"
#include "files/PathText.h"
#include "report/CheckReport.h"
#include "report/ExportedPhoto.h"
#include "report/JsonLine.h"
#include "report/MendedPreview.h"
#include "report/RulesReport.h"
#include "report/explain/ExplanationPng.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <memory>

namespace pravik {

namespace {

// Where --embed-file puts the cascade in the module's memory.
constexpr const char* kCascadePath = "/opencvRes.xml";

// Whitening needs filters this build has not: the page asks the service for it.
enum Flags { kPrepare = 1, kExplain = 2, kRecheckMarked = 4, kFrame = 8 };
enum Output { kExport, kExplanation, kPrepared, kMended, kOutputs };

struct LastCheck {
    std::string json;
    std::array<std::vector<unsigned char>, kOutputs> outputs;
};

LastCheck& Last()
{
    static LastCheck last;
    return last;
}

// Loaded once: a page checks photo after photo.
cv::CascadeClassifier* Cascade()
{
    static std::unique_ptr<cv::CascadeClassifier> cascade = LoadCascade(kCascadePath);
    return cascade.get();
}

CheckOptions OptionsFor(int flags)
{
    CheckOptions options;
    options.cascadePath = kCascadePath;
    options.preloadedCascade = Cascade();
    options.marked = flags & kRecheckMarked ? MarkedPhotos::Recheck : MarkedPhotos::Accept;
    return options;
}

void Keep(const std::string& name, const CheckResult& result, int flags, double length)
{
    LastCheck& last = Last();
    nlohmann::ordered_json report = CheckReportJson(name, result);
    if (length >= 0)
        report["bytes"] = static_cast<std::uint64_t>(length); // past what size_t holds here
    last.json = JsonLine(report);
    last.outputs = {};
    if (IsAccepted(result.verdict))
        last.outputs[kExport] = ExportedPhotoBytes(result.workingJpeg);
    if (flags & kExplain)
        last.outputs[kExplanation] = ExplanationPng(result, PathText(PathFromText(name).filename()));
    if (result.prepared)
        last.outputs[kPrepared] = result.prepared->jpeg;
    last.outputs[kMended] = MendedPreviewPng(result);
}

// The result of a file that was not read: longer than the check reads, or not readable at all
// (a negative length), as pravik-check reports such files.
CheckResult Refusal(double length, const std::string& name, int flags)
{
    if (length < 0)
        return IntakeFailure(Verdict::Open, 0, name);
    const std::size_t bytes = static_cast<std::size_t>(std::fmin(length, SIZE_MAX));
    return IntakeFailure(flags & kPrepare ? Verdict::PrepareSize : Verdict::Size, bytes, name);
}

// 1 for an accepted photo, 0 for a rejected one, -1 when even the outputs could not be made
// (memory exhausted).
template <typename Check>
int Run(Check check)
{
    try {
        return IsAccepted(check()) ? 1 : 0;
    } catch (const std::exception&) {
        Last() = {};
        return -1;
    }
}

} // namespace

} // namespace pravik

extern "C" {

// Loads the cascade, so that the first check takes no longer than the others; false when the
// module holds none that loads (every check then ends with the cascade's verdict).
EMSCRIPTEN_KEEPALIVE int pravik_start()
{
    return pravik::Cascade() != nullptr;
}

EMSCRIPTEN_KEEPALIVE int pravik_check(const unsigned char* bytes, std::size_t size, const char* name,
                                      int flags)
{
    using namespace pravik;
    return Run([&] {
        const std::span<const unsigned char> photo(bytes, size);
        const CheckOptions options = OptionsFor(flags);
        const MendOptions mend{.frame = (flags & kFrame) != 0, .prepare = (flags & kPrepare) != 0};
        const CheckResult result = RunMendedCheck(photo, name, options, mend);
        Keep(name, result, flags, -1);
        return result.verdict;
    });
}

EMSCRIPTEN_KEEPALIVE int pravik_refuse(double length, const char* name, int flags)
{
    using namespace pravik;
    return Run([&] {
        const CheckResult result = Refusal(length, name, flags);
        Keep(name, result, flags, length);
        return result.verdict;
    });
}

// The longest file a check reads, or a prepared check.
EMSCRIPTEN_KEEPALIVE double pravik_max_bytes(int flags)
{
    using namespace pravik;
    return static_cast<double>(flags & kPrepare ? kMaxPrepareBytes : kPhotoFileSizeLimit - 1);
}

// The rules' figures, as the service's GET /v1/rules answers them.
EMSCRIPTEN_KEEPALIVE const char* pravik_rules()
{
    static const std::string rules = pravik::RulesJson().dump();
    return rules.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pravik_json()
{
    return pravik::Last().json.c_str();
}

// Null and 0 for an output the last check did not make.
EMSCRIPTEN_KEEPALIVE const unsigned char* pravik_output(int which)
{
    using namespace pravik;
    return which >= 0 && which < kOutputs ? Last().outputs[which].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t pravik_output_size(int which)
{
    using namespace pravik;
    return which >= 0 && which < kOutputs ? Last().outputs[which].size() : 0;
}

} // extern "C"
