// ZeModuleListPanel: the module list of the order and selector plug-ins' editors, with its Add,
// Rename and Delete buttons.
#pragma once

#include "controls/panels/ZePanel.h"
#include "controls/values/ZeOrderControl.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeAudioPluginListBase;
class ZeAudioPluginOrder;
class ZeAudioPluginSelector;
class ZeButton;
class ZeListBoxModel;
class ZeListControl;
class ZeProcessorPasteBrowser;

/// The order form's list "Order": one row per module of an order plug-in, shown in the order of the
/// plug-in's permutation and coloured with each hosted plug-in's colour; a row dragged to another
/// place reorders the processing. Does not own the plug-in. GUI thread.
class ZeModuleOrderControl : public ZeOrderControl
{
public:
    ZeModuleOrderControl(ZeControl* parent, ZeAudioPluginOrder& owner);
    ~ZeModuleOrderControl() override;

    /// The rows anew from the plug-in's modules and its order; the selection stays, cut to the last row.
    void Refresh();
    ZeAudioPluginOrder& GetOwner() const noexcept { return *m_owner; }

    /// A row is on while its module's "Enabled" is; a double click switches it, and the row of a
    /// switched-off module is drawn faded.
    bool IsItemEnabled(int32_t position) override;
    /// Writes the module's "Enabled" at the position and announces it; true for any module's row.
    bool SetItemEnabled(int32_t position, bool on) override;

private:
    ZeAudioPluginOrder* m_owner;
};

/// The modules of a list host, one row each: in processing order for the order plug-in (form
/// "Order", a ZeModuleOrderControl, at most 12 modules), in module order for the selector plug-in
/// (form "Selector", at most 64; the selection is the running module). Add opens the processor
/// browser (effects for a host with inputs, generators for one without) and adds the choice, or
/// the processor on the clipboard with its settings; Rename asks for a name and confirms; Delete
/// removes the selected module. Each edit is one undo step of the host. Does not own the host;
/// owns its browser. GUI thread.
class ZeModuleListPanel : public ZePanel
{
public:
    static ZeModuleListPanel* ZeModuleListPanel_Order(ZeControl* parent, ZeAudioPluginOrder& owner);
    static ZeModuleListPanel* ZeModuleListPanel_Selector(ZeControl* parent, ZeAudioPluginSelector& owner);
    ~ZeModuleListPanel() override;

    /// Rebuilds the rows from the host's modules; the selection stays, cut to the last row.
    void Refresh();
    /// Selects the row without raising the list's events (the host moved the selection) and
    /// repaints.
    void ShowSelectedRow(int32_t row);
    void Add();
    void Rename();
    void Delete();
    /// Answers the browser: 9 the clipboard's processor with its settings, 10 + k catalogue entry k.
    void OnBrowserResult(int64_t value);

    /// The order control's drag changed the order: the plug-in takes it as its order code (the
    /// host hears "Order" change).
    void OnOrderChanged();

    bool IsOrderForm() const noexcept { return m_order != nullptr; }
    int32_t GetLimit() const noexcept { return IsOrderForm() ? 12 : 64; }
    /// The selector form's list (null in the order form).
    ZeListControl* GetList() const noexcept { return m_list; }
    /// The order form's list (null in the selector form).
    ZeModuleOrderControl* GetOrderControl() const noexcept { return m_orderControl; }
    /// The number of rows, the selected row (a list position) and the text of a row, in either form.
    int32_t GetRowCount() const;
    int32_t GetSelectedRow() const;
    ZeString GetRowText(int32_t row) const;
    /// Selects a row; with notify the list's events follow as a user's choice would raise them.
    void SelectRow(int32_t row, bool notify);
    ZeProcessorPasteBrowser* GetBrowser() const noexcept { return m_browser.get(); }

    /// Asks for the new name (the text holds the present one); false when cancelled. The edit
    /// dialog "Rename module" unless replaced.
    std::function<bool(ZeString& text)> editName;
    /// Asks whether to rename; the question about lost connections unless replaced.
    std::function<bool()> confirmRename;

private:
    ZeModuleListPanel(ZeControl* parent, ZeAudioPluginListBase& owner, ZeAudioPluginOrder* order);
    void Build(const ZeString& listId);
    /// The module index of the selected row (-1 without modules).
    int32_t SelectedPosition() const;

    ZeAudioPluginListBase* m_owner;
    ZeAudioPluginOrder* m_order;
    ZeListControl* m_list = nullptr;
    ZeListBoxModel* m_model = nullptr;
    ZeModuleOrderControl* m_orderControl = nullptr;
    ZeButton* m_add = nullptr;
    ZeButton* m_rename = nullptr;
    ZeButton* m_delete = nullptr;
    std::unique_ptr<ZeProcessorPasteBrowser> m_browser;
};
