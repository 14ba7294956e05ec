#pragma once

#include "serve/CheckPool.h"
#include "serve/ConnectionRegistry.h"
#include "serve/Metrics.h"
#include "serve/ServeOptions.h"
#include "serve/SharedBudget.h"

#include <atomic>
#include <functional>

namespace pravik {

// What every connection shares: the settings, the workers, the counters, and whether the service
// is draining.
struct Service {
    const ServeOptions& options;
    CheckPool& pool;
    Metrics& metrics;
    ConnectionRegistry& clients; // the connections of the clients' address
    SharedBudget& preparedBodies;
    SharedBudget& heldBytes;
    std::atomic<bool>& draining;
    std::function<void()> lastClientLeft;

    bool Ready() const { return pool.Ready() && !draining; }
    Metrics::Gauges Gauges() const { return {pool.QueueLength(), pool.InFlight(), clients.Count()}; }
};

// The address a connection came in on.
struct Listener {
    ConnectionRegistry& connections;
    bool admin = false; // health, readiness and metrics alone
};

} // namespace pravik
