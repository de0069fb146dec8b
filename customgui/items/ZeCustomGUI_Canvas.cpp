// The designer canvas of a custom GUI project: the paint (fitted background, grid, items, boxes)
// and the mouse and keyboard editing of the items on it.
#include "customgui/items/ZeCustomGUI.h"

#include "core/ZeException.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Used for the boxes of selected items while showBoxes is off, and for the line at the override
// height.
constexpr ZeColor kRed = ZeColor::FromRGBA(255, 0, 0, 255);

// The colour with its alpha replaced by ((A + 1) x factor) >> 8.
ZeColor WithFactor(ZeColor color, int32_t factor) noexcept
{
    // An opaque colour ends up with the factor itself as alpha: 256 x 120 >> 8 = 120. An alpha of
    // 127 gives 128 x 120 >> 8 = 60. The factor has to stay at 255 or below, since 256 on an
    // opaque colour would wrap to 0 in the cast.
    color.a = static_cast<uint8_t>(((color.a + 1) * factor) >> 8);
    return color;
}

int32_t Rint(double value) noexcept
{
    // In the default rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5
    // becomes 4.
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

void ZeCustomGUI::Repaint() const
{
    if (repaintRequested)
        repaintRequested();
}

// Besides drawing, this stores imageRect and canvasScale, which ToGUIPixels uses to map the mouse.
// Hit tests and drags therefore follow the last completed layout.
void ZeCustomGUI::Paint(ZeDrawer& drawer, const ZeRect& control)
{
    const int32_t bw = workingBackground.GetWidth();
    const int32_t bh = workingBackground.GetHeight();
    if (bw <= 0 || bh <= 0)
        return;
    const int32_t cw = control.GetWidth();
    const int32_t ch = control.GetHeight();
    int32_t w = bw;
    int32_t h = bh;
    // A background that fits is enlarged to the full control width, a wider one is shrunk to it,
    // and one that is only too tall keeps its size until the height check below. For 200 x 100 in
    // a 400 x 150 control, w = 400 and h = 200. As 200 exceeds 150, the width becomes 150 x 400 /
    // 200 = 300.
    if (bw <= cw && bh <= ch)
    {
        w = cw;
        h = bh * cw / bw;
    }
    else if (bw > cw)
        h = cw * bh / bw;
    int32_t width = std::min(w, cw);
    if (h > ch)
        width = ch * width / h;
    const int32_t height = std::min(h, ch);
    // Centred by the free space on each side: halving the inclusive corners' sum would put a
    // background as wide as the canvas one pixel off its left edge.
    const int32_t left = control.x1 + (cw - width) / 2;
    const int32_t top = control.y1 + (ch - height) / 2;
    imageRect = ZeRect{left, top, left + width - 1, top + height - 1};
    // Taken from the width alone and used for both axes, so the integer rounding of the height
    // does not give items a second scale.
    canvasScale = static_cast<double>(width) / bw;
    const double scale = canvasScale;
    drawer.StretchBlt(imageRect, workingBackground, ZeRect::FromSize(bw, bh), 255, BlendMode::AlphaBlend);

    const int32_t gridAlpha = std::clamp(Rint(settings.gridAlpha * 255.0), 0, 255);
    // The snap test also protects the loops, which would never end with a step of 0.
    if (gridAlpha > 0 && settings.snap > 0)
    {
        const ZeColor green = ZeColor::FromRGBA(0, 255, 0, static_cast<uint8_t>(gridAlpha));
        // Each line is scaled from its own GUI coordinate, so rounding errors do not add up across
        // the grid. Starting at one step leaves the background's edge without a line.
        for (int32_t c = settings.snap; c < bw; c += settings.snap)
            drawer.VerticalLine(left + Rint(c * scale), imageRect.y1, imageRect.y2, green, BlendMode::AlphaBlend);
        for (int32_t c = settings.snap; c < bh; c += settings.snap)
            drawer.HorizontalLine(imageRect.x1, top + Rint(c * scale), imageRect.x2, green, BlendMode::AlphaBlend);
    }

    {
        // The guard lives only in this block: items are clipped to the background, while the
        // guides drawn later span the whole control.
        const ZeDrawerStateGuard clip(drawer, imageRect);
        if (!clip.IsEmpty())
            for (int32_t i = 0; i < m_items.Count(); ++i)
            {
                ZeCustomGUIItem& item = *m_items[i];
                item.owner = this;
                if (item.GetCheck() != 0)
                    item.Paint(drawer, imageRect, scale);
            }
    }

    // During a drag the boxes of all checked items show, otherwise only those of selected ones
    // unless showBoxes is set.
    const bool showAll = moving || resizing || showBoxes;
    for (int32_t i = 0; i < m_items.Count(); ++i)
    {
        const ZeCustomGUIItem& item = *m_items[i];
        if (item.GetCheck() == 0 || !(showAll || item.selected))
            continue;
        // The box lies one pixel outside the item. At scale 1 with left = 0, an item at x = 10 and
        // 20 wide covers 10 to 29, and its box runs from 9 to 30.
        const int32_t x1 = left - 1 + Rint(item.x * scale);
        const int32_t y1 = top - 1 + Rint(item.y * scale);
        const ZeRect box{x1, y1, x1 + Rint(item.width * scale) + 1, y1 + Rint(item.height * scale) + 1};
        const ZeColor c = showBoxes ? item.itemColor : kRed;
        const bool guides = showAll && (item.selected || showBoxes);
        if (guides)
        {
            const ZeColor guide = WithFactor(c, item.selected ? 120 : 50);
            drawer.HorizontalLine(control.x1, box.y1, control.x2, guide, BlendMode::AlphaBlend);
            drawer.HorizontalLine(control.x1, box.y2, control.x2, guide, BlendMode::AlphaBlend);
            drawer.VerticalLine(box.x1, control.y1, control.y2, guide, BlendMode::AlphaBlend);
            drawer.VerticalLine(box.x2, control.y1, control.y2, guide, BlendMode::AlphaBlend);
        }
        drawer.Rectangle(box, showAll && !item.selected ? WithFactor(c, 50) : c, BlendMode::AlphaBlend);
    }

    if (settings.overrideHeight > 0)
        drawer.HorizontalLine(imageRect.x1, top + Rint(settings.overrideHeight * scale), imageRect.x2, kRed,
                              BlendMode::AlphaBlend);
}

ZePoint ZeCustomGUI::ToGUIPixels(int32_t x, int32_t y) const noexcept
{
    // Until a paint has set a positive scale, 1 stands in and avoids a division by zero. With
    // imageRect.x1 = 50 and a scale of 1.5, canvas x = 200 maps to 100. Points beside the
    // background give coordinates outside it, even negative ones.
    const double scale = canvasScale > 0.0 ? canvasScale : 1.0;
    return ZePoint{Rint((x - imageRect.x1) / scale), Rint((y - imageRect.y1) / scale)};
}

// Expects canvas coordinates and converts them itself. The first matching item in list order
// decides; 0 means that no selected, enabled and selectable item lies under the point.
int32_t ZeCustomGUI::GetCanvasCursor(ZePoint canvasPoint) const noexcept
{
    constexpr int32_t kMove = 9;
    constexpr int32_t kSizeBoth = 10;
    constexpr int32_t kSizeHeight = 11;
    constexpr int32_t kSizeWidth = 12;
    const ZePoint p = ToGUIPixels(canvasPoint.x, canvasPoint.y);
    const bool several = SelectedCount() > 1;
    for (int32_t i = 0; i < m_items.Count(); ++i)
    {
        const ZeCustomGUIItem& item = *m_items[i];
        if (!item.selected || !item.enabled || !item.selectable)
            continue;
        const ZeRect r = item.GetRect(1);
        if (p.x < r.x1 || p.x > r.x2 || p.y < r.y1 || p.y > r.y2)
            continue;
        // With several items selected a press can only move them, so no sizing cursor is offered.
        if (several)
            return kMove;
        // The same edges as a press there grabs for sizing.
        const bool right = p.x >= item.x + item.width - 8;
        const bool bottom = p.y >= item.y + item.height - 8;
        return right && bottom ? kSizeBoth : bottom ? kSizeHeight : right ? kSizeWidth : kMove;
    }
    return 0;
}

int32_t ZeCustomGUI::SelectedCount() const noexcept
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_items.Count(); ++i)
        count += m_items[i]->selected ? 1 : 0;
    return count;
}

