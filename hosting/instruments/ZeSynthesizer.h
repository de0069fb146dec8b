// ZeSynthesizer: the framework's instrument plug-in: globals, voice pool and voicing, pitch and
// glide, MIDI input with controller transforms, its stored state and block rendering.
#pragma once

#include "audio/midi/ZeMIDIProcessorBase.h"
#include "core/containers/ZeArray.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeThreadPool.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/ZeUnitParameter.h"
#include "hosting/instruments/ZeSynthesizerSources.h"
#include "hosting/instruments/ZeSynthesizerVoice.h"
#include "modulation/ZeEnvelopeParameterBlock.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/// The velocity range of the instrument, in decibels: its minimum reads "Off".
class ZeVelocityRangeParameter final : public ZeDecibelParameter
{
public:
    ZeVelocityRangeParameter();
};

/// The instrument: notes become voices (256 records made at construction), rendered by a hosted
/// sound generator (a plug-in that implements ZeSynthesizerGenerator) and mixed into the outputs
/// under the global envelope. The instrument-wide settings are its parameters in a fixed order
/// (SetupGlobals), which is also the order of its stored state.
///
/// Threads: notes and controllers arrive on the audio thread through the plug-in's MIDI road and are
/// queued; ProcessBasicPlugin dispatches them at their sample offsets and renders the voices,
/// single-threaded or with renderer tasks on the shared worker pool that claim batches of voices
/// beside the audio thread (each batch summed in voice order into a partial mix, the partials into
/// the outputs in batch order without a lock, so both ways give the same samples). The audio thread
/// only tries locks; a pool whose lock is busy renders that block on the audio thread. Set-up and
/// stores on the GUI thread. Does not own the generator (SetGenerator).
class ZeSynthesizer : public ZeAudioPluginWithFX
{
    friend class ZeSynthesizerEditor;

public:
    static constexpr int32_t kVoiceCount = 256;
    static constexpr int32_t kEventCapacity = 256;
    static constexpr int32_t kHarmonyNotes = 6;
    static constexpr int32_t kTransformCount = 8;

    enum VoicingMode : int32_t
    {
        kPolyphonicPerNote = 0,
        kPolyphonic = 1,
        kMonophonic = 2,
        kTrigger = 3,
    };
    enum RestartMode : int32_t
    {
        kRestartNone = 0,
        kRestartSmooth = 1,
        kRestartSmoothEvenOff = 2,
        kRestartBrutal = 3,
        kRestartNew = 4,
        kRestartNewBrutal = 5,
    };
    /// The transforms in the instrument's order.
    enum Transform : int32_t
    {
        kTransformPressure,
        kTransformPitchBend,
        kTransformModWheel,
        kTransformTimbre,
        kTransformBreath,
        kTransformExpression,
        kTransformNoteOff,
        kTransformSustain,
    };

    ZeSynthesizer();
    ~ZeSynthesizer() override;

    /// Sets up every instrument-wide parameter in its order (once, after construction).
    void SetupGlobals();
    void SetupProduct() override;
    void Teardown() override;

    /// The generator that renders the voices (not owned; null: voices end at once). GUI thread,
    /// before processing; the voices get generator records made now.
    void SetGenerator(ZeAudioPlugin* plugin, ZeSynthesizerGenerator* generator);
    /// Passed on to the parent, then under the root's two set-up locks every voice ends and gets a
    /// generator record made afresh (the generator's voices were built for another configuration).
    void RebuildVoiceStates() override;
    /// A host that hands its voices to the instrument keeps, per voice, what the generator plug-in
    /// keeps (ForwardCreateVoiceState). Not on the audio thread.
    std::unique_ptr<ZeVoiceState> CreateVoiceState() override;
    /// CreateVoiceState of the generator plug-in the instrument holds, its result returned; null
    /// without one.
    std::unique_ptr<ZeVoiceState> ForwardCreateVoiceState();
    /// The plug-in's list, then the point parameters of the instrument's own shapes ("Velocity
    /// shape", "Glide shape", the eight "Controller transform - ..." sets) while they exist.
    void CreateParameters() override;
    /// The base's reset, then each shape makes or drops its point parameters as its envelope's
    /// assignable option (or the automation compatibility mode) asks; true when any set changed.
    bool ResetParameters() override;
    /// "Velocity interpolation" and "Fade time" are enabled exactly while "Volume by velocity" is
    /// on; then every parameter's control shows its flags (the base). True when any control was
    /// shown or hidden.
    bool UpdateParameterControls() override;
    /// The editor fills its area, scrolling or not, and the globals' panels and first items take
    /// their column counts.
    void PrepareEditor(ZeControl* window) override;
    /// The number of shapes whose points the instrument offers, and shape i with its group text, in
    /// the order of the set-up: velocity, glide, then the transforms pressure, pitch-bend,
    /// modulation wheel, timbre, breath, expression, sustain and note-off.
    static constexpr int32_t kPointShapeCount = 2 + kTransformCount;
    ZeModulationShape& GetPointShape(int32_t i) noexcept;
    static ZeString GetPointShapeName(int32_t i);

