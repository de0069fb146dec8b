// End-to-end tests of the tools driver's commands that need no display, run as a user runs them:
// "render-tests" over a folder without tests, "batch" over a WAVE and a FLAC file of one base
// name, and "edit --list-devices".
#include "audio/buffer/ZeSampleBuffer.h"
#include "core/text/ZeString.h"
#include "tests/support/ZeE2ESupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
/// What the tools program printed on standard output, and its exit status.
struct ToolRun
{
    std::string output;
    int status = -1;
};

/// Runs the tools program with the words in the home folder (its working folder as well).
ToolRun RunTool(const ZeE2EHome& home, std::vector<std::string> words)
{
    words.insert(words.begin(), ZE_TOOLS_PROGRAM);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    ToolRun run;
    if (pipe(pipeEnds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(home.Path().c_str()) != 0)
            _exit(126);
        execv(ZE_TOOLS_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

/// The length in frames of a WAVE file.
int32_t WaveLength(const std::string& path)
{
    ZeSampleBuffer buffer;
    buffer.LoadWAVE(ZeString::FromUTF8(path));
    return buffer.GetLength();
}
} // namespace

// A folder without a plug-in's sub-folder says what is missing and how to make it, instead of
// ending with 1 and nothing printed; with a settings file in a plug-in's folder the run passes.
TEST(ZeOfflineCommandsE2E, RenderTestsOverAFolderWithoutTestsSaysHowToMakeThem)
{
    ZeE2EHome home;
    const std::string folder = home.Path() + "/tests";
    std::filesystem::create_directories(folder + "/NoSuchPlugin");
    const ToolRun empty = RunTool(home, {"render-tests", "--folder", folder});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.output.rfind("No render tests in \"" + folder + "\": it needs a sub-folder per plug-in", 0), 0u)
        << empty.output;
    EXPECT_NE(empty.output.find("(GainTest, "), std::string::npos) << empty.output;
    EXPECT_NE(empty.output.find("edit --plugin <name> --save \"" + folder + "/<name>/<test>.zesettings\""),
              std::string::npos)
        << empty.output;

    std::filesystem::create_directories(folder + "/GainMPTest");
    std::filesystem::copy_file(ZE_TEST_DATA_DIR "/tools/MatchGainMPTest.zesettings",
                               folder + "/GainMPTest/first.zesettings");
    const ToolRun made = RunTool(home, {"render-tests", "--folder", folder});
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output, "GainMPTest: OK\n");
    EXPECT_TRUE(std::filesystem::exists(folder + "/GainMPTest/first.zesettings.wav"));
}

// tone.flac's output would be tone.wav, an input of the same run: it goes to tone.flac.wav, the
// summary says so, and tone.wav keeps its own two seconds.
TEST(ZeOfflineCommandsE2E, BatchKeepsAWaveInputThatAnotherInputsOutputWouldOverwrite)
{
    ZeE2EHome home;
    const std::string wave = home.Path() + "/tone.wav";
    const std::string flac = home.Path() + "/tone.flac";
    ZeSampleBuffer buffer;
    buffer.SetFormat(2, 48000.0, 96000, true);
    buffer.SetBits(16);
    for (int32_t i = 0; i < buffer.GetLength(); ++i)
        buffer.GetChannel(0)[i] = buffer.GetChannel(1)[i] = static_cast<float>((i % 96) / 200.0);
    buffer.SaveWAVE(ZeString::FromUTF8(wave), ZeString());
    buffer.SetLength(48000, false, false);
    buffer.SaveFLAC(ZeString::FromUTF8(flac));
    const ToolRun run = RunTool(home, {"batch", "--plugin", "GainTest", "--file", "tone.wav", "--file", "tone.flac"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "2 files have been processed successfully.\n"
                          "tone.flac: written to tone.flac.wav, since tone.wav is another file of this run.\n\n");
    EXPECT_EQ(WaveLength(wave), 96000);
    EXPECT_EQ(WaveLength(home.Path() + "/tone.flac.wav"), 48000);
}

// The names "--device" takes; without a JACK server only ALSA's.
TEST(ZeOfflineCommandsE2E, EditListsTheSoundDevices)
{
    ZeE2EHome home;
    setenv("JACK_DEFAULT_SERVER", "ze_test_no_such_server", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    const ToolRun run = RunTool(home, {"edit", "--list-devices"});
    unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(("\n" + run.output).find("\nnull\n"), std::string::npos) << run.output;
    EXPECT_EQ(("\n" + run.output).find("\njack\n"), std::string::npos) << run.output;
}
