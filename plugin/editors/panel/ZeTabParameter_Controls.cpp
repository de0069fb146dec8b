// The tab set of ZeTabParameter: the page's tab with its switch, and the selection it shows.
#include "plugin/parameters/kinds/ZeTabParameter.h"

#include "controls/panels/ZeTabSet.h"
#include "plugin/editors/panel/ZeParameterControls.h"

void ZeTabParameter::AttachTab(ZeTabSet* tabSet, ZeTabItem* tabItem)
{
    TabSet = tabSet;
    TabItem = tabItem;
    if (tabItem == nullptr)
        return;
    if (auto* group = dynamic_cast<ZeGroupParameter*>(SwitchParameter))
    {
        tabItem->enableFlag = group->GetSwitchFlag();
        tabItem->EnableEvent.AddHandlerUnique(group, [group](ZeControlEventArgs&) { group->OnSwitchEdited(); });
    }
    else if (SwitchValue != nullptr)
        tabItem->enableFlag = SwitchValue;
}

void ZeSelectParameterTab(ZeTabParameter& tab)
{
    if (tab.TabSet != nullptr)
        tab.TabSet->SetSelection(tab.SelectedTab, true);
}
