#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pravik {

enum class Route {
    Check,
    Export,
    Explain,
    Rules,
    Healthz,
    Readyz,
    Metrics,
    PageFile, // a file of the candidates' page
    OpenApi,
    Unknown
};

// The route of a request target, in origin form ("/v1/check?x") or absolute form
// ("http://host/v1/check"); the query string does not count.
Route RouteOf(std::string_view target);

// The path of a target in either form, without its query.
std::string_view PathOf(std::string_view target);

// The routes that take a photo and give a verdict.
bool TakesPhoto(Route route);

// Whether a photo route's query asks for the photo to be prepared: "prepare=1".
bool AsksToPrepare(std::string_view target);

// Whether a photo route's query asks for a distant face framed closer ("frame=1") and for the
// backdrop made white ("whiten=1") before the check.
bool AsksToFrame(std::string_view target);
bool AsksToWhiten(std::string_view target);

// What /v1/check adds to its JSON, so that one upload brings everything the page shows.
struct AnswerParts {
    bool exportBytes = false; // "export": the exported photo, for an accepted one
    bool explanation = false; // "explanation": the drawing as PNG
    bool mended = false;      // "mended": what the mending steps made of the photo, as PNG
    bool Any() const { return exportBytes || explanation || mended; }
};

// The parts that "with=export,explanation,mended" (any of them, in any order; the comma may be
// escaped) asks for; nullopt for a part there is no such thing as.
std::optional<AnswerParts> PartsAsked(std::string_view target);

// The one method each route answers: POST for the photos, GET (and HEAD) for the rest.
bool TakesPost(Route route);

// A route whose answer takes a worker's time even for a photo judged by its length: a drawing.
bool AnswerNeedsWorker(Route route);

// Health and metrics, which the admin address serves apart from the clients.
bool IsAdminRoute(Route route);

// Its path, "page" for the page's files, or "other": names for the log and the metrics that a client cannot
// multiply.
std::string RouteName(Route route);

} // namespace pravik
