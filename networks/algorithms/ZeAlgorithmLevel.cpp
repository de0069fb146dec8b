// The level, channel and stereo leaves, autopan and saturation.
#include "networks/algorithms/ZeAlgorithmLevel.h"

#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Runs the gain, channel-mixing, autopan and saturation leaves. Each leaf parses its text in
// SetParameters, settles given or randomly drawn values in Initialize, and then works on blocks.
// The gain and saturation leaves send every channel through Process and return true from
// ProcessBlock; the channel mixers need all channels at once, so their work sits in ProcessBlock,
// which returns false, while their Process only copies. Random values come from one shared
// context, so the order of the draws decides which leaf gets which value.
constexpr double kTwoPi = 6.283185307179586;

} // namespace

namespace ze::detail
{

double AlgorithmAdvancePhase(double phase, double step) noexcept
{
    const double p = phase + step;
    // The remainder, unlike a single subtraction, also handles a step longer than a full turn.
    // Phase 6.2 with step 0.1 reaches 6.3 and returns about 0.0168.
    return p >= kTwoPi ? std::fmod(p, kTwoPi) : p;
}

double AlgorithmSineBlock(double phase, double step, float* out, int32_t samples) noexcept
{
    // The float phases first, then their sines through the vector kernel in place.
    double p = phase;
    for (int32_t k = 0; k < samples; ++k)
    {
        // Only the stored copy is narrowed to float; the running phase stays double, so rounding
        // does not build up over the block.
        out[k] = static_cast<float>(p);
        p = AlgorithmAdvancePhase(p, step);
    }
    // The kernel also delivers cosines, which are discarded here; working in pieces of 256 keeps
    // that scratch array small and on the stack.
    constexpr int32_t kPiece = 256;
    float cosine[kPiece];
    for (int32_t done = 0; done < samples; done += kPiece)
        sineCosineFloat(out + done, cosine, out + done, std::min(kPiece, samples - done));
    return p;
}

} // namespace ze::detail

// [SECTION] Level

namespace
{

bool IsWord(const ZeString& text, const char* word)
{
    const ZeString other = ZeString::FromUTF8(word);
    // The length test comes first because the comparison covers only the word's own length;
    // without it "input" would match "in".
    return text.Length() == other.Length() && text.CompareNoCase(0, other, 0, other.Length()) == 0;
}

} // namespace

void ZeAlgorithmLevel::SetParameters(ZeString text)
{
    // Text that is neither word is read as decibels and turned into a linear factor: -6 gives
    // about 0.501, and the clamp keeps the factor between 1e-5 and 1e5.
    if (IsWord(text, "in"))
        m_source = 1;
    else if (IsWord(text, "out"))
        m_source = 2;
    else
        m_gain = static_cast<float>(std::exp(std::clamp(text.ToDouble(), -100.0, 100.0) * 0.11512925464970228));
}

void ZeAlgorithmLevel::Prepare(const ZeAlgorithmNetworkSettings&, int32_t counts[3])
{
    // Announces the draw that Initialize makes from the matching list; a fixed gain announces
    // nothing.
    if (m_source == 1)
        counts[0] += 1;
    else if (m_source == 2)
        counts[1] += 1;
}

void ZeAlgorithmLevel::Initialize(int32_t, ZeAlgorithmContext& context)
{
    if (m_source == 1)
        m_gain = context.NextCoefficient();
    else if (m_source == 2)
        m_gain = context.NextGain();
}

void ZeAlgorithmLevel::Process(int32_t, const float* in, float* out, int32_t samples)
{
    // Floats next to 1 lie about 6e-8 or more away, so only a gain of exactly 1 takes the plain
    // copy.
    if (std::fabs(static_cast<double>(m_gain) - 1.0) >= 1e-10)
        scaleConvertFloatToFloat(out, in, samples, m_gain);
    else
        ze::detail::AlgorithmCopy(in, out, samples);
}

bool ZeAlgorithmLevel::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        Process(c, in[c], out[c], samples);
    return true;
}

