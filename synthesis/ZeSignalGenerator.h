// ZeSignalGenerator: the periodic waveform source of oscillators, LFOs and tremolos, with its settings records.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeReadWriteLock.h"
#include "dsp/ZeGaussianSmoother.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeDrawer;
struct ZeColor;
class ZeBandLimitedTable;
class ZeSignalGenerator;
struct ZeStoreContext;

/// The shape settings of "Normal" mode; a plain record copied field by field.
struct ZeSignalShapeSettings
{
    double value = 5.0; ///< shape position 0 ... 15 in the morph list ("Sine")
    double EnvelopeDepth = 0.0;
    double StepDepth = 0.0;
    double Smoothness = 0.0;
    double Depth = 0.0; ///< custom sample depth
    double Phase = 0.0;
    double Skew = 0.0;
    double FullSkew = 0.0;
    double Halve = 0.0;
    double harmonicLevels[7] = {}; ///< harmonics 2 ... 8
    double harmonicPhases[7] = {}; ///< harmonics 2 ... 8, in periods
    double stepValues[32] = {};    ///< alternately 1 and -1 by default
    bool PostEnable = false;
    bool PostWrap = false;
    double PostScale = 1.0;
    double PostAdd = 0.0;

    ZeSignalShapeSettings() noexcept;
    void Reset() noexcept { *this = ZeSignalShapeSettings(); }
};

/// A spectrum of up to 256 harmonics in the square-root magnitude domain, with the settings of the
/// harmonic generator; a plain record.
struct ZeHarmonicSpectrum
{
    static constexpr int32_t kCount = 256;
    float magnitudes[kCount] = {}; ///< index k for harmonic k + 1; 1 for harmonic 1 by default
    float phases[kCount] = {};     ///< periods 0 ... 1
    double Harmonicity = 0.5;
    double Slope = -0.5;
    double Fullness = 0.5;
    double FundamentalMinimum = 0.75;
    double SampleRatio = 1.0;
    double Sharpen = 0.0;   ///< "PostProcess.Sharpen"
    double Noise = 0.0;     ///< "PostProcess.Noise"
    double Clean = 0.0;     ///< "PostProcess.Clean"
    double Compress = 0.0;  ///< "PostProcess.Compress"
    double Harmonize = 0.0; ///< "PostProcess.Harmonize"

    ZeHarmonicSpectrum() noexcept { magnitudes[0] = 1.0f; }
    void Reset() noexcept { *this = ZeHarmonicSpectrum(); }
};

/// The arguments of the generator's change and updated events.
struct ZeSignalGeneratorEventArgs
{
    ZeSignalGenerator* generator = nullptr;
    int32_t step = -1; ///< the step of the step events
};

/// The settings that have an event of their own (settingEvents), in that order: the four knobs of the
/// editor's normal page and the phase dragged in its viewer, then the settings window's inversion,
/// sample depth, shape transforms and post-processing offset and scale.
enum class ZeSignalGeneratorSetting : int32_t
{
    Shape,
    Custom,
    Step,
    Smooth,
    Phase,
    Invert,
    Depth,
    Skew,
    FullSkew,
    Halve,
    Offset,
    Scale,
};
inline constexpr int32_t kZeSignalGeneratorSettingCount = 12;

/// The harmonics generator's settings with an event of their own (harmonicsGeneratorEvents), in
/// that order.
enum class ZeHarmonicsGeneratorSetting : int32_t
{
    Harmonicity,
    Slope,
    Fullness,
    FundamentalMinimum,
    Sharpen,
    Noise,
    Clean,
    Compress,
    Harmonize,
    SampleRatio,
};
inline constexpr int32_t kZeHarmonicsGeneratorSettingCount = 10;

/// The groups of settings whose change from elsewhere (an owner's parameters, a load) the editors
/// follow (groupEvents), in that order: the normal page, the step sequence, the settings window,
/// the harmonics generator, and the harmonics themselves.
enum class ZeSignalGeneratorGroup : int32_t
{
    Normal,
    Steps,
    Settings,
    HarmonicsGenerator,
    Harmonics,
};
inline constexpr int32_t kZeSignalGeneratorGroupCount = 5;

