// ZePluginOfflineTools: what a plug-in editor's file tools and benchmark run offline: batch
// processing of audio files ("WAV", "WAV+"), the impulse-response generator ("IR") and the CPU
// benchmark of the settings window.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <cstdint>
#include <functional>

class ZeAudioPlugin;
class ZeControl;

/// The plug-in's offline tools. They run on the GUI thread (the benchmark's measurement on a thread
/// of its own) and hold the plug-in's processing and plug-in locks while they process, so the host's
/// processing of the plug-in waits.
class ZePluginOfflineTools
{
public:
    /// The outcome of a benchmark run: the processing time of 30 s of audio in seconds (-1 until a
    /// run succeeded), its progress 0..1, and the failure's message.
    struct Benchmark
    {
        std::atomic<double> seconds{-1.0};
        std::atomic<double> progress{0.0};
        ZeString failure;
    };

    /// Runs every file through the plug-in at the file's rate and channel count and, with write,
    /// writes it back as WAVE, aligned for the plug-in's latency (a file of another format gets a
    /// 32-bit float WAVE file of the same base name beside it). With analyse, plug-ins that ask for
    /// an analysis pass first hear each file's region from start to start + maximum length (seconds;
    /// 3600 means the whole file) in a loop. Answers "{0} files have been processed
    /// successfully.\n{1}" with every failed file's path and message, then a line for each file
    /// listed again or written under another name, or the bypass text. No output replaces a file that
    /// was there before the run, other than a WAVE input itself.
    static ZeString ProcessAudioFiles(ZeAudioPlugin& plugin, const ZeArray<ZeString>& files, bool write, bool analyse,
                                      double start = 0.0, double maximumLength = 3600.0);
    /// How many different files the list names (a file listed twice, under any spelling of its
    /// path, counts once): the count that ProcessAudioFiles reports when every file went through.
    static int32_t CountDistinctFiles(const ZeArray<ZeString>& files);
    /// The "WAV+" question before an analysis run: the window "WAVAnalysisSettings" ("Analysis
    /// settings") with the knobs "Start" and "Max length" (0 to 3600 seconds; "Off" at 3600), run
    /// modally over the editor; start and maximumLength take what it shows when it closes.
    static void AskAnalysisSettings(ZeAudioPlugin& plugin, double& start, double& maximumLength);
    /// Tests and tools take the modal run of the analysis settings window here (null: it runs).
    static std::function<void(ZeControl& window)> s_analysisWindowShown;

    /// Plays an audio file through the plug-in while its editor keeps up (the test loop of the
    /// documentation and screenshot runs): the editor is brought up to date (the plug-in's
    /// ProcessUpdate, the editor's pending messages, a paint), the plug-in set up, and the file
    /// processed in place in blocks of 1024, every channel slot of every bus fed by the file's channel
    /// of the slot's index modulo the file's channel count (a mono file feeds them all); the editor
    /// is brought up to date again once more than 48000 samples have passed since the last time, and
    /// after the last block. Takes no lock and leaves the plug-in's rate as it is: meant for the
    /// developer runs, while the host does not process. Throws what loading the file throws.
    static void PlayFileThroughPlugin(ZeAudioPlugin& plugin, const ZeString& path);
    /// "loop.wav" of the render-test folder.
    static ZeString GetTestLoopPath();
    /// PlayFileThroughPlugin with the test loop.
    static void PlayTestLoop(ZeAudioPlugin& plugin);

    /// The plug-in's response to a unit impulse on every channel at its current settings, cut where
    /// it falls silent, written to path (mono when both channels agree; 24-bit when its peak lies
    /// within -40..0 dBFS, else 32-bit float). Throws the bypass text, "The impulse response does
    /// nothing." or the file layer's error.
    static void GenerateImpulseResponse(ZeAudioPlugin& plugin, const ZeString& path);

    /// The measurement of the CPU benchmark: 30 s of noise (or a held note for an instrument) in
    /// blocks of 256 at the plug-in's rate, timed; the plug-in's processing format is restored.
    static void BenchmarkWorker(ZeAudioPlugin& plugin, Benchmark& result);
    /// The result box's text for a processing time of seconds.
    static ZeString FormatBenchmarkResult(double seconds);
    /// The "CPU benchmark" button: the measurement on its own thread behind a processing dialog,
    /// then "Benchmark results"; a failed measurement shows its error instead.
    static void RunBenchmark(ZeAudioPlugin& plugin);

    /// The compact editor's caption tool 0 "WAV", 1 "WAV+" or 2 "IR" (the developer tools' editor kit
    /// runs it): asks for its files over the editor, then runs the same actions as the toolbar's file
    /// buttons (the editor's OnProcessAudioFiles, OnAnalyseAndProcessAudioFiles and
    /// OnGenerateImpulseResponse); a cancelled question runs nothing.
    static void RunRenderTool(ZeAudioPlugin& plugin, int32_t tool);
};
