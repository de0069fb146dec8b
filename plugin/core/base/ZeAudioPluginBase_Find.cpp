// ZeAudioPluginBase::FindParameter: the look-up of parameter ids that may come from an older
// version, through fixed rewrites, a substring match and a word-similarity match, each logged.
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "core/text/ZeStringList.h"
#include "core/text/format/ZeFormatter.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"

#include <algorithm>
#include <string>

namespace
{
using ze::detail::Narrow;
using ze::detail::Widen;

bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

bool IsUpper(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z';
}

/// True when the first min(length, prefix length) characters equal those of the prefix exactly.
bool StartsLike(const ZeString& name, const char* prefix)
{
    const ZeString text = ZeString::FromLatin1(prefix);
    const int32_t n = std::min(name.Length(), text.Length());
    for (int32_t i = 0; i < n; ++i)
        if (name[i] != text[i])
            return false;
    return true;
}

// A start at or past the end gives an empty string, so callers may pass an offset computed from a
// fixed layout without checking the length first.
ZeString Tail(const ZeString& text, int32_t from)
{
    return from >= text.Length() ? ZeString() : text.Mid(from, text.Length() - from);
}

/// "Value", "MaxValue" and "Range" of a numbered item name its first parameter's.
bool ExpandFirstParameter(ZeString& tail)
{
    // The whole tail must equal one of the words: "Value" becomes "Parameter 1 Value", while
    // "Depth Value" stays as it is and gives false.
    for (const char* word : {"Value", "MaxValue", "Range"})
        if (tail == ZeString::FromLatin1(word))
        {
            ZeString expanded("Parameter 1 ");
            expanded.Append(tail);
            tail = expanded;
            return true;
        }
    return false;
}

// Both the stored ids and the searched name are split here, so the similarity score compares lists
// made by one rule. Parentheses turn into blanks first, which keeps them from sticking to the
// words beside them.
ZeArray<ZeString> WordsOf(const ZeString& text)
{
    ZeString copy(text);
    copy.ReplaceChar(u'(', u' ');
    copy.ReplaceChar(u')', u' ');
    std::u16string units;
    units.reserve(static_cast<size_t>(copy.Length()));
    for (int32_t i = 0; i < copy.Length(); ++i)
        units.push_back(copy[i]);
    ZeArray<ZeString> words;
    words.AddWords(units.data(), static_cast<int32_t>(units.size()), true);
    return words;
}

/// Moves each parenthesised part in front of the last capitalised word before it: "Osc 1 Gain
/// (Band 1)" becomes "Osc 1 Band 1 Gain".
void MoveParentheses(ZeString& name)
{
    // Each pass takes out one ")", and the moved text holds none because the search stops at the
    // first one, so the loop ends even with nested or unpaired parentheses.
    for (;;)
    {
        const int32_t open = name.FindChar(u'(');
        if (open < 0)
            return;
        const int32_t close = name.FindChar(u')', open + 1);
        if (close < 0)
            return;
        const ZeString inner = name.Mid(open + 1, close - open - 1);
        // Position 0 stands when no capitalised word is found further on, which puts the moved
        // text at the front. In "Osc 1 Gain (Band 1)" the scan goes back from 10 and stops at 6,
        // the "G" after a blank.
        int32_t start = 0;
        for (int32_t p = open - 1; p >= 1; --p)
            if (IsUpper(name[p]) && name[p - 1] <= u' ')
            {
                start = p;
                break;
            }
        // The character before the parenthesis is deleted with it, so the separating blank does
        // not stay behind. In the example 9 characters go from position 10, leaving "Osc 1 Gain",
        // and "Band 1 " is then inserted at 6.
        const int32_t cut = open > 0 ? open - 1 : open;
        name.Delete(cut, close - cut + 1);
        ZeString inserted(inner);
        inserted.AppendChar(u' ');
        name.Insert(std::min(start, name.Length()), inserted);
    }
}
} // namespace

// Exact look-up only, with -1 for an unknown id. The index has to be brought up to date before it
// is searched.
int32_t ZeAudioPluginBase::FindParameterByID(const ZeString& id)
{
    EnsureIdIndex();
    const auto it = m_idIndex.find(Narrow(id));
    return it != m_idIndex.end() ? it->second : -1;
}

