// ZeMeters: the metering part of an audio editor: sources, meter displays, graph meters, the time
// graph and the controls around them.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeButton;
class ZeCollapsiblePanel;
class ZeControl;
class ZeGraphEditor;
class ZeGraphMeterSettings;
class ZeLayout;
class ZeLock;
class ZeMeterSettings;
class ZeMeterSource;
class ZePitchDetectorProcessor;
class ZeSideLayout;
class ZeXMLElement;
struct ZeButtonDocumentArgs;
struct ZeControlEventArgs;
struct ZeControlMessage;
struct ZeStoreContext;

/// Shows the static-mode write position of the time graph: a gradient that ends at the position.
class ZeMeterPositionGraph : public ZeGraph
{
public:
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    /// Pixels from the plot's left edge.
    int32_t position = 0;
};

/// The meters panel: it owns the meter sources, the meter displays and the graph meters handed to
/// it, learns the channel count and the sample rate from its owner, answers the gates the audio
/// thread asks before it feeds a source, updates the displays at the owner's periodic update and
/// keeps its settings (stored as the "Meters" element). It builds its controls into the owner's
/// window: the meters view, the time-graph view and a "Disabled" view that share one rectangle,
/// the button lines and a pop-up window into which the whole panel can move.
///
/// Threads: the panel lives on the GUI thread. The audio thread reads the gates (`IsMeterFed`,
/// `IsGraphFed`) and `maximumChannels`, feeds the sources and the pitch detector and writes
/// `tempo`. The lists are changed, reset and deleted only under `lock` (the owner's processing
/// lock), so the audio thread never meets a half-deleted source; the gates read plain flags
/// without it and a change takes effect at the next block. The displays read the sources without
/// a lock. Ownership: sources, displays and graph meters from their Add call on; the controls
/// belong to the owner's window (the panel only points at them). Failures: the locked operations
/// throw ZeException "Could not acquire lock." and change nothing.
class ZeMeters : public ZeEventReceiver
{
public:
    // Display flags.
    static constexpr uint8_t kRows = 0x01;
    static constexpr uint8_t kValueBox = 0x02;
    static constexpr uint8_t kChannelTexts = 0x04;
    static constexpr uint8_t kCompactText = 0x08;
    static constexpr uint8_t kDeviceView = 0x10;
    // Feature bits.
    static constexpr uint8_t kDetectFeature = 0x01;
    static constexpr uint8_t kTempoSyncFeature = 0x02;
    // Button bits.
    static constexpr uint8_t kEnableButton = 0x01;
    static constexpr uint8_t kPopupButton = 0x02;
    static constexpr uint8_t kFreezeButton = 0x04;
    static constexpr uint8_t kTimeGraphButtons = 0x08;
    static constexpr uint8_t kSettingsButton = 0x10;

    ZeMeters();
    ~ZeMeters() override;
    ZeMeters(const ZeMeters&) = delete;
    ZeMeters& operator=(const ZeMeters&) = delete;

    // Lists (the panel owns the items from here on).
    void AddSource(ZeMeterSource* source);
    /// Appends the display, pushes the channel count and puts its control into the current row.
    void AddMeter(ZeMeterSettings* meter);
    void AddGraphMeter(ZeGraphMeterSettings* graphMeter);
    const ZeArray<ZeMeterSource*>& GetSources() const noexcept { return m_sources; }
    const ZeArray<ZeMeterSettings*>& GetMeters() const noexcept { return m_meters; }
    const ZeArray<ZeGraphMeterSettings*>& GetGraphMeters() const noexcept { return m_graphMeters; }

    // Channels, rate and buffers.
    void SetTimeResolution(int32_t channels, double rate);
    void SetChannelCount(int32_t count);
    void SetSampleRate(double rate);
    void PushChannelsAndRate();
    /// The silent buffer grown to at least n floats (zeros).
    float* GetSilentBuffer(int32_t n);
    /// Exactly `channels` pointers at the silent buffer of at least n floats.
    const float* const* GetSilentInputs(int32_t n, int32_t channels);

