// ZeHostSyncBase's panel: the "Sync" caption and help, the header's enable button and the sync
// parameters' labelled controls.
#include "plugin/parameters/ZeHostSync.h"

#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <algorithm>

void ZeHostSyncBase::CreatePanel(ZeControl* panel, bool withEnableButton)
{
    panel->SetCaption(ZeString("Sync"), 2);
    panel->SetHelp(Header.GetHelpText());
    if (withEnableButton)
        Header.CreateEnableButton(panel);
    ZeValueParameter* parameters[kMaxPanelParameters];
    const int32_t count = GetPanelParameters(parameters);
    ZeLayout* layout = panel->layouts.Count() > 0
                           ? panel->layouts[panel->layouts.Count() - 1]
                           : new ZeLayoutGrid(panel, 2 * std::max<int32_t>(1, Header.GetColumnCount()));
    for (int32_t i = 0; i < count; ++i)
        parameters[i]->CreateLabel(panel, layout, true, true);
}
