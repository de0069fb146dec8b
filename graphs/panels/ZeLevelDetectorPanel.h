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

/// How level detector panels show the editor of a side chain's equalizer. The layer that owns the
/// equalizer's editor installs them (ZeLevelDetectorPanel::SetEqualizerEditorHooks); without them the
/// panel's equalizer frame holds only its Enable button. GUI thread.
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
/// only where ZeSideChainEqualizerEditorHooks are installed). Every change fires the panel's change
/// event. The detector, settings and side chain are the owner's and must outlive the panel.
/// GUI thread; the curves edit the shapes under the detector's lock.
class ZeLevelDetectorPanel : public ZeControl
{
public:
    ZeLevelDetectorPanel(ZeControl* parent, const ZeString& windowName, ZeLevelDetector* detector,
                         ZeLevelDetectorSettings* settings, ZeSideChainFilter* sideChain);
    ~ZeLevelDetectorPanel() override;

    /// Installs how panels built from now on show the side-chain equalizer's editor (empty hooks:
    /// none). Set once by the plug-in layer before any panel opens.
    static void SetEqualizerEditorHooks(const ZeSideChainEqualizerEditorHooks& hooks) noexcept;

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
    ZeSwitcher* attackModeSwitcher = nullptr;
    ZeSwitcher* releaseModeSwitcher = nullptr;

private:
    /// The check boxes' bytes and the flags they stand for.
    static constexpr int32_t kChecks = 5;
    uint8_t m_checks[kChecks] = {};
    bool* m_checkTargets[kChecks] = {};
};
