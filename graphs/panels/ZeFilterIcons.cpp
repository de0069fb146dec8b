/*
 * Keeps three process-wide tables of filter icons and fills them on demand from the built-in
 * resources. The three load functions share LoadMissing, which asks a key function for the
 * resource name of each slot, while the icon getters hand out references straight into the tables.
 * A getter never loads anything, so the matching load function has to run before its icon has a
 * picture.
 */
#include "graphs/panels/ZeFilterIcons.h"

#include "core/text/ZeString.h"
#include "dsp/filters/ZeBiquad.h"
#include "graphics/ZeBitmap.h"
#include "io/resources/ZeResourceLibrary.h"

namespace
{
constexpr int32_t kSectionIconCount = 10;
constexpr int32_t kStateVariableIconCount = 5;
constexpr const char* kStateVariableKeys[kStateVariableIconCount] = {"peak", "lowpass", "highpass", "bandpass",
                                                                     "notch"};

// Keys may repeat: slots 0 to 3 all name "peak", and each slot still loads its own bitmap.
constexpr const char* kExtendedKeys[kExtendedFilterIconCount] = {
    "peak",     "peak",      "peak",     "peak",  "lowshelf", "highshelf", "lowshelf", "highshelf",
    "lowslope", "highslope", "bandpass", "notch", "lowpass",  "highpass",  "allpass"};

ZeBitmap g_sectionIcons[kSectionIconCount];
ZeBitmap g_extendedIcons[kExtendedFilterIconCount];
ZeBitmap g_stateVariableIcons[kStateVariableIconCount];

void LoadMissing(ZeBitmap* icons, int32_t count, const char* (*key)(int32_t))
{
    for (int32_t i = 0; i < count; ++i)
    {
        ZeBitmap& icon = icons[i];
        // A bitmap with both sides nonzero counts as loaded, so calling a load function again
        // costs only this test per slot.
        if (icon.GetWidth() != 0 && icon.GetHeight() != 0)
            continue;
        ZeString name("eq");
        // Key "lowslope" gives the resource name "eqlowslope".
        name.Append(ZeString::FromUTF8(key(i)));
        ZeResourceEntry& entry = ZeResourceLibrary::BuiltIn().GetResource(name);
        icon.LoadTGAFromResource(entry, true);
    }
}

const char* StateVariableKey(int32_t type)
{
    return kStateVariableKeys[type];
}

const char* ExtendedKey(int32_t index)
{
    return kExtendedKeys[index];
}

const char* SectionKey(int32_t type)
{
    return GetFilterTypeIconKey(type);
}
} // namespace

ZeBitmap& GetFilterTypeIcon(int32_t type) noexcept
{
    // The index is used as it comes, so the caller must keep type within 0 to 9.
    return g_sectionIcons[type];
}

ZeBitmap& GetStateVariableFilterIcon(int32_t type) noexcept
{
    return g_stateVariableIcons[type];
}

void LoadFilterTypeIcons()
{
    LoadMissing(g_sectionIcons, kSectionIconCount, &SectionKey);
}

void LoadStateVariableFilterIcons()
{
    LoadMissing(g_stateVariableIcons, kStateVariableIconCount, &StateVariableKey);
}

ZeBitmap& GetExtendedFilterIcon(int32_t index) noexcept
{
    return g_extendedIcons[index];
}

const char* GetExtendedFilterIconKey(int32_t index) noexcept
{
    // The range test comes first, so -1 or 15 yields the empty string and never reaches the table.
    return index >= 0 && index < kExtendedFilterIconCount ? kExtendedKeys[index] : "";
}

void LoadFilterIconsExtended()
{
    LoadMissing(g_extendedIcons, kExtendedFilterIconCount, &ExtendedKey);
}
