// ZeVariant: the typed value of attributes and element values, its conversions and its tagged binary form.
#include "core/ZeVariant.h"

#include "core/ZeBase64.h"
#include "core/ZeException.h"
#include "core/ZeFormatter.h"
#include "core/ZeRect.h"
#include "core/ZeStream.h"
#include "core/ZeTextCodec.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace
{
// Threshold under which two floating-point values count as equal and a value as false.
constexpr double kEpsilon = 1e-10;

// Pieces in which inflated bytes travel to a stream.
constexpr int64_t kCopyPiece = 65536;

// zlib counts its input and output in unsigned int; larger spans are handed over in slices.
constexpr int64_t kZlibSlice = 1 << 30;

[[noreturn]] void ThrowNotABuffer()
{
    throw ZeException(ZeString(), "Not a buffer variant.", ZeErrorCode::General);
}

[[noreturn]] void ThrowRangeNotAvailable()
{
    throw ZeException(ZeString(), "Data range not available.", ZeErrorCode::InvalidContent);
}

[[noreturn]] void ThrowInvalidCompressed()
{
    throw ZeException(ZeString(), "Source compressed stream has invalid content.", ZeErrorCode::InvalidContent);
}

// Rounds to the nearest integer, ties to even, in 32 bits; anything outside that range (NaN too)
// gives the lowest int32, as the processor's conversion does.
int32_t RoundToInt32(double value) noexcept
{
    const double rounded = std::nearbyint(value);
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
        return static_cast<int32_t>(rounded);
    return INT32_MIN;
}

int32_t CompareReals(double d) noexcept
{
    if (d < -kEpsilon)
        return -1;
    return d > kEpsilon ? 1 : 0;
}

int32_t CompareTexts(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareRange(0, b, 0, INT32_MAX);
}

// A new pooled block owning a copy of size bytes.
std::unique_ptr<ZeMemoryBlock> CopyBlock(const uint8_t* data, int64_t size)
{
    auto block = std::make_unique<ZeMemoryBlock>();
    if (size > 0)
    {
        block->Resize(size);
        std::memcpy(block->GetData(), data, static_cast<size_t>(size));
    }
    return block;
}

// Deflates size bytes at level 9 in the zlib format into block (sized to what was produced).
void Deflate(const uint8_t* data, int64_t size, ZeMemoryBlock& block)
{
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw ZeException(ZeString(), "Could not initialize deflating.", ZeErrorCode::SetupFailed);
    struct End
    {
        z_stream* z;
        ~End() { deflateEnd(z); }
    } end{&z};

    block.Resize(static_cast<int64_t>(deflateBound(&z, static_cast<uLong>(size))));
    int64_t consumed = 0;
    int64_t produced = 0;
    for (;;)
    {
        const int64_t inSlice = std::min(size - consumed, kZlibSlice);
        const int64_t outSlice = std::min(block.GetSize() - produced, kZlibSlice);
        z.next_in = const_cast<Bytef*>(data + consumed);
        z.avail_in = static_cast<uInt>(inSlice);
        z.next_out = block.GetData() + produced;
        z.avail_out = static_cast<uInt>(outSlice);
        const bool last = consumed + inSlice == size;
        const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        consumed += inSlice - z.avail_in;
        produced += outSlice - z.avail_out;
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw ZeException(ZeString(), "Could not deflate.", ZeErrorCode::General);
        if (produced == block.GetSize())
            block.Resize(block.GetSize() * 2 + 64); // deflateBound is an upper bound; kept as a safety net
    }
    block.Resize(produced);
}

// Inflates a zlib stream of size bytes, handing the output to sink in pieces of up to kCopyPiece
// bytes until the stream ends or maximum bytes have been produced; returns the bytes produced.
// Damaged or truncated data throws before the piece it spoils reaches the sink.
template <class Sink> int64_t Inflate(const uint8_t* data, int64_t size, int64_t maximum, Sink&& sink)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ZeException(ZeString(), "Could not initialize inflating.", ZeErrorCode::SetupFailed);
    struct End
    {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};

    auto piece = std::make_unique<uint8_t[]>(kCopyPiece);
    int64_t consumed = 0;
    int64_t total = 0;
    bool ended = false;
    while (!ended && total < maximum)
    {
        const int64_t want = std::min(kCopyPiece, maximum - total);
        z.next_out = piece.get();
        z.avail_out = static_cast<uInt>(want);
        while (z.avail_out > 0)
        {
            if (z.avail_in == 0)
            {
                const int64_t inSlice = std::min(size - consumed, kZlibSlice);
                z.next_in = const_cast<Bytef*>(data + consumed);
                z.avail_in = static_cast<uInt>(inSlice);
                consumed += inSlice;
            }
            const uInt before = z.avail_out;
            const uInt beforeIn = z.avail_in;
            const int result = inflate(&z, Z_SYNC_FLUSH);
            if (result == Z_STREAM_END)
            {
                ended = true;
                break;
            }
            if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
                ThrowInvalidCompressed();
            // No progress with all input handed over: the data ends before the zlib stream does.
            if (z.avail_out == before && z.avail_in == beforeIn && consumed == size)
                ThrowInvalidCompressed();
        }
        const int64_t got = want - z.avail_out;
        if (got > 0)
            sink(piece.get(), got);
        total += got;
    }
    return total;
}

