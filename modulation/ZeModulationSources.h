// The concrete modulation sources: envelope, random, note information (key, velocity, release
// velocity) and process sources.
#pragma once

#include "core/threads/ZeLock.h"
#include "modulation/ZeEnvelopeParameterBlock.h"
#include "plugin/parameters/ZeHostSync.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZePointParameters.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "plugin/parameters/kinds/ZeShapeParameters.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "synthesis/ZeADSR.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ZeEnvelope;
class ZeEnvelopeFunction;
class ZeSignalGenerator;

/// The per-voice record of the sources that keep one number per voice: the value of the key and
/// velocity scales and other note sources, or the attack curve's position (0 at the start, 1 at the
/// end, growing on beyond). Zero when built.
struct ZeBasicVoiceState : ZeModulationVoiceState
{
    double value = 0.0;
};

/// The envelope source's per-voice record: the ADSR's voice, the previous gate and the level-on-trigger
/// factor.
struct ZeEnvelopeVoiceState;
/// The random source's per-voice record: its streams (room reserved when built) and the next one to use.
struct ZeRandomVoiceState;
/// The process source's per-voice record: its filter memory and whether the next block is the first.
struct ZeProcessVoiceState;

/// A transfer shape over 0..1 with its evaluable function: the identity line until edited. The
/// function is rebuilt under the shape's lock (Rebuild, Store) and read on the audio thread and the
/// voice workers without it, several readers at once; a read that meets a rebuild in progress
/// leaves the value as it is.
class ZeModulationShape
{
public:
    /// The line from (0, startY) to (1, endY) until edited, and again when a load brings no points.
    explicit ZeModulationShape(double startY = 0.0, double endY = 1.0);
    ~ZeModulationShape();
    ZeEnvelope& GetEnvelope() noexcept { return *m_envelope; }
    /// Rebuilds the function when the shape changed (throws "Could not acquire lock.").
    void Rebuild();
    /// The shape's value at x.
    double Evaluate(double x) noexcept;
    /// out[i] = shape(in[i]).
    void EvaluateBuffer(float* out, const float* in, int32_t n) noexcept;
    /// Readers that evaluate the shape side by side, as voices rendered in parallel do: BeginRead
    /// is refused only while the shape is being rebuilt or loaded (the caller then keeps its input),
    /// EvaluateRead reads the shape with the caller's own cursor, EndRead ends a granted read.
    /// No lock is taken and nothing is allocated.
    bool BeginRead() noexcept;
    double EvaluateRead(double x, int32_t& cursor) const noexcept;
    void EndRead() noexcept;
    /// Loads or saves the shape in the sub-item of that name; a shape loaded without points becomes
    /// the identity line again.
    void Store(ZeStoreContext& context, const ZeString& name);

    /// The shape's points as host parameters (4 per point for the first 32 points), bound to the
    /// owner under the group text; the owner's list build adds them while they exist
    /// (RegisterPoints). A point moved through them (host or editor path) rebuilds the function.
    /// GUI thread.
    void AttachPoints(ZeAudioPluginBase* owner, const ZeString& groupText);
    /// Makes the 128 point parameters while the shape is assignable, else drops them; true when
    /// they exist or were dropped (the owner then rebuilds its parameter list from the groups).
    bool UpdatePoints();
    /// Adds the point parameters, when they exist, to the plug-in's host-parameter list under the
    /// group text (which their ids then carry).
    void RegisterPoints(ZeAudioPluginBase* plugin, const ZeString& groupText);
    /// Keeps the shape assignable only while the root plug-in targets one of its point parameters.
    void ActualisePoints(ZeAudioPlugin& root);
    /// After a load: the shape of a source that an old state leaves unused (IsUnusedAfterOldLoad)
    /// stops offering its points.
    void AfterLoad(bool unusedAfterOldLoad);
    ZePointParameters& GetPoints() noexcept { return m_points; }

private:
    /// Marks the function as being changed and waits for the readers of BeginRead to finish.
    class WriteScope;

