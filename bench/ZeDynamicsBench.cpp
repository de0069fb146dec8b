// The dynamics processor as a stereo compressor (RMS detector, soft knee drawn into its transfer
// curve, 5 ms look-ahead) at 48 kHz in blocks of 1, 32 and 512 samples beside a plain feed-forward
// compressor (one-pole envelope, gain computer in dB, the same look-ahead); and the integrated
// loudness of 10 minutes of stereo beside libebur128. Items are samples per channel.
#include "dsp/dynamics/ZeDynamicsProcessor.h"
#include "dsp/loudness/ZeBlockBufferedProcessor.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <ebur128.h>
#include <vector>

namespace
{
// Times two pairs of routines on the same generated input: two compressors, then two loudness
// meters. MakeSignal is the source for both pairs. The compressors walk through one second of
// signal in blocks, start over when it runs out, and carry their state from one iteration to the
// next. The loudness benchmarks share the long signal that Programme builds on first use, and
// start a new meter in every iteration. Signals, settings and interleaving are prepared before the
// timed loops.
constexpr double kRate = 48000;
constexpr int32_t kLookAhead = 240; // 5 ms
constexpr int32_t kSignalLength = 48000;

// Repeatable test signal of a sine plus noise: 4,800 samples (100 ms) at 0.9, then 9,600 at 0.08,
// so a compressor keeps moving between attack and release. The same n and seed give the same
// samples.
std::vector<float> MakeSignal(int32_t n, uint32_t seed)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        // The unsigned product wraps modulo 2^32, as the generator needs. The upper 24 bits
        // divided by 2^23 give 0 to just under 2, hence noise from -1 to just under 1.
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        const float envelope = (i / 4800) % 3 == 0 ? 0.9f : 0.08f;
        v[static_cast<size_t>(i)] = envelope * (0.6f * std::sin(0.05f * static_cast<float>(i)) + 0.4f * noise);
    }
    return v;
}

void BlockSizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {1, 32, 512})
        b->Arg(n);
}

void ZeCompressor(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    ZeDynamicsProcessor d;
    d.InitializeSideChain(nullptr);
    d.SetSampleRate(kRate);
    d.lookAheadDelay = kLookAhead;
    ZeDynamicsShaperSettings s;
    // The three times are the numbers in PlainCompressor's constructor; change them in both places
    // or the two no longer do comparable work.
    s.sampleRate = kRate;
    s.attack = 0.003;
    s.release = 0.08;
    s.rmsLength = 0.005;
    // One-pole attack and release on the amplitude, as the plain compressor's envelope.
    s.attackMode = 3;
    s.releaseMode = 1;
    s.shape.maxX = s.shape.maxY = 10;
    // As an amplitude 0.1 is -20 dB, the figure of kThresholdDb, and 4 equals kRatio.
    ZeDynamicsStage stage{0.1, 4, 0.03, 96, 1}; // the smoothing rounds the knee
    s.shape.DeleteAllPoints();
    ZeDynamicsProcessor::BuildCurve(&stage, 1, nullptr, s.shape, 20, false);
    d.Setup(s);
    ZeDynamicsChannel c0, c1;
    d.ResetChannel(c0);
    d.ResetChannel(c1);
    ZeDynamicsChannel* states[2] = {&c0, &c1};
    const std::vector<float> left = MakeSignal(kSignalLength, 1), right = MakeSignal(kSignalLength, 2);
    std::vector<float> outLeft(static_cast<size_t>(block)), outRight(static_cast<size_t>(block));
    int32_t at = 0;
    for (auto _ : state)
    {
        // A block that would pass the end starts again at 0. With 512 samples, 93 blocks fit
        // (47,616 samples) and the last 384 are never used.
        if (at + block > kSignalLength)
            at = 0;
        // Process takes non-const input pointers, hence the casts. The signal is read again after
        // each wrap, so it has to stay unchanged.
        float* in[2] = {const_cast<float*>(left.data() + at), const_cast<float*>(right.data() + at)};
        float* out[2] = {outLeft.data(), outRight.data()};
        d.Process(in, out, nullptr, block, 2, states, false);
        benchmark::DoNotOptimize(outLeft.data());
        at += block;
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(ZeCompressor)->Apply(BlockSizes);

// What a user writes instead: a peak-free RMS one-pole envelope with attack and release, the gain
// computed in dB per sample, stereo linked, a ring-buffer look-ahead.
class PlainCompressor
{
public:
    PlainCompressor()
    {
        // Each coefficient is exp(-1 / samples): 3 ms is 144 samples, giving about 0.9931, and
        // after 144 samples a step is 63% complete.
        m_attack = std::exp(-1.0 / (0.003 * kRate));
        m_release = std::exp(-1.0 / (0.08 * kRate));
        m_rms = std::exp(-1.0 / (0.005 * kRate));
        for (auto& d : m_delay)
            d.assign(kLookAhead, 0.0f);
    }

    // Handles exactly two channels. Power, envelope and ring position survive the call, so the
    // block size does not alter the output. Each input sample is read before its output is
    // written, so in and out may be the same buffers.
    void Process(const float* const* in, float* const* out, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double l = in[0][i], r = in[1][i];
            // The mean power of both channels feeds one envelope, so left and right get the same
            // gain and the stereo balance holds.
            m_power = m_rms * m_power + (1 - m_rms) * 0.5 * (l * l + r * r);
            const double level = std::sqrt(m_power);
            const double c = level > m_envelope ? m_attack : m_release;
            m_envelope = c * m_envelope + (1 - c) * level;
            // The small offset keeps the logarithm finite: a zero envelope reads as -300 dB, far
            // below the threshold, and the gain stays 1.
            const double db = 20 * std::log10(m_envelope + 1e-15);
            const double over = db - kThresholdDb;
            // Above the threshold the gain falls by 0.75 dB per dB. An envelope at -8 dB is 12 dB
            // over, so the gain is -9 dB, a factor of about 0.355.
            const double gainDb = over > 0 ? over * (1.0 / kRatio - 1.0) : 0.0;
            const float gain = static_cast<float>(std::pow(10.0, gainDb / 20));
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                // The slot still holds the sample from 240 samples earlier, so it must be read
                // before it is overwritten. The gain therefore reacts 5 ms ahead of the audio it
                // scales.
                const float delayed = m_delay[ch][m_position];
                m_delay[ch][m_position] = in[ch][i];
                out[ch][i] = delayed * gain;
            }
            // Both rings share this position, so it advances once per sample, after both channels.
            m_position = m_position + 1 == kLookAhead ? 0 : m_position + 1;
        }
    }

private:
    static constexpr double kThresholdDb = -20;
    static constexpr double kRatio = 4;
    double m_attack, m_release, m_rms;
    double m_power = 0, m_envelope = 0;
    std::vector<float> m_delay[2];
    int32_t m_position = 0;
};

