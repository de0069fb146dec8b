// ZeBitmap: the framework's 32-bit raster image with its palette mode, pixel access and sampling.
#pragma once

#include "core/ZeAssert.h"
#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/ZeString.h"
#include "graphics/ZeImage.h"

#include <bit>
#include <cstdint>
#include <memory>

class ZeStream;

/// The framework's raster image: every style image, decoded picture, window back buffer and
/// control picture.
///
/// True colour (the usual mode): width x height pixels of 32 bits, rows from the top down with no
/// padding (pixel (x, y) is GetPixels()[y * width + x]). A pixel's bytes in memory are B, G, R, A,
/// so read as a 32-bit word it is 0xAARRGGBB, the layout of ZeColor. Alpha is straight (never
/// premultiplied): 0 transparent, 255 opaque.
///
/// Palette mode: 256 palette colours and one index byte per pixel, rows of width bytes from the
/// top; pixel (x, y) is GetPalette()[GetIndexPlane()[y * width + x]]. Operations that change
/// colours work on the palette entries; operations that need real pixels call ConvertToTrueColor
/// first. GetPixels() is null in palette mode.
///
/// Ownership: the bitmap owns its pixel memory, its attachments and its texture (see ZeImage).
/// It may live by value or be shared through ZeRefPtr<ZeBitmap>. Copying copies the pixels;
/// moving takes them over. One thread at a time.
///
/// Failures: sizing throws ZeException "Image of {0} x {1} pixels is too large." (code 0) when the
/// pixels would take more than ZeImage::kMaxByteCount bytes, and std::bad_alloc when memory runs
/// out (the bitmap is then empty). Non-positive sizes never fail: they give the empty bitmap.
/// Pixel access, sampling and clipping never throw.
///
/// The stored form inside an element (Store: PNG bytes in a buffer value) and loading from a ZIMG
/// block in memory (LoadFromMemory) join this class with the element tree and the codecs.
class ZeBitmap : public ZeImage
{
public:
    /// The empty bitmap: 0 x 0, true colour, no pixels.
    ZeBitmap() noexcept = default;
    /// A true-colour bitmap of that size with opaque white pixels (empty for a non-positive size).
    ZeBitmap(int32_t width, int32_t height);
    /// A copy of other's pixels (see CopyFrom).
    ZeBitmap(const ZeBitmap& other);
    /// Takes other's contents over and leaves other empty.
    ZeBitmap(ZeBitmap&& other) noexcept;
    /// Clear, then CopyFrom(other); assigning a bitmap to itself keeps it as it is.
    ZeBitmap& operator=(const ZeBitmap& other);
    /// Clear, then TakeOver(other).
    ZeBitmap& operator=(ZeBitmap&& other) noexcept;
    ~ZeBitmap() override;

    /// Makes this bitmap a copy of source: its size, palette mode, pixelated flag and pixels (in
    /// palette mode the palette and its own copy of the index plane). Attachments, the texture and
    /// the other flags are not copied. The clip rectangle becomes the whole image and the modified
    /// flag is set. Whatever this bitmap held is freed first; copying a bitmap into itself does
    /// nothing.
    virtual void CopyFrom(const ZeBitmap& source);

    /// Frees the pixels and the texture and leaves the bitmap 0 x 0 in true-colour mode with an
    /// empty clip rectangle. Attachments and flags stay.
    void Clear() noexcept;

    /// True-colour pixels of that size. The same size in true-colour mode keeps the pixels and only
    /// sets the modified flag; otherwise the bitmap is cleared and, for a positive size, gets new
    /// opaque white pixels, a whole-image clip rectangle and the modified flag. A non-positive
    /// dimension leaves it 0 x 0 without setting the flag.
    void SetSize(int32_t width, int32_t height);
    /// Palette-mode storage of that size; the palette and the indices are left uninitialised. A
    /// different size or a bitmap not yet in palette mode is cleared first (a non-positive
    /// dimension then stops with 0 x 0, flag not set) and gets a whole-image clip rectangle;
    /// otherwise the contents and the clip rectangle stay. The modified flag is set.
    void SetSizePalette(int32_t width, int32_t height);

    /// Moves other's size, mode, pixels and texture into this bitmap (whatever this one held is
    /// freed first) and leaves other empty. The clip rectangle becomes the whole image and the
    /// modified flag is set; attachments stay where they were.
    void TakeOver(ZeBitmap& other) noexcept;

    /// Turns a palette-mode bitmap into a true-colour one of the same size (each pixel its palette
    /// colour), resets the clip rectangle and sets the modified flag. A true-colour or empty bitmap
    /// is left alone.
    void ConvertToTrueColor();

