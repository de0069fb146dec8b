// ZeCategorizer on disk: item files, "cache.dat", "Favourites.xml", preset counts and thumbnails.
#include "presets/ZeCategorizer.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "core/text/format/ZeFormatter.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer_Internal.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps a categorizer's items in step with its folder: it reads and writes the enciphered item
// files, a cache that spares reading them all, the favourite marks, preset counts and thumbnails.
// LoadCache lists the folder, takes over cache entries whose file time still matches, reads the
// remaining files, sorts the result and applies the favourites last. StoreItem goes the other way,
// from state and information through SaveItemFile to the item file and the cache. All of it works
// on m_items, which must stay in natural order because StoreItem searches it by bisection.
// Categories, folder and key text have to be set before the first load.
constexpr char kCacheFile[] = "cache.dat";
constexpr char kFavouritesFile[] = "Favourites.xml";

// LoadCache sorts its file list and searches it with this same comparison; if the two differed,
// the binary search would miss files.
int32_t CompareNoCaseWhole(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647);
}

// Accepts the files whose extension the categorizer's file types hold.
class TypeFilter final : public ZeFileFilter
{
public:
    explicit TypeFilter(const ZeFileTypeFilterList& types)
        : m_types(types)
    {
    }
    bool Accept(const ZeString& name) override { return m_types.Accepts(name); }

private:
    // A reference, so the filter must not outlive the list it was made from.
    const ZeFileTypeFilterList& m_types;
};

// Logs a file that a rebuild leaves out; the key text never appears in the message.
void LogSkippedItem(const ZeString& name, const ZeString& message) noexcept
{
    // Called while LoadCache handles an exception. A second one leaving this noexcept function
    // would end the process, so a failed log is dropped.
    try
    {
        DebugLog(ZeFormatter("Device file \"{0}\" could not be read and is left out: {1}")
                     .AddString(name)
                     .AddString(message)
                     .GetText());
    }
    catch (...)
    {
    }
}

ZeDateTime FileCreationTime(const ZeString& path)
{
    // LoadCache compares this time with the cached one to tell whether an entry is still valid, so
    // reading and storing an item must both take it from here.
    ZeDateTime created;
    ZeFile::GetFileTimes(path, &created, nullptr, nullptr);
    return created;
}
} // namespace

// ---- Item files ---------------------------------------------------------------------------------

void ZeCategorizer::LoadItemFile(const ZeString& itemName, ZeXMLElement& element) const
{
    // The size on disk is checked before the file is opened; the loop below limits the inflated
    // size separately, since a small file can inflate to a very large tree.
    ZeFileStream::CheckUserFile(GetPath(itemName), ZeXMLElement::kMaxInflatedSize);
    ZeFileStream file(GetPath(itemName), ZeFileStream::kRead);
    // The layers are stacked from the file upwards: zlib pulls from the cipher, which pulls from
    // the file. The key has to be set before zlib is opened on top.
    ZeBlowfishStream cipher(&file, 0);
    cipher.SetKeyText(m_keyText);
    ZeZLIBStream zlib;
    zlib.Open(&cipher, false, 100);
    // The inflated tree is capped like every stored tree: a damaged or hostile file cannot make
    // the reader take more memory than the limit.
    ZeMemoryStream memory;
    uint8_t buffer[16384];
    for (;;)
    {
        const int64_t count = zlib.Read(buffer, sizeof(buffer));
        if (count <= 0)
            break;
        // Tested before the write, so the memory stream never grows past the limit, not even by
        // one buffer.
        if (memory.GetSize() + count > ZeXMLElement::kMaxInflatedSize)
            throw ZeException("", "Invalid file contents. The compressed tree is too large.",
                              ZeErrorCode::InvalidContent);
        memory.Write(buffer, count);
    }
    zlib.Close();
    // The writes left the position at the end; without the rewind the element would find nothing
    // to read.
    memory.Seek(0, ZeSeekOrigin::Begin);
    element.LoadFromStream(memory);
}

