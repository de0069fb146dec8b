// ZeEnvelopeGraphMenu: construction, refresh, the point-property handlers and the grid divisions.
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

// Builds and runs the envelope's context menu, a window whose contents depend on how many points
// are selected. RunForCurve turns point indices into pointers, constructs the menu on the stack
// and runs it modally. Most point properties follow one path: a control's event enters Guarded,
// the handler reads the control once, ForEachSelected writes the value to the points under the
// envelope's lock, and Refresh then informs the curve and repaints. Changes that can replace the
// points or the envelope's kind go through OnGlobalChange instead, which collects the selection
// again. The selection array belongs to the caller and must outlive the menu.
ZeEnvelopeGraphMenu::StepSequencerRunner ZeEnvelopeGraphMenu::s_stepSequencerRunner = nullptr;
ZeEnvelopeGraphMenu::AnalyserRunner ZeEnvelopeGraphMenu::s_analyserRunner = nullptr;
ZeEnvelopeGraphMenu::PopupDocumenter ZeEnvelopeGraphMenu::s_popupDocumenter = nullptr;

namespace
{
ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 0);
}

ZeButton* MakeButton(ZeControl* parent, const char* id, const char* caption, const char* help, bool large)
{
    auto* button = new ZeButton(parent, ZeString::FromUTF8(id), Text(caption));
    if (large)
        button->fontIndex = 1;
    button->SetHelp(ZeString::FromUTF8(help));
    return button;
}

// A button whose face is the title in bold over a paragraph of description.
ZeButton* CreateDescribedButton(ZeControl* parent, const char* id, const char* title, const char* description)
{
    // The title and description are put into one marked-up text, so a single button face can show
    // both.
    ZeContentPtr content;
    content.Edit().SetSTMLText(ZeFormatter(ZeString("<p><b>{0}</b><p>{1}"))
                                   .AddString(ZeString::FromUTF8(title))
                                   .AddString(ZeString::FromUTF8(description))
                                   .GetText());
    return new ZeButton(parent, ZeString::FromUTF8(id), content);
}

ZeCaptionButton* MakeCaptionButton(ZeControl* owner, const char* id, const char* caption, bool value, const char* help)
{
    // The button holds its own copy of the state, and `value` is only where it starts. Switching
    // it changes no point until its ChangeEvent handler reads IsSwitched and writes the result to
    // the selection.
    auto* button = new ZeCaptionButton(ZeString::FromUTF8(id), Text(caption), false, ZeBoolBinding::Value(value));
    button->SetHelp(ZeString::FromUTF8(help));
    owner->AddCaptionButton(button);
    return button;
}

} // namespace

// [SECTION] Guard and locking

template <class F> void ZeEnvelopeGraphMenu::Guarded(const char* name, F&& body)
{
    // No exception gets from a menu action into the event code that called it. A ZeException ends
    // the action silently, and anything else is logged under the handler's name. Changes made
    // before the throw are not rolled back.
    try
    {
        body();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        // For the lock box the logged name is "ZeEnvelopeGraphMenu::OnLockChange", which tells the
        // actions apart in the log.
        ZeLogSystemException(("ZeEnvelopeGraphMenu::" + std::string(name)).c_str());
    }
}

// Applies one write to each selected point and then refreshes once, however many points there are.
// The callback runs while the lock is held, so it should only set fields. If it throws, the lock
// is released on the way out and Refresh is skipped.
template <class F> void ZeEnvelopeGraphMenu::ForEachSelected(F&& write)
{
    {
        // The envelope may have no lock. The optional then stays empty and the points are written
        // without one.
        std::optional<ZeLockGuard> guard;
        if (envelope->lock != nullptr)
            guard.emplace(*envelope->lock, true, 1);
        for (ZeEnvelopePoint* p : *selection)
            write(*p);
    }
    // This stays outside the block above, so the guard has already released the lock and the
    // listeners that the curve informs do not run under it.
    Refresh();
}

// [SECTION] Construction