    // ---- processing ----
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    void ProcessMIDIEvent(const uint8_t* message) override;
    void ClearMIDIState() override;
    bool MaySleep() override;
    void ProcessUpdate() override;
    /// Publishes the pedal settings and the pitch factors before blocks (settings pending).
    void PrepareSettings();
    /// The "AnalogDrift" panel's switch, depth and speed into the modulator set's drift settings.
    void PublishDrift() noexcept;
    /// Sizes the per-voice buffers of the sources in use for the longest sub-block (GUI thread, at
    /// set-up under the plug-in's locks).
    void ReserveVoiceBuffers();
    /// The set's uses changed (its posted OnActiveChanged, GUI thread): ReserveVoiceBuffers under the
    /// plug-in's locks.
    void OnModulatorUsesChanged();
    /// Everything back to the start: voices, controllers, the queue, the held notes, the random state.
    void ResetAll();
    void ResetProcessing();
    void ResetVoices();
    /// Seeds the instrument's own 48-bit generator (voice seeds and note panorama).
    void SetRandomState(uint64_t state) noexcept { m_random = state & ZeRandom::kMask; }

    // ---- note events ----
    /// Filters a note (note range), queues it with its harmony copies (audio thread, no allocation
    /// while the queue has room: a full queue drops the note).
    void QueueNote(const ZeMIDINoteEvent& event);
    void DispatchNoteEvent(const ZeMIDINoteEvent& event, double pitchOffset);
    void NoteOn(const ZeMIDINoteEvent& event, double pitchOffset);
    void NoteOff(const ZeMIDINoteEvent& event, double pitchOffset);
    void Pressure(const ZeMIDINoteEvent& event);
    void ProcessPitchBendValue(int32_t channel, double value);
    void ProcessControllerValue(int32_t channel, int32_t controller, double value);
    void ProcessTimbre(int32_t channel, double x);
    /// Registered parameter 0 (pitch-bend sensitivity, value = MSB x 128 + LSB) and 6 (MPE).
    bool ProcessRegisteredParameter(int32_t channel, int32_t number, int32_t value);
    /// Clamps and sets "Pitch-bend range"; true.
    virtual bool SetPitchBendRange(double range);
    /// Whether the voices are mixed into the output bus; every bus here.
    virtual bool IsBusActive(int32_t /*bus*/) const noexcept { return true; }
    /// With "Learn" on: the keys down, lowest first, set the harmony notes' offsets from the lowest
    /// (handed to the periodic update; audio thread, no allocation).
    void LearnHarmony();
    /// Applies a harmony that learning found (GUI thread); true when something was applied.
    bool ApplyLearnedHarmony();
    /// The MIDI processor follows the plug-in's MPE settings (zones, configuration lock).
    void SyncMPEZones() noexcept;
    /// "Gain" times "Volume" as a ramp over the block, then "Panorama" per bus with two channels.
    void ApplyOutputStage(float** outputs, int32_t n) noexcept;

    // ---- voice pool ----
    ZeSynthesizerVoice* AllocateVoice(const ZeMIDINoteEvent& event, double pitchOffset, bool glide);
    void RetuneVoice(ZeSynthesizerVoice& voice, const ZeMIDINoteEvent& event, double pitchOffset, bool glide);
    void HoldVoice(const ZeMIDINoteEvent& event);
    void ReleaseVoice(ZeSynthesizerVoice& voice, bool byKey);
    void KillVoice(ZeSynthesizerVoice& voice);
    void StopVoice(ZeSynthesizerVoice& voice, bool checkMembership);
    void ExpectNoteOff(int32_t note, int32_t channel);
    int32_t GetActiveCount() const noexcept { return m_activeCount; }
    int32_t GetFreeCount() const noexcept { return m_freeCount; }
    ZeSynthesizerVoice* GetActiveHead() const noexcept { return m_activeHead; }
    ZeSynthesizerVoice* GetFreeHead() const noexcept { return m_freeHead; }
    ZeSynthesizerVoice* GetActiveTail() const noexcept { return m_activeTail; }
    /// The note events waiting for their sub-block.
    int32_t GetQueuedCount() const noexcept { return static_cast<int32_t>(m_queue.size()); }
    ZeSynthesizerVoice& GetVoice(int32_t index) noexcept { return *m_voices[static_cast<size_t>(index)]; }
    ZeSynthesizerVoice* GetReferenceVoice() const noexcept { return m_referenceVoice; }
    int32_t GetHeldNoteCount() const noexcept { return static_cast<int32_t>(m_heldNotes.size()); }
    int32_t GetExpectedNoteOffs(int32_t note, int32_t channel) const noexcept;
    int32_t GetLastNoteOn() const noexcept { return m_lastNoteOn; }

