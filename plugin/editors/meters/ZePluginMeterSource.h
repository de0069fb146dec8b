// ZePluginMeterSource: the level records, pixel gathering and histories shared by the meter sources
// of the plug-in editor's meters panel.
#pragma once

#include "graphs/meters/ZeMeterSource.h"

#include <cstdint>
#include <vector>

/// A level record: the smoothed square of a signal, its peak and a held maximum, with the
/// per-sample coefficient and hold length set by Prepare (0.1 s smoothing, 2 s hold).
struct ZeMeterValueBuffer
{
    double meanSquare = 0.0;
    double oneMinusCoefficient = 0.0038986305298824853;
    double coefficient = 0.9961013694701175;
    double peak = 0.0;
    int32_t holdCounter = 0;
    int32_t holdLength = 256;
    double heldValue = 0.0;
    /// Display-scale values, one per time-graph pixel, and the next cell written.
    std::vector<float> history;
    int32_t historyPosition = 0;

    virtual ~ZeMeterValueBuffer() = default;
    /// Coefficient exp(-1 / (0.1 fs)), hold 2 fs samples; a history written past its first cell is
    /// dropped (empty, position 0). GUI thread.
    void Prepare(double sampleRate) noexcept;
    /// The level back at the source's start level (the value of silence), peak, hold and counter at 0.
    void ResetLevels(double startLevel) noexcept;
    /// The standard hold: the counter grows by n; a value above the held one, or a full counter,
    /// takes the hold.
    void Hold(double value, int32_t n) noexcept;
};

/// A decaying square with a hold: follows a new peak at once, falls by coefficient^n per block of
/// n samples once the hold limit has passed.
struct ZeMeterDecay
{
    double heldSquare = 0.0;
    double oneMinusCoefficient = 1.0;
    double coefficient = 0.0;
    int32_t holdCounter = 0;
    int32_t holdLimit = 0;

    /// Coefficient exp(-1 / (seconds x fs)), 0 for a vanishing time.
    void Prepare(double seconds, double sampleRate) noexcept;
    void Update(double square, int32_t n) noexcept;
};

/// The base of the plug-in meters' sources. The audio thread pushes channels or blocks; the source
/// gathers them into blocks of the panel's samples per pixel, measures each gathered block
/// (`Process`, which ends in `SetLevel`) and writes one display-scale history cell per block. The
/// displays read the records without a lock (a value may be one block old).
///
/// Threads: `Prepare` (through SetChannels) and `SetHistoryLength` grow every buffer on the GUI
/// thread, under the panel's lock when the panel has one; the audio-thread operations only write
/// into what is there and cap a block at the prepared capacity, so they never allocate.
class ZePluginMeterSource : public ZeMeterSource
{
public:
    /// The most samples a channel push or a gathered pixel takes at once; longer pushes are cut
    /// into pieces of this size.
    static constexpr int32_t kPushCapacity = 1024;

    ZePluginMeterSource();
    ~ZePluginMeterSource() override;

    // ---- set-up (GUI thread, under the panel's lock) ----
    /// Prepares the records and sizes the per-channel buffers for n channels at fs.
    virtual void Prepare(int32_t channels, double sampleRate);
    /// Resizes the history (and the second one of two-value sources) to the graph's length.
    virtual void SetHistoryLength(int32_t length);
    /// Copies history 0 or 1 into out; position receives the write position.
    void CopyHistoryOf(int32_t which, std::vector<float>& out, int32_t& position) const;

    // ---- audio thread ----
    /// Copies channel index's samples (or notes that it has none); the last channel pushes the block.
    void PushChannel(int32_t index, const float* samples, int32_t count) noexcept;
    /// Gathers a block into pixel blocks (or processes it at once with a block mode of 0 or less).
    void PushBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept;
    /// The kind's measurement of one block (null channels: no data); ends in SetLevel.
    virtual void Process(const float* const* channels, int32_t count, int32_t channelCount) noexcept = 0;
    /// One new level covering n samples.
    virtual void SetLevel(double level, int32_t n) noexcept;
    /// One value covering n samples: the whole source's level for a channel below 0, else that
    /// channel's (a channel without a record is ignored).
    void PushValue(int32_t channel, double level, int32_t n) noexcept;
    /// The second level of two-value sources: its square only.
    void SetSecondLevel(double level) noexcept { second.meanSquare = level * level; }
    /// Writes the history cells after a gathered block.
    virtual void AppendHistory() noexcept;
    /// The level of one channel's block (null samples: the fill value); the peak here.
    virtual float MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept;