// Reads a little-endian number of Bytes bytes at p.
template <class T> T ReadLittle(const uint8_t* p) noexcept
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    static_assert(std::endian::native == std::endian::little, "binary forms are little-endian");
    return value;
}

// Appends the tag and a little-endian number as one piece.
template <class T> void WriteTagged(ZeWriteBuffer& buffer, char tag, T value)
{
    uint8_t bytes[1 + sizeof(T)];
    bytes[0] = static_cast<uint8_t>(tag);
    std::memcpy(bytes + 1, &value, sizeof(T));
    buffer.Write(bytes, sizeof bytes);
}

bool AllBelow256(ZeTextRef text) noexcept
{
    if (text.narrow)
        return true;
    for (int32_t i = 0; i < text.length; ++i)
    {
        if (text.wide[i] >= 256)
            return false;
    }
    return true;
}
} // namespace

ZeVariant::ZeVariant(float value) noexcept
    : m_type(ZeVariantType::Float)
    , m_bits(std::bit_cast<uint32_t>(value))
{
}

ZeVariant::ZeVariant(double value) noexcept
    : m_type(ZeVariantType::Double)
    , m_bits(std::bit_cast<uint64_t>(value))
{
}

ZeVariant::ZeVariant(const ZePoint& point)
    : m_text(ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(point.x).AddInteger(point.y).GetText())
{
}

ZeVariant ZeVariant::FromLatin1(const char* bytes, int32_t length)
{
    return ZeVariant(ZeStringT<24>::FromLatin1(bytes, length));
}

ZeTextRef ZeVariant::GetTextRef() const noexcept
{
    return m_type == ZeVariantType::Text ? m_text.Ref() : ZeTextRef{ze::detail::kEmptyLiteral, nullptr, 0};
}

ZeVariant::ZeVariant(const ZeVariant& other)
    : m_type(other.m_type)
    , m_bits(other.m_bits)
    , m_text(other.m_text)
{
    CopyBlockFrom(other);
}

ZeVariant::ZeVariant(ZeVariant&& other) noexcept
    : m_type(other.m_type)
    , m_bits(other.m_bits)
    , m_text(std::move(other.m_text))
    , m_block(std::move(other.m_block))
{
    other.Clear();
}

ZeVariant& ZeVariant::operator=(const ZeVariant& other)
{
    if (&other != this)
    {
        // Copy first, so that a failed allocation leaves this variant as it was.
        ZeVariant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ZeVariant& ZeVariant::operator=(ZeVariant&& other) noexcept
{
    if (&other != this)
    {
        m_type = other.m_type;
        m_bits = other.m_bits;
        m_text = std::move(other.m_text);
        m_block = std::move(other.m_block);
        other.Clear();
    }
    return *this;
}

ZeVariant::~ZeVariant() = default;

void ZeVariant::CopyBlockFrom(const ZeVariant& other)
{
    if (other.m_block)
        m_block = CopyBlock(other.m_block->GetData(), other.m_block->GetSize());
}

void ZeVariant::Clear() noexcept
{
    m_type = ZeVariantType::Text;
    m_bits = 0;
    m_text.Clear();
    m_block.reset();
}

// ---- Conversions ----------------------------------------------------------------------------------

bool ZeVariant::ToBool() const
{
    switch (m_type)
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
        return ToInt64() != 0;
    case ZeVariantType::Float:
    case ZeVariantType::Double:
        return std::fabs(ToDouble()) >= kEpsilon;
    case ZeVariantType::Text:
        return m_text.ToInt(10) != 0;
    case ZeVariantType::Buffer:
        break;
    }
    return false;
}

int16_t ZeVariant::ToInt16() const
{
    return static_cast<int16_t>(ToInt());
}

int32_t ZeVariant::ToInt() const
{
    switch (m_type)
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
        return static_cast<int32_t>(ToInt64());
    case ZeVariantType::Float:
    case ZeVariantType::Double:
        return RoundToInt32(ToDouble());
    case ZeVariantType::Text:
        return m_text.ToInt(10);
    case ZeVariantType::Buffer:
        break;
    }
    return 0;
}

