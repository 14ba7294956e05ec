/*
 * Turns one request and its reply into a JSON file of their own, and does nothing unless the
 * environment names a folder. Text bodies are kept whole, others only by their length and first
 * bytes.
 */
#include "tests/serve/AnswerRecorder.h"

#include "report/Base64.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pravik::test {

namespace {

// Of a binary body its first bytes say what it is; the rest would only fill the disk.
constexpr std::size_t kBinaryHead = 64;

bool IsText(std::string_view contentType)
{
    return contentType.starts_with("application/json") || contentType.starts_with("text/");
}

} // namespace

void RecordAnswer(const Request& request, const Reply& reply)
{
    const char* dir = std::getenv("PRAVIK_ANSWER_DIR");
    if (dir == nullptr || *dir == '\0' || reply.result_int() == 0)
        return;
    static std::atomic<unsigned> s_count{0};
    nlohmann::json record;
    record["method"] = std::string(request.method_string());
    record["target"] = std::string(request.target());
    record["status"] = reply.result_int();
    nlohmann::json headers = nlohmann::json::object();
    // A field that the reply repeats keeps only its last value here.
    for (const auto& field : reply)
        headers[std::string(field.name_string())] = std::string(field.value());
    record["headers"] = headers;
    const std::string& body = reply.body();
    record["body_length"] = body.size();
    // A reply without a content type counts as binary.
    if (IsText(reply[boost::beast::http::field::content_type]))
        record["body"] = body;
    else
        record["body_head_base64"] = Base64(std::string_view(body).substr(0, kBinaryHead));

    // The process id keeps test programs that share the folder apart, the atomic count the threads
    // and answers within one.
    const auto name = std::to_string(::getpid()) + "-" + std::to_string(s_count++) + ".json";
    std::filesystem::create_directories(dir);
    std::ofstream out(std::filesystem::path(dir) / name);
    // Text that is not valid UTF-8 would make dump throw; its bad bytes are replaced instead.
    out << record.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

} // namespace pravik::test
