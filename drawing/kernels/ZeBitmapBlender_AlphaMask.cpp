// ZeBitmapBlender AlphaMask for all 26 modes (colour through a coverage mask), and their dispatch by mode.
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_ALPHAMASK(value, name)                                                                    \
    template void ZeBitmapBlender<BlendMode::name>::AlphaMask(const ZeKernelTarget&, ZeRect, const ZeKernelMask&,      \
                                                              ZePoint, const ZeColor&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_ALPHAMASK)
#undef ZE_BLEND_INSTANTIATE_ALPHAMASK

namespace
{
using AlphaMaskFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelMask&, ZePoint, const ZeColor&) noexcept;

constexpr std::array<AlphaMaskFn, kBlendModeCount + 1> kAlphaMask = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<AlphaMaskFn>(&ZeBitmapBlender<BlendMode::name>::AlphaMask),
                                                                     ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

} // namespace

void ZeBlendKernels::AlphaMask(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelMask& mask,
                               ZePoint maskPosition, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kAlphaMask[static_cast<size_t>(mode)](target, rect, mask, maskPosition, colour);
}

void ZeBlendKernels::AlphaMask(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeAlphaMask& mask,
                               ZePoint maskPosition, const ZeColor& colour) noexcept
{
    AlphaMask(mode, ZeKernelTarget::Of(target), rect, ZeKernelMask::Of(mask), maskPosition, colour);
}
