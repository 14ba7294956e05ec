#pragma once

#include "serve/Answer.h"
#include "serve/BoundedBody.h"
#include "serve/PhotoUpload.h"
#include "serve/Routes.h"
#include "serve/Service.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace pravik {

// One client connection: reads requests one after the other, each within its time limits, hands
// photo checks to the workers and answers in order. Everything runs on the connection's strand.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, Service& service);
    ~HttpSession();

    void Start();
    // Finishes the request in flight, if any, and closes the connection.
    void Drain();

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void ReadHeader();
    void OnHeader(boost::beast::error_code error);
    void ReadBody();
    void ReadBodyPart();
    void OnBodyPart(boost::beast::error_code error);
    void Dispatch();
    void Check(UploadedPhoto photo);
    void Respond(Answer answer, bool close = false);
    void OnWritten(boost::beast::error_code error, bool close);
    void Log(int status, const std::optional<std::string>& verdict);
    void Close();

    boost::beast::tcp_stream m_stream;
    Service& m_service;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    std::array<char, 16 * 1024> m_part;
    BoundedBody m_body;
    std::size_t m_bodyLength = 0; // of the request being answered
    Route m_route = Route::Unknown;
    std::chrono::steady_clock::time_point m_started;
    unsigned m_requests = 0;
    bool m_busy = false; // from a request's headers to its answer
    bool m_draining = false;
    std::optional<boost::beast::http::response<boost::beast::http::empty_body>> m_continue;
    std::optional<Response> m_response;
};

} // namespace pravik
