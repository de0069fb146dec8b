// ZeVariant: the typed value of attributes and element values, its conversions and its tagged binary form.
//
// [SECTION] Number, text and zlib helpers
// [SECTION] Storage
// [SECTION] Conversions
// [SECTION] Comparison
// [SECTION] Buffers
// [SECTION] Binary form
#include "core/ZeVariant.h"

#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/ZeRect.h"
#include "core/containers/ZeShortCopy_Internal.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/ZeTextPool.h"
#include "core/text/codecs/ZeBase64.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeFormatter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// [SECTION] Number, text and zlib helpers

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

// Places the tag and a little-endian number at out when they fit room: their size, else 0.
template <class T> size_t PutTagged(uint8_t* out, size_t room, char tag, T value) noexcept
{
    if (room < 1 + sizeof(T))
        return 0;
    out[0] = static_cast<uint8_t>(tag);
    std::memcpy(out + 1, &value, sizeof(T));
    return 1 + sizeof(T);
}

// Whether every one of count units lies below 256: ORed together, so the loop has no early exit
// and the compiler vectorises it.
bool UnitsBelow256(const char16_t* units, int32_t count) noexcept
{
    uint32_t all = 0;
    for (int32_t i = 0; i < count; ++i)
        all |= units[i];
    return all < 256;
}

bool AllBelow256(ZeTextRef text) noexcept
{
    return text.narrow != nullptr || UnitsBelow256(text.wide, text.length);
}

// Narrows count units into out while they lie below 256, four at a time; false at the first that
// does not (out then holds a part of them).
bool NarrowUnits(const char16_t* units, int32_t count, char* out) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    // Sixteen units at a time (SSE2 is part of every x86-64 processor).
    const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; i + 16 <= count; i += 16)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        const __m128i high = _mm_and_si128(_mm_or_si128(a, b), highBytes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i + 4 <= count; i += 4)
    {
        uint64_t w;
        std::memcpy(&w, units + i, 8);
        if ((w & 0xFF00FF00FF00FF00ull) != 0)
            return false;
        // The low bytes of the four units, in order (little-endian).
        const uint32_t packed =
            static_cast<uint32_t>((w & 0xFF) | ((w >> 8) & 0xFF00) | ((w >> 16) & 0xFF0000) | ((w >> 24) & 0xFF000000));
        std::memcpy(out + i, &packed, 4);
    }
    for (; i < count; ++i)
    {
        if (units[i] >= 256)
            return false;
        out[i] = static_cast<char>(units[i]);
    }
    return true;
}

// Copies count characters, all below 256, one byte each.
void NarrowCharacters(char* out, ZeTextRef text) noexcept
{
    if (text.narrow)
    {
        std::memcpy(out, text.narrow, static_cast<size_t>(text.length));
        return;
    }
    for (int32_t i = 0; i < text.length; ++i)
        out[i] = static_cast<char>(text.wide[i]);
}

// The 8-bit characters of UTF-8 that holds only characters below U+0100, as the UTF-8 codec decodes
// them (a zero byte ends the text); count receives how many. False for anything else (longer
// sequences, broken ones, a byte order mark): the codec then decodes the bytes itself.
bool DecodeLatin1UTF8(const uint8_t* bytes, int64_t size, char* out, int32_t& count) noexcept
{
    int32_t n = 0;
    for (int64_t i = 0; i < size; ++i)
    {
        const uint8_t b = bytes[i];
        if (b < 0x80)
        {
            if (b == 0)
                break;
            if (out)
                out[n] = static_cast<char>(b);
        }
        else if ((b == 0xC2 || b == 0xC3) && i + 1 < size && (bytes[i + 1] & 0xC0) == 0x80)
        {
            if (out)
                out[n] = static_cast<char>(((b & 0x03) << 6) | (bytes[i + 1] & 0x3F));
            ++i;
        }
        else
            return false;
        ++n;
    }
    count = n;
    return true;
}
} // namespace

// [SECTION] Storage

