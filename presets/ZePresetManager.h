// ZePresetManager: the presets of one editor window: its preset file, ids and selection, creation, merging.
#pragma once

#include "core/ZeDateTime.h"
#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCurrentPreset.h"

#include <cstdint>
#include <memory>

class ZeCaptionButton;
class ZeControl;
class ZePresetManager;
class ZePresetObject;
class ZeStream;

/// The argument record of the manager's events: the object concerned travels in the second field.
struct ZePresetEventArgs
{
    void* sender = nullptr;
    void* object = nullptr;
};

/// The three answers of the damaged-file question during installation.
enum class ZePresetAnswer : int32_t
{
    Yes,
    No,
    Ignore,
};

/// How the manager reaches the dialogs of the window system, which lies above it. Unset hooks
/// take the answer that changes nothing: a question is answered "Ignore", an error goes to the
/// debug-log hook. Process-wide; set at start-up (or by a test) on the GUI thread.
struct ZePresetDialogHooks
{
    /// The question with "Yes", "No" and "Ignore" on the window, default title.
    ZePresetAnswer (*askYesNoIgnore)(ZeControl* window, const ZeString& text) = nullptr;
    /// The error box on the window, default title.
    void (*showError)(ZeControl* window, const ZeString& message) = nullptr;
};

/// What the preset windows (the bar, the menu, the preset window), which lie above the manager, do
/// for it. Installed once at start-up by the dialogs library (ZeRegisterPresetWindows); unset
/// hooks do nothing. GUI thread.
struct ZePresetWindowHooks
{
    /// Refreshes the preset bar's buttons from the manager's current preset and file.
    void (*updatePresetBar)(ZePresetManager& manager) = nullptr;
    /// Closes and deletes a preset window.
    void (*dropPresetWindow)(ZeControl* window) noexcept = nullptr;
    /// Recomputes the window's minimal sizes and requests its repaint after a preset was loaded.
    void (*relayoutWindow)(ZeControl* window) = nullptr;
};

/// Makes the preset window of a manager with parent as its parent (the preset browser installs
/// it); the manager owns the result. Null: there is no preset window.
using ZePresetWindowFactory = ZeControl* (*)(ZePresetManager& manager, ZeControl* parent);

/// The presets of one editor window. It knows the window's preset object (the owner, which turns
/// the window's settings into a preset element and back) and owns the window's preset file,
/// loaded into an element tree: "preset" elements and "Directory" folders (with "Name") under a
/// root. Presets with a "name" are stored compressed: "name", "info", "compressed" = 1 and the
/// flags "Favourite" and "ExchangeIndex", the whole plain preset deflated in the value.
///
/// The file is the preset name followed by ".presets" in the per-user data folder (or an
/// explicit path); an older "presets.xml" file and the machine-wide file are read when it is
/// missing. Every operation that reads the tree reloads the file first when its size or
/// modification time changed, and every change is saved at once, through a temporary file that
/// replaces the old one only when complete. A file that exists but cannot be read is never
/// replaced: the manager works with an empty tree, GetLoadError says why, and Save refuses.
///
/// A manager with neither a preset name nor an explicit path is not attached: every operation on
/// the file or the owner does nothing and returns false.
///
/// The manager knows no control: the windows above it build its preset bar (ZePresetBar), its
/// menu, preset window, clipboard and file transfer (ZePresetMenu) and its online exchange
/// (ZeOnlinePresetExchange), and keep the bar's buttons, the menu's window and the preset window
/// here, through the members the windows use.
///
/// Owner and window are not owned. GUI thread; no lock. Failures: Save and the operations that
/// save pass the file services' ZeExceptions; the owner's LoadPreset failures are swallowed.
class ZePresetManager : public ZeEventReceiver
{
public:
    /// The randomizer's folders, left out of the flat list unless the secret features are on.
    static constexpr char kRandomizerFolder[] = "Randomizer";
    static constexpr char kRandomizerMultiFolder[] = "Randomizer Multi";
    /// The folder of presets fetched from the online exchange; it never keeps sub-folders.
    static constexpr char kOnlineExchangeFolder[] = "ONLINE EXCHANGE";
    /// What MergeIntoPresetFile returns when the incoming file became a new file.
    static constexpr int32_t kWrittenAsNewFile = 2147483647;

