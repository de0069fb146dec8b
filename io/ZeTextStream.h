// ZeTextStream: text lines read from and written to any stream through a text codec; the CSV file loader.
#pragma once

#include "core/text/ZeString.h"

#include <memory>

class ZeCSVTable;
class ZeStream;
class ZeTextCodec;
class ZeReadBuffer;
class ZeWriteBuffer;

/// Reads and writes text lines on a stream through a shared text codec (UTF-8, UTF-16 or an
/// 8-bit code page, found by name). It buffers the stream's bytes and leaves decoding and
/// encoding to the codec. Open it for reading or for writing; a writer must be closed (Close)
/// before its stream is, or the last buffered bytes are lost; the destructor writes nothing.
///
/// Ownership: the stream is borrowed; codecs belong to the process. Thread: one thread at a time
/// (codecs are shared and stateless). Throws ZeException "No codec found for encoding {0}."
/// (code 0) for an unknown codec name; the UTF-16 codec's byte-order-mark failures and the
/// stream's own failures pass through. The end of the input is not a failure.
class ZeTextStream
{
public:
    ZeTextStream();
    ~ZeTextStream();
    ZeTextStream(const ZeTextStream&) = delete;
    ZeTextStream& operator=(const ZeTextStream&) = delete;

    /// Binds the stream for reading with the named codec, which reads its byte order mark (if
    /// any) first; bufferSize bytes are read from the stream at a time (at least 2).
    void OpenRead(ZeStream& stream, const ZeString& codecName, int32_t bufferSize);
    /// Binds the stream for writing with the named codec, which writes its byte order mark (if
    /// any); bytes are gathered in a 1024-byte buffer.
    void OpenWrite(ZeStream& stream, const ZeString& codecName);
    /// Replaces the codec; the buffered bytes stay.
    void SetCodec(const ZeString& codecName);

    /// Reads the next line (without its line end) into line; false when the stream ends before
    /// a further line.
    bool ReadLine(ZeString& line);
    /// Encodes the text, no line end.
    void WriteText(const ZeString& text);
    /// Encodes the text followed by a line feed.
    void WriteLine(const ZeString& text);

    /// Writes the bytes still gathered (a writer), then forgets stream and codec.
    void Close();
    /// Forgets stream and codec without writing anything.
    void Detach() noexcept;

    /// The bound stream, or null.
    ZeStream* GetStream() const noexcept { return m_stream; }
    /// The codec in use, or null.
    const ZeTextCodec* GetCodec() const noexcept { return m_codec; }

    /// Reads a whole "utf-8" file into the table (ZeCSVTable::Read), after the rows it has; the
    /// file is opened for reading and closed again. The file stream's failures ("could not be
    /// opened", code 257) and the table's pass through.
    static void LoadFromFile(ZeCSVTable& table, const ZeString& fileName);

private:
    ZeStream* m_stream = nullptr;
    const ZeTextCodec* m_codec = nullptr;
    std::unique_ptr<ZeReadBuffer> m_reader;
    std::unique_ptr<ZeWriteBuffer> m_writer;
};
