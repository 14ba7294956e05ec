/*
 * Serves one HTTP connection as a chain of asynchronous steps, one request at a time. ReadHeader
 * leads to OnHeader, then the body is read part by part, Dispatch picks the answer, Respond writes
 * it, and OnWritten starts over or closes. Each pending step holds a shared pointer to the
 * session, so the session ends when no step or job is left. Its state is touched on the stream's
 * executor; a worker checking a photo posts its answer back there.
 */
#include "serve/HttpSession.h"

#include "files/ExportLayout.h"
#include "serve/PageAnswer.h"
#include "serve/RequestLog.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <limits>
#include <thread>

namespace pravik {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kHeaderLimit = 16 * 1024;

// The name that stands for an upload without one in messages that name the file.
constexpr const char* kUnnamedUpload = "-";

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, Service& service)
    : m_stream(std::move(socket)), m_service(service)
{
}

// Runs once the last handler or job has let go of the session. The one that leaves the registry
// empty reports it, which lets a shutdown know that nobody is left.
HttpSession::~HttpSession()
{
    if (m_service.sessions.Remove(this) == 0)
        m_service.lastSessionEnded();
}

// Kept apart from the constructor because weak_from_this and shared_from_this work only once a
// shared pointer owns the session.
void HttpSession::Start()
{
    m_service.sessions.Add(this, weak_from_this());
    asio::dispatch(m_stream.get_executor(),
                   beast::bind_front_handler(&HttpSession::ReadHeader, shared_from_this()));
}

void HttpSession::Drain()
{
    // Posted so that m_draining and m_busy are read and written on the executor, whichever thread
    // calls. An idle session closes now, which aborts its pending header read. A busy one finishes
    // its answer, and Respond then does not keep the connection alive.
    asio::post(m_stream.get_executor(), [self = shared_from_this()] {
        self->m_draining = true;
        if (!self->m_busy)
            self->Close();
    });
}

void HttpSession::ReadHeader()
{
    if (m_draining || m_requests >= m_service.options.keepAliveRequests)
        return Close();
    m_route = Route::Unknown;
    m_bodyLength = 0;
    m_started = std::chrono::steady_clock::now();
    // A parser reads a single message, so each request needs a new one. m_buffer is kept, because
    // it may already hold the first bytes of the next request.
    m_parser.emplace();
    m_parser->header_limit(kHeaderLimit);
    // The declared length is judged once the headers are in, with the route known.
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    // One deadline for the whole header, however slowly it trickles in.
    m_stream.expires_after(m_service.options.headerTimeout);
    http::async_read_header(
        m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnHeader(error); });
}

void HttpSession::OnHeader(beast::error_code error)
{
    // The rest of the headers is still unread, so the connection cannot go on to another request
    // and is closed after the answer.
    if (error == http::error::header_limit) {
        m_busy = true;
        m_started = std::chrono::steady_clock::now();
        return Respond(ErrorAnswer(431, "the request headers are too large"), true);
    }
    // A timeout with some bytes received is a request cut short and is logged. With none, it is
    // just an idle connection, which the next branch closes without a log line.
    if (error == beast::error::timeout && (m_parser->got_some() || m_buffer.size() > 0)) {
        // Cut off halfway through its headers; the deadline has closed the socket.
        Log(408, std::nullopt);
        return Close();
    }
    if (error == http::error::end_of_stream || error == beast::error::timeout
        || error == asio::error::operation_aborted || error == asio::error::connection_reset
        || error == asio::error::bad_descriptor)
        return Close();
    // From here until OnWritten, Drain must let the request finish.
    m_busy = true;
    // The clock starts again so that the logged time leaves out the idle wait between requests and
    // the arrival of the headers.
    m_started = std::chrono::steady_clock::now();
    ++m_requests;
    if (error)
        return Respond(ErrorAnswer(400, "malformed request: " + error.message()), true);

    const auto& request = m_parser->get();
    m_route = RouteOf(request.target());
    const auto declared = m_parser->content_length();
    // Refused before any of the body is read. The connection must close, or the unread body would
    // be taken for the next request.
    if (declared && *declared > m_service.options.maxBody)
        return Respond(ErrorAnswer(413, "the body is larger than " + std::to_string(m_service.options.maxBody)
                                            + " bytes"),
                       true);
    // A chunked body declares no length, so this limit is what stops it; the parser then reports
    // body_limit to OnBodyPart.
    m_parser->body_limit(m_service.options.maxBody);

    // Other requests hold 0 bytes, but their body is still read to its end so that the connection
    // can serve the next one.
    const std::size_t hold =
        TakesPost(m_route) && request.method() == http::verb::post
            ? BytesToHold(UploadKindOf(request[http::field::content_type]), m_service.options.maxBody)
            : 0;
    m_body = BoundedBody(hold);
    // The client waits for this before it sends the body, so the refusal above spares it the
    // upload. The message is a member because it must outlive the asynchronous write.
    if (beast::iequals(request[http::field::expect], "100-continue") && !m_parser->is_done()) {
        m_continue.emplace(http::status::continue_, request.version());
        return http::async_write(m_stream, *m_continue,
                                 [self = shared_from_this()](beast::error_code error, std::size_t) {
                                     if (error)
                                         return self->Close();
                                     self->ReadBody();
                                 });
    }
    ReadBody();
}