/// A long 8-bit text: the reference count, the room, then the characters and a zero.
struct ZeVariant::SharedText
{
    std::atomic<int32_t> references;
    int32_t capacity;

    char* Characters() noexcept { return reinterpret_cast<char*>(this + 1); }

    /// A block with room for capacity characters and a zero, held once.
    static SharedText* Create(int32_t capacity)
    {
        void* memory = std::malloc(sizeof(SharedText) + static_cast<size_t>(capacity) + 1);
        if (!memory)
            throw std::bad_alloc();
        auto* text = new (memory) SharedText;
        text->references.store(1, std::memory_order_relaxed);
        text->capacity = capacity;
        return text;
    }

    void Release() noexcept
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            this->~SharedText();
            std::free(this);
        }
    }
};

static_assert(sizeof(ZeStringT<4>) == 16 && alignof(ZeStringT<4>) <= 8, "the wide text fits its room");

namespace
{
// Texts stay below this many characters, as ZeString's blocks do, so that lengths and room never wrap.
constexpr int64_t kMaxTextLength = 536870907;
} // namespace

ZeStringT<4>& ZeVariant::WideText() noexcept
{
    return *std::launder(reinterpret_cast<ZeStringT<4>*>(m_payload.wideText));
}

const ZeStringT<4>& ZeVariant::WideText() const noexcept
{
    return *std::launder(reinterpret_cast<const ZeStringT<4>*>(m_payload.wideText));
}

const char* ZeVariant::NarrowData() const noexcept
{
    switch (m_storage)
    {
    case Storage::Literal: return m_payload.literal;
    case Storage::Inline8: return m_payload.narrow;
    case Storage::Shared8: return m_payload.shared->Characters();
    case Storage::Pooled8: return m_payload.pooled.characters;
    default: return nullptr;
    }
}

void ZeVariant::Release() noexcept
{
    switch (m_storage)
    {
    case Storage::Shared8: m_payload.shared->Release(); break;
    case Storage::Pooled8: ze::detail::ReleaseTextPoolBlock(m_payload.pooled.block); break;
    case Storage::Wide: WideText().~ZeStringT<4>(); break;
    case Storage::Buffer: delete m_payload.block; break;
    default: break;
    }
}

char* ZeVariant::AllocateNarrow(int32_t length)
{
    if (length <= kInline8)
    {
        m_storage = Storage::Inline8;
        m_length = length;
        return m_payload.narrow;
    }
    if (length > kMaxTextLength)
        throw std::bad_alloc();
    SharedText* text = SharedText::Create(length);
    m_payload.shared = text;
    m_storage = Storage::Shared8;
    m_length = length;
    return text->Characters();
}

template <int N> void ZeVariant::SetText(const ZeStringT<N>& text)
{
    const ZeTextRef ref = text.Ref();
    if (ref.narrow)
    {
        // Only a borrowed literal is narrow; it stays borrowed, as copies of the string borrow it.
        m_storage = Storage::Literal;
        m_payload.literal = ref.narrow;
        m_length = ref.length;
        return;
    }
    // Narrowed on the hope that every character fits (nearly always so): one pass, no scan first.
    if (ref.length <= kInline8)
    {
        if (NarrowUnits(ref.wide, ref.length, m_payload.narrow))
        {
            m_payload.narrow[ref.length] = 0;
            m_storage = Storage::Inline8;
            m_length = ref.length;
            return;
        }
        m_payload.bits = 0; // still the cleared state, should what follows throw
    }
    else
    {
        if (ref.length > kMaxTextLength)
            throw std::bad_alloc();
        SharedText* narrow = SharedText::Create(ref.length);
        if (NarrowUnits(ref.wide, ref.length, narrow->Characters()))
        {
            narrow->Characters()[ref.length] = 0;
            m_payload.shared = narrow;
            m_storage = Storage::Shared8;
            m_length = ref.length;
            return;
        }
        narrow->Release();
    }
    if (ref.length <= kInline16)
    {
        std::memcpy(m_payload.wide, ref.wide, static_cast<size_t>(ref.length) * 2);
        m_payload.wide[ref.length] = 0;
        m_storage = Storage::Inline16;
        m_length = ref.length;
        return;
    }
    // A long text's block is shared with the string, not copied.
    new (m_payload.wideText) ZeStringT<4>(text);
    m_storage = Storage::Wide;
    m_length = ref.length;
}

