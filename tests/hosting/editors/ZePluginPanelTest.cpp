// The hosts' module editors on the headless window system: the modular designer's panel and the
// list hosts' parameters panel follow the selection, external editor windows open, toggle, close
// and go, and a deleted module takes its editors with it.
#include "controls/lists/ZeListControl.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZeScroller.h"
#include "gui/ZeCaptionButton.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeModularPluginPanel.h"
#include "hosting/editors/ZeModuleListPanel.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using EditorScope = ZeHostEditorScope;

/// A modular plug-in with its editor shown and two modules: a gain at (0, 0), a copy at (1, 0).
struct ModularEditor
{
    // test is declared before modular, so the host has the new plug-in before the reference is
    // bound to what test.plugin() returns; swapping the two members would break that. The cast is
    // unchecked and holds only because the plug-in created just above is a ZeModularTestPlugin.
    ModularEditor()
        : test(new ZeModularTestPlugin())
        , modular(static_cast<ZeModularTestPlugin&>(test.plugin()))
    {
        // The editor is opened before the modules are placed, so both placements reach a live
        // editor, and the designer's panel already shows the copy when the constructor ends.
        modular.ShowEditor();
        gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
        copy = modular.PlaceModule(1, 0, ZeCopyTestType(), true);
    }
    // The destructor body runs while test and its plug-in still exist. Locals that a test declares
    // after its ModularEditor are gone by then, so the editor must no longer point to them.
    ~ModularEditor() { modular.DestroyPluginWindow(); }

    ZeTestHost test;
    ZeModularTestPlugin& modular;
    // Plain pointers to modules that the plug-in manages. The tests stop using gain once cell (0,
    // 0) is deleted, and copy once cell (1, 0) is.
    ZeAudioPluginModular::Module* gain = nullptr;
    ZeAudioPluginModular::Module* copy = nullptr;
};

// In a plain panel, children mean that an editor has been built. A panel in caption mode keeps one
// child, its caption bar, even when it is empty.
bool HasChildren(const ZeControl& control)
{
    return !control.children.IsEmpty();
}
} // namespace

// The test drives the selection by hand: it sets SelectedLane and then calls ShowSelectedEditor,
// which puts the module of the selected cell into whatever panel PluginPanel points to.
TEST(ZeModularPluginPanelTest, TheDesignersPanelShowsTheSelectedModuleUntilItIsDeleted)
{
    // Declared first and so destroyed last, after the editor and the panel that need the window
    // system.
    EditorScope scope;
    ModularEditor e;
    // The test owns this panel, and as a later local it is destroyed before e tears the editor
    // down. PluginPanel must therefore stop pointing to it before the test ends.
    auto panel = std::make_unique<ZeModularPluginPanel>(
        e.modular, ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(), ZeString("ModularPlugin"));
    // The designer's own panel (showing the module placed last) is emptied and stands aside while
    // this panel takes its place; it comes back at the end for the editor's teardown.
    ZeModularPluginPanel* const designers = ZeAudioPluginModularEditor::Of(e.modular).PluginPanel;
    ZeAudioPluginModularEditor::Of(e.modular).ShowModule(designers, nullptr, false);
    ZeAudioPluginModularEditor::Of(e.modular).PluginPanel = panel.get();
    // The lane is the first coordinate given to PlaceModule: 0 selects the gain at (0, 0), and 1
    // further down selects the copy at (1, 0). Both modules lie in row 0, so the lane alone tells
    // them apart.
    e.modular.SelectedLane = 0;
    ZeAudioPluginModularEditor::Of(e.modular).ShowSelectedEditor();
    EXPECT_EQ(panel->GetPlugin(), e.gain->GetPluginPointer());
    EXPECT_EQ(panel->GetCaption().ToUTF8(), e.gain->Name.ToUTF8());
    EXPECT_TRUE(HasChildren(*panel)) << "the gain's editor is built into the panel";
    e.modular.SelectedLane = 1;
    ZeAudioPluginModularEditor::Of(e.modular).ShowSelectedEditor();
    EXPECT_EQ(panel->GetPlugin(), e.copy->GetPluginPointer());
    // No ShowSelectedEditor follows. The deletion itself has to empty the panel, or GetPlugin
    // would go on returning the plug-in of a deleted module.
    e.modular.DeleteModule(1, 0, true);
    EXPECT_EQ(panel->GetPlugin(), nullptr) << "deleting the selected module empties the panel";
    // The panel is cleared and swapped out before it is destroyed at the end of the scope;
    // otherwise the teardown in e's destructor would reach a panel that is gone.
    ZeAudioPluginModularEditor::Of(e.modular).ClearPanel(panel.get());
    ZeAudioPluginModularEditor::Of(e.modular).PluginPanel = designers;
}

