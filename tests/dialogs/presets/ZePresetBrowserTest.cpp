// Tests of the preset browser on the headless window system: the controls it builds, folder nodes and
// captions, the search, the repair of duplicate names, reordering rows while sorted or filtered, the
// folder and preset actions with their error path, the tree's state, and the folder export, import
// and author report.
#include "dialogs/presets/ZePresetBrowser.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeException.h"
#include "core/text/search/ZeSearchPattern.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBrowser_Internal.h"
#include "dialogs/presets/ZePresetListControl.h"
#include "dialogs/presets/ZePresetTreeControl.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "presets/ZePresetPictureSource.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;
using Node = ZePresetTree;

std::string PresetBrowserU(const ZeString& s)
{
    return s.ToUTF8();
}

ZeString PresetBrowserZ(const std::string& s)
{
    return ZeString::FromUTF8(s);
}

// Boxes shown while a test runs, and the answer questions get.
std::vector<std::string> g_boxes;
int32_t g_presetBrowserAnswer = 0;

/// The caption of a folder node as its markup tree shows it.
std::string Caption(const Node* node)
{
    const ZeContent* content = node->content.Get();
    return content && content->GetSTML() ? content->GetSTML()->DumpTree() : std::string();
}

void PresetBrowserRecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}

int32_t AnswerQuestion(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
    return g_presetBrowserAnswer;
}

/// An owner that stores one attribute and records what it loads.
class PresetBrowserOwner : public ZePresetObject, public ZePresetPictureSource
{
public:
    std::vector<std::string> loaded;
    bool SavePreset(ZeXMLElement& preset, int32_t index, ZeControl* parent, bool named, const ZeString& name) override
    {
        if (!ZePresetObject::SavePreset(preset, index, parent, named, name))
            return false;
        preset.AddSubItem(ZeString("Settings"))->SetAttribute("Value", ZeVariant(ZeString("v")));
        return true;
    }
    bool LoadPreset(ZeXMLElement& preset, ZeControl*) override
    {
        loaded.push_back(PresetBrowserU(preset.GetAttributeString("name", ZeString())));
        return true;
    }
    // With previews: a small picture per preset; a preset marked "bad" cannot be read.
    bool preview = false;
    bool pictureOnly = false;
    bool HasContentPreview() const override { return preview; }
    bool PictureReplacesName() const override { return pictureOnly; }
    ZeImage* CreatePresetPicture(ZeXMLElement& preset, ZeControl*) override
    {
        if (preset.FindAttribute("bad"))
            throw ZeException(ZeString(), ZeString("Invalid content."));
        return new ZeBitmap(4, 4);
    }
};

class ZePresetBrowserTest : public ::testing::Test
{
protected:
    ZePresetBrowserTest()
    {
        g_boxes.clear();
        g_presetBrowserAnswer = 0;
        m_oldBox = ZeMessageBox::SetHook(&PresetBrowserRecordBox);
        m_oldQuestion = ZeMessageBox::SetQuestionHook(&AnswerQuestion);
        ZePresetManager::SetSecretFeatures(false);
        m_window = scope.MakeWindow("owner");
        m_path = scope.home.Path() + "/test.presets";
    }
    ~ZePresetBrowserTest() override
    {
        m_browser.reset();
        ZePresetManager::SetSecretFeatures(false);
        ZeMessageBox::SetHook(m_oldBox);
        ZeMessageBox::SetQuestionHook(m_oldQuestion);
    }

    /// Writes the preset file as XML text and opens a browser on it.
    ZePresetBrowser& Open(const std::string& xml)
    {
        std::ofstream(m_path) << xml;
        manager.Setup(&owner, ZeString("Test"), m_window.get(), PresetBrowserZ(m_path));
        m_browser = std::make_unique<ZePresetBrowser>(&manager, m_window.get());
        // What the first layout of the window does.
        m_browser->Actualise();
        return *m_browser;
    }
    ZePresetBrowser& B() { return *m_browser; }
    ZePresetListControl& List() { return *B().GetList(); }
    ZePresetTreeControl& Tree() { return *B().GetTree(); }

    /// The rows' texts joined by commas.
    std::string Rows()
    {
        std::string out;
        for (int32_t i = 0; i < List().GetCount(); ++i)
            out += (i ? "," : "") + PresetBrowserU(List().GetItem(i)->GetContent().GetText());
        return out;
    }
    /// The "name" of the folder's presets in stored order, joined by commas.
    static std::string Stored(const ZeXMLElement& folder)
    {
        std::string out;
        for (ZeXMLElement* e = folder.GetFirstSubItem(); e; e = e->GetNext())
            if (e->GetName().EqualsNoCase(ZeString("preset")))
                out += (out.empty() ? "" : ",") + PresetBrowserU(e->GetAttributeString("name", ZeString()));
        return out;
    }
    Node* FolderNode(const char* name)
    {
        Node* root = Tree().GetRootNode();
        for (ZeTreeControlItem* c : root->children)
            if (static_cast<Node*>(c)->name == PresetBrowserZ(name))
                return static_cast<Node*>(c);
        return nullptr;
    }
    /// A row dragged to another place as the list does it: the rows move and are noted, the drag's
    /// end refills the list, then the move is handled.
    void DragRow(int32_t from, int32_t to)
    {
        List().GetPresetModel().MoveItem(from, to);
        B().RememberMovedRow(to);
        B().ReselectFolder();
        B().MoveRow(from, to);
    }
    void SelectFolder(const char* name)
    {
        Tree().MakeCurrent(name ? FolderNode(name) : Tree().GetRootNode());
        B().Actualise();
    }
    /// Reads the preset file again from disk.
    std::unique_ptr<ZeXMLElement> ReadBack()
    {
        ZePresetManager other;
        other.Setup(&owner, ZeString("Test"), nullptr, PresetBrowserZ(m_path));
        other.LoadXML();
        auto copy = std::make_unique<ZeXMLElement>();
        copy->Assign(other.GetTree());
        return copy;
    }

