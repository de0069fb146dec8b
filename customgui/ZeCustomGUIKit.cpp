// ZeCustomGUIKit: the custom GUI's pieces of the plug-in editor.
#include "customgui/ZeCustomGUIKit.h"

#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/runtime/ZeCustomEditorWindow.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "plugin/core/ZeAudioPlugin.h"

// The overrides hold no logic or state of their own: each hands the plug-in it is given to the
// code that does the work. Images, device pages, the data path question and showing the designer
// go to static functions of ZeCustomEditorWindow, closing goes through the plug-in's custom part,
// and MakeDesigner constructs the designer object itself.
const ZeCustomGUIKit* ZeCustomGUIKit::GetInstalled() noexcept
{
    // The cast tests the real class of the installed object, so a kit derived from this one is
    // accepted too, while a kit of another class gives null. Callers must test the result.
    return dynamic_cast<const ZeCustomGUIKit*>(ZeEditorKit::GetInstalled());
}

void ZeCustomGUIKit::LoadDeviceCustomGUIImages(ZeAudioPlugin& plugin, ZeXMLElement& gui) const
{
    ZeCustomEditorWindow::LoadDeviceImages(plugin, gui);
}

ZeControl* ZeCustomGUIKit::MakeDeviceCustomGUIPage(ZeAudioPlugin& plugin, ZeControl& parent, ZeXMLElement& page,
                                                   const ZeString& name) const
{
    return ZeCustomEditorWindow::MakeDevicePage(plugin, parent, page, name);
}

void ZeCustomGUIKit::CloseCustomPluginWindow(ZeAudioPlugin& plugin) const
{
    // A plug-in that never had a custom part has no window to close: none is made for it.
    if (ZeCustomPlugin* custom = plugin.GetCustomPlugin(); custom != nullptr && custom->editor != nullptr)
        custom->editor->CloseEditorWindowLater();
}

void ZeCustomGUIKit::SelectCustomDataPath(ZeAudioPlugin& plugin) const
{
    ZeCustomEditorWindow::AskAndOpen(plugin);
}

void ZeCustomGUIKit::ShowCustomGUIDesigner(ZeAudioPlugin& plugin, bool toggle) const
{
    ZeCustomEditorWindow::ShowDesigner(plugin, toggle);
}

std::unique_ptr<ZeControl> ZeCustomGUIKit::MakeDesigner(ZeAudioPlugin& plugin, ZeControl* owner) const
{
    return std::make_unique<ZeCustomGUIDesigner>(owner, &plugin);
}
