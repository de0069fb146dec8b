/*
 * Convolves channels with a computed impulse response while a replacement is built in the
 * background. RequestRebuild sets a flag; a later Process that finds no build or fade under way
 * queues the task, Build fills m_next through GenerateIR, and m_newSetReady hands the set back to
 * Process, which fades it in and swaps the two pointers. So m_next belongs to the worker from
 * queuing until that flag is set, and to the audio thread during the fade. Setup must run before
 * Process, since it sizes the fade's scratch and pointer arrays. The noise class computes its
 * response from seeded noise, a decay, a normalising gain and two filter sweeps.
 */
#include "dsp/spectral/ZeIRConvolver.h"

#include "dsp/ZeGainRamps.h"
#include "dsp/filters/ZeBiquad.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Sets

void ZeIRConvolver::ConvolutionSet::SetCount(int32_t n)
{
    n = std::max(n, 0);
    // States shrink before the convolutions, because stage tasks of a state may still read the
    // partitions of its convolution.
    if (static_cast<int32_t>(states.size()) > n)
        states.resize(static_cast<size_t>(n)); // a state's destructor stops its stages
    while (static_cast<int32_t>(states.size()) < n)
        states.push_back(std::make_unique<ZeConvolution::State>());
    if (static_cast<int32_t>(convolutions.size()) > n)
        convolutions.resize(static_cast<size_t>(n));
    while (static_cast<int32_t>(convolutions.size()) < n)
        convolutions.push_back(std::make_unique<ZeConvolution>());
}

void ZeIRConvolver::ConvolutionSet::Clear() noexcept
{
    // Clearing the states first stops their stage tasks before the partitions they read are
    // emptied.
    for (auto& state : states)
        ZeConvolution::ClearState(*state);
    for (auto& convolution : convolutions)
        convolution->Clear();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

ZeIRConvolver::ZeIRConvolver()
    : m_task(*this)
    , m_pool(&ZeConvolution::GetPool())
{
}

ZeIRConvolver::~ZeIRConvolver()
{
    ClearSets();
}

void ZeIRConvolver::RebuildTask::Execute(ZeThreadPool*, ZeThreadPool::Worker*)
{
    // The flag is set only after Build returns, so Process cannot fade to a half-built set; if
    // Build throws, it stays unset.
    m_owner.Build(*m_owner.m_next);
    m_owner.m_newSetReady.store(true);
}

void ZeIRConvolver::CancelRebuild() noexcept
{
    if (m_task.GetState() != ZeTask::kIdle)
        ZeConvolution::GetPool().CancelTask(&m_task, INT32_MAX);
}

void ZeIRConvolver::ClearSets() noexcept
{
    // A running build writes to m_next, so it has to end before the sets are emptied.
    CancelRebuild();
    for (auto& set : m_sets)
    {
        set.states.clear();
        set.convolutions.clear();
    }
}

void ZeIRConvolver::Setup(int32_t channels, double sampleRate, bool buildNow)
{
    m_channels = channels;
    m_sampleRate = sampleRate;
    // The build is stopped before the flags are reset; one that finished later would set
    // m_newSetReady again and start a fade to a set made for the old format.
    CancelRebuild();
    m_taskQueued = false;
    m_fadeGain = 0.0f;
    m_fadeStep = 0.0f;
    m_fadeSamplesLeft = 0;
    m_newSetReady.store(false);
    m_rebuildRequested.store(false);
    m_fading = false;
    const size_t count = static_cast<size_t>(std::max(channels, 0));
    // Each channel owns two consecutive pieces of 1024 floats: its input copy, then the next set's
    // output. Channel 1 therefore has its input at 2048 and its output at 3072. The pointers are
    // taken after assign, which may move the storage.
    m_fadeScratch.assign(count * 2 * kFadePiece, 0.0f);
    m_pieceIn.assign(count, nullptr);
    m_pieceOut.assign(count, nullptr);
    m_nextIn.assign(count, nullptr);
    m_nextOut.assign(count, nullptr);
    for (size_t c = 0; c < count; ++c)
    {
        m_nextIn[c] = m_fadeScratch.data() + c * 2 * kFadePiece;
        m_nextOut[c] = m_fadeScratch.data() + (c * 2 + 1) * kFadePiece;
    }
    if (buildNow)
    {
        Build(*m_next);
        std::swap(m_current, m_next);
    }
}

void ZeIRConvolver::Build(ConvolutionSet& set)
{
    set.SetCount(m_channels);
    // The set may have been the current one a moment ago: stage tasks it queued then still read
    // its partitions. Stop them before the response is replaced.
    for (auto& state : set.states)
        ZeConvolution::ClearState(*state);
    GenerateIR(set);
    // GenerateIR may have changed the number of convolutions, and the loop below indexes both
    // arrays up to m_channels.
    set.SetCount(m_channels);
    for (int32_t i = 0; i < m_channels; ++i)
        set.convolutions[i]->InitializeState(*set.states[i]);
}

// ---------------------------------------------------------------------------------------------
// Processing

void ZeIRConvolver::ProcessSet(ConvolutionSet& set, const float* const* in, float* const* out, int32_t samples,
                               int32_t channels)
{
    // Channels beyond the set pass their input through, so a set that has not been built yet is
    // silent about nothing and simply copies.
    for (int32_t i = 0; i < channels; ++i)
    {
        if (i < set.Count() && i < static_cast<int32_t>(set.states.size()))
            set.convolutions[i]->Process(*set.states[i], in[i], out[i], samples);
        else if (out[i] != in[i])
            std::memmove(out[i], in[i], sizeof(float) * static_cast<size_t>(samples));
    }
}

void ZeIRConvolver::Process(const float* const* in, float* const* out, int32_t samples)
{
    if (samples <= 0)
        return;
    if (m_newSetReady.load())
    {
        // A crossfade of 0.05 s at 48000 Hz gives 2400 samples and a step of 1/2400. A time of
        // zero still gives one sample, which keeps the step finite.
        const int32_t length = std::max(1, static_cast<int32_t>(m_crossfadeTime * m_sampleRate));
        m_fadeGain = 1.0f;
        m_fadeStep = 1.0f / static_cast<float>(length);
        m_fadeSamplesLeft = length;
        m_fading = true;
        m_taskQueued = false;
        m_newSetReady.store(false);
    }
    // A build writes to m_next, which a running fade reads and a queued build already owns, so the
    // request stays set until both are over.
    if (m_rebuildRequested.load() && !m_fading && !m_taskQueued)
    {
        // The audio thread only tries the pool's lock (and does not ask the pool to start its
        // workers, which the constructor did): while it is busy the request stays for the next
        // block.
        ZeTask* task = &m_task;
        if (m_pool->TryAddTasks(&task, 1, 2))
        {
            m_rebuildRequested.store(false);
            m_taskQueued = true;
        }
    }
    const int32_t channels = m_channels;
    if (!m_fading)
    {
        ProcessSet(*m_current, in, out, samples, channels);
        return;
    }

    // A fade goes piece by piece through scratch made at Setup, so the audio thread neither
    // allocates nor waits for the buffer pool's lock; a fade that ends inside the block leaves the
    // rest of it to the new current set alone, which gives what it would have given in one piece.
    for (int32_t offset = 0; offset < samples;)
    {
        const int32_t piece = std::min(kFadePiece, samples - offset);
        if (m_fading)
            FadePiece(in, out, offset, piece);
        else
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                m_pieceIn[static_cast<size_t>(c)] = in[c] + offset;
                m_pieceOut[static_cast<size_t>(c)] = out[c] + offset;
            }
            ProcessSet(*m_current, m_pieceIn.data(), m_pieceOut.data(), piece, channels);
        }
        offset += piece;
    }
}

