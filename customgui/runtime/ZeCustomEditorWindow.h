// ZeCustomEditorWindow: the custom plug-in window (a ZeCustomEditor shown as a top-level window),
// the device custom GUIs of the plug-in editor's Easy screen and the designer window, which the
// custom GUI's editor kit (ZeCustomGUIKit) gives the plug-in editor.
#pragma once

#include "core/ZeForward.h"

#include <memory>

class ZeAudioPlugin;
class ZeControl;
class ZeCustomEditor;
class ZeXMLElement;

/// Opening a custom plug-in's window on its data folder, building device custom GUIs and showing
/// the designer. GUI thread. The operations that name no failure show a ZeException in the error
/// box.
class ZeCustomEditorWindow
{
public:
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
    /// size and visible); otherwise made by the installed custom GUI kit (ZeCustomGUIKit::MakeDesigner)
    /// when there is none yet (owned by the custom plug-in) and shown, which brings a shown one
    /// forward. Nothing without a designer to make.
    static void ShowDesigner(ZeAudioPlugin& plugin, bool toggle);
};
