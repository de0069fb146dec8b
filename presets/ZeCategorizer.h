// ZeCategorizer: the items of a device folder sorted by categories and flags, with their files,
// cache, favourites and thumbnails.
#pragma once

#include "core/ZeDateTime.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/ZeString.h"
#include "presets/ZeDeviceInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeBitmap;
class ZeXMLElement;
struct ZeBrowserViewState;
struct ZeStoreContext;

/// A view of a categorizer's items, or the flags of one item: per category the flags required
/// (include) and forbidden (exclude), a favourites-only switch and the selector's layout settings.
/// A plain value; copying copies every field.
struct ZeCategoryState
{
    static constexpr int32_t kMaxCategories = 16;

    uint64_t include[kMaxCategories] = {};
    uint64_t exclude[kMaxCategories] = {};
    /// Carried along; nothing here reads it.
    double real = 0.5;
    uint8_t CollapseTree = 1;
    uint8_t CollapseCategories = 0;
    uint8_t ShowFavourites = 0;
    uint8_t ShowImages = 1;
    int32_t ImageColumns = 2;
    /// The folder chosen in the selector's tree, relative to the categorizer folder.
    ZeString SelectedTree;
};

/// A named group of up to 64 named flags; a flag is known by its index.
struct ZeCategory
{
    ZeString name;
    ZeArray<ZeString> flagNames;
    /// The flag names without characters of code 32 or less: attribute names in files.
    ZeArray<ZeString> flagKeys;

    /// The element name in files: the name's ASCII letters and digits only.
    ZeString GetKey() const;
};

/// One item (a device file) of a categorizer. Owned by the categorizer; pointers to it die at the
/// next ZeCategorizer::LoadCache.
struct ZeCategorizerItem
{
    explicit ZeCategorizerItem(const ZeString& itemName);
    ~ZeCategorizerItem();
    ZeCategorizerItem(const ZeCategorizerItem&) = delete;
    ZeCategorizerItem& operator=(const ZeCategorizerItem&) = delete;

    /// Path of the item file relative to the categorizer folder.
    ZeString name;
    /// The part of the name after its last "\" or, without one, its last "/".
    ZeString fileName;
    /// The item's flags: include masks, and the exclude masks its file holds.
    ZeCategoryState state;
    /// Creation time of the item file (UTC, whole seconds).
    ZeDateTime time{1980, 1, 1};
    /// Presets of the item; -1 when not counted.
    int32_t presetCount = -1;
    uint8_t visible = 0;
    uint8_t favourite = 0;
    uint8_t used = 0;
    uint8_t infoLoaded = 0;
    ZeDeviceInfo info;
    /// The 320 x 200 picture; null until a thumbnail was made or loaded.
    std::unique_ptr<ZeBitmap> thumbnail;
    uint8_t imageTried = 0;
    uint8_t imageLoaded = 0;

    /// The file name without the part from its last "." on.
    ZeString GetTitle() const;
};

/// What the last ZeCategorizer::LoadCache did, for the owner's diagnostics and the tests.
struct ZeCategorizerRebuildReport
{
    /// Item files opened and read.
    int32_t filesRead = 0;
    /// Item files that could not be read (each logged) and were left out.
    int32_t filesSkipped = 0;
    /// Whether the cache was found usable (present, readable, of the categorizer's version).
    bool cacheUsed = false;
    /// Whether "cache.dat" was written.
    bool cacheWritten = false;
};

/// Sorts the item files of one folder tree (a plug-in's devices, one item per file) by categories
/// of flags, keeps their cache, favourites and thumbnails, and filters them for a view.
///
/// Files of the folder: the items (Blowfish-enciphered, zlib-compressed element trees), "cache.dat"
/// (each item's name, file time, preset count and include masks), "Favourites.xml", one
/// ".presets" file per item and one ".jpg" thumbnail per item. Every file is written through a
/// temporary file renamed over the old one.
///
/// The owner (the plug-in) sets folder, extensions, key text, version and categories before the
/// first LoadCache; the key text is a secret and is never logged or shown. At most 16 categories
/// of at most 64 flags: more is refused. Items are kept sorted by name in natural order.
///
/// Owns its categories and items. GUI thread (or the owner's serialised use); no lock of its own.
/// Throws ZeException as documented per member.
class ZeCategorizer
{
public:
    static constexpr int32_t kMaxCategories = ZeCategoryState::kMaxCategories;
    static constexpr int32_t kMaxFlags = 64;
    static constexpr int32_t kThumbnailWidth = 320;
    static constexpr int32_t kThumbnailHeight = 200;
    static constexpr double kThumbnailQuality = 0.85;

