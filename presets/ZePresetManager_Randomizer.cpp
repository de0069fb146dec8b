// The preset randomizer: new settings merged at random from the presets of the randomizer folders.
#include "presets/ZePresetManager.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "presets/ZePresetManager_Internal.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// Builds one setting by chance and hands it to the owner. RunRandomizer reloads the tree, settles
// on a folder and, if that has sub-folders, on one of them by weight. It expands one preset as the
// base and merges further picks into it, taking each pick off the candidate list. The owner then
// loads the result, and the current preset is reset before listeners are told. The random choices
// here all go through Draw.
uint32_t Draw() noexcept
{
    return static_cast<uint32_t>(ZeGlobalRandom::Step() >> 16);
}

// A number below n (unsigned modulo); n must be positive.
int32_t Below(int64_t n) noexcept
{
    // Callers check for a positive n first, since zero would divide by zero. A draw of 10 with n =
    // 4 gives 2.
    return static_cast<int32_t>(Draw() % static_cast<uint64_t>(n));
}

int32_t IntAttribute(const ZeXMLElement& element, const ZeHashedString& name, int32_t defaultValue)
{
    const ZeXMLAttribute* a = element.FindAttribute(name);
    return a ? a->GetValue().ToInt() : defaultValue;
}

// Looks at the direct children of root only; the first folder whose name matches, ignoring case,
// wins.
ZeXMLElement* FindTopFolder(ZeXMLElement& root, const char* name)
{
    for (ZeXMLElement* item = root.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsFolderElement(*item) &&
            item->GetAttributeString("Name", ZeString()).EqualsNoCase(ZeString::FromUTF8(name)))
            return item;
    return nullptr;
}

// Walks the weights, subtracting each from r; the first after whose subtraction r < 1 is the pick.
int32_t WeightedPick(const ZeArray<int32_t>& weights)
{
    int64_t total = 0;
    for (int32_t w : weights)
        total += w;
    // For weights 100 and 50 a draw of 120 leaves 20, then -30, so index 1 is picked. If the
    // weights are all zero, r starts at 0 and index 0 is picked.
    int64_t r = total > 0 ? Below(total) : total;
    for (int32_t i = 0; i < weights.Count(); ++i)
    {
        r -= weights[i];
        if (r < 1)
            return i;
    }
    // Reached only for an empty array, because after the last weight r can be no higher than 0.
    return -1;
}

// Removes one candidate; the list's room shrinks with it.
void RemoveCandidate(ZeArray<ZeXMLElement*>& list, int32_t index)
{
    list.RemoveAt(index, true, true);
}
} // namespace

// With multi, 2 remaining give 2, 10 give 5, and 16 or more give 8. Otherwise 100 remaining give 6
// (100 to the power 0.4 is about 6.3); none remaining still gives 1, so the caller must stop on an
// empty list itself.
int32_t ZePresetManager::GetRandomMergeCount(int32_t remaining, bool multi) noexcept
{
    if (multi)
        return std::max(std::min(remaining, 3), std::min(remaining / 2, 8));
    return std::clamp(static_cast<int32_t>(std::pow(static_cast<double>(remaining), 0.4)), 1, 7);
}

