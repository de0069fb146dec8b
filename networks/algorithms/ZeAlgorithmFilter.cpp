// The biquad filter leaves, the modulated allpass and the crossover containers.
#include "networks/algorithms/ZeAlgorithmFilter.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/filters/ZeBiquad.h"
#include "dsp/filters/ZeCrossoverFilter.h"
#include "dsp/spectral/ZeLinearPhaseCrossover.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr double kTwoPi = 6.283185307179586;
// Type number handed to ZeBiquad::Setup by both allpass classes. It lies one past the ten entries
// of the table in TypeFromName, so no type name in a parameter text can select it.
constexpr int32_t kAllPass = 10;

} // namespace

// [SECTION] Filter base

ZeAlgorithmFilterBase::ZeAlgorithmFilterBase() = default;
// Defaulted in this file, where the includes make the section type complete, as deletion through
// unique_ptr requires.
ZeAlgorithmFilterBase::~ZeAlgorithmFilterBase() = default;

// Makes a section and a state for the given channel and for every lower one that lacks them.
// Existing entries keep their coefficients and signal memory; new states start at zero. Process
// tests only the length of m_sections before it indexes both arrays, so m_states must never be the
// shorter one.
void ZeAlgorithmFilterBase::Grow(int32_t channel)
{
    while (m_sections.size() <= static_cast<size_t>(channel))
        m_sections.push_back(std::make_unique<ZeBiquad>());
    if (m_states.size() <= static_cast<size_t>(channel))
        m_states.resize(static_cast<size_t>(channel) + 1, std::array<double, 4>{});
}

// Zeroes the signal memory but keeps the sections and their coefficients, so processing can go on
// without another Initialize.
void ZeAlgorithmFilterBase::Release()
{
    for (auto& state : m_states)
        state.fill(0.0);
}

// The sections run sample by sample (ZeBiquad::Process) rather than through the block biquad kernel,
// whose four-sample lane tables follow the block length: a network gives the same bits whatever
// length its blocks have.
void ZeAlgorithmFilterBase::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    // A disabled filter, or a channel that Grow has not reached, passes its input through
    // unchanged.
    if (m_enabled && static_cast<size_t>(channel) < m_sections.size())
        m_sections[static_cast<size_t>(channel)]->Process(m_states[static_cast<size_t>(channel)].data(), in, out,
                                                          samples);
    else
        ze::detail::AlgorithmCopy(in, out, samples);
}

// Calls the virtual Process once per channel, so a subclass with its own Process, such as the
// modulated allpass, gets a matching block form from here. Section and state are held per channel,
// so the order of the channels has no effect.
bool ZeAlgorithmFilterBase::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        Process(c, in[c], out[c], samples);
    return true;
}

// [SECTION] Filter

ZeAlgorithmFilter::ZeAlgorithmFilter()
{
    // m_valueA serves here as the frequency and m_valueB as the Q. The subclasses below give the
    // same two members other meanings, so read them together with the Initialize of the class at
    // hand.
    m_enabled = true;
    m_valueA = 8000.0;
    m_valueB = 0.7071067811865476;
}

int32_t ZeAlgorithmFilter::TypeFromName(const ZeString& name)
{
    // The position in this table is the type number that Initialize passes to ZeBiquad::Setup, so
    // entries must not be reordered. An unknown name falls back to 0, Peak.
    static const char* const kNames[] = {"Peak",     "PeakAnalog", "LowShelf",  "HighShelf", "LowPass",
                                         "HighPass", "LowPass6",   "HighPass6", "BandPass",  "Notch"};
    for (int32_t i = 0; i < 10; ++i)
    {
        const ZeString other = ZeString::FromUTF8(kNames[i]);
        // The length test makes this a match of the whole name. Without it "LowPass6" would
        // already match its prefix "LowPass" and give 4 instead of 6.
        if (name.Length() == other.Length() && name.CompareNoCase(0, other, 0, other.Length()) == 0)
            return i;
    }
    return 0;
}

// Reads frequency, type, Q and gain in that order and stops at the first missing field, so fields
// left out at the end keep their earlier values.
void ZeAlgorithmFilter::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_valueA = std::max(1.0, p.Real());
    if (!p.Next())
        return;
    m_type = TypeFromName(p.Text());
    if (!p.Next())
        return;
    m_valueB = std::clamp(p.Real(), 0.01, 100.0);
    if (!p.Next())
        return;
    m_gain = std::clamp(p.Real(), -100.0, 100.0);
}