/// One period of 8192 float samples rendered from shape settings ("Normal": morphed built-in shapes,
/// a drawn envelope, a step sequence and a custom sample, then reshaped) or from a harmonic spectrum
/// ("Harmonics"), read by phase. Optionally keeps a ladder of band-limited copies for high notes.
///
/// Editors and loading change the edited records (shape settings, spectrum); ApplySettings copies them
/// to the active ones, which Update renders. Owned by its owner (oscillator, LFO, tremolo, editor).
/// Threads: Update, Integrate, StretchToFullRange, GenerateHarmonics and AnalyzeSample take the lock
/// the lock pointer names (the generator's own recursive read-write lock unless an owner points it at
/// its own) exclusively and throw "Could not acquire lock." when it cannot be taken; GetValue,
/// GetSlope and RenderPreview take none and may run on the audio thread beside renders of other
/// generators. Store and the custom-sample operations run on the GUI thread.
class ZeSignalGenerator : public ZeStoredPresetObject
{
public:
    static constexpr int32_t kLength = 8192;
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kLadderSize = 22;

    enum : int32_t
    {
        Normal = 0,
        Harmonics = 1,
    };
    enum : int32_t
    {
        Quick = 0,
        AccurateByDetection = 1,
        AccurateByPitch = 2,
    };

    ZeSignalGenerator();
    ~ZeSignalGenerator() override;
    ZeSignalGenerator(const ZeSignalGenerator&) = delete;
    ZeSignalGenerator& operator=(const ZeSignalGenerator&) = delete;

    /// Copies every setting of other (records, envelopes, steps, custom sample, flags and the sample
    /// analysis) into this generator and updates it. The lock, the ladder and the events stay.
    void CopySettingsFrom(const ZeSignalGenerator& other);

    // ---- Object (ZeSignalGenerator.cpp) ---------------------------------------------------------
    /// Back to the reset state when StoreResetState kept one (its copy is rendered at once, update
    /// or not), else ResetToDefaults.
    void Reset(bool update);
    /// Back to the defaults; a fresh seed from the global random state; with update the edited
    /// records are applied and the table rendered. Loading starts from here, whatever was kept.
    void ResetToDefaults(bool update);
    /// Keeps a copy of every setting (CopySettingsFrom's) as the state Reset returns to. GUI thread
    /// (the first call makes the copy).
    void StoreResetState();
    bool HasResetState() const noexcept { return m_resetState != nullptr; }
    /// Renders the table from the active records and posts the updated event.
    void Update();
    /// Update, only when a setting changed since the last render (the mark is cleared).
    void UpdateIfChanged()
    {
        if (!m_changed.exchange(false, std::memory_order_acq_rel))
            return;
        Update();
    }
    /// Renders 8192 samples from the edited records into out, leaving the table alone. No lock.
    void RenderPreview(float* out);
    /// The table read at a phase in periods (wrapped), linearly interpolated.
    float GetValue(double phase) const noexcept;
    /// The difference of neighbouring samples at a phase, times 2048.
    float GetSlope(double phase) const noexcept;
    /// Draws one period into the rectangle (updating first when changed).
    void PaintWaveform(ZeDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ZeColor color, bool smooth);
    /// Marks the generator changed and posts the change event (unless notifications are suspended).
    void SetChanged();
    /// As SetChanged; the next update in "Harmonics" mode regenerates the active spectrum first.
    void SetHarmonicsChanged();
    /// Copies the edited shape settings and spectrum to the active ones.
    void ApplySettings() noexcept;
    /// Clears both sample buffers and the changed flags, applies the edited records and updates.
    void ApplyLoadedSettings();
    /// Sample 0 of the table (guard samples at -1, 8192 and 8193). Read only: the table is written
    /// by the generator's own members alone, each of which ends with RefreshGuards.
    const float* GetTable() const noexcept { return m_table; }
    /// Sets the guard samples from the table by the Interpolate10 rule, and counts a new render of
    /// the table: every member that writes the table ends here.
    void RefreshGuards() noexcept;
    /// How many times the table was written, so that a reader holding a copy learns
    /// whether to look again without comparing the whole table. Any thread.
    uint32_t GetRenderCount() const noexcept { return m_renderCount.load(std::memory_order_acquire); }

    /// The custom sample of "Normal" mode: resampled to 8192 samples, scaled to a peak of at most 1.
    /// Throws "The specified sample is empty." for an empty buffer.
    void SetCustomSample(ZeSampleBuffer& buffer);
    void ClearCustomSample();
    void LoadCustomSample(const float* samples, int32_t count, bool switchToNormal);
    bool HasCustomSample() const noexcept { return m_customSampleFlag; }
    const float* GetCustomSample() const noexcept { return m_customSample.data(); }

