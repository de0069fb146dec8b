// ZeADSR: the delay / attack / hold / decay / sustain / release envelope generator with its tremolo.
#pragma once

#include "core/ZeEvent.h"
#include "dsp/ZeEnvelope.h"
#include "dsp/ZeEnvelopeFunction.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <memory>

class ZeLock;
class ZeSignalGenerator;
struct ZeStoreContext;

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

/// The state of one voice running through an ADSR's envelope; the ADSR's template has the same form.
/// Times in samples. Plain record (the function is copied by value).
struct ZeADSRVoice
{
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
    bool tremoloFadingIn = false;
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
/// when it cannot be taken, nothing changed then). GUI and audio threads through that lock.
class ZeADSR : public ZeStoredPresetObject
{
public:
    static constexpr int32_t kAdsrSyncCount = 8;
    static constexpr int32_t kTremoloSyncCount = 25;
    static const char* const kAdsrSyncNames[kAdsrSyncCount];
    static const char* const kTremoloSyncNames[kTremoloSyncCount];

    ZeADSR();
    /// Takes other's settings (into settings and effective), sample rate and tremolo generator
    /// settings, then updates; flags, sync modes, tempo and custom envelopes keep their defaults.
    ZeADSR(const ZeADSR& other);
    ~ZeADSR() override;
    ZeADSR& operator=(const ZeADSR&) = delete;
    /// The copy constructor's copying into this object, then Update.
    void Assign(const ZeADSR& other);

    /// Creates the tremolo generator when there is none, on the owner's lock when one is set.
    ZeSignalGenerator& EnsureTremoloShape();
    /// A time in seconds quantised to the tempo by adsrTempoSync (unchanged when off).
    double QuantizeTime(double seconds) const noexcept;
    /// Fills the stage times of voice and rebuilds envelope from values; returns releaseFadeStep.
    double BuildEnvelope(ZeADSRVoice& voice, ZeEnvelope& target, const ZeADSRSettings& values);
    /// Rebuilds the template and the envelope from effective.
    void Update();
    /// Stores the tempo (rebuilding when quantised and it changed) and sets the voice's tremolo
    /// increments; returns fadeInStep.
    double SetTempoAndTremolo(ZeADSRVoice& voice, double newTempo);
    /// After a random preset: keeps the tremolo in one case out of three.
    void PostProcess() override;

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
    void* parameters = nullptr; ///< the owner's parameter block, not owned
    ZeEvent<ZeADSR*> changed[16];
    bool dirty = false;
};
