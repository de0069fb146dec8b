// ZeParameterMatcher: the search for multiparameter settings with which a plug-in turns a dry
// signal into a given ideal one (one worker thread per instance), its settings and result records.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeFFT;
class ZeMultiParameter;
class ZePluginFactoryRegistry;
class ZeSlidingMaximum;
struct ZeStoreContext;
class ZeThread;

/// The matcher's settings, stored under the keys of the machine-learning settings window.
struct ZeMatcherSettings
{
    enum LevelCompensation : int32_t
    {
        kNoCompensation = 0,
        kPeakLevel = 1,
        kAverageLevel = 2,
        kPoweredPeakLevel = 3,
    };
    enum ComparisonMode : int32_t
    {
        kPeakLevelDifference = 0,
        kPeakLevelLogDifference = 1,
        kSpectrumDifference = 2,
        kCorrelation = 3,
    };

    ZeMatcherSettings();
    /// The default number of parallel instances: the cores the process may run on less one, at least 1.
    static int32_t DefaultThreadCount() noexcept;
    /// The most parallel instances a user may choose: every core the process may run on, at least 1.
    static int32_t MostThreads() noexcept;
    /// "PathDry" … "FFTSize" saved into or loaded from the context's element (numbers clamped into
    /// the window's ranges, the two choices by name).
    void Store(ZeStoreContext& context);

    /// The dry file (empty: a unit impulse) and the ideal file.
    ZeString pathDry;
    ZeString pathIdeal;
    /// Parallel instances: DefaultThreadCount() unless set (1 to MostThreads()).
    int32_t threads = 1;
    int32_t attemptsToConvergence = 10000;
    double removeBeginning = 0.0;
    double maxLength = 60.0;
    double ignoreBeginning = 1.0;
    double maximize = 0.0;
    int32_t levelCompensation = kPoweredPeakLevel;
    int32_t comparisonMode = kPeakLevelDifference;
    bool logScaleSpectrum = true;
    bool logDifference = false;
    double norm = 2.0;
    double threshold = -80.0;
    double power = 1.0;
    double averageVsMaximum = 0.0;
    double fftNormalizeMin = -100.0;
    double fftSmoothing = 0.1;
    double fftMinFrequency = 20.0;
    int32_t fftSize = 12;
    /// The first instance's random state at Start (0: one draw of the shared generator). Instance k
    /// starts from a state derived from it, so a seeded run gives the same results however the
    /// threads are scheduled.
    uint64_t seed = 0;

    /// The names of the two choices, in enumerator order.
    static const char* const kLevelCompensationNames[4];
    static const char* const kComparisonModeNames[4];
};

/// The spectrum analysis of the "Spectrum difference" comparison: Hann-windowed frames of the FFT
/// size (2 to the power "FFTSize"), overlapping by half, of the output and of the ideal signal; each
/// frame's magnitudes normalised to their peak (not below "FFTNormalizeMin"), optionally on the
/// log scale above the threshold, optionally mapped onto a logarithmic axis from 20 Hz to 20 kHz
/// (the band map), smoothed by a Gaussian of "FFTSmoothing" x the FFT size bins, and compared bin
/// by bin with the norm from the limit bin (the bin of "FFTMinFrequency") up. The settings are
/// borrowed; the matcher's thread owns the analysis.
class ZeMatcherSpectrumAnalysis
{
public:
    /// What a comparison adds up: the normed differences, their count and the largest difference.
    struct Result
    {
        double total = 0.0;
        double count = 0.0;
        double peak = 0.0;
    };

    ZeMatcherSpectrumAnalysis(const ZeMatcherSettings& settings, double sampleRate);
    virtual ~ZeMatcherSpectrumAnalysis();
    ZeMatcherSpectrumAnalysis(const ZeMatcherSpectrumAnalysis&) = delete;
    ZeMatcherSpectrumAnalysis& operator=(const ZeMatcherSpectrumAnalysis&) = delete;

