// Tests of the edit dialogs on the headless window system: the modal functions with their window
// ids, buttons and answers to Enter, Escape, Cancel and a close; the read-only text dialog; the name
// and note dialog; the non-blocking dialog's text event and deletion; the change-event forwarding;
// and the preset name dialog.
#include "dialogs/ZeEditDialog.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/edit/ZeKeyboard.h"
#include "controls/values/ZeValueButton.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "dialogs/ZeMessageDialog.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZePresetObject.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
using controlstest::StyledScope;

// Turns the text into a std::string, which compares directly with the literals here and which a
// failed expectation prints readably.
std::string Utf8(const ZeString& s)
{
    return s.ToUTF8();
}

// The answer the driver gives once its text is typed. NativeClose posts nothing of its own, since
// a close follows every answer anyway.
enum class Input
{
    Enter,
    Escape,
    Cancel,
    NativeClose,
};

// What the dialog looked like when it opened.
struct Seen
{
    std::string id;
    std::string title;
    std::string buttons;
    bool selectedAll = false;
    bool readOnly = false;
    bool keyboard = false;
    bool password = false;
};

// A left click posted on the middle of a control of the dialog.
void ClickOn(StyledScope& scope, ZeControl* dialog, ZeControl* control)
{
    // The click goes to the control's middle, counted from its position in the window: a control
    // at x 10 that is 40 wide is clicked at x 30.
    const ZeSize s = control->GetShownSize();
    scope.system.PostClick(dialog,
                           ZePoint{control->windowPosition.x + s.width / 2, control->windowPosition.y + s.height / 2});
}

// Installs the shown hook for the scope: it records the dialog, types and answers.
struct DialogDriver
{
    // Held by reference, so the scope must be declared before the driver and outlive it.
    StyledScope& scope;
    Seen seen;
    Input input = Input::Enter;
    // UTF-8 text posted before the answer; an empty one leaves the dialog's text as it opened.
    const char* typed = "";

    explicit DialogDriver(StyledScope& s)
        : scope(s)
    {
        // The hook is one global slot and the lambda holds this driver's address. A test that
        // needs other behaviour simply assigns its own function over it.
        ZeGetEditDialogHooks().dialogShown = [this](ZeEditDialog* d) { OnShown(d); };
    }
    // Empties the slot, so that no later dialog calls into a driver that is gone. This also drops
    // a function that a test has put in its place.
    ~DialogDriver() { ZeGetEditDialogHooks().dialogShown = nullptr; }

    // Runs when a dialog has opened. It first records the dialog's state and then only posts
    // messages, which the dialog's own loop handles after this returns; the record therefore shows
    // the dialog before any input reaches it.
    void OnShown(ZeEditDialog* d)
    {
        // Starts from a blank record for each dialog, which matters for the keyboard flag because
        // the loop below only ever turns it on.
        seen = Seen{};
        seen.id = Utf8(d->id);
        seen.title = Utf8(d->GetCaption());
        seen.buttons = d->cancelButton ? "Ok,Cancel" : "Ok";
        int32_t first = 0;
        int32_t last = 0;
        // The selection's last index is inclusive: the eight characters of "Preset 1" are all
        // selected when it runs from 0 to 7.
        seen.selectedAll =
            d->editor->GetSelection(first, last) && first == 0 && last == d->editor->GetText().Length() - 1;
        seen.readOnly = d->editor->IsReadOnly();
        // A '#' shown in place of the characters is what marks the password display.
        seen.password = d->editor->showChar == u'#';
        // The on-screen keyboard has no member that is looked up here, so it is found by its type
        // among the dialog's children.
        for (ZeControl* c : d->children)
            seen.keyboard = seen.keyboard || dynamic_cast<ZeKeyboard*>(c) != nullptr;
        // Characters are posted as UTF-16 units, one message each, so the two UTF-8 bytes of an
        // accented letter must first become one unit.
        const std::u16string units = ZeString::FromUTF8(typed).ToUTF16();
        for (char16_t c : units)
            scope.system.PostCharacter(d, c);
        switch (input)
        {
        case Input::Enter: scope.system.PostKey(d, VK_RETURN); break;
        case Input::Escape: scope.system.PostKey(d, VK_ESCAPE); break;
        case Input::Cancel:
            // A dialog without a Cancel button gets no click and is ended by the close posted
            // below.
            if (d->cancelButton)
                ClickOn(scope, d, d->cancelButton);
            break;
        case Input::NativeClose: break;
        }
        // A dialog that ignores the input is then closed by the window manager, so no test waits.
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    }
};
} // namespace

