// ZeModuleFade: the short crossfade of a hosted module's switch.
#pragma once

#include <cstdint>

/// Switching a hosted module on or off in a running chain would jump from its input to its output
/// (or back) within one sample and click. The fade instead blends the module's output with its
/// input over kFadeSeconds: out = dry + (wet - dry) × g, g moving linearly toward 1 (on) or 0
/// (off). The first block after creation takes the switch as it stands, so a module set up or
/// loaded switched on plays at once. A plain value of the module record; audio thread.
class ZeModuleFade
{
public:
    static constexpr double kFadeSeconds = 0.005;

    /// True when the module need not run this block: switched off and faded out.
    bool IsOut(bool on) noexcept;
    /// True when the module runs in its next block: switched on, or still fading out. Reads only.
    bool Runs(bool on) const noexcept { return on || m_gain > 0.0; }
    /// True while the output still needs Apply (a fade runs or the module fades out).
    bool IsFading(bool on) noexcept;
    /// Blends n samples of the channels' output (wet, in place) with the module's input (dry; null
    /// for silence) and moves the fade toward the switch.
    void Apply(const float* const* dry, float* const* wet, int32_t channels, int32_t n, bool on,
               double sampleRate) noexcept;

    /// Starts the fade from the switch's side: fully on or fully off.
    void Reset(bool on) noexcept { m_gain = on ? 1.0 : 0.0; }
    double GetGain() const noexcept { return m_gain; }

private:
    void Settle(bool on) noexcept;

    /// Below 0 until the first block.
    double m_gain = -1.0;
};