ZeEnvelopeGraphMenu::ZeEnvelopeGraphMenu(ZeGraphEditor* graphEditor, ZeEnvelopeCurve* envelopeCurve, ZePoint position,
                                         ZeArray<ZeEnvelopePoint*>* points, bool insertAllowed)
    : ZeControl(ze::detail::DialogRootFor(graphEditor), ZeString("EnvelopeMenu"))
    , editor(graphEditor)
    , envelope(envelopeCurve->envelope)
    , curve(envelopeCurve)
    , selection(points)
    , mousePosition(position)
{
    if (graphEditor != nullptr)
        module = graphEditor->module;
    InitializeAsWindow(graphEditor, ZeString());
    // An exception caught here leaves a constructed menu with the controls made so far, which
    // RunForCurve can still run. Letting it out would abandon the construction.
    try
    {
        Build(insertAllowed);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeEnvelopeGraphMenu::ZeEnvelopeGraphMenu");
    }
}

ZeEnvelopeGraphMenu::~ZeEnvelopeGraphMenu()
{
    // The popup from the last grid button press may still exist; if none was opened, deleting null
    // does nothing.
    delete gridPopup;
    gridPopup = nullptr;
}

void ZeEnvelopeGraphMenu::Build(bool insertAllowed)
{
    SetHelp(ZeString("<name>Envelope graph menu</name> provides additional features which are used to edit the graph. "
                     "Open the menu using right mouse button in the graph. Please note that if you select some points "
                     "in the graph, or click on a point for example, the menu will be different and will cover only "
                     "those features related to the selected set of points."));
    // The manager must know the curve before the buttons below are built on it.
    presets.SetupEnvelopePresets(curve, this);
    // The preset manager's standard controls: the random button, the preset buttons and the
    // clipboard buttons.
    ZePresetBar::AddRandomButton(presets, this, false, true);
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    // A loaded preset can replace the envelope's points, so the pointers in the selection have to
    // be collected again; OnGlobalChange does that.
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnGlobalChange(); });

    const int32_t selected = selection->Count();
    // The count is needed further down, where it decides whether the Locked box starts checked.
    for (ZeEnvelopePoint* p : *selection)
        if (p->Has(ZeEnvelopePoint::locked))
            ++lockedCount;

    // The test for all points comes before the test for one, so the only point of a one-point
    // envelope is titled "Properties of all points". Three of five points give "Properties of 3
    // points".
    if (selected == envelope->GetPointCount())
        SetCaption(ZeString("Properties of all points"), 2);
    else if (selected == 1)
        SetCaption(ZeString("Point properties"), 2);
    else
        SetCaption(ZeFormatter(ZeString("Properties of {0} points")).AddInteger(selected).GetText(), 2);

    controlType = 2;
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    flags.saveSubControlState = false;

    // Mode.
    auto* grid = new ZeLayoutGrid(this, 2);
    (void)grid;
    modeSelector = new ZeSelector(this, ZeString("Mode"), nullptr, false, false);
    // The binding holds the kind within "Normal", "Drawing" and "Bells".
    modeSelector->SetBinding(new ZeValueBinding_EnvelopeMenuMode(ZeValueRef<int32_t>(&envelope->kind)), true);
    modeSelector->fontIndex = 1;
    ZeControlBuilder::AddWithLabel(this, Text("Mode"), modeSelector);
    // The binding writes envelope->kind directly, so the handler has no value to copy. It only has
    // to deal with the consequences, such as enabling or disabling the point panels.
    modeSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalChange(); });

    // Locked and snapping.
    auto* boxes = new ZeSideLayout(this, 2);
    // The box starts checked only when the locked points make up the whole selection: 3 of 3 gives
    // 1, while 2 of 3 gives 0.
    lockedBox = new ZeCheckBox(this, ZeString("Locked"), Text("Locked"),
                               ZeCheckStateReference::Value(lockedCount == selected ? 1 : 0));
    lockedBox->SetHelp(ZeString("<name>Locked</name> switch makes the selected/all points locked, so they cannot be "
                                "moved or changed."));
    lockedBox->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                      { Guarded("OnLockChange", [this] { OnLockChange(); }); });
    // Makes one snap box with its grid button inside. The lambda may capture by reference because
    // it is used only within Build, but the event handlers inside it outlive Build and so capture
    // the axis by value.
    const auto snapBox = [&](const char* id, const char* caption, bool value, const char* buttonId, int32_t axis)
    {
        auto* box = new ZeCheckBox(this, ZeString::FromUTF8(id), Text(caption), ZeCheckStateReference::Value(value));
        box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                    { Guarded("OnGlobalChange", [this] { OnGlobalChange(); }); });
        // The axis, 0 for X and 1 for Y, is added to the icon constant, so the icon for Y must
        // directly follow the one for X.
        ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconSnapHorizontal + axis);
        // The button's parent is the check box, not the menu, so it is laid out inside the box. It
        // opens the divisions popup, while the box itself switches snapping.
        auto* button = new ZeButton(box, ZeString::FromUTF8(buttonId), icon);
        button->clickEvent.AddHandler(this, [this, axis](ZeControlEventArgs&) { OnGridButton(axis); });
        (new ZeSideLayout(box, 0))->AddControl(button);
        return box;
    };
    snapXBox = snapBox("SnaptogridX", "Snap to grid X", envelope->snapToGridX, "SnapX", 0);
    snapXBox->SetHelp(ZeString("<name>Snap to grid X</name> activates the snap to grid feature. Alternatively you can "
                               "press <control>Alt</control> while dragging a point or selection."));
    snapYBox = snapBox("SnaptogridY", "Snap to grid Y", envelope->snapToGridY, "SnapY", 1);
    snapYBox->SetHelp(ZeString("<name>Snap</name> button activates the snap to grid feature. Alternatively you can "
                               "press <control>Alt</control> while dragging a point or selection."));
    for (ZeCheckBox* box : {lockedBox, snapXBox, snapYBox})
    {
        box->minimalClientSize.height = 32;
        boxes->AddControl(box);
    }

    // First row of actions.
    auto* row1 = new ZeSideLayout(this, 2);
    if (insertAllowed)
    {
        ZeButton* insert = MakeButton(this, "Insert", "Insert points",
                                      "<name>Insert point</name> button creates a point at mouse position.", true);
        // At the curve's maximum the button is still shown but disabled: with a maximum of 16 it
        // works at 15 points and not at 16.
        insert->SetEnabled(envelope->GetPointCount() < curve->maximumPoints);
        insert->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnInsertPoint(); });
        row1->AddControl(insert);
    }
    ZeButton* steps =
        MakeButton(this, "StepSequencer", "Step sequencer",
                   "<name>Step sequencer</name> button generates the envelope from step sequencer.", true);
    steps->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                 { Guarded("OnStepSequencer", [this] { OnStepSequencer(); }); });
    row1->AddControl(steps);
    if (selected >= 1)
    {
        ZeButton* clear =
            MakeButton(this, "", "Clear points", "<name>Clear points</name> button deletes all points.", true);
        // Clearing is offered only while the envelope has more points than the curve must keep; at
        // exactly minimumPoints the button is disabled.
        clear->SetEnabled(envelope->GetPointCount() > curve->minimumPoints);
        clear->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnClearPoints(); });
        row1->AddControl(clear);
    }

    // Second row of actions.
    auto* row2 = new ZeSideLayout(this, 2);
    // Pairs a handler with the name it is logged under, so the second row can be wired by one
    // lambda.
    struct Action
    {
        const char* name;
        void (ZeEnvelopeGraphMenu::*handler)();
    };
    // The rows are addressed by position, 0 for OnDistribute to 7 for OnAnalyseAudio, by the last
    // argument of the action calls below. Inserting or moving a row without changing those numbers
    // would connect buttons to the wrong handlers.
    static const Action kActions[] = {
        {"OnDistribute", &ZeEnvelopeGraphMenu::OnDistribute},
        {"OnRandomize", &ZeEnvelopeGraphMenu::OnRandomize},
        {"OnInvertX", &ZeEnvelopeGraphMenu::OnInvertX},
        {"OnInvertY", &ZeEnvelopeGraphMenu::OnInvertY},
        {"OnExportCSV", &ZeEnvelopeGraphMenu::OnExportCSV},
        {"OnImportCSV", &ZeEnvelopeGraphMenu::OnImportCSV},
        {"OnExpressionEvaluator", &ZeEnvelopeGraphMenu::OnExpressionEvaluator},
        {"OnAnalyseAudio", &ZeEnvelopeGraphMenu::OnAnalyseAudio},
    };
    const auto action = [&](const char* caption, const char* help, int32_t index)
    {
        ZeButton* button = MakeButton(this, "", caption, help, false);
        // The table is static, so this pointer stays valid for the handler after Build has
        // returned.
        const Action* a = &kActions[index];
        button->clickEvent.AddHandler(this, [this, a](ZeControlEventArgs&)
                                      { Guarded(a->name, [this, a] { (this->*(a->handler))(); }); });
        row2->AddControl(button);
    };
    // Three is the smallest count that has a point between two others.
    if (selected >= 3)
        action("Distribute points", "<name>Distribute points</name> button makes all points equally spaced.", 0);
    if (selected >= 1)
    {
        action("Randomize", "<name>Randomize</name> button slightly modifies the Y coordinates.", 1);
        action("Mirror X", "<name>Mirror X</name> button inverts the X coordinates of all points.", 2);
        action("Mirror Y", "<name>Mirror Y</name> button inverts the Y coordinates of all points.", 3);
    }
    action("Export CSV",
           "<name>Export CSV</name> feature lets you export the graph to a CSV file. CSV file is a simple text format, "
           "which has multiple lines with X and Y coordinates delimited by ';'. For example: "
           "<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67",
           4);
    action("Import CSV",
           "<name>Import CSV</name> feature lets you select a CSV file and imports the graph points from it. CSV file "
           "is a simple text format, which has multiple lines with X and Y coordinates delimited by ';'. For example: "
           "<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67",
           5);
    // This must be the last button added to the row when the reference text is appended below,
    // because that code finds it as the row's last control. A new action belongs before this call
    // or after the append.
    action("Expression evaluator",
           "<name>Expression evaluator</name> lets you generate points based on a mathematic formula. The only input "
           "variable is 'x', so as an example you may write 'ln(x^3 + 1) - sin(x*x)'.<p><p>",
           6);
    // The expression language's reference follows the button's own words.
    row2->controls[row2->controls.Count() - 1]->AppendHelp(
        ZeFrameworkGlobals::Get().GetText(ZeString("F_Expressions")));
    action("Analyse audio",
           "<name>Analyse audio</name> lets you analyse a portion of an audio file at specified intervals, extract "
           "its level envelope and use those levels to construct the graph's curve.",
           7);

    // The first selected point supplies the starting state of the panels; the others may differ
    // from it. Without a selection no panel is built, and the controls that the point handlers
    // read are not created.
    if (selected >= 1)
        BuildPointPanels(*(*selection)[0]);

    // The curvature and smoothing panels are disabled for the Bells kind. OnGlobalChange repeats
    // this when the mode changes while the menu is open.
    EnableControls(panels, envelope->kind != ZeEnvelope::Bells);
    // The snap boxes were filled from the envelope just above, so copying them back here changes
    // nothing.
    Refresh();
}

