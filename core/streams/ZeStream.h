// ZeStream: the stream base and its refusing defaults, and the buffered byte input and output over a stream.
#pragma once

#include "core/ZeObject.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <functional>
#include <memory>

/// Seek origins of ZeStream::Seek.
enum class ZeSeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2,
};

/// What ZeStream::ReadLineRaw reports.
enum class ZeLineResult : int32_t
{
    Complete = 0,  ///< a line (possibly empty) ended at a line feed or a zero byte
    Continues = 1, ///< the buffer is full and the line goes on
    Ended = 2,     ///< the stream ended before anything was stored
};

/// Where ZeStream::CopyDataWithProgress reports how far it has come, as a fraction of the source's
/// size. Both receivers are optional: the first stands for a processing dialog's first bar, the
/// second for a progress bar (the layers above bind them, as the streams know no controls). A
/// receiver may throw to stop the copy (a cancelled dialog does); the exception passes through.
struct ZeCopyProgress
{
    std::function<void(double)> dialog;
    std::function<void(double)> progressBar;
};

/// The base of every stream: files, memory, windows on streams, compression, text forms, hashes.
/// A stream class overrides the services it can offer; each refusing default here throws
/// ZeException code 1 ("Service \"...\" is not implemented.") and touches no state, so a caller
/// that asks a stream for a service it lacks gets a clear failure. Sizes, counts and positions
/// are signed 64-bit. Texts are written as UTF-8 (a borrowed 8-bit literal byte for byte).
/// Layered streams do not own the stream below them unless their class says so.
/// Thread: a stream belongs to one thread at a time. Failures of the medium throw ZeException.
class ZeStream : public ZeObject
{
public:
    /// The stream this one is layered on (not owned by the caller).
    virtual ZeStream* GetSubStream();
    /// Writes count bytes.
    virtual void Write(const void* data, int64_t count);
    /// Writes count zero bytes through Write, in pieces of at most 1024 bytes.
    virtual void WritePadding(int64_t count);
    /// Reads up to count bytes into buffer; returns how many were read (0 at the end). A short
    /// read is no failure: readers that need the bytes call ThrowReadError.
    virtual int64_t Read(void* buffer, int64_t count);
    /// Reads one line of bytes into buffer (capacity includes the zero terminator); carriage
    /// returns are skipped, the line feed is consumed.
    virtual ZeLineResult ReadLineRaw(char* buffer, int64_t capacity);
    /// Writes the text's UTF-8 bytes (a borrowed literal byte for byte), no line end.
    virtual void WriteText(const ZeString& text);
    /// WriteText, then "\n" when unixLineEnd is set, else "\r\n".
    virtual void WriteLine(const ZeString& text, bool unixLineEnd);
    /// Moves to offset from origin. The default moves forward only, by reading and discarding.
    virtual void Seek(int64_t offset, ZeSeekOrigin origin);
    virtual int64_t GetPosition();
    /// Writes out anything the stream holds back.
    virtual void Flush();
    virtual bool IsEndOfStream();
    /// Cuts the stream at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    /// True while the stream is bound to something.
    virtual bool IsOpen() { return true; }

    /// Raises ZeException "Could not read the required data from stream." (code 256).
    [[noreturn]] static void ThrowReadError();
    /// Reads exactly count bytes or raises ThrowReadError.
    void ReadExactly(void* buffer, int64_t count);

    // Utilities over any stream's services (ZeStream_Utilities.cpp). They raise nothing of their
    // own except ReadLineOrThrow; failures of the streams pass through.