    ZeCategorizer();
    ~ZeCategorizer();
    ZeCategorizer(const ZeCategorizer&) = delete;
    ZeCategorizer& operator=(const ZeCategorizer&) = delete;

    // ---- Owner settings -------------------------------------------------------------------------

    void SetFolder(const ZeString& folder) { m_folder = folder; }
    const ZeString& GetFolder() const noexcept { return m_folder; }
    /// The extension list ("dev;xdev") used when the file-type list holds no group.
    void SetDefaultExtensions(const ZeString& extensions) { m_defaultExtensions = extensions; }
    ZeFileTypeFilterList& GetFileTypes() noexcept { return m_fileTypes; }
    const ZeFileTypeFilterList& GetFileTypes() const noexcept { return m_fileTypes; }
    /// The cipher key of the item files: the low bytes of its first 56 characters.
    void SetKeyText(const ZeString& keyText) { m_keyText = keyText; }
    /// The version text of "cache.dat"; a cache of another version is rebuilt.
    void SetVersion(const ZeString& version) { m_version = version; }
    const ZeString& GetVersion() const noexcept { return m_version; }
    void SetTreeEnabled(bool enabled) noexcept { m_treeEnabled = enabled ? 1 : 0; }
    bool IsTreeEnabled() const noexcept { return m_treeEnabled != 0; }
    void SetImagesEnabled(bool enabled) noexcept { m_imagesEnabled = enabled ? 1 : 0; }
    bool IsImagesEnabled() const noexcept { return m_imagesEnabled != 0; }

    // ---- Categories and flags (ZeCategorizer.cpp) -----------------------------------------------

    /// Appends a category with the flags of a null-terminated list of 8-bit names. Throws "A
    /// categorizer holds at most 16 categories." and "A category holds at most 64 flags." before
    /// anything changes.
    void AddCategory(const ZeString& name, const char* const* flagNames);
    /// The same with the flag names as texts.
    void AddCategory(const ZeString& name, const ZeArray<ZeString>& flagNames);
    int32_t GetCategoryCount() const noexcept { return static_cast<int32_t>(m_categories.size()); }
    const ZeCategory& GetCategory(int32_t index) const noexcept { return *m_categories[static_cast<size_t>(index)]; }
    /// The flag's name; throws "The category doesn't exist." or "The category flag doesn't exist.".
    const ZeString& GetFlagName(int32_t category, int32_t flag) const;
    /// The first flag named so (ignoring case), categories and flags in order; the indices asked
    /// for are written. False when no flag has that name.
    bool FindFlag(const ZeString& name, int32_t* category, int32_t* flag) const;

    // ---- Items in memory (ZeCategorizer.cpp) ----------------------------------------------------

    int32_t GetItemCount() const noexcept { return static_cast<int32_t>(m_items.size()); }
    ZeCategorizerItem* GetItem(int32_t index) const noexcept { return m_items[static_cast<size_t>(index)].get(); }
    /// The first item of that name ignoring case, or null.
    ZeCategorizerItem* FindItem(const ZeString& name) const noexcept;
    /// False, leaving the name alone, when an item has it; otherwise the first item with the same
    /// file name (ignoring case) lends its name and the result is true.
    bool ResolveItemName(ZeString& name) const;
    /// Marks every item visible or not for the state: favourites only when asked, then every
    /// category's required flags present and forbidden ones absent.
    void FilterByState(const ZeCategoryState& state) noexcept;
    /// Writes the state's masks under "CategoryState" of the element (nothing when no bit is set);
    /// a further "CategoryState" of the element, which readers never see, is removed.
    void SaveCategoryState(const ZeCategoryState& state, ZeXMLElement& element) const;
    /// Reads the masks of every category from "CategoryState" of the element (added when missing);
    /// missing elements and attributes read as cleared bits.
    void LoadCategoryState(ZeCategoryState& state, ZeXMLElement& element) const;
    /// Saves or loads a browser's view on the context's element: first its category selection (as
    /// SaveCategoryState and LoadCategoryState), then "CollapseTree" and "SelectedTree" (with a tree
    /// only), "CollapseCategories", "ShowFavourites", "ShowImages" and "ImageColumns", each written
    /// only when it differs from its default and read back as the default when absent. Loading from
    /// a tree with the root flag set (a device preset, an undo step) reads the selection only.
    void StoreViewState(ZeBrowserViewState& view, ZeStoreContext& context) const;
    /// The presets of the items whose name begins with the path, an item without presets counting 1.
    int32_t CountPresetsInFolder(const ZeString& path) const noexcept;

