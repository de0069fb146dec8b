// ZeImageStatic and ZeImageLink: scaled and edge-stretched bitmaps, and the link a click opens.
#include "controls/ZeImageStatic.h"

#include "controls/ZeStandardControls_Internal.h"
#include "core/files/ZeFile.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "style/ZeVellumar.h"

#include <cmath>

namespace
{
// Measures and paints bitmaps at half the style's resize factor, and opens an address on a click.
// Both controls measure through ScaledSize; when painting, the link reuses that scale to place its
// edge split, while the static image derives its height from the client width. A left press runs
// from OnMessage through Open to OpenAddress, which hands the address to the hook or to a
// launcher. The hook is static, so one setting serves every link.
constexpr int32_t kFlatType = 1;

// Rounds each side on its own to the nearest pixel: at scale 0.5 a 33 x 20 bitmap measures 17 x
// 10.
ZeSize ScaledSize(const ZeControl* control, const ZeBitmap* bitmap) noexcept
{
    if (!bitmap)
        return {};
    const double s = ZeImageScaleOf(control);
    return ZeSize{static_cast<int32_t>(std::lround(bitmap->GetWidth() * s)),
                  static_cast<int32_t>(std::lround(bitmap->GetHeight() * s))};
}
} // namespace

double ZeImageScaleOf(const ZeControl* control) noexcept
{
    ZeVellumar* style = ze::detail::StyleOf(control);
    const double factor = style ? style->GetResizeFactor() : 1.0;
    // A missing style or a factor of zero or less counts as 1, so the scale stays positive: 0.5
    // then, 0.75 for a factor of 1.5.
    return (factor > 0.0 ? factor : 1.0) * 0.5;
}

// [SECTION] ZeImageStatic

ZeImageStatic::ZeImageStatic(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    controlType = kFlatType;
}

int32_t ZeImageStatic::GetContentSize(int32_t& width, int32_t& height)
{
    const ZeSize s = ScaledSize(this, bitmap);
    width = s.width;
    height = s.height;
    // Measuring has a side effect here: the minimal size follows the bitmap and scale of the
    // latest call.
    minimalSize = s;
    return width;
}

ZeSize ZeImageStatic::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ScaledSize(this, bitmap);
}

void ZeImageStatic::PaintContents(ZeDrawer& drawer)
{
    // Also keeps the divisions below from dividing by zero.
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        return;
    const ZeRect client = clientRect;
    const int32_t width = client.x2 - client.x1 + 1;
    // The product is taken in 64 bits so that large sizes don't overflow.
    int32_t height = static_cast<int32_t>(static_cast<int64_t>(width) * bitmap->GetHeight() / bitmap->GetWidth());
    int32_t rows = bitmap->GetHeight();
    if (cropRows > 0)
    {
        // Shrinks the target in step with the source, so the rest isn't distorted: 200 x 100 at
        // width 100 gives height 50, and cropping 20 rows leaves 40 high from 80 rows.
        height -= static_cast<int32_t>(static_cast<int64_t>(cropRows) * height / bitmap->GetHeight());
        rows -= cropRows;
    }
    if (rows <= 0 || height <= 0)
        return;
    drawer.StretchBlt(ZeRect{client.x1, client.y1, client.x1 + width - 1, client.y1 + height - 1}, *bitmap,
                      ZeRect{0, 0, bitmap->GetWidth() - 1, rows - 1}, alpha, BlendMode::AlphaBlend);
}

// [SECTION] ZeImageLink

void (*ZeImageLink::s_openHook)(const ZeString& address, bool mail) = nullptr;

ZeImageLink::ZeImageLink(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    controlType = kFlatType;
}

void ZeImageLink::Open()
{
    OpenAddress(link);
}

void ZeImageLink::OpenAddress(const ZeString& address)
{
    if (address.IsEmpty())
        return;
    const bool mail = address.Find(ZeString::Borrow("@")) >= 0;
    // A set hook replaces both launchers.
    if (s_openHook)
        s_openHook(address, mail);
    else if (mail)
        ZeFile::ExecuteMail(address, ZeString());
    else
        ZeFile::ExecuteWWW(address);
}

int32_t ZeImageLink::GetContentSize(int32_t& width, int32_t& height)
{
    const ZeSize s = ScaledSize(this, bitmap);
    width = s.width;
    height = s.height;
    return width;
}

ZeSize ZeImageLink::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ScaledSize(this, bitmap);
}

void ZeImageLink::PaintContents(ZeDrawer& drawer)
{
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        return;
    const int32_t bw = bitmap->GetWidth();
    const int32_t bh = bitmap->GetHeight();
    const ZeSize shown = GetShownSize();
    const int32_t x1 = 0;
    const int32_t y1 = 0;
    const int32_t x2 = shown.width - 1;
    const int32_t y2 = shown.height - 1;
    const double s = ZeImageScaleOf(this);
    const int32_t e = edge;
    const auto blit = [&](ZeRect dst, ZeRect src)
    {
        // Rectangles include their last pixel, so an empty strip has its end before its start and
        // is skipped.
        if (dst.x2 >= dst.x1 && dst.y2 >= dst.y1 && src.x2 >= src.x1 && src.y2 >= src.y1)
            drawer.StretchBlt(dst, *bitmap, src, 255, BlendMode::AlphaBlend);
    };
    const ZeRect whole{0, 0, bw - 1, bh - 1};
    if (bw < bh)
    {
        // Split vertically: the top keeps its scaled height, the bottom edge stretches.
        if (y2 - y1 < static_cast<int32_t>(std::lround(bh * s)))
        {
            blit(ZeRect{x1, y1, x2, y2}, whole);
            return;
        }
        // For a 40 x 100 bitmap at scale 0.5 with edge 8, the split is 46: the top fills rows 0 to
        // 46, the bottom strip the rest.
        const int32_t split = y1 + static_cast<int32_t>(std::lround((bh - e) * s));
        blit(ZeRect{x1, y1, x2, split}, ZeRect{0, 0, bw - 1, bh - e - 1});
        blit(ZeRect{x1, split + 1, x2, y2}, ZeRect{0, bh - e - 1, bw - 1, bh - 1});
        return;
    }
    // Split horizontally: the middle keeps its scaled width, only the edges grow.
    const int32_t f = static_cast<int32_t>(std::lround(bw * s));
    const int32_t spare = (x2 - x1) - f;
    if (spare < 0)
    {
        blit(ZeRect{x1, y1, x2, y2}, whole);
        return;
    }
    // The odd pixel goes left: with x2 = 100 and f = 60, spare is 40 and m is 20, giving columns
    // 0-20, 21-80 and 81-100.
    const int32_t m = x1 + (spare + 1) / 2;
    blit(ZeRect{x1, y1, m, y2}, ZeRect{0, 0, e - 1, bh - 1});
    blit(ZeRect{m + 1, y1, m + f, y2}, ZeRect{e, 0, bw - e - 1, bh - 1});
    blit(ZeRect{m + f + 1, y1, x2, y2}, ZeRect{bw - e, 0, bw - 1, bh - 1});
}

int32_t ZeImageLink::OnMessage(ZeControlMessage& message)
{
    if (message.code == ZeControlMessage::LeftDown)
    {
        Open();
        // The press is consumed even when the link is empty, so ZeControl never sees it.
        return 1;
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeImageLink::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    return link.IsEmpty() ? ZeControl::GetHitTestCode(point, cursor) : 4;
}
