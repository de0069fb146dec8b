// ZeDualSourceMeter: a bar display whose bars run between the values of two sources, and
// ZeBandMeterGroup: the three meters of a multiband plug-in's band behind one interface.
#pragma once

#include "core/text/ZeString.h"
#include "graphs/meters/ZeMeterSettings.h"

#include <array>
#include <cstdint>
#include <vector>

class ZeMeterSource;
class ZePluginMeterSource;
struct ZeStoreContext;

/// A channel meter with a second value source: each channel's bar runs between the primary and
/// the secondary value (a gain-reduction meter shows the level before and after), and the value
/// text can show the secondary value instead of the primary one ("DisplaySource2").
///
/// This is the absolute variant: the two values are the two ends of the bar. Ownership: both sources
/// are borrowed from the panel's owner. GUI thread.
class ZeDualSourceMeter : public ZeChannelMeterSettings
{
public:
    /// Option bits.
    static constexpr uint32_t kSingleValueText = 1;
    static constexpr uint32_t kChannelValueTexts = 2;
    static constexpr uint32_t kCompactText = 4;

    /// What a bar shows: mode 2 when the primary value is at or above the secondary one (the band
    /// reaches down from it), mode 3 when below (up from it).
    struct BarRecord
    {
        int32_t mode = 0;
        double lower = 0.0;
        double upper = 0.0;
        bool changed = false;
        bool first = false;
    };

    /// secondary may be null; caption names the menu switch of the secondary text.
    ZeDualSourceMeter(const ZeString& name, ZeMeterSource* primary, ZeMeterSource* secondary, const ZeString& caption,
                      bool showSecondaryDefault, uint32_t options);
    ~ZeDualSourceMeter() override;

    /// The base settings, then "DisplaySource2", written only when it differs from its default.
    void Store(ZeStoreContext& context) override;
    /// 1000 toggles the held maximum, 1001 the secondary text; answers whether it was one of them.
    bool OnMenuCommand(int64_t command) override;
    /// Sizes the bar records with the channels.
    void SetChannelCount(int32_t channels, double sampleRate) override;
    /// The base panel, its level zones then following the bar records.
    ZeControl* CreateControl(ZeControl* parent) override;
    /// Moves each bar between the two sources' values and rewrites the value texts.
    void Update() override;
    /// Its bars are laid out by its own records: the panel repaints it at every update.
    bool InvalidatesChanges() const noexcept override { return false; }
    void Refresh() override { Update(); }
    /// Sets bar channel's range from its two ends.
    virtual void SetBarRange(int32_t channel, double a, double b);

    const BarRecord* GetBar(int32_t channel) const noexcept;

    ZeMeterSource* secondarySource = nullptr;
    bool displaySecondaryDefault = false;
    uint32_t options = 0;

protected:
    /// Writes the record and, when the panel exists, its bar's zone.
    void WriteBar(int32_t channel, double a, double b);

private:
    /// Gives bar channel's level zone the record's range and colour.
    void SyncZone(size_t channel);
    double Mapped(const ZeMeterSource& from, double value);
    ZeMeterSource& TextSource();

    std::vector<BarRecord> m_bars;
};

/// The relative variant: the second value is a length, so the bar runs from a to a + b - 1.
class ZeRelativeDualSourceMeter : public ZeDualSourceMeter
{
public:
    using ZeDualSourceMeter::ZeDualSourceMeter;
    void SetBarRange(int32_t channel, double a, double b) override;
};

/// The meters of one band of a multiband plug-in: three displays and the two sources that feed
/// them, driven as one through the setters of a meter slot (ZeDualSourceMeterSlot forwards its
/// colour, own-colour, category, second label and availability setters here). Every operation does nothing until the
/// group is active (its band's meters exist in the editor). The pushes run on the audio thread and never allocate; a
/// source is fed only while a meter it shows is fed by the panel. Ownership: meters and sources are borrowed.
class ZeBandMeterGroup
{
public:
    ZeBandMeterGroup() = default;
    ZeBandMeterGroup(ZeMeterSettings* first, ZeMeterSettings* second, ZeMeterSettings* third,
                     ZePluginMeterSource* sourceA, ZePluginMeterSource* sourceB);

    /// The shown and available flags of the three meters.
    void SetVisible(bool visible);
    /// The colour and its default of the second and the third meter (the graph views), from a
    /// 32-bit colour word.
    void SetSizes(const int32_t* size);
    /// Whether the second and the third meter have a colour of their own (non-zero: yes).
    void SetSize(int32_t size);
    /// The second label (the lower text) of the three meters.
    void SetTextA(const ZeString& text);
    /// The category text of the three meters.
    void SetTextB(const ZeString& text);
    /// Whether the three meters are available (non-zero: yes); the panel refreshes a meter only
    /// while it is shown and available.
    void SetEnabled(int32_t enabled);
    bool OnMenuCommand(int64_t command);

    // ---- audio thread ----
    void PushValues(int32_t index, const float* samples, int32_t count) noexcept;
    void PushValue(int32_t channel, double level, int32_t count) noexcept;
    void PushChannels(const float* const* channels, int32_t count, int32_t channelCount) noexcept;
    void PushValues2(int32_t index, const float* samples, int32_t count) noexcept;
    void PushValue2(int32_t channel, double level, int32_t count) noexcept;
    void PushChannels2(const float* const* channels, int32_t count, int32_t channelCount) noexcept;

    bool active = false;
    std::array<ZeMeterSettings*, 3> meters{};
    std::array<ZePluginMeterSource*, 2> sources{};

private:
    /// Source 0 feeds the first and second meter, source 1 the first and third.
    ZePluginMeterSource* FedSource(int32_t which) const noexcept;
    void PushValuesTo(int32_t which, int32_t index, const float* samples, int32_t count) noexcept;
    void PushValueTo(int32_t which, int32_t channel, double level, int32_t count) noexcept;
    void PushChannelsTo(int32_t which, const float* const* channels, int32_t count, int32_t channelCount) noexcept;
};
