// ZeEnvelopeGraphMenu: the pop-up window of an envelope curve with envelope settings, point
// properties and point actions (clear, insert, distribute, randomize, mirror, step sequencer, CSV,
// expressions, audio analysis), and the curvature type icons.
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "graphics/ZeAlphaMask.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"

#include <cstdint>
#include <string>
#include <string_view>

class ZeButton;
class ZeCaptionButton;
class ZeCheckBox;
class ZeEnvelope;
class ZeEnvelopeCurve;
class ZeGraphEditor;
class ZeSelector;
struct ZeEnvelopePoint;

/// The envelope curve's modal menu window "EnvelopeMenu". It works on a selection of points (the
/// caller's list of point pointers, refilled but not owned) and edits the curve's envelope in place,
/// taking the envelope's lock exclusively around point writes ("Could not acquire lock." when it
/// cannot be taken). The editor is the parent and is repainted after every edit. The curve, the
/// editor and the selection belong to the caller and must outlive the menu. GUI thread.
class ZeEnvelopeGraphMenu : public ZeControl
{
public:
    static constexpr int32_t kIconSize = 48;

    ZeEnvelopeGraphMenu(ZeGraphEditor* editor, ZeEnvelopeCurve* curve, ZePoint mousePosition,
                        ZeArray<ZeEnvelopePoint*>* selection, bool insertAllowed);
    ~ZeEnvelopeGraphMenu() override;

    /// The curve's right-click hook: builds the menu on the points, runs it modally and destroys it.
    static void RunForCurve(ZeEnvelopeCurve& curve, ZeGraphEditor& editor, ZePoint position,
                            const ZeArray<int32_t>& points, bool insertAllowed);
    /// The selected points of the curve's envelope, or all of them when none is selected.
    static void GetSelection(ZeEnvelopeCurve& curve, ZeArray<ZeEnvelopePoint*>& selection);

    void Refresh();
    void OnGlobalChange();
    /// Copies the snap boxes into the envelope, reports the change at once through the curve
    /// (NotifyEnvelopeChanged) and repaints the editor.
    void ApplyOptions();

    // Point properties.
    void OnLockChange();
    void OnCurvatureChange();
    void OnClearCurvature();
    void OnIntegralCurvature();
    void OnLockSidesChange();
    void OnProportionalChange();
    void OnSmoothnessCheckChange();
    void OnClearSmoothing();
    // Grid divisions.
    void OnGridButton(int32_t axis);
    void OnGridSelected(int32_t axis, int64_t value);
    // Point actions.
    void OnClearPoints();
    void OnInsertPoint();
    void OnStepSequencer();
    void OnDistribute();
    void OnRandomize();
    void OnInvertX();
    void OnInvertY();
    void OnExportCSV();
    void OnImportCSV();
    void OnExpressionEvaluator();
    void OnAnalyseAudio();

    /// Replaces the envelope's points by the steps (count + 1 points of curvature type "Stairs"),
    /// keeping the fixed-x flags of the first and last point.
    void ApplyStepSequence(int32_t count, const double* values);

    /// Draws the picture of a curvature type (0 to 12) into a 48 by 48 mask.
    static void DrawCurvatureIcon(ZeAlphaMask& mask, int32_t type);

    /// The runner of the step sequencer window: shows it modally on the step sequence with the value
    /// range and base value, and answers its modal result (1 confirms). Installed by the step
    /// sequencer window; without one "Step sequencer" does nothing.
    using StepSequencerRunner = int32_t (*)(ZeEnvelopeGraphMenu& menu, int32_t& count, double* values, double minimum,
                                            double maximum, double base);
    static StepSequencerRunner s_stepSequencerRunner;
    /// The runner of the sample level analyser window on the menu's curve; without one "Analyse
    /// audio" does nothing.
    using AnalyserRunner = void (*)(ZeEnvelopeGraphMenu& menu, ZeEnvelopeCurve& curve);
    static AnalyserRunner s_analyserRunner;
    /// Hands a built, unshown menu to the documentation generator (anchor, level); none by default.
    using PopupDocumenter = void (*)(ZeControl& popup, void* record, const ZeString& anchor, int32_t level);
    static PopupDocumenter s_popupDocumenter;

    ZeGraphEditor* editor = nullptr;
    ZeEnvelope* envelope = nullptr;
    ZeEnvelopeCurve* curve = nullptr;
    ZeArray<ZeEnvelopePoint*>* selection = nullptr;
    ZePoint mousePosition;
    int32_t lockedCount = 0;
    ZeCheckBox* snapXBox = nullptr;
    ZeCheckBox* snapYBox = nullptr;
    ZeCheckBox* lockedBox = nullptr;
    ZeSelector* modeSelector = nullptr;
    ZeSelector* curvatureSelector = nullptr;
    ZeCaptionButton* integralCurvatureButton = nullptr;
    ZeCaptionButton* proportionalButton = nullptr;
    ZeCaptionButton* lockSidesButton = nullptr;
    ZeCaptionButton* fasterSmoothingButton = nullptr;
    ZeArray<ZeControl*> panels;
    ZeAlphaMask icons[13];
    ZePresetManager presets;
    /// The grid-division pop-up shown last (a child window of the menu), or null.
    ZeControl* gridPopup = nullptr;
    int32_t curvatureType = 0;

private:
    void Build(bool insertAllowed);
    /// The envelope's snap flags from the two snap boxes.
    void CopySnapBoxes();
    void BuildPointPanels(const ZeEnvelopePoint& model);
    /// Runs one point-property or action handler in the menu's guard: a ZeException ends it
    /// silently, any other failure is logged under the handler's name.
    template <class F> void Guarded(const char* name, F&& body);
    /// Writes one field of every selected point under the envelope's lock, then refreshes.
    template <class F> void ForEachSelected(F&& write);
};

/// The CSV form of envelope points: "{x};{y}" lines with six decimals and "\r\n" endings.
namespace ze::envelopecsv
{
/// The line of one point, without its ending.
std::string FormatLine(double x, double y);
/// Parses a line (";", then ",", then a tab as separator; decimal commas; exponents); false when it
/// holds no separator.
bool ParseLine(std::string_view line, double& x, double& y);
/// Writes the envelope's points to the file through a temporary file renamed over it; the envelope
/// is read under its lock (shared).
void Export(ZeEnvelope& envelope, const ZeString& path);
/// Reads points from the file and adds them (clamped into the ranges) under the lock; with replace
/// the old points go, but only when the file yields at least one point. Answers the number added.
int32_t Import(ZeEnvelope& envelope, const ZeString& path, bool replace);
} // namespace ze::envelopecsv
