// Tests of the program's start-up and shutdown through a probe program with its own module:
// exit statuses, reports, arguments, names and the resource file.
#include "platform/ZeChildProcess.h"
#include "tests/support/ZeTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
struct ProbeRun
{
    ZeChildProcessResult result;
    std::string output;
    std::string errors;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Under AddressSanitizer the probe's faults go to the program's own handlers, as in a plain build:
// the sanitizer takes no fault signal and gives no thread an alternate stack of its own. The
// ASAN_OPTIONS entry for the probe's environment, or empty.
std::string SanitizerOptions()
{
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string entry = "ASAN_OPTIONS=";
    if (options != nullptr && *options != '\0')
        entry.append(options).append(":");
    return entry + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:use_sigaltstack=0";
#else
    return std::string();
#endif
}

class ZeStartupTest : public testing::Test
{
protected:
    // Runs a program (the probe unless told otherwise) with the arguments after its path; its data
    // folders point into the test's temporary folder.
    ProbeRun Run(std::vector<std::string> arguments, const std::string& program = ZE_STARTUP_PROBE)
    {
        arguments.insert(arguments.begin(), program);
        const std::string out = m_temp.Path() + "/stdout.txt";
        const std::string err = m_temp.Path() + "/stderr.txt";
        ProbeRun run;
        std::vector<std::string> environment = {"HOME=" + m_temp.Path(), "XDG_DATA_HOME"};
        if (const std::string options = SanitizerOptions(); !options.empty())
            environment.push_back(options);
        run.result = ZeChildProcess::Run(arguments, environment, out, err);
        run.output = ReadFile(out);
        run.errors = ReadFile(err);
        return run;
    }

    // A copy of the probe under another name in the temporary folder.
    std::string CopyProbe(const std::string& name)
    {
        const std::string path = m_temp.Path() + "/" + name;
        std::filesystem::copy_file(ZE_STARTUP_PROBE, path);
        return path;
    }

    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    ZeTestTempFolder m_temp;
};

// How a probe run under a deadline ended.
struct TimedRun
{
    bool ended = false; ///< false when it was still running at the deadline (and was then killed)
    int exitStatus = -1;
    int signal = 0;
    std::string errors;
};

// Runs the probe in a mode with its data folders in folder and the extra environment entries,
// standard error into a file; a run past the deadline is killed.
TimedRun RunWithDeadline(const std::string& mode, const std::string& folder, const std::vector<std::string>& extra,
                         std::chrono::milliseconds deadline)
{
    std::vector<std::string> entries = extra;
    entries.push_back("HOME=" + folder);
    const std::string options = SanitizerOptions();
    if (!options.empty())
        entries.push_back(options);
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 &&
            (options.empty() || std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0))
            entries.emplace_back(*e);
    std::vector<char*> environment;
    for (std::string& entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::string program = ZE_STARTUP_PROBE;
    std::string argument = mode;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    const std::string errorPath = folder + "/timed-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TimedRun run;
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() - start > deadline)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.errors = ReadFile(errorPath);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.ended = true;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.errors = ReadFile(errorPath);
    return run;
}

const char* const kFatalThrown = "BOX An exception has occurred in the application, code e06d7363. Please make an "
                                 "screenshot and send it to support@korvantaproduction.com .\n";
} // namespace

