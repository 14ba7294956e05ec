/*
 * Turns the serve options into byte counts: a budget for held bytes, and a worst case that
 * includes it.
 */
#include "serve/MemoryBudget.h"

#include <algorithm>

namespace pravik {

std::size_t HeldBytesBudget(const ServeOptions& options)
{
    // Always room for one form of the largest size read.
    return std::max(kHeldBytesPerWorker * options.workers, options.maxBody);
}

WorstCaseMemory WorstCaseMemoryOf(const ServeOptions& options)
{
    WorstCaseMemory worst;
    worst.process = kProcessMemory;
    worst.workers = kWorkerMemory * options.workers;
    worst.preparedBodies = kPreparedBodiesPerWorker * options.workers * options.maxPrepareBody;
    worst.heldBytes = HeldBytesBudget(options);
    // Admin connections count only with an admin address: a cap of 1000 then makes 1016, at 96 KiB
    // each.
    const std::size_t connections = options.maxConnections + (options.adminAddress ? kAdminConnections : 0);
    worst.connections = kConnectionMemory * connections;
    return worst;
}

} // namespace pravik
