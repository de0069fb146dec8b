// GetCategoryColor: exact category names first, then key words, in the order of their tables.
#include "presets/ZeCategoryColor.h"

namespace
{

struct Rule
{
    const char* text;
    uint32_t color;
};

constexpr Rule kExactNames[] = {
    {"Dynamics", 0xFF7F5D00},  {"Distortion", 0xFF7F0000}, {"Modulation", 0xFF00497F}, {"Stereo", 0xFF007F7D},
    {"Spectral", 0xFF7F0032},  {"Special", 0xFF7F0000},    {"Synthesis", 0xFF7F2A6E},  {"Instrument", 0xFF7F2A6E},
    {"ZeKestrin", 0xFF00497F}, {"Studio", 0xFF00497F},     {"Guitar", 0xFF7F0000},     {"Stomps Main", 0xFF007F1B},
    {"Stomps FX", 0xFF7F5D00},
};

// The order of the entries matters, because the first one found anywhere in the text wins: "Pitch
// Delay" meets "Delay" before "Pitch" and gets 0xFF727F00. "FX" stands last, so it decides only
// when no other key word is present.
constexpr Rule kKeyWords[] = {
    {"Reverb", 0xFF727F00}, {"Delay", 0xFF727F00},      {"EQ", 0xFF007F1B},    {"Generator", 0xFF7F2A6E},
    {"Filter", 0xFF007F1B}, {"Saturation", 0xFF7F0000}, {"Limit", 0xFF7F0000}, {"Time", 0xFF7F2A6E},
    {"Pitch", 0xFF7F0032},  {"FX", 0xFF7F0000},
};

} // namespace

uint32_t GetCategoryColor(const ZeString& category)
{
    // Whole names go first, or "Stomps FX" would match the key word "FX" and turn out 0xFF7F0000
    // instead of its own 0xFF7F5D00.
    for (const Rule& rule : kExactNames)
        if (category.EqualsNoCase(ZeString::FromLatin1(rule.text)))
            return rule.color;
    for (const Rule& rule : kKeyWords)
        if (category.FindNoCase(ZeString::FromLatin1(rule.text)) >= 0)
            return rule.color;
    return kDefaultCategoryColor;
}
