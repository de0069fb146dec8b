// ZeKernelTarget and ZeKernelSource: views of bitmaps, and the clipping of 1:1 blits on raw sizes.
#include "drawing/kernels/ZeKernelTarget.h"

#include "drawing/kernels/ZeKernelSource.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeImage.h"

// Borrows the pixels of bitmaps and alpha masks as raw views, and cuts 1:1 blits to a target's
// clip rectangle.
ZeKernelTarget ZeKernelTarget::Of(ZeBitmap& bitmap) noexcept
{
    ZeKernelTarget target;
    uint32_t* pixels = bitmap.GetPixels();
    // The default view goes back here; its empty clip rectangle is what stops drawing, since
    // kernels clip against nothing else.
    if (pixels == nullptr || bitmap.IsEmpty())
        return target;
    target = Whole(pixels, bitmap.GetWidth(), bitmap.GetHeight());
    // Has to follow Whole, which replaces the entire view and sets the clip to the full image.
    target.clip = bitmap.GetClipRect();
    return target;
}

ZeKernelSource ZeKernelSource::Of(const ZeBitmap& bitmap) noexcept
{
    const uint32_t* pixels = bitmap.GetPixels();
    if (pixels == nullptr || bitmap.IsEmpty())
        return ZeKernelSource{};
    return Whole(pixels, bitmap.GetWidth(), bitmap.GetHeight());
}

bool ZeKernelTarget::ClipBlit(ZeRect& destination, int32_t sourceWidth, int32_t sourceHeight,
                              ZePoint& sourcePosition) const noexcept
{
    // Empty rectangles and sizes of zero or less end here, so ClipBlitOnSizes gets only non-empty
    // input.
    if (destination.IsEmpty() || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    return ze::detail::ClipBlitOnSizes(clip, destination, sourceWidth, sourceHeight, sourcePosition);
}

ZeKernelMask ZeKernelMask::Of(const ZeAlphaMask& mask) noexcept
{
    return Whole(mask.GetBytes(), mask.GetWidth(), mask.GetHeight());
}
