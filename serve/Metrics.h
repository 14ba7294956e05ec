#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace pravik {

// What the service counts, rendered in Prometheus' text format.
class Metrics {
public:
    struct Gauges {
        std::size_t queueLength = 0;
        std::size_t inFlight = 0;
        std::size_t connections = 0;
    };

    void CountRequest(const std::string& route, int status, double seconds);
    void CountCheck(const std::string& verdict);
    void CountRefusedBusy();
    void CountRefusedConnection();
    // A connection closed with a request unanswered, or refused or evicted before one: the reason
    // is one of a few fixed words.
    void CountUnanswered(const std::string& reason);

    std::string Render(const Gauges& gauges) const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                        0.5,   1,    2.5,   5,    10,  30};
    struct Histogram {
        std::array<std::uint64_t, kBuckets.size()> counts{}; // not cumulative
        std::uint64_t count = 0;
        double sum = 0;
    };

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, std::uint64_t> m_requests;
    std::map<std::string, std::uint64_t> m_checks;
    std::map<std::string, Histogram> m_latency;
    std::uint64_t m_refusedBusy = 0;
    std::uint64_t m_refusedConnections = 0;
    std::map<std::string, std::uint64_t> m_unanswered;
};

} // namespace pravik
