#include "report/explain/VerdictExplanation.h"

#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/FormatText.h"
#include "check/PhotoRules.h"

#include <cmath>

namespace pravik {

namespace {

std::string BackgroundLine(const CheckResult& r)
{
    return FormatText("White background: %.1f%% of the scanned area (at least %d%% needed).",
                      *r.backgroundShare, kMinBackgroundPercent);
}

// One face measure against the photo's side and the share the rule allows.
std::string FaceLine(const char* measure, int faceSide, int photoSide, PercentRange allowed)
{
    return FormatText("Face %s: %d px = %.1f%% of the photo's %d px (%d%% to %d%% allowed).", measure,
                      faceSide, 100.0 * faceSide / photoSide, photoSide, allowed.min, allowed.max);
}

std::string FaceWidthLine(const CheckResult& r)
{
    return FaceLine("width", r.face->width, r.photo.cols, kFaceWidthPercent);
}

std::string FaceHeightLine(const CheckResult& r)
{
    return FaceLine("height", r.face->height, r.photo.rows, kFaceHeightPercent);
}

std::string NoFaceLine(const CheckResult& r)
{
    const int detectionWidth = DetectionImageSize(r.photo.size(), kDetectionScale).width;
    const int smallest = static_cast<int>(std::lround(MinimumFaceSide(detectionWidth) * kDetectionScale));
    return FormatText("The detector found no frontal face of %d px or more, looking straight ahead.",
                      smallest);
}

// What the face would have to measure, in pixels, to pass the rule that failed.
std::string NeededLine(const char* dimension, SideRange allowed)
{
    if (allowed.min > allowed.max)
        return "On this photo no face size in whole px passes.";
    return FormatText("To pass, the face would need to be %d to %d px %s.", allowed.min, allowed.max,
                      dimension);
}

const char* kScanLegend = "Green: counted as white. Red: the misses that ended each row's scan.";
std::string WhiteRuleLine()
{
    return FormatText("White means brightness at least %d of 255 and saturation at most %d.", kMinWhiteValue,
                      kMaxWhiteSaturation);
}

const char* kBarRule = "On the rulers, the blue bar (face) must end over the green band (allowed).";

} // namespace

VerdictExplanation ExplainVerdict(const CheckResult& r)
{
    switch (r.verdict) {
    case Verdict::Open:
        return {"REJECTED: file cannot be opened",
                {"The file is missing, not a regular file, or not readable."}};
    case Verdict::Size:
        return {"REJECTED: file too large",
                {FormatText("The file has %zu bytes; it must have fewer than %zu.", r.bytes,
                            kPhotoFileSizeLimit)}};
    case Verdict::Seek:
        return {"REJECTED: file too short", {FormatText("The file has only %zu bytes.", r.bytes)}};
    case Verdict::Read: return {"REJECTED: file cannot be read", {"Reading the file failed."}};
    case Verdict::Load:
        return {"REJECTED: not a picture that can be loaded",
                {"The bytes do not decode to an image: damaged, not a picture,",
                 "or declaring far more pixels than any registration photo."}};
    case Verdict::PassMark:
        return {"ACCEPTED: pass mark",
                {"The file ends with the mark this program writes on export,",
                 "so it was checked before and the other rules are skipped."}};
    case Verdict::Signature:
        return {"REJECTED: not a JPEG file",
                {"The picture loads, but the file does not start as a JPEG (FF D8 FF).",
                 "Only .jpg and .jpeg photos are accepted."}};
    case Verdict::MinSize:
        return {"REJECTED: photo too small",
                {FormatText("The photo is %d x %d pixels; at least %d x %d are needed.", r.photo.cols,
                            r.photo.rows, kMinPhotoWidth, kMinPhotoHeight)}};
    case Verdict::Background:
        return {"REJECTED: background not white enough",
                {BackgroundLine(r), kScanLegend, WhiteRuleLine(),
                 "Each row is scanned from both side edges inwards; rows below the line are not."}};
    case Verdict::Cascade:
        return {"REJECTED: face detector missing",
                {"The file opencvRes.xml beside the program cannot be loaded."}};
    case Verdict::NoFace: return {"REJECTED: no face found", {BackgroundLine(r), NoFaceLine(r)}};
    case Verdict::MultipleFaces: return {"REJECTED: more than one face", {BackgroundLine(r)}};
    case Verdict::FaceWidth:
        return {r.face->width < kFaceWidthPercent.MinFraction() * r.photo.cols
                    ? "REJECTED: face too narrow for the photo"
                    : "REJECTED: face too wide for the photo",
                {FaceWidthLine(r), NeededLine("wide", AllowedFaceWidths(r.photo.cols)), kBarRule}};
    case Verdict::FaceHeight:
        return {r.face->height < kFaceHeightPercent.MinFraction() * r.photo.rows
                    ? "REJECTED: face too short for the photo"
                    : "REJECTED: face too tall for the photo",
                {FaceWidthLine(r), FaceHeightLine(r), NeededLine("tall", AllowedFaceHeights(r.photo.rows)),
                 kBarRule}};
    case Verdict::LibraryError:
        return {"REJECTED: the image library failed", {"Checking this photo raised an error in OpenCV."}};
    case Verdict::WorkingFile:
        return {"REJECTED: working file not written",
                {"passed.jpg could not be written beside the program."}};
    case Verdict::ExportSize:
        return {"REJECTED: cannot be exported small enough",
                {FormatText("Even the lowest JPEG quality gives %zu bytes or more.", kPhotoFileSizeLimit)}};
    case Verdict::Pass: break;
    }
    return {"PASS",
            {BackgroundLine(r), FaceWidthLine(r), FaceHeightLine(r),
             FormatText("The crop (magenta, %d x %d) becomes the %d x %d registration photo.", r.crop->width,
                        r.crop->height, kRegistrationWidth, kRegistrationHeight)}};
}

} // namespace pravik
