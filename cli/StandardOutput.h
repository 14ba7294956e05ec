#pragma once

#include <string_view>

namespace pravik {

// Lines for standard output, each written through at once so that a full disk or a failing device
// is noticed. After the first failure nothing more is written, and the failure is said on stderr
// once.
class StandardOutput {
public:
    void Write(std::string_view text);
    void Line(std::string_view text);
    bool Failed() const { return m_error != 0; }

private:
    int m_error = 0;
};

} // namespace pravik
