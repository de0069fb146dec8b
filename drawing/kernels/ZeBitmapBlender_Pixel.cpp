// ZeBitmapBlender one-pixel forms (PutPixel, BlendPixel) for all 26 modes, and their dispatch by mode.
#include "drawing/kernels/ZeBitmapBlender.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_PIXEL(value, name)                                                                        \
    template void ZeBitmapBlender<BlendMode::name>::PutPixel(const ZeColor&, const ZeKernelTarget&, int32_t, int32_t,  \
                                                             int32_t) noexcept;                                        \
    template void ZeBitmapBlender<BlendMode::name>::BlendPixel(const ZeColor&, const ZeKernelTarget&, int32_t,         \
                                                               int32_t, uint32_t&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_PIXEL)
#undef ZE_BLEND_INSTANTIATE_PIXEL

namespace
{
using PutPixelFn = void (*)(const ZeColor&, const ZeKernelTarget&, int32_t, int32_t, int32_t) noexcept;
using BlendPixelFn = void (*)(const ZeColor&, const ZeKernelTarget&, int32_t, int32_t, uint32_t&) noexcept;

constexpr std::array<PutPixelFn, kBlendModeCount + 1> kPutPixel = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::PutPixel,
                                                                   ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<BlendPixelFn, kBlendModeCount + 1> kBlendPixel = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::BlendPixel,
                                                                       ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::PutPixel(int32_t mode, const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                              int32_t coverage) noexcept
{
    if (IsDrawingBlendMode(mode))
        kPutPixel[static_cast<size_t>(mode)](colour, target, x, y, coverage);
}

void ZeBlendKernels::BlendPixel(int32_t mode, const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                                uint32_t& sourcePixel) noexcept
{
    if (IsDrawingBlendMode(mode))
        kBlendPixel[static_cast<size_t>(mode)](colour, target, x, y, sourcePixel);
}
