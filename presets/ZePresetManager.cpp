// The preset manager: set-up, where the preset file lives, loading and saving it, applying one preset.
#include "presets/ZePresetManager.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeMemoryStream.h"
#include "presets/ZePresetManager_Internal.h"
#include "presets/ZePresetObject.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace
{
// A lone flag that guards no other data, which is why its setter and getter get by with relaxed
// ordering.
std::atomic<bool> g_secretFeatures{false};
ZePresetDialogHooks g_dialogHooks;
ZePresetWindowHooks g_windowHooks;
ZePresetWindowFactory g_presetWindowFactory = nullptr;

// A local static is built on first use, so the lock and the address below also work when called
// while other statics are still being initialised.
std::mutex& WebAddressLock()
{
    static std::mutex lock;
    return lock;
}

ZeString& WebAddress()
{
    static ZeString address("https://www.korvantaproduction.com");
    return address;
}

ZeString MachineDataFile(const ZeString& name)
{
    if (const ZeModule* module = ZeModuleFind(ZeString()))
        return module->GetDataPath_File_Global(name);
    return ZeModule::GetRootDataPath_File_Global(name);
}

// An element without a parent is its own root. ApplyPreset relies on this: an expanded copy gets
// the root flag itself, a plain preset passes it to the top of the tree it sits in.
ZeXMLElement& RootOf(ZeXMLElement& element) noexcept
{
    ZeXMLElement* root = &element;
    while (root->GetParent())
        root = root->GetParent();
    return *root;
}
} // namespace

namespace ze::detail
{
// Inflates the stored value into a memory stream and parses that into out. Failures are not caught
// here: ApplyPreset turns them into false, while ExpandPreset lets them through.
void LoadPresetBuffer(const ZeXMLElement& preset, ZeXMLElement& out)
{
    ZeMemoryStream bytes;
    // The stored value is capped like every other inflated tree, so a crafted preset cannot
    // make it allocate without bound.
    if (!preset.GetValue().IsEmpty())
        preset.GetValue().GetBufferToStream(bytes, true, true, ZeXMLElement::kMaxInflatedSize);
    // Writing left the position at the end; without the rewind the parser would start behind the
    // data.
    bytes.Seek(0, ZeSeekOrigin::Begin);
    out.LoadFromStream(bytes);
}

// Only the presence of the attribute counts, so even a value of 0 marks the preset as compressed.
bool IsPresetCompressed(const ZeXMLElement& preset) noexcept
{
    return preset.FindAttribute("compressed") != nullptr;
}
} // namespace ze::detail

// ---------------------------------------------------------------------------------------------
// Life and set-up

ZePresetManager::ZePresetManager()
    : m_fileFilterName("XML files")
    , m_fileExtension("xml")
    , m_defaultCaption("Presets")
{
    // The address is fixed here: a later SetWebAddress reaches only managers constructed after it.
    m_exchangeAddress = GetWebAddress();
    m_exchangeAddress.Append(ZeString("/zeonlinepresetexchangev11.php"));
}

ZePresetManager::~ZePresetManager()
{
    // The window goes first, while every member of the manager still exists for whatever its
    // closing touches.
    DropPresetWindow();
    UnsubscribeAll();
}

void ZePresetManager::SetupEnvelopePresets(ZePresetObject* owner, ZeControl* window)
{
    Setup(owner, ZeString("zeenvelope"), window, ZeString());
}

void ZePresetManager::Setup(ZePresetObject* owner, const ZeString& name, ZeControl* window,
                            const ZeString& explicitPath)
{
    // Owner and window are replaced even when the file stays the same. In that case the list read
    // so far and the preset window are kept.
    m_owner = owner;
    m_window = window;
    // With "Synth" set up, a second call with "synth" and the same path returns here, and the
    // stored spelling stays "Synth".
    if (name.EqualsNoCase(m_presetName) && explicitPath.EqualsNoCase(m_explicitPath))
        return;
    // Another file: the list read so far (perhaps shared) stays with the managers of that file.
    UseOwnList();
    m_presetName = name;
    m_explicitPath = explicitPath;
    DropPresetWindow();
}

