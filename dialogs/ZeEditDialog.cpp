// ZeEditDialog: construction, the modal and non-blocking runs, and the text entry functions.
#include "dialogs/ZeEditDialog.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/edit/ZeKeyboard.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueControl.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "presets/ZePresetObject.h"

#include <memory>

namespace
{
// Builds the text entry window and runs it either blocking or non-blocking. The constructor does
// all the layout and placement, so a caller may still adjust the finished dialog before it is
// shown. The blocking functions go through RunModalDialog and RunDialog, which fires `accepted`
// itself once the run has ended. A non-blocking dialog ends through its button handlers and
// EndModal, and PostNotify then fires `accepted` and, for a dialog from OpenNonBlocking, posts the
// deletion. The flags m_closedOnce, m_notifying and m_deleteWhenClosed keep closing, notifying and
// deleting from overlapping.
constexpr int32_t kButtonHeight = 24;

// The result becomes the button's modalValue and so the dialog's modal result. Ok must stay 1,
// because RunDialog, PostNotify and RunModalDialog all compare with 1.
ZeButton* MakeButton(ZeControl* parent, const char* caption, int32_t icon, int32_t result)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(caption, icon, 1, 24);
    auto* button = new ZeButton(parent, ZeString::Borrow(caption), content);
    button->modalValue = result;
    // Raises a lower minimum and leaves a higher one alone: 18 becomes 24, 30 stays 30.
    button->minimalClientSize.height = std::max(button->minimalClientSize.height, kButtonHeight);
    return button;
}

ZeEdit* MakeEditor(ZeControl* parent, const ZeString& text, bool multiLine)
{
    auto* edit = new ZeEdit(parent, ZeString::Borrow("Editor"), text, false);
    edit->SetMultiLine(multiLine);
    edit->layoutBorder = ZePoint{5, 5};
    return edit;
}

// The preset objects' name dialog: the name and note of a new preset.
bool PresetNameDialog(ZeControl* parent, const ZeString& title, ZeString& name, const ZeString& noteCaption,
                      ZeString& note)
{
    // Asks with Cancel and without a filter or masking; name and note keep their old values unless
    // the user ends with Ok.
    return EditDialogWithInfo(parent, title, name, noteCaption, note, true, nullptr, false);
}
} // namespace

// [SECTION] Construction

