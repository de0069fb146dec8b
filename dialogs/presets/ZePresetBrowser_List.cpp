// ZePresetBrowser: the refresh of the whole window, the filling of the preset list with the repair of
// duplicate names, the information field, reordering by dragging rows and the restored window state.
#include "dialogs/presets/ZePresetBrowser.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/text/search/ZeSearchPattern.h"
#include "dialogs/presets/ZePresetBrowser_Internal.h"
#include "dialogs/presets/ZePresetListControl.h"
#include "dialogs/presets/ZePresetTreeControl.h"
#include "drawing/ZeStandardIconNames.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetObject.h"
#include "presets/ZePresetPictureSource.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace
{
using Node = ZePresetTree;

constexpr int32_t kMaxRenames = 100;
constexpr int32_t kBuckets = 32;

int32_t CompareNames(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647);
}

/// The names met in one fill: 32 buckets by the case-insensitive hash, each kept sorted.
class NameTable
{
public:
    bool Contains(const ZeString& name) const
    {
        const ZeArray<ZeString>& bucket = m_buckets[name.HashNoCase() % kBuckets];
        const int32_t at = LowerBound(bucket, name);
        return at < bucket.Count() && CompareNames(bucket[at], name) == 0;
    }
    void Add(const ZeString& name)
    {
        ZeArray<ZeString>& bucket = m_buckets[name.HashNoCase() % kBuckets];
        bucket.Insert(LowerBound(bucket, name), name);
    }

private:
    static int32_t LowerBound(const ZeArray<ZeString>& bucket, const ZeString& name)
    {
        int32_t low = 0;
        int32_t high = bucket.Count();
        while (low < high)
        {
            const int32_t mid = (low + high) / 2;
            if (CompareNames(bucket[mid], name) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    ZeArray<ZeString> m_buckets[kBuckets];
};

/// The next candidate for a duplicate name: "X" for an empty name; a last capital letter A to Y steps
/// to the next letter ("Bass A" becomes "Bass B", and "BASS" becomes "BAST"); anything else gets " A"
/// ("Pad Z" becomes "Pad Z A").
ZeString NextCandidate(const ZeString& name)
{
    const int32_t n = name.Length();
    if (n == 0)
        return ZeString("X");
    const char16_t last = name[n - 1];
    if (last >= u'A' && last <= u'Y')
    {
        ZeString next = name;
        next.MakeWritable();
        next.WritableData()[n - 1] = static_cast<char16_t>(last + 1);
        return next;
    }
    ZeString next = name;
    next.Append(ZeString(" A"));
    return next;
}

bool HasDirectFolder(const ZeXMLElement& folder)
{
    for (ZeXMLElement* e = folder.GetFirstSubItem(); e; e = e->GetNext())
        if (e->GetName().EqualsNoCase(ZeString(ze::detail::kFolderElement)))
            return true;
    return false;
}

int32_t IndexAmongSubItems(const ZeXMLElement* element)
{
    int32_t index = 0;
    for (const ZeXMLElement* e = element->GetParent()->GetFirstSubItem(); e; e = e->GetNext(), ++index)
        if (e == element)
            return index;
    return -1;
}

/// The owner that names presets when the manager has none: the base naming by "name".
ZePresetObject& DefaultNamer()
{
    static ZePresetObject namer;
    return namer;
}
} // namespace

ZeContentPtr ZePresetPictureEntry(ZePresetObject& owner, ZeXMLElement& preset, ZeControl* window)
{
    auto* source = owner.HasContentPreview() ? dynamic_cast<ZePresetPictureSource*>(&owner) : nullptr;
    if (source == nullptr || !source->PictureReplacesName())
        return ZeContentPtr();
    ZeImage* picture = source->CreatePresetPicture(preset, window);
    if (picture == nullptr)
        return ZeContentPtr();
    ZeContentPtr entry(ZeString(), 24);
    entry.Edit().SetBorder(ZePoint{1, 1});
    entry.Edit().SetOwnedBitmap(picture);
    return entry;
}

void ZePresetBrowser::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // Layout never passes an error on: a failed save of repaired names shows the error box.
    Guarded(false, [&] { Actualise(); });
}

void ZePresetBrowser::Actualise()
{
    if (m_actualising || !m_tree || !m_list)
        return;
    ActualiseOnce();
    if (m_rebuildPending)
    {
        m_rebuildPending = false;
        RebuildFolderTree();
    }
}

void ZePresetBrowser::ActualiseOnce()
{
    m_actualising = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_actualising};

