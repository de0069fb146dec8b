// ZeSideChainEqualizerSettings: the stored content of a level detector's graphic side-chain
// equalizer (points with their harmonics, frequency areas, auto-listen and the side chain's
// filters), and its bridge to the detector's settings element and sections.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeLock.h"
#include "core/ZeString.h"
#include "dsp/dynamics/ZeSideChainFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeChoiceParameter;
class ZeControl;
class ZeEqualizerEditor;
class ZeSideChainEditorEqualizer;
class ZeXMLElement;
struct ZeStoreContext;

/// A point of the equalizer graph: X in log10 Hz, Y in dB, and whether it is active.
class ZeEqPoint
{
public:
    virtual ~ZeEqPoint() = default;
    /// The point's own keys of a "point" element ("X", "Y", "Enabled").
    virtual void Store(ZeStoreContext& context);

    double x = 0.0;
    double y = 0.0;
    bool enabled = true;
};

/// One band of the graphic equalizer. The width v (0..1) is stored as Q = 20 - 19.95 v^(1/4).
/// Harmonic items are kept as the "Item" elements they were read from.
class ZeEqBand : public ZeEqPoint
{
public:
    static constexpr double kDefaultBandwidth = 0.8746168546108434;

    ZeEqBand();
    ~ZeEqBand() override;
    ZeEqBand(const ZeEqBand&) = delete;
    ZeEqBand& operator=(const ZeEqBand&) = delete;

    /// The format's defaults (the point at 0, 0 and enabled).
    void Reset();
    /// One "point" element.
    void Store(ZeStoreContext& context) override;

    double bandwidth = kDefaultBandwidth;
    int32_t type = 0;
    int32_t order = 0;
    bool left = true;
    bool right = true;
    bool mute = false;
    double harmonicsDepth = 0.0;
    int32_t harmonicsMaxCount = 16;
    double harmonicsSemitones = 12.0;
    bool harmonicsLinear = false;
    std::vector<std::unique_ptr<ZeXMLElement>> harmonicItems;
    /// What the graph last showed: X, Y and the width after loading.
    double lastX = 0.0;
    double lastY = 0.0;
    double lastBandwidth = kDefaultBandwidth;
};

/// A frequency area shown behind the graph: a red area with alpha 100, enabled, row 0, height 1,
/// named "Undefined" when new.
class ZeEqArea
{
public:
    /// One "Item" element of the areas: "Min" and "Max" sub-elements and the always-written keys.
    void Store(ZeStoreContext& context);

    double minimum = 1.3010299956639813; ///< log10 Hz
    double maximum = 4.301029995663981;
    ZeColor color = ZeColor::FromRGBA(255, 0, 0, 100);
    uint8_t checkState = 1; ///< the enabled state
    int32_t row = 0;
    int32_t height = 1;
    ZeString name = ZeString("Undefined");
};

/// The areas of the graph with their layout; read and written under the list's lock.
class ZeEqAreaList
{
public:
    /// The "Areas" element: its "Item" elements (a load replaces the list), then the layout keys.
    /// Throws "Could not acquire lock." (nothing read) when the lock cannot be taken.
    void Store(ZeStoreContext& context);

    std::vector<std::unique_ptr<ZeEqArea>> items;
    int32_t rowHeight = 20;
    bool fromTop = false;
    bool invertRows = false;
    bool maximizeRows = false;
    double alpha = 0.5;
    double borderAlpha = 1.0;
    ZeCriticalSectionLock lock;
};

/// The content of the "SideChainEq" element of a level detector: the bands, the graph's ranges, the
/// areas, auto-listen, and the side chain's high-pass and low-pass (optional outside variables and
/// slope choices, not owned). Once installed, every level detector's side-chain filter owns one and
/// stores its equalizer through it, and level detector panels edit its bands in the equalizer's
/// editor: an equalizer of its own (made with the first editor) shows the bands, and each edit goes
/// straight back into the bands and the filter's sections. GUI thread.
class ZeSideChainEqualizerSettings : public ZeSideChainEqualizerContent
{
public:
    static constexpr double kLowestFrequency = 1.3010299956639813; ///< log10 of 20 Hz
    static constexpr double kHighestFrequency = 4.301029995663981; ///< log10 of 20 kHz

    ZeSideChainEqualizerSettings();
    ~ZeSideChainEqualizerSettings() override;
    ZeSideChainEqualizerSettings(const ZeSideChainEqualizerSettings&) = delete;
    ZeSideChainEqualizerSettings& operator=(const ZeSideChainEqualizerSettings&) = delete;

    /// Loads or saves the whole content on the context's element (values at their defaults are not
    /// written; a load resets every band and disables those without a "point").
    void Store(ZeStoreContext& context) override;
    /// Makes every side-chain filter initialised from now on keep its equalizer in one of these
    /// (with the starting bands), and every level detector panel opened from now on show its
    /// editor (the plug-in base calls it; calling it again changes nothing).
    static void InstallDetectorContent() noexcept;
    /// Undoes InstallDetectorContent for filters and panels made afterwards.
    static void RemoveDetectorContent() noexcept;
    /// The content of a filter initialised after InstallDetectorContent; null otherwise.
    static ZeSideChainEqualizerSettings* Of(ZeSideChainFilter& filter) noexcept;

    /// Gives every band the equalizer's starting layout (ZeEqualizer::SetDefaultBands): what the
    /// equalizer of a detector shows before anything was loaded or edited.
    void SetStartingBands();
    /// Brings the band array to the band count (new bands at their defaults).
    void SetBandCount(int32_t count);
    int32_t GetBandCount() const noexcept { return static_cast<int32_t>(bands.size()); }

    /// Copies the detector's equalizer content: from its own content, else from its kept
    /// "SideChainEq" element (nothing when it has neither).
    void ReadFrom(const ZeSideChainFilter& filter);
    /// Copies this content into the detector (its own content, whose sections are then set up, or
    /// its kept element) and marks its equalizer changed.
    void WriteTo(ZeSideChainFilter& filter);
    /// Gives the detector's equalizer one section per enabled, unmuted band at the sample rate; the
    /// left and right switches choose the channels (even and odd).
    void ApplyTo(ZeSideChainEqualizer& equalizer, double sampleRate) const override;

    /// Builds the equalizer's editor ("EqEditor") on the parent, which owns it, showing these bands.
    /// Its edits write the bands and set up the sections of the filter (which owns this content)
    /// under the lock (not owned; may be null). An editor made before is released first.
    ZeEqualizerEditor* CreateEditor(ZeControl* parent, ZeSideChainFilter& filter, ZeLock* lock);
    /// The editor, when there is one, shows nothing any more.
    void ReleaseEditor() noexcept;
    ZeEqualizerEditor* GetEditor() const noexcept;

    std::vector<std::unique_ptr<ZeEqBand>> bands;
    double xRange[2] = {kLowestFrequency, kHighestFrequency};
    double yRange[2] = {-24.0, 24.0};
    ZeEqAreaList areas;
    bool autoListenEnabled = false;
    double* highPassFrequency = nullptr;
    ZeChoiceParameter* highPassSlope = nullptr;
    double* lowPassFrequency = nullptr;
    ZeChoiceParameter* lowPassSlope = nullptr;
    /// The open band panel; closed by a load.
    bool bandPanelOpen = false;

private:
    /// The bands as the editor edits them; made with the first editor.
    std::unique_ptr<ZeSideChainEditorEqualizer> m_editing;
};
