// ZeDualInputProcessor set-up, the eight combination types and the mixing stage.
#include "dsp/ZeDualInputProcessor.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/delays/ZeDelayReaders.h"
#include "dsp/dynamics/ZeSideChainFilter.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

// Capacity per channel of the wet scratch and of the stack arrays in ProcessChunk, so no chunk may
// be longer.
constexpr int32_t kChunk = 1024;

// Resizes a window to length values keeping its content in order (oldest first), stretched or
// squeezed over the new length.
void ResizeWindow(std::vector<float>& values, int32_t& position, int32_t length)
{
    // position is the next slot to be written and so holds the oldest value; the rotation brings
    // it to slot 0.
    std::rotate(values.begin(), values.begin() + position, values.end());
    const int32_t old = static_cast<int32_t>(values.size());
    // Growing comes before resampling, which works in place and needs the room; shrinking waits
    // until the old values have been read.
    if (length > old)
        values.resize(length, 0.0f);
    ResampleLinearInPlace(values.data(), old, length);
    values.resize(length);
    position = 0;
}

} // namespace

void ZeDualInputProcessor::Setup(int32_t channelCount, double setupValue, int32_t newType, int32_t newMaxDelay,
                                 bool quality)
{
    channels = std::max(channelCount, 0);
    value = setupValue;
    type = newType;
    maxDelay = std::max(newMaxDelay, 0);
    highQuality = quality;
    // Surviving channels keep their state here. A delay ring is cleared only when its length
    // changes, while the states of types 4 and 6 restart on each Setup.
    m_states.resize(channels);
    for (ChannelState& s : m_states)
    {
        switch (type)
        {
        case 1:
        case 2:
        case 7:
        {
            DelayRecord& d = s.delay;
            d.taps = highQuality ? kDelayReaderTapsSinc : kDelayReaderTapsCubic;
            int32_t length = 1;
            // A power of two lets positions wrap with a mask. With 4 taps and maxDelay 100, 204
            // slots are needed, so the ring gets 256 and the mask is 255.
            while (length < d.taps + std::max(1, 2 * maxDelay))
                length <<= 1;
            if (length != static_cast<int32_t>(d.ring.size()))
            {
                d.ring.assign(length, 0.0f);
                d.position = 0;
            }
            d.mask = length - 1;
            d.offset = length - d.taps;
            if (type == 7)
            {
                s.previousA = s.previousB = 0.0f;
                s.zeroCrossingDelay = s.counter = 0.0;
            }
            break;
        }
        case 4:
            for (auto& branch : s.allPass)
                for (ZeBiquadSectionState& section : branch)
                    section = ZeBiquadSectionState{};
            break;
        case 6:
            s.magnitudes = Window{};
            s.carrier = Window{};
            s.windowLength = 1;
            break;
        default: break;
        }
    }
    m_scratch.assign(static_cast<size_t>(channels) * kChunk, 0.0f);
    m_wet.resize(channels);
    // The pointers lead into m_scratch, so they are rebuilt after each assign, which may move the
    // storage.
    for (int32_t c = 0; c < channels; ++c)
        m_wet[c] = m_scratch.data() + static_cast<size_t>(c) * kChunk;
    // The coefficients are shared by all channels; the histories live in each channel's allPass.
    if (type == 4)
        ZeSideChainFilter::SetupThreePhaseNetwork(m_network);
}

// Setup sized the ring for the taps of the same highQuality flag, so a change of the flag needs a
// new Setup.
float ZeDualInputProcessor::ReadDelay(const DelayRecord& d, double delay) const noexcept
{
    return highQuality ? ReadDelaySinc(d.ring.data(), d.mask, d.position, delay)
                       : ReadDelayCubic(d.ring.data(), d.mask, d.position, delay);
}

