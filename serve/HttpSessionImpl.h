#pragma once

// The definitions of HttpSession, for the files that instantiate it over a stream type.
#include "serve/CheckJob.h"
#include "serve/HttpSession.h"
#include "serve/PageAnswer.h"
#include "serve/RequestLog.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <limits>

namespace pravik {

namespace session {

inline constexpr std::size_t kHeaderLimit = 16 * 1024;
// After an answer that leaves part of a request unread, what the client still sends is read and
// dropped for a while, so that closing does not reset the connection under the answer.
inline constexpr std::chrono::seconds kLingerTime{2};
inline constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline bool IsParseError(const boost::beast::error_code& error)
{
    namespace http = boost::beast::http;
    return error.category() == make_error_code(http::error::bad_target).category()
           && error != http::error::end_of_stream && error != http::error::partial_message;
}

} // namespace session

template <class Stream>
HttpSession<Stream>::HttpSession(Stream stream, Service& service, Listener listener)
    : m_stream(std::move(stream)), m_service(service), m_listener(listener)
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
        if (!self->m_busy)
            self->Close();
    });
}

template <class Stream>
void HttpSession<Stream>::ReadHeader()
{
    namespace http = boost::beast::http;
    if (m_draining || m_requests >= m_service.options.keepAliveRequests)
        return Close();
    m_facts = {};
    m_decision = {};
    m_body = BoundedBody(0);
    m_bodyLength = 0;
    m_started = std::chrono::steady_clock::now();
    m_listener.connections.EnterHeaders(this);
    m_parser.emplace();
    m_parser->header_limit(session::kHeaderLimit);
    // The body's length is judged by the session, part by part, with the route known.
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    // One deadline for the whole header, however slowly it trickles in.
    Ops::Deadline(m_stream, m_service.options.headerTimeout);
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
                                self->OnHeader(error);
                            });
}

template <class Stream>
void HttpSession<Stream>::OnHeader(boost::beast::error_code error)
{
    namespace http = boost::beast::http;
    if (!m_listener.connections.LeaveHeaders(this))
        return Close(); // evicted, and counted so
    const bool started = m_parser->got_some() || m_buffer.size() > 0;
    if (error == boost::beast::error::timeout)
        return started ? CloseUnanswered("header_timeout") : Close();
    if (error && !session::IsParseError(error))
        return started ? CloseUnanswered("client_gone") : Close();
    m_busy = true;
    m_started = std::chrono::steady_clock::now();
    ++m_requests;
    // As far as the parser got: a HEAD's answer has no body, even when its request is refused.
    const auto& request = m_parser->get();
    m_facts = {request.version(), request.method() == http::verb::head, RouteOf(request.target()),
               std::string(request[http::field::origin])};
    if (error == http::error::header_limit) {
        // The parser takes the request line as soon as it is whole; one that never was is a target
        // too long to serve.
        if (m_parser->get().target().empty())
            return Respond(ErrorAnswer(414, "the request target is too long"), true);
        return Respond(ErrorAnswer(431, "the request headers are too large"), true);
    }
    if (error)
        return Respond(ErrorAnswer(400, "malformed request: " + error.message()), true);

    std::optional<std::uint64_t> declared;
    if (const auto length = m_parser->content_length())
        declared = *length;
    m_decision =
        JudgeHeader({request.base(), declared, !m_parser->is_done()}, m_service.options, m_listener.admin);
    if (m_decision.answer) {
        Answer answer = std::move(*m_decision.answer);
        return Respond(std::move(answer), m_decision.close || !m_parser->is_done());
    }
    if (m_decision.sizeVerdict)
        return GiveSizeVerdict(*m_decision.sizeVerdict);
    if (m_decision.prepare) {
        auto hold = m_service.pool.HoldBodyToPrepare();
        if (!hold) {
            m_service.metrics.CountRefusedBusy();
            return Respond(ErrorAnswer(503, "busy: every worker already has photos to prepare"),
                           !m_parser->is_done());
        }
        m_preparedBody.emplace(std::move(*hold));
    }
    m_body = BoundedBody(m_decision.hold);
    if (m_decision.sendContinue) {
        m_continue.emplace(http::status::continue_, request.version());
        return http::async_write(
            m_stream, *m_continue,
            [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
                if (error)
                    return self->CloseUnanswered("client_gone");
                self->ReadBody();
            });
    }
    ReadBody();
}

template <class Stream>
void HttpSession<Stream>::ReadBody()
{
    // One deadline for the whole body: a client that sends a byte a second is cut off.
    Ops::Deadline(m_stream, m_service.options.bodyTimeout);
    ReadBodyPart();
}

template <class Stream>
void HttpSession<Stream>::ReadBodyPart()
{
    if (m_parser->is_done())
        return Dispatch();
    m_parser->get().body().data = m_part.data();
    m_parser->get().body().size = m_part.size();
    boost::beast::http::async_read(
        m_stream, m_buffer, *m_parser,
        [self = this->shared_from_this()](boost::beast::error_code error, std::size_t) {
            self->OnBodyPart(error);
        });
}

template <class Stream>
void HttpSession<Stream>::OnBodyPart(boost::beast::error_code error)
{
    namespace http = boost::beast::http;
    if (error == http::error::need_buffer)
        error = {};
    if (error == boost::beast::error::timeout)
        return CloseUnanswered("body_timeout");
    if (error && session::IsParseError(error))
        return Respond(ErrorAnswer(400, "malformed body: " + error.message()), true);
    if (error)
        return CloseUnanswered("client_gone");
    m_body.Append(m_part.data(), m_part.size() - m_parser->get().body().size);
    m_bodyLength = m_body.Length();
    if (m_body.Length() >= m_decision.limit) {
        if (m_decision.limitIsSizeRule)
            return GiveSizeVerdict(m_body.Length());
        return Respond(
            ErrorAnswer(413, "the body is larger than " + std::to_string(m_decision.limit - 1) + " bytes"),
            true);
    }
    ReadBodyPart();
}