    ZePresetManager();
    ~ZePresetManager() override;
    ZePresetManager(const ZePresetManager&) = delete;
    ZePresetManager& operator=(const ZePresetManager&) = delete;

    // ---- Set-up and the file (ZePresetManager.cpp) ---------------------------------------------

    /// Stores owner and window; a new name or path (compared ignoring case) empties the tree.
    void Setup(ZePresetObject* owner, const ZeString& name, ZeControl* window, const ZeString& explicitPath);
    /// Setup for envelope presets: the type word "zeenvelope" and no explicit path.
    void SetupEnvelopePresets(ZePresetObject* owner, ZeControl* window);
    /// Setup, then the file transfer's filter name, extension and dialog titles.
    void SetupWithFiles(ZePresetObject* owner, const ZeString& name, ZeControl* window, const ZeString& filterName,
                        const ZeString& extension, const ZeString& loadTitle, const ZeString& saveTitle,
                        const ZeString& explicitPath);
    /// True when the preset name or the explicit path is not empty.
    bool IsAttached() const noexcept { return !m_presetName.IsEmpty() || !m_explicitPath.IsEmpty(); }

    /// The explicit path, else the preset name followed by ".presets".
    ZeString GetPresetFileName() const;
    /// The explicit path, else the per-user (or with machineWide the machine-wide) data path of
    /// GetPresetFileName. Throws when the data folder cannot be created.
    ZeString GetPresetFilePath(bool machineWide) const;
    /// Empty with an explicit path, else the per-user data path of the preset name + "presets.xml".
    ZeString GetLegacyFilePath() const;
    /// The preset name followed by "presets.xml".
    ZeString GetLegacyFileName() const;

    /// Loads the file unless the tree holds something and the file's size and time are unchanged.
    void LoadXML();
    /// Loads the file without the cache test and without fallbacks; failures are swallowed.
    void ReloadXML();
    /// Normalises the tree and writes it to the file. Throws the file services' errors, and
    /// "The preset file \"{0}\" could not be read, so it is not replaced.\n\nError: {1}" while the
    /// existing file is unreadable.
    void Save();
    /// Remembers the file's size and modification time.
    void UpdateFileCache();
    /// Empty when the last load succeeded or found no file; else why the file could not be read.
    const ZeString& GetLoadError() const noexcept { return m_list->loadError; }

    /// Hands one stored preset (expanded when compressed) to the owner's LoadPreset; notifies
    /// the window when the owner accepted it.
    bool ApplyPreset(ZeXMLElement& preset, ZeControl* window);
    /// Out becomes the plain form of a stored preset.
    static void ExpandPreset(const ZeXMLElement& preset, ZeXMLElement& out);
    /// Copies "SharedAttribute0", "SharedAttribute1", ... from the preset, else from its folder,
    /// onto the expanded preset; the first number neither has ends the copy.
    static void CopySharedAttributes(const ZeXMLElement& stored, ZeXMLElement& expanded);
    /// Executes OnPresetLoaded with the window.
    void NotifyPresetLoaded();

    // ---- Preset records (ZePresetManager_Records.cpp) ------------------------------------------