// A match found before the in-place rewrites returns at once, without a log line and with
// translatedName untouched. Any later match runs on to the end, which does both. The result is -1
// only when there are no records; otherwise the closest record is returned, so an index of 0 or
// more does not prove that the name was known.
int32_t ZeAudioPluginBase::FindParameter(const ZeString& given, ZeString* translatedName)
{
    int32_t found = FindParameterIndex(given);
    if (found >= 0)
        return found;
    ZeString name(given);
    {
        // The translation works on a copy: if its result is not found, the rewrites below start
        // again from the given name.
        ZeString translated(given);
        if (TranslateParameterID(translated))
        {
            found = FindParameterIndex(translated);
            if (found >= 0)
                return found;
        }
    }
    const int32_t region = name.Find(ZeString("Region selection - "));
    if (region >= 0)
    {
        // Also a copy, so a failed attempt leaves the name unchanged. The 19 characters deleted
        // are the whole of "Region selection - ".
        ZeString legato(name);
        legato.Delete(region, 19);
        legato.Insert(region, ZeString("Legato - "));
        found = FindParameterIndex(legato);
        if (found >= 0)
            return found;
    }

    // Rewrites in place.
    name.ReplaceAll(ZeString("Equalizer band"), ZeString("EQ"), false);
    if (name.Length() >= 15 && name.Mid(name.Length() - 15, 15).EqualsNoCase(ZeString(" - Velocity max")))
    {
        // Only the 12 characters of "Velocity max" are cut from the 15 that matched, so the " - "
        // stays: "Zone 1 - Velocity max" becomes "Zone 1 - Enable".
        name.Truncate(name.Length() - 12);
        name.Append(ZeString("Enable"));
    }
    MoveParentheses(name);
    if (StartsLike(name, "MIDI controllers - Controller "))
    {
        name.Delete(0, 30);
        name.Insert(0, ZeString("MIDI controllers - "));
    }
    if (StartsLike(name, "MIDI note controllers - Note controller "))
    {
        name.Delete(0, 40);
        name.Insert(0, ZeString("MIDI note controllers - "));
    }

    bool similarity = false;
    found = FindParameterIndex(name);
    if (found < 0)
    {
        // Numbered items: multiparameters and modulators.
        const int32_t multi = name.FindNoCase(ZeString("MultiParameter "));
        if (multi >= 0)
        {
            name.Delete(multi, 15);
            name.Insert(multi, ZeString("Param "));
            // "MultiParameter 3 Value" is now "Param 3 Value" and gets the group name in front. A
            // bare "Param 123", nine characters long, does not.
            if (multi == 0 && name.Length() > 9)
                name.Insert(0, ZeString("MultiParameters - "));
        }
        if (StartsLike(name, "LFO ") || StartsLike(name, "Modulators - LFO "))
        {
            name.Delete(0, name[0] == u'L' ? 4 : 17);
            int32_t p = 0;
            bool negative = false;
            if (p < name.Length() && name[p] == u'-')
            {
                negative = true;
                ++p;
            }
            int64_t k = 0;
            while (p < name.Length() && IsDigit(name[p]))
                k = k * 10 + (name[p++] - u'0');
            if (negative)
                k = -k;
            // The offset skips the number and the " - " after it: 4 characters for one digit, 5
            // for two. "LFO 2 - Value" was cut to "2 - Value", leaves "Value" here and ends as
            // "Modulators - Mod 2 - Parameter 1 Value".
            ZeString rest = Tail(name, k > 9 ? 5 : 4);
            ExpandFirstParameter(rest);
            name = ZeFormatter("Modulators - Mod {0} - {1}").AddInteger(k).AddString(rest);
        }
        found = FindParameterByID(name);
    }
    if (found < 0)
    {
        const int32_t param = name.Find(ZeString("MultiParameters - Param "));
        if (param >= 0)
        {
            int32_t p = param + 24;
            while (p < name.Length() && IsDigit(name[p]))
                ++p;
            // Steps over the " - " behind the digits, so "MultiParameters - Param 3 - Value" is
            // retried as "MultiParameters - Param 3 - Parameter 1 Value".
            const int32_t tailAt = p + 3;
            ZeString tail = Tail(name, tailAt);
            if (!tail.IsEmpty() && ExpandFirstParameter(tail))
            {
                name.Truncate(tailAt);
                name.Append(tail);
            }
            found = FindParameterByID(name);
        }
    }
    if (found < 0)
    {
        // The band prefix is tried both ways, first added and then removed. The length test on the
        // removal matters because StartsLike also accepts a name shorter than the prefix.
        ZeString band("Band 1 - ");
        band.Append(name);
        found = FindParameterByID(band);
        if (found < 0 && StartsLike(name, "Band 1 - ") && name.Length() >= 9)
            found = FindParameterByID(Tail(name, 9));
    }
    if (found < 0)
    {
        if (m_records.empty())
            return -1;
        // Substring, ignoring ASCII case, in host order.
        for (size_t i = 0; i < m_records.size() && found < 0; ++i)
            if (Widen(m_records[i]->id).FindNoCase(name) >= 0)
                found = static_cast<int32_t>(i);
        if (found < 0)
        {
            // From here a record is always chosen, however poor the match; the flag marks that
            // guess in the log.
            similarity = true;
            // The ids are split into words once and kept in record order, so entry i belongs to
            // record i and the winning position can be used directly as the parameter index.
            if (m_similarityCache.size() != m_records.size())
            {
                m_similarityCache.clear();
                for (const auto& record : m_records)
                {
                    const ZeArray<ZeString> words = WordsOf(Widen(record->id));
                    std::vector<ZeString> list;
                    for (int32_t w = 0; w < words.Count(); ++w)
                        list.push_back(words[w]);
                    m_similarityCache.push_back(std::move(list));
                }
            }
            const ZeArray<ZeString> words = WordsOf(name);
            int64_t best = -1;
            found = 0;
            for (size_t i = 0; i < m_similarityCache.size(); ++i)
            {
                ZeArray<ZeString> other;
                for (const ZeString& w : m_similarityCache[i])
                    other.Add(w);
                // Going through an unsigned 32-bit value keeps the score at 0 or above, so the
                // first record always beats the starting -1. The strict comparison below lets the
                // lowest index win a tie.
                const int64_t score = static_cast<uint32_t>(ZeWordListSimilarity(words, other));
                if (score > best)
                {
                    best = score;
                    found = static_cast<int32_t>(i);
                }
            }
        }
    }
    const ZeString id = GetParameterID(found);
    if (translatedName != nullptr)
        *translatedName = id;
    ZeString line(given);
    line.Append(ZeString("   >>>>   "));
    line.Append(id);
    if (similarity)
        line.Append(ZeString("   (similarity!)"));
    line.AppendChar(u'\n');
    GetSharedState().AppendToReplacementLog(line);
    return found;
}

