// ZeLFO: one modulator of a plug-in's bank. Five kinds of source (oscillator shape,
// envelope follower, triggered envelope, random generator, pitch), one value per block, applied to
// its target parameters through its links.
#pragma once

#include "audio/midi/ZeMIDIProcessor.h"
#include "modulation/ZeEnvelopeParameterBlock.h"
#include "modulation/ZeParameterLinkOwner.h"
#include "modulation/ZePitchDetectorParameters.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeHostSync.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"
#include "plugin/parameters/kinds/ZeShapeParameters.h"
#include "presets/ZeCurrentPreset.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"

#include <cstdint>
#include <memory>

class ZeLock;
class ZeModulatorDetectors;
struct ZeInputModulation;
class ZePresetManager;
class ZePresetObject;
class ZeXMLElement;

/// What a shown meters panel of a modulator kind's page is to the modulator (the editors'
/// ZeLFOMeters, which the follower's and the envelope's pages attach to the kind's feed while they
/// show it). GUI thread, but Feed.
class ZeLFOMeterDisplay
{
public:
    virtual ~ZeLFOMeterDisplay() = default;
    /// A block of the detector level (linear), the modulator's value (-1..1) and the input samples
    /// (inputs may be null). Audio thread, under the plug-in's meter lock; never allocates.
    virtual void Feed(double level, double value, float* const* inputs, int32_t n, int32_t channels) noexcept = 0;
    /// Loads or saves the shown panel's settings in the context's element.
    virtual void Store(ZeStoreContext& context) = 0;
    /// Clears what the meters show.
    virtual void ResetDisplay() = 0;
    /// The plug-in runs at a new sample rate: the panel takes it as its time resolution and starts
    /// over.
    virtual void Prepare(double sampleRate) = 0;
};

/// One modulator kind's meters as the modulator keeps them (each modulator owns two for its
/// lifetime): the settings of the kind's meters panel (stored in "Meters2"), kept while no page
/// shows them, and the display of the page that shows them (ZeLFOMeterDisplay, not owned). The
/// audio thread feeds the display under a try of the plug-in's meter lock (a busy lock drops the
/// block, no display drops it too) and never allocates; the page attaches its display and takes it
/// away again holding that lock. The rest runs on the GUI thread.
class ZeLFOMeterFeed
{
public:
    ZeLFOMeterFeed();
    ~ZeLFOMeterFeed();
    ZeLFOMeterFeed(const ZeLFOMeterFeed&) = delete;
    ZeLFOMeterFeed& operator=(const ZeLFOMeterFeed&) = delete;

    /// A block for the shown display (see ZeLFOMeterDisplay::Feed). Audio thread.
    void Feed(ZeLock& lock, double level, double value, float* const* inputs, int32_t n, int32_t channels) noexcept;
    /// Loads or saves the panel's settings in the context's element ("Meters2"): those of the shown
    /// display, else those kept (saving writes nothing while none are kept; loading keeps a copy
    /// of the element, which the next display takes).
    void Store(ZeStoreContext& context);
    /// The shown display's meters start again (nothing while none is shown).
    void ResetDisplay();
    /// The plug-in runs at a new sample rate: the shown display takes it.
    void Prepare(double sampleRate);
    /// The display that now shows the kind's meters (null: none any more). The caller holds the
    /// plug-in's meter lock, so that no block feeds a display that goes.
    void Attach(ZeLFOMeterDisplay* display) noexcept { m_display = display; }
    ZeLFOMeterDisplay* GetDisplay() const noexcept { return m_display; }
    /// The settings kept while no display shows them (null: none yet), and keeping the settings a
    /// display leaves as it goes.
    ZeXMLElement* GetKeptSettings() const noexcept { return m_kept.get(); }
    void KeepSettings(std::unique_ptr<ZeXMLElement> settings) noexcept;

private:
    ZeLFOMeterDisplay* m_display = nullptr;
    std::unique_ptr<ZeXMLElement> m_kept;
};

/// The kinds of a modulator, as stored by name in "Mode".
enum class ZeModulatorKind : int32_t
{
    Normal = 0,
    Envelope = 1,     ///< envelope follower on the audio input
    MIDIEnvelope = 2, ///< envelope triggered by notes, the "Trigger" switch or the audio level
    Random = 3,
    Pitch = 4,
};

