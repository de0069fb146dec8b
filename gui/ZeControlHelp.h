// F1 help: the help page of a control, gathered from it, the ancestors it defers to and its
// sub-controls, and the dialogs that show it.
#pragma once

#include "core/text/ZeString.h"

#include <functional>

class ZeContentPtr;
class ZeControl;

/// The help page of a control as `ShowControlHelp` builds it, before anything is shown.
struct ZeControlHelpPage
{
    /// The control reached through `useParentHelp` (its window owns the dialogs); null without one.
    ZeControl* control = nullptr;
    /// The predefined tag sets followed by the body.
    ZeString text;
    /// Whether any help entry was found.
    bool hasHelp = false;
};

/// Which way help texts go into a page: as markup, or escaped so that they read as plain text.
enum class ZeHelpTextMode
{
    Markup,
    PlainText,
};

/// The ten tag sets every help page starts with ("<name>", "<shortcut>", "<reference>", ...).
const ZeString& GetHelpPageTagSets();

/// Builds the help page of the control (null: an empty page without control).
ZeControlHelpPage BuildControlHelpPage(ZeControl* control, ZeHelpTextMode mode = ZeHelpTextMode::Markup);

/// The markup of the sub-control part of a control's help page: the help of its shown caption
/// buttons and of its visible children that count for it; empty without `showSubControlHelp`.
ZeString CollectSubControlHelp(ZeControl* control, ZeHelpTextMode mode = ZeHelpTextMode::Markup);

/// Builds and shows the help of a control in the modal help dialog over its window; asked is true
/// when the user asked through the caption Help button, so that a control without help gets an
/// explicit answer. Help markup that does not parse is shown as plain text: nothing of a help text
/// leaves this call as an exception. Failures of the browser page are shown in an error box. GUI
/// thread.
void ShowControlHelp(bool asked, ZeControl* control);

/// Shows a content in the help dialog over the window with the title "Help"; answers whether the
/// user chose "Display in web browser".
bool ShowHelpMessage(ZeControl* window, const ZeContentPtr& content);

/// The modal help dialog: the content, "Display in web browser" and "Close"; answers true only for
/// "Display in web browser". frameButtons gives the window its close, maximize, minimize and
/// collapse caption buttons. Goes through the help hooks, else the built-in dialog.
bool ShowHelpDialog(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool frameButtons);

/// The help dialog's window, built by the library of the standard controls above this one, which
/// installs it at its registration. While none is installed (a program without the standard
/// controls) the dialog's words are shown in a message box and the dialog answers false.
using ZeHelpDialogFunction = bool (*)(ZeControl* owner, const ZeContentPtr& content, const ZeString& title,
                                      bool frameButtons);
void SetBuiltInHelpDialog(ZeHelpDialogFunction function) noexcept;

/// The modal error box with the message content; an empty title gives "Error". Goes through the
/// help hooks, else the built-in error box (while a window system is current and no message-box
/// hook is installed), else the platform's box.
void ShowErrorBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title);
using ZeErrorBoxFunction = void (*)(ZeControl* owner, const ZeContentPtr& message, const ZeString& title);
/// Installs the framework's own error box window (null: none).
void SetBuiltInErrorBox(ZeErrorBoxFunction function) noexcept;

/// Writes the help of the control as an HTML page into the per-user "Help" folder and answers the
/// page's path. Throws ZeException when the folder or the file cannot be written.
ZeString WriteControlHelpPage(ZeControl* control);

/// The writer of the page that "Display in web browser" opens, installed by the documentation
/// tools above this library (null: WriteControlHelpPage). It answers the page's path and throws
/// ZeException on failure.
using ZeHelpPageWriter = ZeString (*)(ZeControl* control);
void SetBuiltInHelpPageWriter(ZeHelpPageWriter writer) noexcept;

/// What the help window calls to show and open things; tests replace them so that nothing waits on
/// a screen or starts a browser. Empty members mean the built-in behaviour: the help dialog is the
/// built-in help window (SetBuiltInHelpDialog), the error box goes to the message-box service
/// (ZeMessageBox), the page is written by the installed page writer (else WriteControlHelpPage) and
/// opened with ZeFile::ExecuteWWW.
struct ZeHelpHooks
{
    std::function<bool(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool frameButtons)>
        showHelpDialog;
    std::function<void(ZeControl* owner, const ZeContentPtr& message, const ZeString& title)> showErrorBox;
    std::function<ZeString(ZeControl* control)> writePage;
    std::function<void(const ZeString& path)> openPage;
    /// Called with the built-in help window just before it runs modally (tests post input here).
    std::function<void(ZeControl* dialog)> dialogShown;
};

/// The process-wide hooks (GUI thread).
ZeHelpHooks& GetHelpHooks() noexcept;
