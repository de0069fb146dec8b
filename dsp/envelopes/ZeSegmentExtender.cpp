/*
 * Stretches a short piece of audio over several hops: a fitted predictor reduces it to a residual,
 * and residual taken from matching places or from a random walk is run back through the predictor,
 * brought to the source's level and added under a window. Setup sizes the buffers and restarts the
 * random state; ExtendRun adds nothing until a source is set. The random state carries over from
 * run to run, so the order of runs affects the result. The two block tests do not depend on Setup.
 */
#include "dsp/envelopes/ZeSegmentExtender.h"

#include "core/numeric/ZeBits.h"
#include "dsp/ZeBlockVectors.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ZeSegmentExtender::Setup(const float* source, int32_t regionLength, int32_t windowLength, int32_t hop,
                              int32_t order)
{
    m_source = source;
    m_regionLength = regionLength;
    m_windowLength = std::max(windowLength, 1);
    m_hop = std::max(hop, 1);
    m_halfHop = m_hop / 2;
    m_scratchA.clear();
    m_scratchB.clear();
    m_lattice.Init(order);
    // Room for the longest span ExtendRun filters: the stretch, half a hop on both sides and order
    // samples of lead-in. Order 24, window 1024 and hop 256 give 24 + 1024 + 256 = 1304.
    m_work.assign(static_cast<size_t>(order + m_windowLength + 2 * m_halfHop), 0.0f);
    m_windowed.assign(static_cast<size_t>(m_windowLength), 0.0f);
    m_synthesis.assign(static_cast<size_t>(m_windowLength), 0.0f);
    m_window.resize(static_cast<size_t>(m_windowLength));
    FillHannWindow(m_window.data(), m_windowLength);
    m_random = 1234567890;
}

uint32_t ZeSegmentExtender::NextRandom() noexcept
{
    // A linear congruential step modulo 2^48. The 64-bit product may wrap, but that leaves the low
    // 48 bits right, and the mask keeps only those. The upper 32 bits of the state are returned,
    // as the low bits of such a generator repeat soonest.
    m_random = (m_random * 25214903917ull + 11) & ((1ull << 48) - 1);
    return static_cast<uint32_t>(m_random >> 16);
}

// Measures the block as it will be under the window, because the target was measured that way, but
// scales the bare block; AddWindowed applies the window later. Near silence on either side leaves
// the block as it is and avoids dividing by almost zero.
void ZeSegmentExtender::MatchEnergy(float* block, double targetNorm) noexcept
{
    double energy = 0.0;
    for (int32_t i = 0; i < m_windowLength; ++i)
    {
        const double v = static_cast<double>(block[i]) * m_window[i];
        energy += v * v;
    }
    const double norm = std::sqrt(energy);
    if (targetNorm < 1e-6 || norm < 1e-6)
        return;
    ze::detail::ScaleFloats(block, static_cast<float>(targetNorm / norm), m_windowLength);
}

void ZeSegmentExtender::AddWindowed(const float* block, float* out) const noexcept
{
    ze::detail::AddProductFloats(out, block, m_window.data(), m_windowLength);
}

