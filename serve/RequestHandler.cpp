#include "serve/RequestHandler.h"

#include "check/PhotoRules.h"
#include "serve/CheckJob.h"
#include "serve/PageAnswer.h"
#include "serve/RequestLog.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

#include <memory>

namespace pravik {

namespace http = boost::beast::http;

namespace {

Answer BusyAnswer()
{
    return ErrorAnswer(503, "busy: every worker is taken and the queue is full");
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

RequestHandler::RequestHandler(Service& service, bool admin, std::string client)
    : m_service(service), m_admin(admin), m_client(std::move(client))
{
}

void RequestHandler::AwaitRequest()
{
    m_facts = {};
    m_decision = {};
    m_contentType.clear();
    m_declared.reset();
    m_countingToEnd = false;
    m_body = BoundedBody(0);
    m_bodyLength = 0;
    m_started = std::chrono::steady_clock::now();
}

NextStep RequestHandler::OnHeader(const ParsedHeader& read, const AnswerSink& sink)
{
    m_started = std::chrono::steady_clock::now();
    // As far as the parser got: a HEAD's answer has no body, even when its request is refused.
    const RequestHeader& request = read.header;
    m_facts = {request.version(), request.method() == http::verb::head, RouteOf(request.target()),
               std::string(request[http::field::origin])};
    m_path = PathOf(request.target());
    m_frame = AsksToFrame(request.target());
    m_whiten = AsksToWhiten(request.target());
    if (read.error == http::error::header_limit) {
        // The parser takes the request line as soon as it is whole; one that never was is a target
        // too long to serve.
        if (request.target().empty())
            return AnswerNow{ErrorAnswer(414, "the request target is too long"), true};
        return AnswerNow{ErrorAnswer(431, "the request headers are too large"), true};
    }
    if (read.error)
        return AnswerNow{ErrorAnswer(400, "malformed request: " + read.error.message()), true};

    m_decision = JudgeHeader({request, read.contentLength, read.bodyPending}, m_service.options, m_admin);
    if (m_decision.answer)
        return AnswerNow{std::move(*m_decision.answer), m_decision.close || read.bodyPending};
    if (m_decision.sizeVerdict)
        return GiveSizeVerdict(*m_decision.sizeVerdict, sink);
    m_contentType = request[http::field::content_type];
    m_declared = read.contentLength;
    m_body = BoundedBody(m_decision.hold);
    return ReadRequestBody{m_decision.sendContinue};
}

std::chrono::steady_clock::duration RequestHandler::BodyAllowance() const
{
    const std::uint64_t bytes = std::max<std::uint64_t>(m_declared.value_or(0), m_body.Length());
    const double seconds = static_cast<double>(bytes) / static_cast<double>(m_service.options.minBodyRate);
    return m_service.options.bodyTimeout
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
}

std::optional<NextStep> RequestHandler::OnBodyPart(const char* data, std::size_t size, const AnswerSink& sink)
{
    if (auto refused = Hold(size))
        return refused;
    m_body.Append(data, size);
    m_bodyLength = m_body.Length();
    if (m_body.Length() < m_decision.limit)
        return std::nullopt;
    if (m_decision.limitIsSizeRule && !m_declared) {
        // A chunked body says its length only at its end: the size verdict waits for it, so that its
        // figures are true, holding nothing more meanwhile.
        m_countingToEnd = true;
        m_decision.limitIsSizeRule = false;
        m_decision.limit = std::uint64_t{m_service.options.maxPrepareBody} + 1;
        return std::nullopt;
    }
    if (m_decision.limitIsSizeRule)
        return GiveSizeVerdict(m_body.Length(), sink);
    return AnswerNow{
        ErrorAnswer(413, "the body is larger than " + std::to_string(m_decision.limit - 1) + " bytes"), true};
}

std::optional<NextStep> RequestHandler::Hold(std::size_t size)
{
    // A body takes its place among those held when its bytes come, not when its headers promise
    // them: uploads that stall after their headers hold nothing.
    if (size == 0)
        return std::nullopt;
    if (m_decision.prepare && !m_preparedBody) {
        auto hold = m_service.preparedBodies.Take(m_client);
        if (!hold) {
            m_service.metrics.CountRefusedBusy();
            return AnswerNow{ErrorAnswer(503, "busy: every worker already has photos to prepare"), true};
        }
        m_preparedBody.emplace(std::move(*hold));
    }
    // A raw photo's few bytes are the connection's own; a form's, up to --max-body, are shared.
    if (!m_decision.prepare && m_decision.hold > kPhotoFileSizeLimit && !m_heldBody) {
        const std::uint64_t bytes =
            std::min<std::uint64_t>(m_decision.hold, m_declared.value_or(m_decision.hold));
        auto hold = m_service.heldBytes.Take(m_client, bytes);
        if (!hold) {
            m_service.metrics.CountRefusedBusy();
            return AnswerNow{ErrorAnswer(503, "busy: too many forms are being read"), true};
        }
        m_heldBody.emplace(std::move(*hold));
    }
    return std::nullopt;
}

NextStep RequestHandler::OnBodyRead(const AnswerSink& sink)
{
    if (m_countingToEnd)
        return GiveSizeVerdict(m_body.Length(), sink);
    return Dispatch(sink);
}

NextStep RequestHandler::Dispatch(const AnswerSink& sink)
{
    switch (m_facts.route) {
    case Route::Check:
    case Route::Export:
    case Route::Explain: {
        auto body = std::make_shared<BoundedBody>(std::move(m_body));
        return Submit(
            [route = m_facts.route, body, contentType = m_contentType,
             mend = MendOptions{m_frame, m_whiten, m_decision.prepare}, parts = m_decision.parts,
             &options = m_service.options](cv::CascadeClassifier* cascade) {
                return RunCheckJob(route, contentType, std::move(*body), mend, parts, options, cascade);
            },
            false, sink);
    }
    case Route::Rules: return AnswerNow{RulesAnswer()};
    case Route::Healthz: return AnswerNow{TextAnswer(200, "ok\n")};
    case Route::Readyz:
        return AnswerNow{m_service.Ready()
                             ? TextAnswer(200, "ready\n")
                             : TextAnswer(503, m_service.draining ? "draining\n" : "not ready\n")};
    case Route::Metrics: {
        Answer answer = TextAnswer(200, m_service.metrics.Render(m_service.Gauges()));
        answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
        return AnswerNow{std::move(answer)};
    }
    case Route::PageFile:
    case Route::OpenApi:
        return AnswerNow{EmbeddedFileAnswer(m_facts.route, m_path, m_service.options.page,
                                            m_service.options.markKeys != nullptr)};
    case Route::Unknown: break;
    }
    return AnswerNow{ErrorAnswer(404, "no such path")};
}

NextStep RequestHandler::GiveSizeVerdict(std::uint64_t length, const AnswerSink& sink)
{
    // The body is left unread: the connection ends with the answer.
    const AnswerParts parts = m_decision.parts;
    if (!AnswerNeedsWorker(m_facts.route) && !parts.explanation)
        return AnswerNow{SizeVerdict(m_facts.route, length, parts), true};
    return Submit([route = m_facts.route, length,
                   parts](cv::CascadeClassifier*) { return SizeVerdict(route, length, parts); },
                  true, sink);
}

NextStep RequestHandler::Submit(std::function<Answer(cv::CascadeClassifier*)> job, bool close,
                                const AnswerSink& sink)
{
    // The work guard keeps an I/O context that has nothing else to do running for the answer. The
    // session goes with the answer, so that the worker holds nothing of it once done.
    auto answerWith = [executor = sink.executor, work = boost::asio::make_work_guard(sink.executor),
                       deliver = sink.deliver](Answer answer, bool closeAfter) mutable {
        boost::asio::post(executor,
                          [deliver = std::move(deliver), closeAfter, answer = std::move(answer)]() mutable {
                              deliver(std::move(answer), closeAfter);
                          });
        work.reset();
    };
    auto answered = std::make_shared<decltype(answerWith)>(std::move(answerWith));
    const bool queued =
        m_service.pool.TrySubmit({m_client,
                                  [answered, job = std::move(job), close](cv::CascadeClassifier* cascade) {
                                      (*answered)(job(cascade), close);
                                  },
                                  [answered, close, &metrics = m_service.metrics] {
                                      metrics.CountRefusedBusy();
                                      (*answered)(BusyAnswer(), close);
                                  }});
    if (queued)
        return AwaitWorker{};
    m_service.metrics.CountRefusedBusy();
    return AnswerNow{BusyAnswer(), close};
}

Response RequestHandler::Finish(Answer answer, bool keepAlive)
{
    // Its bytes have done their work.
    m_preparedBody.reset();
    m_heldBody.reset();
    // A large answer (an explanation, a page's module) is held while a client takes it in, as
    // slowly as it may: so many at once, and so many of one client.
    if (answer.body.size() > kPhotoFileSizeLimit) {
        if (auto hold = m_service.heldBytes.Take(m_client, answer.body.size())) {
            m_heldAnswer.emplace(std::move(*hold));
        } else {
            m_service.metrics.CountRefusedBusy();
            answer = BusyAnswer();
        }
    }
    if (answer.verdict)
        m_service.metrics.CountCheck(*answer.verdict);
    Log(answer.status, &answer, nullptr);
    return BuildResponse(std::move(answer), m_facts, m_service.options, keepAlive);
}

void RequestHandler::Unanswered(const char* reason)
{
    m_service.metrics.CountUnanswered(reason);
    Log(0, nullptr, reason);
}

void RequestHandler::Log(int status, const Answer* answer, const char* closed)
{
    const double seconds = SecondsSince(m_started);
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

} // namespace pravik
