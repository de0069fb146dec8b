// ZeADSR: the delay / attack / hold / decay / sustain / release envelope generator with its tremolo.
#pragma once

#include "core/ZeEvent.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeLock;
class ZeSignalGenerator;
struct ZeStoreContext;
struct ZeVoiceContext;

/// The 14 values of an ADSR, in this order (also the index of the per-value change events). Times in
/// seconds, levels as amplitudes, shapes -1 ... 1, the tremolo rate as log10 of Hz. Plain record.
struct ZeADSRSettings
{
    double Delay = 0.0;
    double Attack = 0.01;
    double Hold = 0.0;
    double Decay = 0.01;
    double Release = 0.05;
    double TremoloFadeIn = 0.0;
    double Sustain = 0.5;
    double Smoothing = 0.0;
    double HoldLevel = 1.0;
    double Tremolo = 0.0;
    double AttackShape = 0.0;
    double DecayShape = 0.0;
    double ReleaseShape = 0.0;
    double TremoloRate = 0.7781512503836436; ///< log10(6): 6 Hz
};

/// The owner's 14 modulatable parameters of an ADSR, in the order Delay, Attack, Hold, Decay,
/// Release, TremoloFadeIn, Sustain, HoldLevel, Smoothing, Tremolo, AttackShape, DecayShape,
/// ReleaseShape, TremoloRate, read for one voice (the voice context names it). The plug-in layer
/// implements it; the ADSR does not own it. Audio thread, under the owner's lock.
class ZeADSRParameterBlock
{
public:
    static constexpr int32_t kCount = 14;

    virtual ~ZeADSRParameterBlock() = default;
    /// The 14 values for the voice, each with the voice's modulation applied.
    virtual void GetVoiceValues(const ZeVoiceContext* context, ZeADSRSettings& values) = 0;
    /// True when the Release or ReleaseShape parameter has active modulation.
    virtual bool IsReleaseModulated() = 0;
    /// Release and ReleaseShape for the voice, with its modulation applied.
    virtual void GetReleaseValues(const ZeVoiceContext* context, double& release, double& releaseShape) = 0;
    /// TremoloFadeIn, Tremolo and TremoloRate for the voice: with count < 1 the voice values, else
    /// the values a block of count samples starts with.
    virtual void GetTremoloValues(const ZeVoiceContext* context, int32_t count, double& fadeIn, double& depth,
                                  double& rate) = 0;
};

/// The state of one voice running through an ADSR's envelope; the ADSR's template has the same form.
/// Times in samples. Plain record (the function is copied by value).
struct ZeADSRVoice
{
    /// Back before the first stage: the tremolo fades in again unless it had faded in at least half
    /// way; the release and finished flags off; the position before every stage (-1e50), no release
    /// countdown (1e50), release scale 1, tremolo phase and fade 0. The stage times and the function
    /// stay. Audio thread; touches only the record.
    void Reset() noexcept
    {
        tremoloFadingIn = tremoloFade < 0.5;
        inRelease = false;
        releasePending = false;
        finished = false;
        position = -1e50;
        countdown = 1e50;
        releaseScale = 1.0;
        tremoloPhase = 0.0;
        tremoloFade = 0.0;
    }

    double attackStart = 0.0;
    double attackEnd = 0.0;
    double holdEnd = 0.0;
    double decayEnd = 0.0;
    double releaseStart = 0.0;
    double end = 0.0;
    double fadeInStep = 1.0;
    double releaseFadeStep = 1.0;
    double tremoloStep = 0.0;
    double tremoloDepth = 0.0;
    ZeEnvelopeFunction function;
    bool tremoloActive = false;
    bool ownValues = false;
    double rate = 0.0;
    double depth = 0.0;
    double sustain = 0.0;
    double fadeIn = 0.0;
    bool inRelease = false;
    bool releasePending = false;
    bool finished = false;
    /// A fresh record is in the state a Reset leaves at fade 0: the tremolo fades in.
    bool tremoloFadingIn = true;
    double position = -1e50;
    double countdown = 1e50;
    double releaseScale = 1.0;
    double tremoloPhase = 0.0;
    double tremoloFade = 0.0;
    ZeADSRSettings values;
};

