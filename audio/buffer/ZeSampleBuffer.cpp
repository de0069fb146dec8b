// ZeSampleBuffer storage: construction, sizing, sharing and releasing channel blocks.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "audio/files/ZeWaveChunkList.h"
#include "core/ZeException.h"
#include "core/containers/ZeVirtualMemory.h"
#include "core/threads/ZeLock.h"
#include "platform/ZePages.h"

#include <cstring>
#include <new>

namespace
{
// Two sample rates count as equal when they differ by less than this in Hz, so a recomputed rate
// with a tiny rounding error does not make SetFormat or SetFormat16 throw away storage that
// already fits.
constexpr double kRateTolerance = 1e-10;

// Marked noreturn because the allocation wrappers below end in a catch that calls it and have no
// return value to give after that.
[[noreturn]] void ThrowOutOfMemory()
{
    throw ZeException("", "Out of memory.");
}

/// Refuses storage that the machine could never hold, before any block is asked for: on Linux a huge
/// allocation may succeed and only fail when its pages are touched.
void CheckStorageSize(int64_t channels, int64_t samples)
{
    // The margin of 8 keeps 32-bit sums such as samples + 1 in BlockBytes and at + 2 in
    // SetGuardSamples from overflowing. A negative count is refused here too, before it could turn
    // into a huge unsigned size.
    if (samples < 0 || samples > INT32_MAX - 8)
        ThrowOutOfMemory();
    // A result of 0 skips the comparison. Otherwise the request is counted as four bytes a sample
    // with four guards a channel: 2 channels of 48000 samples need 2 x 48004 x 4 = 384032 bytes.
    const uint64_t physical = ZePages::PhysicalMemory();
    if (physical != 0 && static_cast<uint64_t>(channels) * static_cast<uint64_t>(samples + 4) * 4u > physical)
        ThrowOutOfMemory();
}

// Turns the allocator's std::bad_alloc into the ZeException that callers of the buffer expect.
void* AllocateAligned(int64_t bytes)
{
    try
    {
        return ze::detail::AlignedAllocate(static_cast<size_t>(bytes));
    }
    catch (const std::bad_alloc&)
    {
        ThrowOutOfMemory();
    }
}

// The old size is passed along with the new one, so callers must work out oldBytes from the
// capacity the block was made for. The block may move, and every pointer into it must then be
// derived again.
void* ReallocateAligned(void* block, int64_t oldBytes, int64_t newBytes)
{
    try
    {
        return ze::detail::AlignedReallocate(block, static_cast<size_t>(oldBytes), static_cast<size_t>(newBytes));
    }
    catch (const std::bad_alloc&)
    {
        ThrowOutOfMemory();
    }
}
} // namespace

ZeSampleBuffer::ZeSampleBuffer()
{
    m_readyWord.store(1, std::memory_order_seq_cst);
}

// Delegating first means the object counts as constructed when CopyFrom runs: if that throws, the
// destructor still runs and frees the channels allocated so far.
ZeSampleBuffer::ZeSampleBuffer(const ZeSampleBuffer& other)
    : ZeSampleBuffer()
{
    CopyFrom(other);
}