void ZeCategorizer::SaveItemFile(ZeCategorizerItem& item, ZeXMLElement& content)
{
    // The flags have to be in the content before it is written, as the item file is their source
    // whenever the cache cannot be used.
    SaveCategoryState(item.state, content);
    const ZeString path = GetPath(item.name);
    // An item name may contain subfolders that do not exist yet.
    ZeFile::CreatePath(ZeFile::GetDirectory(path));
    {
        // Opened for replacing: the bytes go to a temporary file that Close renames over the old
        // one, so a failure leaves the old item file as it was.
        ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
        ZeBlowfishStream cipher(&file, 1);
        cipher.SetKeyText(m_keyText);
        content.SaveToStream(cipher, true);
        // Blowfish works on blocks of 8 bytes, so the cipher must complete its last block before
        // Close puts the new file in place.
        cipher.Finish();
        file.Close();
    }
    // SaveCache does not throw, so a cache that cannot be written does not make the saved item
    // file count as failed. An item that is not yet in m_items is missing from this cache;
    // StoreItem writes it again after inserting.
    SaveCache();
}

ZeCategorizerItem* ZeCategorizer::StoreItem(const ZeString& itemName, const ZeCategoryState& state,
                                            const ZeDeviceInfo& info, ZeXMLElement& content)
{
    ZeCategorizerItem* item = nullptr;
    std::unique_ptr<ZeCategorizerItem> created;
    // Bisection needs m_items in the order of CategorizerCompareNatural, which LoadCache
    // establishes and InsertSorted keeps.
    const auto found = std::lower_bound(m_items.begin(), m_items.end(), itemName,
                                        [](const std::unique_ptr<ZeCategorizerItem>& a, const ZeString& name)
                                        { return ze::detail::CategorizerCompareNatural(a->name, name) < 0; });
    if (found != m_items.end() && ze::detail::CategorizerCompareNatural((*found)->name, itemName) == 0)
        item = found->get();
    else
    {
        // A new item belongs to this local pointer until its file is written, so a failure
        // destroys it and the list never shows it.
        created = std::make_unique<ZeCategorizerItem>(itemName);
        item = created.get();
    }
    // SaveItemFile takes the flags from the item itself, so the new state must be in place before
    // the write; the copy allows going back.
    const ZeCategoryState previous = item->state;
    item->state = state;
    try
    {
        SaveCategoryItemInfo(info, content);
        SaveItemFile(*item, content);
    }
    catch (...)
    {
        // Only an item that was already in the list needs its old state back; a new one is
        // discarded with its pointer.
        if (!created)
            item->state = previous;
        throw;
    }
    // Set only after the write succeeded, so a failure leaves the information of an existing item
    // unchanged.
    item->info = info;
    item->infoLoaded = 1;
    // The file's time is what the next rebuild compares with the cache.
    try
    {
        // A time that cannot be read does not undo the stored item. A new item then keeps its
        // default of 1980, which will not match the file at the next LoadCache, so the file is
        // simply read again.
        item->time = FileCreationTime(GetPath(itemName));
    }
    catch (const ZeException&)
    {
    }
    if (created)
    {
        // Only the ownership moves; the raw pointer in item still refers to the same object and
        // can be returned.
        InsertSorted(std::move(created));
        SaveCache();
    }
    return item;
}

void ZeCategorizer::InsertSorted(std::unique_ptr<ZeCategorizerItem> item)
{
    // The position after any equal names, which keeps the list sorted without sorting it again.
    const auto at =
        std::upper_bound(m_items.begin(), m_items.end(), item,
                         [](const std::unique_ptr<ZeCategorizerItem>& a, const std::unique_ptr<ZeCategorizerItem>& b)
                         { return ze::detail::CategorizerCompareNatural(a->name, b->name) < 0; });
    m_items.insert(at, std::move(item));
}