    /// Stretches the table to span -1 ... 1.
    void StretchToFullRange();
    /// Replaces the table by its running sum, stretched to -1 ... 1; closeSeam makes the end run
    /// into the start.
    void Integrate(bool closeSeam);

    // ---- Rendering (ZeSignalGenerator_Render.cpp) -----------------------------------------------
    /// Renders "Normal" mode from settings into out (8192); limits settings.value to 0 ... 15 and
    /// clears settings.Depth when there is no custom sample. mainTable feeds the band-limited ladder.
    void RenderShapes(float* out, ZeSignalShapeSettings& settings, bool mainTable);
    /// Fills out (8192) with the step sequence at a depth.
    void RenderSteps(const ZeSignalShapeSettings& settings, float* out, double depth) const noexcept;

    // ---- Harmonics (ZeSignalGenerator_Harmonics.cpp) --------------------------------------------
    /// Additive synthesis of the harmonics count harmonics into out (8192).
    void RenderHarmonics(float* out, const float* magnitudes, const float* phases, bool mainTable);
    /// The spectrum of an 8192-sample table into 256 magnitudes and phases; then "Harmonics" mode
    /// with 256 harmonics, the edited records applied and the table updated.
    void AnalyzeHarmonics(const float* table, float* magnitudes, float* phases);
    void ConvertTableToHarmonics(const float* table);
    /// In "Normal" mode: ConvertTableToHarmonics of the generator's own table.
    void ConvertToHarmonics();
    /// The harmonic generator: fills target's magnitudes (and blends its phases) from its settings.
    void GenerateHarmonics(ZeHarmonicSpectrum& target);
    /// Changes the edited spectrum's generator settings by an amount (at 1 fully, with a new seed).
    void RandomizeHarmonicGenerator(double amount);
    void RemoveFundamental();
    void AlignFundamentalPhase();
    void SetAllPhases(double phase);
    /// After a random preset: in "Harmonics" mode a fully random harmonic generator.
    void PostProcess() override;

    // ---- Stored form (ZeSignalGenerator_Store.cpp) ----------------------------------------------
    void Store(ZeStoreContext& context) override;
    void StoreOperations(ZeStoreContext& context);
    void StoreHarmonics(ZeStoreContext& context);
    void StoreHarmonicGenerator(ZeStoreContext& context);
    /// Numbered attributes prefix + (first + i): ints and doubles written when they differ from
    /// the default, floats always; loading takes a sub-item's "value", else the attribute.
    static void StoreIntArray(ZeStoreContext& context, int32_t* values, const ZeString& prefix, int32_t first,
                              int32_t count, int32_t defaultValue);
    static void StoreFloatArray(ZeStoreContext& context, float* values, const ZeString& prefix, int32_t first,
                                int32_t count);
    static void StoreDoubleArray(ZeStoreContext& context, double* values, const ZeString& prefix, int32_t first,
                                 int32_t count, double defaultValue);
    /// The "ShowHighlightPosition" flag shared by all generators.
    static bool GetShowHighlightPosition() noexcept;
    static void SetShowHighlightPosition(bool show) noexcept;

    // ---- Sample analysis (ZeSignalGenerator_Analysis.cpp) ---------------------------------------
    /// Finds the pitch of the analysed sample, averages periods into one, and takes its spectrum
    /// as the sample spectrum; the report text says how it went.
    void AnalyzeSample();
    /// destination[j] = source read at j x step (indices modulo the source length), cubic or linear.
    static void ResamplePeriodic(const float* source, int32_t sourceLength, float* destination,
                                 int32_t destinationLength, double step, bool cubic) noexcept;

    // ---- Band-limited ladder (ZeSignalGenerator_BandLimited.cpp) --------------------------------
    void CreateBandLimitedTables();
    /// A ladder index for a note frequency, or -1 for the full table.
    int32_t SelectBandLimitedTable(double frequency, double sampleRate, bool allowHighest) const noexcept;
    /// The ready copy of an index (built when stale), or null for a negative index.
    ZeBandLimitedTable* GetBandLimitedTable(int32_t index);
    int32_t GetBandLimitedTableCount() const noexcept { return static_cast<int32_t>(m_ladder.size()); }
    int32_t GetSignificantHarmonics() const noexcept { return m_significantHarmonics; }
    const float* GetSourceSpectrum() const noexcept { return m_sourceSpectrum.data(); }

