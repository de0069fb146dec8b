// ZeCustomPlugin: a plug-in's custom plug-in definition ("plugin.xml" of a data folder) with its
// preset IDs, A/B slots, oversampling choice, display slots and custom GUI image cache.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "graphics/ZeDeferredImage.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginPart.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeAudioPlugin;
struct ZeCustomGUIAnalyzer;
class ZeCustomPluginEditor;
struct ZeCustomGUITuner;

/// A module whose state a preset ID stores under the module's id (the object is not owned).
struct ZeCustomPluginModuleRef
{
    ZeString id;
    /// Loads or saves the module's state on a store context (the hosted module's own Store); the
    /// module belongs to the plug-in.
    std::function<void(ZeStoreContext& context)> store;
    bool stored = true;
};

/// One "presetid" of the definition: a named group of multiparameters with its own preset folder.
struct ZeCustomPluginPresetID
{
    ZeString name;
    ZeString id;
    /// 0-based multiparameter indices; empty: all public multiparameters (the global preset ID).
    ZeArray<int32_t> parameters;
    int32_t offset = 0;
    ZeArray<std::unique_ptr<ZeCustomPluginModuleRef>> modules;
    /// Per A/B slot: the current preset's sub-folder and name.
    ZeString folders[2];
    ZeString presetNames[2] = {ZeString("INIT"), ZeString("INIT")};
};

/// The definition object every custom GUI relies on. Owned by its plug-in (as a part, never
/// stored); the loader makes an empty one when the plug-in has none (Of). GUI thread, except the
/// display slots, which the audio thread reaches only by trying the display lock. Throws
/// ZeException (code 0) with the messages of each operation.
class ZeCustomPlugin final : public ZePluginPart
{
public:
    static constexpr int32_t kDisplaySlots = 16;

    /// The plug-in's custom plug-in, made empty (with its global preset ID) when it has none.
    static ZeCustomPlugin& Of(ZeAudioPlugin& plugin);

    ZeCustomPlugin();
    ~ZeCustomPlugin() override;
    /// Not stored with the plug-in: a custom plug-in is defined by its data folder.
    void Store(ZeStoreContext& /*context*/) override {}
    /// The plug-in's set-up: the displays shown follow its sample rate.
    void Prepare() override;

    /// Appends a preset ID: with an element, its required "name" and "id" (default: the name);
    /// without one an empty name and id. Throws "Could not find required attribute ({0}).".
    ZeCustomPluginPresetID& AddPresetID(ZeXMLElement* element);
    /// The first preset ID with that name (accents folded, case counts); throws "Unknown preset ID.".
    int32_t FindPresetID(const ZeString& name) const;
    ZeCustomPluginPresetID& GetPresetID(const ZeString& name) { return *presetIDs[FindPresetID(name)]; }
    /// FindPresetID of the plug-in's custom plug-in; throws "No custom plugin loaded." when the
    /// plug-in has none (nothing is made here, unlike Of).
    static int32_t FindPresetIDOf(const ZeAudioPlugin& plugin, const ZeString& name);
    /// One preset ID per "presetid" of the root, appended: its text lists 1-based multiparameter
    /// numbers; numbers outside 1..multiParameterCount are skipped. "Modules" names modules of
    /// the plug-in by id, case ignored: the sub-plug-ins it hosts ("Module with id {0} has not been
    /// found.").
    void LoadPresetIDs(ZeAudioPlugin& plugin);
    /// Loads (flags 0) or saves (kSaving) the module states of a preset element: one sub-element
    /// per module reference of the preset ID (of the global list for the global preset ID), named
    /// by the module's id and added when missing.
    void StoreModules(ZeCustomPluginPresetID& presetID, bool global, ZeXMLElement& element, uint32_t flags);
    /// "publicmulti", "maxoversampling" and "resizable" applied: snapshots sized and zeroed, the
    /// oversampling range 0..k, the plug-in's editor-resizable flag.
    void ApplyLimits(ZeAudioPlugin& plugin);
    int32_t GetPublicMultiParameterCount() const;

