#include "cli/BatchRunner.h"

#include "check/FaceDetection.h"
#include "cli/OutputNames.h"
#include "cli/PhotoJob.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace pravik {

namespace {

// Reports finish in any order; the sink takes them in input order, one at a time. Whichever worker
// finishes the next report in order hands it on, and the ready ones after it, so that no thread
// sleeps until another's report is done: under wine each such sleep and its wake-up are calls to its
// server, which every worker of every program shares.
class InOrderHandOver {
public:
    InOrderHandOver(std::size_t size, const ReportSink& sink) : m_slots(size), m_sink(sink) { }

    void Put(std::size_t index, PhotoReport&& report)
    {
        std::unique_lock lock(m_mutex);
        m_slots[index] = std::move(report);
        if (m_handing || m_failure)
            return; // the worker handing on takes this one too
        m_handing = true;
        while (m_next < m_slots.size() && m_slots[m_next]) {
            const std::size_t next = m_next++;
            PhotoReport ready = std::move(*m_slots[next]);
            m_slots[next].reset();
            lock.unlock();
            try {
                m_sink(next, std::move(ready));
            } catch (...) {
                lock.lock();
                m_failure = std::current_exception();
                m_stopped = true;
                break;
            }
            lock.lock();
        }
        m_handing = false;
    }

    // Once the sink has failed, the photos left are not checked.
    bool Stopped() const { return m_stopped; }

    // On the calling thread, once the workers are done.
    void RethrowFailure()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::mutex m_mutex;
    std::vector<std::optional<PhotoReport>> m_slots;
    std::size_t m_next = 0;
    bool m_handing = false;
    std::exception_ptr m_failure;
    std::atomic<bool> m_stopped{false};
    const ReportSink& m_sink;
};

} // namespace

unsigned DefaultJobCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void RunBatch(const std::vector<std::filesystem::path>& files, const BatchOptions& options,
              const ReportSink& sink)
{
    cv::setNumThreads(1);
    const std::vector<std::string> stems = OutputStems(files);
    const std::vector<std::size_t> picked = ShardPositions(files.size(), options.shard);
    InOrderHandOver handOver(picked.size(), sink);
    std::atomic<std::size_t> next{0};

    auto work = [&] {
        // A cascade is not safe to share between threads; a missing one is retried by each check
        // so that each reports it.
        auto cascade = LoadCascade(options.cascadePath);
        for (std::size_t i; !handOver.Stopped() && (i = next++) < picked.size();)
            handOver.Put(i, ProcessPhoto(files[picked[i]], stems[picked[i]], options, cascade.get()));
    };

    const unsigned jobs = options.jobs ? options.jobs : DefaultJobCount();
    {
        std::vector<std::jthread> workers;
        for (unsigned n = 0; n < std::min<std::size_t>(jobs, picked.size()); ++n)
            workers.emplace_back(work);
    }
    handOver.RethrowFailure();
}

} // namespace pravik
