// ZePluginMaintenance: the developer runs that rewrite a plug-in's stored data: preset resave runs,
// auto-gain runs over presets, device presets and devices, and the device maintenance runs.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeAudioPlugin;
class ZePluginFactoryRegistry;
class ZePresetManager;
struct ZePluginSkipList;

/// The maintenance runs. Every run works on the GUI thread (or a program's main thread), shows a
/// processing dialog when the plug-in has an editor window, and writes each file through a
/// temporary file and a rename, so an interrupted run leaves every preset and device either as it
/// was or fully rewritten. The runs throw ZeException; the editor's tools (RunDeveloperTool) show the
/// message in an error box. A run that stops at a preset names the preset (and its position) in the
/// message; the presets before it stay saved.
class ZePluginMaintenance
{
public:
    /// "Resave presets" (detach false) and "Detach devices and resave presets": every preset of the
    /// plug-in's preset list loaded and saved over itself, the device detached first with detach.
    /// Holds the plug-in's processing and plug-in locks. A preset that cannot be loaded stops the
    /// run ("The preset \"{0}\" could not be loaded.") and is left as stored; the presets before it
    /// are saved. A failure after the locks is shown in an error box over the plug-in's editor (when
    /// it has one) and then raised again. Answers the number of presets written.
    static int32_t ResavePresets(ZeAudioPlugin& plugin, bool detachDevices);
    /// The same; shown tells whether the raised failure has been shown in an error box.
    static int32_t ResavePresets(ZeAudioPlugin& plugin, bool detachDevices, bool& shown);
    /// "Resave presets all plugins": ResavePresets on a new instance of every registered plug-in,
    /// each set up and, when current has an editor, given an editor of its own for its run. The
    /// first failure stops the run: shown once more over current's editor, or raised when there is
    /// none. current (may be null) keeps its locks for the run. Answers one line per plug-in run
    /// ("name: n presets").
    static ZeString ResavePresetsForAllPlugins(ZeAudioPlugin* current, const ZePluginFactoryRegistry& registry);

    /// The AGC Set button with Ctrl+Shift+Alt: the "AGC" option on with a 3 s window, then the
    /// presets of the current device (device view) or of the plug-in auto-gained and saved; an
    /// instrument's option goes off again afterwards. Answers the number of presets saved.
    static int32_t AutoGainPresetsInBulk(ZeAudioPlugin& plugin);
    /// The AGC Set button's bulk mode over the plug-in's presets: each preset loaded, its
    /// multiparameters refreshed, auto-gained (forced) and saved over itself. Answers the number saved.
    static int32_t AutoGainPresets(ZeAudioPlugin& plugin);
    /// The same over the presets of the current device.
    static int32_t AutoGainDevicePresets(ZeAudioPlugin& plugin);
    /// "Autogain all device presets": every device made current in turn and its presets auto-gained;
    /// a failure inside one device's presets is collected and the run goes on with the next device.
    /// Answers the collected failures (empty when all went well).
    static ZeString AutoGainDevices(ZeAudioPlugin& plugin);

    /// "Fix assignables for all devices": every device loaded, its assignments repaired
    /// (s_fixAssignables when installed) and written back. A device list's devices are rewritten
    /// inside the list file, the previous file kept as ".prev"; a device folder's device files are
    /// each loaded and saved back in the browser's order. Every run appends to
    /// "FixAssignableForAllDevices.txt" in the temporary folder (also when a device stops it).
    /// Throws "This plugin doesn't have devices." without devices.
    static void FixAssignablesForAllDevices(ZeAudioPlugin& plugin);
    /// "Create zesettings for all devices": each device's settings as <device>.zesettings (and with a
    /// device list a randomised <device>_rand.zesettings) in the render-test folder's folder of the
    /// plug-in; a device file gives its file name without folder and extension. Answers the number
    /// of files written.
    static int32_t CreateSettingsFilesForAllDevices(ZeAudioPlugin& plugin);
    /// The two runs over every registered plug-in with devices; one line per plug-in (": OK" or
    /// "MAIN EXCEPTION: " and the message), the fix log emptied first by the fix run. With the
    /// editor of current (may be null) open, a processing dialog shows the progress ("Fixing
    /// assignables for all plugins": one step per registered name; "Creating zesettings for all
    /// plugin devices": one step per plug-in with devices).
    static ZeString FixAssignablesForAllPlugins(const ZePluginFactoryRegistry& registry,
                                                ZeAudioPlugin* current = nullptr);
    static ZeString CreateSettingsFilesForAllPlugins(const ZePluginFactoryRegistry& registry,
                                                     ZeAudioPlugin* current = nullptr);
    /// The registered names both runs over every plug-in with devices leave out: whole names, and
    /// prefixes of which the fix run leaves out only the longer names and the export run the prefix
    /// itself too. Empty unless the product or the command line fills it.
    static ZePluginSkipList s_deviceRunSkipList;
    /// The fix log's path.
    static ZeString GetFixLogPath();
    /// The device name as a file name: ASCII letters, digits and blanks only.
    static ZeString DeviceFileName(const ZeString& device);

    /// "Fix assignables": the plug-in's mappings checked and repaired (the mapping report's fixes),
    /// the replacement log emptied, the root's multiparameters and modulators refreshed and the root
    /// reset, all as one undo step of the root (unless undo is suspended). With a report the
    /// problems and duplicities found, then the replacement log, are appended as two lines;
    /// without one they are shown in the replacement log's window.
    static void FixAssignables(ZeAudioPlugin& plugin, ZeString* report);
    /// The repair of one loaded device's assignments (report lines go to the text): FixAssignables
    /// unless replaced.
    static void (*s_fixAssignables)(ZeAudioPlugin& plugin, ZeString& report);

    // ---- the editor's tools (the developer tools' editor kit, ZeDeveloperToolsKit, runs them) ----
    /// The developer "Test" window's button of that caption: these runs, the screenshots and the
    /// documentation; the render tests' buttons go to ZePluginRenderTest::RunDeveloperTool. The runs
    /// over every registered plug-in need the registry (null: they do nothing). A failure is shown
    /// in the error box over the editor.
    static void RunDeveloperTool(ZeAudioPlugin& plugin, const ZeString& tool, const ZePluginFactoryRegistry* registry);
    /// The AGC Set button with Ctrl+Shift+Alt held over the editor: AutoGainPresetsInBulk (a failure
    /// in the error box) and true; false without those keys, for the plug-in's own auto-gain.
    static bool RunAutoGainSetTool(ZeAudioPlugin& plugin);
    /// The machine-learning button: the parameter matcher's window for the plug-in, its clones made
    /// through the registry (null: none).
    static void OpenParameterMatcher(ZeAudioPlugin& plugin, const ZePluginFactoryRegistry* registry);
    /// Closes and destroys the plug-in's matcher window when one is open (its search stops first).
    static void CloseParameterMatcher(ZeAudioPlugin& plugin);
};
