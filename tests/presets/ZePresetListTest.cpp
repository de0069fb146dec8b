// Tests of the flat preset list, preset ids, selection, creation, replacement and random names.
#include "core/numeric/ZeGlobalRandom.h"
#include "presets/ZePresetManager.h"
#include "tests/presets/ZePresetTestSupport.h"

namespace
{
class ZePresetListTest : public ZePresetTest
{
protected:
    // Setup may run before the preset file exists: the tests write it afterwards, and the manager
    // reads it when a call first needs the list.
    ZePresetListTest() { m_manager.Setup(&m_owner, ZeString("zetest"), nullptr, ZeString()); }
    // The switch is static and outlives the fixture. Resetting it in the destructor also covers a
    // test that ends early at a failed ASSERT.
    ~ZePresetListTest() override { ZePresetManager::SetSecretFeatures(false); }

    // Writes the preset file from XML text, each preset holding its own name as its value.
    void WritePresets(const std::string& xml) { WriteFile(Data("zetest.presets"), xml); }
    // Preset number i is named "p" and i and holds the value i, so the value that reaches the
    // owner tells which preset was applied.
    void WriteNumbered(int count)
    {
        std::string xml = "<r>";
        for (int i = 0; i < count; ++i)
            xml +=
                "<preset name=\"p" + std::to_string(i) + "\"><Settings Value=\"" + std::to_string(i) + "\"/></preset>";
        WritePresets(xml + "</r>");
    }
    // The value of the preset the owner loaded last, or "none" if it has loaded nothing, which no
    // numbered preset can be mistaken for.
    std::string Last() const { return m_owner.loaded.empty() ? std::string("none") : m_owner.loaded.back(); }

    // Declared before the manager, which keeps a pointer to it: members are destroyed in reverse
    // order, so the owner outlives the manager.
    ZeTestPresetOwner m_owner;
    ZePresetManager m_manager;
};

// Names in the order of the flat list. The indexes used by ids and selection count along this same
// order, so a change of order changes what "~2" means.
std::vector<std::string> ListNames(ZeXMLElement& root, bool skip)
{
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(root, list, skip);
    std::vector<std::string> names;
    for (ZeXMLElement* p : list)
        names.push_back(U(p->GetAttributeString("name", ZeString())));
    return names;
}
} // namespace

TEST_F(ZePresetListTest, FlatListOrderAndRandomizerFolders)
{
    ZeXMLElement root;
    ParseXML(root, "<r><preset name=\"B\"/><Directory Name=\"pads\"><preset name=\"p\"/></Directory>"
                   "<preset name=\"A\"/><Directory Name=\"Bass\"><preset name=\"b\"/></Directory>"
                   "<Directory Name=\"Randomizer\"><preset name=\"r\"/></Directory>"
                   "<Directory Name=\"Pads\"><preset name=\"P2\"/></Directory></r>");
    // Presets directly in a folder keep their file order (B before A) and come before those of its
    // subfolders. The subfolders are sorted by name without regard to case, so Bass precedes pads
    // although it stands later in the file. The names "pads" and "Pads" tie and stay in file
    // order, which puts p before P2.
    EXPECT_EQ(ListNames(root, true), (std::vector<std::string>{"B", "A", "b", "p", "P2"}));
    EXPECT_EQ(ListNames(root, false), (std::vector<std::string>{"B", "A", "b", "p", "P2", "r"}));
    ZePresetManager::SetSecretFeatures(true);
    // With secret features on, the request to skip the randomizer folder has no effect.
    EXPECT_EQ(ListNames(root, true), (std::vector<std::string>{"B", "A", "b", "p", "P2", "r"}));
}