TEST(ZeEditDialogTest, OneLineDialogAnswersEnterEscapeCancelAndClose)
{
    StyledScope scope;
    DialogDriver driver(scope);
    struct Case
    {
        const char* name;
        Input input;
        const char* typed;
        bool result;
        const char* text;
    };
    // The text is passed by reference and serves as both the start value and the result. The rows
    // that do not accept type "changed" first, which shows that a refused dialog throws the typed
    // text away instead of handing it back.
    const Case cases[] = {
        {"typing replaces the selected text and Enter accepts", Input::Enter, "Nouveau caf\xC3\xA9", true,
         "Nouveau caf\xC3\xA9"},
        {"Enter without typing keeps the text", Input::Enter, "", true, "Preset 1"},
        {"Escape", Input::Escape, "changed", false, "Preset 1"},
        {"Cancel", Input::Cancel, "changed", false, "Preset 1"},
        {"closed by the window manager", Input::NativeClose, "changed", false, "Preset 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        driver.input = c.input;
        driver.typed = c.typed;
        ZeString text("Preset 1");
        // Blocks until the dialog is answered, which works in a test because the driver posts the
        // whole input while the dialog opens.
        EXPECT_EQ(EditDialog(nullptr, ZeString("Name"), text), c.result);
        EXPECT_EQ(Utf8(text), c.text);
        EXPECT_EQ(driver.seen.id, "EditDialog");
        EXPECT_EQ(driver.seen.title, "Name");
        EXPECT_EQ(driver.seen.buttons, "Ok,Cancel");
        EXPECT_TRUE(driver.seen.selectedAll);
        EXPECT_TRUE(driver.seen.keyboard);
    }
    // The filter and the password display reach the edit.
    driver.input = Input::Enter;
    // Only the digits pass the integer filter, so typing a1b2 leaves 12 in the edit.
    driver.typed = "a1b2";
    ZeString number;
    // Here false leaves out the Cancel button, which is why the recorded buttons are just "Ok",
    // and the last argument turns on the password display.
    EXPECT_TRUE(EditDialog(nullptr, ZeString("Value"), number, false, &ZeCharacterFilter::Integer(), true));
    EXPECT_EQ(Utf8(number), "12");
    EXPECT_EQ(driver.seen.buttons, "Ok");
    EXPECT_TRUE(driver.seen.password);
}

TEST(ZeEditDialogTest, AModalDialogHandsTheAcceptedTextToItsListenersOnlyOnOk)
{
    StyledScope scope;
    DialogDriver driver(scope);
    struct Case
    {
        const char* name;
        Input input;
        int32_t result;
        int32_t calls;
    };
    // The modal result is 1 for an accepted dialog and 2 for both ways of cancelling; only the
    // first reaches the listeners.
    const Case cases[] = {
        {"Enter", Input::Enter, 1, 1}, {"Escape", Input::Escape, 2, 0}, {"Cancel", Input::Cancel, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        driver.input = c.input;
        driver.typed = "Warm pad";
        // Built directly instead of through EditDialog, because the test needs the object to add a
        // handler before it runs and to compare it with the event's sender.
        ZeEditDialog dialog(nullptr, ZeString("EditDialog"), ZeString("Name"), ZeString("Preset 1"), true, nullptr,
                            false, ZeEditDialog::OneLine, false);
        ZeEventReceiver listener;
        struct Heard
        {
            int32_t calls = 0;
            std::string text;
            const ZeControl* sender = nullptr;
        } heard;
        dialog.accepted.AddHandler(&listener,
                                   [h = &heard](ZeTextEventArgs& args)
                                   {
                                       ++h->calls;
                                       h->text = Utf8(args.text);
                                       h->sender = args.control;
                                   });
        // The handler must be added before this call, which returns only when the dialog has been
        // answered.
        EXPECT_EQ(dialog.RunDialog(), c.result);
        EXPECT_EQ(heard.calls, c.calls);
        // A cancelled dialog never fills the record, so the text and the sender are checked only
        // where a call is expected.
        if (c.calls > 0)
        {
            EXPECT_EQ(heard.text, "Warm pad");
            EXPECT_EQ(heard.sender, &dialog);
        }
    }
}

TEST(ZeEditDialogTest, MultiLineInfoAndReadOnlyDialogs)
{
    StyledScope scope;
    DialogDriver driver(scope);

    // Multi-line: Enter types a line feed, so only Ok (here by the window's default) accepts.
    driver.input = Input::Cancel;
    // This text is typed before Cancel is clicked, so getting "first" back shows that the edit was
    // discarded.
    driver.typed = "more";
    ZeString text("first");
    EXPECT_FALSE(EditDialogMultiLine(nullptr, ZeString("Notes"), text));
    EXPECT_EQ(Utf8(text), "first");
    EXPECT_EQ(driver.seen.id, "EditDialogMultiLine");

    // Name and note: both texts only on "Ok".
    ZeGetEditDialogHooks().dialogShown = [&scope](ZeEditDialog* d)
    {
        // The fatal check leaves the hook before the note's edit is used, as the lines below would
        // otherwise go through a null pointer.
        ASSERT_NE(d->infoEditor, nullptr);
        EXPECT_EQ(Utf8(d->id), "EditDialogWithInfo");
        EXPECT_EQ(Utf8(d->infoEditor->GetCaption()), "Information");
        EXPECT_EQ(Utf8(d->infoEditor->GetText()), "old note");
        // Sets both edits directly, with no typing, since this part is about handing the two texts
        // back.
        d->editor->SetText(ZeString("Bright pad"));
        d->infoEditor->SetText(ZeString("new note"));
        // The click is only queued here and is handled once the hook has returned. The close
        // behind it ends the dialog if the click did not.
        ClickOn(scope, d, d->okButton);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    ZeString name("Preset 2");
    ZeString note("old note");
    EXPECT_TRUE(
        EditDialogWithInfo(nullptr, ZeString("Enter the name of the new preset"), name, ZeString("Information"), note));
    EXPECT_EQ(Utf8(name), "Bright pad");
    EXPECT_EQ(Utf8(note), "new note");

    // The read-only text dialog: Ok only, nothing typed, at least a quarter of the work area wide.
    int32_t width = 0;
    bool readOnly = false;
    std::string buttons;
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* d)
    {
        // Copied to locals while the dialog is open, because ShowTextDialog returns no dialog to
        // look at afterwards.
        width = d->minimalClientSize.width;
        readOnly = d->editor->IsReadOnly();
        buttons = d->cancelButton ? "Ok,Cancel" : "Ok";
        scope.system.PostCharacter(d, u'x');
        scope.system.PostKey(d, VK_ESCAPE);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    ShowTextDialog(nullptr, ZeString("Report"), ZeString("line one\nline two"));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(buttons, "Ok");
    // The work area's corners are inclusive, hence the + 1: from 0 to 1919 is 1920 wide, and a
    // quarter of that is 480.
    EXPECT_EQ(width, (scope.system.workArea.x2 - scope.system.workArea.x1 + 1) / 4);
}

TEST(ZeEditDialogTest, NonBlockingDialogReportsTheTextOnOkAndGoesAway)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    owner->ShowWindow();
    struct Receiver : ZeEventReceiver
    {
        std::string text;
        int32_t calls = 0;
        ZeControl* sender = nullptr;
        void OnText(ZeTextEventArgs& args)
        {
            text = args.text.ToUTF8();
            sender = args.control;
            ++calls;
        }
    };
    // Both passes do the same up to the button, so the differences below come from Ok or Cancel
    // alone.
    for (const bool accept : {true, false})
    {
        SCOPED_TRACE(accept ? "Ok" : "Cancel");
        // A fresh receiver for each pass, so the Cancel pass starts with no calls, an empty text
        // and no sender.
        Receiver receiver;
        // Returns while the dialog is still open, so the test has to process messages and click
        // the buttons itself.
        ZeEditDialog* dialog = EditDialogNonBlocking(owner.get(), ZeString("Enter new value"), ZeString("440"),
                                                     &receiver, &Receiver::OnText);
        ASSERT_NE(dialog, nullptr);
        bool destroyed = false;
        // The flag is the witness of the deletion, since the pointer must not be followed once the
        // dialog is gone. The owner serves as receiver because it outlives the dialog.
        dialog->DestroyEvent.AddHandler(owner.get(), [&destroyed](ZeControlEventArgs&) { destroyed = true; });
        EXPECT_TRUE(dialog->flags.nonBlockingModal);
        // The start text "440" is selected when the dialog opens, so this character replaces it
        // and the edit holds "5" instead of "4405".
        scope.system.PostCharacter(dialog, u'5');
        scope.system.ProcessMessages();
        EXPECT_EQ(Utf8(dialog->editor->GetText()), "5");
        (accept ? dialog->okButton : dialog->cancelButton)->Click();
        scope.system.ProcessMessages();
        EXPECT_EQ(receiver.calls, accept ? 1 : 0);
        EXPECT_EQ(receiver.text, accept ? "5" : "");
        // The sender is the dialog itself, and on Cancel it stays null because the handler never
        // ran.
        EXPECT_EQ(receiver.sender, accept ? static_cast<ZeControl*>(dialog) : nullptr);
        // A click ends the dialog but does not delete it: the object stays valid through its own
        // button's event and goes with the next run of the global event queue.
        EXPECT_FALSE(destroyed);
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(destroyed);
    }
    owner->HideWindow();
}

TEST(ZeEditDialogTest, ADismissedNonBlockingDialogGoesAtOnceUnlessItsOwnHandlerDismissedIt)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    owner->ShowWindow();
    struct Receiver : ZeEventReceiver
    {
        int32_t calls = 0;
        void OnText(ZeTextEventArgs&) { ++calls; }
    };
    // What happens to the dialog before the test dismisses it. In the last case the dismissal
    // comes from inside the dialog's own accepted event.
    enum class Before
    {
        Nothing,
        Ok,
        Cancel,
        OkWhoseHandlerDismisses,
    };
    struct Case
    {
        const char* name;
        Before before;
        // How often the receiver must have been called, both before and after the dismissal.
        int32_t accepted;
        // Whether the dialog is deleted by the dismissal itself or only by the next run of the
        // event queue.
        bool goneAtOnce;
    } cases[] = {{"open", Before::Nothing, 0, true},
                 {"after Ok", Before::Ok, 1, true},
                 {"after Cancel", Before::Cancel, 0, true},
                 {"from its own handler", Before::OkWhoseHandlerDismisses, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Receiver receiver;
        ZeEditDialog* dialog = EditDialogNonBlocking(owner.get(), ZeString("Enter new value"), ZeString("440"),
                                                     &receiver, &Receiver::OnText);
        ASSERT_NE(dialog, nullptr);
        // A receiver apart from the one that counts the texts, used to watch the deletion and to
        // dismiss from within the event.
        ZeEventReceiver watcher;
        bool destroyed = false;
        dialog->DestroyEvent.AddHandler(&watcher, [&destroyed](ZeControlEventArgs&) { destroyed = true; });
        // This handler runs while the Ok click is still being carried out by the dialog. Deleting
        // the dialog there would destroy an object whose code is still running, so this dismissal
        // has to wait for the queue.
        if (c.before == Before::OkWhoseHandlerDismisses)
            dialog->accepted.AddHandler(&watcher, [dialog](ZeTextEventArgs&) { dialog->Dismiss(); });
        if (c.before == Before::Cancel)
            dialog->cancelButton->Click();
        else if (c.before != Before::Nothing)
            dialog->okButton->Click();
        scope.system.ProcessMessages();
        EXPECT_EQ(receiver.calls, c.accepted);
        // The fourth case has already dismissed itself in its handler and must not be dismissed
        // again here.
        if (c.before == Before::Nothing || c.before == Before::Ok || c.before == Before::Cancel)
        {
            EXPECT_FALSE(destroyed) << "nothing but the tick or a dismissal deletes it";
            // Deletes the dialog before it returns, so from here on only the flag may be used and
            // not the pointer.
            dialog->Dismiss();
        }
        EXPECT_EQ(destroyed, c.goneAtOnce);
        EXPECT_EQ(receiver.calls, c.accepted) << "a dismissed open dialog ends as a close does";
        // The tick after it finds nothing of a dismissed dialog, and deletes one that dismissed
        // itself while it was still running.
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(destroyed);
        // Holds in all four cases, whichever way the dialog was deleted.
        EXPECT_EQ(owner->ownedWindows.Count(), 0) << "the owner keeps no pointer to it";
    }
    owner->HideWindow();
}

TEST(ZeEditDialogTest, AValueControlTakesATypedValueThroughTheRegisteredDialog)
{
    StyledScope scope;
    // Makes the edit dialog available to value controls, which is what lets EnterValueByText below
    // open one.
    ZeRegisterEditDialogs();
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    ZeEditDialog* shown = nullptr;
    ZeGetEditDialogHooks().dialogShown = [&shown](ZeEditDialog* d) { shown = d; };
    double value = 0.25;
    // The binding refers to the local value and limits it to the range 0 to 1, so the value must
    // outlive the button.
    auto* button = new ZeValueButton(window.get(), ZeString("v"),
                                     new ZeValueBindingDouble(ZeValueRef<double>(&value), 0.0, 1.0), true);
    for (const bool accept : {true, false})
    {
        SCOPED_TRACE(accept ? "Ok" : "Cancel");
        // Cleared for each pass, so the check after the call proves that a new dialog opened and
        // not that the last one is remembered.
        shown = nullptr;
        // Returns with the dialog still open; the hook is how the test gets hold of it.
        button->EnterValueByText(false);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Utf8(shown->id), "ValueByText");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and lets the caption go on with other text.
        EXPECT_EQ(Utf8(shown->GetCaption()).rfind("Enter new value", 0), 0u);
        EXPECT_TRUE(shown->editor->HasFocus());
        shown->editor->SetText(ZeString::FromUTF8(accept ? "0.75" : "0.5"));
        (accept ? shown->okButton : shown->cancelButton)->Click();
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        // The same number fits both passes: Ok stores 0.75, and Cancel drops the typed 0.5 and
        // leaves the value from the first pass.
        EXPECT_DOUBLE_EQ(value, 0.75);
    }
    // The control holds the last dialog and deletes it with itself.
    delete button;
    // The hook refers to the local pointer of this test, so it must be emptied before the test
    // returns.
    ZeGetEditDialogHooks().dialogShown = nullptr;
    window->HideWindow();
}

TEST(ZeEditDialogTest, AForwardedChangeEventCarriesTheReceiver)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* source = new ZeControl(window.get(), ZeString("Source"));
    auto* receiver = new ZeControl(window.get(), ZeString("Receiver"));
    // The receiver comes first and the source second: a change of the source is passed on as a
    // change of the receiver.
    ZeControl::ForwardChangeEvent(receiver, source);
    ZeControl* sender = nullptr;
    int32_t calls = 0;
    receiver->ChangeEvent.AddHandler(window.get(),
                                     [&](ZeControlEventArgs& a)
                                     {
                                         sender = a.control;
                                         ++calls;
                                     });
    source->FireChangeEvent();
    EXPECT_EQ(calls, 0) << "the receiver's event is posted, not run at once";
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 1);
    // The handler sees the receiver as the control that changed, not the source that started it.
    EXPECT_EQ(sender, receiver);
    // The link goes with the receiver.
    delete receiver;
    // Firing the source again and running the queue shows that nothing still reaches for the
    // deleted receiver; the count stays at 1.
    source->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 1);
}