    /// Loads "plugin.xml" of the folder into the root. A file that fails to load leaves the root
    /// (and so the custom GUI built from it) as it was; the error is thrown.
    void LoadDefinition(const ZeString& folder);
    /// Registers the folder's "zimg", "png" and "jpg" files by base name in the image cache (in
    /// sorted order; of two files of one name the first is kept). Nothing when the images came
    /// from that folder already, unless force.
    void LoadFolderImages(const ZeString& folder, bool force = false);

    // ---- A/B slots ----
    void StoreABSlot(ZeAudioPlugin& plugin);
    void RecallABSlot(ZeAudioPlugin& plugin, bool notify);
    void UpdateABIndicators() noexcept;
    void SwitchAB(ZeAudioPlugin& plugin);
    void CopyAToB(ZeAudioPlugin& plugin);
    /// The factor table index for the oversampling choice (2^v; the first entry >= it, else 0).
    static int32_t OversamplingIndexFor(int32_t value) noexcept;
    /// The oversampling choice into the plug-in's oversampling setting (applied, so the processing
    /// follows), then with updateLatency the latency is reported again.
    void ApplyOversampling(ZeAudioPlugin& plugin, bool updateLatency);

    // ---- settings files (one "$" Base64 line, extension "settings") ----
    /// The public multiparameters' values into the element "settings".
    void StoreSettings(ZeAudioPlugin& plugin, ZeXMLElement& settings);
    /// The same values back from the element, under the plug-in lock ("Could not acquire lock."
    /// when it cannot be taken).
    void LoadSettings(ZeAudioPlugin& plugin, ZeXMLElement& settings);
    /// Writes the file through a temporary file renamed over the old one.
    void SaveSettingsFile(ZeAudioPlugin& plugin, const ZeString& path);
    /// Reads any stored tree form; a damaged file throws and changes nothing.
    void LoadSettingsFile(ZeAudioPlugin& plugin, const ZeString& path);

    // ---- presets (ZeCustomPlugin_Presets.cpp); each preset ID's current slot entry is used ----
    /// The preset ID's folder, made when missing: the application-data folder / "PRESETS" / "name"
    /// (the partner company's documents layout when "company" names it), then "@" + id for a preset
    /// ID with an id. A failed copy of a legacy folder is shown in an error box and passed over.
    ZeString GetPresetFolder(ZeAudioPlugin& plugin, const ZeCustomPluginPresetID& presetID, bool legacy = false);
    /// The preset file of folder and name inside the preset ID's folder ("name.preset"); a folder
    /// or name that would leave the preset ID's folder throws "Invalid preset name.".
    ZeString GetPresetPath(ZeAudioPlugin& plugin, const ZeString& folder, const ZeString& name,
                           const ZeCustomPluginPresetID& presetID);
    /// The preset ID's state into a "preset" element: its stored multiparameters as "offset + n",
    /// its modules, and for the global preset ID the "Presets" table of the other preset IDs.
    void FillPreset(ZeAudioPlugin& plugin, ZeXMLElement& element, ZeCustomPluginPresetID& presetID);
    /// Writes the preset file (through a temporary file renamed over the old one); folder and
    /// name become the preset ID's current ones.
    void SavePreset(ZeAudioPlugin& plugin, const ZeString& folder, const ZeString& name,
                    ZeCustomPluginPresetID& presetID);
    /// Loads a preset tree: one undo step, the modules, then the multiparameters (missing ones to
    /// their defaults; public ones also into the current A/B snapshot); the host is told every value.
    void ApplyPreset(ZeAudioPlugin& plugin, ZeXMLElement& element, ZeCustomPluginPresetID& presetID);
    /// Reads the current preset file whole, then applies it; the global preset ID then takes the
    /// other preset IDs' current folders and names from its "Presets" table. A missing or damaged
    /// file throws and changes nothing.
    void LoadPreset(ZeAudioPlugin& plugin, ZeCustomPluginPresetID& presetID);
    /// The ".preset" files of the preset ID's folder and its sub-folders, relative, with '/', in
    /// preset order (files before sub-folders, natural order); the global preset ID's list leaves
    /// out the "@" folders of the others.
    ZeArray<ZeString> ListPresets(ZeAudioPlugin& plugin, const ZeCustomPluginPresetID& presetID);
    /// Moves step presets on in the list (wrapping; from a preset not in the list to the first)
    /// and loads it; nothing without presets.
    void StepPreset(ZeAudioPlugin& plugin, int32_t step, ZeCustomPluginPresetID& presetID);
    /// Makes the relative path (as ListPresets gives it) current and loads it.
    void SelectPreset(ZeAudioPlugin& plugin, const ZeString& relativePath, ZeCustomPluginPresetID& presetID);
    /// One undo step, then every multiparameter of the preset ID takes a random value (smart: a
    /// small step from the current one).
    void RandomizePresetID(ZeAudioPlugin& plugin, ZeCustomPluginPresetID& presetID,
                           bool smart); /// What the preset control shows: "folder / name" for the global preset ID with
    /// "presetfoldersshow" and a folder, else the name.
    ZeString GetPresetText(const ZeCustomPluginPresetID& presetID);
    /// The partner company whose preset folder layout differs, and the legacy folder name of
    /// older releases; both empty (no partner, no legacy folder) unless a product sets them.
    static ZeString s_partnerCompany;
    static ZeString s_legacyFolderName;

