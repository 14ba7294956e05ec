/*
 * Tracks each open connection's stage and picks one to close when a new one finds the cap reached.
 * A connection is admitted once, then moves between headers, body and busy as its owner reports,
 * until Remove takes it out. Eviction only marks the entry and hands the connection to the caller
 * of Admit to close; the entry stays until Remove. One mutex guards the entries and both counts,
 * and no connection is called while it is held.
 */
#include "serve/ConnectionRegistry.h"

#include <vector>

namespace pravik {

namespace {

// A body gets a moment before its rate is judged: its first bytes may still be on their way.
constexpr std::chrono::seconds kBodyGrace{1};

} // namespace

ConnectionRegistry::ConnectionRegistry(std::size_t maxConnections, std::size_t maxPerClient,
                                       std::size_t minBodyRate)
    : m_maxConnections(maxConnections), m_maxPerClient(maxPerClient), m_minBodyRate(minBodyRate)
{
}

// The caller holds m_mutex, and the pointer is good only while the entry stays in the map. Null
// means that nobody may be evicted.
ConnectionRegistry::Entry* ConnectionRegistry::ToEvict(std::chrono::steady_clock::time_point now,
                                                       std::size_t held)
{
    Entry* oldest = nullptr;
    Entry* slowest = nullptr;
    // Starting from the minimum rate means only a slower body can be picked. At a minimum of 1000,
    // a body with 3000 bytes after 4 seconds runs at 750 and qualifies, until one at 500 takes its
    // place.
    double slowestRate = static_cast<double>(m_minBodyRate);
    for (auto& [ignored, entry] : m_entries) {
        if (entry.evicted)
            continue;
        if (entry.stage == Stage::InHeaders && (!oldest || entry.since < oldest->since))
            oldest = &entry;
        const std::chrono::duration<double> sending = now - entry.since;
        // If the newcomer's client holds 2, only clients with 4 or more can lose a sender. The
        // grace also keeps the division below away from a time near zero.
        if (entry.stage != Stage::InBody || sending < kBodyGrace || m_perClient.at(entry.client) <= held + 1)
            continue;
        if (const double rate = static_cast<double>(entry.bodyBytes) / sending.count(); rate < slowestRate) {
            slowest = &entry;
            slowestRate = rate;
        }
    }
    return oldest ? oldest : slowest;
}

ConnectionRegistry::Admission ConnectionRegistry::Admit(Connection* key, std::weak_ptr<Connection> connection,
                                                        const std::string& client,
                                                        std::shared_ptr<Connection>& evicted)
{
    std::lock_guard lock(m_mutex);
    const auto known = m_perClient.find(client);
    const std::size_t held = known == m_perClient.end() ? 0 : known->second;
    // A client at its own cap is refused before eviction is considered, so it cannot push out
    // others.
    if (held >= m_maxPerClient)
        return Admission::OverClientCapacity;
    // Evicted entries are still in the map. With a cap of 100, one eviction and one admission
    // leave 101 entries, of which 100 count.
    if (m_entries.size() - m_evicted >= m_maxConnections) {
        Entry* gives = ToEvict(std::chrono::steady_clock::now(), held);
        if (!gives)
            return Admission::OverCapacity;
        gives->evicted = true;
        ++m_evicted;
        // This is null if the connection is already being destroyed; its place is free all the
        // same.
        evicted = gives->connection.lock();
    }
    ++m_perClient[client];
    // The entry starts as Busy, so it cannot be evicted before EnterHeaders or EnterBody is
    // called.
    m_entries.emplace(key, Entry{std::move(connection), client});
    return Admission::Admitted;
}

void ConnectionRegistry::EnterHeaders(Connection* key)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        found->second.stage = Stage::InHeaders;
        found->second.since = std::chrono::steady_clock::now();
    }
}

// The lock settles a race with Admit: either the eviction came first and this returns false, or
// the entry is Busy and ToEvict passes over it. An unknown key also gives false.
bool ConnectionRegistry::LeaveHeaders(Connection* key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    found->second.stage = Stage::Busy;
    return !found->second.evicted;
}

void ConnectionRegistry::EnterBody(Connection* key)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        found->second.stage = Stage::InBody;
        found->second.since = std::chrono::steady_clock::now();
        found->second.bodyBytes = 0;
    }
}

void ConnectionRegistry::BodyProgress(Connection* key, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_entries.find(key); found != m_entries.end())
        found->second.bodyBytes += bytes;
}

void ConnectionRegistry::LeaveBody(Connection* key)
{
    std::lock_guard lock(m_mutex);
    // The stage is checked so that a late call cannot take a connection out of the header stage.
    if (auto found = m_entries.find(key); found != m_entries.end() && found->second.stage == Stage::InBody)
        found->second.stage = Stage::Busy;
}

// The count returned includes evicted connections that have not been removed yet. An unknown key
// changes nothing.
std::size_t ConnectionRegistry::Remove(Connection* key)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        if (found->second.evicted)
            --m_evicted;
        if (auto client = m_perClient.find(found->second.client);
            client != m_perClient.end() && --client->second == 0)
            m_perClient.erase(client);
        m_entries.erase(found);
    }
    return m_entries.size();
}

std::size_t ConnectionRegistry::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void ConnectionRegistry::ForEach(const std::function<void(Connection&)>& visit) const
{
    std::unique_lock lock(m_mutex);
    std::vector<std::shared_ptr<Connection>> alive;
    for (const auto& [key, entry] : m_entries)
        if (auto strong = entry.connection.lock())
            alive.push_back(std::move(strong));
    // The mutex is not recursive, so a visit that calls back into the registry would deadlock
    // under it. The strong pointers keep each connection alive through its visit.
    lock.unlock();
    for (const auto& connection : alive)
        visit(*connection);
}

} // namespace pravik