    bool IsPaletteMode() const noexcept { return m_paletteMode; }

    /// The true-colour pixels (0xAARRGGBB words); null when empty or in palette mode.
    uint32_t* GetPixels() noexcept { return m_paletteMode ? nullptr : reinterpret_cast<uint32_t*>(m_storage.get()); }
    const uint32_t* GetPixels() const noexcept
    {
        return m_paletteMode ? nullptr : reinterpret_cast<const uint32_t*>(m_storage.get());
    }
    /// The first pixel of row y of a true-colour bitmap.
    uint32_t* GetRow(int32_t y) noexcept
    {
        ZE_ASSERT(!m_paletteMode && y >= 0 && y < GetHeight() && "ZeBitmap::GetRow: row outside the bitmap");
        return GetPixels() + static_cast<int64_t>(y) * GetWidth();
    }
    const uint32_t* GetRow(int32_t y) const noexcept
    {
        ZE_ASSERT(!m_paletteMode && y >= 0 && y < GetHeight() && "ZeBitmap::GetRow: row outside the bitmap");
        return GetPixels() + static_cast<int64_t>(y) * GetWidth();
    }
    /// The 256 palette colours; null unless in palette mode.
    ZeColor* GetPalette() noexcept { return m_paletteMode ? reinterpret_cast<ZeColor*>(m_storage.get()) : nullptr; }
    const ZeColor* GetPalette() const noexcept
    {
        return m_paletteMode ? reinterpret_cast<const ZeColor*>(m_storage.get()) : nullptr;
    }
    /// The index bytes (rows of width bytes); null unless in palette mode.
    uint8_t* GetIndexPlane() noexcept { return m_paletteMode ? m_storage.get() + kPaletteBytes : nullptr; }
    const uint8_t* GetIndexPlane() const noexcept { return m_paletteMode ? m_storage.get() + kPaletteBytes : nullptr; }

    /// The colour of pixel (x, y) in either mode; (x, y) must lie inside the bitmap.
    ZeColor GetPixel(int32_t x, int32_t y) const noexcept { return ZeColor::FromUInt32(PixelWord(x, y)); }

    /// Bilinear sample at (x, y) with 8-bit weights (exact integer blending; see the .cpp). The
    /// point is meant to lie in [0, width-1] x [0, height-1]; points outside are clamped into the
    /// bitmap, and the empty bitmap gives transparent black. Ignores the clip rectangle.
    ZeColor SampleBilinear(float x, float y) const noexcept;
    /// Catmull-Rom bicubic sample at (x, y) in single precision, each channel clamped to 0-255 and
    /// truncated. Neighbours outside the bitmap are taken from its edge; the empty bitmap gives
    /// transparent black. Ignores the clip rectangle.
    ZeColor SampleBicubic(float x, float y) const noexcept;

