#pragma once

// The definitions of HttpSession, for the files that instantiate it over a stream type.
#include "serve/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <limits>

namespace pravik {

namespace session {

inline constexpr std::size_t kHeaderLimit = std::size_t{16} * 1024;
// A chunk's size line, its extensions and the trailer must fit in the read buffer, whose size is
// bounded too, so that a line that never ends is refused instead of held.
inline constexpr std::size_t kReadBufferLimit = 2 * kHeaderLimit;
// How long a client that has been answered gets to take in the answer and close, when nothing
// more of its request is expected.
inline constexpr std::chrono::seconds kLingerTime{2};

inline bool IsParseError(const boost::beast::error_code& error)
{
    namespace http = boost::beast::http;
    return error.category() == make_error_code(http::error::bad_target).category()
           && error != http::error::end_of_stream && error != http::error::partial_message;
}

} // namespace session

template <class Stream>
HttpSession<Stream>::HttpSession(Stream stream, Service& service, Listener listener, std::string client)
    : m_stream(std::move(stream)),
      m_service(service),
      m_listener(listener),
      m_handler(service, listener.admin, std::move(client)),
      m_buffer(session::kReadBufferLimit)
{
}

template <class Stream>
HttpSession<Stream>::~HttpSession()
{
    if (m_listener.connections.Remove(this) == 0 && !m_listener.admin && m_service.lastClientLeft)
        m_service.lastClientLeft();
}

template <class Stream>
void HttpSession<Stream>::Start()
{
    boost::asio::dispatch(m_stream.get_executor(), boost::beast::bind_front_handler(
                                                       &HttpSession::ReadHeader, this->shared_from_this()));
}

template <class Stream>
void HttpSession<Stream>::Drain()
{
    boost::asio::post(m_stream.get_executor(), [self = this->shared_from_this()] {
        self->m_draining = true;
        if (!self->m_busy)
            self->Close();
    });
}

template <class Stream>
void HttpSession<Stream>::Evict()
{
    boost::asio::post(m_stream.get_executor(), [self = this->shared_from_this()] {
        if (!self->m_busy || self->m_inBody)
            self->Close();
    });
}

template <class Stream>
void HttpSession<Stream>::ReadHeader()
{
    namespace http = boost::beast::http;
    if (m_draining || m_requests >= m_service.options.keepAliveRequests)
        return Close();
    m_handler.AwaitRequest();
    m_listener.connections.EnterHeaders(this);
    m_parser.emplace();
    m_parser->header_limit(session::kHeaderLimit);
    // The body's length is judged by the handler, part by part, with the route known.
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    // One deadline for the whole header, however slowly it trickles in.
    Ops::Deadline(m_stream, m_service.options.headerTimeout);
    SkipEmptyLines();
}

// RFC 9112 §2.2: empty lines before a request line are ignored, within the header's deadline.
template <class Stream>
void HttpSession<Stream>::SkipEmptyLines()
{
    const auto* bytes = static_cast<const char*>(m_buffer.data().data());
    std::size_t empty = 0;
    while (empty < m_buffer.size() && (bytes[empty] == '\r' || bytes[empty] == '\n'))
        ++empty;
    m_buffer.consume(empty);
    if (m_buffer.size() > 0)
        return boost::beast::http::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
                self->OnHeader(error);
            });
    m_stream.async_read_some(
        m_buffer.prepare(session::kHeaderLimit),
        [self = this->shared_from_this()](boost::beast::error_code error, std::size_t got) {
            self->m_buffer.commit(got);
            if (error)
                return self->OnHeader(error);
            self->SkipEmptyLines();
        });
}

template <class Stream>
void HttpSession<Stream>::OnHeader(boost::beast::error_code error)
{
    if (!m_listener.connections.LeaveHeaders(this))
        return Close(); // evicted, and counted so
    // Closed by a drain or an eviction while the headers' completion was on its way: nothing is
    // answered on a closed connection.
    if (m_closed)
        return;
    const bool started = m_parser->got_some() || m_buffer.size() > 0;
    if (error == boost::beast::error::timeout)
        return started ? CloseUnanswered("header_timeout") : Close();
    if (error && !session::IsParseError(error))
        return started ? CloseUnanswered("client_gone") : Close();
    m_busy = true;
    ++m_requests;
    m_bodyStarted = std::chrono::steady_clock::now();
    // Read before the body: its trailer, if any, has no say.
    m_keepAlive = !error && m_parser->get().keep_alive();
    std::optional<std::uint64_t> declared;
    if (const auto length = m_parser->content_length())
        declared = *length;
    Follow(m_handler.OnHeader({m_parser->get().base(), error, declared, !m_parser->is_done()}, Sink()));
}

template <class Stream>
void HttpSession<Stream>::Follow(NextStep step)
{
    namespace http = boost::beast::http;
    if (auto* answer = std::get_if<AnswerNow>(&step))
        return Respond(std::move(answer->answer), answer->close);
    if (std::holds_alternative<AwaitWorker>(step))
        return;
    if (!std::get<ReadRequestBody>(step).sendContinue)
        return ReadBody();
    m_continue.emplace(http::status::continue_, m_parser->get().version());
    http::async_write(m_stream, *m_continue,
                      [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
                          if (error)
                              return self->CloseUnanswered("client_gone");
                          self->ReadBody();
                      });
}

template <class Stream>
AnswerSink HttpSession<Stream>::Sink()
{
    return {m_stream.get_executor(), [self = this->shared_from_this()](Answer answer, bool close) {
                self->Respond(std::move(answer), close);
            }};
}

