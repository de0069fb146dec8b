// Tests of merging preset trees and the installer's merge of an incoming preset file.
#include "core/ZeDateTime.h"
#include "core/files/ZeFile.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "platform/ZeDirectory.h"
#include "presets/ZePresetManager.h"
#include "tests/io/resources/ZeLargeLibraryTestSupport.h"
#include "tests/presets/ZePresetTestSupport.h"

namespace
{
// "name:value" of every preset directly in the folder, with "#" and the exchange index when tagged.
std::string Presets(const ZeXMLElement& folder)
{
    std::string text;
    for (ZeXMLElement* item = folder.GetFirstSubItem(); item; item = item->GetNext())
    {
        // Only direct children count, and other elements such as folders are passed over, so a
        // preset nested in a Directory never shows up in the text.
        if (!item->GetName().EqualsNoCase(ZeString("preset")))
            continue;
        if (!text.empty())
            text += ",";
        // A missing name or value reads as empty text: a preset y without a v attribute, tagged
        // with index 0, prints as "y:#0".
        text += U(item->GetAttributeString("name", ZeString())) + ":" + U(item->GetAttributeString("v", ZeString()));
        if (item->FindAttribute("ExchangeIndex"))
            text += "#" + U(item->GetAttributeString("ExchangeIndex", ZeString()));
    }
    return text;
}

ZeMemoryStream StreamOf(const ZeXMLElement& tree)
{
    // Saving leaves the position behind the last byte written, so the stream is rewound before it
    // is returned. The tests then hand the same stream to several merges without rewinding it
    // themselves.
    ZeMemoryStream stream;
    tree.SaveToStream(stream, false);
    stream.Seek(0, ZeSeekOrigin::Begin);
    return stream;
}

// These globals carry data between a test and the plain function used as the hook. The fixture
// resets only the counter; the answer keeps its value from one test to the next, so a test that
// expects a question sets it first.
ZePresetAnswer g_answer = ZePresetAnswer::Ignore;
int g_questions = 0;
ZeControl* g_questionOwner = nullptr;
ZePresetAnswer Answer(ZeControl* owner, const ZeString& text)
{
    ++g_questions;
    g_questionOwner = owner;
    // Checked on each call, so a question about anything other than a corrupt file fails the test
    // that caused it.
    EXPECT_NE(U(text).find("Preset file seems to be corrupt"), std::string::npos);
    return g_answer;
}

// The dialog hooks are static state of the manager. The constructor installs the scripted answer
// and the destructor puts empty hooks back, so tests that run afterwards do not reach Answer.
class ZePresetMergeTest : public ZePresetTest
{
protected:
    ZePresetMergeTest()
    {
        ZePresetDialogHooks hooks;
        hooks.askYesNoIgnore = &Answer;
        ZePresetManager::SetDialogHooks(hooks);
        g_questions = 0;
    }
    ~ZePresetMergeTest() override { ZePresetManager::SetDialogHooks(ZePresetDialogHooks()); }
};
} // namespace

