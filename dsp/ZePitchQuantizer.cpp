/*
 * Each Process call picks an enabled note and subtracts a growing share of the smoothed deviation
 * from the input pitch. Progress and deviation carry over between calls and restart when the note
 * changes, so one instance must follow one stream in order.
 */
#include "dsp/ZePitchQuantizer.h"

#include <algorithm>
#include <cmath>

namespace
{
const bool kScales[4][12] = {
    {true, true, true, true, true, true, true, true, true, true, true, true},
    {true, false, true, false, true, true, false, true, false, true, false, true},
    {true, false, true, true, false, true, false, true, true, false, true, false},
    {true, false, true, false, true, false, false, true, false, true, false, false},
};

double Pow4(double v) noexcept
{
    const double s = v * v;
    return s * s;
}
} // namespace

void BuildScaleMask(bool mask[12], int32_t scale, int32_t root) noexcept
{
    const bool* row = kScales[std::clamp(scale, 0, 3)];
    // The double modulo also brings a negative root into 0..11, so -1 becomes 11.
    const int32_t r = ((root % 12) + 12) % 12;
    for (int32_t k = 0; k < 12; ++k)
        mask[k] = row[(12 - r + k) % 12];
}

void ZePitchQuantizer::UpdateCoefficients() noexcept
{
    // With time scale 1600 and speed 0.5, the step is 1 / (1 + 1600 × 0.0625) = 1/101 per unit of
    // n.
    m_progressStep = 1.0 / (1.0 + m_timeScale * Pow4(1.0 - m_speed));
    m_smoothingTime = m_timeScale * Pow4(1.0 - m_smoothness);
}

int32_t ZePitchQuantizer::SearchOutward(double x, int32_t r) const noexcept
{
    // For x = 61.2 the order is 62, 60, 63, 59; an exact x starts below. r - 6s is omitted because
    // it shares the pitch class of r + 6s.
    const int32_t s = x > r ? 1 : -1;
    // r + s, r - s, r + 2s, r - 2s, ... r + 6s: eleven tries.
    for (int32_t i = 0; i < 11; ++i)
    {
        const int32_t step = i / 2 + 1;
        const int32_t c = (i % 2 == 0) ? r + step * s : r - step * s;
        // Candidates stay within 6 of r >= 0, so c + 12 is never negative.
        if (m_noteMask[(c + 12) % 12])
            return c;
    }
    return -1;
}

int32_t ZePitchQuantizer::NearestNote(double x) const noexcept
{
    const double rounded = std::nearbyint(x);
    // The negated test also rejects NaN; the upper bound keeps the cast and the later c + 12
    // within int32_t.
    if (!(rounded >= 0.0) || rounded > 2147483000.0)
        return -1;
    const int32_t r = static_cast<int32_t>(rounded);
    if (m_noteMask[r % 12])
        return r;
    return SearchOutward(x, r);
}

void ZePitchQuantizer::Process(double x, int32_t n) noexcept
{
    m_input = x;
    const int32_t b = NearestNote(x);
    if (b < 0)
    {
        // Forgetting the note makes the next valid one start a new glide.
        m_currentNote = -1;
        m_output = x;
        return;
    }
    double d = 0.0;
    double c = 0.0;
    if (b == m_currentNote)
    {
        d = m_progress;
        c = m_deviation;
    }
    else
        m_progress = 0.0;
    m_currentNote = b;
    const double diff = x - b;
    const double ratio = m_smoothingTime / n;
    // A zero smoothing time would divide by zero; g = 0 uses the raw deviation instead.
    const double g = std::fabs(ratio) >= 1e-10 ? std::exp(-1.0 / ratio) : 0.0;
    const double l = g * c + (1.0 - g) * diff;
    m_output = x - d * l;
    m_deviation = l;
    // Progress advances after the output, so the first call on a new note returns x unchanged.
    m_progress = std::min(d + n * m_progressStep, 1.0);
}
