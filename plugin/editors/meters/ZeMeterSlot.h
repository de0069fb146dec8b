// ZeMeterSlot: a plug-in's holder of one meter kind, with the plug-in bar display, the meter graph
// and the graph view that show the meter's source in the meters panel.
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeValueGraph.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "plugin/editors/meters/ZeDualSourceMeter.h"

#include <array>
#include <cstdint>
#include <vector>

class ZeControl;
class ZeMenu;
class ZeMeters;
class ZePluginMeterSource;

/// The history curve of a graph view: the first values as a filled curve, optionally a second curve
/// (filled between the two) and dots, clamped to the graph's range. The value arrays are borrowed
/// from the view. GUI thread.
class ZeMeterGraph : public ZeGraph
{
public:
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    void UpdateTransform(ZeGraphEditor& editor) override;

    const float* values = nullptr;
    const float* secondValues = nullptr;
    int32_t pointCount = 0;
    double minimum = 0.0;
    double maximum = 1.0;
    double baseline = 0.0;
    bool secondCurve = false;
    float lineOpacity = 1.0f;
    int32_t lineWidth = 2;
    float fillOpacity = 0.3f;
    float dotOpacity = 0.0f;
    int32_t dotSize = 4;
    ZeGraphMapping mapping;

private:
    ZeArray<ZePointD> m_points;
    ZeArray<ZePointD> m_secondPoints;
    std::vector<ZePoint> m_dots;
};

/// A graph view of the time graph: copies its source's history (both for two-value sources) into
/// time order at every update and shows it through its meter graph. Stores "Visible", "Alpha" and
/// "Color" when they differ from the values the slot set. GUI thread.
class ZePluginGraphMeter : public ZeGraphMeterSettings
{
public:
    explicit ZePluginGraphMeter(const ZeString& name);
    ~ZePluginGraphMeter() override;

    /// Registers the meter's graph with the meter panel's time graph and marks the view attached.
    void AttachToEditor(ZeGraphEditor* editor) override;
    void SetHistoryLength(int32_t pixels) override;
    /// The source's history reaches the meter's graph only while the view is attached.
    void Update() override
    {
        if (attached)
            RefreshHistory();
    }
    /// Applying the settings to an attached view refreshes its graph from the history at once (the
    /// meters panel's relayout, after a new history length or size).
    void UpdateLayout() override
    {
        if (attached)
            RefreshHistory();
    }
    void Store(ZeStoreContext& context) override;
    /// Puts the source's history cells in time order: from the write position to the end, then the rest.
    void RefreshHistory();
    /// The graph settings of the trace: two parameters (the fill's and the line's opacity), a style
    /// (1 fill, 2 line and fill, 3 line only) and an offset kept for the settings window.
    void SetTrace(float first, float second, int32_t style, int32_t offset);

    ZePluginMeterSource* meterSource = nullptr;
    ZeMeterGraph graph;
    /// Set once the graph is in a time graph.
    bool attached = false;
    std::vector<float> ordered;
    std::vector<float> orderedSecond;
    float alpha = 0.5f;
    float alphaDefault = 0.5f;
    float parameters[2] = {0.5f, 1.0f};
    int32_t style = 1;
    int32_t offset = 0;

private:
    std::vector<float> m_copy;
    /// The time graph's length in pixels that the source's history was last sized to.
    int32_t m_historyPixels = 0;
};

/// One span of a bar layer in normalised display units (1.01 lies above the top).
struct ZeMeterBarSpan
{
    double lower = 0.0;
    double upper = 0.0;
    bool lowerSet = false;
    bool upperSet = false;
    int32_t kind = 0;
    int32_t style[2] = {0, 0};
};

/// How a plug-in bar display lays out a channel's bars.
enum class ZeBarLayout : uint8_t
{
    Standard,
    Reduction,
    Crest,
    Bipolar,
    Range,
    LevelWithMarker,
};

/// The bar display of a plug-in meter: the meters panel's bar display with per-channel layer spans
/// (a bar layer and a marker layer, and a second pair when asked) laid out by the display's kind,
/// and two target marks. GUI thread.
class ZePluginBarDisplay : public ZeChannelMeterSettings
{
public:
    // Layer indexes of a channel's entry.
    static constexpr int32_t kBar = 0;
    static constexpr int32_t kMarker = 1;
    static constexpr int32_t kSecondBar = 2;
    static constexpr int32_t kSecondMarker = 3;

    ZePluginBarDisplay(const ZeString& name, ZeBarLayout layout);

    void SetChannelCount(int32_t channels, double sampleRate) override;
    void Refresh() override;
    /// Lays out the bars of one channel from a first and a second display value.
    void SetBars(int32_t channel, double first, double second);
    const std::array<ZeMeterBarSpan, 4>& GetLayers(int32_t channel) const { return m_layers[size_t(channel)]; }
    /// Sets the two target marks, which split the bars' colour zones (display units).
    void SetZoneSplits(double lower, double upper) noexcept;

