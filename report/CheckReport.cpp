/*
 * Renders one CheckResult in two forms: a JSON object with the full data and a single
 * tab-separated line with the essentials. Both start from the file name and the verdict, then add
 * the optional parts that the result holds. Neither changes the result or decides anything about
 * the photo.
 */
#include "report/CheckReport.h"

#include "check/RejectionDetails.h"
#include "check/WhitenBackdrop.h"

namespace pravik {

namespace {

nlohmann::ordered_json RectJson(const cv::Rect& r)
{
    // nlohmann makes an object of a braced list when each element is a pair that starts with a
    // string.
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

// Tabs separate the fields and newlines the files, whatever a name holds.
std::string EscapedField(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The backslash is escaped too, so that the text can be read back: a tab becomes `\t`,
        // while a backslash followed by a t becomes `\\t`.
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

// The keys come out in the order they are assigned here, since ordered_json keeps insertion order;
// moving a block changes the output.
nlohmann::ordered_json CheckReportJson(const std::string& file, const CheckResult& result)
{
    nlohmann::ordered_json json;
    json["file"] = file;
    json["verdict"] = VerdictName(result.verdict);
    // Unlike the optional keys below, "message" is always present, as null when there is no text.
    json["message"] = nullptr;
    if (!result.message.text.empty())
        json["message"] = result.message.text;
    if (const std::string details = RejectionDetails(result); !details.empty())
        json["details"] = details;
    json["bytes"] = result.bytes;
    if (result.markRechecked)
        json["marked"] = true;
    if (result.markVerified)
        json["mark"] = "verified";
    if (!result.photo.empty()) {
        json["width"] = result.photo.cols;
        json["height"] = result.photo.rows;
        json["channels"] = result.decodedChannels;
    }
    // This tests for presence, not value, so a share of 0 is still written.
    if (result.backgroundShare)
        json["background_share"] = *result.backgroundShare;
    if (result.face)
        json["face"] = RectJson(*result.face);
    if (result.crop)
        json["crop"] = RectJson(*result.crop);
    if (!result.workingJpeg.empty())
        json["normalised_bytes"] = result.workingJpeg.size();
    // The "original_" keys describe the photo as it came, the others the JPEG made from it.
    if (const auto& prepared = result.prepared)
        json["prepared"] = {{"original_bytes", prepared->originalBytes},
                            {"original_width", prepared->originalSize.width},
                            {"original_height", prepared->originalSize.height},
                            {"bytes", prepared->jpeg.size()},
                            {"width", prepared->size.width},
                            {"height", prepared->size.height},
                            {"quality", prepared->quality}};
    if (const auto& mending = result.mending) {
        if (mending->framed)
            json["framed"] = RectJson(*mending->framed);
        // The channels are written in reverse, turning OpenCV's usual blue, green, red into red,
        // green, blue: a stored (250, 240, 230) becomes [230, 240, 250].
        if (const auto& b = mending->backdrop)
            json["whitened"] = {{"backdrop", {(*b)[2], (*b)[1], (*b)[0]}},
                                {"changed_share", mending->changedShare}};
        if (const auto& refused = mending->whitenRefused)
            json["whiten_refused"] = {{"reason", WhitenRefusalName(refused->reason)},
                                      {"message", WhitenRefusalMessage(refused->reason)},
                                      {"details", WhitenRefusalDetails(*refused)}};
    }
    return json;
}

// A part that is absent leaves no empty column, so the fields after the verdict are told apart by
// their text, not by their position. The line has no newline at its end; the caller adds it if
// needed.
std::string CheckReportLine(const std::string& file, const CheckResult& result)
{
    std::string line = EscapedField(file) + '\t' + std::string(VerdictName(result.verdict));
    if (!result.message.text.empty())
        line += '\t' + result.message.text;
    if (result.prepared)
        line += "\tprepared from " + std::to_string(result.prepared->originalBytes) + " bytes";
    // Framing, whitening and a refusal to whiten are tested separately, so one line can say both
    // "framed" and "not whitened".
    if (result.mending && result.mending->framed)
        line += "\tframed";
    if (result.mending && result.mending->backdrop)
        line += "\twhitened";
    if (result.mending && result.mending->whitenRefused)
        line += "\tnot whitened: " + std::string(WhitenRefusalName(result.mending->whitenRefused->reason));
    return line;
}

} // namespace pravik
