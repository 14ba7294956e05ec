/*
 * Starts the server program as a child process, finds out its port and readiness, and ends it
 * again. The child's stderr goes to a file in the object's own temporary folder, and that file is
 * the channel back: the constructor polls it for the line naming the port, then asks /readyz until
 * it answers 200. The process id is the shared state: it is positive while there is a child to
 * signal or wait for and -1 otherwise, which turns the later calls into no-ops.
 */
#include "tests/serve/ServeProcess.h"

#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

// POSIX leaves it to the program to declare this. The child gets the environment as it is at the
// start, so a variable has to be set before the object is constructed.
extern char** environ;

namespace pravik::test {

ServeProcess::ServeProcess(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {PRAVIK_SERVE_PROGRAM};
    // Port 0 lets the system pick a free port, so servers of tests running side by side do not
    // collide.
    if (std::find(arguments.begin(), arguments.end(), "--listen") == arguments.end())
        argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of argv, so they are taken once it is complete; a later
    // insertion could move the strings and leave them dangling.
    std::vector<char*> raw;
    for (std::string& argument : argv)
        raw.push_back(argument.data());
    raw.push_back(nullptr);

    const std::string log = (m_dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Nothing else of ours: a server started while a test holds connections to another would hold
    // them open too, and that server's drain would wait for clients that have long closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const int error = posix_spawn(&m_pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. The id is reset because it is unspecified after
    // a failure, and the destructor would otherwise signal it.
    if (error != 0) {
        m_pid = -1;
        ADD_FAILURE() << "cannot start " << PRAVIK_SERVE_PROGRAM;
        return;
    }

    // The first log line names the port; readiness (the cascades loaded) follows soon after.
    const std::regex listening(R"re("event":"listening","detail":"[^"]*:(\d+)")re");
    // The quote after the digits makes a half-written line fail to match, so a port of 40123
    // cannot be read as 401. The quote before the event's name keeps the two patterns apart.
    const std::regex adminListening(R"re("event":"admin listening","detail":"127\.0\.0\.1:(\d+)")re");
    const bool admin = std::find(arguments.begin(), arguments.end(), "--admin-listen") != arguments.end();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        const std::string text = Log();
        if (m_port == 0 && std::regex_search(text, match, listening))
            m_port = static_cast<unsigned short>(std::stoi(match[1]));
        if (m_adminPort == 0 && std::regex_search(text, match, adminListening))
            m_adminPort = static_cast<unsigned short>(std::stoi(match[1]));
        // Readiness is the admin address's, when there is one.
        const unsigned short probe = admin ? m_adminPort : m_port;
        // While a port is still unknown it is 0, and the tests in front keep the probe from being
        // sent.
        if (m_port != 0 && probe != 0 && Get(probe, "/readyz").result_int() == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "pravik-serve did not get ready:\n" << Log();
}

ServeProcess::~ServeProcess()
{
    if (m_pid > 0) {
        Signal(SIGTERM);
        // A child that ignores SIGTERM for 30 seconds is killed, and the blocking wait then reaps
        // it so that no zombie is left.
        if (WaitForExit(30) == -1) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
}

std::string ServeProcess::Log() const
{
    std::ifstream in(m_dir / "stderr");
    return {std::istreambuf_iterator<char>(in), {}};
}

// The log is read before the clock is looked at, so a time of 0 still gives its present state.
std::string ServeProcess::LogOnceItHolds(const std::string& text, double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string log = Log();
    while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = Log();
    }
    return log;
}

void ServeProcess::Signal(int signal) const
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

int ServeProcess::WaitForExit(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_pid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // A reaped id may be given to another process, so it is forgotten at once; the
            // destructor then sends no signal, and a second wait returns -1 without delay.
            m_pid = -1;
            // An end by a signal is given as 128 plus its number, as shells do: SIGKILL, number 9,
            // gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace pravik::test
