// ZeAlphaMask kernels: the stretched copy and the one-dimensional box blurs of a byte plane.
#include "graphics/ZeAlphaMask.h"

#include "graphics/ZeStretchClip_Internal.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

// One running-sum box blur of a line of count samples spaced stride bytes apart. Samples beyond
// the line repeat its first or last one, so lines shorter than the window read nothing outside.
void BoxBlurLine(const uint8_t* in, uint8_t* out, int32_t count, int64_t stride, int32_t radius) noexcept
{
    const auto at = [&](int64_t i) { return static_cast<int32_t>(in[std::clamp<int64_t>(i, 0, count - 1) * stride]); };
    const double scale = 1.0 / static_cast<double>(2 * radius + 1);
    // The window of position -1: indexes -radius-1 .. radius-1, the first sample standing for the
    // radius + 1 indexes before the line and the last one for those past its end.
    int64_t sum = 0;
    if (stride == 1 && count > 0)
    {
        const int64_t inside = std::min<int64_t>(radius, count);
        sum = (radius + 1) * static_cast<int64_t>(in[0]) + sumBytes(in, static_cast<int32_t>(inside)) +
              (radius - inside) * static_cast<int64_t>(in[count - 1]);
    }
    else
    {
        for (int64_t i = -radius - 1; i <= radius - 1; ++i)
            sum += at(i);
    }
    for (int64_t k = 0; k < count; ++k)
    {
        sum += at(k + radius) - at(k - radius - 1);
        const double value = std::nearbyint(static_cast<double>(sum) * scale);
        out[k * stride] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
    }
}

} // namespace

void ZeAlphaMask::AddMask(ZeRect destination, const ZeAlphaMask& source, ZePoint sourcePosition, uint8_t level,
                          bool invert) noexcept
{
    if (ClipBlit(destination, source, sourcePosition))
        return;
    const int32_t scale = level + 1;
    const uint8_t flip = invert ? 255 : 0;
    for (int32_t y = destination.y1; y <= destination.y2; ++y)
    {
        const uint8_t* from = source.GetRow(sourcePosition.y + (y - destination.y1)) + sourcePosition.x;
        uint8_t* to = GetRow(y);
        for (int32_t x = destination.x1; x <= destination.x2; ++x)
        {
            const int32_t sum = to[x] + ((scale * (from[x - destination.x1] ^ flip)) >> 8);
            to[x] = static_cast<uint8_t>(std::min(sum, 255));
        }
    }
    // The coloured bitmap, the runs and the distance map describe the old bytes.
    DropDerivedData();
    SetModified();
}

void ZeAlphaMask::StretchCopy(ZeRect& destination, const ZeAlphaMask& source, float sx1, float sy1, float sx2,
                              float sy2, uint8_t level, int32_t quality) noexcept
{
    const ZeRect& clip = GetClipRect();
    ze::detail::StretchAxis xs{destination.x1, destination.x2, sx1, 0.0f};
    ze::detail::StretchAxis ys{destination.y1, destination.y2, sy1, 0.0f};
    if (!ze::detail::ClipStretchAxis(xs, sx2, clip.x1, clip.x2, source.GetWidth()) ||
        !ze::detail::ClipStretchAxis(ys, sy2, clip.y1, clip.y2, source.GetHeight()))
    {
        destination.x2 = destination.x1 - 1;
        return;
    }
    destination.x1 = xs.d1;
    destination.x2 = xs.d2;
    destination.y1 = ys.d1;

    const uint32_t factor = level;
    const bool nearest = quality == 0 || source.GetWidth() < 2 || source.GetHeight() < 2;
    for (int32_t i = 0; ys.d1 + i <= ys.d2; ++i)
    {
        const float y = ys.s1 + static_cast<float>(i) * ys.step;
        uint8_t* out = GetRow(ys.d1 + i);
        const uint8_t* nearestRow = source.GetRow(ze::detail::NearestIndex(y, source.GetHeight()));
        for (int32_t x = xs.d1; x <= xs.d2; ++x)
        {
            const float sx = xs.s1 + static_cast<float>(x - xs.d1) * xs.step;
            const uint32_t sample = nearest ? nearestRow[ze::detail::NearestIndex(sx, source.GetWidth())]
                                            : static_cast<uint32_t>(source.SampleBilinear(sx, y));
            out[x] = static_cast<uint8_t>(((sample + 1) * factor) >> 8);
        }
    }
    SetModified();
}

void ZeAlphaMask::BoxBlurH(ZeAlphaMask& target, int32_t radius) const noexcept
{
    ZE_ASSERT(target.GetWidth() == GetWidth() && target.GetHeight() == GetHeight() &&
              "ZeAlphaMask::BoxBlurH: the target must have the same size");
    radius = std::max(radius, 0);
    for (int32_t y = 0; y < GetHeight(); ++y)
        BoxBlurLine(GetRow(y), target.GetRow(y), GetWidth(), 1, radius);
}

void ZeAlphaMask::BoxBlurV(ZeAlphaMask& target, int32_t radius) const noexcept
{
    ZE_ASSERT(target.GetWidth() == GetWidth() && target.GetHeight() == GetHeight() &&
              "ZeAlphaMask::BoxBlurV: the target must have the same size");
    radius = std::max(radius, 0);
    for (int32_t x = 0; x < GetWidth(); ++x)
        BoxBlurLine(GetBytes() + x, target.GetBytes() + x, GetHeight(), GetWidth(), radius);
}
