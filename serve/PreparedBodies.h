#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pravik {

// The bodies of up to --max-prepare-body that the service holds at once for ?prepare=1, so that
// many slow uploads of 40 MiB cannot take the memory of the whole service, nor one client every
// place.
class PreparedBodies {
    struct Counts {
        std::mutex mutex;
        unsigned held = 0;
        std::unordered_map<std::string, unsigned> byClient;
    };

public:
    // One body held, until the hold goes; it may outlast the counts it was taken from.
    class Hold {
    public:
        Hold(std::shared_ptr<Counts> counts, std::string client)
            : m_counts(std::move(counts)), m_client(std::move(client))
        {
        }
        Hold(Hold&&) noexcept = default;
        Hold& operator=(Hold&&) = delete;
        ~Hold()
        {
            if (!m_counts)
                return;
            std::lock_guard lock(m_counts->mutex);
            --m_counts->held;
            if (auto found = m_counts->byClient.find(m_client); --found->second == 0)
                m_counts->byClient.erase(found);
        }

    private:
        std::shared_ptr<Counts> m_counts;
        std::string m_client;
    };

    // A hold while fewer than `most` bodies are held, and fewer than `mostByClient` of the client's;
    // nothing otherwise.
    std::optional<Hold> Take(const std::string& client, unsigned most, unsigned mostByClient)
    {
        std::lock_guard lock(m_counts->mutex);
        unsigned& own = m_counts->byClient[client];
        if (m_counts->held >= most || own >= mostByClient) {
            if (own == 0)
                m_counts->byClient.erase(client);
            return std::nullopt;
        }
        ++own;
        ++m_counts->held;
        return std::optional<Hold>(std::in_place, m_counts, client);
    }

private:
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace pravik
