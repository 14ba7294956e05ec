/*
 * Draws and wipes a one-line bar on a C stream. Update decides whether a redraw is due and stamps
 * the time, Draw works out its figures from that stamp, and Clear erases the line only if m_drawn
 * says one is there, after which the next Update draws at once.
 */
#include "cli/ProgressBar.h"

#include "files/StandardStreams.h"

#include <string>

namespace pravik {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

ProgressBar::ProgressBar(std::FILE* stream, std::size_t total)
    : m_stream(stream),
      m_total(total),
      m_enabled(total >= kMinimumBatch && IsTerminal(stream)),
      m_start(std::chrono::steady_clock::now())
{
}

ProgressBar::~ProgressBar()
{
    Clear();
}

void ProgressBar::Update(std::size_t done)
{
    if (!m_enabled)
        return;
    auto now = std::chrono::steady_clock::now();
    // The first draw and the last photo skip the interval, so a finished batch shows its full
    // count.
    if (m_drawn && done < m_total && now - m_lastDraw < kRedrawInterval)
        return;
    m_lastDraw = now;
    Draw(done);
}

void ProgressBar::Draw(std::size_t done)
{
    // m_total is at least kMinimumBatch here, so never 0. `done` must not exceed it, or the count
    // of dots below goes negative. 10 of 40 fills 30 * 10 / 40 = 7 cells.
    const int filled = static_cast<int>(kBarWidth * done / m_total);
    const double seconds = std::chrono::duration<double>(m_lastDraw - m_start).count();
    const double rate = seconds > 0 ? done / seconds : 0.0;
    std::string bar(filled, '#');
    bar.append(kBarWidth - filled, '.');
    std::fprintf(m_stream, "\r[%s] %zu/%zu photos, %.0f/s\x1b[K", bar.c_str(), done, m_total, rate);
    std::fflush(m_stream);
    m_drawn = true;
}

void ProgressBar::Clear()
{
    if (!m_drawn)
        return;
    std::fputs("\r\x1b[K", m_stream);
    std::fflush(m_stream);
    m_drawn = false;
}

} // namespace pravik