void ZeEnvelopeGraphMenu::BuildPointPanels(const ZeEnvelopePoint& model)
{
    // The icons are drawn into a member array because the selector's items below are given
    // pointers to them; a local array would be gone once this method returns.
    for (int32_t i = 0; i < ZeEnvelopePoint::kTypeCount; ++i)
        DrawCurvatureIcon(icons[i], i);

    ZePanel* curvature = ZePanel::ZePanel_Caption(this, ZeString("Curvature"), ZeString("Curvature"), 1);
    (new ZeSideLayout(this, 2))->AddControl(curvature);
    // Each panel is also put in this list, so both can be enabled or disabled in one call.
    panels.Add(curvature);
    // A stored type outside the known range is brought to the nearest end for display, so -1 shows
    // as 0. The point itself keeps its type until a new one is chosen.
    curvatureType = std::clamp(model.type, 0, ZeEnvelopePoint::kTypeCount - 1);
    // The binding refers to the menu's curvatureType and not to a point, so a choice reaches the
    // points only through OnCurvatureChange, for the whole selection and under the lock.
    curvatureSelector = new ZeSelector(curvature, ZeString("Value"),
                                       new ZeValueBindingInt(ZeValueRef<int32_t>(&curvatureType), 0, 12), true, false);
    for (int32_t i = 0; i < ZeEnvelopePoint::kTypeCount; ++i)
    {
        ZeContentPtr item(ZeString::FromUTF8(ZeEnvelopePoint::GetTypeName(i)), 0);
        item.Edit().SetTintedBitmap(&icons[i], 0);
        curvatureSelector->AddItem(item);
    }
    curvatureSelector->Invalidate();
    curvatureSelector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                              { Guarded("OnCurvatureChange", [this] { OnCurvatureChange(); }); });
    (new ZeSideLayout(curvature, 2))->AddControl(curvatureSelector);
    ZeButton* clear = CreateDescribedButton(curvature, "Clear", "Clear curvature",
                                            "Sets the curvature to the default value, a straight line.");
    clear->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                 { Guarded("OnClearCurvature", [this] { OnClearCurvature(); }); });
    (new ZeSideLayout(curvature, 2))->AddControl(clear);
    // The button shows the first point's flag. Switching it gives that one state to the whole
    // selection, even if the points differed before.
    integralCurvatureButton = MakeCaptionButton(
        curvature, "IntegralCurvature", "Integral curvature", model.Has(ZeEnvelopePoint::integralCurvature),
        "<name>Integral curvature</name> makes the multi-curvature modes such as rectangles always have an integral "
        "number of items, e.g. 1, 2, 3, ... rectangles. If you disable this, it will be also possible to have for "
        "example 2.3 rectangles, which will however cause a discontinuity.");
    integralCurvatureButton->ChangeEvent.AddHandler(
        this, [this](ZeControlEventArgs&) { Guarded("OnIntegralCurvature", [this] { OnIntegralCurvature(); }); });

    ZePanel* smoothing = ZePanel::ZePanel_Caption(this, ZeString("Smoothing"), ZeString("Smoothing"), 1);
    (new ZeSideLayout(this, 2))->AddControl(smoothing);
    panels.Add(smoothing);
    lockSidesButton = MakeCaptionButton(smoothing, "LockSides", "Lock sides", model.Has(ZeEnvelopePoint::lockSides),
                                        "<name>Lock sides</name> makes the smoothing factor equal on both sides.");
    lockSidesButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                            { Guarded("OnLockSidesChange", [this] { OnLockSidesChange(); }); });
    proportionalButton =
        MakeCaptionButton(smoothing, "Proportional", "Proportional", model.Has(ZeEnvelopePoint::proportional),
                          "<name>Proportional</name> makes the smoothing area size defined by the smaller side.");
    proportionalButton->ChangeEvent.AddHandler(
        this, [this](ZeControlEventArgs&) { Guarded("OnProportionalChange", [this] { OnProportionalChange(); }); });
    // Unlike its neighbours this button stands for an integer field and not a flag: only
    // smoothingType 1 shows as on, and switching off stores 0.
    fasterSmoothingButton = MakeCaptionButton(
        smoothing, "FasterSmoothness", "Faster smoothing", model.smoothingType == 1,
        "<name>Faster smoothing</name> enables slightly faster algorithm, which can however often cause unnecessary "
        "curving.");
    fasterSmoothingButton->ChangeEvent.AddHandler(
        this,
        [this](ZeControlEventArgs&) { Guarded("OnSmoothnessCheckChange", [this] { OnSmoothnessCheckChange(); }); });
    ZeButton* clearSmoothing = CreateDescribedButton(smoothing, "Clear", "Clear smoothing",
                                                     "Sets the smoothing length to zero, thus smoothing is disabled.");
    clearSmoothing->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                          { Guarded("OnClearSmoothing", [this] { OnClearSmoothing(); }); });
    (new ZeSideLayout(smoothing, 2))->AddControl(clearSmoothing);
}

