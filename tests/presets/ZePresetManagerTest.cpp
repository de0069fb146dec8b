// Tests of the preset manager: where the file lives, loading, caching, saving, damaged files and applying presets.
#include "presets/ZePresetManager.h"

#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "io/ZeFileStream.h"
#include "tests/presets/ZePresetTestSupport.h"

namespace
{
// A file of two plain presets and a folder with one, in XML text.
const char* const kPlainFile =
    "<?xml version=\"1.0\"?>\n<zecolorpresets>"
    "<preset name=\"A\"><Settings Value=\"a\"/></preset>"
    "<preset name=\"B\"><Settings Value=\"b\"/></preset>"
    "<Directory Name=\"Pads\"><preset name=\"C\"><Settings Value=\"c\"/></preset></Directory>"
    "</zecolorpresets>";

class ZePresetManagerTest : public ZePresetTest
{
protected:
    // Sets a manager up by name alone, so its file is the name plus ".presets" in the user's data
    // folder. The tests create their managers as locals, which are destroyed before the fixture's
    // owner.
    void Attach(ZePresetManager& manager, const char* name = "zecolor")
    {
        manager.Setup(&m_owner, Z(name), nullptr, ZeString());
    }
    ZeTestPresetOwner m_owner;
};

// Writes the tree of kPlainFile to path in one stored form.
void WriteForm(const std::string& path, int form)
{
    ZeXMLElement tree;
    ParseXML(tree, kPlainFile);
    // The target may lie in a folder that does not exist yet, such as Common.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Forms 0 to 3 combine two choices: ZBL or XML text, set by the static switch, and plain or
    // zlib, given by the second argument of SaveToFile.
    switch (form)
    {
    case 0: // ZBL
        tree.SaveToFile(Z(path), false);
        break;
    case 1: // ZBL inside zlib
        tree.SaveToFile(Z(path), true);
        break;
    case 2: // XML text
        ZeXMLElement::SetDisableZBL(true);
        tree.SaveToFile(Z(path), false);
        // The switch holds for the whole process. Left on, it would turn the files that later
        // calls write into XML text.
        ZeXMLElement::SetDisableZBL(false);
        break;
    case 3: // XML text inside zlib
        ZeXMLElement::SetDisableZBL(true);
        tree.SaveToFile(Z(path), true);
        ZeXMLElement::SetDisableZBL(false);
        break;
    default: // "$" text
    {
        // SaveToFile does not write this form, so the text from SaveToString goes into the file
        // byte by byte.
        ZeFileStream file(Z(path), ZeFileStream::kWrite | ZeFileStream::kCreate);
        const std::string text = U(tree.SaveToString());
        file.Write(text.data(), static_cast<int64_t>(text.size()));
        file.Close();
    }
    }
}
} // namespace

TEST_F(ZePresetManagerTest, DetachedManagerDoesNothing)
{
    ZePresetManager manager;
    // With neither a name nor a path there is no file to work on, and the manager stays detached.
    manager.Setup(&m_owner, ZeString(), nullptr, ZeString());
    ZeXMLElement preset(ZeString("preset"));
    EXPECT_FALSE(manager.IsAttached());
    EXPECT_FALSE(manager.ApplyPreset(preset, nullptr));
    EXPECT_FALSE(manager.SelectRelativePreset(nullptr, 1));
    EXPECT_FALSE(manager.SelectRandomPreset(nullptr));
    EXPECT_FALSE(manager.SelectPresetByIndex(nullptr, 0));
    EXPECT_FALSE(manager.SelectPresetInDirectory(nullptr, ZeString("x"), 0));
    EXPECT_FALSE(manager.ReplaceCurrentPreset(nullptr, false));
    EXPECT_EQ(manager.GetPresetCount(), 0);
    // CreatePreset and Save have no result to report the detached state with. They must return
    // quietly, without throwing and without leaving a file in the data folder.
    manager.CreatePreset(nullptr, ZeString("x"), false, true);
    manager.Save();
    EXPECT_TRUE(std::filesystem::is_empty(m_data));
}

