// The bytes of one or more HTTP requests, fed to the service's request handling over an in-memory
// stream: Beast's parser, the routes, the limits and the form reader, with real checks behind them.
// Every input must get well-formed answers (or a close), no more answers than requests, no byte of
// a body read as a request, and no photo checked that differs from the bytes sent.
#include "files/ProgramDirectory.h"
#include "fuzz/Invariant.h"
#include "serve/HttpSessionImpl.h"
#include "serve/MemoryBudget.h"

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/http/string_body.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>

namespace pravik {

using MemoryStream = boost::beast::test::stream;

template <>
struct StreamOps<MemoryStream> {
    static void Deadline(MemoryStream&, std::chrono::steady_clock::duration) { }
    static void ShutdownSend(MemoryStream&) { }
    static void Close(MemoryStream& stream) { stream.close(); }
};

template class HttpSession<MemoryStream>;

} // namespace pravik

namespace {

using namespace pravik;
using fuzz::Require;
namespace http = boost::beast::http;

// Never requested by the structured inputs: an answer from it was hidden in a body.
constexpr std::string_view kHidden = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
constexpr std::string_view kBoundary = "fuzzBoundary7MA4YWxk";

struct Harness {
    ServeOptions options;
    Metrics metrics;
    ConnectionRegistry connections{4, 4, options.minBodyRate};
    std::atomic<bool> draining{false};
    std::unique_ptr<CheckPool> pool;
    SharedBudget preparedBodies{kPreparedBodiesPerWorker, kPreparedBodiesPerClient};
    SharedBudget heldBytes{kHeldBytesPerWorker, kHeldBytesPerWorker};
    std::unique_ptr<Service> service;
    std::mutex mutex;
    std::vector<std::string> inspected; // the photos the workers got

    Harness()
    {
        options.workers = 1;
        options.queue = 8;
        options.maxBody = std::size_t{64} * 1024;
        options.allowOrigins = {"https://site.example"};
        options.cascadePath = GetProgramDirectory() + kCascadeFileName;
        options.inspectPhoto = [this](std::string_view photo) {
            std::lock_guard lock(mutex);
            inspected.emplace_back(photo);
        };
        pool = std::make_unique<CheckPool>(options.workers, options.queue, options.cascadePath);
        service.reset(
            new Service{options, *pool, metrics, connections, preparedBodies, heldBytes, draining, {}});
    }
};

Harness& TheHarness()
{
    static Harness* harness = new Harness; // lives as long as the process, its worker with it
    return *harness;
}

// What the service wrote for `input`.
std::string Serve(const std::string& input)
{
    Harness& harness = TheHarness();
    boost::asio::io_context io;
    MemoryStream server(io), client(io);
    server.connect(client);
    server.append(input);
    server.close_remote(); // the client has said everything: reads end there
    auto session = std::make_shared<HttpSession<MemoryStream>>(std::move(server), *harness.service,
                                                               Listener{harness.connections, false}, "fuzz");
    std::shared_ptr<Connection> evicted;
    Require(harness.connections.Admit(session.get(), session, "fuzz", evicted)
                == ConnectionRegistry::Admission::Admitted,
            "the one connection is admitted");
    session->Start();
    session.reset();
    io.run();
    Require(harness.connections.Count() == 0, "the session ends with its input");
    return std::string(client.str());
}

// The requests of `input` as Beast reads them, each by whether it is a HEAD: the most that may be
// answered, whole or refused.
std::vector<bool> RequestsAsRead(const std::string& input)
{
    std::vector<bool> head;
    boost::beast::flat_buffer buffer;
    buffer.commit(boost::asio::buffer_copy(buffer.prepare(input.size()), boost::asio::buffer(input)));
    for (;;) {
        // Empty lines before a request are skipped, as the service skips them.
        const auto* bytes = static_cast<const char*>(buffer.data().data());
        std::size_t empty = 0;
        while (empty < buffer.size() && (bytes[empty] == '\r' || bytes[empty] == '\n'))
            ++empty;
        buffer.consume(empty);
        if (buffer.size() == 0)
            return head;
        http::request_parser<http::string_body> parser;
        parser.header_limit(16 * 1024);
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        boost::beast::error_code error;
        while (!parser.is_done() && buffer.size() > 0) {
            const std::size_t used = parser.put(buffer.data(), error);
            buffer.consume(used);
            if (error)
                break;
        }
        // A request that is refused is still answered, as a HEAD when its request line said so.
        if (parser.is_header_done() || parser.got_some() || error)
            head.push_back(parser.get().method() == http::verb::head);
        if (!parser.is_done() || buffer.size() == 0)
            return head;
    }
}

// The answers in `output`, which must all be whole; `head` says which answer a HEAD.
std::vector<http::response<http::string_body>> Answers(const std::string& output,
                                                       const std::vector<bool>& head)
{
    std::vector<http::response<http::string_body>> answers;
    boost::beast::flat_buffer buffer;
    buffer.commit(boost::asio::buffer_copy(buffer.prepare(output.size()), boost::asio::buffer(output)));
    while (buffer.size() > 0) {
        Require(answers.size() < head.size(), "no more answers than requests");
        http::response_parser<http::string_body> parser;
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        parser.skip(head[answers.size()]);
        boost::beast::error_code error;
        while (!parser.is_done() && buffer.size() > 0 && !error)
            buffer.consume(parser.put(buffer.data(), error));
        Require(!error && parser.is_done(), "every answer is whole and well-formed");
        Require(parser.content_length().has_value() || parser.get().result_int() == 204
                    || parser.get().result_int() == 100,
                "every answer says its length");
        if (parser.get().result_int() != 100)
            answers.push_back(parser.release());
    }
    return answers;
}

struct Built {
    std::string bytes;
    std::vector<bool> head;       // per request sent
    std::set<std::string> photos; // the photos sent in requests framed as they should be
    bool comparable = true;       // false when a photo held the form's delimiter
};

std::string Chunked(FuzzedDataProvider& data, const std::string& body)
{
    std::string out;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t size =
            std::min(body.size() - at, data.ConsumeIntegralInRange<std::size_t>(1, 20000));
        char line[32];
        std::snprintf(line, sizeof line, "%zx\r\n", size);
        out += line;
        out.append(body, at, size);
        out += "\r\n";
        at += size;
    }
    return out + "0\r\n\r\n";
}

