// ZeLearnMenu: the learn popup's rows and buttons and its opening.
#include "modulation/editors/ZeLearnMenu.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>
#include <cstddef>

namespace
{
// A row button that ends the popup with its code.
ZeButton* AddCommand(ZeLearnMenu& menu, ZeLayout* row, const char* text, int32_t code, const char* help, bool large,
                     const ZeColor* color)
{
    // The code goes into the button here and comes back as args.code in the ItemChosenEvent
    // handler of ZeOpenLearnMenu, so it has to be distinct among the buttons of one popup.
    auto* button =
        ZeButton::ZeButton_MenuItem(&menu, ZeString::FromUTF8(text), ZeContentPtr(ZeString::FromUTF8(text), 24), code);
    button->SetHelp(ZeString::FromUTF8(help));
    // The colour is looked at only for a large button; a colour passed together with large = false
    // has no effect.
    if (large)
    {
        button->minimalClientSize.height = 80;
        if (color != nullptr)
        {
            // The colouring call takes a list of controls, so the single button is wrapped in one.
            ZeArray<ZeControl*> tinted;
            tinted.Add(button);
            ZeControl::SetColorizeControls(tinted, *color);
        }
    }
    row->AddControl(button);
    return button;
}
} // namespace

// Both row pointers are set before the constructor returns, so a caller may add its own buttons to
// either row straight away. The colours are locals: AddCommand reads them through the pointer
// during the call and does not keep it.
ZeLearnMenu::ZeLearnMenu(ZeControl* owner)
    : ZePopupWindow(owner, ZeString("LearnMenu"))
{
    SetCaption(ZeString(), 1);
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    firstRow = new ZeSideLayout(this, 2);
    const ZeColor green = ZeColor::FromRGBA(0, 127, 27, 255);
    const ZeColor red = ZeColor::FromRGBA(127, 0, 0, 255);
    AddCommand(*this, firstRow, "Learn", kLearn,
               "<name>Learn</name> button lets you attach any parameters including ranges. Click it, then move any "
               "parameters, and finally click the button again to finish the learning.",
               true, &green);
    AddCommand(*this, firstRow, "Clear & Learn", kClearAndLearn,
               "<name>Clear & Learn</name> button lets you attach any parameters including ranges, but first removes "
               "all associated parameters. Click it, then move any parameters, and finally click the button again to "
               "finish the learning.",
               true, &red);
    secondRow = new ZeSideLayout(this, 2);
    AddCommand(*this, secondRow, "Reset", kReset,
               "<name>Reset</name> button removes all associated parameters and sets the settings to defaults.", false,
               nullptr);
}

ZeLearnMenu* ZeOpenLearnMenu(ZeControl* at, ZeEventReceiver* receiver,
                             const std::function<void(ZeLearnMenu&)>& addItems,
                             const std::function<void(int32_t code)>& chosen)
{
    // The menu is created first and handed to the slot before it is filled, so that it has an
    // owner from then on.
    auto* menu = new ZeLearnMenu(at);
    // One popup per window: an older one there goes.
    ZeControl* owner = at != nullptr && at->window != nullptr ? at->window : at;
    ZeMenuOwnerSlot::Hold(owner, menu);
    menu->SetCaption(ZeString("Menu"), 2);
    // Runs before ShowAtCursor, so added buttons are present when the popup appears. It also runs
    // before onCommand is set, so a handler that addItems stores there is replaced by chosen.
    if (addItems)
        addItems(*menu);
    menu->onCommand = chosen;
    // The handler reads onCommand when a button is chosen and does not capture chosen, so the
    // caller can still exchange the handler on the returned menu. An empty one makes the click do
    // nothing more.
    menu->ItemChosenEvent.AddHandler(receiver,
                                     [menu](ZeControlEventArgs& args)
                                     {
                                         if (!menu->onCommand)
                                             return;
                                         try
                                         {
                                             // A ZeException thrown by the command ends here as a
                                             // message box; other exception types pass through.
                                             menu->onCommand(static_cast<int32_t>(args.code));
                                         }
                                         catch (const ZeException& e)
                                         {
                                             ShowErrorBox(nullptr, ZeContentPtr(e.GetMessage(), 24), ZeString());
                                         }
                                     });
    menu->ShowAtCursor();
    return menu;
}

void ZeRepaintLearnEditor(ZeControl* editor)
{
    if (editor != nullptr)
        editor->Invalidate();
}

// Each view is refreshed only if it exists. Without an editor window the work stops after the
// multiparameter controls and the modulators panel, which do not depend on it.
void ZeRefreshLinkOwnerViews(ZeAudioPlugin* plugin, bool reset)
{
    if (plugin == nullptr)
        return;
    ZeActualiseMultiParameterControls(*plugin, true);
    if (ZeModulatorBank* bank = plugin->GetModulatorBank())
        if (ZeModulatorsPanel* panel = ZeModulatorsPanel::GetPanel(*bank))
            panel->ActualiseButtons();
    ZeControl* window = plugin->GetEditorWindow();
    if (window == nullptr)
        return;
    // The cast gives null both when no control has this id and when the one found is not a button,
    // and the step is then skipped.
    if (auto* button = dynamic_cast<ZeButton*>(window->FindControl(ZeString("ParamLock"))))
        ZeActualiseParamLockButton(*plugin, *button);
    if (reset)
        ZeAudioPluginEditor::Of(*plugin).ActualiseDevicePanel(false);
    ZeRepaintLearnEditor(window);
}

// Returns the leading parameters for which there is still room, in their order. With three links
// free and five parameters given, the user sees the message and the first three come back; with
// five free, the list returns unchanged and no message appears.
std::vector<int32_t> ZeLinksThatFit(const std::vector<int32_t>& parameters, int32_t linkCount)
{
    // Limiting the difference to zero matters before the cast: a negative number would turn into a
    // huge size_t and let everything through.
    const auto room = static_cast<size_t>(std::max(ZeAudioPlugin::kMaxParameterLinks - linkCount, 0));
    if (parameters.size() <= room)
        return parameters;
    try
    {
        // Called for its exception, whose text becomes the message. The sum is formed in 64 bits,
        // so a long list cannot overflow it.
        ZeAudioPlugin::CheckParameterLinkCount(linkCount + static_cast<int64_t>(parameters.size()));
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(nullptr, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
    return std::vector<int32_t>(parameters.begin(), parameters.begin() + static_cast<std::ptrdiff_t>(room));
}