    // ---- Settings (public fields, as the editors bind to them) ----------------------------------
    bool Normalize = true;
    bool Invert = false;
    bool Interpolate10 = true;
    bool Assignable = true;
    bool InterpolateShapeChanges = true;
    int32_t Mode = Normal;
    ZeEnvelope customShape; ///< drawn shape of "Normal" mode
    int32_t stepCount = 8;
    int32_t stepTypes[kMaxSteps] = {};
    bool StepBaseLowest = true;
    int32_t StepQuantization = 1;
    double fundamentalLevel = 1.0;
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;
    ZeEnvelope transform;          ///< output phase to source phase
    ZeEnvelope amplitudeTransform; ///< output value to new value
    ZeSignalShapeSettings active;
    ZeSignalShapeSettings edited;
    int32_t harmonicsCount = 32;
    uint32_t seed = 0;
    double SamplePosition = 0.2;
    double SampleAveraging = 1.0;
    int32_t DetectionMode = AccurateByPitch;
    ZeString sampleFilePath;
    bool sampleAvailable = false;
    ZeSampleBuffer analysedSample;
    ZeSampleBuffer analysedPeriod;
    float sampleMagnitudes[ZeHarmonicSpectrum::kCount] = {};
    float samplePhases[ZeHarmonicSpectrum::kCount] = {};
    ZeString analysisReport;
    ZeHarmonicSpectrum activeSpectrum;
    ZeHarmonicSpectrum editedSpectrum;
    double viewMinX = 0, viewMaxX = 1, viewMinY = 0, viewMaxY = 1; ///< "Zoom"
    bool viewLockX = false, viewLockY = false;
    bool bandLimited = false;       ///< set by owners that play the table at audio pitch
    /// The oscillator shape parameter driving this generator, if any: an editor's knobs of the
    /// settings Shape, Custom, Step and Smooth then follow the owner's parameters of those settings,
    /// through the knob connector its maker gives the editor.
    void* ownerParameter = nullptr;
    double highlightPosition = -1.0;
    double morphFraction = 0.0;
    ZePresetManager presets;

    ZeEvent<ZeSignalGeneratorEventArgs> OnChange;  ///< posted by SetChanged
    ZeEvent<ZeSignalGeneratorEventArgs> OnUpdated; ///< posted by every update
    /// Executed at once by the step editors after the value or the shape of a step changed (step:
    /// its index).
    ZeEvent<ZeSignalGeneratorEventArgs> OnStepValue;
    ZeEvent<ZeSignalGeneratorEventArgs> OnStepType;
    /// Executed at once by the editors after the setting changed (one event per setting).
    ZeEvent<ZeSignalGeneratorEventArgs> settingEvents[kZeSignalGeneratorSettingCount];
    /// Executed at once by the settings window after an added harmonic's level or phase changed
    /// (step: the harmonic's index 0 .. 6).
    ZeEvent<ZeSignalGeneratorEventArgs> OnHarmonicLevel;
    ZeEvent<ZeSignalGeneratorEventArgs> OnHarmonicPhase;
    /// Executed at once by the harmonics generator window after the setting changed.
    ZeEvent<ZeSignalGeneratorEventArgs> harmonicsGeneratorEvents[kZeHarmonicsGeneratorSettingCount];
    /// Executed at once by the editor after a bar of its magnitudes (phases) graph was edited.
    ZeEvent<ZeSignalGeneratorEventArgs> OnMagnitudesChanged;
    ZeEvent<ZeSignalGeneratorEventArgs> OnPhasesChanged;
    /// Posted by NotifyGroupChanged: a group of settings changed from elsewhere; the editors that show
    /// the group bring their controls up to date.
    ZeEvent<ZeSignalGeneratorEventArgs> groupEvents[kZeSignalGeneratorGroupCount];
    /// Posted by owners that moved the highlight position (only while "ShowHighlightPosition" is on).
    ZeEvent<ZeSignalGeneratorEventArgs> OnHighlight;

