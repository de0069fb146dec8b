// ZeDelayLine: a circular window of the last L float samples with their running sum, for moving
// averages, mean squares and RMS values.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// The last L samples of a signal (zeros after a reset) and their sum kept incrementally in double
/// precision, so a moving mean costs one subtraction and one addition per sample. position is the
/// oldest sample, which the next push replaces. The window lives inline up to 8 samples and in a
/// 32-byte aligned block beyond (the next power of two). A new window holds one zero sample.
///
/// A value of one processing thread (or of an owner that holds its own lock). Resizing throws
/// std::bad_alloc when the heap cannot supply the block; nothing else throws.
struct ZeDelayLine
{
    int32_t position = 0;
    double sum = 0.0;
    double reciprocal = 1.0;
    ZeAlignedArray<float, 8> window;

    ZeDelayLine();

    /// L = max(1, n truncated); a new length clears the window, the present one keeps everything.
    void SetLength(double n);
    /// As SetLength, and clears the window in every case.
    void SetLengthAndClear(double n);
    /// Changes the length while stretching the content by linear interpolation (oldest first);
    /// negative values become 0 unless allowNegative.
    void Resize(double n, bool allowNegative);
    void Clear() noexcept;
    /// Every value = value (as float), sum = L x value.
    void Fill(double value) noexcept;
    /// Releases the storage: length 0 until the next SetLength.
    void Free() noexcept;

    int32_t GetLength() const noexcept { return window.Count(); }
    /// The moving mean, sum x reciprocal.
    double GetMean() const noexcept { return sum * reciprocal; }

    void Push(const float* samples, int32_t n) noexcept;
    /// Samples offset to offset + count - 1 of a call of total samples, as Push of the whole call
    /// leaves the window once its last piece is in: a call at least the window's length keeps its
    /// last L samples and sums them at its end.
    void PushPiece(const float* samples, int32_t count, int32_t offset, int32_t total) noexcept;
    void PushSquares(const float* samples, int32_t n) noexcept;
    void PushSquaredConstant(float value, int32_t n) noexcept;
    void PushZeros(int32_t n) noexcept;
    /// Appends the source and writes the moving mean after each sample (negative means become 0);
    /// destination may be source.
    void ProcessMean(const float* source, float* destination, int32_t n) noexcept;
    /// The moving root mean square; destination may be source.
    void ProcessRMS(const float* source, float* destination, int32_t n) noexcept;

private:
    void SetWindowLength(int32_t length);
    void Append(float value) noexcept;
    void SumWindow() noexcept;
};

/// The largest rise measure of a transient follower whose windows span windowTime (in seconds, or in
/// the follower's own time unit): the fitted polynomial 6571.60321045 w^6 - 4340.17949486 w^5 +
/// 1110.73858786 w^4 - 139.423931897 w^3 + 9.19609538838 w^2 - 0.354776623542 w + 0.01040297688,
/// evaluated as nested fused multiply-adds. A follower divides its clipped rise by it, so that a rise
/// of that size reads as 1.
double ZeTransientRange(double windowTime) noexcept;
