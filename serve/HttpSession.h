#pragma once

#include "serve/ConnectionRegistry.h"
#include "serve/RequestHandler.h"
#include "serve/Response.h"
#include "serve/Service.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace pravik {

// What a session needs of its stream beyond reading and writing: deadlines and closing. A TCP
// connection has them; an in-memory stream, as the fuzzer drives, does without deadlines.
template <class Stream>
struct StreamOps;

// One client connection: reads requests one after the other, each within its time limits, and
// writes their answers in order; what a request means is the handler's. Everything runs on the
// stream's executor, a strand where several threads serve the connections.
template <class Stream>
class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    // `client`: the key of the address the connection came from.
    HttpSession(Stream stream, Service& service, Listener listener, std::string client);
    ~HttpSession() override;

    // Reads the first request; the registry must have admitted the session.
    void Start();
    void Drain() override;
    void Evict() override;

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;
    using Ops = StreamOps<Stream>;

    void ReadHeader();
    void SkipEmptyLines();
    void OnHeader(boost::beast::error_code error);
    void ReadBody();
    void ReadBodyPart();
    void OnBodyPart(boost::beast::error_code error);
    void LeaveBody();
    void Follow(NextStep step);
    AnswerSink Sink();
    void Respond(Answer answer, bool close = false);
    void OnWritten(boost::beast::error_code error, bool close);
    std::chrono::steady_clock::duration BodyTimeLeft() const;
    void LingerThenClose();
    void DropBody();
    void DropRest();
    void CloseUnanswered(const char* reason);
    void Close();

    Stream m_stream;
    Service& m_service;
    Listener m_listener;
    RequestHandler m_handler;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    std::array<char, 16 * 1024> m_part;
    std::chrono::steady_clock::time_point m_bodyStarted;
    std::size_t m_lingered = 0; // bytes dropped after the answer
    unsigned m_requests = 0;
    bool m_keepAlive = false; // as the request's headers ask
    bool m_busy = false;      // from a request's headers to its answer
    bool m_inBody = false;    // reading the body, which a slow sender may be evicted from
    bool m_draining = false;
    bool m_closed = false;
    std::optional<boost::beast::http::response<boost::beast::http::empty_body>> m_continue;
    std::optional<Response> m_response;
};

} // namespace pravik
