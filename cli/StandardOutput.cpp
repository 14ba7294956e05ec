#include "cli/StandardOutput.h"

#include "files/StandardStreams.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace pravik {

void StandardOutput::Write(std::string_view text)
{
    if (m_error)
        return;
    m_error = WriteStandardOutput({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    if (m_error)
        std::fprintf(stderr, "pravik-check: standard output: %s\n", std::strerror(m_error));
}

void StandardOutput::Line(std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    Write(line);
}

} // namespace pravik
