// ZeBitmapBlender StretchBlt for all 26 modes (stretched blits (nearest, bilinear, bicubic)), and their dispatch by
// mode.
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

// Emits both StretchBlt overloads for each blend mode and dispatches to them by mode number. The
// ZeBitmap entry point builds kernel views and calls the view entry point, which checks the mode
// and jumps through the table. The filter travels along as a plain int32_t and does not take part
// in choosing the table entry.
#define ZE_BLEND_INSTANTIATE_STRETCHBLT(value, name)                                                                   \
    template void ZeBitmapBlender<BlendMode::name>::StretchBlt(const ZeKernelTarget&, ZeRect, const ZeKernelSource&,   \
                                                               float, float, float, float, const ZeColor&,             \
                                                               int32_t) noexcept;                                      \
    template void ZeBitmapBlender<BlendMode::name>::StretchBlt(ZeBitmap&, ZeRect, const ZeBitmap&, float, float,       \
                                                               float, float, const ZeColor&, int32_t) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_STRETCHBLT)
#undef ZE_BLEND_INSTANTIATE_STRETCHBLT

namespace
{
using StretchBltFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, float, float, float, float,
                              const ZeColor&, int32_t) noexcept;

// StretchBlt is an overloaded name; the cast to StretchBltFn picks the ZeKernelTarget form. Since
// noexcept belongs to the function type from C++17 on, a kernel that lost it would no longer fit
// the table.
constexpr std::array<StretchBltFn, kBlendModeCount + 1> kStretchBlt = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<StretchBltFn>(&ZeBitmapBlender<BlendMode::name>::StretchBlt),
                                                                       ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

} // namespace

void ZeBlendKernels::StretchBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                float sx1, float sy1, float sx2, float sy2, const ZeColor& colour,
                                int32_t filter) noexcept
{
    // Guards the table index only; the filter value is passed on without a check.
    if (IsDrawingBlendMode(mode))
        kStretchBlt[static_cast<size_t>(mode)](target, rect, source, sx1, sy1, sx2, sy2, colour, filter);
}

void ZeBlendKernels::StretchBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1,
                                float sy1, float sx2, float sy2, const ZeColor& colour, int32_t filter) noexcept
{
    // The views are built before the mode is tested, so both Of calls run even for mode 0, which
    // then draws nothing.
    StretchBlt(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, colour, filter);
}
