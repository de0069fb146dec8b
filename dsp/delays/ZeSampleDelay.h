// Whole-sample delays and rings: the sample delay (stretching its content when its length changes),
// its second form with a read offset, the feedback line with an interpolation margin, and the ring.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// Delays a float stream by a whole number of samples: a sample written now comes out `length`
/// samples later. The ring holds exactly `length` samples; `position` is the oldest one, which is
/// also where the next sample goes. A requested delay of 0 or less means no delay (ring of one).
/// A value of one processing thread. SetDelay may throw std::bad_alloc; processing never allocates.
class ZeSampleDelay
{
public:
    ZeSampleDelay();
    virtual ~ZeSampleDelay() = default;

    /// Sets the length to max(n, 1) and stretches (or squeezes) the content to it by linear
    /// interpolation, oldest sample first. False when the length stays.
    bool SetDelay(int32_t n);
    /// SetDelay that never gives storage back: after Reserve(m), any n <= m allocates nothing, so
    /// the audio thread may change the delay within the room made for it beforehand.
    bool SetDelayInPlace(int32_t n);
    /// Makes room for delays of up to n samples (never shrinks; the content stays).
    void Reserve(int32_t n);
    /// Keeps the latest samples of the block: returns how often the position passed the end (0 when
    /// count >= length, which leaves the block's last samples from index 0 and the position at 0).
    int32_t Write(const float* block, int32_t count) noexcept;
    /// Copies the next count samples from the position onwards (wrapping) without moving.
    void Read(float* out, int32_t count) const noexcept;
    /// Delays input into output; output may be the input.
    void Process(const float* input, float* output, int32_t count) noexcept;
    void ProcessInPlace(float* buffer, int32_t count) noexcept;
    /// Zeroes the ring; the length stays.
    void Clear() noexcept;

    // The two-position use (nested loops, feedback-delay networks): the position is the read
    // position, and a separate write position receives whole blocks later. Both are 0 after a resize.
    /// Sets the length to max(1, n), rotating the content so the oldest sample (at the write
    /// position) comes first, then stretching it; both positions 0. False when the length stays.
    bool SetLengthTwoPointer(int32_t n);
    /// Copies n samples (at most the length) from the read position, wrapping, and advances it.
    void ReadBlock(float* dst, int32_t n) noexcept;
    /// Copies n samples (at most the length) to the write position, wrapping, and advances it.
    void WriteBlock(const float* src, int32_t n) noexcept;
    /// Delays n samples of in by the length into out through the read and write positions; in may
    /// be out (in place), otherwise the two do not overlap.
    void ProcessTwoPointer(const float* in, float* out, int32_t n) noexcept;
    int32_t GetWritePosition() const noexcept { return m_writePosition; }
    /// Frees the samples: length 1 (one zero), positions 0.
    void Free();

    int32_t GetLength() const noexcept { return m_length; }
    int32_t GetRequestedDelay() const noexcept { return m_requested; }
    int32_t GetPosition() const noexcept { return m_position; }
    const float* GetData() const noexcept { return m_data.Items(); }

protected:
    /// Resizes the ring to n zeros without keeping the content; position 0.
    void ResizeDiscarding(int32_t n);

    ZeAlignedArray<float, 8> m_data;
    int32_t m_length = 1;
    int32_t m_requested = 0;
    int32_t m_position = 0;
    int32_t m_writePosition = 0;
};

/// The sample delay with a read offset, which a new delay resets to 0.
class ZeSampleDelay2 : public ZeSampleDelay
{
public:
    bool SetDelay(int32_t n);
    int32_t GetReadOffset() const noexcept { return m_readOffset; }
    void SetReadOffset(int32_t offset) noexcept { m_readOffset = offset; }

private:
    int32_t m_readOffset = 0;
};

/// The line of the feedback, comb and delay nodes, whose reads interpolate between samples: a
/// margin of samples (39 for the long interpolator, 5 for the short one) stays beyond the usable
/// delay so that the interpolator never reads what is being written.
class ZeFeedbackDelayLine : public ZeSampleDelay
{
public:
    /// Sizes the line for a delay of up to maxDelay samples: length max(maxDelay, 1) + margin, rounded
    /// up to a power of two. Mode 0 stretches the old content, mode 1 discards it when the length
    /// changes, mode 2 always clears. Returns whether the length changed.
    bool SetMaxDelay(int32_t maxDelay, bool longInterpolator, int32_t mode);

    int32_t GetUsableDelay() const noexcept { return m_usableDelay; }
    int32_t GetMargin() const noexcept { return m_margin; }
    bool UsesLongInterpolator() const noexcept { return m_longInterpolator; }
    double GetLengthAsDouble() const noexcept { return m_lengthDouble; }
    double GetMaxReadOffset() const noexcept { return m_maxReadOffset; }

private:
    int32_t m_usableDelay = 0;
    int32_t m_margin = 5;
    bool m_longInterpolator = false;
    double m_lengthDouble = 0.0;
    double m_maxReadOffset = 0.0;
};

/// A float ring whose size is larger than its delay: the delay is the distance from the read to the
/// write position (a distance of 0 delays by the whole size); both positions advance together and
/// wrap at the size. A value of one processing thread; SetSize may throw std::bad_alloc.
class ZeRing
{
public:
    /// A ring of size zeros (at least 1) with the write position delay samples after the read one.
    void SetSize(int32_t size, int32_t delay);
    /// Writes count samples (at most the size) at the write position, wrapping once.
    void Write(const float* source, int32_t count) noexcept;
    /// Reads count samples (at most the size) from the read position, wrapping once.
    void Read(float* out, int32_t count) noexcept;
    /// Delays input into output; output may be the input.
    void Process(const float* input, float* output, int32_t count) noexcept;
    void ProcessInPlace(float* buffer, int32_t count) noexcept;
    void Clear() noexcept;

    int32_t GetSize() const noexcept { return m_size; }
    int32_t GetReadPosition() const noexcept { return m_readPosition; }
    int32_t GetWritePosition() const noexcept { return m_writePosition; }
    /// The delay in samples, 1 … size.
    int32_t GetDelay() const noexcept;

private:
    ZeAlignedArray<float> m_data;
    int32_t m_size = 0;
    int32_t m_writePosition = 0;
    int32_t m_readPosition = 0;
};

/// The maximum of the last `size` samples of a stream, with a monotonic queue of window indexes so
/// that every sample costs amortised constant time. A value of one processing thread; Reset may
/// throw std::bad_alloc.
class ZeSlidingMaximum
{
public:
    /// size below 2 counts as 1. The same size with clear fills the window with value and forgets
    /// what was seen; a new size makes a window of zeros. The queue restarts and the maximum is
    /// -3.4e38 either way.
    void Reset(int32_t size, bool clear, double value);
    /// Takes one sample and returns the maximum of the samples seen in the window so far.
    float Process(float sample) noexcept;
    /// Writes the running maximum after each sample; output may be the input.
    void Process(const float* input, float* output, int32_t count) noexcept;

    int32_t GetSize() const noexcept { return m_size; }
    int32_t GetFillCount() const noexcept { return m_fill; }
    float GetMaximum() const noexcept { return m_maximum; }

private:
    int32_t m_size = 0;
    int32_t m_fill = 0;
    ZeAlignedArray<float> m_window;
    ZeAlignedArray<int32_t> m_queue;
    int32_t m_queueHead = 0;
    int32_t m_queueCount = 0;
    int32_t m_next = 0;
    float m_maximum = -3.4e38f;
};