ZeSampleBuffer& ZeSampleBuffer::operator=(const ZeSampleBuffer& other)
{
    // Without this test a self-assignment would clear the very samples it is about to copy.
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

ZeSampleBuffer::~ZeSampleBuffer()
{
    Clear();
}

void ZeSampleBuffer::SetFloat(bool isFloat) noexcept
{
    // The flag describes the number format of the file, not the width of the storage; BlockBytes
    // and the guards depend on kFlag16Bit alone.
    m_flags = isFloat ? (m_flags | kFlagFloat) : (m_flags & ~kFlagFloat);
}

void ZeSampleBuffer::SetChunkList(std::unique_ptr<ZeWaveChunkList> chunks) noexcept
{
    m_chunks = std::move(chunks);
}

// The size covers the guards: one leading float and three trailing ones make the 16 bytes. 16-bit
// samples are packed two to a float, rounded up, so 5 samples take (3 + 4) x 4 = 28 bytes, the
// same as 3 floats. SetFormat16 and CopyFrom rely on that equality.
int64_t ZeSampleBuffer::BlockBytes(int32_t samples) const noexcept
{
    if (Is16Bit())
        return (static_cast<int64_t>(samples + 1) / 2 + 4) * 4;
    return static_cast<int64_t>(samples) * 4 + 16;
}

// Keeps both tables at the same count. It handles pointers only: blocks of channels cut off here
// must have been freed before, and new entries are null until AllocateChannel fills them.
void ZeSampleBuffer::SizeTables(int32_t count)
{
    if (m_samples.Count() > count)
    {
        m_samples.Truncate(count, false);
        m_blocks.Truncate(count, false);
    }
    while (m_samples.Count() < count)
    {
        m_samples.Add(nullptr);
        m_blocks.Add(nullptr);
    }
}

void ZeSampleBuffer::FreeChannelBlock(int32_t channel) noexcept
{
    void* block = m_blocks[channel];
    if (block && !IsExternal())
    {
        // The way to free a block is chosen by the current reserve, not remembered per block, so
        // m_virtualReserve must not change while blocks exist.
        if (m_virtualReserve > 0)
            ZeVirtualMemory::Release(block);
        else
            ze::detail::AlignedFree(block);
    }
    m_blocks[channel] = nullptr;
    m_samples[channel] = nullptr;
}

void ZeSampleBuffer::Clear() noexcept
{
    // This loop has to run before the external flag is dropped below; with the flag gone,
    // FreeChannelBlock would free arrays that belong to someone else.
    for (int32_t c = 0; c < m_blocks.Count(); ++c)
        FreeChannelBlock(c);
    m_samples.Clear();
    m_blocks.Clear();
    // m_channels and m_sampleRate are left alone, which lets SetLength later build new storage in
    // the same format.
    m_length = 0;
    m_capacity = 0;
    m_wrapped = false;
    m_flags &= ~kFlagExternal;
    m_chunks.reset();
}

// Overwrites the channel's table entries without freeing what they held, so the caller must have
// released an old block first. The sample contents are left unset; only the guards are written.
void ZeSampleBuffer::AllocateChannel(int32_t channel, int32_t samples)
{
    const int64_t bytes = BlockBytes(samples);
    void* block;
    if (m_virtualReserve > 0)
    {
        // The address range for the full reserve is taken at once, and Resize then makes just the
        // needed part usable. With a reserve of 1000 and 10 samples, 4016 bytes are reserved and
        // 56 are in use, so later growth need not move the block.
        block = ZeVirtualMemory::Reserve(static_cast<int64_t>(m_virtualReserve) * 4 + 16);
        if (!block)
            ThrowOutOfMemory();
        try
        {
            ZeVirtualMemory::Resize(block, 0, bytes);
        }
        catch (...)
        {
            // The block is not in the tables yet, so nothing else could release the reservation
            // after a failed Resize.
            ZeVirtualMemory::Release(block);
            throw;
        }
    }
    else
    {
        block = AllocateAligned(bytes);
    }
    m_blocks[channel] = block;
    // Sample 0 lies one float into the block, which leaves room for the guard at index -1.
    m_samples[channel] = reinterpret_cast<float*>(static_cast<char*>(block) + 4);
    SetGuardSamples(channel, samples);
}

void ZeSampleBuffer::SetGuardSamples(int32_t channel, int32_t at) noexcept
{
    if (Is16Bit())
    {
        // In 16-bit storage index -1 is the upper half of the leading float, and the three
        // trailing guards fit into the spare bytes counted by BlockBytes.
        int16_t* s = GetChannel16(channel);
        s[-1] = 0;
        s[at] = s[at + 1] = s[at + 2] = 0;
        return;
    }
    float* s = m_samples[channel];
    s[-1] = 0.0f;
    s[at] = s[at + 1] = s[at + 2] = 0.0f;
}

void ZeSampleBuffer::SetSize(int32_t channels, int32_t length)
{
    // With matching storage the call does nothing, so the old samples stay.
    if (channels == m_channels && length == m_length && HasStorage())
        return;
    // Checked before Clear, so a size refused here leaves the present samples untouched.
    CheckStorageSize(channels, length);
    Clear();
    m_channels = channels;
    SizeTables(channels);
    for (int32_t c = 0; c < channels; ++c)
        AllocateChannel(c, length);
    // Set after all channels are allocated: if one allocation throws, length and capacity are
    // still 0 and the next Clear frees the blocks made so far.
    m_length = length;
    m_capacity = length;
}

void ZeSampleBuffer::SetFormat(int32_t channels, double sampleRate, int32_t length, bool zero)
{
    // Matching storage is kept with its contents, which is why zeroing is a separate step below
    // that applies in both cases.
    const bool same = channels == m_channels && length == m_length && HasStorage() &&
                      std::fabs(sampleRate - m_sampleRate) < kRateTolerance;
    if (!same)
    {
        Clear();
        m_sampleRate = sampleRate;
        SetSize(channels, length);
    }
    if (zero)
        Zero();
}

void ZeSampleBuffer::SetFormatLike(const ZeSampleBuffer& other, bool zero)
{
    m_bits = other.m_bits;
    SetFloat(other.IsFloat());
    SetFormat(other.m_channels, other.m_sampleRate, other.m_length, zero);
}

void ZeSampleBuffer::SetFormat16(int32_t channels, double sampleRate, int32_t length, bool zero)
{
    // Float storage of the same length must not pass as a match, hence the extra Is16Bit test.
    const bool same = Is16Bit() && channels == m_channels && length == m_length && HasStorage() &&
                      std::fabs(sampleRate - m_sampleRate) < kRateTolerance;
    if (!same)
    {
        Clear();
        m_sampleRate = sampleRate;
        // The storage is sized as floats, two samples to each, so the flag is down during SetSize;
        // otherwise BlockBytes would halve the count a second time.
        m_flags &= ~kFlag16Bit;
        SetSize(channels, (length + 1) / 2);
        m_flags |= kFlag16Bit;
        m_length = length;
        m_capacity = length;
        // SetSize placed its guards by float count. For 5 samples they start at float 3, which is
        // 16-bit sample 6, so sample 5 would keep a random value; setting the guards at 5 clears
        // it.
        for (int32_t c = 0; c < channels; ++c)
            SetGuardSamples(c, length);
    }
    if (zero)
        Zero();
}

void ZeSampleBuffer::SetLength(int32_t length, bool zeroNew, bool wrap)
{
    if (length <= 0)
    {
        Clear();
        return;
    }
    // An empty buffer is built afresh unless wrap is asked for; with wrap, the blocks made by
    // Reserve are kept and filled.
    if (!HasStorage() || (m_length == 0 && !wrap))
    {
        SetFormat(m_channels, m_sampleRate, length, zeroNew);
        return;
    }
    // Within the capacity no memory is requested: the length changes and the guards move to the
    // new end. Buffers with a virtual reserve go on to the resize below, so their memory in use
    // follows the length.
    if (length <= m_capacity && m_virtualReserve == 0)
    {
        m_length = length;
        for (int32_t c = 0; c < m_channels; ++c)
            SetGuardSamples(c, length);
        return;
    }
    // The blocks keep their size and the length becomes the part beyond the capacity: capacity
    // 1000 and a requested length of 1200 give length 200 with the wrapped state set.
    if (wrap && length > m_capacity)
    {
        m_length = length - m_capacity;
        m_wrapped = true;
        for (int32_t c = 0; c < m_channels; ++c)
            SetGuardSamples(c, m_length);
        return;
    }
    ZE_ASSERT(!IsExternal() && "a borrowing buffer cannot grow its storage");
    CheckStorageSize(m_channels, length);
    // Measured from the capacity, since that is the size the blocks were allocated with; the
    // length may be smaller.
    const int64_t oldBytes = BlockBytes(m_capacity);
    const int64_t newBytes = BlockBytes(length);
    for (int32_t c = 0; c < m_channels; ++c)
    {
        if (!m_blocks[c])
        {
            AllocateChannel(c, length);
            continue;
        }
        if (m_virtualReserve > 0)
            ZeVirtualMemory::Resize(m_blocks[c], oldBytes, newBytes);
        else
            m_blocks[c] = ReallocateAligned(m_blocks[c], oldBytes, newBytes);
        // A reallocation may have moved the block, so the sample pointer is derived again.
        m_samples[c] = reinterpret_cast<float*>(static_cast<char*>(m_blocks[c]) + 4);
        SetGuardSamples(c, length);
        // m_length still holds the old length inside the loop, which marks where the new samples
        // begin; it may be updated only after the last channel.
        if (zeroNew && length > m_length)
        {
            if (Is16Bit())
                std::memset(GetChannel16(c) + m_length, 0, static_cast<size_t>(length - m_length) * 2);
            else
                std::memset(m_samples[c] + m_length, 0, static_cast<size_t>(length - m_length) * 4);
        }
    }
    m_length = length;
    m_capacity = length;
}

void ZeSampleBuffer::Reserve(int32_t channels, int32_t capacity)
{
    if (capacity == m_capacity)
        return;
    CheckStorageSize(channels, capacity);
    Clear();
    SizeTables(channels);
    m_channels = channels;
    for (int32_t c = 0; c < channels; ++c)
        AllocateChannel(c, capacity);
    // The length stays at the 0 that Clear left: the buffer has room but holds no samples yet.
    m_capacity = capacity;
}

void ZeSampleBuffer::SetChannelCount(int32_t channels)
{
    const int32_t old = m_channels;
    const bool hasStorage = HasStorage();
    if (hasStorage)
    {
        if (channels > old)
            CheckStorageSize(channels, m_capacity);
        // Surplus blocks are freed before SizeTables drops their entries, as their pointers would
        // be lost otherwise.
        for (int32_t c = channels; c < m_blocks.Count(); ++c)
            FreeChannelBlock(c);
    }
    // Without storage only the channel count is recorded, and the tables stay empty so that
    // HasStorage remains false.
    SizeTables(hasStorage ? channels : 0);
    m_channels = channels;
    if (!hasStorage)
        return;
    for (int32_t c = old; c < channels; ++c)
    {
        // New blocks take the full capacity, so all channels can later grow alike. AllocateChannel
        // puts the guards at the capacity, so they are set once more at the actual length.
        AllocateChannel(c, m_capacity);
        SetGuardSamples(c, m_length);
        std::memcpy(m_samples[c], m_samples[0], static_cast<size_t>(Is16Bit() ? m_length * 2 : m_length * 4));
    }
}

void ZeSampleBuffer::MakeStereo()
{
    if (m_channels >= 2)
        return;
    // SetChannelCount fills the second channel from channel 0, which has to exist.
    if (m_channels <= 0)
        throw ZeException("", "There are no channels.");
    SetChannelCount(2);
}

void ZeSampleBuffer::ShrinkToFit()
{
    // Borrowed arrays are not this buffer's to reallocate.
    if (IsExternal() || m_length >= m_capacity || !HasStorage())
        return;
    const int64_t oldBytes = BlockBytes(m_capacity);
    const int64_t newBytes = BlockBytes(m_length);
    for (int32_t c = 0; c < m_channels; ++c)
    {
        if (m_virtualReserve > 0)
            ZeVirtualMemory::Resize(m_blocks[c], oldBytes, newBytes);
        else
            m_blocks[c] = ReallocateAligned(m_blocks[c], oldBytes, newBytes);
        m_samples[c] = reinterpret_cast<float*>(static_cast<char*>(m_blocks[c]) + 4);
    }
    m_capacity = m_length;
}

void ZeSampleBuffer::SetVirtualReserve(int32_t samples)
{
    // The blocks must go while the old reserve value still tells FreeChannelBlock how they were
    // allocated.
    Clear();
    m_virtualReserve = samples;
}

void ZeSampleBuffer::SetVirtualReserve16(int32_t samples)
{
    Clear();
    // The reserve is kept in floats, so 16-bit samples count as half, rounded up: 5 samples
    // reserve 3 floats.
    m_virtualReserve = (samples + 1) / 2;
}

int32_t ZeSampleBuffer::GetMemorySize() const noexcept
{
    return m_capacity * m_channels * 4;
}

void ZeSampleBuffer::Zero() noexcept
{
    if (!HasStorage())
        return;
    const size_t bytes = static_cast<size_t>(m_length) * (Is16Bit() ? 2 : 4);
    for (int32_t c = 0; c < m_channels; ++c)
        std::memset(m_samples[c], 0, bytes);
}

void ZeSampleBuffer::AttachExternal(float** arrays, int32_t count, int32_t length, int32_t offset)
{
    // Clear comes before the flag is set: it frees the owned blocks only while the buffer is not
    // external, and it resets the flag itself.
    Clear();
    m_flags |= kFlagExternal;
    m_length = m_capacity = length;
    m_channels = count;
    SizeTables(count);
    for (int32_t c = 0; c < count; ++c)
    {
        m_samples[c] = arrays[c] + offset;
        m_blocks[c] = arrays[c];
    }
}

void ZeSampleBuffer::ReferTo(const ZeSampleBuffer& other, int32_t maxLength, int32_t offset)
{
    Clear();
    m_channels = other.m_channels;
    m_sampleRate = other.m_sampleRate;
    m_capacity = other.m_capacity;
    m_name = other.m_name;
    // The view never reaches past the other buffer: with maxLength 100 and a source of 80 samples
    // the length is 80, and the offset must then be 0.
    m_length = std::min(maxLength, other.m_length);
    m_flags |= kFlagExternal;
    // The offset is in samples: every channel of other is seen from that sample on. The block
    // moves with it, so that the channel stays one sample past its block as in owned storage.
    ZE_ASSERT(offset >= 0 && offset + m_length <= other.m_length && "the view lies inside the other buffer");
    const int32_t count = other.m_samples.Count();
    SizeTables(count);
    for (int32_t c = 0; c < count; ++c)
    {
        m_samples[c] = other.m_samples[c] + offset;
        m_blocks[c] = static_cast<float*>(other.m_blocks[c]) + offset;
    }
}

// Meant for storage that another holder keeps track of; an owned block that nobody else knows can
// no longer be freed after this call.
void ZeSampleBuffer::Detach() noexcept
{
    m_samples.Clear();
    m_blocks.Clear();
    m_flags &= ~kFlagExternal;
    m_length = 0;
    m_capacity = 0;
}

void ZeSampleBuffer::MakeOwnCopy()
{
    if (!IsExternal())
        return;
    CheckStorageSize(m_samples.Count(), m_length);
    const int32_t count = m_samples.Count();
    // Allocate every block first, so that a failure leaves the borrowed arrays in place.
    ZeSmallArray<float*, 2> borrowed;
    // AllocateChannel overwrites the sample pointers, so the borrowed ones are saved here both for
    // the copy and for the way back after a failure.
    for (int32_t c = 0; c < count; ++c)
        borrowed.Add(m_samples[c]);
    // Dropped before allocating, because FreeChannelBlock ignores blocks of an external buffer and
    // the cleanup below would then leak them.
    m_flags &= ~kFlagExternal;
    int32_t done = 0;
    try
    {
        for (; done < count; ++done)
            AllocateChannel(done, m_length);
    }
    catch (...)
    {
        // The new blocks of the finished channels are freed and their borrowed pointers put back;
        // the channel that failed still has its own.
        for (int32_t c = 0; c < done; ++c)
        {
            FreeChannelBlock(c);
            m_samples[c] = borrowed[c];
        }
        m_flags |= kFlagExternal;
        throw;
    }
    for (int32_t c = 0; c < count; ++c)
        std::memcpy(m_samples[c], borrowed[c], static_cast<size_t>(m_length) * (Is16Bit() ? 2 : 4));
    m_capacity = m_length;
}

void ZeSampleBuffer::Swap(ZeSampleBuffer& other) noexcept
{
    std::swap(m_samples, other.m_samples);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_length, other.m_length);
    std::swap(m_sampleRate, other.m_sampleRate);
    std::swap(m_channels, other.m_channels);
    std::swap(m_peak, other.m_peak);
    std::swap(m_capacity, other.m_capacity);
    // The reserve has to travel with the blocks, since it decides how they are freed.
    std::swap(m_virtualReserve, other.m_virtualReserve);
    std::swap(m_chunks, other.m_chunks);
    std::swap(m_bits, other.m_bits);
    constexpr uint8_t kSwapped = kFlagExternal | kFlagFloat | kFlag16Bit;
    const uint8_t mine = m_flags & kSwapped;
    m_flags = (m_flags & ~kSwapped) | (other.m_flags & kSwapped);
    other.m_flags = (other.m_flags & ~kSwapped) | mine;
}

