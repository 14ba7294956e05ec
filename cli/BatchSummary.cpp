/*
 * Counts a batch's verdicts and failed outputs and prints them as one line, such as "3 photos: 1
 * no-face, 2 pass; outputs not written for 1".
 */
#include "cli/BatchSummary.h"

#include <string>

namespace pravik {

void BatchSummary::Add(Verdict verdict, bool outputsWritten)
{
    ++m_counts[verdict];
    ++m_total;
    if (!outputsWritten)
        ++m_outputFailures;
    // Once false it stays false; an accepted photo whose outputs failed counts against the batch
    // too.
    m_allAccepted = m_allAccepted && IsAccepted(verdict) && outputsWritten;
}

void BatchSummary::Print(std::FILE* stream) const
{
    std::string text = std::to_string(m_total) + (m_total == 1 ? " photo:" : " photos:");
    const char* separator = " ";
    for (const auto& [verdict, count] : m_counts) {
        text += separator + std::to_string(count) + " " + std::string(VerdictName(verdict));
        separator = ", ";
    }
    if (m_outputFailures)
        text += "; outputs not written for " + std::to_string(m_outputFailures);
    std::fprintf(stream, "%s\n", text.c_str());
}

} // namespace pravik
