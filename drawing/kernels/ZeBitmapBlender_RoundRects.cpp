// ZeBitmapBlender round rectangles (FillRoundRectangle, RoundRectangle) for all 26 modes, and their dispatch.
#include "drawing/kernels/ZeBitmapBlender_RoundRects.inl"

#include <array>

// Emits the filled and outlined round rectangle kernels for each blend mode and dispatches to them
// by mode number. Each entry point checks the mode, then calls through its own constexpr table,
// passing the rectangle, radius and colour on unchanged.
#define ZE_BLEND_INSTANTIATE_ROUND_RECTS(value, name)                                                                  \
    template void ZeBitmapBlender<BlendMode::name>::FillRoundRectangle(const ZeKernelTarget&, const ZeRect&, int32_t,  \
                                                                       const ZeColor&) noexcept;                       \
    template void ZeBitmapBlender<BlendMode::name>::RoundRectangle(const ZeKernelTarget&, const ZeRect&, int32_t,      \
                                                                   const ZeColor&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_ROUND_RECTS)
#undef ZE_BLEND_INSTANTIATE_ROUND_RECTS

namespace
{
using RoundRectFn = void (*)(const ZeKernelTarget&, const ZeRect&, int32_t, const ZeColor&) noexcept;

// Both tables share the type RoundRectFn, so the compiler does not notice if a fill kernel is put
// in the outline table or the reverse.
constexpr std::array<RoundRectFn, kBlendModeCount + 1> kFillRoundRectangle = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::FillRoundRectangle,
                                                                              ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

// ZE_BLEND_ENTRY is reused with a different body, which is why it must be undefined after each
// table.
constexpr std::array<RoundRectFn, kBlendModeCount + 1> kRoundRectangle = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::RoundRectangle,
                                                                          ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::FillRoundRectangle(int32_t mode, const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                                        const ZeColor& colour) noexcept
{
    // Mode 26 passes and reads the last of the 27 slots; 27 is refused before it can read past the
    // end.
    if (IsDrawingBlendMode(mode))
        kFillRoundRectangle[static_cast<size_t>(mode)](target, rect, radius, colour);
}

void ZeBlendKernels::RoundRectangle(int32_t mode, const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                                    const ZeColor& colour) noexcept
{
    // Only the mode is checked here; the radius reaches the kernel as given, whether zero,
    // negative or larger than the rectangle.
    if (IsDrawingBlendMode(mode))
        kRoundRectangle[static_cast<size_t>(mode)](target, rect, radius, colour);
}
