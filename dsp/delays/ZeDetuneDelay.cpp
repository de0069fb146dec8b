// ZeDetuneDelay set-up, voice preparation and the per-sample detuning loop.
#include "dsp/delays/ZeDetuneDelay.h"

#include "dsp/delays/ZeDelayReaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Gives 1 for n of 1 or less. Prepare relies on a power of two because the readers wrap ring
// indices with size - 1 as a bit mask.
int32_t NextPowerOfTwo(int32_t n) noexcept
{
    int32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The series base + i x spread over C channels; a negative spread starts at base - spread x (C - 1)
// so that it falls towards the base.
double Series(double base, double spread, int32_t i, int32_t count) noexcept
{
    // With base 0.5, spread -0.1 and two channels, channel 0 gets 0.6 and channel 1 gets 0.5.
    if (spread < 0)
        return base - spread * (count - 1) + i * spread;
    return base + i * spread;
}

} // namespace

void ZeDetuneDelay::SetFormat(double rate, int32_t channels)
{
    // 200 ms, so 9600 samples at 48 kHz. UpdateChannels scales the delays by it and must run after
    // it is set.
    maximumDelay = static_cast<int32_t>(std::ceil(rate * 0.2));
    channelCount = channels;
    sampleRate = rate;
    rates.assign(std::max(channels, 0), 0.0);
    minimumDelays.assign(std::max(channels, 0), 0.0);
    widths.assign(std::max(channels, 0), 0.0);
    crossfadeStep = static_cast<float>(100.0 / rate);
    UpdateChannels();
}

void ZeDetuneDelay::UpdateChannels()
{
    const double m = maximumDelay;
    const double d = (0.4 * delayScale + 0.1) * m;
    const double lo = 0.001 * m;
    const double hi = 0.999 * m;
    for (int32_t i = 0; i < channelCount; ++i)
    {
        const double a = Series(0.9 * span + 0.1, spanSpread, i, channelCount);
        const double r = Series(start, startSpread, i, channelCount);
        const double o = Series(detune, detuneSpread, i, channelCount);
        const double u = std::clamp(r * d, lo, hi);
        // The floor keeps w positive when u already sits at the upper limit; the rate below and
        // the phase search in ProcessChunk both divide by it.
        const double w = std::max(1e-10, std::clamp(a * d + u, lo, hi) - u);
        minimumDelays[i] = u;
        widths[i] = w;
        // A cycle moves the delay by w samples, so slope / w is the phase step. With o = 1 the
        // slope is 0.02; a width of 200 gives 0.0001 per sample, a cycle of 10000 samples.
        rates[i] = (0.019 * o * o + 0.001) / w;
    }
    split = splitFrequency > 20.00001;
    if (split)
        crossover.Setup(2, &splitFrequency, sampleRate, splitOrder);
}

void ZeDetuneDelayState::Prepare(const ZeDetuneDelay& settings)
{
    interpolation = settings.interpolation;
    voices.resize(std::max(settings.channelCount, 0));
    for (size_t i = 0; i < voices.size(); ++i)
    {
        ZeDetuneDelayVoice& v = voices[i];
        v.taps = interpolation ? kDelayReaderTapsSinc : kDelayReaderTapsCubic;
        // Room for the longest delay and the reader's taps: 9600 + 5 rounds up to 16384.
        int32_t size = std::max(settings.maximumDelay, 1) + v.taps;
        if (size > 2)
            size = NextPowerOfTwo(size);
        if (size != v.size)
        {
            v.line.resize(size);
            v.size = size;
            v.writePosition = 0;
        }
        std::fill(v.line.begin(), v.line.end(), 0.0f);
        v.sizeMinusTaps = size - v.taps;
        v.interpolation = interpolation;
        v.sizeDouble = size;
        v.readOffset = size - v.taps + v.taps / 2;
        v.crossover.SetBandCount(2);
        v.crossover.Clear();
        v.phase = 0.0;
        v.previousPhase = 0.0;
        // Starting at the targets leaves the first block nothing to glide to.
        v.minimumDelay = settings.minimumDelays[i];
        v.width = settings.widths[i];
        // A positive previous output cannot be the lower side of an upward crossing, and a
        // crossfade of 1 means that no fade is running.
        v.previousOutput = 1.0f;
        v.crossfade = 1.0f;
    }
}

void ZeDetuneDelay::Process(ZeDetuneDelayState& state, const float* const* in, float* const* out, int32_t n)
{
    if (n <= 0 || channelCount < 2)
        return;
    // An empty state never matches, so the first call prepares it. Switching the interpolation
    // clears the lines.
    if (state.interpolation != interpolation || static_cast<int32_t>(state.voices.size()) != channelCount)
        state.Prepare(*this);
    // Chunks of up to 1024 samples keep the scratch blocks on the stack.
    constexpr int32_t kChunk = 1024;
    for (int32_t done = 0; done < n; done += kChunk)
    {
        const int32_t count = std::min(kChunk, n - done);
        const float* chunkIn[2] = {in[0] + done, in[1] + done};
        float* chunkOut[2] = {out[0] + done, out[1] + done};
        ProcessChunk(state, chunkIn, chunkOut, count);
    }
}

