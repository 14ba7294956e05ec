#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pravik {

// Something the service holds only so much of at once, bodies or bytes, shared among clients so
// that many slow uploads cannot take the memory of the whole service, nor one client all of it.
class SharedBudget {
    struct Counts {
        std::mutex mutex;
        std::size_t held = 0;
        std::unordered_map<std::string, std::size_t> byClient;
    };

public:
    // `most` in all, `mostByClient` of one client.
    SharedBudget(std::size_t most, std::size_t mostByClient) : m_most(most), m_mostByClient(mostByClient) { }

    // An amount held, until the hold goes; it may outlast the budget it was taken from.
    class Hold {
    public:
        Hold(std::shared_ptr<Counts> counts, std::string client, std::size_t amount)
            : m_counts(std::move(counts)), m_client(std::move(client)), m_amount(amount)
        {
        }
        Hold(Hold&&) noexcept = default;
        Hold& operator=(Hold&&) = delete;
        ~Hold()
        {
            if (!m_counts)
                return;
            std::lock_guard lock(m_counts->mutex);
            m_counts->held -= m_amount;
            if (auto found = m_counts->byClient.find(m_client); (found->second -= m_amount) == 0)
                m_counts->byClient.erase(found);
        }

    private:
        std::shared_ptr<Counts> m_counts;
        std::string m_client;
        std::size_t m_amount;
    };

    // A hold of `amount` while it fits, in all and of the client's; nothing otherwise.
    std::optional<Hold> Take(const std::string& client, std::size_t amount = 1)
    {
        std::lock_guard lock(m_counts->mutex);
        auto [own, added] = m_counts->byClient.try_emplace(client, 0);
        if (m_counts->held + amount > m_most || own->second + amount > m_mostByClient) {
            if (own->second == 0)
                m_counts->byClient.erase(own);
            return std::nullopt;
        }
        own->second += amount;
        m_counts->held += amount;
        return std::optional<Hold>(std::in_place, m_counts, client, amount);
    }

    std::size_t Most() const { return m_most; }

private:
    const std::size_t m_most;
    const std::size_t m_mostByClient;
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace pravik
