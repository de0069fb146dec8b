// ZeGraphEditor input: Alt zooming, the zoom rectangle, dragging the view, the wheel, the arrow keys,
// handing messages to the graphs, and the help page.
#include "graphs/ZeGraphEditor.h"

#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeZoomer.h"
#include "core/ZeVariant.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphText_Internal.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Moves a zoomer by one arrow-key step through its scroll bar. The step is a sixteenth of the
// bar's page, so it shrinks as the view is zoomed in: a page of 800 moves 50. Without the floor of
// 1, a page below 16 would divide to 0 and the key would do nothing.
void ScrollZoomer(ZeZoomer* zoomer, int32_t direction)
{
    ZeScrollBar* bar = zoomer->scrollBar;
    if (bar == nullptr)
        return;
    const int32_t step = std::max(1, bar->pageSize / 16);
    bar->SetPosition(bar->position + direction * step, true);
}
} // namespace

// Message coordinates share their origin with windowPosition, so subtracting it gives the editor
// coordinates that plotRect and ViewFractionAt work in.
ZePoint ZeGraphEditor::ToEditor(const ZeControlMessage& message) const noexcept
{
    return ZePoint{message.x - windowPosition.x, message.y - windowPosition.y};
}

// Offers the message to the stages in a fixed order: zoom gestures, interactive graphs, wheel and
// arrow keys, then the control base. The first non-zero answer ends the walk, so moving a stage
// changes who wins a gesture that two of them understand.
int32_t ZeGraphEditor::OnMessage(ZeControlMessage& message)
{
    const ZePoint point = ToEditor(message);
    const ZeRect& p = plotRect;
    const bool inPlot = p.Contains(point.x, point.y);
    const uint8_t mods = message.modifiers;
    // The comparison relies on the numeric order of the message codes: renumbering them changes
    // which messages refresh the position.
    if (message.code == ZeControlMessage::MouseMove || message.code <= ZeControlMessage::MiddleDoubleClick)
        mousePosition = point;
    // The notice that the mouse left carries where the pointer is now: the readout and the cursor
    // lines go with it instead of staying where the mouse was last seen inside.
    if (message.code == ZeControlMessage::CaptureLost)
    {
        mousePosition = point;
        if (flagsC & (kC_ReadoutBox | kC_VerticalCursor | kC_HorizontalCursor))
            Invalidate();
    }

    // Runs ahead of the graphs so that an Alt gesture started over an interactive graph zooms or
    // scrolls instead of reaching that graph.
    if (flagsA & (kA_ZoomX | kA_ZoomY))
        if (const int32_t answer = OnZoomMessage(message, point, inPlot, mods))
            return answer;

    if (!p.IsEmpty())
    {
        // Graphs see positions in editor coordinates.
        ZeControlMessage local = message;
        // Only the copy is shifted. The wheel, key and base handling below still get the original
        // message with its own coordinates.
        local.x = point.x;
        local.y = point.y;
        for (int32_t i = 0; i < graphs.Count(); ++i)
        {
            ZeGraph* graph = graphs[i];
            if (!graph->IsInteractive())
                continue;
            if (const int32_t answer = graph->OnMessage(*this, local))
                return answer;
        }
    }

    // The wheel arrives here after the graphs have declined it; with Alt held it goes on to the
    // control base.
    if (message.code == ZeControlMessage::Wheel && !(mods & kModifierAlt))
        return OnWheel(message, point, mods);
    if (message.code == ZeControlMessage::KeyDown)
        if (const int32_t answer = OnKeyDown(message))
            return answer;
    // Releases of the arrow keys end here and do not reach the control base.
    if (message.code == ZeControlMessage::KeyUp &&
        (message.key == VK_LEFT || message.key == VK_UP || message.key == VK_RIGHT || message.key == VK_DOWN))
        return 1;
    return ZeControl::OnMessage(message);
}

