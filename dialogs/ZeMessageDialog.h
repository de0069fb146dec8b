// ZeMessageDialog and the message boxes: errors, information, questions and caller-given answers.
#pragma once

#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>

class ZeBitmap;
class ZeButton;
class ZeLayout;
class ZeStatic;

/// The window behind every standard box: the picture at the left, the message filling the rest, a
/// row of up to 8 buttons ("Button0" … "Button7") at the bottom and an extra row above it for
/// controls a box adds. The box functions set the buttons' texts, icons, results and colours, run
/// it modally and destroy it. It keeps no window-state file and cannot be resized.
///
/// Owns its statics, buttons and layouts as children. GUI thread.
class ZeMessageDialog : public ZeControl
{
public:
    static constexpr int32_t kMaxButtons = 8;

    /// owner may be null; a default index outside 0..count-1 marks no button.
    ZeMessageDialog(ZeControl* owner, const ZeString& title, ZeContentPtr message, ZeContentPtr image,
                    int32_t buttonCount, int32_t defaultIndex);
    ~ZeMessageDialog() override;

    /// Lays the window out at its own size, centres it on the owner's work area, runs it modally
    /// and answers the modal result; a window closed by the window manager answers 0, never a
    /// button the user did not press.
    int32_t RunBox();

    ZeStatic* info = nullptr;
    ZeStatic* image = nullptr;
    ZeButton* buttons[kMaxButtons] = {};
    int32_t buttonCount = 0;
    ZeLayout* extraRow = nullptr;
    /// Set when the window manager asked the running box to close.
    bool closedBySystem = false;

private:
    /// Gives the message the width of its line (within the box's widest) and the height it then takes.
    void FitMessage();
};

/// What the boxes call while they run; tests post input to the box here. Empty: nothing.
struct ZeMessageDialogHooks
{
    /// Called with the box just before it runs modally.
    std::function<void(ZeMessageDialog* dialog)> dialogShown;
    /// Called with the information viewer of ShowInformationViewer just before it runs modally.
    std::function<void(ZeControl* viewer)> viewerShown;
};
ZeMessageDialogHooks& ZeGetMessageDialogHooks() noexcept;

/// The recommended answer's colour and the other answers' colour.
constexpr uint32_t kZeRecommendedColor = 0xFF007F1B;
constexpr uint32_t kZeOtherAnswerColor = 0xFF7F0000;

// The boxes. Each shows a modal ZeMessageDialog over the owner (may be null); an empty title gives
// the box's default title. While a message-box hook is installed (tests, tools), or before a window
// system exists, the box goes to the platform's message box service instead. GUI thread. The
// forced cursor (a wait cursor) is lifted while a box is open.
void ShowInformationBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title);
/// The bitmap (not owned; null: the information picture) stands in for the picture.
void ShowInformationBoxWithBitmap(ZeControl* owner, const ZeContentPtr& message, const ZeString& title,
                                  ZeBitmap* bitmap);
void ShowInformationBoxOk(ZeControl* owner, const ZeContentPtr& message, const ZeString& title);
/// True for "Yes". Escape does not answer.
bool AskQuestion(ZeControl* owner, const ZeContentPtr& message, bool yesRecommended, const ZeString& title);
/// As AskQuestion, with the "Never show this window again." box ("NeverAgain"); neverAgain gets its state.
bool AskQuestionNeverAgain(ZeControl* owner, const ZeContentPtr& message, bool& neverAgain, bool yesRecommended,
                           const ZeString& title);
/// 1 "Yes", 0 "No" (and a close by the window manager), -1 "Ignore".
int32_t AskQuestionYesNoIgnore(ZeControl* owner, const ZeContentPtr& message, int32_t choice, const ZeString& title);
/// The modal result: 3 "Yes", 4 "No", 2 "Cancel" or Escape, 0 closed by the window manager.
int32_t AskQuestionYesNoCancel(ZeControl* owner, const ZeContentPtr& message, int32_t choice, const ZeString& title);
/// The modal result: 1 "Ok", 2 "Cancel" or Escape, 0 closed by the window manager.
int32_t AskQuestionOkCancel(ZeControl* owner, const ZeContentPtr& message, int32_t choice, const ZeString& title);
void ShowMessageWithButton(ZeControl* owner, const ZeContentPtr& message, const ZeContentPtr& button,
                           const ZeString& title);
/// The modal result: 1 first, 2 second or Escape, 0 closed by the window manager.
int32_t AskQuestionTwoButtons(ZeControl* owner, const ZeContentPtr& message, const ZeContentPtr& first,
                              const ZeContentPtr& second, int32_t defaultIndex, const ZeString& title);
/// The modal result: 1, 2 or 3 for the buttons, 0 closed by the window manager. Escape does not answer.
int32_t AskQuestionThreeButtons(ZeControl* owner, const ZeContentPtr& message, const ZeContentPtr& first,
                                const ZeContentPtr& second, const ZeContentPtr& third, int32_t defaultIndex,
                                const ZeString& title);
/// The rich text in the information viewer "help" (at least 500 x 250), with "Ok" and "Cancel" or one
/// "Close" button, each with its help text; true when the first button ended it. No window state.
bool ShowInformationViewer(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool withCancel,
                           const ZeContentPtr& firstHelp, const ZeContentPtr& secondHelp);
/// The information viewer with "Ok" and "Cancel" whose buttons show the given contents instead
/// (an empty content keeps the button's own): true when the first button ended it. While a
/// message-box hook is installed, or before a window system exists, the platform's box asks with
/// the two buttons' texts instead.
bool ShowInformationViewerWithButtons(ZeControl* owner, const ZeContentPtr& content, const ZeString& title,
                                      const ZeContentPtr& firstButton, const ZeContentPtr& secondButton);
/// The error box ("Error", one "Close" button); installed as the built-in error box of ShowErrorBox.
void ZeRunErrorBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title);
/// The question with up to 8 caller-given answers: the index of the answer, or -1 when the box was
/// dismissed without one (Escape, or the window manager). Installed as the window system's question
/// window, so the close confirmation and every AskQuestionWithButtons use it.
int32_t ZeAskQuestionWithButtonsWindow(ZeControl* owner, const ZeString& message, const ZeArray<ZeString>& buttons,
                                       int32_t defaultButton, const ZeString& title);

/// Installs the boxes where the lower layers look for them: the window system's question window,
/// the built-in error box, the preset manager's dialog hooks that are still unset, and the print
/// dialog of ZePrinter. Idempotent.
void ZeRegisterStandardDialogs();
