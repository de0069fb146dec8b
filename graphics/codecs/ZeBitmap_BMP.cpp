// ZeBitmap's BMP reader and writer and the raw pixel blocks (optionally zlib-compressed).
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeSizeStream.h"
#include "io/ZeZLIBStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;

uint16_t Little16(const uint8_t* p) noexcept
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Little32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void PutLittle16(uint8_t* p, uint32_t v) noexcept
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLittle32(uint8_t* p, uint32_t v) noexcept
{
    PutLittle16(p, v);
    PutLittle16(p + 2, v >> 16);
}

[[noreturn]] void ThrowInvalid(const char* message)
{
    ZeString text("Invalid file contents. ");
    text.Append(ZeString::Borrow(message));
    throw ZeException("", text, ZeErrorCode::InvalidContent);
}

[[noreturn]] void ThrowRefused()
{
    throw ZeException("", "Could not create system bitmap from BMP data.");
}

// Reads exactly count bytes in pieces of at most 1 MB, so that a size field claiming more than
// the stream holds fails on the stream's end rather than on a huge allocation.
bool ReadAll(ZeStream& stream, std::vector<uint8_t>& bytes, int64_t count)
{
    constexpr int64_t kPiece = 1 << 20;
    bytes.clear();
    while (static_cast<int64_t>(bytes.size()) < count)
    {
        const int64_t n = std::min(kPiece, count - static_cast<int64_t>(bytes.size()));
        const size_t at = bytes.size();
        bytes.resize(at + static_cast<size_t>(n));
        if (stream.Read(bytes.data() + at, n) < n)
            return false;
    }
    return true;
}

// One channel of a 16- or 32-bit pixel, given by its mask, widened to 8 bits by repeating its bits
// (the 5 bits v of a 5-5-5 pixel become v << 3 | v >> 2) or narrowed to its 8 highest bits.
struct Channel
{
    int32_t shift = 0;
    int32_t bits = 0;

    explicit Channel(uint32_t mask) noexcept
        : shift(mask != 0 ? std::countr_zero(mask) : 0)
        , bits(std::popcount(mask))
    {
    }

    /// A mask whose bits do not stand together cannot be read as one channel.
    static bool Contiguous(uint32_t mask) noexcept
    {
        return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1);
    }

    uint8_t Extract(uint32_t value) const noexcept
    {
        if (bits == 0)
            return 0;
        const uint32_t v = (value >> shift) & ((bits == 32 ? 0 : (uint32_t{1} << bits)) - 1);
        if (bits >= 8)
            return static_cast<uint8_t>(v >> (bits - 8));
        uint32_t out = 0;
        int32_t filled = 0;
        while (filled < 8)
        {
            out = out << bits | v;
            filled += bits;
        }
        return static_cast<uint8_t>(out >> (filled - 8));
    }
};

constexpr uint32_t kCompressionRLE8 = 1;
constexpr uint32_t kCompressionRLE4 = 2;
constexpr uint32_t kCompressionBitFields = 3;

// Decodes run-length pixel data (8 or 4 bits an index) into indexes, a row of width bytes for each
// of height rows, the bottom row first, as the data lists them. Runs and literal runs that reach
// past a row's end stop there (the rest of the run is dropped); pixels that the data skips (an
// early end of line, a delta) keep index 0. False when the data is damaged: a run, or a delta's
// target, past the image, or the data ending before the image's last row is closed; nothing is
// ever read or written outside the data and the rows.
bool DecodeRunLength(const uint8_t* data, size_t size, int32_t bits, int32_t width, int32_t height,
                     uint8_t* indexes) noexcept
{
    int64_t x = 0;
    int64_t y = 0;
    size_t i = 0;
    const auto put = [&](uint8_t index)
    {
        if (x < width)
            indexes[y * width + x] = index;
        ++x;
    };
    for (;;)
    {
        if (size - i < 2)
            return y >= height; // every row closed by its end of line, the end of bitmap left out
        const uint8_t count = data[i];
        const uint8_t value = data[i + 1];
        i += 2;
        if (count != 0)
        {
            // An encoded run: count pixels of one index (8 bits), or of two alternating ones (4 bits).
            if (y >= height)
                return false;
            for (int32_t k = 0; k < count && x < width; ++k)
                put(bits == 8 ? value : static_cast<uint8_t>(k % 2 == 0 ? value >> 4 : value & 15));
            continue;
        }
        switch (value)
        {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: return true; // end of bitmap
        case 2:              // delta: move right and up
            if (size - i < 2)
                return false;
            x += data[i];
            y += data[i + 1];
            i += 2;
            if (x > width || y > height)
                return false;
            break;
        default:
        {
            // A literal run of value indexes, its bytes padded to an even count.
            const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (y >= height || size - i < padded)
                return false;
            for (int32_t k = 0; k < value && x < width; ++k)
                put(bits == 8 ? data[i + k]
                              : static_cast<uint8_t>(k % 2 == 0 ? data[i + k / 2] >> 4 : data[i + k / 2] & 15));
            i += padded;
            break;
        }
        }
    }
}

} // namespace

