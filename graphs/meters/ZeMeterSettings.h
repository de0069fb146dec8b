// ZeMeterSettings, ZeChannelMeterSettings and ZeGraphMeterSettings: the displays of the meters panel.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "graphs/meters/ZeLevelBar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ZeButton;
class ZeControl;
class ZeGraphEditor;
class ZeMenu;
class ZeMeterSource;
class ZeMeters;
struct ZeControlEventArgs;
struct ZeStoreContext;

/// The base of every meter display and graph meter: the link to its source, its name (the key of
/// its stored settings), flags, the "DisplayMaximum" switch and the event through which right-clicks
/// on the display reach the panel's owner.
///
/// Ownership: the source is borrowed (the panel owns both); the panel owns the display from
/// `ZeMeters::AddMeter` on. GUI thread.
class ZeMeterSettings : public ZeEventReceiver
{
public:
    static constexpr int64_t kMaximumValueCommand = 1000;
    static constexpr const char* kMaximumValueHint = "Displays maximum value instead of current temporary maximum";
    static constexpr int64_t kSecondaryValueCommand = 1001;
    static constexpr const char* kSecondaryValueHint = "Displays text value corresponding to the secondary value";

    explicit ZeMeterSettings(const ZeString& name);
    ~ZeMeterSettings() override;

    /// Stores the channel count; the rate is not used here.
    virtual void SetChannelCount(int32_t channels, double sampleRate);
    virtual void UpdateLayout() = 0;
    /// The source's reset.
    virtual void Reset();
    /// The source's history clear; nothing without a source.
    void ClearHistory() noexcept;
    /// The source's read-and-reset with the three values handed on; 0 without a source.
    double ReadSourceLevel(int32_t channel, int32_t mode, int32_t flags);
    /// Fills out with the source's text of the value (left as it is without a source); answers out.
    virtual ZeString& GetValueText(ZeString& out, double value, bool compact);
    /// Loads or saves the source's own settings (sub-element "Source") and "DisplayMaximum".
    virtual void Store(ZeStoreContext& context);
    /// Appends "Maximum value" (command 1000) when the source offers it for the request, and then,
    /// for a display with a secondary value, its switch (command 1001, captioned secondaryCaption
    /// or "Secondary value").
    virtual void AddMenuItems(ZeMenu& menu, int32_t request);
    /// Command 1000 toggles display maximum, 1001 the secondary value; answers whether the command
    /// was the display's.
    virtual bool OnMenuCommand(int64_t command);
    /// The display's panel in the parent; null for displays without one.
    virtual ZeControl* CreateControl(ZeControl* parent);
    /// Reads the source into the display (GUI thread, at the periodic update).
    virtual void Update() {}
    /// True when Update invalidates the display's controls whose look it changed (and no others),
    /// so that the periodic update need not repaint the whole panel; false repaints it every tick.
    virtual bool InvalidatesChanges() const noexcept { return false; }

    ZeMeters* owner = nullptr;
    ZeMeterSource* source = nullptr;
    ZeString name;
    int32_t channelCount = 2;
    bool available = true;
    bool shown = true;
    bool shownDefault = true;
    bool displayMaximum = false;
    bool displayMaximumDefault = false;
    /// The display can show a text value of a secondary quantity instead of its own.
    bool hasSecondaryValue = false;
    bool displaySecondary = false;
    ZeString secondaryCaption;
    /// Comma-separated group names.
    ZeString groupList;
    /// Sort key of the graph meters.
    int32_t orderValue = 0;
    ZeString category;
    /// The upper text (a multiband plug-in's band caption) and the second label (the lower text).
    ZeString textA;
    ZeString textB;
    /// Right-clicks of the display's value box and bars.
    ZeEvent<ZeControlEventArgs> rightClickEvent;
};

/// The bar display of the meters panel: a caption, one `ZeLevelBar` per channel with a level zone
/// and a thin peak zone, and a value box with the current or the maximum value. GUI thread.
class ZeChannelMeterSettings : public ZeMeterSettings
{
public:
    explicit ZeChannelMeterSettings(const ZeString& name);
    ~ZeChannelMeterSettings() override;

    /// Stores the channel count and shows the bars of the channels in use.
    void SetChannelCount(int32_t channels, double sampleRate) override;
    /// Shows the panel when available and gives it a size share of 50 per channel (at least 100).
    void UpdateLayout() override;
    /// A plain panel named by the display's name, with its caption, bars and value box.
    ZeControl* CreateControl(ZeControl* parent) override;
    /// Refresh, then invalidates the bars whose zones moved; the value box and the bars' texts
    /// invalidate themselves when their text changes.
    void Update() override;
    bool InvalidatesChanges() const noexcept override { return true; }
    /// Moves the bars to the source's levels and peaks (bar 0 for a one-channel source, else one per
    /// channel) and rewrites the value box (the held maximum with displayMaximum, else the current
    /// value) and, with the panel's channel texts, each bar's text. Nothing without channels.
    virtual void Refresh();
    /// The bar value of a transformed source value; identity.
    virtual double TransformValue(double value) { return value; }
    /// Moves bar i's level zone end to level and its peak zone to a thin line at peak.
    virtual void SetChannelValues(int32_t channel, double level, double peak);
    /// Gives the channel's zones the display's splits again.
    void ResetChannelMarkers(int32_t channel) noexcept;

    ZeControl* panel = nullptr;
    ZeArray<ZeLevelBar*> bars;
    bool twoColourZones = true;
    /// One of each per bar; the bars point at them, so they never move.
    std::vector<std::unique_ptr<ZeLevelBar::TwoColourZone>> levelZones;
    std::vector<std::unique_ptr<ZeLevelBar::TwoColourZone>> peakZones;
    bool threeColourZones = false;
    std::vector<std::unique_ptr<ZeLevelBar::ThreeColourZone>> levelZones3;
    std::vector<std::unique_ptr<ZeLevelBar::ThreeColourZone>> peakZones3;
    ZeButton* valueBox = nullptr;
    double lowerSplit = 0.5;
    double upperSplit = 8.0 / 9.0;

private:
    /// The value box's content, set (and the box invalidated) only when the text changed.
    void SetValueBoxText(const ZeString& text);
    /// Bar i's text, set (and its button invalidated) only when the text changed.
    void SetBarText(int32_t i, const ZeString& text);

    void BuildContent();
    void OnClicked(ZeControlEventArgs& args);
    void OnRightClicked(ZeControlEventArgs& args);
    double BarValue(double measured);

    ZeString m_valueBoxText;
    bool m_valueBoxTextSet = false;
    std::vector<ZeString> m_barTexts;
};

/// The base of the time graph's channels: a curve of the source's history drawn in the panel's
/// graph editor, with the colour and opacity the settings window edits. GUI thread.
class ZeGraphMeterSettings : public ZeMeterSettings
{
public:
    explicit ZeGraphMeterSettings(const ZeString& name);
    ~ZeGraphMeterSettings() override;

    void UpdateLayout() override {}
    /// Puts the meter's graphs into the editor.
    virtual void AttachToEditor(ZeGraphEditor* editor) { (void)editor; }
    /// The history length in pixels the source keeps.
    virtual void SetHistoryLength(int32_t pixels) { (void)pixels; }
    /// Back to the default shown flag, colour and opacity (a load found no settings).
    void RestoreDefaults() noexcept;

    /// Whether the graph has a colour of its own (the settings window then offers a colour button).
    bool hasColor = false;
    ZeColor color;
    ZeColor colorDefault;
    double opacity = 1.0;
    double opacityDefault = 1.0;
};
