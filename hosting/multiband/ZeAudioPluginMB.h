// ZeAudioPluginMB: the base of multiband effects: a selectable crossover splits the input into up
// to six bands, each band runs its own plug-in with a gain, a panorama, a mute and a bypass, the
// bands are aligned and summed, and an optional master plug-in runs on the sum.
#pragma once

#include "dsp/delays/ZeSampleDelay.h"
#include "dsp/filters/ZeCrossoverFilter.h"
#include "dsp/spectral/ZeFFTFilter.h"
#include "dsp/spectral/ZeSpectralBandSplitter.h"
#include "hosting/multiband/ZeBandMeterFeed.h"
#include "hosting/multiband/ZeDelayLineSets.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "hosting/multiband/ZeStereoBandSplit.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeSpectrumAnalyzer;

/// A band limit: the base-10 logarithm of a frequency from 20 Hz to 20 kHz (initially 440 Hz).
/// Crossovers that do not split by frequency read it as a position (value - log10 20) / 3 and show
/// it through a display mode of their own.
class ZeLogFrequencyParameter : public ZeDoubleParameter
{
public:
    enum class Display
    {
        Frequency,
        Decibel,
        Percent,
        Panning,
    };
    ZeLogFrequencyParameter();
    ZeString GetValueText() override;
    /// A frequency text ("1.5 kHz", "200"): log10 of a positive frequency as a position; 0 else.
    double NormalizedFromText(const ZeString& text) override;
    /// Under the parameter's own lock ("Could not acquire lock." when it cannot be taken).
    void SetDisplay(Display display);
    /// SetDisplay that only tries the lock: false, with nothing changed, while another thread holds it.
    bool TrySetDisplay(Display display) noexcept;
    Display GetDisplay() const noexcept { return m_display; }
    ZeLock& GetDisplayLock() noexcept { return m_lock; }
    double GetPosition() const noexcept;

private:
    ZeCriticalSectionLock m_lock;
    Display m_display = Display::Frequency;
};

/// The multiband base. A concrete effect derives from it and, in its constructor, hands it one band
/// plug-in per possible band (AddBandPlugin, all of one kind, at most six) and optionally a master
/// (SetMaster); it may change the configuration before the plug-in is initialised. Everything else
/// (parameters, crossover, latency compensation, processing, state) is done here.
/// Owns its band and master plug-ins. Threads: band operations and stores on the GUI thread under
/// both set-up locks; ProcessBasicPlugin on the audio thread, which rebuilds a crossover whose
/// design changed at the start of its next block. Lock failures raise "Could not acquire lock.".
class ZeAudioPluginMB : public ZeAudioPlugin
{
    friend class ZeAudioPluginMBEditor;
    friend class ZeMultibandMeterSet;

public:
    static constexpr int32_t kMaxBands = 6;
    enum CrossoverType : int32_t
    {
        Analog = 0,
        AnalogLP = 1,
        LinearPhase = 2,
        Hybrid = 3,
        Level = 4,
        Panorama = 5,
        MidSide = 6,
        Parallel = 7,
        Spectrum = 8,
        TonalTransient = 9,
        Serial = 10,
    };

    ZeAudioPluginMB();
    ~ZeAudioPluginMB() override;

    /// Takes a band plug-in (owned from now on); before the plug-in is initialised.
    void AddBandPlugin(ZeAudioPlugin* plugin);
    /// Takes the master plug-in (owned from now on); before the plug-in is initialised.
    void SetMaster(ZeAudioPlugin* plugin);

