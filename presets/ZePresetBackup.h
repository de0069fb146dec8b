// ZePresetBackup: backup of every preset file of the data folder into one file, and its restore.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

/// The work behind the preset window's "Backup" and "Restore from backup" actions, without their
/// dialogs: the window asks for the file (a file selector named "BackupPresets", file type
/// "Preset backup files", extension "presetbackup"), confirms the restore, shows the wait cursor
/// and shows the report texts these functions return.
///
/// A backup is a large resource library whose index root is "PresetBackup" with one "file"
/// element per preset file, "path" relative to the data folder. Restoring merges each file into
/// the one on disk (same names replaced, others added, all tagged "ExchangeIndex" 0), keeping the
/// previous version under "PRESETBACKUP" in the data folder. Paths read from a backup must stay
/// inside the data folder. Stateless; any thread, one call at a time per data folder.
class ZePresetBackup
{
public:
    /// The outcome of a restore.
    struct RestoreResult
    {
        /// The files restored (merged, written or replaced).
        int32_t count = 0;
        /// The relative paths handled, in order.
        ZeArray<ZeString> processed;
        /// The collected messages, each followed by a line feed.
        ZeString errors;
        /// Set when an error ended the restore early: the window shows it in an error box
        /// instead of the report.
        ZeString fatalError;
    };

    ZePresetBackup() = delete;

    /// Packs every ".presets" file under dataFolder (recursively, sorted) into the library at
    /// backupPath, which is replaced only once complete. Returns the packed relative paths.
    /// Throws the file services' errors.
    static ZeArray<ZeString> Write(const ZeString& dataFolder, const ZeString& backupPath);
    /// "Backup has been successful, processed {0} preset files:\n\n{1}".
    static ZeString FormatBackupReport(const ZeArray<ZeString>& files);

    /// Restores the backup at backupPath into dataFolder. Throws the library reader's errors
    /// when the backup cannot be opened; later errors are collected in the result.
    static RestoreResult Restore(const ZeString& dataFolder, const ZeString& backupPath);
    /// The restore report: success, or "There have been errors:..." with the collected errors.
    static ZeString FormatRestoreReport(const RestoreResult& result);
};
