// Shared internals of the hosting plug-ins: store keys, and long blocks processed in
// pieces that fit a host's scratch.
#pragma once

#include "core/containers/ZeArray.h"
#include "plugin/core/ZeStoreKey.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ze::detail
{
/// Makes the scratch hold at least count samples (zero-filled); the block is kept afterwards, so
/// the audio thread finds it ready.
inline void EnsureScratch(ZeAlignedArray<float>& scratch, int32_t count)
{
    if (scratch.Count() >= count)
        return;
    scratch.Reserve(count);
    scratch.AddCopies(count - scratch.Count(), 0.0f);
}

/// Runs process(inputs, outputs, length) over pieces of at most piece samples: inputSlots input
/// pointers (none when inputs is null) and outputSlots output pointers, each advanced by the
/// piece's offset. At most 256 slots each.
template <class Process>
void ProcessInPieces(float** inputs, int32_t inputSlots, float** outputs, int32_t outputSlots, int32_t n, int32_t piece,
                     Process process)
{
    float* in[256] = {};
    float* out[256] = {};
    inputSlots = std::min(inputSlots, 256);
    outputSlots = std::min(outputSlots, 256);
    for (int32_t offset = 0; offset < n; offset += piece)
    {
        for (int32_t i = 0; i < inputSlots; ++i)
            in[i] = inputs != nullptr && inputs[i] != nullptr ? inputs[i] + offset : nullptr;
        for (int32_t i = 0; i < outputSlots; ++i)
            out[i] = outputs[i] != nullptr ? outputs[i] + offset : nullptr;
        process(inputs != nullptr ? in : nullptr, out, std::min(piece, n - offset));
    }
}
} // namespace ze::detail
