// ZeMessageDialog and the message boxes built on it; the registration of the standard dialogs.
#include "dialogs/ZeMessageDialog.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeInformationViewer.h"
#include "controls/ZeStatic.h"
#include "core/containers/ZeScopeHolders.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZePrintDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageBox.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int32_t kWindowType = 2;
constexpr int32_t kNormalCaption = 2;
constexpr int32_t kMaxMessageWidth = 800;
constexpr int32_t kMinimalInfoWidth = 150;
constexpr int32_t kButtonHeight = 24;
// Standard pictures of the boxes.
constexpr int32_t kPictureInformation = 2;
constexpr int32_t kPictureQuestion = 3;
constexpr int32_t kPictureError = 4;
constexpr int32_t kNoIcon = -1;
// Caller buttons of AskQuestionWithButtons end the box with their index plus this, so that the
// results of Escape (2) and of a close (0) never read as a button.
constexpr int32_t kIndexedResultBase = 5;

enum class Tint : uint8_t
{
    None,
    Recommended,
    Other,
};

struct ButtonSpec
{
    ZeContentPtr content;
    int32_t result = 1;
    Tint tint = Tint::None;
};

struct BoxSpec
{
    int32_t picture = kPictureQuestion;
    const char* defaultTitle = "Question";
    ZeMessageBoxIcon icon = ZeMessageBoxIcon::Question;
    ButtonSpec buttons[ZeMessageDialog::kMaxButtons];
    int32_t count = 0;
    int32_t defaultIndex = 0;
    bool escapeCloses = true;
    ZeBitmap* bitmap = nullptr;

    /// The text is one of the program's own literals (borrowed by the content).
    void Add(const char* text, int32_t icon, int32_t result, Tint tint = Tint::None)
    {
        AddContent(icon != kNoIcon ? ZeContentPtr_LiteralIcon(text, icon, 1, 24)
                                   : ZeContentPtr(ZeString::Borrow(text), 24),
                   result, tint);
    }
    void AddContent(const ZeContentPtr& content, int32_t result, Tint tint = Tint::None)
    {
        if (count >= ZeMessageDialog::kMaxButtons)
            return;
        buttons[count++] = ButtonSpec{content, result, tint};
    }
};

ZeString TitleOr(const ZeString& title, const char* fallback)
{
    return title.IsEmpty() ? ZeString::FromUTF8(fallback) : title;
}

ZeColor ColorOf(Tint tint)
{
    return ZeColor::FromUInt32(tint == Tint::Recommended ? kZeRecommendedColor : kZeOtherAnswerColor);
}

// The platform's box for a box spec: a notice when it has one button, else a question. Answers the
// modal result of the button chosen, 0 when none was.
int32_t RunOnPlatform(const ZeContentPtr& message, const ZeString& title, const BoxSpec& spec)
{
    ZeMessageBoxRequest request;
    request.text = message.GetDisplayText().ToUTF8();
    request.caption = TitleOr(title, spec.defaultTitle).ToUTF8();
    request.icon = spec.icon;
    if (spec.count <= 1)
    {
        ZeMessageBox::Show(request);
        return spec.count == 1 ? spec.buttons[0].result : 0;
    }
    for (int32_t i = 0; i < spec.count; ++i)
        request.buttons.push_back(spec.buttons[i].content.GetDisplayText().ToUTF8());
    request.defaultButton = spec.defaultIndex >= 0 && spec.defaultIndex < spec.count ? spec.defaultIndex : -1;
    const int32_t answer = ZeMessageBox::Ask(request);
    return answer >= 0 && answer < spec.count ? spec.buttons[answer].result : 0;
}

bool UsePlatformBox()
{
    return ZeWindowSystem::GetCurrent() == nullptr || ZeMessageBox::HasHooks();
}

// The common run of every box: build, lift the forced cursor, fill the buttons, run, destroy.
// addExtra may add controls to the extra row; it runs before the modal run.
int32_t RunBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title, const BoxSpec& spec,
               const std::function<void(ZeMessageDialog&)>& addExtra = {})
{
    if (UsePlatformBox())
        return RunOnPlatform(message, title, spec);
    ZeContentPtr picture;
    if (spec.bitmap)
        picture.Edit().SetBitmap(spec.bitmap);
    else
        picture = ZeContentPtr_StdBitmap(spec.picture);
    auto dialog = std::make_unique<ZeMessageDialog>(owner, TitleOr(title, spec.defaultTitle), message, picture,
                                                    spec.count, spec.defaultIndex);
    ZeNormalCursorGuard normalCursor;
    for (int32_t i = 0; i < spec.count; ++i)
    {
        ZeButton* button = dialog->buttons[i];
        button->SetContent(spec.buttons[i].content);
        button->modalValue = spec.buttons[i].result;
        if (spec.buttons[i].tint != Tint::None)
            button->colorize = ColorOf(spec.buttons[i].tint);
    }
    if (!spec.escapeCloses)
        dialog->flags.closeOnEscape = false;
    if (addExtra)
        addExtra(*dialog);
    return dialog->RunBox();
}