    // ---- configuration (the concrete class's constructor) ----
    int32_t DefaultBandCount = 3;
    bool FixedBands = false;
    /// Each band shows an input and an output peak meter instead of the input's alone.
    bool BandMetersInputOutput = false;
    /// Each band's meters would show its gain change and level detector; until the band plug-ins
    /// report those, the band keeps the input peak meter (the help text says so already).
    bool BandMetersGainReduction = false;
    bool HasDryWet = true;
    bool HasDryWet2 = false;
    bool HasInputGain = true;
    bool HasOutputGain = true;
    bool HasTempGain = false;
    /// The store defaults of MBDryWetAffectsInputGain and MBDryWetAffectsOutputGain.
    bool StoreDefaultMBDryWetInputGain = false;
    bool StoreDefaultMBDryWetOutputGain = false;
    bool LatencyCompensation = false;
    bool UpdateAllBandPlugins = false;
    bool MasterCanBeDisabled = true;
    /// The band graph lies in the collapsible panel "Crossover" (its state kept as
    /// "CollapsedBandEditor").
    bool CollapsibleBandEditor = true;
    /// The editor's rows lie in a line layout, the parameter container as the last row; without it
    /// the parameter container is the overlay control under the band graph's row.
    bool LineLayoutEditor = false;
    float OutputScale = 1.0f;
    int32_t OutputGainOrder = 0;
    double TempGainCompensation = 1.0;
    ZeString MasterPrefix;

    // ---- behaviour switches (stored) ----
    bool DryWetAffectsInputGain = true;
    bool DryWetAffectsInputPan = true;
    bool MBDryWetAffectsInputGain = false;
    bool MBDryWetAffectsOutputGain = true;
    bool FilterSideChain = true;
    bool MasterEnabled = true;
    bool Link = false;
    bool DryWet0 = false;
    bool DryWet100 = false;
    bool DryWet20 = false;
    bool DryWet2100 = false;
    bool CollapsedBandEditor = false;
    bool CollapsedMultiBandMeters = true;

    // ---- bands ----
    int32_t MaxBands = 0;
    int32_t BandCount = 1;
    int32_t SelectedBand = 0;
    int32_t ExpandedBand = -1;
    bool SideChainUsed = false;
    std::vector<std::unique_ptr<ZeLogFrequencyParameter>> BandLimits;
    std::vector<std::unique_ptr<ZeDecibelParameter>> BandGains;
    std::vector<std::unique_ptr<ZeDoubleParameter>> BandPanoramas;
    std::vector<std::unique_ptr<ZeSwitchParameter>> BandMutes;
    std::vector<std::unique_ptr<ZeSwitchParameter>> BandBypasses;
    bool BandSolos[kMaxBands] = {};
    std::vector<std::unique_ptr<ZeAudioPlugin>> BandPlugins;
    std::unique_ptr<ZeAudioPlugin> Master;
    ZeXMLElement DefaultBandState{ZeString("DefaultBandState")};

    // ---- parameters ----
    ZeDoubleParameter DryWet{ZeDoubleLaw::Percent};
    ZeDoubleParameter DryWet2{ZeDoubleLaw::Percent};
    ZeDecibelParameter InputGain;
    ZeDecibelParameter OutputGain;
    ZeDecibelParameter TempGain;
    ZeChoiceParameter CrossoverTypeChoice;
    ZeChoiceParameter CrossoverModeChoice;
    ZeDoubleParameter CrossoverLevelSlope{ZeDoubleLaw::Percent};
    /// The level split's value, shown as the decibels of its square ("silence" at 0).
    ZeVolumeParameter CrossoverLevelValue;
    ZeDecibelParameter CSSlope;
    ZeDoubleParameter CSSmoothing{ZeDoubleLaw::Percent};
    ZeValueParameter_SquareTime CSTransientRelease;
    /// Seconds, shown in milliseconds.
    ZeDoubleParameter CSTransientResolution{ZeDoubleLaw::LinearTime};
    ZeDoubleParameter CSSpectralResolution{ZeDoubleLaw::Percent};
    /// "CSSpectralResolution" x 0.25, rounded to even.
    int32_t SpectralResolutionSteps = 0;