    // ---- pitch, tuning, glide, velocity ----
    void UpdatePitchFactors(bool immediate);
    void SmoothPitchFactors(int32_t n);
    double ShapeVelocity(double v) noexcept;
    double VelocityGain(double shaped) const noexcept;
    void SetVoiceVelocity(ZeSynthesizerVoice& voice, double v);
    void StartGlide(ZeSynthesizerVoice& voice, double fromLogFrequency);
    void GlideFromNote(ZeSynthesizerVoice& voice, int32_t note);
    void AdvanceGlide(ZeSynthesizerVoice& voice, int32_t n) noexcept;
    void VoicePitchFactor(ZeSynthesizerVoice& voice) noexcept;
    void ResetTuning();
    /// Replaces the table by 128 frequencies (a micro-tuning) and marks it custom.
    void SetCustomTuning(const double* frequencies);
    /// Posts OnSettingsChanged with the flag as its value, under the global event lock, when it
    /// has handlers and its notifications are not suspended (SettingsNotificationsSuspended at 0
    /// or below). The tuning settings post it (flag 0) whenever the table changes. Any thread.
    void PostSettingsChanged(int32_t flag);
    /// The instrument's settings changed outside its controls (a tuning loaded or reset); posted.
    ZeEvent<ZePluginEventArgs> OnSettingsChanged;
    /// Above 0, PostSettingsChanged posts nothing (a load or a set-up that changes many settings).
    std::atomic<int32_t> SettingsNotificationsSuspended{0};
    const std::array<double, 128>& GetTuning() const noexcept { return m_tuning; }
    bool IsTuningCustom() const noexcept { return m_tuningCustom; }
    double GetChannelPitchFactor(int32_t channel) const noexcept { return m_pitch[channel & 15].current; }

    // ---- oscillator pitch controls ----
    /// The four pitch parameters of a pitch-controlled source, set up on the instrument with the
    /// prefix; "Semitones" and "Cents" modulated per voice, "Cents" with analog drift 0.2.
    void SetupPitchControls(ZeChoiceParameter& mode, ZeValueParameter_Int& octaves, ZeDoubleParameter& semitones,
                            ZeDoubleParameter& cents, const ZeString& prefix);
    /// The pitch (with frequency: Hz, else the ratio) of the voice into out; true when out holds n
    /// values, false when out[0] holds one for the block.
    static bool ComputePitch(const ZeSynthesizerVoice& voice, double* out, int32_t n, int32_t mode,
                             ZeValueParameter_Int& octaves, ZeDoubleParameter& semitones, ZeDoubleParameter& cents,
                             bool withFrequency);
    /// The pitch ratio alone (ComputePitch without a mode and without the voice's frequency).
    static bool ComputePitchRatio(const ZeSynthesizerVoice& voice, double* out, int32_t n,
                                  ZeValueParameter_Int& octaves, ZeDoubleParameter& semitones,
                                  ZeDoubleParameter& cents);
    static bool IsPitchModulated(ZeDoubleParameter& semitones, ZeDoubleParameter& cents);
    /// Whether the pitch of the voice changes within a block: "Normal" while the voice glides, or
    /// "Semitones" or "Cents" modulated.
    static bool NeedsPitchBlock(const ZeSynthesizerVoice& voice, int32_t mode, ZeDoubleParameter& semitones,
                                ZeDoubleParameter& cents);

    // ---- store ----
    void Store(ZeStoreContext& context) override;
    /// The instrument's own part before the plug-in's: sources, "Tuning", shapes, "ApplyADSR".
    void StoreInstrument(ZeStoreContext& context);
    /// A group's parameters; the "Glide" group adds the glide shape (repaired when damaged).
    bool StoreGroup(ZeParameter* group, ZeStoreContext& context) override;
    /// Set when the last load found a damaged "Tuning" buffer (and kept the default tuning).
    bool WasTuningDamaged() const noexcept { return m_tuningDamaged; }

