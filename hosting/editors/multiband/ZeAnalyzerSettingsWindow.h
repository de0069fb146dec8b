// ZeAnalyzerSettingsWindow: the window that edits one spectral analyzer's settings on five pages
// (main, advanced, graphs, sonogram, prefiltering), with presets of the whole settings and of the
// prefiltering curve; and the settings panel of one analyzer graph.
#pragma once

#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <memory>

class ZeEnvelopeCurve;
class ZeGraphAxis;
class ZeGraphEditor;
class ZePanel;
class ZeSpectralAnalyzer;
class ZeValueToColor;
struct ZeAnalyzerGraphStyle;

/// The forms of analysis set-up that the settings ask for after a change.
enum class ZeAnalyzerSetup : uint8_t
{
    /// Set up again at the current FFT size without pushing the processing settings (averaging,
    /// decay, channel mode...) to the channel states: a re-tuning.
    Tuning,
    /// Set up again at the current FFT size with the processing settings applied.
    Apply,
    /// Set up at the FFT size of the settings (also when the analysis keeps a fixed size), applied.
    NewFFTSize,
    /// Set up at the FFT size of the settings without applying: the prefiltering changed.
    Prefilter,
};

/// What the settings window asks of whoever runs the analysis behind the settings (the plug-in
/// that owns the analyzer and its views). All calls come on the GUI thread.
class ZeAnalyzerSettingsTarget
{
public:
    virtual ~ZeAnalyzerSettingsTarget() = default;
    /// The views take the graph settings (looks, opacities, the level range) and repaint.
    virtual void ApplyGraphSettings() = 0;
    virtual void RepaintViews() = 0;
    /// Runs the analysis set-up of that form at the current sample rate (nothing below 1 Hz). The
    /// target takes the analyzer's lock itself.
    virtual void SetupAnalysis(ZeAnalyzerSetup kind) = 0;
    /// Hands TimeResolution to the analysis; called under the analyzer's lock.
    virtual void ApplyTimeResolution() = 0;
    /// Clears averages, maxima and graph states; called under the analyzer's lock.
    virtual void ResetAnalysis() = 0;
    /// The current 1024-point curve of a graph (0 to 4); false when it has none.
    virtual bool GetGraphCurve(int32_t graph, float* curve) = 0;
};

/// A control of the analyzer settings editor whose content needs the style's 0x60 by 0x18: 96
/// scaled horizontally by 24 scaled vertically at the control's scale (as the colour map editor).
/// GUI thread.
class ZeAnalyzerSettingsControl : public ZeControl
{
public:
    static constexpr int32_t kMinimalWidth = 0x60;
    static constexpr int32_t kMinimalHeight = 0x18;

    ZeAnalyzerSettingsControl(ZeControl* parent, const ZeString& id);

    ZeSize GetContentMinimalSize(ZeSize size) override;
};

/// The "Analyzer settings" window of one ZeSpectralAnalyzer: a tab set over the pages "Main",
/// "Advanced", "Graphs", "Sonogram" and "Prefiltering", every control bound straight to a field of
/// the analyzer; each change runs its reaction (the On... handlers) through the target. Presets:
/// the whole settings ("ZeSpectralAnalyzer", with clipboard Copy and Paste) and the prefiltering
/// curve ("ZeSpectralAnalyzerPrefilter"). The analyzer and the target (may be null: the reactions
/// then only repaint the window) are borrowed and must outlive the window. At most one window per
/// analyzer through Open. A lock that cannot be taken raises "Could not acquire lock.". GUI thread.
class ZeAnalyzerSettingsWindow final : public ZeControl
{
public:
    /// Builds the window hidden. Without fullSettings the Enable button and the Smoothness and
    /// Averaging knobs are left out. owner is the control whose window the new one belongs to.
    ZeAnalyzerSettingsWindow(ZeControl* owner, const ZeString& id, ZeSpectralAnalyzer* analyzer, bool fullSettings,
                             ZeAnalyzerSettingsTarget* target = nullptr);
    ~ZeAnalyzerSettingsWindow() override;

    /// Closes the analyzer's open window, if any, then builds ("AnalyzerSettings") and shows a new one.
    static ZeAnalyzerSettingsWindow* Open(ZeControl* owner, ZeSpectralAnalyzer* analyzer, bool fullSettings,
                                          ZeAnalyzerSettingsTarget* target);
    static ZeAnalyzerSettingsWindow* Find(const ZeSpectralAnalyzer* analyzer) noexcept;
    static void Close(const ZeSpectralAnalyzer* analyzer);

    // ---- the analyzer's spectra on the clipboard ----
    /// Puts a 1024-point curve on the clipboard as a "ZeAnalyzerSpectrum" element (compact form),
    /// saved as the analyzer's StoreSpectrumCurve saves it.
    static void CopySpectrum(const float* values);
    /// Reads the clipboard into the analyzer's comparison curve (StoreSpectrumCurve), switches the
    /// comparison on (a clipboard without a curve keeps the previous one) and has the target (when
    /// given) set the analysis up again without rebuilding it.
    static void PasteSpectrum(ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target);

    // ---- reactions of the controls ----
    void OnAnalyzerEnableChanged();
    void OnAnalyzerLookChanged();
    void OnAnalyzerViewRangeChanged();
    void OnAnalyzerSetupChanged();
    void OnAnalyzerTuningChanged();
    void OnAnalyzerFFTChanged();
    void OnAnalyzerPrefilterChanged();
    void OnAnalyzerSmoothnessChanged();
    void OnAnalyzerTimeResolutionChanged();
    void OnAnalyzerViewsRepaint();
    void OnAnalyzerReset();
    /// With ctrl: saves the graph's analysis as CSV (a file dialog first); otherwise puts its
    /// 1024-point curve on the clipboard. graph < 0 takes the first enabled graph; a disabled graph
    /// copies nothing.
    void OnCopyAnalysis(int32_t graph, bool ctrl);
    /// The clipboard's analysis becomes the comparison curve.
    void OnPasteAnalysis();

