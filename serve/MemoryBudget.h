#pragma once

#include "serve/ServeOptions.h"

#include <cstddef>

namespace pravik {

inline constexpr std::size_t kMiB = std::size_t{1024} * 1024;

// Bodies to prepare, held whole up to --max-prepare-body: a few a worker, and no more of one client
// than a page sends at once (a photo's check and its explanation).
inline constexpr std::size_t kPreparedBodiesPerWorker = 2;
inline constexpr std::size_t kPreparedBodiesPerClient = 2;
// The bytes of forms being read and of answers being written, shared by every connection; one
// client holds a quarter at most.
inline constexpr std::size_t kHeldBytesPerWorker = 32 * kMiB;
inline constexpr std::size_t kHeldBytesClientShare = 4;

// As measured (bench/serve/run.sh holds the largest resident memory under its floods against the
// sum): the process at rest with its page and libraries; a worker's cascade and its largest check,
// of the worst crafted file (tests/fixtures/progressive_2828x2828_25_scans_marked.jpg, 71 MB);
// one connection's buffers, its parser and a raw photo's bytes.
inline constexpr std::size_t kProcessMemory = 64 * kMiB;
inline constexpr std::size_t kWorkerMemory = 80 * kMiB;
inline constexpr std::size_t kConnectionMemory = std::size_t{96} * 1024;

// Probes and a scraper need a few connections; a flood of them must not grow, nor one client take
// them all.
inline constexpr std::size_t kAdminConnections = 16;
inline constexpr std::size_t kAdminConnectionsPerClient = 4;

std::size_t HeldBytesBudget(const ServeOptions& options);

// The most memory the service may take within its caps, by what takes it.
struct WorstCaseMemory {
    std::size_t process = 0;
    std::size_t workers = 0;
    std::size_t preparedBodies = 0;
    std::size_t heldBytes = 0;
    std::size_t connections = 0;

    std::size_t Total() const { return process + workers + preparedBodies + heldBytes + connections; }
};

// `options` with its workers counted.
WorstCaseMemory WorstCaseMemoryOf(const ServeOptions& options);

} // namespace pravik
