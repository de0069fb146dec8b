// The stereo band weights and the level edges of the multiband crossovers.
#include "hosting/multiband/ZeStereoBandSplit.h"

#include <algorithm>
#include <cmath>

namespace
{
// Grows with zeros or cuts the tail and keeps the elements that stay; SetPositions relies on this,
// since the weights in use must survive the resizing to become the start of a ramp.
template <class T, int K> void ResizeTo(ZeSmallArray<T, K>& array, int32_t n)
{
    if (array.Count() > n)
        array.Truncate(n, false);
    else if (array.Count() < n)
        array.AddCopies(n - array.Count(), T(0));
}

// Empties the array first, so that unlike with ResizeTo no earlier value survives.
template <class T, int K> void SetValues(ZeAlignedArray<T, K>& array, int32_t n)
{
    array.Truncate(0, true);
    array.AddCopies(n, T(0));
}
} // namespace

// Three bands at positions 0.25 and 0.75 get the raw first weights 1, 0.75, 0.25 and second
// weights 0.25, 0.75, 1; both sums are 2, which leaves 0.5, 0.375, 0.125 and 0.125, 0.375, 0.5.
void ZeStereoBandSplit::SetPositions(int32_t n, const double* positions, bool midSide)
{
    // At least one band keeps the index n - 1 valid; with one band no position is read.
    n = std::max(n, 1);
    ResizeTo(m_ramp, n);
    ResizeTo(m_first, n);
    ResizeTo(m_second, n);
    ResizeTo(m_previousFirst, n);
    ResizeTo(m_previousSecond, n);
    // The old weights must be saved before the code below overwrites them.
    if (n == m_bandCount)
        for (int32_t b = 0; b < n; ++b)
        {
            m_ramp[b] = 1;
            m_previousFirst[b] = m_first[b];
            m_previousSecond[b] = m_second[b];
        }
    m_midSide = midSide;
    m_bandCount = n;
    // Starting at the end band's 1 keeps both sums at 1 or more for positions in 0..1, so the
    // divisions below cannot meet zero.
    double sumFirst = 1.0;
    double sumSecond = 1.0;
    m_first[0] = 1.0;
    m_second[n - 1] = 1.0;
    for (int32_t k = 0; k < n - 1; ++k)
    {
        m_first[k + 1] = 1.0 - positions[k];
        m_second[k] = positions[k];
        sumFirst += 1.0 - positions[k];
        sumSecond += positions[k];
    }
    double g1 = 1.0 / sumFirst;
    double g2 = 1.0 / sumSecond;
    // Process adds and subtracts the two products, so halves are needed: 0.5 (l + r) + 0.5 (l - r)
    // is l again.
    if (midSide)
    {
        g1 *= 0.5;
        g2 *= 0.5;
    }
    for (int32_t b = 0; b < n; ++b)
    {
        m_first[b] *= g1;
        m_second[b] *= g2;
    }
}

// A count of 0 never equals the next set-up's, which is at least 1, so no ramp starts there;
// clearing the flags also drops a ramp still waiting.
void ZeStereoBandSplit::Forget() noexcept
{
    m_bandCount = 0;
    for (int32_t b = 0; b < m_ramp.Count(); ++b)
        m_ramp[b] = 0;
}

void ZeStereoBandSplit::Process(int32_t band, const float* left, const float* right, float* leftOut, float* rightOut,
                                int32_t n) noexcept
{
    // Forget clears the count the next set-up compares with, not the weights in use.
    if (band < 0 || band >= m_first.Count() || n <= 0)
        return;
    float a = static_cast<float>(m_first[band]);
    float b = static_cast<float>(m_second[band]);
    float stepA = 0.0f;
    float stepB = 0.0f;
    // The ramp lasts one block and starts at the old weight: from 0.2 to 0.6 over 4 frames it
    // plays 0.2, 0.3, 0.4, 0.5, and the next block begins at 0.6.
    if (m_ramp[band] != 0)
    {
        m_ramp[band] = 0;
        stepA = static_cast<float>((m_first[band] - m_previousFirst[band]) / n);
        stepB = static_cast<float>((m_second[band] - m_previousSecond[band]) / n);
        a = static_cast<float>(m_previousFirst[band]);
        b = static_cast<float>(m_previousSecond[band]);
    }
    for (int32_t k = 0; k < n; ++k)
    {
        // Both inputs are read before either output is written, so the outputs may be the input
        // buffers.
        const float l = left[k];
        const float r = right[k];
        if (m_midSide)
        {
            const float mid = a * (l + r);
            const float side = b * (l - r);
            leftOut[k] = mid + side;
            rightOut[k] = mid - side;
        }
        else
        {
            leftOut[k] = l * a;
            rightOut[k] = r * b;
        }
        a += stepA;
        b += stepB;
    }
}

void ZeLevelSplitter::Setup(int32_t count, const double* thresholds, double newSlope)
{
    bandCount = std::max(count, 0);
    slope = std::fabs(newSlope);
    const int32_t edges = std::max(bandCount - 1, 0);
    SetValues(upperEdges, edges);
    SetValues(lowerEdges, edges);
    // With slope 2 the half width is 3 dB: a threshold of -20 gets the edges -17 and -23, and at
    // -20 both neighbours have 2 x -3 = -6 dB. A slope of 0 makes every gain 0 dB.
    const double half = slope > 0.0 ? 6.0 / slope : 0.0;
    for (int32_t l = 0; l < edges; ++l)
    {
        upperEdges[l] = thresholds[l] + half;
        lowerEdges[l] = thresholds[l] - half;
    }
}

double ZeLevelSplitter::GetBandGain(int32_t band, double x) const noexcept
{
    double d = 0.0;
    for (int32_t l = 0; l < bandCount - 1; ++l)
        d += l < band ? std::min(slope * (x - upperEdges[l]), 0.0) : std::min(slope * (lowerEdges[l] - x), 0.0);
    return d;
}
