// ZeBitmapBlender PatBlt for all 26 modes (tiled fills), and their dispatch by mode.
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_PATBLT(value, name)                                                                       \
    template void ZeBitmapBlender<BlendMode::name>::PatBlt(const ZeKernelTarget&, ZeRect, const ZeKernelSource&,       \
                                                           ZeRect, const ZeColor&, int32_t, int32_t) noexcept;         \
    template void ZeBitmapBlender<BlendMode::name>::PatBlt(ZeBitmap&, ZeRect, const ZeBitmap&, ZeRect, const ZeColor&, \
                                                           int32_t, int32_t) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_PATBLT)
#undef ZE_BLEND_INSTANTIATE_PATBLT

namespace
{
using PatBltFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, ZeRect, const ZeColor&, int32_t,
                          int32_t) noexcept;

constexpr std::array<PatBltFn, kBlendModeCount + 1> kPatBlt = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<PatBltFn>(&ZeBitmapBlender<BlendMode::name>::PatBlt),
                                                               ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

} // namespace

void ZeBlendKernels::PatBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                            ZeRect sourceRect, const ZeColor& colour, int32_t originX, int32_t originY) noexcept
{
    if (IsDrawingBlendMode(mode))
        kPatBlt[static_cast<size_t>(mode)](target, rect, source, sourceRect, colour, originX, originY);
}

void ZeBlendKernels::PatBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZeRect sourceRect,
                            const ZeColor& colour, int32_t originX, int32_t originY) noexcept
{
    PatBlt(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sourceRect, colour, originX, originY);
}
