// The enumerations that custom GUI item settings store by name: pixel operations, gradient types,
// text layouts, directions, text roles and the positions of the units inside knobs and sliders.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The name tables of the stored enumerations.
enum class ZeCustomGUIEnum : uint8_t
{
    /// "None" then the 26 blend modes (0 to 26); default 1, "AlphaBlend".
    PixelOperation,
    /// "Vertical" ... "Horizontal double inverted" (0 to 7); default 2, "Vertical double".
    GradientType,
    /// "Left", "Center", "Right"; default 1, "Center".
    TextLayout,
    /// "Auto", "Horizontal", "Vertical"; default 0, "Auto".
    Direction,
    /// The eleven text roles of a project's text styles; default 2, "Parameter 1".
    TextRole,
    /// "Center", "On name" ... "Below knob"; default 0, "Center".
    KnobUnitsInsidePosition,
    /// "Top", "Bottom" ... "Right-bottom"; default 1, "Bottom".
    SliderUnitsInsidePosition,
};

/// The eleven text roles, by style index.
inline constexpr int32_t kZeCustomGUIFontRoleCount = 11;
inline constexpr int32_t kZeCustomGUIDefaultFontRole = 2;

/// The index of the name in the table, compared without regard to case; the table's default for an
/// empty or unknown name.
int32_t ZeCustomGUINameToIndex(ZeCustomGUIEnum table, const ZeString& name);
/// The name at the index; the default's name for an index outside the table.
ZeString ZeCustomGUIIndexToName(ZeCustomGUIEnum table, int32_t index);
/// The names of the table (static texts) and their count.
const char* const* ZeCustomGUINames(ZeCustomGUIEnum table, int32_t& count) noexcept;
/// The table's default index.
int32_t ZeCustomGUIDefaultIndex(ZeCustomGUIEnum table) noexcept;

/// The blend mode (0 "None" to 26) named by the text without regard to case; 1 ("AlphaBlend") for an
/// empty or unknown name.
inline int32_t ZeBlendModeFromName(const ZeString& name)
{
    return ZeCustomGUINameToIndex(ZeCustomGUIEnum::PixelOperation, name);
}
