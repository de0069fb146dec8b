// The sample delay, its feedback-line form, the ring and the sliding maximum.
#include "dsp/delays/ZeSampleDelay.h"

#include "core/numeric/ZeNumericHelpers.h"

#include <algorithm>
#include <cstring>

namespace
{

// In samples. SetDelay gives storage back only when the shortened line is still longer than this.
constexpr int32_t kLargeLine = 1249999;

// Changes the count to n. Samples that fit stay in place, and growth appends zeros behind them.
template <int K> void ResizeZeroed(ZeAlignedArray<float, K>& array, int32_t n)
{
    if (n < array.Count())
    {
        array.Truncate(n, true);
        return;
    }
    array.Reserve(n);
    array.AddCopies(n - array.Count(), 0.0f);
}

// The limit of 2^30 ends the loop before the shift could overflow int32_t.
int32_t NextPowerOfTwo(int32_t n) noexcept
{
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Copies count samples out of a ring of the given size from index at onwards, wrapping once.
void CopyOut(const float* ring, int32_t size, int32_t at, float* out, int32_t count) noexcept
{
    // Needs at inside the ring and count no larger than size, as it wraps just once. With size 8,
    // at 6 and count 5 it copies slots 6 and 7, then 0 to 2.
    const int32_t first = std::min(count, size - at);
    std::memcpy(out, ring + at, static_cast<size_t>(first) * sizeof(float));
    if (count > first)
        std::memcpy(out + first, ring, static_cast<size_t>(count - first) * sizeof(float));
}

// The mirror of CopyOut, with the same limits on at and count.
void CopyIn(float* ring, int32_t size, int32_t at, const float* in, int32_t count) noexcept
{
    const int32_t first = std::min(count, size - at);
    std::memcpy(ring + at, in, static_cast<size_t>(first) * sizeof(float));
    if (count > first)
        std::memcpy(ring, in + first, static_cast<size_t>(count - first) * sizeof(float));
}

} // namespace

// [ZeSampleDelay]

ZeSampleDelay::ZeSampleDelay()
{
    // The line is never without storage: one sample backs the shortest length, and Free returns to
    // the same single zero.
    m_data.Add(0.0f);
}

// Stretches the history to the new length. False means that the length stayed the same, although
// the requested delay may have changed.
bool ZeSampleDelay::SetDelay(int32_t n)
{
    if (!SetDelayInPlace(n))
        return false;
    // The plain form keeps no more storage than the line holds (a very long line gives back the
    // surplus at once).
    if (m_length < m_data.Count())
    {
        m_data.Truncate(m_length, true);
        if (m_length > kLargeLine)
            m_data.ShrinkToFit();
    }
    return true;
}

void ZeSampleDelay::Reserve(int32_t n)
{
    m_data.Reserve(std::max(n, 1));
}

bool ZeSampleDelay::SetDelayInPlace(int32_t n)
{
    // Stored before the early return because 0 and 1 share the length 1: Process passes the signal
    // through at 0 but delays it by one sample at 1.
    m_requested = n;
    const int32_t length = std::max(n, 1);
    if (length == m_length)
        return false;
    // With length 4 and position 2, the slots c d a b become a b c d. Only the first m_length
    // slots take part, since the storage may be longer.
    if (m_position != 0)
    {
        // Oldest sample first, so that the stretch keeps the order of time.
        std::rotate(m_data.Items(), m_data.Items() + m_position, m_data.Items() + m_length);
        m_position = 0;
    }
    // Samples beyond the length are left over from a longer line: the stretch overwrites them.
    if (length > m_data.Count())
        ResizeZeroed(m_data, length);
    // Works in place, so the storage must already hold the larger of the two lengths, and m_length
    // must keep the old value until the call is done.
    ResampleLinearInPlace(m_data.Items(), m_length, length);
    m_length = length;
    return true;
}

// Drops the history instead of stretching it. n must be at least 1, and m_requested is left to the
// caller. Emptying the array first makes every slot zero.
void ZeSampleDelay::ResizeDiscarding(int32_t n)
{
    m_data.ClearItems();
    ResizeZeroed(m_data, n);
    m_length = n;
    m_position = 0;
}

// m_position is both the oldest sample and the next slot to write. Returns 1 when a block shorter
// than the line reaches or passes its end: with length 8, position 6 and count 5, end is 11, the
// position becomes 3 and the result is 1.
int32_t ZeSampleDelay::Write(const float* block, int32_t count) noexcept
{
    if (count <= 0)
        return 0;
    float* ring = m_data.Items();
    // Such a block replaces the whole line, so only its last m_length samples matter and the
    // oldest of them lands in slot 0.
    if (count >= m_length)
    {
        std::memcpy(ring, block + (count - m_length), static_cast<size_t>(m_length) * sizeof(float));
        m_position = 0;
        return 0;
    }
    CopyIn(ring, m_length, m_position, block, count);
    const int32_t end = m_position + count;
    m_position = end >= m_length ? end - m_length : end;
    return end >= m_length ? 1 : 0;
}

// Starts at the oldest sample and moves no position; only the Write that follows advances the
// line.
void ZeSampleDelay::Read(float* out, int32_t count) const noexcept
{
    // A read longer than the ring repeats it, as the ring is all the history there is.
    int32_t at = m_position;
    while (count > 0)
    {
        const int32_t piece = std::min(count, m_length);
        CopyOut(m_data.Items(), m_length, at, out, piece);
        out += piece;
        count -= piece;
        at = (at + piece) % m_length;
    }
}

// The buffers must be identical or not overlap at all, because the pieces are copied with memcpy.
void ZeSampleDelay::Process(const float* input, float* output, int32_t count) noexcept
{
    if (input == output)
    {
        ProcessInPlace(output, count);
        return;
    }
    if (count <= 0)
        return;
    // Passing through does not feed the line, so its history stays as it was.
    if (m_requested <= 0)
    {
        std::memcpy(output, input, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    // Pieces never longer than the ring: each is read out before the same piece is written, so a
    // sample written now is read again exactly `length` samples later.
    for (int32_t done = 0; done < count;)
    {
        const int32_t piece = std::min(count - done, m_length);
        Read(output + done, piece);
        Write(input + done, piece);
        done += piece;
    }
}

void ZeSampleDelay::ProcessInPlace(float* buffer, int32_t count) noexcept
{
    if (m_requested <= 0 || count <= 0)
        return;
    alignas(64) float stack[128];
    for (int32_t done = 0; done < count;)
    {
        // The delayed samples wait in stack because buffer still holds the input that Write needs.
        // With a length of 1000, 300 samples go in pieces of 128, 128 and 44.
        const int32_t piece = std::min({count - done, m_length, 128});
        Read(stack, piece);
        Write(buffer + done, piece);
        std::memcpy(buffer + done, stack, static_cast<size_t>(piece) * sizeof(float));
        done += piece;
    }
}

// The positions can stay where they are, since every slot is zero.
void ZeSampleDelay::Clear() noexcept
{
    std::fill(m_data.begin(), m_data.end(), 0.0f);
}

// For the form with separate positions, where m_position only reads and m_writePosition only
// writes. SetDelay rotates by m_position, so that is moved to the oldest sample first.
bool ZeSampleDelay::SetLengthTwoPointer(int32_t n)
{
    const int32_t length = std::max(n, 1);
    if (length == m_length)
        return false;
    // The write position marks the oldest sample: start the stretch there.
    m_position = m_writePosition;
    SetDelay(length);
    // With both positions equal, a read before the write returns what was written one full length
    // ago.
    m_position = 0;
    m_writePosition = 0;
    return true;
}

// Unlike Read, this advances m_position. A request beyond the length is cut, and the rest of dst
// stays untouched.
void ZeSampleDelay::ReadBlock(float* dst, int32_t n) noexcept
{
    if (n <= 0)
        return;
    n = std::min(n, m_length);
    CopyOut(m_data.Items(), m_length, m_position, dst, n);
    m_position = (m_position + n) % m_length;
}

// A longer block is cut to its first m_length samples, whereas Write keeps the last ones;
// ProcessTwoPointer stays within the length.
void ZeSampleDelay::WriteBlock(const float* src, int32_t n) noexcept
{
    if (n <= 0)
        return;
    n = std::min(n, m_length);
    CopyIn(m_data.Items(), m_length, m_writePosition, src, n);
    m_writePosition = (m_writePosition + n) % m_length;
}

void ZeSampleDelay::ProcessTwoPointer(const float* in, float* out, int32_t n) noexcept
{
    // Chunks of at most the length: each chunk's delayed samples are read before its input is
    // written, so a read never meets samples of the same chunk.
    constexpr int32_t kChunk = 256;
    float delayed[kChunk];
    const bool inPlace = in == out;
    while (n > 0)
    {
        const int32_t count = std::min({n, m_length, kChunk});
        // In place, reading straight into out would overwrite the input before WriteBlock has
        // stored it.
        ReadBlock(inPlace ? delayed : out, count);
        WriteBlock(in, count);
        if (inPlace)
            std::memcpy(out, delayed, static_cast<size_t>(count) * sizeof(float));
        in += count;
        out += count;
        n -= count;
    }
}

// Assigning a new array drops the old storage. A requested delay of 0 makes Process pass the
// signal through again.
void ZeSampleDelay::Free()
{
    m_data = ZeAlignedArray<float, 8>();
    m_data.Add(0.0f);
    m_length = 1;
    m_requested = 0;
    m_position = 0;
    m_writePosition = 0;
}

// The read offset returns to 0 even when the length did not change.
bool ZeSampleDelay2::SetDelay(int32_t n)
{
    const bool changed = ZeSampleDelay::SetDelay(n);
    m_readOffset = 0;
    return changed;
}

// [ZeFeedbackDelayLine]

bool ZeFeedbackDelayLine::SetMaxDelay(int32_t maxDelay, bool longInterpolator, int32_t mode)
{
    // The same tap counts as the sinc and cubic delay readers use.
    const int32_t margin = longInterpolator ? 39 : 5;
    // A maxDelay of 1000 with the long interpolator gives 1039, rounded up to 2048; the usable
    // delay is then 2009 and the largest read offset 2028.
    int32_t n = std::max(maxDelay, 1) + margin;
    if (n > 1)
        n = NextPowerOfTwo(n);
    bool changed = false;
    // Mode 0 stretches the old history to the new size. Other modes discard it when the size
    // changes, and mode 2 clears it even when the size stays.
    if (mode == 0)
    {
        changed = SetDelay(n);
    }
    else
    {
        if (n != m_length)
        {
            ResizeDiscarding(n);
            m_requested = n;
            changed = true;
        }
        if (mode == 2 || changed)
            Clear();
    }
    m_margin = margin;
    m_usableDelay = n - margin;
    m_maxReadOffset = static_cast<double>(n - margin + margin / 2);
    m_lengthDouble = static_cast<double>(n);
    m_longInterpolator = longInterpolator;
    return changed;
}

// [ZeRing]

void ZeRing::SetSize(int32_t size, int32_t delay)
{
    size = std::max(size, 1);
    m_data.ClearItems();
    ResizeZeroed(m_data, size);
    m_size = size;
    m_readPosition = 0;
    // The remainder keeps the sign of the delay, so size is added before the second one: with size
    // 8, a delay of -3 becomes 5. A delay of 8 becomes 0, which GetDelay reports as 8.
    m_writePosition = ((delay % size) + size) % size;
}

int32_t ZeRing::GetDelay() const noexcept
{
    if (m_size <= 0)
        return 0;
    // Equal positions mean a full ring, so the result is at least 1 and the loops in Process and
    // ProcessInPlace always advance.
    const int32_t d = (m_writePosition - m_readPosition + m_size) % m_size;
    return d == 0 ? m_size : d;
}

// count must not exceed m_size, as CopyIn wraps only once.
void ZeRing::Write(const float* source, int32_t count) noexcept
{
    if (count <= 0 || m_size <= 0)
        return;
    CopyIn(m_data.Items(), m_size, m_writePosition, source, count);
    m_writePosition = (m_writePosition + count) % m_size;
}

// Advances its own position, so Read and Write together keep the delay only when they move by
// equal counts.
void ZeRing::Read(float* out, int32_t count) noexcept
{
    if (count <= 0 || m_size <= 0)
        return;
    CopyOut(m_data.Items(), m_size, m_readPosition, out, count);
    m_readPosition = (m_readPosition + count) % m_size;
}

void ZeRing::Process(const float* input, float* output, int32_t count) noexcept
{
    if (input == output)
    {
        ProcessInPlace(output, count);
        return;
    }
    if (m_size <= 0)
    {
        if (count > 0)
            std::memcpy(output, input, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    // Pieces no longer than the delay, so that no read reaches samples of the same piece.
    const int32_t delay = GetDelay();
    // The delay can be taken once before the loop because each pass moves both positions by the
    // same piece.
    for (int32_t done = 0; done < count;)
    {
        const int32_t piece = std::min(count - done, delay);
        Read(output + done, piece);
        Write(input + done, piece);
        done += piece;
    }
}

void ZeRing::ProcessInPlace(float* buffer, int32_t count) noexcept
{
    if (m_size <= 0)
        return;
    alignas(64) float stack[128];
    const int32_t delay = GetDelay();
    for (int32_t done = 0; done < count;)
    {
        // Limited by the delay, so nothing written in this pass is due yet, and by the size of
        // stack.
        const int32_t piece = std::min({count - done, delay, 128});
        Read(stack, piece);
        Write(buffer + done, piece);
        std::memcpy(buffer + done, stack, static_cast<size_t>(piece) * sizeof(float));
        done += piece;
    }
}

void ZeRing::Clear() noexcept
{
    // Both positions stay, so the delay is kept.
    std::fill(m_data.begin(), m_data.end(), 0.0f);
}

// [ZeSlidingMaximum]

void ZeSlidingMaximum::Reset(int32_t size, bool clear, double value)
{
    size = std::max(size, 1);
    if (size == m_size)
    {
        if (clear)
        {
            m_fill = 0;
            std::fill(m_window.begin(), m_window.end(), static_cast<float>(value));
        }
    }
    else
    {
        m_window.ClearItems();
        m_window.Reserve(size);
        m_window.AddCopies(size, 0.0f);
        m_queue.ClearItems();
        m_queue.Reserve(size);
        m_queue.AddCopies(size, 0);
        m_size = size;
        m_fill = 0;
    }
    // The maximum is taken only from queued slots, so emptying the queue makes older samples stop
    // counting even if the window still holds them.
    m_queueHead = 0;
    m_queueCount = 0;
    m_next = 0;
    m_maximum = -3.4e38f;
}

// The queue holds window slots with falling values, oldest first, so its head is the maximum. With
// size 3, the inputs 1, 3, 2, 0, 0 give 1, 3, 3, 3, 2. Each slot is queued once and dropped at
// most once, so the average cost does not grow with the size.
float ZeSlidingMaximum::Process(float sample) noexcept
{
    if (m_size <= 0)
        Reset(1, false, 0.0);
    float* window = m_window.Items();
    int32_t* queue = m_queue.Items();
    // The slot written now holds the sample that leaves the window.
    if (m_queueCount > 0 && queue[m_queueHead] == m_next && m_fill >= m_size)
    {
        // Must happen before the slot is overwritten, or the expired entry would stand for the new
        // sample.
        m_queueHead = m_queueHead + 1 == m_size ? 0 : m_queueHead + 1;
        --m_queueCount;
    }
    window[m_next] = sample;
    // Drop the queued samples that the new one outlasts and outweighs.
    while (m_queueCount > 0)
    {
        int32_t last = m_queueHead + m_queueCount - 1;
        if (last >= m_size)
            last -= m_size;
        // An equal older sample is dropped too, since the new one stays in the window longer.
        if (window[queue[last]] > sample)
            break;
        --m_queueCount;
    }
    int32_t tail = m_queueHead + m_queueCount;
    if (tail >= m_size)
        tail -= m_size;
    queue[tail] = m_next;
    ++m_queueCount;
    m_next = m_next + 1 == m_size ? 0 : m_next + 1;
    if (m_fill < m_size)
        ++m_fill;
    m_maximum = window[queue[m_queueHead]];
    return m_maximum;
}

void ZeSlidingMaximum::Process(const float* input, float* output, int32_t count) noexcept
{
    // Each input is read before its output is written, so both may be the same buffer.
    for (int32_t i = 0; i < count; ++i)
        output[i] = Process(input[i]);
}
