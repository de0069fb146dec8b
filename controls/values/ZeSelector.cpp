// ZeSelector: cells, groups, layout, painting, input and state of the segmented choice control.
#include "controls/values/ZeSelector.h"

#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePaintDispatch.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeStateImage.h"
#include "style/ZeXMLStyle.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kSelectorType = 20;

ZeXMLStyle* XMLStyleOf(const ZeControl& control) noexcept
{
    return dynamic_cast<ZeXMLStyle*>(control.GetScaledStyle());
}

// The index a binding's value stands for: its normalised value over the choices, halves to even.
int32_t IndexOfBinding(ZeValueBinding& binding)
{
    const int32_t count = binding.GetCount();
    if (count < 2)
        return 0;
    const double position = binding.GetNormalized();
    if (!std::isfinite(position))
        return 0;
    return static_cast<int32_t>(std::nearbyint(position * (count - 1)));
}

// A copy of the content that this selector alone holds, centred in its cell.
ZeContentPtr PrivateCentred(const ZeContentPtr& content)
{
    ZeContentPtr own = content;
    own.Edit().alignment = 0; // Edit copies a shared content first
    return own;
}

ZeColor ContrastOf(ZeColor c) noexcept
{
    c.MakeContrasting();
    return c;
}

ZeRect Inset(ZeRect r, int32_t d) noexcept
{
    return ZeRect{r.x1 + d, r.y1 + d, r.x2 - d, r.y2 - d};
}
} // namespace

ZeSelector::ZeSelector(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding, bool fill)
    : ZeValueControl(parent, id, binding, ownsBinding, nullptr, false)
{
    controlType = kSelectorType;
    flags.highlightAtPaint = true;
    // Cell texts keep their case whatever the style's capitals setting.
    flags.captionTextOption = false;
    if (fill && binding)
        SetItemsFromBinding(binding);
    options = 0;
}

ZeSelector::ZeSelector(ZeControl* parent)
    : ZeSelector(parent, ZeString(), nullptr, false, false)
{
}

ZeSelector::~ZeSelector()
{
    // The groups go before the cells, then the value control's part.
    m_groups.clear();
    m_items.clear();
}

void ZeSelector::SetItemsFromBinding(ZeValueBinding* binding)
{
    ClearItems();
    if (!binding)
        return;
    const int32_t count = binding->GetCount();
    for (int32_t i = 0; i < count; ++i)
        AddItem(binding->GetItemContent(i));
    *m_selection.target = IndexOfBinding(*binding);
}

void ZeSelector::SetBinding(ZeValueBinding* newBinding, bool owns, bool refill)
{
    if (refill)
        m_items.clear();
    if (valueFlags.ownsBinding && binding != newBinding)
        delete binding;
    binding = newBinding;
    valueFlags.ownsBinding = owns;
    if (refill && newBinding)
        SetItemsFromBinding(newBinding);
    RequestRepaint();
}

void ZeSelector::AddItem(const ZeContentPtr& content)
{
    Item item;
    item.content = PrivateCentred(content);
    m_items.push_back(std::move(item));
}

void ZeSelector::ClearItems()
{
    m_items.clear();
    *m_selection.target = 0;
    m_hover = -1;
}

void ZeSelector::AddGroup(int32_t firstItem, const ZeContentPtr& header)
{
    Group group;
    group.content = PrivateCentred(header);
    group.firstItem = firstItem;
    m_groups.push_back(std::move(group));
}

int32_t ZeSelector::ItemAt(ZePoint point) const noexcept
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (m_items[i].rect.Contains(point.x, point.y))
            return i;
    return -1;
}

int32_t ZeSelector::GroupAt(ZePoint point) const noexcept
{
    if (m_groups.size() < 2)
        return -1;
    for (int32_t i = 0; i < GetGroupCount(); ++i)
        if (m_groups[i].rect.Contains(point.x, point.y))
            return i;
    return -1;
}

int32_t ZeSelector::ClampSelection(int32_t index) const noexcept
{
    if (options & kFreeValues)
        return index;
    if (m_items.empty())
        return 0;
    return std::clamp(index, 0, GetItemCount() - 1);
}

void ZeSelector::SelectInBinding(int32_t index)
{
    if (binding)
        binding->SetIndex(index);
}