// OpenExternalEditor works as a toggle: it returns the window when it opens one and null when it
// closes the one already open. ExternalEditor finds the module by its cell, while
// OpenExternalEditor and FindExternalEditor take the module itself.
TEST(ZeModularPluginPanelTest, ExternalEditorsOpenToggleCloseAndGo)
{
    EditorScope scope;
    ModularEditor e;
    ZePluginPanel* window = ZeAudioPluginModularEditor::Of(e.modular).ExternalEditor(0, 0);
    ASSERT_NE(window, nullptr);
    // The id is built from the module's Caption, whereas the text in the window's caption comes
    // from its Name, as the renaming below shows.
    EXPECT_EQ(window->id.ToUTF8(), "ExternalEditor" + e.gain->Caption.ToUTF8());
    EXPECT_TRUE(window->IsWindow());
    EXPECT_TRUE(window->IsNativeWindowVisible());
    EXPECT_EQ(window->GetPlugin(), e.gain->GetPluginPointer());
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).FindExternalEditor(*e.gain), window);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).FindExternalEditor(*e.copy), nullptr);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).ExternalEditor(5, 5), nullptr) << "an empty cell opens nothing";

    // Opening it again closes it; the closed window is emptied and then deleted by the update.
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).OpenExternalEditor(*e.gain), nullptr);
    EXPECT_FALSE(window->IsNativeWindowVisible());
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(window->GetPlugin(), nullptr);
    // The closed window is still in the list, which is why it could be asked for its plug-in just
    // above. After ProcessUpdate the pointer must not be used again.
    ASSERT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 1);
    e.modular.ProcessUpdate();
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 0);

    // Captions follow a renamed module at the next GUI set-up.
    ZePluginPanel* reopened = ZeAudioPluginModularEditor::Of(e.modular).OpenExternalEditor(*e.gain);
    ASSERT_NE(reopened, nullptr);
    e.gain->Name = ZeString("Renamed gain");
    ZeAudioPluginEditor::Of(e.modular).SetupGUI();
    EXPECT_EQ(reopened->GetCaption().ToUTF8(), "Renamed gain");
    // The gain goes while its reopened window is still open. The count of 0 at the end therefore
    // covers both deletions, since a window left behind by either would show there.
    e.modular.DeleteModule(0, 0, true);

    // A module deleted with its window open takes the window with it.
    ASSERT_NE(ZeAudioPluginModularEditor::Of(e.modular).OpenExternalEditor(*e.copy), nullptr);
    // Unlike a window that is closed, this one has to leave the list at once: neither the event
    // queue nor ProcessUpdate runs before the count is taken.
    e.modular.DeleteModule(1, 0, true);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 0);
}

