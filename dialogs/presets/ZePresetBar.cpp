// ZePresetBar: the preset manager's caption buttons in an editor window, and the same as ordinary buttons.
#include "dialogs/presets/ZePresetBar.h"

#include "controls/ZeButton.h"
#include "core/ZeException.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "presets/ZePresetManager.h"

namespace
{
constexpr uint8_t kTextFlags = 24;

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, kTextFlags);
    return content;
}

ZeContentPtr TextIconContent(const ZeString& text, int32_t icon)
{
    ZeContentPtr content(text, kTextFlags);
    // The icon is added to content that already holds the text, so text and icon share one content
    // object; IconContent above builds the variant without text.
    content.Edit().SetIcon(icon);
    return content;
}

const char kPresetsHelp[] =
    "<name><img icon=presets /> Presets</name> button displays a window where you can load and manage available "
    "presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.";
const char kPreviousHelp[] = "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.";
const char kNextHelp[] = "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.";
const char kRandomHelp[] = "<name><img icon=randomize> Randomize</name> button loads a random preset.";
const char kReplaceHelp[] = "<name><img icon=save> Save</name> button replaces the current preset.";
const char kRandomizerHelp[] =
    "<name><img icon=randomize> Random</name> button generates random settings using the existing presets.";
const char kCopyHelp[] =
    "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.";
const char kPasteHelp[] =
    "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.";
const char kLoadHelp[] = "<name><img icon=load> Load</name> button loads the settings from a file of your choice.";
const char kSaveHelp[] = "<name><img icon=save> Save</name> button saves the settings to a file of your choice.";

// The bar's positions in the caption row.
constexpr int16_t kPresetsPosition = 156;
constexpr int16_t kPreviousPosition = 157;
constexpr int16_t kNextPosition = 158;
constexpr int16_t kRandomPosition = 159;
constexpr int16_t kReplacePosition = 160;
constexpr int16_t kCreatePosition = 161;
constexpr int16_t kClipboardPosition = 165;
constexpr int16_t kRandomizerPosition = 166;
constexpr int16_t kFilePosition = 176;

// The buttons' actions; each receives the clicked control as the place for menus and dialogs.
enum class BarAction
{
    Previous,
    Next,
    Random,
    Replace,
    Create,
    Randomizer,
    Copy,
    Paste,
    Load,
    Save,
};

// The event system would swallow a failure silently ("No preset is selected.", a damaged preset, a
// file that cannot be written); the user is told at the button instead.
template <class F> void Reported(ZeControl* clicked, F&& action)
{
    // Catches ZeException alone; other exception types pass through to the caller. The box is
    // attached to the clicked control, which is why every action is handed that control.
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(clicked, ZeContentPtr(e.GetMessage(), kTextFlags), ZeString());
    }
}

void Perform(ZePresetManager& manager, BarAction action, ZeControl* clicked)
{
    // The switch is the one place that ties an action to a manager or menu call, so a new
    // BarAction needs a case here. Replace and Randomizer are wrapped in Reported at this level;
    // the other actions are called directly.
    switch (action)
    {
    // The second argument is the step through the presets: -1 goes one back, 1 goes one forward.
    case BarAction::Previous: manager.SelectRelativePreset(clicked, -1); break;
    case BarAction::Next: manager.SelectRelativePreset(clicked, 1); break;
    case BarAction::Random: manager.SelectRandomPreset(clicked); break;
    case BarAction::Replace: Reported(clicked, [&] { manager.ReplaceCurrentPreset(clicked, false); }); break;
    case BarAction::Create: manager.OnCreateClick(clicked); break;
    case BarAction::Randomizer: Reported(clicked, [&] { manager.RunRandomizer(); }); break;
    case BarAction::Copy: ZePresetMenu::ClipboardCopy(manager, clicked); break;
    case BarAction::Paste: ZePresetMenu::ClipboardPaste(manager, clicked); break;
    case BarAction::Load: ZePresetMenu::FileLoad(manager, clicked); break;
    case BarAction::Save: ZePresetMenu::FileSave(manager, clicked); break;
    }
}

template <class Event> void Connect(Event& event, ZePresetManager* manager, BarAction action)
{
    // The manager is registered as the handler's owner and also captured as a raw pointer, so it
    // must outlive the connection. The action is copied, so the caller's ButtonSpec may go right
    // after this. The template serves both ClickEvent of caption buttons and clickEvent of
    // ordinary ones.
    event.AddHandler(manager,
                     [manager, action](ZeControlEventArgs& args) { Perform(*manager, action, args.GetControl()); });
}

// One button's description. The strings are borrowed literals; the code that reads them turns them
// into ZeString, so the record is needed only while the buttons are made.
struct ButtonSpec
{
    const char* id;
    int32_t icon;
    BarAction action;
    const char* help;
};

// The "Presets" button's click: the preset menu in menu mode, else the preset window.
template <class Event> void ConnectPresets(Event& event, ZePresetManager* manager, bool menuMode)
{
    if (menuMode)
        event.AddHandler(manager,
                         [manager](ZeControlEventArgs& args) { ZePresetMenu::OnPresetsMenuClick(*manager, args); });
    else
        event.AddHandler(manager,
                         [manager](ZeControlEventArgs& args) { ZePresetMenu::OnPresetsClick(*manager, args); });
}