int32_t ZePresetManager::RunRandomizer()
{
    LoadXML();
    ZeXMLElement& root = m_list->tree;
    ZeString weightKey("Probability");
    // The suffix becomes part of the attribute name, so managers with different suffixes read
    // different weights from the same presets.
    weightKey.Append(m_randomizerKeySuffix);
    const ZeHashedString weightName(weightKey);

    ZeXMLElement* folder = FindTopFolder(root, kRandomizerFolder);
    bool multi = false;
    // The multi folder is tried when the plain one is missing, or else on an odd draw. If it
    // doesn't exist either, the plain folder or null stays.
    if (!folder || (Draw() & 1) != 0)
        if (ZeXMLElement* multiFolder = FindTopFolder(root, kRandomizerMultiFolder))
        {
            folder = multiFolder;
            multi = true;
        }

    bool postProcess = true;
    if (folder)
    {
        ZeArray<ZeXMLElement*> groups;
        folder->GetSubItems(ZeString("Directory"), groups);
        if (groups.Count() > 0)
        {
            ZeArray<int32_t> weights;
            for (ZeXMLElement* g : groups)
                weights.Add(IntAttribute(*g, weightName, 100));
            const int32_t picked = WeightedPick(weights);
            if (picked >= 0)
            {
                folder = groups[picked];
                postProcess = IntAttribute(*folder, "AllowPostProcessing", 1) != 0;
            }
        }
    }

    // Without a randomizer folder the whole tree supplies the presets.
    ZeXMLElement& source = folder ? *folder : root;
    ZeArray<ZeXMLElement*> list;
    CollectPresets(source, list, false);
    const int32_t n = list.Count();

    bool loaded = true;
    if (n > 1)
    {
        int32_t base = 0;
        // The first preset alone decides whether weights count. If it has none, the draw is even
        // and weights on later presets are not read.
        if (list[0]->FindAttribute(weightName))
        {
            ZeArray<int32_t> weights;
            for (ZeXMLElement* p : list)
                weights.Add(IntAttribute(*p, weightName, 100));
            int64_t total = 0;
            for (int32_t w : weights)
                total += w;
            int64_t r = total > 0 ? Below(total) : total;
            for (int32_t i = 0; i < n; ++i)
            {
                r -= weights[i];
                if (r <= 0)
                {
                    base = i;
                    break;
                }
            }
        }
        else
            base = Below(n);

        ZeXMLElement result;
        ExpandPreset(*list[base], result);
        // Taken out so that the base can't be merged with itself.
        RemoveCandidate(list, base);

        if (IntAttribute(source, "Merge", 1) != 0)
        {
            int32_t merges = 0;
            if (const ZeXMLAttribute* iterations = source.FindAttribute("Iterations"))
                merges = iterations->GetValue().ToInt();
            else
                merges = GetRandomMergeCount(list.Count(), multi);
            // A larger "Iterations" value does no harm: with 4 candidates left, 10 iterations end
            // after 4 merges.
            for (int32_t i = 0; i < merges && list.Count() > 0; ++i)
            {
                const int32_t index = Below(list.Count());
                ZeXMLElement other;
                ExpandPreset(*list[index], other);
                RemoveCandidate(list, index);
                result.RandomMerge(other, true);
                CopySharedAttributes(other, result);
            }
        }
        CopySharedAttributes(source, result);
        result.FindOrAddSubItem(ZeString("ActivePreset"))->SetAttribute("Edit", ZeVariant(true));

        result.SetFlags(
            static_cast<uint8_t>(result.GetFlags() | ZeXMLElement::kRootFlag | ZeXMLElement::kRandomPresetFlag));
        try
        {
            loaded = m_owner && m_owner->LoadPreset(result, m_window);
        }
        catch (const ZeException&)
        {
            // The owner took what it could; the randomizer counts that as loaded.
            loaded = true;
        }
        // Placed after the try block so that the flag is also cleared when the owner threw a
        // ZeException.
        result.SetFlags(static_cast<uint8_t>(result.GetFlags() & ~ZeXMLElement::kRandomPresetFlag));
    }

    GetCurrentPreset() = ZeCurrentPreset();
    UpdatePresetBar();
    if (postProcess && m_owner)
        m_owner->PostProcess();
    ZePresetEventArgs args;
    args.sender = this;
    args.object = this;
    // Listeners hear of a failed load too; NotifyPresetLoaded below is kept for a successful one.
    OnRandomized.ExecuteImmediately(args);
    if (!loaded)
        return 0;
    NotifyPresetLoaded();
    return multi ? n * n : n;
}
