// ZeBitmapBlender StretchBltArc for all 26 modes (stretched blits cut to a sector), and their dispatch by mode.
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

// Emits three StretchBltArc overloads for each blend mode and dispatches to two of them by mode
// number. One takes the sector as two angles, the other takes a ZeArcRuns as well as the angles,
// and each has its own table. Both also have a ZeBitmap entry point, which wraps the bitmaps in
// kernel views and forwards to the view form, where the mode is checked.
#define ZE_BLEND_INSTANTIATE_STRETCHBLTARC(value, name)                                                                \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltArc(const ZeKernelTarget&, ZeRect,                       \
                                                                  const ZeKernelSource&, float, float, float, float,   \
                                                                  double, double, const ZeColor&) noexcept;            \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltArc(                                                     \
        ZeBitmap&, ZeRect, const ZeBitmap&, float, float, float, float, double, double, const ZeColor&) noexcept;      \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltArc(                                                     \
        const ZeKernelTarget&, ZeRect, const ZeKernelSource&, float, float, float, float, const ZeArcRuns&, double,    \
        double, const ZeColor&) noexcept;
// Arc runs are instantiated for kernel views only. The ZeBitmap entry point that takes runs needs
// no kernel of its own, because it converts its bitmaps first.
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_STRETCHBLTARC)
#undef ZE_BLEND_INSTANTIATE_STRETCHBLTARC

namespace
{
using StretchBltArcFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, float, float, float, float,
                                 double, double, const ZeColor&) noexcept;

// Three overloads share the name StretchBltArc, and the pointer type in the cast decides which one
// is stored: this table gets the view form without runs.
constexpr std::array<StretchBltArcFn, kBlendModeCount + 1> kStretchBltArc = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<StretchBltArcFn>(&ZeBitmapBlender<BlendMode::name>::StretchBltArc),
                                                                             ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

using StretchBltArcRunsFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, float, float, float, float,
                                     const ZeArcRuns&, double, double, const ZeColor&) noexcept;

// Same member name as in the table above, but this pointer type has a ZeArcRuns parameter before
// the angles, so the cast selects the other view overload.
constexpr std::array<StretchBltArcRunsFn, kBlendModeCount + 1> kStretchBltArcRuns = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<StretchBltArcRunsFn>(&ZeBitmapBlender<BlendMode::name>::StretchBltArc),
                                                                                     ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::StretchBltArc(int32_t mode, const ZeKernelTarget& target, ZeRect rect,
                                   const ZeKernelSource& source, float sx1, float sy1, float sx2, float sy2,
                                   double angle1, double angle2, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kStretchBltArc[static_cast<size_t>(mode)](target, rect, source, sx1, sy1, sx2, sy2, angle1, angle2, colour);
}

void ZeBlendKernels::StretchBltArc(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1,
                                   float sy1, float sx2, float sy2, double angle1, double angle2,
                                   const ZeColor& colour) noexcept
{
    // Overload resolution picks the view form because the first argument is now a ZeKernelTarget,
    // so the function does not call itself.
    StretchBltArc(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, angle1,
                  angle2, colour);
}

// The runs are passed by reference down to the kernel and must stay alive until the call returns.
// Nothing here checks that they agree with angle1 and angle2; all three are handed on as given.
void ZeBlendKernels::StretchBltArc(int32_t mode, const ZeKernelTarget& target, ZeRect rect,
                                   const ZeKernelSource& source, float sx1, float sy1, float sx2, float sy2,
                                   const ZeArcRuns& runs, double angle1, double angle2, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kStretchBltArcRuns[static_cast<size_t>(mode)](target, rect, source, sx1, sy1, sx2, sy2, runs, angle1, angle2,
                                                      colour);
}

void ZeBlendKernels::StretchBltArc(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1,
                                   float sy1, float sx2, float sy2, const ZeArcRuns& runs, double angle1, double angle2,
                                   const ZeColor& colour) noexcept
{
    // Passing runs is what leads to kStretchBltArcRuns; without that argument the call would
    // resolve to the overload that uses the angles alone.
    StretchBltArc(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, runs, angle1,
                  angle2, colour);
}