// The notice boxes: one button, no colours, Escape closes.
BoxSpec Notice(int32_t picture, const char* defaultTitle, ZeMessageBoxIcon icon, const char* text, int32_t icon2)
{
    BoxSpec spec;
    spec.picture = picture;
    spec.defaultTitle = defaultTitle;
    spec.icon = icon;
    spec.Add(text, icon2, 1);
    return spec;
}

BoxSpec YesNo(bool yesRecommended)
{
    BoxSpec spec;
    spec.Add("Yes", kZeIconOk, 3, yesRecommended ? Tint::Recommended : Tint::Other);
    spec.Add("No", kZeIconCancel, 4, yesRecommended ? Tint::Other : Tint::Recommended);
    spec.defaultIndex = yesRecommended ? 0 : 1;
    spec.escapeCloses = false;
    return spec;
}

void RunErrorBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title)
{
    RunBox(owner, message, title, Notice(kPictureError, "Error", ZeMessageBoxIcon::Error, "Close", kZeIconClose));
}

ZePresetAnswer PresetYesNoIgnore(ZeControl* window, const ZeString& text)
{
    switch (AskQuestionYesNoIgnore(window, ZeContentPtr(text, 8), 1, ZeString()))
    {
    case 1: return ZePresetAnswer::Yes;
    case -1: return ZePresetAnswer::Ignore;
    default: return ZePresetAnswer::No;
    }
}

void PresetError(ZeControl* window, const ZeString& message)
{
    ShowErrorBox(window, ZeContentPtr(message, 8), ZeString());
}
} // namespace

// [SECTION] The window

ZeMessageDialog::ZeMessageDialog(ZeControl* owner, const ZeString& title, ZeContentPtr message, ZeContentPtr picture,
                                 int32_t count, int32_t defaultIndex)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString())
{
    controlType = kWindowType;
    window = this;
    SetOwnerWindow(owner);
    SetCaption(title, kNormalCaption);
    flags.resizeFromTree = false;
    flags.resizableWidth = false;
    flags.resizableHeight = false;
    flags.closeOnDeactivate = false;
    flags.autoSaveState = false;
    flags.helpKeys = false;
    captionButtonSet = 0;
    buttonCount = std::clamp(count, 0, kMaxButtons);

    image = ZeStatic::ZeStatic_Caption(this, ZeString::Borrow("Image"), picture, false);

    // The message wraps: a one-line text becomes a wrapping one, aligned at the top left.
    ZeContent& text = message.Edit();
    text.alignment = 0;
    if (text.textFlags == 24)
        text.textFlags = 8;
    info = ZeStatic::ZeStatic_Caption(this, ZeString::Borrow("Info"), message, false);
    info->flags.plastic = true;
    info->flags.plasticAdaptSize = true;
    info->layoutRatio = {100, 100};
    info->layoutBorder = {10, 10};
    // The message names paths and files, and repeats what a user typed: it is shown as written,
    // never in the style's capitals.
    info->flags.captionTextOption = false;
    info->minimalClientSize.width = kMinimalInfoWidth;
    SetOverlayControl(info);
    {
        // The window is as wide as the message, but no wider than 800 style units. The message is
        // measured on one line: measured as it wraps, it would be as narrow as its longest word.
        ZeScopedControlDrawer measuring(info);
        int32_t w = 0;
        int32_t h = 0;
        if (!message.IsEmpty())
        {
            ZeContentPtr oneLine = message;
            oneLine.Edit().textFlags = 24;
            oneLine.Edit().ComputeSize(oneLine, measuring.Get(), w, h);
        }
        // Measured in pixels; the minimal client size is in style units.
        minimalClientSize.width = ZeStyleUnitsFromPixels(*this, std::min(w, ScaleWidth(kMaxMessageWidth)), false);
    }

    auto* row = new ZeSideLayout(this, 3);
    for (int32_t i = 0; i < buttonCount; ++i)
    {
        ZeString id = ZeString::Borrow("Button");
        id.Append(ZeString::FromUTF8(std::to_string(i).c_str()));
        auto* button = new ZeButton(this, id, ZeContentPtr(ZeString(), 24));
        button->modalValue = 1;
        button->minimalClientSize.height = std::max(button->minimalClientSize.height, kButtonHeight);
        buttons[i] = button;
        row->AddControl(button);
    }
    if (defaultIndex >= 0 && defaultIndex < buttonCount)
    {
        buttons[defaultIndex]->SetDefault();
        buttons[defaultIndex]->SetFocus();
    }
    extraRow = new ZeSideLayout(this, 3);
    auto* left = new ZeSideLayout(this, 0);
    left->AddControl(image);
}

