// ZeBitmapBlender BitBlt for all 26 modes (1:1 copies), and their dispatch by mode.
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_BITBLT(value, name)                                                                       \
    template void ZeBitmapBlender<BlendMode::name>::BitBlt(const ZeKernelTarget&, ZeRect, const ZeKernelSource&,       \
                                                           ZePoint, const ZeColor&) noexcept;                          \
    template void ZeBitmapBlender<BlendMode::name>::BitBlt(ZeBitmap&, ZeRect, const ZeBitmap&, ZePoint,                \
                                                           const ZeColor&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_BITBLT)
#undef ZE_BLEND_INSTANTIATE_BITBLT

namespace
{
using BitBltFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, ZePoint, const ZeColor&) noexcept;

constexpr std::array<BitBltFn, kBlendModeCount + 1> kBitBlt = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<BitBltFn>(&ZeBitmapBlender<BlendMode::name>::BitBlt),
                                                               ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

} // namespace

void ZeBlendKernels::BitBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                            ZePoint sourcePosition, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kBitBlt[static_cast<size_t>(mode)](target, rect, source, sourcePosition, colour);
}

void ZeBlendKernels::BitBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZePoint sourcePosition,
                            const ZeColor& colour) noexcept
{
    BitBlt(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sourcePosition, colour);
}