/// One modulator. Owned by the plug-in's ZeModulatorBank; the plug-in outlives it. Its parameters
/// have no owner of their own: they reach the host list through RegisterHostParameters (the values
/// are stored by the modulator, never by the plug-in's parameter list). ProcessBlock runs on the audio thread
/// (under the plug-in's processing lock, trying its own lock for the targets: a busy list leaves the
/// targets for the next block); everything else on the GUI thread, where a busy lock throws
/// "Could not acquire lock.".
class ZeLFO final : public ZeParameterLinkOwner<ZeLFO>
{
public:
    static constexpr int32_t kTableLength = 8192;
    static constexpr int32_t kMaxTargetValues = 64;
    static const char* const kPitchModeNames[3];

    ZeLFO(ZeAudioPlugin* owner, int32_t index);
    ~ZeLFO() override;

    /// Discards the targets and returns every parameter and plain setting to its default.
    void SetupParameters();
    /// The bank's set-up once the modulator has its index and order base: the shape parameters
    /// bound to the oscillator (order values from 5 on) and the envelope kind's
    /// parameter block (its tremolo members from layout 91900 on, the reserved placeholders of
    /// layouts before 120000) bound to the envelope generator. GUI thread.
    void SetupAfterCreation();
    /// Adds the modulator's parameters to the plug-in's host list (while it builds the list):
    /// under "Modulators - Mod n" and its kind groups ("Shape", "Follower", "Envelope",
    /// "Randomizer", "Pitch"), each with an order value of at least the host order base; the
    /// settings that analyse audio only when the plug-in has audio input.
    void RegisterHostParameters();
    /// The lowest order value of the modulator's host parameters (90000 beyond the plug-in's
    /// legacy modulator count, else 0).
    int32_t GetHostOrderBase() const noexcept { return m_hostOrderBase; }
    void SetHostOrderBase(int32_t base) noexcept { m_hostOrderBase = base; }
    /// The group of the modulator's host parameters ("Modulators - Mod " and the 1-based index).
    ZeString GetHostGroup() const;
    /// Per sample rate, under the plug-in lock: phase 1, levels 0, the random window drawn, the
    /// detectors set up, the meters of the follower's and the envelope's pages at the new rate.
    void Prepare();
    /// The meters of the follower's and the envelope's pages start over: their panels (when shown)
    /// and the six meter sources behind them. Nothing in the program calls it; the editor may.
    /// GUI thread.
    void ResetDisplays();
    /// GUI or set-up thread: sets the level detector up with the current kind's settings (the
    /// follower's, or the envelope's detector rows) and the pitch detector with the pitch rows,
    /// when they changed and the plug-in has audio input. Waits for the modulator's lock.
    void ConfigureDetectors();
    /// The modulator's level detector (with its band-pass and the pitch detector beside it): made
    /// when the modulator has none yet and set up for the current settings when the plug-in runs at
    /// a sample rate; an existing one is kept as it is. GUI or set-up thread; waits for the
    /// modulator's lock ("Could not acquire lock." when it cannot be taken).
    ZeModulatorDetectors& EnsureLevelDetector();
    /// The detectors made so far, or null.
    ZeModulatorDetectors* GetDetectors() const noexcept { return m_detectors.get(); }
    /// One block of n samples (inputs may be null): computes the value and moves the targets.
    void ProcessBlock(float** inputs, int32_t n, int32_t channels);
    /// A note of the plug-in's MIDI dispatch (audio thread).
    void ProcessNote(int32_t channel, int32_t key, bool on, double velocity);
    /// The user grabs (releases) a control whose parameter is at index.
    void BeginTargetEdit(int32_t parameterIndex);
    void EndTargetEdit(int32_t parameterIndex, double value);
    /// "Enabled" changed: with RestoreWhenDisabled, remembers or restores the targets' values.
    void OnEnabledChanged();
    /// Back to the start position (phase 1), unless the modulator is off or learning.
    void RestartPosition() noexcept;

    /// The settings (not the targets) into or from the context's element.
    void Store(ZeStoreContext& context);
    /// "ParameterListPreset" (the target-list preset that was loaded last), "Enabled" (written only
    /// when on) and the links as "Parameter" children.
    void StoreTargetList(ZeStoreContext& context);
    /// StoreTargetList under the plug-in's change locks ("Could not acquire lock." when they cannot
    /// be taken); a load that made link parameters the plug-in had not got tells the plug-in that
    /// its parameter list changed. GUI thread.
    void StoreTargetListLocked(ZeStoreContext& context);
    /// The learn menu's "Reset": every link deleted and every setting back to its default.
    void Reset() override { SetupParameters(); }
    /// The refresh step of the links' upkeep: the links switched off are removed (under the lock)
    /// and the change is announced (posted), so that the windows showing the modulator follow.
    void Refresh()
    {
        RemoveDisabledLinks();
        PostChange();
    }
    /// A modulator preset ("ZeModulator"): the name and note asked first (false when cancelled),
    /// then the modulator's settings (never its targets) into the element.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName);
    /// Loads the modulator's settings from a preset element in one undo step, under the plug-in's
    /// processing lock (the targets stay), then shows the parameter replacement log; true.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window);