ZeMessageDialog::~ZeMessageDialog()
{
    if (ZeWindows* windows = ZeWindows::Get(); windows && windows->IsRegisteredWindow(this))
        windows->RemoveWindow(this);
}

void ZeMessageDialog::FitMessage()
{
    // Measured as the box is shown, in the style it paints with.
    ZeContentPtr message = *info->GetContentHandle();
    if (message.IsEmpty())
        return;
    ZeScopedControlDrawer measuring(info);
    ZeContentPtr oneLine = message;
    oneLine.Edit().textFlags = 24;
    int32_t w = 0;
    int32_t h = 0;
    oneLine.Edit().ComputeSize(oneLine, measuring.Get(), w, h);
    int32_t pictureWidth = 0;
    if (ZeContentPtr picture = *image->GetContentHandle(); !picture.IsEmpty())
    {
        int32_t pictureHeight = 0;
        picture.Edit().ComputeSize(picture, measuring.Get(), pictureWidth, pictureHeight);
    }
    // The text keeps the room of its line beside the picture, so that a short message does not
    // wrap into a column; a long one wraps within the window's widest. Its height follows from
    // that width: a shape searched for the screen's aspect (or for the least room) would stand a
    // short message on end, a word or two a line.
    const int32_t besidePicture = ScaleWidth(kMaxMessageWidth) - pictureWidth - 4 * info->layoutBorder.x;
    const int32_t width = std::max(kMinimalInfoWidth, std::min(w + 2, besidePicture));
    int32_t longest = 0;
    const int32_t height = message.Edit().GetHeightForWidth(message, measuring.Get(), width, longest);
    info->flags.plastic = false;
    info->flags.plasticAdaptSize = false;
    info->minimalClientSize = ZeStyleUnitsFromPixels(*info, ZeSize{width, height});
}

int32_t ZeMessageDialog::RunBox()
{
    FitMessage();
    if (!ze::detail::PlaceDialogWindow(*this))
        return 0;
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();

    // A close asked by the window manager is told apart from Escape and the buttons: the box then
    // answers 0 ("none") whatever the loop's cancel result is.
    closedBySystem = false;
    auto savedQuery = system->queryClose;
    system->queryClose = [this, savedQuery](ZeControl* w)
    {
        if (w == this)
        {
            closedBySystem = true;
            return true;
        }
        return savedQuery ? savedQuery(w) : true;
    };
    auto restore = ZeScopeExit([system, savedQuery]() noexcept { system->queryClose = savedQuery; });
    if (const auto& shown = ZeGetMessageDialogHooks().dialogShown)
    {
        // The hook sees the box shown, its buttons placed: only a shown window places its controls.
        ShowWindow();
        shown(this);
    }
    const int32_t result = RunModal();
    return closedBySystem ? 0 : result;
}

ZeMessageDialogHooks& ZeGetMessageDialogHooks() noexcept
{
    static ZeMessageDialogHooks s_hooks;
    return s_hooks;
}

// [SECTION] The boxes

void ZeRunErrorBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title)
{
    RunErrorBox(owner, message, title);
}

void ShowInformationBox(ZeControl* owner, const ZeContentPtr& message, const ZeString& title)
{
    RunBox(owner, message, title,
           Notice(kPictureInformation, "Information", ZeMessageBoxIcon::Information, "Close", kZeIconClose));
}

void ShowInformationBoxWithBitmap(ZeControl* owner, const ZeContentPtr& message, const ZeString& title,
                                  ZeBitmap* bitmap)
{
    BoxSpec spec = Notice(kPictureInformation, "Information", ZeMessageBoxIcon::Information, "Close", kZeIconClose);
    spec.bitmap = bitmap;
    RunBox(owner, message, title, spec);
}