    // ---- parts ----
    ZeModulatorSet& GetModulators() noexcept { return m_modulators; }
    ZeEnvelopeSource& GetGlobalEnvelope() noexcept { return m_globalEnvelope; }
    int32_t GetGlobalEnvelopeIndex() const noexcept { return m_globalEnvelopeIndex; }
    ZeModulationShape& GetVelocityShape() noexcept { return m_velocityShape; }
    ZeModulationShape& GetGlideShape() noexcept { return m_glideShape; }
    ZeModulationShape& GetTransform(int32_t index) noexcept { return m_transforms[static_cast<size_t>(index)]; }
    ZeMIDIProcessorBase& GetNoteTables() noexcept { return m_notes; }
    /// The clock the time sources read (seconds); the block start's transport time or the system's.
    double GetNowSeconds() const noexcept { return m_now; }
    void SetNowSeconds(double seconds) noexcept { m_now = seconds; }
    /// The time sources' clock for a block: the host's position in seconds while its transport
    /// plays, else the given system time.
    static double SourceClockSeconds(const ZeAudioTimeInfo& host, double hostSampleRate, double systemSeconds) noexcept;
    bool m_multiThreaded = false;
    /// The blocks rendered on the audio thread because the pool's lock was busy.
    int32_t GetPoolFallbacks() const noexcept { return m_poolFallbacks; }
    /// The pool of the voice tasks (the shared worker pool by default); GUI thread, not while processing.
    void SetWorkerPool(ZeThreadPool* pool);
    /// Whether the modulation of the parameters the generator names (GetVoiceModulatedParameters) is
    /// worked out for a batch of voices at once before they render (on by default); off, each voice
    /// asks for its own as it renders. Both give the same samples. GUI thread, not while processing.
    void SetVoiceModulationGathered(bool on) noexcept { m_gatherModulation = on; }
    bool IsVoiceModulationGathered() const noexcept { return m_gatherModulation; }
    /// The modulation blocks worked out for batches of voices at once so far (one per parameter and
    /// batch of voices).
    int64_t GetGatheredModulationCount() const noexcept { return m_gatheredCount.load(std::memory_order_relaxed); }

    // ---- globals (their order is the parameter list's) ----
    ZeSwitchParameter trigger;
    ZeTabParameter tabGlobals;
    ZeGroupParameter panelGlobals;
    ZeDecibelParameter gainOut;
    ZeDoubleParameter volume{ZeDoubleLaw::Plain};
    ZeValueParameter_Panning panorama;
    ZeValueParameter_Panning notePanorama;
    ZeChoiceParameter voicingMode;
    ZeChoiceParameter quality;
    ZeChoiceParameter qualityRendering;
    ZeSwitchParameter randomNotePanorama;
    ZeSwitchParameter processNotes;
    ZeGroupParameter panelGlobalPitch;
    ZeValueParameter_Int globalOctaves{ZeIntForm::Toggle};
    ZeValueParameter_PlusMinus12 globalSemitones;
    ZeDoubleParameter tuning{ZeDoubleLaw::Plain};
    ZeDoubleParameter pitchBendRange{ZeDoubleLaw::Plain};
    ZeSwitchParameter lockMicrotuning;
    ZeGroupParameter analogDrift;
    /// The analog drift's depth, an amount 0..1 that scales and ramps as every unit amount does.
    ZeUnitParameter driftDepth;
    ZeDoubleParameter driftSpeed{ZeDoubleLaw::Plain};
    ZeTabParameter tabVoicing;
    ZeGroupParameter panelVoicing;
    ZeChoiceParameter restartMode;
    ZeChoiceParameter voiceToKill;
    ZeChoiceParameter maxVoices;
    ZeValueParameter_Int maxVoicesPerNote;
    ZeDoubleParameter filterFollowMono{ZeDoubleLaw::Time};
    ZeOffDoubleParameter stopWhenSilent;
    ZeValueParameter_Int noteMin{ZeIntForm::Note};
    ZeValueParameter_Int noteMax{ZeIntForm::Note};
    ZeChoiceParameter globalADSRUse;
    ZeDoubleParameter sustainMinimum{ZeDoubleLaw::Plain};
    ZeSwitchParameter monoToggle;
    ZeSwitchParameter allowMultiMono;
    ZeSwitchParameter enableSustain;
    ZeSwitchParameter enableSostenuto;
    ZeSwitchParameter volumeMIDI;
    ZeSwitchParameter panoramaMIDI;
    ZeSwitchParameter pitchBendInRelease;
    ZeSwitchParameter equalRandom;
    ZeGroupParameter glide;
    ZeDoubleParameter glideTime{ZeDoubleLaw::Time};
    ZeSwitchParameter glideAlways;
    ZeSwitchParameter glideTrackFrequency;
    ZeSwitchParameter glideFromLastPressed;
    ZeSwitchParameter glidePerOctave;
    ZeSwitchParameter glideFilterFollows;
    ZeTabParameter tabVelocity;
    ZeGroupParameter panelVolume;
    ZeGroupParameter columnLeft;
    ZeVelocityRangeParameter velocityRange;
    ZeValueParameter_SquareTime volumeFadeTime;
    ZeGroupParameter columnRight;
    ZeSwitchParameter volumeByVelocityMaster;
    ZeSwitchParameter velocityInterpolation;
    ZeSwitchParameter volumeByVelocity;
    ZeSwitchParameter volumeByVelocityOff;
    ZeSwitchParameter volumeByAftertouch;
    ZeTabParameter tabControllers;
    ZeSwitchParameter modWheelIsTimbre;
    ZeSwitchParameter timbreBipolar;
    ZeSwitchParameter timbreDefaultMin;
    ZeSwitchParameter pitchBendBipolar;
    ZeSwitchParameter linearSmoothing;
    ZeSwitchParameter timbreInitial64;
    ZeGroupParameter panelSmoothing;
    /// A smoothing time in seconds, shown as a time (as "Filter follow mono").
    struct SmoothingTime : ZeDoubleParameter
    {
        SmoothingTime()
            : ZeDoubleParameter(ZeDoubleLaw::Time)
        {
        }
    };
    /// The ten named smoothing times, then "SmoothMain" 1..16.
    std::array<SmoothingTime, 26> smoothing;
    ZeTabParameter tabHarmony;
    ZeGroupParameter panelHarmony;
    ZeSwitchParameter harmonyLearn;
    struct HarmonyNote
    {
        ZeGroupParameter enabled;
        ZeValueParameter_Int offset{ZeIntForm::Toggle};
        ZeValueParameter_PlusMinus12 detune;
        ZeDoubleParameter velocity{ZeDoubleLaw::Plain};
        ZeDoubleParameter delay{ZeDoubleLaw::Plain};
    };
    std::array<HarmonyNote, kHarmonyNotes> harmony;