    // Gates and the periodic update.
    bool IsActive() const noexcept;
    bool IsMeterFed(const ZeMeterSettings& meter) const noexcept;
    bool IsGraphFed(const ZeMeterSettings& graphMeter) const noexcept;
    /// GUI thread, once per periodic update of the owner.
    void UpdateDisplay();
    void Repaint();

    // Resets and layout.
    void ResetMeters();
    void ResetHistory();
    /// Callers hold the lock.
    void SetHistoryPosition(int32_t historyPosition);
    void Relayout();
    void RefreshAfterLoad();
    /// A click on a value box (or a bar with per-channel texts): without Ctrl every meter is reset,
    /// with Ctrl only the clicked display.
    void OnMeterClicked(ZeMeterSettings& meter, uint8_t modifiers);

    /// Loads or saves the settings on the context's element (the "Meters" element).
    void Store(ZeStoreContext& context);
    /// The stored key of a display ("M") or a graph meter ("T"): the name without spaces and
    /// without anything but ASCII letters and digits, then the suffix.
    static ZeString GetStoreKey(const ZeString& name, char suffix);

    // Building (ZeMeters_Build.cpp).
    /// The full panel in the parent; side places the button line (0 left, 1 right, 2 top, 3 bottom).
    void Build(ZeControl* parent, int32_t side);
    void BuildMetersOnly(ZeControl* parent);
    void BuildTimeGraphOnly(ZeControl* parent, int32_t side);
    /// Buttons and displays into an existing container and/or graph editor; answers the rows layout.
    ZeLayout* BuildInto(ZeControl* container, ZeGraphEditor* editor, bool hideEditorOptions, int32_t side);
    void FinishBuild();
    void DestroyGUI();
    /// Deletes the settings window, hiding it first when it is shown (it then saves its state).
    void DeleteSettingsWindow() noexcept;
    /// Deletes the pop-up window with the controls it holds, hiding it first when it is shown (it
    /// then saves its state).
    void DeletePopupWindow() noexcept;
    void MoveTo(ZeControl* control);
    ZeCollapsiblePanel* BeginGroup(const ZeString& caption);
    void EndGroup();
    void FinishGroup(ZeCollapsiblePanel* group);
    ZeControl* GetContainer() const noexcept;
    ZeControl* AddMeterControl(ZeControl* control);
    void AddSpacer(int32_t number);
    void UpdateViews();
    void TogglePopup();
    void ClosePopup();
    bool IsPopupOpen() const noexcept { return popupWindow != nullptr; }

    // Time graph (ZeMeters_TimeGraph.cpp).
    ZeGraphEditor* CreateTimeGraphEditor(ZeControl* parent);
    void UpdateGraphAxes();
    void PrepareTimeGraphs(int32_t width);
    /// step +1 shows a shorter period, -1 a longer one.
    void OnSpeedStep(int32_t step);
    /// A Ctrl+wheel message over the time graph; answers whether it was taken.
    bool OnEditorWheel(const ZeControlMessage& message);
    void OnStaticModeChanged();
    void FitCycleToLength(double samplesPerCycle);
    /// Whole notes per cycle of a tempo sync value (0 for none).
    static double GetTempoSyncRate(int32_t value) noexcept;
    /// Seconds per pixel within 1e-6 to 1, the range the speed buttons and the wheel keep; a value
    /// that is no number (a damaged settings file) gives the default 0.005.
    static double LimitSecondsPerPixel(double value) noexcept;
    static constexpr double kDefaultSecondsPerPixel = 0.005;
    void UpdateSamplesPerPixel() noexcept;
    void FeedPitchDetector(const float* samples, int32_t count);
    void SetupPitchDetector();
    /// Makes the pitch detector (the settings window's "Detect" does it on first use).
    void CreatePitchDetector();
    /// The settings window; toggled by "TimeGraphSettings" and a right-click on the time graph.
    void ToggleSettingsWindow();
    /// The documentation request of "TimeGraphSettings": a settings window is built for the run,
    /// documented nested in the section in progress and destroyed; the panel's own window is not
    /// touched. Nothing without a documenter or a context.
    void DocumentSettingsWindow(ZeButtonDocumentArgs& request);

