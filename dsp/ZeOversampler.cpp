// ZeOversampler, zero-stuffing, the linear upsampler, the IIR decimator and the IIR rate converter.
#include "dsp/ZeOversampler.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/ZeArrayResampling.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeRateChangeKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The host-rate share of the Butterworth cutoff: 20 kHz at 44.1 kHz.
constexpr double kIIRCutoffRatio = 0.45351473922902497;

void RunPaired(ZeBiquadCascade& bank, ZeBiquadState& state, float* buffer, int32_t n) noexcept
{
    filterBiquadCascadeFloat(bank.sections, state.sections, bank.count, buffer, buffer, n, 1);
}

} // namespace

ZeOversampler::ZeOversampler()
{
    bank.count = ZeBiquadCascade::kMaxSections;
}

bool ZeOversampler::SetRate(double rate, int32_t newFactor, bool linearPhase)
{
    if (std::abs(rate - sampleRate) < 1e-10 && newFactor == factor && linearPhase == IsLinearPhase())
        return false;
    sampleRate = rate;
    factor = newFactor;
    flags = static_cast<uint8_t>(linearPhase ? (flags | kLinearPhase) : (flags & ~kLinearPhase));
    Design();
    return true;
}

void ZeOversampler::Design()
{
    if (factor < 2)
        return;
    const double highRate = factor * sampleRate;
    if (IsLinearPhase())
    {
        const int32_t length = ScaleBlockSizeToSampleRate(256, highRate);
        fir.DesignLowpass(0.49 * sampleRate, highRate, length, -1.0, true);
        fir.Prepare();
        const int32_t f = fir.GetFFTLength();
        m_kernelSpectrum.clear();
        m_downSpectrum.clear();
        if ((factor & (factor - 1)) == 0 && f >= 2 * factor)
        {
            m_longFFT.SetSize(f);
            m_shortFFT.SetSize(f / factor);
            std::vector<float> spectrum(f, 0.0f);
            std::copy(fir.Kernel().begin(), fir.Kernel().end(), spectrum.begin());
            m_longFFT.ForwardInPlace(spectrum.data());
            // Stored conjugated (past the real 0 Hz and top bins) for the conjugate-product kernels,
            // with the gains of each direction: the stuffing's factor up, the fold's 1 / factor down.
            m_kernelSpectrum.assign(f, 0.0f);
            m_downSpectrum.assign(f, 0.0f);
            const float up = static_cast<float>(factor), down = 1.0f / static_cast<float>(factor);
            for (int32_t j = 0; j < f; ++j)
            {
                const float v = j >= 3 && (j & 1) != 0 ? -spectrum[j] : spectrum[j];
                m_kernelSpectrum[j] = v * up;
                m_downSpectrum[j] = v * down;
            }
        }
        return;
    }
    bank.SetupButterworth(ZeBiquad::LowPass, kIIRCutoffRatio * sampleRate, highRate, ZeBiquadCascade::kMaxSections);
    bank.sections[0].pairwise = 1;
    bank.PreparePairs();
    DesignRecursiveForm();
}

void ZeOversampler::ResetState(ZeOversamplerState& state) const noexcept
{
    if (factor <= 1)
        return;
    if (IsLinearPhase())
    {
        state.upFilter.Reset();
        state.downFilter.Reset();
        state.up.Reset();
        state.down.Reset();
        return;
    }
    state.upBank.Clear();
    state.downBank.Clear();
    state.upRecursive.Reset();
    state.downRecursive.Reset();
}

int32_t ZeOversampler::GetLatency() const noexcept
{
    if (factor <= 1 || !IsLinearPhase())
        return 0;
    const int32_t kernelLength = static_cast<int32_t>(fir.Kernel().size());
    return 2 * ((kernelLength + fir.GetFFTLength()) / 2) / factor;
}

int32_t ZeOversampler::GetTail() const noexcept
{
    if (factor <= 1)
        return 0;
    if (!IsLinearPhase())
        return 1024;
    return static_cast<int32_t>(fir.Kernel().size()) / factor;
}

