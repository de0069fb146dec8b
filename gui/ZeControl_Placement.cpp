// ZeControl placement below another control, and the forwarding of change events between controls.
#include "gui/ZeControl.h"

#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"

#include <algorithm>

void ZeControl::PlaceBelow(const ZeControl* anchor)
{
    if (!IsWindow())
        return;
    flags.moveToScreenCenter = false;
    flags.saveWindowPos = false;
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system || !anchor || !anchor->window)
        return;
    LayoutWindow();
    const ZeSize own = GetShownSize();
    const ZeSize other = anchor->GetShownSize();
    const ZeControl* anchorWindow = anchor->window;
    const ZePoint origin{anchorWindow->position.x + anchor->windowPosition.x,
                         anchorWindow->position.y + anchor->windowPosition.y};
    const ZeRect area = anchorWindow->flags.hasNativeWindow ? system->GetWorkArea(const_cast<ZeControl*>(anchorWindow))
                                                            : system->GetDefaultWorkArea();
    int32_t x = origin.x + (other.width - own.width) / 2;
    int32_t y = origin.y + other.height;
    // Kept inside the work area: moved left or up onto its right or bottom edge first, then right or
    // down onto its left or top edge, which win for a window larger than the area.
    x = std::clamp(x, area.x1, std::max(area.x1, area.x2 - own.width + 1));
    y = std::clamp(y, area.y1, std::max(area.y1, area.y2 - own.height + 1));
    if (!flags.hasNativeWindow)
        system->CreateNativeWindow(this);
    position = ZePoint{x, y};
    system->SetRect(this, ZeRect{x, y, x + own.width - 1, y + own.height - 1});
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(this))
        windows->AddWindow(this);
}

void ZeControl::ForwardChangeEvent(ZeControl* receiver, ZeControl* source)
{
    if (!receiver || !source)
        return;
    // AddHandler records the subscription with the receiver under the global event lock.
    source->ChangeEvent.AddHandler(receiver,
                                   [receiver](ZeControlEventArgs&) {
                                       receiver->ChangeEvent.Post(ZeControlEventArgs{0, receiver, {}});
                                   });
}
