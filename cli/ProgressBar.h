#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace pravik {

// A one-line progress bar on a terminal, redrawn at most a few times a second. It draws nothing
// unless the stream is a terminal and the batch is longer than a few files.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, std::size_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(std::size_t done);
    // Wipes the bar so that other lines can be written to the stream.
    void Clear();

    static constexpr std::size_t kMinimumBatch = 8;

private:
    void Draw(std::size_t done);

    std::FILE* m_stream;
    std::size_t m_total;
    bool m_enabled;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

} // namespace pravik