int64_t ZeVariant::ToInt64() const
{
    switch (m_type)
    {
    case ZeVariantType::Int64:
        return static_cast<int64_t>(m_bits);
    case ZeVariantType::Int32:
        return static_cast<int32_t>(static_cast<uint32_t>(m_bits));
    case ZeVariantType::Int16:
        return static_cast<int16_t>(static_cast<uint16_t>(m_bits));
    case ZeVariantType::Int8:
        return static_cast<int8_t>(static_cast<uint8_t>(m_bits));
    case ZeVariantType::Float:
    case ZeVariantType::Double:
        // Through the 32-bit rounding, as the other integer conversions: 3e9 gives -2147483648.
        return RoundToInt32(ToDouble());
    case ZeVariantType::Text:
        return m_text.ToInt64(10);
    case ZeVariantType::Buffer:
        break;
    }
    return 0;
}

float ZeVariant::ToFloat() const
{
    if (m_type == ZeVariantType::Float)
        return std::bit_cast<float>(static_cast<uint32_t>(m_bits));
    return static_cast<float>(ToDouble());
}

double ZeVariant::ToDouble() const
{
    switch (m_type)
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
        return static_cast<double>(ToInt64());
    case ZeVariantType::Float:
        return std::bit_cast<float>(static_cast<uint32_t>(m_bits));
    case ZeVariantType::Double:
        return std::bit_cast<double>(m_bits);
    case ZeVariantType::Text:
        return m_text.ToDouble();
    case ZeVariantType::Buffer:
        break;
    }
    return 0.0;
}

ZeString ZeVariant::ToString() const
{
    switch (m_type)
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
        return ZeString::FromInteger(ToInt64(), 10, 0);
    case ZeVariantType::Float:
        return ZeString::FromDouble(ToDouble(), 6);
    case ZeVariantType::Double:
        return ZeString::FromDouble(ToDouble(), 12);
    case ZeVariantType::Text:
        return ZeString(m_text);
    case ZeVariantType::Buffer:
    {
        ZeString text("$");
        if (m_block)
            ze::detail::AppendBase64(text, m_block->GetData(), m_block->GetSize());
        return text;
    }
    }
    return ZeString();
}

ZeString ZeVariant::ToBase64Text() const
{
    if (m_type == ZeVariantType::Text || m_type == ZeVariantType::Buffer)
        return ToString();
    throw ZeException(ZeString(), "Cannot convert basic types to BASE64 string.", ZeErrorCode::General);
}

// ---- Comparison -----------------------------------------------------------------------------------

int32_t ZeVariant::Compare(const ZeVariant& other) const noexcept
{
    try
    {
        if (m_type == other.m_type)
        {
            switch (m_type)
            {
            case ZeVariantType::Int64:
            case ZeVariantType::Int32:
            {
                // By value: a 32-bit difference would wrap for values far apart.
                const int64_t a = ToInt64();
                const int64_t b = other.ToInt64();
                return a < b ? -1 : (a == b ? 0 : 1);
            }
            case ZeVariantType::Int16:
            case ZeVariantType::Int8:
                return static_cast<int32_t>(ToInt64() - other.ToInt64());
            case ZeVariantType::Float:
                return CompareReals(static_cast<double>(ToFloat() - other.ToFloat()));
            case ZeVariantType::Double:
                return CompareReals(ToDouble() - other.ToDouble());
            case ZeVariantType::Text:
                return m_text.CompareRange(0, other.m_text, 0, INT32_MAX);
            case ZeVariantType::Buffer:
            {
                static const ZeMemoryBlock kEmpty;
                return (m_block ? *m_block : kEmpty).Compare(other.m_block ? *other.m_block : kEmpty);
            }
            }
            return 0;
        }
        const bool textual = m_type == ZeVariantType::Text || m_type == ZeVariantType::Buffer ||
                             other.m_type == ZeVariantType::Text || other.m_type == ZeVariantType::Buffer;
        if (textual)
            return CompareTexts(ToString(), other.ToString());
        return CompareReals(ToDouble() - other.ToDouble());
    }
    catch (...)
    {
        // Only building a text can fail (heap exhaustion); equal is the answer that disturbs least.
        return 0;
    }
}