    /// Copies up to maximum bytes in 64 KB pieces, stopping after the first piece that is not a
    /// full 64 KB; returns the bytes copied. Pass INT64_MAX for everything.
    static int64_t CopyData(ZeStream& source, ZeStream& target, int64_t maximum);
    /// CopyData that, before each piece, advances the fraction done by 65536 / source.GetSize()
    /// (single precision, from 0, so the first report is already one piece's share) and reports it
    /// to each receiver present. A source without a positive size reports 0 throughout.
    static int64_t CopyDataWithProgress(ZeStream& source, ZeStream& target, const ZeCopyProgress& progress,
                                        int64_t maximum);
    /// Copies in 1 MB pieces until a piece comes back short; returns the bytes copied.
    static int64_t CopyAll(ZeStream& source, ZeStream& target);
    /// Compares the rest of two streams in 4 KB pieces: 0 when equal, else negative or positive.
    /// Pieces of different lengths return their difference at once, leaving both streams there;
    /// otherwise both are rewound to 0 before returning.
    static int32_t Compare(ZeStream& first, ZeStream& second);
    /// Writes count copies of value, in pieces of at most 1024 bytes.
    void WriteFill(uint8_t value, int64_t count);
    /// Writes count filler bytes: 32-bit draws of a 48-bit generator seeded from the millisecond
    /// timer, each as a little-endian 64-bit word (upper half zero), the last word cut.
    void WriteRandom(int64_t count);
    /// Writes the printf-style formatted text (at most 8191 bytes; longer output is cut).
    void WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Reads one line of bytes, each byte one character (or the whole line decoded as UTF-8).
    /// False only when the stream ended before the line began; an empty line is true.
    bool ReadLine(ZeString& text, bool decodeUTF8);
    /// ReadLine that raises "Could not load a line from stream." (code 256) instead of false.
    ZeString ReadLineOrThrow(bool decodeUTF8);
    /// Up to count lines, each preceded by a line feed; stops quietly at the end.
    ZeString ReadLines(int32_t count);
    /// The rest of the stream (all of it with rewind) as 8-bit text: zero bytes become line feeds,
    /// characters below 32 other than tab and line feed are dropped.
    ZeString ReadAllText(bool rewind);
    /// The whole text of a UTF-8 stream (from 0 with rewind): every line followed by a line feed,
    /// then characters below 32 other than tab and line feed removed (ZeStream_UTF8Text.cpp).
    ZeString ReadAllTextUTF8(bool rewind);
    /// The next byte that is neither zero nor a carriage return, as a character; 0 at the end.
    char16_t ReadChar();

    // BASE64, hex and C-array texts of stream content (ZeStream_Base64.cpp).

    /// The stream's content (from 0 with rewind) in the framework's BASE64 dialect, "$" first
    /// with marker.
    static ZeString ReadAllAsBase64Text(ZeStream& stream, bool rewind, bool marker);
    /// Decodes the text and writes its bytes with one Write; returns their number. With marker, a
    /// text that does not begin with '$' is hex (WriteHexText). Invalid characters end the data.
    static int64_t WriteBase64Text(ZeStream& stream, const ZeString& text, bool marker);
    /// Writes one byte per pair of hex digits (an odd last digit is ignored); returns the pairs.
    /// A non-digit raises "Invalid character to be converted to a number." (code 0) after the
    /// bytes before it were written.
    static int64_t WriteHexText(ZeStream& stream, const ZeString& text);
    /// The stream's content (from 0 with rewind) as upper-case hex, two digits per byte.
    static ZeString ReadAllAsHexText(ZeStream& stream, bool rewind);
    /// Writes "$" and the BASE64 text of source's rest to target, its last group finished.
    static void WriteAsBase64(ZeStream& source, ZeStream& target);
    /// C source of a byte array: prefix (and a blank), "unsigned char name[size] = {", the body
    /// lines and "};".
    static ZeString ToCArrayText(ZeStream& stream, const ZeString& prefix, const ZeString& name, int32_t valuesPerLine,
                                 bool hex, const ZeString& indent, bool lineFeeds);
    /// The value lines alone: from 0, valuesPerLine values a line, each followed by a comma except
    /// the last one; decimal, or "0x" with two upper-case hex digits.
    static ZeString ToCArrayBody(ZeStream& stream, int32_t valuesPerLine, bool hex, const ZeString& indent,
                                 bool lineFeeds);
};

