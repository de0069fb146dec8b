// The editors of the hosting plug-in kinds: the module lists, the modular designer, the tabbed
// multi-plug-in, the multiband plug-in and the synthesizer.
#pragma once

#include "hosting/ZeAudioPluginListBase.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/ZeAudioPluginMulti.h"
#include "hosting/ZeAudioPluginOrder.h"
#include "hosting/instruments/ZeSynthesizer.h"
#include "hosting/multiband/ZeAudioPluginMB.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <memory>
#include <vector>

class ZeAlphaMask;
class ZeAnalyzerSettingsTarget;
class ZeGraph;
class ZeGraphAxis;
class ZeAnalyzerView;
class ZeExternalEditors;
class ZeModularGrid;
class ZeModularPluginPanel;
class ZeModuleListPanel;
class ZePluginPanel;
class ZeBandGraph;
class ZeBandMenu;
class ZeCaptionButton;
class ZeCollapsiblePanel;
class ZeLayout;
class ZePanel;
class ZeTabSet;
struct ZeBandGraphEventArgs;
struct ZeDocumentationContext;

/// The editor of a ZeAudioPluginListBase: the module list, the parameters panel that shows the
/// selected module's editor and the external editor windows of the others. Made by the hosting
/// editor kit (ZeHostingEditorKit; the order and the selector plug-ins get the subclasses with their
/// list forms); see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginListBaseEditor : public ZeAudioPluginEditor
{
public:
    using Module = ZeAudioPluginListBase::Module;

    explicit ZeAudioPluginListBaseEditor(ZeAudioPluginListBase& plugin);
    ~ZeAudioPluginListBaseEditor() override;

    /// The list plug-in's editor object, made through the plug-in when it has none yet.
    static ZeAudioPluginListBaseEditor& Of(ZeAudioPluginListBase& plugin)
    {
        return static_cast<ZeAudioPluginListBaseEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    /// The editor: the collapsible "Module list" on the left with the list panel (CreateListPanel)
    /// in it, and the captioned parameters panel "PluginParameters" beside it, which shows the
    /// selected module's editor.
    void BuildPluginEditor(ZeControl* client) override;
    /// Under the editor lock: the list panel and the parameters panel forgotten (ReleaseEditor),
    /// then the base's teardown of the contents. "Could not acquire lock." when the lock is busy.
    void DestroyEditorContents() override;
    /// The plug-in's own GUI set-up, then the parameters panel and every external window captioned
    /// with the name of the module it shows.
    void SetupGUI() override;
    /// The list panel's rows anew, then the window painted anew.
    void OnDisplayChanged() override;
    /// A module was renamed: ShowSelectedEditor.
    void OnStructureChanged() override { ShowSelectedEditor(); }
    /// The modules shown in external windows are updated; emptied windows are deleted.
    void OnPeriodicUpdate() override;
    /// ShowSelectedEditor.
    void OnStateLoaded() override { ShowSelectedEditor(); }
    /// The module's editors close (CloseModuleEditors); for null the parameters panel empties and
    /// every external window goes.
    void OnSubPluginRemoved(const ZeAudioPlugin* plugin) override;

    // ---- module editors (hosting/editors/ZeAudioPluginListBase_Editors.cpp) ----
    /// The selected module's editor in the parameters panel, unless it is shown elsewhere; an empty
    /// panel when nothing is selected.
    void ShowSelectedEditor();
    /// The module's editor in the panel (captioned with its name); no module empties the panel; a
    /// plug-in with an editor window of its own leaves the panel as it is.
    void ShowModuleInPanel(ZePluginPanel* panel, Module* module, bool external);
    void SetPanelCaption(ZePluginPanel* panel, Module* module);
    /// Opens the external editor window of the module at the item index ("ExternalEditor" + its
    /// caption, captioned with its name), or closes it when it is open.
    ZePluginPanel* ExternalEditor(int32_t index);
    ZePluginPanel* FindExternalEditor(const Module& module) const noexcept;
    /// A closed window is emptied (and deleted by the next ProcessUpdate); the selected module's
    /// editor goes back into the parameters panel.
    void OnExternalEditorClosed(ZePluginPanel& window);
    /// Empties the panel, then ShowSelectedEditor.
    void ClearPanel(ZePluginPanel* panel);
    /// Empties the parameters panel and deletes every external window.
    void ReleaseEditor();
    /// The list panel of the editor (the order or the selector form); null in the base.
    virtual ZeModuleListPanel* CreateListPanel(ZeControl* /*parent*/) { return nullptr; }
    /// Rebuilds the list panel's rows (nothing without a list panel).
    virtual void RefreshListControl();
    /// The list panel's change event: the selected module's editor is shown (ShowSelectedEditor).
    virtual void OnListPanelChanged() { ShowSelectedEditor(); }
    ZeExternalEditors& GetExternalEditors() const noexcept { return *m_externalEditors; }

    /// The panel the selected module's editor shows in (not owned; null without an editor).
    ZePluginPanel* ParametersPanel = nullptr;
    /// The module list of the editor (not owned; null without an editor).
    ZeModuleListPanel* ListPanel = nullptr;

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginListBase& m_plugin;

private:
    /// Empties the parameters panel and deletes the window that show the module's plug-in.
    void CloseModuleEditors(const Module& module);
    /// The parameters panel's "Maximize" caption button (added once), which opens the selected
    /// module's external window.
    void AddMaximizeButton(ZePluginPanel& panel);

    std::unique_ptr<ZeExternalEditors> m_externalEditors;
};

/// The editor of a ZeAudioPluginOrder: the list editor with the order form of the module list,
/// whose rows follow the "Order" parameter. Made by the hosting editor kit (ZeHostingEditorKit).
/// GUI thread.
class ZeAudioPluginOrderEditor : public ZeAudioPluginListBaseEditor
{
public:
    explicit ZeAudioPluginOrderEditor(ZeAudioPluginOrder& plugin);

    /// The order form of the module list (hosting/editors/ZeModuleListPanel.cpp).
    ZeModuleListPanel* CreateListPanel(ZeControl* parent) override;

protected:
    ZeAudioPluginOrder& m_order;
};

/// The editor of a ZeAudioPluginSelector: the list editor with the selector form of the module
/// list, which shows the selected module's row. Made by the hosting editor kit
/// (ZeHostingEditorKit). GUI thread.
class ZeAudioPluginSelectorEditor : public ZeAudioPluginListBaseEditor
{
public:
    explicit ZeAudioPluginSelectorEditor(ZeAudioPluginSelector& plugin);

    static ZeAudioPluginSelectorEditor& Of(ZeAudioPluginSelector& plugin)
    {
        return static_cast<ZeAudioPluginSelectorEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    /// The selector form of the module list (hosting/editors/ZeModuleListPanel.cpp).
    ZeModuleListPanel* CreateListPanel(ZeControl* parent) override;
    /// "Selector" changed (GUI thread, also after the host moved it): the list panel shows the
    /// selected module's row (hosting/editors/ZeModuleListPanel.cpp).
    void RepaintListControl();
    /// ZeAudioPluginSelector::OnListChanged, then the selected module's editor.
    void OnListPanelChanged() override;

protected:
    ZeAudioPluginSelector& m_selector;
};

/// The editor of a ZeAudioPluginModular: the designer (the grid and the selected module's panel)
/// and the external editor windows of the modules. Made by the hosting editor kit
/// (ZeHostingEditorKit); see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginModularEditor : public ZeAudioPluginEditor
{
public:
    using Module = ZeAudioPluginModular::Module;

    explicit ZeAudioPluginModularEditor(ZeAudioPluginModular& plugin);
    ~ZeAudioPluginModularEditor() override;

    /// The modular plug-in's editor object, made through the plug-in when it has none yet.
    static ZeAudioPluginModularEditor& Of(ZeAudioPluginModular& plugin)
    {
        return static_cast<ZeAudioPluginModularEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    /// The plug-in's own GUI set-up, then the designer's panel and every external window captioned
    /// with the name of the module it shows.
    void SetupGUI() override;
    /// The designer (hosting/editors/ZeModularDesigner.cpp): the grid docked left, the selected
    /// module's editor in the panel "ModularPlugin" beside it.
    void BuildPluginEditor(ZeControl* client) override;
    /// Forgets the grid and the panel, then the base's teardown of the editor's contents.
    void DestroyEditorContents() override;
    /// The modules shown in external windows are updated; emptied windows are deleted.
    void OnPeriodicUpdate() override;
    /// ShowSelectedEditor.
    void OnStateLoaded() override { ShowSelectedEditor(); }
    /// The network changed (a module placed, deleted or soloed): ShowSelectedEditor.
    void OnStructureChanged() override { ShowSelectedEditor(); }
    /// The module's editors close (CloseModuleEditors); for null the designer's panel empties and
    /// every external window goes.
    void OnSubPluginRemoved(const ZeAudioPlugin* plugin) override;

    // ---- module editors (hosting/editors/ZeModularPluginPanel.cpp) ----
    /// Shows the module's plug-in in the panel (null: nothing); with relayout the panel is
    /// measured again and repainted.
    void ShowModule(ZePluginPanel* panel, Module* module, bool relayout);
    /// The "Banks" caption button of a module panel: the panel's banks window, opened afresh.
    void OnBanksButton(ZeModularPluginPanel& panel);
    /// ShowModule with the panel captioned by the module's name; nothing for a plug-in that has an
    /// editor window of its own.
    void ShowModuleInPanel(ZePluginPanel* panel, Module* module, bool external);
    void SetPanelCaption(ZePluginPanel* panel, Module* module);
    /// Opens the module's external editor window ("ExternalEditor" + its caption, captioned with
    /// its name) and lists it; when one is open already, closes it instead and answers null.
    ZePluginPanel* OpenExternalEditor(Module& module);
    /// OpenExternalEditor for the module in the cell (null for an empty cell).
    ZePluginPanel* ExternalEditor(int32_t lane, int32_t row);
    ZePluginPanel* FindExternalEditor(const Module& module) const noexcept;
    /// A closed external window is emptied (and deleted by the next ProcessUpdate); the selected
    /// module's editor then shows in the designer's panel.
    void OnExternalEditorClosed(ZePluginPanel& window);
    void ClearPanel(ZePluginPanel* panel);
    /// The selected module in the designer's panel, unless its editor is open in a window.
    void ShowSelectedEditor();
    /// The designer's grid (not owned; null without the designer).
    ZeModularGrid* DesignerGrid = nullptr;
    /// The designer's module panel (not owned; null without the designer).
    ZeModularPluginPanel* PluginPanel = nullptr;
    /// The external editor windows (owned).
    ZeExternalEditors& GetExternalEditors() const noexcept { return *m_externalEditors; }

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginModular& m_plugin;

private:
    /// Empties the designer's panel and deletes the external window when they show the module.
    void CloseModuleEditors(const Module& module);

    std::unique_ptr<ZeExternalEditors> m_externalEditors;
};

/// The editor of a ZeAudioPluginMulti: the plug-in editor with the build steps of its kind. Made by
/// the hosting editor kit (ZeHostingEditorKit); see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginMultiEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeAudioPluginMultiEditor(ZeAudioPluginMulti& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The multi-plug-in's editor object, made through the plug-in when it has none yet.
    static ZeAudioPluginMultiEditor& Of(ZeAudioPluginMulti& plugin)
    {
        return static_cast<ZeAudioPluginMultiEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    /// The generic editor, then the "PluginTabs" panel: a tab per module (its switch bound to the
    /// module's PluginEnabled, dragging reorders the processing) and a page per module with the
    /// module's editor and an "Enable" caption button.
    void BuildPluginEditor(ZeControl* client) override;
    /// Under the editor lock: the plug-in's own contents, the tabs panel and every module's editor.
    void DestroyEditorContents() override;

    ZeControl* GetTabsPanel() const noexcept { return m_tabsPanel; }
    ZeTabSet* GetTabSet() const noexcept { return m_tabSet; }

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginMulti& m_plugin;

private:
    ZeControl* m_tabsPanel = nullptr;
    ZeTabSet* m_tabSet = nullptr;
    /// The tab set's order map: a copy of TabOrder while the editor is open.
    std::vector<int32_t> m_tabOrderMap;
    /// The module pages, in record order, while the editor is open.
    std::vector<ZeControl*> m_pages;
};

/// The editor of a ZeAudioPluginMB: the band graph and its view, the band panels with each band
/// plug-in's editor, the master panel, the global controls, the band menu and the crossover
/// analyzer's windows. Made by the hosting editor kit (ZeHostingEditorKit); see ZeAudioPluginEditor
/// for its ownership. GUI thread.
class ZeAudioPluginMBEditor : public ZeAudioPluginEditor
{
public:
    /// Connects the band graph's events and fills it from the plug-in's bands; the editor follows
    /// the crossover type from then on.
    explicit ZeAudioPluginMBEditor(ZeAudioPluginMB& plugin);
    ~ZeAudioPluginMBEditor() override;

    /// The multiband plug-in's editor object, made through the plug-in when it has none yet.
    static ZeAudioPluginMBEditor& Of(ZeAudioPluginMB& plugin)
    {
        return static_cast<ZeAudioPluginMBEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    /// The band graph, the band panels with each band plug-in's editor, the master panel and the
    /// global controls (nothing in the device-only mode; no graph and no band panels with
    /// FixedBands).
    void BuildPluginEditor(ZeControl* client) override;
    /// Forgets every editor pointer (and closes an open band menu) under the editor lock.
    void DestroyEditorContents() override;
    /// The settings window with the multiband panel "Dry/Wet affects..."
    /// (hosting/editors/multiband/ZeMultibandSettingsPanel.cpp).
    ZeControl* CreateSettingsPanel(ZeControl* parent) override;
    /// The bands changed: InitBandGraph.
    void OnStructureChanged() override { InitBandGraph(); }
    /// A separator and the four band-modulation items (values 10 to 13, the randomise icon), which
    /// the plug-in's OnModulatorMenuItem runs.
    void AddModulatorMenuItems(ZeMenu& menu) override;
    /// RefreshBandGraphView.
    void OnPeriodicUpdate() override { RefreshBandGraphView(); }
    /// The crossover panel and the master's enable button show the loaded switches.
    void OnStateLoaded() override;
    /// The numbered band meters (ZeMultibandMeterSet, made with the first meters panel).
    void AddCustomMeters() override;
    /// The standard meters that the band meters stand beside show current levels.
    void EndCreateMeters() override;

    // ---- band graph (hosting/editors/multiband/ZeAudioPluginMB_Editor.cpp) ----
    /// Rebuilds the band graph's handles, bands and switches from the band layout.
    void InitBandGraph();
    /// The band graph view's x range, x texts and graphs for the crossover type.
    void ConfigureBandGraph();
    /// The band menu for the band under the point (editor coordinates of the view); none there:
    /// nothing, an open menu stays.
    void OnBandGraphMenu(ZePoint point);
    /// The band graph view's documentation step: a band menu built for no band, documented as a
    /// pop-up of the page and deleted again (nothing outside a documentation run).
    void DocumentBandMenu(ZeDocumentationContext* context);
    /// A band graph switch: 0 mute, 1 solo, 2 bypass.
    void OnBandSwitchClicked(int32_t band, int32_t kind);
    /// Selects the band: its panel shows, and while the editor is shown its meters and the graph
    /// follow. Nothing without an editor window.
    void SelectBand(int32_t band);
    void SelectPreviousBand();
    void SelectNextBand();
    /// Loads DefaultBandState into the band's plug-in (after the confirmation when it is on).
    void ResetBandSettings(int32_t band);
    /// At most one of the pair on: the clicked one stays, the other goes off.
    void OnDryWetCompareClicked(bool hundred);
    void OnDryCompareClicked(bool hundred);
    /// The crossover analyzer's graphs into the band graph view, behind the band graph: both
    /// channels' curves of each of its five graph slots, then its comparison and sonogram, as the
    /// analyzer's settings show them (ConfigureBandGraph, for the frequency crossovers).
    void AddBandGraphs(ZeAnalyzerView& view);
    /// Puts a captioned control into the band editor: the control (when given) becomes the caption
    /// control's content and is laid out again; the caption control goes to the top of the plug-in
    /// parameter container; its help becomes the given help, or the control's own help when the
    /// given one is empty. Nothing before the editor's layout exists.
    void AttachBandControl(ZeControl* control, ZeControl* caption, const ZeString& help);
    /// Pulls the analyzer's newest spectrum into the band graph view (GUI thread).
    void RefreshBandGraphView();
    /// Opens the crossover analyzer's settings window over the owner's window (closing an open one;
    /// the editor's teardown closes it).
    void OpenCrossoverAnalyzerSettings(ZeControl* owner);
    /// What the crossover analyzer's buttons and settings window act through (the analysis set-up,
    /// the band graph's looks and repaint); made on first use, lives as long as the editor.
    ZeAnalyzerSettingsTarget& GetCrossoverAnalyzerTarget();

    // ---- band menu actions (hosting/editors/multiband/ZeBandMenu.cpp) ----
    void ToggleExpandBand(int32_t band);
    /// The band's gain (or panorama) to 0 dB (centre); all: every band slot.
    void ResetBandValue(int32_t band, bool panorama, bool all);
    /// count default bands under both set-up locks (after the confirmation when it is on).
    void CreateDefaultBands(int32_t count);
    /// The split value of a new band at an x pixel of the band graph view.
    double LimitAtPixel(int32_t x) const;
    /// "Copy analysis": the curve onto the clipboard, or with Ctrl held saved as CSV.
    void CopyCrossoverAnalysis(ZeControl* clicked);
    /// Asks for a file ("Save analysis as CSV") and writes the curve there; a cancelled dialog
    /// writes nothing. Nothing without a curve.
    void SaveCrossoverAnalysisAsCSV(ZeControl* owner);

    ZeAnalyzerView* GetBandGraphView() const noexcept { return m_bandGraphView; }
    ZeBandMenu* GetBandMenu() const noexcept { return m_bandMenu.get(); }
    const std::vector<ZePanel*>& GetBandPanels() const noexcept { return m_bandPanels; }
    ZePanel* GetMasterPanel() const noexcept { return m_masterPanel; }
    /// The "Crossover" panel around the band graph; null without an editor or CollapsibleBandEditor.
    ZeCollapsiblePanel* GetCrossoverPanel() const noexcept { return m_crossoverPanel; }
    ZeCaptionButton* GetMasterEnableButton() const noexcept { return m_masterEnable; }
    ZeControl* GetGlobalParametersPanel() const noexcept { return m_globalPanel; }
    /// The Level crossover's display of "CrossoverLevelValue" (null before the first configuration).
    ZeGraph* GetLevelDisplay() const noexcept { return m_levelDisplay.get(); }

    /// The band layout the editor shows and edits (owned for the editor's whole life).
    std::unique_ptr<ZeBandGraph> BandGraph;
    /// The band graph's mute, solo and bypass icons, loaded from their built-in data by every build.
    const ZeAlphaMask* GetSwitchIcon(int32_t kind) const noexcept { return m_switchIcons[kind].get(); }

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginMB& m_plugin;

private:
    std::unique_ptr<ZeAlphaMask> m_switchIcons[3];

    void ConnectBandGraph();
    void OnBandGraphEvent(int32_t what, const ZeBandGraphEventArgs& args);
    /// Shows the selected band's panel, hides the others.
    void ShowSelectedBandPanel();
    void BuildGlobalControls(ZeControl* panel);

    ZeAnalyzerView* m_bandGraphView = nullptr;
    ZeCollapsiblePanel* m_crossoverPanel = nullptr;
    std::vector<ZePanel*> m_bandPanels;
    ZeControl* m_bandContainer = nullptr;
    /// The plug-in parameter container's layout (global parameters, master, band panels).
    ZeLayout* m_bandEditorLayout = nullptr;
    ZePanel* m_masterPanel = nullptr;
    ZeCaptionButton* m_masterEnable = nullptr;
    ZeControl* m_globalPanel = nullptr;
    /// The band graph view's axes (gain; frequency, decibel, panorama, mid/side and percent along
    /// x) and the Level crossover's level display, made with the first configuration.
    std::unique_ptr<ZeGraphAxis> m_gainAxis;
    std::unique_ptr<ZeGraphAxis> m_frequencyAxis;
    std::unique_ptr<ZeGraphAxis> m_decibelAxis;
    std::unique_ptr<ZeGraphAxis> m_panoramaAxis;
    std::unique_ptr<ZeGraphAxis> m_midSideAxis;
    std::unique_ptr<ZeGraphAxis> m_percentAxis;
    std::unique_ptr<ZeGraph> m_levelDisplay;
    /// The analysis offered its sonogram and a crossover without a frequency axis took it away
    /// (ConfigureBandGraph gives it back with a frequency crossover).
    bool m_sonogramWithdrawn = false;
    /// Declared before the band menu, whose analyzer buttons use it.
    std::unique_ptr<ZeAnalyzerSettingsTarget> m_crossoverTarget;
    std::unique_ptr<ZeBandMenu> m_bandMenu;
};

/// The editor of a ZeSynthesizer: the plug-in editor with the build steps of its kind. Made by
/// the hosting editor kit (ZeHostingEditorKit); see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeSynthesizerEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeSynthesizerEditor(ZeSynthesizer& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The synthesizer's editor object, made through the plug-in when it has none yet.
    static ZeSynthesizerEditor& Of(ZeSynthesizer& plugin)
    {
        return static_cast<ZeSynthesizerEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    /// The generic editor, then CreateEditorHook on its client.
    void BuildPluginEditor(ZeControl* client) override;
    /// Asks for a micro-tuning (TUN) file over the editor and takes it as the custom tuning; a
    /// cancelled choice changes nothing (hosting/editors/ZeSynthesizerPanels.cpp).
    void LoadTuning();
    /// Adds the panels that are not parameters to the built editor, each where its host panel is.
    void CreateEditorHook(ZeControl* editor);

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeSynthesizer& m_plugin;
};
