// ZeBitmap's ZIMG container: raw zlib pixels, a JPEG, or a JPEG plus a delta-coded alpha plane, whichever is smallest.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "graphics/codecs/ZeZIMGSettings.h"
#include "graphics/codecs/ZeZIMG_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeSizeStream.h"
#include "io/ZeZLIBStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// Four magic bytes, six 32-bit fields and two words written as -1: 4 + 24 + 8 = 36.
constexpr int32_t kHeaderSize = 36;
// With both sides at this limit, width x height x 4 is 2^38, so the 64-bit product in ReadHeader
// cannot overflow.
constexpr int32_t kMaxSide = 262144;
constexpr int32_t kChunk = 4096;
// zlib quality of ZeZLIBStream that gives compression level 9.
constexpr int32_t kBestCompression = 100;

// These numbers are stored in the files, so changing one makes existing files load as the wrong
// kind.
enum : int32_t
{
    kTypeRaw = 0,
    kTypeJPEG = 1,
    kTypeJPEGAlpha = 2,
};

// Fields that a type does not use stay 0 in the file. A frameRows above 0 tells LoadZIMG that the
// alpha plane is delta-coded; 0 means it was deflated as it is.
struct Header
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRows = 0;
    int32_t type = 0;
    int32_t colorSize = 0;
    int32_t alphaSize = 0;
};

// Stores the low byte first on every platform. The shifts work on the unsigned value, so -1
// becomes four bytes of 0xFF.
void Put32(uint8_t* at, int32_t value) noexcept
{
    const auto bits = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
    at[2] = static_cast<uint8_t>(bits >> 16);
    at[3] = static_cast<uint8_t>(bits >> 24);
}

int32_t Get32(const uint8_t* at) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

void WriteHeader(ZeStream& stream, const Header& header)
{
    uint8_t bytes[kHeaderSize];
    std::memcpy(bytes, "ZIMG", 4);
    Put32(bytes + 4, header.width);
    Put32(bytes + 8, header.height);
    Put32(bytes + 12, header.frameRows);
    Put32(bytes + 16, header.type);
    Put32(bytes + 20, header.colorSize);
    Put32(bytes + 24, header.alphaSize);
    // ReadHeader reads these last eight bytes with the rest but does not look at them.
    Put32(bytes + 28, -1);
    Put32(bytes + 32, -1);
    stream.Write(bytes, kHeaderSize);
}

[[noreturn]] void ThrowCorrupt()
{
    throw ZeException("", "ZIMG file is corrupt.");
}

// Reads and checks the header. Besides the range of each side, the pixels must fit one bitmap,
// so that a damaged header is refused before anything is allocated.
Header ReadHeader(ZeStream& stream)
{
    uint8_t bytes[kHeaderSize];
    stream.ReadExactly(bytes, kHeaderSize);
    Header header;
    header.width = Get32(bytes + 4);
    header.height = Get32(bytes + 8);
    header.frameRows = Get32(bytes + 12);
    header.type = Get32(bytes + 16);
    header.colorSize = Get32(bytes + 20);
    header.alphaSize = Get32(bytes + 24);
    // Type, frameRows and the two sizes are not checked here. LoadZIMG checks them where it uses
    // them, so ReadZIMGSize also accepts a type that LoadZIMG refuses.
    if (std::memcmp(bytes, "ZIMG", 4) != 0 || header.width < 0 || header.height < 0 || header.width > kMaxSide ||
        header.height > kMaxSide)
        ThrowCorrupt();
    if (static_cast<int64_t>(header.width) * header.height * 4 > ZeImage::kMaxByteCount)
        ThrowCorrupt();
    return header;
}

// Deflates count bytes at level 9 into a new memory stream.
ZeMemoryStream Deflate(const void* data, int64_t count)
{
    // The memory stream is returned only after Finish and Close, so its size is the full
    // compressed size that SaveZIMG compares and stores.
    ZeMemoryStream memory;
    ZeZLIBStream zlib;
    zlib.Open(&memory, true, kBestCompression);
    zlib.Write(data, count);
    zlib.Finish();
    zlib.Close();
    return memory;
}

