// ZeMultiParameter's order-control filler: the items, colours, switches and help from Info.
#include "modulation/multiparameters/ZeMultiParameter.h"

#include "controls/values/ZeOrderControl.h"
#include "core/ZeColor.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "presets/ZeCategoryColor.h"

#include <algorithm>
#include <memory>

namespace
{
/// A multiparameter's value as the switch of an order item (on at 0.5 or more).
class ValueSwitch final : public ZeOrderSwitch
{
public:
    explicit ValueSwitch(ZeDoubleParameter& value)
        : m_value(value)
    {
    }
    double GetValue() override { return m_value.GetValue(); }
    void SetValueFromUserInterface(double value) override { m_value.SetValue(value); }
    void NotifyChange(bool edited, bool force, bool post) override { m_value.NotifyChange(edited, force, post); }

private:
    ZeDoubleParameter& m_value;
};

/// The colour after a part's "#" (up to its "*" when that comes later): a category's colour, else
/// the text read as hex digits.
ZeColor MarkedColor(const ZeString& part, int32_t hash, int32_t star)
{
    // A star before the hash, or none (-1), lets the name run to the end of the part. "A#red*2"
    // has the hash at 1 and the star at 5, so Mid(2, 3) gives "red"; "A*2#red" also gives "red".
    const int32_t end = star > hash ? star : part.Length();
    const ZeString name = part.Mid(hash + 1, end - hash - 1);
    const uint32_t category = GetCategoryColor(name);
    // The default category colour serves as "no such category", so a name that maps to it is read
    // as hex too.
    return category != kDefaultCategoryColor ? ZeColor::FromUInt32(category) : ZeColor::FromHexString(name);
}

/// The number after a part's "*": an optional "-", then digits (0 without any).
int32_t StarNumber(const ZeString& part, int32_t star)
{
    int32_t i = star + 1;
    const bool negative = i < part.Length() && part[i] == u'-';
    if (negative)
        ++i;
    // The 64-bit number is capped after each digit, so a long run of digits stops at 2147483647
    // instead of overflowing, and its negation still fits the 32-bit result.
    int64_t number = 0;
    for (; i < part.Length() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        number = std::min<int64_t>(number * 10 + (part[i] - u'0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -number : number);
}
} // namespace

void ZeMultiParameter::AttachOrderSwitch(ZeOrderControl& control)
{
    // The switch holds a reference to Value, not a copy, so this multiparameter must outlive the
    // switch it hands over.
    control.AdoptSwitch(std::make_unique<ValueSwitch>(Value));
    ZeGlobalEventLock lock;
    Value.OnChange.AddHandler(&control, [&control](ZeParameterEventArgs&) { control.Invalidate(); });
}

bool ZeMultiParameter::FillOrderControl(ZeOrderControl& control)
{
    // An empty Info returns before the control is touched, so its former items stay.
    if (Info.IsEmpty())
        return false;
    const int32_t markup = Info.FindChar(u'<');
    const ZeString items = markup < 0 ? Info : Info.Mid(0, markup);
    const ZeString help = markup < 0 ? ZeString() : Info.Mid(markup, Info.Length() - markup);
    ZeArray<ZeString> parts;
    items.Split(u';', parts, ZeString());
    // The order record holds twelve places.
    const int32_t count = std::min(parts.Count(), ZeOrderPermutation::kMaxCount);
    // A refill starts from nothing; otherwise the new items and switches would pile up behind the
    // old ones.
    control.ClearItems();
    control.ClearSwitches();
    // The first part alone decides whether the items have switches: "A;B*2" gets none, though "*2"
    // is still cut from the label.
    const bool switched = count > 0 && parts[0].FindChar(u'*') >= 0;
    const int32_t multiParameters = m_owner != nullptr ? m_owner->GetMultiParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const ZeString& part = parts[i];
        const int32_t hash = part.FindChar(u'#');
        const int32_t star = part.FindChar(u'*');
        if (switched)
        {
            const int32_t number = star >= 0 ? StarNumber(part, star) : 0;
            // Numbers count from 1, so "*3" means index 2. Without an owner the count is 0, and
            // the range check then keeps m_owner from being dereferenced.
            ZeMultiParameter* source =
                number >= 1 && number <= multiParameters ? m_owner->GetMultiParameter(number - 1) : nullptr;
            if (source != nullptr)
                source->AttachOrderSwitch(control);
            else
                control.AdoptSwitch(nullptr);
        }
        const ZeColor color = hash >= 0 ? MarkedColor(part, hash, star) : ZeColor::FromIndex(i, 128, 128);
        int32_t cut = part.Length();
        if (hash >= 0)
            cut = std::min(cut, hash);
        if (star >= 0)
            cut = std::min(cut, star);
        control.AddItem(ZeContentPtr(part.Mid(0, cut), 24), color);
    }
    control.SetHelp(help);
    control.GetPermutation().Reset(count);
    control.SyncFromBinding();
    return true;
}
