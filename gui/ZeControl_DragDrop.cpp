// ZeControl: drag and drop between controls.
#include "gui/ZeControl.h"
#include "gui/ZeWindows.h"

void ZeControl::FinishDragDrop(ZePoint point)
{
    ZeControl* const source = ZeWindows::s_dragSource;
    if (!source)
        return;
    ZeWindows::s_dragSource = nullptr;
    const ZeString text = ZeWindows::s_dragText;
    const bool accepted = Drop(source, text, point);
    source->DragFinished(this, text, point, accepted);
}