    // ---- Files (ZeCategorizer_Files.cpp) ----------------------------------------------------------

    /// Reads the item file into the element. Throws the file's and the streams' failures; damaged
    /// data throws code 256.
    void LoadItemFile(const ZeString& itemName, ZeXMLElement& element) const;
    /// Writes the item's flags into the content, the item file, then the cache.
    void SaveItemFile(ZeCategorizerItem& item, ZeXMLElement& content);
    /// Adds or updates the item of that name with the state and information and writes its file;
    /// returns the item. A new item is inserted in natural order once its file is written. Failures
    /// pass on (a new item is then discarded).
    ZeCategorizerItem* StoreItem(const ZeString& itemName, const ZeCategoryState& state, const ZeDeviceInfo& info,
                                 ZeXMLElement& content);
    /// Reads the item's device information from its file once. Failures pass on.
    void EnsureItemInfo(ZeCategorizerItem& item);
    /// Rebuilds the item list from the folder listing and "cache.dat", reading only new or changed
    /// item files. A missing, unreadable or other-version cache rebuilds from the item files; an
    /// unreadable item file is logged and left out. Never throws.
    void LoadCache() noexcept;
    /// Writes "cache.dat" from the items. Never throws (a failure is logged).
    void SaveCache() noexcept;
    /// Counts the "preset" elements of the item's ".presets" file (0 without one); true when the
    /// count changed.
    bool CountPresets(ZeCategorizerItem& item) noexcept;
    /// Reads the favourite and used marks from "Favourites.xml"; failures are silent.
    void LoadFavourites() noexcept;
    /// Writes "Favourites.xml"; failures are silent.
    void SaveFavourites() noexcept;
    /// Inverts the favourite mark of the item of that name and saves; nothing for an unknown name.
    void ToggleFavourite(const ZeString& itemName) noexcept;
    /// Marks the item of that name used and saves, once.
    void MarkUsed(const ZeString& itemName) noexcept;
    /// Makes the item's 320 x 200 thumbnail from the picture (scaled to the width, or with fitBoth
    /// to fit both sides) and saves it as JPEG beside the item file. The save's failure passes on.
    void MakeItemImage(ZeCategorizerItem& item, const ZeBitmap& picture, bool fitBoth);
    /// Loads the item's thumbnail once; failures are ignored.
    void LoadItemImage(ZeCategorizerItem& item) noexcept;

    /// What the last LoadCache did.
    const ZeCategorizerRebuildReport& GetRebuildReport() const noexcept { return m_report; }
    /// Full path of a file of the folder.
    ZeString GetPath(const ZeString& name) const;

private:
    void CheckCategoryLimits(int32_t flagCount) const;
    void InsertSorted(std::unique_ptr<ZeCategorizerItem> item);

    std::vector<std::unique_ptr<ZeCategory>> m_categories;
    std::vector<std::unique_ptr<ZeCategorizerItem>> m_items;
    ZeString m_defaultExtensions;
    ZeFileTypeFilterList m_fileTypes;
    ZeString m_folder;
    ZeString m_keyText;
    ZeString m_version;
    uint8_t m_treeEnabled = 1;
    uint8_t m_imagesEnabled = 1;
    ZeCategorizerRebuildReport m_report;
};
