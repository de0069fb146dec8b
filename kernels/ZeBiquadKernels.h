// Biquad sections, saturating sections, fourth-order pairs and whole cascades over sample blocks.
#pragma once

#include "kernels/ZeBiquadRecords.h"
#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every output of a section is limited: per sample a sum not below +L (NaN included) becomes +L, then
// one below -L becomes -L; the four-lane block path takes -L as a maximum, then +L as a minimum, so a
// NaN passes through. L is 100000, 10 in the Tight kernels. count <= 0 reads and writes nothing.

/// One section over any count; src may equal dst. Blocks of 8 or more run four samples per step from
/// the section's lane table (rebuilt when missing or stale), in chunks of up to 256 samples.
ZE_KERNEL(void, filterBiquadFloat,
          (ZeBiquad * section, ZeBiquadSectionState* state, const float* src, float* dst, int32_t count));
ZE_KERNEL(void, filterBiquadDouble,
          (ZeBiquad * section, ZeBiquadSectionState* state, const double* src, double* dst, int32_t count));
ZE_KERNEL(void, filterBiquadTightFloat,
          (ZeBiquad * section, ZeBiquadSectionState* state, const float* src, float* dst, int32_t count));
ZE_KERNEL(void, filterBiquadTightDouble,
          (ZeBiquad * section, ZeBiquadSectionState* state, const double* src, double* dst, int32_t count));
/// The four-lane block path alone: count a positive multiple of 4; src and dst distinct; src[-2] and
/// src[-1] are written with the history inputs.
ZE_KERNEL(void, filterBiquadBlockDouble,
          (ZeBiquad * section, ZeBiquadSectionState* state, double* src, double* dst, int32_t count));
ZE_KERNEL(void, filterBiquadBlockTightDouble,
          (ZeBiquad * section, ZeBiquadSectionState* state, double* src, double* dst, int32_t count));
/// Builds the section's lane table from a1 and a2 and clears stale.
ZE_KERNEL(void, prepareBiquadLanes, (ZeBiquad * section));

/// A section whose feedback passes through the soft saturation curve, mixed in by drive (0 to 1);
/// the written output is the plain limited sum. The Tight kernels compute the same.
ZE_KERNEL(void, filterBiquadSaturatedFloat, (ZeBiquad * section, ZeBiquadSectionState* state, const float* src,
                                             float* dst, int32_t count, double drive));
ZE_KERNEL(void, filterBiquadSaturatedDouble, (ZeBiquad * section, ZeBiquadSectionState* state, const double* src,
                                              double* dst, int32_t count, double drive));
ZE_KERNEL(void, filterBiquadSaturatedTightFloat, (ZeBiquad * section, ZeBiquadSectionState* state, const float* src,
                                                  float* dst, int32_t count, double drive));
ZE_KERNEL(void, filterBiquadSaturatedTightDouble, (ZeBiquad * section, ZeBiquadSectionState* state,
                                                   const double* src, double* dst, int32_t count, double drive));

/// Writes the fourth-order coefficients of first followed by second into pair and marks it stale.
ZE_KERNEL(void, combineBiquadPair, (ZeBiquadPair * pair, const ZeBiquad* first, const ZeBiquad* second));
/// Builds the pair's twelve-row lane table and clears stale.
ZE_KERNEL(void, prepareBiquadPairLanes, (ZeBiquadPair * pair));
/// Filters buffer in place, four samples per step; count a positive multiple of 4; outputs limited to
/// ±100000. Rebuilds a stale table under the pair's lock first (also when count <= 0).
ZE_KERNEL(void, filterBiquadPairBlockDouble,
          (ZeBiquadPair * pair, ZeBiquadPairState* state, double* buffer, int32_t count));
/// One pair over any count (src may equal dst): multiples of four through the block kernel when
/// count >= 8, the rest per sample without a limit.
ZE_KERNEL(void, filterBiquadPairFloat,
          (ZeBiquadPair * pair, ZeBiquadPairState* state, const float* src, float* dst, int32_t count));
ZE_KERNEL(void, filterBiquadPairDouble,
          (ZeBiquadPair * pair, ZeBiquadPairState* state, const double* src, double* dst, int32_t count));

/// A cascade of stageCount sections run in series (src may equal dst); with pair non-zero and the
/// pair byte of sections[0] set, stages 0-1, 2-3, ... run as fourth-order pairs. stageCount <= 0
/// copies src to dst. The Indirect kernels take arrays of pointers to sections and states.
ZE_KERNEL(void, filterBiquadCascadeFloat, (ZeBiquad * sections, ZeBiquadSectionState* states, int32_t stageCount,
                                           const float* src, float* dst, int32_t count, uint8_t pair));
ZE_KERNEL(void, filterBiquadCascadeIndirectFloat, (ZeBiquad * *sections, ZeBiquadSectionState** states,
                                                   int32_t stageCount, const float* src, float* dst, int32_t count,
                                                   uint8_t pair));
ZE_KERNEL(void, filterBiquadCascadeDouble, (ZeBiquad * sections, ZeBiquadSectionState* states, int32_t stageCount,
                                            const double* src, double* dst, int32_t count, uint8_t pair));
ZE_KERNEL(void, filterBiquadCascadeIndirectDouble, (ZeBiquad * *sections, ZeBiquadSectionState** states,
                                                    int32_t stageCount, const double* src, double* dst,
                                                    int32_t count, uint8_t pair));
/// The per-sample cascade: every sample passes all stages before the next is read; paired is the
/// effective pairing decision.
ZE_KERNEL(void, filterBiquadCascadeTailFloat, (ZeBiquad * sections, ZeBiquadSectionState* states,
                                               int32_t stageCount, const float* src, float* dst, int32_t count,
                                               uint8_t paired));
ZE_KERNEL(void, filterBiquadCascadeTailIndirectFloat, (ZeBiquad * *sections, ZeBiquadSectionState** states,
                                                       int32_t stageCount, const float* src, float* dst,
                                                       int32_t count, uint8_t paired));
ZE_KERNEL(void, filterBiquadCascadeTailDouble, (ZeBiquad * sections, ZeBiquadSectionState* states,
                                                int32_t stageCount, const double* src, double* dst, int32_t count,
                                                uint8_t paired));
ZE_KERNEL(void, filterBiquadCascadeTailIndirectDouble, (ZeBiquad * *sections, ZeBiquadSectionState** states,
                                                        int32_t stageCount, const double* src, double* dst,
                                                        int32_t count, uint8_t paired));