void ZePresetManager::SetupWithFiles(ZePresetObject* owner, const ZeString& name, ZeControl* window,
                                     const ZeString& filterName, const ZeString& extension, const ZeString& loadTitle,
                                     const ZeString& saveTitle, const ZeString& explicitPath)
{
    Setup(owner, name, window, explicitPath);
    m_fileFilterName = filterName;
    m_fileExtension = extension;
    m_loadTitle = loadTitle;
    m_saveTitle = saveTitle;
}

void ZePresetManager::DropPresetWindow() noexcept
{
    ZeControl* window = m_presetWindow;
    // Cleared before the hook runs, so a nested call during the closing finds no window and cannot
    // drop it twice.
    m_presetWindow = nullptr;
    if (window && g_windowHooks.dropPresetWindow)
        g_windowHooks.dropPresetWindow(window);
}

// The old window is closed before the new one is stored, so window must not be the one already
// held.
void ZePresetManager::AdoptPresetWindow(ZeControl* window) noexcept
{
    DropPresetWindow();
    m_presetWindow = window;
}

void ZePresetManager::UpdatePresetBar()
{
    // A bar whose button does not show the preset's name has nothing to refresh, so it is left out
    // as well.
    if (!m_barUpdatesEnabled || !m_presetsButton || !m_showName)
        return;
    if (g_windowHooks.updatePresetBar)
        g_windowHooks.updatePresetBar(*this);
}

// Writes through the pointer, so a record set with SetCurrentPresetRecord is the one emptied, not
// the manager's own.
void ZePresetManager::ClearCurrentPreset()
{
    *m_currentPreset = ZeCurrentPreset();
    UpdatePresetBar();
}

void ZePresetManager::ForgetPresetBar() noexcept
{
    // With the button null, UpdatePresetBar returns early, so m_showName may keep its old value.
    m_presetsButton = nullptr;
    m_presetButtons.Free();
}

// ---------------------------------------------------------------------------------------------
// Settings

void ZePresetManager::SetSecretFeatures(bool on) noexcept
{
    g_secretFeatures.store(on, std::memory_order_relaxed);
}

bool ZePresetManager::GetSecretFeatures() noexcept
{
    return g_secretFeatures.load(std::memory_order_relaxed);
}

void ZePresetManager::SetWebAddress(const ZeString& address)
{
    std::lock_guard<std::mutex> guard(WebAddressLock());
    WebAddress() = address;
}

ZeString ZePresetManager::GetWebAddress()
{
    // The result is copied while the guard is held; returning a reference would let callers read
    // the text unlocked.
    std::lock_guard<std::mutex> guard(WebAddressLock());
    return WebAddress();
}

void ZePresetManager::SetDialogHooks(const ZePresetDialogHooks& hooks) noexcept
{
    g_dialogHooks = hooks;
}

const ZePresetDialogHooks& ZePresetManager::GetDialogHooks() noexcept
{
    return g_dialogHooks;
}

void ZePresetManager::SetWindowHooks(const ZePresetWindowHooks& hooks) noexcept
{
    // Replaces the whole set: a hook that is null in the new set is unset even if it was installed
    // before.
    g_windowHooks = hooks;
}

const ZePresetWindowHooks& ZePresetManager::GetWindowHooks() noexcept
{
    return g_windowHooks;
}

// Returning the previous factory lets a caller install its own for a while and put the old one
// back.
ZePresetWindowFactory ZePresetManager::SetPresetWindowFactory(ZePresetWindowFactory factory) noexcept
{
    const ZePresetWindowFactory previous = g_presetWindowFactory;
    g_presetWindowFactory = factory;
    return previous;
}

ZePresetWindowFactory ZePresetManager::GetPresetWindowFactory() noexcept
{
    return g_presetWindowFactory;
}

