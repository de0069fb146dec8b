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

/// A 2 s 16-bit stereo WAVE file and a 1 s FLAC file of the same ramp at 48 kHz.
void WriteTwoSecondWaveAndOneSecondFLAC(const std::string& wave, const std::string& flac)
{
    ZeSampleBuffer buffer;
    buffer.SetFormat(2, 48000.0, 96000, true);
    buffer.SetBits(16);
    for (int32_t i = 0; i < buffer.GetLength(); ++i)
        buffer.GetChannel(0)[i] = buffer.GetChannel(1)[i] = static_cast<float>((i % 96) / 200.0);
    buffer.SaveWAVE(ZeString::FromUTF8(wave), ZeString());
    buffer.SetLength(48000, false, false);
    buffer.SaveFLAC(ZeString::FromUTF8(flac));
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
    WriteTwoSecondWaveAndOneSecondFLAC(wave, flac);
    const ToolRun run = RunTool(home, {"batch", "--plugin", "GainTest", "--file", "tone.wav", "--file", "tone.flac"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "2 files have been processed successfully.\n"
                          "tone.flac: written to tone.flac.wav, since tone.wav is another file of this run.\n\n");
    EXPECT_EQ(WaveLength(wave), 96000);
    EXPECT_EQ(WaveLength(home.Path() + "/tone.flac.wav"), 48000);
}

// take.wav (2 s, 16-bit) lies beside take.flac (1 s) but is not part of the run: take.flac's
// output goes to take.flac.wav and the summary says why; take.wav keeps every byte. A second run
// keeps the first run's output as well.
TEST(ZeOfflineCommandsE2E, BatchNeverReplacesAFileThatIsNotPartOfTheRun)
{
    ZeE2EHome home;
    const std::string wave = home.Path() + "/take.wav";
    const std::string flac = home.Path() + "/take.flac";
    WriteTwoSecondWaveAndOneSecondFLAC(wave, flac);
    const std::string waveBytes = ZeTestReadFile(wave);

    const ToolRun first = RunTool(home, {"batch", "--plugin", "GainTest", "--file", "take.flac"});
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "1 files have been processed successfully.\n"
                            "take.flac: written to take.flac.wav, since take.wav already exists.\n\n");
    EXPECT_EQ(ZeTestReadFile(wave), waveBytes) << "take.wav was changed";
    ZeSampleBuffer output;
    output.LoadWAVE(ZeString::FromUTF8(home.Path() + "/take.flac.wav"));
    EXPECT_EQ(output.GetLength(), 48000);
    EXPECT_EQ(output.GetBits(), 32);

    const std::string firstOutput = ZeTestReadFile(home.Path() + "/take.flac.wav");
    const ToolRun second = RunTool(home, {"batch", "--plugin", "GainTest", "--file", "take.flac"});
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, "1 files have been processed successfully.\n"
                             "take.flac: written to take.flac (2).wav, since take.wav already exists.\n\n");
    EXPECT_EQ(ZeTestReadFile(wave), waveBytes);
    EXPECT_EQ(ZeTestReadFile(home.Path() + "/take.flac.wav"), firstOutput);
    EXPECT_EQ(WaveLength(home.Path() + "/take.flac (2).wav"), 48000);
}

// A file listed twice, under two spellings of its path, goes through once; every file was
// processed, so the run ends with 0. A missing file among them still ends with 1.
TEST(ZeOfflineCommandsE2E, BatchWithAFileListedTwiceProcessesItOnceAndEndsWithZero)
{
    ZeE2EHome home;
    const std::string wave = home.Path() + "/tone.wav";
    ZeSampleBuffer buffer;
    buffer.SetFormat(1, 48000.0, 4800, true);
    buffer.SetBits(24);
    buffer.SaveWAVE(ZeString::FromUTF8(wave), ZeString());
    const ToolRun twice =
        RunTool(home, {"batch", "--plugin", "GainTest", "--file", "tone.wav", "--file", "./tone.wav"});
    EXPECT_EQ(twice.status, 0) << twice.output;
    EXPECT_EQ(twice.output, "1 files have been processed successfully.\n"
                            "./tone.wav: The file is listed more than once; it was processed once.\n\n");
    EXPECT_EQ(WaveLength(wave), 4800);

    const ToolRun missing = RunTool(
        home, {"batch", "--plugin", "GainTest", "--file", "tone.wav", "--file", "tone.wav", "--file", "no.wav"});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_EQ(missing.output.rfind("1 files have been processed successfully.\nno.wav: ", 0), 0u) << missing.output;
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
