// The GUI scope of the hosts' editor tests: a GUI module on the headless window system that the
// plug-ins' editors open in, and the look-ups of controls by id that the tests share.
#pragma once

#include "gui/ZeCaptionButton.h"
#include "io/resources/ZeResourceLibrary.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/controls/ZeStyleModuleScope.h"

#include <string>

/// The style module with the built styles, set as the module every plug-in editor opens in.
struct ZeHostEditorScope : stylescopetest::ModuleScope
{
    ZeHostEditorScope() { ZeAudioPluginEditor::s_editorModule = &module; }
    ~ZeHostEditorScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
};

namespace hosteditortest
{
/// The control of the id in the tree below control (itself included), or null.
inline ZeControl* Find(ZeControl* control, const std::string& id)
{
    if (control == nullptr)
        return nullptr;
    if (control->id.ToUTF8() == id)
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = Find(child, id))
            return found;
    return nullptr;
}

/// The caption button of the id on the control, or null.
inline ZeCaptionButton* CaptionButton(ZeControl* control, const std::string& id)
{
    for (ZeCaptionButton* button : control->captionButtons)
        if (button->id.ToUTF8() == id)
            return button;
    return nullptr;
}
} // namespace hosteditortest