ZeEditDialog::ZeEditDialog(ZeControl* owner, const ZeString& windowId, const ZeString& title, const ZeString& text,
                           bool withCancel, const ZeCharacterFilter* filter, bool password, int32_t kind, bool readOnly)
    : ZeControl(ze::detail::DialogRootFor(owner), windowId)
{
    // DialogRootFor chose the root from the module of the owner's window; here the dialog takes
    // the module of the owner itself. Without an owner it keeps what the base constructor set.
    if (owner)
        module = owner->module;
    controlType = 2;
    InitializeAsWindow(owner, title);
    if (readOnly)
    {
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        // The empty rectangle stands in when there is no window system: its width is -1 - 0 + 1 =
        // 0, so the minimum width below starts from 0 pixels.
        const ZeRect area = system ? (owner && owner->window && owner->window->flags.hasNativeWindow
                                          ? system->GetWorkArea(owner->window)
                                          : system->GetDefaultWorkArea())
                                   : ZeRect{0, 0, -1, -1};
        // A quarter of the work area, converted from pixels to the dialog's style units. An area
        // from 0 to 1919 is 1920 pixels wide because x2 is inclusive, which gives 480 pixels.
        minimalClientSize.width = ZeStyleUnitsFromPixels(*this, (area.x2 - area.x1 + 1) / 4, false);
    }
    else
        flags.saveWindowSize = false;
    flags.saveSubControlState = false;
    flags.resizeFromTree = false;
    // A dialog for reading can be resized in both directions; one for typing has a fixed size, and
    // its size is not saved either.
    flags.resizableWidth = flags.resizableHeight = readOnly;
    if (title.IsEmpty())
        SetCaptionType(0);

    // Created before the edits so that the row exists for every kind; the buttons themselves are
    // added to it near the end.
    ZeLayout* buttonRow = new ZeSideLayout(this, 3);
    new ZeOccupyBorderLayout(this, 0, 0, 0, 8);
    if (kind == OneLine)
    {
        editor = MakeEditor(this, text, false);
        editor->SetFilter(filter);
        ForwardChangeEvent(this, editor);
        SetOverlayControl(editor->CreateKeyboard(this));
        spacer = new ZePanel(this, ZeString(), false);
        // A zero ratio, here and on the other spacer, the keyboard and the name edit, leaves the
        // spare height to the text edits.
        spacer->layoutRatio.y = 0;
        (new ZeSideLayout(this, 3))->AddControl(spacer);
        (new ZeSideLayout(this, 2))->AddControl(editor);
    }
    else
    {
        auto* column = new ZeLineLayout(this, 1);
        if (kind == WithInfo)
        {
            editor = MakeEditor(this, text, false);
            editor->minimalClientSize = ZeSize{20, 20};
            editor->layoutRatio.y = 0;
            column->AddControl(editor);
            infoEditor = MakeEditor(this, text, true);
            // The name edit gets this filter too, further down, unless the dialog is read-only.
            infoEditor->SetFilter(filter);
            infoEditor->minimalClientSize = ZeSize{200, 200};
            column->AddControl(infoEditor);
            ForwardChangeEvent(this, infoEditor);
        }
        else
        {
            editor = MakeEditor(this, text, true);
            editor->minimalClientSize = ZeSize{200, 200};
            column->AddControl(editor);
        }
        // Covers the edit of both column kinds. The note edit has its own forwarding above, so a
        // change in either field is reported through the dialog.
        ForwardChangeEvent(this, editor);
        if (!readOnly)
        {
            editor->SetFilter(filter);
            ZeKeyboard* keyboard = editor->CreateKeyboard(this);
            keyboard->layoutRatio.y = 0;
            column->AddControl(keyboard);
        }
        spacer = new ZePanel(this, ZeString(), false);
        spacer->layoutRatio.y = 0;
        column->AddControl(spacer);
    }
    if (readOnly)
        editor->SetReadOnly(true);
    else
    {
        // Places the cursor behind the last character and selects the whole text: for "abc" the
        // cursor is 3 and the selection runs from 0 to 3.
        editor->cursor = editor->GetText().Length();
        editor->SetSelection(0, editor->cursor);
    }
    if (password)
        editor->showChar = u'#';

    okButton = MakeButton(this, "Ok", kZeIconOk, 1);
    okButton->SetDefault();
    buttonRow->AddControl(okButton);
    if (withCancel)
    {
        cancelButton = MakeButton(this, "Cancel", kZeIconCancel, 2);
        buttonRow->AddControl(cancelButton);
    }
    // A modal button ends a blocking run through the window system; a non-blocking dialog has no
    // loop to end, so its buttons close it here (the result they set first is the one kept).
    const auto endNonBlocking = [this](ZeControlEventArgs& args)
    {
        // The cast holds because this handler is attached to the two buttons alone.
        auto* button = static_cast<ZeButton*>(args.control);
        // The visibility test keeps a click on a dialog that is already hidden from ending it a
        // second time.
        if (flags.nonBlockingModal && button && flags.visible)
            EndModal(button->modalValue);
    };
    okButton->clickEvent.AddHandler(this, endNonBlocking);
    if (cancelButton)
        cancelButton->clickEvent.AddHandler(this, endNonBlocking);
    editor->SetFocus();
    // Comes last because placement lays the window out at its own size, which needs every child
    // and minimum size set above.
    PlaceOnScreen(owner);
}

ZeEditDialog::~ZeEditDialog() = default;

void ZeEditDialog::PlaceOnScreen(ZeControl* owner)
{
    // Opens below the owner when that is a control inside a window. A null owner, an owner that is
    // itself a window, or a control without a window leads to the centred placement.
    if (owner && !owner->IsWindow() && owner->window)
        PlaceBelow(owner);
    else
        ze::detail::PlaceDialogWindow(*this);
}

// [SECTION] Runs

