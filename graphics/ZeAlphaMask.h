// ZeAlphaMask: the one-byte-per-pixel coverage image, its derived data and its "MASK" stream form.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeImage.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeStream;
struct ZeStoreContext;

/// A coverage or transparency plane: width x height bytes 0-255, rows from the top, stride = width
/// (value (x, y) is GetBytes()[y * width + x]). The drawers paint colours and bitmaps through it;
/// controls, glyphs, shadows and glows are made of masks.
///
/// Besides its bytes a mask may hold derived data that the operations building them create: a
/// distance map (BuildDistanceMap, MarkInterior), a coloured bitmap made for one colour
/// (GetColouredBitmap) and a list of non-zero runs (BuildSpans). Fill, SetSize and Clear drop them.
///
/// Stored form ("MASK" stream, integers 32-bit little-endian): "MASK", width, height, two reserved
/// words (written 0, ignored), then width x height bytes.
///
/// Ownership: the mask owns its bytes, its derived data, its attachments and its texture. One
/// thread at a time. Copying copies the bytes (not the derived data).
///
/// Failures: sizing throws ZeException "Image of {0} x {1} pixels is too large." (code 0) beyond
/// ZeImage::kMaxByteCount and std::bad_alloc when memory runs out. ReadFromStream throws code 256 for
/// damaged data and leaves the mask unchanged then. Everything else never throws.
class ZeAlphaMask : public ZeImage
{
public:
    /// One run of non-zero bytes in a row: columns first to last inclusive.
    struct Span
    {
        int32_t row = 0;
        int32_t first = 0;
        int32_t last = 0;

        bool operator==(const Span&) const = default;
    };

    /// The empty mask: 0 x 0, clip rectangle (0, 0)-(-1, -1).
    ZeAlphaMask() noexcept = default;
    /// A mask of that size with uninitialised bytes (empty for a non-positive size).
    ZeAlphaMask(int32_t width, int32_t height);
    /// A copy of other's size and bytes.
    ZeAlphaMask(const ZeAlphaMask& other);
    ZeAlphaMask& operator=(const ZeAlphaMask& other);
    ~ZeAlphaMask() override;

    /// Clear, then width x height uninitialised bytes and a whole-mask clip rectangle. A
    /// non-positive dimension leaves the mask empty.
    void SetSize(int32_t width, int32_t height);
    /// Frees the bytes, the derived data and the texture: 0 x 0, empty clip rectangle.
    void Clear() noexcept;
    /// Every byte = value; drops the derived data. The modified flag is not touched.
    void Fill(uint8_t value) noexcept;
    /// SetSize(other's size), then other's bytes. Copying a mask into itself does nothing.
    void CopyFrom(const ZeAlphaMask& other);

    /// Every byte v becomes 255 - v. The modified flag is not touched.
    void Invert() noexcept;
    /// Lowers the bytes inside the rounded rectangle by alpha (at the corners by alpha times the
    /// coverage), not below 0, inside the clip rectangle: the same shape as the rounded-rectangle
    /// fill, so a fill and a subtraction of the same rectangle at alpha 255 leave nothing.
    void SubtractRoundRect(const ZeRect& rect, int32_t radius, uint8_t alpha) noexcept;
    /// Adds a soft one-pixel stroke from one point to the other, cut to the clip rectangle: unit steps
    /// along the segment, each spread over its four pixels with bilinear weights and the strength
    /// intensity + 1, every byte saturating at 255.
    void AddLine(ZePointD from, ZePointD to, uint8_t intensity) noexcept;
    /// Adds an anti-aliased filled disc of the radius around the centre, cut to the clip rectangle:
    /// each pixel gains ((alpha + 1) x n) / 256, n = 255 x coverage rounded half to even, every byte
    /// saturating at 255; inner pixels of the middle rows take full coverage. A radius of 0 or less
    /// adds nothing.
    void FillCircle(ZePoint centre, int32_t radius, uint8_t alpha) noexcept;
    /// Scales the bytes so that the largest becomes 255 (rounded down); an all-zero mask stays. The
    /// modified flag is not touched.
    void Normalize() noexcept;
    /// Target = this mask turned a quarter clockwise: (x, y) goes to (height-1-y, x).
    void RotateClockwise(ZeAlphaMask& target) const;
    /// Target = this mask turned a quarter counter-clockwise: (x, y) goes to (y, width-1-x).
    void RotateCounterClockwise(ZeAlphaMask& target) const;

    /// This mask = source stretched to width x height (a copy when the size is the same), quality
    /// 0 nearest, 1 and 2 bilinear (raised to 1 when enlarging horizontally). Sets the modified flag.
    void ResampleFrom(const ZeAlphaMask& source, int32_t width, int32_t height, int32_t quality);
    /// Stretches this mask to width x height in place; nothing when the size is unchanged.
    void Resample(int32_t width, int32_t height, int32_t quality);
    /// Four box-blur passes approximating a Gaussian of sigma min(radius, min(width, height) / 2).
    void Blur(int32_t radius);
    /// count times (at most min(width, height) / 2), alternating between the mask and a zero-filled
    /// temporary: each inner byte = the maximum of its 3 x 3 neighbourhood. The outermost rows and
    /// columns are never written, so after an odd count they are 0. Sets the modified flag.
    void Dilate(int32_t count);

