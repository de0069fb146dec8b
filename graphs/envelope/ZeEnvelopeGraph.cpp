// ZeEnvelopeGraph, ZeEnvelopeEditorWindow and the position marker graph; the registration of the
// "grapheditor" layout word and of the envelope curve's menu.
#include "graphs/envelope/ZeEnvelopeGraph.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeTimer.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "graphs/envelope/ZeSampleLevelAnalyzerWindow.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "graphs/envelope/ZeStepSequencerWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Builds two editors around the same parts: an envelope curve shown in a graph editor, percent
// axes and preset buttons. Both use the envelope's events[0] to fire their own change event and
// events[1] to repaint the graph. Handlers are registered under either the container or its graph
// editor, and the destructors remove both groups because the envelope belongs to someone else and
// may live on. The position marker works the other way round: it asks for its value while it is
// being painted. Registration makes the control available to layouts and gives curves their menu.
int32_t ZeEnvelopePercent(double value) noexcept
{
    // nearbyint follows the current rounding mode, which the framework leaves at round-to-even.
    const double v = std::nearbyint(value * 100.0);
    // The negated comparison also catches NaN, which compares false with everything; without it
    // NaN would reach the cast, where the result is undefined.
    if (!(v > INT_MIN))
        return INT_MIN;
    // A value of 3e7 becomes 3e9 after scaling, more than an int32_t holds, and is held at
    // INT_MAX.
    if (!(v < INT_MAX))
        return INT_MAX;
    return static_cast<int32_t>(v);
}

namespace
{
void BuildPercentAxes(ZeGraphAxis& axisX, ZeGraphAxis& axisY, const ZeEnvelope* envelope)
{
    // Without an envelope there is no range to read, so both axes fall back to 0 to 100.
    if (envelope == nullptr)
    {
        axisX.AddPercentLines(0, 100, 20);
        axisY.AddPercentLines(0, 100, 20);
        return;
    }
    // The range is read once, at this call: a minX of -1 and a maxX of 1 give bounds of -100 and
    // 100.
    axisX.AddPercentLines(ZeEnvelopePercent(envelope->minX), ZeEnvelopePercent(envelope->maxX), 20);
    axisY.AddPercentLines(ZeEnvelopePercent(envelope->minY), ZeEnvelopePercent(envelope->maxY), 20);
}

// Moves the control's last layout to the front, so that it takes its room first.
void MoveLastLayoutToFront(ZeControl& control)
{
    // Layouts A, B, C become C, A, B, so the older ones keep their order. The count check also
    // keeps end() - 1 from being formed on an empty list.
    if (control.layouts.Count() > 1)
        std::rotate(control.layouts.begin(), control.layouts.end() - 1, control.layouts.end());
}

} // namespace

// [SECTION] Position marker

ZePositionMarkerGraph::ZePositionMarkerGraph()
{
    // The base class's pointer leads to this object's own field, so SetPosition needs no further
    // call to change what it reads.
    value = &m_position;
    // Clears the one bit and keeps the other flags the base class has set.
    flags = static_cast<uint8_t>(flags & ~kInteractive);
    opacity = 0.5f;
    showHint = false;
}

void ZePositionMarkerGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZePositionMarkerGraph* self = this;
    // The handlers must run before the base class draws, so that a SetPosition made in one of them
    // shows in this same paint. The event needs a named pointer, as `this` itself cannot be passed
    // by reference.
    ValueRequestEvent.ExecuteImmediately(self);
    ZeVerticalMarkerGraph::Paint(ed, drawer);
}

// [SECTION] Envelope graph control

ZeEnvelopeGraph::ZeEnvelopeGraph(ZeControl* parent, const ZeString& id, ZeEnvelope* envelope, const ZeString& caption,
                                 int32_t editorSize, int32_t presetMode)
    : ZeControl(parent, id)
{
    controlType = 5;
    BuildPercentAxes(axisX, axisY, envelope);
    if (!caption.IsEmpty())
        SetCaption(caption, 1);
    (new ZeGraphEditor(this, ZeString("EnvelopeEditorGraph")))->KeepSlot(this, editor);
    editor->controlType = 1;
    if (editorSize > 0)
        editor->minimalClientSize = ZeSize{editorSize, editorSize};
    if (envelope != nullptr)
    {
        // The editor keeps the addresses of this control's own axes, not copies.
        editor->xAxis = &axisX;
        editor->firstAxis = &axisY;
    }
    SetOverlayControl(editor);
    // The editor has to exist by now, because SetEnvelope registers the repaint handler under it.
    SetEnvelope(envelope);
    if (envelope != nullptr)
        envelope->events[0].AddHandler(this, [this](ZeEnvelope*&) { FireChangeEvent(); });
    // SetEnvelope has already run, so the curve handed to the editor and the presets has its
    // envelope, attached or its own.
    editor->AddGraph(&curve, true);
    presets.SetupEnvelopePresets(&curve, this);
    // The mode chooses how many preset buttons appear (0: "Presets" alone).
    ZePresetBar::CreatePresetButtons(presets, this, presetMode, false, true, true);
}