    /// Flattens "ONLINE EXCHANGE", drops empty nameless presets and compresses named plain ones.
    /// Returns the number of changes; 0 (and stops) at a nameless preset that has content.
    static int32_t NormalizePresetTree(ZeXMLElement& tree);
    /// Turns compressed presets back into plain ones; the number expanded (0 and stops as above).
    static int32_t ExpandAllPresets(ZeXMLElement& tree);
    /// Rewrites the file with its presets compressed (when that changes anything).
    void CompressPresetFile();
    /// Rewrites the file as plain XML text with its presets expanded (when there are any).
    void ExpandPresetFile();
    /// Sets "ExchangeIndex" (text) on the presets of the folder and its sub-folders: all of them,
    /// or only those without one. Returns how many.
    static int32_t SetExchangeIndex(ZeXMLElement& folder, bool all, const ZeString& text);
    /// Trims every preset name and shrinks each inner run of blanks and control characters to its
    /// last character.
    static void NormalizePresetNames(ZeXMLElement& tree);
    /// The key under which merging compares presets: the compressed bytes' text, else every
    /// attribute but "ExchangeIndex" as "name=value;". Throws "Cannot merge presets without
    /// names." for a preset with sub-items.
    static ZeString GetPresetIdentity(ZeXMLElement& preset);
    /// Trimmed, first letter upper case, the rest lower case unless it already has lower case.
    static ZeString NormalizePresetName(const ZeString& name);

    // ---- The flat list, ids and selection (ZePresetManager_List.cpp) ---------------------------

    /// Appends the folder's presets, then those of its sub-folders sorted by name (ignoring
    /// case, stable), recursively. With skipRandomizer the randomizer folders of this level are
    /// left out unless the secret features are on.
    static void CollectPresets(ZeXMLElement& folder, ZeArray<ZeXMLElement*>& list, bool skipRandomizer);
    /// Folder names from the top-level folder down and the preset's name, joined by "~".
    static ZeString GetPresetPath(const ZeXMLElement& preset);
    /// GetPresetPath for a named preset, else "~" and its position in the list (-1 when absent).
    static ZeString GetPresetID(const ZeXMLElement& preset, const ZeArray<ZeXMLElement*>& list);
    /// The preset's "name" when it has one, else "~" and its position in the list (-1 when absent).
    static ZeString GetPresetDisplayName(const ZeXMLElement& preset, const ZeArray<ZeXMLElement*>& list);
    /// The position in the list of the preset with that id, or -1.
    static int32_t FindPresetIndex(ZeXMLElement& tree, const ZeArray<ZeXMLElement*>& list, const ZeString& id);
    /// The number of presets in the flat list of the whole file.
    int32_t GetPresetCount();
    /// Steps delta presets from the current one, wrapping around.
    bool SelectRelativePreset(ZeControl* window, int32_t delta);
    /// Loads a random preset other than the current one (ten draws at most).
    bool SelectRandomPreset(ZeControl* window);
    /// Loads the preset at index, clamped to the last one; negative loads nothing.
    bool SelectPresetByIndex(ZeControl* window, int32_t index);
    /// Loads the index-th preset of a top-level folder (created empty when missing).
    bool SelectPresetInDirectory(ZeControl* window, const ZeString& folderName, int32_t index);
    /// The n-th preset directly under the root of the tree in memory. Throws "Preset hasn't
    /// been found.".
    ZeXMLElement* GetTopLevelPreset(int32_t n);
    /// GetTopLevelPreset expanded into out, with its shared attributes.
    void GetTopLevelPresetExpanded(int32_t n, ZeXMLElement& out);
    /// The display names of the direct presets of the root, in order, until limit are listed: the
    /// owner's names for them (of the expanded preset when its names need the content); empty
    /// texts without an owner.
    void CollectPresetNames(ZeControl* window, ZeArray<ZeString>& names, int32_t limit);
    /// Compares the "Name" of two folders ignoring case (missing counts as empty).
    static int32_t CompareFolderNames(const ZeXMLElement* a, const ZeXMLElement* b) noexcept;
    /// Stable sort of folders by CompareFolderNames.
    static void SortFolders(ZeArray<ZeXMLElement*>& folders);

    // ---- Creating and replacing (ZePresetManager_Create.cpp) -----------------------------------

