// ZeADSR voices: start and retrigger, note end, per-sample evaluation with the tremolo and block
// rendering.
#include "synthesis/ZeADSR.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeRampKernels.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeVoiceContext.h"

#include <algorithm>
#include <cmath>

namespace
{
// Marks a voice that is not playing. A delayed voice also has a negative position, so the marker
// has to lie far below any delay in use.
constexpr double kNeverStarted = -1e10;
// Has to stay a power of two, because TremoloSample wraps its index with length - 1 as a bit mask.
constexpr int32_t kTremoloTableLength = 8192;

// Moves the segment cursor back to the segment that holds x.
void Seek(ZeEnvelopeFunction& function, double x) noexcept
{
    if (function.kind == ZeEnvelope::Bells)
        return;
    // The cursor may come from an earlier function with more segments, so it is first brought into
    // range. With no segments it becomes -1, the loop is skipped and the last line stores 0. With
    // segment ends 1, 2, 3, cursor 2 and x = 0.5, the loop steps to 1 and then to 0. An x equal to
    // an end stays in the later segment.
    int32_t at = function.cursor;
    if (at >= function.GetSegmentCount())
        at = function.GetSegmentCount() - 1;
    while (at > 0 && x < function.GetSegment(at - 1).end)
        --at;
    function.cursor = std::max(at, 0);
}

double Level(ZeEnvelopeFunction& function, double x) noexcept
{
    if (function.GetSegmentCount() == 0)
        return 0.0;
    Seek(function, x);
    return function.GetValue(x);
}

// For callers that have called Seek once and then let the position grow, which saves the search on
// each sample.
double LevelNoSeek(ZeEnvelopeFunction& function, double x) noexcept
{
    return function.GetSegmentCount() == 0 ? 0.0 : function.GetValue(x);
}

// The tremolo table read at a phase in periods (kept in 0..1), interpolated in single precision.
float TremoloSample(const float* table, double phase) noexcept
{
    // A phase of 0.25 gives x = 2048, and a phase of exactly 1 gives 8192, which the mask turns
    // into 0. The read at i + 1 can reach index 8192, so the table needs one guard value behind
    // its last sample.
    const double x = phase * kTremoloTableLength;
    const double j = std::floor(x);
    const int32_t i = static_cast<int32_t>(j) & (kTremoloTableLength - 1);
    const float f = static_cast<float>(x - j);
    return table[i] + f * (table[i + 1] - table[i]);
}

void AdvancePhase(ZeADSRVoice& voice, double step) noexcept
{
    voice.tremoloPhase += step * voice.tremoloStep;
    // Subtracting the floor also handles negative steps and steps over several periods: 1.2
    // becomes 0.2 and -0.1 becomes 0.9.
    if (voice.tremoloPhase >= 1.0 || voice.tremoloPhase < 0.0)
        voice.tremoloPhase -= std::floor(voice.tremoloPhase);
}

void ClampBelowZero(float* out, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = std::max(out[i], 0.0f);
}
} // namespace

// Copies settings and the steps derived from them, but leaves tremoloPhase and tremoloFade alone.
// BeginBlock can therefore call it on a sounding voice at each block without a jump in the
// tremolo.
void ZeADSR::CopyTremoloTemplate(ZeADSRVoice& voice) noexcept
{
    voice.rate = voiceTemplate.rate;
    voice.depth = voiceTemplate.depth;
    voice.sustain = voiceTemplate.sustain;
    voice.fadeIn = voiceTemplate.fadeIn;
    voice.tremoloStep = voiceTemplate.tremoloStep;
    voice.tremoloDepth = voiceTemplate.tremoloDepth;
    voice.fadeInStep = voiceTemplate.fadeInStep;
    voice.releaseFadeStep = voiceTemplate.releaseFadeStep;
}

