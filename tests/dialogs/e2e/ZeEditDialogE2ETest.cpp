// End-to-end tests: text typed through XTest (an accented letter included) into an edit dialog on a
// real window, accepted with Return; a value typed into the dialog a Shift-click on a knob opens;
// and an edit's on-screen keyboard window played with clicks.
// Each window's pixels are compared with the picture stored when it was checked by eye.
#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/edit/ZeKeyboard.h"
#include "controls/values/ZeKnob.h"
#include "dialogs/ZeEditDialog.h"
#include "gui/layouts/ZeLayout.h"
#include "tests/dialogs/e2e/ZeDialogsE2ESupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
using namespace dialogse2e;

// A plain owner window on the screen for the scope.
struct OwnerWindow
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner{&root, ZeString("Owner")};

    OwnerWindow(RealScreen& screen, ZeSize size)
    {
        screen.SetUpWindow(owner, "Owner");
        owner.minimalClientSize = size;
        screen.System().CreateNativeWindow(&owner);
    }
};

TEST(ZeEditDialogE2E, TypedTextWithAnAccentIsReturnedOnEnter)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    OwnerWindow w(screen, ZeSize{300, 200});
    w.owner.ShowWindow();
    screen.Pump(300);

    std::unique_ptr<Later> look;
    bool compared = false;
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* dialog)
    {
        look = std::make_unique<Later>(
            [&, dialog]
            {
                CompareWithStored(*dialog, "edit-dialog.png");
                compared = true;
                // Return follows the typing in the same script, so that on a loaded machine it
                // never overtakes the typing.
                ZeTestInputLater("type --delay 60 'Caf\xC3\xA9 au lait' key Return");
            });
        look->Start(700);
    };
    ZeString text("Preset 1");
    EXPECT_TRUE(EditDialog(&w.owner, ZeString("Enter the name of the new preset"), text));
    EXPECT_EQ(text.ToUTF8(), "Caf\xC3\xA9 au lait");
    EXPECT_TRUE(compared);
    look.reset();
}

// Shift and a click on a knob open "Enter new value" below it; the typed value, accepted with
// Return, is what the knob's binding holds.
TEST(ZeEditDialogE2E, AValueTypedAfterAShiftClickOnAKnobIsHeldByItsBinding)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    OwnerWindow w(screen, ZeSize{200, 120});
    double value = 0.25;
    auto* knob =
        new ZeKnob(&w.owner, ZeString("Level"), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0, 1), true);
    knob->minimalClientSize = ZeSize{64, 64};
    (new ZeSideLayout(&w.owner, 2))->AddControl(knob);
    w.owner.ShowWindow();
    screen.Pump(400);

    std::string title;
    ZeGetEditDialogHooks().dialogShown = [&title](ZeEditDialog* dialog)
    {
        title = dialog->GetCaption().ToUTF8();
        // Shift is held until the dialog is open: the click's modifiers are read when the click is
        // handled, which on a loaded machine may come after a release sent just behind it.
        ZeTestInputLater("keyup shift sleep 0.5 key ctrl+a type --delay 60 0.75 sleep 1 key Return");
    };
    const ZePoint centre = ZeE2EScreenCentre(*knob);
    ZeTestInputLater("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                     " keydown shift click 1");
    for (int i = 0; i < 40 && value == 0.25; ++i)
        screen.Pump(100);
    EXPECT_EQ(title.rfind("Enter new value", 0), 0u) << title;
    EXPECT_DOUBLE_EQ(value, 0.75);
}

TEST(ZeEditDialogE2E, TheOnScreenKeyboardTypesIntoItsEdit)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    OwnerWindow w(screen, ZeSize{320, 60});
    new ZeLineLayout(&w.owner, 1);
    auto* edit = new ZeEdit(&w.owner, ZeString("Name"), ZeString(), true);
    ZeLayout::GetLastLayout(&w.owner)->AddControl(edit);
    int32_t entered = 0;
    edit->enterEvent.AddHandler(&w.owner, [&entered](ZeControlEventArgs&) { ++entered; });
    w.owner.ShowWindow();
    screen.Pump(300);

    // The "Key" button opens the keyboard window under the edit.
    ASSERT_NE(edit->keyboardButton, nullptr);
    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*edit->keyboardButton)));
    screen.Pump(1200);
    ZeKeyboard* keyboard = edit->keyboardWindow;
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(keyboard->flags.visible);
    // Auto Caps: the first letter upper case, the next ones lower case.
    for (char c : std::string("HI"))
    {
        ZeButton* key = keyboard->FindKeyButton(c);
        ASSERT_NE(key, nullptr);
        ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*key)));
        screen.Pump(500);
    }
    ASSERT_NE(edit->keyboardEdit, nullptr);
    EXPECT_EQ(edit->keyboardEdit->GetText().ToUTF8(), "Hi");
    CompareWithStored(*keyboard, "edit-keyboard.png");

    // Its Close button copies the text back and posts the change and Enter events.
    auto* close = dynamic_cast<ZeButton*>(keyboard->FindControl(ZeString("Close")));
    ASSERT_NE(close, nullptr);
    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*close)));
    screen.Pump(1000);
    EXPECT_EQ(edit->GetText().ToUTF8(), "Hi");
    EXPECT_EQ(entered, 1);
}
} // namespace
