// ZeControl: the caption-button items of a control and the caption hit test.
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeWindows.h"

#include <algorithm>

namespace
{
// The caption panel makes, drops and orders the items' buttons at the window's next layout pass.
void RelayoutCaption(ZeControl* control)
{
    ZeControl* win = control->window;
    if (!win || !win->flags.layoutLive)
        return;
    win->flags.minimalSizeValid = false;
    win->RequestRepaint();
}
} // namespace

void ZeControl::AddCaptionButton(ZeCaptionButton* button)
{
    InsertCaptionButton(captionButtons.Count(), button);
}

void ZeControl::InsertCaptionButton(int32_t index, ZeCaptionButton* button)
{
    ZE_ASSERT(button && "ZeControl::InsertCaptionButton: no button");
    captionButtons.Insert(std::clamp(index, 0, captionButtons.Count()), button);
    button->owner = this;
    if (!button->keepOwnColor)
        button->colorize = colorize;
    RelayoutCaption(this);
}

void ZeControl::RemoveCaptionButton(ZeCaptionButton* button)
{
    int32_t at = -1;
    for (int32_t i = 0; i < captionButtons.Count() && at < 0; ++i)
        at = captionButtons[i] == button ? i : -1;
    if (at < 0)
        throw ZeException(ZeString(), ZeString("Index out of range."));
    captionButtons.RemoveAt(at, true, false);
    button->owner = nullptr;
    RelayoutCaption(this);
}

void ZeControl::DeleteCaptionButtons() noexcept
{
    // Each item leaves the list before it dies, so nothing reached from its destructor sees it.
    while (!captionButtons.IsEmpty())
    {
        ZeCaptionButton* button = captionButtons[captionButtons.Count() - 1];
        captionButtons.RemoveAt(captionButtons.Count() - 1, true, false);
        button->owner = nullptr;
        delete button;
    }
}

bool ZeControl::IsPointInCaption(ZePoint point) const
{
    ZeObject* s = GetScaledStyle();
    if (!s || !ZeWindows::s_styleCaptionHit)
        return false;
    const ZePoint inWindow{point.x + windowPosition.x, point.y + windowPosition.y};
    return ZeWindows::s_styleCaptionHit(s, const_cast<ZeControl*>(this), inWindow);
}
