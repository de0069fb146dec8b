// Tests of the style editor with the program's preset bar installed: the window keeps its size and
// shows the bar in its caption.
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "editor/PainterSection.h"
#include "editor/TreeItem.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePaintDispatch.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace
{
using namespace editortest;

TEST(StyleEditorPresetBar, TheEditorKeepsItsSizeAndShowsThePresetButtons)
{
    EditorWorld world;
    ZeRegisterPresetButtonsFactory();
    StyleEditorWindow& editor = world.Open();
    ZeBaseStyleConfiguration::SetPresetButtonsFactory(nullptr);
    EXPECT_EQ(editor.size.width, 800);
    EXPECT_EQ(editor.size.height, 600);
    std::vector<std::string> shown;
    for (ZeCaptionButton* item : editor.captionButtons)
        if (item->panelButton && item->panelButton->flags.visible && item->panelButton->size.width > 0)
            shown.push_back(Utf8(item->id));
    EXPECT_EQ(shown, (std::vector<std::string>{"showdetails", "Presets", "Previous", "Next", "Random", "Create", "Copy",
                                               "Paste", "Load", "Save"}));
    // No page with its own preset bar widens the window. Pages of one entry kind are built alike
    // (the 231 state painter pages among them), so the first page of each kind stands for its kind.
    std::vector<TreeItem*> entries{editor.GetRootItem()};
    for (size_t i = 0; i < entries.size(); ++i)
        for (int32_t c = 0; c < entries[i]->children.Count(); ++c)
            entries.push_back(entries[i]->GetChild(c));
    std::set<std::type_index> visited;
    for (TreeItem* entry : entries)
    {
        if (!entry->page || !visited.insert(std::type_index(typeid(*entry))).second)
            continue;
        editor.GetTree()->SelectNode(entry, true);
        ZeGlobalEventQueue().Run();
        editor.LayoutWindow();
        EXPECT_EQ(editor.size.width, 800) << Utf8(entry->key);
        // Every page with presets passes them on through the clipboard and through files.
        std::vector<std::string> transfer;
        for (ZeCaptionButton* item : entry->page->captionButtons)
            if (item->id == ZeString("Copy") || item->id == ZeString("Paste") || item->id == ZeString("Load") ||
                item->id == ZeString("Save"))
                transfer.push_back(Utf8(item->id));
        const bool hasPresets =
            std::any_of(entry->page->captionButtons.begin(), entry->page->captionButtons.end(),
                        [](const ZeCaptionButton* item) { return item->id == ZeString("Presets"); });
        if (hasPresets)
        {
            EXPECT_EQ(transfer, (std::vector<std::string>{"Copy", "Paste", "Load", "Save"})) << Utf8(entry->key);
        }
    }
    // Every button of the row lies inside the window.
    const ZeCaptionPanel* caption = ZeCaptionPanel::Find(editor);
    ASSERT_NE(caption, nullptr);
    for (ZeControl* c : caption->panelControl->children)
    {
        if (c->flags.visible)
        {
            EXPECT_LE(caption->panelControl->position.x + c->position.x + c->size.width, editor.size.width)
                << Utf8(c->id);
        }
    }
}

// Every label of the tree, opened or not, shows whole beside its indentation and check box at the
// editor's first size, with the program's preset bars on the pages.
TEST(StyleEditorPresetBar, EveryTreeLabelShowsWholeAtTheEditorsFirstSize)
{
    EditorWorld world;
    ZeRegisterPresetButtonsFactory();
    StyleEditorWindow& editor = world.Open();
    ZeBaseStyleConfiguration::SetPresetButtonsFactory(nullptr);
    ElementKindTree& tree = *editor.GetTree();
    // Rows start at the client area's left and end at its right, or at the scroll bar.
    int32_t shown = tree.clientRect.x2 + 1;
    if (tree.scrollBar && tree.scrollBar->flags.visible && tree.scrollBar->size.width > 0)
        shown = std::min(shown, tree.scrollBar->ZeControl::position.x);
    ZeScopedControlDrawer measuring(&tree);
    std::vector<TreeItem*> entries{editor.GetRootItem()};
    int32_t widest = 0;
    std::string widestLabel;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        for (int32_t c = 0; c < entries[i]->children.Count(); ++c)
            entries.push_back(entries[i]->GetChild(c));
        if (i == 0)
            continue;
        ZeContentPtr label = entries[i]->content;
        int32_t w = 0;
        int32_t h = 0;
        label.Edit().ComputeSize(label, measuring.Get(), w, h);
        const int32_t right = tree.clientRect.x1 + tree.leftMargin + tree.indent * tree.GetLevel(entries[i]) +
                              tree.checkBoxSize + tree.itemMargin + w;
        if (right > widest)
        {
            widest = right;
            widestLabel = Utf8(label.GetText());
        }
    }
    EXPECT_GE(shown, widest) << widestLabel;
    EXPECT_EQ(editor.size.width, 800);
}

// A painter's settings travel to another state's painter through its page's Copy and Paste.
TEST(StyleEditorPresetBar, CopyOnOnePainterPageAndPasteOnAnotherCarriesTheSettings)
{
    EditorWorld world;
    ZeRegisterPresetButtonsFactory();
    StyleEditorWindow& editor = world.Open();
    // "Button" > "Image" > "Normal" and "Focused".
    TreeItem* image = nullptr;
    for (int32_t i = 0; i < editor.GetRootItem()->children.Count() && !image; ++i)
    {
        TreeItem* kind = editor.GetRootItem()->GetChild(i);
        if (kind->key == ZeString("button"))
            for (int32_t c = 0; c < kind->children.Count(); ++c)
                if (kind->GetChild(c)->key == ZeString("image"))
                    image = kind->GetChild(c);
    }
    ASSERT_NE(image, nullptr);
    auto* normal = dynamic_cast<PainterSection*>(image->GetChild(0));
    auto* focused = dynamic_cast<PainterSection*>(image->GetChild(1));
    ASSERT_TRUE(normal && focused);
    const auto click = [](TreeItemEditor* page, const char* id)
    {
        for (ZeCaptionButton* button : page->captionButtons)
            if (button->id == ZeString::FromUTF8(id))
            {
                ZeControlEventArgs args;
                args.control = page;
                return button->ClickEvent.ExecuteImmediately(args);
            }
        return false;
    };
    TreeItemEditor* normalPage = normal->EnsurePage();
    TreeItemEditor* focusedPage = focused->EnsurePage();
    // A painter's page is made on first use, with the program's preset bar.
    ZeBaseStyleConfiguration::SetPresetButtonsFactory(nullptr);
    ASSERT_TRUE(normalPage && focusedPage);
    normal->width = 37;
    normal->cornerSize = 5;
    ASSERT_TRUE(click(normalPage, "Copy"));
    ASSERT_TRUE(click(focusedPage, "Paste"));
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(focused->width, 37);
    EXPECT_EQ(focused->cornerSize, 5);
    EXPECT_TRUE(world.Boxes().empty());
}
} // namespace
