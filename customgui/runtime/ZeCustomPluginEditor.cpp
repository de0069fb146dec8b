// ZeCustomPluginEditor: the custom GUI part's windows.
#include "customgui/runtime/ZeCustomPluginEditor.h"

#include "core/ZeException.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeDevicePresetsWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"

ZeCustomPluginEditor::ZeCustomPluginEditor(ZeCustomPlugin& custom)
    : m_custom(custom)
{
}

ZeCustomPluginEditor::~ZeCustomPluginEditor()
{
    if (editorWindow != nullptr)
        editorWindow->CloseWindow();
    editorWindow.reset();
}

ZeCustomPluginEditor& ZeCustomPluginEditor::Of(ZeCustomPlugin& custom)
{
    if (custom.editor == nullptr)
        custom.editor.reset(new ZeCustomPluginEditor(custom));
    return *custom.editor;
}

ZeCustomPluginEditor& ZeCustomPluginEditor::Of(ZeAudioPlugin& plugin)
{
    return Of(ZeCustomPlugin::Of(plugin));
}

void ZeCustomPlugin::EditorDeleter::operator()(ZeCustomPluginEditor* editor) const noexcept
{
    delete editor;
}

void ZeCustomPluginEditor::ShowPresetsWindow(ZeAudioPlugin& plugin, ZeControl* parent, ZeCustomPluginPresetID& presetID)
{
    // A second use of the preset control closes the open window instead of stacking another.
    if (ZeControl* shown = presetsWindow.get(); shown != nullptr && shown->IsNativeWindowVisible())
    {
        shown->HideWindow();
        presetsWindow.reset();
        return;
    }
    try
    {
        presetsWindow.reset();
        presetsWindow = std::make_unique<ZeDevicePresetsWindow>(parent, plugin, presetID);
        presetsWindow->ShowWindow();
    }
    catch (const ZeException& error)
    {
        presetsWindow.reset();
        ShowErrorBox(parent, ZeContentPtr(error.GetMessage(), 24), ZeString());
    }
}
