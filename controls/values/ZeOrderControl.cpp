// ZeOrderPermutation and ZeOrderControl: ranks, stored orders, item layout, painting and dragging.
#include "controls/values/ZeOrderControl.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls_Internal.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePaintDispatch.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
using namespace ze::detail;

// Holds the permutation's lock (when it has one) for a scope.
class PermutationGuard
{
public:
    explicit PermutationGuard(ZeLock* lock)
    {
        if (lock)
            m_guard.emplace(*lock, true, kLockExclusive);
    }

private:
    std::optional<ZeLockGuard> m_guard;
};

// The elements not yet placed, in ascending order.
struct Unplaced
{
    int32_t elements[ZeOrderPermutation::kMaxCount] = {};
    int32_t remaining;

    explicit Unplaced(int32_t count) noexcept
        : remaining(count)
    {
        for (int32_t i = 0; i < count; ++i)
            elements[i] = i;
    }
    /// The index of the element among the unplaced ones (the last one for an element not there).
    int32_t IndexOf(int32_t element) const noexcept
    {
        int32_t index = 0;
        while (index < remaining - 1 && elements[index] != element)
            ++index;
        return index;
    }
    /// Places the element at the index: it leaves the list.
    int32_t Take(int32_t index) noexcept
    {
        const int32_t element = elements[index];
        for (int32_t j = index; j + 1 < remaining; ++j)
            elements[j] = elements[j + 1];
        --remaining;
        return element;
    }
};
} // namespace

// ---- ZeOrderPermutation -----------------------------------------------------------------------------

void ZeOrderPermutation::Reset(int32_t n)
{
    if (n < 0 || n > kMaxCount)
        return;
    PermutationGuard guard(lock);
    count = n;
    rank = 0;
    Decode();
}

void ZeOrderPermutation::Append()
{
    if (count >= kMaxCount)
        return;
    PermutationGuard guard(lock);
    items[count] = count;
    ++count;
    Encode();
}

void ZeOrderPermutation::Remove(int32_t position)
{
    if (position < 0 || position >= count)
        return;
    PermutationGuard guard(lock);
    const int32_t element = items[position];
    for (int32_t p = position; p + 1 < count; ++p)
        items[p] = items[p + 1];
    --count;
    for (int32_t p = 0; p < count; ++p)
        if (items[p] > element)
            --items[p];
    Encode();
}

void ZeOrderPermutation::Move(int32_t from, int32_t to)
{
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    PermutationGuard guard(lock);
    const int32_t element = items[from];
    if (from < to)
        for (int32_t p = from; p < to; ++p)
            items[p] = items[p + 1];
    else
        for (int32_t p = from; p > to; --p)
            items[p] = items[p - 1];
    items[to] = element;
    Encode();
}

void ZeOrderPermutation::Encode()
{
    if (count <= 0)
        return;
    PermutationGuard guard(lock);
    Unplaced unplaced(count);
    int32_t digits[kMaxCount] = {};
    for (int32_t k = 0; k < count; ++k)
    {
        // Items that are no permutation count as the last unplaced element.
        digits[k] = unplaced.IndexOf(items[k]);
        unplaced.Take(digits[k]);
    }
    int64_t value = 0;
    for (int32_t k = count - 2; k >= 0; --k)
        value = digits[k] + static_cast<int64_t>(count - k) * value;
    rank = static_cast<int32_t>(value);
}

void ZeOrderPermutation::Decode()
{
    if (count <= 0)
        return;
    PermutationGuard guard(lock);
    Unplaced unplaced(count);
    int64_t b = std::max(rank, 0);
    for (int32_t k = 0; k < count - 1; ++k)
    {
        items[k] = unplaced.Take(static_cast<int32_t>(b % (count - k)));
        b /= count - k;
    }
    items[count - 1] = unplaced.elements[0];
}

bool ZeOrderPermutation::SetRank(int64_t newRank)
{
    if (newRank < 0 || newRank > kMaxRank)
        return false;
    PermutationGuard guard(lock);
    rank = static_cast<int32_t>(newRank);
    Decode();
    return true;
}