// A drag spans three messages: the press sets m_grabbed with moving or resizing, mouse moves
// change the items, and the release clears all three. The result tells whether the message was
// used here.
bool ZeCustomGUI::HandleCanvasMessage(const ZeControlMessage& message)
{
    // At least 1, because the grid rounding takes a remainder by it.
    const int32_t snap = std::max(1, settings.snap);
    const bool ctrlOrShift = (message.modifiers & (kModifierControl | kModifierShift)) != 0;
    const ZePoint p = ToGUIPixels(message.x, message.y);
    // v - v mod Snap of v = coordinate + Snap / 2 - offset: the nearest grid line.
    const auto grid = [snap](int32_t v)
    {
        // With a snap of 10, 37 becomes 42 - 2 = 40 and 34 becomes 39 - 9 = 30.
        v += snap / 2;
        return v - v % snap;
    };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftDoubleClick:
    {
        const int32_t hit = HitTestItem(p);
        if (hit < 0)
        {
            if (!ctrlOrShift)
                for (int32_t i = 0; i < m_items.Count(); ++i)
                    m_items[i]->selected = false;
            Repaint();
            return false;
        }
        ZeCustomGUIItem& item = *m_items[hit];
        m_grabbed = hit;
        // A drag starts only on an item that was already selected. The first plain press on
        // another item just selects it alone, and a press with Ctrl or Shift just toggles it.
        if (item.selected && !ctrlOrShift)
        {
            m_grabEdges = 0;
            // Bit 1 stands for the width and bit 2 for the height, so 3 is the corner. They stay 0
            // with several items selected, which turns the press into a move.
            if (SelectedCount() <= 1)
            {
                if (p.x >= item.x + item.width - 8)
                    m_grabEdges |= 1;
                if (p.y >= item.y + item.height - 8)
                    m_grabEdges |= 2;
            }
            if (m_grabEdges != 0)
            {
                resizing = true;
                m_startWidth = item.width;
                m_startHeight = item.height;
                // Keeps the distance between pointer and size so that the item does not jump when
                // grabbed. An item 50 wide pressed at 57 stores 7; dragging to 67 gives a width of
                // 60.
                m_grabOffset = ZePoint{p.x - item.width, p.y - item.height};
            }
            else
            {
                moving = true;
                m_grabOffset = ZePoint{p.x - item.x, p.y - item.y};
            }
        }
        else if (ctrlOrShift)
            item.selected = !item.selected;
        else
            for (int32_t i = 0; i < m_items.Count(); ++i)
                m_items[i]->selected = i == hit;
        Repaint();
        return true;
    }
    case ZeControlMessage::MouseMove:
        // The index is checked again because the list may have become shorter since the press.
        if (resizing && m_grabbed >= 0 && m_grabbed < m_items.Count())
        {
            ZeCustomGUIItem& item = *m_items[m_grabbed];
            const int32_t oldWidth = item.width;
            const int32_t oldHeight = item.height;
            if ((m_grabEdges & 1) != 0)
                item.width = std::max(snap, grid(p.x - m_grabOffset.x));
            if ((m_grabEdges & 2) != 0)
            {
                // Alt on the corner keeps the proportions from the start of the drag: from 100 x
                // 50, a new width of 120 gives a height of 60. This height follows the width and
                // is not snapped itself.
                if (m_grabEdges == 3 && (message.modifiers & kModifierAlt) != 0 && m_startWidth > 0)
                    item.height = item.width * m_startHeight / m_startWidth;
                else
                    item.height = std::max(snap, grid(p.y - m_grabOffset.y));
            }
            // Runs before the comparison, so that the size it leaves decides whether to render
            // again.
            item.ApplyImageAspect();
            if (item.width != oldWidth || item.height != oldHeight)
            {
                RenderBackground(1, true);
                Repaint();
            }
            return true;
        }
        if (moving && m_grabbed >= 0 && m_grabbed < m_items.Count())
        {
            const ZeCustomGUIItem& grabbed = *m_items[m_grabbed];
            // The grabbed item alone is snapped, and the others take the same shift and keep their
            // distances. With a snap of 10, moving it from 20 to 30 takes another item from 13 to
            // 23. The shift is computed before the loop because the loop also changes the grabbed
            // item.
            const int32_t dx = grid(p.x - m_grabOffset.x) - grabbed.x;
            const int32_t dy = grid(p.y - m_grabOffset.y) - grabbed.y;
            if (dx == 0 && dy == 0)
                return true;
            for (int32_t i = 0; i < m_items.Count(); ++i)
            {
                ZeCustomGUIItem& item = *m_items[i];
                if (item.selected && item.enabled)
                {
                    item.x += dx;
                    item.y += dy;
                }
            }
            RenderBackground(1, true);
            Repaint();
            return true;
        }
        return false;
    case ZeControlMessage::LeftUp:
    {
        Repaint();
        // Read before the flags are cleared, so a release counts as used only when it ends a drag.
        const bool active = moving || resizing;
        moving = false;
        resizing = false;
        m_grabbed = -1;
        return active;
    }
    case ZeControlMessage::RightDown: return true;
    case ZeControlMessage::RightUp:
        // The callback replaces the built-in window and also receives a negative index when no
        // item was hit.
        if (openItemSettings)
            openItemSettings(HitTestItem(p));
        else
            OpenSettingsOfItem(HitTestItem(p));
        return true;
    case ZeControlMessage::KeyDown:
    case ZeControlMessage::KeyUp:
    {
        int32_t dx = 0;
        int32_t dy = 0;
        switch (message.key)
        {
        case VK_LEFT: dx = -1; break;
        case VK_RIGHT: dx = 1; break;
        case VK_UP: dy = -1; break;
        case VK_DOWN: dy = 1; break;
        default: return false;
        }
        if (message.code == ZeControlMessage::KeyDown)
        {
            // Ctrl gives single-pixel steps. The release of an arrow key is claimed too but moves
            // nothing.
            const int32_t step = (message.modifiers & kModifierControl) != 0 ? 1 : snap;
            NudgeSelectedItems(dx * step, dy * step, (message.modifiers & kModifierAlt) != 0);
        }
        return true;
    }
    default: return false;
    }
}

