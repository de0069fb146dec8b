// The name tables of the custom GUI item settings.
#include "customgui/model/ZeCustomGUINames.h"

#include "drawing/kernels/ZeBlendModes.h"

namespace
{
constexpr const char* kGradientNames[] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
constexpr const char* kLayoutNames[] = {"Left", "Center", "Right"};
constexpr const char* kDirectionNames[] = {"Auto", "Horizontal", "Vertical"};
constexpr const char* kRoleNames[] = {"Title",   "Section", "Parameter 1",    "Parameter 2", "Background units",
                                      "Units 1", "Units 2", "Units in knobs", "Misc 1",      "Misc 2",
                                      "Misc 3"};
constexpr const char* kKnobPositionNames[] = {"Center",           "On name",       "Above name", "Below name",
                                              "Above/below name", "Opposite side", "Above knob", "Below knob"};
constexpr const char* kSliderPositionNames[] = {"Top",         "Bottom",    "Left-top",     "Left-center",
                                                "Left-bottom", "Right-top", "Right-center", "Right-bottom"};
static_assert(sizeof(kRoleNames) / sizeof(kRoleNames[0]) == kZeCustomGUIFontRoleCount);

struct Table
{
    const char* const* names;
    int32_t count;
    int32_t defaultIndex;
};

template <int N> constexpr Table MakeTable(const char* const (&names)[N], int32_t defaultIndex)
{
    return Table{names, N, defaultIndex};
}

Table GetTable(ZeCustomGUIEnum table) noexcept
{
    switch (table)
    {
    case ZeCustomGUIEnum::PixelOperation: return MakeTable(kBlendModeNames, 1);
    case ZeCustomGUIEnum::GradientType: return MakeTable(kGradientNames, 2);
    case ZeCustomGUIEnum::TextLayout: return MakeTable(kLayoutNames, 1);
    case ZeCustomGUIEnum::Direction: return MakeTable(kDirectionNames, 0);
    case ZeCustomGUIEnum::TextRole: return MakeTable(kRoleNames, kZeCustomGUIDefaultFontRole);
    case ZeCustomGUIEnum::KnobUnitsInsidePosition: return MakeTable(kKnobPositionNames, 0);
    case ZeCustomGUIEnum::SliderUnitsInsidePosition: return MakeTable(kSliderPositionNames, 1);
    }
    return MakeTable(kLayoutNames, 1);
}
} // namespace

int32_t ZeCustomGUINameToIndex(ZeCustomGUIEnum table, const ZeString& name)
{
    const Table t = GetTable(table);
    if (!name.IsEmpty())
        for (int32_t i = 0; i < t.count; ++i)
            if (name.EqualsNoCase(ZeString::FromLatin1(t.names[i])))
                return i;
    return t.defaultIndex;
}

ZeString ZeCustomGUIIndexToName(ZeCustomGUIEnum table, int32_t index)
{
    const Table t = GetTable(table);
    return ZeString::FromLatin1(t.names[index >= 0 && index < t.count ? index : t.defaultIndex]);
}

const char* const* ZeCustomGUINames(ZeCustomGUIEnum table, int32_t& count) noexcept
{
    const Table t = GetTable(table);
    count = t.count;
    return t.names;
}

int32_t ZeCustomGUIDefaultIndex(ZeCustomGUIEnum table) noexcept
{
    return GetTable(table).defaultIndex;
}