ZeEnvelopeGraph::ZeEnvelopeGraph(ZeControl* parent)
    : ZeEnvelopeGraph(parent, ZeString(), nullptr, ZeString("0"), 0, 0)
{
    // As the control factory finishes a "grapheditor": its own envelope gets the default points (a
    // rising line) and the control is usable.
    curve.envelope->Reset(0, 1);
    // The null envelope passed above made SetEnvelope disable the control; this undoes it.
    SetEnabled(true);
}

ZeEnvelopeGraph::~ZeEnvelopeGraph()
{
    // The handlers hold bare pointers to this control and its editor, so an envelope that lives on
    // would call into deleted objects if they stayed registered.
    if (curve.envelope != nullptr)
        for (auto& event : curve.envelope->events)
        {
            event.RemoveHandlersOf(this);
            if (editor != nullptr)
                event.RemoveHandlersOf(editor);
        }
    // A parent's DeleteChildren has deleted the editor (a child) already; ReleaseSlot then does nothing.
    ZeGraphEditor::ReleaseSlot(this, editor);
}

void ZeEnvelopeGraph::SetEnvelope(ZeEnvelope* envelope)
{
    // Null is let past this test, so each call with null gives the curve another new envelope.
    if (envelope != nullptr && envelope == curve.envelope)
        return;
    // This has to come before the curve changes envelopes, since the old one is reached only
    // through the curve.
    if (curve.envelope != nullptr)
        curve.envelope->events[1].RemoveHandlersOf(editor);
    if (envelope != nullptr)
    {
        curve.SetEnvelope(envelope, false);
        SetEnabled(true);
    }
    else
    {
        curve.NewEnvelope();
        SetEnabled(false);
    }
    // Both steps read curve.envelope, so they follow the branches that replace it.
    SubscribeRepaint();
    BindAssignableBox();
}

void ZeEnvelopeGraph::BindAssignableBox()
{
    // The box shows and writes the flag of the envelope being edited, whoever changes it; a new
    // envelope takes the box with it, so the box never keeps the flag of one that was replaced.
    if (assignableBox == nullptr)
        return;
    // The box is given the address of the flag itself, so a click changes the envelope without a
    // handler in between.
    if (curve.envelope != nullptr)
        assignableBox->SetState(
            ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&curve.envelope->assignable)));
    else
        assignableBox->SetState(ZeCheckStateReference::Own());
}

void ZeEnvelopeGraph::SubscribeRepaint()
{
    ZeGraphEditor* shown = editor;
    // Registering under the editor rather than this control lets SetEnvelope remove the repaint
    // handler by that key.
    curve.envelope->events[1].AddHandler(editor, [shown](ZeEnvelope*&) { shown->Invalidate(); });
}

ZeCheckBox* ZeEnvelopeGraph::AddAssignableSwitch()
{
    // After both moves the order is the check box's side layout, this border, then the older
    // layouts, so the box and its gap take their room before the graph.
    new ZeOccupyBorderLayout(this, 0, 0, 0, 8);
    MoveLastLayoutToFront(*this);
    // The member must be set before BindAssignableBox runs, which returns at once while it is
    // null.
    assignableBox = new ZeCheckBox(this, ZeString(), ZeContentPtr(ZeString("Assignable point parameters"), 0));
    ZeCheckBox* box = assignableBox;
    BindAssignableBox();
    (new ZeSideLayout(this, 3))->AddControl(box);
    MoveLastLayoutToFront(*this);
    box->SetHelp(ZeString("<name>Assignable point parameters</name> allows you to assign points to other subsystems "
                          "such as multiparameters or modulators. By default it is disabled, which removes all the "
                          "relevant parameters to save valuable resources."));
    return box;
}

// [SECTION] Envelope editor window

ZeEnvelopeEditorWindow::ZeEnvelopeEditorWindow(ZeControl* parent, const ZeString& id, const ZeString& caption,
                                               ZeEnvelope* envelope)
    : ZeControl(ze::detail::DialogRootFor(parent), id)
{
    ownCurve.SetEnvelope(envelope, false);
    // BuildContents works only through this pointer, so it must be set first; that lets both
    // constructors share the rest.
    curve = &ownCurve;
    BuildContents(parent, caption);
}

ZeEnvelopeEditorWindow::ZeEnvelopeEditorWindow(ZeControl* parent, const ZeString& id, const ZeString& caption,
                                               ZeEnvelopeCurve* existingCurve)
    : ZeControl(ze::detail::DialogRootFor(parent), id)
{
    curve = existingCurve;
    BuildContents(parent, caption);
}

