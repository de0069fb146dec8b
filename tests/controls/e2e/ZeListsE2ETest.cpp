// End-to-end test: a real window (Xvfb when no display is set, software drawing) with a list box
// and a tree; a right click made through XTest opens a menu, a left click chooses an item, the
// window's pixels are compared with the picture stored when it was checked by eye, and a click on
// the menu's "Close" row cancels it.
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeTreeControl.h"
#include "controls/menus/ZeMenu.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Positions are worked out from live layout, never fixed: each click target is a screen origin
// plus a control or row offset. The injected input reaches the handlers only while the test pumps,
// so a pump stands between each click and the checks on its result.
TEST(ZeListsE2E, ARightClickOpensAMenuAndALeftClickChoosesItsItem)
{
    // The display comes first, as the screen and the window made below need one to open on.
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZeE2EScreen screen;
    ZeSdlWindowSystem& system = screen.System();
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl window(&root, ZeString("Lists"));
    screen.SetUpWindow(window, "Lists");
    auto* list = new ZeListBox(&window, ZeString("list"));
    for (const char* t : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
        list->AddText(ZeString::FromUTF8(t));
    list->minimalClientSize = {140, 0};
    list->minVisibleRows = 6;
    auto* tree = new ZeTreeControl(&window, ZeString("tree"));
    auto* rootNode = new ZeTreeControlItem(ZeString("Styles"));
    ZeTreeControlItem* looks = rootNode->AddChild(new ZeTreeControlItem(ZeString("Looks")));
    looks->AddChild(new ZeTreeControlItem(ZeString("Buttons")));
    looks->AddChild(new ZeTreeControlItem(ZeString("Knobs")));
    rootNode->AddChild(new ZeTreeControlItem(ZeString("Colours")));
    tree->SetRoot(rootNode, true);
    tree->minimalClientSize = {140, 120};
    window.AddLineLayoutForChildren(0, 0);

    // The handlers keep this record's address, so it must be alive whenever a pump can run them.
    // The -1 is none of the menu's codes, which tells "nothing chosen yet" from a choice.
    struct Shared
    {
        ZeControl* window;
        ZeListBox* list;
        int64_t chosen = -1;
    } shared{&window, list};
    // Runs for each right click and builds a new menu each time. Holding it in the list's slot is
    // what lets the test body get at it later through Find.
    list->RightClickEvent.AddHandler(&window,
                                     [state = &shared](ZeControlEventArgs&)
                                     {
                                         auto* menu = new ZeMenu(state->list, ZeString("Menu"));
                                         // The codes 11, 22 and 33 differ from the row indexes 0
                                         // to 2, so a result of 22 can't be an index passed on by
                                         // mistake.
                                         menu->AddMenuItem(ZeString("First"), -1, 11);
                                         menu->AddMenuItem(ZeString("Second"), -1, 22);
                                         menu->AddMenuItem(ZeString("Third"), -1, 33);
                                         menu->ChosenEvent.AddHandler(state->window, [state](ZeControlEventArgs& a)
                                                                      { state->chosen = a.code; });
                                         ZeMenuOwnerSlot::Hold(state->list, menu);
                                         menu->ShowAtCursor();
                                     });
    system.CreateNativeWindow(&window);
    window.ShowWindow();
    window.MoveWindowTo(ZePoint{40, 40});
    const auto pump = screen.Pumper();
    pump(400);
    list->SelectIndex(2, false);
    // The rectangle's far corner is inclusive, hence the - 1: a width of 300 covers pixels 0 to
    // 299.
    window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
    window.FlushNativeDirtyRect();
    pump(300);

    // Read after the move has been pumped, since the pointer is placed in screen coordinates. The
    // target is 20 pixels into row 1 ("Beta") at mid height: y1 = 20 and y2 = 39 give 29.
    const ZePoint origin = window.GetScreenOrigin();
    const ZeRect row = list->GetItemRect(1);
    const ZePoint at{origin.x + list->windowPosition.x + row.x1 + 20,
                     origin.y + list->windowPosition.y + (row.y1 + row.y2) / 2};
    // This first input also probes the display: if it is refused the test skips, and later calls
    // go unchecked.
    if (!ZeTestInput("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3"))
        GTEST_SKIP() << "the display takes no XTest input";
    pump(600);
    // Null covers both an empty slot and a control that isn't a menu; the assert stops before it
    // is dereferenced.
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(list));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->flags.visible);
    // The menu has its own screen origin, so its row rectangle is added directly, without the
    // window position the list needed.
    const ZePoint menuOrigin = menu->GetScreenOrigin();
    const ZeRect second = menu->GetItemRect(1);
    const ZePoint pick{menuOrigin.x + second.x1 + 15, menuOrigin.y + (second.y1 + second.y2) / 2};
    // Moving and clicking are separate so that the menu handles the pointer's arrival before the
    // press.
    ZeTestInput("mousemove " + std::to_string(pick.x) + " " + std::to_string(pick.y));
    pump(200);
    ZeTestInput("click 1");
    pump(600);
    EXPECT_EQ(shared.chosen, 22);
    EXPECT_EQ(menu->chosenValue, 22);
    EXPECT_FALSE(menu->flags.visible);

    // The window as the screen shows it, compared with the stored picture.
    window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
    window.FlushNativeDirtyRect();
    pump(300);
    ZeBitmap shot;
    ASSERT_TRUE(ZeE2EReadWindow(window, shot));
    EXPECT_EQ(
        ZeE2ECompareWithStored(shot, std::string(ZE_TEST_DATA_DIR) + "/controls/lists-window.png", "lists-window.png"),
        0)
        << "compare " << ZeE2EOutputPath("lists-window.png") << " with the stored picture";

    // A click on the "Close" row below the items cancels a menu opened again: nothing is chosen.
    ZeTestInput("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3");
    pump(600);
    auto* again = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(list));
    ASSERT_NE(again, nullptr);
    // The first menu is hidden by now, so a visible one shows that the second right click opened
    // it.
    ASSERT_TRUE(again->flags.visible);
    // The handler adds no such row; the menu supplies it as a child control, found here by its id.
    ZeControl* closeRow = nullptr;
    for (ZeControl* child : again->children)
        if (child->id.ToUTF8() == "Close")
            closeRow = child;
    ASSERT_NE(closeRow, nullptr);
    ZeBitmap menuShot;
    // This picture is only saved for viewing, so a failed read doesn't fail the test.
    if (ZeE2EReadWindow(*again, menuShot))
        menuShot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("lists-menu.png")));
    const ZePoint rowOrigin = again->GetScreenOrigin();
    const ZeSize rowSize = closeRow->GetShownSize();
    const ZePoint onRow{rowOrigin.x + closeRow->windowPosition.x + rowSize.width / 2,
                        rowOrigin.y + closeRow->windowPosition.y + rowSize.height / 2};
    ZeTestInput("mousemove " + std::to_string(onRow.x) + " " + std::to_string(onRow.y));
    pump(200);
    ZeTestInput("click 1");
    pump(600);
    EXPECT_FALSE(again->flags.visible);
    EXPECT_EQ(again->modalResult, 2);
    EXPECT_EQ(again->chosenValue, -1);
    // The record isn't reset between the menus, so 22 is still the first choice; a different code
    // from the second menu would have replaced it.
    EXPECT_EQ(shared.chosen, 22) << "the cancelled menu chose nothing";
}
} // namespace
