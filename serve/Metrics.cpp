/*
 * Counts what the server does and renders the counts in the Prometheus text format. The counting
 * methods and the rendering take the same mutex, so they may run on different threads. Counters
 * live here and only grow, while gauges are passed in by the caller at each rendering. Latencies
 * are stored as separate counts per bucket and summed up only when rendered, which keeps counting
 * cheap.
 */
#include "serve/Metrics.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace pravik {

namespace {

// The shortest text that reads back as the same double.
std::string Exact(double value)
{
    // A double's shortest form takes at most 24 characters, so 32 always suffice and the
    // conversion's error needs no check.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

void Metrics::CountRequest(const std::string& route, int status, double seconds)
{
    std::lock_guard lock(m_mutex);
    // The first use of a key creates its entry at zero, so a route and status pair has no line in
    // the output until it has been counted once.
    ++m_requests[{route, status}];
    Histogram& histogram = m_latency[route];
    // Finds the first bound not below the time, so a time equal to a bound falls in that bucket,
    // as "le" demands. This relies on kBuckets being in ascending order.
    const auto bucket = std::lower_bound(kBuckets.begin(), kBuckets.end(), seconds) - kBuckets.begin();
    // A time above the last bound has no slot of its own; it shows only in the total count, which
    // is rendered as the +Inf bucket.
    if (bucket < static_cast<std::ptrdiff_t>(kBuckets.size()))
        ++histogram.counts[bucket];
    ++histogram.count;
    histogram.sum += seconds;
}

void Metrics::CountCheck(const std::string& verdict)
{
    std::lock_guard lock(m_mutex);
    ++m_checks[verdict];
}

void Metrics::CountRefusedBusy()
{
    std::lock_guard lock(m_mutex);
    ++m_refusedBusy;
}

void Metrics::CountRefusedConnection()
{
    std::lock_guard lock(m_mutex);
    ++m_refusedConnections;
}

void Metrics::CountUnanswered(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    ++m_unanswered[reason];
}

std::string Metrics::Render(const Gauges& gauges) const
{
    // Held to the end, so that the totals and histograms of one rendering belong to the same
    // moment.
    std::lock_guard lock(m_mutex);
    std::ostringstream out;
    out << "# HELP pravik_requests_total Requests answered, by route and status.\n"
           "# TYPE pravik_requests_total counter\n";
    for (const auto& [key, count] : m_requests)
        out << "pravik_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} "
            << count << '\n';

    out << "# HELP pravik_checks_total Photos checked, by verdict.\n"
           "# TYPE pravik_checks_total counter\n";
    for (const auto& [verdict, count] : m_checks)
        out << "pravik_checks_total{verdict=\"" << verdict << "\"} " << count << '\n';

    out << "# HELP pravik_request_duration_seconds Time from the request's headers to its answer.\n"
           "# TYPE pravik_request_duration_seconds histogram\n";
    for (const auto& [route, histogram] : m_latency) {
        // Each "le" bucket must include all the faster ones: stored counts of 2, 0 and 3 are
        // written as 2, 2 and 5.
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < kBuckets.size(); ++i) {
            cumulative += histogram.counts[i];
            out << "pravik_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i]
                << "\"} " << cumulative << '\n';
        }
        // The sum goes through Exact because the stream would round it to six significant digits,
        // and a large sum would then seem to stand still between scrapes.
        out << "pravik_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} "
            << histogram.count << '\n'
            << "pravik_request_duration_seconds_sum{route=\"" << route << "\"} " << Exact(histogram.sum)
            << '\n'
            << "pravik_request_duration_seconds_count{route=\"" << route << "\"} " << histogram.count << '\n';
    }

    out << "# HELP pravik_refused_busy_total Checks refused with 503 because the queue was full.\n"
           "# TYPE pravik_refused_busy_total counter\n"
           "pravik_refused_busy_total "
        << m_refusedBusy << '\n'
        << "# HELP pravik_refused_connections_total Connections closed at once because too many were open.\n"
           "# TYPE pravik_refused_connections_total counter\n"
           "pravik_refused_connections_total "
        << m_refusedConnections << '\n'
        << "# HELP pravik_unanswered_closes_total Connections closed without an answer, by reason.\n"
           "# TYPE pravik_unanswered_closes_total counter\n";
    for (const auto& [reason, count] : m_unanswered)
        out << "pravik_unanswered_closes_total{reason=\"" << reason << "\"} " << count << '\n';
    out << "# HELP pravik_queue_length Checks waiting for a worker.\n"
           "# TYPE pravik_queue_length gauge\n"
           "pravik_queue_length "
        << gauges.queueLength << '\n'
        << "# HELP pravik_in_flight Checks being run by a worker.\n"
           "# TYPE pravik_in_flight gauge\n"
           "pravik_in_flight "
        << gauges.inFlight << '\n'
        << "# HELP pravik_open_connections Client connections open.\n"
           "# TYPE pravik_open_connections gauge\n"
           "pravik_open_connections "
        << gauges.connections << '\n';
    return out.str();
}

} // namespace pravik
