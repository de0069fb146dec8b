// Row kernels of the bitmap layer: a row of bilinear samples and the Overlay rule over a row, each with
// vector copies chosen by processor level.
#pragma once

#include "dsp/kernels/ZeKernelDispatch.h"

#include <cstdint>

/// Bilinear samples of a source of at least 2 x 2 pixels (rows `stride` pixels apart) along one row:
/// out[i] is ZeBitmap::SampleBilinear at (x0 + float(index0 + i) x dx, y), byte for byte (positions
/// clamped into the image, 8-bit weights rounded to even). count <= 0 writes nothing.
ZE_KERNEL(void, bilinearRow,
          (uint32_t * out, int32_t count, const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height,
           float x0, float dx, int32_t index0, float y));

/// The Overlay rule (ZeOverlayOp::Blend) over a row: out[i] gets in[i] with
/// a = ((in[i] alpha + 1) x opacity) >> 8. count <= 0 writes nothing; out and in must not overlap
/// unless they are the same.
ZE_KERNEL(void, overlayRow, (uint32_t * out, const uint32_t* in, int32_t count, uint32_t opacity));
