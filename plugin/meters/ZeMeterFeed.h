// ZeMeterFeed: the standard meters as a plug-in's processing sees them.
#pragma once

#include <cstdint>
#include <memory>

class ZeXMLElement;

struct ZeStoreContext;

/// What a plug-in hands its standard meters: the blocks of its buses, the gain curves and level
/// detector signals of its processing, the panel's stored record and the periodic update of the
/// displays. The editor's meter set implements it and owns the meters; the plug-in owns the set
/// from its first meters panel on, for its whole life, and knows it only through this class, so
/// that the model links no meter view.
///
/// Threads: the Feed operations run on the audio thread under the plug-in's meter lock, which it
/// only tries, and SetGains there without it (its buffers live as long as the object); none of them
/// allocates or waits. The others run on the GUI thread, DestroyPanel under the meter lock.
class ZeMeterFeed
{
public:
    virtual ~ZeMeterFeed();

    /// Whether a meters panel exists: only then do the meters measure.
    virtual bool IsMeasuring() const noexcept = 0;
    /// A sub-block of the input bus before it is processed, and of the side-chain bus when sideChain
    /// is not null (its channel pointers); channels is the processed channel count.
    virtual void FeedInput(float* const* inputs, float* const* sideChain, int32_t count, int32_t channels) noexcept = 0;
    /// A processed sub-block of the output to "Output"; kinds are the plug-in's meter kinds (the
    /// meter bits of ZeAudioPlugin): with the output meters on, "True peak", "Output waveform" and
    /// the time graph's pitch detector take it too.
    virtual void FeedOutput(float* const* outputs, int32_t count, int32_t channels, uint32_t kinds) noexcept = 0;
    /// The gain buffers that SetGains filled, for a block of count samples, to the gain meters.
    virtual void FeedGains(int32_t count, int32_t channels) noexcept = 0;
    /// The gain buffers themselves, one per channel (they live as long as the object), and their
    /// channel count; null when a block of count samples is longer than they are.
    virtual const float* const* GetGains(int32_t count, int32_t& channels) const noexcept = 0;
    /// The same processed sub-block to the stereo, width, loudness, loudness range, crest and PLR
    /// meters.
    virtual void FeedOutputAnalysis(float* const* outputs, int32_t count, int32_t channels) noexcept = 0;
    /// A processed block of the output for the output level meters alone ("Output" and "Output
    /// waveform").
    virtual void FeedOutputLevels(float* const* outputs, int32_t count, int32_t channels) noexcept = 0;
    /// Copies per-channel gains (null: unity) into the gain meters' buffers; false, with nothing
    /// copied past that channel, when the block is longer than the buffers.
    virtual bool SetGains(const float* const* gains, int32_t count, int32_t channels) noexcept = 0;
    /// Merges one of several gain curves into the gain meters' buffers, as a plug-in of parallel
    /// parts (bands) reports the strongest change of its parts at each sample: each gain g is
    /// shown as wet g + (1 - wet); the first curve replaces what the buffers held, the others keep
    /// the lower value. Null gains leave the buffers (the first fills them with unity). Nothing
    /// when the block is longer than the buffers.
    virtual void MergeGains(const float* const* gains, int32_t count, int32_t channels, float wet,
                            bool first) noexcept = 0;
    /// Level detector signals to the level detector meter.
    virtual void FeedLevelDetector(const float* const* levels, int32_t count, int32_t channels) noexcept = 0;
    /// Loads or saves the panel's own settings while a panel exists; false without one.
    virtual bool StorePanel(ZeStoreContext& context) = 0;
    /// The panel's periodic update (GUI thread, each frame of the editor).
    virtual void UpdateDisplays() = 0;
    /// A set-up of the plug-in: the meters' history runs for channels at sampleRate from now on and
    /// starts afresh. Called under the meter lock on the set-up's thread; a panel takes it up at
    /// its next periodic update, on the GUI thread. Nothing in the base.
    virtual void SetupHistory(int32_t channels, double sampleRate) noexcept
    {
        (void)channels;
        (void)sampleRate;
    }
    /// Deletes the panel, its record kept in record so that the next panel and the stored state have
    /// its settings. Under the meter lock.
    virtual void DestroyPanel(std::unique_ptr<ZeXMLElement>& record) = 0;
};
