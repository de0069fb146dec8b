// ZeBlockDelay: the ring buffer delay.
#include "dsp/dynamics/ZeBlockDelay.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kLargeRing = 1249999;
} // namespace

void ZeBlockDelay::SetLength(int32_t samples)
{
    samples = std::max(1, samples);
    if (samples == length && static_cast<int32_t>(buffer.size()) == samples)
        return;
    buffer.assign(static_cast<size_t>(samples), 0.0f);
    // A very long ring is given back at once when the delay shortens; shorter ones keep their
    // storage for the next change.
    if (buffer.capacity() > kLargeRing && buffer.capacity() > buffer.size())
        buffer.shrink_to_fit();
    length = samples;
    position = 0;
}

void ZeBlockDelay::Process(const float* src, float* dst, int32_t n) noexcept
{
    if (length <= 0)
    {
        if (dst != src && n > 0)
            std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    float* ring = buffer.data();
    int32_t at = position;
    for (int32_t i = 0; i < n; ++i)
    {
        const float in = src[i];
        dst[i] = ring[at];
        ring[at] = in;
        at = at + 1 == length ? 0 : at + 1;
    }
    position = at;
}

void ZeBlockDelay::Clear() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    position = 0;
}

void ZeBlockDelay::Free() noexcept
{
    std::vector<float>().swap(buffer);
    length = 0;
    position = 0;
}
