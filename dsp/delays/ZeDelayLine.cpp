// ZeDelayLine: the moving-sum window.
#include "dsp/delays/ZeDelayLine.h"

#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Keeps a circular window of samples, or of their squares, together with a running sum from which
// means and RMS values follow. Short pushes go through Append, which corrects the sum by one value
// out and one in; a push that covers the whole window overwrites it, puts the oldest value at
// index 0 and sets the sum afresh, which drops accumulated rounding. Length changes go through
// SetWindowLength, after which the caller must restore position, sum and reciprocal. ProcessRMS
// builds on ProcessMean, and a separate polynomial closes the code.
int32_t LengthFrom(double n) noexcept
{
    // Truncation toward zero, with NaN and values below 1 giving 1 and huge values capped.
    if (!(n >= 1))
        return 1;
    return n >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(n);
}

} // namespace

ZeDelayLine::ZeDelayLine()
{
    SetLength(1);
}

// Changes the storage only. Until the caller resets position, it may lie beyond a shortened
// window, and sum still describes the old content.
void ZeDelayLine::SetWindowLength(int32_t length)
{
    const int32_t count = window.Count();
    if (length < count)
    {
        window.Truncate(length, false);
        return;
    }
    const int32_t needed = ZeCapacityFor(length, 8);
    if (needed > window.Capacity())
        window.SetCapacity(needed);
    while (window.Count() < length)
        *window.AddEmpty() = 0.0f;
}

void ZeDelayLine::SetLength(double n)
{
    const int32_t length = LengthFrom(n);
    if (length == window.Count())
        return;
    SetWindowLength(length);
    reciprocal = 1.0 / length;
    Clear();
}

void ZeDelayLine::SetLengthAndClear(double n)
{
    const int32_t length = LengthFrom(n);
    if (length != window.Count())
    {
        SetWindowLength(length);
        reciprocal = 1.0 / length;
    }
    Clear();
}

void ZeDelayLine::Resize(double n, bool allowNegative)
{
    const int32_t length = LengthFrom(n);
    const int32_t old = window.Count();
    if (length == old)
        return;
    // Oldest value first, then stretched or shrunk by linear interpolation between the ends.
    std::vector<float> ordered(static_cast<size_t>(old));
    for (int32_t i = 0; i < old; ++i)
        ordered[static_cast<size_t>(i)] = window[(position + i) % std::max(old, 1)];
    SetWindowLength(length);
    for (int32_t i = 0; i < length; ++i)
    {
        float v = 0.0f;
        if (old == 1)
            v = ordered[0];
        else if (old > 1)
        {
            // Maps the first and last new values onto the first and last old ones. From 3 values
            // to 5, i = 1 gives 1 * 2 / 4 = 0.5, halfway between the first two. A new length of 1
            // keeps the oldest value and avoids dividing by zero.
            const double at = length == 1 ? 0.0 : static_cast<double>(i) * (old - 1) / (length - 1);
            // The cap keeps k + 1 inside the old values: for the last of those 5, at = 2 gives k =
            // 1 and f = 1, which is the last old value.
            const int32_t k = std::min(static_cast<int32_t>(at), old - 2);
            const double f = at - k;
            v = static_cast<float>(ordered[static_cast<size_t>(k)] +
                                   f * (ordered[static_cast<size_t>(k) + 1] - ordered[static_cast<size_t>(k)]));
        }
        window[i] = allowNegative ? v : std::max(v, 0.0f);
    }
    reciprocal = 1.0 / length;
    position = 0;
    SumWindow();
}

void ZeDelayLine::Clear() noexcept
{
    position = 0;
    sum = 0.0;
    if (window.Count() > 0)
        std::memset(window.Items(), 0, static_cast<size_t>(window.Count()) * sizeof(float));
}

void ZeDelayLine::Fill(double value) noexcept
{
    position = 0;
    sum = window.Count() * value;
    std::fill(window.begin(), window.end(), static_cast<float>(value));
}

void ZeDelayLine::Free() noexcept
{
    position = 0;
    sum = 0.0;
    window.Free();
}

void ZeDelayLine::SumWindow() noexcept
{
    sum = static_cast<float>(sumFloat(window.Items(), window.Count()));
}

// Needs a window that is not empty, which the callers check. The old value must leave the sum
// before it is overwritten: window 1, 2, 3 with position 0 and sum 6 takes 5 as 6 - 1 + 5 = 10,
// and position moves to 1.
void ZeDelayLine::Append(float value) noexcept
{
    sum -= static_cast<double>(window[position]);
    window[position] = value;
    if (++position >= window.Count())
        position -= window.Count();
    sum += static_cast<double>(value);
}