    // ---- display slots (fed under the display lock) ----
    /// Empties both tables under the display lock (occupants destroyed).
    void ClearDisplays();
    /// Prepares every occupied slot for the rate (GUI thread, under the display lock).
    void UpdateDisplayRates(double sampleRate);
    /// Feeds the processed block to every occupied slot (audio thread): only tries the display
    /// lock, and a block that meets it busy is not analysed. Allocates nothing.
    void ProcessOutputBlock(float* const* outputs, int32_t channels, int32_t n) noexcept override;

    // ---- locks of the lock buttons ----
    /// The lock flag of multiparameter index (the flags are made for count multiparameters on the
    /// first call and kept: multiparameters keep pointers to them).
    bool* GetLockFlag(int32_t index, int32_t count);

    ZeXMLElement root;
    /// The plug-in that owns this part (set by Of).
    ZeAudioPlugin* owner = nullptr;
    uint8_t currentSlot = 0;
    uint8_t slotsFilled = 0;
    std::vector<double> snapshots[2];
    uint8_t aIndicator = 1;
    uint8_t bIndicator = 0;
    int32_t aIndicatorChanges = 0;
    /// The oversampling choice as a power of two, and its highest value.
    int32_t oversampling = 0;
    int32_t oversamplingMaximum = 3;
    int32_t guiVariant = 0;
    /// "resizable": whether the custom editor window may be resized.
    bool resizable = true;
    /// Whether a preset is loaded under the plug-in's locks (waiting), followed by its set-up after
    /// a load while they are held; set by a plug-in whose loads must not meet a running block.
    bool lockedLoading = false;
    /// The data folder the definition was loaded from (empty for a device GUI).
    ZeString dataFolder;
    ZeArray<ZeCustomPluginModuleRef> globalModuleRefs;
    ZeArray<std::unique_ptr<ZeCustomPluginPresetID>> presetIDs;
    uint8_t displaysPresent = 0;
    ZeCriticalSectionLock displayLock;
    /// Shared with the display controls, so that a display outlives a slot that is emptied.
    std::shared_ptr<ZeCustomGUIAnalyzer> analyzerSlots[kDisplaySlots];
    std::shared_ptr<ZeCustomGUITuner> tunerSlots[kDisplaySlots];
    /// One lock flag per multiparameter (see GetLockFlag).
    std::unique_ptr<bool[]> lockFlags;
    int32_t lockFlagCount = 0;
    /// Flags replaced by a larger set, kept while multiparameters may still point into them.
    std::vector<std::unique_ptr<bool[]>> retiredLockFlags;
    /// The custom GUI's images by name (the loader and the controls look them up here), and the
    /// folder they were loaded from.
    ZeDeferredImageMap images;
    ZeString imagesFolder;
    /// Deletes the editor object where its windows are known (ZeCustomPluginEditor.cpp).
    struct EditorDeleter
    {
        void operator()(ZeCustomPluginEditor* editor) const noexcept;
    };
    /// The part's editor object with its windows (ZeCustomPluginEditor::Of makes it on request).
    std::unique_ptr<ZeCustomPluginEditor, EditorDeleter> editor;
    /// The loader's re-entry guard.
    std::atomic<int32_t> loading{0};
};