void ZeAlgorithmLevelC::SetParameters(ZeString text)
{
    // The source stays 0, so the inherited Initialize leaves this gain alone. A negative value
    // inverts the polarity.
    m_gain = static_cast<float>(std::clamp(ze::detail::AlgorithmParameters(std::move(text)).Real(), -1.0, 1.0));
}

// [SECTION] Channel nodes

void ZeAlgorithmChannelNode::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3])
{
    m_mixesChannels = settings.channels > 1;
}

void ZeAlgorithmChannelNode::Process(int32_t, const float* in, float* out, int32_t samples)
{
    ze::detail::AlgorithmCopy(in, out, samples);
}

bool ZeAlgorithmSwap::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    int32_t i = 0;
    for (; i + 1 < channels; i += 2)
    {
        // In place, a plain copy would overwrite channel i before it was read, so the pair is
        // exchanged instead. Testing the first channel stands for both.
        if (in[i] == out[i])
        {
            swapArraysFloat(out[i], out[i + 1], samples);
        }
        else
        {
            ze::detail::AlgorithmCopy(in[i + 1], out[i], samples);
            ze::detail::AlgorithmCopy(in[i], out[i + 1], samples);
        }
    }
    if (i < channels)
        ze::detail::AlgorithmCopy(in[i], out[i], samples);
    return false;
}

bool ZeAlgorithmMono::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (channels < 1)
        return false;
    // The sum gathers in the first output. When running in place the other inputs are still intact
    // at that point, because they are overwritten only by the last loop, after scaling.
    ze::detail::AlgorithmCopy(in[0], out[0], samples);
    if (channels == 1)
        return false;
    for (int32_t c = 1; c < channels; ++c)
        addToFloat(out[0], in[c], samples);
    scaleConvertFloatToFloat(out[0], out[0], samples, static_cast<float>(1.0 / channels));
    for (int32_t c = 1; c < channels; ++c)
        ze::detail::AlgorithmCopy(out[0], out[c], samples);
    return false;
}

bool ZeAlgorithmLRToMS::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (channels < 2)
    {
        if (channels == 1)
            ze::detail::AlgorithmCopy(in[0], out[0], samples);
        return false;
    }
    // The halving happens on this side only, so the way back needs no factor: 0.8 and 0.2 become
    // 0.5 and 0.3, whose sum and difference are 0.8 and 0.2 again.
    if (samples > 0)
        sumDifferenceHalvedFloat(out[0], out[1], in[0], in[1], samples);
    return false;
}

bool ZeAlgorithmMSToLR::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (channels < 2)
    {
        if (channels == 1)
            ze::detail::AlgorithmCopy(in[0], out[0], samples);
        return false;
    }
    if (samples > 0)
        sumDifferenceFloat(out[0], out[1], in[0], in[1], samples);
    return false;
}

void ZeAlgorithmWidening::SetParameters(ZeString text)
{
    // The text is an offset from the neutral width: 0 gives width 1, and -1 gives width 0, where
    // both outputs carry the same signal.
    m_width = static_cast<float>(std::clamp(ze::detail::AlgorithmParameters(std::move(text)).Real(), -1.0, 4.0) + 1.0);
    m_widthGiven = true;
}

void ZeAlgorithmWidening::Initialize(int32_t, ZeAlgorithmContext& context)
{
    if (!m_widthGiven)
        m_width = static_cast<float>(context.RandomBipolar(3.0) + 1.0);
}

bool ZeAlgorithmWidening::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    // After this copy everything runs in place on the outputs, so the early return below already
    // leaves a complete result.
    if (channels >= 1 && out[0] != in[0])
        for (int32_t c = 0; c < channels; ++c)
            ze::detail::AlgorithmCopy(in[c], out[c], samples);
    if (channels < 2 || std::fabs(static_cast<double>(m_width) - 1.0) < 1e-10)
        return false;
    // The width matrix sample by sample rather than through the stereo width kernel, whose fused
    // groups follow the block length: the network gives the same bits whatever its block length.
    const double w = m_width;
    // For w = 3, c is about 0.2236, giving a = 0.894 and b = -0.447, whose squares add up to 1.
    const double c = 0.5 / std::sqrt(0.5 * w * w + 0.5);
    const float a = static_cast<float>(c * (1.0 + w));
    const float b = static_cast<float>(c * (1.0 - w));
    for (int32_t k = 0; k < samples; ++k)
    {
        const float l = out[0][k];
        const float r = out[1][k];
        out[0][k] = a * l + b * r;
        out[1][k] = b * l + a * r;
    }
    return false;
}

