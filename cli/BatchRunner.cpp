#include "cli/BatchRunner.h"

#include "check/FaceDetection.h"
#include "cli/OutputNames.h"
#include "cli/PhotoJob.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pravik {

namespace {

// Reports finish in any order; the sink takes them in input order.
class ReportQueue {
public:
    explicit ReportQueue(std::size_t size) : m_slots(size) { }

    void Put(std::size_t index, PhotoReport&& report)
    {
        {
            std::lock_guard lock(m_mutex);
            m_slots[index] = std::move(report);
        }
        m_ready.notify_one();
    }

    PhotoReport Take(std::size_t index)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_slots[index].has_value(); });
        PhotoReport report = std::move(*m_slots[index]);
        m_slots[index].reset();
        return report;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::optional<PhotoReport>> m_slots;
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
    ReportQueue queue(picked.size());
    std::atomic<std::size_t> next{0};

    auto work = [&] {
        // A cascade is not safe to share between threads; a missing one is retried by each check
        // so that each reports it.
        auto cascade = LoadCascade(options.cascadePath);
        for (std::size_t i; (i = next++) < picked.size();)
            queue.Put(i, ProcessPhoto(files[picked[i]], stems[picked[i]], options, cascade.get()));
    };

    const unsigned jobs = options.jobs ? options.jobs : DefaultJobCount();
    std::vector<std::jthread> workers;
    for (unsigned n = 0; n < std::min<std::size_t>(jobs, picked.size()); ++n)
        workers.emplace_back(work);
    for (std::size_t i = 0; i < picked.size(); ++i)
        sink(i, queue.Take(i));
}

} // namespace pravik