void ZeDualInputProcessor::Process(float* const* a, float* const* b, int32_t n, double mix, double mixStep,
                                   bool mixRamp, double depth, double depthStep, bool depthRamp)
{
    if (n <= 0)
        return;
    // Plain mixing needs no wet buffer, so a goes straight to Mix, undivided.
    if (type == 0)
    {
        Mix(a, b, n, 0, mix, mixStep, mixRamp);
        return;
    }
    // The size check stops a call made before Setup, or after channels was raised without it, from
    // reading past m_wet.
    if (type < 0 || type > 7 || static_cast<int32_t>(m_wet.size()) < channels)
        return;
    for (int32_t done = 0; done < n;)
    {
        const int32_t chunk = std::min(kChunk, n - done);
        for (int32_t c = 0; c < channels; ++c)
            ProcessChunk(m_states[c], a[c] + done, b[c] + done, m_wet[c], chunk, depth, depthStep, depthRamp);
        // Mix overwrites b, so it runs only after ProcessChunk has read this chunk of b.
        Mix(m_wet.data(), b, chunk, done, mix, mixStep, mixRamp);
        // Both callees take these by value, so the ramp is carried on here: a mixStep of 0.001
        // adds 1.024 over a full chunk.
        mix += mixStep * chunk;
        depth += depthStep * chunk;
        done += chunk;
    }
}

void ZeDualInputProcessor::ProcessChunk(ChannelState& s, float* a, const float* b, float* wet, int32_t n, double depth,
                                        double depthStep, bool depthRamp) noexcept
{
    DelayRecord& d = s.delay;
    switch (type)
    {
    case 1:
    case 2:
        // The clamp bounds the delay: with depth 1 and maxDelay 100, type 1 gives 200 samples at m
        // = -1 and 0 at m = 1, and type 2 gives 100 at m = 0.5.
        clampFloat(a, a, n, -1.0f, 1.0f);
        for (int32_t i = 0; i < n; ++i)
        {
            d.ring[d.position] = b[i];
            d.position = (d.position + 1) & d.mask;
            const double m = a[i];
            // The read offset from the origin is never positive: it is a delay behind it.
            const double offset = type == 1 ? depth * maxDelay * (m - 1.0) : -2.0 * depth * maxDelay * std::abs(m);
            wet[i] = ReadDelay(d, -offset);
            if (depthRamp)
                depth += depthStep;
        }
        break;
    case 3: multiplyScaledFloat(wet, a, b, n, 1.0f); break;
    case 4:
    {
        // Each input through both branches of the network: sections 0, 2, 4, 6 give I, 1, 3, 5, 7 Q.
        float iA[kChunk], qA[kChunk], iB[kChunk], qB[kChunk];
        // Index 0 is the carrier and 1 the modulator, in these arrays as in s.allPass.
        const float* inputs[2] = {b, a};
        float* outI[2] = {iB, iA};
        float* outQ[2] = {qB, qA};
        for (int32_t input = 0; input < 2; ++input)
        {
            // Each branch filters its own copy in place, since both have to start from the
            // unfiltered input.
            std::copy(inputs[input], inputs[input] + n, outI[input]);
            std::copy(inputs[input], inputs[input] + n, outQ[input]);
            for (int32_t k = 0; k < 8; k += 2)
            {
                filterBiquadFloat(&m_network[k], &s.allPass[input][k], outI[input], outI[input], n);
                filterBiquadFloat(&m_network[k + 1], &s.allPass[input][k + 1], outQ[input], outQ[input], n);
            }
        }
        for (int32_t i = 0; i < n; ++i)
            wet[i] = iA[i] * qB[i] + qA[i] * iB[i];
        break;
    }
    case 5:
        // Signed values are compared, not magnitudes: -0.8 and 0.2 give 0.2.
        for (int32_t i = 0; i < n; ++i)
            wet[i] = std::max(a[i], b[i]);
        break;
    case 6:
    {
        // The cast truncates: depth 1 and value 48000 give 217.69, so length is 218. It is worked
        // out once per chunk, from the depth at the chunk's start.
        const int32_t length = 1 - static_cast<int32_t>(depth * value * -0.0045351473922902496);
        // At least one slot, so the modulo below never divides by zero.
        const int32_t size = std::max(1, length);
        if (size != static_cast<int32_t>(s.magnitudes.values.size()))
        {
            ResizeWindow(s.magnitudes.values, s.magnitudes.position, size);
            ResizeWindow(s.carrier.values, s.carrier.position, size);
        }
        // The root is truncated too: 218 gives 1/14. A length of 1 or less yields silence, though
        // the windows go on being filled.
        const float scale = length > 1 ? 1.0f / static_cast<float>(static_cast<int32_t>(std::sqrt(length))) : 0.0f;
        for (int32_t i = 0; i < n; ++i)
        {
            s.magnitudes.values[s.magnitudes.position] = std::abs(a[i]);
            s.carrier.values[s.carrier.position] = b[i];
            s.magnitudes.position = (s.magnitudes.position + 1) % size;
            s.carrier.position = (s.carrier.position + 1) % size;
            // Both windows advance together, so equal slots hold samples of the same moment and
            // the sum needs no unwrapping.
            const double dot =
                length > 1 ? dotProductWideFloat(s.magnitudes.values.data(), s.carrier.values.data(), size) : 0.0;
            wet[i] = static_cast<float>(scale * dot);
        }
        break;
    }
    case 7:
        for (int32_t i = 0; i < n; ++i)
        {
            // The counter runs down from a's last rising crossing and is captured at b's. If a
            // crosses at sample 10 and b at 25, it stands at -14, and the read below uses a delay
            // of 15. When both cross on one sample, a takes precedence and the captured delay
            // stays.
            if (s.previousA < 0.0f && a[i] >= 0.0f)
                s.counter = 0.0;
            else if (s.previousB < 0.0f && b[i] >= 0.0f)
                s.zeroCrossingDelay = std::max(s.counter, -2.0 * maxDelay);
            else
                s.counter -= 1.0;
            s.previousA = a[i];
            s.previousB = b[i];
            d.ring[d.position] = a[i];
            d.position = (d.position + 1) & d.mask;
            wet[i] = ReadDelayLinear(d.ring.data(), d.mask, d.position, 1.0 - s.zeroCrossingDelay);
        }
        break;
    default: break;
    }
}