// Codes bytes L and later against the byte at the same position inside the first L bytes.
void DeltaEncode(uint8_t* plane, int64_t count, int64_t reference) noexcept
{
    if (reference <= 0)
        return;
    // k % reference stays below reference, and those first bytes are never changed, so coding in
    // place is possible. The 128 puts equal bytes at the middle value: alpha 200 over base 50
    // gives 278, stored as 22.
    for (int64_t k = reference; k < count; ++k)
        plane[k] = static_cast<uint8_t>(plane[k] - plane[k % reference] + 128);
}

void WriteStreamBytes(ZeStream& target, ZeMemoryStream& source)
{
    target.Write(source.GetData(), source.GetSize());
}

} // namespace

namespace ze::detail
{
// Reverses DeltaEncode on the alpha already stored in the pixels. One plane byte belongs to one
// pixel, so the indices are the same. A reference of count or more changes nothing, just as in the
// encoder.
void UndoAlphaDelta(ZeBitmap& bitmap, int64_t reference) noexcept
{
    uint32_t* pixels = bitmap.GetPixels();
    const int64_t count = static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight();
    if (pixels == nullptr || reference <= 0)
        return;
    for (int64_t k = reference; k < count; ++k)
    {
        const uint32_t stored = pixels[k] >> 24;
        const uint32_t base = pixels[k % reference] >> 24;
        // The encoder's 128 and this one add up to 256, which the mask removes: stored 22 with
        // base 50 gives 22 + 50 + 128 = 200.
        const uint32_t alpha = (stored + base + 128) & 0xFF;
        pixels[k] = (pixels[k] & 0x00FFFFFFu) | alpha << 24;
    }
}
} // namespace ze::detail

void ZeBitmap::ReadAlphaPlane(ZeStream& stream)
{
    // Only the top byte of each 32-bit pixel is replaced below, so the bitmap must be true-colour
    // before its pixel pointer is taken.
    ConvertToTrueColor();
    uint32_t* pixels = GetPixels();
    const int64_t count = static_cast<int64_t>(GetWidth()) * GetHeight();
    uint8_t chunk[kChunk];
    for (int64_t done = 0; done < count;)
    {
        const int64_t n = std::min<int64_t>(kChunk, count - done);
        // A short read means that the plane ended before the last pixel. The pixels of earlier
        // chunks already have their new alpha when this throws.
        if (stream.Read(chunk, n) != n)
            ZeStream::ThrowReadError();
        for (int64_t i = 0; i < n; ++i)
            pixels[done + i] = (pixels[done + i] & 0x00FFFFFFu) | static_cast<uint32_t>(chunk[i]) << 24;
        done += n;
    }
    SetModified();
}

void ZeBitmap::WriteAlphaPlane(ZeStream& stream, int32_t shift)
{
    ConvertToTrueColor();
    const uint32_t* pixels = GetPixels();
    const int64_t count = static_cast<int64_t>(GetWidth()) * GetHeight();
    // The mask clears the low shift bits so that the plane deflates better. A shift of 3 gives
    // 0xF8, which turns alpha 77 into 72; a shift of 8 or more clears every bit.
    const auto keep = static_cast<uint8_t>(shift > 0 && shift < 8 ? (0xFF << shift) : (shift >= 8 ? 0 : 0xFF));
    uint8_t chunk[kChunk];
    for (int64_t done = 0; done < count;)
    {
        const int64_t n = std::min<int64_t>(kChunk, count - done);
        for (int64_t i = 0; i < n; ++i)
        {
            const auto alpha = static_cast<uint8_t>(pixels[done + i] >> 24);
            // Shift 0 stores alpha exactly. With another shift, 250 and above become 255, so
            // nearly opaque pixels do not turn slightly transparent through the mask.
            chunk[i] = shift == 0 ? alpha : (alpha >= 250 ? 255 : static_cast<uint8_t>(alpha & keep));
        }
        stream.Write(chunk, n);
        done += n;
    }
}

