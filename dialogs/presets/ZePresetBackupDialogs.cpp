// The preset window's "Backup" and "Restore from backup" actions: their file dialogs, question,
// wait cursor and reports around the backup work of the preset library.
#include "dialogs/presets/ZePresetBackupDialogs.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeWindows.h"
#include "presets/ZePresetBackup.h"
#include "presets/ZePresetManager.h"

namespace
{
constexpr uint16_t kFileDialogOptions = 62;

// The shared file dialog "BackupPresets": answers the chosen path, empty when cancelled.
ZeString AskForBackupFile(ZeControl* window, bool save, const char* title)
{
    ZeFileTypeFilterList filters;
    filters.Add(ZeString("Preset backup files"), ZeString("presetbackup"));
    ZeFileSelectorWindow dialog(window, ZeString("BackupPresets"), save, ZeString::FromUTF8(title), &filters,
                                ZeString(), kFileDialogOptions);
    // Every result other than 1 counts as a cancel. Both callers take the empty path as their sign
    // to stop, so nothing is asked, written or reported after it.
    if (dialog.RunDialog() != 1)
        return ZeString();
    return dialog.GetFullPath();
}

void ShowError(ZeControl* window, const ZeString& message)
{
    ShowErrorBox(window, ZeContentPtr(message, 24), ZeString());
}
} // namespace

void BackupAllPresets(ZeControl* window)
{
    const ZeString path = AskForBackupFile(window, true, "Backup presets for all KorvantaProduction software");
    if (path.IsEmpty())
        return;
    ZeString report;
    try
    {
        // The guard lives in the try block, so the wait cursor has gone before the error box or
        // the text dialog opens; that is why the report is declared outside the block.
        ZeWaitCursorGuard wait;
        const ZeArray<ZeString> files = ZePresetBackup::Write(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), path);
        report = ZePresetBackup::FormatBackupReport(files);
    }
    catch (const ZeException& e)
    {
        ShowError(window, e.GetMessage());
        return;
    }
    ShowTextDialog(window, ZeString("Backup"), report);
}

bool RestoreAllPresets(ZeControl* window, ZePresetManager* manager)
{
    const ZeString path =
        AskForBackupFile(window, false, "Restore presets from backup for all KorvantaProduction software");
    if (path.IsEmpty())
        return false;
    // Asked once a file is chosen; a refusal answers false before a preset file or the manager is
    // touched.
    if (!AskQuestion(window,
                     ZeContentPtr(ZeString("Are you sure you want to replace all preset files for every "
                                           "KorvantaProduction software with the contents of the backup?"),
                                  24),
                     true, ZeString()))
        return false;
    ZePresetBackup::RestoreResult result;
    try
    {
        ZeWaitCursorGuard wait;
        result = ZePresetBackup::Restore(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), path);
    }
    catch (const ZeException& e)
    {
        // A thrown failure is folded into fatalError, so it takes the same path as one that
        // Restore puts in its result, and the reload below still runs.
        result.fatalError = e.GetMessage();
    }
    if (!result.fatalError.IsEmpty())
        ShowError(window, result.fatalError);
    else
        ShowTextDialog(window, ZeString("Restore from backup"), ZePresetBackup::FormatRestoreReport(result));
    // The reload follows a failure too, since a restore that stopped part way may already have
    // replaced files. The answer is likewise true after a fatal error: false means that the user
    // cancelled or refused.
    if (manager)
        manager->ReloadXML();
    return true;
}