bool ZeVariant::IsEmpty() const noexcept
{
    if (m_type == ZeVariantType::Text)
        return m_text.IsEmpty();
    if (m_type == ZeVariantType::Buffer)
        return !m_block || m_block->GetSize() == 0;
    return false;
}

void ZeVariant::AppendText(const ZeString& text)
{
    if (m_type == ZeVariantType::Text)
    {
        m_text.Append(text);
        return;
    }
    ZeStringT<24> copy(text);
    m_type = ZeVariantType::Text;
    m_text = std::move(copy);
    m_block.reset();
}

// ---- Buffers --------------------------------------------------------------------------------------

void ZeVariant::SetBuffer(const void* data, int64_t length, bool compress)
{
    Clear();
    if (length <= 0)
        return;
    // From here on the variant is a buffer; a failure below leaves it one with an empty block.
    m_block = std::make_unique<ZeMemoryBlock>();
    m_type = ZeVariantType::Buffer;
    m_bits = compress ? 1 : 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!compress)
    {
        m_block->Resize(length);
        std::memcpy(m_block->GetData(), bytes, static_cast<size_t>(length));
        return;
    }
    ZeMemoryBlock packed;
    Deflate(bytes, length, packed);
    *m_block = std::move(packed);
}

const ZeMemoryBlock& ZeVariant::GetBufferBlock() const
{
    if (m_type != ZeVariantType::Buffer || !m_block)
        ThrowNotABuffer();
    return *m_block;
}

int64_t ZeVariant::GetBufferToStream(ZeStream& stream, bool unpack, bool marked, int64_t maximum) const
{
    if (maximum < 0)
        maximum = 0;
    if (m_type == ZeVariantType::Buffer)
    {
        const ZeMemoryBlock& block = GetBufferBlock();
        if (IsCompressed())
        {
            return Inflate(block.GetData(), block.GetSize(), maximum,
                           [&](const uint8_t* piece, int64_t n) { stream.Write(piece, n); });
        }
        const int64_t n = std::min(block.GetSize(), maximum);
        if (n > 0)
            stream.Write(block.GetData(), n);
        return n;
    }
    if (m_type != ZeVariantType::Text)
        ThrowNotABuffer();

    const ZeMemoryBlock decoded = ze::detail::DecodeBase64Text(m_text.Ref(), marked);
    if (unpack)
    {
        // A text may carry packed or plain bytes: when they do not inflate, they are taken as they are.
        std::vector<uint8_t> inflated;
        bool ok = true;
        try
        {
            Inflate(decoded.GetData(), decoded.GetSize(), maximum,
                    [&](const uint8_t* piece, int64_t n) { inflated.insert(inflated.end(), piece, piece + n); });
        }
        catch (const ZeException&)
        {
            ok = false;
        }
        if (ok)
        {
            if (!inflated.empty())
                stream.Write(inflated.data(), static_cast<int64_t>(inflated.size()));
            return static_cast<int64_t>(inflated.size());
        }
    }
    const int64_t n = std::min(decoded.GetSize(), maximum);
    if (n > 0)
        stream.Write(decoded.GetData(), n);
    return n;
}

// ---- Binary form ----------------------------------------------------------------------------------

void ZeVariant::WriteBinary(ZeWriteBuffer& buffer) const
{
    switch (m_type)
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
    {
        // The narrowest tag that holds the value, whatever the type: an int64 5 is written as "1".
        const int64_t v = ToInt64();
        if (v >= INT8_MIN && v <= INT8_MAX)
            WriteTagged(buffer, '1', static_cast<int8_t>(v));
        else if (v >= INT16_MIN && v <= INT16_MAX)
            WriteTagged(buffer, '2', static_cast<int16_t>(v));
        else if (v >= INT32_MIN && v <= INT32_MAX)
            WriteTagged(buffer, '4', static_cast<int32_t>(v));
        else
            WriteTagged(buffer, '8', v);
        return;
    }
    case ZeVariantType::Float:
        WriteTagged(buffer, 'f', static_cast<uint32_t>(m_bits));
        return;
    case ZeVariantType::Double:
        WriteTagged(buffer, 'd', m_bits);
        return;
    case ZeVariantType::Text:
    {
        const ZeString text(m_text);
        if (AllBelow256(text.Ref()))
        {
            buffer.Write("s", 1);
            text.WriteLatin1(buffer, true);
        }
        else
        {
            buffer.Write("u", 1);
            text.WriteUTF8WithLength(buffer);
        }
        return;
    }
    case ZeVariantType::Buffer:
    {
        const ZeMemoryBlock& block = GetBufferBlock();
        const int64_t size = block.GetSize();
        if (size <= INT32_MAX)
            WriteTagged(buffer, IsCompressed() ? 'z' : 'b', static_cast<int32_t>(size));
        else
            WriteTagged(buffer, IsCompressed() ? 'Z' : 'B', size);
        if (size > 0)
            buffer.Write(block.GetData(), size);
        return;
    }
    }
}

