#pragma once

#include "serve/Answer.h"
#include "serve/BoundedBody.h"
#include "serve/RequestRules.h"
#include "serve/Response.h"
#include "serve/Service.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/beast/core/error.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace pravik {

// Where a worker's answer goes: the session's executor, taken before the job is queued, and the
// session's answering, run there.
struct AnswerSink {
    boost::asio::any_io_executor executor;
    std::function<void(Answer answer, bool close)> deliver;
};

// What the session does next with the request it is reading.
struct ReadRequestBody {
    bool sendContinue = false; // the client waits for "100 Continue" first
};
struct AnswerNow {
    Answer answer;
    bool close = false; // whatever the request's own framing says
};
struct AwaitWorker { }; // the answer comes through the sink
using NextStep = std::variant<ReadRequestBody, AnswerNow, AwaitWorker>;

// The headers as the session's parser read them.
struct ParsedHeader {
    const RequestHeader& header;
    boost::beast::error_code error; // a parse error or the header limit, nothing else
    std::optional<std::uint64_t> contentLength;
    bool bodyPending = false;
};

// One connection's requests as the service sees them, apart from the reading and writing: what
// their headers decide, how much of a body is held, which route answers, what is logged and
// counted. A session hands it each request's headers and body parts in order.
class RequestHandler {
public:
    // `client`: whom the connection's requests are counted against in the shared queue.
    RequestHandler(Service& service, bool admin, std::string client);

    // A new request's headers are awaited; the clock of the first byte starts.
    void AwaitRequest();
    NextStep OnHeader(const ParsedHeader& read, const AnswerSink& sink);
    // The time the body of the request may take, from its first byte: longer for a longer one.
    std::chrono::steady_clock::duration BodyAllowance() const;
    // A part of the body; an answer once the body is over its limit.
    std::optional<NextStep> OnBodyPart(const char* data, std::size_t size, const AnswerSink& sink);
    NextStep OnBodyRead(const AnswerSink& sink);

    // The answer put on the wire, counted and logged.
    Response Finish(Answer answer, bool keepAlive);
    void Written() { m_heldAnswer.reset(); }
    // The connection ends with the request unanswered, `reason` one of a few fixed words.
    void Unanswered(const char* reason);

private:
    // A part of the body held, within the share of what the service holds; an answer otherwise.
    std::optional<NextStep> Hold(std::size_t size);
    NextStep Dispatch(const AnswerSink& sink);
    NextStep GiveSizeVerdict(std::uint64_t length, const AnswerSink& sink);
    NextStep Submit(std::function<Answer(cv::CascadeClassifier*)> job, bool close, const AnswerSink& sink);
    void Log(int status, const Answer* answer, const char* closed);

    Service& m_service;
    bool m_admin;
    std::string m_client;
    RequestFacts m_facts;
    std::string m_path;   // of the request's target, without its query
    bool m_frame = false; // the query asks for the mending steps
    bool m_whiten = false;
    HeaderDecision m_decision;
    std::string m_contentType;
    std::optional<std::uint64_t> m_declared; // the body's Content-Length
    bool m_countingToEnd = false; // a chunked photo over the size rule, read to its end for its length
    BoundedBody m_body;
    std::size_t m_bodyLength = 0; // of the request being answered, for the log
    std::optional<SharedBudget::Hold> m_preparedBody;
    std::optional<SharedBudget::Hold> m_heldBody;   // a form's bytes
    std::optional<SharedBudget::Hold> m_heldAnswer; // until it is written
    std::chrono::steady_clock::time_point m_started;
};

} // namespace pravik