    /// A new preset named name at the end of the root or, with splitFolders, of the folders that
    /// the "/"-separated name gives (created when missing). Throws "Cannot create a preset without
    /// any name." for a split name without parts. Saves when save is set and the owner wrote it.
    void CreatePreset(ZeControl* window, const ZeString& name, bool splitFolders, bool save);
    /// A new top-level preset whose name and note the owner asks for; saved unless cancelled.
    void AddPreset(ZeControl* window, const ZeString& name);
    /// Overwrites the current preset's content with the owner's settings and saves. False for an
    /// empty list; throws "No preset is selected." when the current id matches no preset.
    bool ReplaceCurrentPreset(ZeControl* window, bool normalizeName);
    /// The "Create" button: a preset with a random name, saved; errors go to the error box.
    void OnCreateClick(ZeControl* clicked);
    /// Two random words from the word lists ("Cold harbour"), or the time of day without them.
    ZeString GenerateRandomName();
    /// A random line of "WORDLIST{n}.txt" in the per-user data folder, trimmed. Throws when the
    /// list is missing or empty.
    ZeString GetRandomWord(int32_t listNumber);
    /// Puts the word lists that ship in a folder (the program's) into the per-user data folder
    /// where they are missing there; a list the user already has is never replaced. Answers how
    /// many were copied; failures go to the debug log and are never raised.
    static int32_t InstallWordLists(const ZeString& folder) noexcept;

    // ---- Merging and installing (ZePresetManager_Merge.cpp) ------------------------------------

    /// Merges the source folder's presets and folders into the target folder. Mode 0 adds the
    /// presets whose key the target lacks, 1 also replaces those it has, 2 adds all. Keys are
    /// names (identities with identity set, or for nameless presets); sub-folders match by name.
    /// With categorise, source folders are renamed by the category table first. An exchange index
    /// of 0 or more tags every added or replaced preset. Returns how many were added or replaced.
    static int32_t MergePresets(ZeXMLElement& target, ZeXMLElement& source, int32_t exchangeIndex, int32_t mode,
                                bool categorise, bool identity);
    /// Merges one file into another in mode 0 and saves the target when anything was added.
    static int32_t MergePresetFiles(const ZeString& targetPath, const ZeString& sourcePath, int32_t exchangeIndex);
    /// The installer's merge of an incoming preset file into the file at path. Returns 0 when the
    /// file was left untouched, kWrittenAsNewFile when the incoming bytes became the file, -1 when
    /// merging failed, else the number of presets added or replaced. Entries go to the log.
    static int32_t MergeIntoPresetFile(ZeControl* window, const ZeString& path, ZeStream& incoming,
                                       const ZeDateTime& timeStamp, ZeString& log);
    /// Makes package installation (ZeLargeResourceLibrary::Install) merge existing preset files
    /// through MergeIntoPresetFile; its questions go to the dialog hooks without a window. Called once
    /// at start-up.
    static void InstallPackageMergeHook() noexcept;
    /// Appends a line feed when the log is not empty, then the line.
    static void AppendLogLine(ZeString& log, const ZeString& line);

    // ---- Members the windows use ---------------------------------------------------------------