TEST_F(ZePresetManagerTest, NamesPathsAndNewRoot)
{
    ZePresetManager manager;
    Attach(manager);
    EXPECT_EQ(U(manager.GetPresetFileName()), "zecolor.presets");
    EXPECT_EQ(U(manager.GetPresetFilePath(false)), Data("zecolor.presets"));
    EXPECT_EQ(U(manager.GetPresetFilePath(true)), Data("Common/zecolor.presets"));
    EXPECT_EQ(U(manager.GetLegacyFileName()), "zecolorpresets.xml");
    EXPECT_EQ(U(manager.GetLegacyFilePath()), Data("zecolorpresets.xml"));
    // No file exists yet, so loading gives an empty list whose root is named after the manager's
    // name plus "presets" and carries the root flag.
    manager.LoadXML();
    EXPECT_EQ(U(manager.GetTree().GetName()), "zecolorpresets");
    EXPECT_NE(manager.GetTree().GetRootFlag(), 0);
    manager.CreatePreset(nullptr, ZeString("First"), false, true);
    EXPECT_TRUE(std::filesystem::exists(Data("zecolor.presets")));

    // A path given in Setup wins over the name. GetPresetFileName returns it in full, asking for
    // the machine-wide file changes nothing, and there is no legacy file to fall back on.
    ZePresetManager explicitPath;
    explicitPath.Setup(&m_owner, ZeString("zecolor"), nullptr, Z(m_temp.Path() + "/own.presets"));
    EXPECT_EQ(U(explicitPath.GetPresetFileName()), m_temp.Path() + "/own.presets");
    EXPECT_EQ(U(explicitPath.GetPresetFilePath(true)), m_temp.Path() + "/own.presets");
    EXPECT_TRUE(explicitPath.GetLegacyFilePath().IsEmpty());
}

TEST_F(ZePresetManagerTest, LoadsEveryStoredFormAndSavesBack)
{
    const char* const forms[] = {"ZBL", "compressed ZBL", "XML text", "compressed XML text", "$ text"};
    // Five stored forms, each saved back in two ways, give ten rounds. The form a file was read in
    // must not decide the form it is written in.
    for (int form = 0; form < 5; ++form)
    {
        for (const bool disableZBL : {false, true})
        {
            SCOPED_TRACE(std::string(forms[form]) + (disableZBL ? ", saved as XML text" : ", saved as ZBL"));
            std::filesystem::remove(Data("zecolor.presets"));
            WriteForm(Data("zecolor.presets"), form);
            ZePresetManager manager;
            Attach(manager);
            // Has to come after WriteForm, which itself leaves the switch off at the end of the
            // XML forms.
            ZeXMLElement::SetDisableZBL(disableZBL);
            // The load compresses the plain presets and writes the file back in the current form.
            EXPECT_EQ(manager.GetPresetCount(), 3);
            const std::string written = ReadFile(Data("zecolor.presets"));
            // ZBL data begins with a zero byte, so the expected prefix needs its length of 4;
            // built from the bare literal it would be empty and match every file.
            EXPECT_EQ(written.compare(0, 4, std::string("\0ZBL", 4)) == 0, !disableZBL);
            EXPECT_EQ(written.compare(0, 5, "<?xml") == 0, disableZBL);

            // A second manager has no current preset, so its first step forward lands on index 0
            // and three steps visit the whole list in order.
            ZePresetManager again;
            Attach(again);
            m_owner.loaded.clear();
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(again.SelectRelativePreset(nullptr, 1));
            EXPECT_EQ(m_owner.loaded, (std::vector<std::string>{"a", "b", "c"}));
            // C lies in the folder Pads, so its id carries the folder's name.
            EXPECT_EQ(U(again.GetCurrentPreset().id), "Pads~C");
            ZeXMLElement::SetDisableZBL(false);
        }
    }
}

TEST_F(ZePresetManagerTest, FallsBackToLegacyThenMachineWideFile)
{
    // The machine-wide file is the last resort. It is the only one present in the first part and
    // still there in the second.
    WriteForm(Data("Common/zecolor.presets"), 2);
    {
        ZePresetManager manager;
        Attach(manager);
        EXPECT_EQ(manager.GetPresetCount(), 3);
        // Reading a fallback writes nothing to the user's folder. The user's own file appears only
        // with the Save below.
        EXPECT_FALSE(std::filesystem::exists(Data("zecolor.presets")));
        manager.Save();
        EXPECT_TRUE(std::filesystem::exists(Data("zecolor.presets")));
    }
    std::filesystem::remove(Data("zecolor.presets"));
    WriteFile(Data("zecolorpresets.xml"), "<r><preset name=\"Legacy\"><Settings Value=\"l\"/></preset></r>");
    ZePresetManager manager;
    Attach(manager);
    // One preset, not three: the legacy file is preferred to the machine-wide one.
    EXPECT_EQ(manager.GetPresetCount(), 1);
    manager.Save();
    ZeXMLElement saved;
    saved.LoadFromFile(Z(Data("zecolor.presets")));
    EXPECT_EQ(Names(saved), "Legacy");
}

