/*
 * Runs the program through the shell and reads back what it printed. Check quotes the paths it
 * adds itself but leaves the arguments as shell words, sends both output streams to files in the
 * test's folder, and makes an Outcome of their contents and the exit status.
 */
#include "tests/cli/CommandRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pravik::test {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens the word again: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Outcome Check(const TempDir& dir, const std::string& arguments, const std::string& stdoutTarget)
{
    const fs::path out = dir / "out";
    const fs::path err = dir / "err";
    // When standard output goes to another target, this leaves run.out empty instead of filled
    // with the lines of an earlier run.
    fs::remove(out);
    const std::string command = "cd " + Quoted(dir.path().string()) + " && " + Quoted(PRAVIK_CHECK_PROGRAM)
                                + " " + arguments + " >"
                                + Quoted(stdoutTarget.empty() ? out.string() : stdoutTarget) + " 2>"
                                + Quoted(err.string()) + " </dev/null";
    Outcome run;
    const int raw = std::system(command.c_str());
    // Exit statuses lie between 0 and 255, so -1 cannot be mistaken for one when the shell did not
    // exit normally.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(ReadText(out));
    for (std::string line; std::getline(lines, line);)
        run.out.push_back(line);
    run.err = ReadText(err);
    return run;
}

void PhotoCommandTest::SetUp()
{
    m_photo = TestPhotograph("id_white_01.jpg");
}

} // namespace pravik::test