    Invalidate();
    const int32_t remembered = m_list->GetSelection();
    m_list->GetPresetModel().Clear();
    m_tree->SetAutoOpen(autoOpen);
    m_displayed = m_tree->GetCurrent();
    if (!m_displayed && m_root)
    {
        m_tree->MakeCurrent(m_root);
        m_displayed = m_root;
    }

    ZeString searchText = m_search ? m_search->GetText() : ZeString();
    const bool searching = !searchText.IsEmpty();
    ZeSearchFilter filter;
    if (searching)
    {
        searchText.ReplaceChar(u' ', u'&');
        filter.Parse(searchText);
    }
    // One pass counts every folder and matches every preset once, for the captions and the list.
    ze::detail::PresetSearch search(searching ? &filter : nullptr);
    if (m_root && m_root->element)
        search.Count(*m_root->element);
    ApplyFolderCaptions(m_root, search);

    bool reachedSubfolders = false;
    bool movable = true;
    if (m_displayed && m_displayed->element)
    {
        ZeXMLElement& folder = *m_displayed->element;
        const bool subtree = (autoOpen && m_displayed != m_root) || searching;
        if (subtree)
            movable = !HasDirectFolder(folder);
        if (FillList(folder, subtree, search, reachedSubfolders) > 0)
            Save();
    }

    const int32_t count = m_list->GetCount();
    m_list->listFlags = static_cast<uint8_t>(m_list->listFlags | ZeListControl::kComputeColumnCount);
    // The selection survives by number; an index outside the new list selects nothing.
    if (remembered >= 0 && remembered < count)
        m_list->SelectIndex(remembered, false);
    else
        *m_list->selection = -1;
    m_list->listFlags = static_cast<uint8_t>(movable ? (m_list->listFlags | ZeListControl::kItemMovable)
                                                     : (m_list->listFlags & ~ZeListControl::kItemMovable));
    m_list->Actualise();

    const bool onRoot = m_displayed == m_root;
    const bool online =
        !onRoot && m_displayed && m_displayed->name.EqualsNoCase(ZeString(ZePresetManager::kOnlineExchangeFolder));
    const bool hasRows = count > 0;
    for (ZeButton* b : {m_folderAdd, m_import})
        if (b)
            b->SetEnabled(!online);
    for (ZeButton* b : {m_folderRename, m_folderDelete})
        if (b)
            b->SetEnabled(!onRoot);
    for (ZeButton* b : {m_load, m_rename, m_replace, m_delete, m_submit})
        if (b)
            b->SetEnabled(hasRows);
    if (m_sort)
        m_sort->SetEnabled(hasRows && !reachedSubfolders);
    ShowPresetInfo();
}