// Picks the envelope first, then the start position, then clears the running state and sets up the
// tremolo. A positive offset delays the start by placing the position below 0. The result is the
// initial tremolo fade, 0 or 1.
double ZeADSR::StartVoice(ZeADSRVoice& voice, double offset, ZeVoiceContext* context, const ZeADSRSettings* values)
{
    EnsureSignalGenerator();
    ZeADSRSettings read;
    // Values passed in by the caller win over those of the parameters; with neither, the voice
    // runs on the template.
    if (values == nullptr && context != nullptr && parameters != nullptr)
    {
        parameters->GetVoiceValues(context, read);
        values = &read;
    }
    if (values != nullptr)
    {
        // This flag has later effects: BeginBlock stops copying the template's tremolo, and
        // ReleaseVoice and UpdateVoiceTremolo may read modulated values for the voice.
        voice.ownValues = true;
        voice.values = *values;
        voice.sustain = values->Sustain;
        voice.depth = values->Tremolo;
        voice.fadeIn = values->TremoloFadeIn;
        voice.rate = values->TremoloRate;
        // A custom shape refused on the audio thread starts with the stage times and function it had.
        BuildVoiceEnvelope(voice);
    }
    else
    {
        const ZeADSRVoice& t = voiceTemplate;
        voice.attackStart = t.attackStart;
        voice.attackEnd = t.attackEnd;
        voice.holdEnd = t.holdEnd;
        voice.decayEnd = t.decayEnd;
        voice.releaseStart = t.releaseStart;
        voice.end = t.end;
        voice.function = t.function;
        voice.tremoloActive = t.tremoloActive;
        voice.ownValues = t.ownValues;
        CopyTremoloTemplate(voice);
    }

    double x = -offset;
    // Only a voice that is still sounding continues from where it was. The stage times compared
    // here already belong to the new envelope, while position is still the one the old note
    // reached.
    if (voice.attackStart < 1.0 && !voice.finished && voice.position < voice.end && voice.position > kNeverStarted)
    {
        if (voice.position < voice.holdEnd)
        {
            // In attack or hold the voice carries on at its position. A voice still waiting waits
            // no longer than the new offset: position -5 with offset 2 gives -2.
            x = std::max(voice.position, -offset);
        }
        else
        {
            // Retrigger from the level the voice has: find where the attack reaches it.
            const double b = NextValue(voice, 0.0);
            // The level above was read with a step of 0, so reading it did not advance the
            // envelope. From here the offset no longer counts, and a custom attack that does not
            // rise keeps this 0 as its start.
            x = 0.0;
            const double shape = effective.AttackShape;
            int32_t halvings = 0;
            if (customShape)
                halvings = Level(voice.function, 0.0) < Level(voice.function, voice.attackEnd) ? 40 : 0;
            else if (std::fabs(shape) >= 1e-10)
                halvings = 20;
            else
                x = voice.attackStart + b * (voice.attackEnd - voice.attackStart);
            if (halvings > 0)
            {
                // Bisection relies on an attack that rises. After 20 halvings the error is at most
                // the attack length divided by 2^20, about 0.001 for a length of 1000.
                double low = voice.attackStart;
                double high = voice.attackEnd;
                double middle = 0.5 * (low + high);
                for (int32_t k = 0; k < halvings; ++k)
                {
                    middle = 0.5 * (low + high);
                    // Equality moves the upper bound, so where the attack has a flat part the
                    // search settles on the earliest point that reaches the level.
                    if (b <= Level(voice.function, middle))
                        high = middle;
                    else
                        low = middle;
                }
                x = middle;
            }
        }
    }

    // Comes after the old position and level have been read, and before the new position, phase
    // and fade are stored.
    voice.Reset();
    voice.position = x;

    if (tremoloRandomPhase)
    {
        // With a context, its own seed is advanced and stored back, so the phase does not draw on
        // the global sequence. The remainder is at most 4294967294 and the factor is 1 /
        // 4294967295, which keeps the phase below 1.
        uint64_t s;
        if (context != nullptr)
            s = context->seed = ZeGlobalRandom::Advance(context->seed);
        else
            s = ZeGlobalRandom::Step();
        voice.tremoloPhase = static_cast<double>((s >> 16) % 4294967295ull) * 2.3283064370807974e-10;
    }
    else if (voice.decayEnd < 1e-5)
    {
        voice.tremoloPhase = 0.5;
    }
    // fadeInStep is the fade gained per unit of step, so a fade-in shorter than two units is
    // skipped and the tremolo starts at full strength.
    voice.tremoloFade = voice.fadeInStep > 0.5 ? 1.0 : 0.0;
    return voice.tremoloFade;
}

// Only schedules the release. The voice enters it in EvaluateVoice or ProcessBlock, once the
// countdown has dropped below 0.
void ZeADSR::ReleaseVoice(ZeADSRVoice& voice, double delay, bool allowImmediate, ZeVoiceContext* context)
{
    // The first note end counts; a repeated call does not restart the countdown.
    if (voice.inRelease || voice.releasePending || voice.finished)
        return;
    if (voice.position >= voice.end || voice.position <= kNeverStarted)
    {
        voice.finished = true;
        return;
    }
    voice.releasePending = true;
    if (allowImmediate && immediateRelease)
        voice.countdown = delay;
    else
        voice.countdown = std::max(voice.decayEnd - voice.position, 0.0) + delay;
    if (voice.ownValues && context != nullptr && parameters != nullptr && parameters->IsReleaseModulated())
    {
        // The release of this voice as its modulation has it now (a voice on the template has no
        // values of its own to rebuild from).
        // A custom shape refused on the audio thread releases as built at its start.
        parameters->GetReleaseValues(context, voice.values.Release, voice.values.ReleaseShape);
        BuildVoiceEnvelope(voice);
    }
}

