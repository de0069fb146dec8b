// ZeOversamplingWindow, ZeSurroundWindow and ZeAmbisonicsWindow: the plug-in editor's small settings
// windows of the oversampling factors and of the surround and ambisonics channels.
#pragma once

#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeAudioPlugin;
class ZeCaptionButton;
class ZeKnob;
class ZeSelector;
class ZeSurroundSettings;

/// The presets of a plug-in's surround settings (the settings are not owned).
struct ZeSurroundPresets final : ZeStoredPresetObject
{
    explicit ZeSurroundPresets(ZeSurroundSettings* target)
        : settings(target)
    {
    }
    void Store(ZeStoreContext& context) override;
    ZeSurroundSettings* settings;
};

/// The floating window "Oversampling": the factor while working ("Normal") and for offline rendering
/// ("For rendering"), each item showing the factor and the rate it runs at, and the high-quality
/// switch in the caption. The selectors follow the plug-in's two choice parameters; "For rendering"
/// never stays below "Normal" after a change of "Normal". The plug-in must outlive the window. GUI
/// thread.
class ZeOversamplingWindow : public ZeControl
{
public:
    ZeOversamplingWindow(ZeControl* parent, ZeAudioPlugin* plugin);
    ~ZeOversamplingWindow() override;

    /// "Normal" changed: "For rendering" takes the same index, both are announced, and it repaints.
    void NormalChanged();
    void RenderingChanged();
    void HighQualityChanged();
    /// The selectors take the parameters' indexes (clamped to their items) without change events.
    void Synchronise();

    ZeSelector* GetNormalSelector() const noexcept { return m_normal; }
    ZeSelector* GetRenderingSelector() const noexcept { return m_rendering; }
    /// The highest index the selectors offer.
    int32_t GetLastIndex() const noexcept { return m_lastIndex; }
    /// The "HQOversampling" caption button (null when the plug-in does not offer it).
    ZeCaptionButton* GetHighQualityButton() const noexcept { return m_highQuality; }

private:
    ZeAudioPlugin* m_plugin;
    ZeSelector* m_normal = nullptr;
    ZeSelector* m_rendering = nullptr;
    ZeCaptionButton* m_highQuality = nullptr;
    int32_t m_normalIndex = 0;
    int32_t m_renderingIndex = 0;
    int32_t m_lastIndex = 2;
};

/// The modal window "SurroundSettings": per surround channel an enable box, its volume and its names
/// in the 5.1, 6.1 and 7.1 layouts, with presets of their own ("SurroundSettings"). GUI thread.
class ZeSurroundWindow : public ZeControl
{
public:
    ZeSurroundWindow(ZeControl* parent, ZeAudioPlugin* plugin);
    ~ZeSurroundWindow() override;

private:
    ZeAudioPlugin* m_plugin;
    ZeSurroundPresets m_presetObject;
    ZePresetManager m_presets;
};

/// The modal window "AmbisonicsSettings": the order (or a custom channel count) and per channel an
/// enable switch and a volume, only the order's channels shown; presets "AmbisonicsSettings". GUI
/// thread.
class ZeAmbisonicsWindow : public ZeControl
{
public:
    ZeAmbisonicsWindow(ZeControl* parent, ZeAudioPlugin* plugin);
    ~ZeAmbisonicsWindow() override;

    /// Enables the custom count only for the custom order and shows the order's cells.
    void Actualise();
    /// The set-up runs again with the new channel count, then Actualise.
    void OrderChanged();

    ZeControl* GetCell(int32_t index) const noexcept { return m_cells[index & 63]; }
    ZeKnob* GetCustomCount() const noexcept { return m_customCount; }

private:
    ZeAudioPlugin* m_plugin;
    ZeControl* m_cells[64] = {};
    ZeKnob* m_customCount = nullptr;
    ZeSurroundPresets m_presetObject;
    ZePresetManager m_presets;
};