int32_t ZePresetBrowser::FillList(ZeXMLElement& folder, bool subtree, const ze::detail::PresetSearch& search,
                                  bool& reachedSubfolders)
{
    const ZeSearchFilter* filter = search.filter;
    ZePresetObject& owner = m_manager->GetOwner() ? *m_manager->GetOwner() : DefaultNamer();
    const bool repair = !filter && !autoOpen;
    reachedSubfolders = subtree && HasDirectFolder(folder);
    NameTable names;
    int32_t changes = 0;
    const ZeString presetName(ze::detail::kPresetElement);
    std::vector<ZePresetListItem*> rows;

    auto visit = [&](ZeXMLElement& item)
    {
        ZeXMLElement* element = &item;
        const ZeString& elementName = element->GetName();
        if (elementName != presetName && !elementName.EqualsNoCase(presetName))
            return;
        if (favouritesOnly && !element->FindAttribute(ze::detail::FavouriteKey()))
            return;
        // Only named presets are searched; the repair of names runs on the unfiltered list.
        if (m_namedPresets && filter && !search.Accepts(*element))
            return;
        if (m_namedPresets && repair)
        {
            ZeString name = ze::detail::PresetText(*element, ze::detail::NameKey());
            if (names.Contains(name))
            {
                ZeString candidate = name;
                for (int32_t round = 0; round < kMaxRenames; ++round)
                {
                    candidate = NextCandidate(candidate);
                    if (!names.Contains(candidate))
                        break;
                }
                name = candidate;
                ++changes;
                element->SetAttribute(ze::detail::NameKey(), ZeVariant(name));
            }
            names.Add(name);
        }
        ZeString text;
        const bool preview = owner.HasContentPreview();
        std::optional<ZeXMLElement> expanded;
        ZeXMLElement* described = element;
        if ((owner.NamesNeedContent() || preview) && element->FindAttribute("compressed"))
        {
            ZePresetManager::ExpandPreset(*element, expanded.emplace());
            described = &*expanded;
        }
        if (!owner.GetPresetName(*described, text, this))
            return;
        ZeContentPtr shown(text, 24);
        if (m_namedPresets && element->FindAttribute(ze::detail::FavouriteKey()))
            shown.Edit().SetIcon(kZeIconHeartFull);
        else if (preview)
        {
            // A preset whose content cannot be read keeps its row, without a picture.
            try
            {
                auto* source = dynamic_cast<ZePresetPictureSource*>(&owner);
                if (ZeContentPtr picture = ZePresetPictureEntry(owner, *described, this); picture.Get() != nullptr)
                    shown = picture;
                else if (ZeImage* image = source != nullptr && !source->PictureReplacesName()
                                              ? source->CreatePresetPicture(*described, this)
                                              : nullptr)
                    shown.Edit().SetOwnedBitmap(image);
            }
            catch (const ZeException&)
            {
            }
        }
        rows.push_back(new ZePresetListItem(shown, element));
    };

    if (subtree && filter && m_namedPresets && search.Counted(&folder))
    {
        // The accepted presets below the folder, in document order, as the walk below meets them.
        const ze::detail::PresetSearch::Counts counts = search.Of(&folder);
        for (int32_t i = 0; i < counts.matching; ++i)
            visit(*search.matched[static_cast<size_t>(counts.firstMatch + i)]);
    }
    else if (subtree)
        ze::detail::ForEachBelow(folder, visit);
    else
        for (ZeXMLElement* e = folder.GetFirstSubItem(); e; e = e->GetNext())
            visit(*e);

    // The rows are one line each: one row of each kind (with and without the heart) is measured
    // for the row height, and the list measures the widest row once for its columns.
    int32_t rowHeight = 0;
    bool plainMeasured = false;
    bool iconMeasured = false;
    for (ZePresetListItem* row : rows)
    {
        const bool icon = (row->content.Get()->flags & ZeContent::kHasPicture) != 0;
        if (icon ? iconMeasured : plainMeasured)
            continue;
        (icon ? iconMeasured : plainMeasured) = true;
        rowHeight = std::max(rowHeight, row->MeasureHeight(m_list, INT_MAX, false));
        if (plainMeasured && iconMeasured)
            break;
    }
    m_list->itemHeight = rowHeight;
    m_list->itemOptions =
        static_cast<uint8_t>(rowHeight > 0 ? (m_list->itemOptions | ZeItemControl::kItemHeightInPixels)
                                           : (m_list->itemOptions & ~ZeItemControl::kItemHeightInPixels));
    ZeArray<ZePresetListItem*> ordered;
    for (ZePresetListItem* row : rows)
        ordered.Add(row);
    if (alphabetical)
        ordered.Sort([](const ZePresetListItem* a, const ZePresetListItem* b) noexcept
                     { return CompareNames(a->content.GetText(), b->content.GetText()) > 0 ? 1 : 0; });
    ZeListBoxModel& model = m_list->GetPresetModel();
    for (ZePresetListItem* row : ordered)
        model.Add(row);
    return changes;
}

