// The text codecs, their registry and the code page tables.
#include "core/text/codecs/ZeTextCodec.h"

#include "core/ZeException.h"
#include "core/containers/ZeHashMap.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeStringList.h"
#include "core/text/format/ZeFormatter.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

// A code page: its aliases (the first is its name), its table for bytes 0x80-0xFF and the reverse
// map from character to byte, built on first use. built holds the number of entries once built.
struct ZeCodePage
{
    const char* const* aliases = nullptr;
    const char16_t* table = nullptr;
    ZeHashMap<char16_t, uint8_t> reverse;
    std::atomic<int32_t> built{0};
};

namespace
{
constexpr int kCodePageCount = 28;

struct CodePageData
{
    const char* aliases[7];
    char16_t table[128];
};

constexpr CodePageData kCodePageData[kCodePageCount] = {
#include "core/text/codecs/ZeCodePageTables.inc"
};
static_assert(sizeof(kCodePageData) / sizeof(kCodePageData[0]) == kCodePageCount, "28 code pages");

// The codecs, the code pages and the alias map: created on first use, alive until the process ends.
struct Registry
{
    Registry()
    {
        for (int i = 0; i < kCodePageCount; ++i)
        {
            pages[i].aliases = kCodePageData[i].aliases;
            pages[i].table = kCodePageData[i].table;
            codePageCodecs[i].Attach(&pages[i]);
        }
    }

    ZeASCIICodec ascii;
    ZeUTF8Codec utf8;
    ZeUTF16Codec utf16;
    ZeCodePage pages[kCodePageCount];
    ZeCodePageCodec codePageCodecs[kCodePageCount];
    ZeHashMap<ZeString, const ZeCodePageCodec*> aliases;
    std::atomic<bool> aliasesBuilt{false};
    // Guards the building and the release of the alias map and the reverse maps.
    std::mutex mutex;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

const ZeHashMap<ZeString, const ZeCodePageCodec*>& AliasMap()
{
    Registry& r = GetRegistry();
    if (!r.aliasesBuilt.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        if (!r.aliasesBuilt.load(std::memory_order_relaxed))
        {
            r.aliases.SetBucketCount(32);
            for (int i = 0; i < kCodePageCount; ++i)
                for (const char* const* alias = r.pages[i].aliases; *alias != nullptr; ++alias)
                    r.aliases.InsertText(*alias, &r.codePageCodecs[i]);
            r.aliasesBuilt.store(true, std::memory_order_release);
        }
    }
    return r.aliases;
}

const ZeHashMap<char16_t, uint8_t>& ReverseMap(ZeCodePage& page)
{
    if (page.built.load(std::memory_order_acquire) == 0)
    {
        std::lock_guard<std::mutex> guard(GetRegistry().mutex);
        if (page.built.load(std::memory_order_relaxed) == 0)
        {
            page.reverse.SetBucketCount(32);
            for (int i = 0; i < 128; ++i)
                page.reverse.Insert(page.table[i], static_cast<uint8_t>(0x80 + i));
            page.built.store(128, std::memory_order_release);
        }
    }
    return page.reverse;
}

// Calls f(unit) for every character of the text; literal bytes are the units 0-255.
template <class F> void ForEachUnit(ZeTextRef text, F&& f)
{
    if (text.narrow)
    {
        for (int32_t i = 0; i < text.length; ++i)
            f(static_cast<char16_t>(static_cast<unsigned char>(text.narrow[i])));
    }
    else
    {
        for (int32_t i = 0; i < text.length; ++i)
            f(text.wide[i]);
    }
}

// Gathers the characters of a line in runs of 64 so that the line grows by few appends.
class LineGatherer
{
public:
    explicit LineGatherer(ZeString& line)
        : m_line(line)
    {
        m_line.Clear();
    }

    // Takes one decoded character; true when it ended the line (line feed or zero).
    bool Put(char16_t c)
    {
        if (c == 13)
            return false;
        if (c == 10 || c == 0)
        {
            Flush();
            return true;
        }
        m_chunk[m_count++] = c;
        if (m_count == kChunk)
        {
            m_line.AppendWide(m_chunk, kChunk);
            m_count = 0;
        }
        return false;
    }
    // The end of the data: the gathered characters count as a line when there are any.
    bool End()
    {
        Flush();
        return !m_line.IsEmpty();
    }

private:
    static constexpr int32_t kChunk = 64;

    void Flush()
    {
        if (m_count > 0)
            m_line.AppendWide(m_chunk, m_count);
        m_count = 0;
    }

