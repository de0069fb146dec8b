// Tremolo, vibrato and the frequency shifter.
#include "networks/algorithms/ZeAlgorithmTremolo.h"

#include "dsp/filters/ZeBiquad.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePairKernels.h"
#include "networks/algorithms/ZeAlgorithmLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// "depth;rate" of the tremolo and autopan kinds.
void ReadDepthAndRate(ZeString text, double& depth, bool& depthGiven, double& rate, bool& rateGiven)
{
    // The first value is read whatever the text holds, so the depth counts as given after this
    // call. A text with no second value leaves rate and rateGiven as they were, and Initialize
    // then draws a rate.
    ze::detail::AlgorithmParameters p(std::move(text));
    depthGiven = true;
    depth = std::clamp(p.Real(), 0.0, 1.0);
    if (!p.Next())
        return;
    rate = std::clamp(p.Real(), 1e-5, 20000.0);
    rateGiven = true;
}

} // namespace

// [SECTION] Tremolo

void ZeAlgorithmTremolo::SetParameters(ZeString text)
{
    ReadDepthAndRate(std::move(text), m_depth, m_depthGiven, m_rate, m_rateGiven);
}

void ZeAlgorithmTremolo::Release()
{
    // Only the phases go back to zero. The increments stay, so a channel can run on from phase 0
    // without a new Initialize.
    std::fill(m_phase.begin(), m_phase.end(), 0.0);
}

void ZeAlgorithmTremolo::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    double rate = m_rate;
    if (!m_rateGiven)
    {
        // Squaring favours slow rates: a draw of 0.5 gives 0.1 + 10 x 0.25 = 2.6 Hz, where a
        // linear draw would give 5.1 Hz. The rate is drawn before the depth, so swapping the two
        // would change the results for a given random sequence.
        const double u = context.RandomUniform();
        rate = 0.1 + 10.0 * u * u;
    }
    const size_t a = static_cast<size_t>(channel);
    if (m_phase.size() <= a)
    {
        m_phase.resize(a + 1, 0.0);
        m_increment.resize(a + 1, 0.0);
    }
    m_increment[a] = rate * kTwoPi / context.settings.sampleRate;
    // One depth serves all channels and is written again by each channel's Initialize, so a drawn
    // depth is the one from the channel set up last.
    m_depthInEffect = static_cast<float>(m_depthGiven ? m_depth : context.RandomUniform());
}

void ZeAlgorithmTremolo::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const size_t a = static_cast<size_t>(channel);
    const float depth = m_depthInEffect;
    // The gain is floor + half x (1 + sine). With depth 0.5 the floor is 0.5 and half is 0.25, so
    // a sine of -1 gives 0.5 and a sine of 1 gives 1.0; the signal is never boosted.
    const float floor = 1.0f - depth;
    const float half = depth / 2.0f;
    float o[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        // The phase returned for the end of the chunk is stored at once, which keeps the sine
        // continuous across chunks and across calls.
        m_phase[a] = ze::detail::AlgorithmSineBlock(m_phase[a], m_increment[a], o, n);
        for (int32_t k = 0; k < n; ++k)
            out[done + k] = in[done + k] * (floor + half * (1.0f + o[k]));
        done += n;
    }
}

bool ZeAlgorithmTremolo::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Vibrato

void ZeAlgorithmVibrato::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    // The depth comes in milliseconds and is kept in seconds, from 0.01 ms to 10 ms. A value of 2
    // becomes 0.002 s, or 96 samples at 48000 Hz.
    m_depth = std::clamp(p.Real() * 0.001, 1e-5, 0.01);
    if (!p.Next())
        return;
    m_rate = std::clamp(p.Real(), 1e-5, 20000.0);
    m_rateGiven = true;
}

void ZeAlgorithmVibrato::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3])
{
    // The modulated line: a power of two above twice the depth.
    if (settings.bufferSamples != nullptr)
    {
        // An upper bound for the size that Initialize picks: the smallest power of two not below 2
        // x depth + 5 is less than 4 x depth + 10. A depth of 96 samples counts 394 here and takes
        // 256. The cap keeps the conversion to int64_t in range.
        const double depth = std::max(1.0, std::nearbyint(m_depth * std::max(settings.sampleRate, 0.0)));
        *settings.bufferSamples += static_cast<int64_t>(std::min(4.0 * depth + 10.0, 4.0e18));
    }
}

void ZeAlgorithmVibrato::Release()
{
    // Freeing the buffers makes Process copy its input until Initialize allocates them again.
    for (Line& line : m_lines)
    {
        line.buffer.clear();
        line.buffer.shrink_to_fit();
        line.position = 0;
    }
    std::fill(m_phase.begin(), m_phase.end(), 0.0);
}

int32_t ZeAlgorithmVibrato::GetDelay(int32_t channel)
{
    // A channel not initialised yet reports 0. After that the result is the modulation depth in
    // samples, without the three fixed samples of the read position.
    if (channel < 0 || static_cast<size_t>(channel) >= m_depthSamples.size())
        return 0;
    return m_depthSamples[static_cast<size_t>(channel)];
}

