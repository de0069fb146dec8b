// Child programs through posix_spawn.
#include "platform/ZeChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** e = environ; e && *e; ++e)
    {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : changes)
            replaced = replaced || NameOf(change) == NameOf(entry);
        if (!replaced)
            result.push_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

namespace
{
int Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const std::string& outputPath, const std::string& errorPath, bool searchPath)
{
    if (arguments.empty())
        return -1;
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = ChangedEnvironment(environment);
    std::vector<char*> argv = Pointers(argumentTexts);
    std::vector<char*> envp = Pointers(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!outputPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), kFlags, 0644);
    if (!errorPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), kFlags, 0644);

    pid_t pid = 0;
    const int error = searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                                 : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? int(pid) : -1;
}
} // namespace

int ZeChildProcess::Start(const std::vector<std::string>& arguments, const std::string& outputPath,
                          const std::string& errorPath)
{
    const bool bareName = !arguments.empty() && arguments[0].find('/') == std::string::npos;
    return Spawn(arguments, {}, outputPath, errorPath, bareName);
}

ZeChildProcessResult ZeChildProcess::Wait(int processId)
{
    ZeChildProcessResult result;
    if (processId <= 0)
        return result;
    result.started = true;
    int status = 0;
    while (waitpid(pid_t(processId), &status, 0) < 0)
        if (errno != EINTR)
            return result;
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

ZeChildProcessResult ZeChildProcess::Terminate(int processId)
{
    if (processId > 0)
        kill(pid_t(processId), SIGTERM);
    return Wait(processId);
}

int ZeChildProcess::RunCommandInterpreter(const std::string& command)
{
    const ZeChildProcessResult result = Wait(Spawn({"/bin/sh", "-c", command}, {}, {}, {}, false));
    return result.started && result.signal == 0 ? result.exitStatus : -1;
}

bool ZeChildProcess::RedirectStandardOutput(const std::string& path)
{
    static int s_original = -1;
    std::fflush(stdout);
    if (s_original < 0)
        s_original = dup(1);
    int target = -1;
    if (path.empty())
        target = dup(s_original);
    else
        target = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target < 0)
        return false;
    dup2(target, 1);
    close(target);
    return true;
}

ZeChildProcessResult ZeChildProcess::Run(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment, const std::string& outputPath,
                                         const std::string& errorPath)
{
    const int pid = Spawn(arguments, environment, outputPath, errorPath, false);
    if (pid < 0)
        return ZeChildProcessResult{};
    return Wait(pid);
}