ZeEnvelopeEditorWindow::~ZeEnvelopeEditorWindow()
{
    // The tick event outlives this window, and its handler holds a bare pointer to the editor.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.RemoveHandlersOf(editor);
    if (curve != nullptr && curve->envelope != nullptr)
        for (auto& event : curve->envelope->events)
        {
            event.RemoveHandlersOf(this);
            event.RemoveHandlersOf(editor);
        }
    // The curve, marker and axes can be members of this window, so the editor must drop its
    // pointers to them before they are destroyed.
    editor->RemoveAllGraphs(true, false);
    editor->xAxis = nullptr;
    editor->firstAxis = nullptr;
}

void ZeEnvelopeEditorWindow::BuildContents(ZeControl* parent, const ZeString& caption)
{
    if (parent)
        module = parent->module;
    controlType = 2;
    InitializeAsWindow(parent, caption);
    BuildPercentAxes(axisX, axisY, curve->envelope);
    flags.saveSubControlState = false;
    SetCaptionType(2);
    captionButtonSet = 8;

    ZeEnvelope* envelope = curve->envelope;
    if (envelope != nullptr)
    {
        // The copy is taken before the editor exists, so it holds the state from before the first
        // edit.
        backup = *envelope;
        envelope->events[0].AddHandler(this, [this](ZeEnvelope*&) { FireChangeEvent(); });
    }

    editor = new ZeGraphEditor(this, ZeString("EnvelopeEditorGraph"));
    editor->SetHelp(ZeString("<name>Graph editor</name> lets you edit the envelope graph."));
    editor->AddGraph(curve, true);
    editor->minimalClientSize = ZeSize{400, 400};
    editor->xAxis = &axisX;
    editor->firstAxis = &axisY;
    SetOverlayControl(editor);
    if (envelope != nullptr)
    {
        ZeGraphEditor* shown = editor;
        envelope->events[1].AddHandler(editor, [shown](ZeEnvelope*&) { shown->Invalidate(); });
    }

    // The Cancel button is the return value and the Ok button comes back through the pointer.
    cancelButton = ZeControlBuilder::AddOkCancelButtons(this, 0, &okButton, ZeContentPtr(), ZeContentPtr());
    if (okButton != nullptr)
        okButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOk(); });
    if (cancelButton != nullptr)
        cancelButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCancel(); });

    presets.SetupEnvelopePresets(curve, this);
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, this);
}

void ZeEnvelopeEditorWindow::OnCancel()
{
    ZeEnvelope* envelope = curve->envelope;
    if (envelope == nullptr)
        return;
    *envelope = backup;
    // The listeners are told only after the backup has been put back, so they read the restored
    // points.
    envelope->Changed();
    envelope->AdvanceChangeCounter();
    FireChangeEvent();
}

ZePositionMarkerGraph& ZeEnvelopeEditorWindow::ShowPositionMarker()
{
    marker.flags = static_cast<uint8_t>(marker.flags | ZeGraph::kOwnPaintControl);
    marker.valueCount = 1;
    editor->AddGraph(&marker, true);
    if (ZeWindows* windows = ZeWindows::Get())
    {
        ZeGraphEditor* shown = editor;
        // The marker moves without any change to the envelope, so the envelope's repaint handler
        // is not enough. Each tick repaints the editor, and that paint asks for the new position.
        windows->TickEvent.AddHandler(editor, [shown](ZeTimerEventArgs&) { shown->Invalidate(); });
    }
    return marker;
}

ZeCaptionButton* ZeEnvelopeEditorWindow::AddEnableButton(bool* flag, const ZeContentPtr& content)
{
    // With a flag the button works on the caller's bool, which must outlive it; with null it keeps
    // its own value, starting at true.
    const ZeBoolBinding binding = flag != nullptr ? ZeBoolBinding::Outside(flag) : ZeBoolBinding::Value(true);
    enableButton = ZeCaptionButton::ZeCaptionButton_Enable(binding, editor, false, content);
    AddCaptionButton(enableButton);
    enableButton->ChangeEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&)
                                         {
                                             FireChangeEvent();
                                             OnEnableToggled();
                                         });
    return enableButton;
}

void ZeEnvelopeEditorWindow::OnEnableToggled()
{
    curve->NotifyChanged();
}

// [SECTION] Registration

void ZeRegisterEnvelopeGraph()
{
    // The curve opens its menu through this function pointer and so need not know the menu class.
    ZeEnvelopeCurve::s_menuHook = &ZeEnvelopeGraphMenu::RunForCurve;
    ZeStepSequencerWindow::Register();
    ZeSampleLevelAnalyzerWindow::Register();
    ZeSignalGeneratorEditor::Register();
    ZeControlFactory& factory = ZeControlFactory::Get();
    // A second call finds the word already registered and stops here.
    if (factory.FindElementCreator(ZeString("grapheditor")) != nullptr)
        return;
    factory.RegisterControl<ZeEnvelopeGraph>("grapheditor");
}