// The install log joins its lines with line feeds: none before the first, none after the last.
TEST(ZePresetMergeTreeTest, LogLinesAreSeparatedNotTerminated)
{
    struct Case
    {
        const char* log;
        const char* line;
        const char* expected;
    };
    // The separator depends on whether the log already has text, not on the new line. An empty
    // line added to "a\nb" therefore still gives "a\nb\n", while an empty line added to an empty
    // log leaves it empty.
    const Case cases[] = {
        {"", "b", "b"},
        {"a", "b", "a\nb"},
        {"a\nb", "", "a\nb\n"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        ZeString log = ZeString::Borrow(c.log);
        ZePresetManager::AppendLogLine(log, ZeString::Borrow(c.line));
        EXPECT_EQ(U(log), c.expected) << "log \"" << c.log << "\" line \"" << c.line << "\"";
    }
}

TEST(ZePresetMergeTreeTest, ModesExistingAndIncoming)
{
    // The target holds A:1 and B:1, the source B:2 and C:2. The expected number counts presets
    // added or replaced: mode 0 takes just C and gives 1, mode 1 replaces B and adds C for 2, and
    // mode 2 adds both for 2 and so ends with two presets called B.
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t exchangeIndex;
        int32_t expected;
        const char* result;
    };
    const Case cases[] = {
        {"mode 0 adds only new keys", 0, 0, 1, "A:1,B:1,C:2#0"},
        {"mode 1 replaces by name", 1, 0, 2, "A:1,B:2#0,C:2#0"},
        {"mode 2 adds everything", 2, 0, 2, "A:1,B:1,B:2#0,C:2#0"},
        {"negative exchange index leaves tags alone", 1, -1, 2, "A:1,B:2,C:2"},
        {"keys ignore case", 1, 7, 2, "A:1,B:2#7,C:2#7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement target;
        ZeXMLElement source;
        ParseXML(target, "<t><preset name=\"A\" v=\"1\"/><preset name=\"B\" v=\"1\"/></t>");
        // Index 7 also serves as the switch that spells the source's name in lower case. Adding
        // another row with index 7 would change its source tree too.
        ParseXML(source, std::string("<s><preset name=\"") + (c.exchangeIndex == 7 ? "b" : "B") +
                             "\" v=\"2\"/><preset name=\"C\" v=\"2\"/></s>");
        EXPECT_EQ(ZePresetManager::MergePresets(target, source, c.exchangeIndex, c.mode, false, false), c.expected);
        std::string result = Presets(target);
        // Which spelling survives the replacement is left open: "b:2#7" and "B:2#7" both pass.
        // Nothing else in the text contains a lower-case b, so mapping each one is harmless.
        if (c.exchangeIndex == 7)
            for (char& ch : result)
                if (ch == 'b')
                    ch = 'B';
        EXPECT_EQ(result, c.result);
    }
}

TEST(ZePresetMergeTreeTest, CompressedReplacementKeepsTargetAttributes)
{
    ZeXMLElement target;
    ZeXMLElement source;
    ParseXML(target, "<t><preset name=\"P\" info=\"mine\" Favourite=\"1\"><S v=\"old\"/></preset></t>");
    ParseXML(source, "<s><preset name=\"P\" info=\"theirs\"><S v=\"new\"/></preset></s>");
    // Only the source is brought into the compressed form, while the target keeps its S child
    // element. The merge thus meets the same preset in two different forms.
    ZePresetManager::NormalizePresetTree(source);
    EXPECT_EQ(ZePresetManager::MergePresets(target, source, 0, 1, false, false), 1);
    ZeXMLElement& merged = *target.GetFirstSubItem();
    // Both sides have an info attribute, and the target's wins. Replacing by name swaps the
    // settings but leaves what the user noted on the preset.
    EXPECT_EQ(U(merged.GetAttributeString("info", ZeString())), "mine");
    EXPECT_NE(merged.FindAttribute("Favourite"), nullptr);
    // The old S element must not remain beside the compressed settings, so no child elements are
    // left. That is why the new value can be read only after expanding the preset into a second
    // tree.
    EXPECT_EQ(merged.GetSubItemCount(), 0);
    ZeXMLElement plain;
    ZePresetManager::ExpandPreset(merged, plain);
    EXPECT_EQ(U(plain.GetFirstSubItem()->GetAttributeString("v", ZeString())), "new");
}

TEST(ZePresetMergeTreeTest, FoldersCategoriesAndErrors)
{
    ZeXMLElement target;
    ZeXMLElement source;
    ParseXML(target, "<t><Directory Name=\"Bass\"><preset name=\"x\"/></Directory></t>");
    // "Kick Drums" and "Drums 2" both map to Drums, "Fat Bass" maps to Bass, and "Odd" matches no
    // category and keeps its name. The mapping goes with the fifth argument being true, which no
    // other direct merge in these tests passes.
    ParseXML(source, "<s><Directory Name=\"Kick Drums\"><preset name=\"k\"/></Directory>"
                     "<Directory Name=\"Fat Bass\"><preset name=\"x\" v=\"2\"/><preset name=\"y\"/></Directory>"
                     "<Directory Name=\"Drums 2\"><preset name=\"d\"/></Directory>"
                     "<Directory Name=\"Odd\"><preset name=\"o\"/></Directory></s>");
    // The five are k, x, y, d and o. The existing x is replaced rather than added, but it still
    // counts.
    EXPECT_EQ(ZePresetManager::MergePresets(target, source, 0, 1, true, false), 5);
    // The folder that was in the target before the merge takes in the incoming Bass presets, while
    // the two incoming Drums folders arrive as two separate folders.
    EXPECT_EQ(Names(target), "Bass,Drums,Drums,Odd");
    // The category names are written into the source tree itself, so a caller cannot count on the
    // source being unchanged after such a merge.
    EXPECT_EQ(Names(source), "Drums,Bass,Drums,Odd");
    // The incoming x replaced the one without a value, and y has no value of its own, hence the
    // empty text between its colon and its tag.
    EXPECT_EQ(Presets(*target.GetFirstSubItem()), "x:2#0,y:#0");

    ZeXMLElement noName;
    ParseXML(noName, "<s><Directory><preset name=\"a\"/></Directory></s>");
    EXPECT_THROW(ZePresetManager::MergePresets(target, noName, 0, 1, false, false), ZeException);
    ZeXMLElement unkeyed;
    ParseXML(unkeyed, "<s><preset><S/></preset></s>");
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand. ADD_FAILURE is
    // reached only if the merge returns normally.
    try
    {
        ZePresetManager::MergePresets(target, unkeyed, 0, 1, false, false);
        ADD_FAILURE();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(U(e.GetMessage()), "Cannot merge presets without names.");
    }
}

TEST_F(ZePresetMergeTest, InstallingNewUnchangedAndMergedFiles)
{
    const std::string path = Data("zesynth.presets");
    ZeXMLElement incomingTree;
    ParseXML(incomingTree, "<zesynthpresets><preset name=\"B\" v=\"2\"/><preset name=\"C\" v=\"2\"/></zesynthpresets>");
    const ZeDateTime stamp(2030, 1, 2, 3, 4, 5);

    // A missing file: the incoming bytes become the file.
    ZeString log;
    ZeMemoryStream incoming = StreamOf(incomingTree);
    // Writing a new file is reported by a constant of its own and not as a number of merged
    // presets, so callers can tell the two outcomes apart.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, stamp, log),
              ZePresetManager::kWrittenAsNewFile);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(U(log).rfind("COMPARISON ERROR: ", 0), 0u);
    // The same bytes again: untouched.
    log = ZeString("old");
    // The log goes in holding "old" and comes out with just the message, which shows that this
    // outcome replaces the text instead of appending a line.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, stamp, log), 0);
    EXPECT_EQ(U(log), "Omitting because unchanged.");

    // The user's file: merged by name, the previous one kept as a backup, the time stamp set.
    WriteFile(path, "<zesynthpresets><preset name=\"A\" v=\"1\"/><preset name=\"B\" v=\"1\"/></zesynthpresets>");
    // Read back from the disk so that the backup is compared with the exact bytes that were in the
    // file before the merge.
    const std::string users = ReadFile(path);
    log = ZeString();
    // B is replaced and C is added, which makes 2; A exists only in the user's file and is not
    // counted.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, stamp, log), 2);
    // The suffix is joined on without a dot, so the backup is called zesynth.presetsbackup.
    EXPECT_EQ(ReadFile(path + "backup"), users);
    ZeXMLElement merged;
    merged.LoadFromFile(Z(path));
    EXPECT_EQ(Presets(merged), "A:1,B:2#0,C:2#0");
    ZeDateTime modified;
    ZeFile::GetFileTimes(Z(path), nullptr, &modified, nullptr);
    EXPECT_EQ(modified, stamp);
    EXPECT_NE(U(log).find("Added presets : 2"), std::string::npos);

    // The file whose time equals the stamp is skipped without being read.
    const std::string now = ReadFile(path);
    log = ZeString();
    // The file now also holds A and the tags, so its bytes differ from the incoming ones. The
    // result 0 can therefore come only from the matching time.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, stamp, log), 0);
    EXPECT_EQ(ReadFile(path), now);

    // Installed again with another stamp: nothing is doubled.
    const ZeDateTime later(2030, 2, 2, 3, 4, 5);
    // The different stamp forces a real merge. B and C are found by name and replaced, so the
    // count is 2 again although the list of presets does not grow.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, later, log), 2);
    merged.LoadFromFile(Z(path));
    EXPECT_EQ(Presets(merged), "A:1,B:2#0,C:2#0");
}

