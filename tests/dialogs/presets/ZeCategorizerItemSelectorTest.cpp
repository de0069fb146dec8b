// Tests of the categorizer item selector and its list: search, folders, the entry choices and
// their events, the options menu, folder captions, entries in text mode, a flag change of the
// selected item, and an owner of the device mode acting on the events.
#include "dialogs/presets/ZeCategorizerItemSelector.h"

#include "controls/edit/ZeEdit.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"
#include "dialogs/presets/ZeCategorizerItemList.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <fstream>

namespace
{
using namespace controlstest;

std::string CategorizerItemSelectorU(const ZeString& s)
{
    return s.ToUTF8();
}

ZeString CategorizerItemSelectorZ(const std::string& s)
{
    return ZeString::FromUTF8(s);
}

/// A device folder with five items, a categorizer on it and a selector in a styled window.
struct SelectorScope
{
    StyledScope styled;
    std::string folder = styled.home.Path() + "/Devices";
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&styled.root, ZeString("w"));
    ZeCategorizer categorizer;
    ZeCategoryState view;
    ZeCategoryState device;
    ZeCategorizerItemSelector* selector = nullptr;
    std::vector<std::string> events;

    SelectorScope()
    {
        std::filesystem::create_directories(folder);
        window->InitializeAsWindow(nullptr, ZeString("w"));
        window->style = styled.style.get();
        categorizer.SetFolder(CategorizerItemSelectorZ(folder));
        categorizer.SetDefaultExtensions("dev");
        categorizer.SetKeyText("selector key");
        categorizer.SetVersion("1");
        static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
        categorizer.AddCategory("Type", kType);
        Store("Bass Deep.dev", 0b001, "Ann");
        Store("Lead Bright.dev", 0b010, "Bob");
        Store("Sub/Pad Warm.dev", 0b100, "Ann");
        Store("Sub/Pad Cold.dev", 0b100, "Cid");
        Store("Sub/Deeper/Pad Dark.dev", 0b100, "Dan");
        std::ofstream(folder + "/Sub/Pad Warm.presets") << "<r><preset/><preset/><preset/><preset/><preset/></r>";
        categorizer.LoadCache();
        view.ShowImages = 0;
        selector =
            new ZeCategorizerItemSelector(window.get(), ZeString("Devices"), &categorizer, &view, &device, false);
        selector->SelectionEvent.AddHandler(
            window.get(), [this](ZeControlEventArgs&)
            { events.push_back("select " + CategorizerItemSelectorU(selector->GetSelectedItemName())); });
        selector->RandomizeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { events.push_back("random"); });
    }

    void Store(const char* name, uint64_t type, const char* author)
    {
        ZeCategoryState state;
        state.include[0] = type;
        ZeDeviceInfo info;
        info.Author = CategorizerItemSelectorZ(author);
        ZeXMLElement content(ZeString("Device"));
        categorizer.StoreItem(CategorizerItemSelectorZ(name), state, info, content);
    }

    std::string Names() const
    {
        std::string names;
        for (const ZeString& n : selector->GetNames())
            names += (names.empty() ? "" : ",") + CategorizerItemSelectorU(n);
        return names;
    }
    void Search(const char* text)
    {
        selector->GetSearchField()->SetText(ZeString::FromUTF8(text));
        selector->Actualise();
    }
};
} // namespace

TEST(ZeCategorizerItemSelectorTest, SearchWordsAllMustOccurAndBarSeparatesAlternatives)
{
    struct Case
    {
        const char* search;
        const char* listed;
    };
    const Case cases[] = {
        {"", "Bass Deep,Lead Bright,Pad Dark,Pad Cold,Pad Warm"},
        {"pad warm", "Pad Warm"},
        {"deep|bright", "Bass Deep,Lead Bright"},
        {"pad", "Pad Dark,Pad Cold,Pad Warm"},
        {"nothing", ""},
    };
    SelectorScope s;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.search);
        s.Search(c.search);
        EXPECT_EQ(s.Names(), c.listed);
    }
}

TEST(ZeCategorizerItemSelectorTest, SearchInDeviceInfoWaitsForTheNextRebuild)
{
    SelectorScope s;
    s.Search("ann");
    EXPECT_EQ(s.Names(), "");
    s.selector->OnMenuSelect(ZeCategorizerItemSelector::kMenuSearchInfo);
    EXPECT_TRUE(s.selector->IsSearchInDeviceInfo());
    EXPECT_EQ(s.Names(), "");
    s.Search("ann");
    EXPECT_EQ(s.Names(), "Bass Deep,Pad Warm");
}

