// ZeFrameworkGlobals: the one global object of shared locks, worker pools, node pools and built-in texts.
#pragma once

#include "core/containers/ZeHashMap.h"
#include "core/containers/ZeNodePool.h"
#include "core/text/ZeString.h"
#include "core/text/locale/ZeTextTranslator.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeThreadPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

/// One pair of the linked-in text table: an 8-bit key and its 8-bit text. A table ends with a pair
/// whose key is null.
struct ZeBuiltInText
{
    const char* key;
    const char* text;
};

/// How the globals reach the built-in resource library, which belongs to the stream subsystem
/// above the core. The subsystem installs the hooks when it starts; with none installed there is
/// no library: nothing is present, loading and clearing do nothing.
struct ZeResourceLibraryHooks
{
    /// True when the library holds resources or an index.
    bool (*hasContent)() = nullptr;
    /// Loads the resource file at the path into the library. May throw; a damaged file may leave
    /// the library partly filled.
    void (*loadFile)(const ZeString& path) = nullptr;
    /// Empties the library.
    void (*clear)() noexcept = nullptr;
};

/// How the module reaches the font library of the raster layer, which lives above the core: the
/// module takes a reference at construction and gives it back at destruction. Set by the program
/// before its module is created (ZeFont::InstallModuleHooks); unset, nothing is called.
struct ZeFontLibraryHooks
{
    void (*acquire)() = nullptr;
    void (*release)() = nullptr;
};

/// The framework's process-wide services: the registry lock, the GUI, global and font-list locks,
/// the three worker pools, the built-in text map, the current language and the node pools of
/// small blocks and XML nodes. The process-wide object (Get) is built before main and destroyed
/// after it; in between SetUp makes the framework live (the global event lock locks) and TearDown
/// ends the live period, which a later SetUp may start again.
///
/// SetUp and TearDown run on the main thread while no other framework thread runs. Each member
/// that other threads touch carries its own lock; the object itself has none. Objects that hold
/// nodes of the node pools must be gone before the object is destroyed (its destructor frees every
/// chunk). Throws "Could not acquire lock." where a Part of it cannot take its lock.
class ZeFrameworkGlobals
{
public:
    /// The number of the English language, the current language at construction.
    static constexpr int32_t kEnglish = 31;
    static constexpr int32_t kWorkerPoolCount = 3;

    /// Every member empty: pools without workers at normal priority, no texts, language English.
    ZeFrameworkGlobals();
    /// The tear-down of the object's own members, then every member released (node pools first,
    /// every chunk freed, whether or not nodes are still handed out).
    ~ZeFrameworkGlobals();
    ZeFrameworkGlobals(const ZeFrameworkGlobals&) = delete;
    ZeFrameworkGlobals& operator=(const ZeFrameworkGlobals&) = delete;

    /// The process-wide object, constructed during static initialisation and destroyed at exit.
    static ZeFrameworkGlobals& Get() noexcept;

    /// Starts a live period; nothing while the framework is live. Fills the text map from the
    /// linked-in text table, gives the pools their priorities (4, 5, 4; workers come only with
    /// SetWorkerCount) and makes the framework live.
    void SetUp();
    /// Ends the live period: the pools are shut down (workers stopped, queued tasks released), the
    /// framework stops being live, and the resource library, the codec map and the text map are
    /// emptied. The locks, the pool objects, the node pools and the language survive.
    void TearDown();
    /// True between SetUp and TearDown.
    static bool IsLive() noexcept { return ZeIsFrameworkLive(); }

    /// The built-in text of a key with its references "{{{key}}}" expanded; the empty text for an
    /// unknown key. Nested references deeper than 64 levels expand to nothing.
    ZeString GetText(const ZeString& key) const;

    /// The linked-in text table that SetUp reads (null: none). Process-wide; set before SetUp.
    static void SetBuiltInTexts(const ZeBuiltInText* table) noexcept;
    /// The built-in resource library's hooks. Process-wide; set before the module starts.
    static void SetResourceLibraryHooks(const ZeResourceLibraryHooks& hooks) noexcept;
    static const ZeResourceLibraryHooks& GetResourceLibraryHooks() noexcept;
    static void SetFontLibraryHooks(const ZeFontLibraryHooks& hooks) noexcept;
    static const ZeFontLibraryHooks& GetFontLibraryHooks() noexcept;