    // ---- crossover ----
    int32_t BuiltCrossoverType = Analog;
    int32_t CrossoverLatency = 0;
    std::atomic<bool> CrossoverRebuildPending{false};
    ZeCrossoverFilter AnalogCrossover;
    std::vector<ZeCrossoverState> AnalogStates;
    ZeFFTFilterList FIRCrossover;
    /// One channel's way through the FIR crossover: every band filters the same input, so a hop of
    /// half the FFT length is transformed once and each band multiplies that spectrum by its
    /// kernel's, transforms back and overlap-adds; the block's band signals wait in block.
    struct FIRChannel
    {
        std::vector<float> pending;
        std::vector<float> spectrum;
        /// Two sets of every band's transformed-back hop (FFT length each), used in turn: the
        /// current set's first halves are the band signals being handed out (the overlap of the
        /// hop before already added), its second halves the overlap the next hop adds. The next
        /// hop is transformed straight into the other set, so no half is ever copied.
        std::vector<float> bandHops;
        std::vector<float> block;
        /// Where each band's signal for the block lies: in its hop of the set it was handed out
        /// from when the block lies within one hop (that set is not written before the hop after
        /// the next), else in block, gathered across the hops.
        std::vector<const float*> signals;
        int32_t filled = 0;
        int32_t current = 0;
        void Reset() noexcept;
    };
    std::vector<FIRChannel> FIRStates;
    ZeLevelSplitter LevelSplitter;
    ZeStereoBandSplit StereoSplit;
    /// One spectral splitter per input bus (Spectrum and Tonal/Transient).
    std::vector<std::unique_ptr<ZeSpectralBandSplitter>> SpectralSplitters;
    ZeSpectralAnalyzer CrossoverAnalyzer;
    /// The analysis engine behind CrossoverAnalyzer: fed with the output on the audio thread, read
    /// by the band graph view and by the automatic limits.
    std::unique_ptr<ZeSpectrumAnalyzer> CrossoverAnalysis;
    /// One band's delay lines, one per active channel and input bus (index bus x channels + channel).
    using DelayLines = ZeDelayLineSets::Set;
    ZeDelayLineSets BandDelayLines;
    ZeDelayLineSets DryDelayLines;

    // ---- plug-in overrides ----
    void InitializePlugin() override;
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    /// Once per block, before its sub-blocks: whether the master runs in this block (see
    /// m_masterRuns), then the base's block preparation.
    void PrepareForProcessingOnce(float** inputs, float** outputs, int32_t n) override;
    int32_t GetProcessingLatency() override;
    int32_t GetProcessingTail() override;
    /// One channel's block in place while the host bypasses the plug-in: with the analog crossover
    /// of two or more bands the block runs through the all-pass sections of every split, lowest
    /// split first (the phase the summed bands have), each split k with the five states of group
    /// (4 x stateIndex + 1) x n + k of the bypass state stateIndex, so that switching the bypass
    /// does not change the phase; the other types pass the block unchanged. A state last used for
    /// another band count starts from silence. Audio thread: no allocation, no lock.
    void ProcessBypassedChannel(float* channel, int32_t n, int32_t stateIndex) noexcept;
    /// The base bypass path's channel block: ProcessBypassedChannel with bypass state 1 (the one
    /// index the base passes), or the last state when there are fewer.
    void ProcessBypassed(float* channel, int32_t n, bool bypassed) override;
    void ProcessUpdate() override;
    void Store(ZeStoreContext& context) override;
    void AfterLoadSetup(bool lock) override;
    void RefreshAfterLoad() override;
    void CreateParameters() override;
    void CollectProcessors(std::vector<ZeAudioPlugin*>& processors) override;
    /// The band count, limits and band values.
    void StoreBands(ZeStoreContext& context);
    /// The plug-in's preset load, keeping the four comparison switches as they are.
    bool LoadPreset(ZeXMLElement& element) override;
    /// The bands' tails in use (summed for the serial crossover, else the largest), the master's
    /// while it runs and the crossover latency; -1 (endless) as soon as one of them is endless.
    int32_t GetTailLength() override;
    /// The base's block size, then no larger than the master's or that of a band in use (at least 1).
    void UpdateModulationBlockSize() override;
    /// The base's silence detection, kept on only while every band plug-in in use (and the master,
    /// while it runs) keeps its own on.
    void UpdateSleepOnSilence() override;
    /// The base's shutdown, then the master's, then every band plug-in's.
    void ShutdownPlugin() override;
    double GetInputGainFactor() const;
    double GetOutputGainFactor() const;
    /// The input meters show the input after the plug-in's input gain (GetInputGainFactor).
    double GetInputGain() override { return GetInputGainFactor(); }
    /// The plug-in's second gain factor is its output gain (GetOutputGainFactor).
    double GetGainFactor() override { return GetOutputGainFactor(); }
    /// With HasOutputGain the plug-in's own OutputGain takes the gain matching's factor; without
    /// it the base's host parameter marked as the output gain does.
    bool HasOutputGainControl() override;
    /// A factor below 1e-10 (or not a number) is refused (false); without HasOutputGain the base
    /// answers (ApplyOutputGain then scales the marked host parameter); otherwise OutputGain is
    /// scaled by it (its gain-factor operation), announced and the editor repainted.
    bool ApplyOutputGainFactor(double factor) override;
    /// The master stage: copies the inputs through in a block where the master does not run.
    void ProcessMaster(float** inputs, float** outputs, int32_t n);
    /// The bands and the master are MIDI listeners, each taking the channels its "ChannelMask" has
    /// (MIDI channel i + 1 to band i alone while the bands are split). The bands in use run, and
    /// the master in a block where it runs (m_masterRuns); the bands above the band count do not.
    bool IsSubPluginRunning(const ZeAudioPlugin& child) noexcept override;