// Two buttons at one position, in creation order; the second ends the group with a gap.
void AddButtonPair(ZePresetManager& manager, ZeControl* window, int16_t position, const ButtonSpec& first,
                   const ButtonSpec& second)
{
    // Iterates over addresses instead of copies, because the gap below is decided by comparing the
    // pointer with that of the second record.
    for (const ButtonSpec* spec : {&first, &second})
    {
        auto* button =
            new ZeCaptionButton(ZeString::FromUTF8(spec->id), IconContent(spec->icon), false, ZeBoolBinding());
        // The manager gets its pointer here, while the window's caption takes the button two lines
        // below; the manager's pointer is a plain reference and gives it no ownership.
        manager.AddBarButton(button);
        Connect(button->ClickEvent, &manager, spec->action);
        window->AddCaptionButton(button);
        button->position = position;
        button->SetHelp(ZeString::FromUTF8(spec->help));
        button->gap = spec == &second;
    }
}
} // namespace

// [SECTION] The "Presets" button

ZePresetCaptionButton::ZePresetCaptionButton(const ZeString& id, const ZeContentPtr& content, ZeControl* owning)
    : ZeCaptionButton(id, content, false, ZeBoolBinding())
    , owningControl(owning)
{
}

ZePresetCaptionButton::~ZePresetCaptionButton()
{
    // The manager lets go of the button before any of it is destroyed.
    ZePresetCaptionButtonArgs args;
    // Handlers receive the bare pointer, so they may use it during the call but must not keep it.
    args.button = this;
    // Run synchronously because the button is still complete at this point; a delayed run would
    // hand out a pointer to destroyed memory. CreatePresetButtons connects ForgetPresetBar to this
    // event.
    DestroyEvent.ExecuteImmediately(args);
}

// [SECTION] Caption buttons

ZeCaptionButton* ZePresetBar::CreatePresetButtons(ZePresetManager& manager, ZeControl* window, int32_t showName,
                                                  bool menuMode, bool withRandom, bool withNavigation)
{
    ZeContentPtr nameContent = IconContent(kZeIconPresets);
    if (showName != 0)
    {
        // The name shown at first is that of the current preset. With no name, as when no named
        // preset is loaded, the default caption stands in so that the button is not blank.
        const ZeString& name = manager.GetCurrentPreset().name;
        nameContent = TextIconContent(name.IsEmpty() ? manager.GetDefaultCaption() : name, kZeIconPresets);
    }

    auto* presets = new ZePresetCaptionButton(ZeString("Presets"), IconContent(kZeIconPresets), window);
    // The manager is told whether the button shows a name, which is the case for a positive
    // showName only; zero and negative values both leave a plain icon button.
    manager.SetPresetsButton(presets, showName > 0);
    manager.AddBarButton(presets);
    ZePresetManager* owner = &manager;
    // One handler on "Presets" clears the manager's pointers to the whole bar, so the other
    // buttons need no destruction event of their own. A bar without "Presets" does not get this
    // connection.
    presets->DestroyEvent.AddHandler(owner, [owner](ZePresetCaptionButtonArgs&) { owner->ForgetPresetBar(); });
    presets->position = kPresetsPosition;
    if (showName > 0)
    {
        // Replaces the icon given to the constructor by icon and name, and lets the button widen
        // with the caption up to 320.
        presets->content = nameContent;
        presets->showContent = true;
        presets->layoutRatioX = 100;
        presets->maxWidth = 320;
    }
    ConnectPresets(presets->ClickEvent, owner, menuMode);
    // The documentation handler describes the preset window, so it is connected only when a click
    // opens that window and not the menu.
    if (!menuMode)
        presets->DocumentationEvent.AddHandler(owner, [owner](ZeCaptionButtonDocumentArgs& args)
                                               { ZeDocumentPresetWindow(*owner, args); });
    window->AddCaptionButton(presets);
    presets->SetHelp(ZeString::FromUTF8(kPresetsHelp));

    // Follows the most recently added button, so the closing gap lands on the end of the group
    // whatever the options left out. With navigation, random, showName 1 and no secret features
    // the order is Presets, Previous, Next, Random, Create, and Create gets the gap; with all
    // options off Presets gets it.
    ZeCaptionButton* last = presets;
    // Captures by reference, which holds because the lambda is used within this function only. The
    // click handlers that outlive it are made by Connect and copy the manager pointer.
    auto add = [&](const char* id, int32_t icon, int16_t position, BarAction action, const char* help)
    {
        auto* button = new ZeCaptionButton(ZeString::FromUTF8(id), IconContent(icon), false, ZeBoolBinding());
        manager.AddBarButton(button);
        Connect(button->ClickEvent, owner, action);
        window->AddCaptionButton(button);
        button->position = position;
        if (help)
            button->SetHelp(ZeString::FromUTF8(help));
        last = button;
    };
    if (withNavigation)
    {
        add("Previous", kZeIconLeftTriangle, kPreviousPosition, BarAction::Previous, kPreviousHelp);
        add("Next", kZeIconRightTriangle, kNextPosition, BarAction::Next, kNextHelp);
    }
    if (withRandom)
        add("Random", kZeIconRandomize, kRandomPosition, BarAction::Random, kRandomHelp);
    // These two act on the preset whose name the bar displays, so they need a positive showName as
    // well as navigation. Without the secret features position 160 stays empty and "Create" keeps
    // 161.
    if (withNavigation && showName > 0)
    {
        if (ZePresetManager::GetSecretFeatures())
            add("Save", kZeIconSave, kReplacePosition, BarAction::Replace, kReplaceHelp);
        add("Create", kZeIconAdd, kCreatePosition, BarAction::Create, nullptr);
    }
    last->gap = true;
    return presets;
}

