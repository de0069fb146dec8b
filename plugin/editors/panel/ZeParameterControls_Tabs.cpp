// ZeParameterControls: the tab parameter's page tab with its switch, and the selection the tab set
// shows.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "controls/panels/ZeTabSet.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"

void ZeParameterControls::AttachTab(ZeTabParameter& tab, ZeTabSet* tabSet, ZeTabItem* tabItem)
{
    if (tabSet != nullptr)
        if (ZeParameterConnection* connection = ZeParameterConnection::Connect(tab, *tabSet, ZeParameterRole::Tab))
            connection->tabItem = tabItem;
    // A change of the page (a load, the host) shows it in the editor.
    ZeTabParameter* self = &tab;
    tab.OnChange.AddHandlerUnique(self, [self](ZeParameterEventArgs&) { SelectTab(*self); });
    if (tabItem == nullptr)
        return;
    if (auto* group = dynamic_cast<ZeGroupParameter*>(tab.SwitchParameter))
    {
        tabItem->enableFlag = group->GetSwitchFlag();
        tabItem->EnableEvent.AddHandlerUnique(group, [group](ZeControlEventArgs&) { group->OnSwitchEdited(); });
    }
    else if (tab.SwitchValue != nullptr)
        tabItem->enableFlag = tab.SwitchValue;
}

void ZeParameterControls::SelectTab(ZeTabParameter& tab)
{
    if (ZeTabSet* tabSet = GetTabSet(tab))
        tabSet->SetSelection(tab.SelectedTab, true);
}

ZeTabSet* ZeParameterControls::GetTabSet(const ZeTabParameter& tab) noexcept
{
    return static_cast<ZeTabSet*>(ZeParameterConnection::FindControl(tab, ZeParameterRole::Tab));
}

ZeTabItem* ZeParameterControls::GetTabItem(const ZeTabParameter& tab) noexcept
{
    ZeParameterConnection* connection = ZeParameterConnection::Find(tab, ZeParameterRole::Tab);
    return connection != nullptr ? connection->tabItem : nullptr;
}
