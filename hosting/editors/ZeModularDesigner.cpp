// The modular plug-in's designer: the grid of modules beside the panel of the selected module.
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeSplitter.h"
#include "core/threads/ZeLock.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeModularGrid.h"
#include "hosting/editors/ZeModularPluginPanel.h"

void ZeAudioPluginModular::BuildPluginEditor(ZeControl* client)
{
    // The designer fills the editor area itself: a sideways scroller around it would let the
    // editor's minimal width fall below the grid and the panel, which then open off-screen.
    ZeControl* container = client;
    ZeModularGrid* grid = nullptr;
    ZeModularPluginPanel* panel = nullptr;
    if (LaneCount > 6)
    {
        // A wide grid scrolls on its own in the left cell; the module's editor takes the right one.
        auto* splitter = new ZeSplitter(container, ZeString(), false);
        container->SetOverlayControl(splitter);
        splitter->SetGridSize(2, 1);
        auto* gridScroller =
            new ZeScroller(splitter, ZeString("ModularScroller"), ZeScroller::kHorizontal | ZeScroller::kVertical, 0);
        gridScroller->minimalClientSize.width = 200;
        splitter->SetCell(0, 0, gridScroller);
        grid = new ZeModularGrid(gridScroller->container, *this);
        gridScroller->container->SetOverlayControl(grid);
        panel = new ZeModularPluginPanel(*this, splitter, ZeString("ModularPlugin"), true);
        splitter->SetCell(1, 0, panel);
    }
    else
    {
        auto* collapse = new ZeCollapsiblePanel(container, ZeString("ModularCollapse"), ZeString("Modular designer"), 1,
                                                0, nullptr, nullptr, true, false);
        collapse->BindCollapsed(ZeBoolBinding::Outside(&ModularCollapsed));
        grid = new ZeModularGrid(collapse->container, *this);
        collapse->container->SetOverlayControl(grid);
        ZeSideLayout::ZeSideLayout_Left(container)->AddControl(collapse);
        panel = new ZeModularPluginPanel(*this, container, ZeString("ModularPlugin"), true);
        container->SetOverlayControl(panel);
    }
    DesignerGrid = grid;
    PluginPanel = panel;
    grid->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowSelectedEditor(); });
    panel->MaximizeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ExternalEditor(SelectedLane, SelectedRow); });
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