// A module's editor is in one place at a time, either the parameters panel or its own window. The
// test follows module 0 from the panel to the window and back, then removes both modules.
TEST(ZePluginPanelTest, TheListHostsShowTheSelectedModuleAndOpenExternalWindows)
{
    EditorScope scope;
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.ShowEditor();
    order.AddModuleLast(ZeGainTestType());
    order.AddModuleLast(ZeCopyTestType());
    // A panel of the test's own takes the place of the one the host uses. Its parent is the
    // editor's container, which matters for the order of the teardown at the end.
    auto panel = std::make_unique<ZePluginPanel>(ZeAudioPluginEditor::Of(order).GetEditorContainer(),
                                                 ZeString("PluginParameters"));
    ZeAudioPluginListBaseEditor::Of(order).ParametersPanel = panel.get();
    order.SetSelected(0);
    ZeAudioPluginListBaseEditor::Of(order).ShowSelectedEditor();
    EXPECT_EQ(panel->GetPlugin(), &order.GetModule(0).GetPlugin());
    EXPECT_EQ(panel->GetCaption().ToUTF8(), order.GetModule(0).Name.ToUTF8());

    // The panel's "Maximize" moves the selected module's editor into its window; it comes back
    // when the window closes.
    ZeCaptionButton* maximize = nullptr;
    for (ZeCaptionButton* button : panel->captionButtons)
        if (button->id.ToUTF8() == "Maximize")
            maximize = button;
    // The pointer is used right below, so a missing button has to stop the test here.
    ASSERT_NE(maximize, nullptr);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the help begins with this text. Whatever follows it is left open.
    EXPECT_EQ(
        maximize->help.ToUTF8().rfind("<name><img icon=maximize> Show window</name> button displays the plugin", 0), 0u)
        << "the standard Maximize button, as the designer's panel has it";
    ZeControlEventArgs click;
    // The handlers run inside this call, so the new window can be counted on the next line without
    // running the event queue.
    maximize->ClickEvent.ExecuteImmediately(click);
    ASSERT_EQ(ZeAudioPluginListBaseEditor::Of(order).GetExternalEditors().Count(), 1);
    // A pointer to an entry of the host's own list. It stays usable after the window is closed, up
    // to the ProcessUpdate below that removes the entry.
    ZePluginPanel* window = &ZeAudioPluginListBaseEditor::Of(order).GetExternalEditors().Get(0);
    EXPECT_EQ(window->id.ToUTF8(), "ExternalEditor" + order.GetModule(0).Caption.ToUTF8());
    EXPECT_EQ(window->GetPlugin(), &order.GetModule(0).GetPlugin());
    // The window has taken the editor over, so the panel is empty although module 0 is still
    // selected.
    EXPECT_EQ(panel->GetPlugin(), nullptr);
    ZeBitmap shot;
    ASSERT_TRUE(scope.system->CaptureWindow(window, shot));
    EXPECT_GT(shot.GetWidth(), 0);
    EXPECT_GE(shot.GetHeight(), 300) << "an external window is at least 300 high";
    // The picture is written for people to look at and is compared with nothing; the checks are on
    // its size.
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("hosting-external-editor.png")));
    ZeAudioPluginListBaseEditor::Of(order).ShowSelectedEditor();
    EXPECT_EQ(panel->GetPlugin(), nullptr) << "an editor shown in a window stays there";
    // Null here means that the window of module 0 was open and has now been closed. The null for
    // index 3 further down has another cause: there is no such module.
    EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(order).ExternalEditor(0), nullptr);
    // Running the queue completes the handover: the window gives the plug-in up and the panel
    // shows it again, with no further call to ShowSelectedEditor.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(window->GetPlugin(), nullptr);
    EXPECT_EQ(panel->GetPlugin(), &order.GetModule(0).GetPlugin());
    order.ProcessUpdate();
    EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(order).GetExternalEditors().Count(), 0);

    // Removing a module takes its window and its place in the panel with it.
    ASSERT_NE(ZeAudioPluginListBaseEditor::Of(order).ExternalEditor(1), nullptr);
    // The higher index goes first, so module 0 keeps its index for the next removal. This step
    // checks the window of a module that the panel does not show, the next one the panel itself.
    order.RemoveModule(1, true);
    EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(order).GetExternalEditors().Count(), 0);
    order.RemoveModule(0, true);
    EXPECT_EQ(panel->GetPlugin(), nullptr);
    EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(order).ExternalEditor(3), nullptr);
    // From here on the host no longer points to the test's panel, so the panel can be destroyed
    // without leaving a dangling pointer behind.
    ZeAudioPluginListBaseEditor::Of(order).ReleaseEditor();
    EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(order).ParametersPanel, nullptr);
    // The test's own panel goes first: the host forgets it, as it forgets its editor's own.
    ZeAudioPluginListBaseEditor::Of(order).ParametersPanel = nullptr;
    // The panel was created inside the editor's container, so it is destroyed before the window
    // that holds that container.
    panel.reset();
    order.DestroyPluginWindow();
}

