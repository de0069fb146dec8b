// ZeBitmap's GIF codec: the first image of a file into palette mode, and palette-mode bitmaps out, through giflib.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "graphics/ZePalette.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"

#include <exception>
#include <gif_lib.h>
#include <new>

static_assert(GIFLIB_MAJOR == 5, "the codec is written for giflib 5");

namespace
{

// The most pixels that one byte of GIF image data can stand for: an LZW code takes at least three
// bits and gives at most 4096 pixels, so a byte gives fewer than 11,000 (rounded up here).
constexpr int64_t kMostPixelsPerDataByte = 16384;

// What giflib's read and write functions know: the stream, and an exception other than the
// stream's own ZeException (out of memory, say) to raise once giflib has returned. A stream's
// ZeException is swallowed: giflib sees a short read or write and reports its own failure.
struct GifIO
{
    ZeStream* stream = nullptr;
    std::exception_ptr pending;
    bool failed = false;
};

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int count) noexcept
{
    GifIO& io = *static_cast<GifIO*>(gif->UserData);
    try
    {
        return static_cast<int>(io.stream->Read(buffer, count));
    }
    catch (const ZeException&)
    {
        io.failed = true;
    }
    catch (...)
    {
        io.failed = true;
        if (!io.pending)
            io.pending = std::current_exception();
    }
    return 0;
}

int WriteToStream(GifFileType* gif, const GifByteType* buffer, int count) noexcept
{
    GifIO& io = *static_cast<GifIO*>(gif->UserData);
    try
    {
        io.stream->Write(buffer, count);
        return count;
    }
    catch (const ZeException&)
    {
        io.failed = true;
    }
    catch (...)
    {
        io.failed = true;
        if (!io.pending)
            io.pending = std::current_exception();
    }
    return 0;
}

// Closes giflib's handle on every way out of the decoder and encoder.
struct GifDecodeHandle
{
    GifFileType* gif = nullptr;
    ~GifDecodeHandle()
    {
        int error = 0;
        if (gif != nullptr)
            DGifCloseFile(gif, &error);
    }
};

struct GifEncodeHandle
{
    GifFileType* gif = nullptr;
    ~GifEncodeHandle()
    {
        int error = 0;
        if (gif != nullptr)
            EGifCloseFile(gif, &error);
    }
};

struct ColorMapHandle
{
    ColorMapObject* map = nullptr;
    ~ColorMapHandle() { GifFreeMapObject(map); }
};

// Raises a failure of giflib: an exception the I/O functions held back comes first.
[[noreturn]] void Fail(const GifIO& io, const char* message)
{
    if (io.pending)
        std::rethrow_exception(io.pending);
    throw ZeException("", ZeString::Borrow(message));
}

[[noreturn]] void ThrowInvalid(const char* detail)
{
    throw ZeException("", ZeString("Invalid file contents. ").Append(ZeString::Borrow(detail)),
                      ZeErrorCode::InvalidContent);
}

} // namespace