void ZeOrderPermutation::Store(ZeStoreContext& context, const ZeString& attribute)
{
    ZeXMLElement& element = *context.element;
    const ZeHashedString name(attribute);
    if (context.IsSaving())
    {
        if (rank != 0)
            element.SetAttribute(name, ZeVariant(static_cast<int64_t>(rank)));
        return;
    }
    SetRank(element.HasAttribute(name) ? element.GetAttribute().ToInt64() : 0);
}

// ---- ZeOrderControl ---------------------------------------------------------------------------------

ZeOrderControl::ZeOrderControl(ZeControl* parent, const ZeString& id, ZeOrderPermutation* permutation)
    : ZeValueControl(parent, id, nullptr, false, nullptr, false)
    , m_permutation(permutation ? permutation : &m_ownPermutation)
{
    controlType = 5;
    flags.stateLook = true;
    // Its texts keep their case whatever the style's capitals setting.
    flags.captionTextOption = false;
}

ZeOrderControl* ZeOrderControl::ZeOrderControl_Bound(ZeControl* parent, const ZeString& id,
                                                     ZeValueBinding* orderBinding)
{
    auto* control = new ZeOrderControl(parent, id, nullptr);
    control->orderBinding = orderBinding;
    return control;
}

ZeOrderControl::~ZeOrderControl() = default;

void ZeOrderControl::AddItem(const ZeContentPtr& content, ZeColor color)
{
    auto item = std::make_unique<Item>();
    item->content = content.Get() ? content : ZeContentPtr(ZeString(), 24);
    // A private copy: the placement is the item's own.
    item->content.Edit().alignment = 0;
    item->color = color;
    m_items.push_back(std::move(item));
}

void ZeOrderControl::ClearItems()
{
    m_items.clear();
    *m_selection = 0;
    m_selectionChanged = true;
}

void ZeOrderControl::AdoptSwitch(std::unique_ptr<ZeOrderSwitch> entry)
{
    ZeOrderSwitch* raw = entry.get();
    if (entry)
        m_adoptedSwitches.push_back(std::move(entry));
    switches.push_back(raw);
}

void ZeOrderControl::ClearSwitches() noexcept
{
    switches.clear();
    m_adoptedSwitches.clear();
}

ZeOrderSwitch* ZeOrderControl::SwitchOf(int32_t position, bool& known)
{
    known = false;
    if (position < 0 || position >= m_permutation->count)
        return nullptr;
    const int32_t element = m_permutation->items[position];
    if (element < 0 || element >= static_cast<int32_t>(switches.size()))
        return nullptr;
    known = true;
    return switches[static_cast<size_t>(element)];
}

bool ZeOrderControl::IsItemEnabled(int32_t position)
{
    bool known = false;
    ZeOrderSwitch* s = SwitchOf(position, known);
    return !s || s->GetValue() >= 0.5;
}

bool ZeOrderControl::SetItemEnabled(int32_t position, bool on)
{
    bool known = false;
    ZeOrderSwitch* s = SwitchOf(position, known);
    if (!known)
        return false;
    if (!s)
        return true;
    if ((s->GetValue() >= 0.5) == on)
        return false;
    s->SetValueFromUserInterface(on ? 1.0 : 0.0);
    s->NotifyChange(true, false, true);
    if (refreshTarget)
    {
        refreshTarget->ActualiseMultiParameters(false, true);
        refreshTarget->Refresh();
    }
    return true;
}

int32_t ZeOrderControl::ItemAt(ZePoint point)
{
    const int32_t coordinate = Along(point);
    const bool vertical = (options & kVertical) != 0;
    for (int32_t p = 0; p < m_permutation->count; ++p)
    {
        const int32_t element = m_permutation->items[p];
        if (element < 0 || element >= GetItemCount())
            continue;
        const ZeRect& r = m_items[static_cast<size_t>(element)]->rect;
        const int32_t start = vertical ? r.y1 : r.x1;
        const int32_t end = vertical ? r.y2 : r.x2;
        if (coordinate >= start && coordinate <= end)
            return p;
    }
    return -1;
}

void ZeOrderControl::Repaint()
{
    if (IsWindow())
        LayoutWindow();
    else
        RelayoutOrRepaint(*this);
}

void ZeOrderControl::SetSelection(int32_t* outside, int32_t value, bool notify)
{
    if (outside)
        m_selection = outside;
    else
        *m_selection = value;
    *m_selection = GetItemCount() > 0 ? std::clamp(*m_selection, 0, GetItemCount() - 1) : 0;
    m_selectionChanged = true;
    Repaint();
    if (notify)
        PostChange(*this);
}