void PlainFeedForwardCompressor(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    PlainCompressor c;
    const std::vector<float> left = MakeSignal(kSignalLength, 1), right = MakeSignal(kSignalLength, 2);
    std::vector<float> outLeft(static_cast<size_t>(block)), outRight(static_cast<size_t>(block));
    int32_t at = 0;
    for (auto _ : state)
    {
        if (at + block > kSignalLength)
            at = 0;
        const float* in[2] = {left.data() + at, right.data() + at};
        float* out[2] = {outLeft.data(), outRight.data()};
        c.Process(in, out, block);
        benchmark::DoNotOptimize(outLeft.data());
        at += block;
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(PlainFeedForwardCompressor)->Apply(BlockSizes);

// ---- Integrated loudness of ten minutes of stereo -------------------------------------------------

constexpr int32_t kProgrammeSeconds = 600;

// Both channels are built on the first call, whichever is asked for: 28,800,000 samples each. The
// right one is computed from the left, so their order of definition matters.
const std::vector<float>& Programme(int32_t channel)
{
    static const std::vector<float> left = []
    {
        std::vector<float> v;
        const std::vector<float> piece = MakeSignal(static_cast<int32_t>(kRate) * 10, 3);
        for (int32_t k = 0; k < kProgrammeSeconds / 10; ++k)
            v.insert(v.end(), piece.begin(), piece.end());
        return v;
    }();
    static const std::vector<float> right = []
    {
        std::vector<float> v(left.size());
        // The right channel is the left rotated by 1,234 samples and scaled by 0.7; the modulo
        // wraps the index at the end.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = 0.7f * left[(i + 1234) % left.size()];
        return v;
    }();
    return channel == 0 ? left : right;
}

void ZeIntegratedLoudness(benchmark::State& state)
{
    const std::vector<float>& left = Programme(0);
    const std::vector<float>& right = Programme(1);
    const int32_t block = 4096;
    for (auto _ : state)
    {
        // A new meter per iteration keeps one pass out of the next one's result. Its set-up is
        // timed, as is ebur128_init in the peer.
        ZeIntegratedLoudnessMeter m;
        m.sampleRate = kRate;
        m.channels = 2;
        m.Reset();
        for (size_t at = 0; at < left.size(); at += block)
        {
            // The length is no multiple of 4,096: after 7,031 full blocks, 1,024 samples remain.
            const int32_t n = static_cast<int32_t>(std::min<size_t>(block, left.size() - at));
            const float* table[2] = {left.data() + at, right.data() + at};
            m.Push(table, n);
        }
        benchmark::DoNotOptimize(m.meanPower);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(left.size()));
}
BENCHMARK(ZeIntegratedLoudness)->Unit(benchmark::kMillisecond);

void Ebur128IntegratedLoudness(benchmark::State& state)
{
    const std::vector<float>& left = Programme(0);
    const std::vector<float>& right = Programme(1);
    std::vector<float> interleaved(left.size() * 2);
    // libebur128 takes interleaved frames, so the conversion is done once, outside the timing.
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    const size_t block = 4096;
    for (auto _ : state)
    {
        ebur128_state* st = ebur128_init(2, static_cast<unsigned>(kRate), EBUR128_MODE_I);
        // The offset counts floats, two per frame, while the length passed counts frames.
        for (size_t at = 0; at < left.size(); at += block)
            ebur128_add_frames_float(st, interleaved.data() + 2 * at, std::min(block, left.size() - at));
        double loudness = 0;
        ebur128_loudness_global(st, &loudness);
        benchmark::DoNotOptimize(loudness);
        ebur128_destroy(&st);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(left.size()));
}
BENCHMARK(Ebur128IntegratedLoudness)->Unit(benchmark::kMillisecond);
} // namespace
