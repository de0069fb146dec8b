// ZeBitmap's knob strips: choosing between the plain, frame-delta and JPEG-plus-alpha forms, and undoing the codings.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "graphics/codecs/ZeZIMG_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"

#include <cstring>

namespace
{

constexpr int32_t kBestCompression = 100;

[[noreturn]] void ThrowBadHeight()
{
    throw ZeException("", "Knob image doesn't have a proper height.");
}

// The length of the bitmap written as TGA and deflated at level 9.
int64_t CompressedTGASize(ZeBitmap& bitmap)
{
    ZeMemoryStream memory;
    ZeZLIBStream zlib;
    zlib.Open(&memory, true, kBestCompression);
    bitmap.SaveTGA(zlib);
    zlib.Finish();
    zlib.Close();
    return memory.GetSize();
}

} // namespace

int32_t ZeBitmap::EncodeKnobStrip(int32_t frameHeight, ZeString& extension, ZeStream& alphaStream, ZeString& alphaName,
                                  double& ratio, int32_t mode, double quality)
{
    ConvertToTrueColor();
    // A frame height of 0 or less cannot divide the strip either (and would divide by zero).
    if (frameHeight <= 0 || GetHeight() % frameHeight != 0)
        ThrowBadHeight();
    const int32_t width = GetWidth();
    const int64_t count = static_cast<int64_t>(width) * GetHeight();
    const int64_t frame = static_cast<int64_t>(frameHeight) * width;

    uint32_t* pixels = GetPixels();
    for (int64_t i = 0; i < count; ++i)
        if ((pixels[i] >> 24) == 0)
            pixels[i] = 0;

    const int64_t plainSize = CompressedTGASize(*this);

    // Form 1: every byte of a frame against the same byte of the previous frame, from the last
    // frame down so that each is coded against the uncoded one before it.
    ZeBitmap deltas(*this);
    auto* deltaBytes = reinterpret_cast<uint8_t*>(deltas.GetPixels());
    for (int64_t byte = count * 4 - 1; byte >= frame * 4; --byte)
        deltaBytes[byte] = static_cast<uint8_t>(deltaBytes[byte] - deltaBytes[byte - frame * 4] + 128);
    deltas.SetModified();
    int64_t deltaSize = CompressedTGASize(deltas);

    // Form 2: the alpha of every later frame against frame 0; the colours stay.
    ZeBitmap alphaCoded;
    alphaCoded.CopyFrom(*this);
    uint32_t* coded = alphaCoded.GetPixels();
    for (int64_t k = count - 1; k >= frame; --k)
    {
        const uint32_t alpha = ((coded[k] >> 24) - (coded[k % frame] >> 24) + 128) & 0xFF;
        coded[k] = (coded[k] & 0x00FFFFFFu) | alpha << 24;
    }

    ZeMemoryStream jpeg;
    SaveJPEG(jpeg, quality);
    const int64_t jpegSize = jpeg.GetSize();

    ZeZLIBStream zlib;
    zlib.Open(&alphaStream, true, kBestCompression);
    alphaCoded.WriteAlphaPlane(zlib, 0);
    zlib.Finish();
    zlib.Close();
    int64_t jpegAlphaSize = jpegSize + alphaStream.GetSize();

    if (mode == 1)
        jpegAlphaSize = plainSize;
    else if (mode == 2)
        deltaSize = plainSize;

    int32_t form;
    if (mode == 0 || (plainSize <= deltaSize && plainSize <= jpegAlphaSize))
        form = 0;
    else if (9 * deltaSize > 10 * jpegAlphaSize)
        form = 2;
    else
        form = 1;

    const double plain = plainSize > 0 ? static_cast<double>(plainSize) : 1.0;
    if (form == 1)
    {
        TakeOver(deltas);
        extension = "tga";
        ratio = static_cast<double>(deltaSize) / plain;
    }
    else if (form == 2)
    {
        Clear();
        CopyFrom(alphaCoded);
        extension = "jpg";
        alphaName = "alpha";
        ratio = static_cast<double>(jpegAlphaSize) / plain;
    }
    else
    {
        extension = "tga";
        ratio = 1.0;
    }
    SetModified();
    return form;
}

void ZeBitmap::DecodeKnobFrameDeltas(int32_t frameHeight)
{
    if (frameHeight <= 0)
        ThrowBadHeight();
    ConvertToTrueColor();
    auto* bytes = reinterpret_cast<uint8_t*>(GetPixels());
    const int64_t total = static_cast<int64_t>(GetWidth()) * GetHeight() * 4;
    const int64_t frame = static_cast<int64_t>(frameHeight) * GetWidth() * 4;
    for (int64_t byte = frame; byte < total; ++byte)
        bytes[byte] = static_cast<uint8_t>(bytes[byte] + bytes[byte - frame] - 128);
    SetModified();
}

void ZeBitmap::ReadKnobAlpha(int32_t frameHeight, ZeStream& stream)
{
    if (frameHeight <= 0)
        ThrowBadHeight();
    ReadAlphaPlane(stream);
    ze::detail::UndoAlphaDelta(*this, static_cast<int64_t>(frameHeight) * GetWidth());
}