void ZeOrderControl::SyncFromBinding()
{
    if (!orderBinding)
        return;
    const double v = orderBinding->GetNormalized();
    // A value outside 0..1 (or not a number) cannot stand for an order: the order stays.
    if (!(v >= 0.0 && v <= 1.0))
        return;
    m_permutation->SetRank(static_cast<int64_t>(v * ZeOrderPermutation::kMaxRank + 0.5));
}

void ZeOrderControl::SyncToBinding()
{
    if (orderBinding)
        orderBinding->SetNormalized(
            std::clamp(static_cast<double>(m_permutation->rank) / ZeOrderPermutation::kMaxRank, 0.0, 1.0));
}

void ZeOrderControl::ClearDrag()
{
    dragOffset = 0;
    dragPosition = -1;
}

void ZeOrderControl::LayoutItems()
{
    const int32_t n = std::min(m_permutation->count, GetItemCount());
    if (n <= 0)
        return;
    const ZeRect r = clientRect;
    const bool vertical = (options & kVertical) != 0;
    const int32_t g = vertical ? ScaleWidth(spacing) : ScaleWidth(spacing);
    int32_t length = (vertical ? r.y2 - r.y1 : r.x2 - r.x1) - (n - 1) * g + 1;
    int32_t u = vertical ? r.y1 : r.x1;
    for (int32_t p = 0; p < n; ++p)
    {
        const int32_t element = m_permutation->items[p];
        const int32_t v = length / (n - p);
        if (element >= 0 && element < GetItemCount())
            m_items[static_cast<size_t>(element)]->rect =
                vertical ? ZeRect{r.x1, u, r.x2, u + v - 1} : ZeRect{u, r.y1, u + v - 1, r.y2};
        length -= v;
        u += v + g;
    }
}

void ZeOrderControl::PaintItem(ZeDrawer& drawer, int32_t position, int32_t element, ZeRect rect, bool selected)
{
    Item& item = *m_items[static_cast<size_t>(element)];
    ZeColor color = item.color;
    if (color.r == color.g && color.g == color.b)
    {
        const ZeColor style = drawer.GetStyleColor(1);
        color.r = style.r;
        color.g = style.g;
        color.b = style.b;
        color.a = style.a;
    }
    const bool on = IsItemEnabled(position);
    if (!on)
        color.a = static_cast<uint8_t>((color.a * 5 + 5) / 16);
    ZeColor fill = color;
    fill.a = static_cast<uint8_t>(((color.a + 1) * (selected ? selectedBackgroundAlpha : backgroundAlpha)) / 256);
    drawer.FillRectangle(rect, fill, BlendMode::AlphaBlend);
    if (selected && (options & kFrameSelected))
    {
        uint8_t h = 0;
        uint8_t s = 0;
        uint8_t v = 0;
        color.ToHSV(h, s, v);
        v = v >= 128 ? static_cast<uint8_t>(v < 60 ? 0 : v - 60) : static_cast<uint8_t>(v > 195 ? 255 : v + 60);
        ZeColor frame = color;
        frame.SetHSV(h, s, v);
        ZeShapedRectangle shape;
        shape.rect = rect;
        shape.shapeType = 2;
        shape.borderWidth = 1;
        shape.cornerSize = ScaleWidth(4);
        shape.borderColor = frame;
        shape.fillColor = ZeColor::FromRGBA(0, 0, 0, 0);
        drawer.PaintShapedRectangle(shape);
    }
    ZeContentPtr content = item.content;
    ZeContent& c = content.Edit();
    c.textAlpha = on ? 255 : 80;
    c.pictureAlpha = on ? 255 : 80;
    c.Paint(content, drawer, rect, -1, 255);
}