TEST_F(ZePresetManagerTest, ReloadsOnlyWhenSizeOrTimeChanged)
{
    WriteForm(Data("zecolor.presets"), 2);
    ZePresetManager manager;
    Attach(manager);
    // This first load also compresses the presets and writes the file back. The manager has to
    // remember the size and time after that write, or the next LoadXML would take its own change
    // for a foreign one.
    EXPECT_EQ(manager.GetPresetCount(), 3);
    const ZeString path = Z(Data("zecolor.presets"));
    ZeDateTime before;
    ZeFile::GetFileTimes(path, nullptr, &before, nullptr);

    // Same size and time: the tree in memory is kept (a marker placed in it survives).
    manager.GetTree().SetAttribute("Marker", ZeVariant(int32_t(1)));
    manager.LoadXML();
    EXPECT_NE(manager.GetTree().FindAttribute("Marker"), nullptr);

    // A new modification time reloads.
    const ZeDateTime later(2031, 5, 6, 7, 8, 9);
    ZeFile::SetFileTimes(path, nullptr, &later, nullptr);
    manager.LoadXML();
    EXPECT_EQ(manager.GetTree().FindAttribute("Marker"), nullptr);

    // Another program's change of the size reloads.
    ZeXMLElement other;
    ParseXML(other, "<x><preset name=\"Only\"/></x>");
    other.SaveToFile(path, false);
    // Puts the known time back after the write, so that the size alone tells the manager about the
    // change.
    ZeFile::SetFileTimes(path, nullptr, &later, nullptr);
    EXPECT_EQ(manager.GetPresetCount(), 1);
}

