/*
 * Fits the session template to a plain TCP stream, and keeps each file that includes it from
 * instantiating the template again.
 */
#pragma once

#include "serve/HttpSession.h"

#include <boost/beast/core/tcp_stream.hpp>

namespace pravik {

template <>
struct StreamOps<boost::beast::tcp_stream> {
    static void Deadline(boost::beast::tcp_stream& stream, std::chrono::steady_clock::duration limit)
    {
        // Replaces an earlier deadline and counts from now.
        stream.expires_after(limit);
    }
    static void ShutdownSend(boost::beast::tcp_stream& stream)
    {
        // The peer may be gone already; without this argument shutdown would throw.
        boost::beast::error_code ignored;
        stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    }
    static void Close(boost::beast::tcp_stream& stream) { stream.close(); }
};

extern template class HttpSession<boost::beast::tcp_stream>;
using TcpSession = HttpSession<boost::beast::tcp_stream>;

} // namespace pravik
