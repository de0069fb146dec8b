// ZeADSR: the stage envelope built from the settings, tempo quantisation, the rebuild under the
// owner's lock and the tremolo set-up of a voice.
#include "synthesis/ZeADSR.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/threads/ZeLock.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <optional>

const char* const ZeADSR::kAdsrSyncNames[kAdsrSyncCount] = {
    "Off", "Straight", "Straight & Triplets (4)", "Straight & Triplets (8)", "Straight & Triplets (16)", "1/16",
    "1/8", "1/4"};

const char* const ZeADSR::kTremoloSyncNames[kTremoloSyncCount] = {
    "Off", "32",    "32 T", "16",    "16 T", "8",     "8 T",  "4",      "4 T",  "2",      "2 T",  "1",     "1 T",
    "1/2", "1/2 T", "1/4",  "1/4 T", "1/8",  "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64", "1/64 T"};

namespace
{

// Takes the owner's lock for a scope when there is one.
class OptionalLock
{
public:
    explicit OptionalLock(ZeLock* lock)
    {
        if (lock != nullptr)
            m_guard.emplace(*lock, true, 1);
    }

private:
    std::optional<ZeLockGuard> m_guard;
};

// Takes the owner's lock for a rebuild when there is one: waiting on the owner's thread, only tried on
// the audio thread, which must never wait (the holder may be rebuilding the custom shape or the
// reserves that the rebuild would read and write).
class BuildLock
{
public:
    explicit BuildLock(ZeLock* lock)
    {
        if (lock == nullptr)
            return;
        if (!ZeAudioThreadScope::IsActive())
            m_guard.emplace(*lock, true, 1);
        else if (lock->Lock(false, 1, false))
            m_tried = lock;
        else
            m_refused = true;
    }
    ~BuildLock()
    {
        if (m_tried != nullptr)
            m_tried->Unlock(1);
    }
    BuildLock(const BuildLock&) = delete;
    BuildLock& operator=(const BuildLock&) = delete;

    bool IsRefused() const noexcept { return m_refused; }

private:
    std::optional<ZeLockGuard> m_guard;
    ZeLock* m_tried = nullptr;
    bool m_refused = false;
};

// A point of the stage envelope: the segment after it shaped by the curvature, the lock-sides and
// proportional smoothing flags cleared.
ZeEnvelopePoint StagePoint(double x, double y, double curvature, double smoothLeft, double smoothRight) noexcept
{
    ZeEnvelopePoint point(x, y, curvature);
    point.flags &= static_cast<uint8_t>(~(ZeEnvelopePoint::lockSides | ZeEnvelopePoint::proportional));
    point.smoothX1 = smoothLeft;
    point.smoothX2 = smoothRight;
    return point;
}

// The power-of-two multiple or fraction of a beat nearest above the time.
double Straight(double t, double beat) noexcept
{
    double r = beat;
    while (r > t)
        r /= 2.0;
    while (r < t - 1e-10)
        r *= 2.0;
    return r;
}

} // namespace

ZeADSR::ZeADSR()
{
    ResetCustomEnvelopes();
    voiceEnvelope.ReservePoints(kMaxStagePoints);
    ReserveBuildPoints();
    presets.Setup(this, ZeString::FromUTF8("ZeADSR"), nullptr, ZeString());
}

ZeADSR::ZeADSR(const ZeADSR& other)
    : ZeADSR()
{
    Assign(other);
}

ZeADSR::~ZeADSR() = default;

void ZeADSR::Assign(const ZeADSR& other)
{
    if (&other != this)
    {
        settings = other.settings;
        effective = other.settings;
        sampleRate = other.sampleRate;
        if (other.tremoloShape)
            EnsureSignalGenerator().CopySettingsFrom(*other.tremoloShape);
    }
    Update();
}

ZeADSR& ZeADSR::operator=(const ZeADSR& other)
{
    if (&other == this)
        return *this;
    OptionalLock guard(lock);
    effective = other.effective;
    settings = other.settings;
    voiceTemplate = other.voiceTemplate;
    sampleRate = other.sampleRate;
    tempo = other.tempo;
    tremoloSync = other.tremoloSync;
    envelope = other.envelope;
    customShape = other.customShape;
    customAttack = other.customAttack;
    customRelease = other.customRelease;
    immediateRelease = other.immediateRelease;
    tremoloInDecayStage = other.tremoloInDecayStage;
    tremoloInReleaseStage = other.tremoloInReleaseStage;
    tremoloRandomPhase = other.tremoloRandomPhase;
    tremoloBySustain = other.tremoloBySustain;
    adsrTempoSync = other.adsrTempoSync;
    deferRebuild = other.deferRebuild;
    dirty = other.dirty;
    if (other.tremoloShape)
        EnsureSignalGenerator().CopySettingsFrom(*other.tremoloShape);
    else
        tremoloShape.reset();
    ReserveBuildPoints();
    return *this;
}