void ZeSelector::SetSelection(const ZeValueRef<int32_t>& source, bool notify)
{
    const int32_t before = *m_selection.target;
    const int32_t* targetBefore = m_selection.target;
    if (!source.IsOwnStorage())
        m_selection.target = source.target;
    else if (source.assigned)
        *m_selection.target = source.value;
    else
    {
        m_selection.value = *m_selection.target;
        m_selection.target = &m_selection.value;
    }
    if (*m_selection.target == before && m_selection.target == targetBefore)
        return;
    *m_selection.target = ClampSelection(*m_selection.target);
    SelectInBinding(*m_selection.target);
    RequestRepaint();
    if (notify)
    {
        ZeControlEventArgs args;
        args.control = this;
        args.code = *m_selection.target;
        ChangeEvent.Post(args);
    }
}

void ZeSelector::Actualise()
{
    ZeValueControl::Actualise();
    if (!binding)
        return;
    // Compared after clamping: without cells every index clamps to 0, and an unclamped comparison
    // would ask for a repaint (and so another layout pass that lands here) without end.
    const int32_t index = IndexOfBinding(*binding);
    const int32_t clamped = ClampSelection(index);
    if (clamped == *m_selection.target)
        return;
    *m_selection.target = clamped;
    SelectInBinding(index);
    RequestRepaint();
}

void ZeSelector::GroupRange(int32_t group, int32_t& first, int32_t& end) const noexcept
{
    first = std::clamp(m_groups[group].firstItem, 0, GetItemCount());
    end =
        group + 1 < GetGroupCount() ? std::clamp(m_groups[group + 1].firstItem, first, GetItemCount()) : GetItemCount();
}

uint8_t ZeSelector::GetResizeFlags()
{
    return (options & kGridMode) ? 3 : ZeValueControl::GetResizeFlags();
}

void ZeSelector::UpdateClipRect()
{
    ZeValueControl::UpdateClipRect();
    ArrangeItems();
}

void ZeSelector::ArrangeItems()
{
    if (m_items.empty())
        return;
    const ZeRect client = clientRect;
    ZeRect area = client;
    int32_t first = 0;
    int32_t end = GetItemCount();
    const bool grid = (options & kGridMode) != 0;
    if (m_groups.size() >= 2)
    {
        const int32_t selection = *m_selection.target;
        if (selection != m_lastLookedUp)
        {
            m_lastLookedUp = selection;
            for (int32_t g = 0; g < GetGroupCount(); ++g)
            {
                int32_t f = 0;
                int32_t e = 0;
                GroupRange(g, f, e);
                if (selection >= f && (selection < e || g + 1 == GetGroupCount()))
                {
                    m_currentGroup = g;
                    break;
                }
            }
        }
        m_currentGroup = std::clamp(m_currentGroup, 0, GetGroupCount() - 1);
        for (Item& item : m_items)
            item.rect = ZeRect{0, 0, -1, -1};
        const int32_t mx = ScaleWidth(headerSpacing);
        const int32_t my = ScaleHeight(headerSpacing);
        ZeScopedControlDrawer measuring(this);
        auto headerSize = [&](Group& g)
        {
            int32_t w = 0;
            int32_t h = 0;
            if (g.content.Get())
                g.content.Edit().ComputeSize(g.content, measuring.Get(), w, h);
            return ZeSize{w + mx, h + my};
        };
        for (int32_t g = 0; g <= m_currentGroup; ++g)
        {
            const ZeSize s = headerSize(m_groups[g]);
            if (grid)
            {
                m_groups[g].rect = ZeRect{area.x1, area.y1, area.x2, area.y1 + s.height - 1};
                area.y1 += s.height;
            }
            else
            {
                m_groups[g].rect = ZeRect{area.x1, area.y1, area.x1 + s.width - 1, area.y2};
                area.x1 += s.width;
            }
        }
        for (int32_t g = GetGroupCount() - 1; g > m_currentGroup; --g)
        {
            const ZeSize s = headerSize(m_groups[g]);
            if (grid)
            {
                m_groups[g].rect = ZeRect{area.x1, area.y2 - s.height + 1, area.x2, area.y2};
                area.y2 -= s.height;
            }
            else
            {
                m_groups[g].rect = ZeRect{area.x2 - s.width + 1, area.y1, area.x2, area.y2};
                area.x2 -= s.width;
            }
        }
        GroupRange(m_currentGroup, first, end);
    }
    const int32_t shown = end - first;
    if (shown <= 0)
        return;
    const int32_t h = grid ? std::max(1, columns) : shown;
    const int32_t r = (shown + h - 1) / h;
    const int64_t w = area.x2 - area.x1 + 1;
    const int64_t ht = area.y2 - area.y1 + 1;
    for (int32_t k = 0; k < shown; ++k)
    {
        const int32_t col = k % h;
        const int32_t row = k / h;
        m_items[first + k].rect =
            ZeRect{static_cast<int32_t>(area.x1 + w * col / h), static_cast<int32_t>(area.y1 + ht * row / r),
                   static_cast<int32_t>(area.x1 + w * (col + 1) / h - 1),
                   static_cast<int32_t>(area.y1 + ht * (row + 1) / r - 1)};
    }
}

