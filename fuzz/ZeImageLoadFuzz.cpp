// libFuzzer target: arbitrary bytes through each image decoder and through loading by extension.
//
// One entry is fuzzed per run when ZE_IMAGE_FUZZ_ENTRY names it (png, jpeg, embeddedjpeg, tga,
// tgaexpand, tgacompressed, bmp, gif, tiff, zimg, chain); otherwise the first byte of each input picks the entry.
// Whatever a decoder accepts must come out as a consistent bitmap that the PNG writer can store
// and the PNG reader read back with the same pixels.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace
{
enum class Entry : int
{
    Png,
    Jpeg,
    EmbeddedJpeg,
    Tga,
    TgaExpand,
    TgaCompressed,
    Bmp,
    Gif,
    Tiff,
    Zimg,
    Chain,
    Count,
};

const char* const kEntryNames[] = {"png", "jpeg", "embeddedjpeg", "tga",  "tgaexpand", "tgacompressed",
                                   "bmp", "gif",  "tiff",         "zimg", "chain"};

// -1: the first byte of each input picks the entry.
int g_entry = -1;

// Names this process's chain files apart from those of other fuzzing processes.
unsigned g_fileTag = 0;

// The extensions the loading chain tells apart, and one it does not know.
const char* const kChainExtensions[] = {"png", "zimg", "jpg", "jpeg", "gif", "tif", "tiff", "tga", "bmp", "PNG"};

std::string ChainFile(const char* extension)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && folder[0] ? folder : "/tmp") + "/ze_image_fuzz_" + std::to_string(g_fileTag) + "." +
           extension;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

// A decoded bitmap must be whole: a size with pixels for every one, or empty.
void CheckDecoded(ZeBitmap& bitmap)
{
    if (bitmap.IsEmpty())
        return;
    Check(bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0);
    if (bitmap.IsPaletteMode())
        Check(bitmap.GetPalette() != nullptr && bitmap.GetIndexPlane() != nullptr);
    else
        Check(bitmap.GetPixels() != nullptr);
    // Touch the last pixel so that a short buffer shows up under the address sanitiser.
    (void)bitmap.GetPixel(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);

    // Small images go through the PNG writer and back.
    if (static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight() > 4096)
        return;
    ZeMemoryStream png;
    bitmap.SavePNG(png);
    png.Seek(0, ZeSeekOrigin::Begin);
    ZeBitmap again;
    again.LoadPNG(png);
    Check(again.GetWidth() == bitmap.GetWidth() && again.GetHeight() == bitmap.GetHeight());
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            Check(again.GetPixel(x, y).ToUInt32() == bitmap.GetPixel(x, y).ToUInt32());
}

// A TGA header asks for up to 65535 x 65535 pixels, and the decoder sizes the bitmap before it reads
// them: within the 2 GB cap of an image that is by design, but it slows fuzzing to a crawl and
// trips the fuzzer's memory limit. Such inputs are skipped for the plain TGA entries.
bool IsHugeTGA(const uint8_t* data, size_t size)
{
    if (size < 18)
        return false;
    const int64_t width = data[12] | (data[13] << 8);
    const int64_t height = data[14] | (data[15] << 8);
    return width * height > (int64_t{1} << 22);
}

void Decode(Entry entry, const uint8_t* data, size_t size)
{
    if ((entry == Entry::Tga || entry == Entry::TgaExpand) && IsHugeTGA(data, size))
        return;
    ZeBitmap bitmap;
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    switch (entry)
    {
    case Entry::Png: bitmap.LoadPNG(stream); break;
    case Entry::Jpeg: bitmap.LoadJPEG(stream); break;
    case Entry::EmbeddedJpeg: bitmap.LoadEmbeddedJPEG(stream); break;
    case Entry::Tga: bitmap.LoadTGA(stream, false); break;
    case Entry::TgaExpand: bitmap.LoadTGA(stream, true); break;
    case Entry::TgaCompressed: bitmap.LoadTGAFromCompressedMemory(data, static_cast<int64_t>(size), true); break;
    case Entry::Bmp: bitmap.LoadBMP(stream); break;
    case Entry::Gif: bitmap.LoadGIF(stream); break;
    case Entry::Zimg: bitmap.LoadZIMG(stream); break;
    case Entry::Tiff:
    {
        // The TIFF reader takes files only.
        const std::string path = ChainFile("tif");
        WriteFile(path, data, size);
        try
        {
            bitmap.LoadTIFFFile(ZeString::FromUTF8(path));
        }
        catch (...)
        {
            std::remove(path.c_str());
            throw;
        }
        std::remove(path.c_str());
        break;
    }
    case Entry::Chain:
    {
        // The first byte picks the extension; the rest is the file.
        if (size == 0)
            return;
        const char* extension = kChainExtensions[data[0] % (sizeof(kChainExtensions) / sizeof(kChainExtensions[0]))];
        const std::string path = ChainFile(extension);
        WriteFile(path, data + 1, size - 1);
        try
        {
            bitmap.Load(ZeString::FromUTF8(path));
        }
        catch (...)
        {
            std::remove(path.c_str());
            throw;
        }
        std::remove(path.c_str());
        break;
    }
    case Entry::Count: return;
    }
    CheckDecoded(bitmap);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_fileTag = std::random_device()();
    if (const char* name = std::getenv("ZE_IMAGE_FUZZ_ENTRY"))
    {
        for (int i = 0; i < static_cast<int>(Entry::Count); ++i)
            if (std::strcmp(name, kEntryNames[i]) == 0)
                g_entry = i;
        if (g_entry < 0)
        {
            std::fprintf(stderr, "ZE_IMAGE_FUZZ_ENTRY: unknown entry \"%s\"\n", name);
            std::exit(2);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Entry entry;
    if (g_entry >= 0)
        entry = static_cast<Entry>(g_entry);
    else
    {
        if (size == 0)
            return 0;
        entry = static_cast<Entry>(data[0] % static_cast<int>(Entry::Count));
        ++data;
        --size;
    }
    try
    {
        Decode(entry, data, size);
    }
    catch (const ZeException&)
    {
    }
    return 0;
}