void ZeADSR::ResetCustomEnvelopes()
{
    customAttack.DeleteAllPoints();
    customAttack.minX = 0;
    customAttack.maxX = 1;
    customAttack.AddFixedPoint(0, 0, 1, 0);
    customAttack.AddFixedPoint(1, 0.5, 1, 0);
    customAttack.AddPoint(ZeEnvelopePoint(0.5, 1.0, 0));
    customAttack.SortPoints();
    customAttack.Changed();
    customRelease.DeleteAllPoints();
    customRelease.minX = 0;
    customRelease.maxX = 1;
    customRelease.AddFixedPoint(0, 1.0, 1, 0);
    customRelease.AddFixedPoint(1, 0, 1, 0);
    customRelease.Changed();
}

ZeSignalGenerator& ZeADSR::EnsureSignalGenerator()
{
    if (!tremoloShape)
    {
        tremoloShape = std::make_unique<ZeSignalGenerator>();
        if (lock != nullptr)
        {
            tremoloShape->lock = lock;
            tremoloShape->customShape.lock = lock;
            tremoloShape->transform.lock = lock;
            tremoloShape->amplitudeTransform.lock = lock;
        }
    }
    return *tremoloShape;
}

double ZeADSR::QuantizeTime(double t) const noexcept
{
    // Without a positive tempo the beat has no length: the time stays as it is. An infinite tempo
    // gives a beat of 0, which no doubling brings up to the time.
    if (adsrTempoSync == 0 || !(tempo > 0.0) || !std::isfinite(tempo) || !(t > 0.0))
        return t;
    const double beat = 60.0 / tempo;
    switch (adsrTempoSync)
    {
    case 5:
    case 6:
    case 7:
    {
        const double grid = adsrTempoSync == 5 ? beat * 0.25 : (adsrTempoSync == 6 ? beat * 0.5 : beat);
        return std::ceil(t / grid) * grid;
    }
    case 1: return Straight(t, beat);
    case 2:
    case 3:
    case 4:
    {
        const double u = beat * (adsrTempoSync == 2 ? 1.3333333333333333
                                                    : (adsrTempoSync == 3 ? 0.6666666666666666 : 0.3333333333333333));
        if (t > u + 1e-10)
            return Straight(t, beat);
        if (u / 2.0 < t - 1e-10)
            return u;
        if (u / 2.0 <= t)
            return u / 2.0;
        return Straight(t, u / 2.0);
    }
    default: return t;
    }
}

void ZeADSR::ReserveBuildPoints()
{
    const int32_t custom = customAttack.GetPointCount() + customRelease.GetPointCount();
    const int32_t count = std::max(kMaxStagePoints, custom);
    envelope.ReservePoints(count);
    customVoiceEnvelope.ReservePoints(count);
}

double ZeADSR::BuildEnvelope(ZeADSRVoice& voice, ZeEnvelope& target, const ZeADSRSettings& values)
{
    const BuildLock guard(lock);
    if (guard.IsRefused())
        return voice.releaseFadeStep;
    return BuildEnvelopeUnlocked(voice, target, values);
}