ZeEditDialog* ZeEditDialog::OpenNonBlocking(ZeControl* owner, const ZeString& windowId, const ZeString& title,
                                            const ZeString& text, bool withCancel, const ZeCharacterFilter* filter,
                                            bool password, int32_t kind)
{
    auto* dialog = new ZeEditDialog(owner, windowId, title, text, withCancel, filter, password, kind, false);
    dialog->m_deleteWhenClosed = true;
    // Deletion runs from a posted event, because PostNotify is still executing in the dialog when
    // it asks for it and must not lose the object under its feet.
    dialog->m_deleteEvent.AddHandler(dialog, [dialog](ZeControlEventArgs&) { delete dialog; });
    return dialog;
}

void ZeEditDialog::ShowNonBlocking()
{
    ShowModalNonBlocking();
}

// After this call a caller must treat a pointer from OpenNonBlocking as dead, even where the
// deletion is left to the posted event. A dialog on the stack or held by a control has
// m_deleteWhenClosed false and survives.
void ZeEditDialog::Dismiss() noexcept
{
    if (!m_closedOnce)
    {
        try
        {
            CloseWindow();
        }
        catch (...)
        {
            // Owners dismiss from their destructors; the deletion below takes the window down anyway.
        }
    }
    if (m_deleteWhenClosed && !m_notifying)
        delete this;
}

void ZeEditDialog::ShowModalNonBlocking()
{
    ZeControl::ShowModalNonBlocking();
    // Focus is set again after the base class has shown the window, and before the hook runs, so
    // that the hook finds the edit ready for input.
    editor->SetFocus();
    if (const auto& shown = ZeGetEditDialogHooks().dialogShown)
        shown(this);
}

int32_t ZeEditDialog::RunDialog()
{
    // Lives until the function returns, so it also covers the hook and the `accepted` handlers.
    ZeNormalCursorGuard normalCursor;
    if (const auto& shown = ZeGetEditDialogHooks().dialogShown)
    {
        // The hook sees the dialog shown, its controls placed by the first layout; only a shown
        // window places its controls.
        ShowWindow();
        shown(this);
    }
    // A modal run ends without the closed notification, so listeners hear the accepted text here,
    // as they do from the notification of a dialog that runs without blocking.
    const int32_t result = RunModal();
    // Reads the text while the dialog still exists; its edits outlast the modal run, which is also
    // why RunModalDialog can read them afterwards.
    if (result == 1)
        accepted.ExecuteImmediately(ZeTextEventArgs{0, this, 0, editor->GetText()});
    return result;
}

// Lets a closing non-blocking dialog report once: later calls still reach the base class but stop
// at m_closedOnce. A blocking run on a stack dialog leaves that flag false and fires nothing here,
// so RunDialog's own call to `accepted` is not doubled.
void ZeEditDialog::PostNotify()
{
    ZeControl::PostNotify();
    if (m_closedOnce)
        return;
    // Must be set before the handlers run. If one of them calls Dismiss, it then skips
    // CloseWindow, and m_notifying makes it skip the delete as well.
    m_closedOnce = flags.nonBlockingModal || m_deleteWhenClosed;
    if (modalResult == 1 && flags.nonBlockingModal)
    {
        // A handler may take down the window that opened the dialog, which then dismisses it: the
        // dialog is still running here, so the deletion posted below is left to do it.
        m_notifying = true;
        accepted.ExecuteImmediately(ZeTextEventArgs{0, this, 0, editor->GetText()});
        m_notifying = false;
    }
    // Posted after the handlers, for any modal result, so a cancelled dialog is deleted too.
    if (m_deleteWhenClosed)
        m_deleteEvent.Post(ZeControlEventArgs{0, this, {}});
}

ZeEditDialogHooks& ZeGetEditDialogHooks() noexcept
{
    // One instance for the whole process, handed out by reference: a hook assigned through it
    // stays in force for later dialogs until it is replaced or cleared.
    static ZeEditDialogHooks s_hooks;
    return s_hooks;
}

// [SECTION] Text entry functions