    // ---- readings (any thread, plain reads) ----
    virtual double GetLevel() const noexcept;
    virtual double GetPeakLevel() const noexcept { return own.peak; }
    virtual double GetMainValue() const noexcept { return GetPeakLevel(); }
    virtual double GetHoldValue() const noexcept { return own.heldValue; }
    virtual double GetChannelLevel(int32_t channel) const noexcept;
    virtual double GetChannelPeak(int32_t channel) const noexcept;
    virtual double GetChannelHold(int32_t channel) const noexcept;
    /// A level on the display scale 0..1 (clamped): decibels over the panel's level floor here. A
    /// level that is not a number shows as silence, at the bottom.
    virtual double MapToDisplay(double level) const noexcept;
    /// A display value held to 0..1; not a number gives 0 (the bottom of the scale).
    static double ClampToDisplay(double value) noexcept { return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0; }
    /// (d + F) / F for the kind's fixed span F in dB (d the level in dB); the level without a span.
    double MapFixed(double level) const noexcept override;
    /// (d - R) / -R over the level floor R for a kind with a fixed span; the level without one.
    double MapToRange(double level) const noexcept override;
    /// 20 log10 of a level, at least -400 dB.
    static double ToDecibels(double level) noexcept;
    /// The text of a value; decibels here.
    virtual ZeString GetValueText(double value, bool withUnit) const;
    double GetSourceMaximum() const noexcept { return maximum; }

    // ---- the meters panel's interface ----
    void Feed(const float* const* inputs, int32_t length, int32_t channels) override;
    void SetChannels(int32_t channels, double sampleRate) override;
    void Reset() override;
    void RestartHistory(int32_t position) override;
    /// Every history with cells (the second one, the channel records') filled with fillValue, the
    /// start level, and written from its first cell again.
    void ClearHistory() noexcept override;
    int32_t GetChannelCount() const override { return m_channelRecords ? channelCount : 1; }
    void FormatValue(ZeString& out, double value, bool compact) const override;
    double TransformValue(double value) const override { return MapToDisplay(value); }
    double GetValue() const override { return GetLevel(); }
    double GetPeak() const override { return GetHoldValue(); }
    double GetDisplayValue() const override { return GetMainValue(); }
    double GetMaximum() const override { return maximum; }
    double GetValue(int32_t channel) const override { return GetChannelLevel(channel); }
    double GetPeak(int32_t channel) const override { return GetChannelHold(channel); }
    double GetDisplayValue(int32_t channel) const override { return GetChannelPeak(channel); }
    double GetMaximum(int32_t channel) const override { return GetChannelHold(channel); }

    /// The value of silence, written into empty history cells and gathered for missing channels.
    float fillValue = 0.0f;
    int32_t channelCount = 0;
    double sampleRate = 0.0;
    /// At most 0: every pushed block is processed as it comes; above 0: pixel blocks.
    int32_t blockMode = 1;
    /// The panel's samples per pixel taken at the first channel push.
    int32_t samplesPerPixel = 1;
    /// Whether the time graph sweeps (static) or scrolls; taken from the panel when it has one.
    bool staticHistory = false;
    /// The level floor in dB of the display mapping (the plug-in's lowest level).
    double levelFloor = -80.0;
    /// The span in dB of the kind's fixed scale (80, 40 or 20); 0 for a kind without one.
    double fixedRange = 0.0;
    ZeMeterValueBuffer own;
    /// The second record of two-value sources (second history).
    ZeMeterValueBuffer second;
    bool hasSecondHistory = false;
    double maximum = 0.0;
    int64_t blockCounter = 0;
    /// How a block's level goes into a channel record: its value the largest level (Peak) or the
    /// latest (Latest); or the level taken as a gain whose reduction factor 1 / gain (at most
    /// 100000) is kept (Reduction), with gains above 0.99999 counted as 1 and the energy of at most
    /// a 100-fold reduction (LimitedReduction).
    enum class ChannelUpdate : uint8_t
    {
        Peak,
        Latest,
        Reduction,
        LimitedReduction,
    };
    ChannelUpdate channelUpdate = ChannelUpdate::Peak;
    std::vector<ZeMeterValueBuffer> channels;

protected:
    /// Sources that keep channel records set this in their constructor.
    bool m_channelRecords = false;
    /// Called by Prepare after the base sizing; kinds prepare their own state here.
    virtual void PrepareKind() {}
    /// Resets the kind's own state (audio thread or under the lock).
    virtual void ResetKind() noexcept {}
    /// Stores one channel's level in its record (energy, hold and value) by the source's
    /// channelUpdate rule.
    void UpdateChannel(int32_t channel, double level, int32_t n) noexcept;
    /// The pixel-block capacity prepared for gathering.
    int32_t GatherCapacity() const noexcept { return m_gatherCapacity; }

private:
    void ProcessGathered(int32_t count) noexcept;
    static void Resize(std::vector<float>& history, int32_t& position, int32_t length, bool staticMode, float fill);
    /// Moves a history's write position to position keeping the cells in time order; a position at
    /// or past the cell count empties the history.
    static void AlignHistory(std::vector<float>& history, int32_t& writePosition, int32_t position);

    std::vector<std::vector<float>> m_pushBuffers;
    std::vector<const float*> m_pushPointers;
    std::vector<std::vector<float>> m_gatherBuffers;
    std::vector<const float*> m_gatherPointers;
    std::vector<const float*> m_sourcePointers;
    int32_t m_gatherCapacity = 0;
    int32_t m_gathered = 0;
    bool m_pushHadSamples = false;
};