TEST_F(ZePresetListTest, IdsAndTheirLookUp)
{
    ZeXMLElement root;
    ParseXML(root, "<r><Directory Name=\"Synth\"><Directory Name=\"Pads\"><preset name=\"Warm\"/></Directory>"
                   "</Directory><preset name=\"x\"/><preset/><preset/><preset/><preset/><preset/><preset/></r>");
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(root, list, true);
    // Index 0 is x, 1 to 6 are the nameless presets and 7 is Warm, because the presets of folders
    // follow those of the top level. The expected numbers below rest on this layout.
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(U(ZePresetManager::GetPresetID(*list[7], list)), "Synth~Pads~Warm");
    // A preset without a name can only be identified by its place, so this id points to another
    // preset once the list changes.
    EXPECT_EQ(U(ZePresetManager::GetPresetID(*list[2], list)), "~2");

    struct Case
    {
        const char* id;
        int32_t expected;
    };
    // After a leading "~" the number is read up to the first character that is no digit, so "~3x"
    // gives 3, and it has to lie within 0 to 7. Other ids are paths in which each folder must be
    // given and the preset name must match in case: "Synth~Warm" leaves out Pads and finds
    // nothing.
    const Case cases[] = {
        {"", -1},
        {"~8", -1},
        {"~-1", -1},
        {"~3x", 3},
        {"~7", 7},
        {"x", 0},
        {"Synth~Pads~Warm", 7},
        {"Synth~Pads~warm", -1},
        {"Synth~Warm", -1},
        {"Nope~x", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ZePresetManager::FindPresetIndex(root, list, Z(c.id)), c.expected);
    }

    // A path that ends in "~" names a preset with an empty name in that folder, never the preset
    // named like the folder beside it.
    ZeXMLElement named;
    ParseXML(named, "<r><preset name=\"a\"/><Directory Name=\"a\"><preset name=\"\"/></Directory></r>");
    ZeArray<ZeXMLElement*> both;
    ZePresetManager::CollectPresets(named, both, true);
    ASSERT_EQ(both.Count(), 2);
    EXPECT_EQ(U(ZePresetManager::GetPresetID(*both[1], both)), "a~");
    EXPECT_EQ(ZePresetManager::FindPresetIndex(named, both, Z("a~")), 1);
    ZeXMLElement alone;
    // Here the folder a does not exist. The id must not fall back to the preset a, so the look-up
    // gives -1.
    ParseXML(alone, "<r><preset name=\"a\"/></r>");
    ZeArray<ZeXMLElement*> one;
    ZePresetManager::CollectPresets(alone, one, true);
    EXPECT_EQ(ZePresetManager::FindPresetIndex(alone, one, Z("a~")), -1);
}

