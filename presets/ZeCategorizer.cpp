// ZeCategorizer in memory: categories, flags, item lookup, filtering and the element form of a state.
#include "presets/ZeCategorizer.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeHashedString.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLElementPtr.h"
#include "presets/ZeBrowserViewState.h"
#include "presets/ZeCategorizer_Internal.h"

#include <algorithm>
#include <type_traits>

namespace
{

// One view field: saved only when it differs from its default, loaded as the default when absent.
template <class T> void StoreViewField(ZeStoreContext& context, const char* name, T& value, T defaultValue)
{
    ZeXMLElement& element = *context.element;
    const ZeHashedString key(ZeString::FromUTF8(name));
    if (context.IsSaving())
    {
        // Only a value that differs from its default is written: with ImageColumns 3 the attribute
        // appears, with 2 it does not, and loading turns the absence back into 2. A changed
        // default therefore also changes what existing files without the attribute mean.
        if (value != defaultValue)
            element.SetAttribute(key, ZeVariant(value));
        return;
    }
    // HasAttribute also selects the attribute that the GetAttribute calls below read without a
    // key, so no other lookup on the element may come between them.
    if (!element.HasAttribute(key))
        value = defaultValue;
    else if constexpr (std::is_same_v<T, bool>)
        value = element.GetAttribute().ToBool();
    else if constexpr (std::is_same_v<T, int32_t>)
        value = element.GetAttribute().ToInt();
    else
        value = element.GetAttribute().ToString();
}

// The part after the last "\", or after the last "/" when there is none.
ZeString FileNameOf(const ZeString& name)
{
    // A backslash wins even when a slash follows it: "Synths\Bass/Lead.dev" gives "Bass/Lead.dev",
    // while "Synths/Lead.dev" gives "Lead.dev".
    int32_t slash = name.ReverseFindChar(u'\\', name.Length());
    if (slash < 0)
        slash = name.ReverseFindChar(u'/', name.Length());
    return slash < 0 ? name : name.Mid(slash + 1, name.Length());
}
} // namespace

// ---- Records ------------------------------------------------------------------------------------

ZeString ZeCategory::GetKey() const
{
    // "Bass & Lead 2" becomes "BassLead2". Category names must still differ after this stripping,
    // because SaveCategoryState and LoadCategoryState find a category's element by this key alone.
    ZeString key = name;
    key.RemoveWhiteSpace();
    key.KeepAlphanumeric();
    return key;
}

// The file name is derived once, here; code that assigns a new name later has to set fileName as
// well.
ZeCategorizerItem::ZeCategorizerItem(const ZeString& itemName)
    : name(itemName)
    , fileName(FileNameOf(itemName))
{
}

// Defined here because the header only forward-declares ZeBitmap, and the unique_ptr holding the
// thumbnail needs the complete type to delete it.
ZeCategorizerItem::~ZeCategorizerItem() = default;

ZeString ZeCategorizerItem::GetTitle() const
{
    // Only the last dot counts: "Lead.v2.dev" gives "Lead.v2", and a name without a dot is
    // returned whole.
    const int32_t dot = fileName.ReverseFindChar(u'.', fileName.Length());
    return dot < 0 ? fileName : fileName.Mid(0, dot);
}

ZeCategorizer::ZeCategorizer() = default;
ZeCategorizer::~ZeCategorizer() = default;

// ---- Categories ---------------------------------------------------------------------------------

void ZeCategorizer::CheckCategoryLimits(int32_t flagCount) const
{
    // The state holds one 64-bit mask per category for 16 categories, and the flags panel one
    // button slot per bit: anything beyond would overflow both.
    if (GetCategoryCount() >= kMaxCategories)
        throw ZeException("", "A categorizer holds at most 16 categories.");
    // Exactly 64 flags still pass, as they use bits 0 to 63 of the mask.
    if (flagCount > kMaxFlags)
        throw ZeException("", "A category holds at most 64 flags.");
}

// A null list gives a category without flags. The limits are checked by the overload this one ends
// in.
void ZeCategorizer::AddCategory(const ZeString& name, const char* const* flagNames)
{
    ZeArray<ZeString> names;
    // At most 256 names are read; more than 64 is refused below.
    for (int32_t i = 0; flagNames && flagNames[i] && i < 256; ++i)
        names.Add(ZeString::FromLatin1(flagNames[i]));
    AddCategory(name, names);
}

