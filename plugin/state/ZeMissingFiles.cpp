// ZeMissingFiles: matching the files a plug-in's settings miss against the files found in a folder.
#include "plugin/state/ZeMissingFiles.h"

#include "core/files/ZeFile.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>

namespace
{
// Paths are compared from their ends: reversed, with ASCII letters in lower case.
std::u16string ReversedLower(const ZeString& path)
{
    std::u16string text;
    text.reserve(static_cast<size_t>(path.Length()));
    for (int32_t i = path.Length() - 1; i >= 0; --i)
    {
        char16_t c = path[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        text.push_back(c);
    }
    return text;
}

size_t CommonBeginning(const std::u16string& a, const std::u16string& b) noexcept
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}
} // namespace

std::vector<ZeFileReplacement> ZeMatchMissingFiles(const std::vector<ZeString>& missing, const ZeArray<ZeString>& found,
                                                   ZeString& report)
{
    std::vector<ZeFileReplacement> replacements;
    if (found.Count() == 0)
        return replacements;

    // The search list: the found paths' reversed lower-case texts in ascending order, so that paths
    // with a common end stand side by side.
    std::vector<std::u16string> keys;
    keys.reserve(static_cast<size_t>(found.Count()));
    for (const ZeString& path : found)
        keys.push_back(ReversedLower(path));
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::u16string> list;
    list.reserve(order.size());
    for (size_t i : order)
        list.push_back(keys[i]);

    for (const ZeString& path : missing)
    {
        const std::u16string key = ReversedLower(path);
        // An equal entry, else the one just below the key, kept inside the list.
        const auto at = std::lower_bound(list.begin(), list.end(), key);
        size_t position = static_cast<size_t>(at - list.begin());
        if (at == list.end() || *at != key)
            position = position == 0 ? 0 : position - 1;
        size_t best = position;
        size_t bestLength = CommonBeginning(list[position], key);
        // Neighbours share at least as long a beginning as entries further away: walk each way
        // until the common beginning falls below the best; a longer one becomes the candidate.
        const auto walk = [&](size_t from, std::ptrdiff_t step)
        {
            for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(from) + step;
                 i >= 0 && i < static_cast<std::ptrdiff_t>(list.size()); i += step)
            {
                const size_t length = CommonBeginning(list[static_cast<size_t>(i)], key);
                if (length < bestLength)
                    return;
                if (length > bestLength)
                {
                    best = static_cast<size_t>(i);
                    bestLength = length;
                }
            }
        };
        walk(position, -1);
        walk(position, 1);
        if (bestLength < static_cast<size_t>(ZeFile::GetFileName(path).Length()))
            continue;
        const ZeString& match = found[static_cast<int32_t>(order[best])];
        replacements.push_back(ZeFileReplacement{path, match});
        report.Append(path);
        report.Append(ZeString(" -> "));
        report.Append(match);
        report.AppendChar(u'\n');
    }
    return replacements;
}