    // ---- host parameters ----
    /// Whether the host parameter at index belongs to a band in use: an id "Band N..." (case
    /// ignored) is active for N <= BandCount; "Band " without digits counts as band 0.
    bool IsHostParameterActive(int32_t index) const override;
    /// With Link on: the host parameters of the same id under every other band in use (see
    /// LinkBandParameter), found without allocating.
    int32_t GetLinkedHostParameters(int32_t index, int32_t* linked, int32_t capacity) override;
    /// After the parameter at index took the normalised value from the host: with Link on (or
    /// force), the parameter of the same id under every other band in use ("Band 1" to "Band 9")
    /// takes it too and announces it. A change the linking itself makes is not linked again.
    void LinkBandParameter(int32_t index, double value, bool force);
    /// An edit made in the editor: announced as the base does, then linked to the other bands in
    /// use with Link on, or while the editor is shown and Alt is held.
    void ParameterChanged(int32_t index, double value) override;

    // ---- band operations (GUI thread) ----
    /// The first count bands get the default limits, gain, panorama and switches (and, with
    /// resetPlugins, the default band state); under the change locks, which it takes itself.
    void SetBandCount(int32_t count, bool resetPlugins);
    /// Tells the host that the set of active host parameters changed when the band count did since
    /// the last announcement (the parameters of the bands beyond the count are inactive).
    void AnnounceActiveBands();
    /// Splits band at the limit value; the new band comes first with newBandFirst. Under both
    /// set-up locks.
    void InsertBand(int32_t band, double limit, bool newBandFirst);
    void DeleteBand(int32_t band);
    void UpdateSolos();
    void SetSolo(int32_t band, bool on);