void ZeAlgorithmFilter::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    Grow(channel);
    const double rate = context.settings.sampleRate;
    // The frequency limit is applied to the argument only, leaving m_valueA as given, so a later
    // Initialize at a higher rate gets the full value back. At 44100 Hz the limit is 22005.9 Hz.
    m_sections[static_cast<size_t>(channel)]->Setup(m_type, m_gain, std::min(m_valueA, 0.499 * rate), rate, m_valueB);
}

// [SECTION] Shelves

void ZeAlgorithmFilterL::SetParameters(ZeString text)
{
    // Both values are deviations in octaves, not a frequency and a Q: Initialize turns them into
    // random factors on the shelf settings of the network.
    ze::detail::AlgorithmParameters p(std::move(text));
    m_valueA = std::max(1.0, p.Real());
    if (!p.Next())
        return;
    m_valueB = std::clamp(p.Real(), 0.01, 100.0);
}

void ZeAlgorithmFilterL::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    // A spread of 2^r octaves with r uniform in -1..1, drawn only for a non-zero deviation.
    auto spread = [&context](double octaves)
    {
        if (std::fabs(octaves) < 1e-10)
            return 1.0;
        const double u = static_cast<double>(static_cast<uint32_t>(context.Step() >> 16));
        // Maps the 32-bit draw linearly onto -ln 2..ln 2, so the exponential below gives
        // 2^(-octaves) to 2^octaves. For one octave the factor lies between 0.5 and 2.
        const double r = u * (2.0 * 0.6931471805599453 / 4294967295.0) - 0.6931471805599453;
        return std::exp(r * octaves);
    };
    // Both draws come before the test for a disabled shelf, so the context's random sequence moves
    // on equally whether the shelf is on or off. Frequency is drawn before Q; swapping them would
    // change the results for a given seed.
    const double dA = spread(m_valueA);
    const double dB = spread(m_valueB);
    const ZeAlgorithmNetworkSettings& s = context.settings;
    const bool low = m_shelf == Shelf::Low;
    m_enabled = low ? s.lowShelf : s.highShelf;
    if (!m_enabled)
        return;
    Grow(channel);
    const double frequency = low ? s.lowShelfFrequency : s.highShelfFrequency;
    const double q = low ? s.lowShelfQ : s.highShelfQ;
    const double gain = low ? s.lowShelfGain : s.highShelfGain;
    // The lower bound is applied last and therefore wins over the limit below Nyquist.
    const double f = std::max(20.0, std::min(dA * frequency, 0.49999 * s.sampleRate));
    m_sections[static_cast<size_t>(channel)]->Setup(low ? ZeBiquad::LowShelf : ZeBiquad::HighShelf, gain, f,
                                                    s.sampleRate, dB * q);
}

// [SECTION] Allpass

ZeAlgorithmFilterA::ZeAlgorithmFilterA()
{
    m_enabled = true;
    m_valueB = 1.0;
}

void ZeAlgorithmFilterA::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_valueA = std::max(1.0, p.Real());
    if (!p.Next())
        return;
    m_valueB = std::clamp(p.Real(), 0.01, 100.0);
}

void ZeAlgorithmFilterA::Prepare(const ZeAlgorithmNetworkSettings&, int32_t counts[3])
{
    counts[0] += 3;
}

void ZeAlgorithmFilterA::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    Grow(channel);
    const double rate = context.settings.sampleRate;
    double f = m_valueA;
    // Draws a frequency evenly on a logarithmic scale: 20 x 1000^u runs from 20 Hz at u = 0 to 20
    // kHz at u = 1, with about 632 Hz at u = 0.5.
    if (std::fabs(f) < 1e-10)
        f = 20.0 * std::pow(1000.0, context.RandomUniform());
    f = std::min(f, 0.499 * rate);
    const double u = context.RandomUniform();
    // Squaring u favours values near 0.05 over those near m_valueB. With the default m_valueB of
    // 1, u = 0.5 gives 0.05 + 0.25 x 0.95 = 0.2875.
    const double q = 0.05 + u * u * (m_valueB - 0.05);
    m_sections[static_cast<size_t>(channel)]->Setup(kAllPass, 0.0, f, rate, q);
}

// [SECTION] Modulated allpass