    StyledScope scope;
    PresetBrowserOwner owner;
    ZePresetManager manager;
    std::unique_ptr<ZeControl> m_window;
    std::unique_ptr<ZePresetBrowser> m_browser;
    std::string m_path;
    ZeMessageBoxHook m_oldBox = nullptr;
    ZeQuestionBoxHook m_oldQuestion = nullptr;
};

std::string Folders(int count)
{
    std::string xml = "<Presets><preset name=\"p\"/>";
    for (int i = 0; i < count; ++i)
        xml += "<Directory Name=\"F" + std::to_string(i) + "\"/>";
    return xml + "</Presets>";
}
} // namespace

TEST(ZePresetTreeNodeTest, ANewNodeIsOpenEnabledAndHasAContentOfItsOwn)
{
    Node first;
    Node second;
    EXPECT_EQ(first.flags, 0x34);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_EQ(first.parent, nullptr);
    EXPECT_EQ(first.nextSibling, nullptr);
    EXPECT_EQ(first.previousSibling, nullptr);
    EXPECT_EQ(first.depth, 0);
    EXPECT_TRUE(first.children.IsEmpty());
    EXPECT_TRUE(first.name.IsEmpty());
    EXPECT_EQ(first.element, nullptr);
    ASSERT_NE(first.content.Get(), nullptr);
    EXPECT_NE(first.content.Get(), second.content.Get());
}