TEST_F(ZePresetManagerTest, UnreadableFileIsNeverReplaced)
{
    struct Case
    {
        const char* name;
        // A std::string rather than a C string, since the truncated ZBL case starts with a zero
        // byte and needs its explicit length of 5.
        std::string bytes;
        bool folder;      // a folder stands at the path
        bool permissions; // the file may not be read
    };
    const Case cases[] = {
        {"garbage", "\x01\x02garbage that is no tree", false, false},
        {"truncated ZBL", std::string("\0ZBL\x05", 5), false, false},
        {"unclosed XML", "<?xml version=\"1.0\"?><zecolorpresets><preset name=\"A\">", false, false},
        {"a folder at the path", "", true, false},
        {"no read permission", "<r><preset name=\"Mine\"/></r>", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Data("zecolor.presets");
        // The case before may have left a file or a folder at this path; remove_all handles both.
        std::filesystem::remove_all(path);
        if (c.folder)
            std::filesystem::create_directories(path);
        else
            WriteFile(path, c.bytes);
        if (c.permissions)
        {
            std::filesystem::permissions(path, std::filesystem::perms::none);
            // Tries whether the ban on reading works at all. For a process that may read the file
            // regardless, the case would prove nothing, so the permissions are restored and the
            // case is skipped.
            if (std::ifstream(path).is_open())
            {
                std::filesystem::permissions(path, std::filesystem::perms::owner_all);
                continue; // the process ignores permissions (root): nothing to test here
            }
        }
        // Fallbacks exist, but a file that is there is never replaced by them.
        WriteFile(Data("zecolorpresets.xml"), "<r><preset name=\"Legacy\"/></r>");

        ZePresetManager manager;
        Attach(manager);
        // 0, not the 1 preset of the legacy file: the fallbacks apply only when the user's file
        // does not exist, not when it is damaged.
        EXPECT_EQ(manager.GetPresetCount(), 0);
        EXPECT_FALSE(manager.GetLoadError().IsEmpty());
        // Creating a preset would have to save the list, and saving the empty list would destroy
        // the user's data, so both calls throw while the file is unreadable.
        EXPECT_THROW(manager.CreatePreset(nullptr, ZeString("New"), false, true), ZeException);
        try
        {
            manager.Save();
            ADD_FAILURE() << "Save replaced an unreadable file";
        }
        catch (const ZeException& e)
        {
            EXPECT_NE(U(e.GetMessage()).find("could not be read, so it is not replaced"), std::string::npos);
        }
        // Reading has to be allowed again before the comparison below opens the file.
        if (c.permissions)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        if (!c.folder)
            EXPECT_EQ(ReadFile(path), c.bytes);
        else
            EXPECT_TRUE(std::filesystem::is_directory(path));
        // Without this the legacy file would stay behind for the part after the loop, which is
        // about the user's own file alone.
        std::filesystem::remove(Data("zecolorpresets.xml"));
    }

    // Once the file can be read again the manager takes it up and saves normally.
    std::filesystem::remove_all(Data("zecolor.presets"));
    WriteForm(Data("zecolor.presets"), 2);
    ZePresetManager manager;
    Attach(manager);
    WriteFile(Data("zecolor.presets"), "damaged");
    manager.LoadXML();
    EXPECT_EQ(manager.GetPresetCount(), 0);
    WriteForm(Data("zecolor.presets"), 2);
    // The failure is not final: the count looks at the file again, loads the repaired one and
    // clears the error, after which saving is allowed.
    EXPECT_EQ(manager.GetPresetCount(), 3);
    EXPECT_TRUE(manager.GetLoadError().IsEmpty());
    EXPECT_NO_THROW(manager.Save());
}

TEST_F(ZePresetManagerTest, ApplyExpandsWithSharedAttributes)
{
    ZeXMLElement tree;
    // The numbers 0, 1 and 3 leave a gap at 2. Shared attributes are taken in sequence up to the
    // first missing number, so number 3 must not reach the owner.
    ParseXML(tree, "<r><Directory Name=\"F\" SharedAttribute0=\"folder0\" SharedAttribute1=\"folder1\" "
                   "SharedAttribute3=\"gap\">"
                   "<preset name=\"P\"><Settings Value=\"p\"/></preset></Directory></r>");
    // The result counts the presets that were changed, here the one plain preset, which is stored
    // compressed from now on.
    EXPECT_EQ(ZePresetManager::NormalizePresetTree(tree), 1);
    ZeXMLElement* stored = tree.GetFirstSubItem()->GetFirstSubItem();
    // The stored preset's own value overrides its folder's.
    stored->SetAttribute("SharedAttribute1", ZeVariant(ZeString("own1")));
    ASSERT_NE(stored->FindAttribute("compressed"), nullptr);

    struct Receiver : ZeTestPresetOwner
    {
        ZeXMLElement last;
        bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override
        {
            // Keeps a copy of what the owner was given, so that the test can look at it after
            // ApplyPreset has returned.
            last.Assign(preset);
            return ZeTestPresetOwner::LoadPreset(preset, window);
        }
    } owner;
    ZePresetManager manager;
    manager.Setup(&owner, ZeString("zecolor"), nullptr, ZeString());
    int notified = 0;
    manager.OnPresetLoaded.AddHandler(&manager, [&notified](ZePresetEventArgs&) { ++notified; });
    ASSERT_TRUE(manager.ApplyPreset(*stored, nullptr));
    EXPECT_EQ(owner.loaded, std::vector<std::string>{"p"});
    // The preset carries the root flag while the owner loads it.
    EXPECT_EQ(owner.rootFlagWhileLoading, std::vector<bool>{true});
    EXPECT_EQ(U(owner.last.GetAttributeString("SharedAttribute0", ZeString())), "folder0");
    EXPECT_EQ(U(owner.last.GetAttributeString("SharedAttribute1", ZeString())), "own1");
    EXPECT_EQ(owner.last.FindAttribute("SharedAttribute3"), nullptr);
    // The owner receives the expanded preset, without the mark of the stored form.
    EXPECT_EQ(owner.last.FindAttribute("compressed"), nullptr);
    EXPECT_EQ(notified, 1);

    // An owner whose load throws: false and no notification.
    owner.failLoad = true;
    // The owner's exception does not leave ApplyPreset; it becomes the result false, and the count
    // of notifications stays at 1.
    EXPECT_FALSE(manager.ApplyPreset(*stored, nullptr));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(tree.GetRootFlag(), 0);

    // A damaged stored preset is not applied.
    owner.failLoad = false;
    // Replaces the compressed content with 12 bytes that cannot be inflated. The owner would
    // accept a preset again, so false now comes from the expansion.
    stored->SetBuffer("not deflated", 12, false);
    EXPECT_FALSE(manager.ApplyPreset(*stored, nullptr));
}

TEST_F(ZePresetManagerTest, FileLevelCompressionAndExpansion)
{
    const std::string path = m_temp.Path() + "/file.presets";
    WriteFile(path, kPlainFile);
    ZePresetManager manager;
    // A path without a name is enough to attach the manager.
    manager.Setup(&m_owner, ZeString(), nullptr, Z(path));
    manager.CompressPresetFile();
    ZeXMLElement tree;
    tree.LoadFromFile(Z(path));
    EXPECT_NE(tree.GetFirstSubItem()->FindAttribute("compressed"), nullptr);
    // Expanding writes XML text although ZBL output is not switched off, so the result can be read
    // and edited as text.
    manager.ExpandPresetFile();
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.compare(0, 5, "<?xml"), 0);
    tree.LoadFromFile(Z(path));
    ZeXMLElement original;
    ParseXML(original, kPlainFile);
    // Compressing and expanding again must give back the original tree, with no attribute left
    // over from the stored form.
    EXPECT_EQ(tree.Compare(original), 0);
    // A file that cannot be read is left alone.
    WriteFile(path, "damaged");
    manager.CompressPresetFile();
    manager.ExpandPresetFile();
    EXPECT_EQ(ReadFile(path), "damaged");
}