namespace ze::detail
{
// One step of the per-sample evaluation; seek moves the cursor back before the level is read,
// clampDip returns a dipped level no lower than 0.
double EvaluateVoice(ZeADSR& adsr, ZeADSRVoice& voice, double s, bool seek, bool clampDip)
{
    if (voice.position < 0.0)
    {
        voice.position += s;
        return 0.0;
    }
    // The level is read before the position advances, so a sample belongs to the position the
    // voice had on entry.
    double v = seek ? Level(voice.function, voice.position) : LevelNoSeek(voice.function, voice.position);
    const float* table = adsr.tremoloShape != nullptr ? adsr.tremoloShape->GetTable() : nullptr;
    if (voice.inRelease)
    {
        voice.position += s;
        v *= voice.releaseScale;
        if (!voice.tremoloActive || !adsr.tremoloInReleaseStage || table == nullptr)
            return v;
        const double w = TremoloSample(table, voice.tremoloPhase);
        AdvancePhase(voice, s);
        const double fade = voice.tremoloFade;
        // A fade-in under way goes on rising during the release. Once it reaches 1 the flag
        // clears, and the following samples fade the tremolo out by releaseFadeStep.
        if (voice.tremoloFadingIn)
        {
            voice.tremoloFade = fade + s * voice.fadeInStep;
            if (voice.tremoloFade >= 1.0)
            {
                voice.tremoloFade = 1.0;
                voice.tremoloFadingIn = false;
            }
        }
        else
        {
            voice.tremoloFade = std::max(0.0, fade - s * voice.releaseFadeStep);
        }
        // Uses the fade from before this step. A level of 0.5 with w = 1, depth 0.4 and fade 0.5
        // gives 0.3.
        v -= fade * w * voice.tremoloDepth;
        return clampDip ? std::max(v, 0.0) : v;
    }

    bool applies;
    if (voice.position >= voice.decayEnd)
    {
        applies = voice.tremoloActive;
    }
    else
    {
        // In sustain the position stands still; before it, the cap at releaseStart keeps a long
        // step from running into the release without a note end.
        voice.position = std::min(voice.position + s, voice.releaseStart);
        applies = voice.tremoloActive && adsr.tremoloInDecayStage && voice.position >= voice.holdEnd;
    }
    applies = applies && table != nullptr;
    double dip = 0.0;
    if (applies)
    {
        const double fade = voice.tremoloFade;
        const double w = TremoloSample(table, voice.tremoloPhase);
        AdvancePhase(voice, s);
        voice.tremoloFade = std::min(1.0, fade + s * voice.fadeInStep);
        dip = w * voice.tremoloDepth * fade;
        v -= dip;
    }
    if (voice.releasePending)
    {
        voice.countdown -= s;
        if (voice.countdown < 0.0)
        {
            // The scale lets the release begin at the level now sounding. With 0.6 sounding and
            // 0.8 in the function at releaseStart it is 0.75, and 0.8 * 0.75 is 0.6 again. If the
            // release has its own tremolo, the dip is added back so that it is not subtracted
            // twice. A function level near 0 would make the division blow up, so the scale is then
            // 1.
            voice.position = voice.releaseStart;
            voice.inRelease = true;
            const double g = Level(voice.function, voice.releaseStart);
            if (g <= 1e-5)
                voice.releaseScale = 1.0;
            else
                voice.releaseScale = (adsr.tremoloInReleaseStage ? v + dip : v) / g;
        }
    }
    return clampDip && applies ? std::max(v, 0.0) : v;
}
} // namespace ze::detail

double ZeADSR::NextValue(ZeADSRVoice& voice, double step)
{
    return ze::detail::EvaluateVoice(*this, voice, step, true, true);
}

// Needs the cursor at or before the current position, and may return a dipped level below 0. The
// block methods therefore call Seek first and clamp afterwards.
double ZeADSR::NextValueNoSeek(ZeADSRVoice& voice, double step)
{
    return ze::detail::EvaluateVoice(*this, voice, step, false, false);
}

namespace
{
// The start of both block forms: false (the block zeroed) for a voice never started; the
// template's tremolo values for a voice without its own.
bool BeginBlock(ZeADSR& adsr, ZeADSRVoice& voice, float* out, int32_t count)
{
    if (count <= 0)
        return false;
    if (voice.position < kNeverStarted)
    {
        std::fill(out, out + count, 0.0f);
        return false;
    }
    if (!voice.ownValues)
        adsr.CopyTremoloTemplate(voice);
    return true;
}
} // namespace

