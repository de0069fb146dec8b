// The instrument's voice modulation sources.
#include "hosting/instruments/ZeSynthesizerSources.h"

#include "audio/midi/ZeMIDIProcessorBase.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "hosting/instruments/ZeSynthesizerVoice.h"
#include "plugin/parameters/modulation/ZeModulationVoiceStates.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// The cast is unchecked and the result is a reference, so callers test the voice for null before
// they come here.
const ZeSynthesizerVoice& VoiceOf(const ZeVoiceModulationState* voice) noexcept
{
    // Every voice of the instrument's set is a ZeSynthesizerVoice.
    return *static_cast<const ZeSynthesizerVoice*>(voice);
}

// Takes one value per block and holds it over all n samples. ComputeValue runs exactly once, which
// matters for the sources whose ComputeValue steps a generator or accumulator: one render moves
// them on by one step, whatever the block length. It also stores the last value, so nothing is
// stored here.
void FillAndReport(ZeModulationSource& source, ZeVoiceModulationState* voice, ZeModulationVoiceState* state,
                   ZeParameter* target, float* out, int32_t n) noexcept
{
    const double v = source.ComputeValue(voice, state, target, n);
    std::fill(out, out + n, static_cast<float>(v));
}
} // namespace

// Results lie in [0, 1). The all-ones word is caught because its product rounds to exactly 1.0;
// the next lower word already stays below 1.
double ZeSynthesizerDraw(uint32_t u) noexcept
{
    // The factor is 2^-32 + 2^-64, the double nearest to 1 / 4294967295; a product with it is not
    // always the quotient (2145485312 gives one ulp less), and the draws are the product's.
    return u == 4294967295u ? 0.0 : u * 0x1.00000001p-32;
}

double ZeSynthesizerNextDraw(uint64_t& state) noexcept
{
    // The step is written back through the reference, so the caller's state moves on with each
    // draw. Bits 16 to 47 of the new state form the draw.
    state = ZeRandom::Step(state);
    return ZeSynthesizerDraw(static_cast<uint32_t>(state >> 16));
}

// ---- controllers ----------------------------------------------------------------------------------

double ZeChannelControllerSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter*,
                                               int32_t)
{
    if (channelValues == nullptr || voice == nullptr)
        return 0.0;
    // The mask keeps the index within 0 to 15, so channelValues must point to at least sixteen
    // entries; channel 16 would read entry 0.
    return channelValues[VoiceOf(voice).channel & 15];
}

ZeVoiceFieldSource::ZeVoiceFieldSource(Field f)
    : field(f)
{
    // The release velocity is known only at the note's end, so its start flag is exchanged for the
    // note-off flag. Frequency keeps the flags it was given, and the two pressure fields lose the
    // start flag.
    if (f == Field::VelocityOff)
        SetFlags(static_cast<uint8_t>((GetFlags() & ~kModulationSourceNoteStart) | kModulationSourceNoteOff));
    else if (f != Field::Frequency)
        SetFlags(static_cast<uint8_t>(GetFlags() & ~kModulationSourceNoteStart));
}

double ZeVoiceFieldSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter*, int32_t)
{
    if (voice == nullptr)
        return 0.0;
    const ZeSynthesizerVoice& v = VoiceOf(voice);
    switch (field)
    {
    case Field::Pressure: return v.pressure;
    case Field::PressureFromOne: return v.pressureFromOne;
    case Field::Frequency:
    {
        // While a glide runs, its moving frequency replaces the note's own; the pitch factor
        // applies to both.
        const double f = v.gliding ? v.glideFrequency : v.frequency;
        // This is ln(f / 20) / ln(1000), a logarithmic scale on which 20 gives 0, 20000 gives 1
        // and 440 gives about 0.447. Nothing is clamped, so frequencies outside that span leave 0
        // to 1, and the product must be positive for a finite result.
        return (std::log(f * v.pitchFactor) - 2.995732273553991) * 0.14476482730108395;
    }
    case Field::VelocityOff: return v.releaseVelocity;
    }
    return 0.0;
}

// ---- plain values ----------------------------------------------------------------------------------

ZePlainVoiceSource::ZePlainVoiceSource(Kind k)
    : kind(k)
{
    // Replaces the whole flag byte, where ZeNoteRandomSource adds its flags to those already set.
    SetFlags(0x17);
}

