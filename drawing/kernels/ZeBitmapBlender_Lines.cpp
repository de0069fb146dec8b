// ZeBitmapBlender integer and anti-aliased lines (Line, LineTo, LineToF) for all 26 modes, and their dispatch.
#include "drawing/kernels/ZeBitmapBlender_Lines.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_LINES(value, name)                                                                        \
    template void ZeBitmapBlender<BlendMode::name>::Line(const ZeKernelTarget&, ZePoint, ZePoint,                      \
                                                         const ZeColor&) noexcept;                                     \
    template void ZeBitmapBlender<BlendMode::name>::LineTo(ZeBitmap&, const ZePoint&, const ZeColor&) noexcept;        \
    template void ZeBitmapBlender<BlendMode::name>::Line(const ZeKernelTarget&, ZePointD&, ZePointD&,                  \
                                                         const ZeColor&) noexcept;                                     \
    template void ZeBitmapBlender<BlendMode::name>::LineToF(ZeBitmap&, const ZePointD&, const ZeColor&) noexcept;
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_LINES)
#undef ZE_BLEND_INSTANTIATE_LINES

namespace
{
using LineFn = void (*)(const ZeKernelTarget&, ZePoint, ZePoint, const ZeColor&) noexcept;
using LineToFn = void (*)(ZeBitmap&, const ZePoint&, const ZeColor&) noexcept;
using LineDFn = void (*)(const ZeKernelTarget&, ZePointD&, ZePointD&, const ZeColor&) noexcept;
using LineToFFn = void (*)(ZeBitmap&, const ZePointD&, const ZeColor&) noexcept;

constexpr std::array<LineFn, kBlendModeCount + 1> kLine = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<LineFn>(&ZeBitmapBlender<BlendMode::name>::Line),
                                                           ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<LineToFn, kBlendModeCount + 1> kLineTo = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::LineTo,
                                                               ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<LineDFn, kBlendModeCount + 1> kLineD = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<LineDFn>(&ZeBitmapBlender<BlendMode::name>::Line),
                                                             ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<LineToFFn, kBlendModeCount + 1> kLineToF = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::LineToF,
                                                                 ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::Line(int32_t mode, const ZeKernelTarget& target, ZePoint p1, ZePoint p2,
                          const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kLine[static_cast<size_t>(mode)](target, p1, p2, colour);
}

void ZeBlendKernels::LineTo(int32_t mode, ZeBitmap& target, const ZePoint& point, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kLineTo[static_cast<size_t>(mode)](target, point, colour);
}

void ZeBlendKernels::Line(int32_t mode, const ZeKernelTarget& target, ZePointD& p1, ZePointD& p2,
                          const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kLineD[static_cast<size_t>(mode)](target, p1, p2, colour);
}

void ZeBlendKernels::LineToF(int32_t mode, ZeBitmap& target, const ZePointD& point, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kLineToF[static_cast<size_t>(mode)](target, point, colour);
}