// A module's editor beside the list takes only its own height; the same editor in a window of its
// own asks for the default height. The host tells the plug-in which it is before it builds the editor.
TEST(ZePluginPanelTest, AHostedEditorTakesTheDefaultHeightOnlyInAWindowOfItsOwn)
{
    EditorScope scope;
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    // The module is added and selected before the editor opens, so the gain is already in the
    // panel without a call to ShowSelectedEditor.
    order.AddModule(ZeGainTestType(), false);
    order.SetSelected(0);
    order.ShowEditor();
    ZeAudioPluginListBaseEditor& editor = ZeAudioPluginListBaseEditor::Of(order);
    // This is the panel that the editor made for itself. The test does not own it and has nothing
    // to put back at the end.
    ZePluginPanel* panel = editor.ParametersPanel;
    ASSERT_NE(panel, nullptr);
    ZeAudioPlugin& gain = order.GetModule(0).GetPlugin();
    ASSERT_EQ(panel->GetPlugin(), &gain);
    EXPECT_EQ(gain.GetProcessorFlags(), 0x11) << "beside the list";
    // The test can tell the two places apart only while the gain's own editor is lower than 300.
    // If that editor grew to 300 or more, another module would be needed here.
    EXPECT_LT(panel->minimalClientSize.height, 300) << "the gain editor's own height is smaller";

    ZePluginPanel* window = editor.ExternalEditor(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gain.GetProcessorFlags(), 0x12) << "in a window of its own";
    EXPECT_GE(window->minimalClientSize.height, 300);

    // Closed, the editor returns beside the list and forgets the window's height.
    window->CloseWindow();
    // The flags and the height are read only after the queue has run, because the editor's return
    // to the panel is part of the events that follow the close.
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(panel->GetPlugin(), &gain);
    EXPECT_EQ(gain.GetProcessorFlags(), 0x11);
    EXPECT_LT(panel->minimalClientSize.height, 300);
    order.DestroyPluginWindow();
}

// Each row of a list host's module list is its module's plug-in as the list shows it: the module's
// name, with the active module (the selected one) in the style's active colour. A renamed module's
// row shows the new name.
TEST(ZePluginPanelTest, TheModuleListShowsTheModulesByNameWithTheActiveOneInItsOwnColour)
{
    EditorScope scope;
    // Both kinds of list host run through the same checks, reached through their common base
    // class; SCOPED_TRACE names the kind in a failure message.
    for (const bool selectorForm : {false, true})
    {
        SCOPED_TRACE(selectorForm ? "selector" : "order");
        // Pointers to two sibling classes have no common type for the conditional operator, so
        // both branches are cast to the base that the host takes.
        ZeTestHost test(selectorForm ? static_cast<ZeAudioPlugin*>(new ZeSelectorTestPlugin())
                                     : static_cast<ZeAudioPlugin*>(new ZeOrderTestPlugin()));
        auto& host = static_cast<ZeAudioPluginListBase&>(test.plugin());
        host.AddModule(ZeGainTestType(), false);
        host.AddModule(ZeCopyTestType(), false);
        host.SetSelected(0);
        host.ShowEditor();
        ZeModuleListPanel* list = ZeAudioPluginListBaseEditor::Of(host).ListPanel;
        ASSERT_NE(list, nullptr);
        // Returns what a row draws, in either form. The order control keeps its items apart from
        // the order they are shown in, so the row goes through the permutation first: with {1, 0},
        // row 0 reads item 1. The selector has no order control, and there the row is the item's
        // index.
        const auto rowContent = [&](int32_t row)
        {
            if (list->GetOrderControl() != nullptr)
                return list->GetOrderControl()->GetItem(list->GetOrderControl()->GetPermutation().items[row]).content;
            return list->GetList()->GetItem(row)->GetContent();
        };
        // Collects the colour index of each row from top to bottom, so that one comparison covers
        // the active row and the others together.
        const auto colours = [&]
        {
            std::vector<int32_t> indexes;
            for (int32_t row = 0; row < list->GetRowCount(); ++row)
                indexes.push_back(rowContent(row).Get()->textColorIndex);
            return indexes;
        };
        // The checks below read rows 0 and 1 directly, so any other count has to end the test
        // here.
        ASSERT_EQ(list->GetRowCount(), 2);
        for (int32_t row = 0; row < 2; ++row)
        {
            EXPECT_EQ(list->GetRowText(row).ToUTF8(), host.GetModule(row).Name.ToUTF8());
            EXPECT_EQ(host.GetModule(row).GetPlugin().GetDisplayName().ToUTF8(), host.GetModule(row).Name.ToUTF8());
        }
        // Index 2 is the active row's colour and 0 the colour of the rest. Module 0 is selected,
        // which gives {2, 0}; choosing row 1 turns it into {0, 2}, so the old row must also lose
        // its colour.
        EXPECT_EQ(colours(), (std::vector<int32_t>{2, 0}));
        EXPECT_TRUE(host.GetModule(0).GetPlugin().IsListActive());

        list->SelectRow(1, true);
        ZeGlobalEventQueue().Run();
        ASSERT_EQ(host.GetSelected(), 1);
        EXPECT_EQ(colours(), (std::vector<int32_t>{0, 2})) << "the colour follows the selection";
        EXPECT_FALSE(host.GetModule(0).GetPlugin().IsListActive());

        // Renaming goes through the host, not by setting Name, so that the list's row and the
        // plug-in's own content both follow without another GUI set-up.
        host.RenameModule(host.GetModule(0), ZeString("Lead"));
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(list->GetRowText(0).ToUTF8(), "Lead");
        EXPECT_EQ(host.GetModule(0).GetPlugin().GetContent().GetText().ToUTF8(), "Lead");

        // The list with its active row, for the eye (written to the test output).
        ZeControl* window = ZeAudioPluginEditor::Of(host).GetEditorWindow();
        ASSERT_NE(window, nullptr);
        // The layout is brought up to date before the capture, so that the picture shows the rows
        // as they now stand.
        window->LayoutWindow();
        ZeBitmap shot;
        // The capture is optional here: if it fails, no picture is written and the test still
        // passes.
        if (scope.system->CaptureWindow(window, shot))
            shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(
                selectorForm ? "hosting-selector-active-row.png" : "hosting-order-active-row.png")));
        // The window is closed inside the loop, while this round's host still exists, so the next
        // form starts without an open editor.
        host.DestroyPluginWindow();
    }
}

