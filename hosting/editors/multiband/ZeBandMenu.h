// ZeBandMenu: the pop-up window of one band of a multiband plug-in: band management, default
// bands, the band clipboard, resets, the crossover and the analyzer.
#pragma once

#include "core/ZeRect.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeAudioPluginMB;

/// Built for one band and one click position (band graph view coordinates, only x is used); the
/// enabled states are those of build time except the crossover controls, which follow the type.
/// Owned by the plug-in, which closes and deletes it with its editor contents. Failures of the
/// actions ("Analysis is not enabled.", "Could not acquire lock.", a band text that cannot be
/// pasted) are shown in the error box. GUI thread.
class ZeBandMenu : public ZeControl
{
public:
    ZeBandMenu(ZeControl* parent, ZeAudioPluginMB* plugin, int32_t band, ZePoint click);
    ~ZeBandMenu() override;

    /// Enables the crossover parameter controls that the current crossover type uses.
    void UpdateCrossoverControls();
    /// Shows the window at the mouse position (nothing without a window system).
    void ShowAtMouse();

    ZeAudioPluginMB* GetPlugin() const noexcept { return m_plugin; }
    int32_t GetBand() const noexcept { return m_band; }
    /// The control of the id among the menu's controls, or null.
    ZeControl* FindControl(const char* id) const;
    /// The slope selector's row and the rows of the seven crossover parameters (level value, level
    /// slope, transient release, transient resolution, smoothing, tone, spectral resolution).
    ZeControl* GetSlopeControl() const noexcept { return m_slope; }
    /// The crossover type selector ("CrossoverType"): the first kOfferedCrossoverTypes types.
    ZeControl* GetTypeControl() const noexcept { return m_type; }
    /// The types the menu offers, "Analog" to "Serial"; the reserved ones after them are not.
    static constexpr int32_t kOfferedCrossoverTypes = 11;
    ZeControl* GetCrossoverControl(int32_t i) const noexcept
    {
        return i >= 0 && i < 7 ? m_crossoverControls[i] : nullptr;
    }

private:
    void BuildBandPanel(ZeControl* side);
    void BuildDefaultBandsPanel(ZeControl* side);
    void BuildClipboardPanel(ZeControl* side);
    void BuildResetPanel(ZeControl* side);
    void BuildCrossoverPanel(ZeControl* side);
    void BuildAnalyzerPanel(ZeControl* side);
    /// Runs an action, showing a ZeException it raises in the error box.
    template <class F> void Guarded(F action);

    ZeAudioPluginMB* m_plugin;
    int32_t m_band;
    ZePoint m_click;
    ZeControl* m_slope = nullptr;
    ZeControl* m_type = nullptr;
    /// The type selector's value: the plug-in's type, at most the last offered one.
    int32_t m_typeIndex = 0;
    /// Level value, level slope, transient release, transient resolution, smoothing, tone,
    /// spectral resolution.
    ZeControl* m_crossoverControls[7] = {};
};