void ZeBitmap::LoadBMP(ZeStream& stream)
try
{
    uint8_t fileHeader[kFileHeaderSize];
    if (stream.Read(fileHeader, kFileHeaderSize) < kFileHeaderSize)
        ThrowInvalid("No BMP header present.");
    if (Little16(fileHeader) != 0x4D42)
        ThrowInvalid("Invalid BMP header ID.");
    uint8_t info[kInfoHeaderSize];
    if (stream.Read(info, kInfoHeaderSize) < kInfoHeaderSize)
        ThrowInvalid("No BMP information header present.");
    if (Little32(info) != kInfoHeaderSize)
        ThrowInvalid("Invalid BMP information header size.");

    const auto width = static_cast<int32_t>(Little32(info + 4));
    const auto storedHeight = static_cast<int32_t>(Little32(info + 8));
    const int32_t bitsPerPixel = Little16(info + 14);
    const uint32_t compression = Little32(info + 16);
    const uint32_t colorsUsed = Little32(info + 32);
    const int64_t fileSize = Little32(fileHeader + 2);
    const int64_t pixelOffset = Little32(fileHeader + 10);

    // The colour table: read exactly as declared; entries past 256 can never be addressed. With bit
    // fields, the three masks (red, green, blue) stand where a colour table would.
    ZeColor table[256];
    std::fill(table, table + 256, ZeColor{0, 0, 0, 255});
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitsPerPixel <= 8)
    {
        const int64_t entries = colorsUsed != 0 ? colorsUsed : (int64_t{1} << bitsPerPixel);
        std::vector<uint8_t> bytes;
        if (!ReadAll(stream, bytes, entries * 4))
            ThrowInvalid("No color table present.");
        for (int64_t i = 0; i < std::min<int64_t>(entries, 256); ++i)
            table[i] = ZeColor{bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], 255};
    }
    else if (compression == kCompressionBitFields)
    {
        uint8_t bytes[12];
        if (stream.Read(bytes, 12) < 12)
            ThrowInvalid("No color table present.");
        for (int32_t i = 0; i < 3; ++i)
            masks[i] = Little32(bytes + i * 4);
    }

    std::vector<uint8_t> data;
    if (fileSize < pixelOffset || !ReadAll(stream, data, fileSize - pixelOffset))
        ThrowInvalid("No pixel data present.");

    // Decoded here as the system's bitmap conversion decodes what a 40-byte header can name:
    // uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32 bits, bottom-up or top-down; run-length 8 and 4
    // bits (bottom-up only); bit fields of 16 and 32 bits. Anything else, and damaged data, is
    // refused, and the bitmap is left as it was.
    const bool uncompressed =
        compression == kCompressionNone && (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 ||
                                            bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32);
    const bool runLength = (compression == kCompressionRLE8 && bitsPerPixel == 8) ||
                           (compression == kCompressionRLE4 && bitsPerPixel == 4);
    const bool bitFields = compression == kCompressionBitFields && (bitsPerPixel == 16 || bitsPerPixel == 32);
    if (!(uncompressed || runLength || bitFields) || width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN ||
        (runLength && storedHeight < 0))
        ThrowRefused();
    if (bitFields)
        for (int32_t i = 0; i < 3; ++i)
            if (!Channel::Contiguous(masks[i]) || (masks[i] & masks[(i + 1) % 3]) != 0 ||
                (bitsPerPixel == 16 && masks[i] > 0xFFFF))
                ThrowRefused();
    const int32_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    const int64_t pixelCount = static_cast<int64_t>(width) * height;
    const int64_t stride = ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    // Compared by division: stride x height of a hostile header does not fit 64 bits.
    if (!runLength && stride > static_cast<int64_t>(data.size()) / height)
        ThrowRefused();
    // Run-length data describes at most about 16,000 pixels a byte (deltas of 255 rows and columns
    // in four bytes): a large picture claimed by less data is not allocated.
    if (runLength && (pixelCount > (int64_t{1} << 31) || (pixelCount * 4 >= ze::detail::kLargeImageBytes &&
                                                          static_cast<int64_t>(data.size()) < pixelCount / 16384)))
        ThrowRefused();
    std::vector<uint8_t> indexes;
    if (runLength)
    {
        indexes.assign(static_cast<size_t>(pixelCount), 0);
        if (!DecodeRunLength(data.data(), data.size(), bitsPerPixel, width, height, indexes.data()))
            ThrowRefused();
    }
    const Channel red(masks[0]);
    const Channel green(masks[1]);
    const Channel blue(masks[2]);

    Clear();
    SetSize(width, height);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y)
    {
        const int64_t row = storedHeight < 0 ? y : height - 1 - y;
        const uint8_t* source = data.data() + (runLength ? 0 : row * stride);
        uint32_t* target = GetRow(y);
        for (int32_t x = 0; x < width; ++x)
        {
            ZeColor color{0, 0, 0, 0};
            if (runLength)
            {
                color = table[indexes[static_cast<size_t>(row * width + x)]];
                color.a = 0;
            }
            else
                switch (bitsPerPixel)
                {
                case 1:
                case 4:
                case 8:
                {
                    const int64_t bit = static_cast<int64_t>(x) * bitsPerPixel;
                    const int32_t index = (source[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1 << bitsPerPixel) - 1);
                    color = table[index];
                    color.a = 0;
                    break;
                }
                case 16:
                {
                    const uint32_t v = Little16(source + x * 2);
                    color = ZeColor{blue.Extract(v), green.Extract(v), red.Extract(v), 0};
                    break;
                }
                case 24: color = ZeColor{source[x * 3], source[x * 3 + 1], source[x * 3 + 2], 0}; break;
                default:
                    if (bitFields)
                    {
                        const uint32_t v = Little32(source + x * 4);
                        color = ZeColor{blue.Extract(v), green.Extract(v), red.Extract(v), 0};
                    }
                    else
                        color = ZeColor{source[x * 4], source[x * 4 + 1], source[x * 4 + 2], source[x * 4 + 3]};
                    break;
                }
            anyAlpha = anyAlpha || color.a != 0;
            target[x] = color.ToUInt32();
        }
    }
    // A picture without any alpha is opaque.
    if (!anyAlpha)
    {
        uint32_t* pixels = GetPixels();
        for (int64_t i = 0; i < static_cast<int64_t>(width) * height; ++i)
            pixels[i] |= 0xFF000000u;
    }
    ResetClipRect();
    SetModified();
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::SaveBMP(ZeStream& stream)
{
    if (IsEmpty())
        throw ZeException("", "Cannot save empty bitmap.");
    const int64_t imageSize = static_cast<int64_t>(GetWidth()) * GetHeight() * 4;
    uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLittle32(header + 2, static_cast<uint32_t>(54 + imageSize));
    PutLittle32(header + 10, 54);
    uint8_t* info = header + kFileHeaderSize;
    PutLittle32(info, kInfoHeaderSize);
    PutLittle32(info + 4, static_cast<uint32_t>(GetWidth()));
    PutLittle32(info + 8, static_cast<uint32_t>(-GetHeight()));
    PutLittle16(info + 12, 1);
    PutLittle16(info + 14, 32);
    PutLittle32(info + 20, static_cast<uint32_t>(imageSize));
    stream.Write(header, sizeof(header));
    if (!IsPaletteMode())
    {
        stream.Write(GetPixels(), imageSize);
        return;
    }
    // Palette mode: the header promises 32-bit pixels, so the palette colours are written.
    std::vector<uint32_t> row(static_cast<size_t>(GetWidth()));
    for (int32_t y = 0; y < GetHeight(); ++y)
    {
        const uint8_t* indexes = GetIndexPlane() + static_cast<int64_t>(y) * GetWidth();
        for (int32_t x = 0; x < GetWidth(); ++x)
            row[static_cast<size_t>(x)] = GetPalette()[indexes[x]].ToUInt32();
        stream.Write(row.data(), static_cast<int64_t>(GetWidth()) * 4);
    }
}

