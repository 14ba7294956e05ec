#pragma once

#include "check/CheckSequence.h"
#include "check/ReducedDecode.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravik {

struct ServeOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8080; // 0: any free port, announced in the log
    // Health, readiness and metrics on an address of their own, out of the clients' reach.
    std::optional<std::string> adminAddress;
    unsigned short adminPort = 0;
    bool adminRoutesOnListen = false; // health, readiness and metrics on the clients' address too
    unsigned workers = 0;             // 0: one per core
    std::size_t queue = 0;            // 0: 4 per worker
    // The mark is eight public bytes: a site that checks uploads cannot trust it.
    MarkedPhotos marked = MarkedPhotos::Recheck;
    // A site's keys (--mark-key): its own exports carry a tag they verify, and are taken back as such.
    std::shared_ptr<const MarkSigner> markKeys;
    std::size_t maxBody = std::size_t{1024} * 1024;
    std::size_t maxPrepareBody = kMaxPrepareBytes; // for a photo sent with ?prepare=1
    std::size_t maxConnections = 256;
    std::size_t maxClientConnections = 64; // from one client address
    unsigned keepAliveRequests = 100;
    // From the first byte of a request (or the end of the last one) to its last header line.
    std::chrono::milliseconds headerTimeout{10'000};
    std::chrono::milliseconds bodyTimeout{30'000};
    // A body's deadline grows by a second for so many bytes of it: a phone's photo on a slow uplink
    // gets the time it needs, a trickle does not.
    std::size_t minBodyRate = std::size_t{32} * 1024;
    std::chrono::milliseconds drainTimeout{25'000};
    std::vector<std::string> allowOrigins; // that may read the answers from a page of theirs
    std::filesystem::path cascadePath;
    bool page = true; // the candidates' page at /, off for a site that wants the API alone
    std::chrono::milliseconds checkDelay{0}; // for tests that need a busy service
    // For the fuzzer: sees every photo as a worker is about to check it.
    std::function<void(std::string_view photo)> inspectPhoto;
};

} // namespace pravik
