// ZeBase64Stream and ZeHexStream: encoding on write, unit-by-unit decoding on read.
#include "io/ZeBase64Stream.h"

#include "core/ZeException.h"

#include <cstring>
#include <limits>

namespace
{
constexpr int64_t kHexPieceBytes = 128;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Gives 0 to 15, or -1 for a character that is no hex digit; ZeHexStream::Read tests both halves
// before it joins them.
int32_t HexDigitValue(uint8_t c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

void ZeBase64Stream::Write(const void* data, int64_t count)
{
    m_encoder.Write(*m_inner, data, count);
}

// Serves leftover bytes first, then decodes units until count is reached or the text ends. Asking
// for 4 bytes reads 4 characters for 3 bytes, then 4 more: one of those 3 bytes completes the
// request and two wait in m_pending.
int64_t ZeBase64Stream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t delivered = 0;
    if (m_pendingCount > 0)
    {
        const int32_t take = count < m_pendingCount ? static_cast<int32_t>(count) : m_pendingCount;
        std::memcpy(out, m_pending + m_pendingStart, static_cast<size_t>(take));
        m_pendingStart += take;
        m_pendingCount -= take;
        delivered = take;
        if (delivered == count)
            return delivered;
    }
    // Reaching this point means the leftovers are used up, so the loop may overwrite m_pending.
    m_pendingStart = 0;
    m_pendingCount = 0;
    uint8_t chars[kUnitCharacters];
    uint8_t decoded[sizeof m_pending];
    while (delivered < count)
    {
        const int64_t wanted = count - delivered;
        // A unit is the wanted bytes' characters, rounded up to whole groups, at most 256.
        const int64_t ask = wanted >= kUnitCharacters ? kUnitCharacters : (wanted + 3) / 4 * 4;
        int64_t got = m_inner->Read(chars, ask);
        if (got > ask)
            got = ask;
        // At the end of the text one more DecodeUnit call, with no characters, flushes a carried
        // group.
        const bool atEnd = got <= 0;
        if (atEnd && m_groupCount == 0)
            break;
        const int64_t made = DecodeUnit(chars, atEnd ? 0 : got, atEnd, decoded);
        const int64_t fit = made < wanted ? made : wanted;
        std::memcpy(out + delivered, decoded, static_cast<size_t>(fit));
        delivered += fit;
        // Whole groups are decoded, so a unit can give more than wanted; the surplus is kept
        // because its characters are already consumed.
        if (fit < made)
        {
            m_pendingCount = static_cast<int32_t>(made - fit);
            std::memcpy(m_pending, decoded + fit, static_cast<size_t>(m_pendingCount));
            break;
        }
        if (atEnd)
            break;
    }
    return delivered;
}

// Works on m_group, which survives between calls: with three characters carried, the first new
// value completes a group. The out buffer must hold the bytes of n + 3 characters. After an
// invalid or an end character the rest of the unit is ignored.
int64_t ZeBase64Stream::DecodeUnit(const uint8_t* chars, int64_t n, bool atEnd, uint8_t* out) noexcept
{
    int64_t made = 0;
    bool flush = atEnd;
    for (int64_t i = 0; i < n; ++i)
    {
        const int32_t value = ze::detail::ClassifyBase64(chars[i]);
        if (value == ze::detail::kBase64Skip)
            continue;
        if (value == ze::detail::kBase64Invalid)
        {
            // The unit ends at once and the group begun is dropped.
            m_groupCount = 0;
            return made;
        }
        if (value == ze::detail::kBase64End)
        {
            flush = true;
            break;
        }
        m_group[m_groupCount++] = static_cast<uint8_t>(value);
        if (m_groupCount == 4)
        {
            // Values 19, 22, 5 and 46 give 77, 97 and 110; the casts drop the high bits that the
            // left shifts push out.
            out[made++] = static_cast<uint8_t>((m_group[0] << 2) | (m_group[1] >> 4));
            out[made++] = static_cast<uint8_t>((m_group[1] << 4) | (m_group[2] >> 2));
            out[made++] = static_cast<uint8_t>((m_group[2] << 6) | m_group[3]);
            m_groupCount = 0;
        }
    }
    // A group that the unit's characters left incomplete (line feeds shift the boundaries) is
    // carried into the next unit; at '=' or at the end of the text it gives its one or two bytes.
    if (flush)
    {
        // Two characters carry one byte and three carry two; a single one has just 6 bits and is
        // dropped. A second '=' finds the group empty and adds nothing.
        if (m_groupCount >= 2)
            out[made++] = static_cast<uint8_t>((m_group[0] << 2) | (m_group[1] >> 4));
        if (m_groupCount == 3)
            out[made++] = static_cast<uint8_t>((m_group[1] << 4) | (m_group[2] >> 2));
        m_groupCount = 0;
    }
    return made;
}

void ZeBase64Stream::Seek(int64_t, ZeSeekOrigin)
{
    throw ZeException("", "Service \"seek\" is not implemented.", ZeErrorCode::NotImplemented);
}

int64_t ZeBase64Stream::GetSize()
{
    // Ten characters give (2 + 1) * 3 = 9. Line feeds and padding count as characters too, so the
    // text may decode to fewer bytes.
    const int64_t n = m_inner->GetSize();
    if (n <= 0)
        return 0;
    // (n + 3) / 4 * 3 without overflowing at the largest sizes.
    return (n / 4 + (n % 4 != 0 ? 1 : 0)) * 3;
}

void ZeHexStream::Write(const void* data, int64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    char chars[2 * kHexPieceBytes];
    // 300 bytes go out as pieces of 128, 128 and 44, that is 256, 256 and 88 characters.
    while (count > 0)
    {
        const int64_t piece = count < kHexPieceBytes ? count : kHexPieceBytes;
        for (int64_t i = 0; i < piece; ++i)
        {
            // The high half comes first, as Read expects: 0xAF becomes 'A' (10), then 'F' (15).
            chars[2 * i] = kHexDigits[bytes[i] >> 4];
            chars[2 * i + 1] = kHexDigits[bytes[i] & 15];
        }
        m_inner->Write(chars, 2 * piece);
        bytes += piece;
        count -= piece;
    }
}

int64_t ZeHexStream::Read(void* buffer, int64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    uint8_t chars[2 * kHexPieceBytes];
    int64_t delivered = 0;
    while (delivered < count)
    {
        const int64_t wanted = count - delivered;
        const int64_t pairs = wanted < kHexPieceBytes ? wanted : kHexPieceBytes;
        int64_t got = m_inner->Read(chars, 2 * pairs);
        if (got > 2 * pairs)
            got = 2 * pairs;
        const int64_t gotPairs = got > 0 ? got / 2 : 0;
        for (int64_t i = 0; i < gotPairs; ++i)
        {
            const int32_t high = HexDigitValue(chars[2 * i]);
            const int32_t low = HexDigitValue(chars[2 * i + 1]);
            if (high < 0 || low < 0)
                throw ZeException("", "Invalid character to be converted to a number.", ZeErrorCode::General);
            out[delivered++] = static_cast<uint8_t>((high << 4) | low);
        }
        // A piece with fewer pairs than asked for ends the call with a short count.
        if (gotPairs < pairs)
            break;
    }
    return delivered;
}

void ZeHexStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    int64_t doubled;
    // An offset whose double does not fit is held at the limit of its own sign, so it cannot wrap
    // round to the opposite direction.
    if (__builtin_mul_overflow(offset, 2, &doubled))
        doubled = offset < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    m_inner->Seek(doubled, origin);
}
