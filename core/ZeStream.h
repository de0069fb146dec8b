// ZeStream: the stream base and its refusing defaults, and the buffered byte input and output over a stream.
#pragma once

#include "core/ZeObject.h"
#include "core/ZeString.h"

#include <cstdint>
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

    /// The whole text of a UTF-8 stream (from 0 with rewind): every line followed by a line feed,
    /// then characters below 32 other than tab and line feed removed (ZeStream_UTF8Text.cpp).
    ZeString ReadAllTextUTF8(bool rewind);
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
/// the stream; owns its buffer. The owner calls Flush when done: the destructor does not write.
/// Failures are those of the stream's Write.
class ZeWriteBuffer
{
public:
    static constexpr int64_t kDefaultCapacity = 65536;

    explicit ZeWriteBuffer(ZeStream& target, int64_t capacity = kDefaultCapacity);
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

private:
    ZeStream* m_target;
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_position = 0;
    int64_t m_capacity;
};