TEST_F(ZePresetListTest, RelativeSelectionWraps)
{
    WriteNumbered(5);
    struct Case
    {
        const char* name;
        const char* current;
        int32_t delta;
        const char* expected;
    };
    // An empty id counts as index -1, and the sum is wrapped into 0 to 4. Previous gives -1 - 1 =
    // -2, which is 3; next gives -1 + 1 = 0. From p1, seven back is 1 - 7 = -6, which wraps to 4,
    // so one added length of 5 would not be enough.
    const Case cases[] = {
        {"previous without current", "", -1, "3"},
        {"next without current", "", 1, "0"},
        {"next from last wraps", "p4", 1, "0"},
        {"previous from first wraps", "p0", -1, "4"},
        {"far back", "p1", -7, "4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case sets the starting point itself, since the selection before it has moved the
        // current id.
        m_manager.GetCurrentPreset().id = Z(c.current);
        EXPECT_TRUE(m_manager.SelectRelativePreset(nullptr, c.delta));
        EXPECT_EQ(Last(), c.expected);
        // For a named preset at the top level the id and the name are the same text.
        EXPECT_EQ(U(m_manager.GetCurrentPreset().id), "p" + std::string(c.expected));
        EXPECT_EQ(U(m_manager.GetCurrentPreset().name), "p" + std::string(c.expected));
    }
}

TEST_F(ZePresetListTest, RandomIndexAndFolderSelection)
{
    WritePresets("<r><preset name=\"only\"><Settings Value=\"o\"/></preset></r>");
    int randomEvents = 0;
    m_manager.OnRandomPresetLoaded.AddHandler(&m_manager, [&randomEvents](ZePresetEventArgs&) { ++randomEvents; });
    // Differs from the stored name in case only; the selection below still spends all its draws
    // trying to find another preset.
    m_manager.GetCurrentPreset().id = ZeString("ONLY");
    const uint64_t state = 12345;
    ZeGlobalRandom::SetState(state);
    EXPECT_TRUE(m_manager.SelectRandomPreset(nullptr));
    // Steps a copy of the starting state ten times; equal states at the end prove the exact number
    // of draws, not just an upper limit. With a single preset no draw can give a different one, so
    // the attempts end at ten and that preset is loaded anyway.
    uint64_t expected = state;
    for (int i = 0; i < 10; ++i)
        expected = ZeGlobalRandom::Advance(expected);
    EXPECT_EQ(ZeGlobalRandom::GetState(), expected); // ten draws for a single preset
    EXPECT_EQ(Last(), "o");
    EXPECT_EQ(randomEvents, 1);

    WriteNumbered(5);
    m_owner.loaded.clear();
    // An index beyond the end is limited to the last preset, here 4.
    EXPECT_TRUE(m_manager.SelectPresetByIndex(nullptr, 99));
    EXPECT_EQ(Last(), "4");
    // A negative index reports success but loads nothing, hence the single entry in the owner's
    // record.
    EXPECT_TRUE(m_manager.SelectPresetByIndex(nullptr, -1));
    EXPECT_EQ(m_owner.loaded.size(), 1u);

    // Selecting in an unknown folder returns false, yet the look-up adds the folder to the tree,
    // as the check below expects.
    EXPECT_FALSE(m_manager.SelectPresetInDirectory(nullptr, ZeString("Missing"), 0));
    EXPECT_NE(m_manager.GetTree().FindSubItemByAttribute(ZeString("Directory"), ZeString("Name"),
                                                         ZeVariant(ZeString("Missing"))),
              nullptr);
}

TEST_F(ZePresetListTest, CreateWithFoldersAndTopLevelPresets)
{
    m_manager.CreatePreset(nullptr, ZeString("Basses/Fat/Deep"), true, true);
    // The same path again reuses the folders Basses and Fat, but adds a second preset Deep instead
    // of replacing the first.
    m_manager.CreatePreset(nullptr, ZeString("Basses/Fat/Deep"), true, true);
    EXPECT_THROW(m_manager.CreatePreset(nullptr, ZeString(), true, true), ZeException);
    try
    {
        m_manager.CreatePreset(nullptr, ZeString(), true, true);
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "Cannot create a preset without any name.");
    }
    // A separate tree read from disk shows what was really saved, not what the manager holds in
    // memory.
    ZeXMLElement saved;
    saved.LoadFromFile(Z(Data("zetest.presets")));
    EXPECT_EQ(Names(saved), "Basses");
    ZeXMLElement& fat = *saved.GetFirstSubItem()->GetFirstSubItem();
    EXPECT_EQ(U(fat.GetAttributeString("Name", ZeString())), "Fat");
    EXPECT_EQ(Names(fat), "Deep,Deep");
    EXPECT_NE(fat.GetFirstSubItem()->FindAttribute("compressed"), nullptr);

    m_manager.CreatePreset(nullptr, ZeString("Top"), false, true);
    ZeXMLElement expanded;
    // Top-level indexes count only the presets directly below the root. Top is therefore number 0
    // although the folder Basses stands before it, and number 1 does not exist.
    m_manager.GetTopLevelPresetExpanded(0, expanded);
    EXPECT_EQ(U(expanded.GetFirstSubItem()->GetAttributeString("Value", ZeString())), "v");
    EXPECT_THROW(m_manager.GetTopLevelPreset(1), ZeException);

    // An owner that refuses leaves no empty element behind.
    m_owner.storeNothing = true;
    m_manager.CreatePreset(nullptr, ZeString("Refused"), false, true);
    EXPECT_EQ(Names(m_manager.GetTree()), "Basses,Top");
}

TEST_F(ZePresetListTest, ReplaceCurrentPreset)
{
    WritePresets("<r><preset name=\"WARM PAD\" info=\"note\" Favourite=\"1\"><Settings Value=\"old\"/></preset>"
                 "<preset name=\"Warm Pad\"><Settings Value=\"old\"/></preset></r>");
    // An id that matches no preset is an error, not a reason to create one.
    m_manager.GetCurrentPreset().id = ZeString("gone");
    EXPECT_THROW(m_manager.ReplaceCurrentPreset(nullptr, true), ZeException);

    struct Case
    {
        const char* id;
        const char* name;
    };
    // The two names differ only in case, so each id has to pick its preset by exact spelling. A
    // name all in capitals is rewritten on replacement (WARM PAD becomes Warm pad), while one of
    // mixed case is kept.
    for (const Case& c : {Case{"WARM PAD", "Warm pad"}, Case{"Warm Pad", "Warm Pad"}})
    {
        SCOPED_TRACE(c.id);
        m_owner.value = "new";
        m_manager.GetCurrentPreset().id = Z(c.id);
        EXPECT_TRUE(m_manager.ReplaceCurrentPreset(nullptr, true));
        ZeXMLElement saved;
        saved.LoadFromFile(Z(Data("zetest.presets")));
        ZeXMLElement* preset = saved.FindSubItemByAttribute(ZeString("preset"), ZeString("name"), ZeVariant(Z(c.name)));
        ASSERT_NE(preset, nullptr);
        ZeXMLElement plain;
        // The saved preset is stored compressed, so its Settings child can be read only from an
        // expanded copy.
        ZePresetManager::ExpandPreset(*preset, plain);
        EXPECT_EQ(U(plain.GetFirstSubItem()->GetAttributeString("Value", ZeString())), "new");
    }
    ZeXMLElement saved;
    saved.LoadFromFile(Z(Data("zetest.presets")));
    // Replacing exchanges the settings only: the note and the favourite mark of the first preset
    // stay.
    EXPECT_EQ(U(saved.GetFirstSubItem()->GetAttributeString("info", ZeString())), "note");
    EXPECT_NE(saved.GetFirstSubItem()->FindAttribute("Favourite"), nullptr);

    // An owner that stores nothing leaves the preset (and the file) as it was.
    const std::string before = ReadFile(Data("zetest.presets"));
    m_owner.storeNothing = true;
    m_manager.GetCurrentPreset().id = ZeString("Warm Pad");
    EXPECT_FALSE(m_manager.ReplaceCurrentPreset(nullptr, false));
    EXPECT_EQ(ReadFile(Data("zetest.presets")), before);
    ZeXMLElement plain;
    // The first preset's successor is Warm Pad, the one just refused. Its value in memory must
    // still be the one stored by the loop above.
    ZePresetManager::ExpandPreset(*m_manager.GetTree().GetFirstSubItem()->GetNext(), plain);
    EXPECT_EQ(U(plain.GetFirstSubItem()->GetAttributeString("Value", ZeString())), "new");
}

