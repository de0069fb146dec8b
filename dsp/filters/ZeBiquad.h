// ZeBiquad: the filter section of at most second order with its types' names and descriptions; the
// section itself, with its design, is the filter kernels' record (kernels/ZeBiquadRecords.h), the
// state-variable filter is in the filter kernels (kernels/ZeFilterKernels.h).
#pragma once

#include "core/text/ZeString.h"
#include "kernels/ZeBiquadRecords.h"
#include "kernels/ZeFilterKernels.h"

#include <cstdint>

/// Two fitted curves mapping a double to 1..32 (kept as plain functions).
double ClampedPolynomial6(double x) noexcept;
double ClampedPolynomial5(double x) noexcept;

/// The display name of section types 0 to 11; empty outside.
const char* GetFilterTypeName(int32_t type) noexcept;
/// The icon key of section types 0 to 11 ("peak", "lowpass", ...); empty outside.
const char* GetFilterTypeIconKey(int32_t type) noexcept;
/// "Low-pass{separator}(24 dB/oct)" for n cascaded sections; the name alone for types without slope.
ZeString FilterTypeDescription(int32_t type, int32_t n, const ZeString& separator);
/// The same over the 18-entry extended table with its modifiers.
ZeString ExtendedFilterTypeDescription(int32_t index, int32_t n, const ZeString& separator);
