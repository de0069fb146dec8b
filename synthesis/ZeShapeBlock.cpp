// RenderShapeBlock and ApplyShapeKernel: the phase and amount blocks in front of the shaped
// oscillator kernels.
#include "synthesis/ZeShapeBlock.h"

#include "kernels/ZeOscillatorKernels.h"
#include "synthesis/ZeSignalGenerator_Internal.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
using ShapeKernel = void (*)(const WavetableOwner*, float*, const float*, const float*, int32_t, int32_t, uint8_t);

// The warp kernels of types 1 to 29, in the order of OscillatorShape.
template <const auto&... Kernels> struct WarpTable
{
    // Counts index up from 1 while comparing. For type 3 the first two comparisons fail, the third
    // runs renderShapePwmPadded, and the comma expression yields true, which ends the fold. A type
    // outside the list runs nothing. The position in the list is the type number, so reordering
    // the kernels changes the meaning of the types.
    static void Run(int32_t type, const WavetableOwner* table, float* out, const float* phases, const float* params,
                    int32_t shift, int32_t count, uint8_t cubic)
    {
        int32_t index = 1;
        // Exactly one kernel matches the type; the fold stops at it.
        (void)((index++ == type ? (Kernels(table, out, phases, params, shift, count, cubic), true) : false) || ...);
    }
};

using Warps =
    WarpTable<renderShapePwm, renderShapePwmSmooth, renderShapePwmPadded, renderShapeSync, renderShapeSyncHalfWindowed,
              renderShapeSyncWindowed, renderShapeSyncAm, renderShapeAsync, renderShapeAsyncHalfWindowed,
              renderShapeAsyncWindowed, renderShapeBend, renderShapePhase, renderShapeMirror, renderShapeMirrorPwm,
              renderShapeMirrorSmooth, renderShapeReverse, renderShapeReverseBlend, renderShapeInvert,
              renderShapeInvertVertical, renderShapeMaximize, renderShapeZeroUnder, renderShapePower,
              renderShapeQuantize, renderShapeSelfAm, renderShapeReversedAm, renderShapeRecurse1, renderShapeRecurse2,
              renderShapeRecurseSynced1, renderShapeRecurseSynced2>;

// At 4 bytes per float this is 4 KB per block, and RenderShapeBlock holds two of them on the
// stack.
constexpr int32_t kStackBlock = 1024;

// A block of floats on the stack up to 1024 values, else from the framework's buffer pool.
class ScratchBlock
{
public:
    // A count of 0 is allowed and stays on the stack. The array is not initialised, so values have
    // to be written before they are read.
    explicit ScratchBlock(int32_t count)
    {
        if (count > kStackBlock)
        {
            m_pooled.emplace(count);
            m_data = m_pooled->Data();
        }
    }
    float* Data() noexcept { return m_data; }

private:
    float m_stack[kStackBlock];
    // Points into the object itself unless the pool is used, so a copied or moved block would
    // refer to the wrong storage.
    float* m_data = m_stack;
    // Stays empty for short blocks, which then do not touch the pool; otherwise the destructor
    // gives the buffer back.
    std::optional<ze::detail::PooledFloats> m_pooled;
};
} // namespace

bool ApplyShapeKernel(const WavetableOwner* table, int32_t warpType, float* out, const float* phases,
                      const float* params, int32_t shift, int32_t count, bool cubic)
{
    if (warpType < 0 || warpType >= kShapeWarpCount)
        return false;
    // The plain read is handled here because the warp list starts at type 1.
    if (warpType == 0)
    {
        if (cubic)
            readWavetableCubic(table, out, phases, count);
        else
            readWavetableLinear(table, out, phases, count);
        return true;
    }
    Warps::Run(warpType, table, out, phases, params, shift, count, cubic ? 1 : 0);
    return true;
}

double RenderShapeBlock(const WavetableOwner* table, int32_t warpType, float* out, double phaseStart,
                        double phaseIncrement, double paramStart, double paramIncrement, int32_t count, bool cubic)
{
    if (warpType == 0)
        return cubic ? renderWavetableCubic(table, out, phaseStart, phaseIncrement, count)
                     : renderWavetableLinear(table, out, phaseStart, phaseIncrement, count);
    const int32_t n = std::max(count, 0);
    ScratchBlock phases(n);
    // Runs before the type is checked, so the caller gets the phase for its next block even when
    // the type is out of range and nothing is written.
    const double next = generatePhase(phases.Data(), phaseStart, phaseIncrement, count);
    if (warpType < 0 || warpType >= kShapeWarpCount || count <= 0)
        return next;
    // A constant amount is one element that every sample reads (shift 30).
    const bool ramped = std::fabs(paramIncrement) >= 1e-10;
    ScratchBlock ramp(ramped ? n : 0);
    float constant = static_cast<float>(paramStart);
    const float* params = &constant;
    int32_t shift = 30;
    if (ramped)
    {
        float* p = ramp.Data();
        // The running value itself is not clamped, only each stored element. From -0.1 in steps of
        // 0.05 the elements are 0, 0, 0, 0.05, so the ramp enters the range at the right sample.
        double v = paramStart;
        for (int32_t i = 0; i < n; ++i, v += paramIncrement)
            p[i] = std::clamp(static_cast<float>(v), 0.0f, 1.0f);
        params = p;
        shift = 0;
    }
    ApplyShapeKernel(table, warpType, out, phases.Data(), params, shift, count, cubic);
    return next;
}
