// ZeImage: the common base of bitmaps and alpha masks (size, clip rectangle, flags, attachments).
#pragma once

#include "core/ZeObject.h"
#include "core/ZeRect.h"
#include "core/containers/ZeOwnedPtr.h"
#include "core/containers/ZeRefCounted.h"
#include "core/containers/ZeTaggedSlots.h"

#include <cstdint>
#include <utility>

/// What ZeBitmap (four bytes per pixel) and ZeAlphaMask (one byte per pixel) share: the size, the
/// inclusive clip rectangle that drawing into the image respects, the flag byte, the resolution
/// factor, eight attachment slots and the GPU texture made for the image.
///
/// Size: width and height are both positive, or the image is 0 x 0; a sizing operation given a
/// non-positive dimension makes the image 0 x 0. The clip rectangle always lies inside the image;
/// it is (0, 0)-(-1, -1) for an empty image and the whole image after every sizing operation.
/// Drawing into the image (through ClipRect and ClipBlit) never touches pixels outside it;
/// whole-image operations ignore it.
///
/// Flags: bit 0 modified (every change of the size or of a pixel sets it; the drawers clear it
/// after refreshing their caches), bit 1 pixelated (magnify with nearest-neighbour sampling on the
/// GPU), bit 2 scalable (the drawer scales the size and divides it by the resolution factor).
/// A new image has bit 2 set and a resolution factor of 1.
///
/// Ownership: the image owns the objects attached as owned in its slots and its texture; both are
/// deleted with the image. Images are used by one thread at a time. The base is not copyable; the
/// derived classes copy their pixels themselves.
class ZeImage : public ZeRefCounted
{
public:
    static constexpr uint8_t kFlagModified = 1;
    static constexpr uint8_t kFlagPixelated = 2;
    static constexpr uint8_t kFlagScalable = 4;
    /// The most bytes one image may hold: every byte offset then fits a 32-bit signed int.
    static constexpr int64_t kMaxByteCount = 0x7FFFFFFF;

    ZeImage(const ZeImage&) = delete;
    ZeImage& operator=(const ZeImage&) = delete;

    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    /// True for the 0 x 0 image.
    bool IsEmpty() const noexcept { return m_width <= 0 || m_height <= 0; }
    /// (0, 0)-(width - 1, height - 1); empty for the empty image.
    ZeRect GetBounds() const noexcept { return ZeRect::FromSize(m_width, m_height); }