double ZeAudioPluginBase::ParameterTextToValue(int32_t index, const ZeString& text)
{
    // A missing record gives 0.0, which a caller cannot tell from a text that really means 0.
    const Parameter* record = GetRecord(index);
    if (record == nullptr || record->parameter == nullptr)
        return 0.0;
    return record->parameter->NormalizedFromText(text);
}

// The id stands alone when the name differs from it at most in case. Otherwise the name follows in
// parentheses with its own separators doubled: id "Osc - Gain" and name "Main - Level" give "Osc -
// Gain (Main -- Level)".
ZeString ZeAudioPluginBase::GetSelectorLabel(int32_t index) const
{
    ZeString label = GetParameterID(index);
    ZeString name = GetParameterName(index, true);
    if (!name.EqualsNoCase(label))
    {
        name.ReplaceAll(ZeString(" - "), ZeString(" -- "), true);
        label.Append(ZeString(" ("));
        label.Append(name);
        label.Append(ZeString(")"));
    }
    return label;
}

// A whole-name replacement goes before the prefixes and ends the search, whatever FindParameter
// returns for it. When neither kind applies, name and index keep the values they came with, so the
// caller must set index beforehand.
void ZeAudioPluginBase::FindParameterWithReplacements(ZeAudioPluginBase& plugin,
                                                      const ZeHashMap<ZeString, ZeString>* names,
                                                      const std::vector<ZeString>& replacementPrefixes,
                                                      const std::vector<ZeString>& oldPrefixes, ZeString& name,
                                                      int32_t& index)
{
    if (names != nullptr)
        if (const ZeString* renamed = names->Find(name))
        {
            name = *renamed;
            // name is replaced once more, by the id of the record found, if FindParameter had to
            // go beyond its early exact matches.
            index = plugin.FindParameter(name, &name);
            return;
        }
    // Prefixes pair up by position, and entries without a partner in the shorter list are ignored.
    const size_t count = std::min(oldPrefixes.size(), replacementPrefixes.size());
    for (size_t i = 0; i < count; ++i)
    {
        // The first matching prefix decides, so a longer prefix has to stand before a shorter one
        // that begins it: with "Osc" ahead of "Osc 1", the second is not reached.
        const ZeString& prefix = oldPrefixes[i];
        if (prefix.Length() > name.Length() || name.CompareNoCase(0, prefix, 0, prefix.Length()) != 0)
            continue;
        name.Delete(0, prefix.Length());
        name.Insert(0, replacementPrefixes[i]);
        // With no place given for the translated name, name keeps the text with the new prefix,
        // even when the record found has another id.
        index = plugin.FindParameter(name, nullptr);
        return;
    }
}