    /// A bitmap of this mask's size coloured with color, alpha ((A + 1) x m) >> 8 for mask value m;
    /// cached until the colour changes. The mask owns the bitmap (valid until the next call that
    /// makes a new one, or until the derived data are dropped).
    ZeBitmap& GetColouredBitmap(ZeColor color);

    /// The pixels at or above threshold as disjoint rectangles, row bands from the top, each band's
    /// rectangles from the left; consecutive rows with the same runs share one band.
    std::vector<ZeRect> ToRegion(int32_t threshold) const;

    /// Rebuilds the list of maximal non-zero runs, row by row from the top, each row from the left.
    void BuildSpans();
    void ReleaseSpans() noexcept { m_spans.reset(); }
    /// The runs of the last BuildSpans, or null.
    const std::vector<Span>* GetSpans() const noexcept { return m_spans.get(); }

    /// Rebuilds the distance map: value / 255 at non-interior pixels; interior pixels (themselves
    /// and their 8 neighbours non-zero and inside the clip rectangle) get 1 + the least neighbour,
    /// relaxed until stable (so their distance to the edge in pixels, plus the edge's coverage).
    void BuildDistanceMap();
    /// A new map: value / 255 everywhere, except interior pixels, which get value.
    void MarkInterior(float value);
    /// The distance map (width x height floats), or null.
    const float* GetDistanceMap() const noexcept { return m_distanceMap.get(); }

    /// The bilinear sample at (x, y) (single precision, truncated); 0 for the empty mask.
    int32_t SampleBilinear(float x, float y) const noexcept
    {
        return ze::detail::SampleBytesBilinear(m_bytes.get(), GetWidth(), GetHeight(), x, y);
    }

    /// Writes the "MASK" stream form.
    void WriteToStream(ZeStream& stream) const;
    /// Reads the "MASK" stream form. Throws ZeException (code 256) "Alphamask stream content is
    /// invalid." for a wrong magic or an impossible size, and "Could not read the required data from
    /// stream." when the stream ends early; the mask is unchanged then.
    void ReadFromStream(ZeStream& stream);
    /// Reads the stream form from size bytes at data; with compressed set the bytes are inflated
    /// first, falling back to the plain bytes when inflating fails. Errors of the final read pass.
    void LoadFromMemory(const void* data, int64_t size, bool compressed);
    /// Saves the mask as the "MASK" stream in the context element's buffer value (nothing for an
    /// empty mask), or loads it from there (an element without a buffer value gives the empty
    /// mask). Damaged data leaves the mask empty: the failure is dropped, never thrown; anything
    /// but a ZeException is logged as a system exception.
    void Store(ZeStoreContext& context) noexcept;

    /// The bytes (rows of width bytes); null when empty.
    uint8_t* GetBytes() noexcept { return m_bytes.get(); }
    const uint8_t* GetBytes() const noexcept { return m_bytes.get(); }
    /// The first byte of row y.
    uint8_t* GetRow(int32_t y) noexcept { return m_bytes.get() + static_cast<int64_t>(y) * GetWidth(); }
    const uint8_t* GetRow(int32_t y) const noexcept { return m_bytes.get() + static_cast<int64_t>(y) * GetWidth(); }
    uint8_t GetValue(int32_t x, int32_t y) const noexcept { return GetRow(y)[x]; }
    /// Byte count: width x height.
    int64_t GetByteCount() const noexcept { return static_cast<int64_t>(GetWidth()) * GetHeight(); }

    // ---- Copy, stretch and blur kernels (ZeAlphaMask_Kernels.cpp) ----

    /// Writes source's rectangle (sx1, sy1)-(sx2, sy2) stretched onto the destination rectangle of
    /// this mask, clipped to its clip rectangle and to the source; value = ((sample + 1) x level)
    /// >> 8. Quality 0 (or a source under 2 pixels wide or high) takes the nearest byte, 1 and 2
    /// sample bilinearly. The rectangle comes back clipped.
    void StretchCopy(ZeRect& destination, const ZeAlphaMask& source, float sx1, float sy1, float sx2, float sy2,
                     uint8_t level, int32_t quality) noexcept;
    /// Adds source's bytes from sourcePosition into the destination rectangle (inclusive corners,
    /// clipped by ClipBlit): byte = min(255, byte + (((level + 1) x v) >> 8)), v being the source
    /// byte, or 255 minus it with invert set.
    void AddMask(ZeRect destination, const ZeAlphaMask& source, ZePoint sourcePosition, uint8_t level,
                 bool invert) noexcept;
    /// One running-sum box blur of radius r along the rows into target (same size); edge samples
    /// repeat, each output rint(sum / (2r + 1)).
    void BoxBlurH(ZeAlphaMask& target, int32_t radius) const noexcept;
    /// The same along the columns.
    void BoxBlurV(ZeAlphaMask& target, int32_t radius) const noexcept;

    // ---- end of kernels ----

private:
    // Frees the derived data only.
    void DropDerivedData() noexcept;
    // Replaces size and bytes with width x height and bytes (already validated), dropping the rest.
    void Adopt(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> bytes) noexcept;
    // Interior test of the distance map.
    bool IsInterior(int32_t x, int32_t y) const noexcept;

    std::unique_ptr<uint8_t[]> m_bytes;
    std::unique_ptr<float[]> m_distanceMap;
    std::unique_ptr<ZeBitmap> m_colouredBitmap;
    ZeColor m_colouredBitmapColor;
    std::unique_ptr<std::vector<Span>> m_spans;
};