int32_t ZeGraphEditor::OnZoomMessage(ZeControlMessage& message, ZePoint point, bool inPlot, uint8_t mods)
{
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        // Shift rules the gesture out. Ctrl chooses between scrolling the view and drawing a zoom
        // rectangle, so one press starts just one of the two.
        if ((mods & kModifierAlt) && !(mods & kModifierShift) && inPlot)
        {
            const ZePointD v = ViewFractionAt(point);
            // Both corners start at the same point, so a press and release without movement leaves
            // an empty rectangle, which the size test on release rejects.
            dragStartX = dragCurrentX = v.x;
            dragStartY = dragCurrentY = v.y;
            flagsA |= (mods & kModifierControl) ? kA_ScrollDrag : kA_DragRectangle;
            Invalidate();
            return 1;
        }
        break;
    case ZeControlMessage::LeftUp:
    {
        const bool rectangle = (flagsA & kA_DragRectangle) != 0;
        const bool dragging = (flagsA & kA_ScrollDrag) != 0;
        if (rectangle || dragging)
            Invalidate();
        // Cleared on any left release, inside the plot or not, so that a drag cannot outlast the
        // button.
        flagsA &= static_cast<uint8_t>(~kA_ScrollDrag);
        if (rectangle)
        {
            flagsA &= static_cast<uint8_t>(~(kA_DragRectangle | kA_ScrollDrag));
            // Sorting the corners lets the rectangle be drawn in any direction: a drag from 0.7 to
            // 0.2 gives x1 = 0.2 and x2 = 0.7, hence page size 0.5 at position 0.2.
            const double x1 = std::min(dragStartX, dragCurrentX), x2 = std::max(dragStartX, dragCurrentX);
            const double y1 = std::min(dragStartY, dragCurrentY), y2 = std::max(dragStartY, dragCurrentY);
            // Both sides must have some extent, or the view stays as it is. The release is still
            // consumed below.
            if (x2 - x1 >= 1e-10 && y2 - y1 >= 1e-10)
            {
                if (zoomerX != nullptr)
                {
                    zoomerX->SetPageSizeValue(x2 - x1);
                    zoomerX->SetPositionValue(x1);
                    zoomerX->SetViewRange(false);
                }
                if (zoomerY != nullptr)
                {
                    zoomerY->SetPageSizeValue(y2 - y1);
                    // The vertical zoomer counts from the opposite end to the view fractions: a
                    // rectangle from 0.6 to 0.9 gives page size 0.3 at position 1 - 0.9 = 0.1.
                    zoomerY->SetPositionValue(1 - y2);
                    zoomerY->SetViewRange(false);
                }
                FireViewChanged();
            }
            return 1;
        }
        // The end of a view drag is not the editor's alone: the graphs and the control base see it.
        break;
    }
    case ZeControlMessage::LeftDoubleClick:
    case ZeControlMessage::RightDoubleClick:
        // Alt must be the sole modifier of the three. Left zooms out and right zooms in, on both
        // axes (3 sets both axis bits).
        if ((mods & (kModifierAlt | kModifierControl | kModifierShift)) == kModifierAlt && inPlot)
        {
            if (message.code == ZeControlMessage::LeftDoubleClick)
                ZoomOutAt(point, 3);
            else
                ZoomInAt(point, 3);
            return 1;
        }
        break;
    case ZeControlMessage::MouseMove:
        // Readout and cursor lines follow the mouse, so each move needs a repaint; without a drag
        // the message then continues to the graphs.
        if (flagsC & (kC_ReadoutBox | kC_VerticalCursor | kC_HorizontalCursor))
            Invalidate();
        if (flagsA & kA_ScrollDrag)
        {
            const ZePointD v = ViewFractionAt(point);
            if (zoomerX != nullptr)
            {
                // Keeps the grabbed value under the pointer: grabbed at 0.5 with the pointer now
                // over 0.6, the position drops by 0.1.
                zoomerX->SetPositionValue(zoomerX->GetPosition() + dragStartX - v.x);
                zoomerX->SetViewRange(false);
            }
            if (zoomerY != nullptr)
            {
                // The sign is reversed against the horizontal case because this zoomer runs
                // opposite to the y fractions.
                zoomerY->SetPositionValue(zoomerY->GetPosition() + v.y - dragStartY);
                zoomerY->SetViewRange(false);
            }
            FireViewChanged();
            // The same point stands for another fraction once the view has moved, so it must be
            // measured again after the zoomers are set. Keeping the earlier v would count the
            // movement twice on the next move. If a zoomer moved less than asked, the drag simply
            // resumes from where the view now is.
            const ZePointD now = ViewFractionAt(point);
            dragStartX = now.x;
            dragStartY = now.y;
            return 1;
        }
        if (flagsA & kA_DragRectangle)
        {
            const ZePointD v = ViewFractionAt(point);
            // Just the moving corner changes; the start corner stays put until the release sorts
            // them.
            dragCurrentX = v.x;
            dragCurrentY = v.y;
            Invalidate();
            return 1;
        }
        break;
    default: break;
    }
    return 0;
}