namespace
{
// The common modal run: the caller's text changes only on "Ok".
bool RunModalDialog(ZeControl* owner, const char* windowId, const ZeString& title, ZeString& text, bool withCancel,
                    const ZeCharacterFilter* filter, bool password, int32_t kind, ZeString* name = nullptr,
                    const ZeString* noteCaption = nullptr)
{
    // With a name given, the name fills the main edit and `text` is the note. For name "Lead" and
    // note "bright", `editor` starts with "Lead" and `infoEditor` with "bright"; without a name,
    // `text` itself goes into the main edit.
    const ZeString& first = name ? *name : text;
    ZeEditDialog dialog(owner, ZeString::FromUTF8(windowId), title, first, withCancel, filter, password, kind, false);
    if (name && noteCaption && dialog.infoEditor)
    {
        dialog.infoEditor->SetCaption(*noteCaption, 1);
        dialog.infoEditor->SetText(text);
    }
    // Returning here, before either string is written, is what keeps the caller's values on any
    // result other than 1.
    if (dialog.RunDialog() != 1)
        return false;
    if (name)
    {
        *name = dialog.editor->GetText();
        text = dialog.infoEditor ? dialog.infoEditor->GetText() : text;
    }
    else
        text = dialog.editor->GetText();
    return true;
}
} // namespace

bool EditDialog(ZeControl* owner, const ZeString& title, ZeString& text, bool withCancel,
                const ZeCharacterFilter* filter, bool password)
{
    return RunModalDialog(owner, "EditDialog", title, text, withCancel, filter, password, ZeEditDialog::OneLine);
}

bool EditDialogWithId(ZeControl* owner, const ZeString& windowId, const ZeString& title, ZeString& text,
                      bool withCancel, const ZeCharacterFilter* filter, bool password)
{
    // The UTF-8 buffer has to last for the call; a temporary lives until the end of the full
    // expression, which includes the entire modal run.
    return RunModalDialog(owner, windowId.ToUTF8().c_str(), title, text, withCancel, filter, password,
                          ZeEditDialog::OneLine);
}

bool EditDialogMultiLine(ZeControl* owner, const ZeString& title, ZeString& text, bool withCancel,
                         const ZeCharacterFilter* filter, bool password)
{
    return RunModalDialog(owner, "EditDialogMultiLine", title, text, withCancel, filter, password,
                          ZeEditDialog::MultiLine);
}

bool EditDialogWithInfo(ZeControl* owner, const ZeString& title, ZeString& name, const ZeString& noteCaption,
                        ZeString& note, bool withCancel, const ZeCharacterFilter* filter, bool password)
{
    return RunModalDialog(owner, "EditDialogWithInfo", title, note, withCancel, filter, password,
                          ZeEditDialog::WithInfo, &name, &noteCaption);
}

void ShowTextDialog(ZeControl* owner, const ZeString& title, const ZeString& text)
{
    // Shares its window id with EditDialogMultiLine. The result of the run is ignored, as there is
    // nothing to write back.
    ZeEditDialog dialog(owner, ZeString::Borrow("EditDialogMultiLine"), title, text, false,
                        &ZeCharacterFilter::AnyCharacter(), false, ZeEditDialog::MultiLine, true);
    dialog.RunDialog();
}

namespace
{
/// The value controls' typed entry: a one-line dialog with Cancel that the control holds (and
/// deletes), whose acceptance hands the text back to the control.
ZeControl* ValueTextDialog(const ZeValueTextRequest& request)
{
    // Held by the smart pointer until the handler is attached, so an exception from AddHandler
    // does not leak the dialog.
    auto dialog = std::make_unique<ZeEditDialog>(request.control, request.dialogId, request.prompt, request.text, true,
                                                 request.filter, false, ZeEditDialog::OneLine, false);
    // Control and flag are copied out of the request because the handler runs long after this
    // function has returned, when the request may be gone.
    ZeValueControl* control = request.control;
    const bool maximum = request.maximum;
    dialog->accepted.AddHandler(control, [control, maximum](ZeTextEventArgs& args)
                                { control->AcceptValueText(maximum, args.text); });
    // Ownership passes to the caller. The dialog does not delete itself, since m_deleteWhenClosed
    // is set in OpenNonBlocking alone.
    return dialog.release();
}
} // namespace

void ZeRegisterEditDialogs()
{
    ZePresetObject::SetNameDialog(&PresetNameDialog);
    ZeValueControl::SetTextDialogFactory(&ValueTextDialog);
}
