// ZeCrossfadeDelay: delay changes, the plain block delay and the crossfade.
#include "dsp/delays/ZeCrossfadeDelay.h"

#include <algorithm>
#include <cstring>

namespace
{

// Delays one channel by a whole number of samples through a ring, and changes the delay by fading
// between two read positions in it. SetDelay sizes the ring and places the indices. While a fade
// remains, blocks must go through ProcessWithCrossfade, which alone advances the new read index
// and passes what is left to Process. The ring size is the smallest power of two above the delay,
// so 3 gives 4 and 4 gives 8; indices can then wrap by masking.
int32_t RingSizeFor(int32_t d) noexcept
{
    if (d + 1 <= 2)
        return d + 1;
    int32_t p = 1;
    while (p < d + 1)
        p <<= 1;
    return p;
}

} // namespace

void ZeCrossfadeDelay::ResetState() noexcept
{
    m_currentDelay = 0;
    m_targetDelay = 0;
    m_ringSize = 0;
    m_writeIndex = 0;
    m_readIndex = 0;
    m_newReadIndex = 0;
    m_fadeStep = 0.0;
    m_fadeRemaining = 0;
}

bool ZeCrossfadeDelay::SetDelay(int32_t d)
{
    // Zero or less takes effect at once, even during a fade, so a target that waits for a fade is
    // always positive.
    if (d <= 0)
    {
        ResetState();
        return true;
    }
    if (!m_crossfadeMode)
    {
        m_crossfadeMode = true;
        if (m_fadeRemaining > 0)
        {
            ResetState();
            m_data.Free();
        }
    }
    if (d == m_currentDelay)
        return false;
    if (m_currentDelay > 0)
    {
        // Only the latest request waits: during a fade to 100, asking for 200 and then 300 leads
        // to 300 alone.
        if (m_fadeRemaining > 0)
        {
            m_targetDelay = d;
            return true;
        }
        const int32_t needed = RingSizeFor(d);
        if (d > m_currentDelay && m_ringSize < needed)
        {
            float* ring = m_data.Items();
            if (m_currentDelay > 1 && m_writeIndex < m_readIndex)
            {
                // Oldest sample to index 0, so that the grown ring continues the old history.
                std::rotate(ring, ring + m_readIndex, ring + m_ringSize);
                // With ring size 4, read index 2 and write index 1 this gives (1 - 2 + 4) % 4 = 3,
                // the old delay counted from the new start.
                m_writeIndex = (m_writeIndex - m_readIndex + m_ringSize) % m_ringSize;
                m_readIndex = 0;
            }
            m_data.Reserve(needed);
            m_data.AddCopies(needed - m_data.Count(), 0.0f);
            m_ringSize = needed;
        }
        // The ring is larger than d, so adding its size keeps the dividend positive: write index
        // 1, d = 2 and size 4 give 3.
        m_newReadIndex = (m_writeIndex - d + m_ringSize) % m_ringSize;
        m_crossfadeLength = std::max(m_crossfadeLength, 1);
        m_fadeStep = 1.0 / m_crossfadeLength;
        m_fadeRemaining = m_crossfadeLength;
    }
    else
    {
        m_ringSize = RingSizeFor(d);
        m_data.ClearItems();
        m_data.Reserve(m_ringSize);
        m_data.AddCopies(m_ringSize, 0.0f);
        m_fadeRemaining = 0;
        m_readIndex = 0;
        // The first d outputs are the zeros between the two indices.
        m_writeIndex = d;
    }
    m_currentDelay = d;
    m_targetDelay = d;
    return true;
}

void ZeCrossfadeDelay::Process(const float* input, float* output, int32_t count) noexcept
{
    if (input == output)
    {
        ProcessInPlace(output, count);
        return;
    }
    if (count <= 0)
        return;
    if (m_currentDelay <= 0 || m_ringSize <= 0)
    {
        std::memcpy(output, input, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    float* ring = m_data.Items();
    const int32_t mask = m_ringSize - 1;
    const bool powerOfTwo = (m_ringSize & mask) == 0;
    // Chunks no longer than the delay: each chunk is read before it is written.
    for (int32_t done = 0; done < count;)
    {
        // A delay of 3 and 8 samples give chunks of 3, 3 and 2; a longer chunk would read slots
        // that its own input has yet to fill.
        const int32_t chunk = std::min(count - done, m_currentDelay);
        for (int32_t i = 0; i < chunk; ++i)
        {
            output[done + i] = ring[m_readIndex];
            m_readIndex = powerOfTwo ? (m_readIndex + 1) & mask : (m_readIndex + 1) % m_ringSize;
        }
        for (int32_t i = 0; i < chunk; ++i)
        {
            ring[m_writeIndex] = input[done + i];
            m_writeIndex = powerOfTwo ? (m_writeIndex + 1) & mask : (m_writeIndex + 1) % m_ringSize;
        }
        done += chunk;
    }
}

void ZeCrossfadeDelay::ProcessInPlace(float* samples, int32_t count) noexcept
{
    if (count <= 0 || m_currentDelay <= 0 || m_ringSize <= 0)
        return;
    alignas(64) float stack[128];
    for (int32_t done = 0; done < count;)
    {
        const int32_t chunk = std::min({count - done, m_currentDelay, 128});
        Process(samples + done, stack, chunk);
        std::memcpy(samples + done, stack, static_cast<size_t>(chunk) * sizeof(float));
        done += chunk;
    }
}

void ZeCrossfadeDelay::ProcessWithCrossfade(const float* input, float* output, int32_t count)
{
    int32_t done = 0;
    while (done < count && m_fadeRemaining > 0)
    {
        // Fetched anew for each sample, because SetDelay at the end of a fade can enlarge the
        // ring.
        const int32_t mask = m_ringSize - 1;
        float* ring = m_data.Items();
        // The weight of the new read index rises from step to 1 over the crossfade.
        const double g = 1.0 - (m_fadeRemaining - 1) * m_fadeStep;
        const float x = input[done];
        const double value = (1.0 - g) * ring[m_readIndex] + g * ring[m_newReadIndex];
        ring[m_writeIndex] = x;
        output[done] = static_cast<float>(value);
        m_readIndex = (m_readIndex + 1) & mask;
        m_newReadIndex = (m_newReadIndex + 1) & mask;
        m_writeIndex = (m_writeIndex + 1) & mask;
        ++done;
        if (--m_fadeRemaining == 0)
        {
            // The last weight was exactly 1, so the switch makes no jump. It must precede
            // SetDelay, whose next fade starts from this index.
            m_readIndex = m_newReadIndex;
            if (m_targetDelay != m_currentDelay)
                SetDelay(m_targetDelay);
        }
    }
    if (done < count)
        Process(input + done, output + done, count - done);
}