ZeVariant::ZeVariant(float value) noexcept
    : m_type(static_cast<uint8_t>(ZeVariantType::Float))
    , m_storage(Storage::Number)
{
    m_payload.bits = std::bit_cast<uint32_t>(value);
}

ZeVariant::ZeVariant(double value) noexcept
    : m_type(static_cast<uint8_t>(ZeVariantType::Double))
    , m_storage(Storage::Number)
{
    m_payload.bits = std::bit_cast<uint64_t>(value);
}

ZeVariant::ZeVariant(const ZeString& text)
{
    SetText(text);
}

ZeVariant::ZeVariant(ZeStringT<24>&& text)
{
    SetText(text);
}

ZeVariant::ZeVariant(const ZePoint& point)
{
    SetText(ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(point.x).AddInteger(point.y).GetText());
}

ZeVariant::ZeVariant(const ZeColor& color)
{
    SetText(color.ToHexString());
}

ZeVariant ZeVariant::FromLatin1(const char* bytes, int32_t length)
{
    ZeVariant v;
    if (!bytes)
        return v;
    if (length < 0)
        length = static_cast<int32_t>(std::strlen(bytes));
    char* out = v.AllocateNarrow(length);
    std::memcpy(out, bytes, static_cast<size_t>(length));
    out[length] = 0;
    return v;
}

ZeVariant ZeVariant::FromLatin1Placed(const char* bytes, int32_t length, ZeTextPool& pool)
{
    ZeVariant v;
    if (bytes == nullptr)
        return v;
    // A short text never comes here: FromLatin1 copies it into the variant itself.
    // Every path returns v itself, so that it is built where the caller wants it: a copy of the
    // whole object right after the narrow stores would wait for them to land.
    if (length < 0 || length > ZeTextPool::kLongestPooled)
    {
        v = FromLatin1(bytes, length);
        return v;
    }
    ze::detail::TextPoolBlock* block;
    char* const out = pool.Place(length, block);
    if (length <= 32)
        ze::detail::CopyShortBytes(out, bytes, static_cast<size_t>(length));
    else
        std::memcpy(out, bytes, static_cast<size_t>(length));
    out[length] = 0;
    v = FromPlaced(out, length, block);
    return v;
}

ZeTextRef ZeVariant::GetTextRef() const noexcept
{
    switch (m_storage)
    {
    case Storage::Literal:
    case Storage::Inline8:
    case Storage::Shared8:
    case Storage::Pooled8: return ZeTextRef{NarrowData(), nullptr, m_length};
    case Storage::Inline16: return ZeTextRef{nullptr, m_payload.wide, m_length};
    case Storage::Wide: return WideText().Ref();
    default: return ZeTextRef{ze::detail::kEmptyLiteral, nullptr, 0};
    }
}

