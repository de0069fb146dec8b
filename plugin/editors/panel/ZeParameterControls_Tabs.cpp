// ZeParameterControls: the tab parameter's page tab with its switch, and the selection the tab set
// shows.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "controls/panels/ZeTabSet.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"

namespace
{
/// A switch keeps its value in a byte and the tab's switch is a flag: the tab shows a flag of its
/// connection that mirrors the switch both ways. The tab's switch event writes the value as an edit
/// made through its control; a change of the value (a load, the host) shows on the tab. The
/// switch's own pulse is no state to show.
void AttachTabSwitch(ZeSwitchParameter& onOff, ZeTabItem& tabItem, ZeParameterConnection& connection)
{
    connection.tabSwitch = onOff.IsOn();
    tabItem.enableFlag = &connection.tabSwitch;
    ZeSwitchParameter* self = &onOff;
    bool* flag = &connection.tabSwitch;
    tabItem.EnableEvent.AddHandlerUnique(self,
                                         [self, flag](ZeControlEventArgs&)
                                         {
                                             if (self->SetOn(*flag))
                                                 self->NotifyChange(true, false, true);
                                         });
    // The connection lives as long as its tab set, which the subscription goes with.
    ZeParameterConnection* tie = &connection;
    onOff.OnChange.AddHandlerUnique(connection.GetControl(),
                                    [self, tie](ZeParameterEventArgs&)
                                    {
                                        if (self->IsPulsing() || tie->tabSwitch == self->IsOn())
                                            return;
                                        tie->tabSwitch = self->IsOn();
                                        tie->GetControl()->Invalidate();
                                    });
}
} // namespace

void ZeParameterControls::AttachTab(ZeTabParameter& tab, ZeTabSet* tabSet, ZeTabItem* tabItem)
{
    ZeParameterConnection* connection = nullptr;
    if (tabSet != nullptr)
        if ((connection = ZeParameterConnection::Connect(tab, *tabSet, ZeParameterRole::Tab)) != nullptr)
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
    else if (auto* onOff = dynamic_cast<ZeSwitchParameter*>(tab.SwitchParameter); onOff && connection)
        AttachTabSwitch(*onOff, *tabItem, *connection);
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