TEST_F(ZePresetBrowserTest, BuildsTheControlsTheTreeAndTheSettingsAsk)
{
    struct Case
    {
        const char* name;
        std::string xml;
        bool secret;
        bool autoOpen;
        bool named;
    };
    const Case cases[] = {
        {"19 folders", Folders(19), false, false, true},
        {"20 folders", Folders(20), false, true, true},
        {"nameless first preset", "<Presets><preset a=\"1\"/><preset name=\"b\"/></Presets>", false, false, false},
        {"secret features", Folders(1), true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_browser.reset();
        ZePresetManager::SetSecretFeatures(c.secret);
        ZePresetBrowser& b = Open(c.xml);
        EXPECT_EQ(PresetBrowserU(b.id), "Presets_Test");
        EXPECT_EQ(b.autoOpen, c.autoOpen);
        EXPECT_EQ(Tree().GetAutoOpen(), c.autoOpen);
        EXPECT_EQ(b.HasNamedPresets(), c.named);
        EXPECT_EQ(b.GetSearchField() != nullptr, c.named);
        EXPECT_EQ(b.GetInfoField() != nullptr, c.named);
        EXPECT_EQ(List().FindControl(ZeString("rename")) != nullptr, c.named);
        EXPECT_EQ(Tree().FindControl(ZeString("importall")) != nullptr, c.secret);
        EXPECT_EQ(List().FindControl(ZeString("sort")) != nullptr, c.secret && c.named);
        if (c.autoOpen)
        {
            EXPECT_FALSE(Tree().GetRootNode()->Child(0)->IsOpen());
        }
    }
}

TEST_F(ZePresetBrowserTest, FolderNodesSortByNameAndHideTheRandomizerFolders)
{
    Open("<Presets><Directory Name=\"beta\"/><Directory Name=\"Alpha\"/><Directory Name=\"beta\" k=\"2\"/>"
         "<Directory Name=\"randomizer multi\"><Directory Name=\"Randomizer\"/></Directory></Presets>");
    Node* root = Tree().GetRootNode();
    ASSERT_EQ(root->children.Count(), 3);
    EXPECT_EQ(PresetBrowserU(root->Child(0)->name), "Alpha");
    EXPECT_EQ(PresetBrowserU(root->Child(1)->name), "beta");
    EXPECT_EQ(PresetBrowserU(root->Child(1)->element->GetAttributeString("k", ZeString("1"))), "1");
    EXPECT_EQ(root->Child(1)->nextSibling, root->Child(2));
    EXPECT_EQ(root->Child(0)->previousSibling, nullptr);

    // A folder without a name stops the build with the reader's error.
    m_browser.reset();
    std::ofstream(m_path) << "<Presets><Directory/></Presets>";
    manager.Setup(&owner, ZeString("Other"), m_window.get(), PresetBrowserZ(m_path));
    EXPECT_THROW(ZePresetBrowser(&manager, m_window.get()), ZeException);
}

TEST_F(ZePresetBrowserTest, CountsAndSearchShowInTheCaptionsAndTheList)
{
    Open("<Presets><preset name=\"Lead\"/><preset name=\"Pad\"/><preset name=\"Keys\" info=\"bright\"/>"
         "<Directory Name=\"Sub\"><preset name=\"Bass\"/><preset name=\"Soft lead\"/></Directory>"
         "<Directory Name=\"Randomizer\"><preset name=\"r\"/></Directory></Presets>");
    Node* sub = FolderNode("Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(Caption(Tree().GetRootNode()).find("Root"), std::string::npos);
    EXPECT_NE(Caption(Tree().GetRootNode()).find("(5)"), std::string::npos) << Caption(Tree().GetRootNode());
    EXPECT_NE(Caption(sub).find("(2)"), std::string::npos);

    B().GetSearchField()->SetText(ZeString("soft lead"));
    B().Actualise();
    EXPECT_NE(Caption(Tree().GetRootNode()).find("(1 of 5)"), std::string::npos);
    EXPECT_NE(Caption(sub).find("(1 of 2)"), std::string::npos);
    EXPECT_EQ(Rows(), "Soft lead");

    // Alternatives; the search lists the whole subtree and matches the information too.
    B().GetSearchField()->SetText(ZeString("b|right"));
    B().Actualise();
    EXPECT_EQ(Rows(), "Keys,Bass");
    EXPECT_NE(Caption(Tree().GetRootNode()).find("(2 of 5)"), std::string::npos);
}

TEST_F(ZePresetBrowserTest, ASearchInAFolderListsItsMatchesInTreeOrder)
{
    Open("<Presets><preset name=\"b1\"/><Directory Name=\"Sub\"><preset name=\"b2\"/>"
         "<Directory Name=\"Deep\"><preset name=\"b3\"/><preset name=\"x\"/></Directory>"
         "<preset name=\"b4\"/></Directory><preset name=\"b5\"/></Presets>");
    SelectFolder("Sub");
    B().GetSearchField()->SetText(ZeString("B"));
    B().Actualise();
    EXPECT_EQ(Rows(), "b2,b3,b4");
    SelectFolder(nullptr);
    EXPECT_EQ(Rows(), "b1,b2,b3,b4,b5");
}

// The list's columns come from row widths kept between refills; they must agree with the list's own
// measuring of every row, also after a name changes.
TEST_F(ZePresetBrowserTest, ColumnsAgreeWithTheListsOwnMeasuring)
{
    std::string xml = "<Presets>";
    for (int i = 0; i < 40; ++i)
        xml += "<preset name=\"" + std::string(static_cast<size_t>(1 + i % 7), 'w') + std::to_string(i) + "\"" +
               (i % 5 == 0 ? " Favourite=\"1\"" : "") + "/>";
    Open(xml + "</Presets>");
    B().size = ZeSize{1000, 600};
    List().size = ZeSize{900, 300};
    B().UpdateClipRect();
    List().UpdateClipRect();
    auto expectSameColumns = [&](const char* step)
    {
        B().Actualise();
        const int32_t cached = List().columnCount;
        List().ZeListControl::Actualise();
        EXPECT_EQ(cached, List().columnCount) << step;
        return cached;
    };
    const int32_t all = expectSameColumns("all");
    EXPECT_GT(all, 1);
    B().GetSearchField()->SetText(ZeString("w1"));
    expectSameColumns("search");
    B().GetSearchField()->SetText(ZeString());
    manager.GetTree().GetFirstSubItem()->SetAttribute("name", ZeVariant(ZeString::FromUTF8(std::string(60, 'W'))));
    EXPECT_LT(expectSameColumns("renamed"), all);
}

TEST_F(ZePresetBrowserTest, OwnersWithPreviewsGiveEachRowAPicture)
{
    const auto pictured = [&](int32_t row)
    { return (List().GetItem(row)->GetContent().Get()->flags & ZeContent::kHasPicture) != 0; };
    Open("<Presets><preset name=\"Lead\"/><preset name=\"Pad\" bad=\"1\"/></Presets>");
    ASSERT_EQ(Rows(), "Lead,Pad");
    EXPECT_FALSE(pictured(0));
    owner.preview = true;
    m_browser.reset();
    Open("<Presets><preset name=\"Lead\"/><preset name=\"Pad\" bad=\"1\"/></Presets>");
    // A preset that cannot be read keeps its row without a picture.
    ASSERT_EQ(Rows(), "Lead,Pad");
    EXPECT_TRUE(pictured(0));
    EXPECT_FALSE(pictured(1));

    // A picture that stands for its preset takes the name's place, framed by one pixel; a preset
    // without a picture still shows its name.
    owner.pictureOnly = true;
    m_browser.reset();
    Open("<Presets><preset name=\"Lead\"/><preset name=\"Pad\" bad=\"1\"/></Presets>");
    const ZeContent* first = List().GetItem(0)->GetContent().Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pictured(0));
    EXPECT_TRUE(first->text.IsEmpty());
    EXPECT_EQ(first->borderX, 1);
    EXPECT_EQ(first->borderY, 1);
    EXPECT_EQ(List().GetItem(1)->GetContent().Get()->text, ZeString("Pad"));
}

TEST_F(ZePresetBrowserTest, DuplicateNamesGetAFreeSuffixInTheDirectListingOnly)
{
    Open("<Presets><preset name=\"bass\"/><preset name=\"BASS\"/><preset name=\"Bass\"/><preset name=\"Bass\"/>"
         "<preset name=\"Pad Z\"/>"
         "<preset name=\"Pad Z\"/><preset name=\"\"/><preset name=\"\"/>"
         "<Directory Name=\"Sub\"><preset name=\"x\"/><preset name=\"x\"/></Directory></Presets>");
    // Names compare without case: BASS ends in a capital letter, which steps on; Bass gets " A" and
    // the next Bass steps that on to " B".
    EXPECT_EQ(Stored(manager.GetTree()), "bass,BAST,Bass A,Bass B,Pad Z,Pad Z A,,X");
    // Saved at once.
    EXPECT_EQ(Stored(*ReadBack()), "bass,BAST,Bass A,Bass B,Pad Z,Pad Z A,,X");

    // With auto-open on, a sub-folder's listing reaches into the subtree and renames nothing.
    B().autoOpen = true;
    SelectFolder("Sub");
    EXPECT_EQ(Stored(*FolderNode("Sub")->element), "x,x");
    B().autoOpen = false;
    B().Actualise();
    EXPECT_EQ(Stored(*FolderNode("Sub")->element), "x,x A");
}

TEST_F(ZePresetBrowserTest, ReorderingRowsMovesThePresetTheUserDragged)
{
    Open("<Presets><preset name=\"b\"/><preset name=\"c\"/><preset name=\"a\"/><preset name=\"d\"/></Presets>");
    ZeXMLElement& root = manager.GetTree();

    // Sorted: rows a,b,c,d; "a" dragged below "b" goes before "c" in the stored order.
    B().alphabetical = true;
    B().Actualise();
    ASSERT_EQ(Rows(), "a,b,c,d");
    DragRow(0, 1);
    EXPECT_EQ(Stored(root), "b,a,c,d");

    // Filtered: rows b,d; "d" dragged above "b" goes right before "b".
    B().alphabetical = false;
    B().GetSearchField()->SetText(ZeString("b|d"));
    B().Actualise();
    ASSERT_EQ(Rows(), "b,d");
    DragRow(1, 0);
    EXPECT_EQ(Stored(root), "d,b,a,c");
    EXPECT_EQ(Stored(*ReadBack()), "d,b,a,c");

    // The direct listing, the rows not noted: the row's new place tells the preset.
    B().GetSearchField()->SetText(ZeString());
    B().Actualise();
    List().GetPresetModel().MoveItem(3, 0);
    B().MoveRow(3, 0);
    EXPECT_EQ(Stored(root), "c,d,b,a");
    EXPECT_EQ(Rows(), "c,d,b,a");
}

TEST_F(ZePresetBrowserTest, ButtonsFollowTheFolderAndTheRows)
{
    Open("<Presets><preset name=\"a\"/><Directory Name=\"online exchange\"/></Presets>");
    auto enabled = [&](ZeControl* parent, const char* id)
    {
        ZeControl* c = parent->FindControl(ZeString::FromUTF8(id));
        return c && c->flags.enabled;
    };
    EXPECT_TRUE(enabled(&Tree(), "add"));
    EXPECT_FALSE(enabled(&Tree(), "rename"));
    EXPECT_TRUE(enabled(&List(), "load"));

    SelectFolder("online exchange");
    EXPECT_FALSE(enabled(&Tree(), "add"));
    EXPECT_FALSE(enabled(&Tree(), "import"));
    EXPECT_TRUE(enabled(&Tree(), "rename"));
    EXPECT_FALSE(enabled(&List(), "load"));

    // Favourites only with no favourites: an empty list.
    SelectFolder(nullptr);
    B().favouritesOnly = true;
    B().Actualise();
    EXPECT_EQ(List().GetCount(), 0);
    EXPECT_FALSE(enabled(&List(), "delete"));
}

TEST_F(ZePresetBrowserTest, PresetActionsChangeTheTreeAndSaveAtOnce)
{
    Open("<Presets><preset name=\"one\" info=\"i1\"/><preset name=\"two\" Favourite=\"0\"/>"
         "<Directory Name=\"Sub\"/></Presets>");
    ZeXMLElement& root = manager.GetTree();

    // Favourite: presence counts, not the value.
    List().SelectIndex(1, false);
    B().ToggleFavourite();
    EXPECT_EQ(root.GetFirstSubItem()->GetNext()->FindAttribute("Favourite"), nullptr);
    B().ToggleFavourite();
    EXPECT_NE(ReadBack()->GetFirstSubItem()->GetNext()->FindAttribute("Favourite"), nullptr);

    // Load moves the current preset even though the owner decides what loading means.
    List().SelectIndex(0, false);
    B().LoadSelectedPreset();
    ASSERT_EQ(owner.loaded.size(), 1u);
    EXPECT_EQ(PresetBrowserU(manager.GetCurrentPreset().id), "one");
    EXPECT_EQ(PresetBrowserU(manager.GetCurrentPreset().name), "one");

    // Next and previous wrap; previous with nothing selected in two rows gives the first.
    B().StepPreset(1);
    EXPECT_EQ(List().GetSelection(), 1);
    B().StepPreset(1);
    EXPECT_EQ(List().GetSelection(), 0);
    *List().selection = -1;
    B().StepPreset(2);
    EXPECT_EQ(List().GetSelection(), 0);

    // Delete asks; "No" keeps the preset, "Yes" removes it from the file.
    const size_t boxes = g_boxes.size();
    g_presetBrowserAnswer = 1;
    B().DeletePreset();
    EXPECT_EQ(Stored(root), "one,two");
    g_presetBrowserAnswer = 0;
    B().DeletePreset();
    EXPECT_EQ(Stored(root), "two");
    EXPECT_EQ(Stored(*ReadBack()), "two");
    EXPECT_EQ(g_boxes.size(), boxes + 2);

    // Moving the selected preset into a folder.
    List().SelectIndex(0, false);
    B().MoveSelectedPresetToFolder(FolderNode("Sub"));
    EXPECT_EQ(Stored(*FolderNode("Sub")->element), "two");
    EXPECT_EQ(Stored(root), "");
}

TEST_F(ZePresetBrowserTest, FolderOperationsUseTheDialogsAndSave)
{
    Open("<Presets><preset name=\"a\"/><Directory Name=\"Zeta\"><preset name=\"z\"/></Directory></Presets>");
    ZeGetEditDialogHooks().dialogShown = [this](ZeEditDialog* d)
    {
        scope.system.PostKey(d, VK_RETURN);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    B().AddFolder();
    ZeGetEditDialogHooks().dialogShown = nullptr;
    Node* root = Tree().GetRootNode();
    ASSERT_EQ(root->children.Count(), 2);
    // The new folder stays after Zeta until the tree is rebuilt.
    EXPECT_EQ(PresetBrowserU(root->Child(1)->name), "New folder ");
    EXPECT_EQ(Tree().GetCurrent(), root->Child(1));
    B().RebuildFolderTree();
    EXPECT_EQ(PresetBrowserU(Tree().GetRootNode()->Child(0)->name), "New folder ");

    SelectFolder("Zeta");
    g_presetBrowserAnswer = 0;
    B().DeleteFolder();
    EXPECT_EQ(ReadBack()->CountSubItemsRecursive(ZeString("Directory")), 1);
    EXPECT_EQ(Tree().GetCurrent(), Tree().GetRootNode());
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(ZePresetBrowserTest, AFailedSaveShowsTheErrorThenReloadsAndRebuilds)
{
    Open("<Presets><preset name=\"a\"/><Directory Name=\"Sub\"/></Presets>");
    // The file's place is taken by a folder: the save cannot replace it.
    std::filesystem::remove(m_path);
    std::filesystem::create_directories(m_path + "/blocked");
    List().SelectIndex(0, false);
    B().ToggleFavourite();
    ASSERT_EQ(g_boxes.size(), 1u);
    // Reloaded from the file and rebuilt: the tree shows the root again.
    ASSERT_NE(Tree().GetRootNode(), nullptr);
    EXPECT_EQ(B().GetDisplayedFolder(), Tree().GetRootNode());
}

TEST_F(ZePresetBrowserTest, OpeningSelectsTheCurrentPresetsFolderAndRow)
{
    std::ofstream(m_path) << "<Presets><Directory Name=\"A\"><preset name=\"x\"/><preset name=\"y\"/></Directory>"
                             "<Directory Name=\"B\"/></Presets>";
    manager.Setup(&owner, ZeString("Test"), m_window.get(), PresetBrowserZ(m_path));
    manager.GetCurrentPreset().id = ZeString("A~y");
    m_browser = std::make_unique<ZePresetBrowser>(&manager, m_window.get());
    EXPECT_EQ(PresetBrowserU(Tree().GetCurrent()->name), "A");
    EXPECT_EQ(List().GetSelection(), 1);
}

TEST_F(ZePresetBrowserTest, OpenAllAndCloseAllWorkOnTheWholeTree)
{
    Open("<Presets><Directory Name=\"A\"><Directory Name=\"A1\"><Directory Name=\"A11\"/></Directory></Directory>"
         "<Directory Name=\"B\"><Directory Name=\"B1\"/></Directory></Presets>");
    auto item = [&](const char* id) -> ZeCaptionButton*
    {
        for (ZeCaptionButton* b : Tree().captionButtons)
            if (PresetBrowserU(b->id) == id)
                return b;
        return nullptr;
    };
    auto click = [&](const char* id)
    {
        ZeControlEventArgs args;
        args.control = &Tree();
        ZeCaptionButton* b = item(id);
        ASSERT_NE(b, nullptr) << id;
        b->ClickEvent.ExecuteImmediately(args);
    };
    Node* a = FolderNode("A");
    Node* b = FolderNode("B");
    Node* a1 = static_cast<Node*>(a->Child(0));
    Tree().CloseFirstLevel();
    Tree().MakeCurrent(a1);
    a->flags &= static_cast<uint8_t>(~ZeTreeControlItem::kOpen);
    a1->flags &= static_cast<uint8_t>(~ZeTreeControlItem::kOpen);
    // "Open all" expands the whole tree, whichever folder is current: "B" beside the current
    // folder's branch opens too.
    click("OpenAll");
    const ZeTreeControlItem* const everyFolder[] = {Tree().GetRootNode(), a, a1, a1->Child(0), b, b->Child(0)};
    for (const ZeTreeControlItem* node : everyFolder)
        EXPECT_TRUE(node->IsOpen());
    // A second "Open all" finds everything open: nothing to lay out again.
    EXPECT_FALSE(Tree().OpenAllFolders());
    // "Close all" closes every first-level folder, with "A1" still current; the folders below
    // keep their own flags and the root stays open.
    click("CloseAll");
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    EXPECT_TRUE(a1->IsOpen());
    EXPECT_TRUE(Tree().GetRootNode()->IsOpen());
}

TEST_F(ZePresetBrowserTest, TheTreeStateNamesFoldersAndSurvivesChangingCounts)
{
    Open("<Presets><Directory Name=\"A\"><Directory Name=\"A1\"/></Directory><Directory Name=\"B\">"
         "<preset name=\"b\"/></Directory></Presets>");
    Tree().SetOpenRecursive(nullptr, true);
    FolderNode("B")->flags &= static_cast<uint8_t>(~ZeTreeControlItem::kOpen);
    SelectFolder("A");
    Tree().MakeCurrent(FolderNode("A")->Child(0));
    ZeXMLElement state;
    EXPECT_TRUE(Tree().SaveState(state)) << "a path naming a folder counts as written";
    // The root current writes an empty path, which counts for nothing.
    {
        ZePresetTreeControl::Node* current = Tree().GetCurrent();
        Tree().MakeCurrent(Tree().GetRootNode());
        ZeXMLElement rootState;
        Tree().SaveState(rootState);
        ASSERT_NE(rootState.FindSubItem(ZeString("selected")), nullptr);
        EXPECT_EQ(rootState.FindSubItem(ZeString("selected"))->GetSubItemCount(), 0);
        Tree().MakeCurrent(current);
    }

    Tree().CloseFirstLevel();
    Tree().MakeCurrent(Tree().GetRootNode());
    FolderNode("B")->element->AddSubItem(ZeString("preset"));
    B().Actualise();
    Tree().LoadState(state);
    EXPECT_TRUE(FolderNode("A")->IsOpen());
    EXPECT_FALSE(FolderNode("B")->IsOpen());
    EXPECT_EQ(PresetBrowserU(Tree().GetCurrent()->name), "A1");

    // Saving again into the same element replaces the earlier state: B is the folder that comes
    // back, and the element holds one path.
    SelectFolder("B");
    Tree().SaveState(state);
    Tree().MakeCurrent(Tree().GetRootNode());
    Tree().LoadState(state);
    EXPECT_EQ(PresetBrowserU(Tree().GetCurrent()->name), "B");
    EXPECT_EQ(state.CountSubItems(ZeString("selected")), 1);

    // Drags of anything but presets are refused.
    EXPECT_FALSE(Tree().DragOver(nullptr, ZeString("file"), ZePoint{5, 5}));
}

TEST_F(ZePresetBrowserTest, TheTreeStateKeepsNothingBelowAClosedFolder)
{
    Open("<Presets><Directory Name=\"A\"><Directory Name=\"A1\"/></Directory><Directory Name=\"B\"/></Presets>");
    Tree().SetOpenRecursive(nullptr, true);
    FolderNode("A")->flags &= static_cast<uint8_t>(~ZeTreeControlItem::kOpen); // A1 stays open inside
    ZeXMLElement state;
    Tree().SaveState(state);
    // The root keeps "open" and one "item" for B; A and what lies inside it are left out.
    int32_t items = 0;
    for (ZeXMLElement* item = state.GetFirstSubItem(); item; item = item->GetNext())
        if (PresetBrowserU(item->GetName()) == "item")
        {
            ++items;
            EXPECT_EQ(PresetBrowserU(item->GetAttributeString(ZeHashedString("id"), ZeString())), "B");
            EXPECT_FALSE(item->HasAttribute(ZeHashedString("check")));
        }
    EXPECT_EQ(items, 1);
    Tree().LoadState(state);
    EXPECT_FALSE(FolderNode("A")->IsOpen());
    EXPECT_FALSE(FolderNode("A")->Child(0)->IsOpen());
    EXPECT_TRUE(FolderNode("B")->IsOpen());
}

TEST_F(ZePresetBrowserTest, ExportImportAndTheAuthorReport)
{
    Open("<Presets><preset name=\"a\" info=\"Author: Ann&#10;more\"/><preset name=\"b\" info=\"author: ann\"/>"
         "<preset name=\"c\"/><Directory Name=\"Sub\" Extra=\"1\"><preset name=\"d\" info=\"x Author: Bo\"/>"
         "</Directory></Presets>");
    ZeXMLElement& root = manager.GetTree();
    EXPECT_EQ(PresetBrowserU(ZePresetBrowser::MakeAuthorReport(root)), "Total: 4\nUndefined: 1\n\nAnn: 2\nBo: 1");

    // The whole tree exported and imported with "Replace" into the sub-folder.
    const ZeString file = PresetBrowserZ(scope.home.Path() + "/all.zepresets");
    ZePresetBrowser::ExportFolderTo(root, file);
    ZeXMLElement imported;
    imported.LoadFromFile(file);
    ZePresetBrowser::StampPresetInfo(imported, ZeString("Author: Cy\n"));
    ZeXMLElement& sub = *FolderNode("Sub")->element;
    EXPECT_EQ(ZePresetBrowser::ReplaceFolderContents(sub, imported), 4);
    EXPECT_EQ(PresetBrowserU(sub.GetAttributeString("Extra", ZeString())), "1");
    EXPECT_EQ(PresetBrowserU(sub.GetAttributeString("Name", ZeString())), "Sub");
    EXPECT_EQ(PresetBrowserU(sub.GetFirstSubItem()->GetAttributeString("info", ZeString())),
              "Author: Cy\nAuthor: Ann\nmore");
    EXPECT_EQ(PresetBrowserU(sub.GetFirstSubItem()->GetNext()->GetNext()->GetAttributeString("info", ZeString())),
              "Author: Cy");
    EXPECT_EQ(PresetBrowserU(ZePresetBrowser::MakeAuthorReport(sub)), "Total: 4\nUndefined: 0\n\nCy: 4");

    // A damaged file fails with the reader's error and changes nothing.
    std::ofstream(scope.home.Path() + "/bad.zepresets") << "not an element tree";
    ZeXMLElement bad;
    EXPECT_THROW(bad.LoadFromFile(PresetBrowserZ(scope.home.Path() + "/bad.zepresets")), ZeException);
}

TEST_F(ZePresetBrowserTest, RenameInformationSortAndReplaceKeepWhatTheyShould)
{
    ZePresetManager::SetSecretFeatures(true);
    Open("<Presets><preset name=\"b\" info=\"old\" Favourite=\"1\"/><preset name=\"a\"/>"
         "<Directory Name=\"c\"/></Presets>");
    ZeXMLElement& root = manager.GetTree();
    const char* typedName = "";
    const char* typedInfo = "";
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* d)
    {
        d->editor->SetText(ZeString::FromUTF8(typedName));
        if (d->infoEditor)
            d->infoEditor->SetText(ZeString::FromUTF8(typedInfo));
        // "Ok" by a click: Return in a multi-line edit starts a new line.
        const ZeSize s = d->okButton->GetShownSize();
        scope.system.PostClick(
            d, ZePoint{d->okButton->windowPosition.x + s.width / 2, d->okButton->windowPosition.y + s.height / 2});
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    auto attribute = [](ZeXMLElement* e, const char* name)
    {
        const ZeXMLAttribute* a = e->FindAttribute(ZeHashedString(ZeString::FromUTF8(name)));
        return a ? PresetBrowserU(a->GetValue().ToString()) : std::string("<none>");
    };
    ZeXMLElement* b = root.GetFirstSubItem();

    // An emptied information field keeps the stored information.
    List().SelectIndex(0, false);
    typedName = "b2";
    B().RenamePreset();
    EXPECT_EQ(attribute(b, "name"), "b2");
    EXPECT_EQ(attribute(b, "info"), "old");
    // Editing the information writes it, also when empty.
    typedName = "";
    B().EditPresetInfo();
    EXPECT_EQ(attribute(b, "info"), "");
    ZeGetEditDialogHooks().dialogShown = nullptr;

    // The permanent sort orders presets and folders by name and is saved.
    B().SortFolder();
    EXPECT_EQ(Stored(root), "a,b2");
    EXPECT_EQ(PresetBrowserU(root.GetLastSubItem()->GetName()), "Directory");
    EXPECT_EQ(Stored(*ReadBack()), "a,b2");

    // Replace keeps the name, the information and the favourite mark, and makes it current.
    ASSERT_EQ(List().FindRowOfElement(b), 1);
    List().SelectIndex(1, false);
    g_presetBrowserAnswer = 0;
    B().ReplacePreset();
    EXPECT_EQ(attribute(b, "name"), "b2");
    EXPECT_NE(b->FindAttribute(ZeHashedString(ZeString("Favourite"))), nullptr);
    EXPECT_EQ(PresetBrowserU(manager.GetCurrentPreset().id), "b2");
    ZePresetManager::SetSecretFeatures(false);
}

TEST_F(ZePresetBrowserTest, ARestoredStateGivesWayToTheCurrentPreset)
{
    std::ofstream(m_path) << "<Presets><Directory Name=\"A\"><preset name=\"x\"/><preset name=\"y\"/></Directory>"
                             "<Directory Name=\"B\"><preset name=\"z\"/></Directory></Presets>";
    manager.Setup(&owner, ZeString("Test"), m_window.get(), PresetBrowserZ(m_path));
    m_browser = std::make_unique<ZePresetBrowser>(&manager, m_window.get());
    SelectFolder("B");
    B().alphabetical = true;
    ZeXMLElement state;
    B().SaveState(state);

    // Without a current preset the remembered folder and switch come back.
    m_browser = std::make_unique<ZePresetBrowser>(&manager, m_window.get());
    B().LoadState(state);
    EXPECT_TRUE(B().alphabetical);
    EXPECT_EQ(PresetBrowserU(Tree().GetCurrent()->name), "B");

    // A known current preset wins over the remembered folder.
    manager.GetCurrentPreset().id = ZeString("A~y");
    m_browser = std::make_unique<ZePresetBrowser>(&manager, m_window.get());
    B().LoadState(state);
    EXPECT_EQ(PresetBrowserU(Tree().GetCurrent()->name), "A");
    EXPECT_EQ(List().GetSelection(), 1);
}

TEST_F(ZePresetBrowserTest, ExportThenImportThroughTheWindowsAddsStampedPresets)
{
    Open("<Presets><preset name=\"a\"/><Directory Name=\"Sub\"><preset name=\"s\"/></Directory></Presets>");
    const std::string file = scope.home.Path() + "/sub.zepresets";
    SelectFolder("Sub");
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
    {
        EXPECT_EQ(PresetBrowserU(w->id), "File_ExportPresets");
        w->SetFullFilePath(PresetBrowserZ(file), true);
        w->fileNameEdit->SetText(ZeString("sub"));
        w->OnOkClicked();
    };
    B().ExportFolder();
    ASSERT_TRUE(std::filesystem::exists(file));

    // Imported into the root with "Add" and a text put before every preset's information.
    SelectFolder(nullptr);
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
    {
        EXPECT_EQ(PresetBrowserU(w->id), "File_ExportPresets");
        static_cast<ZeEdit*>(w->FindControl(ZeString("Info")))->SetText(ZeString("Author: Di\n"));
        w->SelectFileInRoot(PresetBrowserZ(file), false);
        w->OnOkClicked();
    };
    g_presetBrowserAnswer = 0;
    B().ImportFolder();
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    EXPECT_EQ(Stored(manager.GetTree()), "a,s");
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes.back(), "1 new presets have been added.");
    EXPECT_EQ(PresetBrowserU(ZePresetBrowser::MakeAuthorReport(manager.GetTree())), "Total: 3\nUndefined: 2\n\nDi: 1");
    EXPECT_EQ(Stored(*ReadBack()), "a,s");
    EXPECT_NE(Tree().GetRootNode(), nullptr);
}

TEST_F(ZePresetBrowserTest, ImportAllMergesEveryFileAndReportsABadOneWithoutStopping)
{
    ZePresetManager::SetSecretFeatures(true);
    Open("<Presets><preset name=\"a\"/></Presets>");
    const std::string folder = scope.home.Path() + "/imports";
    std::filesystem::create_directories(folder + "/deeper");
    std::filesystem::create_directories(folder + "/empty");
    ZeXMLElement one(ZeString("Directory"));
    one.AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(ZeString("one")));
    ZePresetBrowser::ExportFolderTo(one, PresetBrowserZ(folder + "/1.zepresets"));
    ZeXMLElement two(ZeString("Directory"));
    two.AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(ZeString("two")));
    two.AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(ZeString("three")));
    ZePresetBrowser::ExportFolderTo(two, PresetBrowserZ(folder + "/deeper/2.ZEPRESETS"));
    std::ofstream(folder + "/bad.zepresets") << "damaged";
    std::ofstream(folder + "/notes.txt") << "not a preset file";

    std::string chosen = folder;
    ZeGetDirectorySelectorHooks().windowShown = [&](ZeDirectorySelectorWindow* w)
    {
        EXPECT_EQ(PresetBrowserU(w->id), "Directory_ImportAllFiles");
        w->tree->SelectPath(PresetBrowserZ(chosen), false);
        w->EndModal(1);
    };
    B().ImportAllFiles();
    EXPECT_EQ(Stored(manager.GetTree()), "a,one,two,three");
    EXPECT_EQ(Stored(*ReadBack()), "a,one,two,three");
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes.back(), "3 new presets have been added.");

    // A folder without preset files adds nothing and says so.
    chosen = folder + "/empty";
    B().ImportAllFiles();
    ZeGetDirectorySelectorHooks().windowShown = nullptr;
    EXPECT_EQ(g_boxes.back(), "0 new presets have been added.");
    ZePresetManager::SetSecretFeatures(false);
}

