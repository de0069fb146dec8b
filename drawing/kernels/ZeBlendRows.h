// ZeBlendRows: vector copies of the row loops of the per-channel blend modes (fills, blits, masks).
#pragma once

#include "drawing/kernels/ZeBlendModes.h"
#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Each kernel applies one mode's operation (drawing/kernels/ZeBlendOp.h) to count pixels of one row,
// byte for byte as the per-pixel operation does, and returns true; it returns false, touching nothing,
// when its tier has no copy of the mode: then the caller runs its own scalar loop. The Base tier has
// no copies (the scalar loops are its copy); the AVX2 and AVX512 tiers have one for every mode that
// kBlendRowMode lists. count <= 0 writes nothing.

/// out[i] = Apply(out[i], src, alpha): a rectangle fill or span at one effective alpha.
ZE_KERNEL(bool, blendFillRow, (uint32_t * out, int32_t count, uint32_t src, uint32_t alpha, int32_t mode));

/// out[i] = Apply(out[i], in[i], ((in[i] alpha + 1) x callAlpha) >> 8): one row of a blit. out and in
/// do not overlap.
ZE_KERNEL(bool, blendBlitRow, (uint32_t * out, const uint32_t* in, int32_t count, uint32_t callAlpha, int32_t mode));

/// out[i] = Apply(out[i], src, ((colourAlpha + 1) x coverage[i]) >> 8): one row of a mask.
ZE_KERNEL(bool, blendMaskRow,
          (uint32_t * out, const uint8_t* coverage, int32_t count, uint32_t src, uint32_t colourAlpha, int32_t mode));

/// The row kernels over `rows` rows of a rectangle, one call for all of them (small rectangles, such as
/// the fills, blits and glyph masks of controls, would otherwise pay a call per row). Strides are in
/// pixels (in bytes for the coverage); the rows of out must not overlap those of in. Each row is as the
/// row kernel writes it; false, touching nothing, where the row kernel would return false.
ZE_KERNEL(bool, blendFillRect,
          (uint32_t * out, intptr_t stride, int32_t rows, int32_t count, uint32_t src, uint32_t alpha, int32_t mode));
ZE_KERNEL(bool, blendBlitRect,
          (uint32_t * out, intptr_t stride, const uint32_t* in, intptr_t inStride, int32_t rows, int32_t count,
           uint32_t callAlpha, int32_t mode));
/// One piece of a blit row: count pixels of in blended into out.
struct ZeBlitRun
{
    uint32_t* out;
    const uint32_t* in;
    int32_t count;
};

/// blendBlitRow for each of `count` pieces, one call for all of them (a sector's rows come as one or two
/// short pieces each). No piece's out overlaps any piece's in; pieces are blended in their order.
ZE_KERNEL(bool, blendBlitRuns, (const ZeBlitRun* runs, int32_t count, uint32_t callAlpha, int32_t mode));
ZE_KERNEL(bool, blendMaskRect,
          (uint32_t * out, intptr_t stride, const uint8_t* coverage, intptr_t coverageStride, int32_t rows,
           int32_t count, uint32_t src, uint32_t colourAlpha, int32_t mode));

/// The modes that have vector row copies; callers skip the kernels for the others. The five hue,
/// saturation and value modes (Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV) keep the
/// scalar loops.
template <BlendMode Mode>
inline constexpr bool kBlendRowMode =
    Mode != BlendMode::Color&& Mode != BlendMode::ColorWithSaturation&& Mode != BlendMode::ColorMulSaturation&& Mode !=
    BlendMode::CopyS&& Mode != BlendMode::CopyV&& Mode != BlendMode::None;