/// An envelope generator: turns its effective settings into a ZeEnvelope over samples (stage times,
/// shaped stages, smoothing, tempo quantisation, or drawn attack and release parts in custom shape
/// mode), compiled into the template voice's function. Owners (envelope modulation sources,
/// instruments) set the sample rate, give their lock and call Update; settings reach the sound only
/// when copied into effective and Update runs.
///
/// Owns its envelopes, its presets and its tremolo generator; the lock and the parameter block are the
/// owner's. Rebuilds run under the owner's recursive lock when one is set ("Could not acquire lock."
/// when it cannot be taken, nothing changed then). GUI and audio threads through that lock; on the
/// audio thread (ZeAudioThreadScope) the lock is only tried, and a refused try rebuilds nothing, but
/// for a voice's own stage envelope, which reads no shared part (BuildVoiceEnvelope). The envelopes
/// built on the audio thread keep point objects for the stages and for the custom shape's parts
/// (reserved in the constructor and in Update), so a voice start allocates nothing.
class ZeADSR : public ZeStoredPresetObject
{
public:
    static constexpr int32_t kAdsrSyncCount = 8;
    static constexpr int32_t kTremoloSyncCount = 25;
    /// The most points a stage envelope has: start, delay, attack, hold, decay, sustain end, the
    /// level a silent sustain releases from, end.
    static constexpr int32_t kMaxStagePoints = 8;
    static const char* const kAdsrSyncNames[kAdsrSyncCount];
    static const char* const kTremoloSyncNames[kTremoloSyncCount];

    ZeADSR();
    /// Takes other's settings (into settings and effective), sample rate and tremolo generator
    /// settings, then updates; flags, sync modes, tempo and custom envelopes keep their defaults.
    ZeADSR(const ZeADSR& other);
    ~ZeADSR() override;
    /// Copies every setting of other: both value records, the template voice and the envelopes it
    /// was built into, the custom shape and its drawn parts, tempo, sample rate, sync modes, flags and
    /// the tremolo generator's settings. The lock, the parameter block, the presets and the events
    /// stay this object's own.
    ZeADSR& operator=(const ZeADSR& other);
    /// The copy constructor's copying into this object, then Update.
    void Assign(const ZeADSR& other);

    /// Creates the tremolo generator when there is none, on the owner's lock when one is set.
    ZeSignalGenerator& EnsureSignalGenerator();
    /// A time in seconds quantised to the tempo by adsrTempoSync (unchanged when off).
    double QuantizeTime(double seconds) const noexcept;
    /// Fills the stage times of voice and rebuilds envelope from values; returns releaseFadeStep.
    /// On the audio thread, while another thread holds the lock, voice and target stay as they are
    /// (the voice's releaseFadeStep is returned).
    double BuildEnvelope(ZeADSRVoice& voice, ZeEnvelope& target, const ZeADSRSettings& values);
    /// Rebuilds the template and the envelope from effective. Inside a block (ZeAudioThreadScope)
    /// the owner's lock is only tried: while another thread holds it nothing changes, and the
    /// rebuild is left pending for the next Update or SetTempoAndTremolo, on either side.
    void Update();
    /// Whether a rebuild that a block could not make waits (see Update); the owner's next block
    /// calls Update again.
    bool IsUpdatePending() const noexcept { return m_updatePending.load(std::memory_order_acquire); }
    /// Writes the envelope of the edited settings (not the effective values, which lag behind them
    /// while the owner defers its rebuilds) into target: an editor's picture of the shape, built
    /// through a voice of its own; the template and the ADSR's envelope stay as they are.
    void FillEnvelope(ZeEnvelope& target);
    /// Stores the tempo (rebuilding when it changed and the times or the tremolo follow it, or when
    /// a rebuild is pending) and sets the voice's tremolo increments; returns fadeInStep. A tempo
    /// change posts the tempo event (changed[15]); inside a block the post is handed to the GUI side
    /// without a lock or an allocation.
    double SetTempoAndTremolo(ZeADSRVoice& voice, double newTempo);
    /// After a random preset: keeps the tremolo in one case out of three.
    void PostProcess() override;

