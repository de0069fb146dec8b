// ZeBlendModes: the one list of the 26 blend modes, their enum and their stored names.
#pragma once

#include <cstdint>

#ifndef ZE_FORCEINLINE
#define ZE_FORCEINLINE inline __attribute__((always_inline))
#endif

/// Every per-mode table is generated from this list: M(value, name) for each blend mode, in the
/// order of its number. The enum, the name table, the kernel instantiations and the dispatch arrays
/// all expand it, so a mode is added or renamed in one place.
#define ZE_BLEND_MODES(M)                                                                                              \
    M(1, AlphaBlend)                                                                                                   \
    M(2, Combine)                                                                                                      \
    M(3, Modulate)                                                                                                     \
    M(4, Screen)                                                                                                       \
    M(5, ModulateScreen)                                                                                               \
    M(6, ScreenModulate)                                                                                               \
    M(7, Color)                                                                                                        \
    M(8, ColorWithSaturation)                                                                                          \
    M(9, ColorMulSaturation)                                                                                           \
    M(10, CopyS)                                                                                                       \
    M(11, CopyV)                                                                                                       \
    M(12, Copy)                                                                                                        \
    M(13, Overlay)                                                                                                     \
    M(14, Invert)                                                                                                      \
    M(15, Add)                                                                                                         \
    M(16, Subtract)                                                                                                    \
    M(17, Average)                                                                                                     \
    M(18, Min)                                                                                                         \
    M(19, Max)                                                                                                         \
    M(20, Lighten)                                                                                                     \
    M(21, Darken)                                                                                                      \
    M(22, Difference)                                                                                                  \
    M(23, IncContrast)                                                                                                 \
    M(24, DecContrast)                                                                                                 \
    M(25, LightenByContrast)                                                                                           \
    M(26, DarkenByContrast)

/// The blend mode that every drawing call takes beside its colour. Drawing calls carry it as a
/// plain int; 0 (None) and every value outside 1 to 26 draw nothing.
enum class BlendMode : int32_t
{
    None = 0,
#define ZE_BLEND_MODE_ENUMERATOR(value, name) name = value,
    ZE_BLEND_MODES(ZE_BLEND_MODE_ENUMERATOR)
#undef ZE_BLEND_MODE_ENUMERATOR
};

/// The number of real blend modes (1 to 26).
inline constexpr int32_t kBlendModeCount = 26;

/// True for the modes that draw (1 to 26).
constexpr bool IsDrawingBlendMode(int32_t mode) noexcept
{
    return mode >= 1 && mode <= kBlendModeCount;
}

/// The names under which settings store a mode, indexed by its value ("None" at 0).
inline constexpr const char* const kBlendModeNames[kBlendModeCount + 1] = {"None",
#define ZE_BLEND_MODE_NAME(value, name) #name,
                                                                           ZE_BLEND_MODES(ZE_BLEND_MODE_NAME)
#undef ZE_BLEND_MODE_NAME
};

// The list must run 1, 2, ... 26 without gaps, so that a mode's value indexes every table.
namespace ze::detail
{
constexpr bool BlendModeListIsDense() noexcept
{
    int32_t expected = 1;
    bool dense = true;
#define ZE_BLEND_MODE_CHECK(value, name) dense = dense && (value) == expected++;
    ZE_BLEND_MODES(ZE_BLEND_MODE_CHECK)
#undef ZE_BLEND_MODE_CHECK
    return dense && expected == kBlendModeCount + 1;
}
static_assert(BlendModeListIsDense(), "ZE_BLEND_MODES must list 1 to 26 in order");
} // namespace ze::detail