    // ---- crossover ----
    /// Under the second set-up lock: the solos, then the crossover of the current type.
    void ReInitializeCrossover(bool rebuildGraph, bool reset);
    /// Control thread, under the second set-up lock: prepares the crossover and puts it in at once.
    void BuildCrossover(int32_t type, bool reset);
    /// Control thread (the change handlers): prepares the crossover of the current type and values
    /// (without reset) off the audio thread and asks the next block to take it in.
    void RequestCrossoverRebuild();
    void UpdateLimitDisplay();
    /// The analog design made linear-phase: n FFT filters of the kernel length (a power of two at
    /// or above length) holding each band's impulse response with linear phase.
    static void BuildLinearPhaseBands(ZeFFTFilterList& filters, int32_t n, ZeCrossoverFilter& design, int32_t length);
    /// Low-pass prototypes at the frequencies, the top band their complement and the middle bands
    /// the differences of neighbouring low-passes (so that the bands add up to a delayed impulse);
    /// hybrid limits each prototype's taps by its split frequency.
    static void DesignLinearPhase(ZeFFTFilterList& filters, int32_t n, const double* frequencies, double rate,
                                  int32_t length, bool hybrid);
    /// The multiplying form of the linear-phase crossover: the low-pass prototypes of the splits
    /// (half the length each, single-precision frequencies and rate; perBand limits each one's taps
    /// by its split frequency), the top band the complement of the highest, a middle band its
    /// low-pass times the complement of the one below, and the outer bands delayed by a quarter of
    /// the length so that every band has the same kernel length and latency. Fewer than 2 bands
    /// only store the count.
    static void BuildCrossoverFilters(ZeFFTFilterList& bank, int32_t count, const double* frequencies, double rate,
                                      int32_t length, bool perBand);
    /// The band gains grown to n entries with new gains (-24 to 24 dB at 0 dB); a longer list is cut
    /// back to n only with truncate. GUI thread (the parameter set-up).
    void GrowBandGains(int32_t n, bool truncate);
    /// A band switch list (mutes, bypasses) grown the same way with new switches (off).
    static void GrowBandSwitches(std::vector<std::unique_ptr<ZeSwitchParameter>>& list, int32_t n, bool truncate);
    /// Names a band parameter for the host (for nobody with fixed bands) and starts it at its
    /// default, with nothing marked changed.
    void InitializeBandParameter(ZeValueParameter& parameter, const ZeString& name, const ZeString& shortName,
                                 const ZeString& help);
    /// Brings the band and dry delay lines in use to the band latencies (audio thread, block start).
    /// Never allocates: it works within the lines PrepareLatencyLines made.
    void InitMultiBandLatencyCompensation();
    /// Whether the side-chain buses are split into the bands like the main bus (audio thread,
    /// block start, and every set-up): with more than one input bus, when the master that runs,
    /// an enabled modulator of an active bank that follows the side-chain, or a band plug-in in
    /// use takes a side-chain.
    void UpdateSideChainUsed() noexcept;
    /// Control thread, under both set-up locks (every set-up): one list of lines per band plug-in,
    /// each line with room for the largest band plug-in latency, then the delays of the block start.
    void PrepareLatencyLines();
    /// The band (dry) lists the blocks run: one per band in use while compensation needs them, else 0.
    int32_t GetBandLinesInUse() const noexcept { return m_bandLinesInUse; }
    int32_t GetDryLinesInUse() const noexcept { return m_dryLinesInUse; }
    /// Set by a block whose latencies need more room than the lines have.
    bool LatencyLinesNeedRoom() const noexcept { return m_latencyLinesShort.load(); }

    // ---- randomisation ----
    /// The plug-in's random settings (every randomisable parameter by amount, the band plug-ins'
    /// among them), then the band limits in use in ascending order and band gains and panoramas
    /// back to neutral.
    void GenerateRandomSettings(double amount) override;
    /// Each band plug-in in use randomises itself the smart way, then the common tail (modulators,
    /// multiparameters, arpeggiator); the plug-in's own parameters are left alone.
    void GenerateRandomSettingsSmart() override;
    /// Gives the modulators random modulation of the band limits (variant 0; 1 lets neighbouring
    /// limits overlap), the band gains (2) or the band panoramas (3): the modulators are switched
    /// off, then each in turn takes some of the targets until none is left. One undo step, under
    /// both set-up locks. Any other variant only switches the modulators off.
    void GenerateRandomLFOSettingsForBands(int32_t variant) override;
    /// One draw: a sixth of the time every modulator is switched off, a sixth a few are randomised
    /// (the bank's randomisation), else GenerateRandomBandModulation.
    void GenerateRandomLFOSettings() override;
    /// Two draws pick the band modulation: variants 0 and 1 three times as often as 2 and 3.
    void GenerateRandomBandModulation();
    /// Values 10 to 19 run GenerateRandomLFOSettingsForBands with value - 10; others are ignored.
    void OnModulatorMenuItem(int32_t value) override;
    /// The menu items of the band modulation, by variant: caption and description.
    static const char* GetBandModulationCaption(int32_t variant) noexcept;
    static const char* GetBandModulationDescription(int32_t variant) noexcept;