void ZeBitmap::SaveZIMG(ZeStream& stream, const ZeZIMGSettings& settings)
{
    // This converts the bitmap itself, not a copy, so a palette bitmap is true-colour after
    // saving.
    ConvertToTrueColor();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    Header header;
    header.width = width;
    header.height = height;

    const int64_t count = static_cast<int64_t>(width) * height;
    const uint32_t* pixels = GetPixels();
    // An empty image has nothing a JPEG could hold: it is stored raw (zlib data of no bytes).
    const bool jpegAllowed =
        count > 0 && !settings.forceLossless &&
        !(settings.smallImageRule && height < 16 * static_cast<int64_t>(width) && std::max(width, height) < 256);
    // Alpha from 250 up counts as opaque here, and the JPEG form does not keep it. The loop stops
    // at the first pixel below that.
    bool opaque = true;
    for (int64_t i = 0; i < count && opaque; ++i)
        opaque = (pixels[i] >> 24) >= 250;

    // The header goes out before the JPEG is encoded, with both sizes 0. LoadZIMG hands the rest
    // of the stream to the JPEG decoder and needs no size for this type.
    if (opaque && jpegAllowed)
    {
        header.type = kTypeJPEG;
        WriteHeader(stream, header);
        SaveJPEG(stream, settings.quality);
        return;
    }

    ZeMemoryStream raw = Deflate(pixels, count * 4);
    const int64_t d = raw.GetSize();
    auto writeRaw = [&]
    {
        header.type = kTypeRaw;
        header.colorSize = static_cast<int32_t>(d);
        WriteHeader(stream, header);
        WriteStreamBytes(stream, raw);
    };
    if (!jpegAllowed)
    {
        writeRaw();
        return;
    }

    ZeMemoryStream jpeg;
    SaveJPEG(jpeg, settings.quality);
    const int64_t j = jpeg.GetSize();
    ZeMemoryStream plane;
    WriteAlphaPlane(plane, settings.alphaShift);
    // This must be deflated before DeltaEncode runs, because that overwrites the plane.
    ZeMemoryStream plain = Deflate(plane.GetData(), plane.GetSize());
    const int64_t p = plain.GetSize();
    const int32_t frameRows = settings.frameRows < 1 ? width : settings.frameRows;
    // The reference is capped at the pixel count, where DeltaEncode does nothing. The header keeps
    // the uncapped frameRows, and UndoAlphaDelta then does nothing either, so both sides agree.
    DeltaEncode(plane.GetData(), plane.GetSize(), std::min<int64_t>(static_cast<int64_t>(frameRows) * width, count));
    ZeMemoryStream delta = Deflate(plane.GetData(), plane.GetSize());
    const int64_t q = delta.GetSize();

    // Raw must be strictly smaller than both JPEG forms. With d = 900, j = 500, p = 450 and q =
    // 400, j + q is also 900, so the JPEG with delta alpha is written.
    if (d < j + p && d < j + q)
    {
        writeRaw();
        return;
    }
    // The JPEG size is on both sides, so this compares q with p; a tie goes to the delta plane.
    const bool deltaWins = j + q <= j + p;
    header.type = kTypeJPEGAlpha;
    header.frameRows = deltaWins ? frameRows : 0;
    header.colorSize = static_cast<int32_t>(j);
    header.alphaSize = static_cast<int32_t>(deltaWins ? q : p);
    WriteHeader(stream, header);
    WriteStreamBytes(stream, jpeg);
    WriteStreamBytes(stream, deltaWins ? delta : plain);
}