void ZeCategorizer::AddCategory(const ZeString& name, const ZeArray<ZeString>& flagNames)
{
    // Checked before anything is built, so a refusal leaves the categories as they were.
    CheckCategoryLimits(flagNames.Count());
    auto category = std::make_unique<ZeCategory>();
    category->name = name;
    for (const ZeString& flag : flagNames)
    {
        // Names and keys are appended in step, so one index f means the same flag in both arrays
        // and the same bit in the masks.
        category->flagNames.Add(flag);
        ZeString key = flag;
        // "Low Pass" is stored as the attribute "LowPass"; two flags of a category that differ
        // only in white space would share one attribute.
        key.RemoveWhiteSpace();
        category->flagKeys.Add(key);
    }
    // The position is the category's identity in memory: it indexes the masks and forms the "C0",
    // "C1" keys of the cache, whereas item files use names. Reordering categories or flags
    // therefore needs a new version text, or cached masks would be read for the wrong flags.
    m_categories.push_back(std::move(category));
}

const ZeString& ZeCategorizer::GetFlagName(int32_t category, int32_t flag) const
{
    if (category < 0 || category >= GetCategoryCount())
        throw ZeException("", "The category doesn't exist.");
    const ZeCategory& c = GetCategory(category);
    if (flag < 0 || flag >= c.flagNames.Count())
        throw ZeException("", "The category flag doesn't exist.");
    return c.flagNames[flag];
}

// Either pointer may be null when the caller does not need that index. When nothing matches,
// neither target is written.
bool ZeCategorizer::FindFlag(const ZeString& name, int32_t* category, int32_t* flag) const
{
    for (int32_t c = 0; c < GetCategoryCount(); ++c)
    {
        const ZeArray<ZeString>& names = GetCategory(c).flagNames;
        for (int32_t f = 0; f < names.Count(); ++f)
        {
            if (!ze::detail::CategorizerEqualNoCase(names[f], name))
                continue;
            if (category)
                *category = c;
            if (flag)
                *flag = f;
            return true;
        }
    }
    return false;
}

// ---- Items --------------------------------------------------------------------------------------

ZeCategorizerItem* ZeCategorizer::FindItem(const ZeString& name) const noexcept
{
    // A linear scan, because the items are sorted in natural order and not by the comparison used
    // here.
    for (const auto& item : m_items)
        if (ze::detail::CategorizerEqualNoCase(item->name, name))
            return item.get();
    return nullptr;
}

// Lets a stored name survive the move of an item to another subfolder: "Old\Lead.dev" becomes
// "New\Lead.dev" if that is the first item with this file name. False covers two cases, a name
// that is already right and one that matches nothing.
bool ZeCategorizer::ResolveItemName(ZeString& name) const
{
    if (FindItem(name))
        return false;
    const ZeString fileName = FileNameOf(name);
    for (const auto& item : m_items)
    {
        if (ze::detail::CategorizerEqualNoCase(FileNameOf(item->name), fileName))
        {
            name = item->name;
            return true;
        }
    }
    return false;
}

void ZeCategorizer::FilterByState(const ZeCategoryState& state) noexcept
{
    try
    {
        // Visibility starts afresh on each call, so filters do not add up; the loop over the
        // categories below can only hide items further.
        for (const auto& item : m_items)
            item->visible = state.ShowFavourites == 0 ? 1 : item->favourite;
        for (int32_t i = 0; i < GetCategoryCount(); ++i)
        {
            const uint64_t include = state.include[i];
            const uint64_t exclude = state.exclude[i];
            if (include == 0 && exclude == 0)
                continue;
            for (const auto& item : m_items)
            {
                // Only the item's include mask describes its flags here; its exclude mask plays no
                // part.
                const uint64_t flags = item->state.include[i];
                // With flags 0b001, a required mask of 0b101 leaves 0b100 unmet and hides the
                // item. With flags 0b011, a forbidden mask of 0b010 hits bit 1 and hides it too.
                if (item->visible && ((include & ~flags) != 0 || (exclude & flags) != 0))
                    item->visible = 0;
            }
        }
    }
    catch (...)
    {
        ZeLogSystemException("ZeCategorizer::FilterByState");
    }
}