    /// The bank menu's randomisation of one modulator, as one undo step: under the plug-in's
    /// processing lock the targets are restored (when enabled and editable), a random "ZeModulator"
    /// preset is loaded and RandomTargets gives it new targets; then the links find their targets by
    /// name and remember the targets' values.
    void Randomize();
    /// Under the modulator lock ("Could not acquire lock." when busy): every link removed, then
    /// floor(b^(1/4)) links (0..3, b a random byte) with random targets, a link whose target an
    /// earlier one has already being dropped. The modulator's settings are kept.
    void RandomTargets();
    /// The modulator's presets ("ZeModulator"), made on first use.
    ZePresetManager& GetPresets();
    /// The presets of the modulator's target list, named after the plug-in ("<name>ModulatorParameters"),
    /// made on first use: a preset holds "Enabled" and the targets; loading one is an undo step.
    ZePresetManager& GetTargetListPresets();
    /// The "ZeModulator" preset loaded last (kept with the settings).
    ZeCurrentPreset CurrentPreset;
    /// The target-list preset that was loaded or saved last (kept in the state with the targets).
    ZeCurrentPreset TargetListPreset;

    ZeAudioPlugin* GetPlugin() const noexcept { return m_owner; }
    bool IsRunnable() const noexcept { return Enabled.IsOn() && !m_editingSuspended && !m_learning; }
    bool IsEditingSuspended() const noexcept { return m_editingSuspended; }
    int32_t GetIndex() const noexcept { return m_index; }
    /// The last block's value, -1..1.
    double GetOutput() const noexcept { return m_output; }
    double GetPhase() const noexcept { return m_phase; }
    void SetPhase(double phase) noexcept { m_phase = phase; }
    double GetDisplayPhase() const noexcept { return m_displayPhase; }
    /// The phase increment per sample of the last block.
    double GetIncrement() const noexcept { return m_increment; }
    void SetIncrement(double increment) noexcept { m_increment = increment; }
    ZeSignalGenerator& GetGenerator() noexcept { return m_generator; }
    /// The oscillator's shape as host parameters ("Shape" under the modulator's group).
    ZeShapeParameters& GetShapeParameters() noexcept { return m_shape; }
    /// GUI thread: rebuilds the oscillator's table when its shape changed since (a host or a link
    /// moved a shape parameter), under the plug-in's locks, since blocks write the shape settings
    /// while they hold them; then hands a table that differs from the one the blocks read over to
    /// them (PublishTable).
    void UpdateShape();
    /// GUI thread: when the generator rendered its table since the last call, copies it aside and,
    /// when it differs from the one the blocks read, swaps the two under the plug-in's locks, which
    /// a block holds throughout (and only tries to take): the audio thread never reads a table while
    /// it is written, and never waits for one.
    void PublishTable();
    /// The oscillator table read at a position p (in cycles), as the processing reads it (the table
    /// handed over last).
    float Lookup(double p) const noexcept;

    // ---- settings (see SetupParameters for names, ranges and defaults) ----
    ZeSwitchParameter Enabled;
    ZeDoubleParameter Frequency{ZeDoubleLaw::Plain};
    ZeSwitchParameter SideChain;
    ZeDoubleParameter AutomatedValue{ZeDoubleLaw::Percent};
    ZeSwitchParameter MIDIResetParameter;
    ZeHostSync Sync;
    int32_t Mode = 0;
    int32_t FeedbackChannel = 0;
    int32_t PhaseSyncGroup = 0;
    int32_t TransientMode = 0;
    bool RestoreWhenDisabled = false;
    bool AutomationR = false;
    bool AutomationW = false;
    bool ArpReset = false;
    /// The MIDI reset: a note that meets its settings (or a rising "MIDI reset parameter") starts
    /// the oscillator again at its "Phase"; with a single shot the oscillator then stops at the end of
    /// its shape. Its notes come through the modulator's ProcessNote (audio thread); its settings
    /// are written from the GUI thread.
    class ResetTrigger final : public ZeMIDIResetTrigger
    {
    public:
        explicit ResetTrigger(ZeLFO& owner) noexcept
            : m_owner(owner)
        {
        }
        void OnTrigger() override { m_owner.m_phase = phase; }