// The editor of a list host: the module list on the left, the selected module's editor beside
// it; a row chosen in the list shows its module, and the editor's teardown forgets both panels.
TEST(ZePluginPanelTest, TheListHostsEditorHoldsTheModuleListBesideTheSelectedModulesEditor)
{
    EditorScope scope;
    // The layout of the editor is the same for both kinds of host; they differ in the form of the
    // list and in the selector parameter checked below.
    for (const bool selectorForm : {false, true})
    {
        SCOPED_TRACE(selectorForm ? "selector" : "order");
        ZeTestHost test(selectorForm ? static_cast<ZeAudioPlugin*>(new ZeSelectorTestPlugin())
                                     : static_cast<ZeAudioPlugin*>(new ZeOrderTestPlugin()));
        auto& host = static_cast<ZeAudioPluginListBase&>(test.plugin());
        host.AddModule(ZeGainTestType(), false);
        host.AddModule(ZeCopyTestType(), false);
        host.SetSelected(0);
        host.ShowEditor();
        ZeControl* container = ZeAudioPluginEditor::Of(host).GetEditorContainer();
        ASSERT_NE(container, nullptr);
        // Everything lies in a sideways scroller that fills the editor area.
        auto* scroller = dynamic_cast<ZeScroller*>(container->FindControl(ZeString("ModularHScroller")));
        // The dynamic_cast gives null both when no control has this id and when the control is of
        // another type, so one check covers the two cases.
        ASSERT_NE(scroller, nullptr);
        EXPECT_EQ(scroller->parent, container);
        EXPECT_EQ(container->overlayControl, scroller);
        EXPECT_TRUE(scroller->IsScrolling(ZeScroller::kHorizontal));
        EXPECT_FALSE(scroller->IsScrolling(ZeScroller::kVertical));
        EXPECT_GT(scroller->minimalClientSize.width, 0) << "it opens wide enough for the list and the panel";
        auto* collapse = dynamic_cast<ZeCollapsiblePanel*>(container->FindControl(ZeString("ModularCollapse")));
        ASSERT_NE(collapse, nullptr);
        // What a scroller holds lies in its inner container, so the collapsible panel's parent is
        // that container and not the scroller itself.
        EXPECT_EQ(collapse->parent, scroller->container);
        EXPECT_EQ(collapse->title.ToUTF8(), "Module list");
        ASSERT_NE(ZeAudioPluginListBaseEditor::Of(host).ListPanel, nullptr);
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ListPanel->IsOrderForm(), !selectorForm);
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ListPanel->GetRowCount(), 2);
        ASSERT_NE(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel, nullptr);
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel->id.ToUTF8(), "PluginParameters");
        EXPECT_TRUE(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel->IsCaptionMode());
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel->GetPlugin(), &host.GetModule(0).GetPlugin());

        // Choosing the second row shows its module's editor; the selector's host hears the selection.
        test.adapter.log.clear();
        // The log was emptied just before, so an "automate" entry found below comes from this
        // choice of row and not from the set-up.
        ZeAudioPluginListBaseEditor::Of(host).ListPanel->SelectRow(1, true);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(host.GetSelected(), 1);
        if (selectorForm)
        {
            // The parameter is looked up by the address of its object, so the test does not depend
            // on its position. The index then forms the log entry: 3 would give "automate 3". A
            // negative result means not found and stops the test.
            const int32_t selector = host.FindParameterObject(&static_cast<ZeAudioPluginSelector&>(host).m_selector);
            ASSERT_GE(selector, 0);
            EXPECT_NE(
                std::find(test.adapter.log.begin(), test.adapter.log.end(), "automate " + std::to_string(selector)),
                test.adapter.log.end());
        }
        // The panel follows the choice made in the list; the test does not call ShowSelectedEditor
        // for it.
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel->GetPlugin(), &host.GetModule(1).GetPlugin());
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel->GetCaption().ToUTF8(),
                  host.GetModule(1).Name.ToUTF8());
        // The editor with its module list, for the eye (written to the test output).
        ZeControl* window = ZeAudioPluginEditor::Of(host).GetEditorWindow();
        ASSERT_NE(window, nullptr);
        window->LayoutWindow();
        ZeBitmap shot;
        if (scope.system->CaptureWindow(window, shot))
            shot.SavePNGFile(ZeString::FromUTF8(
                controlstest::OutputPath(selectorForm ? "hosting-selector-editor.png" : "hosting-order-editor.png")));

        host.DestroyPluginWindow();
        // Both panels belong to the editor and go with its window. A pointer left set would have
        // the host reach a destroyed panel at its next selection.
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ListPanel, nullptr);
        EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(host).ParametersPanel, nullptr);
    }
}