    ZePresetObject* GetOwner() const noexcept { return m_owner; }
    ZeControl* GetWindow() const noexcept { return m_window; }
    const ZeString& GetPresetName() const noexcept { return m_presetName; }
    const ZeString& GetExplicitPath() const noexcept { return m_explicitPath; }
    const ZeString& GetFilePath() const noexcept { return m_filePath; }
    ZeXMLElement& GetTree() noexcept { return m_list->tree; }
    /// The current-preset record in use (the own one unless an owner set its own).
    ZeCurrentPreset& GetCurrentPreset() noexcept { return *m_currentPreset; }
    /// Points the manager at an owner's record (null: the own record again).
    void SetCurrentPresetRecord(ZeCurrentPreset* record) noexcept
    {
        m_currentPreset = record ? record : &m_ownCurrentPreset;
    }
    const ZeString& GetRandomizerKeySuffix() const noexcept { return m_randomizerKeySuffix; }
    void SetRandomizerKeySuffix(const ZeString& suffix) { m_randomizerKeySuffix = suffix; }
    const ZeString& GetExchangeAddress() const noexcept { return m_exchangeAddress; }
    const ZeString& GetFileFilterName() const noexcept { return m_fileFilterName; }
    const ZeString& GetFileExtension() const noexcept { return m_fileExtension; }
    const ZeString& GetLoadDialogTitle() const noexcept { return m_loadTitle; }
    const ZeString& GetSaveDialogTitle() const noexcept { return m_saveTitle; }
    const ZeString& GetDefaultCaption() const noexcept { return m_defaultCaption; }
    void SetDefaultCaption(const ZeString& caption) { m_defaultCaption = caption; }
    /// The preset window's title; empty (the default) titles it with the default caption.
    const ZeString& GetWindowTitle() const noexcept { return m_windowTitle; }
    void SetWindowTitle(const ZeString& title) { m_windowTitle = title; }
    bool GetBarUpdatesEnabled() const noexcept { return m_barUpdatesEnabled; }
    void SetBarUpdatesEnabled(bool enabled) noexcept { m_barUpdatesEnabled = enabled; }
    /// Refreshes the preset bar's buttons; the bar fills them in (nothing while updates are off).
    void UpdatePresetBar();
    /// Forgets the current preset (its name and id empty, so no preset is named) and refreshes the
    /// bar, which then shows the default caption: the owner's settings came from elsewhere.
    void ClearCurrentPreset();

    /// The preset window the manager owns, or null.
    ZeControl* GetPresetWindow() const noexcept { return m_presetWindow; }
    /// Closes and deletes the preset window the manager has, then owns window (may be null).
    void AdoptPresetWindow(ZeControl* window) noexcept;
    /// Closes and deletes the preset window (through the window hooks); nothing without one.
    void DropPresetWindow() noexcept;
    /// The "Presets" caption button of the bar, or null.
    ZeCaptionButton* GetPresetsButton() const noexcept { return m_presetsButton; }
    /// Every caption button the bar builders created (not owned: the window's caption owns them).
    const ZeArray<ZeCaptionButton*>& GetBarButtons() const noexcept { return m_presetButtons; }
    /// Whether the "Presets" button shows the current preset's name.
    bool GetShowName() const noexcept { return m_showName; }
    /// The bar's "Presets" button (not owned) and whether it shows the current preset's name.
    void SetPresetsButton(ZeCaptionButton* button, bool showName) noexcept
    {
        m_presetsButton = button;
        m_showName = showName;
    }
    /// Records a caption button of the bar (not owned).
    void AddBarButton(ZeCaptionButton* button) { m_presetButtons.Add(button); }
    /// Forgets the bar's buttons: its "Presets" button is being destroyed.
    void ForgetPresetBar() noexcept;
    /// The window the preset menu was last opened at (not owned), where its choice acts.
    ZeControl* GetMenuWindow() const noexcept { return m_menuWindow; }
    void SetMenuWindow(ZeControl* window) noexcept { m_menuWindow = window; }

    // ---- The randomizer (ZePresetManager_Randomizer.cpp) ---------------------------------------

    /// Merges random presets of the randomizer folders (or of the whole tree) into new settings
    /// and loads them into the owner. Answers the number of source presets (squared from the
    /// multi folder), 0 when the owner refused them. Load and expansion failures pass as ZeException.
    int32_t RunRandomizer();
    /// How many presets the randomizer merges when the folder sets no "Iterations", with remaining
    /// presets left after the first pick: (int)(remaining^0.4) within 1..7, from the multi folder
    /// the larger of min(remaining, 3) and min(remaining / 2, 8).
    static int32_t GetRandomMergeCount(int32_t remaining, bool multi) noexcept;

    // ---- The preset windows' factory -------------------------------------------------------------