    /// Hands the window a target it owns from now on (for owners that make one per window).
    void AdoptTarget(std::unique_ptr<ZeAnalyzerSettingsTarget> target);
    ZeSpectralAnalyzer* GetAnalyzer() const noexcept { return m_analyzer; }
    ZeAnalyzerSettingsTarget* GetTarget() const noexcept { return m_target; }
    ZeControl* GetTabSet() const noexcept { return m_tabs; }
    ZeControl* GetSourceSelector() const noexcept { return m_sourceSelector; }
    ZePanel* GetGraphPanel(int32_t i) const noexcept { return i >= 0 && i < 5 ? m_graphPanels[i] : nullptr; }
    ZePanel* GetComparisonPanel() const noexcept { return m_comparisonPanel; }
    ZeGraphEditor* GetPrefilterEditor() const noexcept { return m_prefilterEditor; }
    ZeValueToColor* GetColorMapEditor() const noexcept { return m_colorMap; }
    /// The control of the id anywhere in the window, or null.
    ZeControl* FindControl(const char* id) const;
    /// Shows the page of a tab (0 Main ... 4 Prefiltering).
    void SelectPage(int32_t page);

    /// The settings presets: the whole analyzer through ZeSpectralAnalyzer::Store, saved under the
    /// lock taken shared and loaded under it exclusively; a load re-applies looks and set-up.
    struct SettingsPresets final : ZeStoredPresetObject
    {
        explicit SettingsPresets(ZeAnalyzerSettingsWindow& owner)
            : window(owner)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeAnalyzerSettingsWindow& window;
    };
    /// The prefiltering presets: the analyzer's PrefilterEnvelope, under the lock as above.
    struct PrefilterPresets final : ZeStoredPresetObject
    {
        explicit PrefilterPresets(ZeAnalyzerSettingsWindow& owner)
            : window(owner)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeAnalyzerSettingsWindow& window;
    };
    SettingsPresets settingsPresetObject{*this};
    PrefilterPresets prefilterPresetObject{*this};
    ZePresetManager settingsPresets;
    ZePresetManager prefilterPresets;

private:
    ZePanel* AddPage(const char* id, const char* caption, const char* help, bool captioned = false);
    void BuildMainPage();
    void BuildAdvancedPage();
    void BuildGraphsPage();
    void BuildSonogramPage();
    void BuildPrefilteringPage();
    /// One graph's panel (the graph panel of the views): enable switch, colours, peaks,
    /// micro-sonogram, fill and the opacities and line width.
    ZePanel* AddGraphPanel(ZeControl* parent, const char* name, bool showHelp, bool* enabled,
                           ZeAnalyzerGraphStyle& style, bool twoColors, int32_t styleIndex);
    /// A colour-select button on an analyzer colour (kept in step through a mirror).
    ZeControl* AddColorButton(ZeControl* parent, const char* id, uint32_t* color);
    /// After a preset load: colour buttons and map editor take the analyzer's colours again, the
    /// looks go to the views, the set-up runs, the window repaints and posts its change event.
    void AfterLoad(bool settings);
    void RunSetup(ZeAnalyzerSetup kind);

    ZeSpectralAnalyzer* m_analyzer;
    ZeAnalyzerSettingsTarget* m_target;
    std::unique_ptr<ZeAnalyzerSettingsTarget> m_ownedTarget;
    bool m_fullSettings;
    ZeControl* m_tabs = nullptr;
    ZePanel* m_pages = nullptr;
    ZeControl* m_sourceSelector = nullptr;
    ZeControl* m_peakDetectionKnob = nullptr;
    ZeControl* m_peakThresholdKnob = nullptr;
    ZeControl* m_averagingKnob = nullptr;
    ZeControl* m_slopeKnob = nullptr;
    ZeControl* m_gainKnob = nullptr;
    ZeControl* m_deharmonizeKnob = nullptr;
    ZeControl* m_decayKnob = nullptr;
    ZeControl* m_fftSizeSwitcher = nullptr;
    ZeControl* m_overlapSwitcher = nullptr;
    ZeControl* m_windowTypeSwitcher = nullptr;
    ZeControl* m_channelModeSelector = nullptr;
    ZePanel* m_graphPanels[5] = {};
    ZePanel* m_comparisonPanel = nullptr;
    ZeControl* m_depthTracker = nullptr;
    ZeGraphEditor* m_prefilterEditor = nullptr;
    std::unique_ptr<ZeEnvelopeCurve> m_prefilterCurve;
    std::unique_ptr<ZeGraphAxis> m_levelAxis;
    std::unique_ptr<ZeGraphAxis> m_frequencyAxis;
    ZePanel* m_graphsPage = nullptr;
    ZeValueToColor* m_colorMap = nullptr;
    /// A graph panel and its enable flag, for the panel's Enable switch.
    struct GraphPanelLink
    {
        ZePanel* panel = nullptr;
        bool* enabled = nullptr;
    };
    GraphPanelLink m_graphLinks[6];
    struct ColorMirror;
    std::unique_ptr<ColorMirror[]> m_colors;
    int32_t m_colorCount = 0;
};

/// Saves a 1024-point analysis as CSV after asking for the file ("Save analysis as CSV"); a
/// cancelled dialog writes nothing, a failed write shows the error box over the owner.
void ZeSaveAnalysisAsCSV(ZeControl* owner, const float* curve);