    /// Nothing below a sample rate of 1. Otherwise prepares the FFT, the band map for the FFT
    /// size, half of it, the rate and 20 Hz to 20 kHz, a workspace of the FFT size x kOverlap, the
    /// limit bin min(size / 2 - 1, round(size x "FFTMinFrequency" / rate)) (at least 0) and the
    /// smoothing kernel; the frame count starts again at 0.
    virtual void Setup();
    /// Compares m samples from `from` of every channel both buffers have; an empty result before a
    /// set-up. theta is the threshold as a level.
    Result Compare(const ZeSampleBuffer& output, const ZeSampleBuffer& ideal, int32_t from, int32_t m, double theta);
    /// Whether the analysis was set up for these settings and this rate.
    bool IsSetUpFor(double sampleRate) const noexcept;

    bool IsReady() const noexcept { return m_ready; }
    int32_t GetFFTSize() const noexcept { return m_size; }
    int32_t GetLimitBin() const noexcept { return m_limitBin; }
    int32_t GetWorkspaceLength() const noexcept { return static_cast<int32_t>(m_workspace.size()); }
    /// Frames compared since the set-up (each a frame of both signals).
    int64_t GetFrameCount() const noexcept { return m_frames; }

    /// Frames overlap by half.
    static constexpr int32_t kOverlap = 2;

private:
    void Magnitudes(const float* x, int32_t n, std::vector<double>& magnitudes);
    void Shape(std::vector<double>& m, double theta);

    const ZeMatcherSettings& m_settings;
    double m_sampleRate = 0.0;
    std::unique_ptr<ZeFFT> m_fft;
    int32_t m_size = 0;
    int32_t m_half = 0;
    int32_t m_limitBin = 0;
    int64_t m_frames = 0;
    bool m_ready = false;
    /// The settings the analysis was made for.
    int32_t m_setupFFTSize = -1;
    double m_setupSmoothing = -1.0;
    double m_setupMinFrequency = -1.0;
    std::vector<float> m_workspace;
    /// The band map: display bin k reads bins m_mapIndex[k] and the next, weighted by m_mapWeight[k].
    std::vector<int32_t> m_mapIndex;
    std::vector<double> m_mapWeight;
    std::vector<double> m_kernel;
    std::vector<double> m_a;
    std::vector<double> m_b;
    std::vector<double> m_scratch;
};

/// One instance's best result. Written by the instance's thread and read by the GUI thread, both
/// under its lock.
class ZeMachineLearningResult
{
public:
    explicit ZeMachineLearningResult(int32_t valueCount);

    ZeCriticalSectionLock lock;
    /// The best values of the learn list, one per entry.
    std::vector<double> values;
    double bestDifference = 1.7e308;
    ZeString text;
    int32_t iterations = 0;
};

/// The log that every instance of one search writes to, under its lock: the text, and the changed
/// hook (the settings window's log view and file), called by the writing thread under the lock.
class ZeMatcherLog
{
public:
    ZeCriticalSectionLock lock;
    ZeString text;
    std::function<void(const ZeString& lines)> changed;
};

/// The parameter matcher of one plug-in instance. The first matcher (instance number 1) drives the
/// user's plug-in and owns the clones that it makes for the other threads, each driven by a
/// matcher of its own. Start, Stop, GatherResults and RestoreBest run on the GUI thread; Mutate,
/// Evaluate and Accept on the instance's worker thread while it holds the plug-in's processing
/// lock (or on the caller's thread through Step). The plug-in and the factory are borrowed and
/// must outlive the matcher; the destructor stops and joins every worker first.
class ZeParameterMatcher : public ZeEventReceiver
{
public:
    explicit ZeParameterMatcher(ZeAudioPlugin& plugin);
    ~ZeParameterMatcher() override;
    ZeParameterMatcher(const ZeParameterMatcher&) = delete;
    ZeParameterMatcher& operator=(const ZeParameterMatcher&) = delete;

    /// Where the clones come from (the plug-in's creation name looked up); without one, more than
    /// one thread throws "No plugin factory to create other instances.".
    void SetFactory(const ZePluginFactoryRegistry* factory) noexcept { m_factory = factory; }

    /// Prepares the signals, makes the other instances and starts every worker. Throws the sample
    /// buffer's error for a file that cannot be read (nothing is started then).
    void Start();
    /// Prepares the signals and the records as Start does, without clones and without a thread (for
    /// Step on the caller's thread).
    void Prepare();
    /// Stops and deletes the clones' matchers and the clones, then stops this worker and waits for it.
    void Stop();
    bool IsRunning() const noexcept;
    /// One iteration on the calling thread: mutate, evaluate, accept (under the plug-in lock and then the process
    /// lock).
    void Step();