// The pointer is stored before loading, so the caller has the manager even if LoadXML throws. True
// does not mean that the file was readable; GetLoadError tells that.
bool ZePresetManager::AttachAndLoad(ZePresetManager** out, ZePresetManager* manager)
{
    *out = manager;
    manager->LoadXML();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Where the file lives

ZeString ZePresetManager::GetPresetFileName() const
{
    if (!m_explicitPath.IsEmpty())
        return m_explicitPath;
    ZeString name = m_presetName;
    name.Append(ZeString(".presets"));
    return name;
}

ZeString ZePresetManager::GetPresetFilePath(bool machineWide) const
{
    // An explicit path answers for both places, so such a manager has no separate machine-wide
    // file.
    if (!m_explicitPath.IsEmpty())
        return m_explicitPath;
    return machineWide ? MachineDataFile(GetPresetFileName()) : ZeModuleUserDataFile(GetPresetFileName());
}

// No dot is put in here: the name "synth" gives "synthpresets.xml", while the current file is
// "synth.presets".
ZeString ZePresetManager::GetLegacyFileName() const
{
    ZeString name = m_presetName;
    name.Append(ZeString("presets.xml"));
    return name;
}

ZeString ZePresetManager::GetLegacyFilePath() const
{
    if (!m_explicitPath.IsEmpty())
        return ZeString();
    return ZeModuleUserDataFile(GetLegacyFileName());
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void ZePresetManager::ResetTree()
{
    m_list->tree.Clear();
    ZeString rootName = m_presetName;
    rootName.Append(ZeString("presets"));
    m_list->tree.SetName(rootName);
}

void ZePresetManager::SetTreeRootFlag() noexcept
{
    m_list->tree.SetFlags(static_cast<uint8_t>(m_list->tree.GetFlags() | ZeXMLElement::kRootFlag));
}

// Size and time must both match. A failure to read either is logged and counts as changed, which
// makes LoadXML read the file again.
bool ZePresetManager::FileUnchanged(const ZeString& path)
{
    try
    {
        if (ZeFile::GetFileSize(path) != m_list->cachedSize)
            return false;
        ZeDateTime modified;
        ZeFile::GetFileTimes(path, nullptr, &modified, nullptr);
        return modified == m_list->cachedTime;
    }
    catch (const ZeException&)
    {
        ZeLogSystemException("LoadXML test cache");
        return false;
    }
}

namespace
{
/// The lists of the files that managers have read, by path; a list lives as long as a manager
/// holds it. Managers live on the GUI thread, but plug-ins may build theirs elsewhere.
std::mutex g_sharedListsLock;
// The pointers are void because PresetList is a private type of the manager and cannot be named
// here. They are weak so that the map itself keeps no list alive.
std::map<std::u16string, std::weak_ptr<void>>& SharedLists()
{
    static std::map<std::u16string, std::weak_ptr<void>> lists;
    return lists;
}
} // namespace

// Example: manager A loads a path first and its list is entered; B loads the same path, finds the
// entry and swaps its own list for A's. Keys are compared exactly, so two spellings of one path
// give two lists. The lock covers the map and the joining, not the trees inside the lists.
void ZePresetManager::ShareListOf(const ZeString& path)
{
    if (path.IsEmpty())
        return;
    std::lock_guard<std::mutex> guard(g_sharedListsLock);
    auto& lists = SharedLists();
    const std::u16string key = path.ToUTF16();
    auto found = lists.find(key);
    if (found != lists.end())
    {
        // lock() tests and holds in one step, so the list cannot vanish between the two. A dead
        // entry falls through, is swept out below and is replaced by this manager's list.
        if (std::shared_ptr<void> held = found->second.lock())
        {
            if (held.get() != m_list.get())
                m_list = std::static_pointer_cast<PresetList>(held);
            return;
        }
    }
    // Entries of lists nobody holds any more go when the next one is offered.
    for (auto it = lists.begin(); it != lists.end();)
        it = it->second.expired() ? lists.erase(it) : std::next(it);
    lists[key] = m_list;
}

// Replaces the pointer instead of clearing the tree, which would empty it for the other managers
// too.
void ZePresetManager::UseOwnList()
{
    m_list = std::make_shared<PresetList>();
}

void ZePresetManager::LoadXML()
{
    if (!IsAttached())
        return;
    const ZeString path = GetPresetFilePath(false);
    m_filePath = path;
    // Must come before the cache test, since the remembered size and time are part of the list. A
    // manager joining a list that is already read and unchanged thus returns without parsing the
    // file.
    ShareListOf(path);
    // An unreadable file is tried again every time, so that the manager takes it up once it can.
    const bool holdsAnything = m_list->tree.GetAttributeCount() > 0 || m_list->tree.GetSubItemCount() > 0;
    // The root's name alone does not count as content, so an empty tree is read again at each
    // call, fallbacks included.
    if (holdsAnything && m_list->loadError.IsEmpty() && FileUnchanged(path))
        return;
    LoadTree(path, true);
}

void ZePresetManager::ReloadXML()
{
    if (!IsAttached())
        return;
    m_filePath = GetPresetFilePath(false);
    ShareListOf(m_filePath);
    // Without fallbacks a missing file leaves an empty tree, even if an older or machine-wide file
    // exists. Other managers sharing the list see the new tree too.
    LoadTree(m_filePath, false);
}

// Tries the file itself, then, if it is missing and fallbacks are wanted, the older file and the
// machine-wide one; the last resort is an empty tree. What a fallback brings is neither normalised
// nor written here: it reaches the manager's own file with the next Save.
void ZePresetManager::LoadTree(const ZeString& path, bool fallbacks)
{
    ResetTree();
    try
    {
        m_list->tree.LoadFromFile(path);
        m_list->loadError = ZeString();
        if (NormalizePresetTree(m_list->tree) > 0)
        {
            // The tree is good even when it cannot be written back now; the next Save tries again.
            try
            {
                // Needs its own try: in the outer handler a failed write would empty the good tree
                // and, as the file exists, set loadError and block every Save.
                m_list->tree.SaveToFile(path, false);
            }
            catch (const ZeException&)
            {
                ZeLogSystemException("LoadXML write normalized file");
            }
        }
    }
    catch (const ZeException& e)
    {
        // Whatever the failed read left is no preset data: the manager works with an empty tree.
        ResetTree();
        if (ZeFile::Exists(path, false))
        {
            // A file that is there but cannot be read holds the user's presets: it is never
            // replaced by a fallback or by the next Save (which refuses while this is set).
            m_list->loadError = e.GetMessage();
        }
        else
        {
            // There is no file to protect, so an error from an earlier attempt is dropped and Save
            // may create the file.
            m_list->loadError = ZeString();
            if (fallbacks)
            {
                try
                {
                    m_list->tree.LoadFromFile(GetLegacyFilePath());
                }
                catch (const ZeException&)
                {
                    // The failed read may have left part of a tree, which must not mix with the
                    // machine-wide presets.
                    ResetTree();
                    try
                    {
                        const ZeString machine = GetPresetFilePath(true);
                        if (ZeFile::Exists(machine, false))
                            m_list->tree.LoadFromFile(machine);
                    }
                    catch (const ZeException&)
                    {
                        ResetTree();
                    }
                }
            }
        }
    }
    SetTreeRootFlag();
    // Remembers the file at m_filePath, not at the path argument, so callers set m_filePath to the
    // same path first. Coming last, it also covers the write-back above, which would otherwise
    // look like a foreign change.
    UpdateFileCache();
}

void ZePresetManager::Save()
{
    if (!IsAttached())
        return;
    if (m_filePath.IsEmpty())
        m_filePath = GetPresetFilePath(false);
    // Tested before the tree is touched. The error is part of the shared list, so one manager's
    // failed read stops the others on that file from saving too.
    if (!m_list->loadError.IsEmpty())
        throw ZeException("",
                          ZeFormatter("The preset file \"{0}\" could not be read, so it is not replaced.\n\nError: {1}")
                              .AddString(m_filePath)
                              .AddString(m_list->loadError));
    SetTreeRootFlag();
    NormalizePresetTree(m_list->tree);
    m_list->tree.SaveToFile(m_filePath, false);
    SetTreeRootFlag();
    // Without this the next LoadXML would take the manager's own write for a change and parse the
    // file again.
    UpdateFileCache();
}

void ZePresetManager::UpdateFileCache()
{
    if (!IsAttached())
        return;
    try
    {
        m_list->cachedSize = ZeFile::GetFileSize(m_filePath);
        ZeFile::GetFileTimes(m_filePath, nullptr, &m_list->cachedTime, nullptr);
    }
    catch (const ZeException&)
    {
        ZeLogSystemException("LoadXML test cache");
    }
}

// ---------------------------------------------------------------------------------------------
// Applying a preset

void ZePresetManager::CopySharedAttributes(const ZeXMLElement& stored, ZeXMLElement& expanded)
{
    const ZeXMLElement* parent = stored.GetParent();
    // Numbers 0 to 99 at most, without gaps. If the preset has 0 and its folder has 0 and 1, the
    // preset's 0 and the folder's 1 are copied and the search ends at 2. Only the direct parent is
    // asked, not folders further up.
    for (int32_t i = 0; i < 100; ++i)
    {
        ZeString key("SharedAttribute");
        key.Append(ZeString::FromInteger(i));
        const ZeHashedString name(key);
        const ZeXMLAttribute* found = stored.FindAttribute(name);
        if (!found && parent)
            found = parent->FindAttribute(name);
        if (!found)
            break;
        expanded.SetAttribute(name, found->GetValue());
    }
}

// Out is a separate element either way. Shared attributes are not added; a caller that needs them
// calls CopySharedAttributes afterwards.
void ZePresetManager::ExpandPreset(const ZeXMLElement& preset, ZeXMLElement& out)
{
    if (ze::detail::IsPresetCompressed(preset))
        ze::detail::LoadPresetBuffer(preset, out);
    else
        out.Assign(preset);
}

bool ZePresetManager::ApplyPreset(ZeXMLElement& preset, ZeControl* window)
{
    if (!IsAttached())
        return false;
    ZeXMLElement expanded;
    // A plain preset is handed over as the stored element itself, not as a copy; only a compressed
    // one goes through the local expanded tree.
    ZeXMLElement* handed = &preset;
    bool result = false;
    try
    {
        if (ze::detail::IsPresetCompressed(preset))
        {
            ze::detail::LoadPresetBuffer(preset, expanded);
            CopySharedAttributes(preset, expanded);
            handed = &expanded;
        }
    }
    catch (const ZeException&)
    {
        // A preset whose stored bytes are damaged is not applied.
        return false;
    }
    ZeXMLElement& root = RootOf(*handed);
    root.SetFlags(static_cast<uint8_t>(root.GetFlags() | ZeXMLElement::kRootFlag));
    try
    {
        // Without an owner the result is false. A ZeException from the owner counts as a refusal,
        // so the root flag below is taken off in that case as well.
        result = m_owner && m_owner->LoadPreset(*handed, window);
    }
    catch (const ZeException&)
    {
        result = false;
    }
    // Clears just this bit. For a plain preset the root is that of the tree holding it; Save sets
    // the flag again before it writes.
    root.SetFlags(static_cast<uint8_t>(root.GetFlags() & ~ZeXMLElement::kRootFlag));
    if (result)
        NotifyPresetLoaded();
    return result;
}

void ZePresetManager::NotifyPresetLoaded()
{
    ZePresetEventArgs args;
    args.sender = this;
    // Subscribers get the window given to Setup, which may differ from the one passed to
    // ApplyPreset.
    args.object = m_window;
    // Subscribers run before the layout hook, so the new sizes take in what they changed.
    OnPresetLoaded.ExecuteImmediately(args);
    // A preset can change what the window shows and how much room it needs.
    if (m_window && g_windowHooks.relayoutWindow)
        g_windowHooks.relayoutWindow(m_window);
}
