// ZeBitmapBlender RotatedBlt for all 26 modes (rotated, scaled blits), and their dispatch by mode.
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

// Emits both RotatedBlt overloads for each blend mode and routes a mode number known only at run
// time to the matching one. A call is range checked and then jumps through a constexpr table of
// function pointers, so the mode is resolved once per blit. The ZeBitmap entry point wraps its
// bitmaps in kernel views and takes the same path.
#define ZE_BLEND_INSTANTIATE_ROTATEDBLT(value, name)                                                                   \
    template void ZeBitmapBlender<BlendMode::name>::RotatedBlt(const ZeKernelTarget&, ZeRect, const ZeKernelSource&,   \
                                                               float, float, float, float, float,                      \
                                                               const ZeColor&) noexcept;                               \
    template void ZeBitmapBlender<BlendMode::name>::RotatedBlt(ZeBitmap&, ZeRect, const ZeBitmap&, float, float,       \
                                                               float, float, float, const ZeColor&) noexcept;
// The table below takes the address of the ZeKernelTarget overload only, so it is this expansion
// that emits the ZeBitmap one.
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_ROTATEDBLT)
#undef ZE_BLEND_INSTANTIATE_ROTATEDBLT

namespace
{
using RotatedBltFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, float, float, float, float, float,
                              const ZeColor&) noexcept;

// Slot 0 is null so that a mode indexes directly: Copy is 12 and sits in slot 12.
constexpr std::array<RotatedBltFn, kBlendModeCount + 1> kRotatedBlt = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<RotatedBltFn>(&ZeBitmapBlender<BlendMode::name>::RotatedBlt),
                                                                       ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

} // namespace

void ZeBlendKernels::RotatedBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                float sx1, float sy1, float sx2, float sy2, float angle, const ZeColor& colour) noexcept
{
    // Keeps None off the null slot, and a negative mode from becoming a huge index in the cast to
    // size_t.
    if (IsDrawingBlendMode(mode))
        kRotatedBlt[static_cast<size_t>(mode)](target, rect, source, sx1, sy1, sx2, sy2, angle, colour);
}

void ZeBlendKernels::RotatedBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1,
                                float sy1, float sx2, float sy2, float angle, const ZeColor& colour) noexcept
{
    RotatedBlt(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, angle, colour);
}
