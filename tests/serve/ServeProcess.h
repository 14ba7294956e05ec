#pragma once

#include "tests/check/TestFiles.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace pravik::test {

// pravik-serve as a child process on a free loopback port, stopped with the object.
class ServeProcess {
public:
    explicit ServeProcess(const std::vector<std::string>& arguments = {});
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    unsigned short Port() const { return m_port; }
    // The admin address's port, when it was given "--admin-listen 127.0.0.1:0".
    unsigned short AdminPort() const { return m_adminPort; }
    pid_t Pid() const { return m_pid; }
    // What it wrote to stderr so far: its log.
    std::string Log() const;
    // The log once it holds the text, or as it is after the seconds: the server logs a connection
    // it closed just after the close, which the client may see first.
    std::string LogOnceItHolds(const std::string& text, double seconds = 5) const;

    void Signal(int signal) const;
    // Waits for the exit and gives the status, or -1 when it did not end within the time.
    int WaitForExit(double seconds);

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    unsigned short m_adminPort = 0;
};

} // namespace pravik::test
