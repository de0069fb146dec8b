// JackServer: a JACK server with the dummy back end, started by a test and stopped after it.
#pragma once

#include "platform/ZeSoundOutput.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/// A JACK server with the dummy back end, under a name of its own, started by a test and stopped at the
/// end of its scope; clients of this process find it through JACK_DEFAULT_SERVER.
///
/// Other servers may run on the machine, among them servers that earlier test runs left behind: the
/// name holds a random part besides the process id (a process of a later run may get the id of the
/// one that left its server), and the server counts as ready only while the jackd started here still
/// runs, so that a client of this process never reaches another run's server.
class ZeJackTestServer
{
public:
    ZeJackTestServer()
    {
        std::random_device random;
        m_name = "ze_test_" + std::to_string(getpid()) + "_" + std::to_string(random()) + "_" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        m_pid = fork();
        if (m_pid == 0)
        {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // A long client time-out: on a loaded machine a client that misses a cycle by more than
            // jackd's default half second is thrown out, and the test would wait for nothing.
            execlp("jackd", "jackd", "-r", "-S", "-t", "10000", "-n", m_name.c_str(), "-d", "dummy", "-r", "48000",
                   "-p", "256", "-P", "2", "-C", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 400 && m_pid > 0 && !ready; ++i)
        {
            ready = ZeJackOutput::ServerAnswers() && Running();
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~ZeJackTestServer()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        unsetenv("JACK_DEFAULT_SERVER");
    }
    bool ready = false;

private:
    /// True while the jackd started here has not ended (a jackd that finds its name taken ends at once).
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        if (waitpid(m_pid, nullptr, WNOHANG) == 0)
            return true;
        m_pid = 0;
        return false;
    }

    std::string m_name;
    pid_t m_pid = 0;
};