void ZeDelayLine::Push(const float* samples, int32_t n) noexcept
{
    const int32_t length = window.Count();
    if (length == 0 || n <= 0)
        return;
    if (n >= length)
    {
        std::memmove(window.Items(), samples + (n - length), static_cast<size_t>(length) * sizeof(float));
        position = 0;
        SumWindow();
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        Append(samples[i]);
}

// Each piece of a call must pass the same total, since it selects the path and the target slots.
// When total reaches the window length, position and sum are valid again only after the last
// piece.
void ZeDelayLine::PushPiece(const float* samples, int32_t count, int32_t offset, int32_t total) noexcept
{
    const int32_t length = window.Count();
    if (length == 0 || count <= 0)
        return;
    if (total < length)
    {
        for (int32_t i = 0; i < count; ++i)
            Append(samples[i]);
        return;
    }
    // Sample k of the call lands at k - (total - length) of the window, when it is one of the last.
    const int32_t first = total - length;
    // Skips samples that later ones would push out. With length 4 and total 10, first is 6: a
    // piece of 4 at offset 4 starts at i = 2 and puts samples 6 and 7 into slots 0 and 1.
    for (int32_t i = std::max(0, first - offset); i < count; ++i)
        window[offset + i - first] = samples[i];
    if (offset + count >= total)
    {
        position = 0;
        SumWindow();
    }
}

void ZeDelayLine::PushSquares(const float* samples, int32_t n) noexcept
{
    const int32_t length = window.Count();
    if (length == 0 || n <= 0)
        return;
    if (n >= length)
    {
        // A float square rounds the exact product once, as squaring in double and rounding does.
        squareFloat(window.Items(), samples + (n - length), length);
        position = 0;
        SumWindow();
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = samples[i];
        Append(static_cast<float>(x * x));
    }
}

void ZeDelayLine::PushSquaredConstant(float value, int32_t n) noexcept
{
    const int32_t length = window.Count();
    if (length == 0 || n <= 0)
        return;
    const float square = value * value;
    if (n >= length)
    {
        std::fill(window.begin(), window.end(), square);
        sum = static_cast<double>(length) * square;
        position = 0;
        return;
    }
    // Runs up to the end of the window: take the old values out, add the run's squares at once.
    while (n > 0)
    {
        // A run stops at the window's end so that its slots are contiguous. With length 8,
        // position 6 and n = 5, the runs are 2 and 3 and position ends at 3.
        const int32_t run = std::min(n, length - position);
        for (int32_t i = 0; i < run; ++i)
        {
            sum -= static_cast<double>(window[position + i]);
            window[position + i] = square;
        }
        sum += static_cast<double>(run) * square;
        position += run;
        if (position >= length)
            position -= length;
        n -= run;
    }
}

void ZeDelayLine::PushZeros(int32_t n) noexcept
{
    const int32_t length = window.Count();
    if (length == 0 || n <= 0)
        return;
    if (n >= length)
    {
        Clear();
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        Append(0.0f);
}

void ZeDelayLine::ProcessMean(const float* source, float* destination, int32_t n) noexcept
{
    if (window.Count() == 0)
        return;
    for (int32_t i = 0; i < n; ++i)
    {
        // The source value is read before the same slot of destination is written, which is what
        // allows both to be one buffer. With length 2 and a cleared window, 2, 4, 6 give the sums
        // 2, 6, 10 and, once scaled below, the means 1, 3, 5.
        Append(source[i]);
        destination[i] = static_cast<float>(sum);
    }
    // Rounding residue of the running sum must not make a mean (or a mean square) negative.
    scaleConvertFloatToFloat(destination, destination, n, static_cast<float>(reciprocal));
    zeroBelowFloat(destination, destination, n, 0.0f);
}

void ZeDelayLine::ProcessRMS(const float* source, float* destination, int32_t n) noexcept
{
    if (window.Count() == 0)
        return;
    // From here on the window holds squares, so a line used for RMS should not also be fed plain
    // samples without a clear in between. ProcessMean raises negative means to 0 before the root
    // is taken.
    squareFloat(destination, source, n);
    ProcessMean(destination, destination, n);
    sqrtFloat(destination, destination, n);
}

double ZeTransientRange(double w) noexcept
{
    // Runs from the sixth power down, so the order of the constants fixes their powers, and the
    // last one is the result at w = 0. The terms largely cancel: at w = 0.1 they reach about 0.139
    // in size while the result is about 0.0017, so dropping digits from a constant shows up
    // strongly.
    double f = 6571.60321045;
    f = std::fma(f, w, -4340.17949486);
    f = std::fma(f, w, 1110.73858786);
    f = std::fma(f, w, -139.423931897);
    f = std::fma(f, w, 9.19609538838);
    f = std::fma(f, w, -0.354776623542);
    f = std::fma(f, w, 0.01040297688);
    return f;
}
