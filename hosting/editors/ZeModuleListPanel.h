// ZeModuleListPanel: the module list of the order and selector plug-ins' editors, with its Add,
// Rename and Delete buttons.
#pragma once

#include "controls/panels/ZePanel.h"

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

/// The modules of a list host, one row each: in processing order for the order plug-in (form
/// "Order", at most 12 modules), in module order for the selector plug-in (form "Selector", at most
/// 64; the selection is the running module). Add opens the processor browser (effects for a host
/// with inputs, generators for one without) and adds the choice, or the processor on the
/// clipboard with its settings; Rename asks for a name and confirms; Delete removes the selected
/// module. Each edit is one undo step of the host. Does not own the host; owns its browser. GUI
/// thread.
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

    bool IsOrderForm() const noexcept { return m_order != nullptr; }
    int32_t GetLimit() const noexcept { return IsOrderForm() ? 12 : 64; }
    ZeListControl* GetList() const noexcept { return m_list; }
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
    ZeButton* m_add = nullptr;
    ZeButton* m_rename = nullptr;
    ZeButton* m_delete = nullptr;
    std::unique_ptr<ZeProcessorPasteBrowser> m_browser;
};
