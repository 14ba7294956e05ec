/*
 * Sends text to standard output and keeps the first error, which turns later writes into no-ops.
 */
#include "cli/StandardOutput.h"

#include "files/StandardStreams.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace pravik {

void StandardOutput::Write(std::string_view text)
{
    if (m_error)
        return;
    m_error = WriteStandardOutput({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    if (m_error)
        std::fprintf(stderr, "pravik-check: standard output: %s\n",
                     std::generic_category().message(m_error).c_str());
}

void StandardOutput::Line(std::string_view text)
{
    // The text and its newline go out in one Write, so a failure is met once per line.
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    Write(line);
}

} // namespace pravik
