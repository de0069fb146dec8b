/*
 * Rebuilds a region of each channel from a plan that lists, per output hop, which stretch of the
 * source goes there. The three render functions share one frame, RenderRegion, and differ in the
 * callback that adds windowed stretches to a zeroed work block: at their nominal places, with runs
 * of equal indices extended, or shifted by the aligner to places that join well. The frame then
 * scales the block, blends the edges if asked and copies the source outside the region. It empties
 * the plan's indices even when the callback fails, so a plan serves for one render.
 */
#include "dsp/envelopes/ZeSegmentRendering.h"

#include "core/numeric/ZeBits.h"
#include "dsp/ZeBlockVectors.h"
#include "dsp/envelopes/ZeSegmentExtender.h"
#include "dsp/filters/ZeCorrelator.h"
#include "dsp/spectral/ZeSignalWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using ze::detail::AddProductFloats;
using ze::detail::DotFloats;
using ze::detail::ScaleFloats;

void ConsumePlan(ZeSegmentPlan& plan) noexcept
{
    plan.indices.clear();
    plan.indices.shrink_to_fit();
}

/// One channel's region as the operations read it: the source from the region start, with zeros
/// wherever a stretch reads outside the channel, so that no index can read out of bounds.
class PaddedRegion
{
public:
    // Index 0 is the region start, and indices from -front to extent - 1 may be read. Real samples
    // are used wherever the channel has them, also outside the region: with front 1280 and
    // regionStart 300, the 300 samples before the start are real and the 980 before those are
    // zero.
    PaddedRegion(const float* channel, int32_t length, int32_t regionStart, int32_t front, int32_t extent)
        : m_front(front)
        , m_data(static_cast<size_t>(front + extent), 0.0f)
    {
        const int32_t from = std::max(-front, -regionStart);
        const int32_t to = std::min(extent, length - regionStart);
        if (to > from)
            std::memcpy(m_data.data() + front + from, channel + regionStart + from,
                        sizeof(float) * static_cast<size_t>(to - from));
    }
    const float* Start() const noexcept { return m_data.data() + m_front; }

private:
    int32_t m_front;
    std::vector<float> m_data;
};

// CrossFade makes RenderRegion blend the source in at both ends; PartialWindows leaves the ends to
// the callback.
enum class Edges
{
    CrossFade,
    PartialWindows,
};

/// The frame shared by the three operations: format checks, the window, per channel the region
/// built by buildRegion into a zeroed work block, the scaling, the edges and the source outside.
template <class BuildRegion>
bool RenderRegion(float* const* target, const ZeSegmentSource& source, int32_t N, int32_t H, ZeSegmentPlan& plan,
                  Edges edges, BuildRegion buildRegion)
{
    const int32_t length = std::max(source.length, 0);
    if (N < 1 || H < 1)
    {
        // Without a usable window or hop the whole channel becomes silent, not just the region.
        for (int32_t c = 0; c < source.channelCount; ++c)
            std::fill(target[c], target[c] + length, 0.0f);
        ConsumePlan(plan);
        return false;
    }
    std::vector<float> window(static_cast<size_t>(N));
    FillHannWindow(window.data(), N);
    // The end is clamped from start upwards, so R is never negative and a reversed region becomes
    // empty.
    const int32_t start = std::clamp(plan.regionStart, 0, length);
    const int32_t end = std::clamp(plan.regionEnd, start, length);
    const int32_t R = end - start;
    const std::vector<int32_t>& indices = plan.indices;
    const int32_t count = static_cast<int32_t>(indices.size());
    int32_t lowest = 0, highest = 0;
    for (int32_t index : indices)
    {
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    // Both extremes begin at 0, so front is at least N, which leaves spare room for shifted
    // stretches. Indices -1 to 4 with H 256 and N 1024 give front 256 + 1024 = 1280 and an extent
    // of at least 6 * 256 + 2048 = 3584.
    const int32_t front = -lowest * H + N;
    const int32_t extent = std::max(R, (highest + 2) * H + 2 * N);
    const int32_t workLength = std::max(R, count * H + N);
    std::vector<float> work(static_cast<size_t>(workLength));
    bool ok = true;
    for (int32_t c = 0; c < source.channelCount && ok; ++c)
    {
        const PaddedRegion region(source.channels[c], length, start, front, extent);
        const float* src = region.Start();
        float* out = target[c];
        std::fill(work.begin(), work.end(), 0.0f);
        std::fill(out + start, out + end, 0.0f);
        // When the callback fails, this channel's region stays zero, and neither the rest of the
        // channel nor the later channels are written.
        if (!buildRegion(src, R, work.data(), window.data()))
        {
            ok = false;
            break;
        }
        // Hann windows of length N placed H apart add up to about N / (2H): for 1024 and 256 that
        // is 2, and the factor is 0.5. It comes before the cross-fade, so the source blended in
        // there is not scaled.
        ScaleFloats(work.data(), static_cast<float>(2.0 * H / N), R);
        if (edges == Edges::CrossFade)
        {
            // The falling half of the window fades the source out at the start; the rising half
            // fades it in at the end. A region shorter than half a window takes the last part of
            // the rise: for N 1024 and R 300, window[212] to window[511].
            const int32_t h = N / 2;
            AddProductFloats(work.data(), src, window.data() + h, std::min(N - h, R));
            const int32_t tail = std::min(h, R);
            AddProductFloats(work.data() + R - tail, src + R - tail, window.data() + h - tail, tail);
        }
        std::copy(work.begin(), work.begin() + R, out + start);
        std::copy(source.channels[c], source.channels[c] + start, out);
        std::copy(source.channels[c] + end, source.channels[c] + length, out + end);
    }
    ConsumePlan(plan);
    return ok;
}
} // namespace