// Items taken from the cache come without information, while those LoadCache read from their files
// already have it. This fetches it on first need.
void ZeCategorizer::EnsureItemInfo(ZeCategorizerItem& item)
{
    if (item.infoLoaded)
        return;
    ZeXMLElement element;
    LoadItemFile(item.name, element);
    LoadCategoryItemInfo(item.info, element);
    // Marked only after both steps succeeded, so a call that failed is tried again the next time.
    item.infoLoaded = 1;
}

// ---- Cache --------------------------------------------------------------------------------------

void ZeCategorizer::SaveCache() noexcept
{
    try
    {
        ZeXMLElement root(ZeString("Cache"));
        root.SetAttribute("Version", ZeVariant(m_version));
        for (const auto& item : m_items)
        {
            ZeXMLElement* entry = root.AddSubItem(ZeString("Item"));
            entry->SetAttribute("Name", ZeVariant(item->name));
            // The text must give back the same time when parsed, as LoadCache compares the two to
            // the microsecond and treats any difference as a changed file.
            entry->SetAttribute("Time", ZeVariant(item->time.ToText()));
            entry->SetAttribute("Presets", ZeVariant(item->presetCount));
            for (int32_t c = 0; c < GetCategoryCount(); ++c)
            {
                // Keys go by position: the first category is "C0", the second "C1". Only the
                // include masks are cached, which are the ones FilterByState reads from an item.
                ZeString key("C");
                key.Append(ZeString::FromInteger(c));
                // The value is stored signed; a mask with bit 63 set turns negative, and the cast
                // back in LoadCache restores the same bits.
                entry->SetAttribute(key, ZeVariant(static_cast<int64_t>(item->state.include[c])));
            }
        }
        root.SaveToFile(GetPath(ZeString(kCacheFile)), false);
        m_report.cacheWritten = true;
    }
    catch (...)
    {
        ZeLogSystemException("SaveCache");
    }
}