double ZeADSR::BuildEnvelopeUnlocked(ZeADSRVoice& voice, ZeEnvelope& target, const ZeADSRSettings& values)
{
    const double sr = sampleRate;
    const double a = QuantizeTime(values.Attack) * sr;
    const double r = QuantizeTime(values.Release) * sr;
    if (!customShape)
    {
        voice.attackStart = QuantizeTime(values.Delay) * sr;
        voice.attackEnd = voice.attackStart + a;
        double h = 0.0;
        if (values.Hold - 1e-10 > 0.0)
            h = std::max(a * 0.001, QuantizeTime(values.Hold) * sr);
        voice.holdEnd = voice.attackEnd + h;
        voice.decayEnd = std::max(1.0, voice.holdEnd + QuantizeTime(values.Decay) * sr);
        voice.releaseStart = voice.decayEnd + QuantizeTime(0.05) * sr;
        voice.end = voice.releaseStart + r;

        const double s = values.Smoothing;
        ZeEnvelopePoint stages[kMaxStagePoints];
        int32_t count = 0;
        stages[count++] = StagePoint(0, 0, -values.AttackShape, 0, 0);
        if (voice.attackStart > 0)
            stages[count++] = StagePoint(voice.attackStart, 0, -values.AttackShape, s, s);
        stages[count++] = StagePoint(voice.attackEnd, 1.0, values.DecayShape, s, s);
        if (voice.attackEnd < voice.holdEnd - 1e-10)
            stages[count++] = StagePoint(voice.holdEnd, values.HoldLevel, values.DecayShape, s, s);
        if (std::fabs(values.Sustain - 1.0) >= 1e-10 || std::fabs(values.HoldLevel - 1.0) >= 1e-10)
            stages[count++] = StagePoint(voice.decayEnd, values.Sustain, 0, s, 0);
        stages[count++] = StagePoint(voice.releaseStart - 1e-10, values.Sustain, values.ReleaseShape, 0, 0);
        // A silent sustain gives the release part a level to scale from.
        if (values.Sustain < 1e-5)
            stages[count++] = StagePoint(voice.releaseStart, 0.5, values.ReleaseShape, 0, 0);
        stages[count++] = StagePoint(voice.end, 0, 0, 0, 0);
        // A target with as many points takes the stages into its own points; otherwise its points
        // are made anew, from its reserve where it has one (a voice's envelope allocates nothing).
        if (target.GetPointCount() == count)
        {
            for (int32_t i = 0; i < count; ++i)
                target.GetPoint(i) = stages[i];
            target.AdvanceChangeCounter();
        }
        else
        {
            target.DeleteAllPoints();
            for (int32_t i = 0; i < count; ++i)
                target.AddPoint(stages[i]);
        }
        target.minX = 0;
        target.maxX = voice.end;
        target.UpdatePointCache();
    }
    else
    {
        voice.attackStart = 0;
        voice.attackEnd = voice.holdEnd = voice.decayEnd = std::max(1.0, a);
        voice.releaseStart = voice.attackEnd + 0.05 * sr;
        voice.end = voice.releaseStart + r;

        customAttack.AdvanceChangeCounter();
        target = customAttack;
        target.ScaleX(voice.attackEnd, true);
        target.minX = 0;
        target.maxX = voice.end;

        // The release part goes straight into the target's points (a copy of customRelease would
        // make points of its own): stretched over the release and moved to its start, scaled to go
        // on from the attack's last level, then normalised against customRelease's level range
        // scaled alike.
        customRelease.AdvanceChangeCounter();
        const int32_t attackCount = target.GetPointCount();
        const int32_t releaseCount = customRelease.GetPointCount();
        for (int32_t i = 0; i < releaseCount; ++i)
        {
            ZeEnvelopePoint& point = target.AddPoint(customRelease.GetPoint(i));
            point.x *= r;
            point.x += voice.releaseStart;
            point.y += 0.0; // as a move by 0 does: a level of -0 becomes 0
        }
        double releaseMinY = customRelease.minY;
        double releaseMaxY = customRelease.maxY;
        if (releaseCount > 0 && attackCount > 0)
        {
            const double first = target.GetPoint(attackCount).y;
            const double last = target.GetPoint(attackCount - 1).y;
            if (first >= 1e-5 && last >= 1e-5)
            {
                const double factor = last / first;
                for (int32_t i = attackCount; i < attackCount + releaseCount; ++i)
                    target.GetPoint(i).y *= factor;
                releaseMinY *= factor;
                releaseMaxY *= factor;
            }
        }
        target.NormalizeY(true, attackCount, releaseCount, releaseMinY, releaseMaxY);
        target.Changed();
    }
    voice.tremoloActive = values.Tremolo > 1e-5;
    voice.releaseFadeStep = 1.0 / std::max(1.0, r);
    target.AdvanceChangeCounter();
    return voice.releaseFadeStep;
}

void ZeADSR::Update()
{
    if (lock == nullptr || !ZeAudioThreadScope::IsActive())
    {
        OptionalLock guard(lock);
        UpdateLocked();
        return;
    }
    // Inside a block (a new sample rate or tempo noticed there) the lock is only tried: its holder
    // may be changing the settings or the custom shape that the rebuild reads. The rebuild then
    // waits for the next call, here or on the owner's side.
    if (!lock->Lock(false, 1, false))
    {
        m_updatePending.store(true, std::memory_order_release);
        return;
    }
    try
    {
        UpdateLocked();
    }
    catch (...)
    {
        lock->Unlock(1);
        throw;
    }
    lock->Unlock(1);
}

void ZeADSR::UpdateLocked()
{
    // Cleared first: the tempo step below finds nothing pending and does not come back here.
    m_updatePending.store(false, std::memory_order_release);
    // The tremolo's shape is made here, on the owner's thread, not when the first voice starts.
    EnsureSignalGenerator();
    // A custom shape edited on this side gets its points here, before a voice builds it.
    ReserveBuildPoints();
    BuildEnvelopeUnlocked(voiceTemplate, envelope, effective);
    voiceTemplate.function.Build(envelope, false, true);
    SetTempoAndTremolo(voiceTemplate, tempo);
}

