// ZeLaneBufferGrid: the lane buffers of a modular network: for every lane and channel slot two
// 32-byte-aligned sample arrays (A and B) that the network's steps write in turn.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// groups x stride slots; slot g x stride + c holds the two arrays of channel c of lane g. Slots of
/// channels at or above the channel count own no memory. Prepared on the GUI thread (set-up); the
/// audio thread only reads the arrays.
class ZeLaneBufferGrid
{
public:
    struct Slot
    {
        ZeAlignedArray<float> a;
        ZeAlignedArray<float> b;
    };

    /// Sizes the grid: every used slot's arrays hold length samples (new samples 0), unused slots
    /// are emptied.
    void Prepare(int32_t groups, int32_t channels, int32_t stride, int32_t length);
    int32_t GetSlotCount() const noexcept { return m_slots.Count(); }
    bool IsEmpty() const noexcept { return m_slots.IsEmpty(); }
    /// The array of a slot for a parity (0: A, 1: B); null for a slot without memory.
    float* GetArray(int32_t slot, int32_t parity) noexcept
    {
        if (slot < 0 || slot >= m_slots.Count())
            return nullptr;
        ZeAlignedArray<float>& array = parity == 0 ? m_slots[slot].a : m_slots[slot].b;
        return array.IsEmpty() ? nullptr : array.Items();
    }
    int32_t GetLength() const noexcept { return m_length; }

private:
    ZeSmallArray<Slot, 12> m_slots;
    int32_t m_length = 0;
};
