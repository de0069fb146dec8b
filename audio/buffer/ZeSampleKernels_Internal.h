// The array operations of the sample buffer, each a thin call of the vector kernel that does it (the
// buffer's lengths are int32, so every count fits the kernels' int32 counts).
#pragma once

#include "core/ZeAssert.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePcmKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "kernels/ZeTableLookupKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ze::detail::audio
{
/// A frame count or index of a sample buffer (an int32 length) as the PCM kernels take it.
inline int32_t KernelFrames(int64_t frames) noexcept
{
    ZE_ASSERT(frames <= INT32_MAX && "no more frames than a sample buffer holds");
    return static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
}

/// out = min(high, max(low, in)), in place allowed (a NaN gives high).
inline void Clamp(float* out, const float* in, int64_t count, float low, float high) noexcept
{
    clampFloat(out, in, KernelFrames(count), low, high);
}

/// Splits count interleaved 32-bit words into two channels (count counts the interleaved words).
/// Whole frames are handed over in runs the kernels' int32 counts hold (a stereo buffer can hold
/// more interleaved words than that).
constexpr int64_t kInterleavedRun = int64_t{1} << 30;

inline void Deinterleave2(float* left, float* right, const float* interleaved, int64_t count) noexcept
{
    for (int64_t done = 0; done + 1 < count; done += kInterleavedRun)
        deinterleaveStereoFloat(left + done / 2, right + done / 2, interleaved + done,
                                static_cast<int32_t>(std::min(kInterleavedRun, count - done)));
}

inline void Interleave2(float* interleaved, const float* left, const float* right, int64_t count) noexcept
{
    for (int64_t done = 0; done + 1 < count; done += kInterleavedRun)
        interleaveStereoFloat(interleaved + done, left + done / 2, right + done / 2,
                              static_cast<int32_t>(std::min(kInterleavedRun, count - done)));
}

/// out[f × channelCount + c] = trunc(x × 32765 × gain), x limited to [−1, +1] when clip (a NaN
/// counts as +1), through the PCM kernel.
inline void FloatToInt16Interleaved(int16_t* out, const float* const* channels, int64_t frames, int32_t channelCount,
                                    bool clip, float gain, int64_t startIndex) noexcept
{
    interleaveFloatToPcm16(out, channels, KernelFrames(frames), channelCount, clip, gain, KernelFrames(startIndex));
}

/// trunc(x × 2^31 × gain), x limited as above when clip, saturating at the int32 limits, through the
/// PCM kernel.
inline void FloatToInt32Interleaved(int32_t* out, const float* const* channels, int64_t frames, int32_t channelCount,
                                    bool clip, float gain, int64_t startIndex) noexcept
{
    interleaveFloatToPcm32(out, channels, KernelFrames(frames), channelCount, clip, gain, KernelFrames(startIndex));
}

/// accumulator[i] += factor × source[i], one fused step.
inline void MultiplyAdd(float* accumulator, const float* source, int64_t count, float factor) noexcept
{
    addScaledFloat(accumulator, source, KernelFrames(count), factor);
}

/// out[i] = in[i] × gain, gain starting at startGain and multiplied by ratio after every sample (in
/// double); returns the next gain.
inline double MultiplyExponential(float* out, const float* in, int64_t count, double startGain, double ratio) noexcept
{
    return applyGainGeometricFloat(out, in, KernelFrames(count), startGain, ratio);
}

/// out[i] = in[i] × g, g starting at start and advanced by step after every sample: the linear gain
/// ramp.
inline void MultiplyRamp(float* out, const float* in, int64_t count, double start, double step) noexcept
{
    applyGainRampFloat(out, in, KernelFrames(count), start, step);
}

inline void MultiplyConstant(float* data, int64_t count, float gain) noexcept
{
    scaleConvertFloatToFloat(data, data, KernelFrames(count), gain);
}

inline void AddConstant(float* data, int64_t count, float value) noexcept
{
    scaleOffsetFloat(data, data, KernelFrames(count), 1.0f, value);
}

inline void Add(float* target, const float* source, int64_t count) noexcept
{
    addToFloat(target, source, KernelFrames(count));
}

/// target = source × gain (in place allowed).
inline void MultiplyTo(float* target, const float* source, int64_t count, float gain) noexcept
{
    scaleConvertFloatToFloat(target, source, KernelFrames(count), gain);
}

/// Cross-feed balance of two channels; see ZeSampleBuffer::Pan. add accumulates into the outputs;
/// envelope (or null) multiplies both inputs first. A width other than 1 puts the constant-power
/// width matrix in front of the pan.
inline void StereoPan(float* outLeft, float* outRight, const float* inLeft, const float* inRight, int64_t count,
                      float gain, float pan, float width, bool add, const float* envelope = nullptr) noexcept
{
    if (std::fabs(width - 1.0f) < 1e-10f)
        panStereoFloat(outLeft, outRight, inLeft, inRight, KernelFrames(count), gain, pan, add ? 1 : 0, envelope);
    else
        panStereoWidthFloat(outLeft, outRight, inLeft, inRight, KernelFrames(count), gain, pan, width, add ? 1 : 0,
                            envelope);
}

/// The sum of a float array, accumulated in double.
inline double SumDouble(const float* values, int64_t count) noexcept
{
    return sumFloat(values, KernelFrames(count));
}

inline double SumAbsDouble(const float* values, int64_t count) noexcept
{
    return sumAbsFloat(values, KernelFrames(count));
}

/// The largest absolute value (0 for count ≤ 0).
inline float MaxAbs(const float* values, int64_t count) noexcept
{
    return maxAbsFloat(values, KernelFrames(count));
}

inline float MaxAbsDifference(const float* a, const float* b, int64_t count) noexcept
{
    return maxAbsDifferenceFloat(a, b, KernelFrames(count));
}

inline void ReverseInPlace(float* data, int64_t count) noexcept
{
    std::reverse(data, data + count);
}

/// Reads count samples at the given 32.32 fixed-point positions with the 4-point (Catmull-Rom)
/// position loop over samples i − 1 … i + 2; positions at or past limit, or before sample 0, give 0.
/// The channel's guard samples hold the reads one before the start and past limit + 1.
inline void ReadCubicAt(float* out, int64_t count, const float* channelData, int64_t limit, const int64_t* positions,
                        bool contiguous = false) noexcept
{
    if (count <= 0)
        return;
    if (limit <= 0)
    {
        std::fill(out, out + count, 0.0f);
        return;
    }
    // Indices of the loop count from sample −1; the last sample is limit + 1.
    const PositionLookupSource source{channelData - 1, contiguous, 0,
                                      static_cast<int32_t>(std::min<int64_t>(limit + 2, INT32_MAX))};
    for (int64_t done = 0; done < count;)
    {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, INT32_MAX));
        lookupPositionsCubic(&source, out + done, positions + done, n);
        done += n;
    }
    for (int64_t k = 0; k < count; ++k)
    {
        const int64_t i = positions[k] >> 32;
        if (i >= limit || i < 0)
            out[k] = 0.0f;
    }
}

/// Reads count samples at start + k × step (32.32 fixed point) as ReadCubicAt does: the positions
/// go through a stack block at a time.
inline void ReadCubic(float* out, int64_t count, const float* channelData, int64_t limit, int64_t start,
                      int64_t step) noexcept
{
    constexpr int64_t kBlock = 1024;
    int64_t positions[kBlock];
    uint64_t position = static_cast<uint64_t>(start);
    for (int64_t done = 0; done < count;)
    {
        const int64_t n = std::min(kBlock, count - done);
        for (int64_t k = 0; k < n; ++k, position += static_cast<uint64_t>(step))
            positions[k] = static_cast<int64_t>(position);
        ReadCubicAt(out + done, n, channelData, limit, positions, step >= 0);
        done += n;
    }
}

} // namespace ze::detail::audio
