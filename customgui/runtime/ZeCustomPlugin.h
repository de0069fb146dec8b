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
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeObject;

/// A module whose state a preset ID stores under the module's id (the object is not owned).
struct ZeCustomPluginModuleRef
{
    ZeString id;
    ZeObject* object = nullptr;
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

    /// Appends a preset ID: with an element, its required "name" and "id" (default: the name);
    /// without one an empty name and id. Throws "Could not find required attribute ({0}).".
    ZeCustomPluginPresetID& AddPresetID(ZeXMLElement* element);
    /// The first preset ID with that name (accents folded, case counts); throws "Unknown preset ID.".
    int32_t FindPresetID(const ZeString& name) const;
    ZeCustomPluginPresetID& GetPresetID(const ZeString& name) { return *presetIDs[FindPresetID(name)]; }
    /// One preset ID per "presetid" of the root, appended: its text lists 1-based multiparameter
    /// numbers; numbers outside 1..multiParameterCount are skipped. "Modules" names modules of
    /// the plug-in ("Module with id {0} has not been found.").
    void LoadPresetIDs(ZeAudioPlugin& plugin);
    /// "publicmulti", "maxoversampling" and "resizable" applied: snapshots sized and zeroed, the
    /// oversampling range 0..k, the plug-in's editor-resizable flag.
    void ApplyLimits(ZeAudioPlugin& plugin);
    int32_t GetPublicMultiParameterCount() const;

    /// Loads "plugin.xml" of the folder into the root. A file that fails to load leaves the root
    /// (and so the custom GUI built from it) as it was; the error is thrown.
    void LoadDefinition(const ZeString& folder);
    /// Registers the folder's "zimg", "png" and "jpg" files by base name in the image cache.
    void LoadFolderImages(const ZeString& folder);

    // ---- A/B slots ----
    void StoreABSlot(ZeAudioPlugin& plugin);
    void RecallABSlot(ZeAudioPlugin& plugin, bool notify);
    void UpdateABIndicators() noexcept;
    void SwitchAB(ZeAudioPlugin& plugin);
    void CopyAToB(ZeAudioPlugin& plugin);
    /// The factor table index for the oversampling choice (2^v; the first entry >= it, else 0).
    static int32_t OversamplingIndexFor(int32_t value) noexcept;

    // ---- settings files (one "$" Base64 line, extension "settings") ----
    /// The public multiparameters' values into the element "settings".
    void StoreSettings(ZeAudioPlugin& plugin, ZeXMLElement& settings);
    void LoadSettings(ZeAudioPlugin& plugin, ZeXMLElement& settings);
    /// Writes the file through a temporary file renamed over the old one.
    void SaveSettingsFile(ZeAudioPlugin& plugin, const ZeString& path);
    /// Reads any stored tree form; a damaged file throws and changes nothing.
    void LoadSettingsFile(ZeAudioPlugin& plugin, const ZeString& path);

    // ---- display slots (fed under the display lock) ----
    /// Empties both tables under the display lock (occupants destroyed).
    void ClearDisplays();

    ZeXMLElement root;
    uint8_t currentSlot = 0;
    uint8_t slotsFilled = 0;
    std::vector<double> snapshots[2];
    bool aIndicator = true;
    bool bIndicator = false;
    int32_t aIndicatorChanges = 0;
    /// The oversampling choice as a power of two, and its highest value.
    int32_t oversampling = 0;
    int32_t oversamplingMaximum = 3;
    int32_t guiVariant = 0;
    /// "resizable": whether the custom editor window may be resized.
    bool resizable = true;
    /// The data folder the definition was loaded from (empty for a device GUI).
    ZeString dataFolder;
    ZeArray<ZeCustomPluginModuleRef> globalModuleRefs;
    ZeArray<std::unique_ptr<ZeCustomPluginPresetID>> presetIDs;
    uint8_t displaysPresent = 0;
    ZeCriticalSectionLock displayLock;
    std::unique_ptr<ZeObject> analyzerSlots[kDisplaySlots];
    std::unique_ptr<ZeObject> tunerSlots[kDisplaySlots];
    /// The custom GUI's images by name (the loader and the controls look them up here).
    ZeDeferredImageMap images;
    /// The loader's re-entry guard.
    std::atomic<int32_t> loading{0};
};