    ZeCriticalSectionLock m_lock;
    std::unique_ptr<ZeEnvelope> m_envelope;
    std::unique_ptr<ZeEnvelopeFunction> m_function;
    std::atomic<int32_t> m_readers{0};
    /// Writers at work (a rebuild may run inside another's scope).
    std::atomic<int32_t> m_writing{0};
    ZePointParameters m_points;
    /// Owns the point-change handlers on the envelope's events; it goes before the envelope does.
    ZeEventReceiver m_receiver;
    double m_startY;
    double m_endY;
};

/// The per-voice envelope (delay, attack, hold, decay, sustain, release, tremolo) of a ZeADSR,
/// scaled by Level and by the Level on trigger taken at each start, sped up or slowed down by Time
/// (2^-Time), restarted by a rising Retrigger gate (above 0.5) or, in custom-run mode, started and
/// released by that gate alone. A Retrigger modulated within the block is read per sample: every
/// edge that acts ends a segment of the block, and acts from that segment's start. Releases follow
/// the sustain pedal through the three "release if" switches; in trigger mode the envelope releases
/// itself after its part before the sustain. Each block and each start pass the host tempo to the
/// ADSR (tempo-synced times and tremolo). Each note-on makes the ADSR's edited settings current
/// (and rebuilds an ADSR marked changed), so a new note plays them while held notes keep theirs.
///
/// The ADSR's lock is the source's own (adsrLock): its rebuilds, the settings window's edits and
/// presets take it; each voice's block only tries it, and while another thread holds it the block
/// keeps the voice's tempo and tremolo and any Retrigger edge for the next block, rendering on from
/// the voice's own state.
class ZeEnvelopeSource : public ZeModulationSource
{
public:
    ZeEnvelopeSource();
    ~ZeEnvelopeSource() override;

