// ZePluginEditorPanel: the generic parameter editor of a plug-in, laid out from its parameter list.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPluginBase;
class ZeGroupParameter;
class ZeLayoutGrid;
class ZeOverlayLayout;
class ZeParameter;
class ZeValueParameter;
class ZeScroller;
class ZeTabItem;
class ZeTabSet;
struct ZePluginEventArgs;

/// A tab set with its page panel, made by the generic editor for a run of tab parameters.
class ZeTabSetHolder : public ZeControl
{
public:
    ZeTabSetHolder(ZeControl* parent, const ZeString& id);
    ~ZeTabSetHolder() override;

    ZeTabSet* tabSet = nullptr;
    ZePanel* pagePanel = nullptr;
    /// One page shown at a time; owned by the page panel's layout list.
    ZeOverlayLayout* pageLayout = nullptr;
};

/// Shows a plug-in's parameters: every parameter of its list that is not hidden gets its control
/// (with a label where the control asks for one) in grids, inside group panels and tab pages, as
/// the parameters' editor hints say. The panel shows its contents inside a scroller or over its
/// whole area, keeps the advanced parameters in an "Advanced settings" window of its own, re-measures
/// itself when the plug-in posts OnParameterLayoutChanged, and forgets the plug-in (and makes the
/// parameters forget their controls) before its controls go.
///
/// Ownership: the plug-in is borrowed and must outlive the panel or be replaced by Fill(nullptr)
/// first; the controls are children of the panel; the advanced window is owned. GUI thread.
class ZePluginEditorPanel : public ZePanel
{
public:
    ZePluginEditorPanel(ZeControl* parent, const ZeString& id, bool withCaption, bool withScroller);
    ~ZePluginEditorPanel() override;

    /// Shows the plug-in (null: nothing); nothing happens when it is the one shown already.
    void Fill(ZeAudioPluginBase* plugin, bool advanced);
    /// Forgets the plug-in and deletes the contents; whether any control was deleted.
    bool Clear();
    /// The control under which the contents are built.
    ZeControl* GetContentParent() const;
    /// Hides the user and right panels that hold no control.
    void UpdateSidePanels();
    /// Toggles the advanced window (shown: hidden; hidden: shown).
    void OnAdvancedButton();

    /// The group's randomizer, then every parameter of the group runs its own randomisation (a
    /// randomizable one without any takes a random position); the group is switched on and the
    /// plug-in refreshed after the load. A ZeException is shown in an error box.
    void RandomizeGroup(ZeGroupParameter& group);
    /// A random preset of the group's own presets, then the same refresh.
    void RandomPresetForGroup(ZeGroupParameter& group);

    void UpdateClipRect() override;
    /// Documents the advanced window, when there is one, as a pop-up of the section in progress.
    void DocumentationHook(void* argument) override;

    ZeAudioPluginBase* GetPlugin() const noexcept { return m_plugin; }
    ZePluginEditorPanel* GetAdvancedWindow() const noexcept { return m_advancedWindow.get(); }
    ZeControl* GetStandardPanel() const noexcept { return m_standardPanel; }
    ZeControl* GetUserPanel() const noexcept { return m_userPanel; }
    ZeTabSetHolder* GetTabHolder() const noexcept { return m_lastTabHolder; }
    ZeScroller* GetScroller() const noexcept { return m_scroller; }
    ZePanel* GetFillPanel() const noexcept { return m_fillPanel; }

private:
    struct LayoutPass;
    /// Lays the parameters out in the content (the standard panel of a split layout): each by the
    /// row of its kind, then the advanced window when some parameter belongs to it.
    void BuildLayout(std::vector<ZeValueParameter*> list, bool advanced, bool hasAdvanced, bool noAdvancedButton);
    /// A group's panel in the layout of its row (or nested in the grid), its caption, collapse ring,
    /// presets and enable switch; its grid takes the parameters after it.
    void PlaceGroup(LayoutPass& pass, ZeValueParameter& p);
    /// A tab's page in the tab set (a new set when asked or when none is open yet).
    void PlaceTab(LayoutPass& pass, ZeValueParameter& p);
    /// The parameter's own value control in the grid, with its modulation button and label.
    void PlaceValue(LayoutPass& pass, ZeValueParameter& p);
    /// The advanced window, filled with the advanced parameters, and its button: in the caption of
    /// the group that asks for it, below the group that hosts it, or at the foot of the panel.
    void AddAdvancedWindow(bool noAdvancedButton, ZeControl* advancedHost, bool advancedCaption, ZeControl* current);
    /// The standard, user and right panels of the split layouts (in two columns with
    /// kEditorColumns).
    void BuildSplitPanels(ZeControl* content, uint8_t options);
    /// The group's preset bar on its panel, as its preset manager's bar options say.
    void AddGroupPresetButtons(ZePanel* panel, ZeGroupParameter* group);
    /// "Randomizer" and "RandomPreset" on the tab at list[index] when the next parameter is a group
    /// with presets that runs to the next tab.
    void AddTabRandomButtons(ZeTabSet& tabSet, ZeTabItem& item, const std::vector<ZeValueParameter*>& list,
                             size_t index);
    /// The plug-in's after-load set-up and refresh, and a repaint, after a group action.
    void FinishGroupAction(ZeGroupParameter& group);
    void OnLayoutEvent(ZePluginEventArgs& args);
    void ShowPage();
    bool ShowsScroller() const;

    ZeAudioPluginBase* m_plugin = nullptr;
    ZeTabSetHolder* m_tabHolder = nullptr;
    ZeScroller* m_scroller = nullptr;
    ZePanel* m_fillPanel = nullptr;
    ZeControl* m_standardPanel = nullptr;
    ZeOverlayLayout* m_pageLayout = nullptr;
    std::unique_ptr<ZePluginEditorPanel> m_advancedWindow;
    ZePluginEditorPanel* m_ownerPanel = nullptr;
    ZeControl* m_userPanel = nullptr;
    ZeControl* m_rightPanel = nullptr;
    ZeTabSetHolder* m_lastTabHolder = nullptr;
    bool m_withScroller = false;
    bool m_advancedMode = false;
};
