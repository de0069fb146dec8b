// ZeMaskKernels: the filled disc and the filled round rectangle written as coverage bytes into a one-byte plane.
#include "drawing/kernels/ZeKernelMaskTarget.h"

#include "core/ZeRect.h"
#include "drawing/kernels/ZeShapePlotter_Internal.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"

void ZeMaskKernels::FillCircle(const ZeKernelMaskTarget& mask, const ZePoint& centre, int32_t radius,
                               uint8_t alpha) noexcept
{
    ze::detail::MaskPlotter plot{mask, alpha};
    ze::detail::WalkDisc(plot, mask.clip, centre.x, centre.y, radius);
}

void ZeMaskKernels::FillRoundRectangle(const ZeKernelMaskTarget& mask, const ZeRect& rect, int32_t radius,
                                       int32_t alpha) noexcept
{
    ze::detail::MaskPlotter plot{mask, static_cast<uint32_t>(alpha) & 255};
    ze::detail::WalkFilledRoundRect(plot, mask.clip, ze::detail::MakeRoundRectFrame(rect, radius));
}
