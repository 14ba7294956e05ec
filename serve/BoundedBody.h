#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace pravik {

// A request body as it arrives: the first `keep` bytes are held, the rest only counted, so that
// a body's length can decide without its bytes taking memory.
class BoundedBody {
public:
    explicit BoundedBody(std::size_t keep = 0) : m_keep(keep) { }

    void Append(const char* data, std::size_t size)
    {
        if (m_bytes.size() < m_keep)
            m_bytes.append(data, std::min(size, m_keep - m_bytes.size()));
        m_length += size;
    }

    const std::string& Bytes() const { return m_bytes; }
    std::string TakeBytes() { return std::move(m_bytes); }
    std::size_t Length() const { return m_length; }

private:
    std::size_t m_keep;
    std::size_t m_length = 0;
    std::string m_bytes;
};

} // namespace pravik