void ZeBitmap::WritePixels(ZeStream& stream, bool compressed)
{
    const int64_t pixelCount = static_cast<int64_t>(GetWidth()) * GetHeight();
    const void* block = IsPaletteMode() ? static_cast<const void*>(GetIndexPlane()) : GetPixels();
    const int64_t size = IsPaletteMode() ? pixelCount : pixelCount * 4;
    if (!compressed)
    {
        if (size > 0)
            stream.Write(block, size);
        return;
    }
    ZeMemoryStream memory;
    ZeZLIBStream deflater;
    deflater.Open(&memory, true, 100);
    if (size > 0)
        deflater.Write(block, size);
    deflater.Finish();
    deflater.Close();
    uint8_t length[4];
    PutLittle32(length, static_cast<uint32_t>(memory.GetSize()));
    stream.Write(length, 4);
    stream.Write(memory.GetData(), memory.GetSize());
}

void ZeBitmap::ReadPixels(ZeStream& stream, bool compressed)
{
    const int64_t pixelCount = static_cast<int64_t>(GetWidth()) * GetHeight();
    void* block = IsPaletteMode() ? static_cast<void*>(GetIndexPlane()) : GetPixels();
    const int64_t size = IsPaletteMode() ? pixelCount : pixelCount * 4;
    if (!compressed)
    {
        stream.ReadExactly(block, size);
        SetModified();
        return;
    }
    uint8_t length[4];
    stream.ReadExactly(length, 4);
    ZeSizeStream window;
    window.Attach(&stream, Little32(length), false, false);
    ZeZLIBStream inflater;
    inflater.Open(&window, false, 100);
    inflater.ReadExactly(block, size);
    SetModified();
}