// Without tremolo, the buffer is filled with positions and the function turns them into levels in
// place, run by run: waiting, stages before the release, then the release. An active tremolo needs
// its phase and fade for each sample and goes through EvaluateVoice instead.
void ZeADSR::ProcessBlock(ZeADSRVoice& voice, float* out, int32_t count, double step)
{
    if (!BeginBlock(*this, voice, out, count))
        return;
    ZeEnvelopeFunction& f = voice.function;
    if (voice.tremoloActive)
    {
        Seek(f, std::max(voice.position, 0.0));
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(ze::detail::EvaluateVoice(*this, voice, step, false, false));
        ClampBelowZero(out, count);
        return;
    }

    const bool moving = std::fabs(step) >= 1e-10;
    int32_t i = 0;
    while (i < count && voice.position < 0.0)
    {
        out[i++] = 0.0f;
        voice.position += step;
    }
    while (i < count && !voice.inRelease)
    {
        int32_t chunk = count - i;
        // The run ends where the countdown does. A countdown of 2.5 with step 1 gives 3 samples
        // and leaves -0.5, which starts the release. A countdown of 0 still yields one sample, so
        // the loop always moves on. Taking the minimum as a double keeps a long countdown from
        // overflowing the integer.
        if (voice.releasePending && moving)
            chunk = std::max(1, static_cast<int32_t>(std::min<double>(chunk, std::ceil(voice.countdown / step))));
        float* o = out + i;
        if (voice.position >= voice.decayEnd)
        {
            std::fill(o, o + chunk, static_cast<float>(Level(f, voice.position)));
        }
        else
        {
            // Rounded to float like the ramp values, so the limit can lie slightly below the stage
            // time. The position then stops there, and later runs fill the buffer with that one
            // position.
            const double limit = static_cast<float>(voice.releasePending ? voice.releaseStart : voice.decayEnd);
            voice.position = std::min(limit, voice.position);
            if (moving && limit > voice.position + 1e-10)
                voice.position = fillRampLimitedFloat(o, chunk, voice.position, step, limit);
            else
            {
                std::fill(o, o + chunk, static_cast<float>(voice.position));
            }
            // The buffer holds positions up to here, and its first one is where the cursor has to
            // start.
            Seek(f, o[0]);
            f.ProcessBuffer(o, o, chunk);
        }
        if (voice.releasePending)
        {
            voice.countdown -= chunk * step;
            if (voice.countdown < 0.0)
            {
                voice.inRelease = true;
                const double g = Level(f, voice.releaseStart);
                // The sounding level has to be read before the next line moves the position into
                // the release.
                voice.releaseScale = g > 1e-5 ? Level(f, voice.position) / g : 1.0;
                voice.position = voice.releaseStart + 1.0;
            }
        }
        i += chunk;
    }
    // What is left of the block lies in the release: positions are ramped, mapped to levels and
    // then scaled, with the multiplication skipped for a scale of 1.
    if (i < count)
    {
        float* o = out + i;
        const int32_t rest = count - i;
        fillRampFloat(o, rest, voice.position, moving ? step : 0.0);
        Seek(f, o[0]);
        f.ProcessBuffer(o, o, rest);
        if (std::fabs(voice.releaseScale - 1.0) >= 1e-10)
            scaleConvertFloatToFloat(o, o, rest, static_cast<float>(voice.releaseScale));
        voice.position += rest * step;
    }
}

void ZeADSR::ProcessBlockPerSample(ZeADSRVoice& voice, float* out, int32_t count, double step)
{
    if (!BeginBlock(*this, voice, out, count))
        return;
    Seek(voice.function, std::max(voice.position, 0.0));
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(NextValueNoSeek(voice, step));
    ClampBelowZero(out, count);
}

// Takes one step per sample, so the speed of the envelope can change inside a block; steps has to
// hold count values.
void ZeADSR::ProcessBlockWithSteps(ZeADSRVoice& voice, float* out, int32_t count, const float* steps)
{
    if (!BeginBlock(*this, voice, out, count))
        return;
    Seek(voice.function, std::max(voice.position, 0.0));
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(NextValueNoSeek(voice, steps[i]));
    if (voice.tremoloActive)
        ClampBelowZero(out, count);
}

void ZeADSR::UpdateVoiceTremolo(ZeADSRVoice& voice, double hostTempo, ZeVoiceContext* context, int32_t count)
{
    // A voice on the template keeps the template's tremolo.
    if (voice.ownValues)
    {
        if (parameters != nullptr)
            parameters->GetTremoloValues(context, count, voice.fadeIn, voice.depth, voice.rate);
        // ProcessBlock chooses its path by this flag, so a depth modulated to 0 brings the voice
        // back to the faster block form.
        voice.tremoloActive = voice.depth > 1e-5;
    }
    SetTempoAndTremolo(voice, hostTempo);
}