ZeSize ZeSelector::MeasureRange(ZeDrawer& drawer, int32_t first, int32_t end)
{
    if (end <= first)
        return ZeSize{ScaleWidth(16), ScaleHeight(16)};
    int32_t widest = 0;
    int32_t tallest = 0;
    for (int32_t i = first; i < end; ++i)
    {
        ZeContentPtr& content = m_items[i].content;
        if (!content.Get())
            continue;
        int32_t w = 0;
        int32_t h = 0;
        content.Edit().ComputeSize(content, drawer, w, h);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    const int32_t count = end - first;
    if (options & kGridMode)
    {
        const int32_t cols = std::max(1, columns);
        const int32_t rows = (count + cols - 1) / cols;
        return ZeSize{(widest + cellMargin) * cols, (tallest + cellMargin) * rows};
    }
    return ZeSize{count * (widest + cellMargin), tallest + cellMargin};
}

ZeSize ZeSelector::ComputeSize()
{
    ZeScopedControlDrawer measuring(this);
    ZeDrawer& drawer = measuring.Get();
    if (m_groups.size() < 2)
        return MeasureRange(drawer, 0, GetItemCount());
    const bool grid = (options & kGridMode) != 0;
    const int32_t mx = ScaleWidth(headerSpacing);
    const int32_t my = ScaleHeight(headerSpacing);
    int32_t headersTotal = 0;
    int32_t headersMost = 0;
    int32_t widestRange = 0;
    int32_t tallestRange = 0;
    for (int32_t g = 0; g < GetGroupCount(); ++g)
    {
        int32_t w = 0;
        int32_t h = 0;
        if (m_groups[g].content.Get())
            m_groups[g].content.Edit().ComputeSize(m_groups[g].content, drawer, w, h);
        w += mx;
        h += my;
        headersTotal += grid ? h : w;
        headersMost = std::max(headersMost, grid ? w : h);
        int32_t first = 0;
        int32_t end = 0;
        GroupRange(g, first, end);
        const ZeSize range = MeasureRange(drawer, first, end);
        widestRange = std::max(widestRange, range.width);
        tallestRange = std::max(tallestRange, range.height);
    }
    if (grid)
        return ZeSize{std::max(widestRange, headersMost), headersTotal + tallestRange};
    return ZeSize{headersTotal + widestRange, std::max(tallestRange, headersMost)};
}

ZeSize ZeSelector::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ComputeSize();
}

int32_t ZeSelector::GetContentSize(int32_t& width, int32_t& height)
{
    const ZeSize s = ComputeSize();
    width = s.width;
    height = s.height;
    return width;
}

void ZeSelector::PaintSelectedCell(ZeDrawer& drawer, ZeRect rect, ZeColor accent)
{
    ZeXMLStyle* style = XMLStyleOf(*this);
    const int32_t s = style ? style->GetStyleValue(34) : 0;
    if (s != 0)
        drawer.FillRectangleMirroredGradient(rect, accent, ze::detail::GradientColor(accent, std::min(s, 255)), 2,
                                             BlendMode::AlphaBlend);
    else
        drawer.FillRectangle(rect, accent, BlendMode::AlphaBlend);
    if (frameStyle != 0)
    {
        ZeShapedRectangle frame;
        frame.rect = rect;
        frame.shapeType = frameStyle;
        frame.cornerSize = ScaleWidth(frameCorner);
        frame.borderWidth = 1;
        frame.borderColor = accent;
        drawer.PaintShapedRectangle(frame);
    }
}

