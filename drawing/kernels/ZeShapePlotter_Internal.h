// The plotters of the shape kernels: one blends a colour through a mode's operation, one stores mask bytes.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.inl"
#include "drawing/kernels/ZeBlendOp.h"
#include "drawing/kernels/ZeKernelMaskTarget.h"
#include "drawing/kernels/ZeKernelTarget.h"

#include <cstring>

namespace ze::detail
{
/// Applies ZeBlendOp<Mode> with the effective alpha of each coverage byte; full-coverage runs go
/// through the span loop, whose bytes equal the coverage operation's at 255.
template <BlendMode Mode> struct BlendPlotter
{
    const ZeKernelTarget& target;
    uint32_t src;
    uint32_t colourAlpha;

    BlendPlotter(const ZeKernelTarget& t, const ZeColor& colour) noexcept
        : target(t)
        , src(colour.ToUInt32())
        , colourAlpha(colour.a)
    {
    }

    ZE_FORCEINLINE void Put(int32_t x, int32_t y, int32_t coverage) const noexcept
    {
        uint32_t& pixel = target.At(x, y);
        pixel = ZeBlendOp<Mode>::Apply(pixel, src, ZeCoverageAlpha(colourAlpha, coverage));
    }
    void Run(int32_t y, int32_t x1, int32_t x2) const noexcept
    {
        BlendRun<Mode>(target.Row(y) + x1, x2 - x1 + 1, 1, src, ZeCoverageAlpha(colourAlpha, 255));
    }
    void Column(int32_t x, int32_t y1, int32_t y2) const noexcept
    {
        BlendRun<Mode>(&target.At(x, y1), y2 - y1 + 1, target.stride, src, ZeCoverageAlpha(colourAlpha, 255));
    }
};

/// Stores ((alpha + 1) x coverage) >> 8 into a mask; full-coverage runs store alpha itself.
struct MaskPlotter
{
    const ZeKernelMaskTarget& mask;
    uint32_t alpha;

    ZE_FORCEINLINE void Put(int32_t x, int32_t y, int32_t coverage) const noexcept
    {
        mask.At(x, y) = static_cast<uint8_t>(ZeCoverageAlpha(alpha, coverage));
    }
    void Run(int32_t y, int32_t x1, int32_t x2) const noexcept
    {
        std::memset(&mask.At(x1, y), static_cast<int>(ZeCoverageAlpha(alpha, 255)), static_cast<size_t>(x2 - x1 + 1));
    }
    void Column(int32_t x, int32_t y1, int32_t y2) const noexcept
    {
        for (int32_t y = y1; y <= y2; ++y)
            mask.At(x, y) = static_cast<uint8_t>(ZeCoverageAlpha(alpha, 255));
    }
};
} // namespace ze::detail
