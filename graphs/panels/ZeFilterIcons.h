// The filter-type icons: one per section type 0 to 9 and one per state-variable filter type, loaded
// from the built-in resource library.
#pragma once

#include <cstdint>

class ZeBitmap;

/// The icon of section type 0 to 9 (empty until LoadFilterTypeIcons). Process-wide; GUI thread.
ZeBitmap& GetFilterTypeIcon(int32_t type) noexcept;
/// The icon of state-variable filter type 0 to 4 (bell, low-pass, high-pass, band-pass, notch).
ZeBitmap& GetStateVariableFilterIcon(int32_t type) noexcept;

/// Loads each section-type icon that is still empty from the built-in resource "eq" + its key. A
/// missing resource throws "Cannot find requested resource ({0})."; the icons loaded before it
/// stay, and the next call tries the rest again.
void LoadFilterTypeIcons();
/// The same for the five state-variable filter icons.
void LoadStateVariableFilterIcons();

/// The number of icons of the extended filter-type list.
constexpr int32_t kExtendedFilterIconCount = 15;
/// Icon 0 to 14 of the extended list: four peaks, low- and high-shelf twice, low- and high-slope,
/// band-pass, notch, low-pass, high-pass and all-pass (empty until LoadFilterIconsExtended).
ZeBitmap& GetExtendedFilterIcon(int32_t index) noexcept;
/// The resource key of extended icon 0 to 14 ("peak", "lowslope", ...); empty outside.
const char* GetExtendedFilterIconKey(int32_t index) noexcept;
/// The same for the fifteen extended icons.
void LoadFilterIconsExtended();