    ZeBarLayout layout;
    bool secondPair = false;
    double targetMarks[2] = {0.5, 8.0 / 9.0};
    /// The bipolar bar's reference value (the gain meter's zero line).
    double reference = 0.5;

private:
    void SetSpan(int32_t channel, int32_t layer, double lower, double upper, int32_t kind, int32_t s0, int32_t s1);
    void SetUpper(int32_t channel, int32_t layer, double upper);
    std::vector<std::array<ZeMeterBarSpan, 4>> m_layers;
};

/// The bar display of the gain meter: bipolar bars around the zero line at the gain display value
/// x (the position of 0 dB on the meter's decibel range). Applying the settings stores the three
/// markers x, 1 - x / 2 and x / 2: the zero line and the two target marks that split the bars'
/// colour zones (upper and lower), then lays the bars out again. GUI thread.
class ZeGainMeterSettings final : public ZePluginBarDisplay
{
public:
    explicit ZeGainMeterSettings(const ZeString& name);

    /// The position of 0 dB on a decibel range (0.5 for an empty range).
    static float GainDisplayValue(double minimumDecibels, double maximumDecibels) noexcept;
    /// Stores the markers from gainDisplayValue and makes them the zero line and the target marks,
    /// then lays its panel out as every channel meter does (ZeChannelMeterSettings::UpdateLayout)
    /// and moves the bars once the panel exists.
    void ApplyToControls();
    /// The meters panel's relayout applies the settings (ApplyToControls).
    void UpdateLayout() override { ApplyToControls(); }

    float gainDisplayValue = 0.5f;
    /// The zero line, the upper and the lower target mark.
    double markers[3] = {0.5, 0.75, 0.25};
};

/// The meter kinds a slot can hold.
enum class ZeMeterKind : uint8_t
{
    Peak,
    TruePeak,
    Waveform,
    Loudness,
    LoudnessRange,
    Crest,
    PLR,
    Width,
    Mid,
    Side,
    GainReduction,
    Saturation,
    Gain,
    LevelDetector,
    /// A modulator's detector level and its value, on the modulator editor's time graph.
    ModulatorLevel,
    ModulatorValue,
};

/// What a slot gets when its meter is added: colour, display maximum, the trace of its graph view
/// and its graph groups.
struct ZeMeterSlotSettings
{
    bool hasColor = false;
    ZeColor color;
    bool displayMaximum = false;
    float trace[2] = {0.5f, 1.0f};
    int32_t traceMode = 1;
    int32_t traceOffset = 0;
    ZeString groups;
    /// The groups of a two-source slot's first view (its first source's item); empty: groups.
    ZeString firstGroups;
};

/// A plug-in's holder of one meter: it exists for the plug-in's lifetime and, while the editor's
/// meters panel exists, points at the meter's source, bar display and graph view, which the panel
/// owns. The audio thread feeds it while the meter is live; the GUI thread creates the meter, runs
/// its menu commands and forgets the pointers before the panel goes (under the meter lock).
class ZeMeterSlot
{
public:
    ZeMeterSlot(ZeMeterKind kind, const char* label, const char* name = nullptr);
    virtual ~ZeMeterSlot();
    ZeMeterSlot(const ZeMeterSlot&) = delete;
    ZeMeterSlot& operator=(const ZeMeterSlot&) = delete;

    /// Creates the source, the views and puts them into the panel (GUI thread, under the meter lock
    /// or before processing starts).
    virtual void Create(ZeMeters& meters, const ZeMeterSlotSettings& settings);
    /// Forgets the panel's objects (the panel deletes them).
    virtual void Forget() noexcept;

    // ---- audio thread ----
    virtual void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept;
    virtual void FeedConstant(int32_t channel, float value, int32_t count) noexcept;
    virtual void FeedBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept;
    /// Whether the panel shows what this slot's meter watches.
    bool IsLive() const noexcept;

    // ---- GUI thread ----
    /// True when the command was handled; the bar display is asked first. Throws ZeException
    /// "Could not acquire lock." when the RMS-length change cannot take the panel's lock.
    virtual bool HandleMenuCommand(int64_t command);
    /// Appends the meter's context menu entries (each a bold caption over a dimmed description),
    /// reading the source's options now: the loudness meter's modes (when selectable), the RMS
    /// windows of the crest meter, the bar display's own entries once the meter is created, then
    /// the prefiltering, target and AES-17 switches of those kinds and of the width meter.
    virtual void AddMenuItems(ZeMenu& menu);
    /// The right click on the bar display: the menu of AddMenuItems at the pointer, held by the
    /// clicked control; the chosen entry goes to HandleMenuCommand, its failure to the error box.
    void OpenMenu(ZeControl* control);
    /// The loudness and loudness-range slots' target marks: -t and +t LU around the target.
    virtual void UpdateTargetMarks();
    /// The setters a plug-in configures its meter with once the meter exists (nothing before):
    /// shown flag and its default (both views), the graph view's colour and its default, whether
    /// the graph view has a colour of its own, the category list and the second label (the lower
    /// text of both views), and whether the panel refreshes the views.
    virtual void SetVisible(bool visible);
    virtual void SetColour(ZeColor colour);
    virtual void SetHasColour(bool has);
    virtual void SetCategories(const ZeString& text);
    virtual void SetSecondLabel(const ZeString& text);
    virtual void SetAvailable(bool available);