// The state is saved with one module and then loaded over the same plug-in while that module is
// shown in an external window, so the load has to deal with an open editor of a module it
// replaces.
TEST(ZePluginPanelTest, ALoadEmptiesTheEditorsOfTheOldList)
{
    EditorScope scope;
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    selector.ShowEditor();
    selector.AddSelectorModule(ZeGainTestType());
    ZeXMLElement state(ZeString("state"));
    // Store works in both directions, and the first field of the context selects which: kSaving
    // writes into the element, and the 0 used further down reads from it.
    ZeStoreContext save{ZeStoreContext::kSaving, &state};
    selector.Store(save);
    auto panel = std::make_unique<ZePluginPanel>(ZeAudioPluginEditor::Of(selector).GetEditorContainer(),
                                                 ZeString("PluginParameters"));
    ZeAudioPluginListBaseEditor::Of(selector).ParametersPanel = panel.get();
    ZeAudioPluginListBaseEditor::Of(selector).ShowSelectedEditor();
    // Opened just before the load, so that there is a window for the load to remove.
    ASSERT_NE(ZeAudioPluginListBaseEditor::Of(selector).ExternalEditor(0), nullptr);
    ZeStoreContext load{0, &state};
    selector.Store(load);
    // The window must be gone as soon as Store returns, before any event or update runs, because
    // the module it showed belongs to the old list.
    EXPECT_EQ(ZeAudioPluginListBaseEditor::Of(selector).GetExternalEditors().Count(), 0);
    // Store empties the editors, and this call fills the panel again. The module is fetched afresh
    // for the comparison, since a reference taken before the load would belong to the old list.
    selector.RefreshAfterLoad();
    EXPECT_EQ(panel->GetPlugin(), &selector.GetModule(0).GetPlugin()) << "the loaded module shows";
    ZeAudioPluginListBaseEditor::Of(selector).ReleaseEditor();
    panel.reset();
    selector.DestroyPluginWindow();
}

