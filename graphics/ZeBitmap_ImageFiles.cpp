// ZeBitmap's image files by extension: the loading chain with its fallbacks, saving, loading by base name.
#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "core/ZeFormatter.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeImageFiles_Internal.h"

namespace
{

// ---- Formats whose codecs are not part of this library yet ----------------------------------
// ZIMG, GIF and TIFF have their steps in the chains below, in their places, but no decoder or
// encoder yet: each step fails here (loading goes on along the chain; saving raises the unknown-
// format error before any file is created). Replace these when the codecs arrive.

[[noreturn]] void ThrowCouldNotLoad(const ZeString& path)
{
    throw ZeException("", ZeFormatter(ZeString("Could not load image \"{0}\".")).AddString(path));
}

[[noreturn]] void ThrowUnknownSaveFormat(const ZeString& path)
{
    throw ZeException("", ZeFormatter(ZeString("Unknown format to save image \"{0}\".")).AddString(path));
}

// ZIMG loading (not yet available).
void LoadZIMGFileNotBuilt(const ZeString& path)
{
    ThrowCouldNotLoad(path);
}
// GIF loading (not yet available).
void LoadGIFNotBuilt(const ZeString& path)
{
    ThrowCouldNotLoad(path);
}
// TIFF loading (not yet available).
void LoadTIFFFileNotBuilt(const ZeString& path)
{
    ThrowCouldNotLoad(path);
}

bool Is(const ZeString& extension, const ZeString& word)
{
    return extension.EqualsNoCase(word);
}

} // namespace

void ZeBitmap::Load(const ZeString& path)
{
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
            LoadZIMGFileNotBuilt(path);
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
            LoadGIFNotBuilt(path);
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
            LoadTIFFFileNotBuilt(path);
            return;
        }
    }
    catch (const ZeException&)
    {
    }
    try
    {
        LoadTGAFile(path, false);
        return;
    }
    catch (const ZeException&)
    {
    }
    ThrowCouldNotLoad(path);
}

void ZeBitmap::Save(const ZeString& path)
{
    const ZeString extension = ZeFile::GetFileExtension(path);
    if (Is(extension, "png"))
    {
        SavePNGFile(path);
    }
    else if (Is(extension, "zimg"))
    {
        // ZIMG saving (not yet available).
        ThrowUnknownSaveFormat(path);
    }
    else if (Is(extension, "jpg"))
    {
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
        // GIF saving (not yet available).
        ThrowUnknownSaveFormat(path);
    }
    else
    {
        ThrowUnknownSaveFormat(path);
    }
}

bool ZeBitmap::LoadByBaseName(const ZeString& path)
{
    const ZeString zimg = ZeString(path).Append(ZeString(".zimg"));
    if (ZeFile::Exists(zimg, true))
    {
        // ZIMG loading (not yet available).
        LoadZIMGFileNotBuilt(zimg);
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