void ZeSegmentExtender::ExtendRun(int32_t offset, int32_t k, float* out)
{
    if (k < 1 || !m_source)
        return;
    const int32_t N = m_windowLength;
    const int32_t H = m_hop;
    const int32_t P = m_lattice.GetOrder();
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    std::fill(m_windowed.begin(), m_windowed.end(), 0.0f);

    // The predictor of the stretch, fitted on two copies of it.
    const float* stretch = m_source + offset;
    m_scratchA.assign(stretch, stretch + N);
    m_scratchB.assign(stretch, stretch + N);
    // At least three entries, because the resonance test below reads c[0] to c[2] even for a
    // smaller order.
    std::vector<float> c(static_cast<size_t>(std::max(P, 3)), 0.0f);
    m_lattice.Analyze(c.data(), P, m_scratchA.data(), m_scratchB.data(), N);

    ze::detail::MultiplyFloats(m_windowed.data(), stretch, m_window.data(), N);
    const double target = std::sqrt(std::max(0.0f, ze::detail::DotFloats(m_windowed.data(), m_windowed.data(), N)));

    // The excitation: the residual of the stretch and half a hop around it.
    const int32_t start = std::max(0, offset - P - m_halfHop);
    const int32_t end = std::min(offset + N + m_halfHop, m_regionLength);
    const int32_t m = std::min(end - start, static_cast<int32_t>(m_work.size()));
    if (m <= P)
        return;
    std::copy(m_source + start, m_source + start + m, m_work.begin());
    m_lattice.InverseFilter(m_work.data(), m);
    const float* residual = m_work.data() + P;
    const int32_t n = m - P;
    // The stretch's place within residual, which begins P samples into the span. Offset 1000, P 24
    // and half hop 128 give start 848 and v 152, then 128; 848 + 24 + 128 is 1000 again.
    int32_t v = offset - start;
    if (v > P)
        v -= P;

    m_lastResonant = std::abs(c[0]) > 0.95f || std::abs(c[0]) + std::abs(c[1]) + std::abs(c[2]) > 2.0f;
    if (m_lastResonant)
    {
        // Waveform matching: each next stretch starts where the residual best continues the tail
        // of the one before.
        const int32_t B = N - H;
        AddWindowed(stretch, out);
        int32_t tail = v + H;
        for (int32_t j = 1; j < k; ++j)
        {
            int32_t best = -1;
            int32_t count = 0;
            // The last H samples stay out of the search: a match of B samples within n - H starts
            // at n - N or earlier, so a whole stretch can be copied from there.
            if (B > 0 && tail >= 0 && tail + B <= n && n - H >= B)
            {
                const float* r = m_correlator.CorrelateValid(residual, n - H, residual + tail, B, &count);
                if (count > 0)
                    best = static_cast<int32_t>(std::max_element(r, r + count) - r);
            }
            else if (B <= 0 && n - H - B >= 0)
                best = 0; // no overlap to match: every lag scores the same, the first wins
            // No lag that holds a whole stretch: the run ends here.
            if (best < 0 || best + N > n)
                break;
            // Filtered in a copy, as later searches need the residual unchanged.
            std::copy(residual + best, residual + best + N, m_synthesis.begin());
            m_lattice.Synthesize(m_synthesis.data(), N);
            MatchEnergy(m_synthesis.data(), target);
            AddWindowed(m_synthesis.data(), out + j * H);
            tail = best + H;
        }
        return;
    }

    // Random walk through the residual, forward or backward in pieces of random length.
    const int32_t total = (k - 1) * H + N;
    std::vector<float> excitation(static_cast<size_t>(total), 0.0f);
    // A residual of one sample leaves no room to walk: the excitation stays silent.
    if (n >= 2)
    {
        int32_t q = std::clamp(v, 0, n - 1);
        int32_t done = 0;
        while (done < total)
        {
            uint32_t s = NextRandom();
            if (s == 4294967295u)
                s = 0;
            const double g = std::max(s / 4294967297.0, 1e-6);
            // Piece lengths are exponentially distributed with a mean near 128: g = 0.5 gives 88.
            // The floor of 1e-6 caps a piece at 1768 samples, and g below 1 keeps the length from
            // going negative.
            int32_t length = static_cast<int32_t>(std::floor(-128.0 * std::log(g)));
            // At either end the direction is forced, so with n >= 2 there is room to move and the
            // walk cannot get stuck. No direction is drawn then; an extra draw would change the
            // output after it.
            bool backward = q == n - 1;
            if (q != 0 && q != n - 1)
                backward = (NextRandom() & 1u) != 0;
            length = std::min(length, backward ? q : n - q - 1);
            length = std::min(length, total - done);
            if (backward)
            {
                for (int32_t i = 0; i < length; ++i)
                    excitation[done + i] = residual[q - i];
                q -= length;
            }
            else
            {
                std::copy(residual + q, residual + q + length, excitation.begin() + done);
                q += length;
            }
            done += length;
        }
    }
    m_lattice.Synthesize(excitation.data(), total);
    for (int32_t j = 0; j < k; ++j)
    {
        // With H below N the pieces overlap in this buffer, so scaling one also changes the start
        // of the next. Each is therefore measured, scaled and added before the next is touched.
        float* piece = excitation.data() + j * H;
        MatchEnergy(piece, target);
        AddWindowed(piece, out + j * H);
    }
}

