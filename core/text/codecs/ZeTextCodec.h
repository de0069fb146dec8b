// ZeTextCodec: the text codecs (UTF-8, UTF-16, "ascii" and 28 single-byte code pages) found by encoding name.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeStream;
class ZeReadBuffer;
class ZeWriteBuffer;
struct ZeCodePage;

/// Turns bytes of one character encoding into UTF-16 text and back, reads a text file line by
/// line and writes texts to a byte buffer.
///
/// Codecs hold no per-call state: one instance of each lives for the process and is shared by all
/// threads (GetCodec hands out references; nobody deletes a codec). Characters of an 8-bit literal
/// string count as U+0000..U+00FF everywhere. Decoding never fails: broken input decodes by each
/// codec's rules. Encoding drops what the encoding cannot hold: a character no byte of a code page
/// produces, and a lone UTF-16 surrogate in UTF-8 (the unit after it is still encoded).
/// Throws ZeException for an unknown encoding name and for a bad UTF-16 byte order mark; stream
/// failures pass through.
class ZeTextCodec : public ZeObject
{
public:
    /// The codec's name ("utf8", "utf16", "ascii" or a code page's first alias).
    virtual ZeString GetName() const = 0;
    /// The text of size bytes at data (nothing for a size of 0 or less).
    virtual ZeString DecodeBytes(const uint8_t* data, int64_t size) const = 0;
    /// The most bytes EncodeTo writes for a text of length units, terminator included.
    virtual int64_t GetEncodedCapacity(int32_t length) const noexcept = 0;
    /// Writes the bytes of the text, then a terminating zero (a zero unit in UTF-16) when asked, to
    /// out, which holds GetEncodedCapacity(text length) bytes; returns the bytes written.
    virtual int64_t EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const = 0;
    /// Reads and checks the byte order mark; nothing for codecs without one.
    virtual void ReadHeader(ZeStream& source) const;
    /// Writes the byte order mark; nothing for codecs without one.
    virtual void WriteHeader(ZeStream& target) const;
    /// Reads one line into line: carriage returns are skipped, a line feed or a zero ends the line.
    /// False only when the data ended before any character of a line; the last line counts without
    /// a final line feed.
    virtual bool ReadLine(ZeReadBuffer& buffer, ZeString& line) const = 0;
    /// Appends the bytes of the text, no terminator.
    virtual void Write(ZeWriteBuffer& buffer, const ZeString& text) const = 0;
    /// Write of the text followed by a line feed, encoded like the text.
    virtual void WriteLine(ZeWriteBuffer& buffer, const ZeString& text) const;

    /// The text of the block's bytes.
    ZeString Decode(const ZeMemoryBlock& block) const;
    /// A new block of the text's bytes, with a terminating zero (a zero unit in UTF-16) when asked.
    ZeMemoryBlock Encode(const ZeString& text, bool terminate) const;

    /// The codec for an encoding name: "" gives "ascii"; "utf8"/"utf-8" and "utf16"/"utf-16" the
    /// Unicode codecs; otherwise any alias of the code pages, ignoring ASCII case. Throws
    /// ZeException "No codec found for encoding {0}." (code 0) for any other name. Any thread.
    static const ZeTextCodec& GetCodec(const ZeString& name);
    /// Empties the alias map and every code page's reverse map (tear-down; no codec in use).
    static void ReleaseCodecs() noexcept;
};

/// "ascii": bytes are the characters 0-255. Encode folds characters from 256 up to their base
/// letter (else their low 8 bits); Write writes such a character as its base letter, or '?' when
/// it has none in 0-255, never as a cut low byte (which could be a terminating zero).
class ZeASCIICodec final : public ZeTextCodec
{
public:
    ZeString GetName() const override;
    ZeString DecodeBytes(const uint8_t* data, int64_t size) const override;
    int64_t GetEncodedCapacity(int32_t length) const noexcept override;
    int64_t EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const override;
    bool ReadLine(ZeReadBuffer& buffer, ZeString& line) const override;
    void Write(ZeWriteBuffer& buffer, const ZeString& text) const override;
};

/// "utf8": UTF-8 without a byte order mark (one on reading is dropped). Broken sequences decode
/// to U+0001; stray bytes are skipped. The code points U+10FE01..U+10FEFF encode to the single
/// byte of their low 8 bits, a way to carry raw bytes through UTF-16 text. A lone surrogate is
/// dropped on encoding.
class ZeUTF8Codec final : public ZeTextCodec
{
public:
    ZeString GetName() const override;
    ZeString DecodeBytes(const uint8_t* data, int64_t size) const override;
    int64_t GetEncodedCapacity(int32_t length) const noexcept override;
    int64_t EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const override;
    bool ReadLine(ZeReadBuffer& buffer, ZeString& line) const override;
    void Write(ZeWriteBuffer& buffer, const ZeString& text) const override;
};

/// "utf16": UTF-16 little-endian; files start with the byte order mark FF FE.
class ZeUTF16Codec final : public ZeTextCodec
{
public:
    ZeString GetName() const override;
    ZeString DecodeBytes(const uint8_t* data, int64_t size) const override;
    int64_t GetEncodedCapacity(int32_t length) const noexcept override;
    int64_t EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const override;
    /// Throws "Could not read the required data from stream." (code 256) when two bytes cannot be
    /// read, "Invalid UTF8 header." (code 0) when they are not FF FE.
    void ReadHeader(ZeStream& source) const override;
    void WriteHeader(ZeStream& target) const override;
    bool ReadLine(ZeReadBuffer& buffer, ZeString& line) const override;
    void Write(ZeWriteBuffer& buffer, const ZeString& text) const override;
};

/// A single-byte code page: bytes 0x00-0x7F are ASCII, 0x80-0xFF go through the code page's
/// table (U+FFFD for bytes it leaves undefined). Characters it cannot encode are dropped. Its
/// reverse map (character to byte) is built once, on first use, under a lock.
class ZeCodePageCodec final : public ZeTextCodec
{
public:
    ZeCodePageCodec() noexcept = default;
    ZeString GetName() const override;
    ZeString DecodeBytes(const uint8_t* data, int64_t size) const override;
    int64_t GetEncodedCapacity(int32_t length) const noexcept override;
    int64_t EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const override;
    bool ReadLine(ZeReadBuffer& buffer, ZeString& line) const override;
    void Write(ZeWriteBuffer& buffer, const ZeString& text) const override;

    /// Attaches the code page (registry set-up only).
    void Attach(ZeCodePage* page) noexcept { m_page = page; }

private:
    ZeCodePage* m_page = nullptr;
};

/// A new block of the text's UTF-8 bytes (the UTF-8 codec's Encode), with a zero byte when terminate.
ZeMemoryBlock StringToUTF8(const ZeString& text, bool terminate);

namespace ze::detail
{
/// The UTF-8 bytes of the text (and a zero when terminate) written to out, which holds
/// 3 x length + 1 bytes; returns the count. The rules of ZeUTF8Codec.
int64_t EncodeUTF8(ZeTextRef text, bool terminate, uint8_t* out) noexcept;
} // namespace ze::detail