// Adds the step as it is, without aligning to the grid: an item at 13 nudged by 10 lands on 23.
void ZeCustomGUI::NudgeSelectedItems(int32_t dx, int32_t dy, bool resize)
{
    const int32_t snap = std::max(1, settings.snap);
    bool changed = false;
    for (int32_t i = 0; i < m_items.Count(); ++i)
    {
        ZeCustomGUIItem& item = *m_items[i];
        if (!item.selected || !item.enabled)
            continue;
        if (resize)
        {
            if (item.square)
            {
                // A square item grows on both sides from either axis, so 40 x 40 with dx = 10
                // becomes 50 x 50. A vertical step wins if both are given.
                const int32_t d = dy == 0 ? dx : dy;
                item.width += d;
                item.height += d;
            }
            else
            {
                item.width += dx;
                item.height += dy;
            }
            item.width = std::max(item.width, snap);
            item.height = std::max(item.height, snap);
            item.ApplyImageAspect();
        }
        else
        {
            item.x += dx;
            item.y += dy;
        }
        changed = true;
    }
    // The open settings window shows the item's place and size.
    if (changed && itemSettingsWindow)
        itemSettingsWindow->Invalidate();
    Repaint();
    if (changed)
        RenderBackground(1, true);
}

void ZeCustomGUI::OpenSettingsOfItem(int32_t index)
{
    // A negative index leaves an open settings window alone, whereas one past the end closes it
    // and opens nothing.
    if (index < 0)
        return;
    if (itemSettingsWindow)
    {
        itemSettingsWindow->HideWindow();
        itemSettingsWindow->ReleaseStyleResources();
        itemSettingsWindow.reset();
    }
    if (index >= m_items.Count() || !createItemSettingsWindow)
        return;
    itemSettingsWindow = createItemSettingsWindow(*m_items[index]);
    if (itemSettingsWindow)
        itemSettingsWindow->ShowWindow();
}

void ZeCustomGUI::SetSize(int32_t sizeIndex)
{
    // When a relayout handler is set, size 1 is left to it and nothing is rendered here.
    if (sizeIndex <= 1 && relayoutRequested)
    {
        relayoutRequested();
        return;
    }
    try
    {
        // Cleared first, so that a message from an earlier failure does not outlive a successful
        // render. A ZeException ends up as text in renderError instead of reaching the caller.
        renderError.Clear();
        RenderBackground(sizeIndex, true);
    }
    catch (const ZeException& error)
    {
        renderError = error.GetMessage();
    }
}
