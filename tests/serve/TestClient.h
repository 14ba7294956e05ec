#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace pravik::test {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Reply = boost::beast::http::response<boost::beast::http::string_body>;

// One request on a fresh loopback connection, closed after the answer unless `keepAlive`; a status
// of 0 when no answer came within 20 s.
Reply Send(unsigned short port, Request request, bool keepAlive = false);
Reply Post(unsigned short port, const std::string& target, std::string body, const std::string& contentType);
Reply Get(unsigned short port, const std::string& target);

// The boundary of the tests' forms, and the content type that names it.
inline constexpr const char* kFormBoundary = "----WebKitFormBoundaryQ2vFm4mlk1sKz8bT";
std::string FormContentType();

// A form as a browser sends it: a text field, then the file field.
std::string BrowserForm(const std::string& boundary, const std::string& field, const std::string& filename,
                        const std::string& bytes);

std::string ReadFile(const std::string& path);

// Whether the service's /metrics came to hold every one of `lines` within 20 s: what a test waits
// for, instead of a pause, before it counts on the server being in a given state. A line that ends
// in a space is the start of one: a counter whatever its count.
bool MetricsOnceTheyHold(unsigned short port, const std::vector<std::string>& lines);

// The answers in `bytes`, one after the other, as far as they are whole; `head[i]` says that the
// i-th answered a HEAD, whose answer has no body whatever its Content-Length.
std::vector<Reply> ParseReplies(const std::string& bytes, const std::vector<bool>& head = {});

// A connection for requests that no client library would send.
class RawConnection {
public:
    // From `from`, a loopback address other than 127.0.0.1 where given, to `to`.
    explicit RawConnection(unsigned short port, const char* from = nullptr, const char* to = "127.0.0.1");
    // False once the server has closed the connection.
    bool Send(const std::string& bytes);
    // Everything until the server closes, or what came within `limit`.
    std::string ReadToClose(std::chrono::milliseconds limit);
    // One whole answer, or nothing when none came whole within `limit` or the server closed first.
    std::string ReadOne(std::chrono::milliseconds limit);
    bool ClosedByPeer(std::chrono::milliseconds limit);

private:
    bool m_closed = false;
    std::string m_unread; // received after the answer ReadOne gave
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
};

} // namespace pravik::test