void ZeSampleBuffer::CopyFrom(const ZeSampleBuffer& other)
{
    if (this == &other)
        return;
    Clear();
    m_readyWord.store(1, std::memory_order_seq_cst);
    m_sampleRate = other.m_sampleRate;
    m_peak = other.m_peak;
    m_bits = other.m_bits;
    constexpr uint8_t kCopied = kFlagFloat | kFlag16Bit;
    // The external flag is never copied: the samples go into blocks of this buffer's own even when
    // other only borrows them.
    m_flags = (m_flags & ~(kCopied | kFlagExternal)) | (other.m_flags & kCopied);
    if (!other.HasStorage())
    {
        // Nothing to copy, but the channel count is taken over so that a later SetLength creates
        // the right number of channels.
        m_channels = other.m_channels;
        return;
    }
    const bool is16 = Is16Bit();
    if (is16)
    {
        // The 16-bit blocks are sized in floats: size the storage as floats, then mark it 16-bit.
        m_flags &= ~kFlag16Bit;
        SetSize(other.m_channels, (other.m_length + 1) / 2);
        m_flags |= kFlag16Bit;
        m_length = m_capacity = other.m_length;
        for (int32_t c = 0; c < m_channels; ++c)
            SetGuardSamples(c, m_length);
    }
    else
    {
        SetSize(other.m_channels, other.m_length);
    }
    // Copies the samples without the guards, which were already set for this length.
    for (int32_t c = 0; c < m_channels; ++c)
        std::memcpy(m_samples[c], other.m_samples[c], static_cast<size_t>(m_length) * (is16 ? 2 : 4));
}