void ZeBitmap::LoadGIF(ZeStream& stream)
try
{
    GifIO io;
    io.stream = &stream;
    int error = 0;
    GifDecodeHandle handle;
    handle.gif = DGifOpen(&io, ReadFromStream, &error);
    if (handle.gif == nullptr)
        Fail(io, "Error initiating GIF input.");
    GifFileType* gif = handle.gif;

    ZeColor palette[kPaletteEntryCount];
    if (gif->SColorMap != nullptr)
    {
        for (ZeColor& entry : palette)
            entry = ZeColor::FromRGBA(255, 255, 255, 255);
        const ColorMapObject* map = gif->SColorMap;
        if (map->Colors == nullptr || map->ColorCount < 0)
            ThrowInvalid("The GIF colour map is damaged.");
        const int count = map->ColorCount < kPaletteEntryCount ? map->ColorCount : kPaletteEntryCount;
        for (int i = 0; i < count; ++i)
            palette[i] = ZeColor::FromRGBA(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255);
    }
    else
    {
        MakeWebSafePalette(palette);
    }

    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            Fail(io, "Error loading GIF image.");
        if (record == IMAGE_DESC_RECORD_TYPE)
        {
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                Fail(io, "Error loading GIF image.");
            const int width = gif->Image.Width;
            const int height = gif->Image.Height;
            // A GIF image always has pixels; a zero side only comes from a damaged descriptor, and
            // would otherwise "load" as an empty bitmap.
            if (width <= 0 || height <= 0)
                ThrowInvalid("The GIF image has no pixels.");
            // A large image claimed by less data than can carry it is refused before its pixels
            // are allocated: its lines would run out all the same.
            const int64_t pixelCount = static_cast<int64_t>(width) * height;
            if (ze::detail::InputCannotHold(stream, pixelCount, pixelCount / kMostPixelsPerDataByte))
                Fail(io, "Error loading GIF image data.");
            SetSizePalette(width, height);
            for (int i = 0; i < kPaletteEntryCount; ++i)
                GetPalette()[i] = palette[i];
            uint8_t* plane = GetIndexPlane();
            auto readRow = [&](int y)
            {
                if (DGifGetLine(gif, plane + static_cast<int64_t>(y) * width, width) == GIF_ERROR)
                    Fail(io, "Error loading GIF image data.");
            };
            if (gif->Image.Interlace)
            {
                static constexpr int kStart[4] = {0, 4, 2, 1};
                static constexpr int kStep[4] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = kStart[pass]; y < height; y += kStep[pass])
                        readRow(y);
            }
            else
            {
                for (int y = 0; y < height; ++y)
                    readRow(y);
            }
            ResetClipRect();
            SetModified();
            return;
        }
        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                Fail(io, "Error loading GIF image.");
            while (block != nullptr)
            {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    Fail(io, "Error loading GIF image.");
            }
            continue;
        }
        if (record == TERMINATE_RECORD_TYPE)
            throw ZeException("", "No images found in the GIF file.");
        // giflib reports an unknown record byte as an error; anything else is not a GIF record.
        Fail(io, "Error loading GIF image.");
    }
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::LoadGIFFile(const ZeString& path)
{
    ze::detail::LoadImageFile(path, [this](ZeStream& stream) { LoadGIF(stream); });
}

void ZeBitmap::SaveGIF(ZeStream& stream)
{
    if (!IsPaletteMode())
        throw ZeException("", "Image must be palletized in order to convert it to a GIF file.");

    GifIO io;
    io.stream = &stream;
    int error = 0;
    GifEncodeHandle handle;
    handle.gif = EGifOpen(&io, WriteToStream, &error);
    if (handle.gif == nullptr)
        Fail(io, "Error initiating GIF output.");

    ColorMapHandle colors;
    colors.map = GifMakeMapObject(kPaletteEntryCount, nullptr);
    if (colors.map == nullptr)
        throw std::bad_alloc();
    const ZeColor* palette = GetPalette();
    for (int i = 0; i < kPaletteEntryCount; ++i)
    {
        colors.map->Colors[i].Red = palette[i].r;
        colors.map->Colors[i].Green = palette[i].g;
        colors.map->Colors[i].Blue = palette[i].b;
    }

    const int width = GetWidth();
    const int height = GetHeight();
    // giflib leaves some of its writes unchecked; a failed write is looked for after each step.
    if (EGifPutScreenDesc(handle.gif, width, height, 8, 0, colors.map) == GIF_ERROR || io.failed ||
        EGifPutImageDesc(handle.gif, 0, 0, width, height, false, nullptr) == GIF_ERROR || io.failed)
        Fail(io, "Error saving GIF info.");

    uint8_t* plane = GetIndexPlane();
    for (int y = 0; y < height; ++y)
    {
        if (EGifPutLine(handle.gif, plane + static_cast<int64_t>(y) * width, width) == GIF_ERROR || io.failed)
            Fail(io, "Error saving GIF image data.");
    }

    GifFileType* gif = handle.gif;
    handle.gif = nullptr; // EGifCloseFile frees the handle whatever it reports
    if (EGifCloseFile(gif, &error) == GIF_ERROR || io.failed)
        Fail(io, "Error finishing GIF file.");
}

void ZeBitmap::SaveGIFFile(const ZeString& path)
{
    if (!IsPaletteMode())
        throw ZeException("", "Image must be palletized in order to convert it to a GIF file.");
    ze::detail::SaveImageFile(path, [this](ZeStream& stream) { SaveGIF(stream); });
}