// Requests as clients send them, well-framed or framed in the ways that hide a body, with a
// request hidden in the body now and then.
Built BuildRequests(FuzzedDataProvider& data)
{
    static const char* kTargets[] = {
        "/v1/check",
        "/v1/export",
        "/v1/explain",
        "/healthz",
        "/readyz",
        "/nowhere",
        "http://x/v1/check",
        "/v1/check?a=b",
        "/v1/check?prepare=1",
        "/v1/export?prepare=1",
        "/v1/explain?prepare=1",
        "/v1/check?prepare=0",
        "/v1/check?whiten=1",
        "/v1/export?frame=1",
        "/v1/explain?whiten=1&frame=1",
        "/v1/check?prepare=1&whiten=1&frame=1",
    };
    static const char* kMethods[] = {"POST", "GET", "HEAD", "PUT", "OPTIONS"};
    static const char* kCodings[] = {"chunked, identity", "gzip, chunked", "xchunked", "chunked, chunked",
                                     "identity",          "chunked;q=1",   " CHUNKED "};
    Built built;
    const int requests = data.ConsumeIntegralInRange(1, 3);
    for (int r = 0; r < requests; ++r) {
        const std::string method =
            kMethods[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kMethods) - 1)];
        const std::string target =
            kTargets[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kTargets) - 1)];
        const bool form = data.ConsumeBool();
        const bool hide = data.ConsumeBool();
        const int framing = data.ConsumeIntegralInRange(0, 3); // length, chunked, odd coding, odd with length
        const bool lineFeeds = data.ConsumeBool();
        std::string filename = data.ConsumeRandomLengthString(40);
        std::string photo = data.ConsumeBytesAsString(data.ConsumeIntegralInRange<std::size_t>(0, 40000));
        if (hide)
            photo += kHidden;

        std::string body = photo;
        if (form) {
            const std::string br = lineFeeds ? "\n" : "\r\n";
            std::replace(filename.begin(), filename.end(), '"', '_');
            std::replace(filename.begin(), filename.end(), '\n', '_');
            std::replace(filename.begin(), filename.end(), '\r', '_');
            body = "--" + std::string(kBoundary) + br
                   + "Content-Disposition: form-data; name=\"photo\"; filename=\"" + filename + "\"" + br
                   + "Content-Type: image/jpeg" + br + br + photo + "\r\n--" + std::string(kBoundary)
                   + "--\r\n";
        }
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: x\r\n";
        if (form)
            request += "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary) + "\r\n";
        else
            request += "Content-Type: image/jpeg\r\n";
        if (data.ConsumeBool())
            request += "Origin: https://site.example\r\nAccess-Control-Request-Method: POST\r\n";
        switch (framing) {
        case 0: request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; break;
        case 1: request += "Transfer-Encoding: chunked\r\n\r\n" + Chunked(data, body); break;
        default: {
            const char* coding =
                kCodings[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kCodings) - 1)];
            request += "Transfer-Encoding: " + std::string(coding) + "\r\n";
            if (framing == 3)
                request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            request += "\r\n" + std::string(kHidden);
        }
        }
        built.bytes += request;
        built.head.push_back(method == "HEAD");
        // A photo holding the boundary's delimiter makes another form, whose parts are not known here.
        if (form && photo.find("--" + std::string(kBoundary)) != std::string::npos)
            built.comparable = false;
        if (framing <= 1)
            built.photos.insert(photo);
    }
    return built;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    Harness& harness = TheHarness();
    {
        std::lock_guard lock(harness.mutex);
        harness.inspected.clear();
    }
    if (provider.ConsumeBool()) {
        // Any bytes at all from a client.
        const std::string input = provider.ConsumeRemainingBytesAsString();
        Answers(Serve(input), RequestsAsRead(input));
        return 0;
    }
    const Built built = BuildRequests(provider);
    const auto answers = Answers(Serve(built.bytes), built.head);
    Require(answers.size() <= built.head.size(), "no more answers than requests sent");
    for (const auto& answer : answers)
        Require(answer[http::field::content_type].find("version=0.0.4") == std::string::npos,
                "no request hidden in a body is answered");
    std::lock_guard lock(harness.mutex);
    for (const std::string& photo : harness.inspected)
        Require(!built.comparable || built.photos.count(photo) == 1, "the photo checked is a photo sent");
    return 0;
}