    /// Stores the manager into out, loads its file and answers true.
    static bool AttachAndLoad(ZePresetManager** out, ZePresetManager* manager);
    /// Makes the preset windows of every manager (null: none). Answers the previous factory.
    static ZePresetWindowFactory SetPresetWindowFactory(ZePresetWindowFactory factory) noexcept;
    /// The installed factory of the preset windows (null: none).
    static ZePresetWindowFactory GetPresetWindowFactory() noexcept;

    ZeEvent<ZePresetEventArgs> OnPresetLoaded;
    ZeEvent<ZePresetEventArgs> OnRandomized;
    ZeEvent<ZePresetEventArgs> OnRandomPresetLoaded;
    ZeEvent<ZePresetEventArgs> OnEditRequest;

    // ---- Process-wide settings -----------------------------------------------------------------

    /// The global "SecretFeatures" switch (clear by default): randomizer folders in the lists.
    static void SetSecretFeatures(bool on) noexcept;
    static bool GetSecretFeatures() noexcept;
    /// The framework's web address (scheme and host, no trailing "/"), read at construction.
    static void SetWebAddress(const ZeString& address);
    static ZeString GetWebAddress();
    /// The dialogs of the window system.
    static void SetDialogHooks(const ZePresetDialogHooks& hooks) noexcept;
    static const ZePresetDialogHooks& GetDialogHooks() noexcept;
    /// The preset windows' hooks.
    static void SetWindowHooks(const ZePresetWindowHooks& hooks) noexcept;
    static const ZePresetWindowHooks& GetWindowHooks() noexcept;

private:
    /// Loads the file into the tree, normalising and writing back; with fallbacks the legacy and
    /// machine-wide files are read when the file is missing.
    void LoadTree(const ZeString& path, bool fallbacks);
    /// True when the cache test finds the file as it was.
    bool FileUnchanged(const ZeString& path);
    /// Empties the tree and names its root after the preset name.
    void ResetTree();
    void SetTreeRootFlag() noexcept;
    /// Applies list[index] and records it as the current preset.
    void SelectFromList(ZeControl* window, const ZeArray<ZeXMLElement*>& list, int32_t index);

    ZeString m_presetName;
    ZeString m_randomizerKeySuffix;
    ZeString m_explicitPath;
    ZePresetObject* m_owner = nullptr;
    ZeControl* m_window = nullptr;
    ZeString m_exchangeAddress;
    ZeCaptionButton* m_presetsButton = nullptr;
    ZeArray<ZeCaptionButton*> m_presetButtons;
    bool m_showName = false;
    /// The preset window (owned), or null.
    ZeControl* m_presetWindow = nullptr;
    bool m_barUpdatesEnabled = true;
    ZeString m_fileFilterName;
    ZeString m_fileExtension;
    ZeString m_loadTitle;
    ZeString m_saveTitle;
    ZeCurrentPreset m_ownCurrentPreset;
    ZeCurrentPreset* m_currentPreset = &m_ownCurrentPreset;
    /// The presets of one file as read, with what the cache test compares. Managers that read the
    /// same file share one (ShareListOf), so that a preset saved from one page of a window is in
    /// the lists of the others at once and no manager writes back a list older than the file's.
    struct PresetList
    {
        ZeXMLElement tree;
        ZeDateTime cachedTime{1980, 1, 1};
        int64_t cachedSize = 0;
        /// Why the existing file could not be read (empty: it could, or there is none).
        ZeString loadError;
    };
    /// Joins the list of the managers that already read path, or offers this manager's own list
    /// to those that will.
    void ShareListOf(const ZeString& path);
    /// Leaves a shared list for a fresh one of this manager's own.
    void UseOwnList();

    std::shared_ptr<PresetList> m_list = std::make_shared<PresetList>();
    ZeString m_filePath;
    ZeString m_defaultCaption;
    ZeString m_windowTitle;
    ZeControl* m_menuWindow = nullptr;
};