void HttpSession::ReadBody()
{
    // One deadline for the whole body: a client that sends a byte a second is cut off.
    m_stream.expires_after(m_service.options.bodyTimeout);
    ReadBodyPart();
}

// Loops with OnBodyPart until the parser is done. The deadline is not touched here, since setting
// it for each part would give a slow sender endless time.
void HttpSession::ReadBodyPart()
{
    if (m_parser->is_done())
        return Dispatch();
    // The parser moves the pointer and lowers the size as it writes, so both are set again for
    // each part.
    m_parser->get().body().data = m_part.data();
    m_parser->get().body().size = m_part.size();
    http::async_read(
        m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnBodyPart(error); });
}

void HttpSession::OnBodyPart(beast::error_code error)
{
    // This only says that m_part is full, which is the normal end of a part.
    if (error == http::error::need_buffer)
        error = {};
    if (error == http::error::body_limit)
        return Respond(ErrorAnswer(413, "the body is larger than " + std::to_string(m_service.options.maxBody)
                                            + " bytes"),
                       true);
    if (error) {
        // Cut off (the deadline closed the socket) or gone: nobody to answer.
        Log(error == beast::error::timeout ? 408 : 400, std::nullopt);
        return Close();
    }
    // The body's size is now the room left over. If m_part had 4096 bytes and 1096 are left, 3000
    // arrived.
    m_body.Append(m_part.data(), m_part.size() - m_parser->get().body().size);
    m_bodyLength = m_body.Length();
    ReadBodyPart();
}

// The whole body has been read by now, so the error answers here can leave the connection open. An
// unknown path is answered before a wrong method, and a wrong method before a bad upload.
void HttpSession::Dispatch()
{
    const auto& request = m_parser->get();
    const bool post = request.method() == http::verb::post;
    switch (m_route) {
    case Route::Unknown: return Respond(ErrorAnswer(404, "no such path"));
    case Route::Check:
    case Route::Export:
    case Route::Explain: {
        if (!post)
            return Respond(ErrorAnswer(405, "use POST"));
        // Taken for the log before m_body is moved away.
        m_bodyLength = m_body.Length();
        auto upload = ReadUpload(request[http::field::content_type], std::move(m_body));
        if (auto* refusal = std::get_if<UploadRefusal>(&upload))
            return Respond(ErrorAnswer(refusal->status, refusal->error));
        return Check(std::move(std::get<UploadedPhoto>(upload)));
    }
    default: break;
    }
    if (request.method() != http::verb::get)
        return Respond(ErrorAnswer(405, "use GET"));
    switch (m_route) {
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
    case Route::OpenApi: return Respond(EmbeddedFileAnswer(m_route, m_service.options.page));
    default: return Respond(ErrorAnswer(404, "no such path"));
    }
}