    bool GetMode() const noexcept { return *mode; }
    void SetMode(bool on) noexcept { *mode = on; }

    // State (public, as the panel's owner and its windows set it directly).
    bool built = false;
    ZeControl* hostControl = nullptr;
    ZeGraphEditor* externalEditor = nullptr;
    ZeControl* parentControl = nullptr;
    ZeControl* controlsPanel = nullptr;
    ZeControl* timeGraphControlsPanel = nullptr;
    ZeLayout* controlsLayout = nullptr;
    ZeLayout* timeGraphControlsLayout = nullptr;
    ZeControl* disabledPanel = nullptr;
    ZeControl* metersPanel = nullptr;
    ZeCollapsiblePanel* openGroup = nullptr;
    ZeLayout* rowsLayout = nullptr;
    ZeGraphEditor* timeGraphEditor = nullptr;
    ZeLayout* viewsLayout = nullptr;
    ZeButton* freezeButton = nullptr;
    ZeButton* switchButton = nullptr;
    ZeButton* popupButton = nullptr;
    ZeArray<ZeControl*> timeGraphButtons;
    ZeControl* groupContainer = nullptr;
    ZeSideLayout* groupSideLayout = nullptr;
    double sampleRate = 0.0;
    int32_t channelCount = 0;
    int32_t firstChannel = 0;
    int32_t samplesPerPixel = 1;
    int32_t graphWidth = 1;
    int32_t cycleLength = 0;
    ZeControl* settingsWindow = nullptr;
    ZeMeterPositionGraph positionMarker;
    bool freeze = false;
    ZeTimeGraphAxis firstAxis;
    ZeTimeGraphAxis secondAxis;
    ZeControl* popupWindow = nullptr;
    ZeControl* popupView = nullptr;
    std::unique_ptr<ZePitchDetectorProcessor> pitchDetector;
    /// The owner's processing lock; not owned.
    ZeLock* lock = nullptr;
    ZeControl* styleOwner = nullptr;
    bool detect = false;
    int32_t detectorSampleCount = 0;
    int32_t tempoSyncValue = 0;
    double guideValues[4] = {1.0, 1.0, 1.0, 1.0};
    ZeHorizontalMarkerGraph guideMarkers[4];
    /// The "Meters" settings kept while the panel is not built.
    std::unique_ptr<ZeXMLElement> pending;
    bool pendingSet = false;
    bool enabled = true;
    /// Written by the GUI thread at every update, read by the audio thread's gates.
    ZeSharedFlag onScreen{false};
    /// The mode flag in use: the own flag or an owner's variable.
    bool ownMode = false;
    bool* mode = &ownMode;
    bool staticMode = true;
    bool staticModeButtonOffered = true;
    int32_t maximumChannels = 8;
    int32_t position = -1;
    bool processHiddenGraphs = false;
    uint8_t displayFlags = kValueBox;
    int32_t nameFont = 1;
    int32_t valueFont = 0;
    int32_t valueBoxSize = 40;
    int32_t nameWidth = 80;
    double secondsPerPixel = kDefaultSecondsPerPixel;
    uint8_t features = 0;
    double tempo = 120.0;
    int32_t levelFloor = -40;
    uint8_t buttons = 0x1F;

private:
    void CreateButtons(bool vertical, int32_t externalContainer);
    void DeleteLists() noexcept;
    void RepaintWindowOf(ZeControl* control);
    void AttachTimeGraphEditor(ZeGraphEditor* editor);
    /// Under the lock, the sources' histories start again at the current position.
    void RestartHistoryAtPosition();

    ZeArray<ZeMeterSource*> m_sources;
    ZeArray<ZeMeterSettings*> m_meters;
    ZeArray<ZeGraphMeterSettings*> m_graphMeters;
    std::vector<float> m_silentBuffer;
    std::vector<const float*> m_silentInputs;
    /// A pop-up window closed from its own notification, deleted at the next chance.
    std::unique_ptr<ZeControl> m_closedPopup;
};