void ZeSegmentAligner::Setup(int32_t windowLength, int32_t hop, int32_t maxShift)
{
    m_windowLength = std::max(windowLength, 1);
    m_step = std::max(1, std::min(m_windowLength, hop));
    m_radius = m_step / 2;
    // -1 sets no limit beyond half a step. Other negative values end up as 0, which leaves each
    // stretch only its nominal place.
    if (maxShift != -1)
        m_radius = std::min(m_radius, maxShift);
    m_radius = std::max(m_radius, 0);
    m_overlap = m_windowLength - m_step;
    // The span that covers the overlaps of all candidate tails, m_overlap + 2 * m_radius. Window
    // 1024, hop 256 and maxShift 100 give 768 + 200 = 968, rounded up to 1024.
    m_fftSize = m_windowLength + 2 * m_radius - m_step;
    if (m_fftSize > 2)
        m_fftSize = static_cast<int32_t>(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(m_fftSize)));
    m_workA.assign(static_cast<size_t>(std::max(m_fftSize, 2)), 0.0f);
    m_workB.assign(static_cast<size_t>(std::max(m_fftSize, 2)), 0.0f);
    m_fft.SetSize(m_fftSize);
}

// Finds the best chain of places by dynamic programming. Each stretch has 2r + 1 candidate starts
// around its nominal one; each candidate keeps the best total of a chain that reaches it and the
// predecessor that gave it, and the chain is read off backwards. A head that resembles the tail
// before it scores high. An empty list gives false, and fewer than four stretches stay at their
// nominal places.
bool ZeSegmentAligner::Align(const float* x, const std::vector<int32_t>& I, std::vector<int32_t>& positions)
{
    positions.clear();
    const int32_t n = static_cast<int32_t>(I.size());
    if (n < 1)
        return false;
    // Nominal places, kept wherever the search leaves a stretch without a predecessor.
    positions.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        positions[i] = I[i] * m_step;
    if (n < 4)
        return true;
    const int32_t r = m_radius;
    const int32_t K = 2 * r + 1;
    const int32_t N = m_windowLength;
    // A penalty rather than a ban, so a best predecessor can be picked even when none of them
    // fits.
    const float invalid = static_cast<float>(-N);
    m_scores.assign(static_cast<size_t>(n) * K, 0.0f);
    m_back.assign(static_cast<size_t>(n) * K, -1);
    const int32_t L = I[n - 1] * m_step + N;
    const int32_t F = m_fftSize;
    std::vector<float> values(static_cast<size_t>(K));
    for (int32_t i = 1; i < n; ++i)
    {
        float* scores = m_scores.data() + static_cast<size_t>(i) * K;
        int32_t* back = m_back.data() + static_cast<size_t>(i) * K;
        const float* previous = m_scores.data() + static_cast<size_t>(i - 1) * K;
        // The tails of the previous stretch's candidates, clipped to what may be read.
        const int32_t a = (I[i - 1] + 1) * m_step - r;
        const int32_t b = I[i - 1] * m_step + r + N;
        const int32_t spanFrom = std::clamp(a, 0, L);
        const int32_t spanTo = std::clamp(b, spanFrom, L);
        const int32_t span = spanTo - spanFrom;
        for (int32_t j = 0; j < K; ++j)
        {
            const int32_t s = I[i] * m_step - r + j;
            // The last stretch may take only its nominal place, j == r, so shifts do not move the
            // end of the chain.
            if (s < 0 || L < s + N || (i == n - 1 && j != r))
            {
                scores[j] = invalid;
                back[j] = -1;
                continue;
            }
            const float* head = x + s;
            const float e = std::max(DotFloats(head, head, m_overlap), 1e-6f);
            // The second stretch is measured against the first at its nominal place, hence the
            // back pointer r. Row 0 of m_back stays -1, which ends the walk back.
            if (i == 1)
            {
                scores[j] = DotFloats(x + (I[0] + 1) * m_step, head, m_overlap) / e;
                back[j] = r;
                continue;
            }
            // correlation[d] = sum over t of head[t] x span[t + d], through one FFT of each.
            const bool correlate = m_overlap > 0 && span >= m_overlap && F >= span;
            // A transform as long as the span is enough: only shifts that keep the whole head
            // inside the span are read, and those do not wrap round. A is refilled for each head
            // because the correlation overwrites it.
            if (correlate)
            {
                float* A = m_workA.data();
                float* B = m_workB.data();
                std::fill(A, A + F, 0.0f);
                std::fill(B, B + F, 0.0f);
                std::copy(x + spanFrom, x + spanTo, A);
                std::copy(head, head + m_overlap, B);
                m_fft.ForwardInPlace(A);
                m_fft.ForwardInPlace(B);
                CorrelateSpectra(m_fft, B, A, F);
            }
            for (int32_t p = 0; p < K; ++p)
            {
                const int32_t tail = a + p;
                if (tail < spanFrom || tail + m_overlap > spanTo)
                    values[p] = previous[p] + invalid;
                else
                    values[p] = previous[p] + (correlate ? m_workA[tail - spanFrom] / e : 0.0f);
            }
            const int32_t best = static_cast<int32_t>(std::max_element(values.begin(), values.end()) - values.begin());
            scores[j] = values[best];
            back[j] = best;
        }
    }
    int32_t j = r;
    for (int32_t i = n - 1; i >= 0 && j >= 0; --i)
    {
        positions[i] = I[i] * m_step - r + j;
        j = m_back[static_cast<size_t>(i) * K + j];
    }
    return true;
}