TEST_F(ZePresetManagerTest, ManagersOfOneFileShareOneList)
{
    WriteForm(Data("zecolor.presets"), 2);
    ZePresetManager first;
    ZePresetManager second;
    ZePresetManager other;
    Attach(first);
    Attach(second);
    Attach(other, "zeother");
    EXPECT_EQ(first.GetPresetCount(), 3);
    EXPECT_EQ(second.GetPresetCount(), 3);
    EXPECT_EQ(other.GetPresetCount(), 0);
    // The addresses are compared because equal contents would also fit two separate copies, and
    // with those the manager that saves last would overwrite the other's preset.
    EXPECT_EQ(&first.GetTree(), &second.GetTree()) << "one list for the file";
    EXPECT_NE(&first.GetTree(), &other.GetTree()) << "another file has its own";

    // Each saves a preset of its own in turn: the file keeps both, as the other manager's list does
    // at once, even where the file's size and time would not tell a cache test that it changed.
    ZeXMLElement* a = first.GetTree().AddSubItem(ZeString("preset"));
    a->SetAttribute("name", ZeVariant(ZeString("From the first page")));
    first.Save();
    // 3 + 1: the second manager sees the new preset without loading anything itself.
    EXPECT_EQ(second.GetPresetCount(), 4);
    ZeXMLElement* b = second.GetTree().AddSubItem(ZeString("preset"));
    b->SetAttribute("name", ZeVariant(ZeString("From the second page")));
    second.Save();
    ZeXMLElement saved;
    saved.LoadFromFile(Z(Data("zecolor.presets")));
    ZeArray<ZeXMLElement*> presets;
    saved.GetSubItems(ZeString("preset"), presets);
    // GetSubItems takes only direct children: A, B and the two new presets. C lies in the folder
    // Pads and is missing here, while GetPresetCount below includes it and gives 5.
    ASSERT_EQ(presets.Count(), 4);
    EXPECT_EQ(U(presets[2]->GetAttributeString(ZeHashedString("name"), ZeString())), "From the first page");
    EXPECT_EQ(U(presets[3]->GetAttributeString(ZeHashedString("name"), ZeString())), "From the second page");
    EXPECT_EQ(first.GetPresetCount(), 5);

    // A manager set up for another file leaves the shared list to the others.
    Attach(second, "zeother");
    EXPECT_NE(&first.GetTree(), &second.GetTree());
    EXPECT_EQ(first.GetPresetCount(), 5);
    EXPECT_EQ(second.GetPresetCount(), 0);
    EXPECT_EQ(&second.GetTree(), &other.GetTree());
}