void ZeAlgorithmFilterAMod::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_frequencyDepth = std::clamp(p.Real(), -10.0, 10.0);
    if (!p.Next())
        return;
    m_qDepth = std::clamp(p.Real(), -10.0, 10.0);
    if (!p.Next())
        return;
    m_rate = p.Real();
    // Records that a rate was present, since any number, zero and negative ones included, is a
    // valid rate. Without the flag Initialize draws one.
    m_rateGiven = true;
    if (!p.Next())
        return;
    m_baseFrequency = std::max(1.0, p.Real());
    if (!p.Next())
        return;
    m_maximumQ = std::clamp(p.Real(), 0.01, 100.0);
}

void ZeAlgorithmFilterAMod::Prepare(const ZeAlgorithmNetworkSettings&, int32_t counts[3])
{
    counts[0] += 3;
}

void ZeAlgorithmFilterAMod::Release()
{
    // The oscillator restarts together with the filter memory, and the zeroed m_left makes the
    // next Process call compute fresh coefficients.
    ZeAlgorithmFilterBase::Release();
    std::fill(m_phase.begin(), m_phase.end(), 0.0);
    std::fill(m_left.begin(), m_left.end(), 0);
}

void ZeAlgorithmFilterAMod::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    m_sampleRate = context.settings.sampleRate;
    m_enabled = true;
    const size_t a = static_cast<size_t>(channel);
    if (m_channelFrequency.size() <= a)
    {
        m_channelFrequency.resize(a + 1, 0.0);
        m_channelQ.resize(a + 1, 0.0);
        m_phase.resize(a + 1, 0.0);
        m_increment.resize(a + 1, 0.0);
        m_left.resize(a + 1, 0);
    }
    // Forces a coefficient update at the first sample processed, because the section may still
    // hold a design for the former settings. The phase is left where it was; only Release resets
    // it.
    m_left[a] = 0;
    m_channelFrequency[a] = std::fabs(m_baseFrequency) >= 1e-10
                                ? m_baseFrequency
                                : std::exp(std::log(20.0) + context.RandomUniform() * std::log(1000.0));
    const double u = context.RandomUniform();
    m_channelQ[a] = 0.05 + u * u * (m_maximumQ - 0.05);
    double rate = m_rate;
    if (!m_rateGiven)
    {
        const double v = context.RandomUniform();
        // Gives 0.1 to 1.1 turns per second, with slow rates more likely.
        rate = 0.1 + v * v;
    }
    // Phase step in radians per sample; Process multiplies it by 32 because it moves the phase
    // once per coefficient update.
    m_increment[a] = rate * kTwoPi / m_sampleRate;
    // A rate near the largest double overflows the step; the oscillator only sees the step modulo a
    // whole turn, which is the rate's part beyond whole multiples of the sample rate.
    if (!std::isfinite(m_increment[a]))
        m_increment[a] = kTwoPi * std::fmod(rate / m_sampleRate, 1.0);
    Grow(channel);
}

// Needs an earlier Initialize for the channel, as there is no pass-through here. For a first block
// of 48 samples it designs the section at samples 0 and 32 and leaves m_left at 16; the next block
// runs 16 samples with those coefficients before the third design.
void ZeAlgorithmFilterAMod::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const size_t a = static_cast<size_t>(channel);
    ZeBiquad& section = *m_sections[a];
    for (int32_t done = 0; done < samples;)
    {
        // The coefficients follow the modulation every 32 samples of the stream, counted across
        // blocks, so that the signal does not depend on the block size.
        if (m_left[a] > 0)
        {
            const int32_t n = std::min(m_left[a], samples - done);
            section.Process(m_states[a].data(), in + done, out + done, n);
            m_left[a] -= n;
            done += n;
            continue;
        }
        const int32_t n = std::min(32, samples - done);
        const double s = std::sin(m_phase[a]);
        double f = m_channelFrequency[a] * std::exp2(m_frequencyDepth * s);
        f = std::min(f, 0.49999 * m_sampleRate);
        f = std::max(f, 20.0);
        // Matters only at very low sample rates, where the 20 Hz floor above would lie beyond
        // Nyquist: at 30 Hz it brings 20 back to just under 15.
        f = std::min(f, 0.4999999999 * m_sampleRate);
        const double q = std::clamp(m_channelQ[a] * std::exp2(m_qDepth * s), 0.01, 10.0);
        section.Setup(kAllPass, 0.0, f, m_sampleRate, q);
        section.Process(m_states[a].data(), in + done, out + done, n);
        // Moves a full 32 samples even if the block ended sooner, since m_left carries the rest
        // over. The wrap keeps the phase small, so the sine does not lose precision in long runs.
        m_phase[a] = std::fmod(m_phase[a] + m_increment[a] * 32, kTwoPi);
        m_left[a] = 32 - n;
        done += n;
    }
}