    /// The plug-in offers the "Trigger" switch first (set before SetupGlobals).
    bool hasTriggerSwitch = false;
    /// The apply-ADSR flag ("ApplyADSR"), which only travels with the stored state.
    bool applyADSR = true;

    // ---- the voice sources, in catalogue order ----
    ZeVoiceFieldSource srcPressure{ZeVoiceFieldSource::Field::Pressure};
    ZeVoiceFieldSource srcPressureOne{ZeVoiceFieldSource::Field::PressureFromOne};
    ZeChannelControllerSource srcPitchBend;
    ZeChannelControllerSource srcModWheel;
    ZeChannelControllerSource srcTimbre;
    ZeControllerSource srcBreath;
    ZeControllerSource srcExpression;
    ZeControllerSource srcSustain;
    std::array<ZeChannelControllerSource, 16> srcMain;
    ZePlainVoiceSource srcKey{ZePlainVoiceSource::Kind::Key};
    ZeVoiceFieldSource srcFrequency{ZeVoiceFieldSource::Field::Frequency};
    ZePlainVoiceSource srcVelocity{ZePlainVoiceSource::Kind::Velocity};
    ZePlainVoiceSource srcVelocityMono{ZePlainVoiceSource::Kind::VelocityFollowsMono};
    ZeVoiceFieldSource srcVelocityOff{ZeVoiceFieldSource::Field::VelocityOff};
    ZeNoteRandomSource srcNoteRandom1{ZeNoteRandomSource::Kind::NoteRandom, 1};
    ZeNoteRandomSource srcNoteRandom2{ZeNoteRandomSource::Kind::NoteRandom, 1};
    ZeNoteRandomSource srcNoteRandomPos{ZeNoteRandomSource::Kind::ByPosition, 1};
    ZeNoteRandomSource srcRandomEvery4{ZeNoteRandomSource::Kind::RandomEvery, 4};
    ZeNoteRandomSource srcRandomEvery16{ZeNoteRandomSource::Kind::RandomEvery, 16};
    ZeTrueRandomSource srcTrueRandom;
    ZeTimerSource srcTime;
    ZeSequenceSource srcSequence1{185764389u};
    ZeSequenceSource srcSequence2{647328973u};
    ZePlainVoiceSource srcConstant{ZePlainVoiceSource::Kind::Constant};
    ZeNoiseSource srcNoise1{false};
    ZeNoiseSource srcNoise2{false};
    ZeNoiseSource srcTrueNoise{true};
    ZeGateSource srcGate{false};
    ZeGateSource srcGateNoSustain{true};
    ZeNoteRandomSource srcFlipFlop1{ZeNoteRandomSource::Kind::FlipFlop, 1};
    ZeNoteRandomSource srcFlipFlop2{ZeNoteRandomSource::Kind::FlipFlop, 2};
    ZeNoteRandomSource srcFlipFlop4{ZeNoteRandomSource::Kind::FlipFlop, 4};
    ZeNoteRandomSource srcCounter4{ZeNoteRandomSource::Kind::Counter, 4};
    ZeNoteRandomSource srcCounter8{ZeNoteRandomSource::Kind::Counter, 8};
    ZeNoteRandomSource srcCounter16{ZeNoteRandomSource::Kind::Counter, 16};
    ZeNoteRandomSource srcPolyphony2{ZeNoteRandomSource::Kind::Polyphony, 2};
    ZeNoteRandomSource srcPolyphony4{ZeNoteRandomSource::Kind::Polyphony, 4};
    ZeNoteRandomSource srcPolyphony8{ZeNoteRandomSource::Kind::Polyphony, 8};
    ZePlainVoiceSource srcRandomOnNote{ZePlainVoiceSource::Kind::RandomOnNote};
    ZeNoteRandomSource srcTimeFromPress{ZeNoteRandomSource::Kind::TimeFromPress, 1};
    ZeNoteRandomSource srcTimeFromRelease{ZeNoteRandomSource::Kind::TimeFromRelease, 1};
    std::array<ZeCustomModulationSource, 8> srcCustom;
    /// "Process": post-processes the value its Input's own modulation gives (level, offset,
    /// smoothing, shape), after the catalogue so that the sources before it keep their indices.
    ZeProcessSource srcProcess;

