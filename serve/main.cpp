// pravik-serve: the photo check as a stateless HTTP service for sign-up sites.
#include "files/MarkKeyFiles.h"
#include "files/ProgramDirectory.h"
#include "serve/CrossOrigin.h"
#include "serve/ListenAddress.h"
#include "serve/RequestLog.h"
#include "serve/Server.h"

#include <CLI/CLI.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <iostream>
#include <thread>

namespace {

// Kept apart from 1, which stands for a cut-off drain or a failed bind.
constexpr int kUsageError = 2;

std::chrono::milliseconds Milliseconds(double seconds)
{
    // The cast drops what is left below a millisecond: 2.5 gives 2500, and 1.2345 gives 1234.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

} // namespace

// What escapes here ends the service, as a failed start should, with the library's message.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    CLI::App app{"Checks portrait photos against the registration photo rules, as an HTTP service: "
                 "POST /v1/check, /v1/export and /v1/explain; GET / (a page for candidates), "
                 "/openapi.json, /healthz, /readyz and /metrics."};
    // The parser writes into these variables by reference, so they must outlive the parse.
    // capture_default_str copies the value a variable holds when its option is added, so defaults
    // have to be set before that. Texts and seconds land in locals first and are converted into
    // the options once the parse has succeeded.
    pravik::ServeOptions options;
    std::string listen = "127.0.0.1:8080";
    std::string marked = "recheck";
    std::string adminListen;
    double headerTimeout = 10, bodyTimeout = 30, drainTimeout = 25;
    unsigned checkDelayMs = 0;
    // CLI11 takes an empty string as acceptance and any other as the error message to show.
    const CLI::Validator listenAddress(
        [](std::string& text) {
            return pravik::ParseListenAddress(text) ? std::string() : "expected ADDR:PORT, got " + text;
        },
        "ADDR:PORT");
    app.add_option("--listen", listen, "Address and port to listen on ([::]:8080 for IPv6)")
        ->type_name("ADDR:PORT")
        ->capture_default_str()
        ->check(listenAddress);
    app.add_option("--admin-listen", adminListen,
                   "Address and port for /healthz, /readyz and /metrics alone, apart from the clients")
        ->type_name("ADDR:PORT")
        ->check(listenAddress);
    app.add_option("--workers", options.workers, "Checks run at once (default: one per core)")
        ->check(CLI::PositiveNumber);
    app.add_option("--queue", options.queue, "Checks that may wait for a worker (default: 4 per worker)")
        ->check(CLI::PositiveNumber);
    app.add_option("--marked", marked,
                   "Photos that carry the pass mark: accept as they are, or check every rule")
        ->type_name("accept|recheck")
        ->capture_default_str()
        ->check(CLI::IsMember({"accept", "recheck"}));
    std::vector<std::string> markKeyFiles;
    // The option fills a vector, which would otherwise take several values after one flag.
    // allow_extra_args(false) gives each --mark-key a single file, so a second key needs the flag
    // again. The order on the command line is kept, and it matters, since the first key signs.
    app.add_option("--mark-key", markKeyFiles,
                   "A secret of the site's (at least " + std::to_string(pravik::kMinMarkKeyBytes)
                       + " random bytes, not readable by every user): every export carries its keyed tag, "
                         "and a marked photo whose tag verifies is accepted as such; given twice, the "
                         "first signs and both verify")
        ->type_name("FILE")
        ->allow_extra_args(false);
    app.add_option("--max-body", options.maxBody, "Largest request body read, in bytes")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // The lower bound is spelled as a size_t so that both ends of the range have the same type.
    app.add_option("--max-prepare-body", options.maxPrepareBody,
                   "Largest request body read for a photo sent with ?prepare=1, in bytes")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, pravik::kMaxPrepareBytes));
    app.add_option("--max-connections", options.maxConnections, "Client connections open at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-client-connections", options.maxClientConnections,
                   "Connections open at once from one client address")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // The wildcard is let through by name, beside whatever IsOrigin accepts.
    const CLI::Validator origin(
        [](std::string& text) {
            return text == "*" || pravik::IsOrigin(text)
                       ? std::string()
                       : "expected an origin as a browser sends it, a scheme, a host and a port alone "
                         "(https://site.example, http://localhost:8080), got "
                             + text;
        },
        "ORIGIN");
    app.add_option("--allow-origin", options.allowOrigins,
                   "An origin (https://site.example) whose pages may read the answers; repeatable")
        ->type_name("ORIGIN")
        ->check(origin);
    app.add_option("--keep-alive-requests", options.keepAliveRequests, "Requests served on one connection")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--header-timeout", headerTimeout, "Seconds for a request's headers, idle time included")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--body-timeout", bodyTimeout, "Seconds for a request's body, and for sending the answer")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--min-body-rate", options.minBodyRate,
                   "Bytes a second a body must keep up: its deadline grows by a second for each so many")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--drain-timeout", drainTimeout, "Seconds that requests in flight get after SIGTERM")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_flag("--admin-routes-on-listen", options.adminRoutesOnListen,
                 "With --admin-listen, serve /healthz, /readyz and /metrics on --listen too");
    // The flag is phrased as a negative, so it is read into a local and inverted into options.page
    // after the parse.
    bool noPage = false;
    app.add_flag("--no-page", noPage, "Serve the API alone, without the page for candidates at /");
    // Tests slow every check down to fill the queue.
    app.add_option("--check-delay-ms", checkDelayMs)->group("");
    app.set_version_flag("--version", "pravik-serve " PRAVIK_VERSION);
    app.footer(
        "Exit status: 0 after a drain that answered every request, 1 when the drain timeout cut requests "
        "off or the address could not be bound, 2 on a usage error.");
    // CLI11 reports --help and --version by throwing as well, so this handler sees more than
    // mistakes.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Prints the help, the version or the error, and returns 0 for the first two.
        const int status = app.exit(error);
        // The library has a different code for each kind of error; all of them become the one
        // documented status.
        return status == 0 ? 0 : kUsageError;
    }

    // The dereference rests on the validator: a value from the command line has parsed once
    // already, and the default is well formed.
    const pravik::ListenAddress address = *pravik::ParseListenAddress(listen);
    options.address = address.host;
    options.port = address.port;
    // Empty means that no admin address was given; the options then keep their own defaults for
    // it.
    if (!adminListen.empty()) {
        const pravik::ListenAddress admin = *pravik::ParseListenAddress(adminListen);
        options.adminAddress = admin.host;
        options.adminPort = admin.port;
    }
    // PositiveNumber refuses a 0 from the command line, so 0 here means that the option was not
    // given. hardware_concurrency may return 0 when it cannot tell, hence the floor of one worker.
    if (options.workers == 0)
        options.workers = std::max(1u, std::thread::hardware_concurrency());
    // Has to follow the workers' default, which it multiplies: 8 workers give a queue of 32. The
    // product is formed in std::size_t, not in unsigned.
    if (options.queue == 0)
        options.queue = 4 * std::size_t{options.workers};
    // IsMember let only two words through, so whatever is not "recheck" is "accept".
    options.marked = marked == "recheck" ? pravik::MarkedPhotos::Recheck : pravik::MarkedPhotos::Accept;
    // Gives either the keys or a message. A key file that cannot be used ends the program here,
    // before any address is bound, with the status of a usage error.
    auto keys = pravik::LoadMarkKeys({markKeyFiles.begin(), markKeyFiles.end()});
    if (auto* error = std::get_if<std::string>(&keys)) {
        std::cerr << "pravik-serve: " << *error << '\n';
        return kUsageError;
    }
    // Moves the keys out, which is valid only because the message alternative was ruled out above.
    options.markKeys = std::get<0>(std::move(keys));
    options.headerTimeout = Milliseconds(headerTimeout);
    options.bodyTimeout = Milliseconds(bodyTimeout);
    options.drainTimeout = Milliseconds(drainTimeout);
    options.checkDelay = std::chrono::milliseconds(checkDelayMs);
    options.page = !noPage;
    // The two parts are joined as they stand, so the separator has to come from one of them.
    options.cascadePath = pravik::GetProgramDirectory() + pravik::kCascadeFileName;

    // The workers are the parallelism; OpenCV's own threads would multiply with them.
    cv::setNumThreads(1);
    // The constructor binds the addresses, so every option must be settled by now. Only system
    // errors are caught; other exceptions leave main.
    try {
        pravik::Server server(options);
        return server.Run();
    } catch (const boost::system::system_error& error) {
        // The error code does not say which address failed, so the message names both when there
        // are two.
        pravik::LogEvent(stderr, "failed",
                         "cannot listen on " + listen + (adminListen.empty() ? "" : " or " + adminListen)
                             + ": " + error.code().message());
        return 1;
    }
}
