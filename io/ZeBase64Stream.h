// ZeBase64Stream and ZeHexStream: streams that encode bytes as BASE64 or hex text on the fly.
#pragma once

#include "core/streams/ZeStream.h"
#include "core/text/codecs/ZeBase64.h"

#include <cstdint>

/// Bytes written become the framework's BASE64 text on the inner stream ('+' and '-' for 62 and
/// 63, '=' padding); bytes read are decoded from the inner stream's text in units of up to 256
/// characters: line feeds are skipped, '=' or an invalid character ends the unit (an invalid one
/// drops the group begun), a group left incomplete by the unit's end continues in the next unit
/// and gives its last bytes at the end of the text. Decoding never raises.
/// The inner stream is not owned and must outlive this one. The owner calls Finish after the
/// last Write: the destructor writes nothing. A stream is used either to write or to read.
/// It keeps no position (GetPosition is 0) and refuses to seek ("Service \"seek\" is not
/// implemented.", code 1). Failures of the inner stream pass through. Thread: one at a time.
class ZeBase64Stream : public ZeStream
{
public:
    explicit ZeBase64Stream(ZeStream* inner) noexcept
        : m_inner(inner)
    {
    }
    ZeBase64Stream(const ZeBase64Stream&) = delete;
    ZeBase64Stream& operator=(const ZeBase64Stream&) = delete;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override { return 0; }
    /// Flushes the inner stream; a pending incomplete group stays pending.
    void Flush() override { m_inner->Flush(); }
    bool IsEndOfStream() override { return m_inner->IsEndOfStream(); }
    /// The bytes that the inner stream's characters can hold at most: (n + 3) / 4 * 3.
    int64_t GetSize() override;
    bool IsOpen() override { return m_inner != nullptr; }

    /// Writes a pending group of one or two bytes with its padding ("==" or "="), if any.
    void Finish() { m_encoder.Finish(*m_inner); }

private:
    static constexpr int32_t kUnitCharacters = 256;

    /// Decodes n characters onto the carried group; atEnd finishes the group. Returns the bytes.
    int64_t DecodeUnit(const uint8_t* chars, int64_t n, bool atEnd, uint8_t* out) noexcept;

    ZeStream* m_inner;
    ze::detail::Base64Encoder m_encoder;
    // Character values of a group begun in an earlier unit.
    uint8_t m_group[4] = {};
    int32_t m_groupCount = 0;
    // Decoded bytes of the last unit that the caller did not take yet (a carried group included).
    uint8_t m_pending[ze::detail::Base64DecodedCapacity(kUnitCharacters + 3)] = {};
    int32_t m_pendingStart = 0;
    int32_t m_pendingCount = 0;
};

/// Bytes written become two upper-case hex digits each on the inner stream; bytes read are made of
/// digit pairs (0-9, A-F, a-f; anything else raises "Invalid character to be converted to a
/// number.", code 0). Positions and sizes are the inner stream's halved; Seek doubles the offset.
/// The inner stream is not owned. Thread: one at a time.
class ZeHexStream : public ZeStream
{
public:
    explicit ZeHexStream(ZeStream* inner) noexcept
        : m_inner(inner)
    {
    }
    ZeHexStream(const ZeHexStream&) = delete;
    ZeHexStream& operator=(const ZeHexStream&) = delete;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override { return m_inner->GetPosition() / 2; }
    void Flush() override { m_inner->Flush(); }
    bool IsEndOfStream() override { return m_inner->IsEndOfStream(); }
    int64_t GetSize() override { return m_inner->GetSize() / 2; }
    bool IsOpen() override { return m_inner != nullptr; }

private:
    ZeStream* m_inner;
};