// Runs in a fixed order: list the files, take over valid cache entries, read the files left, sort,
// save if something changed, then mark the favourites. Later steps depend on the indices or the
// items of the earlier ones.
void ZeCategorizer::LoadCache() noexcept
{
    m_report = ZeCategorizerRebuildReport();
    try
    {
        // Destroys all items, so pointers handed out by FindItem, GetItem or StoreItem are invalid
        // from here on.
        m_items.clear();
        // The defaults become a group of their own on the first load. Later calls find that group,
        // so extensions set afterwards have no effect here.
        if (m_fileTypes.GetGroupCount() == 0)
            m_fileTypes.Add(ZeString(), m_defaultExtensions);

        ZeArray<ZeString> files;
        TypeFilter filter(m_fileTypes);
        ZeFile::GetFileListRecursed(false, true, m_folder, ZeString(), true, files, &filter, nullptr);
        // The categorizer's own files are never items, whatever the extensions say.
        for (int32_t i = files.Count() - 1; i >= 0; --i)
            if (ze::detail::CategorizerEqualNoCase(files[i], ZeString(kCacheFile)) ||
                ze::detail::CategorizerEqualNoCase(files[i], ZeString(kFavouritesFile)))
                files.RemoveAt(i, false, false);
        files.Sort([](const ZeString& a, const ZeString& b) { return CompareNoCaseWhole(a, b); });
        // One mark per file under the same index, so the list must not be sorted or shortened
        // after this point.
        std::vector<uint8_t> taken(static_cast<size_t>(files.Count()), 0);

        // A cache that is missing, unreadable or of another version counts as empty: every item
        // file is then read, instead of the folder showing no items at all.
        ZeXMLElement cache;
        bool changed = false;
        try
        {
            cache.LoadFromFile(GetPath(ZeString(kCacheFile)));
            m_report.cacheUsed =
                ze::detail::CategorizerEqualNoCase(cache.GetAttributeString("Version", ZeString()), m_version);
        }
        catch (const ZeException&)
        {
            m_report.cacheUsed = false;
        }
        if (!m_report.cacheUsed)
            changed = true;

        for (ZeXMLElement* entry = m_report.cacheUsed ? cache.GetFirstSubItem() : nullptr; entry;
             entry = entry->GetNext())
        {
            if (!ze::detail::CategorizerEqualNoCase(entry->GetName(), ZeString("Item")))
                continue;
            const ZeString name = entry->GetAttributeString("Name", ZeString());
            // An entry whose file is gone is not found and is dropped. A second entry for the same
            // file meets the mark in taken, so a file yields one item at most.
            const int32_t index =
                files.BinarySearch(name, [](const ZeString& a, const ZeString& b) { return CompareNoCaseWhole(a, b); });
            if (index < 0 || taken[static_cast<size_t>(index)])
                continue;
            // A time that does not parse or differs from the file's marks the entry stale; the
            // file is then read again below.
            ZeDateTime cached;
            ZeDateTime actual;
            try
            {
                cached = ZeDateTime::Parse(entry->GetAttributeString("Time", ZeString()));
                actual = FileCreationTime(GetPath(files[index]));
            }
            catch (const ZeException&)
            {
                changed = true;
                continue;
            }
            if (cached.ToMicroseconds() != actual.ToMicroseconds())
            {
                changed = true;
                continue;
            }
            // The name comes from the folder listing, so a file renamed only in its letter case
            // appears with its present spelling.
            auto item = std::make_unique<ZeCategorizerItem>(files[index]);
            item->time = cached;
            // A missing count becomes -1, which makes the check below count the presets anew.
            item->presetCount = entry->HasAttribute("Presets") ? entry->GetAttribute().ToInt() : -1;
            for (int32_t c = 0; c < GetCategoryCount(); ++c)
            {
                ZeString key("C");
                key.Append(ZeString::FromInteger(c));
                // A category without a key in the entry has no flags set.
                item->state.include[c] =
                    entry->HasAttribute(key) ? static_cast<uint64_t>(entry->GetAttribute().ToInt64()) : 0;
            }
            // The new count is 0 or more and so differs from the negative one, which gets the
            // cache written with the real number.
            if (item->presetCount < 0 && CountPresets(*item))
                changed = true;
            m_items.push_back(std::move(item));
            taken[static_cast<size_t>(index)] = 1;
        }

        for (int32_t i = 0; i < files.Count(); ++i)
        {
            // What is left are new files, files with stale entries and, without a usable cache,
            // the whole folder.
            if (taken[static_cast<size_t>(i)])
                continue;
            auto item = std::make_unique<ZeCategorizerItem>(files[i]);
            ZeXMLElement element;
            try
            {
                item->time = FileCreationTime(GetPath(files[i]));
                LoadItemFile(files[i], element);
                // Flags are matched by the names of the defined categories, so the categories must
                // have been added before loading.
                LoadCategoryState(item->state, element);
                LoadCategoryItemInfo(item->info, element);
                item->infoLoaded = 1;
            }
            catch (const ZeException& e)
            {
                // One damaged file must not hide the rest of the folder.
                LogSkippedItem(files[i], e.GetMessage());
                ++m_report.filesSkipped;
                // The file stays out of the list and hence out of the cache, so the next rebuild
                // tries it again.
                continue;
            }
            ++m_report.filesRead;
            CountPresets(*item);
            m_items.push_back(std::move(item));
            changed = true;
        }

        // The framework's stable merge sort over the entries' positions, then the entries moved into that order.
        ZeArray<int32_t> order;
        // Positions are sorted first and the items moved afterwards, because the comparison looks
        // the names up in m_items and would meet null pointers if entries moved during the sort.
        for (int32_t i = 0; i < static_cast<int32_t>(m_items.size()); ++i)
            order.Add(i);
        // The sort wants 1 only when the left item belongs after the right one. Equal names give 0
        // and keep their order.
        order.Sort(
            [this](int32_t l, int32_t r) noexcept
            {
                return ze::detail::CategorizerCompareNatural(m_items[static_cast<size_t>(l)]->name,
                                                             m_items[static_cast<size_t>(r)]->name) > 0
                           ? 1
                           : 0;
            });
        std::vector<std::unique_ptr<ZeCategorizerItem>> sorted;
        sorted.reserve(m_items.size());
        for (const int32_t i : order)
            sorted.push_back(std::move(m_items[static_cast<size_t>(i)]));
        // The moves left null pointers in m_items; the swap puts the full list in place before
        // SaveCache and LoadFavourites go through it.
        m_items.swap(sorted);
        if (changed || m_report.filesRead > 0)
            SaveCache();
        // Comes last because it looks items up by name in the finished list. The marks are not
        // part of the cache, so they have to be applied after each rebuild.
        LoadFavourites();
    }
    catch (...)
    {
        ZeLogSystemException("LoadCache");
    }
}