void ShowInformationBoxOk(ZeControl* owner, const ZeContentPtr& message, const ZeString& title)
{
    RunBox(owner, message, title,
           Notice(kPictureInformation, "Information", ZeMessageBoxIcon::Information, "Ok", kZeIconOk));
}

bool AskQuestion(ZeControl* owner, const ZeContentPtr& message, bool yesRecommended, const ZeString& title)
{
    return RunBox(owner, message, title, YesNo(yesRecommended)) == 3;
}

bool AskQuestionNeverAgain(ZeControl* owner, const ZeContentPtr& message, bool& neverAgain, bool yesRecommended,
                           const ZeString& title)
{
    uint8_t checked = 0;
    const int32_t result =
        RunBox(owner, message, title, YesNo(yesRecommended),
               [&checked](ZeMessageDialog& dialog)
               {
                   auto* box = new ZeCheckBox(&dialog, ZeString::Borrow("NeverAgain"),
                                              ZeContentPtr(ZeString::FromUTF8("Never show this window again."), 24),
                                              ZeCheckStateReference::Outside(&checked));
                   dialog.extraRow->AddControl(box);
               });
    neverAgain = checked != 0;
    return result == 3;
}

int32_t AskQuestionYesNoIgnore(ZeControl* owner, const ZeContentPtr& message, int32_t choice, const ZeString& title)
{
    BoxSpec spec;
    spec.Add("Yes", kZeIconOk, 3, choice == 0 ? Tint::Other : Tint::Recommended);
    spec.Add("No", kZeIconCancel, 4, choice == 0 ? Tint::Recommended : Tint::Other);
    spec.Add("Ignore", kZeIconHelp, 1);
    spec.defaultIndex = choice == 0 ? 0 : (choice == 1 ? 1 : 2);
    spec.escapeCloses = false;
    switch (RunBox(owner, message, title, spec))
    {
    case 3: return 1;
    case 1: return -1;
    default:
        // "No", and a close by the window manager: the caller aborts and rewrites nothing.
        return 0;
    }
}

int32_t AskQuestionYesNoCancel(ZeControl* owner, const ZeContentPtr& message, int32_t choice, const ZeString& title)
{
    BoxSpec spec;
    const int32_t defaultIndex = choice == 1 ? 0 : (choice == 0 ? 1 : 2);
    spec.Add("Yes", kZeIconOk, 3, defaultIndex == 0 ? Tint::Recommended : Tint::Other);
    spec.Add("No", kZeIconCancel, 4, defaultIndex == 1 ? Tint::Recommended : Tint::Other);
    spec.Add("Cancel", kZeIconCancel, 2, defaultIndex == 2 ? Tint::Recommended : Tint::Other);
    spec.defaultIndex = defaultIndex;
    return RunBox(owner, message, title, spec);
}

int32_t AskQuestionOkCancel(ZeControl* owner, const ZeContentPtr& message, int32_t choice, const ZeString& title)
{
    BoxSpec spec;
    spec.Add("Ok", kZeIconOk, 1, choice == 0 ? Tint::Recommended : Tint::Other);
    spec.Add("Cancel", kZeIconCancel, 2, choice == 1 ? Tint::Recommended : Tint::Other);
    spec.defaultIndex = choice == 0 ? 1 : 0;
    return RunBox(owner, message, title, spec);
}

void ShowMessageWithButton(ZeControl* owner, const ZeContentPtr& message, const ZeContentPtr& button,
                           const ZeString& title)
{
    BoxSpec spec;
    spec.defaultTitle = "Info";
    spec.AddContent(button, 1);
    RunBox(owner, message, title, spec);
}

int32_t AskQuestionTwoButtons(ZeControl* owner, const ZeContentPtr& message, const ZeContentPtr& first,
                              const ZeContentPtr& second, int32_t defaultIndex, const ZeString& title)
{
    BoxSpec spec;
    spec.AddContent(first, 1, defaultIndex == 0 ? Tint::Recommended : Tint::Other);
    spec.AddContent(second, 2, defaultIndex == 1 ? Tint::Recommended : Tint::Other);
    spec.defaultIndex = defaultIndex;
    return RunBox(owner, message, title, spec);
}

