// The colour picker window of the colour-select buttons, and the registration of the special controls.
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "graphs/analysis/ZeVectorscope.h"
#include "graphs/panels/ZeMIDIResetEditor.h"
#include "graphs/special/ZeColorEditor.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/special/ZeVectorEditor.h"
#include "graphs/tuner/ZeNoteFrequencyPanel.h"
#include "graphs/tuner/ZePianoKeyboard.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeControlFactory.h"

namespace
{
ZeColorPickerOpenedHook g_openedHook = nullptr;

// The module's root window for the picker, or a root of our own when the button has no module.
ZeControl* PickerRootFor(const ZeControl* owner)
{
    const ZeControl* w = owner ? owner->window : nullptr;
    const auto* module = w ? dynamic_cast<const ZeWindowsModule*>(w->module) : nullptr;
    if (ZeControl* root = module ? module->GetRootWindow() : nullptr)
        return root;
    // Built on first use and then shared by later pickers until the program ends.
    static ZeControl s_root(ZeControl::RootTag::Root, nullptr);
    return &s_root;
}
} // namespace

// Returns the replaced hook so that a caller can put it back afterwards; null switches the hook
// off.
ZeColorPickerOpenedHook ZeSetColorPickerOpenedHook(ZeColorPickerOpenedHook hook) noexcept
{
    const ZeColorPickerOpenedHook previous = g_openedHook;
    g_openedHook = hook;
    return previous;
}

// Runs the picker modally and returns true only when it is accepted. While it is open, the button
// previews the colour being edited.
bool ZeRunColorPicker(ZeColorSelectButton* button, ZeColor& color)
{
    auto editor =
        std::make_unique<ZeColorEditor>(PickerRootFor(button), ZeString("ColorEditor"), ZeValueRef<ZeColor>());
    ZeControlBuilder::AddOkCancelButtons(editor.get(), 0, nullptr, ZeContentPtr(), ZeContentPtr());
    editor->InitializeAsWindow(button, ZeString("Select a color"));
    editor->minimalClientSize = ZeSize{1, 1};
    editor->controlType = 2;
    editor->SetCaptionType(2);
    editor->LayoutWindow();
    // Setting the start box as well gives the user a way back to the colour the picker opened
    // with.
    editor->SetColor(ZeValueRef<ZeColor>(color), true, true);
    ZeColorEditor* shown = editor.get();
    // An event without a control makes the button show its own colour again; any other event
    // previews the colour of the RGBA trackers.
    editor->ChangeEvent.AddHandler(button,
                                   [button, shown](ZeControlEventArgs& args)
                                   {
                                       if (args.control != nullptr)
                                           button->PreviewColor(shown->GetColor());
                                       else
                                           button->PreviewColor(button->GetColor());
                                   });
    if (g_openedHook)
    {
        editor->ShowWindow(); // the hook works the picker's placed controls
        g_openedHook(*editor);
    }
    // Only result 1 counts as acceptance. The colour is read before the editor is destroyed at the
    // end of the function.
    const bool accepted = editor->RunModal() == 1;
    if (accepted)
        color = editor->GetColor();
    // The handler holds a raw pointer to the editor, so it is taken off while the editor still
    // exists.
    editor->ChangeEvent.RemoveHandlersOf(button);
    return accepted;
}

void ZeRegisterSpecialControls()
{
    // The button reaches the picker through this function pointer, which is set again on each
    // call.
    ZeColorSelectButton::SetColorEditor(&ZeRunColorPicker);
    ZeNoteFrequencyPanel::Register();
    ZeMIDIResetEditor::Register();
    ZeControlFactory& factory = ZeControlFactory::Get();
    // "coloreditor" stands for all four words below: it is registered first, so finding it means
    // an earlier call has got this far, and the words are not registered twice.
    if (factory.FindElementCreator(ZeString("coloreditor")) != nullptr)
        return;
    factory.RegisterControl<ZeColorEditor>("coloreditor");
    factory.RegisterControl<ZeVectorEditor>("vector2deditor");
    factory.RegisterControl<ZePianoKeyboard>("piano");
    factory.RegisterControl<ZeVectorscope>("vectorscope");
}