void ZeIRConvolver::FadePiece(const float* const* in, float* const* out, int32_t offset, int32_t samples)
{
    // The next set needs the input that processing in place overwrites, and an output of its own.
    const int32_t channels = std::min(m_channels, static_cast<int32_t>(m_pieceIn.size()));
    for (int32_t c = 0; c < channels; ++c)
    {
        const size_t i = static_cast<size_t>(c);
        m_pieceIn[i] = in[c] + offset;
        m_pieceOut[i] = out[c] + offset;
        std::memcpy(m_nextIn[i], m_pieceIn[i], sizeof(float) * static_cast<size_t>(samples));
    }
    ProcessSet(*m_current, m_pieceIn.data(), m_pieceOut.data(), samples, channels);

    // The gain falls by step per sample and reaches zero after gain / step samples. In a
    // 2400-sample fade the third piece of 1024 starts at about 0.147, so about 352 samples are
    // ramped and the rest of the piece comes from the next set alone.
    const float gain = m_fadeGain;
    const float step = m_fadeStep;
    int32_t n = samples;
    if (step > 0.0f)
        n = std::min(samples, static_cast<int32_t>(std::ceil(gain / step)));
    // Rounding can bring the gain to zero while samples are still left to count; at least one
    // sample per piece lets the count reach its end.
    n = std::max(n, 1);
    // The next set runs over the whole piece, even past the end of the ramp, so its state is
    // continuous when it becomes current.
    ProcessSet(*m_next, m_nextIn.data(), m_nextOut.data(), samples, channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        float* target = m_pieceOut[static_cast<size_t>(c)];
        const float* next = m_nextOut[static_cast<size_t>(c)];
        // A linear crossfade: the old set's gain and the new set's gain add up to one at each
        // sample.
        ApplyGainRamp(target, target, n, gain, -step);
        addGainRampFloat(target, next, n, 1.0 - gain, step);
        if (n < samples)
            std::memcpy(target + n, next + n, sizeof(float) * static_cast<size_t>(samples - n));
    }
    m_fadeGain = gain - step * static_cast<float>(n);
    m_fadeSamplesLeft -= n;
    if (m_fadeSamplesLeft < 1)
    {
        // The old set becomes m_next and is free for the next build, which first stops the stage
        // tasks it may still have queued.
        std::swap(m_current, m_next);
        m_fading = false;
        m_fadeSamplesLeft = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The decaying-noise response

ZeConvolutionNoise::~ZeConvolutionNoise()
{
    CancelRebuild();
}

void ZeConvolutionNoise::GenerateResponse(std::vector<float>& out) const
{
    const int32_t n = std::max(length, 0);
    out.assign(static_cast<size_t>(n), 0.0f);
    if (n == 0)
        return;
    const double c = 1.0 / n;
    // The exponent is 4 to the power decayShape: 0 gives 1, a plain exponential, while 0.5 gives
    // 2, which holds the level longer. Halfway through, the first is at -30 dB and the second at
    // -15 dB.
    const double e = static_cast<float>(std::pow(4.0, decayShape));
    uint64_t g = static_cast<uint32_t>(seed);
    // A 48-bit linear congruential generator, so equal seeds give equal responses. Its upper 32
    // bits are scaled to -1 up to just below 1; the largest value is mapped to 0 to keep 1 itself
    // out.
    auto noise = [&g]()
    {
        g = (g * 25214903917ull + 11ull) & ((uint64_t(1) << 48) - 1);
        uint64_t v = g >> 16;
        if (v == 4294967295ull)
            v = 0;
        return static_cast<double>(v) * (2.0 / 4294967295.0) - 1.0;
    };
    constexpr double kLn1000 = 6.907755278982137;
    if (e >= 1e-8)
    {
        for (int32_t k = 1; k < n; ++k)
            out[k] = static_cast<float>(noise() * std::exp(-kLn1000 * std::pow(k * c, e)));
    }
    else
    {
        // The factor is m to the power k, the decay that e = 1 would give, without an exp per
        // sample. Sample 0 stays zero in both branches.
        const double m = std::exp(-kLn1000 * c);
        double factor = m;
        for (int32_t k = 1; k < n; ++k)
        {
            out[k] = static_cast<float>(noise() * factor);
            factor *= m;
        }
    }
    const float peak = maxAbsFloat(out.data(), n);
    const float energy = dotProductFloat(out.data(), out.data(), n);
    // The scaled peak is at most 1, and lower when the root of the energy exceeds the squared
    // peak. A peak of 0.5 with energy 4 gives w = 8 and a gain of 0.25, so the peak becomes 0.125.
    // A near-silent response keeps the gain of 2, which avoids dividing by almost zero.
    float gain = 2.0f;
    if (peak >= 1e-10f)
    {
        const float w = std::sqrt(energy) / (peak * peak);
        gain = w > 1.0f ? peak / std::sqrt(energy) : 1.0f / peak;
    }
    scaleConvertFloatToFloat(out.data(), out.data(), n, gain);

    auto sweep = [&](int32_t type, double q, auto frequencyAt)
    {
        ZeBiquad section;
        double state[4] = {0.0, 0.0, 0.0, 0.0};
        // The coefficients are renewed every 256 samples from the position of the piece's start,
        // while the state carries over so that the pieces join.
        for (int32_t s = 0; s < n; s += 256)
        {
            const int32_t k = std::min(256, n - s);
            section.Setup(type, 0.0, frequencyAt(s * c), responseSampleRate, q);
            section.Process(state, out.data() + s, out.data() + s, k);
        }
    };
    // The cutoff moves on a logarithmic scale from 20000 Hz to lowPassEnd. With a curve of 0 and
    // an end of 200 Hz it passes 2000 Hz halfway. The default end of 20000 skips the sweep.
    if (lowPassEnd < 19999.9999)
    {
        const double wl = static_cast<float>(std::pow(10.0, lowPassCurve));
        const double lnEnd = std::log(lowPassEnd);
        sweep(4, lowPassQ,
              [&](double x) { return std::exp(9.903487552536127 - (9.903487552536127 - lnEnd) * std::pow(x, wl)); });
    }
    // The same path upwards from 20 Hz: with a curve of 0 and an end of 2000 Hz the cutoff is 200
    // Hz halfway.
    if (highPassEnd > 20.0001)
    {
        const double wh = static_cast<float>(std::pow(10.0, highPassCurve));
        const double lnEnd = std::log(highPassEnd);
        sweep(5, highPassQ,
              [&](double x) { return std::exp(2.995732273553991 + (lnEnd - 2.995732273553991) * std::pow(x, wh)); });
    }
}

void ZeConvolutionNoise::GenerateIR(ConvolutionSet& set)
{
    // The response keeps its own rate: the convolver's rate belongs to the audio thread, and a
    // build may run on a worker.
    std::vector<float> response;
    GenerateResponse(response);
    if (set.Count() > 0)
        set.convolutions[0]->Initialize(response.data(), static_cast<int32_t>(response.size()), true);
}