bool ZePlainVoiceSource::IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t)
{
    return true;
}

double ZePlainVoiceSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter* target,
                                        int32_t)
{
    double v = 0.0;
    switch (kind)
    {
    // The factor is 1 / 127, so note 127 gives 1 and note 60 about 0.472.
    case Kind::Key: v = voice != nullptr ? VoiceOf(voice).note * 0.007874015748031496 : 0.0; break;
    case Kind::Velocity: v = voice != nullptr ? VoiceOf(voice).noteOnVelocity : 0.0; break;
    case Kind::VelocityFollowsMono: v = voice != nullptr ? VoiceOf(voice).velocity : 0.0; break;
    case Kind::Constant: v = 1.0; break;
    // The value belongs to the source, not to a voice: a new DrawOnNote changes what voices
    // already sounding read as well.
    case Kind::RandomOnNote: v = value; break;
    }
    StoreLastValue(voice, target, v);
    return v;
}

void ZePlainVoiceSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                float* out, int32_t n) noexcept
{
    FillAndReport(*this, voice, state, target, out, n);
}

void ZePlainVoiceSource::DrawOnNote() noexcept
{
    generator = ZeRandom::Step(generator);
    // Same factor as in ZeSynthesizerDraw but without its special case, so here an all-ones word
    // gives 1.0 and the range includes 1.
    value = static_cast<uint32_t>(generator >> 16) * 2.3283064370807974e-10;
}

// ---- per-note values -------------------------------------------------------------------------------

ZeNoteRandomSource::ZeNoteRandomSource(Kind k, int32_t count)
    : kind(k)
    , n(count)
{
    // The count n is a divisor for the flip-flop and the counter and must not be zero there; the
    // polyphony kind divides by n - 1 and needs at least 2.
    SetFlags(static_cast<uint8_t>(GetFlags() | kModulationSourceConstantOutput | kModulationSourceNoteStart));
}

void ZeNoteRandomSource::ClearLastValues()
{
    ZeModulationSource::ClearLastValues();
    // Counters and flip-flops keep counting; the random-every counter and the press and release
    // times restart, so that the first note after a reset sees no previous one.
    if (kind == Kind::RandomEvery)
        counter = 0;
    else if (kind == Kind::TimeFromPress)
        lastPress = -1.0;
    else if (kind == Kind::TimeFromRelease)
        lastRelease = -1.0;
}

// Returns the size in either case, so a call with null only asks how much memory a voice's record
// takes. Otherwise the record is constructed in the caller's memory.
int32_t ZeNoteRandomSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
        new (memory) ZeBasicVoiceState();
    return sizeof(ZeBasicVoiceState);
}

// Makes the value for one note. Several kinds change members shared by all voices, so an extra
// call would shift the count or the press time for the notes that follow.
double ZeNoteRandomSource::Generate(ZeVoiceModulationState& voice) noexcept
{
    const double t = now != nullptr ? *now : 0.0;
    switch (kind)
    {
    case Kind::NoteRandom: return ZeSynthesizerDraw(voice.NextRandom());
    case Kind::ByPosition:
    {
        const double p = VoiceOf(&voice).position;
        // For positions from 0 to 1 this gives a whole step from 0 to 79, and equal steps give
        // equal draws. Position 0.5 gives 0.0625 * 79 = 4.9375, so step 5. The fourth power makes
        // the steps coarse near 0: everything below about 0.28 falls on step 0.
        const auto k = static_cast<uint64_t>(std::llrint(p * p * p * p * 79.0));
        const uint64_t s = k * 125235343532441ull + 277363943098ull;
        return ZeSynthesizerDraw(static_cast<uint32_t>((s >> 16) & 0xFFFFFFFFull));
    }
    case Kind::RandomEvery:
        // With n = 4 and the counter at 0, three notes repeat the held value and the fourth draws
        // a new one.
        if (++counter >= n)
        {
            counter = 0;
            held = ZeSynthesizerDraw(voice.NextRandom());
        }
        return held;
    case Kind::FlipFlop:
        // The counter runs through 0 to 2n - 1 and the integer division turns its halves into 0
        // and 1. Since it is raised first, n = 2 starting from 0 gives 0, 1, 1, 0.
        if (++counter >= 2 * n)
            counter = 0;
        return static_cast<double>(counter / n);
    case Kind::Counter:
        // With n = 4, starting from 0, successive notes give 0.25, 0.5, 0.75 and 0; the value 1 is
        // not reached.
        if (++counter >= n)
            counter = 0;
        return static_cast<double>(counter) / n;
    case Kind::Polyphony:
    {
        const int32_t h = notes != nullptr ? notes->GetGrandTotal() : 0;
        if (h <= 0)
            return 0.0;
        // One note gives 0, and n or more give 1; with n = 8, four notes give 3 / 7.
        return (std::clamp(h, 1, n) - 1) / static_cast<double>(n - 1);
    }
    case Kind::TimeFromPress:
    {
        // The difference must be taken before lastPress is overwritten. tanh brings any gap below
        // or up to 1: after a reset lastPress is -1, so a note at time 4 gives tanh(5), about
        // 0.9999.
        const double v = std::tanh(t - lastPress);
        lastPress = t;
        return v;
    }
    // Only reads the time; VoiceRelease writes it, for whichever voice was released last.
    case Kind::TimeFromRelease: return std::tanh(t - lastRelease);
    }
    return 0.0;
}

void ZeNoteRandomSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (voice == nullptr || state == nullptr)
        return;
    // The value is frozen in the voice's record, and ComputeValue merely reads it back, so it
    // holds for the whole note even while later notes move the shared counters.
    static_cast<ZeBasicVoiceState*>(state)->value = Generate(*voice);
}

void ZeNoteRandomSource::VoiceRelease(ZeVoiceModulationState*, ZeModulationVoiceState*)
{
    if (kind == Kind::TimeFromRelease)
        lastRelease = now != nullptr ? *now : 0.0;
}

bool ZeNoteRandomSource::IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t)
{
    return true;
}

double ZeNoteRandomSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state,
                                        ZeParameter* target, int32_t)
{
    const double v = state != nullptr ? static_cast<ZeBasicVoiceState*>(state)->value : 0.0;
    StoreLastValue(voice, target, v);
    return v;
}

void ZeNoteRandomSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                float* out, int32_t count) noexcept
{
    FillAndReport(*this, voice, state, target, out, count);
}

// ---- true random -------------------------------------------------------------------------------------

namespace
{
// A true random voice's three values: the start value and the rate drawn at the note's start, and the
// accumulator that each value request of a block moves on by the rate.
struct TrueRandomVoice
{
    // The members are references into the voice's record, so assignments through this short-lived
    // view persist. The state must not be null.
    explicit TrueRandomVoice(ZeModulationVoiceState* state) noexcept
        : start(static_cast<ZeWideVoiceState*>(state)->values[0])
        , rate(static_cast<ZeWideVoiceState*>(state)->values[1])
        , accumulator(static_cast<ZeWideVoiceState*>(state)->values[2])
    {
    }
    double& start;
    double& rate;
    double& accumulator;
};
} // namespace

ZeTrueRandomSource::ZeTrueRandomSource()
{
    SetFlags(0x17);
}

int32_t ZeTrueRandomSource::InitVoiceState(void* memory)
{
    return ZeWideVoiceState::Create(memory);
}

void ZeTrueRandomSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (voice == nullptr || state == nullptr)
        return;
    TrueRandomVoice s(state);
    // The start is drawn before the rate; swapping the two would give different values from the
    // same generator.
    s.start = ZeSynthesizerDraw(voice->NextRandom());
    // The rate lies between 0.01 and 100.01, so it is never zero.
    s.rate = 0.01 + 100.0 * voice->NextRandom() / 4294967295.0;
    s.accumulator = s.rate;
}

void ZeTrueRandomSource::ProcessVoice(ZeVoiceModulationState*, ZeModulationVoiceState* state, int32_t)
{
    if (state != nullptr)
    {
        TrueRandomVoice s(state);
        // Rewinding at the block start makes the same run of values return in every block of the
        // note.
        s.accumulator = s.rate;
    }
}

double ZeTrueRandomSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state,
                                        ZeParameter* target, int32_t)
{
    if (state == nullptr)
        return 0.0;
    TrueRandomVoice s(state);
    // The k-th request of a block yields the fractional part of k * rate * start. With start 0.3
    // and rate 2.5 the requests give 0.75, 0.5 and 0.25, so what a target gets depends on its
    // place in the order of requests.
    const double x = s.accumulator * s.start;
    const double v = x - std::floor(x);
    s.accumulator += s.rate;
    StoreLastValue(voice, target, v);
    return v;
}

void ZeTrueRandomSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                float* out, int32_t n) noexcept
{
    FillAndReport(*this, voice, state, target, out, n);
}

// ---- sequence ------------------------------------------------------------------------------------------

namespace
{
// A sequence voice's generator: its word starts as the time the voice's record was made, and every
// block start sets it to the source's seed.
uint64_t& SequenceGenerator(ZeModulationVoiceState* state) noexcept
{
    return static_cast<ZeTimedVoiceState*>(state)->startTime;
}
} // namespace

ZeSequenceSource::ZeSequenceSource(uint32_t s)
    : seed(s)
{
    SetFlags(static_cast<uint8_t>(GetFlags() | kModulationSourceConstantOutput | kModulationSourceNoteStart));
}

int32_t ZeSequenceSource::InitVoiceState(void* memory)
{
    return ZeTimedVoiceState::Create(memory);
}

void ZeSequenceSource::VoiceStart(ZeVoiceModulationState*, ZeModulationVoiceState* state)
{
    if (state != nullptr)
        SequenceGenerator(state) = seed;
}

void ZeSequenceSource::ProcessVoice(ZeVoiceModulationState*, ZeModulationVoiceState* state, int32_t)
{
    // With the same seed set at every block, all voices get the same run of draws, and the k-th
    // request gets the same value in each block.
    if (state != nullptr)
        SequenceGenerator(state) = seed;
}

double ZeSequenceSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                      int32_t)
{
    if (state == nullptr)
        return 0.0;
    // Each request takes the next draw, so changing the order in which targets ask changes their
    // values.
    const double v = ZeSynthesizerNextDraw(SequenceGenerator(state));
    StoreLastValue(voice, target, v);
    return v;
}

void ZeSequenceSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                              float* out, int32_t n) noexcept
{
    FillAndReport(*this, voice, state, target, out, n);
}

// ---- noise, gates, custom ---------------------------------------------------------------------------

ZeNoiseSource::ZeNoiseSource(bool perTarget)
    : m_perTarget(perTarget)
{
}

double ZeNoiseSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter* target, int32_t)
{
    if (voice == nullptr)
        return 0.0;
    const double v = ZeSynthesizerDraw(voice->NextRandom());
    StoreLastValue(voice, target, v);
    return v;
}

void ZeNoiseSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter* target, float* out,
                           int32_t n) noexcept
{
    // The output is left untouched here. The length test also protects the read of out[n - 1]
    // below.
    if (voice == nullptr || n <= 0)
        return;
    // Every sample takes a fresh draw from the voice's generator, so a render moves it on by n
    // steps and affects the voice's later draws elsewhere.
    for (int32_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(ZeSynthesizerDraw(voice->NextRandom()));
    StoreLastValue(voice, target, out[n - 1]);
}

ZeGateSource::ZeGateSource(bool ignoreSustain)
    : m_ignoreSustain(ignoreSustain)
{
}

void ZeGateSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter* target, float* out,
                          int32_t n) noexcept
{
    if (voice == nullptr || n <= 0)
        return;
    // Read once per call, so the gate is constant within a block and a change shows from the next
    // render on.
    const bool off = m_ignoreSustain ? voice->keyReleased : voice->released;
    std::fill(out, out + n, off ? 0.0f : 1.0f);
    StoreLastValue(voice, target, off ? 0.0 : 1.0);
}

ZeCustomModulationSource::ZeCustomModulationSource() = default;

void ZeCustomModulationSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState*, ZeParameter* target,
                                      float* out, int32_t n) noexcept
{
    if (voice == nullptr || n <= 0)
        return;
    const ZeSynthesizerVoice& v = VoiceOf(voice);
    // Keeps the index within 0 to 7; channel 9 reads entry 1.
    const int32_t k = channel & 7;
    // The buffer is used only if its length is exactly this block's; a missing, shorter or longer
    // one gives zeros, so the copy does not read past its end.
    if (v.customChannel[k] != nullptr && v.customLength[k] == n)
        std::copy(v.customChannel[k], v.customChannel[k] + n, out);
    else
        std::fill(out, out + n, 0.0f);
    StoreLastValue(voice, target, out[n - 1]);
}