    ZeEvent<ZeSignalGeneratorEventArgs>& SettingEvent(ZeSignalGeneratorSetting setting) noexcept
    {
        return settingEvents[static_cast<int32_t>(setting)];
    }
    ZeEvent<ZeSignalGeneratorEventArgs>& HarmonicsGeneratorEvent(ZeHarmonicsGeneratorSetting setting) noexcept
    {
        return harmonicsGeneratorEvents[static_cast<int32_t>(setting)];
    }
    ZeEvent<ZeSignalGeneratorEventArgs>& GroupEvent(ZeSignalGeneratorGroup group) noexcept
    {
        return groupEvents[static_cast<int32_t>(group)];
    }
    /// Runs the setting's event now with this generator as argument (step: the index, when any).
    void FireSetting(ZeEvent<ZeSignalGeneratorEventArgs>& event, int32_t step = -1);
    /// Posts the group's event with this generator as argument (GUI thread).
    void NotifyGroupChanged(ZeSignalGeneratorGroup group);

    /// While above 0, SetChanged and SetHarmonicsChanged post no change event (batch edits).
    int32_t notificationSuspendCount = 0;

    /// The lock renders take; an owner may point it at its own recursive lock.
    ZeLock* lock = nullptr;
    bool IsChanged() const noexcept { return m_changed.load(std::memory_order_acquire); }
    bool IsIntegrated() const noexcept { return m_integrated; }

private:
    void PostEvent(ZeEvent<ZeSignalGeneratorEventArgs>& event);
    void ResetEnvelopes();
    /// The table's FFT with DC and harmonics processed by a tool, scaled to the table's peak, as the
    /// custom sample ("Normal" mode of the spectrum tools).
    template <class Edit> void ProcessTableSpectrum(Edit edit);
    void StoreCustomSample(ZeStoreContext& context);
    void FillSourceSpectrum(const float* out);

    double m_lookupRatio = 1.0;
    double m_lookupScale = 8192.0;
    std::vector<float> m_storage = std::vector<float>(kLength + 3);
    float* m_table = nullptr;
    double m_firstPeriodScale = 1.0;
    double m_secondPeriodScale = 1.0;
    bool m_integrated = false;
    ZeReadWriteLock m_lock;
    ZeGaussianSmoother m_smoother;
    ZeCriticalSectionLock m_smootherLock;
    bool m_customSampleFlag = false;
    std::vector<float> m_customSample = std::vector<float>(kLength);
    /// Set by SetChanged wherever a setting moved, taken by the next update: an atomic, as a change
    /// made outside the GUI thread marks it too.
    std::atomic<bool> m_changed{false};
    /// Raised by RefreshGuards after each write of the table (wrapping is harmless: readers only
    /// compare it with the count they saw last).
    std::atomic<uint32_t> m_renderCount{0};
    bool m_regenerateSpectrum = false;
    std::vector<std::unique_ptr<ZeBandLimitedTable>> m_ladder;
    int32_t m_significantHarmonics = 2147483647;
    std::vector<float> m_sourceSpectrum = std::vector<float>(kLength);
    bool m_ladderBuilt = false;
    /// The settings kept by StoreResetState (made on first use; its own table and lock).
    std::unique_ptr<ZeSignalGenerator> m_resetState;
};

/// One band-limited copy of a generator's table: 8192 samples with one guard before and two after,
/// rebuilt from the generator's source spectrum keeping the DC, half-rate and the lowest H harmonics.
/// Owned by its generator. Built under its own lock; readiness is checked without one.
class ZeBandLimitedTable
{
public:
    explicit ZeBandLimitedTable(int32_t keptValues) noexcept
        : m_kept(keptValues)
    {
    }
    /// Sample 0 of the copy (guards at -1, 8192, 8193); valid once ready.
    const float* GetTable() const noexcept { return m_table; }
    bool IsReady() const noexcept { return m_ready; }
    bool IsUsed() const noexcept { return m_used.load(std::memory_order_relaxed); }
    int32_t GetKeptCount() const noexcept { return m_kept; }
    void MarkStale() noexcept { m_ready = false; }
    void SetKeptCount(int32_t kept) noexcept { m_kept = kept; }

private:
    friend class ZeSignalGenerator;
    /// Rebuilds from the spectrum when not ready (under the copy's own lock).
    void Build(const ZeSignalGenerator& owner, const float* sourceSpectrum);

    float* m_table = nullptr;
    std::atomic<bool> m_ready{false};
    int32_t m_kept;
    std::vector<float> m_buffer;
    /// Set by every reader that is handed the copy, on whichever thread it renders.
    std::atomic<bool> m_used{false};
    ZeCriticalSectionLock m_lock;
};
