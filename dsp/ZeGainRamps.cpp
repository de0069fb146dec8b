// Gain ramps, fades, constant offsets and the harmonic shaper.
#include "dsp/ZeGainRamps.h"

#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

/// dst[i] = src[i] · gain, one single-precision product (in place when dst = src).
void MultiplyConstant(float* dst, const float* src, int32_t count, float gain) noexcept
{
    scaleConvertFloatToFloat(dst, src, count, gain);
}

} // namespace

double ApplyGainRamp(float* dst, const float* src, int32_t count, double startGain, double gainStep) noexcept
{
    if (count <= 0)
        return startGain;
    // Steps below 1e-10 count as no ramp: startGain comes back unchanged, so a caller that carries
    // the gain from block to block sees no drift.
    if (std::abs(gainStep) >= 1e-10)
        return applyGainRampFloat(dst, src, count, startGain, gainStep);
    // Near unity gain the product is skipped, and an in-place call then has nothing left to do.
    if (std::abs(startGain - 1) >= 1e-10)
        MultiplyConstant(dst, src, count, static_cast<float>(startGain));
    else if (dst != src)
        std::memmove(dst, src, static_cast<size_t>(count) * sizeof(float));
    return startGain;
}

void ApplyLinearRamp(float* buffer, int32_t count, double firstGain, double lastGain) noexcept
{
    if (count <= 0)
        return;
    // With one sample the divisor of the step would be zero, so the sample takes lastGain
    // directly.
    if (count == 1)
    {
        buffer[0] = static_cast<float>(buffer[0] * static_cast<float>(lastGain));
        return;
    }
    // Five samples from 0 to 1 have four steps of 0.25, giving 0, 0.25, 0.5, 0.75 and 1.
    ApplyGainRamp(buffer, buffer, count, firstGain, (lastGain - firstGain) / (count - 1));
}

void ApplyFade(float* buffer, int32_t count, int32_t start, float startGain, int32_t end, float endGain,
               float amount) noexcept
{
    // An empty or reversed range leaves the block untouched; endGain is not applied either.
    if (count <= 0 || end <= start || std::abs(amount) < 1e-10f)
        return;
    if (amount != 1.0f)
    {
        // With amount 0.5, a gain of 0 becomes 0.5 and a gain of 1 stays 1.
        startGain = (1 - amount) + amount * startGain;
        endGain = (1 - amount) + amount * endGain;
    }
    // The ramp lies wholly before this block. An end of exactly 0 goes on to the code below, where
    // sample 0 is the last one of the ramp.
    if (end < 0)
    {
        if (std::abs(endGain - 1) >= 1e-10f)
            MultiplyConstant(buffer, buffer, count, endGain);
        return;
    }
    if (start >= count)
    {
        if (std::abs(startGain - 1) >= 1e-10f)
            MultiplyConstant(buffer, buffer, count, startGain);
        return;
    }
    const int32_t last = count - 1;
    // The difference is taken in 64 bits because two ends far outside the block could overflow 32.
    const float r = 1.0f / static_cast<float>(std::max(static_cast<int64_t>(end) - start, int64_t{1}));
    const int32_t m = std::clamp(start, 0, last);
    const int32_t e = end > last ? std::max(last, 0) : end;
    // Ramp samples before the block still count for its gains. With start -2, end 6, four samples
    // and gains 0 to 1, r is 1/8, skipped 2, m 0 and e 3, so the gains run from 0.25 to 0.625; a
    // following block called with start -6 and end 2 goes on at 0.75.
    const int64_t skipped = std::max(-static_cast<int64_t>(start), int64_t{0});
    const float firstGain = startGain + (endGain - startGain) * (static_cast<float>(skipped) * r);
    const float lastGain = startGain + (endGain - startGain) * (static_cast<float>(skipped + e - m) * r);
    if (m > 0 && std::abs(startGain - 1) >= 1e-10f)
        MultiplyConstant(buffer, buffer, m, startGain);
    // Both m and e belong to the ramp, hence the + 1. The constant gain before it stops at m - 1
    // and the one after it starts at e + 1, so no sample is scaled twice.
    ApplyLinearRamp(buffer + m, e - m + 1, firstGain, lastGain);
    if (e < last && std::abs(endGain - 1) >= 1e-10f)
        MultiplyConstant(buffer + e + 1, buffer + e + 1, last - e, endGain);
}

void AddConstant(float* dst, const float* src, int32_t count, float value) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = src[i] + value;
}

void ApplyHarmonicShaper(const double coefficients[6], float* buffer, int32_t count) noexcept
{
    if (count <= 0)
        return;
    int32_t order = 0;
    // The order is the highest amount in use. coefficients[0] is not tested: it is the drive, and
    // without an amount above the threshold the block is cleared.
    for (int32_t k = 1; k <= 4; ++k)
        if (std::abs(coefficients[k]) > 1e-8)
            order = k;
    if (std::abs(coefficients[5]) > 1e-8)
        order = 5;
    if (order == 0)
    {
        std::memset(buffer, 0, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    // The coefficients work in single precision, as in the higher orders: the first-order gain is the
    // float product of the float drive and the float amount.
    const float c[6] = {static_cast<float>(coefficients[0]), static_cast<float>(coefficients[1]),
                        static_cast<float>(coefficients[2]), static_cast<float>(coefficients[3]),
                        static_cast<float>(coefficients[4]), static_cast<float>(coefficients[5])};
    if (order == 1)
    {
        // A first-order shaper is linear, so it needs neither the clamp nor the scratch blocks.
        MultiplyConstant(buffer, buffer, count, c[0] * c[1]);
        return;
    }
    // Samples are independent, so the scratch blocks stay on the stack whatever the count.
    constexpr int32_t kChunk = 512;
    alignas(32) float x[kChunk], acc[kChunk], previous[kChunk], current[kChunk], next[kChunk];
    for (int32_t done = 0; done < count; done += kChunk)
    {
        const int32_t n = std::min(kChunk, count - done);
        float* data = buffer + done;
        MultiplyConstant(x, data, n, c[0]);
        // This must come before the clamp: the first harmonic uses the unclamped signal, while the
        // polynomials need X within -1..1, beyond which they grow quickly.
        MultiplyConstant(acc, x, n, c[1]);
        clampFloat(x, x, n, -1.0f, 1.0f);
        // P = 2X·X; the second harmonic adds c2·P, which is T2 + 1.
        for (int32_t i = 0; i < n; ++i)
            next[i] = 2 * x[i] * x[i];
        addScaledFloat(acc, next, n, c[2]);
        // Seeds the recurrence Tk = 2X T(k-1) - T(k-2) with T1 and T2. For X = 0.5, T2 is -0.5, T3
        // is -1 and T4 is -0.5.
        for (int32_t i = 0; i < n; ++i)
        {
            previous[i] = x[i];
            current[i] = next[i] - 1;
        }
        for (int32_t k = 3; k <= order; ++k)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                next[i] = 2 * x[i] * current[i] - previous[i];
                previous[i] = current[i];
                current[i] = next[i];
            }
            // T4 is 1 at X = 0, so the even case subtracts 1 to keep silence silent. next can
            // serve as scratch there, since the recurrence carries on from previous and current
            // alone.
            if (k & 1)
                addScaledFloat(acc, current, n, c[k]);
            else
            {
                for (int32_t i = 0; i < n; ++i)
                    next[i] = current[i] - 1;
                addScaledFloat(acc, next, n, c[k]);
            }
        }
        std::memcpy(data, acc, static_cast<size_t>(n) * sizeof(float));
    }
}
