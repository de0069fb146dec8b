// ZeBitmapBlender triangle and polygon fills (FillTriangle, FillPolygon, FillPolygonEdges) for all 26 modes, and
// their dispatch.
#include "drawing/kernels/ZeBitmapBlender_Polygons.inl"

#include <array>

#define ZE_BLEND_INSTANTIATE_POLYGONS(value, name)                                                                     \
    template void ZeBitmapBlender<BlendMode::name>::FillPolygonEdges(                                                  \
        const ZeKernelTarget&, ZeAlignedArray<ZePolygonEdge, 0>&, const ZeColor&);                                     \
    template void ZeBitmapBlender<BlendMode::name>::FillTriangle(const ZeKernelTarget&, const ZePoint*,                \
                                                                 const ZeColor&);                                      \
    template void ZeBitmapBlender<BlendMode::name>::FillPolygon(const ZeKernelTarget&, const ZeArray<ZePoint>&,        \
                                                                const ZePoint&, const ZeColor&);                       \
    template void ZeBitmapBlender<BlendMode::name>::FillPolygon(const ZeKernelTarget&, const ZeArray<ZePointD>&,       \
                                                                const ZePoint&, const ZeColor&);
ZE_BLEND_MODES(ZE_BLEND_INSTANTIATE_POLYGONS)
#undef ZE_BLEND_INSTANTIATE_POLYGONS

namespace
{
using TriangleFn = void (*)(const ZeKernelTarget&, const ZePoint*, const ZeColor&);
using PolygonFn = void (*)(const ZeKernelTarget&, const ZeArray<ZePoint>&, const ZePoint&, const ZeColor&);
using PolygonDFn = void (*)(const ZeKernelTarget&, const ZeArray<ZePointD>&, const ZePoint&, const ZeColor&);

constexpr std::array<TriangleFn, kBlendModeCount + 1> kFillTriangle = {nullptr,
#define ZE_BLEND_ENTRY(value, name) &ZeBitmapBlender<BlendMode::name>::FillTriangle,
                                                                       ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<PolygonFn, kBlendModeCount + 1> kFillPolygon = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<PolygonFn>(&ZeBitmapBlender<BlendMode::name>::FillPolygon),
                                                                     ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};

constexpr std::array<PolygonDFn, kBlendModeCount + 1> kFillPolygonD = {nullptr,
#define ZE_BLEND_ENTRY(value, name) static_cast<PolygonDFn>(&ZeBitmapBlender<BlendMode::name>::FillPolygon),
                                                                       ZE_BLEND_MODES(ZE_BLEND_ENTRY)
#undef ZE_BLEND_ENTRY
};
} // namespace

void ZeBlendKernels::FillTriangle(int32_t mode, const ZeKernelTarget& target, const ZePoint* points,
                                  const ZeColor& colour)
{
    if (IsDrawingBlendMode(mode))
        kFillTriangle[static_cast<size_t>(mode)](target, points, colour);
}

void ZeBlendKernels::FillPolygon(int32_t mode, const ZeKernelTarget& target, const ZeArray<ZePoint>& points,
                                 const ZePoint& offset, const ZeColor& colour)
{
    if (IsDrawingBlendMode(mode))
        kFillPolygon[static_cast<size_t>(mode)](target, points, offset, colour);
}

void ZeBlendKernels::FillPolygon(int32_t mode, const ZeKernelTarget& target, const ZeArray<ZePointD>& points,
                                 const ZePoint& offset, const ZeColor& colour)
{
    if (IsDrawingBlendMode(mode))
        kFillPolygonD[static_cast<size_t>(mode)](target, points, offset, colour);
}