void ZeSampleBuffer::ConvertToFloat(ZeLock* lock, float gain)
{
    if (!Is16Bit())
        return;
    ZeSampleBuffer converted;
    converted.m_bits = m_bits;
    converted.SetFloat(IsFloat());
    converted.m_name = m_name;
    converted.SetFormat(m_channels, m_sampleRate, m_length, false);
    // Full scale is 32767, so with gain 1 that sample becomes about 1.0 and -32768 lands slightly
    // below -1.
    const float scale = gain * static_cast<float>(1.0 / 32767.0);
    for (int32_t c = 0; c < m_channels; ++c)
    {
        const int16_t* in = GetChannel16(c);
        float* out = converted.m_samples[c];
        for (int32_t i = 0; i < m_length; ++i)
            out[i] = static_cast<float>(in[i]) * scale;
    }
    if (lock)
    {
        // The conversion is finished by now, so the lock is held just for the exchange. The old
        // 16-bit blocks are freed when converted goes out of scope, after the guard has released
        // the lock.
        ZeLockGuard guard(*lock, true, 1);
        Swap(converted);
    }
    else
    {
        Swap(converted);
    }
}

void ZeSampleBuffer::ReadInterpolated(float* out, int32_t count, int32_t channel, double start, double step) const
{
    // Positions become fixed point with 32 fraction bits: 1.5 turns into 6442450944, whose upper
    // half is sample 1 and whose lower half is the fraction 0.5.
    const int64_t fixedStart = static_cast<int64_t>(start * 4294967296.0);
    const int64_t fixedStep = static_cast<int64_t>(step * 4294967296.0);
    ze::detail::audio::ReadCubic(out, count, m_samples[channel], m_length - 2, fixedStart, fixedStep);
}

void ZeSampleBuffer::TakeStorageFrom(ZeSampleBuffer& temporary) noexcept
{
    const int32_t channels = m_channels;
    const double rate = m_sampleRate;
    const int32_t bits = m_bits;
    const uint8_t flags = m_flags & (kFlagFloat | kFlag16Bit);
    const float peak = m_peak;
    // Frees this buffer's own blocks before the tables are replaced by those of the temporary.
    Clear();
    m_name = ZeString();
    // Both buffers use the same kind of block: a reserve-backed temporary exists only when this one has one.
    m_samples = std::move(temporary.m_samples);
    m_blocks = std::move(temporary.m_blocks);
    m_length = temporary.m_length;
    m_capacity = temporary.m_capacity;
    // Emptied explicitly so that the temporary's destructor finds no blocks to free; they now
    // belong to this buffer.
    temporary.m_samples.Clear();
    temporary.m_blocks.Clear();
    temporary.m_length = temporary.m_capacity = 0;
    m_channels = channels;
    m_sampleRate = rate;
    m_bits = bits;
    m_flags = (m_flags & ~(kFlagFloat | kFlag16Bit | kFlagExternal)) | flags;
    m_peak = peak;
}
