// ZeInformationViewer: the rich-text window with its button row, and the modal help dialog.
#include "controls/ZeInformationViewer.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZeScroller.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int32_t kWindowType = 2;
constexpr int32_t kNormalCaption = 2;
// Caption buttons close, maximize, minimize and collapse.
constexpr uint8_t kFrameButtons = 23;
constexpr int32_t kDisplayInBrowserResult = 3;

constexpr char kGenerateHelp[] =
    "<name>Display in web browser</name> button generates the documentation as an HTML page and opens it in your "
    "web browser. That way it may be easier for you to read and you can browse it offline without having the "
    "software open, on your mobile device for instance.";

// One standard button of the bottom row with its modal result and help content.
ZeButton* AddRowButton(ZeControl* window, ZeLayout* row, const char* id, int32_t kind, int32_t result,
                       const ZeContentPtr* help)
{
    ZeButton* button = ZeButton::ZeButton_Standard(window, ZeString::Borrow(id), kind);
    button->modalValue = result;
    if (help != nullptr && !help->IsEmpty())
        button->SetHelp(help->GetText());
    row->AddControl(button);
    return button;
}

// The bottom row goes first in the layout list, so it takes the bottom strip before the view.
ZeLayout* NewBottomRow(ZeControl* window)
{
    auto* row = new ZeSideLayout(window, 3);
    row->MoveInOwner(window, 1 - window->layouts.Count());
    return row;
}

// The module's root pseudo-control under which its windows are made, or null.
ZeControl* ModuleRootOf(const ZeControl* control) noexcept
{
    const auto* module = control ? dynamic_cast<const ZeWindowsModule*>(control->module) : nullptr;
    return module ? module->GetRootWindow() : nullptr;
}
} // namespace

ZeInformationViewer::ZeInformationViewer(ZeControl* root, ZeControl* owner, const ZeString& id,
                                         const ZeContentPtr& content, const ZeString& title, bool okAndCancel,
                                         const ZeContentPtr* firstHelp, const ZeContentPtr* secondHelp)
    : ZeControl(root, id)
{
    controlType = kWindowType;
    ZeControl* ownerWin = owner ? owner->window : nullptr;
    if (ownerWin)
    {
        style = ownerWin->GetStyle();
        ownerWindow = ownerWin;
        ownerWin->ownedWindows.Add(this);
    }
    SetCaption(title.IsEmpty() ? ZeString("Information") : title, kNormalCaption);

    viewer = ZeScroller::ZeScroller_Text(this, ZeString("viewer"), content, true);
    viewer->controlType = 1;
    SetOverlayControl(viewer);

    ZeLayout* row = NewBottomRow(this);
    if (okAndCancel)
    {
        firstButton = AddRowButton(this, row, "Ok", 0, 1, firstHelp);
        secondButton = AddRowButton(this, row, "Cancel", 1, 2, secondHelp);
    }
    else
    {
        firstButton = AddRowButton(this, row, "Close", 2, 1, firstHelp);
    }
    firstButton->SetDefault();
}

ZeInformationViewer::~ZeInformationViewer()
{
    if (ZeWindows* windows = ZeWindows::Get(); windows && windows->IsRegisteredWindow(this))
        windows->RemoveWindow(this);
}

bool ZeRunHelpDialog(ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool frameButtons)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return false;
    // Without a GUI module (tools, tests) a root of our own marks the dialog as a window; it only
    // has to outlive the dialog's construction.
    ZeControl localRoot(ZeControl::RootTag::Root, owner ? owner->module : nullptr);
    ZeControl* root = ModuleRootOf(owner);
    if (!root)
        root = &localRoot;
    auto dialog =
        std::make_unique<ZeInformationViewer>(root, owner, ZeString("help"), content, title, false, nullptr, nullptr);
    // A wait cursor of a running operation must not cover the help window.
    ZeNormalCursorGuard normalCursor;
    dialog->minimalClientSize.width = 400;
    dialog->flags.autoSaveState = false;
    if (frameButtons)
        dialog->captionButtonSet = kFrameButtons;

    ZeContentPtr generateText(ZeString("Display in web browser"), 24);
    auto* generate = new ZeButton(dialog.get(), ZeString("Generate"), generateText);
    generate->modalValue = kDisplayInBrowserResult;
    generate->SetHelp(ZeString(kGenerateHelp));
    generate->minimalClientSize.height = std::max(generate->minimalClientSize.height, 24);
    // Before "Close" in the button row, and in the child order as well, so that the children walk
    // the row as it is shown. The window itself still takes the first focus, not a button.
    dialog->layouts[0]->InsertControl(0, generate);
    int32_t closeIndex = 0;
    while (closeIndex < dialog->children.Count() && dialog->children[closeIndex] != dialog->firstButton)
        ++closeIndex;
    dialog->MoveLastChildTo(closeIndex);

    // Laid out at its own size, centred on the work area of the owner's screen.
    dialog->LayoutWindow();
    ZeControl* ownerWin = owner ? owner->window : nullptr;
    const ZeRect area =
        ownerWin && ownerWin->flags.hasNativeWindow ? system->GetWorkArea(ownerWin) : system->GetDefaultWorkArea();
    const ZeSize size = dialog->size;
    const int32_t x = area.x1 + std::max(0, (area.x2 - area.x1 + 1 - size.width) / 2);
    const int32_t y = area.y1 + std::max(0, (area.y2 - area.y1 + 1 - size.height) / 2);
    dialog->position = {x, y};
    system->CreateNativeWindow(dialog.get());
    system->SetRect(dialog.get(), ZeRect{x, y, x + size.width - 1, y + size.height - 1});
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(dialog.get()))
        windows->AddWindow(dialog.get());

    if (const auto& shown = GetHelpHooks().dialogShown)
    {
        dialog->ShowWindow(); // the hook works the dialog's placed controls
        shown(dialog.get());
    }
    const int32_t result = dialog->RunModal();
    return result == kDisplayInBrowserResult;
}