    // ---- controller values (per channel unless shared) ----
    double bend[16] = {};
    double bendSource[16] = {};
    double modWheel[16] = {};
    double timbre[16] = {};
    double timbreInitial[16] = {};
    double timbreRaw[16] = {};
    double breath = 0.0;
    double expression = 0.0;
    double sustain = 0.0;
    double mainControllers[16][16] = {};
    /// The controller number of each of the 16 main controllers (-1: none) and whether it is per
    /// channel (1) or sets all channels (0); kept by the MIDI settings.
    int32_t mainControllerNumbers[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t mainControllerPerChannel[16] = {};
    /// What the synthesizer publishes for its generator before a block (PrepareSettings).
    struct RenderSettings
    {
        int32_t voicingMode = 0;
        int32_t restartMode = 0;
        int32_t voiceToKill = 0;
        double filterFollowMono = 0.0;
        int32_t qualityIndex = 0;
        bool qualityOn = false;
        bool qualityAboveMedium = false;
        int32_t oversampling = 1;
        int32_t oversamplingLog2 = 0;
        double oversamplingReciprocal = 1.0;
        /// 128, 64, 32, 16, 8, 8, 4, 2, 1 for the quality indices 0 to 8.
        int32_t qualityStep = 128;
        /// The anti-alias low-pass at 20 kHz for the oversampled rate (no sections below "Highest").
        ZeBiquadCascade antiAlias;
    };
    const RenderSettings& GetRenderSettings() const noexcept { return m_renderSettings; }

private:
    /// The glide shape as a new instrument has it: the straight line from 0 to 1, its ends fixed in
    /// place and height (a glide always runs from the old pitch to the new one).
    void ResetGlideShape();

    struct PitchRecord
    {
        double current = 1.0;
        double target = 1.0;
        double base = 1.0;
    };
    struct QueuedEvent
    {
        ZeMIDINoteEvent event;
        double pitchOffset = 0.0;
        bool harmonyCopy = false;
    };
    class RenderTask;
    /// The harmony a learning note found on the audio thread, applied to the parameters by the
    /// periodic update (a parameter change notifies the editor and the host).
    struct LearnedHarmony
    {
        /// Odd while the audio thread writes; the update applies an even value it has not seen.
        std::atomic<uint32_t> sequence{0};
        std::atomic<int32_t> count{0};
        std::atomic<int32_t> offsets[kHarmonyNotes] = {};
        uint32_t applied = 0;
    };
    /// The note tables (pedals, held counts; harmony copies counted as notes of their own);
    /// note-offs that pedals and all-notes-off make are queued as they are.
    class NoteTables : public ZeMIDIProcessorBase
    {
    public:
        explicit NoteTables(ZeSynthesizer& owner) noexcept
            : m_owner(owner)
        {
        }
        void ProcessNoteDirect(const ZeMIDINoteEvent& event) override;
        /// The base's note-offs, then no key counts as down for the instrument's note handling.
        void ProcessAllNotesOff(uint32_t offset, double time) override;

    private:
        ZeSynthesizer& m_owner;
    };

    void SetupSources();
    /// The ten named controller smoothing times, then "SmoothMain" 1..16, each kept in its source.
    void SetupSmoothingTimes();
    /// The harmony's virtual notes: per note its panel, offset, detune, velocity and delay.
    void SetupHarmonyNotes();
    /// Has the editor lay its parameters out again (one posted request at a time).
    void PostLayoutChange();
    void LinkVoice(ZeSynthesizerVoice& voice, bool toActive, bool atHead) noexcept;
    void UnlinkVoice(ZeSynthesizerVoice& voice) noexcept;
    void ClearVoiceForStart(ZeSynthesizerVoice& voice) noexcept;
    void EndVoiceState(ZeSynthesizerVoice& voice) noexcept;
    void ApplyVoiceLimit(ZeSynthesizerVoice* created);
    void PushHeldNote(int32_t note);
    double NoteFrequency(int32_t note, double pitchOffset) const noexcept;
    void GlideSourceForAllocation(ZeSynthesizerVoice& voice);
    int32_t EffectiveVoicingMode() const noexcept;
    uint32_t NextRandom() noexcept;
    double EvaluateTransform(int32_t index, double x) noexcept;
    void ResetControllers() noexcept;
    void RenderVoice(ZeSynthesizerVoice& voice, int32_t l, bool inTask) noexcept;
    /// The first part of a voice's sub-block: its sources' ProcessVoice, the glide and the pitch.
    void StartVoiceBlock(ZeSynthesizerVoice& voice, int32_t l) noexcept;
    /// The rest: the generator renders the voice, then its gain, fade, panorama and end.
    void FinishVoiceBlock(ZeSynthesizerVoice& voice, int32_t l, bool inTask) noexcept;
    /// Works out, for the started voices begin..end of the sub-block, the modulation of each
    /// parameter the generator named, all voices in one call, and hands each voice its blocks; the
    /// number of parameters gathered (0: the voices compute their own as they render).
    int32_t GatherVoiceModulations(int32_t begin, int32_t end, int32_t l) noexcept;
    /// Renders batch b's voices in list order, each summed into the batch's partial mix;
    /// settle ends each voice's block at once (the audio thread alone may). Without settle, true
    /// when a voice of the batch ended or glided (it needs settling).
    bool RenderBatchVoices(int32_t b, bool inTask, bool settle) noexcept;
    /// After a voice's block, on the audio thread: its glide's last frequency becomes the
    /// instrument's last glide log frequency, and it ends when it finished.
    void SettleVoice(ZeSynthesizerVoice& voice) noexcept;
    /// Adds batch b's partial mix into the outputs.
    void MixBatch(int32_t b, int32_t l) noexcept;
    float* BatchPartial(int32_t b, int32_t channel) const noexcept
    {
        return m_partials + (static_cast<size_t>(b) * kPartialChannels + static_cast<size_t>(channel)) *
                                ZeSynthesizerVoice::kMaxBlock;
    }
    /// A worker renders the voices it claims until none is left (the audio thread mixes them).
    void ClaimAndRender(const ZeThreadPool::Worker* worker) noexcept;
    /// Claims a batch for renderer home (0: the audio thread) and renders it; false when none is
    /// left.
    bool RenderBatch(int32_t home, bool inTask) noexcept;
    /// A batch of the renderer's own share from its front, else one of the other shares from its
    /// back; -1 when every batch is claimed.
    int32_t ClaimBatch(int32_t home) noexcept;
    /// The renderer slot of a worker (1 on): a worker keeps its slot, and so its share of the
    /// voices, block after block.
    int32_t HomeOf(const ZeThreadPool::Worker* worker) noexcept;
    void RenderVoices(int32_t l) noexcept;
    void StoreTuning(ZeStoreContext& context);

    std::vector<std::unique_ptr<ZeSynthesizerVoice>> m_voices;
    ZeSynthesizerVoice* m_activeHead = nullptr;
    ZeSynthesizerVoice* m_activeTail = nullptr;
    int32_t m_activeCount = 0;
    ZeSynthesizerVoice* m_freeHead = nullptr;
    ZeSynthesizerVoice* m_freeTail = nullptr;
    int32_t m_freeCount = 0;
    ZeSynthesizerVoice* m_referenceVoice = nullptr;
    std::vector<uint8_t> m_heldNotes;
    int32_t m_lastNoteOn = -1;
    int32_t m_lastNoteOff = -1;
    std::vector<std::array<int16_t, 128>> m_expectedNoteOffs;
    /// Where "Track frequency" starts a glide: the log frequency the latest glide or non-gliding note
    /// left (-1: none yet). Written by the audio thread alone (note events and SettleVoice), never by
    /// the voices' renderers on the pool.
    double m_lastGlideLogFrequency = -1.0;
    uint64_t m_random = 0;
    std::array<double, 128> m_tuning{};
    bool m_tuningCustom = false;
    bool m_tuningDamaged = false;
    PitchRecord m_pitch[16];
    ZeModulatorSet m_modulators;
    ZeEnvelopeSource m_globalEnvelope;
    int32_t m_globalEnvelopeIndex = -1;
    ZeModulationShape m_velocityShape;
    ZeModulationShape m_glideShape;
    std::array<ZeModulationShape, kTransformCount> m_transforms;
    NoteTables m_notes{*this};
    std::vector<QueuedEvent> m_queue;
    ZeAudioPlugin* m_generatorPlugin = nullptr;
    ZeSynthesizerGenerator* m_generator = nullptr;
    RenderSettings m_renderSettings;
    ZeRegisteredParameterDecoder m_rpn;
    LearnedHarmony m_learnedHarmony;
    /// The output stage's volume (-1: none yet) and panorama at the end of the last block.
    double m_lastVolume = -1.0;
    double m_lastPanorama = 0.0;
    ZeThreadPool* m_pool = nullptr;
    std::vector<std::unique_ptr<RenderTask>> m_tasks;
    /// The voices that render the current sub-block, in order: one slot per voice of the pool, made at
    /// construction (past its inline room, so on the heap), so that a block only writes the slots.
    ZeSmallArray<ZeSynthesizerVoice*, 128> m_rendering;
    /// The parameters the generator named for gathering at the last set-up, and whether every
    /// source the set runs is settled before a voice renders (ZeModulationSource::
    /// IsSettledBeforeTheVoiceRenders): only then are their modulations gathered.
    std::array<ZeParameter*, ZeSynthesizerVoice::kMaxGatheredParameters> m_gatherParameters{};
    int32_t m_gatherCount = 0;
    bool m_gatherSettled = false;
    bool m_gatherModulation = true;
    std::atomic<int64_t> m_gatheredCount{0};
    /// The parameters that the voices of the sub-block render per sample keep their ramp start
    /// until every voice is rendered.
    ZeVoiceRampHold m_voiceRamps;
    /// A flag or counter that one thread writes while others read it, alone in its cache line: the
    /// members beside it (read by every renderer) are not taken from their caches by each write.
    struct alignas(64) RenderCounter
    {
        std::atomic<int32_t> value{0};
    };
    /// The batches are dealt in shares of consecutive batches, one per renderer: a renderer takes
    /// its own from the front, and helps with the others from their backs. A voice is mostly
    /// rendered on the same core block after block, its records staying in that core's cache.
    static constexpr int32_t kMaxRenderers = 16;
    /// Per share: the next batch (low 16 bits) and the end of the share (high 16 bits).
    struct alignas(64) ShareRange
    {
        std::atomic<uint32_t> value{0};
    };
    ShareRange m_shares[kMaxRenderers];
    int32_t m_renderers = 1;
    /// The worker of each renderer slot, null while free; reset with the pool.
    std::atomic<const ZeThreadPool::Worker*> m_homes[kMaxRenderers] = {};
    /// Per batch of the sub-block: rendered (1, with kSettleBatch when one of its voices needs
    /// settling) or not yet (0).
    std::unique_ptr<RenderCounter[]> m_rendered;
    static constexpr int32_t kSettleBatch = 2;
    /// The voices of a sub-block are summed in at most kMixBatches batches of consecutive voices
    /// in list order, their size set by the voice count alone: each batch into its own partial mix
    /// (on the thread that rendered it), the partials then into the outputs in batch order. The
    /// order of additions is the same however many threads render, so the sums agree bit for bit.
    static constexpr int32_t kMixBatches = 32;
    static constexpr int32_t kPartialChannels = ZeSynthesizerVoice::kMaxBuses * ZeSynthesizerVoice::kMaxChannels;
    std::vector<float> m_partialStore;
    /// kMixBatches partial mixes of kPartialChannels channels of kMaxBlock samples, cache-line aligned.
    float* m_partials = nullptr;
    int32_t m_batchSize = 1;
    int32_t m_batchCount = 0;
    int32_t m_renderLength = 0;
    int32_t m_poolWorkers = 0;
    int32_t m_mixCount = 0;
    float* m_mixOutputs[ZeSynthesizerVoice::kMaxBuses * ZeSynthesizerVoice::kMaxChannels] = {};
    int32_t m_mixBuses = 0;
    int32_t m_mixChannels = 0;
    int32_t m_poolFallbacks = 0;
    double m_now = 0.0;
    uint8_t m_linearSmoothing = 0;
    bool m_lastTrigger = false;
    bool m_brutalRestart = false;
};
