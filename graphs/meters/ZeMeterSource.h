// ZeMeterSource: the base of the objects that measure a signal for the meters panel.
#pragma once

#include "core/ZeForward.h"
#include "core/ZeObject.h"

#include <cstdint>

class ZeMeters;

struct ZeStoreContext;

/// What the meters panel and its displays ask of a measuring object: the owner's processing code
/// feeds it blocks on the audio thread (after asking the panel's gates), the displays read its
/// values on the GUI thread without a lock (a value may be one block old). Subclasses measure
/// levels, loudness, correlation and the like; this base only fixes the operations.
///
/// Ownership: the panel owns its sources from `ZeMeters::AddSource` on and sets `owner`. The lists
/// are changed and reset only under the owner's processing lock.
class ZeMeterSource : public ZeObject
{
public:
    ~ZeMeterSource() override = default;

    /// Measures one block: `channels` buffers of `length` samples (the count is capped at the
    /// panel's maximum channel count by the caller). Audio thread.
    virtual void Feed(const float* const* inputs, int32_t length, int32_t channels) = 0;
    /// The channel count and the sample rate of what will be fed.
    virtual void SetChannels(int32_t channels, double sampleRate) = 0;
    /// Forgets what was measured.
    virtual void Reset() = 0;
    /// Starts the history of a graph meter again at the pixel position; -1 for none.
    virtual void RestartHistory(int32_t position) { (void)position; }
    /// Empties the history: every cell of a history that has cells takes the start level and the
    /// next cell written is the first. Nothing for a source without a history. Never allocates.
    virtual void ClearHistory() noexcept {}

    /// Channels measured: 1 for a single-channel source.
    virtual int32_t GetChannelCount() const = 0;
    /// The text of a measured value; compact asks for a short form.
    virtual void FormatValue(ZeString& out, double value, bool compact) const = 0;
    /// A measured value as a bar position 0..1.
    virtual double TransformValue(double value) const = 0;
    /// A linear level on the fixed decibel scale of the source's kind, unclamped; the level itself here.
    virtual double MapFixed(double level) const noexcept { return level; }
    /// A linear level on the decibel range of the panel the source reports to, unclamped; the level
    /// itself here.
    virtual double MapToRange(double level) const noexcept { return level; }

    // Single-channel values.
    virtual double GetValue() const = 0;
    virtual double GetPeak() const = 0;
    /// The value a value box shows (the current temporary maximum).
    virtual double GetDisplayValue() const = 0;
    virtual double GetMaximum() const = 0;
    // Values of channel i.
    virtual double GetValue(int32_t channel) const = 0;
    virtual double GetPeak(int32_t channel) const = 0;
    virtual double GetDisplayValue(int32_t channel) const = 0;
    virtual double GetMaximum(int32_t channel) const = 0;

    /// Whether the display's menu for the request offers "Maximum value".
    virtual bool OffersMaximumItem(int32_t request) const
    {
        (void)request;
        return true;
    }
    /// Whether the source keeps settings of its own in this context.
    virtual bool HasSettings(const ZeStoreContext& context) const
    {
        (void)context;
        return false;
    }
    /// Loads or saves the source's own settings.
    virtual void Store(ZeStoreContext& context) { (void)context; }

    /// Reads the current value and starts measuring afresh: keeps the value as lastValueRead, then
    /// clears what was accumulated (Reset) and answers the value. The three values come from the
    /// caller (ZeMeterSettings::ReadSourceLevel) for sources that read per channel or by mode; this
    /// base reads the single-channel value and ignores them.
    virtual double ReadAndReset(int32_t channel, int32_t mode, int32_t flags)
    {
        (void)channel;
        (void)mode;
        (void)flags;
        lastValueRead = GetValue();
        Reset();
        return lastValueRead;
    }

    /// A level x on the owner's level bars: (20 log10(max(x, 1e-20)) - floor) / -floor, with the
    /// owner's floor (-40 dB without an owner).
    double TransformLevel(double level) const noexcept;

    /// Set by `ZeMeters::AddSource`; not owned.
    ZeMeters* owner = nullptr;
    /// The value the last ReadAndReset answered.
    double lastValueRead = 0.0;
};