// [SECTION] Running from the curve

void ZeEnvelopeGraphMenu::GetSelection(ZeEnvelopeCurve& curve, ZeArray<ZeEnvelopePoint*>& out)
{
    // The array is emptied before the null check, so without an envelope the caller gets an empty
    // selection and not the previous one.
    out.Clear();
    ZeEnvelope* e = curve.envelope;
    if (e == nullptr)
        return;
    // The entries point at the envelope's own points, so writing through them edits the envelope
    // directly. They must be collected again after points have been added, removed or replaced.
    for (int32_t i : curve.CollectMenuPoints())
        out.Add(&e->GetPoint(i));
}

void ZeEnvelopeGraphMenu::RunForCurve(ZeEnvelopeCurve& curve, ZeGraphEditor& editor, ZePoint position,
                                      const ZeArray<int32_t>& points, bool insertAllowed)
{
    if (curve.envelope == nullptr)
        return;
    // The array lives in this call and the menu stores only its address. It is declared before the
    // menu so that it is destroyed after it.
    ZeArray<ZeEnvelopePoint*> selection;
    // Indices outside the envelope are dropped: with 4 points, the list 1, 4, -1 selects point 1
    // alone.
    for (int32_t i : points)
        if (i >= 0 && i < curve.envelope->GetPointCount())
            selection.Add(&curve.envelope->GetPoint(i));
    ZeEnvelopeGraphMenu menu(&editor, &curve, position, &selection, insertAllowed);
    // The call has to be modal, since the menu and the selection are both locals that end with
    // this function.
    menu.RunModal();
}