void ZeAlgorithmVibrato::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    const size_t a = static_cast<size_t>(channel);
    const double rate = context.settings.sampleRate;
    if (m_lines.size() <= a)
    {
        m_lines.resize(a + 1);
        m_depthSamples.resize(a + 1, 1);
        m_phase.resize(a + 1, 0.0);
        m_increment.resize(a + 1, 0.0);
    }
    const int32_t depth = std::max(1, static_cast<int32_t>(std::nearbyint(m_depth * rate)));
    m_depthSamples[a] = depth;
    size_t size = 1;
    // The power of two lets Process wrap with a mask. The 5 extra samples make room for the
    // nearest delay of 3 and for the outer points of the cubic at the far end: a depth of 96 needs
    // 197 and gets 256.
    while (size < static_cast<size_t>(std::max(2 * depth, 1) + 5))
        size *= 2;
    Line& line = m_lines[a];
    // A line that already has the right size keeps its samples and its write position.
    if (line.buffer.size() != size)
    {
        line.buffer.assign(size, 0.0f);
        line.position = 0;
    }
    double r = m_rate;
    if (!m_rateGiven)
    {
        const double u = context.RandomUniform();
        r = 0.1 + u * u;
    }
    m_increment[a] = kTwoPi / rate * r;
}

void ZeAlgorithmVibrato::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const size_t a = static_cast<size_t>(channel);
    Line& line = m_lines[a];
    if (line.buffer.empty())
    {
        // Released and not initialised again: nothing to read from.
        ze::detail::AlgorithmCopy(in, out, samples);
        return;
    }
    const int32_t size = static_cast<int32_t>(line.buffer.size());
    const int32_t mask = size - 1;
    // Positions count forward from the write position, so size - 3 is a delay of 3 samples. That
    // is the shortest possible: the cubic also reads two samples further on, and the second of
    // these is the last one written.
    const double base = size - 3;
    const double depth = m_depthSamples[a];
    float* b = line.buffer.data();
    float o[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        m_phase[a] = ze::detail::AlgorithmSineBlock(m_phase[a], m_increment[a], o, n);
        for (int32_t k = 0; k < n; ++k)
        {
            // A sine of 1 gives a delay of 3, a sine of 0 gives 3 + depth and a sine of -1 gives 3
            // + 2 x depth. The result stays positive because the line holds at least 2 x depth + 5
            // samples, so the cast below rounds down and x lies in 0..1.
            const double e = std::fma(depth, static_cast<double>(o[k] - 1.0f), base);
            const int32_t whole = static_cast<int32_t>(e);
            const float x = static_cast<float>(e - whole);
            const int32_t index = line.position + whole + size;
            const float pm = b[(index - 1) & mask];
            const float p0 = b[index & mask];
            const float p1 = b[(index + 1) & mask];
            const float p2 = b[(index + 2) & mask];
            // Coefficients of a Catmull-Rom cubic, C x^3 + A x^2 + D x + p0. It passes through p0
            // at x = 0 and p1 at x = 1, so the output does not jump when the whole part steps.
            const float A = (2.0f * p1 + pm) - (5.0f * p0 + p2) / 2.0f;
            const float C = (3.0f * (p0 - p1) - pm + p2) / 2.0f;
            const float D = (p1 - pm) / 2.0f;
            const float x2 = x * x;
            const float y = std::fma(x2, A, std::fma(x, std::fma(x2, C, D), p0));
            // The write comes after the four reads, when the oldest sample in this slot is no
            // longer needed.
            b[line.position] = in[done + k];
            line.position = (line.position + 1) & mask;
            out[done + k] = y;
        }
        done += n;
    }
}

bool ZeAlgorithmVibrato::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Frequency shifter

namespace
{

// The Hilbert pair designed at 44100 Hz, interleaved A1, B1, A2, B2, ...: frequency and Q.
constexpr double kHilbert[8][2] = {
    {11629.519168, 0.089854}, {14284.124297, 0.186869}, {13678.52373, 0.282245}, {16529.744963, 0.106929},
    {10391.091572, 0.365443}, {15265.468762, 0.432385}, {72.411621, 0.289566},   {222.787805, 0.342432},
};

} // namespace

// Constructor and destructor are defined here because the header only declares ZeBiquad, and
// deleting through unique_ptr needs the complete type.
ZeAlgorithmFreqShift::ZeAlgorithmFreqShift() = default;
ZeAlgorithmFreqShift::~ZeAlgorithmFreqShift() = default;

void ZeAlgorithmFreqShift::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_range = std::clamp(p.Real(), -10000.0, 10000.0);
    if (!p.Next())
        return;
    m_shift = std::clamp(p.Real(), -10000.0, 10000.0);
    m_shiftGiven = true;
    if (!p.Next())
        return;
    // The scale is not limited here; Initialize limits its product with the range. Once given, it
    // takes precedence over the shift read before it.
    m_scale = p.Real();
    m_scaleGiven = true;
}