void ZePresetBrowser::ShowPresetInfo()
{
    if (!m_info)
        return;
    Guarded(false,
            [&]
            {
                if (ZeXMLElement* preset = GetSelectedPreset())
                    m_info->SetText(ze::detail::PresetText(*preset, "info"));
            });
}

ZeXMLElement* ZePresetBrowser::GetSelectedPreset() const
{
    return m_list ? m_list->GetPresetElement(m_list->GetSelection()) : nullptr;
}

ZeXMLElement* ZePresetBrowser::GetSelectedFolder() const
{
    Node* node = m_tree ? m_tree->GetCurrent() : nullptr;
    return node ? node->element : nullptr;
}

void ZePresetBrowser::RememberMovedRow(int32_t row)
{
    m_moved.element = m_list->GetPresetElement(row);
    m_moved.previous = m_list->GetPresetElement(row - 1);
    m_moved.next = m_list->GetPresetElement(row + 1);
}

void ZePresetBrowser::MoveRow(int32_t from, int32_t to)
{
    // A drag that left the row in its place (or went out to the folder tree) moves nothing here.
    if (from == to)
    {
        m_moved = MovedRow{};
        Actualise();
        return;
    }
    // The preset the user dragged: noted while the row moved, or the one at the new row.
    MovedRow moved = m_moved;
    m_moved = MovedRow{};
    if (!moved.element)
    {
        RememberMovedRow(to);
        moved = m_moved;
        m_moved = MovedRow{};
    }
    Guarded(true,
            [&]
            {
                ZeXMLElement* folder = nullptr;
                if (m_displayed && m_displayed->element && m_tree->GetCurrent())
                {
                    // The noted presets are used only while they still stand in the listed folder.
                    bool found = false;
                    bool nextFound = false;
                    bool previousFound = false;
                    ze::detail::ForEachBelow(*m_displayed->element,
                                             [&](ZeXMLElement& e)
                                             {
                                                 found = found || &e == moved.element;
                                                 nextFound = nextFound || &e == moved.next;
                                                 previousFound = previousFound || &e == moved.previous;
                                             });
                    folder = found ? moved.element->GetParent() : nullptr;
                    moved.next = nextFound ? moved.next : nullptr;
                    moved.previous = previousFound ? moved.previous : nullptr;
                }
                if (folder)
                {
                    // It goes before the preset that now follows it, or after the one that now precedes
                    // it, when that one shares its folder; sorting and filtering do not matter.
                    const int32_t at = IndexAmongSubItems(moved.element);
                    int32_t target = -1;
                    if (moved.next && moved.next->GetParent() == folder)
                    {
                        const int32_t n = IndexAmongSubItems(moved.next);
                        target = at < n ? n - 1 : n;
                    }
                    else if (moved.previous && moved.previous->GetParent() == folder)
                    {
                        const int32_t p = IndexAmongSubItems(moved.previous);
                        target = at < p ? p : p + 1;
                    }
                    if (target >= 0 && target != at)
                    {
                        folder->MoveSubItem(at, target);
                        Save();
                    }
                }
                Actualise();
            });
}

void ZePresetBrowser::LoadState(ZeXMLElement& element)
{
    // First the switches and the tree, then the list against the list refilled for them.
    m_list->flags.enableSaveState = false;
    ZeControl::LoadState(element);
    m_list->flags.enableSaveState = true;
    Actualise();
    m_tree->flags.enableSaveState = false;
    ZeControl::LoadState(element);
    m_tree->flags.enableSaveState = true;
    if (m_pendingPreset)
    {
        ZeXMLElement* pending = m_pendingPreset;
        m_pendingPreset = nullptr;
        SelectPreset(pending);
    }
}