bool AlignSegments(const float* region, int32_t windowLength, int32_t hop, int32_t maxShift,
                   const std::vector<int32_t>& indices, std::vector<int32_t>& positions)
{
    ZeSegmentAligner aligner;
    aligner.Setup(windowLength, hop, maxShift);
    return aligner.Align(region, indices, positions);
}

bool RenderSegmentsOverlapAdd(float* const* target, const ZeSegmentSource& source, int32_t N, int32_t H,
                              ZeSegmentPlan& plan)
{
    const std::vector<int32_t> indices = plan.indices;
    return RenderRegion(target, source, N, H, plan, Edges::CrossFade,
                        [&](const float* src, int32_t, float* out, const float* window)
                        {
                            for (size_t j = 0; j < indices.size(); ++j)
                                AddProductFloats(out + j * H, src + H * indices[j], window, N);
                            return true;
                        });
}

bool RenderSegmentsWithExtension(float* const* target, const ZeSegmentSource& source, ZeSegmentPlan& plan)
{
    const int32_t N = plan.windowLength;
    const int32_t H = plan.hop;
    const std::vector<int32_t> indices = plan.indices;
    const int32_t count = static_cast<int32_t>(indices.size());
    return RenderRegion(target, source, N, H, plan, Edges::PartialWindows,
                        [&](const float* src, int32_t R, float* out, const float* window)
                        {
                            // A new extender for each channel restarts the random state, so the
                            // channels start from the same sequence.
                            ZeSegmentExtender extender;
                            extender.Setup(src, R, N, H);
                            int32_t p = 0;
                            for (int32_t j = 0; j < count;)
                            {
                                int32_t k = 1;
                                // Indices 3, 4, 4, 4, 5 split into runs of 1, 3 and 1; only the
                                // run of 3 needs new material.
                                while (j + k < count && indices[j + k] == indices[j])
                                    ++k;
                                const int32_t index = indices[j];
                                const int32_t offset = H * index;
                                // Nothing is added, yet p still moves on by these hops, so what
                                // follows keeps its place.
                                if (index == -1)
                                {
                                }
                                else if (k == 1)
                                    AddProductFloats(out + p, src + offset, window, N);
                                else if (offset >= 0 && offset + N <= R)
                                    extender.ExtendRun(offset, k, out + p);
                                else
                                    // A stretch the predictor cannot read whole: repeated as it is.
                                    for (int32_t m = 0; m < k; ++m)
                                        AddProductFloats(out + p + m * H, src + offset, window, N);
                                p += H * k;
                                j += k;
                            }
                            // Partial windows of the source complete both ends.
                            for (int32_t m = H; m < N; m += H)
                                AddProductFloats(out, src, window + N - m, m);
                            const int32_t q = (count - 1) * H;
                            for (int32_t m = H; m < R - q; m += H)
                                if (q + m >= 0)
                                    AddProductFloats(out + q + m, src + q + m, window, R - q - m);
                            return true;
                        });
}

bool RenderSegmentsAligned(float* const* target, const ZeSegmentSource& source, int32_t N, int32_t H, int32_t maxShift,
                           ZeSegmentPlan& plan)
{
    const std::vector<int32_t> indices = plan.indices;
    return RenderRegion(target, source, N, H, plan, Edges::CrossFade,
                        [&](const float* src, int32_t, float* out, const float* window)
                        {
                            std::vector<int32_t> positions;
                            // Runs per channel, so channels can get different shifts. It fails
                            // only for an empty plan, which then fails the render.
                            if (!AlignSegments(src, N, H, maxShift, indices, positions))
                                return false;
                            // Only the place read from moves; each stretch is still written at j *
                            // H, which keeps the timing.
                            for (size_t j = 0; j < positions.size(); ++j)
                                AddProductFloats(out + j * H, src + positions[j], window, N);
                            return true;
                        });
}
