// ZeBitmapBlender circle outlines and filled discs (Circle, FillCircle) for all 26 modes, and their dispatch.
#include "drawing/kernels/ZeBitmapBlender_Circles.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_CIRCLES(value, name)                                                                      \
    template void ZeBitmapBlender<BlendMode::name>::Circle(const ZeKernelTarget&, const ZePoint&, int32_t,             \
                                                           const ZeColor&) noexcept;                                   \
    template void ZeBitmapBlender<BlendMode::name>::FillCircle(const ZeKernelTarget&, const ZePoint&, int32_t,         \
                                                               const ZeColor&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_CIRCLES)
#undef ZE_BLEND_INSTANTIATE_CIRCLES

namespace
{
using CircleFn = void (*)(const ZeKernelTarget&, const ZePoint&, int32_t, const ZeColor&) noexcept;

constexpr std::array<CircleFn, kBlendModeCount + 1> kCircle = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::Circle,
                                                               ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<CircleFn, kBlendModeCount + 1> kFillCircle = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::FillCircle,
                                                                   ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::Circle(int32_t mode, const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                            const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kCircle[static_cast<size_t>(mode)](target, centre, radius, colour);
}

void ZeBlendKernels::FillCircle(int32_t mode, const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                                const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kFillCircle[static_cast<size_t>(mode)](target, centre, radius, colour);
}