// [SECTION] Refresh and global changes

void ZeEnvelopeGraphMenu::Refresh()
{
    // The snap settings are copied first, so whoever the curve informs finds them up to date.
    CopySnapBoxes();
    curve->NotifyChanged();
    // The editor may be null; the curve is informed in either case.
    if (editor != nullptr)
        editor->Invalidate();
}

void ZeEnvelopeGraphMenu::CopySnapBoxes()
{
    // Both boxes are null until Build has made them, and the preset handler, which also leads
    // here, is attached before that.
    if (snapXBox != nullptr)
        envelope->snapToGridX = snapXBox->IsChecked();
    if (snapYBox != nullptr)
        envelope->snapToGridY = snapYBox->IsChecked();
}

void ZeEnvelopeGraphMenu::OnGlobalChange()
{
    CopySnapBoxes();
    // Marks the envelope as changed through its counter, where Refresh calls NotifyChanged on the
    // curve.
    envelope->AdvanceChangeCounter();
    // A preset may have replaced the points, leaving the old pointers unusable. The caller's array
    // is refilled in place, so the next point handler works on current points.
    GetSelection(*curve, *selection);
    // The kind may be what changed, so the panels are switched to match it.
    EnableControls(panels, envelope->kind != ZeEnvelope::Bells);
    if (editor != nullptr)
        editor->Invalidate();
}

