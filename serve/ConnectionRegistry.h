#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pravik {

// An open connection as the registry reaches it, from any thread.
class Connection {
public:
    virtual ~Connection() = default;
    // Finishes the request in flight, if any, and closes.
    virtual void Drain() = 0;
    // Closes at once: it was in its headers, or sending a body too slowly, and made room for a new
    // connection.
    virtual void Evict() = 0;
};

// The open connections of one listening address, within its caps: so many in all and so many from
// one client. At the cap, the connection that has waited longest in its headers (a slow sender, or
// an idle one between requests) gives way to the new one; when none is in its headers, the one
// sending its body the slowest, below the rate a body must keep up, of a client that holds more
// connections than the newcomer's (so that evicted senders coming back do not evict each other
// in turn, leaving none old enough to give way when someone else comes).
class ConnectionRegistry {
public:
    // `minBodyRate`: bytes a second; a body slower than that may be evicted at the cap.
    ConnectionRegistry(std::size_t maxConnections, std::size_t maxPerClient, std::size_t minBodyRate);

    enum class Admission { Admitted, OverCapacity, OverClientCapacity };
    // `evicted` is set to a connection that must be closed to make room.
    Admission Admit(Connection* key, std::weak_ptr<Connection> connection, const std::string& client,
                    std::shared_ptr<Connection>& evicted);

    // From the start of waiting for a request's headers to their end; false once evicted.
    void EnterHeaders(Connection* key);
    bool LeaveHeaders(Connection* key);
    // From the first byte of a body awaited to its last, with the bytes as they come.
    void EnterBody(Connection* key);
    void BodyProgress(Connection* key, std::size_t bytes);
    void LeaveBody(Connection* key);

    // How many are left.
    std::size_t Remove(Connection* key);
    std::size_t Count() const;

    void ForEach(const std::function<void(Connection&)>& visit) const;

private:
    enum class Stage { Busy, InHeaders, InBody };
    struct Entry {
        std::weak_ptr<Connection> connection;
        std::string client;
        Stage stage = Stage::Busy;
        bool evicted = false;
        std::chrono::steady_clock::time_point since{};
        std::uint64_t bodyBytes = 0;
    };
    // `held`: how many connections the newcomer's client has.
    Entry* ToEvict(std::chrono::steady_clock::time_point now, std::size_t held);

    const std::size_t m_maxConnections;
    const std::size_t m_maxPerClient;
    const std::size_t m_minBodyRate;
    mutable std::mutex m_mutex;
    std::unordered_map<Connection*, Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_perClient;
    std::size_t m_evicted = 0; // entries on their way out, which no longer count against the cap
};

} // namespace pravik