    // ---- voices (ZeADSR_Voice.cpp); audio thread, under the owner's lock ----
    /// Starts (or retriggers from its current level) a voice after offset samples; returns the
    /// initial tremolo fade (0 or 1). With values (the owner's 14 values for this voice, its
    /// parameters' modulation applied), or with a context and a parameter block to read them from,
    /// the voice builds its own envelope; otherwise it takes the template. context (may be null) gives the voice's
    /// random seed for a random tremolo phase.
    double StartVoice(ZeADSRVoice& voice, double offset, ZeVoiceContext* context,
                      const ZeADSRSettings* values = nullptr);
    /// The note end: the release starts after delay samples, and unless allowImmediate and
    /// immediateRelease are both set, only once the decay has ended. A voice that no longer sounds
    /// is finished instead. For a voice with its own values, a context and a modulated release in
    /// the parameter block, the release values are read again and the envelope rebuilt.
    void ReleaseVoice(ZeADSRVoice& voice, double delay, bool allowImmediate, ZeVoiceContext* context);
    /// The level at the voice's position, advancing it by step (0 reads without moving).
    double NextValue(ZeADSRVoice& voice, double step);
    /// Gives the voice's function room for the envelopes this ADSR builds (the most stages, each
    /// smoothed, and the custom shape's parts as they are now), so that its notes allocate nothing.
    /// Owners call it where they make a voice, on their own thread; a custom shape drawn larger
    /// later grows the function once at a note.
    void PrepareVoice(ZeADSRVoice& voice) const;
    /// Rebuilds the envelope of a voice with its own values (voice.values) into its function, through
    /// voiceEnvelope (stages) or customVoiceEnvelope (custom shape). On the audio thread while another
    /// thread holds the lock, the stages are built all the same (from the voice's values, into an
    /// envelope only voices touch), but the custom shape, whose parts the holder may be changing, is
    /// not: false then, and the voice keeps the stage times and function it had.
    bool BuildVoiceEnvelope(ZeADSRVoice& voice);
    /// NextValue without seeking the function's cursor back and without clamping a dip below 0.
    double NextValueNoSeek(ZeADSRVoice& voice, double step);
    /// Writes count levels; voices without tremolo are rendered in chunks.
    void ProcessBlock(ZeADSRVoice& voice, float* out, int32_t count, double step);
    /// ProcessBlock one sample at a time through NextValueNoSeek.
    void ProcessBlockPerSample(ZeADSRVoice& voice, float* out, int32_t count, double step);
    /// count levels with a step of its own per sample (a modulated speed); a voice not started yet
    /// gives zeros, and with tremolo negative levels become 0.
    void ProcessBlockWithSteps(ZeADSRVoice& voice, float* out, int32_t count, const float* steps);
    /// Refreshes the tremolo rate, depth and fade-in of a voice with its own values from the
    /// parameter block (when there is one) for a block of count samples, then the voice's tremolo
    /// increments for the host tempo.
    void UpdateVoiceTremolo(ZeADSRVoice& voice, double hostTempo, ZeVoiceContext* context, int32_t count);
    /// The template's tremolo values and steps into the voice.
    void CopyTremoloTemplate(ZeADSRVoice& voice) noexcept;

    /// Loads or saves every setting on the context's element.
    void Store(ZeStoreContext& context) override;
    /// The index of a sync name, ignoring case; 0 ("Off") for an empty text or no name.
    static int32_t ParseAdsrSync(const ZeString& text);
    static int32_t ParseTremoloSync(const ZeString& text);
    /// Back to the default drawn attack and release parts.
    void ResetCustomEnvelopes();

    ZeADSRSettings effective;
    ZeADSRSettings settings;
    ZeADSRVoice voiceTemplate; ///< the template voice
    double sampleRate = 0.0;
    double tempo = 120.0;
    int32_t tremoloSync = 0;
    ZeEnvelope envelope;
    /// The envelope through which a voice with values of its own builds its stages, kept from note to
    /// note so that a note reuses its points (audio thread only; not a setting). Its reserve, made
    /// by the constructor, holds the most stages.
    ZeEnvelope voiceEnvelope;
    /// The same for the custom shape (audio thread, under the owner's lock; not a setting); Update
    /// reserves the custom shape's parts in it.
    ZeEnvelope customVoiceEnvelope;
    bool customShape = false;
    ZeEnvelope customAttack;
    ZeEnvelope customRelease;
    ZeLock* lock = nullptr;
    bool immediateRelease = true;
    bool tremoloInDecayStage = false;
    bool tremoloInReleaseStage = false;
    bool tremoloRandomPhase = false;
    bool tremoloBySustain = false;
    int32_t adsrTempoSync = 0;
    bool deferRebuild = false;
    std::unique_ptr<ZeSignalGenerator> tremoloShape;
    ZePresetManager presets;
    ZeADSRParameterBlock* parameters = nullptr; ///< the owner's parameter block, not owned
    ZeEvent<ZeADSR*> changed[16];
    bool dirty = false;

private:
    /// Reserves the points of the envelopes that Update and the custom voices build: the stages and
    /// the custom shape's two parts together. Under the lock, on the owner's thread.
    void ReserveBuildPoints();
    /// BuildEnvelope without taking the lock.
    double BuildEnvelopeUnlocked(ZeADSRVoice& voice, ZeEnvelope& target, const ZeADSRSettings& values);
    /// Update's rebuild once the lock (when there is one) is held.
    void UpdateLocked();
    /// Posts the tempo event when it has handlers and none of its posts waits; under the global
    /// event lock.
    void PostTempoChange();
    static void PostDeferredTempoChange(void* adsr) noexcept;

    /// Set by a block whose rebuild met the lock held elsewhere; cleared by the next rebuild.
    std::atomic<bool> m_updatePending{false};
    /// The tempo event of a change made inside a block, posted on the GUI side.
    ZeDeferredPost m_tempoPost{&PostDeferredTempoChange, this};
};