bool ZeCategorizer::CountPresets(ZeCategorizerItem& item) noexcept
{
    int32_t count = 0;
    try
    {
        ZeXMLElement root;
        // The extension is replaced: "Bass\Lead.dev" has its presets in "Bass\Lead.presets". Items
        // that differ only in their extension share that file.
        root.LoadFromFile(GetPath(ZeFile::ChangeExtension(item.name, ZeString("presets"))));
        ZeXMLTreeIterator walk(root);
        while (walk.Next())
        {
            // Elements at any depth count, but not the root, even if it is itself named "preset".
            const ZeXMLElement* element = walk.GetCurrent();
            if (element != &root && ze::detail::CategorizerEqualNoCase(element->GetName(), ZeString("preset")))
                ++count;
        }
    }
    catch (...)
    {
        // Also drops a partial count when the walk fails midway. A missing file ends here as well
        // and gives 0.
        count = 0;
    }
    const bool changed = count != item.presetCount;
    item.presetCount = count;
    return changed;
}

// ---- Favourites ---------------------------------------------------------------------------------

void ZeCategorizer::LoadFavourites() noexcept
{
    // Marks are only ever set here, never cleared, so this relies on the new items of LoadCache
    // starting with both at 0.
    try
    {
        ZeXMLElement root;
        root.LoadFromFile(GetPath(ZeString(kFavouritesFile)));
        for (ZeXMLElement* entry = root.GetFirstSubItem(); entry; entry = entry->GetNext())
            if (ze::detail::CategorizerEqualNoCase(entry->GetName(), ZeString("item")))
                if (ZeCategorizerItem* item = FindItem(entry->GetValue().ToString()))
                    item->favourite = 1;
        for (ZeXMLElement* entry = root.GetFirstSubItem(); entry; entry = entry->GetNext())
            if (ze::detail::CategorizerEqualNoCase(entry->GetName(), ZeString("used")))
                if (ZeCategorizerItem* item = FindItem(entry->GetValue().ToString()))
                    item->used = 1;
    }
    catch (...)
    {
    }
}

void ZeCategorizer::SaveFavourites() noexcept
{
    try
    {
        ZeXMLElement root(ZeString("Favourites"));
        for (const auto& item : m_items)
        {
            // An item that is both favourite and used gets two entries, one of each kind, which
            // LoadFavourites reads in two separate passes.
            if (item->favourite)
                root.AddSubItem(ZeString("item"))->GetValue() = ZeVariant(item->name);
            if (item->used)
                root.AddSubItem(ZeString("used"))->GetValue() = ZeVariant(item->name);
        }
        root.SaveToFile(GetPath(ZeString(kFavouritesFile)), false);
    }
    catch (...)
    {
    }
}

