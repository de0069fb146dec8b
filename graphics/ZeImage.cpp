// ZeImage: geometry, clipping and the size limit shared by bitmaps and masks.
#include "graphics/ZeImage.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

int32_t Saturate(int64_t value) noexcept
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

ZeImage::~ZeImage()
{
    // Attachments first (they may refer to the texture's owner state), then the texture.
    m_slots.Reset();
    m_texture.Reset();
}

void ZeImage::SetGeometry(int32_t width, int32_t height) noexcept
{
    ZE_ASSERT(width > 0 && height > 0 && "ZeImage::SetGeometry: sizes are positive");
    m_width = width;
    m_height = height;
    m_clip = GetBounds();
}

void ZeImage::ResetGeometry() noexcept
{
    m_width = 0;
    m_height = 0;
    m_clip = ZeRect{};
}

void ZeImage::CheckSize(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (width <= 0 || height <= 0)
        return;
    ZE_ASSERT(bytesPerPixel > 0 && "ZeImage::CheckSize: a pixel takes at least one byte");
    // width x height fits 62 bits; dividing the limit keeps the test itself from overflowing.
    if (static_cast<int64_t>(width) * height > kMaxByteCount / bytesPerPixel)
    {
        throw ZeException(ZeString(),
                          ZeFormatter("Image of {0} x {1} pixels is too large.").AddInteger(width).AddInteger(height),
                          ZeErrorCode::General);
    }
}

void ZeImage::SetClipRect(const ZeRect& rect) noexcept
{
    m_clip.x1 = std::max(rect.x1, 0);
    m_clip.y1 = std::max(rect.y1, 0);
    m_clip.x2 = std::min(rect.x2, m_width - 1);
    m_clip.y2 = std::min(rect.y2, m_height - 1);
}

bool ZeImage::ClipRect(ZeRect& rect) const noexcept
{
    rect.x1 = std::max(rect.x1, m_clip.x1);
    rect.y1 = std::max(rect.y1, m_clip.y1);
    rect.x2 = std::min(rect.x2, m_clip.x2);
    rect.y2 = std::min(rect.y2, m_clip.y2);
    return rect.IsEmpty();
}

bool ZeImage::ClipBlit(ZeRect& destination, const ZeImage& source, ZePoint& sourcePosition) const noexcept
{
    if (destination.IsEmpty())
        return true;
    return !ze::detail::ClipBlitOnSizes(m_clip, destination, source.m_width, source.m_height, sourcePosition);
}

bool ze::detail::ClipBlitOnSizes(const ZeRect& clip, ZeRect& destination, int32_t sourceWidth, int32_t sourceHeight,
                                 ZePoint& sourcePosition) noexcept
{
    // Wide arithmetic: a far-off destination or source position must not wrap around into the image.
    int64_t x1 = destination.x1;
    int64_t y1 = destination.y1;
    int64_t x2 = destination.x2;
    int64_t y2 = destination.y2;
    int64_t sx = sourcePosition.x;
    int64_t sy = sourcePosition.y;

    if (x1 < clip.x1)
    {
        sx += clip.x1 - x1;
        x1 = clip.x1;
    }
    if (y1 < clip.y1)
    {
        sy += clip.y1 - y1;
        y1 = clip.y1;
    }
    if (sx < 0)
    {
        x1 -= sx;
        sx = 0;
    }
    if (sy < 0)
    {
        y1 -= sy;
        sy = 0;
    }
    x2 = std::min<int64_t>(x2, clip.x2);
    y2 = std::min<int64_t>(y2, clip.y2);
    if (sx + (x2 - x1) >= sourceWidth)
        x2 = x1 + sourceWidth - 1 - sx;
    if (sy + (y2 - y1) >= sourceHeight)
        y2 = y1 + sourceHeight - 1 - sy;

    destination = ZeRect{Saturate(x1), Saturate(y1), Saturate(x2), Saturate(y2)};
    sourcePosition = ZePoint{Saturate(sx), Saturate(sy)};
    return x1 <= x2 && y1 <= y2;
}

int32_t ze::detail::SampleBytesBilinear(const uint8_t* bytes, int32_t width, int32_t height, float x, float y) noexcept
{
    if (bytes == nullptr || width <= 0 || height <= 0)
        return 0;
    // Clamping keeps every read inside the plane; inside the intended domain it changes nothing.
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::isnan(y) ? 0.0f : std::clamp(y, 0.0f, static_cast<float>(height - 1));
    int32_t c = static_cast<int32_t>(x);
    if (c >= width - 1)
        c = std::max(width - 2, 0);
    int32_t r = static_cast<int32_t>(y);
    if (r >= height - 1)
        r = std::max(height - 2, 0);
    const float fx = x - static_cast<float>(c);
    const float fy = y - static_cast<float>(r);
    const int32_t c1 = std::min(c + 1, width - 1);
    const int32_t r1 = std::min(r + 1, height - 1);

    const auto at = [&](int32_t cx, int32_t cy)
    { return static_cast<float>(bytes[static_cast<int64_t>(cy) * width + cx]); };
    const auto lerpRow = [&](int32_t row)
    {
        const float left = at(c, row);
        return static_cast<float>(static_cast<uint8_t>(static_cast<int32_t>(left + fx * (at(c1, row) - left))));
    };
    const float top = lerpRow(r);
    const float bottom = lerpRow(r1);
    return static_cast<int32_t>(top + fy * (bottom - top));
}
