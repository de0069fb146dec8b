// Tests of the categorizer in memory: device information, categories, flags, filtering and the
// element form of a category state.
#include "tests/presets/ZeCategorizerTestSupport.h"

namespace
{
// Joins the attribute names in stored order, so one comparison covers both which attributes were
// written and in what sequence. Values are left out, and an element without attributes gives an
// empty text.
std::string Attributes(const ZeXMLElement& element)
{
    std::string text;
    for (ZeXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNext())
        text += (text.empty() ? "" : ",") + U(a->GetName().Text());
    return text;
}

std::string Xml(const ZeXMLElement& element)
{
    ZeMemoryStream stream;
    element.SaveXML(stream, false, false);
    std::string text(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    // Without the declaration and the indentation.
    text.erase(0, text.find('\n') + 1);
    // Line breaks and tabs go even inside values. If the text has no line break, npos + 1 wraps to
    // 0 and the erase above removes nothing.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t'; });
    return text;
}
} // namespace

TEST(ZeDeviceInfoTest, EmptyRecordSavesNoAttributesAndLoadsEmpty)
{
    ZeDeviceInfo info;
    ZeXMLElement device(ZeString("Device"));
    SaveCategoryItemInfo(info, device);
    ZeXMLElement* stored = device.FindSubItem(ZeString("CategoryItemInfo"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetAttributeCount(), 0);
    // A leftover value puts the load to the test: the author must be overwritten with an empty
    // text, not just left as it was.
    info.Author = "someone";
    LoadCategoryItemInfo(info, device);
    EXPECT_EQ(ZeDeviceInfo::Compare(info, ZeDeviceInfo()), 0);
}

TEST(ZeDeviceInfoTest, StoresNonEmptyTextsRequirementsBeforeInfoAndLoadsMissingAsEmpty)
{
    ZeDeviceInfo info;
    info.Author = "Ann";
    // Info is assigned before Requirements, but the expected attributes have Requirements first,
    // so the order comes from the save. WWW and EMail stay empty and get no attribute.
    info.Info = "Warm pad";
    info.Requirements = "Sidechain";
    ZeXMLElement device(ZeString("Device"));
    SaveCategoryItemInfo(info, device);
    EXPECT_EQ(Attributes(*device.FindSubItem(ZeString("CategoryItemInfo"))), "Author,Requirements,Info");

    ZeXMLElement onlyInfo(ZeString("Device"));
    onlyInfo.AddSubItem(ZeString("CategoryItemInfo"))->SetAttribute("Info", ZeVariant(ZeString("Only")));
    LoadCategoryItemInfo(info, onlyInfo);
    EXPECT_EQ(U(info.Info), "Only");
    EXPECT_TRUE(info.Author.IsEmpty() && info.WWW.IsEmpty() && info.EMail.IsEmpty() && info.Requirements.IsEmpty());

    // Loading from an element without the record adds an empty one.
    ZeXMLElement bare(ZeString("Device"));
    LoadCategoryItemInfo(info, bare);
    EXPECT_NE(bare.FindSubItem(ZeString("CategoryItemInfo")), nullptr);
    EXPECT_TRUE(info.Info.IsEmpty());
}

TEST(ZeDeviceInfoTest, CompareOrdersByAuthorThenTheOthersIgnoringCase)
{
    ZeDeviceInfo a;
    ZeDeviceInfo b;
    a.Author = "ann";
    b.Author = "ANN";
    EXPECT_EQ(ZeDeviceInfo::Compare(a, b), 0);
    // With equal authors, a has Requirements "x" against empty, and b has Info "a" against empty.
    // Requirements decide and give a positive result; with Info first, the same records would
    // compare negative.
    a.Requirements = "x";
    b.Info = "a";
    // Requirements are compared before Info.
    EXPECT_GT(ZeDeviceInfo::Compare(a, b), 0);
    b.Author = "Bob";
    EXPECT_LT(ZeDeviceInfo::Compare(a, b), 0);
    b.Clear();
    EXPECT_EQ(ZeDeviceInfo::Compare(b, ZeDeviceInfo()), 0);
}

TEST_F(ZeCategorizerTest, CategoryAndFlagKeys)
{
    // "Mood / Tone 2" loses its blanks and the slash. The keys serve as element and attribute
    // names in saved states, so a change in how they are formed also changes the stored form.
    EXPECT_EQ(U(m_categorizer.GetCategory(1).GetKey()), "MoodTone2");
    EXPECT_EQ(U(m_categorizer.GetCategory(1).flagKeys[2]), "WarmSoft");
    ZeCategorizer other;
    const char* const flags[] = {"Big Room!", nullptr};
    other.AddCategory("A/B c", flags);
    EXPECT_EQ(U(other.GetCategory(0).GetKey()), "ABc");
    // Punctuation other than white space stays in flag keys.
    EXPECT_EQ(U(other.GetCategory(0).flagKeys[0]), "BigRoom!");
}

TEST_F(ZeCategorizerTest, MoreThanSixteenCategoriesOrSixtyFourFlagsAreRefused)
{
    ZeCategorizer categorizer;
    ZeArray<ZeString> flags;
    for (int32_t i = 0; i < 65; ++i)
        flags.Add(ZeString::FromInteger(i));
    try
    {
        categorizer.AddCategory("Too many", flags);
        FAIL() << "65 flags were accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "A category holds at most 64 flags.");
    }
    EXPECT_EQ(categorizer.GetCategoryCount(), 0);
    // Dropping the entry at index 64 leaves exactly 64 flags, the largest accepted size and one
    // for each bit of a 64-bit mask. The same list then serves all sixteen categories.
    flags.RemoveAt(64, false, false);
    for (int32_t i = 0; i < 16; ++i)
        categorizer.AddCategory(ZeString::FromInteger(i), flags);
    try
    {
        categorizer.AddCategory("17", flags);
        FAIL() << "a seventeenth category was accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "A categorizer holds at most 16 categories.");
    }
    EXPECT_EQ(categorizer.GetCategoryCount(), 16);
    EXPECT_EQ(U(categorizer.GetFlagName(15, 63)), "63");
}

TEST_F(ZeCategorizerTest, GetFlagNameAndFindFlag)
{
    struct Case
    {
        const char* name;
        int32_t category;
        int32_t flag;
        const char* expected;
    };
    // The fixture has categories of 3, 5 and 2 flags, so 3 is the first category index out of
    // range. Flag 64 lies past the 64 mask bits as well as past the five flags.
    const Case cases[] = {
        {"first", 0, 0, "Bass"},
        {"last of mood", 1, 4, "Wide"},
        {"category equal to count", 3, 0, "The category doesn't exist."},
        {"negative category", -1, 0, "The category doesn't exist."},
        {"flag 64 of 5", 1, 64, "The category flag doesn't exist."},
        {"negative flag", 2, -1, "The category flag doesn't exist."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string got;
        try
        {
            got = U(m_categorizer.GetFlagName(c.category, c.flag));
        }
        catch (const ZeException& e)
        {
            got = U(e.GetMessage());
        }
        EXPECT_EQ(got, c.expected);
    }
    // -1 is no valid index, so the checks below show that both outputs were really written.
    int32_t category = -1;
    int32_t flag = -1;
    EXPECT_TRUE(m_categorizer.FindFlag("warm soft", &category, &flag));
    EXPECT_EQ(category, 1);
    EXPECT_EQ(flag, 2);
    EXPECT_TRUE(m_categorizer.FindFlag("STUDIO", nullptr, &flag));
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(m_categorizer.FindFlag("Loud", &category, &flag));
}

TEST_F(ZeCategorizerTest, FilterByState)
{
    // The digits in the names are bit numbers: 0b101010 sets bits 1, 3 and 5. Category 0 has just
    // three flags, yet the cases below expect bits 3 and 5 to count too, so the filter must
    // compare whole masks.
    Store("Only1.dev", 0b0010);
    Store("One3Five.dev", 0b101010);
    Store("Two.dev", 0b0100);
    Store("None.dev", 0);
    m_categorizer.GetItem(m_categorizer.GetItemCount() - 1)->favourite = 1; // "Two.dev" sorts last
    struct Case
    {
        const char* name;
        uint64_t include;
        uint64_t exclude;
        uint8_t favourites;
        const char* visible;
    };
    // An item needs all included bits: for 0b1010, One3Five.dev has bits 1 and 3 and passes, while
    // Only1.dev lacks bit 3. An excluded bit hides an item even if its included bits match.
    // Favourites narrow the result further, so Two.dev, the sole favourite, fails "include 1" and
    // the last list is empty.
    const Case cases[] = {
        {"nothing set", 0, 0, 0, "None.dev,One3Five.dev,Only1.dev,Two.dev"},
        {"include 1 and 3", 0b1010, 0, 0, "One3Five.dev"},
        {"include 1", 0b0010, 0, 0, "One3Five.dev,Only1.dev"},
        {"exclude 2", 0, 0b0100, 0, "None.dev,One3Five.dev,Only1.dev"},
        {"include 1 exclude 5", 0b0010, 0b100000, 0, "Only1.dev"},
        {"favourites only", 0, 0, 1, "Two.dev"},
        {"favourites and include 1", 0b0010, 0, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCategoryState state;
        state.include[0] = c.include;
        state.exclude[0] = c.exclude;
        state.ShowFavourites = c.favourites;
        // The result is kept in each item's visible field. Every call has to set it anew, since
        // None.dev is hidden by "include 1" and expected back under "exclude 2".
        m_categorizer.FilterByState(state);
        std::string visible;
        for (int32_t i = 0; i < m_categorizer.GetItemCount(); ++i)
            if (m_categorizer.GetItem(i)->visible)
                visible += (visible.empty() ? "" : ",") + U(m_categorizer.GetItem(i)->name);
        EXPECT_EQ(visible, c.visible);
    }
}

TEST_F(ZeCategorizerTest, SaveCategoryStateWritesOnlySetBits)
{
    ZeXMLElement element(ZeString("View"));
    ZeCategoryState state;
    m_categorizer.SaveCategoryState(state, element);
    EXPECT_EQ(element.FindSubItem(ZeString("CategoryState")), nullptr);

    // Bit 0 of category 0 is Bass; bits 2 and 0 of category 1 are Warm Soft and Dark. Included
    // flags become attributes of the category element, excluded ones go into its Exclude child,
    // and Use has no bits and so no element.
    state.include[0] = 0b001;
    state.include[1] = 0b100;
    state.exclude[1] = 0b001;
    m_categorizer.SaveCategoryState(state, element);
    EXPECT_EQ(Xml(element), "<View><CategoryState><Type Bass=\"1\"/><MoodTone2 WarmSoft=\"1\"><Exclude Dark=\"1\"/>"
                            "</MoodTone2></CategoryState></View>");

    ZeCategoryState loaded;
    loaded.include[5] = 77; // beyond the category count: left alone
    m_categorizer.LoadCategoryState(loaded, element);
    EXPECT_EQ(loaded.include[0], 0b001u);
    EXPECT_EQ(loaded.include[1], 0b100u);
    EXPECT_EQ(loaded.exclude[1], 0b001u);
    EXPECT_EQ(loaded.include[2], 0u);
    EXPECT_EQ(loaded.include[5], 77u);
}

TEST_F(ZeCategorizerTest, SavingIntoContentWithTwoStatesLeavesOnlyTheSavedOne)
{
    // A damaged or merged device may hold "CategoryState" twice. Readers see the first only, so the
    // second must not survive a save: a cleared first one is removed, and the stale one behind it
    // would become the device's flags.
    struct Case
    {
        const char* name;
        uint64_t include0;
        uint64_t exclude2;
        int32_t states;
    };
    // Lead (0b010) and Live (0b01) occur in neither state of the content below, so a Bass, Pad or
    // Studio bit read back can only be a stale one.
    const Case cases[] = {{"Cleared.dev", 0, 0, 0}, {"Set.dev", 0b010, 0b01, 1}};
    for (const Case& c : cases)
    {
        ZeXMLElement content;
        ParseXML(content, "<Device><CategoryState><Type Bass=\"1\"/></CategoryState><Other/>"
                          "<CategoryState><Type Pad=\"1\"/><Use><Exclude Studio=\"1\"/></Use></CategoryState>"
                          "</Device>");
        ZeCategoryState state;
        state.include[0] = c.include0;
        state.exclude[2] = c.exclude2;
        m_categorizer.StoreItem(Z(c.name), state, ZeDeviceInfo(), content);
        EXPECT_EQ(content.CountSubItems(ZeString("CategoryState")), c.states) << c.name;
        EXPECT_NE(content.FindSubItem(ZeString("Other")), nullptr) << c.name;

        ZeXMLElement stored;
        m_categorizer.LoadItemFile(Z(c.name), stored);
        ZeCategoryState loaded;
        m_categorizer.LoadCategoryState(loaded, stored);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(loaded.include[i], state.include[i]) << c.name << " category " << i;
            EXPECT_EQ(loaded.exclude[i], state.exclude[i]) << c.name << " category " << i;
        }
    }
}

TEST_F(ZeCategorizerTest, LoadCategoryStateFromBareElementClearsMasksAndAddsElements)
{
    ZeXMLElement element(ZeString("View"));
    ZeCategoryState state;
    // All bits start set, including those past the real flags, so a load that clears just the
    // known flags would fail.
    for (int32_t i = 0; i < 3; ++i)
        state.include[i] = state.exclude[i] = ~uint64_t(0);
    m_categorizer.LoadCategoryState(state, element);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(state.include[i] | state.exclude[i], 0u);
    ZeXMLElement* root = element.FindSubItem(ZeString("CategoryState"));
    ASSERT_NE(root, nullptr);
    // Loading adds an element for each category it finds missing, so it changes its source; a
    // save, in contrast, writes only categories with set bits.
    EXPECT_EQ(root->GetSubItemCount(), 3);
}

TEST_F(ZeCategorizerTest, FindResolveAndCountInFolder)
{
    Store("Old/Pad.dev");
    Store("New/Lead.dev");
    Store("New/Bass.dev");
    ZeCategorizerItem* pad = m_categorizer.FindItem("old/PAD.dev");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(U(pad->fileName), "Pad.dev");
    EXPECT_EQ(U(pad->GetTitle()), "Pad");

    // No item is stored under "Gone", so the name is matched by its file part, ignoring case, and
    // rewritten to the stored path. True means that the text was changed.
    ZeString moved("Gone/pad.DEV");
    EXPECT_TRUE(m_categorizer.ResolveItemName(moved));
    EXPECT_EQ(U(moved), "Old/Pad.dev");
    // A name that already leads to an item gives false and keeps its own spelling. False therefore
    // covers both "nothing to change" and "not found", as the next case shows.
    ZeString exact("new/lead.dev");
    EXPECT_FALSE(m_categorizer.ResolveItemName(exact));
    EXPECT_EQ(U(exact), "new/lead.dev");
    ZeString unknown("Drums.dev");
    EXPECT_FALSE(m_categorizer.ResolveItemName(unknown));

    m_categorizer.FindItem("New/Lead.dev")->presetCount = 5;
    m_categorizer.FindItem("New/Bass.dev")->presetCount = 0;
    // A count of 0 still adds one, so the folder gives 5 + 1 = 6. The empty folder name covers all
    // items, and Pad.dev adds one more for 7.
    EXPECT_EQ(m_categorizer.CountPresetsInFolder("New"), 6);
    EXPECT_EQ(m_categorizer.CountPresetsInFolder(""), 7);
}

// Preset counts come from the cache file; counts a damaged cache makes huge add up to the largest
// count instead of wrapping round to a negative one.
TEST_F(ZeCategorizerTest, CountInFolderStopsAtTheLargestCount)
{
    Store("New/Lead.dev");
    Store("New/Bass.dev");
    struct Case
    {
        int32_t lead, bass, expected;
    };
    // Counts below 1 are taken as 1: INT32_MIN and -5 give 2, and INT32_MAX with 0 already needs
    // the limit. INT32_MAX - 1 plus 1 reaches the limit exactly without passing it.
    for (const Case& c : {Case{INT32_MAX, INT32_MAX, INT32_MAX}, Case{INT32_MAX, 0, INT32_MAX},
                          Case{INT32_MAX - 1, 1, INT32_MAX}, Case{INT32_MIN, -5, 2}, Case{3, 4, 7}})
    {
        m_categorizer.FindItem("New/Lead.dev")->presetCount = c.lead;
        m_categorizer.FindItem("New/Bass.dev")->presetCount = c.bass;
        EXPECT_EQ(m_categorizer.CountPresetsInFolder("New"), c.expected) << c.lead << " + " << c.bass;
    }
}
