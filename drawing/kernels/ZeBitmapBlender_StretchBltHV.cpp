// ZeBitmapBlender StretchBltH and StretchBltV for all 26 modes (one-axis stretches tiled along the other axis).
#include "drawing/kernels/ZeBitmapBlender_Blits.inl"

#include <array>

// Emits the horizontal and vertical one-axis stretch kernels for each blend mode and dispatches to
// them by mode number. In both, the source coordinates on the stretched axis are float and those
// on the tiled axis are int32_t, so the two kernels have mirrored signatures and separate tables.
// The ZeBitmap entry points wrap their bitmaps in kernel views and forward to the view entry
// points, which check the mode.
#define ZE_BLEND_INSTANTIATE_STRETCHBLTHV(value, name)                                                                 \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltH(const ZeKernelTarget&, ZeRect, const ZeKernelSource&,  \
                                                                float, int32_t, float, int32_t,                        \
                                                                const ZeColor&) noexcept;                              \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltH(ZeBitmap&, ZeRect, const ZeBitmap&, float, int32_t,    \
                                                                float, int32_t, const ZeColor&) noexcept;              \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltV(const ZeKernelTarget&, ZeRect, const ZeKernelSource&,  \
                                                                int32_t, float, int32_t, float,                        \
                                                                const ZeColor&) noexcept;                              \
    template void ZeBitmapBlender<BlendMode::name>::StretchBltV(ZeBitmap&, ZeRect, const ZeBitmap&, int32_t, float,    \
                                                                int32_t, float, const ZeColor&) noexcept;
// One expansion covers four functions per mode, 104 in total for the 26 modes.
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_STRETCHBLTHV)
#undef ZE_BLEND_INSTANTIATE_STRETCHBLTHV

namespace
{
using StretchBltHFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, float, int32_t, float, int32_t,
                               const ZeColor&) noexcept;

// The mirrored float and int32_t parameters give this table a different pointer type from
// kStretchBltV, so a kernel entered in the wrong one fails to compile.
constexpr std::array<StretchBltHFn, kBlendModeCount + 1> kStretchBltH = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<StretchBltHFn>(&ZeBitmapBlender<BlendMode::name>::StretchBltH),
                                                                         ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

using StretchBltVFn = void (*)(const ZeKernelTarget&, ZeRect, const ZeKernelSource&, int32_t, float, int32_t, float,
                               const ZeColor&) noexcept;

constexpr std::array<StretchBltVFn, kBlendModeCount + 1> kStretchBltV = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<StretchBltVFn>(&ZeBitmapBlender<BlendMode::name>::StretchBltV),
                                                                         ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

} // namespace

// sx1 and sx2 may be fractional, while sy1 and sy2 are whole source rows. The order stays x1, y1,
// x2, y2, so the types alternate.
void ZeBlendKernels::StretchBltH(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                 float sx1, int32_t sy1, float sx2, int32_t sy2, const ZeColor& colour) noexcept
{
    // For mode 0 or 27 the function returns here and the target is left alone.
    if (IsDrawingBlendMode(mode))
        kStretchBltH[static_cast<size_t>(mode)](target, rect, source, sx1, sy1, sx2, sy2, colour);
}

void ZeBlendKernels::StretchBltH(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1,
                                 int32_t sy1, float sx2, int32_t sy2, const ZeColor& colour) noexcept
{
    StretchBltH(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, colour);
}

// The types are the reverse of StretchBltH: whole columns and fractional rows. Arguments meant for
// the other function still compile through implicit conversion, and the fraction is lost: an sx1
// of 1.5 arrives as 1.
void ZeBlendKernels::StretchBltV(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                 int32_t sx1, float sy1, int32_t sx2, float sy2, const ZeColor& colour) noexcept
{
    if (IsDrawingBlendMode(mode))
        kStretchBltV[static_cast<size_t>(mode)](target, rect, source, sx1, sy1, sx2, sy2, colour);
}

void ZeBlendKernels::StretchBltV(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, int32_t sx1,
                                 float sy1, int32_t sx2, float sy2, const ZeColor& colour) noexcept
{
    // Coordinates are forwarded with their types unchanged, so no rounding happens between the
    // bitmap form and the kernel.
    StretchBltV(mode, ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, colour);
}