ZeCaptionButton* ZePresetBar::AddRandomButton(ZePresetManager& manager, ZeControl* window, bool withText,
                                              bool withHandler)
{
    ZeContentPtr content = withText ? ZeContentPtr(ZeString("Random"), kTextFlags) : IconContent(kZeIconRandomize);
    auto* button = new ZeCaptionButton(ZeString("Random"), content, false, ZeBoolBinding());
    manager.AddBarButton(button);
    // Without the handler a click does nothing by itself; the caller is expected to connect its
    // own to the returned button.
    if (withHandler)
        Connect(button->ClickEvent, &manager, BarAction::Randomizer);
    window->AddCaptionButton(button);
    button->position = kRandomizerPosition;
    button->SetHelp(ZeString::FromUTF8(kRandomizerHelp));
    button->gap = true;
    return button;
}

void ZePresetBar::AddClipboardButtons(ZePresetManager& manager, ZeControl* window)
{
    // Both records are temporaries that live until the call returns, which is long enough since
    // AddButtonPair copies what it needs from them.
    AddButtonPair(manager, window, kClipboardPosition, {"Copy", kZeIconClipboardCopy, BarAction::Copy, kCopyHelp},
                  {"Paste", kZeIconClipboardPaste, BarAction::Paste, kPasteHelp});
}

void ZePresetBar::AddFileButtons(ZePresetManager& manager, ZeControl* window)
{
    AddButtonPair(manager, window, kFilePosition, {"Load", kZeIconLoad, BarAction::Load, kLoadHelp},
                  {"Save", kZeIconSave, BarAction::Save, kSaveHelp});
}

void ZePresetBar::CreateControls(ZePresetManager& manager, ZeControl* window, int32_t showName, bool randomWithText)
{
    // Creation order differs from the position numbers here: the randomizer's button, at 166, is
    // made before "Presets" at 156.
    AddRandomButton(manager, window, randomWithText, true);
    CreatePresetButtons(manager, window, showName, false, true, true);
    AddClipboardButtons(manager, window);
}

void ZePresetBar::CreateControlsWithFiles(ZePresetManager& manager, ZeControl* window, int32_t showName,
                                          bool randomWithText)
{
    CreateControls(manager, window, showName, randomWithText);
    AddFileButtons(manager, window);
}

// [SECTION] Panel buttons

ZeButton* ZePresetBar::CreatePresetPanelButtons(ZePresetManager& manager, ZeLayout* layout, ZeControl* parent,
                                                bool noStretch, const ZePresetPanelButtonOptions& options)
{
    // Without a parent the buttons belong to the manager's window, so the manager must have one in
    // that case.
    ZeControl* owner = parent ? parent : manager.GetWindow();
    ZeContentPtr content =
        options.withText ? TextIconContent(manager.GetDefaultCaption(), kZeIconPresets) : IconContent(kZeIconPresets);
    // Neither AddBarButton nor SetPresetsButton is called for these buttons, so the manager holds
    // no pointer to them and no destruction handler is needed. The text is the default caption,
    // fixed at creation, and not the current preset's name.
    auto* presets = new ZeButton(owner, ZeString("Presets"), content);
    if (noStretch)
        presets->layoutRatio = ZePoint{0, 0};
    ConnectPresets(presets->clickEvent, &manager, options.menuMode);
    presets->SetHelp(ZeString::FromUTF8(kPresetsHelp));
    layout->AddControl(presets);
    const ButtonSpec entries[] = {{"Previous", kZeIconLeftTriangle, BarAction::Previous, kPreviousHelp},
                                  {"Next", kZeIconRightTriangle, BarAction::Next, kNextHelp},
                                  {"Random", kZeIconRandomize, BarAction::Random, kRandomHelp}};
    for (const ButtonSpec& e : entries)
    {
        auto* button = new ZeButton(owner, ZeString::FromUTF8(e.id), IconContent(e.icon));
        // The three small buttons give up horizontal stretching in every case; noStretch concerns
        // "Presets" alone, which otherwise takes the spare width of the row.
        button->layoutRatio.x = 0;
        Connect(button->clickEvent, &manager, e.action);
        button->SetHelp(ZeString::FromUTF8(e.help));
        layout->AddControl(button);
    }
    return presets;
}