ZeVariant::ZeVariant(const ZeVariant& other)
    : m_type(other.m_type)
    , m_storage(other.m_storage)
    , m_compressed(other.m_compressed)
    , m_length(other.m_length)
    , m_payload(other.m_payload)
{
    switch (m_storage)
    {
    case Storage::Shared8: m_payload.shared->references.fetch_add(1, std::memory_order_relaxed); break;
    case Storage::Pooled8: m_payload.pooled.block->references.fetch_add(1, std::memory_order_relaxed); break;
    case Storage::Wide: new (m_payload.wideText) ZeStringT<4>(other.WideText()); break;
    case Storage::Buffer:
    {
        const ZeMemoryBlock* source = other.m_payload.block;
        m_payload.block = source ? CopyBlock(source->GetData(), source->GetSize()).release() : nullptr;
        break;
    }
    default: break;
    }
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

// [SECTION] Conversions

namespace
{
int64_t TextInteger(ZeTextRef text) noexcept
{
    return static_cast<int64_t>(ze::detail::ParseInteger(text, 10, ze::detail::IntegerSign::Optional, nullptr));
}
} // namespace

bool ZeVariant::ToBool() const
{
    switch (GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8: return ToInt64() != 0;
    case ZeVariantType::Float:
    case ZeVariantType::Double: return std::fabs(ToDouble()) >= kEpsilon;
    case ZeVariantType::Text:
        // Read in 32 bits, as ToInt reads it.
        return static_cast<int32_t>(TextInteger(GetTextRef())) != 0;
    case ZeVariantType::Buffer: break;
    }
    return false;
}

int16_t ZeVariant::ToInt16() const
{
    return static_cast<int16_t>(ToInt());
}

int32_t ZeVariant::ToInt() const
{
    switch (GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8: return static_cast<int32_t>(ToInt64());
    case ZeVariantType::Float:
    case ZeVariantType::Double: return RoundToInt32(ToDouble());
    case ZeVariantType::Text: return static_cast<int32_t>(TextInteger(GetTextRef()));
    case ZeVariantType::Buffer: break;
    }
    return 0;
}

int64_t ZeVariant::ToInt64() const
{
    const uint64_t bits = m_payload.bits;
    switch (GetType())
    {
    case ZeVariantType::Int64: return static_cast<int64_t>(bits);
    case ZeVariantType::Int32: return static_cast<int32_t>(static_cast<uint32_t>(bits));
    case ZeVariantType::Int16: return static_cast<int16_t>(static_cast<uint16_t>(bits));
    case ZeVariantType::Int8: return static_cast<int8_t>(static_cast<uint8_t>(bits));
    case ZeVariantType::Float:
    case ZeVariantType::Double:
        // Through the 32-bit rounding, as the other integer conversions: 3e9 gives -2147483648.
        return RoundToInt32(ToDouble());
    case ZeVariantType::Text: return TextInteger(GetTextRef());
    case ZeVariantType::Buffer: break;
    }
    return 0;
}

float ZeVariant::ToFloat() const
{
    if (GetType() == ZeVariantType::Float)
        return std::bit_cast<float>(static_cast<uint32_t>(m_payload.bits));
    return static_cast<float>(ToDouble());
}

double ZeVariant::ToDouble() const
{
    switch (GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8: return static_cast<double>(ToInt64());
    case ZeVariantType::Float: return std::bit_cast<float>(static_cast<uint32_t>(m_payload.bits));
    case ZeVariantType::Double: return std::bit_cast<double>(m_payload.bits);
    case ZeVariantType::Text:
    {
        if (m_storage == Storage::Wide)
            return WideText().ToDouble();
        if (m_storage == Storage::Inline16)
            return ZeStringT<4>::FromUTF16(m_payload.wide, m_length).ToDouble();
        // A number ends at the first zero character, so the whole stored text reads as the part before it.
        ZeTextRef narrow;
        narrow.narrow = NarrowData();
        narrow.length = m_length;
        double value;
        if (ze::detail::ReadShortDecimal(narrow.narrow, narrow.narrow + m_length, value))
            return value;
        return ze::detail::ReadNumberInFull(narrow);
    }
    case ZeVariantType::Buffer: break;
    }
    return 0.0;
}

ZeString ZeVariant::ToString() const
{
    switch (GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8: return ZeString::FromInteger(ToInt64(), 10, 0);
    case ZeVariantType::Float: return ZeString::FromDouble(ToDouble(), 6);
    case ZeVariantType::Double: return ZeString::FromDouble(ToDouble(), 12);
    case ZeVariantType::Text:
        switch (m_storage)
        {
        case Storage::Literal: return ZeString::Borrow(m_payload.literal);
        case Storage::Inline16: return ZeString::FromUTF16(m_payload.wide, m_length);
        case Storage::Wide: return ZeString(WideText());
        default: return ZeString::FromLatin1(NarrowData(), m_length);
        }
    case ZeVariantType::Buffer:
    {
        ZeString text("$");
        if (m_payload.block)
            ze::detail::AppendBase64(text, m_payload.block->GetData(), m_payload.block->GetSize());
        return text;
    }
    }
    return ZeString();
}

ZeString ZeVariant::ToBase64Text() const
{
    if (GetType() == ZeVariantType::Text || GetType() == ZeVariantType::Buffer)
        return ToString();
    throw ZeException(ZeString(), "Cannot convert basic types to BASE64 string.", ZeErrorCode::General);
}

// [SECTION] Comparison

int32_t ZeVariant::Compare(const ZeVariant& other) const noexcept
{
    try
    {
        const ZeVariantType type = GetType();
        const ZeVariantType otherType = other.GetType();
        if (type == otherType)
        {
            switch (type)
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
            case ZeVariantType::Int8: return static_cast<int32_t>(ToInt64() - other.ToInt64());
            case ZeVariantType::Float: return CompareReals(static_cast<double>(ToFloat() - other.ToFloat()));
            case ZeVariantType::Double: return CompareReals(ToDouble() - other.ToDouble());
            case ZeVariantType::Text:
                return ze::detail::CompareRange(GetTextRef(), 0, other.GetTextRef(), 0, INT32_MAX);
            case ZeVariantType::Buffer:
            {
                static const ZeMemoryBlock kEmpty;
                const ZeMemoryBlock* a = m_payload.block;
                const ZeMemoryBlock* b = other.m_payload.block;
                return (a ? *a : kEmpty).Compare(b ? *b : kEmpty);
            }
            }
            return 0;
        }
        const bool textual = type == ZeVariantType::Text || type == ZeVariantType::Buffer ||
                             otherType == ZeVariantType::Text || otherType == ZeVariantType::Buffer;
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
    if (GetType() == ZeVariantType::Text)
        return GetTextRef().length == 0;
    if (GetType() == ZeVariantType::Buffer)
        return !m_payload.block || m_payload.block->GetSize() == 0;
    return false;
}

void ZeVariant::AppendText(const ZeString& text)
{
    if (GetType() != ZeVariantType::Text)
    {
        ZeVariant replacement(text);
        *this = std::move(replacement);
        return;
    }
    const ZeTextRef added = text.Ref();
    if (added.length == 0)
        return;
    // A pooled text is never appended to in place: its block's room belongs to the texts after it.
    const bool narrow = m_storage == Storage::Literal || m_storage == Storage::Inline8 ||
                        m_storage == Storage::Shared8 || m_storage == Storage::Pooled8;
    if (narrow && AllBelow256(added))
    {
        const int32_t oldLength = m_length;
        if (static_cast<int64_t>(oldLength) + added.length > kMaxTextLength)
            throw std::bad_alloc();
        const int32_t total = oldLength + added.length;
        char* end = nullptr;
        if (m_storage == Storage::Inline8 && total <= kInline8)
            end = m_payload.narrow + oldLength;
        else if (m_storage == Storage::Shared8 && m_payload.shared->capacity >= total &&
                 m_payload.shared->references.load(std::memory_order_acquire) == 1)
            end = m_payload.shared->Characters() + oldLength;
        if (end)
        {
            NarrowCharacters(end, added);
            end[added.length] = 0;
            m_length = total;
            return;
        }
        // New room: inline when it fits (a short borrowed literal), else a block that grows by
        // doubling, so that a text gathered from many pieces is copied only a few times.
        ZeVariant joined;
        char* out;
        if (total <= kInline8)
            out = joined.AllocateNarrow(total);
        else
        {
            const int32_t room = static_cast<int32_t>(
                std::min<int64_t>(kMaxTextLength, std::max<int64_t>(total, 2 * int64_t(oldLength))));
            joined.m_payload.shared = SharedText::Create(room);
            joined.m_storage = Storage::Shared8;
            joined.m_length = total;
            out = joined.m_payload.shared->Characters();
        }
        std::memcpy(out, NarrowData(), static_cast<size_t>(oldLength));
        NarrowCharacters(out + oldLength, added);
        out[total] = 0;
        *this = std::move(joined);
        return;
    }
    if (m_storage == Storage::Wide)
    {
        WideText().Append(text);
        m_length = WideText().Length();
        return;
    }
    // The text becomes UTF-16: widen what there is, then append.
    const ZeTextRef own = GetTextRef();
    ZeStringT<4> wide =
        own.narrow ? ZeStringT<4>::FromLatin1(own.narrow, own.length) : ZeStringT<4>::FromUTF16(own.wide, own.length);
    wide.Append(text);
    ZeVariant joined;
    joined.SetText(wide);
    *this = std::move(joined);
}

// [SECTION] Buffers

void ZeVariant::SetBuffer(const void* data, int64_t length, bool compress)
{
    Clear();
    if (length <= 0)
        return;
    // From here on the variant is a buffer; a failure below leaves it one with an empty block.
    ZeMemoryBlock* block = new ZeMemoryBlock();
    m_payload.block = block;
    m_storage = Storage::Buffer;
    m_type = static_cast<uint8_t>(ZeVariantType::Buffer);
    m_compressed = compress ? 1 : 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!compress)
    {
        block->Resize(length);
        std::memcpy(block->GetData(), bytes, static_cast<size_t>(length));
        return;
    }
    ZeMemoryBlock packed;
    Deflate(bytes, length, packed);
    *block = std::move(packed);
}

