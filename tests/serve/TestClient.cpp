/*
 * Talks HTTP to a server on loopback for the tests, both through the Beast client and as raw
 * bytes. Post and Get build a request and hand it to Send, which opens a connection, writes, reads
 * one answer and records it; MetricsOnceTheyHold polls through Get. RawConnection instead keeps
 * its socket between calls, and two of its members carry state from one read to the next: m_unread
 * holds bytes beyond the answer last given, and m_closed remembers that the server hung up.
 */
#include "tests/serve/TestClient.h"

#include "tests/serve/AnswerRecorder.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace pravik::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Splits the limit into whole seconds and the microseconds left over, since tv_usec must stay
// below one million: 1500 ms becomes 1 s and 500000 µs.
void SetReceiveTimeout(tcp::socket& socket, std::chrono::milliseconds limit)
{
    timeval tv{static_cast<time_t>(limit.count() / 1000),
               static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

} // namespace

Reply Send(unsigned short port, Request request, bool keepAlive)
{
    asio::io_context io;
    tcp::socket socket(io);
    Reply reply;
    beast::error_code error;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
    if (error)
        return reply;
    SetReceiveTimeout(socket, std::chrono::seconds(20));
    request.set(http::field::host, "127.0.0.1");
    request.keep_alive(keepAlive);
    // Derives Content-Length from the body, so the body must be final by now.
    request.prepare_payload();
    // A write error is not examined: the read below replaces it, so an answer sent before the
    // server took the whole body still counts.
    http::write(socket, request, error);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A response parser stops at 8 MiB by default; a body over this limit fails the read.
    parser.body_limit(16 * 1024 * 1024);
    http::read(socket, buffer, parser, error);
    if (!error) {
        reply = parser.release();
        RecordAnswer(request, reply);
    }
    return reply;
}

// An empty `contentType` sends no Content-Type header at all, which lets a test leave it out.
Reply Post(unsigned short port, const std::string& target, std::string body, const std::string& contentType)
{
    Request request(http::verb::post, target, 11);
    if (!contentType.empty())
        request.set(http::field::content_type, contentType);
    request.body() = std::move(body);
    return Send(port, std::move(request));
}

Reply Get(unsigned short port, const std::string& target)
{
    return Send(port, Request(http::verb::get, target, 11));
}

// The header names the boundary bare; the two dashes before it belong to the body, where
// BrowserForm adds them.
std::string FormContentType()
{
    return std::string("multipart/form-data; boundary=") + kFormBoundary;
}

// Pass `boundary` without leading dashes. Each part opens with "--" and the boundary, and the form
// ends with the same line plus a closing "--". `field` and `filename` go in unescaped, so a quote
// in them alters the part's header.
std::string BrowserForm(const std::string& boundary, const std::string& field, const std::string& filename,
                        const std::string& bytes)
{
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"candidate\"\r\n\r\n"
           + "Zhang San\r\n" + "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + field
           + "\"; filename=\"" + filename + "\"\r\n" + "Content-Type: image/jpeg\r\n\r\n" + bytes + "\r\n"
           + "--" + boundary + "--\r\n";
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool MetricsOnceTheyHold(unsigned short port, const std::vector<std::string>& lines)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // The newline put in front lets the first line of the text match like the others. "a 1" is
        // sought as "\na 1\n" and so does not match "a 12", while "a " is sought without the
        // closing newline and does.
        const std::string text = "\n" + Get(port, "/metrics").body();
        if (std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return text.find("\n" + line + (line.ends_with(' ') ? "" : "\n")) != std::string::npos;
            }))
            return true;
        // Tested after the lines, so at least one answer is looked at; a failed Get has an empty
        // body and is simply tried again.
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<Reply> ParseReplies(const std::string& bytes, const std::vector<bool>& head)
{
    std::vector<Reply> replies;
    beast::flat_buffer buffer;
    buffer.commit(asio::buffer_copy(buffer.prepare(bytes.size()), asio::buffer(bytes)));
    while (buffer.size() > 0) {
        http::response_parser<http::string_body> parser;
        parser.body_limit(16 * 1024 * 1024);
        // Without this the parser would wait for the body that a HEAD answer's Content-Length
        // announces and take the next answer for it. Answers beyond the end of `head` count as not
        // HEAD.
        parser.skip(replies.size() < head.size() && head[replies.size()]);
        beast::error_code error;
        // One put may take just the header or a piece of the body, so it is repeated until the
        // answer is whole or the bytes run out.
        while (!parser.is_done() && buffer.size() > 0) {
            const std::size_t used = parser.put(buffer.data(), error);
            buffer.consume(used);
            if (error == http::error::need_more && buffer.size() > 0 && used == 0)
                break;
            if (error && error != http::error::need_more)
                return replies;
        }
        if (!parser.is_done()) {
            // A body with neither a length nor chunks ends where the connection does, so the end
            // of the bytes completes it; an answer cut short fails here and is left out.
            parser.put_eof(error);
            if (error || !parser.is_done())
                return replies;
        }
        replies.push_back(parser.release());
    }
    return replies;
}

RawConnection::RawConnection(unsigned short port, const char* from, const char* to) : m_socket(m_io)
{
    const tcp::endpoint server(asio::ip::make_address(to), port);
    // Binding needs an open socket and must precede the connect; port 0 lets the system choose.
    // Failures in this constructor throw.
    if (from) {
        m_socket.open(server.protocol());
        m_socket.bind({asio::ip::make_address(from), 0});
    }
    m_socket.connect(server);
}

bool RawConnection::Send(const std::string& bytes)
{
    beast::error_code error;
    asio::write(m_socket, asio::buffer(bytes), error);
    return !error;
}

std::string RawConnection::ReadToClose(std::chrono::milliseconds limit)
{
    std::string received;
    // The limit covers the whole call: with 500 ms, bytes arriving after 300 ms leave the next
    // poll at most 200 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{m_socket.native_handle(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return received;
        char chunk[4096];
        const ssize_t got = ::recv(m_socket.native_handle(), chunk, sizeof chunk, 0);
        // Zero is an orderly close and a negative result an error; both count as closed. Running
        // out of time leaves m_closed as it was.
        if (got <= 0) {
            m_closed = true;
            return received;
        }
        received.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string RawConnection::ReadOne(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Each pass parses m_unread from its start with a new parser, so nothing is taken from it
        // until an answer is whole, and a timeout loses no bytes.
        http::response_parser<http::string_body> parser;
        parser.body_limit(16 * 1024 * 1024);
        beast::error_code error;
        std::size_t used = 0;
        while (used < m_unread.size() && !parser.is_done()) {
            const std::size_t got =
                parser.put(asio::buffer(m_unread.data() + used, m_unread.size() - used), error);
            used += got;
            if (error || got == 0)
                break;
        }
        if (parser.is_done()) {
            // If 300 bytes are held and the first answer takes 120, those are returned and 180
            // stay for the next call.
            std::string answer = m_unread.substr(0, used);
            m_unread.erase(0, used);
            return answer;
        }
        if (error && error != http::error::need_more)
            return {};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{m_socket.native_handle(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char chunk[4096];
        const ssize_t got = ::recv(m_socket.native_handle(), chunk, sizeof chunk, 0);
        if (got <= 0) {
            m_closed = true;
            return {};
        }
        m_unread.append(chunk, static_cast<std::size_t>(got));
    }
}

bool RawConnection::ClosedByPeer(std::chrono::milliseconds limit)
{
    // Whatever arrives during this wait is dropped, so read the answers first.
    if (!m_closed)
        ReadToClose(limit);
    return m_closed;
}

} // namespace pravik::test