TEST_F(ZePresetListTest, RandomNames)
{
    // Without word lists: the time of day.
    const std::string time = U(m_manager.GenerateRandomName());
    // Eight characters with colons at 2 and 5 are the form hh:mm:ss; the digits depend on the
    // clock and are not checked.
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');

    // The first line of a list is never drawn; the word's chance follows the line before it.
    WriteFile(Data("WORDLIST1.txt"), "never\nCOLD\nCOLD\n");
    WriteFile(Data("WORDLIST2.txt"), "never\r\nHarbour  \r\nHarbour\r\n");
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = U(m_manager.GenerateRandomName());
        // Both words are changed to the name's form: COLD becomes Cold, and Harbour loses its
        // trailing blanks and its capital. Either word may be left out, but the blank between them
        // stays, so a lone blank is a valid result too.
        EXPECT_TRUE(name == "Cold harbour" || name == "Cold " || name == " harbour" || name == " ") << name;
    }
    WriteFile(Data("WORDLIST1.txt"), "");
    // An empty list is an error for the caller of GetRandomWord, whereas GenerateRandomName falls
    // back to the time of day, even though the second list is still usable.
    EXPECT_THROW(m_manager.GetRandomWord(1), ZeException);
    EXPECT_EQ(U(m_manager.GenerateRandomName()).size(), 8u);
}

TEST_F(ZePresetListTest, TheShippedWordListsReachTheUsersFolderWithoutReplacingHis)
{
    const std::string program = m_temp.Path() + "/program";
    WriteFile(program + "/WORDLIST1.txt", "never\nWarm\n");
    WriteFile(program + "/WORDLIST2.txt", "never\nPad\n");
    // The user's own second list stays as it is.
    WriteFile(Data("WORDLIST2.txt"), "never\nHarbour\n");

    // The result counts the files copied: only the first list was absent from the user's folder.
    EXPECT_EQ(ZePresetManager::InstallWordLists(Z(program)), 1);
    EXPECT_EQ(ReadFile(Data("WORDLIST1.txt")), "never\nWarm\n");
    EXPECT_EQ(ReadFile(Data("WORDLIST2.txt")), "never\nHarbour\n");
    for (int i = 0; i < 10; ++i)
    {
        // Warm comes from the copied list and harbour from the user's own, so Pad must never
        // appear.
        const std::string name = U(m_manager.GenerateRandomName());
        EXPECT_TRUE(name == "Warm harbour" || name == "Warm " || name == " harbour" || name == " ") << name;
    }

    // Nothing more to copy, and a folder without lists (or none at all) copies nothing.
    EXPECT_EQ(ZePresetManager::InstallWordLists(Z(program)), 0);
    EXPECT_EQ(ZePresetManager::InstallWordLists(Z(m_temp.Path() + "/nowhere")), 0);
    // An empty folder name is accepted like a missing folder: nothing is copied and nothing is
    // thrown.
    EXPECT_EQ(ZePresetManager::InstallWordLists(ZeString()), 0);
}