void ZeSelector::PaintContents(ZeDrawer& drawer)
{
    const ZeColor c = drawer.GetStyleColor(1);
    ZeColor accent = c;
    if (ZeXMLStyle* style = XMLStyleOf(*this))
    {
        ZeStyleTarget target;
        target.controlType = controlType;
        target.paintState = drawer.GetPaintState();
        target.capitals = false;
        // The selector has no alpha or colorize setting of its own: the style's values apply.
        target.alpha = -1;
        target.colorizeAmount = -1;
        GetColorize(target.colorize);
        accent = style->GetSelectorColor(target);
    }
    if (m_groups.size() >= 2)
    {
        const ZeColor k = ContrastOf(c);
        for (int32_t g = 0; g < GetGroupCount(); ++g)
        {
            const ZeRect r = Inset(m_groups[g].rect, 1);
            if (r.x2 < r.x1 || r.y2 < r.y1)
                continue;
            drawer.Rectangle(r, c, BlendMode::AlphaBlend);
            ZeColor fill = k;
            fill.a = static_cast<uint8_t>((c.a + 1) * (g == m_currentGroup ? 140 : 100) / 256);
            drawer.FillRectangle(r, fill, BlendMode::AlphaBlend);
            if (m_groups[g].content.Get())
                m_groups[g].content.Edit().Paint(m_groups[g].content, drawer, m_groups[g].rect, -1, 255);
        }
    }
    const int32_t selection = *m_selection.target;
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        Item& item = m_items[i];
        if (item.rect.x2 < item.rect.x1 || item.rect.y2 < item.rect.y1)
            continue;
        if (i == selection)
            PaintSelectedCell(drawer, item.rect, accent);
        else if (i == m_hover)
        {
            ZeColor hover = accent;
            hover.a = static_cast<uint8_t>((accent.a + 1) * 30 / 256);
            drawer.FillRectangle(item.rect, hover, BlendMode::AlphaBlend);
        }
        if (!item.content.Get())
            continue;
        if (i == selection && (options & kInvertSelected))
        {
            // The content's own colours are inverted while it paints on the accent fill.
            ZeContentPtr inverted = item.content;
            ZeContent& edit = inverted.Edit();
            edit.textColor.InvertBrightness();
            edit.Paint(inverted, drawer, item.rect, -1, 255);
        }
        else
            item.content.Edit().Paint(item.content, drawer, item.rect, -1, 255);
    }
}

int32_t ZeSelector::OnMessage(ZeControlMessage& message)
{
    const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (clientRect.Contains(point.x, point.y))
        {
            const int32_t item = ItemAt(point);
            if (item >= 0)
                SetSelection(item, true);
            else if (const int32_t group = GroupAt(point); group >= 0)
            {
                m_currentGroup = group;
                ArrangeItems();
                RequestRepaint();
            }
        }
        [[fallthrough]];
    case ZeControlMessage::MouseMove:
    {
        const int32_t hover = ItemAt(point);
        if (hover != m_hover)
        {
            m_hover = hover;
            RequestRepaint();
        }
        return 1;
    }
    case ZeControlMessage::CaptureLost: // also the pointer leaving the selector
        if (m_hover >= 0)
        {
            m_hover = -1;
            RequestRepaint();
        }
        // The base still drops the pressed buttons and the hover look.
        ZeControl::OnMessage(message);
        return 1;
    case ZeControlMessage::RightUp:
        // The default menu, or the default value: the selection follows a reset binding.
        if (OnRightClick(&message) && binding)
            SetSelection(binding->GetIndex(), true);
        return 1;
    case ZeControlMessage::KeyDown:
        if (message.key == VK_LEFT)
        {
            if (*m_selection.target >= 1)
                SetSelection(*m_selection.target - 1, true);
            return 1;
        }
        if (message.key == VK_RIGHT)
        {
            if (*m_selection.target < GetItemCount() - 1)
                SetSelection(*m_selection.target + 1, true);
            return 1;
        }
        break;
    case ZeControlMessage::KeyUp:
        if (message.key == VK_LEFT || message.key == VK_RIGHT)
            return 1;
        break;
    default: break;
    }
    return ZeControl::OnMessage(message);
}

bool ZeSelector::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    element.SetAttribute(ZeHashedString("selected"), ZeVariant(*m_selection.target));
    return true;
}

void ZeSelector::LoadState(ZeXMLElement& element)
{
    if (!element.HasAttribute(ZeHashedString("selected")))
    {
        ZeValueControl::LoadState(element);
        return;
    }
    const int32_t stored = element.GetAttribute().ToInt();
    ZeControl::LoadState(element);
    const int32_t index = m_items.empty() ? 0 : std::clamp(stored, 0, GetItemCount() - 1);
    if (index == *m_selection.target)
        return;
    *m_selection.target = index;
    SelectInBinding(index);
    RequestRepaint();
}

void ZeSelector::LoadProperties(ZeXMLElement& element)
{
    // The static's loader only: a "value" sub-element is not read here.
    ZeStatic::LoadProperties(element);
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeContentPtr content(items.GetCurrent()->GetValue().ToString(), 24);
        AddItem(content);
    }
}
