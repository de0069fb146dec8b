// ZeFormatScanner: cuts an input text into arguments by a formatter pattern ("{2}.{1}.{0}").
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The reverse of ZeFormatter: matches an input text against a pattern in the same placeholder
/// language and cuts out the text of each placeholder; the caller reads the arguments back in index
/// order (argument 0 first) and then tests GetMatchCount():
///
///     int32_t h = 0, m = 0;
///     ZeFormatScanner scan("{0}:{1;02}", text);
///     if (scan.ReadInteger(h).ReadInteger(m).GetMatchCount() == 2) ...
///
/// An argument ends at the pattern character that follows its placeholder (at the first white
/// space or control character when that is white space or the pattern's end). Literal characters
/// must match exactly; one white-space character in the pattern matches a run of them. A mismatch
/// stops the scan quietly: the slots it did not reach stay empty. A numeric read that finds no
/// number (nor a '-') fails, lowers the match count to its own index and turns later reads into
/// no-ops. Numbers read with "x" in their placeholder are hexadecimal; real numbers take '.' or ','
/// as the decimal point whatever the process locale.
///
/// Throws ZeException (code 0) from the constructor when the scan reaches a placeholder that the
/// pattern leaves open or whose index is outside 0 to 31. A stack object of one thread.
class ZeFormatScanner
{
public:
    static constexpr int32_t kSlotCount = 32;

    ZeFormatScanner(const ZeString& pattern, const ZeString& input);
    ZeFormatScanner(const ZeFormatScanner&) = delete;
    ZeFormatScanner& operator=(const ZeFormatScanner&) = delete;
    ~ZeFormatScanner();

    /// Copies the argument's text.
    template <int N> ZeFormatScanner& ReadString(ZeStringT<N>& out)
    {
        if (const ZeString* text = NextText())
        {
            out = *text;
            ++m_cursor;
        }
        return *this;
    }
    /// The argument's first character (0 for an empty text).
    ZeFormatScanner& ReadChar(char16_t& out);
    /// Optional '-' and digits in 64 bits; never fails.
    ZeFormatScanner& ReadInt64(int64_t& out);
    ZeFormatScanner& ReadUInt64(uint64_t& out);
    ZeFormatScanner& ReadInteger(int32_t& out);
    ZeFormatScanner& ReadUnsigned(uint32_t& out);
    ZeFormatScanner& ReadShort(int16_t& out);
    ZeFormatScanner& ReadUShort(uint16_t& out);
    ZeFormatScanner& ReadSByte(int8_t& out);
    ZeFormatScanner& ReadByte(uint8_t& out);
    /// A real number with '.' or ',' as the decimal point (0 when there is none); never fails.
    ZeFormatScanner& ReadDouble(double& out);
    ZeFormatScanner& ReadFloat(float& out);

    /// The placeholders reached by the scan, lowered by a failed numeric read.
    int32_t GetMatchCount() const noexcept { return m_matchCount; }
    /// The highest placeholder index met plus one.
    int32_t GetSlotCount() const noexcept { return m_slotCount; }
    /// The index of the argument the next read takes.
    int32_t GetCursor() const noexcept { return m_cursor; }

private:
    enum class Sign
    {
        None,
        Optional,
    };
    enum class Failure
    {
        Possible, // no sign and no digit fails the read
        Never,
    };
    struct Slot
    {
        ZeString text;
        uint8_t flags = 0; // bit 0 "x" (hexadecimal), bit 1 "+" (not used in reading)
    };

    void Scan(ZeTextRef pattern);
    // The text of the argument at the cursor, or null when the reads are over.
    const ZeString* NextText() const noexcept;
    template <typename T> ZeFormatScanner& ReadNumber(T& out, Sign sign, Failure failure);

    Slot m_slots[kSlotCount];
    ZeString m_text;
    int32_t m_matchCount = 0;
    int32_t m_slotCount = 0;
    int32_t m_cursor = 0;
};
