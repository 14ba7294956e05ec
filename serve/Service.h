#pragma once

#include "serve/CheckPool.h"
#include "serve/Metrics.h"
#include "serve/ServeOptions.h"
#include "serve/SessionRegistry.h"

#include <atomic>
#include <functional>

namespace pravik {

// What every connection shares: the settings, the workers, the counters, and whether the service
// is draining.
struct Service {
    const ServeOptions& options;
    CheckPool& pool;
    Metrics& metrics;
    SessionRegistry& sessions;
    std::atomic<bool>& draining;
    std::function<void()> lastSessionEnded;

    bool Ready() const { return pool.Ready() && !draining; }
    Metrics::Gauges Gauges() const { return {pool.QueueLength(), pool.InFlight(), sessions.Count()}; }
};

} // namespace pravik