bool ZeSegmentExtender::HasPeakySpectrum(const float* x, int32_t n)
{
    if (n < 2)
        return false;
    int32_t L = n;
    if (L >= 3)
        L = static_cast<int32_t>(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(L)));
    std::vector<float> buffer(static_cast<size_t>(L + L / 2), 0.0f);
    std::copy(x, x + n, buffer.begin());
    const double norm = std::sqrt(std::max(0.0f, ze::detail::DotFloats(x, x, n)));
    if (norm <= 1e-6)
        return false;
    ze::detail::ScaleFloats(buffer.data(), static_cast<float>(1.0 / norm), n);
    m_fft.SetSize(L);
    m_fft.ForwardInPlace(buffer.data());
    ze::detail::ScaleFloats(buffer.data(),
                            1.0f / static_cast<float>(static_cast<int32_t>(std::sqrt(static_cast<double>(n)))), n);
    // Float magnitudes of the packed spectrum: the two real end terms by absolute value, the complex
    // bins through the magnitude kernel; then their float mean taken off in place.
    const int32_t bins = L / 2 + 1;
    std::vector<float> magnitude(static_cast<size_t>(bins));
    magnitude[0] = std::abs(buffer[0]);
    magnitude[static_cast<size_t>(bins - 1)] = std::abs(buffer[1]);
    magnitudesOfPairsFloat(magnitude.data() + 1, buffer.data() + 2, L / 2 - 1);
    const float mean = static_cast<float>(sumFloat(magnitude.data(), bins)) / static_cast<float>(bins);
    addRampInPlaceFloat(magnitude.data(), bins, -mean, 0.0f);
    double variance = 0.0;
    for (float value : magnitude)
        variance += static_cast<double>(value) * value;
    // The mean is already gone, so this is 2.5 standard deviations, and bins far below the mean
    // count too. For n = 1000 there are 513 bins, and 0.022 * 513 = 11.286 asks for 12 outstanding
    // ones.
    const double threshold = 2.5 * std::sqrt(variance / (L / 2));
    int32_t outstanding = 0;
    for (float value : magnitude)
        if (std::abs(value) > threshold)
            ++outstanding;
    return outstanding > 0.022 * bins;
}

bool ZeSegmentExtender::HasClearPeriod(const float* x, int32_t n)
{
    if (n < 8)
        return false;
    const int32_t quarter = n / 4;
    int32_t count = 0;
    // Starting a quarter in keeps out the shortest lags, where a block resembles itself whatever
    // its period.
    const float* r = m_correlator.CorrelateValid(x + quarter, n - quarter, x, n / 2, &count);
    if (count < 1)
        return false;
    const int32_t peak = static_cast<int32_t>(std::max_element(r, r + count) - r);
    // With 257 lags d is 42 and the window, away from the edges, 84 wide: 0.06 * 84 = 5.04, so
    // five values above half the peak pass and six do not.
    const int32_t d = count / 6;
    if (d == 0)
        return false;
    const float half = 0.5f * r[peak];
    const int32_t from = std::max(0, peak - d);
    const int32_t to = std::min(peak + d, count);
    int32_t above = 0;
    for (int32_t i = from; i < to; ++i)
        if (std::abs(r[i]) > half)
            ++above;
    return above < 0.06 * (to - from);
}
