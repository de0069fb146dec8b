// ZeTimeGraphSettings: the "Time-graph settings" window of the meters panel.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "drawing/ZeTimer.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <vector>

class ZeGraphMeterSettings;
class ZeMeters;

/// The non-modal window "Time-graph settings": the time resolution, the automatic period detection
/// and the tempo sync where the panel offers them, static mode and "Process hidden graphs", a
/// "Groups" panel that shows, hides or solos named groups of graphs and a "Graphs" panel with one
/// row per graph (show check box, opacity) under its category. Its controls edit the panel's
/// fields directly; presets keep the guide values and the controls' values.
///
/// Ownership: the panel owns the window (`ZeMeters::settingsWindow`) and deletes it when toggled
/// off or when its GUI is destroyed; the panel must outlive the window. GUI thread. The handlers
/// that take the panel's lock throw ZeException "Could not acquire lock." and change nothing then.
class ZeTimeGraphSettings : public ZeControl, public ZePresetObject
{
public:
    ZeTimeGraphSettings(ZeControl* parent, ZeMeters* meters);
    ~ZeTimeGraphSettings() override;

    /// The controls' state under their ids in the sub-element "state", then the four guide values
    /// ("Guide0" to "Guide3", written when they differ from 1.0).
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    /// The guide values first (one that is no finite number loads 1.0), then the controls' state;
    /// the panel is refreshed after. A preset without "state" was written as plain attributes
    /// ("Resolution", "Detect", "TempoSync", "<graph>Enable", "<graph>Opacity") and is read so.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    void OnResolution();
    void OnDetect();
    void OnStaticMode();
    void OnProcessHidden();
    /// A graph's show box changed (graph index, -1 for a group button).
    void OnGraphEnable(int32_t graph);
    void OnOpacity();
    void OnGroupSolo(int32_t group);
    void OnGroupShow(int32_t group);
    /// The refresh timer's tick.
    void OnRefresh();

    /// Every 500 ms while detection is on or a tempo sync value is set, repaints the "Resolution"
    /// knob (those modes change the resolution behind the user's back).
    ZeTimer refreshTimer;
    ZeMeters* meters = nullptr;
    ZeControl* resolutionKnob = nullptr;
    /// Group names, sorted case-insensitively, without duplicates.
    ZeArray<ZeString> groups;
    /// The panel's available graph meters, in the panel's order.
    ZeArray<ZeGraphMeterSettings*> graphs;
    ZePresetManager presets;

private:
    void BuildGroups(ZeControl* parent);
    void BuildGraphs(ZeControl* parent);
    /// Writes every graph's shown flag into its check box.
    void SyncGraphBoxes();
    /// Reads a preset that keeps the settings as attributes of its element.
    void LoadAttributePreset(ZeXMLElement& preset);

    std::vector<uint8_t> m_shownStates;
};
