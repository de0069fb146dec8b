// Tests of the backup of all preset files and its restore, crafted backups included.
#include "presets/ZePresetBackup.h"

#include "io/ZeFileStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "tests/io/resources/ZeLargeLibraryTestSupport.h"
#include "tests/presets/ZePresetTestSupport.h"

namespace
{
class ZePresetBackupTest : public ZePresetTest
{
protected:
    // The backup lies outside the data folder, so it survives when a test deletes that folder
    // before restoring.
    std::string Backup() const { return m_temp.Path() + "/all.presetbackup"; }

    // A backup file whose index names the given paths, each holding the given bytes.
    void WriteCrafted(const std::vector<std::pair<std::string, std::string>>& entries) const
    {
        ZeTestLargeLibraryWriter writer(3, "PresetBackup");
        for (const auto& [path, bytes] : entries)
        {
            // A restore takes its target from this path attribute, so a test can put any text
            // there, even one that leads out of the data folder.
            ZeXMLElement* item = writer.Index().AddSubItem(ZeString("file"));
            item->SetAttribute("path", ZeVariant(Z(path)));
            writer.AddEntry(*item, bytes);
        }
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a restore opens it; trunc drops the backup of an earlier case.
        std::ofstream(Backup(), std::ios::binary | std::ios::trunc) << writer.Finish();
    }
};

const char* const kFileA = "<r><preset name=\"One\" v=\"1\"/><preset name=\"Two\" v=\"1\"/></r>";
const char* const kFileB = "<r><preset name=\"Bee\"/></r>";
} // namespace

TEST_F(ZePresetBackupTest, BackupAndRestoreIntoEmptyFolder)
{
    WriteFile(Data("A.presets"), kFileA);
    WriteFile(Data("Sub/B.presets"), kFileB);
    WriteFile(Data("notes.txt"), "not a preset file");
    const ZeArray<ZeString> files = ZePresetBackup::Write(Z(m_data), Z(Backup()));
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(U(ZePresetBackup::FormatBackupReport(files)),
              "Backup has been successful, processed 2 preset files:\n\nA.presets, Sub/B.presets");
    ZeLargeResourceLibrary library;
    library.OpenFile(Z(Backup()));
    EXPECT_EQ(U(library.GetIndex().GetName()), "PresetBackup");
    EXPECT_EQ(library.GetIndex().CountSubItems(ZeString("file")), 2);

    // With the folder emptied there is nothing to merge with, so the files come back byte for byte
    // and not as newly saved XML.
    std::filesystem::remove_all(m_data);
    std::filesystem::create_directories(m_data);
    const ZePresetBackup::RestoreResult result = ZePresetBackup::Restore(Z(m_data), Z(Backup()));
    EXPECT_EQ(result.count, 2);
    EXPECT_TRUE(result.errors.IsEmpty());
    EXPECT_EQ(ReadFile(Data("A.presets")), kFileA);
    EXPECT_EQ(ReadFile(Data("Sub/B.presets")), kFileB);
    EXPECT_EQ(U(ZePresetBackup::FormatRestoreReport(result)),
              "Restore has been successful, processed 2 preset files:\n\nA.presets, Sub/B.presets");
}

TEST_F(ZePresetBackupTest, RestoreMergesKeepsCopiesAndRenamesLegacyFiles)
{
    WriteFile(Data("A.presets"), kFileA);
    WriteFile(Data("Empty.presets"), "<r/>");
    ZePresetBackup::Write(Z(m_data), Z(Backup()));
    // Since the backup, "Two" has changed, "One" is gone and "Mine" is new, so one merge covers
    // replacing, adding and keeping a preset.
    WriteFile(Data("A.presets"), "<r><preset name=\"Two\" v=\"changed\"/><preset name=\"Mine\" v=\"m\"/></r>");
    const std::string empty = "<r><preset name=\"Kept\"/></r>";
    WriteFile(Data("Empty.presets"), empty);
    const std::string before = ReadFile(Data("A.presets"));

    const ZePresetBackup::RestoreResult result = ZePresetBackup::Restore(Z(m_data), Z(Backup()));
    // Both files are processed, yet just A.presets counts as restored: the backed-up Empty.presets
    // holds no preset, so the local one with "Kept" stays as it is. Both still get a copy in
    // PRESETBACKUP, with the contents from before the merge.
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.processed.Count(), 2);
    EXPECT_EQ(ReadFile(Data("PRESETBACKUP/A.presets")), before);
    EXPECT_EQ(ReadFile(Data("PRESETBACKUP/Empty.presets")), empty);
    EXPECT_EQ(ReadFile(Data("Empty.presets")), empty);
    const std::string merged = ReadFile(Data("A.presets"));
    EXPECT_EQ(merged.compare(0, 5, "<?xml"), 0);
    ZeXMLElement tree;
    tree.LoadFromFile(Z(Data("A.presets")));
    // Presets already in the local file keep their places, with Two taking the backup's v="1" over
    // "changed"; One, missing locally, is appended.
    EXPECT_EQ(Names(tree), "Two,Mine,One");
    EXPECT_EQ(U(tree.GetFirstSubItem()->GetAttributeString("v", ZeString())), "1");
    EXPECT_EQ(U(tree.GetFirstSubItem()->GetAttributeString("ExchangeIndex", ZeString())), "0");

    // The older ending is matched ignoring case and replaced: "FoopresetS.XML" is restored as
    // Foo.presets.
    WriteCrafted({{"FoopresetS.XML", kFileB}});
    // No Foo.presets may exist here, or the entry would meet a local file instead of being written
    // unchanged. Removing a missing file is no error.
    std::filesystem::remove(Data("Foo.presets"));
    EXPECT_EQ(ZePresetBackup::Restore(Z(m_data), Z(Backup())).count, 1);
    EXPECT_EQ(ReadFile(Data("Foo.presets")), kFileB);
}