    /// Asks for the loudness target in a text-entry dialog; the entry hook lets tests answer.
    using TargetEntry = bool (*)(ZeString& text);
    static TargetEntry s_targetEntry;

    /// Whether the kind shows in the time graph alone (no bar).
    bool IsGraphOnly() const noexcept;

    ZeMeterKind kind;
    ZeString label;
    ZeString name;
    bool created = false;
    ZePluginMeterSource* source = nullptr;
    ZePluginBarDisplay* display = nullptr;
    ZePluginGraphMeter* graphView = nullptr;
    double tolerance = 3.0;
    /// For the gain meter: its range in dB.
    double gainMinimum = -48.0;
    double gainMaximum = 48.0;
    int32_t maximumChannels = 8;

protected:
    ZePluginMeterSource* MakeSource() const;
    ZeBarLayout BarLayout() const noexcept;
    ZeMeters* m_meters = nullptr;
};

/// The "Stereo" pair: mid and side slots fed together; a menu command goes to the mid slot first.
class ZeMeterPairSlot : public ZeMeterSlot
{
public:
    ZeMeterPairSlot();
    void Create(ZeMeters& meters, const ZeMeterSlotSettings& settings) override;
    /// Creates the pair with the side member's own colour.
    void CreatePair(ZeMeters& meters, const ZeMeterSlotSettings& mid, const ZeMeterSlotSettings& side);
    void Forget() noexcept override;
    void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept override;
    void FeedConstant(int32_t channel, float value, int32_t count) noexcept override;
    void FeedBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept override;
    bool HandleMenuCommand(int64_t command) override;
    /// The entries of the mid slot, then those of the side slot.
    void AddMenuItems(ZeMenu& menu) override;
    void SetVisible(bool visible) override;
    void SetColour(ZeColor colour) override;
    void SetHasColour(bool has) override;
    void SetCategories(const ZeString& text) override;
    void SetSecondLabel(const ZeString& text) override;
    void SetAvailable(bool available) override;

    ZeMeterSlot mid;
    ZeMeterSlot side;
};

/// A band meter of two sources in one dual-source bar, each source with its graph view, the three
/// meters and the two sources driven through one band meter group. Two variants, by the second
/// source's kind:
/// - GainReduction: the band's peak and its gain change (the slot's own source); the relative bar
///   hangs the gain change from the peak and "Show gain reduction value" switches its text to it.
/// - Peak: two peaks (a band's input and output); the bar runs between them.
/// The slot's name names the bar and the second view, the first name the first view (their stored
/// settings keep those names). Audio thread: the feeds only; GUI thread for the rest.
class ZeDualSourceMeterSlot : public ZeMeterSlot
{
public:
    ZeDualSourceMeterSlot(ZeMeterKind secondKind, const char* label, const char* name, const char* firstName);

    void Create(ZeMeters& meters, const ZeMeterSlotSettings& settings) override;
    void Forget() noexcept override;
    /// The second source (the gain changes or the output).
    void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept override;
    void FeedConstant(int32_t channel, float value, int32_t count) noexcept override;
    void FeedBlock(const float* const* channels, int32_t count, int32_t channelCount) noexcept override;
    /// The first source (the band's signal).
    void FeedFirst(const float* const* channels, int32_t count, int32_t channelCount) noexcept;
    /// The bar's own entries (held maximum, the secondary text).
    bool HandleMenuCommand(int64_t command) override;
    void AddMenuItems(ZeMenu& menu) override;
    void SetVisible(bool visible) override;
    /// The views' availability, and the three meters' enabled state through the group.
    /// The setters go through the band meter group: availability and the texts to all three
    /// meters, the colour and the own-colour switch to both views.
    void SetAvailable(bool available) override;
    void SetColour(ZeColor colour) override;
    void SetHasColour(bool has) override;
    void SetCategories(const ZeString& text) override;
    void SetSecondLabel(const ZeString& text) override;

    ZeString firstName;
    ZeDualSourceMeter* bar = nullptr;
    ZePluginMeterSource* firstSource = nullptr;
    ZePluginGraphMeter* firstView = nullptr;
    ZeBandMeterGroup group;
};