TEST_F(ZePresetBrowserTest, APresetDroppedOnAFolderRowMovesThere)
{
    Open("<Presets><preset name=\"a\"/><preset name=\"b\"/><Directory Name=\"Sub\"/></Presets>");
    Tree().size = ZeSize{200, 300};
    Tree().clipRect = ZeRect{0, 0, 199, 299};
    Tree().Actualise();
    Node* sub = FolderNode("Sub");
    // The folder's row; the drag over it may scroll it into view, so it is looked up again.
    auto rowOf = [&]
    {
        int32_t at = 0;
        while (at < 300 && Tree().GetNodeAtY(at) != sub)
            ++at;
        return at;
    };
    int32_t y = rowOf();
    ASSERT_LT(y, 300) << "no row for the folder";

    List().SelectIndex(1, false);
    EXPECT_FALSE(Tree().DragOver(&List(), ZeString("file"), ZePoint{20, y}));
    EXPECT_TRUE(Tree().DragOver(&List(), ZeString("PRESET"), ZePoint{20, y}));
    EXPECT_EQ(Tree().GetCurrent(), sub);
    y = rowOf();
    EXPECT_TRUE(Tree().Drop(&List(), ZeString("preset"), ZePoint{20, y}));
    EXPECT_FALSE(Tree().Drop(&List(), ZeString("preset"), ZePoint{20, 10000}));
    EXPECT_EQ(Stored(*sub->element), "b");
    EXPECT_EQ(Stored(*ReadBack()), "a");

    // The end of the drag shows the listed folder again, without the moved preset.
    List().DragFinished(&Tree(), ZeString("preset"), ZePoint{20, y}, true);
    EXPECT_EQ(Tree().GetCurrent(), Tree().GetRootNode());
    EXPECT_EQ(Rows(), "a");
}