void ZeEnvelopeGraphMenu::ApplyOptions()
{
    CopySnapBoxes();
    // Follows the copy so that the snap settings are already in the envelope when the notification
    // goes out.
    curve->NotifyEnvelopeChanged();
    if (editor != nullptr)
        editor->Invalidate();
}

// [SECTION] Point properties

void ZeEnvelopeGraphMenu::OnLockChange()
{
    // The box is read once, before the lock is taken, so all selected points get the same state.
    const bool on = lockedBox->IsChecked();
    ForEachSelected(
        [on](ZeEnvelopePoint& p) {
            p.flags = static_cast<uint8_t>(on ? p.flags | ZeEnvelopePoint::locked : p.flags & ~ZeEnvelopePoint::locked);
        });
}

void ZeEnvelopeGraphMenu::OnCurvatureChange()
{
    // The selector's binding has put the choice in curvatureType; the local copy lets the callback
    // capture a plain value.
    const int32_t type = curvatureType;
    ForEachSelected([type](ZeEnvelopePoint& p) { p.type = type; });
}

void ZeEnvelopeGraphMenu::OnClearCurvature()
{
    // Only the two amounts are zeroed. The curvature type stays, so a later bend takes the same
    // shape as before.
    ForEachSelected(
        [](ZeEnvelopePoint& p)
        {
            p.curvature = 0;
            p.curvatureX = 0;
        });
}

