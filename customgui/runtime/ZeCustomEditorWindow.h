// ZeCustomEditorWindow: the custom plug-in window (a ZeCustomEditor shown as a top-level window) and
// the device custom GUIs of the plug-in editor's Easy screen, with the hooks that put them into
// the plug-in base.
#pragma once

#include "core/ZeForward.h"

#include <functional>
#include <memory>

class ZeAudioPlugin;
class ZeControl;
class ZeCustomEditor;
class ZeXMLElement;

/// Opening a custom plug-in's window on its data folder, and building device custom GUIs. GUI
/// thread. The operations that name no failure show a ZeException in the error box.
class ZeCustomEditorWindow
{
public:
    /// Installs the custom GUI run-time into the plug-in base: the custom data path action (the
    /// bypass button with Ctrl, Alt and Shift) opens the custom plug-in window, and devices with a
    /// "GUI" element show their custom GUI. Once per process, before editors are built.
    static void Install();
    /// Closes the custom plug-in window, asks for a data folder ("Select custom plugin data path")
    /// and opens the window on it.
    static void AskAndOpen(ZeAudioPlugin& plugin);
    /// Opens the custom plug-in window "CustomEditor" on the folder: its "plugin.xml" (a file that
    /// fails to load keeps the definition in use), the limits, the folder's images, the GUI built
    /// and shown. The window is the custom plug-in's; throws the loader's and the file's errors.
    static ZeCustomEditor* Open(ZeAudioPlugin& plugin, const ZeString& folder);
    /// The images of the device's custom GUI: its hidden folder beside the device ("datafolder",
    /// default "." + the device's name; "cache" 0 reads them again). Throws for a data folder that
    /// is not one plain name.
    static void LoadDeviceImages(ZeAudioPlugin& plugin, ZeXMLElement& gui);
    /// One page of the device's custom GUI in the Easy screen: an embedded editor named name in
    /// parent (which owns it), built from the "GUI" element or one of its "tab" elements. A failing
    /// load shows its error over the editor and leaves the page as far as it was built.
    static ZeControl* MakeDevicePage(ZeAudioPlugin& plugin, ZeControl& parent, ZeXMLElement& page,
                                     const ZeString& name);
    /// Opens the settings menu of the custom plug-in window at the pointer.
    static void ShowSettingsMenu(ZeCustomEditor& editor);
    /// The plug-in's custom GUI designer window: with toggle, hidden when it is shown (a positive
    /// size and visible); otherwise made by s_createDesigner when there is none yet (owned by the
    /// custom plug-in) and shown, which brings a shown one forward. Nothing without a designer to make.
    static void ShowDesigner(ZeAudioPlugin& plugin, bool toggle);
    /// Makes the designer window for a plug-in, its owner window the plug-in's editor (may be null);
    /// installed by the designer.
    static std::function<std::unique_ptr<ZeControl>(ZeAudioPlugin& plugin, ZeControl* owner)> s_createDesigner;
};
