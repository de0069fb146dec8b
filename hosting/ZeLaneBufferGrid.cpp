// The lane buffer grid of the modular network.
#include "hosting/ZeLaneBufferGrid.h"

#include <algorithm>

namespace
{
/// Enlarges an array that holds fewer samples (new ones 0); a longer one keeps its block, so that
/// pointers into it stay valid.
void Resize(ZeAlignedArray<float>& array, int32_t length)
{
    if (array.Count() < length)
    {
        array.Reserve(length);
        array.AddCopies(length - array.Count(), 0.0f);
    }
}
} // namespace

void ZeLaneBufferGrid::Prepare(int32_t groups, int32_t channels, int32_t stride, int32_t length)
{
    const int32_t total = groups * std::max(channels, stride);
    if (m_slots.Count() < total)
    {
        m_slots.Reserve(total);
        while (m_slots.Count() < total)
            m_slots.AddEmpty();
    }
    else if (m_slots.Count() > total)
    {
        m_slots.Truncate(total, false);
    }
    m_length = length;
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t c = 0; c < stride; ++c)
        {
            const int32_t slot = g * stride + c;
            if (slot >= m_slots.Count())
                continue;
            if (c < channels)
            {
                Resize(m_slots[slot].a, length);
                Resize(m_slots[slot].b, length);
            }
            else
            {
                m_slots[slot].a.Free();
                m_slots[slot].b.Free();
            }
        }
}
