// ZeAudioPluginEditor: the editor object's life and the plug-in's requests and notifications; the
// editor's actions live in the files named after their themes beside it.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "core/ZeAssert.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "plugin/editors/window/ZePluginEditorKit.h"

// Only binds the plug-in; no window or control is built here.
ZeAudioPluginEditor::ZeAudioPluginEditor(ZeAudioPlugin& plugin)
    : m_plugin(plugin)
{
}

// Defined here, where ZeControl is a complete type, because the header only declares it and the
// owned windows are deleted through unique_ptr.
ZeAudioPluginEditor::~ZeAudioPluginEditor() = default;

ZeAudioPluginEditor& ZeAudioPluginEditor::Of(ZeAudioPlugin& plugin)
{
    ZeAudioPluginEditorInterface& editor = plugin.EnsureEditor();
    ZE_ASSERT(dynamic_cast<ZeAudioPluginEditor*>(&editor) != nullptr && "every editor object is a plug-in editor");
    // The unchecked downcast relies on the type asserted above, so an editor object that
    // EnsureEditor returns must derive from this class.
    return static_cast<ZeAudioPluginEditor&>(editor);
}

ZeAudioPluginEditor* ZeAudioPluginEditor::Of(ZeAudioPlugin* plugin)
{
    return plugin != nullptr ? &Of(*plugin) : nullptr;
}

void ZeAudioPluginEditor::ShowErrorMessage(const ZeString& message, ZeErrorBoxPlace place)
{
    // With any place other than OverEditor the box gets a null parent.
    ShowErrorBox(place == ZeErrorBoxPlace::OverEditor ? GetEditorContainer() : nullptr, ZeContentPtr(message, 24),
                 ZeString());
}

bool ZeAudioPluginEditor::OnParameterMenuRequest(int32_t index, void* item)
{
    return ShowParameterMenu(index, item);
}

// ---- what the parameters tell the editor ----

bool ZeAudioPluginEditor::UpdateControlStates(ZeValueParameter& parameter)
{
    return ZeParameterControls::UpdateControlStates(parameter);
}

void ZeAudioPluginEditor::OnModulationLoaded(ZeParameterModulation& modulation)
{
    ZeParameterControls::RefreshModulationEditors(modulation);
}

void ZeAudioPluginEditor::OnValuesChanged()
{
    // RepaintEditor and RelayoutEditor are virtual, so a derived editor's versions answer these
    // notifications; InvalidateEditor is not.
    RepaintEditor();
}

void ZeAudioPluginEditor::OnDisplayChanged()
{
    InvalidateEditor();
}

void ZeAudioPluginEditor::OnLayoutChanged()
{
    RelayoutEditor();
}

void ZeAudioPluginEditor::OnPresetsChanged()
{
    ShowCurrentAHSlot();
}

uint8_t ZeAudioPluginEditor::GetHeldModifierKeys() const
{
    const ZeControl* window = GetEditorWindow();
    // Without an editor window no key counts as held.
    return window != nullptr ? window->GetModifierKeys() : 0;
}
