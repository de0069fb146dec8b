// ZeSpectrumFrameListener: what a spectrum analyzer tells the views that follow its frames.
#pragma once

#include <cstdint>

class ZeSpectrumAnalyzer;

/// Told of every frame an analyzer channel completes at its first level (audio thread, while the
/// analyzer holds the channel's lock: no allocation, no waiting) and of every set-up of the
/// analyzer (GUI thread, under the analyzer's lock). The analyzer does not own its listeners; a
/// listener removes itself before it goes.
class ZeSpectrumFrameListener
{
public:
    virtual void OnSpectrumFrame(ZeSpectrumAnalyzer& analyzer, int32_t channel) noexcept = 0;
    virtual void OnSpectrumSetup() {}

protected:
    ~ZeSpectrumFrameListener() = default;
};
