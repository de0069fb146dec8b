// ZeModuleFade: the short crossfade of a hosted module's switch.
#include "hosting/ZeModuleFade.h"

#include <algorithm>

void ZeModuleFade::Settle(bool on) noexcept
{
    if (m_gain < 0.0)
        m_gain = on ? 1.0 : 0.0;
}

bool ZeModuleFade::IsOut(bool on) noexcept
{
    Settle(on);
    return !on && m_gain <= 0.0;
}

bool ZeModuleFade::IsFading(bool on) noexcept
{
    Settle(on);
    return on ? m_gain < 1.0 : m_gain > 0.0;
}

void ZeModuleFade::Apply(const float* const* dry, float* const* wet, int32_t channels, int32_t n, bool on,
                         double sampleRate) noexcept
{
    Settle(on);
    const double target = on ? 1.0 : 0.0;
    const double samples = std::max(kFadeSeconds * sampleRate, 1.0);
    const double step = on ? 1.0 / samples : -1.0 / samples;
    const double start = m_gain;
    // The gain of sample i is start + (i + 1) × step, held at the target once it gets there.
    for (int32_t c = 0; c < channels; ++c)
    {
        // Without an input (an instrument's chain) the dry side is silence.
        const float* d = dry != nullptr ? dry[c] : nullptr;
        float* w = wet[c];
        if (w == nullptr)
            continue;
        double g = start;
        for (int32_t i = 0; i < n; ++i)
        {
            g = on ? std::min(g + step, target) : std::max(g + step, target);
            const double x = d != nullptr ? d[i] : 0.0;
            w[i] = static_cast<float>(x + (static_cast<double>(w[i]) - x) * g);
        }
    }
    m_gain = on ? std::min(start + step * n, target) : std::max(start + step * n, target);
}
