#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace pravik {

class HttpSession;

// The open connections, so that a drain can reach each of them and learn when the last is gone.
class SessionRegistry {
public:
    void Add(HttpSession* key, std::weak_ptr<HttpSession> session)
    {
        std::lock_guard lock(m_mutex);
        m_sessions.emplace(key, std::move(session));
    }

    // How many are left.
    std::size_t Remove(HttpSession* key)
    {
        std::lock_guard lock(m_mutex);
        m_sessions.erase(key);
        return m_sessions.size();
    }

    std::size_t Count() const
    {
        std::lock_guard lock(m_mutex);
        return m_sessions.size();
    }

    void ForEach(const std::function<void(HttpSession&)>& visit) const
    {
        std::unique_lock lock(m_mutex);
        std::vector<std::shared_ptr<HttpSession>> alive;
        for (const auto& [key, session] : m_sessions)
            if (auto strong = session.lock())
                alive.push_back(std::move(strong));
        lock.unlock();
        for (const auto& session : alive)
            visit(*session);
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> m_sessions;
};

} // namespace pravik