    ZeCriticalSectionLock& GetRegistryLock() noexcept { return m_registryLock; }
    /// The global event lock's critical section (see ZeGlobalEventLock).
    ZeCriticalSectionLock& GetEventLock() noexcept { return ZeGlobalEventSection(); }
    ZeCriticalSectionLock& GetFontListLock() noexcept { return m_fontListLock; }
    /// Taken by the window procedure and the frame tick.
    ZeCriticalSectionLock& GetGuiLock() noexcept { return m_guiLock; }
    /// Guards the window system's shared style list and its global object.
    ZeCriticalSectionLock& GetGlobalLock() noexcept { return m_globalLock; }

    /// Worker pool 0 (resource packages, convolution and other DSP stages), 1 (the effect
    /// pipeline of plug-in hosting) or 2 (the plug-in subsystem).
    ZeThreadPool& GetWorkerPool(int32_t index) noexcept;

    int32_t GetCurrentLanguage() const noexcept { return m_currentLanguage.load(); }
    void SetCurrentLanguage(int32_t language) noexcept { m_currentLanguage = language; }

    // Translations. The global table is replaced whole by the two loaders and deleted with this
    // object. Any thread may translate while it is replaced: a translation in progress keeps the
    // table it started with alive until it ends.

    /// Makes the language current and replaces the global table by one of that language, filled from
    /// the built-in translation block when there is one. A failure keeps the old table and is not
    /// reported.
    void LoadTranslation(int32_t language);
    /// The same from a translation tree; a failure keeps the old table and is raised.
    void LoadTranslationFromXML(ZeXMLElement& tree, int32_t language);
    /// Appends English, then the languages of the built-in block, and sorts the list by language
    /// name (stable). Failures are ignored.
    static void GetLanguages(ZeArray<int32_t>& list);
    /// Appends English, then the languages of the tree (not sorted); raises the tree's errors.
    static void GetLanguagesFromXML(ZeXMLElement& tree, ZeArray<int32_t>& list);
    /// The text in the current translation, else the original.
    ZeString Translate(const ZeString& original, const ZeString& info) const;
    /// The global table, or null before the first load. Valid until the table is next replaced.
    const ZeTextTranslator* GetTranslationTable() const noexcept { return m_translation.load().get(); }
    /// Drops the global table (the module's destructor does): texts go untranslated until the next
    /// load. A translation in progress keeps the old table until it ends.
    void ReleaseTranslation() noexcept { m_translation.store(nullptr); }

    /// The compiled translation linked into the program (null or size 0: none). The block must live
    /// as long as the process. Process-wide; set before the first load.
    static void SetBuiltInTranslation(const void* block, int64_t size) noexcept;
    static void SetTranslationHooks(const ZeTranslationHooks& hooks) noexcept;
    static const ZeTranslationHooks& GetTranslationHooks() noexcept;

    ZeXMLAttributePool& GetXMLAttributePool() noexcept { return m_xmlAttributePool; }
    ZeBlockPool24& GetBlockPool() noexcept { return m_blockPool; }
    ZeXMLElementPool& GetXMLElementPool() noexcept { return m_xmlElementPool; }

private:
    /// The steps of TearDown on the object's own members: pools shut down, not live, texts gone.
    void TearDownMembers() noexcept;
    ZeString ExpandText(const ZeString& key, int32_t depth) const;

    ZeCriticalSectionLock m_registryLock;
    ZeThreadPool m_pools[kWorkerPoolCount];
    ZeCriticalSectionLock m_fontListLock;
    ZeCriticalSectionLock m_guiLock;
    ZeCriticalSectionLock m_globalLock;
    std::atomic<int32_t> m_currentLanguage{kEnglish};
    ZeHashMap<ZeString, ZeString> m_textMap;
    // Destroyed in reverse: the element pool first, then the block pool, then the attribute pool.
    ZeXMLAttributePool m_xmlAttributePool;
    ZeBlockPool24 m_blockPool;
    ZeXMLElementPool m_xmlElementPool;
    // Last, so that it goes before the pools its texts may draw from. Shared with the translations
    // in progress on other threads.
    std::atomic<std::shared_ptr<ZeTextTranslator>> m_translation;
};
