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

// One 5-bit channel of a 16-bit pixel, widened to 8 bits by repeating its high bits.
struct Channel
{
    int32_t shift;

    explicit constexpr Channel(uint32_t mask) noexcept
        : shift(std::countr_zero(mask))
    {
    }

    uint8_t Extract(uint32_t value) const noexcept
    {
        const uint32_t v = (value >> shift) & 31;
        return static_cast<uint8_t>(v << 3 | v >> 2);
    }
};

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

    // The colour table: read exactly as declared; entries past 256 can never be addressed.
    ZeColor table[256];
    std::fill(table, table + 256, ZeColor{0, 0, 0, 255});
    if (bitsPerPixel <= 8)
    {
        const int64_t entries = colorsUsed != 0 ? colorsUsed : (int64_t{1} << bitsPerPixel);
        std::vector<uint8_t> bytes;
        if (!ReadAll(stream, bytes, entries * 4))
            ThrowInvalid("No color table present.");
        for (int64_t i = 0; i < std::min<int64_t>(entries, 256); ++i)
            table[i] = ZeColor{bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], 255};
    }

    std::vector<uint8_t> data;
    if (fileSize < pixelOffset || !ReadAll(stream, data, fileSize - pixelOffset))
        ThrowInvalid("No pixel data present.");

    // Uncompressed pixels are converted here the way the system's bitmap conversion does (16-bit
    // pixels as 5-5-5, widened by repeating their bits); other compressions, odd depths and sizes
    // are refused as it refuses them.
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                            bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!knownDepth || compression != kCompressionNone || width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN)
        ThrowRefused();
    const int32_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    const int64_t stride = ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    // Compared by division: stride x height of a hostile header does not fit 64 bits.
    if (stride > static_cast<int64_t>(data.size()) / height)
        ThrowRefused();
    const Channel red(0x7C00);
    const Channel green(0x03E0);
    const Channel blue(0x001F);

    Clear();
    SetSize(width, height);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* source = data.data() + (storedHeight < 0 ? y : height - 1 - y) * stride;
        uint32_t* target = GetRow(y);
        for (int32_t x = 0; x < width; ++x)
        {
            ZeColor color{0, 0, 0, 0};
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
            default: color = ZeColor{source[x * 4], source[x * 4 + 1], source[x * 4 + 2], source[x * 4 + 3]}; break;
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