// [SECTION] Autopan

void ZeAlgorithmAutoPan::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_depthGiven = true;
    m_depth = std::clamp(p.Real(), 0.0, 1.0);
    // Without a second value the rate stays unset and is drawn in Initialize.
    if (!p.Next())
        return;
    m_rate = std::clamp(p.Real(), 1e-5, 20000.0);
    m_rateGiven = true;
}

void ZeAlgorithmAutoPan::Release()
{
    m_phase = 0.0;
}

void ZeAlgorithmAutoPan::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    // All channels share one sine, so only the first channel sets it up and draws random values,
    // rate before depth.
    if (channel != 0)
        return;
    double rate = m_rate;
    if (!m_rateGiven)
    {
        // Squaring the uniform value favours slow rates within 0.1 to 10.1 Hz; v = 0.5 gives 2.6
        // Hz.
        const double v = static_cast<double>(static_cast<uint32_t>(context.Step() >> 16)) / 4294967295.0;
        rate = 0.1 + v * v * 10.0;
    }
    m_phaseStep = rate * kTwoPi / context.settings.sampleRate;
    m_depthInEffect = static_cast<float>(m_depthGiven ? m_depth : context.RandomUniform());
}

bool ZeAlgorithmAutoPan::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (channels < 2)
    {
        if (channels == 1)
            ze::detail::AlgorithmCopy(in[0], out[0], samples);
        return false;
    }
    for (int32_t c = 2; c < channels; ++c)
        ze::detail::AlgorithmCopy(in[c], out[c], samples);
    float s[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        m_phase = ze::detail::AlgorithmSineBlock(m_phase, m_phaseStep, s, n);
        for (int32_t k = 0; k < n; ++k)
        {
            const float l = in[0][done + k];
            const float r = in[1][done + k];
            const float m = m_depthInEffect * s[k];
            // The sign of m picks the direction, and l + r is preserved either way. With m = 0.5,
            // half of the left moves to the right; with m = -0.5, half of the right moves to the
            // left.
            if (m >= 0.0f)
            {
                out[0][done + k] = (1.0f - m) * l;
                out[1][done + k] = m * l + r;
            }
            else
            {
                out[0][done + k] = l - m * r;
                out[1][done + k] = (1.0f + m) * r;
            }
        }
        done += n;
    }
    return false;
}

// [SECTION] Saturation

ZeAlgorithmSaturation::ZeAlgorithmSaturation() = default;
ZeAlgorithmSaturation::~ZeAlgorithmSaturation() = default;

void ZeAlgorithmSaturation::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_amount = p.Real();
    if (!p.Next())
        return;
    m_type = std::clamp(p.Integer(), 0, 8);
}

void ZeAlgorithmSaturation::Release()
{
    // Clears each channel's history but keeps the number of states.
    std::fill(m_states.begin(), m_states.end(), ZeSaturatorState());
}

void ZeAlgorithmSaturation::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    if (channel != 0)
        return;
    m_shaper.Setup(m_type, 0.0, false, false);
    // A negative amount, the default, means it is drawn at random.
    m_shaper.mix = static_cast<float>(m_amount >= 0.0 ? m_amount : context.RandomUniform());
    // Sizing the states here spares Process from allocating, unless it meets a channel index
    // beyond the settings' count.
    m_states.assign(static_cast<size_t>(std::max(1, context.settings.channels)), ZeSaturatorState());
}

void ZeAlgorithmSaturation::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    if (static_cast<size_t>(channel) >= m_states.size())
        m_states.resize(static_cast<size_t>(channel) + 1);
    m_shaper.Process(m_states[static_cast<size_t>(channel)], in, out, samples, m_shaper.mix, 0.0, 0.0, 0.0);
    scaleConvertFloatToFloat(out, out, samples, 0.84139514f);
}

bool ZeAlgorithmSaturation::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        Process(c, in[c], out[c], samples);
    return true;
}