void ZeBitmap::LoadZIMG(ZeStream& stream)
try
{
    const Header header = ReadHeader(stream);
    switch (header.type)
    {
    case kTypeRaw:
    {
        const int64_t pixelBytes = static_cast<int64_t>(header.width) * header.height * 4;
        // A 4096 x 4096 image needs 67108864 bytes, which reaches the large-image limit, so at
        // least 65027 input bytes must be left. Smaller images skip this test.
        if (ze::detail::InputCannotHold(stream, pixelBytes, pixelBytes / ze::detail::kDeflateBestRatio))
            ThrowCorrupt();
        SetSize(header.width, header.height);
        ZeZLIBStream zlib;
        zlib.Open(&stream, false, 0);
        const int64_t bytes = static_cast<int64_t>(GetWidth()) * GetHeight() * 4;
        if (bytes > 0)
            zlib.ReadExactly(GetPixels(), bytes);
        zlib.Close();
        SetModified();
        return;
    }
    case kTypeJPEG: LoadJPEG(stream); return;
    case kTypeJPEGAlpha:
    {
        if (header.colorSize < 0 || header.alphaSize < 0 || header.frameRows < 0)
            ThrowCorrupt();
        // The alpha plane is one deflated byte per pixel: a large size that the file, or the
        // plane's own size, cannot hold is refused before the colours are decoded.
        const int64_t pixelCount = static_cast<int64_t>(header.width) * header.height;
        if (ze::detail::InputCannotHold(stream, pixelCount * 4, pixelCount / ze::detail::kDeflateBestRatio) ||
            (pixelCount * 4 >= ze::detail::kLargeImageBytes &&
             header.alphaSize < pixelCount / ze::detail::kDeflateBestRatio))
            ThrowCorrupt();
        ZeSizeStream colors;
        // The window ends the JPEG decoder's input at colorSize bytes, so it cannot run on into
        // the alpha data.
        colors.Attach(&stream, header.colorSize, false, false);
        LoadJPEG(colors);
        // The colours must be the image the header describes: the alpha plane is read for them.
        if (GetWidth() != header.width || GetHeight() != header.height)
            ThrowCorrupt();
        // The alpha data starts right after the colour bytes, whatever the JPEG decoder took.
        uint8_t skip[kChunk];
        while (colors.Read(skip, kChunk) > 0)
        {
        }
        colors.Release();
        ZeSizeStream alpha;
        alpha.Attach(&stream, header.alphaSize, false, false);
        ZeZLIBStream zlib;
        zlib.Open(&alpha, false, 0);
        ReadAlphaPlane(zlib);
        zlib.Close();
        // The delta is undone only after the whole plane is in the pixels, since later pixels need
        // the alpha of the first frameRows rows.
        if (header.frameRows > 0)
            ze::detail::UndoAlphaDelta(*this, static_cast<int64_t>(header.frameRows) * GetWidth());
        SetModified();
        return;
    }
    default: throw ZeException("", "Unknown ZIMG file type. Please update the software.");
    }
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::ReadZIMGSize(ZeStream& stream)
{
    // The header is read before Clear, so a corrupt one throws while the bitmap still has its old
    // contents.
    const Header header = ReadHeader(stream);
    // Pixels of another size must not stay behind a size they do not have.
    Clear();
    if (header.width > 0 && header.height > 0)
        SetGeometry(header.width, header.height);
}

void ZeBitmap::LoadZIMGFile(const ZeString& path)
{
    ze::detail::LoadImageFile(path, [this](ZeStream& stream) { LoadZIMG(stream); });
}

void ZeBitmap::ReadZIMGFileSize(const ZeString& path)
{
    ze::detail::LoadImageFile(path, [this](ZeStream& stream) { ReadZIMGSize(stream); });
}

void ZeBitmap::LoadZIMGFromMemory(const void* data, int64_t size)
{
    ZeMemoryStream stream;
    // AttachBuffer takes a non-const pointer, hence the cast; the stream is only read from here.
    stream.AttachBuffer(const_cast<void*>(data), size);
    LoadZIMG(stream);
}

void ZeBitmap::SaveZIMGFile(const ZeString& path, const ZeZIMGSettings& settings)
{
    // SaveZIMG can fail after its header is written. SaveImageFile keeps such a partial result
    // from replacing the file at path.
    ze::detail::SaveImageFile(path, [this, &settings](ZeStream& stream) { SaveZIMG(stream, settings); });
}
