// Helpers shared by the preset browser's sources: the error guard of its handlers and small texts.
#pragma once

#include "core/ZeException.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"

#include <unordered_map>
#include <vector>

class ZeSearchFilter;

namespace ze::detail
{
/// Element and attribute names of the preset tree.
inline constexpr char kPresetElement[] = "preset";
inline constexpr char kFolderElement[] = "Directory";

/// The attribute as text, empty when missing.
ZeString PresetText(const ZeXMLElement& element, const ZeHashedString& attribute);
ZeString PresetText(const ZeXMLElement& element, const char* attribute);
/// The keys of the preset attributes, made once.
const ZeHashedString& NameKey();
const ZeHashedString& InfoKey();
const ZeHashedString& FavouriteKey();
/// The error box with the exception's message on the window.
void ShowPresetError(ZeControl* window, const ZeException& e);

/// The presets of a tree counted in one pass: per folder element (and the root) the presets at any
/// depth below it and those the filter accepts ("name", a space, "info"), and the accepted presets in
/// document order, so that a refresh matches every preset once. The presets a folder's counts
/// accept are the `matching` ones of `matched` from `firstMatch` on.
struct PresetSearch
{
    struct Counts
    {
        int32_t total = 0;
        int32_t matching = 0;
        int32_t firstMatch = 0;
    };
    explicit PresetSearch(const ZeSearchFilter* searchFilter) noexcept
        : filter(searchFilter)
    {
    }
    /// Counts everything below the element (the element itself included).
    Counts Count(const ZeXMLElement& element);
    /// The counts noted for a folder element (zero for one not counted).
    Counts Of(const ZeXMLElement* element) const;
    /// Whether the folder element was counted.
    bool Counted(const ZeXMLElement* element) const { return folders.count(element) != 0; }
    bool Accepts(const ZeXMLElement& preset) const;

    const ZeSearchFilter* filter = nullptr;
    std::unordered_map<const ZeXMLElement*, Counts> folders;
    std::vector<ZeXMLElement*> matched;

private:
    /// The accepted presets ordered by address, made on the first Accepts.
    mutable std::vector<const ZeXMLElement*> m_sorted;
};

/// Visits every element below the root in pre-order (document order, parents before children).
template <class F> void ForEachBelow(const ZeXMLElement& root, F&& visit)
{
    std::vector<ZeXMLElement*> stack;
    for (ZeXMLElement* e = root.GetLastSubItem(); e; e = e->GetPrev())
        stack.push_back(e);
    while (!stack.empty())
    {
        ZeXMLElement* e = stack.back();
        stack.pop_back();
        visit(*e);
        for (ZeXMLElement* c = e->GetLastSubItem(); c; c = c->GetPrev())
            stack.push_back(c);
    }
}
} // namespace ze::detail

template <class F> void ZePresetBrowser::Guarded(bool recover, F&& action)
{
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        ze::detail::ShowPresetError(this, e);
        if (!recover)
            return;
        try
        {
            m_manager->ReloadXML();
            RebuildFolderTree();
        }
        catch (const ZeException& again)
        {
            ze::detail::ShowPresetError(this, again);
        }
    }
}
