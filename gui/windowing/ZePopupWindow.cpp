// ZePopupWindow: construction, showing at the pointer and the item chosen.
#include "gui/windowing/ZePopupWindow.h"

#include "gui/windowing/ZeWindowSystem.h"

#include <algorithm>

namespace
{
// Windows are made under a root pseudo-control; a popup only needs the mark that makes it a window
// of its own, and takes the module of its owner afterwards.
ZeControl& PopupRoot()
{
    static ZeControl s_root(ZeControl::RootTag::Root, nullptr);
    return s_root;
}
} // namespace

ZePopupWindow::ZePopupWindow(ZeControl* owner, const ZeString& name)
    : ZeControl(&PopupRoot(), name)
{
    module = owner ? owner->module : nullptr;
    // As every window: moved by its background, resizable as its tree allows, and no stop of
    // the tab ring itself (the focus goes to its first control that takes it).
    flags.movableByBackground = true;
    if (flags.resizeFromTree)
        flags.resizableWidth = flags.resizableHeight = true;
    flags.tabStop = false;
    flags.modal = false;
    controlType = 23;
    captionType = 0;
    caption = ZeString();
    flags.activateOnAnyClick = true;
    flags.closeOnDeactivate = true;
    flags.styleCaption = false;
    flags.moveToScreenCenter = false;
    flags.autoSaveState = false;
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        system->CreateNativeWindow(this);
    SetOwnerWindow(owner ? owner->window : nullptr);
    // Laid out once, so that what is added to it later is laid out as it comes.
    LayoutWindow();
}

// The item event, a member, goes before the control part, so no handler runs on a half-destroyed
// popup.
ZePopupWindow::~ZePopupWindow() = default;

void ZePopupWindow::ShowAtCursor()
{
    ComputeMinimalSize();
    if (size.width < minimalSize.width || size.height < minimalSize.height)
        size = ZeSize{std::max(size.width, minimalSize.width), std::max(size.height, minimalSize.height)};
    MoveWindowTo(GetCursorPosition());
    ShowModalNonBlocking();
}

void ZePopupWindow::OnItemChosen(int64_t value)
{
    // The chosen value is the result: closing the popup the plain way would overwrite it with the
    // cancel result 2.
    const int32_t result = static_cast<int32_t>(value);
    if (flags.modal && flags.hasNativeWindow)
        EndModal(result);
    else
    {
        modalResult = result;
        CloseWindow();
        modalResult = result;
    }
    ZeControlEventArgs args;
    args.code = value;
    args.control = this;
    ItemChosenEvent.Post(args);
}
