// ZeItemRowPlacer: rows of generated designer items, with their labels, targets and colours.
#include "customgui/designer/ZeItemRowPlacer.h"

ZeColor ZeItemRowPlacer::CurrentColor() const
{
    // A negative colour index still names an entry of the palette.
    const int32_t entry = ((m_state.colorIndex % kPaletteSize) + kPaletteSize) % kPaletteSize;
    return m_canvas.GetPaletteColor(entry);
}

void ZeItemRowPlacer::Place(Item& item, int32_t width, int32_t height, int32_t labelMode, bool attach)
{
    ++m_state.createdCount;
    m_canvas.Adopt(item);
    item.SetSize(width, height);

    // A new row, unless the item is the first of its row (which never wraps, however wide).
    ZePoint& at = m_state.position;
    if (at.x > 0 && at.x + width > m_state.rowWidthLimit)
    {
        at.x = 0;
        at.y += m_state.rowHeight;
        m_state.rowHeight = 0;
    }

    if (labelMode >= kLabel)
    {
        Item& label = m_canvas.MakeLabel();
        label.SetPosition(at);
        label.SetSize(width, kLabelHeight);
        item.SetPosition(ZePoint{at.x, at.y + kLabelHeight});
        if (m_state.rowHeight < height + kLabelHeight)
            m_state.rowHeight = height + kLabelHeight;
        label.AttachTarget(m_state.targetIndex);
        label.SetColor(CurrentColor());
        label.SetFlags(m_state.flags);
        if (labelMode > kLabel)
            label.SetLabelSetting(3);
        m_canvas.AddItem(label);
    }
    else
    {
        item.SetPosition(at);
        if (m_state.rowHeight < height)
            m_state.rowHeight = height;
    }

    at.x += width;
    m_canvas.AddItem(item);

    if (!attach)
        return;
    item.AttachTarget(m_state.targetIndex);
    if (item.HasSecondTarget())
        item.AttachSecondTarget(m_state.targetIndex + 1);
    item.SetColor(CurrentColor());
    if (item.HasFlags())
        item.SetFlags(m_state.flags);
}
