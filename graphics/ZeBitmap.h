// ZeBitmap: the framework's 32-bit raster image with its palette mode, pixel access and sampling.
#pragma once

#include "core/ZeAssert.h"
#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"
#include "graphics/ZeImage.h"

#include <bit>
#include <cstdint>
#include <memory>

class ZeAlphaMask;
class ZeColorAdjustment;
struct ZeBevelShader;
struct ZeGradientBevelShader;
struct ZeHistogram;
struct ZeHistogramChannel;
struct ZeOverlayOp;
class ZeResourceEntry;
class ZeStream;
struct ZeStoreContext;
struct ZeZIMGSettings;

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
/// block in memory (LoadZIMGFromMemory) join this class with the element tree and the codecs.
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

    /// True-colour pixels of that size, all bytes 0 (transparent black), for pixels that are
    /// written directly (window back buffers). The same size in true-colour mode does nothing at
    /// all; otherwise the bitmap is cleared and, for a positive size, gets the new pixels and a
    /// whole-image clip rectangle. The modified flag is not set. Throws as SetSize.
    void SetSizeWithDirectAccess(int32_t width, int32_t height);
    /// Palette-mode storage of that size with the 256 given colours and every index 0. A different
    /// size or a bitmap not in palette mode is cleared first (a non-positive dimension then stops
    /// with 0 x 0, flag not set). The clip rectangle becomes the whole image and the modified flag
    /// is set. Throws as SetSizePalette.
    void SetSizePaletteWithDirectAccess(int32_t width, int32_t height, const ZeColor (&palette)[256]);

    /// Moves other's size, mode, pixels and texture into this bitmap (whatever this one held is
    /// freed first) and leaves other empty. The clip rectangle becomes the whole image and the
    /// modified flag is set; attachments stay where they were.
    void TakeOver(ZeBitmap& other) noexcept;

    /// Turns a palette-mode bitmap into a true-colour one of the same size (each pixel its palette
    /// colour), resets the clip rectangle and sets the modified flag. A true-colour or empty bitmap
    /// is left alone.
    void ConvertToTrueColor();
    /// Turns a true-colour bitmap into a palette-mode one of the same size with the given palette,
    /// each pixel the entry nearest to its B, G and R (ZePaletteIndexCache::GetIndex; alpha plays no
    /// part), resets the clip rectangle and sets the modified flag. A palette-mode or empty bitmap
    /// is left alone.
    void ConvertToPalette(const ZeColor (&palette)[256]);

    /// Saves the bitmap as PNG file bytes in the context element's buffer value (nothing for an
    /// empty bitmap), or loads it from there (an element without a buffer value gives the empty
    /// bitmap). A codec failure is dropped, never thrown: the bitmap keeps what the decoder made
    /// of the data; anything but a ZeException is logged as a system exception.
    void Store(ZeStoreContext& context) noexcept;

    // ---- GIF, TIFF and ZIMG codecs, knob strips (ZeBitmap_GIF.cpp, ZeBitmap_TIFF.cpp,
    // ZeBitmap_ZIMG.cpp, ZeBitmap_KnobStrip.cpp) ----
    // Decoders read from the stream's position and size the bitmap anew. Damaged sizes, counts and
    // indices are refused with "Invalid file contents. ..." (code 256) before anything is read past
    // them; the codecs' own messages carry code 0. File savers replace the file only once the whole
    // image is written: a failed save leaves the old file (or none) behind. No exception crosses
    // giflib or libtiff: their failures are recorded and raised once the library has returned.

    /// Decodes the first image of a GIF into palette mode (the global colour map, or the web colour
    /// cube when there is none; unused entries opaque white). Throws "Error initiating GIF input.",
    /// "Error loading GIF image.", "Error loading GIF image data." or "No images found in the GIF
    /// file.".
    void LoadGIF(ZeStream& stream);
    void LoadGIFFile(const ZeString& path);
    /// Encodes a palette-mode bitmap as one 8-bit image with a 256-entry global colour map (alpha
    /// dropped). Throws "Image must be palletized in order to convert it to a GIF file." otherwise.
    void SaveGIF(ZeStream& stream);
    /// Checks palette mode before the file is created.
    void SaveGIFFile(const ZeString& path);

    /// Decodes an 8-bit TIFF: palette images into palette mode, RGB (three or four samples) and
    /// grey into true colour. Other layouts are refused. See ZeTIFFReader.h for the messages.
    void LoadTIFFFile(const ZeString& path);
    /// Encodes as 8-bit palette (palette mode) or 8-bit RGBA, one row per strip, Deflate when
    /// compress is set.
    void SaveTIFFFile(const ZeString& path, bool compress);

    /// Decodes a ZIMG container (raw, JPEG, or JPEG plus alpha plane). Throws "ZIMG file is
    /// corrupt." and "Unknown ZIMG file type. Please update the software." (code 0).
    void LoadZIMG(ZeStream& stream);
    void LoadZIMGFile(const ZeString& path);
    /// Decodes from a borrowed block that stays untouched.
    void LoadZIMGFromMemory(const void* data, int64_t size);
    /// Reads and checks only the header and stores the size without pixels: the bitmap then knows
    /// its size but holds nothing to draw until it is really loaded.
    void ReadZIMGSize(ZeStream& stream);
    void ReadZIMGFileSize(const ZeString& path);
    /// Writes the container in the smallest of its encodings for these settings.
    void SaveZIMG(ZeStream& stream, const ZeZIMGSettings& settings);
    void SaveZIMGFile(const ZeString& path, const ZeZIMGSettings& settings);
    /// Converts to true colour, then fills every pixel's alpha, in order, from width x height bytes.
    void ReadAlphaPlane(ZeStream& stream);
    /// Converts to true colour, then writes every pixel's alpha, quantised by shift when it is not 0.
    void WriteAlphaPlane(ZeStream& stream, int32_t shift);

    /// Codes a vertical strip of frames of frameHeight rows in the smallest of three forms and
    /// returns it: 0 plain, 1 frame deltas (both "tga"), 2 JPEG plus the alpha plane written to
    /// alphaStream (name "alpha", extension "jpg"). mode 0 forces form 0, 1 leaves out form 2, 2
    /// leaves out form 1. Throws "Knob image doesn't have a proper height." (code 0).
    int32_t EncodeKnobStrip(int32_t frameHeight, ZeString& extension, ZeStream& alphaStream, ZeString& alphaName,
                            double& ratio, int32_t mode, double quality);
    /// Turns a form-1 strip back into plain pixels.
    void DecodeKnobFrameDeltas(int32_t frameHeight);
    /// Reads the inflated alpha plane of a form-2 strip and undoes its coding against frame 0.
    void ReadKnobAlpha(int32_t frameHeight, ZeStream& stream);

    // ---- end of GIF, TIFF and ZIMG codecs, knob strips ----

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

    // ---- Copy, stretch, rotate and blur kernels (ZeBitmap_Kernels.cpp) ----

    /// Filter qualities of the stretched copy and the resampling operations: 0 nearest pixel,
    /// 1 bilinear (SampleBilinear), 2 bicubic (SampleBicubic). Other values take the nearest pixel.
    static constexpr int32_t kQualityNearest = 0;
    static constexpr int32_t kQualityBilinear = 1;
    static constexpr int32_t kQualityBicubic = 2;

    /// Writes source's rectangle (sx1, sy1)-(sx2, sy2) (source pixel coordinates) stretched onto the
    /// inclusive destination rectangle of this bitmap, pixels overwritten, not blended: destination
    /// column x1 + i reads the source at sx1 + i * (sx2 - sx1) / (x2 - x1) (a step of 0 for a one
    /// pixel wide rectangle), rows alike. Each written alpha becomes (alpha + 1) * color.a >> 8.
    /// The rectangle is clipped in place to the clip rectangle and to what the source covers; its
    /// x1, y1 and x2 then tell the columns and first row written (y2 is left as given). Never reads
    /// outside the source; does nothing for an empty source, a palette-mode destination or a source
    /// that is this bitmap (it would read pixels already written).
    void StretchCopy(ZeRect& destination, const ZeBitmap& source, float sx1, float sy1, float sx2, float sy2,
                     ZeColor color, int32_t quality) noexcept;
    /// Writes source's rectangle (sx1, sy1)-(sx2, sy2), turned by angle radians about its centre, into
    /// the destination rectangle (clipped in place to the clip rectangle): each destination pixel whose
    /// unturned source point lies inside the source rectangle takes the bilinear sample there with
    /// its alpha scaled as in StretchCopy; the others are left unchanged.
    void RotatedCopy(ZeRect& destination, const ZeBitmap& source, float sx1, float sy1, float sx2, float sy2,
                     float angle, ZeColor color) noexcept;
    /// One horizontal box-blur pass of 2 * radius + 1 samples over B, G, R and A separately, from this
    /// bitmap into destination, which must be another true-colour bitmap of the same size (otherwise
    /// nothing happens). Samples beyond a row's ends repeat its end pixels; each output is
    /// rint(sum * (1.0 / (2 * radius + 1))). Radius 0 (or less) copies.
    void BoxBlurH(ZeBitmap& destination, int32_t radius) const noexcept;
    /// The vertical pass of BoxBlurH, along the columns.
    void BoxBlurV(ZeBitmap& destination, int32_t radius) const noexcept;
    /// Reverses every row in place (pixels, or index bytes in palette mode); sets the modified flag.
    void MirrorHorizontally() noexcept;

    // ---- End of copy, stretch, rotate and blur kernels ----

    // ---- Resampling (ZeBitmap_Resample.cpp) ----

    /// This bitmap becomes source at half size (width / 2 x height / 2, the odd last column and row
    /// dropped), each pixel the alpha-weighted average of its 2 x 2 block in integer arithmetic. A
    /// palette-mode source gives a palette-mode result: its palette, and the top-left index of each
    /// block. Source may be this bitmap. Throws std::bad_alloc when memory runs out.
    void HalveFrom(const ZeBitmap& source);
    /// This bitmap becomes source resized to width x height: a plain copy at the same size, exact
    /// halving at half size, else a stretched copy with quality (raised to bilinear when enlarging
    /// the width with quality below 2). Throws like SetSize.
    void ResampleFrom(const ZeBitmap& source, int32_t width, int32_t height, int32_t quality);
    /// Resizes the bitmap in place as ResampleFrom would; the same size, or 0 x 0, keeps the image.
    void Resample(int32_t width, int32_t height, int32_t quality);
    /// Target becomes source resized to width x height: halved exactly while it is at least twice
    /// the requested size in either direction, then stretched with quality as given. Target may be
    /// source. Throws like SetSize.
    static void ResampleSmooth(ZeBitmap& target, const ZeBitmap& source, int32_t width, int32_t height,
                               int32_t quality);

    // ---- End of resampling ----

    // ---- Geometry and content operations (ZeBitmap_Geometry.cpp) ----

    /// Reverses the order of the rows in place (pixels, or index rows in palette mode).
    void MirrorVertically() noexcept;
    /// Target becomes this image turned a quarter clockwise (height x width; source (x, y) goes to
    /// (height - 1 - y, x)); palette mode is kept with its palette. Target may be this bitmap.
    void RotateClockwiseInto(ZeBitmap& target) const;
    /// Target becomes this image turned a quarter counter-clockwise (source (x, y) goes to
    /// (y, width - 1 - x)); otherwise as RotateClockwiseInto.
    void RotateCounterClockwiseInto(ZeBitmap& target) const;
    void RotateClockwise();
    void RotateCounterClockwise();
    /// Free rotation about the image centre by angle radians (on screen, positive turns the content
    /// counter-clockwise), same size, bilinear samples; pixels whose source point falls outside the
    /// image become transparent black. Palette mode is converted to true colour first.
    void Rotate(float angle);
    /// Crops to rect clamped to the image (the clamped corners are written back into rect); the whole
    /// image changes nothing, an empty intersection empties the bitmap. Palette mode is kept.
    void Crop(ZeRect& rect);
    /// Crops to the pixels whose alpha is not 0 plus the margins, clamped to the image, and returns
    /// where the new origin lay in the old image. No such pixel: the bitmap is cleared and (0, 0)
    /// returned.
    ZePoint CropToContent(int32_t marginX, int32_t marginY);
    /// The smallest rectangle holding every pixel whose alpha is not 0, or (width, height, 0, 0) when
    /// there is none.
    ZeRect GetContentBounds() const noexcept;
    /// Copies source pixels from sourcePoint into the destination rectangle unchanged (no blending),
    /// clipped by ClipBlit. Returns true, changing nothing, when nothing remains to copy (or this
    /// bitmap is in palette mode). Source may be this bitmap, overlapping areas included.
    bool CopyRect(ZeRect destination, const ZeBitmap& source, ZePoint sourcePoint) noexcept;
    /// Sets every pixel of rect inside the clip rectangle to color (all four bytes).
    void FillRect(ZeRect rect, ZeColor color) noexcept;
    /// A Gaussian-like blur of about radius pixels (capped at half the smaller side): four box-blur
    /// passes in each direction over B, G, R and A. Palette mode is converted first.
    void Blur(int32_t radius);
    /// Moves each inner pixel toward the alpha-weighted average of its four edge neighbours by amount
    /// (0 to 1), in place in row order. Palette mode is converted first.
    void Smooth(float amount);
    /// Gives transparent pixels the colour of the nearest visible ones (alpha stays 0), so that
    /// filtered scaling pulls no dark fringe from them; transparent pixels no visible pixel reaches
    /// become (B 0, G 0, R 255, A 0). Leaves a palette-mode bitmap unchanged. Throws std::bad_alloc.
    void BleedColour();

    // ---- End of geometry and content operations ----

    /// Adds the colour weighted by a = ((A + 1) x extraAlpha) >> 8 to pixel (x, y): each of B, G, R
    /// grows by ((channel + 1) x a) >> 8, saturating at 255; the alpha byte stays. No clipping: the
    /// caller passes a pixel inside a true-colour bitmap.
    void AddPixel(ZeColor color, int32_t x, int32_t y, uint8_t extraAlpha) noexcept;
    /// Blends the colour into pixel (x, y) with a = ((A + 1) x extraAlpha) >> 8: a transparent pixel
    /// (alpha 0) becomes the colour with alpha a; otherwise each channel t moves toward the mean m of
    /// colour and pixel, t = (m x a + (255 - a) x t) >> 8 (m itself at a = 255), alpha kept. No
    /// clipping, as AddPixel.
    void BlendPixel(ZeColor color, int32_t x, int32_t y, uint8_t extraAlpha) noexcept;

    /// The integer pen position of the line kernels.
    ZePoint GetPen() const noexcept { return m_pen; }
    void SetPen(ZePoint pen) noexcept { m_pen = pen; }
    /// The double pen position of the anti-aliased line kernels.
    ZePointD GetPenD() const noexcept { return m_penD; }
    void SetPenD(ZePointD pen) noexcept { m_penD = pen; }

    // ---- Alpha masks (ZeBitmap_Mask.cpp) ----

    /// Sizes mask like this bitmap and fills it with every pixel's alpha byte, or its red byte when
    /// red is set (in palette mode the byte of the pixel's palette entry).
    void CopyChannelToMask(ZeAlphaMask& mask, bool red) const;

    // ---- Colour adjustment and colour operations (ZeBitmap_Color.cpp) ----
    // All work on the 256 palette entries instead of the pixels in palette mode, ignore the clip
    // rectangle and set the modified flag (HasTransparency excepted). Integer arithmetic is exact.

    /// Colorizes with the adjustment's colour, then adjusts brightness, contrast, hue and saturation;
    /// nothing at all (not even the flag) when the adjustment is not active.
    void AdjustColors(const ZeColorAdjustment& adjustment) noexcept;
    /// Each of B, G, R: clamp(c x (v - 127) / 255 + b + 127) with c = rint(contrast x 255), b =
    /// rint(brightness x 255); (1, 0) changes nothing.
    void AdjustBrightnessContrast(double contrast, double brightness) noexcept;
    /// Turns the hue by rint(hue x 255) / 256 of a circle, scales the saturation by
    /// (rint(saturation x 255) + 256) / 256 and adds rint(value x 255) to the value.
    void AdjustHSV(double hue, double saturation, double value) noexcept;
    /// Saturation becomes clamp(offset + trunc(s x factor), 0, 255).
    void AdjustSaturation(int32_t offset, float factor) noexcept;
    /// Multiplies B, G, R by the colour's, mixed in by the colour's alpha.
    void MultiplyColor(ZeColor color) noexcept;
    /// B, G, R become 255 - value.
    void InvertColors() noexcept;
    /// ZeColor::InvertBrightness on every pixel.
    void InvertBrightness() noexcept;
    /// Value becomes max(255 - v, s / 2), hue and saturation kept.
    void InvertValueSoft() noexcept;
    /// B, G, R become the luma (7471 B + 38469 G + 19595 R) >> 16.
    void ToGreyscale() noexcept;
    /// Every pixel's alpha = alpha.
    void SetAlpha(uint8_t alpha) noexcept;
    /// Sets the alpha of the pixels inside the rounded rectangle (radius at most half its extents) to
    /// alpha, anti-aliased at the corners like the masks' rounded-rectangle fill; the colour bytes,
    /// the pixels outside the shape and those outside the clip rectangle stay.
    void SetAlphaRoundRect(const ZeRect& rect, int32_t radius, uint8_t alpha) noexcept;
    /// Every pixel's B, G, R = the colour's; alpha kept.
    void SetRGB(ZeColor color) noexcept;
    /// Every pixel = the colour, alpha included.
    void Fill(ZeColor color) noexcept;
    /// In palette mode every index = index; in true colour only the modified flag is set.
    void FillIndexPlane(uint8_t index) noexcept;
    /// True when any pixel's alpha is below 250; false for the empty bitmap. Leaves the flag alone.
    bool HasTransparency() const noexcept;
    /// The code of an alpha operation named in a settings text, ignoring case: "" and "None" 0,
    /// "Set" 256, "Add" 512, "Subtract" 768, "Max" 1024, "Min" 1280, "Mul" 1536. Throws
    /// "Invalid alpha operation string to parse ({0})." (code 0) for any other text.
    static int32_t ParseAlphaOperation(const ZeString& text);

    // ---- Histogram and levels (ZeBitmap_Histogram.cpp) ----

    /// The red, green, blue and value distributions of a true-colour bitmap.
    void ComputeHistogram(ZeHistogram& histogram) const noexcept;
    /// Draws one channel's counts as bars from row rect.y2 upwards into target's columns rect.x1 to
    /// rect.x2 (at least two wide), blended with the colour, inside target's clip rectangle.
    static void PaintHistogram(const ZeHistogramChannel& channel, ZeBitmap& target, const ZeRect& rect,
                               ZeColor color) noexcept;
    /// Maps R, G and B through the three 256-entry tables (red, green, blue); in true colour with
    /// dither > 0 each pixel gets a random offset in -dither..dither from the shared generator.
    void ApplyLevels(const uint8_t (&tables)[768], int32_t dither) noexcept;

    // ---- Overlay blits and nine-slice processing (ZeBitmap_NineSlice.cpp) ----
    // The Overlay rule (ZeOverlayOp) lays source pixels over the target and accumulates coverage in
    // its alpha. Rectangles are inclusive; every write stays inside target's clip rectangle and
    // every read inside the source. Palette-mode bitmaps are not drawn.

    /// A 1:1 copy of source from (sx, sy) into destination.
    static void OverlayBlit(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, int32_t sx, int32_t sy,
                            ZeOverlayOp op) noexcept;
    /// Tiles the source rectangle over destination, tiles anchored at target (offsetX, offsetY).
    static void OverlayTile(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, const ZeRect& sourceRect,
                            ZeOverlayOp op, int32_t offsetX, int32_t offsetY) noexcept;
    /// Stretches source (sx1, sy1)-(sx2, sy2) onto destination; filter 0 nearest, 1 bilinear, 2 bicubic.
    static void OverlayStretch(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, float sx1, float sy1,
                               float sx2, float sy2, ZeOverlayOp op, int32_t filter) noexcept;
    /// Stretches horizontally (bilinear) and tiles the source rows sy1..sy2 vertically.
    static void OverlayStretchH(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, float sx1, int32_t sy1,
                                float sx2, int32_t sy2, ZeOverlayOp op) noexcept;
    /// Tiles the source columns sx1..sx2 horizontally and stretches vertically (bilinear).
    static void OverlayStretchV(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, int32_t sx1, float sy1,
                                int32_t sx2, float sy2, ZeOverlayOp op) noexcept;
    /// Draws the source rectangle into destination by an alignment mode: bit 2 set draws nothing;
    /// 0 stretch, 1 tile across and stretch down, 2 stretch across and tile down, 3 tile. Throws
    /// ZeException "Invalid bitmap alignment flags specified for processing." (code 0) otherwise.
    static void ProcessAligned(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                               const ZeRect& sourceRect, uint8_t mode, ZeOverlayOp op);
    /// Nine slices: corners (cornerWidth x cornerHeight) copied, edges and centre drawn by their
    /// alignment modes. Throws as ProcessAligned on the first slice with an invalid mode.
    static void ProcessNineSlice(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                 const ZeRect& sourceRect, int32_t cornerWidth, int32_t cornerHeight, ZeOverlayOp op,
                                 uint8_t centreMode, uint8_t topBottomMode, uint8_t leftRightMode);

    // ---- Fitted drawing (ZeBitmap_Fitted.cpp) ----

    /// Fit flags of DrawFitted: horizontal alignment left or right (neither: centred) or the whole
    /// target width; vertical alignment top or bottom (neither: centred) or the whole height.
    static constexpr uint8_t kFitLeft = 1;
    static constexpr uint8_t kFitRight = 2;
    static constexpr uint8_t kFitFillWidth = 4;
    static constexpr uint8_t kFitTop = 8;
    static constexpr uint8_t kFitBottom = 16;
    static constexpr uint8_t kFitFillHeight = 32;

    /// Draws the source rectangle into the target rectangle keeping its aspect ratio, never
    /// enlarged, aligned by the fit flags. Extents are the corner differences (x2 - x1, y2 - y1);
    /// an extent of 0 or less on either side draws nothing. The fitted size (w, h) becomes the
    /// destination (x, y)-(x + w, y + h): at the source's own extent a BlitLayer with the colour,
    /// otherwise a bilinear Overlay stretch with the colour's alpha as opacity.
    static void DrawFitted(ZeBitmap& target, const ZeRect& targetRect, const ZeBitmap& source, const ZeRect& sourceRect,
                           uint8_t flags, ZeColor color) noexcept;

    // ---- Bevelled rounded-rectangle fills (ZeBitmap_Bevel.cpp) ----

    /// Paints a rounded rectangle (anti-aliased corners) shaded by the bevel shader through the
    /// Overlay rule, inside target's clip rectangle. The radius is cut to half the rectangle. Only
    /// the shader's curves may throw.
    static void FillBevelRoundRect(ZeBitmap& target, const ZeRect& rect, int32_t radius, const ZeBevelShader& shader);
    /// The same with a linear gradient as the plateau.
    static void FillBevelRoundRectGradient(ZeBitmap& target, const ZeRect& rect, int32_t radius,
                                           const ZeGradientBevelShader& shader);

    // ---- end of raster operations ----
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
    /// Decodes the entry's content (ZeResourceEntry::GetStream: the entry's one reader).
    void LoadPNGFromResource(ZeResourceEntry& entry);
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
    /// Decodes the entry's content (ZeResourceEntry::GetStream: the entry's one reader).
    void LoadTGAFromResource(ZeResourceEntry& entry, bool expand);
    /// Writes uncompressed 32-bit or colour-mapped (palette mode) TGA, rows top-down.
    void SaveTGA(ZeStream& stream);
    void SaveTGAFile(const ZeString& path);

    /// Reads an uncompressed BMP of 1, 4, 8, 16 (5-5-5), 24 or 32 bits per pixel into true colour.
    /// Bit-field and run-length compressed files, other depths and other header sizes are refused.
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
    // Replaces the contents with width x height true-colour pixels, every byte fill (checked first);
    // false, and the bitmap cleared, for an empty size.
    bool AllocatePixels(int32_t width, int32_t height, uint8_t fill);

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

/// Copies source pixels from (sx, sy) 1:1 into the rectangle (inclusive corners) of target,
/// clipped to target's clip rectangle and to the source (ZeImage::ClipBlit), by the Overlay rule
/// (ZeOverlayOp) with the colour's alpha as opacity: coverage accumulates in the target's alpha.
void BlitLayer(ZeBitmap& target, const ZeRect& rect, const ZeBitmap& source, int32_t sx, int32_t sy,
               ZeColor color) noexcept;

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
static_assert(sizeof(ZeColor) == 4, "a colour is one pixel");