// Only a file that carries the stamp counts as the one an installation left: the user's file saved
// in the second of a stamp that falls on a whole second is merged.
TEST_F(ZePresetMergeTest, OnlyTheStampedFileCountsAsUnchanged)
{
    const std::string path = Data("zesynth.presets");
    ZeXMLElement incomingTree;
    ParseXML(incomingTree, "<zesynthpresets><preset name=\"B\" v=\"2\"/><preset name=\"C\" v=\"2\"/></zesynthpresets>");
    ZeMemoryStream incoming = StreamOf(incomingTree);
    const std::string users =
        "<zesynthpresets><preset name=\"A\" v=\"1\"/><preset name=\"B\" v=\"1\"/></zesynthpresets>";
    struct Case
    {
        const char* name;
        ZeDateTime saved;
        int32_t savedNanoseconds; // ZeFile::SetFileTimes sets whole seconds only
        ZeDateTime stamp;
        int32_t expected;
        const char* result;
    };
    // All rows start from the same user file and the same incoming presets, so the time decides
    // alone. A quarter of a second, or even one nanosecond, past the stamp is enough for a merge;
    // the last row matches exactly, returns 0 and keeps A:1,B:1.
    const Case cases[] = {
        {"saved in the second of a stamp on a whole second", ZeDateTime(2030, 1, 2, 3, 4, 5), 250000000,
         ZeDateTime(2030, 1, 2, 3, 4, 5), 2, "A:1,B:2#0,C:2#0"},
        {"saved a nanosecond after a stamp on a whole second", ZeDateTime(2030, 1, 2, 3, 4, 5), 1,
         ZeDateTime(2030, 1, 2, 3, 4, 5), 2, "A:1,B:2#0,C:2#0"},
        {"saved in the second of a stamp past it", ZeDateTime(2030, 1, 2, 3, 4, 5), 250000000,
         ZeDateTime(2030, 1, 2, 3, 4, 5, 750000), 2, "A:1,B:2#0,C:2#0"},
        {"saved a second before the stamp", ZeDateTime(2030, 1, 2, 3, 4, 4), 0, ZeDateTime(2030, 1, 2, 3, 4, 5), 2,
         "A:1,B:2#0,C:2#0"},
        {"carrying the stamp", ZeDateTime(2030, 1, 2, 3, 4, 5), 0, ZeDateTime(2030, 1, 2, 3, 4, 5), 0, "A:1,B:1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives each row a folder without the backup of the row before. Removing a file that does
        // not exist is no error, so the first row passes here too.
        std::filesystem::remove(path + "backup");
        WriteFile(path, users);
        // The time has to be set after the file is written, since writing changes it. The whole
        // seconds go in first, then the status is read back, its nanoseconds are replaced and the
        // result is stored, so the seconds part stays as set.
        ZeFile::SetFileTimes(Z(path), nullptr, &c.saved, nullptr);
        ZeFileStatus status;
        // Asserted, not merely expected: with an unread status the next lines would store a
        // meaningless time, and the row would test something else.
        ASSERT_EQ(ZeDirectory::GetStatus(path, status, true), 0);
        status.modified.nanoseconds = c.savedNanoseconds;
        ASSERT_EQ(ZeDirectory::SetTimes(path, &status.modified, nullptr), 0);
        ZeString log;
        EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, c.stamp, log), c.expected);
        ZeXMLElement written;
        written.LoadFromFile(Z(path));
        EXPECT_EQ(Presets(written), c.result);
        if (c.expected == 0)
        {
            EXPECT_EQ(U(log), "Omitting because unchanged.");
        }
    }
}