void ZeADSR::PrepareVoice(ZeADSRVoice& voice) const
{
    const int32_t points = std::max(kMaxStagePoints, customAttack.GetPointCount() + customRelease.GetPointCount());
    // A segment before the first point, one after each point, and a bridge where a point is smoothed.
    ZeEnvelopeFunction& function = voice.function;
    function.points.Reserve(points);
    function.pendingSmooth.Reserve(points);
    function.segments.Reserve(2 * points + 1);
}

bool ZeADSR::BuildVoiceEnvelope(ZeADSRVoice& voice)
{
    const BuildLock guard(lock);
    // The stages come from the voice's values and the scalar settings alone, into an envelope that
    // only voices touch; the custom parts and their envelope are the lock holder's meanwhile.
    const bool custom = customShape;
    if (guard.IsRefused() && custom)
        return false;
    ZeEnvelope& target = custom ? customVoiceEnvelope : voiceEnvelope;
    BuildEnvelopeUnlocked(voice, target, voice.values);
    voice.function.Build(target, false, true);
    voice.function.builtFrom = nullptr; // the envelope is rebuilt for the next voice
    return true;
}

void ZeADSR::FillEnvelope(ZeEnvelope& target)
{
    // A neutral voice of its own: the template voice keeps its stage times.
    ZeADSRVoice voice;
    BuildEnvelope(voice, target, settings);
}

double ZeADSR::SetTempoAndTremolo(ZeADSRVoice& voice, double newTempo)
{
    const double old = tempo;
    tempo = newTempo;
    if (std::fabs(newTempo - old) >= 1e-10)
    {
        // Quantised times are rebuilt; so is the template's tremolo when it follows the tempo, since
        // every block of a voice on the template takes the template's tremolo increments.
        if (adsrTempoSync != 0 || tremoloSync != 0)
            Update();
        // Inside a block the post would wait for the global event lock and allocate its record.
        if (!ZeAudioThreadScope::IsActive())
        {
            ZeGlobalEventLock eventLock;
            PostTempoChange();
        }
        else if (changed[15].HasHandlers())
        {
            m_tempoPost.Defer();
        }
    }
    else if (IsUpdatePending())
    {
        // A rebuild that an earlier block could not make.
        Update();
    }
    if (!voice.tremoloActive)
    {
        voice.tremoloDepth = 0.0;
        voice.tremoloStep = 0.0;
        voice.releaseFadeStep = 1.0;
        voice.fadeInStep = 1.0;
        return voice.fadeInStep;
    }
    // A rate before the owner has set one would divide by zero.
    const double sr = sampleRate >= 1.0 ? sampleRate : 1.0;
    const int32_t k = tremoloSync;
    if (newTempo >= 0.0 && k > 0)
    {
        double e = std::ldexp(1.0, (k - 1) / 2 - 5);
        if (k % 2 == 0)
            e *= 1.5;
        voice.tremoloStep = e * newTempo / (240.0 * sr);
    }
    else
    {
        voice.tremoloStep = std::pow(10.0, voice.ownValues ? voice.rate : effective.TremoloRate) / sr;
    }
    const double d = voice.ownValues ? voice.depth : effective.Tremolo;
    double f = voice.ownValues ? voice.fadeIn : effective.TremoloFadeIn;
    const double s = voice.ownValues ? voice.sustain : effective.Sustain;
    voice.tremoloDepth = tremoloBySustain ? s * d : d;
    if (tremoloRandomPhase)
        f = std::max(f, 0.02);
    voice.fadeInStep = 1.0 / std::max(1.0, f * sr);
    return voice.fadeInStep;
}

void ZeADSR::PostTempoChange()
{
    ZeEvent<ZeADSR*>& tempoChanged = changed[15];
    if (tempoChanged.GetHandlerCount() > 0 && tempoChanged.GetPendingCount() == 0)
        tempoChanged.Post(this);
}

void ZeADSR::PostDeferredTempoChange(void* adsr) noexcept
{
    try
    {
        static_cast<ZeADSR*>(adsr)->PostTempoChange();
    }
    catch (...)
    {
        ZeLogSystemException("ZeADSR::SetTempoAndTremolo");
    }
}

void ZeADSR::PostProcess()
{
    const uint64_t x = ZeGlobalRandom::Step();
    if ((x >> 16) % 3 != 0)
    {
        settings.Tremolo = 0.0;
        effective.Tremolo = 0.0;
        voiceTemplate.tremoloActive = false;
    }
}