TEST(ZeEditDialogTest, ThePresetNameDialogIsTheNameAndNoteDialog)
{
    StyledScope scope;
    // Setting null hands back the dialog function in use. It is static state shared with other
    // tests, so it is kept here and put back at the end.
    const ZePresetNameDialog before = ZePresetObject::SetNameDialog(nullptr);
    ZeRegisterEditDialogs();
    int32_t shown = 0;
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* d)
    {
        ++shown;
        EXPECT_EQ(Utf8(d->GetCaption()), "Enter the name of the new preset");
        // The first dialog suggests a name made from the preset's index plus one, so index 2 gives
        // "Preset 3". The second opens with the empty text that was just refused.
        EXPECT_EQ(Utf8(d->editor->GetText()), shown == 1 ? "Preset 3" : "");
        // The first Ok comes with an empty name, so the dialog comes again; then a name.
        d->editor->SetText(shown == 1 ? ZeString() : ZeString("Warm"));
        // Accepts the dialog; the close queued behind it only matters if Enter did not end it.
        scope.system.PostKey(d, VK_RETURN);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    ZePresetObject object;
    ZeXMLElement preset;
    // One call covers both dialogs: it asks again after the empty name and returns true once a
    // name was given.
    EXPECT_TRUE(object.SavePreset(preset, 2, nullptr, false, ZeString()));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Utf8(preset.GetAttributeString("name", ZeString())), "Warm");
    // The hook refers to this test's counter and scope, so it is emptied before they go.
    ZeGetEditDialogHooks().dialogShown = nullptr;
    ZePresetObject::SetNameDialog(before);
}