    void Mutate();
    /// The score of the current settings (smaller is better) and its description.
    double Evaluate(ZeString& description);
    /// Records a new best; false when the score is not below the best so far.
    bool Accept(double score, const ZeString& description);

    /// Every learned multiparameter set to the best values of result record index.
    void RestoreBest(int32_t index);
    /// Copies each clone matcher's own record into this matcher's list.
    void GatherResults();
    /// Rebuilds the learn list and clears the search state.
    void CollectParameters();
    /// Every learned multiparameter gets a uniform random value.
    void RandomizeAll();

    int32_t GetResultCount() const noexcept { return static_cast<int32_t>(m_results.size()); }
    ZeMachineLearningResult& GetResult(int32_t index) { return *m_results[static_cast<size_t>(index)]; }
    int32_t GetInstanceNumber() const noexcept { return m_instance; }
    /// The scores taken since the last CollectParameters; any thread (the search counts on its own).
    int32_t GetEvaluationCount() const noexcept { return m_evaluations.load(std::memory_order_relaxed); }
    ZeAudioPlugin& GetPlugin() noexcept { return m_plugin; }
    /// The clones' matchers, in instance order (valid until Stop).
    std::vector<ZeParameterMatcher*> GetCloneMatchers() const;
    const std::vector<ZeMultiParameter*>& GetLearnList() const noexcept { return m_learn; }
    /// The shared log (made by the first matcher; the settings window hooks into it).
    const std::shared_ptr<ZeMatcherLog>& GetLog() const noexcept { return m_log; }
    /// The prepared signals (after Start or Prepare).
    const ZeSampleBuffer& GetDry() const noexcept { return m_dry; }
    const ZeSampleBuffer& GetIdeal() const noexcept { return m_ideal; }
    const ZeSampleBuffer& GetOutput() const noexcept { return m_output; }
    /// The folder of the "ML_nn_*.wav" files and "ML log.txt": the framework's temporary folder,
    /// unless a test or the driver points it elsewhere.
    static ZeString GetOutputFolder();
    static void SetOutputFolder(const ZeString& folder);

    /// Posted (at most one pending) after every iteration when it has handlers; GUI thread.
    ZeEvent<ZeParameterMatcher*> ProgressEvent;

    ZeMatcherSettings settings;

private:
    struct Clone;

    uint32_t NextDraw() noexcept;
    double UniformDraw() noexcept;
    bool IsLearned(const ZeMultiParameter& multi) const noexcept;
    static bool IsSwitch(const ZeMultiParameter& multi) noexcept;
    void SetLearnedValue(ZeMultiParameter& multi, double value);
    void PrepareSignals();
    void ProcessDry();
    void WriteResultFiles();
    void WriteLog(double score, const ZeString& description);
    int32_t RunLoop();

    ZeAudioPlugin& m_plugin;
    const ZePluginFactoryRegistry* m_factory = nullptr;
    std::vector<ZeMultiParameter*> m_learn;
    std::unique_ptr<ZeThread> m_thread;
    std::vector<std::unique_ptr<Clone>> m_clones;
    std::vector<std::unique_ptr<ZeMachineLearningResult>> m_results;
    std::shared_ptr<ZeMatcherLog> m_log;
    int32_t m_instance = 1;
    uint64_t m_random = 0;
    // The search state.
    int32_t m_chosen = -1;
    double m_step = 0.0;
    bool m_shrinking = false;
    bool m_success = false;
    /// Written only by the thread that runs the search, read by the window's progress as well.
    std::atomic<int32_t> m_evaluations{0};
    std::atomic<bool> m_progressPending{false};
    ZeSampleBuffer m_dry;
    ZeSampleBuffer m_ideal;
    ZeSampleBuffer m_output;
    int32_t m_maximizeWindow = 0;
    /// The running-maximum filter of the "Maximize" window, run over the ideal and output signals.
    std::unique_ptr<ZeSlidingMaximum> m_runningMaximum;
    std::vector<float> m_scratchOut;
    std::vector<float> m_work;
    std::unique_ptr<ZeMatcherSpectrumAnalysis> m_spectrum;
};