TEST_F(ZePresetBackupTest, CraftedPathsWriteNothingOutside)
{
    const std::string outside = m_temp.Path() + "/outside.presets";
    // The list covers steps up through parents, an absolute path, a path that goes down and then
    // climbs one level above the data folder, backslashes as separators and an empty name.
    const std::vector<std::string> paths = {"../../../../outside.presets", outside, "Sub/../../x.presets",
                                            "..\\..\\..\\..\\outside.presets", ""};
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        // Late.presets has a valid path but follows the refused one, so its absence shows that a
        // bad entry ends the whole restore and is not merely skipped.
        WriteCrafted({{path, kFileB}, {"Late.presets", kFileB}});
        const ZePresetBackup::RestoreResult result = ZePresetBackup::Restore(Z(m_data), Z(Backup()));
        EXPECT_EQ(result.count, 0);
        EXPECT_FALSE(result.fatalError.IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(outside));
        EXPECT_FALSE(std::filesystem::exists(m_temp.Path() + "/.local/x.presets"));
        EXPECT_FALSE(std::filesystem::exists(Data("Late.presets")));
    }
    // A damaged backup is the reader's error; nothing is written.
    WriteFile(Backup(), "no library at all");
    // A refused path comes back in fatalError, but a file that is no library throws, so a caller
    // has to handle both.
    EXPECT_THROW(ZePresetBackup::Restore(Z(m_data), Z(Backup())), ZeException);
}

TEST_F(ZePresetBackupTest, LinksInsideTheDataFolderCarryNothingOut)
{
    // data/linkdir leads to a folder outside, data/linkfile to a file outside, data/dangling to
    // nothing yet: a restore writes through none of them, though every name stays inside.
    const std::string outside = m_temp.Path() + "/outside";
    std::filesystem::create_directories(outside);
    WriteFile(outside + "/kept.presets", kFileA);
    std::filesystem::create_directories(m_data);
    std::filesystem::create_directory_symlink(outside, Data("linkdir"));
    std::filesystem::create_symlink(outside + "/kept.presets", Data("linkfile.presets"));
    // The target doesn't exist, so an existence check that follows links finds nothing here, while
    // opening the link for writing would create made.presets outside.
    std::filesystem::create_symlink(outside + "/made.presets", Data("dangling.presets"));
    const struct
    {
        const char* path;
    } cases[] = {{"linkdir/evil.presets"},
                 {"linkdir/kept.presets"},
                 {"linkfile.presets"},
                 {"dangling.presets"},
                 {"linkdir/deeper/evil.presets"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        WriteCrafted({{c.path, kFileB}, {"Late.presets", kFileB}});
        const ZePresetBackup::RestoreResult result = ZePresetBackup::Restore(Z(m_data), Z(Backup()));
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(U(result.fatalError).find("Invalid file contents. The name \""), 0u) << U(result.fatalError);
        EXPECT_FALSE(std::filesystem::exists(outside + "/evil.presets"));
        EXPECT_FALSE(std::filesystem::exists(outside + "/deeper"));
        EXPECT_FALSE(std::filesystem::exists(outside + "/made.presets"));
        EXPECT_EQ(ReadFile(outside + "/kept.presets"), kFileA);
        EXPECT_FALSE(std::filesystem::exists(Data("Late.presets")));
    }

    // The copy of a merged file goes into PRESETBACKUP; a link there is refused as well.
    WriteFile(Data("A.presets"), "<r><preset name=\"Mine\"/></r>");
    // A.presets exists already, so the restore has to copy it before merging, and that copy would
    // land outside through this link.
    std::filesystem::create_directory_symlink(outside, Data("PRESETBACKUP"));
    WriteCrafted({{"A.presets", kFileB}});
    const ZePresetBackup::RestoreResult result = ZePresetBackup::Restore(Z(m_data), Z(Backup()));
    EXPECT_FALSE(result.fatalError.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(outside + "/A.presets"));

    // A link that stays inside the data folder is followed as before.
    std::filesystem::remove(Data("PRESETBACKUP"));
    std::filesystem::create_directories(Data("real"));
    std::filesystem::create_directory_symlink(Data("real"), Data("inner"));
    // What counts is where the link leads, not that it is one: inner resolves to real, still
    // inside the data folder, so the restore writes there.
    WriteCrafted({{"inner/B.presets", kFileB}});
    EXPECT_EQ(ZePresetBackup::Restore(Z(m_data), Z(Backup())).count, 1);
    EXPECT_EQ(ReadFile(Data("real/B.presets")), kFileB);
}
