#pragma once

#include <opencv2/objdetect.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pravik {

// Worker threads that run checks, each with its own cascade, loaded once, and a bounded queue in
// front of them that refuses at once when full rather than making callers wait. The queue is
// shared fairly among clients: when it is full, the client with the most checks, waiting and
// running, is the one refused, even if that means dropping one of its jobs for another client's;
// and a free worker takes the job of the client with the fewest checks running.
class CheckPool {
public:
    struct Job {
        std::string client;
        // The cascade is null when it could not be loaded; the check then reports it.
        std::function<void(cv::CascadeClassifier* cascade)> run;
        // Dropped from the queue to make room for another client's job.
        std::function<void()> refuse;
    };

    // onReady runs once, on the worker whose cascade is the last to load; onCascadeFailed on each
    // worker whose cascade does not load, with the reason.
    CheckPool(unsigned workers, std::size_t queueCapacity, const std::filesystem::path& cascadePath,
              std::function<void()> onReady = {},
              std::function<void(const std::string& reason)> onCascadeFailed = {});
    // Drops what is still queued, lets running checks finish and ends the workers.
    ~CheckPool();

    bool TrySubmit(Job job);

    std::size_t QueueLength() const;
    std::size_t InFlight() const { return m_inFlight; }
    // Every worker is up with its cascade.
    bool Ready() const { return m_loaded == m_workerCount; }

private:
    void Work(const std::filesystem::path& cascadePath);
    // Under the lock: the queued job a free worker takes next.
    std::deque<Job>::iterator Next();

    const std::size_t m_capacity;
    // Apart from m_workers, which is still being filled while the first workers load.
    const std::size_t m_workerCount;
    const std::function<void()> m_onReady;
    const std::function<void(const std::string&)> m_onCascadeFailed;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::unordered_map<std::string, std::size_t> m_running; // by client
    bool m_stopping = false;
    std::atomic<std::size_t> m_inFlight{0};
    std::atomic<std::size_t> m_loaded{0};
    std::vector<std::thread> m_workers;
};

} // namespace pravik
