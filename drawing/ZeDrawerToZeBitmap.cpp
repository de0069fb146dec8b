// ZeDrawerToZeBitmap: size, clip, source preparation, the blits and text.
#include "drawing/ZeDrawerToZeBitmap.h"

#include "core/ZeException.h"
#include "drawing/ZeDrawer_Internal.h"
#include "drawing/kernels/ZeArcRuns.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphics/fonts/ZeTextLayout.h"

#include <algorithm>
#include <cstdint>

namespace
{
/// The colour every blit kernel is given: white with the caller's alpha.
ZeColor BlitColor(uint8_t alpha) noexcept
{
    return ZeColor::FromRGBA(255, 255, 255, alpha);
}

// The kernels take the blend mode as a plain integer, so the enumerator's numeric value is handed
// over unchanged.
int32_t Mode(BlendMode blend) noexcept
{
    return static_cast<int32_t>(blend);
}

/// Text rectangles are pulled into +-2^30 so that the layout's widths and positions cannot overflow.
ZeRect BoundedTextRect(ZeRect rect) noexcept
{
    static constexpr int32_t kLimit = 1 << 30;
    // Each edge is clamped on its own, so a rectangle already in range comes back unchanged and x1
    // <= x2 still holds afterwards if it held before. For example, x2 = 2147483647 becomes
    // 1073741824, while x2 = 800 stays 800.
    auto bound = [](int32_t v) { return std::clamp(v, -kLimit, kLimit); };
    return ZeRect{bound(rect.x1), bound(rect.y1), bound(rect.x2), bound(rect.y2)};
}
} // namespace

ZeDrawerToZeBitmap::~ZeDrawerToZeBitmap() = default;

// Every painting method calls this first and does nothing on null, so the target checks live in
// one place. The method is const, yet the bitmap it returns may be written to.
ZeBitmap* ZeDrawerToZeBitmap::Paintable(BlendMode blend) const noexcept
{
    // The null test has to come first, because the tests after it dereference m_target.
    if (m_target == nullptr || m_target->IsEmpty() || m_target->IsPaletteMode() || !IsDrawingBlendMode(Mode(blend)))
        return nullptr;
    return m_target;
}

// Only checks the source: it must have at least one pixel and must not be in palette mode. Nothing
// is converted or changed, and a false result makes the calling blit return without painting.
bool ZeDrawerToZeBitmap::PrepareBitmap(const ZeBitmap& source) noexcept
{
    return source.GetWidth() >= 1 && source.GetHeight() >= 1 && !source.IsPaletteMode();
}

// Reads are limited to the target's clip rectangle, not just to its bounds. A point outside it, a
// missing target or a palette target gives opaque black, which a caller cannot tell from a pixel
// that really is black.
ZeColor ZeDrawerToZeBitmap::GetPixel(ZePoint point) const noexcept
{
    if (m_target == nullptr || m_target->IsPaletteMode() || !m_target->GetClipRect().Contains(point.x, point.y))
        return ZeColor::FromRGBA(0, 0, 0, 255);
    return m_target->GetPixel(point.x, point.y);
}

int32_t ZeDrawerToZeBitmap::GetWidth()
{
    return m_target != nullptr ? m_target->GetWidth() : 0;
}

int32_t ZeDrawerToZeBitmap::GetHeight()
{
    return m_target != nullptr ? m_target->GetHeight() : 0;
}

ZeRect ZeDrawerToZeBitmap::GetClipRect()
{
    return m_target != nullptr ? m_target->GetClipRect() : ZeRect{};
}

// The clip is kept by the target bitmap, not by this drawer, so it applies to whatever else uses
// that bitmap's clip. Without a target the request is dropped.
void ZeDrawerToZeBitmap::SetClipRect(ZeRect rect)
{
    if (m_target != nullptr)
        m_target->SetClipRect(rect);
}

void ZeDrawerToZeBitmap::PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    ZeBlendKernels::PatBlt(Mode(blend), *target, dst, source, sourceRect, BlitColor(alpha), dst.x1, dst.y1);
    target->SetModified();
}

void ZeDrawerToZeBitmap::BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha,
                                BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    // This path ignores alpha and returns before PrepareBitmap, so a palette source gets as far as
    // CopyRect here, whereas the blending path below rejects it.
    if (blend == BlendMode::Copy)
    {
        // A plain copy of the rows, alpha included; the source needs no preparation.
        target->CopyRect(dst, source, sourcePosition);
        return;
    }
    if (!PrepareBitmap(source))
        return;
    ZeBlendKernels::BitBlt(Mode(blend), *target, dst, source, sourcePosition, BlitColor(alpha));
    target->SetModified();
}

// Unlike the bitmap blits, the caller's colour goes to the kernel as it is instead of white with
// an alpha. The mask is not a ZeBitmap, so an emptiness test takes the place of PrepareBitmap.
void ZeDrawerToZeBitmap::AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color,
                                   BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || mask.IsEmpty())
        return;
    ZeBlendKernels::AlphaMask(Mode(blend), *target, dst, mask, maskPosition, color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha,
                                    BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    // The source corners are passed as floats, which hold whole numbers exactly up to 16777216.
    ZeBlendKernels::StretchBlt(Mode(blend), *target, dst, source, static_cast<float>(sourceRect.x1),
                               static_cast<float>(sourceRect.y1), static_cast<float>(sourceRect.x2),
                               static_cast<float>(sourceRect.y2), BlitColor(alpha), 1);
    target->SetModified();
}