TEST_F(ZeStartupTest, ExitStatusesAndReports)
{
    struct Case
    {
        const char* mode;
        int exitStatus;
        std::string errors; // every box, in order
        bool mainRan;       // Main printed its report
        bool moduleDeleted; // the shutdown steps ran
    };
    const std::string fatalThrown = kFatalThrown;
    const std::string fatalCrash = "BOX An exception has occurred in the application, code c0000005. Please make an "
                                   "screenshot and send it to support@korvantaproduction.com .\n";
    const Case cases[] = {
        {"main-returns-42", 42, "", true, true},
        {"plain", 7, "", true, true},
        {"main-throws-zeexception", 255, "", true, true},
        {"main-throws-other", 255, fatalThrown + fatalThrown, true, true},
        {"initialize-throws", 255, "BOX Initialize failed.\n", false, true},
        {"constructor-throws", 255, fatalThrown + fatalThrown, false, false},
        {"main-crashes", 255, fatalCrash + fatalCrash, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const ProbeRun run = Run({c.mode});
        ASSERT_TRUE(run.result.started);
        EXPECT_EQ(run.result.signal, 0);
        EXPECT_EQ(run.result.exitStatus, c.exitStatus);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(Contains(run.output, "INITIALIZE-CALLS 2\n"), c.mainRan) << run.output;
        EXPECT_EQ(Contains(run.output, "MODULE-DELETED\n"), c.moduleDeleted) << run.output;
        if (c.moduleDeleted)
        {
            EXPECT_TRUE(Contains(run.output, "LIVE-AFTER 0\nMODULES-AFTER 0\n")) << run.output;
        }
    }
}

TEST_F(ZeStartupTest, MainRunsLiveWithTheFirstUniqueNumber)
{
    const ProbeRun run = Run({"plain"});
    EXPECT_TRUE(Contains(run.output, "UNIQUE 1\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "LIVE 1\n")) << run.output;
}

TEST_F(ZeStartupTest, ArgumentsAreStoredFromUtf8)
{
    const ProbeRun run = Run({"a", "b c", "", "\xC3\xBC\xE2\x82\xAC"});
    EXPECT_TRUE(Contains(run.output, "ARG a\nARG b c\nARG \nARG \xC3\xBC\xE2\x82\xAC\n")) << run.output;
}

TEST_F(ZeStartupTest, WithoutArgumentsTheExecutablesPathIsTheOneArgument)
{
    const std::string probe = std::filesystem::canonical(ZE_STARTUP_PROBE).string();
    const ProbeRun run = Run({});
    EXPECT_EQ(run.result.exitStatus, 7);
    EXPECT_TRUE(Contains(run.output, "ARG " + probe + "\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "EXE " + probe + "\n")) << run.output;
}

TEST_F(ZeStartupTest, ApplicationNameComesFromTheExecutablesFileName)
{
    struct Case
    {
        const char* fileName;
        const char* applicationName;
    };
    const Case cases[] = {
        {"probe", "probe"},
        {"My.Probe.bin", "My.Probe"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        const std::string program = CopyProbe(c.fileName);
        const ProbeRun run = Run({"plain"}, program);
        EXPECT_TRUE(Contains(run.output, std::string("APP ") + c.applicationName + "\n")) << run.output;
        EXPECT_TRUE(Contains(run.output, "EXE " + program + "\n")) << run.output;
    }
}

TEST_F(ZeStartupTest, ResourceFileBesideTheExecutableIsLoaded)
{
    const std::string program = CopyProbe("editor");
    {
        // Without a resource file nothing is loaded.
        const ProbeRun run = Run({"resources"}, program);
        EXPECT_EQ(run.result.exitStatus, 7);
        EXPECT_FALSE(Contains(run.output, "LOAD")) << run.output;
    }
    std::ofstream(program + ".zerf") << "resources";
    {
        const ProbeRun run = Run({"resources"}, program);
        EXPECT_EQ(run.result.exitStatus, 7);
        // Both Initialize calls look; the probe's library never reports content, so both load.
        EXPECT_TRUE(Contains(run.output, "LOAD " + program + ".zerf\n")) << run.output;
    }
    {
        // A damaged resource file never stops start-up.
        const ProbeRun run = Run({"resources-damaged"}, program);
        EXPECT_EQ(run.result.exitStatus, 7);
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(Contains(run.output, "INITIALIZE-CALLS 2\n")) << run.output;
    }
}

TEST_F(ZeStartupTest, ThreadsTheFrameworkStartsHaveTheirOwnStackForTheCrashHandler)
{
    const ProbeRun run = Run({"alternate-stacks"});
    EXPECT_EQ(run.result.exitStatus, 7);
    EXPECT_TRUE(Contains(run.output, "MAIN 1\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "ZETHREAD 1\n")) << run.output;
    // A thread started past the framework has none until it asks for one.
    EXPECT_TRUE(Contains(run.output, "PLAIN 0\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "PREPARED 1\n")) << run.output;
}

TEST_F(ZeStartupTest, CrashesEndWithTheReportWhateverTheCrashedThreadHeld)
{
    struct Case
    {
        const char* mode;
        const char* extra; // an environment entry, or null
        std::string errors;
    };
    const std::string before = "An exception has occurred in the application, code ";
    const std::string after = ". Please make an screenshot and send it to support@korvantaproduction.com .\n";
    const std::string crash = "BOX " + before + "c0000005" + after;
    const Case cases[] = {
        {"main-crashes", nullptr, crash + crash},
        {"crash-divides", nullptr, "BOX " + before + "c0000090" + after + "BOX " + before + "c0000090" + after},
        // The allocator's lock of the main arena held by the crashed thread.
        {"crash-inside-allocator", nullptr, crash + crash},
        // The support lock held, inside an allocation; the address was not changed.
        {"crash-holding-support-lock", nullptr, crash + crash},
        // The report names the address set last.
        {"crash-after-address-set", nullptr,
         "BOX " + before + "c0000005. Please make an screenshot and send it to help@example.org .\n" + "BOX " + before +
             "c0000005. Please make an screenshot and send it to help@example.org .\n"},
        // When the report process fails, the crashed one writes the report to standard error.
        {"main-crashes", "ZE_PROBE_BOX_CRASHES=1", before + "c0000005" + after},
        // A stack overflow on a thread the framework starts, which has its own stack for the
        // handler (without one the system ended the process with SIGSEGV and no report).
        {"crash-overflow-on-thread", nullptr, crash + crash},
        {"crash-overflow-on-pool-worker", nullptr, crash + crash},
        // Two threads crashing at once: the report process waits until the second is in the
        // handler too; the second waits for the first's report, and one report is shown (the
        // second took the system's default way out before, ending the process by SIGSEGV).
        {"crash-on-two-threads", "ZE_PROBE_REPORT_WAITS_FOR_SECOND_CRASH=1", crash + crash},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + (c.extra ? " " : "") + (c.extra ? c.extra : ""));
#if defined(__SANITIZE_ADDRESS__)
        // The case crashes inside the C library's allocator, which AddressSanitizer replaces by its
        // own (its statistics are not written through the crashing stream).
        if (std::strcmp(c.mode, "crash-inside-allocator") == 0)
            continue;
#endif
        std::vector<std::string> extra;
        if (c.extra)
            extra.emplace_back(c.extra);
        const TimedRun run = RunWithDeadline(c.mode, m_temp.Path(), extra, std::chrono::seconds(10));
        ASSERT_TRUE(run.ended) << "still running after 10 s; standard error: " << run.errors;
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitStatus, 255);
        EXPECT_EQ(run.errors, c.errors);
    }
}