TEST_F(ZePresetMergeTest, StyleSettingsMergeInvertedWithoutDuplicates)
{
    const std::string path = Data("StyleSettings_Dark.presets");
    ZeXMLElement incomingTree;
    ParseXML(incomingTree, "<x><preset name=\"Factory\"><S v=\"f\"/></preset></x>");
    ZeMemoryStream incoming = StreamOf(incomingTree);
    WriteFile(path, "<x><preset name=\"Mine\"><S v=\"m\"/></preset></x>");
    ZeString log;
    // In the inverted direction the incoming tree is the base and the user's presets are merged
    // into it. The result 1 therefore counts Mine, not Factory.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 1), log), 1);
    EXPECT_NE(U(log).find("Style settings -> inverted merging"), std::string::npos);
    ZeXMLElement merged;
    merged.LoadFromFile(Z(path));
    // Factory stands first because the incoming tree is the base, and the user's preset follows
    // it.
    EXPECT_EQ(Names(merged), "Factory,Mine");
    // The tag lands on the user's preset, since that one plays the part of the merged-in source
    // here.
    EXPECT_EQ(U(merged.GetLastSubItem()->GetAttributeString("ExchangeIndex", ZeString())), "0");

    // The manager rewrites the file in its own (compressed) form; a second installation of the
    // same incoming file must not double the user's or the factory's presets.
    ZeTestPresetOwner owner;
    // Declared after the owner, so it is destroyed before the object whose address it is given in
    // Setup.
    ZePresetManager manager;
    manager.Setup(&owner, ZeString(), nullptr, Z(path));
    // Loading has to come before saving, so that the file is rewritten from its own presets and
    // not from an empty manager.
    manager.LoadXML();
    manager.Save();
    // The user's preset is added to the fresh incoming file again, once.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 3, 1), log), 1);
    merged.LoadFromFile(Z(path));
    EXPECT_EQ(Names(merged), "Factory,Mine");
}

