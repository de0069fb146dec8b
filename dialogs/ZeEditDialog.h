// ZeEditDialog: the text entry window, its text event, and the functions that ask for a text.
#pragma once

#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>

class ZeButton;
class ZeCharacterFilter;
class ZeEdit;
class ZePanel;

/// The argument record of the text event: the code (0), the control that fires (the dialog), a
/// third word (0) and the text handed to the handlers.
struct ZeTextEventArgs
{
    int64_t code = 0;
    ZeControl* control = nullptr;
    int64_t third = 0;
    ZeString text;
};

using ZeTextEvent = ZeEvent<ZeTextEventArgs>;

/// The text entry window: a caption, an edit ("Editor"), an on-screen keyboard under it, "Ok" and
/// optionally "Cancel". Kind 0 asks for one line, kind 1 for a multi-line text, kind 2 for a name
/// with a multi-line note; read-only it shows a long text to read and copy. The window id names the
/// window-state file, so dialogs of one id share one remembered position.
///
/// A modal dialog lives for its call (EditDialog and kin). A non-blocking dialog (OpenNonBlocking)
/// deletes itself at the frame tick after it closes, or when the code that opened it dismisses it
/// (Dismiss), whichever comes first; when it ends with "Ok" its `accepted` event runs at once with
/// the edit's text. Handlers of `accepted` are removed with the dialog, so a handler owner that
/// outlives it is not called again. GUI thread.
class ZeEditDialog : public ZeControl
{
public:
    enum Kind : int32_t
    {
        OneLine = 0,
        MultiLine = 1,
        WithInfo = 2,
    };

    /// filter null: every character. The owner may be null, a window or a control inside one (the
    /// dialog then opens just below that control).
    ZeEditDialog(ZeControl* owner, const ZeString& windowId, const ZeString& title, const ZeString& text,
                 bool withCancel, const ZeCharacterFilter* filter, bool password, int32_t kind, bool readOnly);
    ~ZeEditDialog() override;

    /// A dialog on the heap that deletes itself after it closes; not shown yet, so that the caller
    /// may adjust it (a value binding's extra panel) and subscribe to `accepted` before ShowNonBlocking.
    static ZeEditDialog* OpenNonBlocking(ZeControl* owner, const ZeString& windowId, const ZeString& title,
                                         const ZeString& text, bool withCancel, const ZeCharacterFilter* filter,
                                         bool password, int32_t kind);
    /// Shows a dialog made by OpenNonBlocking without waiting for it.
    void ShowNonBlocking();
    /// For the window that opened a non-blocking dialog, when it goes: an open dialog is closed as a
    /// close does (modal result 2, `accepted` not run), and the dialog is deleted at once instead of
    /// at the next frame tick, which may never come (a plug-in unloaded, the program ending). Inside
    /// the dialog's own `accepted` handlers the deletion it posts is left to do it. A dialog not made
    /// by OpenNonBlocking is only closed.
    void Dismiss() noexcept;
    /// Shows the dialog without waiting, with the caret in its edit (also when an owner that holds
    /// the dialog, such as a value control, shows it).
    void ShowModalNonBlocking() override;
    /// Runs the dialog modally; on "Ok" runs `accepted` with the edit's text before it answers its
    /// modal result (1 "Ok").
    int32_t RunDialog();

    /// The window's closed notification: posts the close event, runs `accepted` at once when the
    /// dialog ended with "Ok", and schedules a non-blocking dialog's deletion.
    void PostNotify() override;

    ZeButton* okButton = nullptr;
    ZeButton* cancelButton = nullptr;
    ZePanel* spacer = nullptr;
    /// Run at once with the dialog and the edit's text when the dialog ends with "Ok".
    ZeTextEvent accepted;
    ZeEdit* editor = nullptr;
    /// The note edit of kind 2, else null.
    ZeEdit* infoEditor = nullptr;

private:
    void PlaceOnScreen(ZeControl* owner);

