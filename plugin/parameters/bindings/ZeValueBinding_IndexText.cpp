// ZeValueBinding_IndexText: an item index shown as the text of its item.
#include "plugin/parameters/bindings/ZeValueBinding_IndexText.h"

#include <algorithm>
#include <cmath>

ZeValueBinding_IndexText::ZeValueBinding_IndexText(const ZeValueRef<int32_t>& ref, const ZeString* items, int32_t count)
    : ZeValueBindingIndex(ref, count)
    , m_items(items)
{
}

ZeString ZeValueBinding_IndexText::GetItemText(int32_t index) const
{
    if (m_items == nullptr || index < 0 || index >= m_count)
        return ZeString();
    return m_items[index];
}

ZeString ZeValueBinding_IndexText::GetValueText()
{
    return m_count > 0 ? GetItemText(std::clamp(GetValue(), 0, m_count - 1)) : ZeString();
}

ZeString ZeValueBinding_IndexText::NormalizedToText(double position)
{
    // One item or none gives an empty text here, whereas GetValueText still shows a single item.
    if (m_count <= 1)
        return ZeString();
    // Each item owns an equal share of 0..1. With 4 items, 0.5 gives 1.5, which rounds to the even
    // 2; 1.0 gives 3.5, rounds to 4 and needs the clamp below to become 3.
    const int32_t index = static_cast<int32_t>(std::rint(position * m_count - 0.5));
    return GetItemText(std::max(0, std::min(m_count - 1, index)));
}

int32_t ZeValueBinding_IndexText::FindItem(const ZeString& text) const
{
    for (int32_t i = 0; m_items != nullptr && i < m_count; ++i)
        if (m_items[i].EqualsNoCase(text))
            return i;
    return -1;
}

double ZeValueBinding_IndexText::TextToNormalized(const ZeString& text)
{
    // The first item and no match both end as 0.0, so SetText asks FindItem itself to tell them
    // apart.
    const int32_t index = FindItem(text);
    return index > 0 && m_count > 1 ? static_cast<double>(index) / (m_count - 1) : 0.0;
}

bool ZeValueBinding_IndexText::SetText(const ZeString& text)
{
    const int32_t index = FindItem(text);
    return index >= 0 && WriteIndex(index);
}