void ZeOversampler::Upsample(ZeOversamplerState& state, const float* source, int32_t n, std::vector<float>& work)
{
    const size_t total = static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max(factor, 1));
    state.upsampled.resize(total);
    state.processing.resize(total);
    if (source != nullptr && total > 0 && (UsesPolyphase() || UsesRecursiveForm()))
    {
        if (IsLinearPhase())
            PolyphaseUp(state, source, state.upsampled.data(), n, work);
        else
            RecursiveUp(state, source, state.upsampled.data(), n);
        std::fill(state.processing.begin(), state.processing.end(), 0.0f);
        return;
    }
    UpsampleZeroStuff(source, n, state.upsampled.data(), factor);
    if (source != nullptr && total > 0)
    {
        const int32_t count = static_cast<int32_t>(total);
        if (IsLinearPhase())
            fir.Process(state.upFilter, state.upsampled.data(), state.upsampled.data(), count);
        else
            RunPaired(bank, state.upBank, state.upsampled.data(), count);
    }
    std::fill(state.processing.begin(), state.processing.end(), 0.0f);
}

void ZeOversampler::PrepareBuffer(ZeOversamplerState& state, int32_t n)
{
    state.processing.assign(static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max(factor, 1)), 0.0f);
}

void ZeOversampler::Downsample(ZeOversamplerState& state, float* destination, int32_t n, bool add,
                               std::vector<float>& work)
{
    const int32_t k = std::max(factor, 1);
    const int32_t total = std::min(static_cast<int32_t>(state.processing.size()), std::max(n, 0) * k);
    float* block = state.processing.data();
    const int32_t kept = total / k;
    if (UsesPolyphase())
    {
        if (add)
        {
            // The decimated block goes to the front of the processing buffer, then is added.
            PolyphaseDown(state, block, block, kept, work);
            addToFloat(destination, block, kept);
        }
        else
        {
            PolyphaseDown(state, block, destination, kept, work);
        }
        return;
    }
    if (IsLinearPhase())
        fir.Process(state.downFilter, block, block, total);
    else if ((flags & kLowPassBeforeDecimating) != 0)
    {
        if (UsesRecursiveForm())
            return RecursiveDown(state, block, destination, kept, add);
        RunPaired(bank, state.downBank, block, total);
    }
    if (add)
        decimateAddFloat(destination, block, kept, k);
    else
        decimateFloat(destination, block, kept, k);
}

void ZeOversampler::PrepareState(ZeOversamplerState& state, int32_t longestBlock) const
{
    if (factor <= 1)
        return;
    const int32_t n = std::max(longestBlock, 1);
    const size_t total = static_cast<size_t>(n) * static_cast<size_t>(factor);
    state.upsampled.reserve(total);
    state.processing.reserve(total);
    if (IsLinearPhase())
    {
        const int32_t f = fir.GetFFTLength();
        if (UsesPolyphase())
        {
            const int32_t half = f / 2;
            const int32_t m = f / factor;
            if (static_cast<int32_t>(state.up.overlap.size()) != half)
                state.up.overlap.assign(half, 0.0f);
            if (static_cast<int32_t>(state.down.overlap.size()) != m / 2)
                state.down.overlap.assign(m / 2, 0.0f);
            // Each queue holds less than a transform block beyond the block at hand.
            for (ZeSampleFifo<float>* queue :
                 {&state.up.input, &state.up.output, &state.down.input, &state.down.output})
                queue->Reserve(f + static_cast<int32_t>(total));
            PrepareWork(state.scratch);
        }
        else
        {
            fir.PrepareState(state.upFilter, static_cast<int32_t>(total));
            fir.PrepareState(state.downFilter, static_cast<int32_t>(total));
        }
        return;
    }
    if (UsesRecursiveForm())
    {
        const RecursiveForm& r = m_recursive;
        const size_t upHistory = static_cast<size_t>(std::max(r.upTaps - 1, r.order));
        if (state.upRecursive.work.size() < upHistory + n + 4)
            state.upRecursive.work.resize(upHistory + n + 4, 0.0);
        const size_t downHistory = static_cast<size_t>(std::max(r.firLength - 1, 0));
        const size_t pad = 3 * static_cast<size_t>(factor) + 4;
        if (state.downRecursive.work.size() < downHistory + total + pad)
            state.downRecursive.work.resize(downHistory + total + pad, 0.0);
        if (state.downRecursive.poles.size() < static_cast<size_t>(r.order) + n)
            state.downRecursive.poles.resize(static_cast<size_t>(r.order) + n, 0.0);
    }
}

