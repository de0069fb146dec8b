// The filter section types' names, icon keys and descriptions, and the fitted curves of the filters'
// settings.
#include "dsp/filters/ZeBiquad.h"

#include "core/text/format/ZeFormatter.h"

#include <algorithm>
#include <cmath>

namespace
{

// Answers questions about filter types from two constant tables and evaluates two fitted curves. A
// type number is simply a row position, so the order of the rows is part of the interface, and the
// two tables number their rows independently. Each lookup checks its range first and gives empty
// text outside it. The two description functions multiply a row's slope by n and let ZeFormatter
// put the parts together.
struct SectionTypeInfo
{
    const char* name;
    const char* iconKey;
    int32_t slope;
};

// Rows 10 and 11 share name and icon and differ only in slope, so only the description tells them
// apart: for n = 2 they read 24 and 12 dB/oct.
constexpr SectionTypeInfo kSectionTypes[12] = {
    {"Peak", "peak", 0},          {"Peak analog", "peak", 0},
    {"Low-shelf", "lowshelf", 0}, {"High-shelf", "highshelf", 0},
    {"Low-pass", "lowpass", 12},  {"High-pass", "highpass", 12},
    {"Low-pass 6", "lowpass", 6}, {"High-pass 6", "highpass", 6},
    {"Band-pass", "bandpass", 0}, {"Notch", "notch", 0},
    {"All-pass", "allpass", 12},  {"All-pass", "allpass", 6},
};

struct ExtendedTypeInfo
{
    const char* name;
    const char* modifier;
    // Decides whether the slope is printed; a row may hold a slope of 12 and still show none.
    bool slopeFlag;
    int32_t slope;
};

constexpr ExtendedTypeInfo kExtendedTypes[18] = {
    {"Peak", nullptr, false, 0},          {"Peak analog", nullptr, false, 0}, {"Band-shelf A", nullptr, false, 12},
    {"Band-shelf B", nullptr, true, 12},  {"Low-shelf", nullptr, false, 12},  {"High-shelf", nullptr, false, 12},
    {"Low-slope", nullptr, false, 0},     {"High-slope", nullptr, false, 0},  {"Low-pass", nullptr, false, 12},
    {"High-pass", nullptr, false, 12},    {"Band-pass", nullptr, true, 12},   {"Low-shelf", "resonant", false, 0},
    {"High-shelf", "resonant", false, 0}, {"Low-pass", "resonant", true, 12}, {"High-pass", "resonant", true, 12},
    {"Band-pass", "resonant", false, 0},  {"Notch", "resonant", false, 0},    {"All-pass", "resonant", true, 12},
};

double Clamp1To32(double value) noexcept
{
    // A NaN fails both comparisons and comes out as NaN.
    value = std::min(value, 32.0);
    return std::max(value, 1.0);
}

} // namespace

double ClampedPolynomial6(double x) noexcept
{
    // At x = 10 the sum is about 8.70 and passes unchanged; at x = -1 it is about 0.46 and becomes
    // 1.
    return Clamp1To32(1.50542227618 + 1.010235456615192 * x - 0.036970554235495 * x * x +
                      0.0008942938831921765 * std::pow(x, 3) - 1.160566739044633e-05 * std::pow(x, 4) +
                      7.7069436931268e-08 * std::pow(x, 5) - 2.056579906779777e-10 * std::pow(x, 6));
}

double ClampedPolynomial5(double x) noexcept
{
    return Clamp1To32(1.58441261057 + 1.471075234626824 * x - 0.04898445625582326 * x * x +
                      0.0008664603842731822 * std::pow(x, 3) - 7.260511165535499e-06 * std::pow(x, 4) +
                      2.325597015748757e-08 * std::pow(x, 5));
}

const char* GetFilterTypeName(int32_t type) noexcept
{
    return type >= 0 && type < 12 ? kSectionTypes[type].name : "";
}

const char* GetFilterTypeIconKey(int32_t type) noexcept
{
    return type >= 0 && type < 12 ? kSectionTypes[type].iconKey : "";
}

ZeString FilterTypeDescription(int32_t type, int32_t n, const ZeString& separator)
{
    if (type < 0 || type >= 12)
        return ZeString();
    const SectionTypeInfo& info = kSectionTypes[type];
    const ZeString name = ZeString::FromUTF8(info.name);
    if (info.slope == 0)
        return name;
    // Placeholder numbers follow the order of the Add calls, not the order in the text: the
    // separator is added last but printed second. The product is widened first so that a large n
    // cannot overflow.
    ZeFormatter f(ZeString("{0}{2}({1} dB/oct)"));
    f.AddString(name).AddInteger(int64_t(n) * info.slope).AddString(separator);
    return f.GetText();
}

ZeString ExtendedFilterTypeDescription(int32_t index, int32_t n, const ZeString& separator)
{
    if (index < 0 || index >= 18)
        return ZeString();
    const ExtendedTypeInfo& info = kExtendedTypes[index];
    const ZeString name = ZeString::FromUTF8(info.name);
    const int64_t slope = int64_t(n) * info.slope;
    // The case with both parts must come first, since either later test would also match it and
    // drop a part. Index 13 with n = 2 gives "Low-pass{separator}(resonant, 24 dB/oct)".
    if (info.slopeFlag && info.modifier != nullptr)
    {
        ZeFormatter f(ZeString("{0}{2}({3}, {1} dB/oct)"));
        f.AddString(name).AddInteger(slope).AddString(separator).AddString(ZeString::FromUTF8(info.modifier));
        return f.GetText();
    }
    if (info.slopeFlag)
    {
        ZeFormatter f(ZeString("{0}{2}({1} dB/oct)"));
        f.AddString(name).AddInteger(slope).AddString(separator);
        return f.GetText();
    }
    if (info.modifier != nullptr)
    {
        // No slope is added here, so the separator is argument 1, not 2.
        ZeFormatter f(ZeString("{0}{1}({2})"));
        f.AddString(name).AddString(separator).AddString(ZeString::FromUTF8(info.modifier));
        return f.GetText();
    }
    return name;
}
