// ZeCustomPluginEditor: the custom GUI part's windows.
#include "customgui/runtime/ZeCustomPluginEditor.h"

#include "core/ZeException.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeDevicePresetsWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/settings/ZePluginOnline.h"

// Manages the lifetime of the custom GUI's windows through one editor object per part, which Of
// makes on first request. The custom editor window closes in two steps: CloseEditorWindowLater
// moves it to m_closing and posts an event, and the handler registered here closes and deletes
// what waits there. The destructor does the same work directly, without the event.
ZeCustomPluginEditor::ZeCustomPluginEditor(ZeCustomPlugin& custom)
    : m_custom(custom)
{
    m_closeEvent.AddHandler(this, [this](int32_t&) { CloseForgottenWindows(); });
}

ZeCustomPluginEditor::~ZeCustomPluginEditor()
{
    // Pending events go first, as their handler uses this object; windows they would have closed
    // are closed by the next call.
    m_closeEvent.ClearPending();
    CloseForgottenWindows();
    if (editorWindow != nullptr)
        editorWindow->CloseWindow();
    editorWindow.reset();
}

void ZeCustomPluginEditor::CloseEditorWindowLater()
{
    if (editorWindow == nullptr)
        return;
    // The displays the window shows are its controls' readers: they go with the window's pointer.
    m_custom.ClearDisplays();
    // The move leaves editorWindow null, so a repeated call returns early and cannot queue the
    // same window twice.
    m_closing.push_back(std::move(editorWindow));
    m_closeEvent.Post(0);
}

bool ZeCustomPluginEditor::OpenContactMail(const ZeAudioPlugin& plugin) const
{
    // A mail without an address helps nobody: a description without one mails the maker.
    ZeString address = m_custom.root.GetAttributeString(ZeHashedString("email"), ZeString());
    if (address.IsEmpty())
        address = ZeGetPluginOnlineSettings().supportEmail;
    return ZeOpenPluginMail(address, plugin.GetIdentifierText());
}

void ZeCustomPluginEditor::CloseForgottenWindows()
{
    std::vector<std::unique_ptr<ZeCustomEditor>> closing;
    // Closing works on a local list, so a window queued meanwhile goes into m_closing without
    // disturbing this loop.
    closing.swap(m_closing);
    for (std::unique_ptr<ZeCustomEditor>& window : closing)
    {
        window->CloseWindow();
        window.reset();
    }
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

// Defined here because deleting needs the complete editor type, which the part's header only
// forward-declares.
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
        // A hidden window may still be held; it is destroyed before its successor is built.
        presetsWindow.reset();
        presetsWindow = std::make_unique<ZeDevicePresetsWindow>(parent, plugin, presetID);
        presetsWindow->ShowWindow();
    }
    catch (const ZeException& error)
    {
        // When ShowWindow throws, the new window is already stored, so it is dropped before the
        // error box appears.
        presetsWindow.reset();
        ShowErrorBox(parent, ZeContentPtr(error.GetMessage(), 24), ZeString());
    }
}
