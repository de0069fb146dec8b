// ZeMultiParameterManager: the window that lists every multiparameter of a plug-in and works on
// several at once (reorder by drag, group, copy and paste, insert, delete, reset, defaults,
// templates).
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZeAudioPlugin;
class ZeListControl;
class ZeMultiParameterList;
class ZeXMLElement;
struct ZeTemplateInclude;

/// The "Manage multiparameters" window ("MultiParameterManager"): the multi-selection list "List"
/// with one row per multiparameter position (a colour cell and the label), rows movable by drag,
/// and the "Group editing" panel of buttons. At most one per plug-in: Open toggles it. Every
/// action stores one undo step of the root plug-in and shows a ZeException's message in the error
/// box over the window. The plug-in must outlive the window. GUI thread.
class ZeMultiParameterManager final : public ZeControl
{
public:
    ZeMultiParameterManager(ZeControl* opener, ZeAudioPlugin* plugin, int32_t position);
    ~ZeMultiParameterManager() override;

    /// Opens the plug-in's manager over parent at position, or closes it when it is shown (the
    /// command toggles the window); answers the open manager or null.
    static ZeMultiParameterManager* Open(ZeControl* parent, ZeAudioPlugin* plugin, int32_t position);
    /// The plug-in's manager, or null.
    static ZeMultiParameterManager* Find(const ZeAudioPlugin* plugin) noexcept;
    /// Closes and deletes the plug-in's manager (nothing without one).
    static void Close(const ZeAudioPlugin* plugin);

    /// Every row's content rebuilt from its multiparameter, then the ordinary repaint.
    void Repaint();
    /// The row's content: a 20-pixel cell in the multiparameter's colour and its label.
    void RefreshRow(int32_t row);
    /// The STML text the row shows (empty outside the list).
    ZeString GetRowText(int32_t row) const;
    ZeListControl* GetList() const noexcept { return m_list; }
    /// One flag per row: selected.
    std::vector<bool> GetSelectedRows() const;

    // ---- the actions (the buttons and the list's events call these; each shows a ZeException's
    // message in the error box over the window) ----
    void OnDragStart();
    /// The rows' new order (row i shows old position order[i]) applied to the plug-in.
    void OnReordered();
    void OnActivate();
    void SetGroup();
    /// The selected rows as "MultiParameterSet" ("MP" with "Index" from the first selected row).
    void CopySelected();
    /// Builds the copied form of the selected rows into set (CopySelected's tree).
    void BuildCopy(ZeXMLElement& set) const;
    /// Loads the clipboard's "MultiParameterSet" at the current row; entries that would land past
    /// the last multiparameter are left out. A text that is not such a set changes nothing and
    /// shows the error.
    void PasteSelected();
    void PasteSet(ZeXMLElement& set);
    void InsertEmpty();
    void DeleteSelected();
    void ResetSelected();
    void CurrentToDefaults();
    void DefaultsToCurrent();
    void SaveTemplate();
    void ProcessTemplate();
    /// The template buttons' work on the list (ZeMultiParameterList::SaveTemplate, ProcessTemplate):
    /// a failure is shown in the error box, and processing shows the names it did not identify in
    /// the information viewer (ZeMultiParameterManager_Templates.cpp). Processing answers false when
    /// the template had no entry: then nothing changed, beforeApplying did not run and nothing needs
    /// refreshing.
    static void SaveTemplateAction(ZeMultiParameterList& list, const ZeString& path, const std::vector<bool>& selected,
                                   const ZeTemplateInclude& include);
    static bool ProcessTemplateAction(ZeMultiParameterList& list, const ZeString& path,
                                      const std::function<void()>& beforeApplying = {});

    static constexpr int32_t kRowHeight = 20;

private:
    void Rebuild();
    /// The plug-in brought up to date after an action (ZeAudioPlugin::ActualiseAfterChange), then
    /// the editor's multiparameter controls (full: rebuilt).
    void RefreshPlugin(bool full);

    ZeAudioPlugin* m_plugin;
    ZeListControl* m_list = nullptr;
    bool m_moving = false;
};

/// Closes what edits the plug-in's multiparameters (the manager too when closeManager is set).
void ZeCloseMultiParameterEditors(ZeAudioPlugin* plugin, bool closeManager);
