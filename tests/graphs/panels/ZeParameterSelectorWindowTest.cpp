// Tests of the parameter selector: folders from paths, the plain list without folders, selection
// by value, the unknown value, and the window's confirmation by double click.
#include "graphs/panels/ZeParameterSelectorWindow.h"

#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeTreeControl.h"
#include "controls/panels/ZeSplitter.h"
#include "core/ZeException.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// The tests here fill a selector through AddItem and then read its public fields directly: the
// folder map, the tree, the items and the two lists. This fixture places the selector as the
// overlay of a native test window, so that Layout can decide which of the lists is visible. The
// window pointer is declared before the selector because the selector's initializer already uses
// it as parent. The last test needs no fixture and puts the selector straight under the scope's
// root.
struct Selector
{
    std::unique_ptr<ZeControl> window;
    ZeParameterSelectorWindow* selector;

    explicit Selector(StyledScope& scope)
        : window(scope.MakeWindow("Parameters"))
        , selector(new ZeParameterSelectorWindow(window.get(), ZeString("Selector"), false, ZeString("Global")))
    {
        window->SetOverlayControl(selector);
        scope.system.CreateNativeWindow(window.get());
    }
    void Layout() { window->LayoutWindow(); }
};

TEST(ZeParameterSelectorWindow, PathsShareFoldersAndItemsWithoutFoldersUseThePlainList)
{
    StyledScope scope;
    Selector s(scope);
    ZeParameterSelectorWindow& p = *s.selector;
    const ZeString dash(" - ");
    // The part after the last separator becomes the item's name and the parts before it the
    // folders. "A - B - C" makes folders A and B and the item C, while "A - D" reuses A, so two
    // folders exist after four items.
    p.AddItem(ZeString("A - B - C"), dash, 1);
    p.AddItem(ZeString("A - D"), dash, 2);
    p.AddItem(ZeString("A - B - E"), dash, 3);
    p.AddItem(ZeString("Gain"), dash, 4);
    EXPECT_EQ(p.folders.size(), 2u);
    ZeTreeControlItem* root = p.tree->GetRoot();
    ASSERT_EQ(root->children.Count(), 1);
    ZeTreeControlItem* a = root->children[0];
    EXPECT_EQ(a->GetText(), ZeString("A"));
    ASSERT_EQ(a->children.Count(), 1);
    EXPECT_EQ(a->children[0]->GetText(), ZeString("B"));
    EXPECT_EQ(p.items[0]->folder, a->children[0]);
    EXPECT_EQ(p.items[1]->folder, a);
    // An item without a separator hangs on the tree's root, which is not counted among the
    // folders.
    EXPECT_EQ(p.items[3]->folder, root);
    EXPECT_EQ(p.items[0]->name, ZeString("C"));
    s.Layout();
    EXPECT_TRUE(p.splitter->flags.visible);
    EXPECT_FALSE(p.singleList->flags.visible);

    // Selection by value shows the folder and selects the item; equal values pick the first.
    p.AddItem(ZeString("A - B - Twin"), dash, 3);
    p.SetSelectedValue(3);
    EXPECT_EQ(p.tree->GetSelected(), a->children[0]);
    // The entries are those of the shown folder B alone: C, E and Twin.
    EXPECT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.GetSelectedValue(), 3u);
    try
    {
        p.SetSelectedValue(99);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Unknown item to set."));
    }
    // The failed call must leave the earlier selection in place.
    EXPECT_EQ(p.GetSelectedValue(), 3u);
}

TEST(ZeParameterSelectorWindow, WithoutSeparatorsEverythingIsInThePlainList)
{
    StyledScope scope;
    Selector s(scope);
    ZeParameterSelectorWindow& p = *s.selector;
    for (uint64_t v = 1; v <= 3; ++v)
        p.AddItem(ZeString("Item ").Append(ZeString::FromInteger(static_cast<int64_t>(v))), ZeString(" - "), v * 10);
    p.RebuildEntries();
    s.Layout();
    EXPECT_FALSE(p.splitter->flags.visible);
    EXPECT_TRUE(p.singleList->flags.visible);
    EXPECT_EQ(p.singleList->GetCount(), 3);
    // Nothing is selected yet, so the vector must come back as it went in; the 7 would reveal a
    // clear or an append.
    std::vector<uint64_t> values{7};
    p.GetSelectedValues(values);
    EXPECT_EQ(values, std::vector<uint64_t>{7});
    p.SetSelectedValue(20);
    EXPECT_EQ(p.GetSelectedValue(), 20u);
    // Spaces act as separators here: "Frequency" is the name, and the two words before it form
    // nested folders whose key joins them with '#'.
    p.AddItemBySpaces(ZeString("Filter Cutoff Frequency"), 40);
    EXPECT_EQ(p.items.back()->name, ZeString("Frequency"));
    EXPECT_EQ(p.folders.count("Filter#Cutoff"), 1u);
}

TEST(ZeParameterSelectorWindow, DoubleClickConfirmsTheWindow)
{
    StyledScope scope;
    ZeParameterSelectorWindow w(&scope.root, ZeString("ParameterSelector"), ZeString("Select parameter"), false,
                                ZeString("Global"));
    w.style = scope.style.get();
    w.flags.autoSaveState = false;
    EXPECT_EQ(w.GetCaption(), ZeString("Select parameter"));
    w.AddItem(ZeString("Volume"), ZeString(" - "), 5);
    w.SetSelectedValue(5);
    // The handler is called directly in place of a double click; 1 is the modal result of Ok.
    w.OnActivate();
    EXPECT_EQ(w.modalResult, 1);
}
} // namespace