TEST(ZeCategorizerItemSelectorTest, FlagsAndFoldersFilterTheList)
{
    SelectorScope s;
    s.view.include[0] = 0b100;
    s.selector->Actualise();
    // Items stay in the categorizer's natural order of names ("Sub/Deeper/..." before "Sub/Pad ...").
    EXPECT_EQ(s.Names(), "Pad Dark,Pad Cold,Pad Warm");
    s.view.include[0] = 0;
    ZeCategorizerFolderTree* tree = s.selector->GetFolderTree();
    ASSERT_NE(tree, nullptr);
    tree->SelectRelativePath(ZeString("Sub/Deeper"), false);
    s.selector->OnFolderSelected();
    EXPECT_EQ(CategorizerItemSelectorU(s.view.SelectedTree), "Sub/Deeper");
    EXPECT_EQ(s.Names(), "Pad Dark");
    // The root "All" lists every sub-folder.
    tree->SelectRelativePath(ZeString(), false);
    s.selector->OnFolderSelected();
    EXPECT_EQ(s.Names(), "Bass Deep,Lead Bright,Pad Dark,Pad Cold,Pad Warm");
}

TEST(ZeCategorizerItemSelectorTest, PrevAndNextWrapAndFireTheSelection)
{
    SelectorScope s;
    s.selector->OnNextClick(); // no selection: the first
    s.selector->OnPrevClick(); // from the first: the last
    s.selector->OnNextClick(); // from the last: the first
    s.selector->OnNextClick();
    EXPECT_EQ(s.events, (std::vector<std::string>{"select Bass Deep.dev", "select Sub/Pad Warm.dev",
                                                  "select Bass Deep.dev", "select Lead Bright.dev"}));
    EXPECT_EQ(s.selector->GetSelectedItem(), s.categorizer.FindItem(ZeString("Lead Bright.dev")));
    // The flags panel marks the selected item's flags.
    EXPECT_EQ(s.selector->GetFlagsPanel()->GetMark(0, 1), 3);
    EXPECT_EQ(s.selector->GetFlagsPanel()->GetMark(0, 0), 0);
}

TEST(ZeCategorizerItemSelectorTest, RandomizeFollowsTheSharedSeedAndDoesNothingOnAnEmptyList)
{
    SelectorScope s;
    s.Search("nothing");
    s.selector->OnRandomizeClick();
    EXPECT_TRUE(s.events.empty());
    s.Search("");
    const uint64_t before = ZeGlobalRandom::GetState();
    const uint64_t next = ZeGlobalRandom::Advance(before);
    const int32_t expected = static_cast<int32_t>((next >> 16) % 5);
    s.selector->OnRandomizeClick();
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0], "select " + CategorizerItemSelectorU(s.selector->GetSelectedItemName()));
    EXPECT_EQ(s.events[1], "random");
    EXPECT_EQ(s.selector->GetList()->GetSelection(), expected);
    EXPECT_EQ(ZeGlobalRandom::GetState(), next);
}

TEST(ZeCategorizerItemSelectorTest, ColumnsMenuEntryInImageMode)
{
    SelectorScope s;
    s.view.ShowImages = 1;
    s.selector->OnMenuSelect(3);
    EXPECT_EQ(s.view.ImageColumns, 3);
    EXPECT_TRUE(s.selector->GetList()->imageMode);
    EXPECT_EQ(s.selector->GetList()->columnCount, 3);
    EXPECT_EQ(s.selector->GetList()->minimalClientSize.width, 480);
    s.selector->OnMenuSelect(ZeCategorizerItemSelector::kMenuShowImages);
    EXPECT_EQ(s.view.ShowImages, 0);
    EXPECT_FALSE(s.selector->GetList()->imageMode);
    EXPECT_EQ(s.selector->GetList()->columnCount, 1);
}

TEST(ZeCategorizerItemSelectorTest, FolderCaptionsCountPresets)
{
    SelectorScope s;
    ZeCategorizerFolderTree* tree = s.selector->GetFolderTree();
    // "Sub" holds Pad Warm (5 presets), Pad Cold and Pad Dark (none: 1 each).
    EXPECT_EQ(CategorizerItemSelectorU(tree->GetNodeCaption(ZeString("Sub"), ZeString("Sub"), false)),
              "<p singleline=1>Sub <alpha value=120><i>(7)");
    EXPECT_EQ(CategorizerItemSelectorU(tree->GetNodeCaption(ZeString("x"), ZeString(), true)),
              "<p singleline=1>All <alpha value=120><i>(9)");
}