    // ---- meters (hosting/multiband/ZeAudioPluginMB_MeterFeed.cpp) ----
    ZeString GetMetersHelp() override;
    /// The numbered band meters the editor made (null before its first meters panel).
    ZeBandMeterFeed* GetBandMeterFeed() const noexcept { return m_bandMeterSet.get(); }
    /// Takes the editor's band meter set, for the plug-in's whole life. The caller holds the meter
    /// lock, as the audio thread reads the set under it.
    void SetBandMeterFeed(std::unique_ptr<ZeBandMeterFeed> feed);
    /// A band plug-in's gain curves of a block: to the band's gain-reduction meter, and merged into
    /// the plug-in's own gains (the strongest reduction of the bands at each sample, scaled by the
    /// dry/wet mix). A bypassed band reports unity gain; bands out of use and other plug-ins are
    /// ignored.
    void ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t count,
                             int32_t channels) noexcept override;
    /// The plug-in's own (merged) gains to its gain meters; a plug-in that is itself a band of a
    /// parent reports them on to the parent as a band plug-in does.
    void FeedGainMeters(int32_t channels, int32_t count) noexcept override;
    /// A band plug-in's level detector signal to the band's level-detector meter.
    void ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t count,
                             int32_t channels) noexcept override;
    /// Hands CrossoverAnalyzer's settings to the engine and prepares it for the plug-in's rate.
    void SetupCrossoverAnalysis();

    // ---- band settings and the crossover analysis ----
    /// "Bands" with the band count, limits, gains and panoramas as text (compact "$" form when asked).
    ZeString CopyBandsText(bool compact);
    /// Loads band settings from a "Bands" text; a text that does not parse, is no "Bands" element or
    /// holds more bands than the plug-in has changes nothing and raises the error.
    void PasteBandsText(const ZeString& text);
    /// Limits that give each band about the same share of the analyzer's spectrum; "Analysis is not
    /// enabled." without a running analysis.
    void AutoSetLimitsByAnalyzer();
    /// The limits from a 1024-bin spectrum on the analyzer's log axis (20 Hz to 20 kHz).
    void SetLimitsFromSpectrum(const float* bins);
    /// The crossover analyzer's current 1024-point curve of a graph (0 "Average" to 4 "Maximum
    /// from average", the first curve); false when there is none yet or the graph does not exist.
    bool GetCrossoverCurve(float* curve, int32_t graph = 0);