const ZeMemoryBlock& ZeVariant::GetBufferBlock() const
{
    if (m_storage != Storage::Buffer || !m_payload.block)
        ThrowNotABuffer();
    return *m_payload.block;
}

int64_t ZeVariant::GetBufferToStream(ZeStream& stream, bool unpack, bool marked, int64_t maximum) const
{
    if (maximum < 0)
        maximum = 0;
    if (GetType() == ZeVariantType::Buffer)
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
    if (GetType() != ZeVariantType::Text)
        ThrowNotABuffer();

    const ZeMemoryBlock decoded = ze::detail::DecodeBase64Text(GetTextRef(), marked);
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

// [SECTION] Binary form

size_t ZeVariant::WriteBinaryInto(uint8_t* out, size_t room) const noexcept
{
    switch (GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
    {
        // The narrowest tag that holds the value, whatever the type: an int64 5 is written as "1".
        const int64_t v = ToInt64();
        if (v >= INT8_MIN && v <= INT8_MAX)
            return PutTagged(out, room, '1', static_cast<int8_t>(v));
        if (v >= INT16_MIN && v <= INT16_MAX)
            return PutTagged(out, room, '2', static_cast<int16_t>(v));
        if (v >= INT32_MIN && v <= INT32_MAX)
            return PutTagged(out, room, '4', static_cast<int32_t>(v));
        return PutTagged(out, room, '8', v);
    }
    case ZeVariantType::Float: return PutTagged(out, room, 'f', static_cast<uint32_t>(m_payload.bits));
    case ZeVariantType::Double: return PutTagged(out, room, 'd', m_payload.bits);
    case ZeVariantType::Text:
    {
        // "s", the characters as bytes and a zero.
        const ZeTextRef ref = GetTextRef();
        const auto length = static_cast<size_t>(ref.length);
        if (room < length + 2)
            return 0;
        if (ref.narrow)
            std::memcpy(out + 1, ref.narrow, length);
        else if (!NarrowUnits(ref.wide, ref.length, reinterpret_cast<char*>(out + 1)))
            return 0;
        out[0] = 's';
        out[length + 1] = 0;
        return length + 2;
    }
    case ZeVariantType::Buffer: break;
    }
    return 0;
}

void ZeVariant::WriteBinary(ZeWriteBuffer& buffer) const
{
    switch (GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8:
    case ZeVariantType::Float:
    case ZeVariantType::Double:
    {
        uint8_t bytes[1 + sizeof(uint64_t)];
        buffer.Write(bytes, static_cast<int64_t>(WriteBinaryInto(bytes, sizeof bytes)));
        return;
    }
    case ZeVariantType::Text:
    {
        const ZeTextRef ref = GetTextRef();
        if (ref.narrow)
        {
            // The characters are the bytes, and the stored zero after them ends the form.
            buffer.Write("s", 1);
            buffer.Write(ref.narrow, static_cast<int64_t>(ref.length) + 1);
            return;
        }
        const ZeString text = ToString();
        if (AllBelow256(ref))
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
    // Every size is checked and every allocation made before this variant is touched, so that a
    // damaged form (or a failed allocation) leaves it as it was; the value is then written where it
    // stays, which is the common case of a tree's reader filling a new node.
    auto number = [this](ZeVariantType type, uint64_t bits)
    {
        Become(type, Storage::Number);
        m_payload.bits = bits;
    };
    switch (bytes[position])
    {
    case '1':
        need(1);
        number(ZeVariantType::Int8, ReadLittle<uint8_t>(p));
        return position + 2;
    case '2':
        need(2);
        number(ZeVariantType::Int16, ReadLittle<uint16_t>(p));
        return position + 3;
    case '4':
        need(4);
        number(ZeVariantType::Int32, ReadLittle<uint32_t>(p));
        return position + 5;
    case '8':
        need(8);
        number(ZeVariantType::Int64, ReadLittle<uint64_t>(p));
        return position + 9;
    case 'f':
        need(4);
        number(ZeVariantType::Float, ReadLittle<uint32_t>(p));
        return position + 5;
    case 'd':
        need(8);
        number(ZeVariantType::Double, ReadLittle<uint64_t>(p));
        return position + 9;
    case 's':
    {
        const void* zero = left > 0 ? std::memchr(p, 0, static_cast<size_t>(left)) : nullptr;
        if (!zero)
            ThrowRangeNotAvailable();
        const int64_t length = static_cast<const uint8_t*>(zero) - p;
        if (length > INT32_MAX)
            ThrowRangeNotAvailable();
        // The bytes are the characters; the zero that ends the form ends the stored text too.
        if (length <= kInline8)
        {
            Become(ZeVariantType::Text, Storage::Inline8);
            // A whole room's worth when the data has it: one fixed-size copy, bytes past the zero unread.
            std::memcpy(m_payload.narrow, p, left >= kInline8 + 1 ? kInline8 + 1 : static_cast<size_t>(length) + 1);
        }
        else
        {
            if (length > kMaxTextLength)
                throw std::bad_alloc();
            SharedText* text = SharedText::Create(static_cast<int32_t>(length));
            std::memcpy(text->Characters(), p, static_cast<size_t>(length) + 1);
            Become(ZeVariantType::Text, Storage::Shared8);
            m_payload.shared = text;
        }
        m_length = static_cast<int32_t>(length);
        return position + 2 + length;
    }
    case 'u':
    {
        need(4);
        const int32_t n = ReadLittle<int32_t>(p);
        if (n < 0)
            ThrowRangeNotAvailable();
        need(4 + static_cast<int64_t>(n));
        ZeVariant result;
        int32_t count = 0;
        if (DecodeLatin1UTF8(p + 4, n, nullptr, count))
        {
            char* out = result.AllocateNarrow(count);
            DecodeLatin1UTF8(p + 4, n, out, count);
            out[count] = 0;
        }
        else
            result.SetText(ZeUTF8Codec().DecodeBytes(p + 4, n));
        *this = std::move(result);
        return position + 5 + n;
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
        std::unique_ptr<ZeMemoryBlock> block = CopyBlock(p + countBytes, n);
        Become(ZeVariantType::Buffer, Storage::Buffer);
        m_payload.block = block.release();
        m_compressed = (tag == 'z' || tag == 'Z') ? 1 : 0;
        return position + 1 + countBytes + n;
    }
    default: throw ZeException(ZeString(), "Unknown variant type.", ZeErrorCode::InvalidContent);
    }
}
