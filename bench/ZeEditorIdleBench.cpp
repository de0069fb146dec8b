// The plug-in editor left alone: the CPU time that a child process running "edit --plugin <name>"
// (the developer tools' driver with the plug-in test family, software drawing, on a 1280x1024
// display) spends over 10 s once its window has settled, with the standard meters and two
// modulators, fed a steady sine or silence from a file. Reported as percent of one core, split
// into the GUI thread (painting, the meters' and modulators' frames) and the other threads (the
// player's blocks, SDL's and the X connection's threads). Needs an X display; Xvfb is started when
// none is set. Not a test: nothing here fails on a figure.
#include "tests/support/ZeE2EDisplay.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
ZeE2EDisplay& Display()
{
    static ZeE2EDisplay s_server("1280x1024x24");
    return s_server;
}

/// A 16-bit stereo WAVE file of two seconds at 48 kHz: a 440 Hz sine at -12 dBFS, or silence.
void WriteSignal(const std::string& path, bool silent)
{
    constexpr int32_t kRate = 48000;
    constexpr int32_t kFrames = 2 * kRate;
    std::vector<int16_t> samples(2 * kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
    {
        const double v = silent ? 0.0 : 0.25 * std::sin(2.0 * M_PI * 440.0 * i / kRate);
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    u32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1);
    u16(out, 2);
    u32(out, kRate);
    u32(out, kRate * 4);
    u16(out, 4);
    u16(out, 16);
    out.write("data", 4);
    u32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

/// User plus system clock ticks of the process's threads: the main (GUI) thread's and the rest's.
struct Ticks
{
    long long gui = 0;
    long long others = 0;
};

Ticks ReadTicks(pid_t pid)
{
    Ticks ticks;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return ticks;
    while (const dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(folder + "/" + entry->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        // The fields after the command name in parentheses: state is field 3, utime 14, stime 15.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < line.size())
        {
            const size_t end = line.find(' ', at);
            fields.push_back(line.substr(at, end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        if (fields.size() < 13)
            continue;
        const long long used = std::stoll(fields[11]) + std::stoll(fields[12]);
        (std::to_string(pid) == entry->d_name ? ticks.gui : ticks.others) += used;
    }
    closedir(dir);
    return ticks;
}

/// The idle editor of the plug-in: arg 0 picks the plug-in, arg 1 the input (0 sine, 1 silence),
/// arg 2 the meters and modulators (1) or neither (0).
void ZeEditorIdleCpu(benchmark::State& state)
{
    static const char* const kPlugins[] = {"GainTest", "SineTest", "CopyTest"};
    if (!Display().ready)
    {
        state.SkipWithError("no X display");
        return;
    }
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("ze-idle-bench-" + std::to_string(getpid()));
    const std::filesystem::path dataRoot = home / ".local/share/KorvantaProduction";
    std::filesystem::create_directories(dataRoot);
    std::ofstream(dataRoot / "GPU.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU Enable=\"0\"/>\n";
    const bool silent = state.range(1) == 1;
    const std::string input = (home / (silent ? "silence.wav" : "sine.wav")).string();
    WriteSignal(input, silent);

    std::vector<std::string> words{ZE_EDIT_PROBE, "edit",    "--plugin", kPlugins[state.range(0)],
                                   "--no-sound",  "--input", input};
    if (state.range(2) == 1)
        words.insert(words.end(), {"--meters", "standard", "--modulators", "2"});
    double percent = 0.0;
    double guiPercent = 0.0;
    for (auto _ : state)
    {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
        {
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            execv(ZE_EDIT_PROBE, argv.data());
            _exit(127);
        }
        // Start, first paint and the meters' fall from their start have passed after 4 s.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const Ticks before = ReadTicks(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const Ticks after = ReadTicks(pid);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int status = 0;
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        else
        {
            state.SkipWithError("the editor ended before the measurement did");
            break;
        }
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        guiPercent = 100.0 * static_cast<double>(after.gui - before.gui) / tick / seconds;
        percent = guiPercent + 100.0 * static_cast<double>(after.others - before.others) / tick / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["core_percent"] = percent;
    state.counters["gui_thread_percent"] = guiPercent;
    state.counters["other_threads_percent"] = percent - guiPercent;
    std::filesystem::remove_all(home);
}
BENCHMARK(ZeEditorIdleCpu)
    ->ArgNames({"plugin", "silent", "meters"})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace
