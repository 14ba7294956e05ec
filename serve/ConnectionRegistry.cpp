#include "serve/ConnectionRegistry.h"

#include <vector>

namespace pravik {

ConnectionRegistry::ConnectionRegistry(std::size_t maxConnections, std::size_t maxPerClient)
    : m_maxConnections(maxConnections), m_maxPerClient(maxPerClient)
{
}

ConnectionRegistry::Admission ConnectionRegistry::Admit(Connection* key, std::weak_ptr<Connection> connection,
                                                        const std::string& client,
                                                        std::shared_ptr<Connection>& evicted)
{
    std::lock_guard lock(m_mutex);
    if (auto known = m_perClient.find(client); known != m_perClient.end() && known->second >= m_maxPerClient)
        return Admission::OverClientCapacity;
    if (m_entries.size() - m_evicted >= m_maxConnections) {
        Entry* oldest = nullptr;
        for (auto& [ignored, entry] : m_entries)
            if (entry.inHeaders && !entry.evicted && (!oldest || entry.since < oldest->since))
                oldest = &entry;
        if (!oldest)
            return Admission::OverCapacity;
        oldest->evicted = true;
        ++m_evicted;
        evicted = oldest->connection.lock();
    }
    ++m_perClient[client];
    m_entries.emplace(key, Entry{std::move(connection), client, false, false, {}});
    return Admission::Admitted;
}

void ConnectionRegistry::EnterHeaders(Connection* key)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        found->second.inHeaders = true;
        found->second.since = std::chrono::steady_clock::now();
    }
}

bool ConnectionRegistry::LeaveHeaders(Connection* key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    found->second.inHeaders = false;
    return !found->second.evicted;
}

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
    lock.unlock();
    for (const auto& connection : alive)
        visit(*connection);
}

} // namespace pravik