    private:
        ZeLFO& m_owner;
    } MIDIReset{*this};
    ZeDoubleParameter PitchModulation{ZeDoubleLaw::Percent};
    ZeDoubleParameter TransientModulation{ZeDoubleLaw::Percent};

    /// Kind 1: the envelope follower.
    struct Follower
    {
        ZeDoubleParameter LFOModulation{ZeDoubleLaw::Percent};
        ZeDoubleParameter Attack{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter Release{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter Hold{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter RMSLength{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter Delay{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter Phase{ZeDoubleLaw::Plain};
        ZeDoubleParameter IntervalSize{ZeDoubleLaw::Plain};
        ZeValueParameter_Decibel2 LevelMin;
        ZeValueParameter_Decibel2 LevelMax;
        ZeDoubleParameter Threshold{ZeDoubleLaw::Plain};
        /// The band-pass's high-pass end ("Off" at 20 Hz) and low-pass end ("Off" at 20 kHz).
        ZeFrequencyParameter BandpassMin{ZeOffEnd::Minimum};
        ZeFrequencyParameter BandpassMax{ZeOffEnd::Maximum};
        ZeValueParameter_Quartic BandpassQ;
        int32_t ReleaseTimeMode = 0;
        int32_t FollowerMode = 2;
        bool Project = false;
        bool Maximize = false;
    } m_follower;

    /// Kind 2: the triggered envelope.
    struct Envelope
    {
        ZeDoubleParameter LFOModulation{ZeDoubleLaw::Percent};
        ZeSwitchParameter Trigger;
        ZeDoubleParameter ThresholdOn{ZeDoubleLaw::Plain};
        ZeDoubleParameter ThresholdOff{ZeDoubleLaw::Plain};
        ZeDoubleParameter DetectorAttack{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter DetectorRelease{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter DetectorHold{ZeDoubleLaw::LinearTime};
        ZeDoubleParameter RMSLength{ZeDoubleLaw::LinearTime};
        /// The audio trigger's band-pass, as the follower's ("Off" at 20 Hz and at 20 kHz).
        ZeFrequencyParameter BandpassMin{ZeOffEnd::Minimum};
        ZeFrequencyParameter BandpassMax{ZeOffEnd::Maximum};
        ZeValueParameter_Quartic BandpassQ;
        ZeDoubleParameter Phase{ZeDoubleLaw::Plain};
        ZeDoubleParameter IntervalSize{ZeDoubleLaw::Plain};
        int32_t ActionOn = 0;
        int32_t ActionOff = 4;
        int32_t AudioTrigger = 0;
        int32_t ReleaseTimeMode = 0;
        int32_t MIDIChannel = 0;
        int32_t MIDINoteMin = 0;
        int32_t MIDINoteMax = 127;
        bool Project = false;
        /// The envelope generator, on the plug-in's processing lock (the block holds it; other
        /// threads wait for it, the block only tries it). Its edited settings become current at
        /// each start.
        ZeADSR adsr;
        /// The generator's settings as parameters (the host's and the editor's face of them).
        ZeEnvelopeParameterBlock block{adsr, true};
        /// The envelope's run: not started until the first trigger.
        ZeADSRVoice run;
        int32_t gate = 0;
        int32_t heldNotes = 0;
        bool previousTrigger = false;
    } m_envelope;

    /// Kind 3: the random generator.
    struct Random
    {
        ZeDoubleParameter LFOModulation{ZeDoubleLaw::Percent};
        ZeDoubleParameter Speed{ZeDoubleLaw::Plain};
        ZeDoubleParameter Smoothness{ZeDoubleLaw::Percent};
        ZeDoubleParameter Phase{ZeDoubleLaw::Plain};
        ZeDoubleParameter IntervalSize{ZeDoubleLaw::Plain};
        int32_t Mode = 0;
        bool EachTargetDifferent = false;
        bool SyncToLFO = false;
        bool Project = false;
        bool TrueRandom = false;
        double time = 0.0;
        uint64_t lastStep = 0;
        uint32_t window[4] = {0, 0, 0, 0};
        double noteValue = 0.0;
    } m_random;

    /// Kind 4: the pitch detector's settings.
    ZePitchDetectorParameters m_pitch;

    /// The follower's (0) and the envelope's (1) meters, which their pages of the editor show.
    ZeLFOMeterFeed& GetMeterFeed(int32_t kind) noexcept { return m_meters[kind == 1 ? 1 : 0]; }

protected:
    ZeAudioPlugin* GetLinkPlugin() const noexcept override { return m_owner; }

private:
    bool HasAudioInput() const noexcept;
    /// A kind's value v (0..1) in -1..1: through the shape when projected, else 2v - 1.
    double Project(double v, bool project, const ZeDoubleParameter& phase,
                   const ZeDoubleParameter& size) const noexcept;
    double ProcessFollower(float** inputs, int32_t n, int32_t channels, double lfo);
    /// n drives the envelope's time; analysed samples of the inputs feed its audio trigger.
    double ProcessEnvelope(float** inputs, int32_t n, int32_t analysed, int32_t channels, double lfo);
    /// Replaces the block's input by the chosen feedback channel when the plug-in reaches one;
    /// returns the number of samples to analyse (n without a feedback channel).
    int32_t RouteFeedbackInput(float**& inputs, int32_t n, int32_t& channels, float** feedback) noexcept;
    /// How DetectPitch reads the pitch range: a logarithmic position in -1..1 (the pitch kind's
    /// value), or a linear one in 0..1 (the level kinds' "Pitch modulation").
    enum class PitchScale
    {
        Logarithmic,
        Linear,
    };
    /// The detected pitch of the first channel over the pitch range, auto-tuned when the pitch rows
    /// ask for it (the last result while nothing is detected).
    double DetectPitch(float** inputs, int32_t n, PitchScale scale = PitchScale::Logarithmic);
    /// The pitch and transient measures the level kinds blend into their detector's block: the
    /// linear pitch of the first channel when "Pitch modulation" is on, the amounts and the mode.
    ZeInputModulation ReadInputModulation(float** inputs, int32_t n);
    void ProcessRandom(int32_t n, double lfo, double* values, int32_t count);
    void GateEnvelope(bool on);
    void RunAction(int32_t action);
    /// The envelope generator's settings of a new modulator (every other value at the generator's
    /// default), made current and built. GUI or set-up thread, under the generator's lock.
    void ResetEnvelopeGenerator();
    /// The envelope's run back to not started, keeping its room (no allocation).
    void StopEnvelopeRun() noexcept;
    void ApplyToTargets(double out, const double* values, bool multi);
    void StoreFollower(ZeStoreContext& context);
    void StoreEnvelope(ZeStoreContext& context);
    void StoreRandom(ZeStoreContext& context);
    void StorePitch(ZeStoreContext& context);
    void ResetFollower();
    /// The envelope's settings to their defaults; the audio-trigger rows only when asked.
    void ResetEnvelope(bool audioRows);
    void ResetRandom();
    void ResetPitch();

    ZeAudioPlugin* m_owner;
    int32_t m_index;
    int32_t m_hostOrderBase = 0;
    ZeSignalGenerator m_generator;
    /// The two copies of the generator's table (with its two guard samples after the end): the blocks
    /// read the handed-over one, the GUI side fills the other (PublishTable).
    std::unique_ptr<float[]> m_tables[2];
    const float* m_blockTable = nullptr;
    /// The generator's render count when its table was last compared with the blocks' (PublishTable).
    uint32_t m_publishedRenders = 0;
    ZeShapeParameters m_shape;
    double m_phase = 1.0;
    double m_displayPhase = 0.0;
    double m_increment = 0.0;
    double m_output = 0.0;
    double m_followerLevel = 0.0;
    double m_envelopeLevel = 0.0;
    double m_followerRaw = 0.0;
    std::unique_ptr<ZeModulatorDetectors> m_detectors;
    ZeLFOMeterFeed m_meters[2];
    /// The audio trigger's last detected level (linear), for the envelope page's meters.
    double m_envelopeDetected = 0.0;
    /// Written by the GUI side (an edit, a load) while the blocks read it (IsRunnable).
    std::atomic<bool> m_editingSuspended{false};
    bool m_enabledPrevious = false;
    bool m_midiResetPrevious = false;
    /// The notes held on each MIDI channel, as the MIDI reset's "only first" and "only last" read them.
    int32_t m_heldNotes[16] = {};
    std::unique_ptr<ZePresetObject> m_presetObject;
    std::unique_ptr<ZePresetManager> m_presets;
    std::unique_ptr<ZePresetObject> m_targetPresetObject;
    std::unique_ptr<ZePresetManager> m_targetPresets;
};