namespace
{
// Sets or clears the bits of one flag and leaves the rest: flags 5 with flag 4 switched off gives
// 1. The bit operators yield an int, hence the cast back to the field's type.
void SetFlag(ZeEnvelopePoint& p, uint8_t flag, bool on) noexcept
{
    p.flags = static_cast<uint8_t>(on ? p.flags | flag : p.flags & ~flag);
}
} // namespace

void ZeEnvelopeGraphMenu::OnIntegralCurvature()
{
    const bool on = integralCurvatureButton->IsSwitched();
    // The state is written outright and not toggled per point, so a mixed selection ends up
    // uniform.
    ForEachSelected([on](ZeEnvelopePoint& p) { SetFlag(p, ZeEnvelopePoint::integralCurvature, on); });
}

void ZeEnvelopeGraphMenu::OnLockSidesChange()
{
    const bool on = lockSidesButton->IsSwitched();
    // Only the flag changes here; smoothX1 and smoothX2 keep their values.
    ForEachSelected([on](ZeEnvelopePoint& p) { SetFlag(p, ZeEnvelopePoint::lockSides, on); });
}

void ZeEnvelopeGraphMenu::OnProportionalChange()
{
    const bool on = proportionalButton->IsSwitched();
    ForEachSelected([on](ZeEnvelopePoint& p) { SetFlag(p, ZeEnvelopePoint::proportional, on); });
}

void ZeEnvelopeGraphMenu::OnSmoothnessCheckChange()
{
    // The switch is turned into the integer that the field stores, 1 for on and 0 for off,
    // matching the test used when the button was built.
    const int32_t type = fasterSmoothingButton->IsSwitched() ? 1 : 0;
    ForEachSelected([type](ZeEnvelopePoint& p) { p.smoothingType = type; });
}

void ZeEnvelopeGraphMenu::OnClearSmoothing()
{
    // Both lengths go to zero, while the smoothing type and the flags keep their settings for when
    // smoothing is used again.
    ForEachSelected(
        [](ZeEnvelopePoint& p)
        {
            p.smoothX1 = 0;
            p.smoothX2 = 0;
        });
}

// [SECTION] Grid divisions

void ZeEnvelopeGraphMenu::OnGridButton(int32_t axis)
{
    // The current override decides which item is ticked: 0 ticks "Disable" and 8 ticks "8".
    const int32_t divisions = axis == 0 ? envelope->overrideUnitsX : envelope->overrideUnitsY;
    // The popup of an earlier press is deleted first, so at most one exists at a time and the
    // destructor has only one to delete.
    delete gridPopup;
    auto* menu = new ZeMenu(this, ZeString("Menu"));
    gridPopup = menu;
    menu->AddMenuItem(ZeString("Disable"), divisions == 0 ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, 0);
    // Each item's code is its number of divisions, so the choice needs no translation table. The
    // smallest offered is 3, the same limit below which OnGridSelected stores 0.
    for (int32_t v = 3; v <= 16; ++v)
        menu->AddMenuItem(ZeFormatter(ZeString("{0}")).AddInteger(v).GetText(),
                          divisions == v ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, v);
    // The axis is captured by value because the choice arrives after this method has returned;
    // args.code carries the chosen item's code.
    menu->ChosenEvent.AddHandler(this, [this, axis](ZeControlEventArgs& args) { OnGridSelected(axis, args.code); });
    // Without a native window the menu is built with its items but not shown.
    if (menu->flags.hasNativeWindow)
        menu->ShowAtCursor();
}

void ZeEnvelopeGraphMenu::OnGridSelected(int32_t axis, int64_t value)
{
    // Codes below 3 mean no override: 0 and 2 both store 0, while 5 stores 5. Large codes are
    // limited to INT_MAX before the cast, so the conversion from 64 bits cannot cut them short.
    const int32_t v = value < 3 ? 0 : static_cast<int32_t>(std::min<int64_t>(value, INT_MAX));
    (axis == 0 ? envelope->overrideUnitsX : envelope->overrideUnitsY) = v;
    if (editor != nullptr)
    {
        // The transform is brought up to date before the repaint is requested, so the next paint
        // uses the new divisions.
        curve->UpdateTransform(*editor);
        editor->Invalidate();
    }
}