void ZeOrderControl::PaintContents(ZeDrawer& drawer)
{
    if (m_items.empty())
        return;
    SyncFromBinding();
    LayoutItems();
    const int32_t n = std::min(m_permutation->count, GetItemCount());
    const int32_t selected = *m_selection;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t p = 0; p < n; ++p)
        {
            if ((p == selected) != (pass == 1))
                continue;
            const int32_t element = m_permutation->items[p];
            if (element < 0 || element >= GetItemCount())
                continue;
            ZeRect r = m_items[static_cast<size_t>(element)]->rect;
            if (p == selected && dragPosition >= 0)
            {
                const bool vertical = (options & kVertical) != 0;
                int32_t& start = vertical ? r.y1 : r.x1;
                int32_t& end = vertical ? r.y2 : r.x2;
                end = end + (dragPosition - start) + 1;
                start = dragPosition;
                // The dragged item never leaves the client rectangle.
                const int32_t low = vertical ? clientRect.y1 : clientRect.x1;
                const int32_t high = vertical ? clientRect.y2 : clientRect.x2;
                if (start < low)
                {
                    end += low - start;
                    start = low;
                }
                if (end > high)
                {
                    start -= end - high;
                    end = high;
                }
            }
            PaintItem(drawer, p, element, r, p == selected);
        }
}

ZeSize ZeOrderControl::GetContentMinimalSize(ZeSize size)
{
    const int32_t n = GetItemCount();
    if (n == 0)
        return size;
    ZeScopedControlDrawer measuring(this);
    int32_t w = 0;
    int32_t h = 0;
    for (auto& item : m_items)
    {
        int32_t iw = 0;
        int32_t ih = 0;
        item->content.Edit().ComputeSize(item->content, measuring.Get(), iw, ih);
        w = std::max(w, iw);
        h = std::max(h, ih);
    }
    const int32_t p = 3 * ScaleWidth(4);
    const int32_t s = ScaleWidth(8);
    const ZeSize need = (options & kVertical) ? ZeSize{w + s + p, (n - 1) * s + n * (h + p)}
                                              : ZeSize{(n - 1) * s + n * (w + p), h + p + s};
    return ZeSize{std::max(size.width, need.width), std::max(size.height, need.height)};
}

void ZeOrderControl::UpdateClipRect()
{
    ZeValueControl::UpdateClipRect();
    Actualise();
}

int32_t ZeOrderControl::OnMessage(ZeControlMessage& message)
{
    const ZePoint point = ToControl(message);
    const bool inClient = clientRect.Contains(point.x, point.y);
    // The items' places follow the current order, also between two paints.
    LayoutItems();
    switch (message.code)
    {
    case ZeControlMessage::LeftDoubleClick:
    {
        if (point.x < clientRect.x1)
            return ZeValueControl::OnMessage(message);
        const int32_t p = ItemAt(point);
        if (inClient && p >= 0)
        {
            bool known = false;
            SwitchOf(p, known);
            if (known)
            {
                SetItemEnabled(p, !IsItemEnabled(p));
                ClearDrag();
                PostChange(*this);
                Repaint();
                return 1;
            }
        }
        [[fallthrough]];
    }
    case ZeControlMessage::LeftDown:
    {
        const int32_t p = inClient ? ItemAt(point) : -1;
        if (p < 0)
            return ZeValueControl::OnMessage(message);
        SetSelection(nullptr, p, true);
        if (dragPosition < 0)
        {
            const ZeRect& r = m_items[static_cast<size_t>(m_permutation->items[p])]->rect;
            dragPosition = (options & kVertical) ? r.y1 : r.x1;
            dragOffset = dragPosition - Along(point);
        }
        return 1;
    }
    case ZeControlMessage::LeftUp:
        ClearDrag();
        Repaint();
        return ZeValueControl::OnMessage(message);
    case ZeControlMessage::MouseMove:
        if (flags.leftPressed && dragPosition >= 0)
        {
            dragPosition = Along(point) + dragOffset;
            const int32_t p = ItemAt(point);
            if (p >= 0 && p != *m_selection)
            {
                m_permutation->Move(*m_selection, p);
                SetSelection(nullptr, p, false);
                SyncToBinding();
                ZeControlEventArgs args;
                args.control = this;
                OrderEvent.ExecuteImmediately(args);
            }
            Repaint();
        }
        return 1;
    case ZeControlMessage::KeyDown:
        if (message.key == VK_LEFT)
        {
            if (*m_selection >= 1)
                SetSelection(nullptr, *m_selection - 1, true);
            return 1;
        }
        if (message.key == VK_RIGHT)
        {
            if (*m_selection < GetItemCount() - 1)
                SetSelection(nullptr, *m_selection + 1, true);
            return 1;
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyUp:
        if (message.key == VK_LEFT || message.key == VK_RIGHT)
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}