TEST(ZeCategorizerItemSelectorTest, ClearListThenSelectByNameMovesTheTree)
{
    SelectorScope s;
    ZeCategorizerFolderTree* tree = s.selector->GetFolderTree();
    tree->SelectRelativePath(ZeString("Sub/Deeper"), false);
    s.selector->OnFolderSelected();
    s.selector->OnNextClick();
    EXPECT_EQ(CategorizerItemSelectorU(s.selector->GetSelectedItemName()), "Sub/Deeper/Pad Dark.dev");
    s.categorizer.LoadCache(); // the entries now point to deleted items
    s.selector->ClearList();
    EXPECT_EQ(s.selector->GetSelectedItem(), nullptr);
    // The device lives in another folder: the tree moves there (the root) and the list follows.
    s.selector->SelectItemByName(ZeString("Lead Bright.dev"), true);
    EXPECT_EQ(CategorizerItemSelectorU(s.selector->GetSelectedItemName()), "Lead Bright.dev");
    EXPECT_EQ(tree->GetCurrent(), tree->GetRootNode());
    EXPECT_EQ(s.Names(), "Bass Deep,Lead Bright,Pad Dark,Pad Cold,Pad Warm");
}

TEST(ZeCategorizerItemSelectorTest, TextEntriesShowHeartBoldTitleAndCount)
{
    ZeCategorizer categorizer;
    struct Case
    {
        const char* name;
        uint8_t favourite;
        uint8_t used;
        int32_t presets;
        const char* markup;
    };
    const Case cases[] = {
        {"Sub\\Fav.dev", 1, 1, 12, "<p singleline=1><img icon=heartfull> Fav <alpha value=120><i>(12)"},
        {"New.one.dev", 0, 0, 0, "<p singleline=1><b>New.one"},
        {"A&B.dev", 0, 1, -1, "<p singleline=1>A&amp;B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCategorizerItem item{CategorizerItemSelectorZ(c.name)};
        item.favourite = c.favourite;
        item.used = c.used;
        item.presetCount = c.presets;
        ZeCategorizerListItem entry(&categorizer, &item, false);
        EXPECT_EQ(CategorizerItemSelectorU(entry.GetMarkup()), c.markup);
        ZeCategorizerListItem image(&categorizer, &item, true);
        EXPECT_TRUE(CategorizerItemSelectorU(image.GetMarkup()).empty());
    }
}

TEST(ZeCategorizerItemSelectorTest, FlagChangeRequestRewritesTheSelectedItem)
{
    SelectorScope s;
    s.selector->OnNextClick(); // Bass Deep: Bass
    ZeFlagChangeEventArgs args;
    args.category = 0;
    args.flag = 1;
    s.selector->OnChangeItemFlag(args);
    EXPECT_EQ(s.device.include[0], 0b011u);
    std::filesystem::remove(s.folder + "/cache.dat");
    ZeCategorizer reread;
    reread.SetFolder(CategorizerItemSelectorZ(s.folder));
    reread.SetDefaultExtensions("dev");
    reread.SetKeyText("selector key");
    static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
    reread.AddCategory("Type", kType);
    reread.LoadCache();
    EXPECT_EQ(reread.FindItem(ZeString("Bass Deep.dev"))->state.include[0], 0b011u);

    // An item whose file cannot be read: the error is shown, the state in memory keeps the change.
    ZeTestMessageBoxes::Clear();
    std::filesystem::remove(s.folder + "/Bass Deep.dev");
    s.selector->OnChangeItemFlag(args);
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("could not be opened"), std::string::npos) << boxes[0].text;
    // An invalid flag index is refused with the categorizer's message.
    args.flag = 9;
    s.selector->OnChangeItemFlag(args);
    const auto refused = ZeTestMessageBoxes::Take();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "The category flag doesn't exist.");
}

namespace
{
/// The plug-in editor's device mode as the tests play it: loads the chosen device (marks it used),
/// and for Randomize notes that a random preset would be loaded.
class TestDeviceMode : public ZeDeviceModeOwner
{
public:
    explicit TestDeviceMode(ZeCategorizer& categorizer)
        : m_categorizer(categorizer)
    {
    }
    void LoadDevice(ZeCategorizerItemSelector&, const ZeString& itemName) override
    {
        loaded.push_back(CategorizerItemSelectorU(itemName));
        m_categorizer.MarkUsed(itemName);
    }
    void LoadRandomPreset(ZeCategorizerItemSelector& selector) override
    {
        randomPresets.push_back(CategorizerItemSelectorU(selector.GetSelectedItemName()));
    }
    std::vector<std::string> loaded;
    std::vector<std::string> randomPresets;

private:
    ZeCategorizer& m_categorizer;
};
} // namespace

