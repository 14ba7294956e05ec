#include "serve/CheckPool.h"

#include "check/FaceDetection.h"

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
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    dropped.clear();
    for (std::thread& worker : m_workers)
        worker.join();
}

bool CheckPool::TrySubmit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_capacity)
            return false;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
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
            job = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_inFlight;
        }
        job(cascade.get());
        --m_inFlight;
    }
}

} // namespace pravik