// Answers at once, or leaves the photo with the pool. In the second case no read or write is
// pending until the worker posts the answer, so no second request can overtake this one.
void HttpSession::Check(UploadedPhoto photo)
{
    // Copied so that answerFor, which also runs on a worker, does not read the session's m_route.
    const Route route = m_route;
    auto answerFor = [route](const CheckResult& result, const std::optional<std::string>& name) {
        switch (route) {
        case Route::Export: return ExportAnswer(result, name);
        case Route::Explain: return ExplainAnswer(result, name.value_or(kUnnamedUpload));
        default: return CheckAnswer(result, name);
        }
    };
    // Even a photo judged by its length is drawn by a worker: drawing is no work for the I/O thread.
    if (photo.length >= kPhotoFileSizeLimit && route != Route::Explain) {
        // Judged by its length alone: the bytes were never held.
        const CheckResult result =
            IntakeFailure(Verdict::Size, photo.length, photo.name.value_or(kUnnamedUpload));
        m_service.metrics.CountCheck(std::string(VerdictName(result.verdict)));
        return Respond(answerFor(result, photo.name));
    }

    // A std::function needs a callable that can be copied; with the photo behind a pointer, such a
    // copy does not duplicate its bytes.
    auto shared = std::make_shared<UploadedPhoto>(std::move(photo));
    const bool queued = m_service.pool.TrySubmit(
        [self = shared_from_this(), shared, answerFor](cv::CascadeClassifier* cascade) {
            // This runs on a worker thread. It uses the service and the stream's executor, and
            // leaves the rest of the session's state alone.
            Answer answer;
            // The pool does not catch what a job throws, and an exception leaving its thread would
            // end the program. Here it becomes a 500 answer.
            try {
                const ServeOptions& options = self->m_service.options;
                if (options.checkDelay.count() > 0)
                    std::this_thread::sleep_for(options.checkDelay);
                CheckOptions check;
                check.cascadePath = options.cascadePath;
                check.preloadedCascade = cascade;
                check.marked = options.marked;
                const auto* bytes = reinterpret_cast<const unsigned char*>(shared->bytes.data());
                const std::string name = shared->name.value_or(kUnnamedUpload);
                // Only the Explain route brings an oversized photo this far; the others were
                // answered above.
                const CheckResult result =
                    shared->length >= kPhotoFileSizeLimit
                        ? IntakeFailure(Verdict::Size, shared->length, name)
                        : RunCheckSequence(std::span(bytes, shared->bytes.size()), name, check);
                self->m_service.metrics.CountCheck(std::string(VerdictName(result.verdict)));
                answer = answerFor(result, shared->name);
            } catch (const std::exception& error) { // std::bad_alloc
                answer = ErrorAnswer(500, error.what());
            }
            // The stream must not be used from two threads at once, so the worker hands the answer
            // over instead of writing it. The lambda is mutable so that the answer can be moved
            // out.
            asio::post(self->m_stream.get_executor(),
                       [self, answer = std::move(answer)]() mutable { self->Respond(std::move(answer)); });
        });
    // The body has been read in full, so the connection can stay open for another try; Respond
    // adds the Retry-After header.
    if (!queued) {
        m_service.metrics.CountRefusedBusy();
        Answer busy = ErrorAnswer(503, "busy: every worker is taken and the queue is full");
        return Respond(std::move(busy));
    }
}

void HttpSession::Respond(Answer answer, bool close)
{
    // OnHeader has already counted this request. With a limit of 100, the hundredth answer finds
    // 100 < 100 false and tells the client that the connection closes.
    const bool keepAlive = !close && !m_draining && m_parser && m_parser->is_header_done()
                           && m_parser->get().keep_alive()
                           && m_requests < m_service.options.keepAliveRequests;
    // Beast writes HTTP/1.1 as 11.
    m_response.emplace(static_cast<http::status>(answer.status), m_parser ? m_parser->get().version() : 11);
    m_response->set(http::field::server, "pravik-serve");
    m_response->set(http::field::content_type, answer.contentType);
    m_response->set(http::field::cache_control, "no-store");
    m_response->set("Content-Security-Policy", kContentSecurityPolicy);
    m_response->set("X-Content-Type-Options", "nosniff");
    if (answer.verdict)
        m_response->set("Pravik-Verdict", *answer.verdict);
    // Readyz also answers 503, but takes no POST and so gets no Retry-After.
    if (answer.status == 503 && TakesPost(m_route))
        m_response->set(http::field::retry_after, "1");
    if (answer.status == 405)
        m_response->set(http::field::allow, TakesPost(m_route) ? "POST" : "GET");
    m_response->body() = std::move(answer.body);
    m_response->keep_alive(keepAlive);
    // Sets Content-Length from the body, so the body must be in place first.
    m_response->prepare_payload();

    // Logged before the write, so the time leaves out sending, and an answer that the client never
    // receives counts too.
    Log(answer.status, answer.verdict);
    // The earlier deadline has run on through the check, so the write needs a new one.
    m_stream.expires_after(m_service.options.bodyTimeout);
    http::async_write(m_stream, *m_response,
                      [self = shared_from_this(), close = !keepAlive](beast::error_code error, std::size_t) {
                          self->OnWritten(error, close);
                      });
}

void HttpSession::OnWritten(beast::error_code error, bool close)
{
    m_busy = false;
    // The write reads from m_response until this point, so it cannot be released sooner.
    m_response.reset();
    if (error || close)
        return Close();
    // If Drain came during the write, ReadHeader sees m_draining and closes instead of waiting for
    // another request.
    ReadHeader();
}

// Also used when a request is cut off without an answer; m_bodyLength is then what had arrived so
// far. Metrics take seconds and the log takes milliseconds, so 0.25 is logged as 250.
void HttpSession::Log(int status, const std::optional<std::string>& verdict)
{
    const double seconds = SecondsSince(m_started);
    const std::string route = RouteName(m_route);
    m_service.metrics.CountRequest(route, status, seconds);
    LogRequest(stderr, {route, status, verdict, m_bodyLength, seconds * 1000});
}

// May run again on a closed socket, as when Drain closes an idle session and its aborted read then
// ends here, so a shutdown error is ignored. No new step is started, which lets the session be
// destroyed.
void HttpSession::Close()
{
    beast::error_code ignored;
    m_stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    m_stream.close();
}

} // namespace pravik
