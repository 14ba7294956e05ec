#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pravik {

struct RequestRecord {
    std::string route; // the route's name, or "other"
    int status = 0;    // none when `closed`
    std::optional<std::string> verdict;
    std::size_t bytes = 0; // of the request body
    double milliseconds = 0;
    std::optional<std::string> closed; // why the connection ended before an answer
    std::vector<std::string> decoder;  // libjpeg's messages about the photo
};

// One JSON line per request; never the photo, nor anything of the client's but the byte count.
void LogRequest(std::FILE* out, const RequestRecord& record);

// One JSON line about the service itself: listening, draining, stopped, a failure at start.
void LogEvent(std::FILE* out, const std::string& event, const std::string& detail = {});

} // namespace pravik
