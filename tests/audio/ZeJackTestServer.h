// JackServer: a JACK server with the dummy back end, started by a test and stopped after it.
#pragma once

#include "platform/ZeSoundOutput.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/// A JACK server with the dummy back end, under a name of its own, started by a test and stopped at the
/// end of its scope; clients of this process find it through JACK_DEFAULT_SERVER.
///
/// The JACK servers of a machine share one registry of eight places, and servers started at once, or
/// beside servers that other runs left behind, fail to start or break each other's clients. So:
/// - the name holds a random part besides the process id (a process of a later run may get the id of
///   one that left its server running), so that no client of this process reaches another's server;
/// - the test servers of all runs on the machine take turns (a lock on a file of the temporary
///   folder, held while the server runs; the kernel drops it when the process ends);
/// - a jackd that ends before it answers (no place left in the registry) is started again, for up
///   to half a minute, while the servers of other programs come and go;
/// - the server counts as ready only while the jackd started here runs and answers.
class ZeJackTestServer
{
public:
    ZeJackTestServer()
    {
        m_lock = open("/tmp/ze_jack_test_server.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_lock >= 0)
            flock(m_lock, LOCK_EX);
        std::random_device random;
        m_name = "ze_test_" + std::to_string(getpid()) + "_" + std::to_string(random()) + "_" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready && std::chrono::steady_clock::now() < deadline)
        {
            if (!Running())
            {
                Start();
                if (m_pid <= 0)
                    break;
            }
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
        if (m_lock >= 0)
            close(m_lock);
    }
    bool ready = false;

private:
    void Start()
    {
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
    }

    /// True while the jackd started here has not ended.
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
    int m_lock = -1;
};
