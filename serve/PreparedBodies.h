#pragma once

#include <atomic>
#include <memory>
#include <optional>

namespace pravik {

// The bodies of up to --max-prepare-body that the service holds at once for ?prepare=1, so that
// many slow uploads of 40 MiB cannot take the memory of the whole service.
class PreparedBodies {
public:
    // One body held, until the hold goes; it may outlast the count it was taken from.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<std::atomic<unsigned>> held) : m_held(std::move(held)) { }
        Hold(Hold&&) noexcept = default;
        Hold& operator=(Hold&&) = delete;
        ~Hold()
        {
            if (m_held)
                --*m_held;
        }

    private:
        std::shared_ptr<std::atomic<unsigned>> m_held;
    };

    // A hold while fewer than `most` bodies are held; nothing otherwise.
    std::optional<Hold> Take(unsigned most)
    {
        for (unsigned held = *m_held; held < most;)
            if (m_held->compare_exchange_weak(held, held + 1))
                return std::optional<Hold>(std::in_place, m_held);
        return std::nullopt;
    }

private:
    std::shared_ptr<std::atomic<unsigned>> m_held = std::make_shared<std::atomic<unsigned>>(0);
};

} // namespace pravik
