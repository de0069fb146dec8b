// The modular plug-in's designer: the grid of modules beside the panel of the selected module.
#include "controls/panels/ZeCollapsiblePanel.h"
#include "core/threads/ZeLock.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeModularGrid.h"
#include "hosting/editors/ZeModularPluginPanel.h"

void ZeAudioPluginModular::BuildPluginEditor(ZeControl* client)
{
    auto* collapse = new ZeCollapsiblePanel(client, ZeString("ModularCollapse"), ZeString("Modular designer"), 1, 0,
                                            nullptr, nullptr, true, false);
    collapse->BindCollapsed(ZeBoolBinding::Outside(&ModularCollapsed));
    auto* grid = new ZeModularGrid(collapse->container, *this);
    collapse->container->SetOverlayControl(grid);
    ZeSideLayout::ZeSideLayout_Left(client)->AddControl(collapse);
    auto* panel = new ZeModularPluginPanel(*this, client, ZeString("ModularPlugin"));
    client->SetOverlayControl(panel);
    DesignerGrid = grid;
    PluginPanel = panel;
    grid->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowSelectedEditor(); });
    ShowSelectedEditor();
}

void ZeAudioPluginModular::DestroyEditorContents()
{
    {
        ZeLockGuard lock(GetEditorLock(), true, 1);
        DesignerGrid = nullptr;
        if (PluginPanel != nullptr)
            ShowModule(PluginPanel, nullptr, false);
        PluginPanel = nullptr;
    }
    ZeAudioPluginProcessorHost::DestroyEditorContents();
}
