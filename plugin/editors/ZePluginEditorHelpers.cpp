// The shared routines of the plug-in editors.
#include "plugin/editors/ZePluginEditorHelpers.h"

#include "core/text/ZeFormatter.h"
#include "core/text/ZeString.h"
#include "core/text/ZeValueText.h"

#include <algorithm>
#include <cmath>

namespace
{
// Text matching, a tolerant sort and a label for a Q value, independent of each other and without
// shared state. Case folding covers only A to Z, so other letters must match exactly.
char16_t FoldAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
} // namespace

// Only runs that begin at the start of the word count, wherever they lie in other. The word "Gain"
// (wordStart 3, length 4 in "LowGain") gives 4 against "Regain" and 0 against "main".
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

void SortByDoubleKey(std::vector<ZeDoubleKeyed>& records)
{
    // Bottom-up merge sort (runs of 1, 2, 4 ...): stable under the tolerance, which std::stable_sort
    // with a tolerant comparison would not promise.
    const size_t n = records.size();
    std::vector<ZeDoubleKeyed> scratch(n);
    std::vector<ZeDoubleKeyed>* from = &records;
    std::vector<ZeDoubleKeyed>* to = &scratch;
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t left = 0; left < n; left += 2 * width)
        {
            const size_t mid = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            // The right run wins only when the left key is greater by more than 1e-10, so
            // near-equal keys keep their order.
            while (i < mid && j < right)
                (*to)[k++] = (*from)[i].key - (*from)[j].key > 1e-10 ? (*from)[j++] : (*from)[i++];
            while (i < mid)
                (*to)[k++] = (*from)[i++];
            while (j < right)
                (*to)[k++] = (*from)[j++];
        }
        std::swap(from, to);
    }
    // After an odd number of passes the result lies in scratch: two records take one pass and are
    // copied back, three take two and are not.
    if (from != &records)
        records = *from;
}

ZeString FormatFilterQLabel(double q, int32_t filterType)
{
    // True for 16, 18, 20, 22, 24 and 26. Other types get a number that falls as q rises: 20 at q
    // = 0, 10.025 at 0.0625, 0.05 at 1.
    const bool percent = filterType >= 16 && filterType <= 26 && filterType % 2 == 0;
    ZeString label("Q ");
    if (percent)
        label.Append(FormatRatioAsPercent(q));
    else
        label.Append(ZeFormatter(ZeString("{0;.2}")).AddDouble(20.0 - 19.95 * std::pow(q, 0.25)).GetText());
    return label;
}
