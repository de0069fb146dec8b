// ZeGPUSettingsDialog: the GPU mode boxes, the frame-rate knob and saving the choice.
#include "dialogs/ZeGPUSettingsDialog.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"

#include <memory>

namespace
{
// Lets the user pick a GPU drawing mode and a frame rate, then saves and announces what changed.
// The two settings travel differently: the mode is read from the radio group after the run, while
// the knob is bound to the global frame rate itself. ShowGPUSettingsDialog therefore notes the old
// rate before building the window, and ApplyGPUSettingsChoice compares against it. The order of
// the boxes in the radio group has to match the stored mode values, since a position is used
// directly as the mode.
constexpr int32_t kWindowType = 2;

struct Mode
{
    // The value stored in the settings, not the row's index: the first row shown has 1 and the
    // last has 0.
    int32_t enable;
    const char* id;
    const char* name;
    const char* explanation;
};

// In the order shown.
const Mode kModes[] = {
    {1, "FullGPU", "Full GPU acceleration",
     "Provides maximum speed, letting the GPU perform as many drawing operations as possible."},
    {2, "BasicGPU", "Basic GPU acceleration",
     "GPU is used for drawing, but doesn't use modern technologies for maximum performance.<p>Use this if you "
     "experience occasional problems with drawing, usually the case for older ATI graphics cards."},
    {0, "NoGPU", "Disabled", "Disables GPU acceleration, all drawing is then performed by CPU."},
};

// Any mode other than 0 and 2 gets the general message, so a newly added mode would need its own
// branch.
ZeString ModeMessage(int32_t mode)
{
    if (mode == 0)
        return ZeString("GPU acceleration has been disabled. Please restart your host. Please note that "
                        "non-accelerated graphics will require much more CPU power and will probably look slightly "
                        "different.");
    if (mode == 2)
        return ZeString("Basic GPU acceleration has been enabled. Please restart your host.");
    return ZeString("GPU acceleration has been enabled. Please restart your host.");
}

void SaveGlobalSettings()
{
    if (ZeWindows* windows = ZeWindows::Get())
        windows->SaveSettings();
}
} // namespace

ZeGPUSettingsWindow::ZeGPUSettingsWindow(ZeControl* owner)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString("GPU"))
{
    controlType = kWindowType;
    InitializeAsWindow(owner, ZeString("GPU settings"));
    flags.saveSubControlState = false;
    closeButton = ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    const int32_t enable = ZeGetGlobalSettings().enable;
    // Indexed in the order of kModes, so the group below has to be filled out of order: boxes[2]
    // (enable 0) takes position 0, boxes[0] (enable 1) position 1 and boxes[1] (enable 2) position
    // 2. Reordering kModes means changing those calls too.
    ZeCheckBox* boxes[3] = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Mode& m = kModes[i];
        boxes[i] = ZeCheckBox::ZeCheckBox_Described(this, ZeString::FromLatin1(m.id), ZeString::FromLatin1(m.name),
                                                    ZeString::FromLatin1(m.explanation),
                                                    ZeCheckStateReference::Value(m.enable == enable ? 1 : 0));
        // Adds the radio look to the options already set instead of replacing them.
        boxes[i]->options |= ZeCheckBox::kRadioLook;
        (new ZeSideLayout(this, 2))->AddControl(boxes[i]);
    }
    // Group positions are the "Enable" values: Disabled, Full, Basic.
    radioGroup.Add(boxes[2]);
    radioGroup.Add(boxes[0]);
    radioGroup.Add(boxes[1]);

    new ZeSideLayout(this, 2);
    // Refers to the global value by address, so turning the knob changes the setting in memory
    // while the dialog is open; saving it to disk is left to ApplyGPUSettingsChoice.
    auto* binding = new ZeValueBindingInt(ZeValueRef<int32_t>(&ZeGetGlobalSettings().fps),
                                          ZeGlobalSettings::kMinimalFps, ZeGlobalSettings::kMaximalFps, 40);
    ZeKnob* knob = ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Frames per second"), 24),
                                                   ZeString("FPS"), binding, true);
    // The builder's result is checked because the help text is optional to the dialog; without a
    // knob the window is still complete.
    if (knob != nullptr)
        knob->help = ZeString("<name>Frames per second</name> controls the refresh rate of the visual engine. The "
                              "higher the number is the smoother everything is, but the more CPU it requires. You "
                              "might want to lower this value if your computer is running out of CPU power.");
}

ZeGPUSettingsWindow::~ZeGPUSettingsWindow()
{
    // The boxes die with the children; the group forgets them first.
    radioGroup.Clear();
}

// Finds the selected box by comparing pointers and answers its position: with "Basic GPU
// acceleration" checked the match is at 2, the value to store.
int32_t ZeGPUSettingsWindow::GetChosenMode() const
{
    for (int32_t i = 0; i < radioGroup.Count(); ++i)
        if (radioGroup.Get(i) == radioGroup.GetSelected())
            return i;
    return -1;
}

ZeCheckBox* ZeGPUSettingsWindow::GetModeBox(int32_t mode) const
{
    return mode >= 0 && mode < radioGroup.Count() ? radioGroup.Get(mode) : nullptr;
}

// The mode is tested first and returns early, so a change of both settings leads to one save and
// one message, the one for the mode. With enable 1, chosenMode 0 stores 0 and saves; chosenMode 1
// or -1 falls through to the frame-rate test.
bool ApplyGPUSettingsChoice(ZeControl* parent, int32_t chosenMode, int32_t fpsBefore)
{
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    if (chosenMode >= 0 && chosenMode != settings.enable)
    {
        // Stored before saving, because SaveGlobalSettings takes no argument and relies on the
        // global settings being up to date.
        settings.enable = chosenMode;
        SaveGlobalSettings();
        ShowInformationBox(parent, ZeContentPtr(ModeMessage(chosenMode), 24), ZeString());
        return true;
    }
    if (settings.fps != fpsBefore)
    {
        SaveGlobalSettings();
        ShowInformationBox(parent,
                           ZeContentPtr(ZeString("Frames per second have been updated. Please restart your host."), 24),
                           ZeString());
        return true;
    }
    return false;
}

bool ShowGPUSettingsDialog(ZeControl* parent)
{
    try
    {
        // Has to be read before the window runs, since the knob changes this same value.
        const int32_t fpsBefore = ZeGetGlobalSettings().fps;
        std::unique_ptr<ZeGPUSettingsWindow> window(new ZeGPUSettingsWindow(parent));
        ze::detail::PlaceDialogWindow(*window);
        // The modal result is not looked at: the choice is applied however the window was closed.
        window->RunModal();
        const int32_t chosen = window->GetChosenMode();
        // Destroys the window before a message box may open over the parent; the chosen mode was
        // read above because the boxes go with it.
        window.reset();
        return ApplyGPUSettingsChoice(parent, chosen, fpsBefore);
    }
    catch (const ZeException& e)
    {
        // Handles ZeException alone; other exceptions pass on to the caller. If the window still
        // existed, unwinding has destroyed it by now.
        ShowErrorBox(parent, ZeContentPtr(e.GetMessage(), 24), ZeString());
        return false;
    }
}
