#pragma once

#include "check/Verdict.h"

#include <cstdio>
#include <map>

namespace pravik {

// The closing count of a batch, per verdict in the order the rules are tried.
class BatchSummary {
public:
    void Add(Verdict verdict, bool outputsWritten);
    bool AllAccepted() const { return m_allAccepted; }
    void Print(std::FILE* stream) const;

private:
    std::map<Verdict, std::size_t> m_counts;
    std::size_t m_total = 0;
    std::size_t m_outputFailures = 0;
    bool m_allAccepted = true;
};

} // namespace pravik