TEST(ZeCategorizerItemSelectorTest, DeviceModeOwnerLoadsChosenDevicesAndRebuilds)
{
    SelectorScope s;
    TestDeviceMode owner(s.categorizer);
    ZeConnectDeviceMode(*s.selector, owner);
    s.selector->OnNextClick();
    s.selector->OnRandomizeClick();
    ASSERT_EQ(owner.loaded.size(), 2u);
    EXPECT_EQ(owner.loaded[0], "Bass Deep.dev");
    EXPECT_EQ(owner.randomPresets, std::vector<std::string>{owner.loaded[1]});
    EXPECT_EQ(s.categorizer.FindItem(ZeString("Bass Deep.dev"))->used, 1);
    // The owner's rebuild: reload, recount, clear the list and select the current device again.
    const std::string current = owner.loaded[1];
    s.categorizer.LoadCache();
    s.selector->ClearList();
    s.selector->SelectItemByName(CategorizerItemSelectorZ(current), true);
    EXPECT_EQ(CategorizerItemSelectorU(s.selector->GetSelectedItemName()), current);
    EXPECT_EQ(s.categorizer.FindItem(CategorizerItemSelectorZ(current))->used, 1);
}

TEST(ZeCategorizerItemSelectorTest, FavouriteButtonTogglesTheSelectedItemAndSavesIt)
{
    SelectorScope s;
    s.selector->OnFavouriteClick(); // nothing selected: nothing happens
    EXPECT_FALSE(std::filesystem::exists(s.folder + "/Favourites.xml"));
    s.selector->OnNextClick();
    s.selector->OnFavouriteClick();
    EXPECT_EQ(s.categorizer.FindItem(ZeString("Bass Deep.dev"))->favourite, 1);
    EXPECT_TRUE(std::filesystem::exists(s.folder + "/Favourites.xml"));
    // The list was rebuilt: the entry shows the heart and stays selected.
    EXPECT_EQ(CategorizerItemSelectorU(s.selector->GetSelectedItemName()), "Bass Deep.dev");
    EXPECT_NE(CategorizerItemSelectorU(s.selector->GetList()->GetEntry(0)->GetMarkup()).find("heartfull"),
              std::string::npos);
    s.view.ShowFavourites = 1;
    s.selector->Actualise();
    EXPECT_EQ(s.Names(), "Bass Deep");
}

// In image mode a thumbnail is fitted into its cell without being enlarged: a small picture keeps
// its own size at the top of the cell, centred across, and a large one is shrunk to the cell width.
TEST(ZeCategorizerItemSelectorTest, ImageEntriesFitThePictureWithoutEnlargingIt)
{
    struct Case
    {
        const char* what;
        int32_t pictureWidth;
        int32_t pictureHeight;
        ZeRect expected; // inside a 200 x 200 cell whose margin is 2
    };
    const Case cases[] = {
        {"small picture at its own size", 20, 10, ZeRect{90, 2, 109, 11}},
        {"wide picture shrunk to the width", 392, 98, ZeRect{2, 2, 197, 50}},
    };
    for (const Case& c : cases)
    {
        SelectorScope scope;
        ZeCategorizerItemList* list = scope.selector->GetList();
        ASSERT_GT(list->GetEntryCount(), 0);
        ZeCategorizerItem* item = list->GetEntry(0)->GetItem();
        auto picture = std::make_unique<ZeBitmap>(c.pictureWidth, c.pictureHeight);
        picture->Fill(ZeColor::FromRGBA(255, 0, 0, 255));
        item->thumbnail = std::move(picture);
        item->imageTried = 1;
        item->imageLoaded = 1;
        item->used = 1;
        item->favourite = 0;
        list->imageMode = true;
        ZeBitmap cell(200, 200);
        cell.Fill(ZeColor::FromRGBA(0, 0, 255, 255));
        ZeStyledControlDrawer drawer(list, list->GetPaintState());
        drawer.SetTarget(&cell);
        list->SetSelection(ZeValueRef<int32_t>(-1), false);
        list->PaintItem(drawer, ZeRect{0, 0, 199, 199}, 0);
        const auto red = [&](int32_t x, int32_t y)
        { return (cell.GetPixels()[y * cell.GetWidth() + x] & 0xFFFFFFu) == 0xFF0000u; };
        EXPECT_TRUE(red(c.expected.x1, c.expected.y1)) << c.what;
        EXPECT_TRUE(red(c.expected.x2, c.expected.y2)) << c.what;
        EXPECT_FALSE(red(c.expected.x1 - 1, c.expected.y1)) << c.what;
        EXPECT_FALSE(red(c.expected.x2, c.expected.y2 + 1)) << c.what;
    }
}