void ZeCategorizer::ToggleFavourite(const ZeString& itemName) noexcept
{
    ZeCategorizerItem* item = FindItem(itemName);
    if (!item)
        return;
    item->favourite = item->favourite ? 0 : 1;
    SaveFavourites();
}

void ZeCategorizer::MarkUsed(const ZeString& itemName) noexcept
{
    ZeCategorizerItem* item = FindItem(itemName);
    // Only the first use writes the file; later calls for the same item return here.
    if (!item || item->used)
        return;
    item->used = 1;
    SaveFavourites();
}

// ---- Thumbnails ---------------------------------------------------------------------------------

void ZeCategorizer::MakeItemImage(ZeCategorizerItem& item, const ZeBitmap& picture, bool fitBoth)
{
    // Both sizes are divisors below, so an empty picture has to be refused first.
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        throw ZeException("", "The picture is empty.", ZeErrorCode::InvalidContent);
    // A picture of 640 x 480 has the scale 0.5 and becomes 320 x 240. With fitBoth the smaller
    // factor 200 / 480 applies, which gives 267 x 200.
    double scale = double(kThumbnailWidth) / picture.GetWidth();
    if (fitBoth)
        scale = std::min(scale, double(kThumbnailHeight) / picture.GetHeight());
    ZeBitmap scaled(picture);
    // A very flat picture would otherwise round to nothing: 4000 x 3 scales to 320 x 0.24, and the
    // lower bound keeps one row.
    const int32_t width = std::max(1, static_cast<int32_t>(std::lround(picture.GetWidth() * scale)));
    const int32_t height = std::max(1, static_cast<int32_t>(std::lround(picture.GetHeight() * scale)));
    if (width != scaled.GetWidth() || height != scaled.GetHeight())
        scaled.Resample(width, height, 2);
    // Cuts what exceeds the thumbnail: of the 320 x 240 above, 40 rows are lost. With fitBoth
    // there is nothing to cut.
    ZeRect crop = ZeRect::FromSize(std::min(width, kThumbnailWidth), std::min(height, kThumbnailHeight));
    scaled.Crop(crop);

    auto thumbnail = std::make_unique<ZeBitmap>(kThumbnailWidth, kThumbnailHeight);
    // Opaque black shows wherever the picture does not cover the whole area, as with the 267
    // columns above.
    thumbnail->Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    ZeBitmap::DrawFitted(*thumbnail, ZeRect{0, 0, kThumbnailWidth, kThumbnailHeight}, scaled,
                         ZeRect{0, 0, scaled.GetWidth(), scaled.GetHeight()}, 0, ZeColor::FromRGBA(255, 255, 255, 255));
    // The item has its new picture before the file is written, so a failed save leaves the
    // thumbnail usable in memory. Setting imageTried keeps LoadItemImage from replacing it with
    // the file.
    item.thumbnail = std::move(thumbnail);
    item.imageTried = 1;
    item.imageLoaded = 1;
    ZeString path = GetPath(item.name);
    // Appended, not replaced: "Lead.dev" gets "Lead.dev.jpg", the name LoadItemImage must build in
    // the same way.
    path.Append(ZeString(".jpg"));
    item.thumbnail->SaveJPEGFile(path, kThumbnailQuality);
}

void ZeCategorizer::LoadItemImage(ZeCategorizerItem& item) noexcept
{
    if (item.imageTried)
        return;
    // Set before the attempt, so an item without a picture costs one failed file access and not
    // one per call.
    item.imageTried = 1;
    item.imageLoaded = 0;
    try
    {
        ZeString path = GetPath(item.name);
        path.Append(ZeString(".jpg"));
        auto picture = std::make_unique<ZeBitmap>();
        picture->LoadJPEGFile(path);
        // Handed over only once loading succeeded; a picture that fails halfway is discarded and
        // the thumbnail stays as it was.
        item.thumbnail = std::move(picture);
        item.imageLoaded = 1;
    }
    catch (...)
    {
    }
}
