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