    /// Blends colour into column x from row y1 to row y2 (either order), inside the clip rectangle:
    /// a transparent pixel becomes the colour with the colour's alpha; any other pixel gains the
    /// colour's alpha (capped at 255) and its colour moves toward the colour by that alpha. Does
    /// nothing in palette mode.
    void BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, ZeColor color) noexcept;

    /// The integer pen position of the line kernels.
    ZePoint GetPen() const noexcept { return m_pen; }
    void SetPen(ZePoint pen) noexcept { m_pen = pen; }
    /// The double pen position of the anti-aliased line kernels.
    ZePointD GetPenD() const noexcept { return m_penD; }
    void SetPenD(ZePointD pen) noexcept { m_penD = pen; }

    // ==== Image files and codecs ================================================================
    // ZeBitmap_ImageFiles.cpp (dispatch by extension), ZeBitmap_PNG.cpp, ZeBitmap_JPEG.cpp,
    // ZeBitmap_TGA.cpp, ZeBitmap_BMP.cpp. Decoders size the bitmap anew for the image they read;
    // stream operations start at the stream's position. File savers replace a file only once the
    // whole image has been written (a failed save leaves the old file, or none, behind). Failures
    // throw ZeException: the codecs' own checks code 0, damaged headers and short reads code 256,
    // file opening failures of ZeFileStream as they are. No exception ever crosses libpng or
    // libjpeg: their failures are recorded and raised once the library has returned.

    /// Loads the file by its extension (case ignored): png, zimg, jpg/jpeg, gif, tif/tiff, and
    /// the TGA decoder for everything else or whatever the earlier decoder refused. Throws
    /// "Could not load image \"{0}\"." when no decoder took the file.
    void Load(const ZeString& path);
    /// Saves to a new file by extension: png, zimg, jpg (quality 0.8), tga, gif (palette mode
    /// only). Throws "Unknown format to save image \"{0}\"." for anything else, before any file
    /// is touched.
    void Save(const ZeString& path);
    /// Loads path + ".zimg", ".png" or ".jpg", the first that exists; false (bitmap unchanged)
    /// when none does. Decoding errors propagate.
    bool LoadByBaseName(const ZeString& path);

    /// Decodes one PNG: RGB, RGBA and grey with alpha become true colour; palette and grey images
    /// become palette mode (grey as a ramp palette). Throws "Error loading a PNG file." for any
    /// libpng failure; a stream's own exception passes unchanged.
    void LoadPNG(ZeStream& stream);
    void LoadPNGFile(const ZeString& path);
    /// Decodes from a borrowed block that stays untouched.
    void LoadPNGFromMemory(const void* data, int64_t size);
    /// Encodes at compression level 9: palette mode as an 8-bit palette image (tRNS only when an
    /// entry is not opaque), true colour as 8-bit RGBA. Throws "Empty image cannot be saved to
    /// PNG." for an empty bitmap.
    void SavePNG(ZeStream& stream);
    void SavePNGFile(const ZeString& path);

    /// Decodes a JPEG into opaque true colour (grey files too). libjpeg's fatal errors throw
    /// "Error loading JPEG file - {0}" with the library's message; a truncated file decodes with
    /// what it holds.
    void LoadJPEG(ZeStream& stream);
    /// Finds the first FF D8 FF E1 sequence in the stream and decodes the JPEG starting there;
    /// throws "The file doesn't contain any images." when there is none.
    void LoadEmbeddedJPEG(ZeStream& stream);
    void LoadJPEGFile(const ZeString& path);
    void LoadEmbeddedJPEGFile(const ZeString& path);
    /// Encodes baseline RGB at libjpeg quality (int)(quality x 100); a palette-mode bitmap is
    /// converted to true colour first. Alpha is dropped.
    void SaveJPEG(ZeStream& stream, double quality);
    void SaveJPEGFile(const ZeString& path, double quality);

    /// Decodes TGA (8/16/24/32 bits, colour-mapped, raw or run-length encoded). expand turns a
    /// colour-mapped image into true colour; otherwise it becomes palette mode.
    void LoadTGA(ZeStream& stream, bool expand);
    void LoadTGAFile(const ZeString& path, bool expand);
    void LoadTGAFromMemory(const void* data, int64_t size, bool expand);
    /// The block holds zlib data that inflates to the TGA file.
    void LoadTGAFromCompressedMemory(const void* data, int64_t size, bool expand);
    /// Writes uncompressed 32-bit or colour-mapped (palette mode) TGA, rows top-down.
    void SaveTGA(ZeStream& stream);
    void SaveTGAFile(const ZeString& path);

    /// Reads a BMP (uncompressed or bit-field pixels of 1 to 32 bits) into true colour.
    void LoadBMP(ZeStream& stream);
    /// Writes a top-down 32-bit BMP (a palette-mode bitmap is written as its colours and stays
    /// in palette mode). Throws "Cannot save empty bitmap." for an empty bitmap.
    void SaveBMP(ZeStream& stream);
    /// Writes the pixels (or the index plane) as held, optionally as a 32-bit length and zlib data.
    void WritePixels(ZeStream& stream, bool compressed);
    /// Reads what WritePixels wrote into a bitmap that already has the size and mode.
    void ReadPixels(ZeStream& stream, bool compressed);
    // ==== end of image files and codecs =========================================================

    /// Bytes of the palette in palette-mode storage.
    static constexpr int32_t kPaletteBytes = 256 * 4;

private:
    struct StorageDeleter
    {
        void operator()(uint8_t* block) const noexcept;
    };
    using Storage = std::unique_ptr<uint8_t, StorageDeleter>;

    // A block of that many bytes, aligned for the vector kernels; throws std::bad_alloc.
    static Storage AllocateStorage(int64_t bytes);

    uint32_t PixelWord(int32_t x, int32_t y) const noexcept
    {
        ZE_ASSERT(x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight() && "ZeBitmap: pixel outside the bitmap");
        const int64_t index = static_cast<int64_t>(y) * GetWidth() + x;
        if (m_paletteMode)
            return GetPalette()[GetIndexPlane()[index]].ToUInt32();
        return GetPixels()[index];
    }

    Storage m_storage;
    bool m_paletteMode = false;
    ZePoint m_pen;
    ZePointD m_penD;
};

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
static_assert(sizeof(ZeColor) == 4, "a colour is one pixel");