void ZeAlgorithmFreqShift::Release()
{
    for (auto& states : m_hilbertStates)
        for (State& s : states)
            s.fill(0.0);
    for (auto& states : m_preFilterStates)
        for (State& s : states)
            s.fill(0.0);
    // The oscillators stop with the history; the next set-up of a channel gives its step back.
    std::fill(m_phase.begin(), m_phase.end(), 0.0);
    std::fill(m_increment.begin(), m_increment.end(), 0.0);
}

void ZeAlgorithmFreqShift::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    const double rate = context.settings.sampleRate;
    // The allpass filters hold coefficients shared by all channels, while the histories are kept
    // per channel. They are set up for 44100 Hz at any running rate.
    if (channel == 0 || m_hilbert.empty())
    {
        m_hilbert.clear();
        for (const auto& section : kHilbert)
        {
            m_hilbert.push_back(std::make_unique<ZeBiquad>());
            m_hilbert.back()->Setup(ZeBiquad::AllPass, 0.0, section[0], 44100.0, section[1]);
        }
    }
    const size_t a = static_cast<size_t>(channel);
    if (m_phase.size() <= a)
    {
        m_hilbertStates.resize(a + 1);
        m_phase.resize(a + 1, 0.0);
        m_increment.resize(a + 1, 0.0);
        m_preFilterStates.resize(a + 1);
        m_active.resize(a + 1, 0);
        while (m_preFilters.size() <= a)
            m_preFilters.push_back(std::make_unique<ZeBiquad>());
    }
    // Every channel restarts from silence.
    for (auto& states : m_hilbertStates)
        for (State& s : states)
            s.fill(0.0);
    for (auto& states : m_preFilterStates)
        for (State& s : states)
            s.fill(0.0);
    double b;
    // A scaled range is a shift too, and is kept within the shift's range: a scale of -1e300 made
    // an increment to which adding 2 pi changed nothing, and the wrap below never ended.
    if (m_scaleGiven)
        b = std::clamp(m_scale * m_range, -10000.0, 10000.0);
    else if (m_shiftGiven)
        b = m_shift;
    else
        b = m_range * context.RandomBipolar(4.0);
    double increment = b * kTwoPi / rate;
    // A downward shift becomes the same angle plus whole turns: -100 Hz at 48000 Hz is -0.01309,
    // stored as about 6.27010.
    while (increment < 0.0)
        increment += kTwoPi;
    m_increment[a] = increment;
    m_active[a] = std::fabs(b) > 20.0 ? 1 : 0;
    if (m_active[a] != 0)
    {
        // Shifting up by b would push content above half the rate minus b over the top, so that is
        // cut first: 1000 Hz at 48000 Hz gives a low-pass at 23000 Hz. Shifting down would carry
        // content below -b through zero, hence the high-pass.
        if (b >= 0.0)
            m_preFilters[a]->Setup(ZeBiquad::LowPass, 0.0, std::min(rate * 0.5 - b, rate * 0.499), rate, 0.7);
        else
            m_preFilters[a]->Setup(ZeBiquad::HighPass, 0.0, std::min(-b, rate * 0.499), rate, 0.7);
    }
}

void ZeAlgorithmFreqShift::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const size_t a = static_cast<size_t>(channel);
    float t[kAlgorithmChunk];
    float q[kAlgorithmChunk];
    float sine[kAlgorithmChunk];
    float cosine[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        // Working on a copy leaves the input untouched and lets in and out be the same buffer.
        std::memcpy(t, in + done, static_cast<size_t>(n) * sizeof(float));
        // One set of coefficients runs four times with separate histories, which makes the eighth
        // order out of second-order sections.
        if (m_active[a] != 0)
            for (State& s : m_preFilterStates[a])
                m_preFilters[a]->Process(s.data(), t, t, n);
        auto& states = m_hilbertStates[a];
        // The odd sections must run first: they read t, which the even sections then overwrite in
        // place.
        m_hilbert[1]->Process(states[1].data(), t, q, n);
        for (int32_t i = 3; i < 8; i += 2)
            m_hilbert[static_cast<size_t>(i)]->Process(states[static_cast<size_t>(i)].data(), q, q, n);
        for (int32_t i = 0; i < 8; i += 2)
            m_hilbert[static_cast<size_t>(i)]->Process(states[static_cast<size_t>(i)].data(), t, t, n);
        double p = m_phase[a];
        const double step = m_increment[a];
        for (int32_t k = 0; k < n; ++k)
        {
            // The sine buffer holds the phases first and is then overwritten with their sines. The
            // running phase stays in double, so rounding to float does not build up.
            sine[k] = static_cast<float>(p);
            p = ze::detail::AlgorithmAdvancePhase(p, step);
        }
        m_phase[a] = p;
        sineCosineFloat(sine, cosine, sine, n);
        // I x C + Q x S in one pass: the product Q x S rounded first, then one fused multiply-add.
        mixWithGainArraysFloat(out + done, t, q, n, cosine, sine);
        done += n;
    }
}

bool ZeAlgorithmFreqShift::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}
