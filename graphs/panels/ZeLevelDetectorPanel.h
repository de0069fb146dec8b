// ZeLevelDetectorPanel: the "Advanced settings" window of a level detector.
#pragma once

#include "graphs/ZeEnvelopeCurve.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeGraphEditor;
class ZeLevelDetector;
class ZeLock;
struct ZeLevelDetectorSettings;
class ZeSideChainFilter;
class ZeSwitcher;

/// How a level detector panel shows the editor of a side chain's equalizer. The panel's maker gives
/// them when the layer that owns the equalizer's editor is there (the plug-in editor's
/// ZeEqualizerEditor::SideChainEditorHooks); without them the panel's equalizer frame holds only
/// its Enable button. GUI thread.
struct ZeSideChainEqualizerEditorHooks
{
    /// Builds the editor of the filter's equalizer as a child of the parent (which owns it) and
    /// returns it, or null when the filter's equalizer has nothing to edit. Its edits reach the
    /// filter's equalizer under the lock (not owned; may be null) and fire its change event.
    ZeControl* (*create)(ZeControl* parent, ZeSideChainFilter& filter, ZeLock* lock) = nullptr;
    /// The filter's equalizer forgets the editor (which then shows nothing) when it is still the
    /// equalizer's editor.
    void (*release)(ZeSideChainFilter& filter, ZeControl* editor) noexcept = nullptr;
};

/// Edits the less common settings of a level detector in place: the signal preprocessing flags, the
/// attack and release shapes with their custom curves (editable only in the modes "Custom" and
/// "Custom (logarithmic)"), and the side chain's equalizer with its switch (the equalizer's editor
/// only with ZeSideChainEqualizerEditorHooks that make it). Every change fires the panel's change
/// event. The detector, settings and side chain are the owner's and must outlive the panel.
/// GUI thread; the curves edit the shapes under the detector's lock.
class ZeLevelDetectorPanel : public ZeControl
{
public:
    /// equalizerEditors: how the panel shows the side-chain equalizer's editor (empty: none).
    ZeLevelDetectorPanel(ZeControl* parent, const ZeString& windowName, ZeLevelDetector* detector,
                         ZeLevelDetectorSettings* settings, ZeSideChainFilter* sideChain,
                         const ZeSideChainEqualizerEditorHooks& equalizerEditors = {});
    ~ZeLevelDetectorPanel() override;

    /// Enables each custom shape editor exactly while its mode is 6 or 7.
    void UpdateShapeEditors();
    void OnShapeModeChanged();
    void UpdateClipRect() override;

    ZeLevelDetector* detector;
    ZeLevelDetectorSettings* settings;
    ZeSideChainFilter* sideChain;
    ZeGraphEditor* attackShapeEditor = nullptr;
    ZeGraphEditor* releaseShapeEditor = nullptr;
    ZeEnvelopeCurve attackCurve;
    ZeEnvelopeCurve releaseCurve;
    ZeControl* sideChainEqualizerPanel = nullptr;
    /// The equalizer's editor covering that panel (owned by it); null without the hooks.
    ZeControl* sideChainEqualizerEditor = nullptr;
    /// How the panel shows the side-chain equalizer's editor.
    ZeSideChainEqualizerEditorHooks equalizerEditors;
    ZeSwitcher* attackModeSwitcher = nullptr;
    ZeSwitcher* releaseModeSwitcher = nullptr;

private:
    /// The check boxes' bytes and the flags they stand for.
    static constexpr int32_t kChecks = 5;
    uint8_t m_checks[kChecks] = {};
    bool* m_checkTargets[kChecks] = {};
};