    bool m_deleteWhenClosed = false;
    bool m_closedOnce = false;
    /// Set while `accepted` runs from the close notification.
    bool m_notifying = false;
    /// Posted once a non-blocking dialog has closed; its handler deletes the dialog.
    ZeControlEvent m_deleteEvent;
};

/// What the edit dialogs call while they run; tests type into the dialog here. Empty: nothing.
struct ZeEditDialogHooks
{
    /// Called with the dialog just before it runs modally or shows without blocking.
    std::function<void(ZeEditDialog* dialog)> dialogShown;
};
ZeEditDialogHooks& ZeGetEditDialogHooks() noexcept;

// The modal text dialogs. Each shows the dialog over the owner (may be null) and answers after it
// closed; "Ok" copies the edited text back into the caller's text and answers true, anything else
// ("Cancel", Escape, a close) leaves the caller's text unchanged and answers false. filter null:
// every character; password shows "#" for every character. The forced cursor (a wait cursor) is
// lifted while a dialog is open. GUI thread.
bool EditDialog(ZeControl* owner, const ZeString& title, ZeString& text, bool withCancel = true,
                const ZeCharacterFilter* filter = nullptr, bool password = false);
bool EditDialogMultiLine(ZeControl* owner, const ZeString& title, ZeString& text, bool withCancel = true,
                         const ZeCharacterFilter* filter = nullptr, bool password = false);
/// Name and note; both are written back only on "Ok".
bool EditDialogWithInfo(ZeControl* owner, const ZeString& title, ZeString& name, const ZeString& noteCaption,
                        ZeString& note, bool withCancel = true, const ZeCharacterFilter* filter = nullptr,
                        bool password = false);
/// The text read-only, to read and copy, with "Ok" only; remembers position and size.
void ShowTextDialog(ZeControl* owner, const ZeString& title, const ZeString& text);
/// The one-line modal dialog under any window id (the value controls use "ValueByText").
bool EditDialogWithId(ZeControl* owner, const ZeString& windowId, const ZeString& title, ZeString& text,
                      bool withCancel, const ZeCharacterFilter* filter, bool password);

/// The non-blocking one-line dialog ("EditDialog"): the handler (a member function of the receiver,
/// or a small callable taking ZeTextEventArgs&) runs when the user accepts. Answers the dialog,
/// which deletes itself after it closes.
template <class R, class F>
ZeEditDialog* EditDialogNonBlocking(ZeControl* owner, const ZeString& title, const ZeString& text, R* receiver,
                                    F handler, bool withCancel = true, const ZeCharacterFilter* filter = nullptr,
                                    bool password = false)
{
    ZeEditDialog* dialog = ZeEditDialog::OpenNonBlocking(owner, ZeString::Borrow("EditDialog"), title, text, withCancel,
                                                         filter, password, ZeEditDialog::OneLine);
    dialog->accepted.AddHandler(receiver, handler);
    dialog->ShowNonBlocking();
    return dialog;
}

/// The non-blocking multi-line dialog ("EditDialogMultiLine").
template <class R, class F>
ZeEditDialog* EditDialogMultiLineNonBlocking(ZeControl* owner, const ZeString& title, const ZeString& text, R* receiver,
                                             F handler, bool withCancel = true,
                                             const ZeCharacterFilter* filter = nullptr, bool password = false)
{
    ZeEditDialog* dialog = ZeEditDialog::OpenNonBlocking(owner, ZeString::Borrow("EditDialogMultiLine"), title, text,
                                                         withCancel, filter, password, ZeEditDialog::MultiLine);
    dialog->accepted.AddHandler(receiver, handler);
    dialog->ShowNonBlocking();
    return dialog;
}

/// Installs the preset name dialog (EditDialogWithInfo) where the preset objects look for it. Idempotent.
void ZeRegisterEditDialogs();
