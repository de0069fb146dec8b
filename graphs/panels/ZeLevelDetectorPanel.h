// ZeLevelDetectorPanel: the "Advanced settings" window of a level detector.
#pragma once

#include "graphs/ZeEnvelopeCurve.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeGraphEditor;
class ZeLevelDetector;
struct ZeLevelDetectorSettings;
class ZeSideChainFilter;
class ZeSwitcher;

/// Edits the less common settings of a level detector in place: the signal preprocessing flags, the
/// attack and release shapes with their custom curves (editable only in the modes "Custom" and
/// "Custom (logarithmic)"), and the side chain's equalizer switch. Every change fires the panel's
/// change event. The detector, settings and side chain are the owner's and must outlive the panel.
/// GUI thread; the curves edit the shapes under the detector's lock.
class ZeLevelDetectorPanel : public ZeControl
{
public:
    ZeLevelDetectorPanel(ZeControl* parent, const ZeString& windowName, ZeLevelDetector* detector,
                         ZeLevelDetectorSettings* settings, ZeSideChainFilter* sideChain);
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
    ZeSwitcher* attackModeSwitcher = nullptr;
    ZeSwitcher* releaseModeSwitcher = nullptr;

private:
    /// The check boxes' bytes and the flags they stand for.
    static constexpr int32_t kChecks = 5;
    uint8_t m_checks[kChecks] = {};
    bool* m_checkTargets[kChecks] = {};
};
