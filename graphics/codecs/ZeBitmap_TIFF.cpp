// ZeBitmap's TIFF codec: 8-bit palette, RGB(A) and grey images in, palette or RGBA images out.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "graphics/codecs/ZeTIFFReader.h"

#include <algorithm>
#include <memory>
#include <new>

namespace
{

[[noreturn]] void ThrowUnsupportedLayout()
{
    throw ZeException("", "The TIFF image's colour layout is not supported.");
}

[[noreturn]] void ThrowInvalid(const char* detail)
{
    throw ZeException("", ZeString("Invalid file contents. ").Append(ZeString::Borrow(detail)),
                      ZeErrorCode::InvalidContent);
}

// How the samples of one pixel become B, G, R, A.
enum class Layout
{
    Grey,            // one sample, 0 black
    GreyInverted,    // one sample, 0 white
    GreyAlpha,       // grey and straight alpha
    RGB,             // three colour samples, perhaps followed by data that is not alpha
    RGBAlpha,        // R, G, B and straight alpha
    RGBPremultiplied // R, G, B and associated (premultiplied) alpha
};

uint8_t Unpremultiply(uint8_t channel, uint8_t alpha) noexcept
{
    if (alpha == 0)
        return 0;
    const int value = (channel * 255 + alpha / 2) / alpha;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

} // namespace

void ZeBitmap::LoadTIFFFile(const ZeString& path)
try
{
    ZeTIFFReader reader;
    reader.Open(path);
    int32_t width = 0;
    int32_t height = 0;
    reader.GetSize(width, height);
    CheckSize(width, height, 4);
    const int32_t samples = reader.GetSamplesPerPixel();

    if (reader.IsPalette())
    {
        if (samples != 1)
            ThrowUnsupportedLayout();
        // Each scanline goes straight into its row of the index plane: it must be exactly a row.
        if (reader.GetScanlineSize() != width)
            ThrowInvalid("The TIFF scanline size does not match the image width.");
        ZeColor palette[256];
        reader.GetPalette(palette);
        SetSizePalette(width, height);
        std::copy(palette, palette + 256, GetPalette());
        uint8_t* plane = GetIndexPlane();
        for (int32_t y = 0; y < height; ++y)
            reader.ReadRow(plane + static_cast<int64_t>(y) * width);
        ResetClipRect();
        SetModified();
        reader.Close();
        return;
    }

    // Three bytes per pixel as R, G, B would misread every layout but plain RGB; the layouts the
    // codec knows are each taken sample by sample, and the rest are refused.
    const int32_t photometric = reader.GetPhotometric();
    const int32_t extra = reader.GetExtraSampleKind();
    Layout layout;
    if ((photometric == 0 || photometric == 1) && samples == 1)
        layout = photometric == 0 ? Layout::GreyInverted : Layout::Grey;
    else if (photometric == 1 && samples == 2)
        layout = Layout::GreyAlpha;
    else if (photometric == 2 && samples == 3)
        layout = Layout::RGB;
    else if (photometric == 2 && samples == 4)
        layout = extra == 1 ? Layout::RGBPremultiplied : (extra == 0 ? Layout::RGB : Layout::RGBAlpha);
    else
        ThrowUnsupportedLayout();
    if (reader.GetScanlineSize() != static_cast<int64_t>(width) * samples)
        ThrowInvalid("The TIFF scanline size does not match the image width.");

    std::unique_ptr<uint8_t[]> row(new uint8_t[static_cast<size_t>(reader.GetRowBufferSize())]);
    SetSize(width, height);
    for (int32_t y = 0; y < height; ++y)
    {
        reader.ReadRow(row.get());
        uint32_t* target = GetRow(y);
        const uint8_t* source = row.get();
        for (int32_t x = 0; x < width; ++x, source += samples)
        {
            ZeColor pixel;
            switch (layout)
            {
            case Layout::Grey: pixel = ZeColor::FromRGBA(source[0], source[0], source[0], 255); break;
            case Layout::GreyInverted:
            {
                const uint8_t grey = static_cast<uint8_t>(255 - source[0]);
                pixel = ZeColor::FromRGBA(grey, grey, grey, 255);
                break;
            }
            case Layout::GreyAlpha: pixel = ZeColor::FromRGBA(source[0], source[0], source[0], source[1]); break;
            case Layout::RGB: pixel = ZeColor::FromRGBA(source[0], source[1], source[2], 255); break;
            case Layout::RGBAlpha: pixel = ZeColor::FromRGBA(source[0], source[1], source[2], source[3]); break;
            case Layout::RGBPremultiplied:
                pixel = ZeColor::FromRGBA(Unpremultiply(source[0], source[3]), Unpremultiply(source[1], source[3]),
                                          Unpremultiply(source[2], source[3]), source[3]);
                break;
            }
            target[x] = pixel.ToUInt32();
        }
    }
    SetModified();
    reader.Close();
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::SaveTIFFFile(const ZeString& path, bool compress)
{
    ZE_ASSERT(!IsEmpty() && "ZeBitmap::SaveTIFFFile: an empty bitmap has nothing to save");
    ZeTIFFWriter writer;
    writer.Open(path, compress);
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (IsPaletteMode())
    {
        writer.SetFormat(width, height, 8);
        writer.SetPalette(GetPalette());
        const uint8_t* plane = GetIndexPlane();
        for (int32_t y = 0; y < height; ++y)
            writer.WriteRow(plane + static_cast<int64_t>(y) * width);
    }
    else
    {
        writer.SetFormat(width, height, 32);
        std::unique_ptr<uint8_t[]> row(new uint8_t[static_cast<size_t>(width) * 4]);
        for (int32_t y = 0; y < height; ++y)
        {
            const uint32_t* source = GetRow(y);
            for (int32_t x = 0; x < width; ++x)
            {
                const ZeColor pixel = ZeColor::FromUInt32(source[x]);
                row[x * 4 + 0] = pixel.r;
                row[x * 4 + 1] = pixel.g;
                row[x * 4 + 2] = pixel.b;
                row[x * 4 + 3] = pixel.a;
            }
            writer.WriteRow(row.get());
        }
    }
    writer.Close();
}