void ZeDualInputProcessor::Mix(const float* const* wet, float* const* destination, int32_t n, int32_t offset,
                               double mix, double mixStep, bool mixRamp) const noexcept
{
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* w = wet[c];
        float* d = destination[c] + offset;
        if (mixRamp)
        {
            double m = mix;
            // Up to 1 only the wet gain grows; beyond it the dry part fades. Mix 0.5 gives wet 0.5
            // and dry 1, mix 1.5 gives wet 1 and dry 0.5.
            for (int32_t i = 0; i < n; ++i, m += mixStep)
                d[i] = static_cast<float>(std::clamp(m, -1.0, 1.0) * w[i] + std::min(1.0, 2.0 - std::abs(m)) * d[i]);
            continue;
        }
        if (std::abs(mix) < 1e-10)
            continue;
        if (std::abs(mix - 1.0) < 1e-10)
        {
            addToFloat(d, w, n);
            continue;
        }
        if (std::abs(mix - 2.0) < 1e-10)
        {
            std::copy(w, w + n, d);
            continue;
        }
        const float dry = static_cast<float>(std::min(1.0, 2.0 - std::abs(mix)));
        const float gain = static_cast<float>(std::clamp(mix, -1.0, 1.0));
        // The dry scaling has to precede the addition, or it would scale the wet part as well.
        if (dry != 1.0f)
            scaleConvertFloatToFloat(d, d, n, dry);
        addScaledFloat(d, w, n, gain);
    }
}
