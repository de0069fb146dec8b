// The modular plug-in's designer: the grid of modules beside the panel of the selected module.
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeSplitter.h"
#include "core/threads/ZeLock.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeModularGrid.h"
#include "hosting/editors/ZeModularPluginPanel.h"

void ZeAudioPluginModularEditor::BuildPluginEditor(ZeControl* client)
{
    // Everything sits in a sideways scroller that fills the editor area.
    auto* scroller = new ZeScroller(client, ZeString("ModularHScroller"), ZeScroller::kHorizontal, 0);
    client->SetOverlayControl(scroller);
    ZeControl* container = scroller->container;
    ZeModularGrid* grid = nullptr;
    ZeModularPluginPanel* panel = nullptr;
    if (m_plugin.LaneCount > 6)
    {
        // A wide grid scrolls on its own in the left cell; the module's editor takes the right one.
        auto* splitter = new ZeSplitter(container, ZeString(), false);
        container->SetOverlayControl(splitter);
        splitter->SetGridSize(2, 1);
        auto* gridScroller =
            new ZeScroller(splitter, ZeString("ModularScroller"), ZeScroller::kHorizontal | ZeScroller::kVertical, 0);
        gridScroller->minimalClientSize.width = 200;
        splitter->SetCell(0, 0, gridScroller);
        grid = new ZeModularGrid(gridScroller->container, m_plugin);
        gridScroller->container->SetOverlayControl(grid);
        panel = new ZeModularPluginPanel(m_plugin, splitter, ZeString("ModularPlugin"), true);
        splitter->SetCell(1, 0, panel);
    }
    else
    {
        auto* collapse = new ZeCollapsiblePanel(container, ZeString("ModularCollapse"), ZeString("Modular designer"), 1,
                                                0, nullptr, nullptr, true, false);
        collapse->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.ModularCollapsed));
        grid = new ZeModularGrid(collapse->container, m_plugin);
        collapse->container->SetOverlayControl(grid);
        ZeSideLayout::ZeSideLayout_Left(container)->AddControl(collapse);
        panel = new ZeModularPluginPanel(m_plugin, container, ZeString("ModularPlugin"), true);
        container->SetOverlayControl(panel);
    }
    DesignerGrid = grid;
    PluginPanel = panel;
    grid->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowSelectedEditor(); });
    panel->MaximizeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                    { ExternalEditor(m_plugin.SelectedLane, m_plugin.SelectedRow); });
    ShowSelectedEditor();
    // The editor opens wide enough for the grid and the module's editor as they are now; the
    // scroller scrolls what grows past that later, or a window the user makes narrower.
    container->ComputeMinimalSize();
    scroller->minimalClientSize.width = ZeStyleUnitsFromPixels(*scroller, container->minimalSize.width, false);
}

void ZeAudioPluginModularEditor::DestroyEditorContents()
{
    {
        ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
        DesignerGrid = nullptr;
        if (PluginPanel != nullptr)
            ShowModule(PluginPanel, nullptr, false);
        PluginPanel = nullptr;
        // The modules' own editor windows belong to the designer and go with it.
        GetExternalEditors().Clear();
    }
    ZeAudioPluginEditor::DestroyEditorContents();
}