TEST_F(ZePresetMergeTest, RewritingADamagedFileKeepsEveryEarlierBackup)
{
    const std::string path = Data("zesynth.presets");
    ZeXMLElement incomingTree;
    ParseXML(incomingTree, "<x><preset name=\"New\"/></x>");
    ZeMemoryStream incoming = StreamOf(incomingTree);
    // A merge leaves the user's good file as the backup.
    WriteFile(path, "<x><preset name=\"Mine\"/></x>");
    const std::string users = ReadFile(path);
    ZeString log;
    // The rest of the test depends on this first backup, so a failure here stops it instead of
    // causing misleading failures further down.
    ASSERT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 1), log), 1);
    ASSERT_EQ(ReadFile(path + "backup"), users);

    // Then the file is damaged twice, and each time the user answers Yes: the damaged file becomes
    // the backup, and the backup before it moves to the first free number.
    g_answer = ZePresetAnswer::Yes;
    // The space after the escape matters: a hexadecimal escape takes in all hexadecimal digits
    // that follow, so "\x01f" would be read as the single character 0x1f.
    const std::string first = "\x01 first damage";
    WriteFile(path, first);
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 2), log),
              ZePresetManager::kWrittenAsNewFile);
    EXPECT_EQ(ReadFile(path + "backup"), first);
    EXPECT_EQ(ReadFile(path + "backup1"), users);

    const std::string second = "\x02 second damage";
    WriteFile(path, second);
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 3), log),
              ZePresetManager::kWrittenAsNewFile);
    // The plain name holds the newest backup, and numbered ones are not moved again. After two
    // damages, backup is the second damaged file, backup1 the user's good file and backup2 the
    // first damaged file.
    EXPECT_EQ(ReadFile(path + "backup"), second);
    EXPECT_EQ(ReadFile(path + "backup1"), users);
    EXPECT_EQ(ReadFile(path + "backup2"), first);
    ZeXMLElement written;
    written.LoadFromFile(Z(path));
    EXPECT_EQ(Names(written), "New");
    // Two questions for three merges: the first one found a readable file and had nothing to ask.
    EXPECT_EQ(g_questions, 2);
}

