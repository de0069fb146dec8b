// ZeValueBinding_IndexText: an item index shown as the text of its item.
#pragma once

#include "bindings/ZeValueBindingEnum.h"

#include <cstdint>

/// An index into a table of item texts (not owned; must outlive the binding), shown and typed as the
/// item's text. Used by selectors of slopes and device settings.
class ZeValueBinding_IndexText : public ZeValueBindingIndex
{
public:
    ZeValueBinding_IndexText(const ZeValueRef<int32_t>& ref, const ZeString* items, int32_t count);

    /// The item text at the current index; empty without items.
    ZeString GetValueText() override;
    /// With more than one item, the text of item min(count - 1, rint(x count - 0.5)) (at least 0);
    /// otherwise empty.
    ZeString NormalizedToText(double position) override;
    /// The item equal to the text (without case) / (count - 1); 0 when none matches.
    double TextToNormalized(const ZeString& text) override;
    /// Selects the item equal to the text; false (nothing changed) when none matches.
    bool SetText(const ZeString& text) override;
    ZeString GetItemText(int32_t index) const;

private:
    int32_t FindItem(const ZeString& text) const;

    const ZeString* m_items;
};
