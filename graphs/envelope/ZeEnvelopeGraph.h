// ZeEnvelopeGraph and ZeEnvelopeEditorWindow: the two containers that edit an envelope through an
// embedded ZeEnvelopeCurve, and the position marker graph of the editor window.
#pragma once

#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"

#include <cstdint>

class ZeButton;
class ZeCaptionButton;
class ZeCheckBox;
class ZeEnvelope;
class ZeGraphEditor;

/// Percent axis bounds of an envelope range: the value times 100 rounded to the nearest integer,
/// ties to the even integer (0.125 gives 12, 0.126 gives 13).
int32_t ZeEnvelopePercent(double value) noexcept;

/// A vertical line at a value that its owner supplies while it paints: before each paint the graph
/// fires `ValueRequestEvent`, whose handlers answer with SetPosition. Not draggable. GUI thread.
class ZePositionMarkerGraph : public ZeVerticalMarkerGraph
{
public:
    ZePositionMarkerGraph();
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    void SetPosition(double x) noexcept { m_position = x; }
    double GetPosition() const noexcept { return m_position; }

    ZeEvent<ZePositionMarkerGraph*> ValueRequestEvent;
    int32_t valueCount = 0;

private:
    double m_position = 0;
};

/// A control that edits an envelope in place: a graph editor "EnvelopeEditorGraph" covering the
/// control with the envelope's curve, percent axes from the envelope's ranges, presets of the type
/// "zeenvelope" and, on request, the "Assignable point parameters" check box. Every edit reaches the
/// envelope at once and also fires the control's change event. The envelope handed in is not owned;
/// without one the control is disabled (until the layout word's form enables it) and its curve
/// edits an envelope of its own. The layout word
/// "grapheditor" makes one (ZeRegisterEnvelopeGraph). GUI thread.
class ZeEnvelopeGraph : public ZeControl
{
public:
    ZeEnvelopeGraph(ZeControl* parent, const ZeString& id, ZeEnvelope* envelope, const ZeString& caption,
                    int32_t editorSize, int32_t presetMode);
    /// The layout word's form: no id, no envelope, the caption "0", default editor size, preset mode 0;
    /// its own envelope is then reset to the default points and the control enabled.
    explicit ZeEnvelopeGraph(ZeControl* parent);
    ~ZeEnvelopeGraph() override;

    /// Attaches the envelope (not owned) and enables the control; null gives the curve a fresh own
    /// envelope and disables the control. The envelope already attached changes nothing.
    void SetEnvelope(ZeEnvelope* envelope);
    /// The check box bound to the envelope's assignable flag, below the graph.
    ZeCheckBox* AddAssignableSwitch();

    ZeEnvelopeCurve curve;
    /// Owned child.
    ZeGraphEditor* editor = nullptr;
    ZePresetManager presets;
    ZeGraphAxis axisX;
    ZeGraphAxis axisY;
    ZeCheckBox* assignableBox = nullptr;

private:
    void SubscribeRepaint();
    /// Binds the assignable box (when there is one) to the attached envelope's flag.
    void BindAssignableBox();
};

/// A top-level window editing an envelope in place with Ok and Cancel: Ok keeps the edits, Cancel
/// restores the copy taken when the window was built. Optional live position marker and "Enable"
/// caption button. The envelope (or the curve of the second form) belongs to the caller. GUI thread.
class ZeEnvelopeEditorWindow : public ZeControl
{
public:
    ZeEnvelopeEditorWindow(ZeControl* parent, const ZeString& id, const ZeString& caption, ZeEnvelope* envelope);
    /// The window on a curve that the caller keeps (its envelope is the one edited).
    ZeEnvelopeEditorWindow(ZeControl* parent, const ZeString& id, const ZeString& caption,
                           ZeEnvelopeCurve* existingCurve);
    ~ZeEnvelopeEditorWindow() override;

    /// Shows the live marker (repainted at every frame tick); the caller answers its
    /// ValueRequestEvent with SetMarkerPosition.
    ZePositionMarkerGraph& ShowPositionMarker();
    void SetMarkerPosition(double x) noexcept { marker.SetPosition(x); }
    /// The "Enable" caption button bound to flag (own storage when null), enabling the editor.
    ZeCaptionButton* AddEnableButton(bool* flag, const ZeContentPtr& content);

    void OnOk() {}
    void OnCancel();
    void OnEnableToggled();

    ZeEnvelope backup;
    ZeGraphAxis axisX;
    ZeGraphAxis axisY;
    ZePositionMarkerGraph marker;
    ZeEnvelopeCurve* curve = nullptr;
    ZeEnvelopeCurve ownCurve;
    /// Owned child.
    ZeGraphEditor* editor = nullptr;
    ZePresetManager presets;
    ZeCaptionButton* enableButton = nullptr;
    ZeButton* okButton = nullptr;
    ZeButton* cancelButton = nullptr;

private:
    /// The window on the parent with the caption, its axes from the curve's envelope and its children.
    void BuildContents(ZeControl* parent, const ZeString& caption);
};

/// Registers the layout word "grapheditor" and installs the envelope curve's menu. Idempotent.
void ZeRegisterEnvelopeGraph();