// Each round uses a fresh panel on the same gain and copy, so the second round also shows that the
// first left the plug-ins fit to be hosted again.
TEST(ZePluginPanelTest, SwitchingPluginsTearsTheEditorDownAndTheCaptionModeAddsItsButtons)
{
    EditorScope scope;
    ModularEditor e;
    for (const bool captionMode : {false, true})
    {
        SCOPED_TRACE(captionMode ? "caption mode" : "plain");
        auto panel = std::make_unique<ZePluginPanel>(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(),
                                                     ZeString("Hosted"), captionMode);
        // SetPlugin gets the address of this local, which is destroyed before the panel. The panel
        // is therefore emptied at the end of the round, while the variable still exists.
        bool enabled = true;
        panel->SetPlugin(e.gain->GetPluginPointer(), &enabled, true, false);
        ASSERT_TRUE(HasChildren(*panel));
        // This count and the number of buttons below are the measure for the switch to the copy
        // and back: anything left over or built twice would make them larger.
        const int32_t children = panel->children.Count();
        ZeControl* first = panel->children[0];
        panel->SetPlugin(e.gain->GetPluginPointer(), &enabled, true, false);
        EXPECT_EQ(panel->children[0], first) << "the same plug-in again builds nothing";
        const int32_t buttons = panel->captionButtons.Count();
        bool maximize = false;
        for (int32_t i = 0; i < buttons; ++i)
            maximize = maximize || panel->captionButtons[i]->id == ZeString("Maximize");
        EXPECT_EQ(maximize, captionMode) << "the plug-in's buttons, Maximize and Enable only in caption mode";
        EXPECT_EQ(buttons > 0, captionMode);
        EXPECT_EQ(panel->GetEnableButton() != nullptr, captionMode);
        if (captionMode)
        {
            EXPECT_EQ(panel->captionButtons[0], panel->GetEnableButton()) << "the switch leads the caption";
        }
        // The handler does nothing but count, so clicking leaves captionButtons unchanged while
        // the loop walks through it. A plain panel has no such button and the count stays 0; in
        // caption mode one click must raise the event exactly once.
        int32_t maximized = 0;
        ZeEventReceiver receiver;
        panel->MaximizeEvent.AddHandler(&receiver, [&](ZeControlEventArgs&) { ++maximized; });
        for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
            if (panel->captionButtons[i]->id == ZeString("Maximize"))
            {
                ZeControlEventArgs args;
                panel->captionButtons[i]->ClickEvent.ExecuteImmediately(args);
            }
        EXPECT_EQ(maximized, captionMode ? 1 : 0);
        // Back and forth: the editor shown before goes whole, nothing piles up.
        panel->SetPlugin(e.copy->GetPluginPointer(), nullptr, false, false);
        panel->SetPlugin(e.gain->GetPluginPointer(), &enabled, true, false);
        EXPECT_EQ(panel->children.Count(), children);
        EXPECT_EQ(panel->captionButtons.Count(), buttons);
        // A null plug-in empties the panel without destroying it: the buttons go, the caption type
        // returns to 0 and the panel is disabled.
        panel->SetPlugin(nullptr, nullptr, false, false);
        EXPECT_EQ(panel->children.Count(), captionMode ? 1 : 0) << "only the panel's own caption bar stays";
        EXPECT_TRUE(panel->captionButtons.IsEmpty());
        EXPECT_FALSE(panel->IsEnabledUpToRoot());
        EXPECT_EQ(panel->captionType, 0);
        EXPECT_EQ(panel->GetPlugin(), nullptr);
    }
}