void ZeDetuneDelay::ProcessChunk(ZeDetuneDelayState& state, const float* const* in, float* const* out, int32_t n)
{
    alignas(32) float copies[2][1024];
    alignas(32) float high[1024];
    const float* source[2] = {in[0], in[1]};
    // out[k] receives the low band or zeros before the loop reads the input, so in-place
    // processing needs copies.
    if (in[0] == out[0])
    {
        std::copy(in[0], in[0] + n, copies[0]);
        std::copy(in[1], in[1] + n, copies[1]);
        source[0] = copies[0];
        source[1] = copies[1];
    }
    const double c = maximumDelay - 1;
    for (int32_t k = 0; k < 2; ++k)
    {
        ZeDetuneDelayVoice& v = state.voices[k];
        const bool glide =
            std::abs(v.minimumDelay - minimumDelays[k]) >= 1e-10 || std::abs(v.width - widths[k]) >= 1e-10;
        const float* signal = source[k];
        if (split)
        {
            crossover.ProcessBand(v.crossover, 0, signal, out[k], n);
            crossover.ProcessBand(v.crossover, 1, signal, high, n);
            signal = high;
        }
        else
        {
            std::memset(out[k], 0, sizeof(float) * static_cast<size_t>(n));
        }
        const auto read = v.interpolation ? ReadDelaySinc : ReadDelayCubic;
        const int32_t mask = v.size - 1;
        // As the phase rises, channel 0 runs from its longest delay to its shortest and channel 1
        // the other way.
        const auto shape = [k](double a) { return k == 0 ? 1.0 - a : a; };
        double t = v.phase, previousPhase = v.previousPhase, m = v.minimumDelay, w = v.width;
        float previous = v.previousOutput, fade = v.crossfade;
        for (int32_t i = 0; i < n; ++i)
        {
            const double g = std::clamp(m + w * shape(t), 1.0, c);
            float y = read(v.line.data(), mask, v.writePosition, g);
            if (fade < 1.0f)
            {
                // previousPhase stays where the jump happened, so the old read point does not
                // follow the sawtooth while it fades out.
                const double g2 = std::clamp(m + w * shape(previousPhase), 1.0, c);
                const float y2 = read(v.line.data(), mask, v.writePosition, g2);
                y = y2 * (1.0f - fade) + fade * y;
                fade = std::min(fade + crossfadeStep, 1.0f);
            }
            if (t > 0.9 && previous < 0.0f && y >= 0.0f)
            {
                // Jump to a matching upward crossing near the start of a new cycle.
                const double h = std::clamp(k == 0 ? m + w : m, 1.0, c);
                const int32_t centre = v.taps / 2;
                // The slot a reader centres on for delay h, including its half-tap shift. It may
                // be negative; the mask wraps it.
                int32_t index = v.writePosition - static_cast<int32_t>(h) - centre;
                float o = v.line[index & mask];
                // Channel 0 searches towards newer samples and channel 1 towards older ones, each
                // in the direction its own sweep moves.
                const int32_t step = k == 0 ? 1 : -1;
                bool found = false;
                for (int32_t j = 0; j < v.size / 8; ++j)
                {
                    index += step;
                    const float p = v.line[index & mask];
                    // Channel 1 walks back in time, so p is the older sample and the signs swap to
                    // find the same upward crossing.
                    if (k == 0 ? (o < 0.0f && p >= 0.0f) : (p < 0.0f && o >= 0.0f))
                    {
                        found = true;
                        break;
                    }
                    o = p;
                }
                previousPhase = t;
                fade = 0.0f;
                t = 0.0;
                if (found)
                {
                    const double delay = v.writePosition - centre - index;
                    // Turns the slot back into a phase. For channel 0 with m = 100 and w = 400 the
                    // search starts at delay 500; a crossing 40 samples newer has delay 460, so hp
                    // is 0.9 and t is 0.1.
                    const double hp = (delay - m) / w;
                    t = k == 0 ? 1.0 - hp : hp;
                    // A match past the middle would cut away over half of the new cycle, so it
                    // starts at phase 0 instead.
                    if (t > 0.5)
                        t = 0.0;
                }
            }
            else
            {
                t += rates[k];
                t -= std::floor(t);
            }
            out[k][i] += y;
            // Stored after the reads, which take writePosition as the slot still to be filled.
            v.line[v.writePosition] = signal[i];
            v.writePosition = (v.writePosition + 1) & mask;
            previous = y;
            if (glide)
            {
                // Limits the change to 0.1 sample per sample, so moving by 30 samples takes about
                // 300 samples instead of one jump.
                m += std::clamp(minimumDelays[k] - m, -0.1, 0.1);
                w += std::clamp(widths[k] - w, -0.1, 0.1);
            }
        }
        v.phase = t;
        v.previousPhase = previousPhase;
        v.minimumDelay = m;
        v.width = w;
        v.previousOutput = previous;
        v.crossfade = fade;
    }
}