    /// The clip rectangle; always inside the image.
    const ZeRect& GetClipRect() const noexcept { return m_clip; }
    /// Clip rectangle = the given one bounded to the image; it may come out empty.
    void SetClipRect(const ZeRect& rect) noexcept;
    void SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) noexcept { SetClipRect(ZeRect{x1, y1, x2, y2}); }
    /// Clip rectangle = the whole image.
    void ResetClipRect() noexcept { m_clip = GetBounds(); }

    /// Intersects rect with the clip rectangle in place; true when nothing is left.
    bool ClipRect(ZeRect& rect) const noexcept;
    /// Clips a 1:1 copy of source pixels from sourcePosition onwards into the destination rectangle
    /// of this image: the destination is cut to this image's clip rectangle, and to what the source
    /// holds from the (moved) source position; what is cut at the left or top moves the source
    /// position along, and negative source coordinates are cut off too. Only the source's size
    /// counts (not its clip rectangle). Returns true when nothing is left to copy; otherwise the
    /// rectangle lies inside the clip rectangle and the source area of the same size inside the
    /// source. Arithmetic is done in 64 bits, so no input overflows.
    bool ClipBlit(ZeRect& destination, const ZeImage& source, ZePoint& sourcePosition) const noexcept;

    uint8_t GetFlags() const noexcept { return m_flags; }
    void SetFlags(uint8_t flags) noexcept { m_flags = flags; }
    bool IsModified() const noexcept { return (m_flags & kFlagModified) != 0; }
    /// Code that writes pixels directly calls this afterwards.
    void SetModified() noexcept { m_flags |= kFlagModified; }
    /// For the consumers (drawers, texture uploads) once their copies are up to date.
    void ClearModified() noexcept { m_flags &= static_cast<uint8_t>(~kFlagModified); }
    bool IsPixelated() const noexcept { return (m_flags & kFlagPixelated) != 0; }
    void SetPixelated(bool pixelated) noexcept { SetFlag(kFlagPixelated, pixelated); }
    bool IsScalable() const noexcept { return (m_flags & kFlagScalable) != 0; }
    void SetScalable(bool scalable) noexcept { SetFlag(kFlagScalable, scalable); }
    /// The factor a scalable image's size is divided by (1 for a new image).
    uint8_t GetResolution() const noexcept { return m_resolution; }
    void SetResolution(uint8_t factor) noexcept { m_resolution = factor; }

    /// Objects that other subsystems attach under four-character tags; owned ones die with the image.
    ZeTaggedSlots<8>& GetSlots() noexcept { return m_slots; }
    const ZeTaggedSlots<8>& GetSlots() const noexcept { return m_slots; }

    /// The GPU texture made for this image, or null. The image owns it.
    ZeObject* GetTexture() const noexcept { return m_texture.Get(); }
    /// Takes ownership of texture (may be null), deleting the previous one.
    void SetTexture(ZeObject* texture) noexcept { m_texture.Reset(texture); }
    void ReleaseTexture() noexcept { m_texture.Reset(); }

    /// Refuses a size whose width x height x bytesPerPixel exceeds kMaxByteCount with ZeException
    /// "Image of {0} x {1} pixels is too large." (code 0). Non-positive sizes pass (they mean empty).
    static void CheckSize(int32_t width, int32_t height, int32_t bytesPerPixel);

protected:
    /// An empty image: 0 x 0, empty clip rectangle, flags = scalable, resolution 1.
    ZeImage() noexcept = default;
    /// Deletes the owned attachments (slot by slot), then the texture.
    ~ZeImage() override;

    /// Size = width x height (both positive) and the clip rectangle the whole image.
    void SetGeometry(int32_t width, int32_t height) noexcept;
    /// Size 0 x 0 and the clip rectangle empty.
    void ResetGeometry() noexcept;
    /// Moves the texture of other into this image (the previous one is deleted).
    void TakeTextureFrom(ZeImage& other) noexcept { m_texture = std::move(other.m_texture); }

private:
    void SetFlag(uint8_t bit, bool on) noexcept
    {
        m_flags = on ? static_cast<uint8_t>(m_flags | bit) : static_cast<uint8_t>(m_flags & ~bit);
    }

    int32_t m_width = 0;
    int32_t m_height = 0;
    ZeRect m_clip;
    uint8_t m_flags = kFlagScalable;
    uint8_t m_resolution = 1;
    ZeTaggedSlots<8> m_slots;
    ZeOwnedPtr<ZeObject> m_texture;
};

namespace ze::detail
{
/// The bilinear sample of a one-byte-per-pixel plane (rows of width bytes) at (x, y), in single
/// precision with truncation: the sampling behind ZeAlphaMask::SampleBilinear. The point is meant
/// to lie in [0, width-1] x [0, height-1] of a plane at least 2 x 2; points outside are clamped
/// into the plane, a plane one pixel wide or high is not blended in that direction, and an empty
/// plane gives 0.
int32_t SampleBytesBilinear(const uint8_t* bytes, int32_t width, int32_t height, float x, float y) noexcept;

/// The clipping behind ZeImage::ClipBlit on raw sizes, for code that holds no ZeImage (the blit
/// kernels): cuts destination to clip and to what a sourceWidth x sourceHeight source holds from
/// sourcePosition onwards, moving the position with the rectangle's top-left corner. Returns true
/// when something is left. Arithmetic is done in 64 bits and the results are saturated to 32 bits.
bool ClipBlitOnSizes(const ZeRect& clip, ZeRect& destination, int32_t sourceWidth, int32_t sourceHeight,
                     ZePoint& sourcePosition) noexcept;
} // namespace ze::detail
