// Tests of the "Backup" and "Restore from backup" actions: the shared file dialog, the question, the
// reports in the text dialog, cancelling, and the preset window's manager reloaded after a restore.
#include "dialogs/presets/ZePresetBackupDialogs.h"

#include "controls/edit/ZeEdit.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/dialogs/ZePresetDialogsTestSupport.h"

namespace
{
using namespace presettest;

/// Answers the file dialog with a path and records the text dialogs' titles and texts.
struct Driver
{
    std::vector<std::string> dialogs;
    std::vector<std::string> fileDialogIds;

    Driver(Scope& scope, const std::string& path)
    {
        ZeGetFileSelectorWindowHooks().windowShown = [this, path](ZeFileSelectorWindow* w)
        {
            fileDialogIds.push_back(U(w->id));
            if (path.empty())
            {
                w->EndModal(2);
                return;
            }
            if (w->fileNameEdit)
            {
                w->SetFullFilePath(Z(path), true);
                w->fileNameEdit->SetText(Z(std::filesystem::path(path).stem().string()));
            }
            else
                w->SelectFileInRoot(Z(path), false);
            w->OnOkClicked();
        };
        ZeGetEditDialogHooks().dialogShown = [this, &scope](ZeEditDialog* d)
        {
            dialogs.push_back(U(d->GetCaption()) + "|" + U(d->editor->GetText()));
            scope.styled.system.PostKey(d, VK_ESCAPE);
            scope.styled.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
        };
    }
    ~Driver()
    {
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        ZeGetEditDialogHooks().dialogShown = nullptr;
    }
};
} // namespace

TEST(ZePresetBackupDialogsTest, BackupReportsThePackedFilesAndRestoreReloadsTheManager)
{
    Scope s;
    s.Attach(Preset("A", "a"));
    s.manager->LoadXML();
    Scope::WriteFile(s.data + "/Sub/Other.presets", "<r><preset name=\"O\"/></r>");
    const std::string backup = s.styled.home.Path() + "/all.presetbackup";
    {
        Driver d(s, backup);
        BackupAllPresets(s.window.get());
        ASSERT_EQ(d.dialogs.size(), 1u);
        EXPECT_EQ(d.dialogs[0], "Backup|Backup has been successful, processed 2 preset files:\n\n"
                                "Sub/Other.presets, Test.presets");
        EXPECT_EQ(d.fileDialogIds, (std::vector<std::string>{"File_BackupPresets"}));
    }
    ASSERT_TRUE(std::filesystem::exists(backup));

    // The file changes on disk; a restore brings the backed-up preset back into the manager.
    Scope::WriteFile(s.data + "/Test.presets", "<?xml version=\"1.0\"?><Test>" + Preset("Z", "z") + "</Test>");
    {
        Driver d(s, backup);
        ZeTestMessageBoxes::SetAnswer(1);
        EXPECT_FALSE(RestoreAllPresets(s.window.get(), s.manager.get())) << "answered No";
        EXPECT_TRUE(d.dialogs.empty());
        ZeTestMessageBoxes::SetAnswer(0);
        EXPECT_TRUE(RestoreAllPresets(s.window.get(), s.manager.get()));
        ASSERT_EQ(d.dialogs.size(), 1u);
        EXPECT_EQ(d.dialogs[0].substr(0, d.dialogs[0].find('\n')),
                  "Restore from backup|Restore has been successful, processed 2 preset files:");
    }
    EXPECT_EQ(s.manager->GetPresetCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(s.data + "/PRESETBACKUP/Test.presets"));
}

TEST(ZePresetBackupDialogsTest, CancellingTheFileDialogChangesNothing)
{
    Scope s;
    Driver d(s, "");
    BackupAllPresets(s.window.get());
    EXPECT_FALSE(RestoreAllPresets(s.window.get(), nullptr));
    EXPECT_TRUE(d.dialogs.empty());
    EXPECT_EQ(d.fileDialogIds.size(), 2u);
    EXPECT_TRUE(s.Boxes().empty());
}

TEST(ZePresetBackupDialogsTest, ABackupThatCannotBeReadIsShownInTheErrorBox)
{
    Scope s;
    const std::string bad = s.styled.home.Path() + "/bad.presetbackup";
    Scope::WriteFile(bad, "not a library");
    Driver d(s, bad);
    ZeTestMessageBoxes::SetAnswer(0);
    RestoreAllPresets(s.window.get(), nullptr);
    EXPECT_TRUE(d.dialogs.empty());
    const std::vector<std::string> boxes = s.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_FALSE(boxes.back().empty());
}