// A hosted plug-in whose editor has no top bar brings none of its buttons into the caption; the
// panel's own "Maximize" and "Enable" stay.
TEST(ZePluginPanelTest, APluginWithoutTopBarAddsNoButtonsToTheCaption)
{
    EditorScope scope;
    ModularEditor e;
    ZeAudioPlugin* hosted = e.gain->GetPluginPointer();
    // Set before SetPlugin, because the caption's buttons are gathered when the plug-in is shown,
    // and showing the same plug-in again builds nothing.
    hosted->GetEditorOptions().noTopBar = true;
    auto panel = std::make_unique<ZePluginPanel>(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(),
                                                 ZeString("Hosted"), true);
    bool enabled = true;
    panel->SetPlugin(hosted, &enabled, true, false);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
        ids.push_back(panel->captionButtons[i]->id.ToUTF8());
    // The whole list is compared, so an extra button fails the test, and so does a changed order:
    // "Enable" comes first.
    EXPECT_EQ(ids, (std::vector<std::string>{"Enable", "Maximize"}));
    panel->SetPlugin(nullptr, nullptr, false, false);
}

// A host whose editor has no top bar (its class says so in its constructor) hands that to every
// module it hosts: the designer's panel then shows a module without the module's top-bar buttons,
// keeping its own "Maximize" and "Banks".
TEST(ZePluginPanelTest, AHostWithoutTopBarShowsItsModulesWithoutTheirs)
{
    struct NoTopBarModular : ZeModularTestPlugin
    {
        NoTopBarModular() { GetEditorOptions().noTopBar = true; }
    };
    EditorScope scope;
    // Index 0 holds the ids found with a top bar, index 1 those without. They are copied as
    // strings because they are compared after both editors have been destroyed.
    std::vector<std::string> shown[2];
    for (const bool noTopBar : {false, true})
    {
        SCOPED_TRACE(noTopBar ? "no top bar" : "top bar");
        // No cast is needed here: NoTopBarModular derives from the other class, so the conditional
        // operator settles on the base pointer by itself.
        ZeTestHost test(noTopBar ? new NoTopBarModular() : new ZeModularTestPlugin());
        auto& modular = static_cast<ZeAudioPluginModular&>(test.plugin());
        modular.ShowEditor();
        ZeAudioPluginModular::Module* gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(gain->GetPlugin().GetEditorOptions().noTopBar, noTopBar) << "the module took its host's";
        ZePluginPanel* panel = ZeAudioPluginModularEditor::Of(modular).PluginPanel;
        ASSERT_NE(panel, nullptr);
        // Checked before the buttons are collected, as the ids would say nothing about the gain if
        // the panel showed another module or none.
        ASSERT_EQ(panel->GetPlugin(), gain->GetPluginPointer()) << "the placed module is the selected one";
        for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
            shown[noTopBar ? 1 : 0].push_back(panel->captionButtons[i]->id.ToUTF8());
        modular.DestroyPluginWindow();
    }
    // Only the numbers are compared, so the test does not have to know which buttons a module
    // brings. The loop below then makes sure that the panel's own two are not among the missing
    // ones.
    EXPECT_GT(shown[0].size(), shown[1].size()) << "the module's own buttons are gone";
    for (const char* own : {"Maximize", "Banks"})
        EXPECT_NE(std::find(shown[1].begin(), shown[1].end(), own), shown[1].end()) << own;
}

// The hosted editor's buttons sit in the host's window, so saving the panel could write their
// states into the host's. The test looks for traces both as attributes and as sub-items.
TEST(ZePluginPanelTest, TheHostsWindowStateKeepsNothingOfTheHostedEditorsSwitches)
{
    EditorScope scope;
    ModularEditor e;
    auto panel = std::make_unique<ZePluginPanel>(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(),
                                                 ZeString("Hosted"), true);
    bool enabled = true;
    panel->SetPlugin(e.gain->GetPluginPointer(), &enabled, true, false);
    // Without any buttons the loops below would check nothing and the test would pass for no
    // reason.
    ASSERT_FALSE(panel->captionButtons.IsEmpty());
    for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
        panel->captionButtons[i]->savesState = true;
    // Each button has just been marked as one that saves its state, so an absent attribute shows
    // that the panel held it back, not that the button had nothing to save.
    ZeXMLElement state(ZeString("State"));
    panel->SaveState(state);
    for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
        EXPECT_FALSE(state.HasAttribute(ZeHashedString(panel->captionButtons[i]->id)))
            << panel->captionButtons[i]->id.ToUTF8();
    EXPECT_EQ(state.GetSubItemCount(), 0) << "nor the states of the hosted editor's controls";
    panel->SetPlugin(nullptr, nullptr, false, false);
}
