// ZeSourceListener: what a spectrum analyzer tells the views that follow its frames.
#pragma once

#include <cstdint>

class ZeSpectrumAnalyzer;

/// A view that follows the frames of one or more analyzers (its sources). Each side keeps a list
/// of the other: ZeSpectrumAnalyzer::AddFrameListener enters the listener in the analyzer's list
/// and the analyzer in the listener's; whichever is destroyed first takes itself out of the other
/// side's list, so neither is left with a dangling pointer. The lists change on the GUI thread
/// under the analyzer's lock.
///
/// AddFrame is told of every frame that the listened channel of a source completes at its first
/// level (audio thread, while the analyzer holds that channel's lock: no allocation, no waiting);
/// OnSourceSetup of every set-up of a source (GUI thread, under the analyzer's lock).
class ZeSourceListener
{
public:
    ZeSourceListener() = default;
    ZeSourceListener(const ZeSourceListener&) = delete;
    ZeSourceListener& operator=(const ZeSourceListener&) = delete;

    /// A new frame of the listened channel; nothing here.
    virtual void AddFrame() noexcept {}
    /// A source was set up again (sample rate, FFT size, channels); nothing here.
    virtual void OnSourceSetup() {}

    int32_t GetSourceCount() const noexcept { return m_sourceCount; }
    ZeSpectrumAnalyzer* GetSource(int32_t index) const noexcept
    {
        return index >= 0 && index < m_sourceCount ? m_sources[index] : nullptr;
    }

    /// The analyzer channel whose frames AddFrame hears (0 or 1).
    int32_t listenedChannel = 0;
    static constexpr int32_t kMaxSources = 4;

protected:
    /// Leaves the listener list of every source.
    virtual ~ZeSourceListener();
    /// Leaves every source now. A listener whose notification reads its own members calls it first
    /// in its destructor, so that no source tells it of a frame while those members go.
    void LeaveSources() noexcept;

private:
    friend class ZeSpectrumAnalyzer;
    bool AddSource(ZeSpectrumAnalyzer* source) noexcept;
    void RemoveSource(ZeSpectrumAnalyzer* source) noexcept;

    ZeSpectrumAnalyzer* m_sources[kMaxSources] = {};
    int32_t m_sourceCount = 0;
};