// Shift scrolls horizontally and takes precedence over Ctrl, which scrolls vertically; with
// neither, the wheel zooms both axes around the pointer. The message counts as handled even when
// the zoomer concerned is missing.
int32_t ZeGraphEditor::OnWheel(ZeControlMessage& message, ZePoint point, uint8_t mods)
{
    const int32_t steps = message.GetWheelSteps();
    if (mods & kModifierShift)
    {
        if (zoomerX != nullptr)
            zoomerX->ScrollBySteps(steps, true);
    }
    else if (mods & kModifierControl)
    {
        if (zoomerY != nullptr)
            zoomerY->ScrollBySteps(steps, true);
    }
    else if (steps < 0)
        ZoomOutAt(point, 3);
    else
        ZoomInAt(point, 3);
    return 1;
}

// Answers 0 for other keys and when the zoomer for that direction is missing, so that the control
// base gets its turn.
int32_t ZeGraphEditor::OnKeyDown(ZeControlMessage& message)
{
    switch (message.key)
    {
    case VK_LEFT:
    case VK_RIGHT:
        if (zoomerX != nullptr)
        {
            ScrollZoomer(zoomerX, message.key == VK_LEFT ? -1 : 1);
            return 1;
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (zoomerY != nullptr)
        {
            ScrollZoomer(zoomerY, message.key == VK_UP ? -1 : 1);
            return 1;
        }
        break;
    default: break;
    }
    return 0;
}

// Builds on the base help, then sets the editor's own name and description, adds items for the
// enabled zooming, and appends the help of the visible graphs to the info attribute.
void ZeGraphEditor::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Graph editor")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Graph editor will show and edit one or more graphs.")));
    const auto item = [&](const char* text)
    { element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(text))); };
    const bool zoomX = (flagsA & kA_ZoomX) != 0;
    const bool zoomY = (flagsA & kA_ZoomY) != 0;
    if (zoomX || zoomY)
        item("<control>Zoomers</control> below and on the right control the zoom amount and position of the view.");
    // These gestures act on both axes, so they are described just when both zoom flags are set;
    // with one flag, the zoomer item above stands alone.
    if (zoomX && zoomY)
    {
        item("<control>Mouse wheel</control> zooms in or out. Hold <control>Shift</control> to move the view "
             "horizontally instead, without zooming. Hold <control>Ctrl</control> to move the view vertically "
             "instead, without zooming. Alternatively you can zoom in using <control>Alt + right button double "
             "click</control> and out using <control>Alt + left button double click</control>. You can also use "
             "keyboard <control>numbers 0 to 9</control> to quickly set the zoom level.");
        item("<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the "
             "selected rectangle if possible.");
        item("<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. "
             "This is not possible when zoomed all the way out as there is nothing to scroll.");
    }
    ZeString collected;
    for (ZeGraph* graph : graphs)
    {
        if (!graph->IsVisible())
            continue;
        // A fresh element for each graph keeps one graph's attributes and items out of the next
        // one's text.
        ZeXMLElement help(ZeString("help"));
        graph->GetHelp(help);
        const ZeHashedString nameKey(ZeString("controlname"));
        // A graph that gives no name contributes nothing, not even its items. A successful lookup
        // also selects the attribute that GetAttribute reads next, so each test must directly
        // precede its read.
        if (!help.HasAttribute(nameKey))
            continue;
        collected.Append(
            ze::detail::Concat({ZeString("<header1>"), help.GetAttribute().ToString(), ZeString("</header1>")}));
        const ZeHashedString controlKey(ZeString("control"));
        if (help.HasAttribute(controlKey))
            collected.Append(help.GetAttribute().ToString());
        for (ZeXMLElement* sub = help.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        {
            if (sub->GetName() == ZeString("controlitem"))
                collected.Append(ze::detail::Concat({ZeString("<li>"), sub->GetValue().ToString(), ZeString("</li>")}));
        }
    }
    if (!collected.IsEmpty())
    {
        const ZeHashedString infoKey(ZeString("info"));
        // Existing info text is kept in front of the graphs' text; setting the attribute to the
        // collected text alone would lose it.
        const ZeString before = element.GetAttributeString(infoKey, ZeString());
        element.SetAttribute(infoKey, ZeVariant(ze::detail::Concat({before, collected})));
    }
}
