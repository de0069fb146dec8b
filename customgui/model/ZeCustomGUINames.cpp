// The name tables of the custom GUI item settings.
#include "customgui/model/ZeCustomGUINames.h"

#include "drawing/kernels/ZeBlendModes.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

namespace
{
// Translates between the indexes that items hold and the names that project files hold. GetTable
// picks the names, count and default for an enumeration, and the public functions all go through
// it. A name's position in its array is its index, so moving an entry changes what the default
// numbers in GetTable point at, and a renamed entry is no longer found in older files.
constexpr const char* kGradientNames[] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
// Stops the build when the role names and the count announced in the header drift apart.
static_assert(sizeof(kFontRoleNames) / sizeof(kFontRoleNames[0]) == kZeCustomGUIFontRoleCount);

struct Table
{
    const char* const* names;
    int32_t count;
    // Must lie within 0..count-1, because it is used as the fallback index without a check of its
    // own.
    int32_t defaultIndex;
    /// The plug-in's shared name table of the same names, whose lookup reads them; null: the names
    /// are compared here.
    const ZeNameTable* shared = nullptr;
};

template <int N> constexpr Table MakeTable(const char* const (&names)[N], int32_t defaultIndex)
{
    // N is deduced from the array, so the count follows when a name is added.
    return Table{names, N, defaultIndex};
}

// The text settings share their names (and defaults) with the plug-in's named choices.
template <int N> Table SharedTable(const char* const (&names)[N], const ZeNameTable& shared)
{
    return Table{names, N, shared.missIndex, &shared};
}

Table GetTable(ZeCustomGUIEnum table) noexcept
{
    switch (table)
    {
    case ZeCustomGUIEnum::PixelOperation: return MakeTable(kBlendModeNames, 1);
    case ZeCustomGUIEnum::GradientType: return MakeTable(kGradientNames, 2);
    case ZeCustomGUIEnum::TextLayout: return SharedTable(kHorizontalAlignmentNames, kHorizontalAlignmentTable);
    case ZeCustomGUIEnum::Direction: return SharedTable(kLayoutOrientationNames, kLayoutOrientationTable);
    case ZeCustomGUIEnum::TextRole: return SharedTable(kFontRoleNames, kFontRoleTable);
    case ZeCustomGUIEnum::KnobUnitsInsidePosition: return SharedTable(kLabelPositionNames, kLabelPositionTable);
    case ZeCustomGUIEnum::SliderUnitsInsidePosition: return SharedTable(kSidePositionNames, kSidePositionTable);
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so
    // compilers can warn about an enumerator without a case.
    return SharedTable(kHorizontalAlignmentNames, kHorizontalAlignmentTable);
}
} // namespace

int32_t ZeCustomGUINameToIndex(ZeCustomGUIEnum table, const ZeString& name)
{
    const Table t = GetTable(table);
    if (t.shared != nullptr)
        return t.shared->Lookup(name);
    // For gradient types "vertical DOUBLE" gives 2; an empty text skips the search and gets the
    // default.
    if (!name.IsEmpty())
        for (int32_t i = 0; i < t.count; ++i)
            if (name.EqualsNoCase(ZeString::FromLatin1(t.names[i])))
                return i;
    return t.defaultIndex;
}

ZeString ZeCustomGUIIndexToName(ZeCustomGUIEnum table, int32_t index)
{
    const Table t = GetTable(table);
    // The eight gradient names accept 0 to 7; -1 or 8 gives entry 2, "Vertical double".
    return ZeString::FromLatin1(t.names[index >= 0 && index < t.count ? index : t.defaultIndex]);
}

const char* const* ZeCustomGUINames(ZeCustomGUIEnum table, int32_t& count) noexcept
{
    const Table t = GetTable(table);
    count = t.count;
    // The pointer outlives the local table because it refers to the static array.
    return t.names;
}

int32_t ZeCustomGUIDefaultIndex(ZeCustomGUIEnum table) noexcept
{
    return GetTable(table).defaultIndex;
}