template <class Stream>
void HttpSession<Stream>::ReadBody()
{
    // One deadline for the whole body, longer for a longer one: a client that sends a byte a second
    // is cut off.
    Ops::Deadline(m_stream, BodyTimeLeft());
    m_inBody = true;
    m_listener.connections.EnterBody(this);
    ReadBodyPart();
}

template <class Stream>
void HttpSession<Stream>::ReadBodyPart()
{
    if (m_parser->is_done()) {
        LeaveBody();
        return Follow(m_handler.OnBodyRead(Sink()));
    }
    m_parser->get().body().data = m_part.data();
    m_parser->get().body().size = m_part.size();
    // A part as soon as some bytes come, so that a body's pace is known as it goes.
    boost::beast::http::async_read_some(
        m_stream, m_buffer, *m_parser,
        [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
            self->OnBodyPart(error);
        });
}

template <class Stream>
void HttpSession<Stream>::OnBodyPart(boost::beast::error_code error)
{
    namespace http = boost::beast::http;
    if (m_closed)
        return; // evicted, and counted so
    if (error == http::error::need_buffer)
        error = {};
    if (error)
        LeaveBody();
    if (error == boost::beast::error::timeout)
        return CloseUnanswered("body_timeout");
    if (error && session::IsParseError(error)) {
        m_parser.reset(); // no more of the body can be told apart from what follows it
        return Respond(ErrorAnswer(400, "malformed body: " + error.message()), true);
    }
    if (error)
        return CloseUnanswered("client_gone");
    const std::size_t got = m_part.size() - m_parser->get().body().size;
    m_listener.connections.BodyProgress(this, got);
    if (auto step = m_handler.OnBodyPart(m_part.data(), got, Sink())) {
        LeaveBody();
        return Follow(std::move(*step));
    }
    // A body of no declared length earns its time as it comes.
    if (!m_parser->content_length())
        Ops::Deadline(m_stream, BodyTimeLeft());
    ReadBodyPart();
}

template <class Stream>
void HttpSession<Stream>::LeaveBody()
{
    m_inBody = false;
    m_listener.connections.LeaveBody(this);
}

template <class Stream>
void HttpSession<Stream>::Respond(Answer answer, bool close)
{
    const bool keepAlive = !close && !answer.close && !m_draining && m_parser && m_parser->is_header_done()
                           && m_parser->is_done() && m_keepAlive
                           && m_requests < m_service.options.keepAliveRequests;
    m_response.emplace(m_handler.Finish(std::move(answer), keepAlive));
    Ops::Deadline(m_stream, m_service.options.bodyTimeout);
    boost::beast::http::async_write(
        m_stream, *m_response,
        [self = this->shared_from_this(), close = !keepAlive](boost::beast::error_code error, std::size_t) {
            self->OnWritten(error, close);
        });
}

template <class Stream>
void HttpSession<Stream>::OnWritten(boost::beast::error_code error, bool close)
{
    m_busy = false;
    m_response.reset();
    m_handler.Written();
    if (error)
        return Close();
    if (close)
        return LingerThenClose();
    ReadHeader();
}

template <class Stream>
std::chrono::steady_clock::duration HttpSession<Stream>::BodyTimeLeft() const
{
    const auto end = m_bodyStarted + m_handler.BodyAllowance();
    return std::max<std::chrono::steady_clock::duration>(end - std::chrono::steady_clock::now(),
                                                         std::chrono::milliseconds(1));
}

// Closing with bytes unread resets the connection, and a reset loses the answer that the client
// has not read yet: a browser still sending its photo would see a network error instead of the
// verdict. So the sending side is closed first, and what the client still sends is read and
// dropped, the rest of its body within the body's deadline and up to --max-prepare-body bytes,
// anything else for a moment, before the connection closes.
template <class Stream>
void HttpSession<Stream>::LingerThenClose()
{
    Ops::ShutdownSend(m_stream);
    m_lingered = 0;
    // Answered, it may make room for a new connection.
    m_listener.connections.EnterHeaders(this);
    const bool bodyLeft = !m_draining && m_parser && m_parser->is_header_done() && !m_parser->is_done();
    if (!bodyLeft) {
        Ops::Deadline(m_stream, session::kLingerTime);
        return DropRest();
    }
    Ops::Deadline(m_stream, BodyTimeLeft());
    DropBody();
}

template <class Stream>
void HttpSession<Stream>::DropBody()
{
    if (m_parser->is_done()) {
        Ops::Deadline(m_stream, session::kLingerTime);
        return DropRest();
    }
    m_parser->get().body().data = m_part.data();
    m_parser->get().body().size = m_part.size();
    boost::beast::http::async_read(
        m_stream, m_buffer, *m_parser,
        [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
            if (error == boost::beast::http::error::need_buffer)
                error = {};
            self->m_lingered += self->m_part.size() - self->m_parser->get().body().size;
            if (self->m_lingered > self->m_service.options.maxPrepareBody)
                return self->Close();
            if (error && session::IsParseError(error))
                return self->DropRest();
            if (error)
                return self->Close();
            self->DropBody();
        });
}

template <class Stream>
void HttpSession<Stream>::DropRest()
{
    m_stream.async_read_some(
        boost::asio::buffer(m_part),
        [self = this->shared_from_this()](boost::beast::error_code error, std::size_t got) {
            self->m_lingered += got;
            if (error || self->m_lingered > self->m_service.options.maxPrepareBody)
                return self->Close();
            self->DropRest();
        });
}

template <class Stream>
void HttpSession<Stream>::CloseUnanswered(const char* reason)
{
    m_handler.Unanswered(reason);
    Close();
}

template <class Stream>
void HttpSession<Stream>::Close()
{
    m_closed = true;
    Ops::ShutdownSend(m_stream);
    Ops::Close(m_stream);
}

} // namespace pravik
