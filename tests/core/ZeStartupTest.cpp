// Tests of the program's start-up and shutdown through a probe program with its own module:
// exit statuses, reports, arguments, names and the resource file.
#include "platform/ZeChildProcess.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Holds what one run left behind. The texts are complete copies, so they stay valid when a later
// run writes to the same files.
struct ProbeRun
{
    ZeChildProcessResult result;
    std::string output;
    std::string errors;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty text, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test framework builds a new fixture for each test, so each test has a temporary folder of
// its own, while several runs within one test share it.
class ZeStartupTest : public testing::Test
{
protected:
    // Runs a program (the probe unless told otherwise) with the arguments after its path; its data
    // folders point into the test's temporary folder.
    ProbeRun Run(std::vector<std::string> arguments, const std::string& program = ZE_STARTUP_PROBE)
    {
        // The program's path must be the first argument. The list is taken by value, so the
        // caller's list stays as it was.
        arguments.insert(arguments.begin(), program);
        const std::string out = m_temp.Path() + "/stdout.txt";
        const std::string err = m_temp.Path() + "/stderr.txt";
        ProbeRun run;
        run.result = ZeChildProcess::Run(arguments, {"HOME=" + m_temp.Path(), "XDG_DATA_HOME"}, out, err);
        // Both files are read at once because the next run in the same test uses the same two
        // paths.
        run.output = ReadFile(out);
        run.errors = ReadFile(err);
        return run;
    }

    // A copy of the probe under another name in the temporary folder.
    std::string CopyProbe(const std::string& name)
    {
        const std::string path = m_temp.Path() + "/" + name;
        // Copying throws if the target exists, so a name can be used only once within a test.
        std::filesystem::copy_file(ZE_STARTUP_PROBE, path);
        return path;
    }

    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    ZeTestTempFolder m_temp;
};

const char* const kFatalThrown = "BOX An exception has occurred in the application, code e06d7363. Please make an "
                                 "screenshot and send it to support@korvantaproduction.com .\n";
} // namespace

TEST_F(ZeStartupTest, ExitStatusesAndReports)
{
    struct Case
    {
        const char* mode;
        // A normal end passes on the status the program chose, here 42 or 7, and every failed run
        // in the table ends with 255.
        int exitStatus;
        std::string errors; // every box, in order
        bool mainRan;       // Main printed its report
        bool moduleDeleted; // the shutdown steps ran
    };
    // Cases that expect this text twice demand two boxes in a row. A ZeException from Main changes
    // the status to 255 but shows no box, and a failing Initialize shows its own message once.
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
        // The remaining fields say something about the probe only if it was started at all.
        ASSERT_TRUE(run.result.started);
        // Even the crash mode must end through an exit status, not through a signal.
        EXPECT_EQ(run.result.signal, 0);
        EXPECT_EQ(run.result.exitStatus, c.exitStatus);
        EXPECT_EQ(run.errors, c.errors);
        // Comparing with the flag checks both directions: the line must be there if Main ran and
        // must be missing if it did not.
        EXPECT_EQ(Contains(run.output, "INITIALIZE-CALLS 2\n"), c.mainRan) << run.output;
        EXPECT_EQ(Contains(run.output, "MODULE-DELETED\n"), c.moduleDeleted) << run.output;
        if (c.moduleDeleted)
        {
            // These lines are printed after the module is gone, so they can be expected only where
            // the shutdown steps ran.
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
    // The four lines are searched as one piece, which proves their order, that "b c" is not split
    // and that the empty argument keeps its place. The last one is two characters in five UTF-8
    // bytes.
    EXPECT_TRUE(Contains(run.output, "ARG a\nARG b c\nARG \nARG \xC3\xBC\xE2\x82\xAC\n")) << run.output;
}

TEST_F(ZeStartupTest, WithoutArgumentsTheExecutablesPathIsTheOneArgument)
{
    // The probe is expected to report its resolved path, so links and relative parts are removed
    // from the expected one as well.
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
    // Only the last extension is dropped, so "My.Probe.bin" keeps its first dot.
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
    // A copy gives the test an executable whose folder it may write to, so the resource file can
    // be placed beside it.
    const std::string program = CopyProbe("editor");
    {
        // Without a resource file nothing is loaded.
        const ProbeRun run = Run({"resources"}, program);
        EXPECT_EQ(run.result.exitStatus, 7);
        EXPECT_FALSE(Contains(run.output, "LOAD")) << run.output;
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // probe starts. Its name is the whole executable name with the extension added.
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
        // The status is the one of an undisturbed run and no box appears, so the damage is passed
        // over in silence.
        EXPECT_EQ(run.result.exitStatus, 7);
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(Contains(run.output, "INITIALIZE-CALLS 2\n")) << run.output;
    }
}
