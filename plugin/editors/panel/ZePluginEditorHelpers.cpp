// The shared routines of the plug-in editors.
#include "plugin/editors/panel/ZePluginEditorHelpers.h"

#include "core/text/ZeString.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"

#include <algorithm>
#include <cmath>

namespace
{
char16_t FoldAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool IsWordCharacter(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Finds of text in within, ignoring ASCII case; each search goes on one position after the last
// find, so overlapping finds count.
int32_t CountFindsNoCase(const ZeString& within, const ZeString& text) noexcept
{
    int32_t count = 0;
    for (int32_t at = within.FindNoCase(text); at >= 0; at = within.FindNoCase(text, at + 1))
        ++count;
    return count;
}
} // namespace

int32_t LongestWordMatch(const ZeString& name, int32_t wordStart, const ZeString& other, int32_t length)
{
    const int32_t start = std::clamp(wordStart, 0, name.Length());
    const int32_t word = std::clamp(length, 0, name.Length() - start);
    int32_t best = 0;
    for (int32_t from = 0; from < other.Length(); ++from)
    {
        int32_t n = 0;
        while (n < word && from + n < other.Length() && FoldAscii(name[start + n]) == FoldAscii(other[from + n]))
            ++n;
        best = std::max(best, n);
    }
    return best;
}

int32_t ZeTextMatchScore(const ZeString& a, const ZeString& b)
{
    const int32_t shared = CountFindsNoCase(a, b) * b.Length() + CountFindsNoCase(b, a) * a.Length();
    if (shared > 0)
        return 1000 * shared - b.Length() - a.Length();
    int32_t score = 0;
    for (int32_t i = 0; i < a.Length();)
    {
        if (!IsWordCharacter(a[i]))
        {
            ++i;
            continue;
        }
        const int32_t start = i;
        while (i < a.Length() && IsWordCharacter(a[i]))
            ++i;
        score += LongestWordMatch(a, start, b, i - start);
    }
    return score;
}

ZeString FormatFilterQLabel(double q, int32_t filterType)
{
    const bool percent = filterType >= 16 && filterType <= 26 && filterType % 2 == 0;
    ZeString label("Q ");
    if (percent)
        label.Append(FormatRatioAsPercent(q));
    else
        label.Append(ZeFormatter(ZeString("{0;.2}")).AddDouble(20.0 - 19.95 * std::pow(q, 0.25)).GetText());
    return label;
}