// [SECTION] Crossovers

ZeAlgorithmCrossover::ZeAlgorithmCrossover()
    : ZeAlgorithmCrossover(Phase::Minimum)
{
}

ZeAlgorithmCrossover::ZeAlgorithmCrossover(Phase phase)
    : m_phase(phase)
    , m_bank(std::make_unique<ZeCrossoverFilter>())
    , m_linear(std::make_unique<ZeLinearPhaseCrossover>())
{
    // A negative value marks a crossover point as not given. SetParameters stores nothing below
    // 20, so the mark cannot be confused with a real frequency.
    m_frequencies.fill(-1.0);
}

ZeAlgorithmCrossover::~ZeAlgorithmCrossover() = default;

void ZeAlgorithmCrossover::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    const bool linear = m_phase == Phase::Linear;
    m_slope = std::clamp(p.Integer(), linear ? 12 : 6, 120);
    if (!p.Next())
        return;
    // The filter length is a field of the linear-phase form only; in the minimum-phase form the
    // frequencies follow the slope directly.
    if (linear)
    {
        m_firLength = std::clamp(p.Integer(), 64, 8192);
        if (!p.Next())
            return;
    }
    for (size_t i = 0; i < m_frequencies.size(); ++i)
    {
        m_frequencies[i] = std::clamp(p.Real(), 20.0, 20000.0);
        if (!p.Next())
            return;
    }
}

int32_t ZeAlgorithmCrossover::GetMode() const noexcept
{
    if (m_slope < 12)
        return 0;
    if (m_slope < 24)
        return 2;
    // Slopes between the steps round down: 24 gives 3, 48 gives 4, 100 gives 6 and the maximum of
    // 120 gives 7.
    return m_slope / 24 + 2;
}

// Clears the signal history of both phase forms; the filter designs in m_bank and m_linear stay.
void ZeAlgorithmCrossover::Release()
{
    ZeAlgorithmSerial::Release();
    for (auto& state : m_states)
        state->Clear();
    for (auto& states : m_linearStates)
        states->clear();
}

int32_t ZeAlgorithmCrossover::GetDelay(int32_t)
{
    if (m_phase != Phase::Linear || m_linear->GetBandCount() < 2)
        return 0;
    return m_linear->GetLatency();
}

void ZeAlgorithmCrossover::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmSerial::Initialize(channel, context);
    const int32_t bands = GetBandCount();
    if (bands < 2)
        return;
    for (int32_t i = 0; i + 1 < bands; ++i)
    {
        if (m_frequencies[static_cast<size_t>(i)] >= 0.0)
            continue;
        // Spreads the missing points evenly in log frequency between the last given point, or 20
        // Hz, and 20 kHz. Four bands with none given get about 112, 632 and 3557 Hz; three bands
        // with only 200 Hz given get 2000 Hz as second point. The results are stored, so the next
        // channels find them set and use the same ones.
        const double l0 = i == 0 ? 1.3010299956639813 : std::log10(m_frequencies[static_cast<size_t>(i - 1)]);
        const double step = (4.301029995663981 - l0) / (bands - i);
        for (int32_t k = i; k + 1 < bands; ++k)
            m_frequencies[static_cast<size_t>(k)] = std::exp((l0 + (k - i + 1) * step) * 2.302585092994046);
        break;
    }
    const double rate = context.settings.sampleRate;
    // Points at or above the Nyquist frequency cannot be designed; they are held just below it.
    double points[32];
    for (int32_t i = 0; i + 1 < bands; ++i)
        points[i] = std::min(m_frequencies[static_cast<size_t>(i)], 0.49 * rate);
    // Needed in both phase forms, because the linear-phase design below is derived from this bank.
    m_bank->Setup(bands, points, rate, GetMode());
    const size_t c = static_cast<size_t>(channel);
    // The channel's band states get their room for the longest chunk here, and the block form its
    // buffers for every channel, so that processing allocates nothing.
    if (m_phase == Phase::Linear)
    {
        m_linear->Setup(*m_bank, ScaleBlockSizeToSampleRate(m_firLength, rate));
        while (m_linearStates.size() <= c)
            m_linearStates.push_back(std::make_unique<std::vector<ZeFFTFilterStateOf<double>>>());
        m_linear->PrepareStates(*m_linearStates[c], kAlgorithmChunk);
    }
    else
    {
        while (m_states.size() <= c)
            m_states.push_back(std::make_unique<ZeCrossoverState>());
        m_states[c]->SetBandCount(bands);
        m_states[c]->ReserveBlock(kAlgorithmChunk);
    }
    const size_t channels = std::max(c + 1, static_cast<size_t>(std::max(context.settings.channels, 0)));
    // Room for two sets of channel buffers, the sum and the current band. Taking the larger size
    // means a later channel never shrinks them.
    m_blockBuffers.resize(std::max(m_blockBuffers.size(), 2 * channels * kAlgorithmChunk));
    m_blockPointers.resize(std::max(m_blockPointers.size(), 2 * channels));
}