TEST_F(ZePresetMergeTest, DamagedUserFileAnswers)
{
    const std::string path = Data("zesynth.presets");
    ZeXMLElement incomingTree;
    ParseXML(incomingTree, "<x><preset name=\"New\"/></x>");
    ZeMemoryStream incoming = StreamOf(incomingTree);
    const std::string damaged = "\x01\x02 this is not a preset file";
    struct Case
    {
        const char* name;
        ZePresetAnswer answer;
        // The value -2 is a marker used by this table alone. It must differ from the real results,
        // among them -1, which the failed merge at the end of this test returns.
        int32_t expected; // -2: throws
        bool replaced;
    };
    const Case cases[] = {
        {"Ignore keeps the file", ZePresetAnswer::Ignore, 0, false},
        {"No aborts the installation", ZePresetAnswer::No, -2, false},
        {"Yes rewrites, keeping the damaged file as backup", ZePresetAnswer::Yes, ZePresetManager::kWrittenAsNewFile,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written anew for each row, because the Yes row replaces the file and no row should
        // depend on the one before.
        WriteFile(path, damaged);
        g_answer = c.answer;
        ZeString log;
        if (c.expected == -2)
        {
            try
            {
                ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 1), log);
                ADD_FAILURE();
            }
            catch (const ZeException& e)
            {
                // Only the start of the message is fixed; whatever detail follows it may vary.
                EXPECT_EQ(U(e.GetMessage()).rfind("Couldn't load existing presets. Terminating. ", 0), 0u);
            }
        }
        else
            EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 1), log),
                      c.expected);
        if (c.replaced)
        {
            EXPECT_EQ(ReadFile(path + "backup"), damaged);
            ZeXMLElement written;
            written.LoadFromFile(Z(path));
            EXPECT_EQ(Names(written), "New");
        }
        else
            EXPECT_EQ(ReadFile(path), damaged);
    }
    // Without a question hook the damaged file is left alone.
    ZePresetManager::SetDialogHooks(ZePresetDialogHooks());
    WriteFile(path, damaged);
    ZeString log;
    // The last row left the scripted answer at Yes, which would have rewritten the file. The
    // result 0 and the unchanged bytes show that no question reached the removed hook.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 1), log), 0);
    EXPECT_EQ(ReadFile(path), damaged);

    // A merge that fails leaves the file as it was.
    WriteFile(path, "<x><preset><S/></preset></x>");
    // This file is readable XML, so it raises no question; the merge fails on its nameless preset.
    // MergePresets throws in that case, but here the error turns into the result -1 and a line in
    // the log.
    EXPECT_EQ(ZePresetManager::MergeIntoPresetFile(nullptr, Z(path), incoming, ZeDateTime(2030, 1, 1), log), -1);
    EXPECT_NE(U(log).find("Cannot merge: Cannot merge presets without names."), std::string::npos);
    EXPECT_EQ(ReadFile(path), "<x><preset><S/></preset></x>");
}

namespace
{
// Does nothing with text or progress and does not override GetQuestionOwner, so it acts as a
// display that has no window to offer.
class SilentBar : public ZeInstallDisplay
{
public:
    void SetText(const ZeString&, bool) override {}
    void SetProgressRange(int64_t) override {}
    void AdvanceProgress(int64_t) override {}
};

/// A display that stands for a window; the merge only hands the window on, never touches it.
class WindowDisplay : public SilentBar
{
public:
    explicit WindowDisplay(ZeControl* window)
        : m_window(window)
    {
    }
    ZeControl* GetQuestionOwner() noexcept override { return m_window; }

private:
    ZeControl* m_window;
};
} // namespace

