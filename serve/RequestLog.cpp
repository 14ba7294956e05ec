/*
 * Turns a request's record or a service event into one JSON object and writes it as a line to the
 * caller's stream. Both log functions stamp the time first and add keys in a fixed order, which
 * the ordered JSON type keeps; optional keys appear only when they hold something.
 */
#include "serve/RequestLog.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <ctime>

namespace pravik {

namespace {

std::string Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%FT%T", &utc);
    // Zero-padded to three digits: 7 ms past the second ends the text in ".007Z".
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

// The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw out
// of the logging call.
void WriteLine(std::FILE* out, const nlohmann::ordered_json& json)
{
    // One write per line, so that lines of concurrent requests do not interleave.
    const std::string line = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}

} // namespace

void LogRequest(std::FILE* out, const RequestRecord& record)
{
    nlohmann::ordered_json json;
    json["time"] = Now();
    json["route"] = record.route;
    json["status"] = record.closed ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(record.status);
    json["verdict"] = record.verdict ? nlohmann::ordered_json(*record.verdict) : nullptr;
    json["bytes"] = record.bytes;
    // Rounds to a tenth: 12.34 becomes 123.4, then 123, then 12.3.
    json["ms"] = std::round(record.milliseconds * 10) / 10;
    if (record.closed)
        json["closed"] = *record.closed;
    if (!record.decoder.empty())
        json["decoder"] = record.decoder;
    WriteLine(out, json);
}

void LogEvent(std::FILE* out, const std::string& event, const std::string& detail)
{
    nlohmann::ordered_json json;
    json["time"] = Now();
    json["event"] = event;
    if (!detail.empty())
        json["detail"] = detail;
    WriteLine(out, json);
}

} // namespace pravik