void ZeCategorizer::SaveCategoryState(const ZeCategoryState& state, ZeXMLElement& element) const
{
    // A damaged or merged file may hold the state twice. The reader only sees the first; a later
    // one would take its place once the first is left empty and removed, so it goes.
    if (ZeXMLElement* first = element.FindSubItem(ZeString("CategoryState")))
        for (ZeXMLElement* e = first->GetNext(); e != nullptr;)
        {
            // Taken before the removal, since e cannot be used to step on once it is gone.
            ZeXMLElement* next = e->GetNext();
            if (e->GetName().EqualsNoCase(ZeString("CategoryState")))
                element.RemoveSubItem(e);
            e = next;
        }
    ZeXMLElementPtr root(element.FindOrAddSubItem(ZeString("CategoryState")));
    // LoadCategoryState goes by the presence of an attribute, so one left from an earlier save
    // would come back as a set bit.
    root->Clear();
    for (int32_t c = 0; c < GetCategoryCount(); ++c)
    {
        const ZeCategory& category = GetCategory(c);
        ZeXMLElementPtr column(root->FindOrAddSubItem(category.GetKey()));
        ZeXMLElementPtr exclude(column->FindOrAddSubItem(ZeString("Exclude")));
        for (int32_t f = 0; f < category.flagKeys.Count(); ++f)
        {
            // The one must be 64 bits wide before the shift, or flags from index 31 on would not
            // fit an int.
            const uint64_t bit = uint64_t(1) << f;
            if (state.include[c] & bit)
                column->SetAttribute(category.flagKeys[f], ZeVariant(true));
            if (state.exclude[c] & bit)
                exclude->SetAttribute(category.flagKeys[f], ZeVariant(true));
        }
    }
}

void ZeCategorizer::LoadCategoryState(ZeCategoryState& state, ZeXMLElement& element) const
{
    // Missing elements are added even while loading, which spares the null checks below but means
    // the element passed in may be changed.
    ZeXMLElement* root = element.FindOrAddSubItem(ZeString("CategoryState"));
    for (int32_t c = 0; c < GetCategoryCount(); ++c)
    {
        const ZeCategory& category = GetCategory(c);
        ZeXMLElement* column = root->FindOrAddSubItem(category.GetKey());
        ZeXMLElement* exclude = column->FindOrAddSubItem(ZeString("Exclude"));
        uint64_t include = 0;
        uint64_t forbidden = 0;
        for (int32_t f = 0; f < category.flagKeys.Count(); ++f)
        {
            const ZeHashedString key(category.flagKeys[f]);
            // Presence alone sets the bit; the value of the attribute is not read.
            if (column->FindAttribute(key))
                include |= uint64_t(1) << f;
            if (exclude->FindAttribute(key))
                forbidden |= uint64_t(1) << f;
        }
        // Both masks are replaced, not merged. Masks beyond the last defined category keep what
        // they held.
        state.include[c] = include;
        state.exclude[c] = forbidden;
    }
}

int32_t ZeCategorizer::CountPresetsInFolder(const ZeString& path) const noexcept
{
    // Counts come from the cache file, so a damaged one may hold any number: the sum stops at the
    // largest count instead of wrapping round to a negative one.
    int64_t sum = 0;
    for (const auto& item : m_items)
    {
        const int32_t n = std::min(item->name.Length(), path.Length());
        if (item->name.CompareRange(0, path, 0, n) == 0)
            sum = std::min<int64_t>(sum + (item->presetCount <= 0 ? 1 : item->presetCount), INT32_MAX);
    }
    // Counts of 12, -1 and 0 add up to 14, as an item without a positive count stands for one.
    return static_cast<int32_t>(sum);
}

ZeString ZeCategorizer::GetPath(const ZeString& name) const
{
    return ZeFile::CombinePath(m_folder, name);
}

void ZeCategorizer::StoreViewState(ZeBrowserViewState& view, ZeStoreContext& context) const
{
    if (context.element == nullptr)
        return;
    // The selection comes before the root flag test below, so a preset or an undo step still
    // restores it while the layout stays as it is.
    if (context.IsSaving())
        SaveCategoryState(view.categories, *context.element);
    else
        LoadCategoryState(view.categories, *context.element);
    // Presets and undo steps carry the root flag: the browser's view is not theirs to change.
    if (!context.IsSaving() && context.element->GetRootFlag() != 0)
        return;
    // Without a tree these two fields are neither written nor reset; the view keeps its values.
    if (IsTreeEnabled())
    {
        // The defaults passed here and below repeat the member initialisers of ZeBrowserViewState
        // and must be changed together with them.
        StoreViewField(context, "CollapseTree", view.CollapseTree, true);
        StoreViewField(context, "SelectedTree", view.SelectedTree, ZeString());
    }
    StoreViewField(context, "CollapseCategories", view.CollapseCategories, false);
    StoreViewField(context, "ShowFavourites", view.ShowFavourites, false);
    StoreViewField(context, "ShowImages", view.ShowImages, true);
    StoreViewField(context, "ImageColumns", view.ImageColumns, 2);
}
