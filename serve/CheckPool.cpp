/*
 * Runs checks on threads that share one queue, one lock and one count of running checks per
 * client. TrySubmit puts a job in the queue, and each worker loops in Work, taking the job Next
 * picks and running it outside the lock. When the queue is full, TrySubmit may push out a waiting
 * job, but not a running one. Callbacks and the destruction of jobs also stay outside the lock,
 * because either may reach code that takes other locks or calls back into the pool.
 */
#include "serve/CheckPool.h"

#include "check/FaceDetection.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace pravik {

CheckPool::CheckPool(unsigned workers, std::size_t queueCapacity, const std::filesystem::path& cascadePath,
                     std::function<void()> onReady, std::function<void(const std::string&)> onCascadeFailed)
    : m_capacity(queueCapacity),
      m_workerCount(workers),
      m_onReady(std::move(onReady)),
      m_onCascadeFailed(std::move(onCascadeFailed))
{
    for (unsigned n = 0; n < workers; ++n)
        m_workers.emplace_back([this, cascadePath] { Work(cascadePath); });
}

CheckPool::~CheckPool()
{
    // A queued job owns a session, whose end reaches the registries and the service: never under
    // the pool's lock.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // With the queue emptied and m_stopping set under one lock, a worker that wakes finds
        // nothing to take and returns; TrySubmit adds nothing more. The dropped jobs are destroyed
        // without a call to refuse.
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    dropped.clear();
    for (std::thread& worker : m_workers)
        worker.join();
}

// True means the job was queued, though a later submit may still drop it through its refuse. On
// false the job is discarded and its refuse is not called, so the caller must answer for it.
bool CheckPool::TrySubmit(Job job)
{
    std::optional<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        if (m_queue.size() >= m_capacity) {
            // The newest job of the client with the most checks, waiting and running, gives way,
            // unless this client has as many, or one fewer: the two would only trade places.
            std::unordered_map<std::string_view, std::size_t> waiting;
            // The keys are views of the clients' names inside m_queue, good only until the queue
            // changes.
            for (const Job& queued : m_queue)
                ++waiting[queued.client];
            auto load = [&](std::string_view client) {
                const auto running = m_running.find(std::string(client));
                const auto queued = waiting.find(client);
                return (running == m_running.end() ? 0 : running->second)
                       + (queued == waiting.end() ? 0 : queued->second);
            };
            // Only clients with a waiting job are candidates, since a running check cannot be
            // dropped. With a capacity of 0 there are none, most stays 0 and the job is refused.
            std::string_view heaviest;
            std::size_t most = 0;
            for (const auto& [client, count] : waiting)
                if (const std::size_t checks = load(client); checks > most) {
                    heaviest = client;
                    most = checks;
                }
            // If the heaviest client has 4 checks, a newcomer with 2 gets a place (4 > 3), but one
            // with 3 is refused.
            if (most <= load(job.client) + 1)
                return false;
            const auto newest = std::find_if(m_queue.rbegin(), m_queue.rend(),
                                             [&](const Job& queued) { return queued.client == heaviest; });
            dropped.emplace(std::move(*newest));
            // A reverse iterator's base is one past its element, so stepping once more before
            // taking the base names the moved-from job itself.
            m_queue.erase(std::next(newest).base());
        }
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    if (dropped && dropped->refuse)
        dropped->refuse();
    return true;
}

// Needs a queue that is not empty, or it returns the end. The strict comparison leaves ties to the
// job that has waited longest.
std::deque<CheckPool::Job>::iterator CheckPool::Next()
{
    auto next = m_queue.begin();
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued) {
        const auto running = m_running.find(queued->client);
        const std::size_t count = running == m_running.end() ? 0 : running->second;
        if (count < fewest) {
            next = queued;
            fewest = count;
        }
    }
    return next;
}

std::size_t CheckPool::QueueLength() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

void CheckPool::Work(const std::filesystem::path& cascadePath)
{
    // A cascade is not safe to share between threads.
    const std::unique_ptr<cv::CascadeClassifier> cascade = LoadCascade(cascadePath);
    // The increment is atomic, so just one worker sees the full count. If any cascade fails to
    // load, the count stays short and m_onReady is not called.
    if (cascade && ++m_loaded == m_workerCount && m_onReady)
        m_onReady();
    if (!cascade && m_onCascadeFailed) {
        std::error_code error;
        m_onCascadeFailed(std::filesystem::exists(cascadePath, error) ? "not a cascade that OpenCV reads"
                                                                      : "no such file");
    }
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            const auto next = Next();
            job = std::move(*next);
            m_queue.erase(next);
            ++m_running[job.client];
            ++m_inFlight;
        }
        job.run(cascade.get());
        const std::string client = std::move(job.client);
        job = {}; // what it holds of a session goes before the count that says it is done
        std::lock_guard lock(m_mutex);
        // Erasing at zero keeps the map to clients with a check running, so it does not grow with
        // each client ever seen.
        if (auto running = m_running.find(client); running != m_running.end() && --running->second == 0)
            m_running.erase(running);
        --m_inFlight;
    }
}

} // namespace pravik