void ZeOversampler::PrepareWork(std::vector<float>& work) const
{
    if (!UsesPolyphase())
        return;
    const int32_t f = fir.GetFFTLength();
    const int32_t m = f / factor;
    if (static_cast<int32_t>(work.size()) < f + 3 * m)
        work.resize(f + 3 * m);
}

bool ZeOversampler::UsesPolyphase() const noexcept
{
    return IsLinearPhase() && factor >= 2 && (factor & (factor - 1)) == 0 && !m_kernelSpectrum.empty() &&
           static_cast<int32_t>(m_kernelSpectrum.size()) == fir.GetFFTLength() && fir.GetFFTLength() >= 2 * factor;
}

namespace
{

typedef float Float4 __attribute__((vector_size(16)));

Float4 LoadFloat4(const float* p) noexcept
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StoreFloat4(float* p, Float4 v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

// Complex value j of out (counting back from end, so that value j lands at end[-1 - j]) is the
// conjugate of in[j], for count values; two at a time.
void MirrorConjugates(float* end, const float* in, int32_t count) noexcept
{
    const Float4 conjugate = {1.0f, -1.0f, 1.0f, -1.0f};
    int32_t j = 0;
    for (; j + 2 <= count; j += 2)
    {
        const Float4 v = LoadFloat4(in + 2 * j);
        StoreFloat4(end - 2 * j - 4, __builtin_shufflevector(v, v, 2, 3, 0, 1) * conjugate);
    }
    for (; j < count; ++j)
    {
        end[-2 * j - 2] = in[2 * j];
        end[-2 * j - 1] = -in[2 * j + 1];
    }
}

// out[j] = a[j] + conj(b[-1 - j]) for count complex values (b counting back from its end).
void AddMirroredConjugates(float* out, const float* a, const float* end, int32_t count) noexcept
{
    const Float4 conjugate = {1.0f, -1.0f, 1.0f, -1.0f};
    int32_t j = 0;
    for (; j + 2 <= count; j += 2)
    {
        const Float4 b = LoadFloat4(end - 2 * j - 4);
        StoreFloat4(out + 2 * j, LoadFloat4(a + 2 * j) + __builtin_shufflevector(b, b, 2, 3, 0, 1) * conjugate);
    }
    for (; j < count; ++j)
    {
        out[2 * j] = a[2 * j] + end[-2 * j - 2];
        out[2 * j + 1] = a[2 * j + 1] - end[-2 * j - 1];
    }
}

// The next block of size samples into block: straight from the source while nothing is queued (one
// copy instead of two), else through the queue. False, with the rest of the source queued, when no
// whole block is left.
bool NextBlock(ZeSampleFifo<float>& queue, const float*& source, int32_t& left, float* block, int32_t size)
{
    if (queue.Count() == 0 && left >= size)
    {
        std::copy(source, source + size, block);
        source += size;
        left -= size;
        return true;
    }
    queue.Push(source, left);
    source += left;
    left = 0;
    return queue.Read(block, queue.Count() >= size ? size : 0) == size;
}

// A finished block of size samples: straight into the destination while nothing is queued before it
// and it fits, else queued.
void Deliver(ZeSampleFifo<float>& queue, float*& destination, int32_t& room, const float* block, int32_t size)
{
    if (queue.Count() == 0 && room >= size)
    {
        std::copy(block, block + size, destination);
        destination += size;
        room -= size;
        return;
    }
    queue.Push(block, size);
}

} // namespace

void ZeOversampler::PolyphaseUp(ZeOversamplerState& state, const float* source, float* destination, int32_t n,
                                std::vector<float>& work)
{
    const int32_t f = fir.GetFFTLength();
    const int32_t half = f / 2;
    const int32_t m = f / factor; // the short transform
    ZeOversamplerState::Polyphase& p = state.up;
    if (static_cast<int32_t>(p.overlap.size()) != half)
        p.overlap.assign(half, 0.0f);
    if (p.reset)
    {
        p.reset = false;
        p.output.PushValue(0.0f, half);
    }
    if (static_cast<int32_t>(work.size()) < f + 3 * m)
        work.resize(f + 3 * m);
    float* big = work.data();
    float* small = big + f;
    const float* k = m_kernelSpectrum.data();
    // What is queued goes out first; whole blocks after it straight into the destination.
    float* out = destination;
    int32_t room = n * factor;
    const int32_t queued = p.output.Read(out, room);
    out += queued;
    room -= queued;
    int32_t left = n;
    while (NextBlock(p.input, source, left, small, m / 2))
    {
        std::fill(small + m / 2, small + m, 0.0f);
        m_shortFFT.ForwardInPlace(small);
        // The zero-stuffed block's spectrum: the short one repeated, as m complex bins through
        // conjugate symmetry; then the kernel's (which carries the stuffing's gain).
        float* tile = small + m;
        tile[0] = small[0];
        tile[1] = 0.0f;
        tile[m] = small[1];
        tile[m + 1] = 0.0f;
        std::copy(small + 2, small + m, tile + 2);
        MirrorConjugates(tile + 2 * m, small + 2, m / 2 - 1);
        big[0] = tile[0] * k[0];
        big[1] = tile[0] * k[1]; // the top bin is a multiple of m: the repeat of 0 Hz
        // Bin b takes the tile's bin b mod m: whole repeats of the tile, contiguous.
        for (int32_t base = 0; base < half; base += m)
        {
            const int32_t first = base == 0 ? 1 : 0;
            const float* x = tile + 2 * first;
            const float* kk = k + 2 * (base + first);
            float* y = big + 2 * (base + first);
            multiplyConjugateComplexFloat(y, x, kk, std::min(m, half - base) - first);
        }
        m_longFFT.InverseInPlace(big);
        addToFloat(big, p.overlap.data(), half);
        Deliver(p.output, out, room, big, half);
        std::copy(big + half, big + f, p.overlap.begin());
    }
    p.output.Read(out, room);
}

void ZeOversampler::PolyphaseDown(ZeOversamplerState& state, const float* source, float* destination, int32_t n,
                                  std::vector<float>& work)
{
    const int32_t f = fir.GetFFTLength();
    const int32_t half = f / 2;
    const int32_t m = f / factor;
    ZeOversamplerState::Polyphase& p = state.down;
    if (static_cast<int32_t>(p.overlap.size()) != m / 2)
        p.overlap.assign(m / 2, 0.0f);
    if (p.reset)
    {
        p.reset = false;
        p.output.PushValue(0.0f, m / 2);
    }
    if (static_cast<int32_t>(work.size()) < f + 3 * m)
        work.resize(f + 3 * m);
    float* big = work.data();
    float* small = big + f;
    const float* k = m_downSpectrum.data();
    // Written in place (the source is the destination), everything waits in the queue until the
    // source is read.
    float* out = destination;
    int32_t room = destination == source ? 0 : n;
    const int32_t queued = p.output.Read(out, room);
    out += queued;
    room -= queued;
    int32_t left = n * factor;
    while (NextBlock(p.input, source, left, big, half))
    {
        std::fill(big + half, big + f, 0.0f);
        m_longFFT.ForwardInPlace(big);
        // Filter, then fold the spectrum: every factor-th sample of the block's output is the
        // short inverse transform of the sum of the spectrum's factor repeats. Bins above the top
        // are the conjugates of those below, so the sums by residue a[j] of bins 1 .. f / 2 - 1
        // give fold[j] = a[j] + conj(a[m - j]), with 0 Hz and the top bin on fold[0].
        float* fold = small + m;
        std::fill(fold, fold + 2 * m, 0.0f);
        const float dc = big[0] * k[0];
        const float top = big[1] * k[1];
        for (int32_t base = 0; base < half; base += m)
        {
            const int32_t first = base == 0 ? 1 : 0;
            const float* y = big + 2 * (base + first);
            const float* kk = k + 2 * (base + first);
            float* a = fold + 2 * first;
            multiplyConjugateAddComplexFloat(a, y, kk, std::min(m, half - base) - first);
        }
        small[0] = dc + top + 2.0f * fold[0];
        small[1] = 2.0f * fold[m];
        AddMirroredConjugates(small + 2, fold + 2, fold + 2 * m, m / 2 - 1);
        m_shortFFT.InverseInPlace(small);
        addToFloat(small, p.overlap.data(), m / 2);
        Deliver(p.output, out, room, small, m / 2);
        std::copy(small + m / 2, small + m, p.overlap.begin());
    }
    p.output.Read(out, static_cast<int32_t>(destination + n - out));
}

namespace
{

// The largest factor whose polyphase form is used; above it the bank runs at the high rate.
constexpr int32_t kLargestRecursiveFactor = 8;

} // namespace

void ZeOversampler::DesignRecursiveForm()
{
    using Real = long double;
    RecursiveForm& r = m_recursive;
    r.factor = 0;
    const int32_t k = factor;
    const int32_t count = bank.count;
    if (k < 2 || k > kLargestRecursiveFactor || count < 1 || count > ZeBiquadCascade::kMaxSections)
        return;
    // Per section: the poles' k-th powers (from the power sums s_j = c1 s_(j-1) + c2 s_(j-2) of the
    // two poles) and F_s = N_s(z) D'_s(z^k) / D_s(z), a polynomial of degree 2k by exact division.
    std::vector<Real> fir(1, 1);
    Real mapped[ZeBiquadCascade::kMaxSections][2];
    for (int32_t s = 0; s < count; ++s)
    {
        const ZeBiquad& q = bank.sections[s];
        const Real c1 = q.c1, c2 = q.c2;
        Real before = 2, sum = c1;
        for (int32_t j = 2; j <= k; ++j)
        {
            const Real next = c1 * sum + c2 * before;
            before = sum;
            sum = next;
        }
        Real product = 1;
        for (int32_t j = 0; j < k; ++j)
            product *= -c2;
        mapped[s][0] = sum;      // the feedback of z^-k: p1^k + p2^k
        mapped[s][1] = -product; // and of z^-2k: -(p1 p2)^k
        std::vector<Real> quotient(2 * k - 1);
        for (int32_t j = 0; j < 2 * k - 1; ++j)
        {
            Real v = j == 0 ? 1 : j == k ? -mapped[s][0] : 0;
            if (j >= 1)
                v += c1 * quotient[j - 1];
            if (j >= 2)
                v += c2 * quotient[j - 2];
            quotient[j] = v;
        }
        const Real b[3] = {q.b0, q.b1, q.b2};
        std::vector<Real> next(fir.size() + 2 * k, 0);
        for (size_t a = 0; a < fir.size(); ++a)
            for (int32_t j = 0; j < 2 * k - 1; ++j)
                for (int32_t c = 0; c < 3; ++c)
                    next[a + j + c] += fir[a] * quotient[j] * b[c];
        fir.swap(next);
    }
    const int32_t length = static_cast<int32_t>(fir.size()); // 2 x count x k + 1
    const std::vector<double> h(fir.begin(), fir.end());
    r.firLength = length;
    // D'(z) = product of the sections' 1 - c1' z^-1 - c2' z^-2, as one recurrence at the host rate.
    std::vector<Real> denominator(1, 1);
    for (int32_t s = 0; s < count; ++s)
    {
        std::vector<Real> next(denominator.size() + 2, 0);
        for (size_t j = 0; j < denominator.size(); ++j)
        {
            next[j] += denominator[j];
            next[j + 1] -= denominator[j] * mapped[s][0];
            next[j + 2] -= denominator[j] * mapped[s][1];
        }
        denominator.swap(next);
    }
    std::vector<Real> feedback(denominator.size() - 1);
    for (size_t j = 1; j < denominator.size(); ++j)
        feedback[j - 1] = -denominator[j];
    r.order = (2 * count + 3) / 4 * 4;
    r.poles.assign(static_cast<size_t>(AllPoleTableSize(r.order)), 0.0);
    BuildAllPoleTable(feedback.data(), static_cast<int32_t>(feedback.size()), r.order, r.poles.data());
    // Zero-stuffing scales every input by the factor; the interpolation rows carry that gain.
    const ZeInterpolationShape shape = InterpolationRowsShape(length, k);
    r.upTypes = shape.types;
    r.upTaps = shape.taps;
    r.upRows.assign(static_cast<size_t>(shape.types) * shape.taps * 4, 0.0);
    BuildInterpolationRows(h.data(), length, k, k, r.upRows.data());
    r.downRows = DecimationRowCount(length, k);
    r.downTable.assign(static_cast<size_t>(r.downRows) * 4, 0.0);
    BuildDecimationRows(h.data(), length, k, r.downTable.data());

    r.sections = count;
    for (int32_t s = 0; s < count; ++s)
    {
        const ZeBiquad& q = bank.sections[s];
        const double from[5] = {q.b0, q.c1, q.b1, q.c2, q.b2};
        std::copy(from, from + 5, r.from + 5 * s);
    }
    r.factor = k;
}

bool ZeOversampler::UsesRecursiveForm() const noexcept
{
    const RecursiveForm& r = m_recursive;
    if (IsLinearPhase() || r.factor != factor || r.factor < 2 || r.sections != bank.count)
        return false;
    // The form stands for the bank it was derived from; a bank changed since runs as it is.
    for (int32_t s = 0; s < r.sections; ++s)
    {
        const ZeBiquad& q = bank.sections[s];
        const double* from = r.from + 5 * s;
        if (q.b0 != from[0] || q.c1 != from[1] || q.b1 != from[2] || q.c2 != from[3] || q.b2 != from[4])
            return false;
    }
    return true;
}

namespace
{
// Moves the last `history` values of the history-and-block array to its front for the next block.
void KeepHistory(double* work, size_t history, size_t block) noexcept
{
    const size_t keep = std::min(history, block);
    std::copy(work + keep, work + history, work);
    std::copy(work + history + block - keep, work + history + block, work + (history - keep));
}
} // namespace

void ZeOversampler::RecursiveUp(ZeOversamplerState& state, const float* source, float* destination, int32_t n)
{
    const RecursiveForm& r = m_recursive;
    ZeOversamplerState::Recursive& s = state.upRecursive;
    // The all-pole outputs feed the FIR: one history serves both.
    const size_t history = static_cast<size_t>(std::max(r.upTaps - 1, r.order));
    if (s.work.size() < history + n + 4)
        s.work.resize(history + n + 4, 0.0);
    double* w = s.work.data() + history;
    convertScaleFloatToDouble(w, source, n, 1.0);
    std::fill(w + n, w + n + 4, 0.0);
    filterAllPoleDouble(r.poles.data(), r.order, w, n);
    interpolateByRowsDouble(r.upRows.data(), r.upTypes, r.upTaps, factor, w, destination, n * factor);
    KeepHistory(s.work.data(), history, static_cast<size_t>(n));
}

void ZeOversampler::RecursiveDown(ZeOversamplerState& state, const float* source, float* destination, int32_t n,
                                  bool add)
{
    if (n <= 0)
        return;
    const RecursiveForm& r = m_recursive;
    ZeOversamplerState::Recursive& s = state.downRecursive;
    const int32_t k = factor;
    const size_t history = static_cast<size_t>(r.firLength - 1);
    const size_t inputs = static_cast<size_t>(n) * k;
    const size_t pad = 3 * static_cast<size_t>(k) + 4;
    const size_t order = static_cast<size_t>(r.order);
    if (s.work.size() < history + inputs + pad)
        s.work.resize(history + inputs + pad, 0.0);
    if (s.poles.size() < order + n)
        s.poles.resize(order + n, 0.0);
    double* x = s.work.data() + history;
    convertScaleFloatToDouble(x, source, static_cast<int32_t>(inputs), 1.0);
    std::fill(x + inputs, x + inputs + pad, 0.0);
    // The decimating FIR at the kept samples only, then the host-rate poles.
    double* y = s.poles.data() + order;
    decimateByRowsDouble(r.downTable.data(), r.downRows, k, x, y, n);
    filterAllPoleDouble(r.poles.data(), r.order, y, n);
    if (add)
        addDoubleToFloat(destination, y, n);
    else
        convertScaleDoubleToFloat(destination, y, n, 1.0f);
    KeepHistory(s.work.data(), history, inputs);
    KeepHistory(s.poles.data(), order, static_cast<size_t>(n));
}

void UpsampleZeroStuff(const float* source, int32_t n, float* destination, int32_t k) noexcept
{
    if (n <= 0 || k <= 0)
        return;
    std::memset(destination, 0, sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(k));
    if (source == nullptr)
        return;
    const float gain = static_cast<float>(k);
    for (int32_t i = 0; i < n; ++i)
        destination[static_cast<size_t>(i) * k] = gain * source[i];
}

void ZeLinearUpsampler::Process(const float* source, float* destination, int32_t n) noexcept
{
    if (n <= 0)
        return;
    if (factor <= 1)
    {
        std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    const float first = source[0];
    for (int32_t k = 0; k < factor - 1; ++k)
        destination[k] = last + static_cast<float>(k + 1) / static_cast<float>(factor) * (first - last);
    last = source[n - 1];
    ResampleLinear(destination + factor - 1, factor * (n - 1) + 1, source, n);
}

bool ZeIIRDecimator::Setup(double newRate, int32_t newFactor, int32_t order)
{
    rate = newRate;
    factor = newFactor;
    if (factor <= 1)
        return false;
    bank.SetupLowpass(20000.0, factor * rate, order);
    return true;
}

void ZeIIRDecimator::Process(ZeBiquadState& state, float* oversampled, float* destination, int32_t n) noexcept
{
    if (n <= 0)
        return;
    if (factor <= 1)
    {
        std::memmove(destination, oversampled, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    bank.Process(state, oversampled, oversampled, n * factor);
    decimateFloat(destination, oversampled + factor - 1, n, factor);
}

bool ZeIIRRateConverter::SetRate(double newRate, int32_t newFactor)
{
    if (std::abs(newRate - rate) < 1e-10 && newFactor == factor)
        return false;
    rate = newRate;
    factor = newFactor;
    if (factor <= 1)
        return false;
    downBank.SetupButterworth(ZeBiquad::LowPass, 20000.0, factor * rate, ZeBiquadCascade::kMaxSections);
    upBank.SetupButterworth(ZeBiquad::LowPass, 20000.0, factor * rate, ZeBiquadCascade::kMaxSections);
    // The up direction makes up for the energy the inserted zeros take away.
    ZeBiquad& s = upBank.sections[0];
    s.SetCoefficients(s.b0 * factor, s.c1, s.b1 * factor, s.c2, s.b2 * factor);
    return true;
}

int32_t ZeIIRRateConverter::Decimate(ZeIIRRateConverterState& state, const float* source, float* destination,
                                     int32_t n) noexcept
{
    if (factor <= 1)
    {
        if (n > 0 && source != destination)
            std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));
        return n;
    }
    if (n <= 0)
        return 0;
    downBank.Process(state.downBank, source, destination, n);
    const int32_t p = state.downPhase;
    const int32_t kept = std::max(0, (factor + n - p - 1) / factor);
    for (int32_t i = 0; i < kept; ++i)
        destination[i] = destination[p + i * factor];
    // The next block starts where this one's next kept sample would have been.
    state.downPhase = p + kept * factor - n;
    return kept;
}

void ZeIIRRateConverter::Upsample(ZeIIRRateConverterState& state, float* buffer, int32_t length, int32_t m) noexcept
{
    if (factor < 2 || length <= 0)
        return;
    const int32_t p = state.upPhase;
    for (int32_t i = m - 1; i >= 0; --i)
    {
        const float v = buffer[i];
        buffer[i] = 0.0f;
        buffer[p + i * factor] = v;
    }
    // Only the input positions may hold values: everything between and after them is zero.
    for (int32_t j = 0; j < length; ++j)
    {
        const int32_t offset = j - p;
        if (offset < 0 || offset % factor != 0 || offset / factor >= m)
            buffer[j] = 0.0f;
    }
    upBank.Process(state.upBank, buffer, buffer, length);
    state.upPhase = factor * m - length + p;
}
