// ZeBitmap's image files by extension: the loading chain with its fallbacks, saving, loading by base name.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "graphics/codecs/ZeZIMGSettings.h"

namespace
{

[[noreturn]] void ThrowCouldNotLoad(const ZeString& path)
{
    throw ZeException("", ZeFormatter(ZeString("Could not load image \"{0}\".")).AddString(path));
}

[[noreturn]] void ThrowUnknownSaveFormat(const ZeString& path)
{
    throw ZeException("", ZeFormatter(ZeString("Unknown format to save image \"{0}\".")).AddString(path));
}

// The words are passed without a leading dot, and letter case is ignored, so "PNG" and "png" pick
// the same codec.
bool Is(const ZeString& extension, const ZeString& word)
{
    return extension.EqualsNoCase(word);
}

} // namespace

// The extension matches at most one of the guarded steps. If "a.png" makes LoadPNGFile throw a
// ZeException, the other extension tests fail and the file reaches LoadTGAFile. Other exception
// types are not caught here and go straight to the caller.
void ZeBitmap::Load(const ZeString& path)
{
    // Set before any decoder runs, so the bitmap counts as modified even when the load ends in an
    // exception.
    SetModified();
    const ZeString extension = ZeFile::GetFileExtension(path);
    // Each step that matches runs its loader; a failing loader hands the file on to the next
    // step, and whatever no other decoder took ends in the TGA decoder.
    try
    {
        if (Is(extension, "png"))
        {
            LoadPNGFile(path);
            return;
        }
    }
    catch (const ZeException&)
    {
    }
    try
    {
        if (Is(extension, "zimg"))
        {
            LoadZIMGFile(path);
            return;
        }
    }
    catch (const ZeException&)
    {
    }
    try
    {
        if (Is(extension, "jpg") || Is(extension, "jpeg"))
        {
            LoadJPEGFile(path);
            return;
        }
    }
    catch (const ZeException&)
    {
    }
    try
    {
        if (Is(extension, "gif"))
        {
            LoadGIFFile(path);
            return;
        }
    }
    catch (const ZeException&)
    {
    }
    try
    {
        if (Is(extension, "tif") || Is(extension, "tiff"))
        {
            LoadTIFFFile(path);
            return;
        }
    }
    catch (const ZeException&)
    {
    }
    // No extension test here: "tga", unknown extensions and files refused by their own decoder all
    // arrive at this step.
    try
    {
        LoadTGAFile(path, false);
        return;
    }
    catch (const ZeException&)
    {
    }
    // The decoders' own messages have been dropped by now; the caller learns only the path.
    ThrowCouldNotLoad(path);
}

// Unlike Load, this has no fallback: the extension alone decides, and a failing writer's exception
// reaches the caller.
void ZeBitmap::Save(const ZeString& path)
{
    const ZeString extension = ZeFile::GetFileExtension(path);
    if (Is(extension, "png"))
    {
        SavePNGFile(path);
    }
    else if (Is(extension, "zimg"))
    {
        SaveZIMGFile(path, ZeZIMGSettings{});
    }
    else if (Is(extension, "jpg"))
    {
        // SaveJPEG turns 0.8 into libjpeg quality 80, and converts this bitmap to true colour
        // first.
        SaveJPEGFile(path, 0.8);
    }
    else if (Is(extension, "tga"))
    {
        SaveTGAFile(path);
    }
    else if (Is(extension, "gif"))
    {
        if (!IsPaletteMode())
            throw ZeException("", "Image must be palletized in order to convert it to a GIF file.");
        SaveGIFFile(path);
    }
    else
    {
        ThrowUnknownSaveFormat(path);
    }
}

// The first existing file wins, in the order zimg, png, jpg. If it fails to decode, the exception
// leaves and the later names are not tried; false means only that none of the three exists.
bool ZeBitmap::LoadByBaseName(const ZeString& path)
{
    // The suffix is added, not swapped in: "a.b" looks for "a.b.zimg".
    const ZeString zimg = ZeString(path).Append(ZeString(".zimg"));
    if (ZeFile::Exists(zimg, true))
    {
        LoadZIMGFile(zimg);
        return true;
    }
    const ZeString png = ZeString(path).Append(ZeString(".png"));
    if (ZeFile::Exists(png, true))
    {
        LoadPNGFile(png);
        return true;
    }
    const ZeString jpg = ZeString(path).Append(ZeString(".jpg"));
    if (ZeFile::Exists(jpg, true))
    {
        LoadJPEGFile(jpg);
        return true;
    }
    return false;
}