// The question about a damaged preset file met while installing belongs to the installer's dialog,
// or without one to its progress bar; a display that is no window gives the question no owner.
TEST_F(ZePresetMergeTest, InstallQuestionsBelongToTheInstallersWindow)
{
    ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
    ZeXMLElement* item = writer.Index().AddSubItem("file");
    item->SetAttribute("path", ZeVariant(ZeString("zesynth.presets")));
    writer.AddEntry(*item, "<zesynthpresets><preset name=\"B\" v=\"2\"/></zesynthpresets>");
    const std::string package = Data("product.zefs");
    WriteFile(package, writer.Finish());
    // Data joins a name to the test folder, so an empty name leaves the separator at the end;
    // dropping it gives the plain folder path that Install receives.
    std::string folder = Data("");
    folder.pop_back();

    // Only compared, never used as a window.
    int dialogWindow = 0;
    int barWindow = 0;
    // Two separate locals have two different addresses, which is all that is needed to tell the
    // dialog's owner from the bar's.
    auto* const dialogOwner = reinterpret_cast<ZeControl*>(&dialogWindow);
    auto* const barOwner = reinterpret_cast<ZeControl*>(&barWindow);
    WindowDisplay dialog(dialogOwner);
    WindowDisplay bar(barOwner);
    SilentBar plainBar;
    struct Case
    {
        const char* name;
        ZeInstallDisplay* dialog;
        ZeInstallDisplay* bar;
        ZeControl* expected;
    };
    const Case cases[] = {
        {"dialog and bar", &dialog, &bar, dialogOwner},
        {"bar only", nullptr, &bar, barOwner},
        {"a bar that is no window", nullptr, &plainBar, nullptr},
    };
    // The hook is static state of the library. It has to be in place before Install runs, and it
    // is cleared at the end so that later installations do not merge through it.
    ZePresetManager::InstallPackageMergeHook();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The text breaks off inside a tag, so the file cannot be parsed, and that is what raises
        // the question in each row.
        WriteFile(Data("zesynth.presets"), "<zesynthpresets><preset");
        g_questions = 0;
        // The third row expects a null owner, so the variable starts with an address that no row
        // expects. Otherwise a null left from before could pass for an answer.
        g_questionOwner = reinterpret_cast<ZeControl*>(&g_questions);
        g_answer = ZePresetAnswer::Ignore;
        ZeLargeResourceLibrary library;
        library.OpenFile(Z(package));
        ZeInstallProgress progress;
        progress.m_dialog = c.dialog;
        progress.m_progress = c.bar;
        library.Install(Z(folder), &progress, nullptr, nullptr, true);
        // Exactly one question shows that the hook really ran; the owner comparison would mean
        // little without it.
        EXPECT_EQ(g_questions, 1);
        EXPECT_EQ(g_questionOwner, c.expected);
    }
    ZeLargeResourceLibrary::SetPresetMergeHook(nullptr);
}

// A product package installed over the user's preset file merges into it instead of replacing it.
TEST_F(ZePresetMergeTest, PackageInstallationMergesPresetFiles)
{
    ZeXMLElement incomingTree;
    ParseXML(incomingTree, "<zesynthpresets><preset name=\"B\" v=\"2\"/><preset name=\"C\" v=\"2\"/></zesynthpresets>");
    ZeMemoryStream incoming = StreamOf(incomingTree);
    ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
    ZeXMLElement* item = writer.Index().AddSubItem("file");
    item->SetAttribute("path", ZeVariant(ZeString("zesynth.presets")));
    // The stream's data is raw bytes without a promised terminator, so the string is built from
    // pointer and size.
    writer.AddEntry(
        *item, std::string(reinterpret_cast<const char*>(incoming.GetData()), static_cast<size_t>(incoming.GetSize())));
    const std::string package = Data("product.zefs");
    WriteFile(package, writer.Finish());
    WriteFile(Data("zesynth.presets"),
              "<zesynthpresets><preset name=\"A\" v=\"1\"/><preset name=\"B\" v=\"1\"/></zesynthpresets>");
    // Saved long before the installation, so that the installer's clock cannot stand on its time.
    const ZeDateTime saved(2020, 5, 6, 7, 8, 9);
    ZeFile::SetFileTimes(Z(Data("zesynth.presets")), nullptr, &saved, nullptr);

    ZePresetManager::InstallPackageMergeHook();
    ZeLargeResourceLibrary library;
    library.OpenFile(Z(package));
    SilentBar bar;
    ZeInstallProgress progress;
    // Only the progress bar is given; the merge meets no damaged file here, so no question owner
    // is needed.
    progress.m_progress = &bar;
    std::string folder = Data("");
    folder.pop_back();
    library.Install(Z(folder), &progress, nullptr, nullptr, true);
    ZeLargeResourceLibrary::SetPresetMergeHook(nullptr);

    ZeXMLElement merged;
    merged.LoadFromFile(Z(Data("zesynth.presets")));
    // A survives and B and C carry the tag 0, which a plain overwrite with the packaged file would
    // not produce.
    EXPECT_EQ(Presets(merged), "A:1,B:2#0,C:2#0");
}
