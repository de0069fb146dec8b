// The preset window's "Backup" and "Restore from backup" actions over every preset file of the user.
#pragma once

class ZeControl;
class ZePresetManager;

/// Asks for a backup file ("BackupPresets", "Preset backup files") and packs every preset file of
/// the per-user data folder into it; reports the files in a text dialog and errors in the error
/// box. The wait cursor shows while it works. GUI thread.
void BackupAllPresets(ZeControl* window);
/// Asks for a backup file and for confirmation, then merges every preset file of the backup into
/// the per-user data folder (previous versions kept under "PRESETBACKUP"), reports in a text
/// dialog, and reloads the manager of the preset window (may be null). True when the restore ran,
/// so that the preset window refreshes itself. GUI thread.
bool RestoreAllPresets(ZeControl* window, ZePresetManager* manager);
