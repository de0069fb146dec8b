// Shared internals of the standard dialogs.
#include "dialogs/ZeDialogs_Internal.h"

#include "gui/ZeControl.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"

#include <algorithm>

namespace
{
// The GUI module of the window opened last that belongs to one: a dialog without an owner takes
// its look from there, since under a root without a module it would have no style and paint black.
const ZeWindowsModule* ModuleOfLastWindow()
{
    const ZeWindows* windows = ZeWindows::Get();
    if (!windows)
        return nullptr;
    const ZeArray<ZeControl*>& list = windows->GetWindows();
    for (int32_t i = list.Count() - 1; i >= 0; --i)
    {
        const auto* module = dynamic_cast<const ZeWindowsModule*>(list[i]->module);
        if (module && module->GetRootWindow())
            return module;
    }
    return nullptr;
}
} // namespace

ZeControl* ze::detail::DialogRootFor(const ZeControl* owner)
{
    const ZeControl* w = owner ? owner->window : nullptr;
    const auto* module = w ? dynamic_cast<const ZeWindowsModule*>(w->module) : ModuleOfLastWindow();
    if (ZeControl* root = module ? module->GetRootWindow() : nullptr)
        return root;
    static ZeControl s_root(ZeControl::RootTag::Root, nullptr);
    return &s_root;
}

bool ze::detail::PlaceDialogWindow(ZeControl& dialog)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return false;
    dialog.LayoutWindow();
    ZeControl* ownerWin = dialog.ownerWindow;
    const ZeRect area =
        ownerWin && ownerWin->flags.hasNativeWindow ? system->GetWorkArea(ownerWin) : system->GetDefaultWorkArea();
    const ZeSize s = dialog.size;
    const int32_t x = area.x1 + std::max(0, (area.x2 - area.x1 + 1 - s.width) / 2);
    const int32_t y = area.y1 + std::max(0, (area.y2 - area.y1 + 1 - s.height) / 2);
    dialog.position = {x, y};
    if (!dialog.flags.hasNativeWindow)
        system->CreateNativeWindow(&dialog);
    system->SetRect(&dialog, ZeRect{x, y, x + s.width - 1, y + s.height - 1});
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(&dialog))
        windows->AddWindow(&dialog);
    return true;
}
