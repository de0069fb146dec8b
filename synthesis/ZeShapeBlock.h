// Blocks of a wavetable read through one of the 29 phase warps of the shaped oscillator kernels.
#pragma once

#include <cstdint>

struct WavetableOwner;

/// The number of warp types: 0 reads the table plainly, 1 to 29 bend the phase first.
inline constexpr int32_t kShapeWarpCount = 30;

/// Writes count samples of the table read at phases, bent by warp type 1 to 29 (the shaped oscillator
/// kernels in the order of OscillatorShape) with the amount params[i >> shift], or read plainly for
/// type 0 (params unused). cubic selects Catmull-Rom reads over linear ones. Answers false, writing
/// nothing, for a type outside 0 to 29. out, phases and params are distinct. Any thread.
bool ApplyShapeKernel(const WavetableOwner* table, int32_t warpType, float* out, const float* phases,
                      const float* params, int32_t shift, int32_t count, bool cubic);

/// Renders count samples from phaseStart advancing by phaseIncrement per sample and answers the phase
/// of the sample after the block, so that the next block continues it. The amount runs from
/// paramStart by paramIncrement per sample, each value clamped to 0 ... 1; a step below 1e-10 in size
/// passes paramStart once, unclamped (callers keep it within 0 ... 1). Type 0 builds its phases and
/// reads the table in one pass and ignores the amount; a type outside 0 to 29 writes nothing. Blocks
/// of up to 1024 samples use the stack, longer ones the framework's buffer pool. Any thread.
double RenderShapeBlock(const WavetableOwner* table, int32_t warpType, float* out, double phaseStart,
                        double phaseIncrement, double paramStart, double paramIncrement, int32_t count, bool cubic);