TEST_F(ZePresetBrowserTest, FoldersFlattenedBySavingAreBuiltAgain)
{
    Open("<Presets><preset name=\"a\"/></Presets>");
    ZeXMLElement& root = manager.GetTree();
    // Folders inside the online exchange folder, as an import may bring them; saving flattens them.
    ZeXMLElement* exchange = root.AddSubItem(ZeString("Directory"));
    exchange->SetAttribute("Name", ZeVariant(ZeString("ONLINE EXCHANGE")));
    ZeXMLElement* inner = exchange->AddSubItem(ZeString("Directory"));
    inner->SetAttribute("Name", ZeVariant(ZeString("Inner")));
    inner->AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(ZeString("x")));
    B().RebuildFolderTree();
    ASSERT_EQ(FolderNode("ONLINE EXCHANGE")->children.Count(), 1);

    List().SelectIndex(0, false);
    B().ToggleFavourite();
    EXPECT_TRUE(g_boxes.empty());
    // Every node stands for an element that is still in the tree.
    std::vector<const ZeXMLElement*> elements{&root};
    ze::detail::ForEachBelow(root, [&](ZeXMLElement& e) { elements.push_back(&e); });
    std::vector<Node*> nodes{Tree().GetRootNode()};
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_NE(std::find(elements.begin(), elements.end(), nodes[i]->element), elements.end())
            << PresetBrowserU(nodes[i]->name);
        for (ZeTreeControlItem* c : nodes[i]->children)
            nodes.push_back(static_cast<Node*>(c));
    }
    EXPECT_EQ(FolderNode("ONLINE EXCHANGE")->children.Count(), 0);
}

// The window takes the manager's title where it has one, else its default caption.
TEST_F(ZePresetBrowserTest, TheWindowIsTitledByItsManager)
{
    EXPECT_EQ(PresetBrowserU(Open(Folders(1)).GetCaption()), "Presets");
    m_browser.reset();
    manager.SetWindowTitle(ZeString("Device presets"));
    EXPECT_EQ(PresetBrowserU(Open(Folders(1)).GetCaption()), "Device presets");
}

// The folder tree and the preset list hold the names the user gave folders and presets ("Preset 1",
// "lead"): they are drawn as written, not in the style's capitals, which are for the program's own
// labels.
TEST_F(ZePresetBrowserTest, FolderAndPresetNamesAreShownAsWritten)
{
    ZePresetBrowser& b = Open(Folders(1));
    EXPECT_FALSE(Tree().flags.captionTextOption);
    EXPECT_FALSE(List().flags.captionTextOption);
    EXPECT_TRUE(b.flags.captionTextOption) << "the window's own labels keep the style's capitals";
}
