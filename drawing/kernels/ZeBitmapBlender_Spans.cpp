// ZeBitmapBlender spans and rectangle fills (HLine, VLine, FillRectangle) for all 26 modes, and their dispatch.
#include "drawing/kernels/ZeBitmapBlender.inl"

#include <array>

// Emits the horizontal line, vertical line and rectangle fill kernels for each blend mode and
// dispatches to them by mode number. Each entry point tests the mode and makes one indirect call
// through its table, so a kernel runs with its blend operation fixed at compile time. An invalid
// mode returns without touching the target or reporting anything.
#define ZE_BLEND_INSTANTIATE_SPANS(value, name)                                                                        \
    template void ZeBitmapBlender<BlendMode::name>::HLine(const ZeKernelTarget&, int32_t, int32_t, int32_t,            \
                                                          const ZeColor&) noexcept;                                    \
    template void ZeBitmapBlender<BlendMode::name>::VLine(const ZeKernelTarget&, int32_t, int32_t, int32_t,            \
                                                          const ZeColor&) noexcept;                                    \
    template void ZeBitmapBlender<BlendMode::name>::FillRectangle(const ZeKernelTarget&, ZeRect&,                      \
                                                                  const ZeColor&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_SPANS)
#undef ZE_BLEND_INSTANTIATE_SPANS

namespace
{
using LineFn = void (*)(const ZeKernelTarget&, int32_t, int32_t, int32_t, const ZeColor&) noexcept;
using FillFn = void (*)(const ZeKernelTarget&, ZeRect&, const ZeColor&) noexcept;

// HLine and VLine share LineFn although their three integers mean different things: x1, y, x2
// here, but x, y1, y2 for VLine. The compiler therefore cannot catch an entry placed in the wrong
// table.
constexpr std::array<LineFn, kBlendModeCount + 1> kHLine = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::HLine,
                                                            ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<LineFn, kBlendModeCount + 1> kVLine = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::VLine,
                                                            ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

// FillFn takes the rectangle by non-const reference, unlike the round rectangle kernels, so a
// kernel is able to change it.
constexpr std::array<FillFn, kBlendModeCount + 1> kFillRectangle = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::FillRectangle,
                                                                    ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::HLine(int32_t mode, const ZeKernelTarget& target, int32_t x1, int32_t y, int32_t x2,
                           const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kHLine[static_cast<size_t>(mode)](target, x1, y, x2, colour);
}

// The fixed coordinate comes first here, whereas in HLine it stands between the two ends; swapped
// arguments still compile.
void ZeBlendKernels::VLine(int32_t mode, const ZeKernelTarget& target, int32_t x, int32_t y1, int32_t y2,
                           const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kVLine[static_cast<size_t>(mode)](target, x, y1, y2, colour);
}

// The caller's own rectangle is handed to the kernel, so its value should not be relied on after a
// drawing call. With a mode that does not draw, it stays as it was.
void ZeBlendKernels::FillRectangle(int32_t mode, const ZeKernelTarget& target, ZeRect& rect,
                                   const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kFillRectangle[static_cast<size_t>(mode)](target, rect, colour);
}