private:
    struct BlockContext;
    /// The band meters (ZeMultibandMeterSet of the editor); the audio thread feeds them under the
    /// meter lock, which it only tries.
    std::unique_ptr<ZeBandMeterFeed> m_bandMeterSet;
    /// The band of a band plug-in in use; -1 for any other plug-in.
    int32_t BandInUseOf(const ZeAudioPlugin& plugin) const noexcept;
    /// The band count the host last heard of (-1: none yet).
    int32_t m_announcedBandCount = -1;
    void FeedBandMeter(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept;
    /// The band plug-in's output (its input while the band is bypassed) to the band's output meter.
    void FeedBandOutputMeter(int32_t band, float* const* outputs, int32_t channels, int32_t n) noexcept;
    void SetUpParameters();
    /// The host parameters whose id is that of index ("Band N...") under another band in use.
    int32_t CollectBandPeers(int32_t index, int32_t* linked, int32_t capacity) const noexcept;
    void OnLimitOrToneChanged();
    void ClearCrossoverState();
    void ClearDelayLines();
    void ReserveScratch();
    void PrepareBand(const BlockContext& context, int32_t band, float** inputs, float** bandInputs, int32_t n);
    void ProcessBand(const BlockContext& context, int32_t band, float** bandInputs, float** bandOutputs, float** sums,
                     int32_t n);
    void ProcessPiece(float** inputs, float** outputs, int32_t n);
    /// The block's band signals of one channel through the FIR crossover (into channel.block).
    void RunFIRChannel(FIRChannel& channel, const float* input, int32_t n) noexcept;
    /// Sizes the channel for the filters and clears it.
    void PrepareFIRChannel(FIRChannel& channel, const ZeFFTFilterList& filters);
    /// A crossover built on the control thread for a block to take in: every part of a build that
    /// takes memory. Written under m_preparedLock; the block that takes it in swaps the parts with
    /// its own, so the old ones wait here until the next preparation reuses or frees them.
    struct PreparedCrossover
    {
        bool ready = false;
        bool reset = false;
        bool analogBuilt = false;
        bool firBuilt = false;
        int32_t type = Analog;
        int32_t bands = 0;
        int32_t latency = 0;
        /// The plug-in latency the fail lines were set to.
        int32_t failLatency = 0;
        ZeCrossoverFilter analog;
        std::vector<ZeCrossoverState> analogStates;
        ZeFFTFilterList fir;
        std::unique_ptr<ZeFFT> firFFT;
        std::vector<FIRChannel> firStates;
        std::vector<std::unique_ptr<ZeSpectralBandSplitter>> spectral;
        std::vector<ZeCrossoverState> bypassStates;
        DelayLines failLines;
        double positions[kMaxBands] = {};
        double levels[kMaxBands] = {};
        double levelSlope = 0.0;
    };
    /// Builds the crossover of type into m_prepared (m_preparedLock held).
    void PrepareCrossover(int32_t type, bool reset);
    /// Puts a ready m_prepared in use (the process lock and m_preparedLock held); never allocates.
    void InstallPreparedCrossover() noexcept;
    /// Audio thread, block start, after a rebuild request: takes in what the control thread
    /// prepared, then the limits' display; false when a limit's display lock was busy.
    bool InstallPendingCrossover() noexcept;
    /// Audio thread, every block of the Level crossover: the level split from the current limits
    /// and slope; false when a limit's display lock was busy.
    bool RefreshLevelCrossover() noexcept;
    void SetBandChannelMasks(int32_t bands) noexcept;
    bool TryUpdateLimitDisplay() noexcept;
    /// The plug-in's latency with the crossover of type and latency.
    int32_t LatencyFor(int32_t type, int32_t crossoverLatency);
    void MoveBand(int32_t from, int32_t to);
    void LockBoth();
    void UnlockBoth() noexcept;
    /// Holds both set-up locks for its scope ("Could not acquire lock." when one cannot be taken).
    struct BothLocks
    {
        explicit BothLocks(ZeAudioPluginMB& owner)
            : plugin(owner)
        {
            plugin.LockBoth();
        }
        ~BothLocks() { plugin.UnlockBoth(); }
        BothLocks(const BothLocks&) = delete;
        BothLocks& operator=(const BothLocks&) = delete;
        ZeAudioPluginMB& plugin;
    };

    std::unique_ptr<ZeFFT> m_firFFT = std::make_unique<ZeFFT>();
    PreparedCrossover m_prepared;
    ZeCriticalSectionLock m_preparedLock;
    ZeAlignedArray<float> m_scratch;
    int32_t m_scratchLength = 0;
    /// Whether the master runs in the current block: the master switch (MasterEnabled, which the
    /// editor writes at any time) read once at the block's start. The MIDI the listener list hands
    /// the master and the master's processing both follow it, so a switch in the middle of a block
    /// takes effect at the next block, and a note handed to the master is played in the same
    /// block, never kept in its queue to sound late. Audio thread only.
    bool m_masterRuns = true;
    std::vector<float> m_levels;
    double m_lastInputGain = 0.0;
    double m_lastOutputGain = 0.0;
    double m_lastTempGain = 0.0;
    double m_lastDryWet = 1.0;
    double m_lastDryWet2 = 1.0;
    double m_lastLevelValue = 0.0;
    double m_lastBandGains[kMaxBands] = {};
    double m_lastBandPans[kMaxBands] = {};
    std::atomic<int32_t> m_linkGuard{0};
    std::vector<ZeCrossoverState> m_bypassStates;
    /// The lines a block passes through while its crossover cannot be rebuilt, kept at the
    /// latency of the last build.
    DelayLines m_failLines;
    int32_t m_latencyLineRoom = 0;
    int32_t m_latencyLineCount = 0;
    int32_t m_bandLinesInUse = 0;
    int32_t m_dryLinesInUse = 0;
    std::atomic<bool> m_latencyLinesShort{false};
};