void ZeDrawerToZeBitmap::StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha,
                                     BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    // Only the x edges of the source become floats; the y edges stay integers, since the stretch
    // is horizontal.
    ZeBlendKernels::StretchBltH(Mode(blend), *target, dst, source, static_cast<float>(sourceRect.x1), sourceRect.y1,
                                static_cast<float>(sourceRect.x2), sourceRect.y2, BlitColor(alpha));
    target->SetModified();
}

void ZeDrawerToZeBitmap::StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha,
                                     BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    // The mirror case of StretchBltH: here the y edges are floats and the x edges stay integers.
    ZeBlendKernels::StretchBltV(Mode(blend), *target, dst, source, sourceRect.x1, static_cast<float>(sourceRect.y1),
                                sourceRect.x2, static_cast<float>(sourceRect.y2), BlitColor(alpha));
    target->SetModified();
}

void ZeDrawerToZeBitmap::RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                                    BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    ZeBlendKernels::RotatedBlt(Mode(blend), *target, dst, source, static_cast<float>(sourceRect.x1),
                               static_cast<float>(sourceRect.y1), static_cast<float>(sourceRect.x2),
                               static_cast<float>(sourceRect.y2), angle, BlitColor(alpha));
    target->SetModified();
}

void ZeDrawerToZeBitmap::StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom,
                                       double angleTo, uint8_t alpha, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    ZeBlendKernels::StretchBltArc(Mode(blend), *target, dst, source, static_cast<float>(sourceRect.x1),
                                  static_cast<float>(sourceRect.y1), static_cast<float>(sourceRect.x2),
                                  static_cast<float>(sourceRect.y2), angleFrom, angleTo, BlitColor(alpha));
    target->SetModified();
}

// Works like StretchBltArc, but with runs that the caller owns and can keep between calls. Prepare
// may change them here, and the kernel then receives them together with the angles.
void ZeDrawerToZeBitmap::StretchBltArcRuns(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, ZeArcRuns& runs,
                                           double angleFrom, double angleTo, uint8_t alpha, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !PrepareBitmap(source))
        return;
    // Both edges are inclusive, hence the + 1: x1 = 10 and x2 = 19 give 10. The sum is done in 64
    // bits because extreme int32_t edges can span up to 4294967296, which would overflow 32 bits.
    const int64_t width = static_cast<int64_t>(dst.x2) - dst.x1 + 1;
    const int64_t height = static_cast<int64_t>(dst.y2) - dst.y1 + 1;
    // Runs are found only for an arc that meets the clip: a repaint elsewhere leaves them as they are.
    const ZeRect clip = GetClipRect();
    // Inclusive edges make <= the right test: dst columns 10..20 and clip columns 20..50 share
    // column 20, as max 20 <= min 20.
    const bool meetsClip = std::max(dst.x1, clip.x1) <= std::min(dst.x2, clip.x2) &&
                           std::max(dst.y1, clip.y1) <= std::min(dst.y2, clip.y2);
    // The range tests must precede the casts, so that Prepare only gets positive sizes that fit in
    // int32_t.
    if (meetsClip && width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX)
        runs.Prepare(static_cast<int32_t>(width), static_cast<int32_t>(height), angleFrom, angleTo);
    ZeBlendKernels::StretchBltArc(Mode(blend), *target, dst, source, static_cast<float>(sourceRect.x1),
                                  static_cast<float>(sourceRect.y1), static_cast<float>(sourceRect.x2),
                                  static_cast<float>(sourceRect.y2), runs, angleFrom, angleTo, BlitColor(alpha));
    target->SetModified();
}

void ZeDrawerToZeBitmap::AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags,
                                              ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || !font.HasFace() || rect.IsEmpty())
        return;
    try
    {
        // The layout is given the address of the source, and the source that of the font.
        // Declaring the source before the layout means it is destroyed after it.
        ZeFontTextSource source(text, &font);
        ZeTextLayout layout;
        layout.Begin(BoundedTextRect(rect), &source, flags);
        ZeTextLayoutItem item;
        bool painted = false;
        while (layout.NextItem(item))
        {
            // An item without pixels is skipped, but the loop goes on, as later items may still
            // have an image.
            if (item.image == nullptr || item.image->IsEmpty())
                continue;
            // The box has inclusive edges and exactly the image's size: glyphX = 5 with a width of
            // 8 covers columns 5 to 12.
            const ZeRect box{item.glyphX, item.glyphY, item.glyphX + item.image->GetWidth() - 1,
                             item.glyphY + item.image->GetHeight() - 1};
            ZeBlendKernels::AlphaMask(Mode(blend), *target, box, *item.image, ZePoint{}, color);
            painted = true;
        }
        // The target is marked once after the loop, and not at all if no glyph reached the kernel.
        if (painted)
            target->SetModified();
    }
    catch (...)
    {
        // Glyphs drawn before the exception stay in the bitmap, and painted is out of scope here,
        // so the target is marked regardless. The exception is logged and goes no further than
        // this method.
        target->SetModified();
        ZeLogSystemException("ZeDrawerToZeBitmap::AlignedTextOut");
    }
}
