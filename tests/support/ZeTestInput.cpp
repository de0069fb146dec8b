/*
 * Runs the input program as a child process whose exit code 0 means the whole script was played;
 * ZeTestInputLater does the same on a detached thread, so its only report is a line on stderr.
 */
#include "tests/support/ZeTestInput.h"

#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

bool ZeTestInput(const std::string& script, std::string* error)
{
    const std::string program = ZE_TEST_INPUT_PROGRAM;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    if (const int failed = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ); failed != 0)
    {
        if (error != nullptr)
            *error = program + " could not be started";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait (EINTR) while the child still runs, so the wait starts
    // again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (error != nullptr)
        *error = "the input script failed (see its message above)";
    return false;
}

void ZeTestInputLater(const std::string& script)
{
    // The script is captured by copy because the thread outlives this call.
    std::thread(
        [script]
        {
            std::string error;
            if (!ZeTestInput(script, &error))
                std::fprintf(stderr, "input \"%s\" failed: %s\n", script.c_str(), error.c_str());
        })
        .detach();
}