// Computes one band of a chunk in double precision, using the channel's state. n must not exceed
// kAlgorithmChunk, the size of the stack buffers. Callers go through the bands from 0 upwards on
// the same input before they move to the next chunk.
void ZeAlgorithmCrossover::ExtractBand(int32_t channel, int32_t band, const float* in, float* out, int32_t n)
{
    double x[kAlgorithmChunk];
    double y[kAlgorithmChunk];
    convertScaleFloatToDouble(x, in, n, 1.0);
    const size_t c = static_cast<size_t>(channel);
    if (m_phase == Phase::Linear)
        m_linear->ProcessBand(*m_linearStates[c], band, x, y, n);
    else
        m_bank->ProcessBandDouble(*m_states[c], band, x, y, n);
    convertScaleDoubleToFloat(out, y, n, 1.0f);
}

void ZeAlgorithmCrossover::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const int32_t bands = GetBandCount();
    if (bands == 0)
    {
        ze::detail::AlgorithmCopy(in, out, samples);
        return;
    }
    if (bands == 1)
    {
        GetChild(0)->Process(channel, in, out, samples);
        return;
    }
    float acc[kAlgorithmChunk];
    float band[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        for (int32_t j = 0; j < bands; ++j)
        {
            ExtractBand(channel, j, in + done, band, n);
            // The first band goes straight into acc, which saves clearing it. Later children work
            // in place on band, so a child must accept the same buffer as input and output.
            if (j == 0)
                GetChild(0)->Process(channel, band, acc, n);
            else
            {
                GetChild(j)->Process(channel, band, band, n);
                addToFloat(acc, band, n);
            }
        }
        // Output is written only after the last band has been read from the input, so with two or
        // more bands in and out may be the same buffer.
        std::memcpy(out + done, acc, static_cast<size_t>(n) * sizeof(float));
        done += n;
    }
}

bool ZeAlgorithmCrossover::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    const int32_t bands = GetBandCount();
    if (bands == 0)
    {
        for (int32_t c = 0; c < channels; ++c)
            ze::detail::AlgorithmCopy(in[c], out[c], samples);
        return false;
    }
    if (bands == 1)
        return GetChild(0)->ProcessBlock(in, out, samples, channels);
    const size_t floats = 2 * static_cast<size_t>(channels) * kAlgorithmChunk;
    // Changes nothing when Initialize has already made room for this many channels.
    m_blockBuffers.resize(std::max(m_blockBuffers.size(), floats));
    m_blockPointers.resize(std::max(m_blockPointers.size(), 2 * static_cast<size_t>(channels)));
    float** acc = m_blockPointers.data();
    float** band = acc + channels;
    // The pointers are set anew on each call because a resize may have moved the buffer. The first
    // half addresses the sums, the second half, reached through band, the current band.
    for (int32_t i = 0; i < 2 * channels; ++i)
        acc[i] = m_blockBuffers.data() + static_cast<size_t>(i) * kAlgorithmChunk;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        for (int32_t j = 0; j < bands; ++j)
        {
            // Each band is extracted for all channels before its child runs, because the child's
            // block form takes the channels together.
            for (int32_t c = 0; c < channels; ++c)
                ExtractBand(c, j, in[c] + done, band[c], n);
            if (j == 0)
                GetChild(0)->ProcessBlock(band, acc, n, channels);
            else
            {
                GetChild(j)->ProcessBlock(band, band, n, channels);
                for (int32_t c = 0; c < channels; ++c)
                    addToFloat(acc[c], band[c], n);
            }
        }
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(out[c] + done, acc[c], static_cast<size_t>(n) * sizeof(float));
        done += n;
    }
    return false;
}