    ZeString& m_line;
    char16_t m_chunk[kChunk];
    int32_t m_count = 0;
};

// Writes bytes to a write buffer in runs, so that a text costs few buffer calls.
class ByteStager
{
public:
    explicit ByteStager(ZeWriteBuffer& buffer)
        : m_buffer(buffer)
    {
    }
    ~ByteStager() = default;

    void Put(uint8_t byte)
    {
        if (m_count == kStage)
            Flush();
        m_stage[m_count++] = byte;
    }
    // Room for n more bytes in the stage (n <= 4).
    uint8_t* Room(int32_t n)
    {
        if (m_count + n > kStage)
            Flush();
        uint8_t* room = m_stage + m_count;
        m_count += n;
        return room;
    }
    void Flush()
    {
        if (m_count > 0)
            m_buffer.Write(m_stage, m_count);
        m_count = 0;
    }

private:
    static constexpr int32_t kStage = 256;
    ZeWriteBuffer& m_buffer;
    uint8_t m_stage[kStage];
    int32_t m_count = 0;
};

// The units a decoder may produce for size bytes, as a string length.
int32_t DecodedRoom(int64_t size)
{
    if (size > 0x7FFFFFFF)
        throw std::bad_alloc();
    return static_cast<int32_t>(size);
}

// A decoded text: room for the most units the bytes can give, trimmed to what was produced. A
// result far shorter than its room is copied into fitting storage.
ZeString FinishDecoded(ZeString& text, const char16_t* start, const char16_t* end)
{
    const int32_t n = static_cast<int32_t>(end - start);
    if (text.Length() >= 256 && n < text.Length() / 2)
        return ZeString::FromUTF16(start, n);
    text.SetLength(n);
    return std::move(text);
}

// ---- UTF-8 ----------------------------------------------------------------------------------------

// The units of a completed sequence's value: a pair above U+FFFF, nothing for U+FEFF.
inline char16_t* EmitCodePoint(char16_t* out, uint32_t value) noexcept
{
    if (value > 0xFFFF)
    {
        *out++ = static_cast<char16_t>(0xD7C0 + (value >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    }
    else if (value != 0xFEFF)
    {
        *out++ = static_cast<char16_t>(value);
    }
    return out;
}

// Continuation bytes a lead byte announces (0 for a stray byte) and the value bits it starts with.
inline int32_t LeadLength(uint8_t b, uint32_t& value) noexcept
{
    if ((b & 0xE0) == 0xC0)
    {
        value = b & 0x1F;
        return 1;
    }
    if ((b & 0xF0) == 0xE0)
    {
        value = b & 0x0F;
        return 2;
    }
    if ((b & 0xF8) == 0xF0)
    {
        value = b & 0x07;
        return 3;
    }
    return 0;
}

// Eight bytes that are all 0x01..0x7F.
inline bool AllPlainAscii(uint64_t w) noexcept
{
    constexpr uint64_t kLow = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    // A high bit set anywhere, or a zero byte ((w - low) & ~w & high is non-zero exactly then).
    return ((w | ((w - kLow) & ~w)) & kHigh) == 0;
}

inline uint8_t* PutCodePoint(uint8_t* out, uint32_t cp) noexcept
{
    if (cp < 0x80)
    {
        *out++ = static_cast<uint8_t>(cp);
    }
    else if (cp < 0x800)
    {
        *out++ = static_cast<uint8_t>(0xC0 | (cp >> 6));
        *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
    else if (cp <= 0xFFFF)
    {
        *out++ = static_cast<uint8_t>(0xE0 | (cp >> 12));
        *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
    else if (cp >= 0x10FE01 && cp <= 0x10FEFF)
    {
        // A raw byte carried through UTF-16 text.
        *out++ = static_cast<uint8_t>(cp & 0xFF);
    }
    else
    {
        *out++ = static_cast<uint8_t>(0xF0 | (cp >> 18));
        *out++ = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Encodes units [0, count) and hands each piece (at most 4 bytes) to put(bytes, n).
template <class Put> void EncodeUTF8Units(const char16_t* units, int32_t count, Put&& put)
{
    uint8_t piece[4];
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t c = units[i];
        uint32_t cp = c;
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            const bool pair = c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            // A lone surrogate has no UTF-8 form and is dropped. The unit after it is encoded on
            // its own: dropping it as well would lose a sound character, and in a written line
            // of markup that can be the quote or bracket that keeps the file readable.
            if (!pair)
                continue;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        put(piece, static_cast<int32_t>(PutCodePoint(piece, cp) - piece));
    }
}
} // namespace

// ---- ZeTextCodec --------------------------------------------------------------------------------

void ZeTextCodec::ReadHeader(ZeStream&) const
{
}

void ZeTextCodec::WriteHeader(ZeStream&) const
{
}

void ZeTextCodec::WriteLine(ZeWriteBuffer& buffer, const ZeString& text) const
{
    Write(buffer, text);
    // The line feed in the codec's own encoding: UTF-16 needs a whole unit.
    Write(buffer, ZeString::Borrow("\n"));
}

ZeString ZeTextCodec::Decode(const ZeMemoryBlock& block) const
{
    return DecodeBytes(block.GetData(), block.GetSize());
}

ZeMemoryBlock ZeTextCodec::Encode(const ZeString& text, bool terminate) const
{
    // Reserved once at the worst case, shrunk once to the bytes produced.
    ZeMemoryBlock block;
    block.Resize(GetEncodedCapacity(text.Length()));
    block.Resize(EncodeTo(text, terminate, block.GetData()));
    return block;
}

ZeMemoryBlock StringToUTF8(const ZeString& text, bool terminate)
{
    return GetRegistry().utf8.Encode(text, terminate);
}

const ZeTextCodec& ZeTextCodec::GetCodec(const ZeString& name)
{
    Registry& r = GetRegistry();
    if (name.IsEmpty())
        return r.ascii;
    if (name.EqualsNoCase(ZeString("utf8")) || name.EqualsNoCase(ZeString("utf-8")))
        return r.utf8;
    if (name.EqualsNoCase(ZeString("utf16")) || name.EqualsNoCase(ZeString("utf-16")))
        return r.utf16;
    if (const ZeCodePageCodec* const* codec = AliasMap().Find(name))
        return **codec;
    throw ZeException("", ZeFormatter("No codec found for encoding {0}.").AddString(name), ZeErrorCode::General);
}

void ZeTextCodec::ReleaseCodecs() noexcept
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.aliases.Clear();
    r.aliasesBuilt.store(false, std::memory_order_release);
    for (ZeCodePage& page : r.pages)
    {
        page.reverse.Clear();
        page.built.store(0, std::memory_order_release);
    }
}

// ---- ZeASCIICodec -------------------------------------------------------------------------------

ZeString ZeASCIICodec::GetName() const
{
    return "ascii";
}

ZeString ZeASCIICodec::DecodeBytes(const uint8_t* data, int64_t size) const
{
    if (size <= 0)
        return ZeString();
    const void* zero = std::memchr(data, 0, static_cast<size_t>(size));
    const int64_t n = zero ? static_cast<const uint8_t*>(zero) - data : size;
    return ZeString::FromLatin1(reinterpret_cast<const char*>(data), DecodedRoom(n));
}

int64_t ZeASCIICodec::GetEncodedCapacity(int32_t length) const noexcept
{
    return static_cast<int64_t>(length) + 1;
}

int64_t ZeASCIICodec::EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const
{
    uint8_t* p = out + ze::detail::ToLatin1Bytes(text.Ref(), out);
    if (terminate)
        *p++ = 0;
    return p - out;
}

bool ZeASCIICodec::ReadLine(ZeReadBuffer& buffer, ZeString& line) const
{
    LineGatherer gatherer(line);
    uint8_t b;
    while (buffer.TryNextByte(b))
        if (gatherer.Put(b))
            return true;
    return gatherer.End();
}

void ZeASCIICodec::Write(ZeWriteBuffer& buffer, const ZeString& text) const
{
    ByteStager stager(buffer);
    // Cutting a character from U+0100 up to its low byte would write a wrong character or a zero
    // that ends the text when it is read back: such a character is written as its base letter
    // where it has one in 0-255, else as '?'.
    ForEachUnit(text.Ref(),
                [&](char16_t c)
                {
                    if (c >= 256)
                        c = FoldDiacritic(c);
                    stager.Put(c < 256 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
                });
    stager.Flush();
}

// ---- ZeUTF8Codec --------------------------------------------------------------------------------

ZeString ZeUTF8Codec::GetName() const
{
    return "utf8";
}

ZeString ZeUTF8Codec::DecodeBytes(const uint8_t* data, int64_t size) const
{
    if (size <= 0)
        return ZeString();
    // Every byte gives at most one unit (a four-byte sequence gives two).
    ZeString text;
    char16_t* const start = text.Allocate(DecodedRoom(size));
    char16_t* out = start;
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    while (p < end)
    {
        // Runs of plain ASCII eight bytes at a time.
        while (end - p >= 8)
        {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (!AllPlainAscii(w))
                break;
            for (int k = 0; k < 8; ++k)
                out[k] = p[k];
            out += 8;
            p += 8;
        }
        if (p == end)
            break;
        const uint8_t b = *p++;
        if (b < 0x80)
        {
            if (b == 0)
                break;
            *out++ = b;
            continue;
        }
        uint32_t value;
        int32_t need = LeadLength(b, value);
        if (need == 0)
            continue; // a stray continuation byte or 0xF8..0xFF
        bool broken = false;
        while (need > 0)
        {
            if (p == end)
                return FinishDecoded(text, start, out); // cut off by the end: dropped
            const uint8_t c = *p++;
            if ((c & 0xC0) != 0x80)
            {
                // The byte ends the broken sequence and goes with it (a zero too: no terminator).
                *out++ = 0x0001;
                broken = true;
                break;
            }
            value = (value << 6) | (c & 0x3F);
            --need;
        }
        if (!broken)
            out = EmitCodePoint(out, value);
    }
    return FinishDecoded(text, start, out);
}

int64_t ZeUTF8Codec::GetEncodedCapacity(int32_t length) const noexcept
{
    return 3 * static_cast<int64_t>(length) + 1;
}

int64_t ze::detail::EncodeUTF8(ZeTextRef text, bool terminate, uint8_t* out) noexcept
{
    uint8_t* p = out;
    if (text.narrow)
    {
        for (int32_t i = 0; i < text.length; ++i)
            p = PutCodePoint(p, static_cast<unsigned char>(text.narrow[i]));
    }
    else
    {
        int32_t i = 0;
        while (i < text.length)
        {
            // Plain ASCII is by far the most common run.
            while (i < text.length && text.wide[i] < 0x80)
                *p++ = static_cast<uint8_t>(text.wide[i++]);
            int32_t j = i;
            while (j < text.length && text.wide[j] >= 0x80)
                ++j;
            EncodeUTF8Units(text.wide + i, j - i,
                            [&](const uint8_t* piece, int32_t n)
                            {
                                std::memcpy(p, piece, static_cast<size_t>(n));
                                p += n;
                            });
            i = j;
        }
    }
    if (terminate)
        *p++ = 0;
    return p - out;
}

int64_t ZeUTF8Codec::EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const
{
    return ze::detail::EncodeUTF8(text.Ref(), terminate, out);
}

bool ZeUTF8Codec::ReadLine(ZeReadBuffer& buffer, ZeString& line) const
{
    LineGatherer gatherer(line);
    uint8_t b;
    while (buffer.TryNextByte(b))
    {
        if (b < 0x80)
        {
            if (gatherer.Put(b))
                return true;
            continue;
        }
        uint32_t value;
        int32_t need = LeadLength(b, value);
        if (need == 0)
            continue;
        bool broken = false;
        while (need > 0)
        {
            uint8_t c;
            if (!buffer.TryNextByte(c))
                return gatherer.End(); // a sequence cut off by the end is dropped
            if ((c & 0xC0) != 0x80)
            {
                gatherer.Put(0x0001);
                broken = true;
                break;
            }
            value = (value << 6) | (c & 0x3F);
            --need;
        }
        if (broken)
            continue;
        char16_t units[2];
        const char16_t* const last = EmitCodePoint(units, value);
        for (const char16_t* u = units; u < last; ++u)
            if (gatherer.Put(*u))
                return true;
    }
    return gatherer.End();
}

void ZeUTF8Codec::Write(ZeWriteBuffer& buffer, const ZeString& text) const
{
    ByteStager stager(buffer);
    const ZeTextRef ref = text.Ref();
    if (ref.narrow)
    {
        uint8_t piece[2];
        for (int32_t i = 0; i < ref.length; ++i)
        {
            const int32_t n =
                static_cast<int32_t>(PutCodePoint(piece, static_cast<unsigned char>(ref.narrow[i])) - piece);
            std::memcpy(stager.Room(n), piece, static_cast<size_t>(n));
        }
    }
    else
    {
        EncodeUTF8Units(ref.wide, ref.length,
                        [&](const uint8_t* piece, int32_t n)
                        { std::memcpy(stager.Room(n), piece, static_cast<size_t>(n)); });
    }
    stager.Flush();
}

// ---- ZeUTF16Codec -------------------------------------------------------------------------------

ZeString ZeUTF16Codec::GetName() const
{
    return "utf16";
}

ZeString ZeUTF16Codec::DecodeBytes(const uint8_t* data, int64_t size) const
{
    if (size <= 1)
        return ZeString();
    const int64_t units = size / 2;
    int64_t n = 0;
    while (n < units && (data[2 * n] | data[2 * n + 1]) != 0)
        ++n;
    ZeString text;
    char16_t* out = text.Allocate(DecodedRoom(n));
    for (int64_t i = 0; i < n; ++i)
        out[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    out[n] = 0;
    return text;
}

int64_t ZeUTF16Codec::GetEncodedCapacity(int32_t length) const noexcept
{
    return 2 * (static_cast<int64_t>(length) + 1);
}

int64_t ZeUTF16Codec::EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const
{
    uint8_t* p = out;
    auto put = [&](char16_t c)
    {
        *p++ = static_cast<uint8_t>(c & 0xFF);
        *p++ = static_cast<uint8_t>(c >> 8);
    };
    ForEachUnit(text.Ref(), put);
    if (terminate)
        put(0);
    return p - out;
}

void ZeUTF16Codec::ReadHeader(ZeStream& source) const
{
    uint8_t mark[2];
    for (uint8_t& byte : mark)
        if (source.Read(&byte, 1) != 1)
            ZeStream::ThrowReadError();
    if (mark[0] != 0xFF || mark[1] != 0xFE)
        throw ZeException("", "Invalid UTF8 header.", ZeErrorCode::General);
}

void ZeUTF16Codec::WriteHeader(ZeStream& target) const
{
    const uint8_t first = 0xFF;
    const uint8_t second = 0xFE;
    target.Write(&first, 1);
    target.Write(&second, 1);
}

bool ZeUTF16Codec::ReadLine(ZeReadBuffer& buffer, ZeString& line) const
{
    LineGatherer gatherer(line);
    char16_t unit;
    while (buffer.TryNextUnit16(unit))
        if (gatherer.Put(unit))
            return true;
    return gatherer.End();
}

void ZeUTF16Codec::Write(ZeWriteBuffer& buffer, const ZeString& text) const
{
    ByteStager stager(buffer);
    ForEachUnit(text.Ref(),
                [&](char16_t c)
                {
                    uint8_t* room = stager.Room(2);
                    room[0] = static_cast<uint8_t>(c & 0xFF);
                    room[1] = static_cast<uint8_t>(c >> 8);
                });
    stager.Flush();
}

// ---- ZeCodePageCodec ----------------------------------------------------------------------------

ZeString ZeCodePageCodec::GetName() const
{
    return ZeString::Borrow(m_page->aliases[0]);
}

ZeString ZeCodePageCodec::DecodeBytes(const uint8_t* data, int64_t size) const
{
    if (size <= 0)
        return ZeString();
    const void* zero = std::memchr(data, 0, static_cast<size_t>(size));
    const int64_t n = zero ? static_cast<const uint8_t*>(zero) - data : size;
    ZeString text;
    char16_t* out = text.Allocate(DecodedRoom(n));
    const char16_t* table = m_page->table;
    for (int64_t i = 0; i < n; ++i)
        out[i] = data[i] < 0x80 ? data[i] : table[data[i] - 0x80];
    out[n] = 0;
    return text;
}

int64_t ZeCodePageCodec::GetEncodedCapacity(int32_t length) const noexcept
{
    return static_cast<int64_t>(length) + 1;
}

int64_t ZeCodePageCodec::EncodeTo(const ZeString& text, bool terminate, uint8_t* out) const
{
    const ZeHashMap<char16_t, uint8_t>& reverse = ReverseMap(*m_page);
    uint8_t* p = out;
    ForEachUnit(text.Ref(),
                [&](char16_t c)
                {
                    if (c < 0x80)
                    {
                        *p++ = static_cast<uint8_t>(c);
                        return;
                    }
                    // A character that no byte of the code page produces is dropped.
                    if (const uint8_t* byte = reverse.Find(c))
                        *p++ = *byte;
                });
    if (terminate)
        *p++ = 0;
    return p - out;
}

bool ZeCodePageCodec::ReadLine(ZeReadBuffer& buffer, ZeString& line) const
{
    LineGatherer gatherer(line);
    const char16_t* table = m_page->table;
    uint8_t b;
    while (buffer.TryNextByte(b))
        if (gatherer.Put(b < 0x80 ? b : table[b - 0x80]))
            return true;
    return gatherer.End();
}

void ZeCodePageCodec::Write(ZeWriteBuffer& buffer, const ZeString& text) const
{
    const ZeHashMap<char16_t, uint8_t>& reverse = ReverseMap(*m_page);
    ByteStager stager(buffer);
    ForEachUnit(text.Ref(),
                [&](char16_t c)
                {
                    if (c < 0x80)
                    {
                        stager.Put(static_cast<uint8_t>(c));
                        return;
                    }
                    if (const uint8_t* byte = reverse.Find(c))
                        stager.Put(*byte);
                });
    stager.Flush();
}