template <class Stream>
void HttpSession<Stream>::Dispatch()
{
    switch (m_facts.route) {
    case Route::Check:
    case Route::Export:
    case Route::Explain: return SubmitCheck();
    case Route::Healthz: return Respond(TextAnswer(200, "ok\n"));
    case Route::Readyz:
        return m_service.Ready()
                   ? Respond(TextAnswer(200, "ready\n"))
                   : Respond(TextAnswer(503, m_service.draining ? "draining\n" : "not ready\n"));
    case Route::Metrics: {
        Answer answer = TextAnswer(200, m_service.metrics.Render(m_service.Gauges()));
        answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
        return Respond(std::move(answer));
    }
    case Route::Page:
    case Route::PageStyle:
    case Route::PageScript:
    case Route::OpenApi: return Respond(EmbeddedFileAnswer(m_facts.route, m_service.options.page));
    case Route::Unknown: break;
    }
    Respond(ErrorAnswer(404, "no such path"));
}

template <class Stream>
void HttpSession<Stream>::SubmitCheck()
{
    auto body = std::make_shared<BoundedBody>(std::move(m_body));
    const std::string contentType(m_parser->get()[boost::beast::http::field::content_type]);
    Submit(
        [route = m_facts.route, body, contentType, prepare = m_decision.prepare, parts = m_decision.parts,
         &options = m_service.options](cv::CascadeClassifier* cascade) {
            return RunCheckJob(route, contentType, std::move(*body), prepare, parts, options, cascade);
        },
        false);
}

template <class Stream>
void HttpSession<Stream>::GiveSizeVerdict(std::uint64_t length)
{
    // The body is left unread: the connection ends with the answer.
    const AnswerParts parts = m_decision.parts;
    if (!AnswerNeedsWorker(m_facts.route) && !parts.explanation)
        return Respond(SizeVerdict(m_facts.route, length, parts), true);
    Submit([route = m_facts.route, length,
            parts](cv::CascadeClassifier*) { return SizeVerdict(route, length, parts); },
           true);
}

template <class Stream>
void HttpSession<Stream>::Submit(std::function<Answer(cv::CascadeClassifier*)> job, bool close)
{
    // The work guard keeps an I/O context that has nothing else to do running for the answer.
    const bool queued = m_service.pool.TrySubmit(
        [self = this->shared_from_this(), work = boost::asio::make_work_guard(m_stream.get_executor()),
         job = std::move(job), close](cv::CascadeClassifier* cascade) mutable {
            Answer answer = job(cascade);
            // The session goes with the answer, so that the worker holds nothing of it once done.
            const auto executor = self->m_stream.get_executor();
            boost::asio::post(executor,
                              [self = std::move(self), close, answer = std::move(answer)]() mutable {
                                  self->Respond(std::move(answer), close);
                              });
            work.reset();
        });
    if (!queued) {
        m_service.metrics.CountRefusedBusy();
        Respond(ErrorAnswer(503, "busy: every worker is taken and the queue is full"), close);
    }
}

template <class Stream>
void HttpSession<Stream>::Respond(Answer answer, bool close)
{
    m_preparedBody.reset(); // its bytes have done their work
    const bool keepAlive = !close && !m_draining && m_parser && m_parser->is_header_done()
                           && m_parser->is_done() && m_parser->get().keep_alive()
                           && m_requests < m_service.options.keepAliveRequests;
    if (answer.verdict)
        m_service.metrics.CountCheck(*answer.verdict);
    Log(answer.status, &answer);
    m_response.emplace(BuildResponse(std::move(answer), m_facts, m_service.options, keepAlive));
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
    if (error)
        return Close();
    if (close)
        return LingerThenClose();
    ReadHeader();
}

template <class Stream>
void HttpSession<Stream>::LingerThenClose()
{
    if (m_draining || (m_parser && m_parser->is_done()))
        return Close();
    Ops::ShutdownSend(m_stream);
    Ops::Deadline(m_stream, session::kLingerTime);
    Linger(0);
}

template <class Stream>
void HttpSession<Stream>::Linger(std::size_t dropped)
{
    m_stream.async_read_some(
        boost::asio::buffer(m_part),
        [self = this->shared_from_this(), dropped](boost::beast::error_code error, std::size_t got) {
            if (error || dropped + got >= session::kLingerBytes)
                return self->Close();
            self->Linger(dropped + got);
        });
}

template <class Stream>
void HttpSession<Stream>::CloseUnanswered(const char* reason)
{
    m_service.metrics.CountUnanswered(reason);
    Log(0, nullptr, reason);
    Close();
}

template <class Stream>
void HttpSession<Stream>::Log(int status, const Answer* answer, const char* closed)
{
    const double seconds = session::SecondsSince(m_started);
    const std::string route = RouteName(m_facts.route);
    RequestRecord record{route, status, std::nullopt, m_bodyLength, seconds * 1000, std::nullopt, {}};
    if (closed) {
        record.closed = closed;
    } else {
        m_service.metrics.CountRequest(route, status, seconds);
        record.verdict = answer->verdict;
        record.decoder = answer->decoderMessages;
    }
    LogRequest(stderr, record);
}

template <class Stream>
void HttpSession<Stream>::Close()
{
    Ops::ShutdownSend(m_stream);
    Ops::Close(m_stream);
}

} // namespace pravik