/// The byte input of the text line readers: a buffer refilled from a source stream by one
/// ZeStream::Read of up to the capacity at a time. Does not own the stream; owns its buffer.
/// NextByte and NextUnit16 raise ZeException "No more data in source stream." (code 256) when
/// the stream has nothing more; the Try forms answer false instead.
class ZeReadBuffer
{
public:
    static constexpr int64_t kDefaultCapacity = 1024;

    explicit ZeReadBuffer(ZeStream& source, int64_t capacity = kDefaultCapacity);
    ZeReadBuffer(const ZeReadBuffer&) = delete;
    ZeReadBuffer& operator=(const ZeReadBuffer&) = delete;

    ZeStream& GetSource() const noexcept { return *m_source; }
    int64_t GetCapacity() const noexcept { return m_capacity; }

    /// The next byte, refilling first when every buffered byte has been read.
    uint8_t NextByte();
    /// The next two bytes as a little-endian unit; a single unread byte moves to the front and
    /// the read fills the rest.
    char16_t NextUnit16();

    /// NextByte that answers false at the end of the source.
    bool TryNextByte(uint8_t& byte)
    {
        if (m_position == m_filled && !Refill())
            return false;
        byte = m_buffer[m_position++];
        return true;
    }
    /// NextUnit16 that answers false at the end of the source (an odd last byte is lost).
    bool TryNextUnit16(char16_t& unit);

    /// The buffered bytes not read yet, for readers that scan in place; Skip marks n of them read.
    const uint8_t* Pending() const noexcept { return m_buffer.get() + m_position; }
    int32_t PendingCount() const noexcept { return m_filled - m_position; }
    void Skip(int32_t n) noexcept { m_position += n; }
    /// One read of up to the capacity into the emptied buffer; false when it returns 0 or less.
    bool Refill();

private:
    ZeStream* m_source;
    std::unique_ptr<uint8_t[]> m_buffer;
    int64_t m_capacity;
    int32_t m_filled = 0;
    int32_t m_position = 0;
};

/// The buffered byte output of the compact binary writers and the text codecs. Writing n bytes:
/// when position + n reaches the capacity, the buffered bytes go to the stream first and the n
/// bytes then go to the stream directly; otherwise they are copied into the buffer. Does not own
/// the stream, which must outlive the buffer; owns its buffer. The owner calls Flush when done,
/// so that it hears of failures; the destructor writes what is still pending and swallows a
/// failure (Discard first to drop the bytes). Failures are those of the stream's Write.
class ZeWriteBuffer
{
public:
    static constexpr int64_t kDefaultCapacity = 65536;

    explicit ZeWriteBuffer(ZeStream& target, int64_t capacity = kDefaultCapacity);
    ~ZeWriteBuffer();
    ZeWriteBuffer(const ZeWriteBuffer&) = delete;
    ZeWriteBuffer& operator=(const ZeWriteBuffer&) = delete;

    ZeStream& GetTarget() const noexcept { return *m_target; }
    int32_t GetPosition() const noexcept { return m_position; }
    int64_t GetCapacity() const noexcept { return m_capacity; }
    /// Bytes of capacity left after the buffered ones.
    int64_t GetRoom() const noexcept { return m_capacity - m_position; }

    void Write(const void* data, int64_t count);
    /// Copies count <= GetRoom() bytes into the buffer without the overflow rule.
    void Put(const void* data, int32_t count) noexcept;
    /// Writes the buffered bytes to the stream; the position goes back to 0.
    void Flush();
    /// Drops the buffered bytes without writing them.
    void Discard() noexcept { m_position = 0; }

private:
    ZeStream* m_target;
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_position = 0;
    int64_t m_capacity;
};

namespace ze::detail
{
/// The position a seek lands on in a stream of size bytes (size >= 0) now at position: offset from
/// the start, the position or the end, clamped into [0, size] (an offset that overflows lies beyond
/// one end). Throws ZeException "Invalid seek origin." (code 2) for another origin.
int64_t ClampedSeekTarget(int64_t position, int64_t size, int64_t offset, ZeSeekOrigin origin);
} // namespace ze::detail