int64_t ZeVariant::ReadBinary(const ZeMemoryBlock& data, int64_t position)
{
    const uint8_t* bytes = data.GetData();
    const int64_t size = data.GetSize();
    if (position < 0 || position >= size)
        ThrowRangeNotAvailable();
    // Bytes available after the tag; every payload is checked against it before it is read.
    const int64_t left = size - position - 1;
    const uint8_t* p = bytes + position + 1;
    auto need = [left](int64_t n)
    {
        if (n < 0 || n > left)
            ThrowRangeNotAvailable();
    };

    // Parse into locals first, so that a damaged form leaves this variant as it was; only then
    // are they stored (nothing below the switch can fail).
    ZeVariantType type = ZeVariantType::Text;
    uint64_t bits = 0;
    ZeStringT<24> text;
    std::unique_ptr<ZeMemoryBlock> block;
    int64_t used = 0;
    switch (bytes[position])
    {
    case '1':
        need(1);
        type = ZeVariantType::Int8;
        bits = static_cast<uint64_t>(ReadLittle<uint8_t>(p));
        used = 1;
        break;
    case '2':
        need(2);
        type = ZeVariantType::Int16;
        bits = static_cast<uint64_t>(ReadLittle<uint16_t>(p));
        used = 2;
        break;
    case '4':
        need(4);
        type = ZeVariantType::Int32;
        bits = static_cast<uint64_t>(ReadLittle<uint32_t>(p));
        used = 4;
        break;
    case '8':
        need(8);
        type = ZeVariantType::Int64;
        bits = ReadLittle<uint64_t>(p);
        used = 8;
        break;
    case 'f':
        need(4);
        type = ZeVariantType::Float;
        bits = ReadLittle<uint32_t>(p);
        used = 4;
        break;
    case 'd':
        need(8);
        type = ZeVariantType::Double;
        bits = ReadLittle<uint64_t>(p);
        used = 8;
        break;
    case 's':
    {
        const void* zero = left > 0 ? std::memchr(p, 0, static_cast<size_t>(left)) : nullptr;
        if (!zero)
            ThrowRangeNotAvailable();
        const int64_t length = static_cast<const uint8_t*>(zero) - p;
        if (length > INT32_MAX)
            ThrowRangeNotAvailable();
        text = ZeStringT<24>::FromLatin1(reinterpret_cast<const char*>(p), static_cast<int32_t>(length));
        used = length + 1;
        break;
    }
    case 'u':
    {
        need(4);
        const int32_t n = ReadLittle<int32_t>(p);
        if (n < 0)
            ThrowRangeNotAvailable();
        need(4 + static_cast<int64_t>(n));
        text = ZeUTF8Codec().DecodeBytes(p + 4, n);
        used = 4 + static_cast<int64_t>(n);
        break;
    }
    case 'b':
    case 'z':
    case 'B':
    case 'Z':
    {
        const uint8_t tag = bytes[position];
        const bool wide = tag == 'B' || tag == 'Z';
        const int64_t countBytes = wide ? 8 : 4;
        need(countBytes);
        const int64_t n = wide ? ReadLittle<int64_t>(p) : ReadLittle<int32_t>(p);
        if (n < 0 || n > left - countBytes)
            ThrowRangeNotAvailable();
        type = ZeVariantType::Buffer;
        bits = (tag == 'z' || tag == 'Z') ? 1 : 0;
        block = CopyBlock(p + countBytes, n);
        used = countBytes + n;
        break;
    }
    default:
        throw ZeException(ZeString(), "Unknown variant type.", ZeErrorCode::InvalidContent);
    }
    m_type = type;
    m_bits = bits;
    if (!text.IsEmpty() || !m_text.IsEmpty())
        m_text = std::move(text);
    m_block = std::move(block);
    return position + 1 + used;
}