int32_t AskQuestionThreeButtons(ZeControl* owner, const ZeContentPtr& message, const ZeContentPtr& first,
                                const ZeContentPtr& second, const ZeContentPtr& third, int32_t defaultIndex,
                                const ZeString& title)
{
    BoxSpec spec;
    spec.AddContent(first, 1, defaultIndex == 0 ? Tint::Recommended : Tint::Other);
    spec.AddContent(second, 2, defaultIndex == 1 ? Tint::Recommended : Tint::Other);
    spec.AddContent(third, 3, defaultIndex == 2 ? Tint::Recommended : Tint::Other);
    spec.defaultIndex = defaultIndex;
    spec.escapeCloses = false;
    return RunBox(owner, message, title, spec);
}

namespace
{
/// Runs a viewer of the box functions modally (at least 500 x 250, no window state); true when
/// its first button ended it.
bool RunInformationViewer(ZeInformationViewer& viewer)
{
    viewer.minimalClientSize = ZeSize{500, 250};
    viewer.flags.autoSaveState = false;
    ZeNormalCursorGuard normalCursor;
    ze::detail::PlaceDialogWindow(viewer);
    if (const auto& shown = ZeGetMessageDialogHooks().viewerShown)
    {
        viewer.ShowWindow(); // the hook works the viewer's placed controls
        shown(&viewer);
    }
    return viewer.RunModal() == 1;
}
} // namespace

bool ShowInformationViewer(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool withCancel,
                           const ZeContentPtr& firstHelp, const ZeContentPtr& secondHelp)
{
    if (!ZeWindowSystem::GetCurrent())
        return false;
    auto viewer =
        std::make_unique<ZeInformationViewer>(ze::detail::DialogRootFor(owner), owner, ZeString::Borrow("help"),
                                              content, title, withCancel, &firstHelp, &secondHelp);
    return RunInformationViewer(*viewer);
}

bool ShowInformationViewerWithButtons(ZeControl* owner, const ZeContentPtr& content, const ZeString& title,
                                      const ZeContentPtr& firstButton, const ZeContentPtr& secondButton)
{
    if (UsePlatformBox())
    {
        BoxSpec spec;
        spec.picture = kPictureInformation;
        spec.defaultTitle = "Information";
        spec.icon = ZeMessageBoxIcon::Information;
        spec.AddContent(firstButton.IsEmpty() ? ZeContentPtr(ZeString("Ok"), 24) : firstButton, 1);
        spec.AddContent(secondButton.IsEmpty() ? ZeContentPtr(ZeString("Cancel"), 24) : secondButton, 2);
        return RunOnPlatform(content, title, spec) == 1;
    }
    auto viewer = std::make_unique<ZeInformationViewer>(
        ze::detail::DialogRootFor(owner), owner, ZeString::Borrow("help"), content, title, true, nullptr, nullptr);
    if (!firstButton.IsEmpty())
        viewer->firstButton->SetContent(firstButton);
    if (!secondButton.IsEmpty())
        viewer->secondButton->SetContent(secondButton);
    return RunInformationViewer(*viewer);
}

int32_t ZeAskQuestionWithButtonsWindow(ZeControl* owner, const ZeString& message, const ZeArray<ZeString>& buttons,
                                       int32_t defaultButton, const ZeString& title)
{
    BoxSpec spec;
    const int32_t count = std::min<int32_t>(buttons.Count(), ZeMessageDialog::kMaxButtons);
    for (int32_t i = 0; i < count; ++i)
        spec.AddContent(ZeContentPtr(buttons[i], 24), kIndexedResultBase + i,
                        i == defaultButton ? Tint::Recommended : Tint::Other);
    spec.defaultIndex = defaultButton;
    const int32_t result = RunBox(owner, ZeContentPtr(message, 8), title, spec);
    return result >= kIndexedResultBase ? result - kIndexedResultBase : -1;
}

void ZeRegisterStandardDialogs()
{
    ZeWindowSystem::s_questionWindow = &ZeAskQuestionWithButtonsWindow;
    SetBuiltInErrorBox(&ZeRunErrorBox);
    ZePresetDialogHooks hooks = ZePresetManager::GetDialogHooks();
    if (!hooks.askYesNoIgnore)
        hooks.askYesNoIgnore = &PresetYesNoIgnore;
    if (!hooks.showError)
        hooks.showError = &PresetError;
    ZePresetManager::SetDialogHooks(hooks);
    ZeRegisterEditDialogs();
    ZeRegisterFileDialogs();
    ZeRegisterPresetWindows();
    ZeRegisterPrintDialog();
}