    void Setup(ZeAudioPluginBase* owner, const ZeString& groupText) override;
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void VoiceNoteOff(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void VoiceRelease(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void VoiceRetrigger(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    /// A stopped voice that was shown is shown no more.
    void VoiceStop(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessGlobal(int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    void Store(ZeStoreContext& context) override;
    bool HasEditor() override { return true; }
    /// The ADSR state of the voice whose values are shown: the last voice with the reporting flag
    /// that rendered a block, null before one did, once it stopped, and after voice states were
    /// built anew. Written by the audio thread; an envelope editor reads it without a lock (display
    /// only), through the slot (ZeADSRVoiceMarkers::currentVoice).
    const ZeADSRVoice* GetDisplayState() const noexcept { return DisplayState().load(std::memory_order_relaxed); }
    ZeADSRVoice* const* GetDisplayStateSlot() const noexcept { return &m_displayState; }
    /// True when the voice's envelope has run to its end or never started (marking it finished).
    bool IsFinished(ZeModulationVoiceState* state) const noexcept;
    /// One gate change in custom-run mode: true when it started or released the envelope.
    bool CustomRunStep(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, bool gate) noexcept;
    /// Takes the voice's Level on trigger for the rest of the envelope; for the primary voice the
    /// modulation displays of Level on trigger and of the ten shape values a start takes show their
    /// values modulated for the voice (none where a modulation moves nothing): those the start took,
    /// or, after a start from the shared settings (a retrigger), those worked out here.
    void TriggerLevels(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) noexcept;
    /// Those displays show no value of the primary voice any more (it was released, or waits for
    /// its gate).
    void ClearShownValues(ZeVoiceModulationState* voice) noexcept;
    /// Whether the sustain pedal lets the envelope release now.
    bool IsReleasePermitted() const noexcept;
    /// Custom run on or off: outside custom-run mode the shape parameters are read when a note
    /// starts, in it whenever the Retrigger gate starts the envelope. GUI thread.
    void SetCustomRun(bool on);

    /// The ADSR's lock (before the ADSR, which borrows it).
    ZeCriticalSectionLock adsrLock;
    ZeADSR adsr;
    /// The ADSR's fourteen values as parameters (after the ADSR, which they are bound to), each
    /// modulatable per voice by the owner's modulator set; installed in the ADSR by Setup.
    ZeEnvelopeParameterBlock shapeParameters{adsr, false};
    /// Percentages whose bar starts from the middle (-200% .. 200%).
    ZeValueParameter_Double2Centered level;
    ZeValueParameter_Double2Centered levelOnTrigger;
    /// The speed's base-2 exponent, shown as the time factor ("1.00x").
    ZeValueParameter_TimeMultiplier time;
    /// The gate, shown "On" above 0.5.
    ZeValueParameter_OnOff retrigger;
    // The options, one byte each (0 or 1) so that the settings window's check boxes share them.
    // The voices read them while the window (or a load) writes them: each is read and written whole
    // (Option, SetOption), as the boxes do.
    uint8_t trigger = 0;
    uint8_t brutal = 0;
    uint8_t customRun = 0;
    uint8_t releaseOnNoteOff = 0;
    uint8_t releaseIfSustainOff = 1;
    uint8_t releaseIfSustainPartial = 1;
    uint8_t releaseIfSustainOn = 1;

    static bool Option(const uint8_t& option) noexcept
    {
        return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(option)).load(std::memory_order_relaxed) != 0;
    }
    static void SetOption(uint8_t& option, bool on) noexcept
    {
        std::atomic_ref<uint8_t>(option).store(on ? 1 : 0, std::memory_order_relaxed);
    }

private:
    /// Runs the function on the modulation of Level on trigger and of each shape value that a start
    /// takes (those that have one).
    template <class Function> void ForEachStartModulation(Function function) noexcept;
    /// Works out the voice's modulated values of the ten shape values a start takes, for their
    /// displays only. The voice's random stream is left as it was, so that its analog drift goes on
    /// as without the display; the sources the modulations use are read once more, as a start reads
    /// them, except in a modulation that reads a source which moves when read
    /// (ZeModulationSource::ReadMovesState): its display shows none.
    void ShowVoiceShapeValues(ZeVoiceModulationState* voice) noexcept;
    bool InTriggerMode() const noexcept;
    /// The engine's tempo in beats per minute, negative when unknown.
    double HostTempo() const noexcept;

    /// The shown state is set by whichever thread renders the reporting voice (the audio thread or
    /// a worker of the pool) and cleared by the audio thread's voice stops: every access is a
    /// relaxed atomic one (the slot's reader, the editor, reads it so too).
    std::atomic_ref<ZeADSRVoice*> DisplayState() const noexcept
    {
        return std::atomic_ref<ZeADSRVoice*>(const_cast<ZeADSRVoice*&>(m_displayState));
    }

    ZeADSRVoice* m_displayState = nullptr;
};

/// A per-voice random signal: points drawn from the voice's own 48-bit generator at a tempo-related
/// rate (one per beat at Speed 0), shaped by a transfer curve, joined by steps, lines or Catmull-Rom
/// curves (Smoothness -1, 0, 1 and blends between), optionally bipolar, scaled by Level. With
/// "Random for each target" each modulated parameter of a voice gets its own stream.
class ZeRandomSource : public ZeModulationSource
{
public:
    ZeRandomSource();
    ~ZeRandomSource() override;

    void Setup(ZeAudioPluginBase* owner, const ZeString& groupText) override;
    /// The shape's 128 point parameters, made or dropped as its assignable option asks.
    bool UpdateParameterSet() override;
    void RegisterParameterSet(ZeAudioPluginBase* plugin) override;
    void Actualise(ZeAudioPlugin& root) override;
    void AfterLoad() override;
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessGlobal(int32_t samples) override;
    void ProcessVoice(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    bool IsPerTarget() override { return randomTarget.IsOn(); }
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    void Store(ZeStoreContext& context) override;
    bool HasEditor() override { return true; }

    /// Percentages (Level's bar starts from the middle).
    ZeValueParameter_Double2Centered level;
    ZeDoubleParameter speed{ZeDoubleLaw::Percent};
    ZeDoubleParameter speedMultiply{ZeDoubleLaw::Percent};
    ZeDoubleParameter smoothness{ZeDoubleLaw::Percent};
    ZeSwitchParameter randomTarget;
    ZeModulationShape transformation;
    bool bipolar = false;

    /// One random stream: the last four shaped points, the phase in points and the last whole phase.
    struct Stream
    {
        ZeParameter* target = nullptr;
        float p0 = 0.0f;
        float p1 = 0.0f;
        float p2 = 0.0f;
        float p3 = 0.0f;
        double phase = 0.0;
        uint64_t lastWhole = 0;
    };

private:
    float Point(ZeVoiceModulationState& voice) noexcept;
    void InitializeStream(ZeVoiceModulationState& voice, Stream& stream) noexcept;
};

/// The base of the note-information sources: a property of the note that started the voice, through
/// a transfer shape, held for the voice.
class ZeNoteSource : public ZeModulationSource
{
public:
    ZeNoteSource();
    ~ZeNoteSource() override;
    /// The source's shape offers its points to the owner under the source's group name.
    void Setup(ZeAudioPluginBase* owner, const ZeString& groupText) override;
    /// The shape's 128 point parameters, made or dropped as its assignable option asks.
    bool UpdateParameterSet() override;
    void RegisterParameterSet(ZeAudioPluginBase* plugin) override;
    void Actualise(ZeAudioPlugin& root) override;
    void AfterLoad() override;

    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    bool IsConstantForBlock(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    void Store(ZeStoreContext& context) override;
    bool HasEditor() override { return true; }
    /// False: a read gives the value held for the voice (one that follows the voice works it out
    /// again from the voice, to the same value).
    bool ReadMovesState() const noexcept override { return false; }
    /// The note's value 0..1 for the voice.
    virtual double GetNoteValue(const ZeVoiceModulationState& voice) const noexcept = 0;

    ZeModulationShape transformation;
    /// The note value (0..1) the last voice start evaluated, for the settings window's input marker;
    /// 0 before any, where the marker stands until the first note. Written by the audio thread,
    /// read by the window.
    std::atomic<double> inputMarker{0.0};

protected:
    /// Re-evaluates the held value at every request (the key scale following the pitch bend).
    virtual bool FollowsVoice() const noexcept { return false; }
};

/// The key of the voice: note 0 gives 0, note 127 gives 1; optionally bent by the pitch bend.
class ZeKeyScaleSource : public ZeNoteSource
{
public:
    ZeKeyScaleSource();
    double GetNoteValue(const ZeVoiceModulationState& voice) const noexcept override;
    void Store(ZeStoreContext& context) override;
    bool followPitchBend = false;

protected:
    bool FollowsVoice() const noexcept override { return followPitchBend; }
};

/// The velocity of the voice's note.
class ZeVelocityScaleSource : public ZeNoteSource
{
public:
    ZeVelocityScaleSource();
    double GetNoteValue(const ZeVoiceModulationState& voice) const noexcept override { return voice.velocity; }
};

/// The release velocity of the voice's note.
class ZeVelocityOffScaleSource : public ZeNoteSource
{
public:
    ZeVelocityOffScaleSource();
    double GetNoteValue(const ZeVoiceModulationState& voice) const noexcept override { return voice.releaseVelocity; }
};

/// Post-processes another modulation value: Input x Level + Offset, smoothed per voice with attack,
/// release and symmetric (RMS) time constants, then through a transfer shape. Not clamped. Each of
/// the six parameters is read per sample while its own modulation moves within the block.
class ZeProcessSource : public ZeModulationSource
{
public:
    ZeProcessSource();
    ~ZeProcessSource() override;

    void Setup(ZeAudioPluginBase* owner, const ZeString& groupText) override;
    /// The shape's 128 point parameters, made or dropped as its assignable option asks.
    bool UpdateParameterSet() override;
    void RegisterParameterSet(ZeAudioPluginBase* plugin) override;
    /// The six parameters' modulations when the source was set up without an owner (which then
    /// keeps them out of its parameter list).
    int32_t CountOwnParameterUses(const ZeModulatorSet& set) override;
    void Actualise(ZeAudioPlugin& root) override;
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessGlobal(int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    void Store(ZeStoreContext& context) override;
    bool HasEditor() override { return true; }

    ZeDoubleParameter input{ZeDoubleLaw::Percent};
    /// A square-law percentage: its position is the square root of the value's share of 0..10.
    ZeValueParameter_Quadratic level;
    ZeDoubleParameter offset{ZeDoubleLaw::Percent};
    ZeDoubleParameter attack{ZeDoubleLaw::Plain};
    ZeDoubleParameter release{ZeDoubleLaw::Plain};
    ZeDoubleParameter rms{ZeDoubleLaw::Plain};
    bool smoothingEnabled = true;
    bool transformEnabled = true;
    ZeModulationShape transformation;
    /// The shown voice's processed input (before the shape), for the settings window's input
    /// marker; -1 before any. Written by the audio thread, read by the window.
    std::atomic<double> inputMarker{-1.0};
};

/// The block renderer of a voice source whose values move from a start to an end value over the
/// block: both ends go through the source's value mapping, the block becomes the straight ramp
/// between them (or holds the mapped start), runs through the source's smoother and ends in the
/// source's post-processing. The source supplies the three steps (the base maps nothing, smooths
/// nothing and post-processes nothing). Audio thread: renders into the caller's buffer and never
/// allocates.
class ZeVoiceSourceRamp
{
public:
    /// One block of one voice: the voice, its state record of the source, the block's start and end
    /// values (before the mapping), and the smoother's running value (on entry the voice's value at
    /// the block's start, on return its value for the next block).
    struct Context
    {
        ZeVoiceModulationState* voice = nullptr;
        ZeModulationVoiceState* state = nullptr;
        double start = 0.0;
        double end = 0.0;
        double held = 0.0;
    };

    virtual ~ZeVoiceSourceRamp() = default;

    /// Writes k values: a and b are the mapped start and end, step = (b - a) / k. With smoothing the
    /// buffer holds the ramp a + i x step when the ramp switch is on and |step| is at least 1e-10,
    /// else the constant a, and the smoother runs over it; without smoothing it holds the ramp
    /// whenever |step| is at least 1e-10, else the constant a. The post-processing ends the block.
    void Render(Context& context, int32_t k, double* buffer) noexcept;

    /// Whether a smoothed block ramps from start to end (else it holds the start for the smoother).
    bool rampEnabled = true;
    /// Whether the smoother runs over the block.
    bool smoothingEnabled = true;

protected:
    /// The source's value mapping of a start or end value.
    virtual double MapRampValue(const Context& context, double value) noexcept;
    /// The source's smoother over the block's k values, carrying context.held on.
    virtual void SmoothRamp(Context& context, double* buffer, int32_t k) noexcept;
    /// The source's post-processing of the block's k values.
    virtual void PostProcessRamp(const Context& context, double* buffer, int32_t k) noexcept;
};

/// A source that follows a controller value of the engine (pitch bend, a CC, pressure ...), smoothed
/// per voice so that a jump becomes a short glide: exponential by default, linear while the engine's
/// flag says so. The value and the flag belong to the engine (set after construction, may be null).
/// Its blocks go through the ramp renderer: the controller is read once per block, so the block's
/// start and end are both that value, held (no ramp) for the smoother, which glides the voice's
/// value towards it. The voice's record is a ZePlainVoiceState: the block's start and where the
/// block took the voice.
class ZeControllerSource : public ZeModulationSource, private ZeVoiceSourceRamp
{
public:
    ZeControllerSource();

    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessVoice(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    bool IsConstantForBlock(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples) override;
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// False: a read gives the controller's value (the glide moves only as a block renders).
    bool ReadMovesState() const noexcept override { return false; }

    /// The controller value read (0 without one).
    const double* valueSource = nullptr;
    /// Linear smoothing while the flag is set (exponential without a flag).
    const uint8_t* linearMode = nullptr;
    /// The smoothing time in seconds.
    double smoothingTime = 0.01;

private:
    /// The glide: a voice already within 1e-10 of a flat block takes its value at once; otherwise
    /// each sample is the voice's value, which then moves towards the block's value (linearly by one
    /// smoothing time per full swing, or exponentially with that time constant).
    void SmoothRamp(Context& context, double* buffer, int32_t k) noexcept override;
};

/// The "Time" source: a timer per voice rising by 0.1 per second from the note's start (1.0 after ten
/// seconds, and on beyond). Its blocks are the ramp renderer's unsmoothed ramps from the timer's
/// value at the block's start to its value at the block's end.
class ZeTimerSource : public ZeModulationSource, private ZeVoiceSourceRamp
{
public:
    ZeTimerSource();

    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    /// True: each read moves the voice's timer on by the samples asked for.
    bool ReadMovesState() const noexcept override { return true; }

private:
    struct VoiceState;
};

/// A freeform curve drawn by the user, played once per note over Time seconds (or over a length
/// synchronised to the host's tempo) and scaled by Level: a lighter alternative to the envelope
/// source. Note-off and release leave it running to its end; a legato retrigger restarts it only
/// with "MonoRestart". The curve's x axis is the normalised time and its y axis the output; it
/// starts as the line from 1 to 0.
class ZeAttackSource : public ZeModulationSource
{
public:
    ZeAttackSource();
    ~ZeAttackSource() override;

    void Setup(ZeAudioPluginBase* owner, const ZeString& groupText) override;
    /// The shape's 128 point parameters, made or dropped as its assignable option asks.
    bool UpdateParameterSet() override;
    void RegisterParameterSet(ZeAudioPluginBase* plugin) override;
    void Actualise(ZeAudioPlugin& root) override;
    void AfterLoad() override;
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void VoiceRetrigger(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessGlobal(int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    void Store(ZeStoreContext& context) override;
    bool HasEditor() override { return true; }

    /// A percentage whose bar starts from the middle (-200% .. 200%).
    ZeValueParameter_Double2Centered level;
    ZeDoubleParameter time{ZeDoubleLaw::Plain};
    bool monoRestart = false;
    ZeHostSync sync;
    ZeModulationShape curve{1.0, 0.0};
    /// The curve's position (0 at the start, 1 at the end) of the voice shown in the settings window
    /// (the last reporting one), for its input marker; -1 before any voice ran. Written by the audio
    /// thread, read by the window at each frame.
    std::atomic<double> inputMarker{-1.0};

private:
    /// The curve's length in samples for this block, from the sync when it is on (0 while the
    /// host's tempo is unknown), else -1.
    int32_t m_syncedLength = -1;
};

/// Sets up the pitch-follow group of a pitched oscillator on the owner: "Pitch mode" (items "Normal",
/// "Constant", "Ignore glide", value "Normal"), "Octaves" (-8 .. 8), "Semitones" (-48 .. 48) and
/// "Cents" (-100 .. 100), each with its help text; the prefix is joined in front of each name with a
/// dash, and the plain names of the last three become their short names (their stored keys).
/// Making Semitones and Cents modulatable is the caller's.
void ZeSetupPitchFollowGroup(ZeAudioPluginBase* owner, ZeChoiceParameter& mode, ZeValueParameter_Int& octaves,
                             ZeDoubleParameter& semitones, ZeDoubleParameter& cents, const ZeString& prefix);

/// A per-voice low-frequency oscillator: the drawable shape of a signal generator played at Rate
/// (hertz), at a rate synchronised to the host's tempo, or at the voice's note pitch, with an initial
/// phase (random at its maximum), a delay, a fade-in, a cycle limit, a stop at note-off, a free-running
/// phase shared by the voices, one of the 30 waveform transformations with its depth, and a bipolar
/// option. The output runs from 0 to 1 (-1 to 1 when bipolar), times Level.
class ZeOscillatorSource : public ZeModulationSource
{
public:
    static const char* const kModeNames[30];

    ZeOscillatorSource();
    ~ZeOscillatorSource() override;

    void Setup(ZeAudioPluginBase* owner, const ZeString& groupText) override;
    /// The shape's advanced parameters, made or dropped as the generator's assignable option asks;
    /// true when they came or went.
    bool UpdateParameterSet() override;
    /// Adds the shape's parameters (the four main ones, and the advanced block while it exists).
    void RegisterParameterSet(ZeAudioPluginBase* plugin) override;
    /// Switches the generator's assignable option off when nothing of the root targets one of the
    /// shape's advanced parameters.
    void Actualise(ZeAudioPlugin& root) override;
    /// An old state that leaves the source unused switches the generator's assignable option off.
    void AfterLoad() override;
    int32_t InitVoiceState(void* memory) override;
    void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) override;
    void ProcessGlobal(int32_t samples) override;
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target, float* buffer,
                int32_t samples) noexcept override;
    void Store(ZeStoreContext& context) override;
    bool HasEditor() override { return true; }

    /// The shape; after editing it call UpdateShape (GUI thread) so that the voices play the new one.
    ZeSignalGenerator& GetGenerator() noexcept { return *m_generator; }
    /// Renders the generator's table from its settings (GUI thread; takes the generator's lock).
    void UpdateShape();
    ZeShapeParameters& GetShapeParameters() noexcept { return m_shape; }

    /// A percentage whose bar starts from the middle (-200% .. 200%).
    ZeValueParameter_Double2Centered level;
    ZeDoubleParameter rate{ZeDoubleLaw::Plain};
    /// At its top ("Random") each note starts at a random phase.
    ZeValueParameter_NamedMaximum initialPhase{"Random"};
    ZeDoubleParameter delay{ZeDoubleLaw::Plain};
    ZeDoubleParameter fadeIn{ZeDoubleLaw::Plain};
    ZeValueParameter_Int cycles;
    ZeSwitchParameter stopAtNoteOff;
    ZeSwitchParameter freeRunning;
    ZeSwitchParameter followNote;
    /// The pitch-follow group of "Follow note frequency" (ZeSetupPitchFollowGroup): how the voice's
    /// pitch counts ("Normal" and "Ignore glide" follow the voice's note and pitch bend, "Constant"
    /// stands at A4, 440 Hz), and the offset from it.
    ZeChoiceParameter pitchMode;
    ZeValueParameter_Int octaves;
    ZeDoubleParameter semitones{ZeDoubleLaw::Plain};
    ZeDoubleParameter cents{ZeDoubleLaw::Plain};
    ZeChoiceParameter mode;
    ZeDoubleParameter depth{ZeDoubleLaw::Plain};
    /// The "Transform" panel's switch (its help is the panel's); not stored.
    ZeSwitchParameter transform;
    /// Its synced value is the block's synchronised increment (cycles per sample).
    ZeTempoSyncRate sync;
    bool bipolar = false;
    /// The phase (0..1) of the voice shown in the settings window (the last reporting one), for the
    /// shape's marker; -1 before any voice ran. Written by the audio thread, read by the window.
    std::atomic<double> displayPhase{-1.0};

private:
    struct VoiceState;
    std::unique_ptr<ZeSignalGenerator> m_generator;
    /// The generator's shape as host parameters, under the source's group.
    ZeShapeParameters m_shape;
    /// Keeps the phase a voice reached for the phase the free-running voices share next.
    void RecordLastPhase(const ZeVoiceModulationState* voice, double phase) noexcept;

    /// Per block: the phase the free-running voices share, the last voice's phase, and the
    /// synchronised increment (-1 when the sync is off) with the host's phase (-1 when unknown).
    double m_sharedPhase = 0.0;
    double m_lastPhase = 0.0;
    /// The phase each voice reached in the block, by its place in the engine's render order, and
    /// the last place that reached one (-1: none yet). The last voice of the order gives the next
    /// shared phase, whichever thread rendered it and when.
    static constexpr int32_t kPhaseSlots = 256;
    std::array<double, kPhaseSlots> m_voicePhases{};
    std::atomic<int32_t> m_lastOrder{-1};
    double m_syncIncrement = -1.0;
    double m_syncPhase = -1.0;
};
