// ZeTextStream: binds a codec and a byte buffer to a stream for reading or writing text lines; the CSV
// table's file loader.
#include "io/ZeTextStream.h"

#include "core/ZeAssert.h"
#include "core/streams/ZeStream.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeCSVTable.h"
#include "io/ZeFileStream.h"

namespace
{
constexpr int64_t kWriteBufferSize = 1024;
} // namespace

ZeTextStream::ZeTextStream() = default;

ZeTextStream::~ZeTextStream()
{
    // A writer that was not closed loses its gathered bytes, as Detach does.
    Detach();
}

void ZeTextStream::OpenRead(ZeStream& stream, const ZeString& codecName, int32_t bufferSize)
{
    // The codec lookup and its header check may fail: both run before anything changes here.
    const ZeTextCodec& codec = ZeTextCodec::GetCodec(codecName);
    codec.ReadHeader(stream);
    m_reader = std::make_unique<ZeReadBuffer>(stream, bufferSize < 2 ? 2 : bufferSize);
    m_writer.reset();
    m_stream = &stream;
    m_codec = &codec;
}

void ZeTextStream::OpenWrite(ZeStream& stream, const ZeString& codecName)
{
    const ZeTextCodec& codec = ZeTextCodec::GetCodec(codecName);
    codec.WriteHeader(stream);
    m_writer = std::make_unique<ZeWriteBuffer>(stream, kWriteBufferSize);
    m_reader.reset();
    m_stream = &stream;
    m_codec = &codec;
}

void ZeTextStream::SetCodec(const ZeString& codecName)
{
    m_codec = &ZeTextCodec::GetCodec(codecName);
}

bool ZeTextStream::ReadLine(ZeString& line)
{
    ZE_ASSERT(m_codec && m_reader && "ReadLine on a text stream not opened for reading");
    return m_codec->ReadLine(*m_reader, line);
}

void ZeTextStream::WriteText(const ZeString& text)
{
    ZE_ASSERT(m_codec && m_writer && "WriteText on a text stream not opened for writing");
    m_codec->Write(*m_writer, text);
}

void ZeTextStream::WriteLine(const ZeString& text)
{
    ZE_ASSERT(m_codec && m_writer && "WriteLine on a text stream not opened for writing");
    m_codec->WriteLine(*m_writer, text);
}

void ZeTextStream::Close()
{
    if (m_writer)
        m_writer->Flush();
    Detach();
}

void ZeTextStream::Detach() noexcept
{
    if (m_writer)
        m_writer->Discard();
    m_reader.reset();
    m_writer.reset();
    m_stream = nullptr;
    m_codec = nullptr;
}

void ZeTextStream::LoadFromFile(ZeCSVTable& table, const ZeString& fileName)
{
    ZeFileStream file(fileName, ZeFileStream::kRead);
    table.Read(file);
    file.Close();
}
