// The shared builders of the modulation editor windows.
#include "modulation/editors/ZeEditorRows.h"

#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZeParameterLink.h"
#include "plugin/core/ZeAudioPlugin.h"

// Makes the captioned panels, labelled rows and ranges check box that the modulation editors
// share, and runs the modal window that edits a link's transformation shape. Each builder puts its
// control into a new side layout of the given parent. The shape editor hangs its callback on the
// link's shape for the length of the modal loop and takes it off before returning.
ZePanel* ZeAddSidePanel(ZeControl* parent, const char* id, const char* caption, int32_t side)
{
    auto* panel = new ZePanel(parent, ZeString::FromLatin1(id), caption != nullptr);
    if (caption != nullptr)
        panel->SetCaption(ZeString::FromLatin1(caption), 2);
    (new ZeSideLayout(parent, side))->AddControl(panel);
    return panel;
}

ZeControl* ZeAddLabelledRow(ZeControl* parent, const char* label, ZeControl* control)
{
    // The label is added before the control, which sets their order in the row. Only the label is
    // created here; the control comes ready made from the caller.
    auto* row = new ZeSideLayout(parent, 2);
    if (label != nullptr)
        row->AddControl(new ZeStatic(parent, ZeString(), ZeContentPtr(ZeString::FromLatin1(label), 0)));
    row->AddControl(control);
    return control;
}

ZeCheckBox* ZeAddAssignableRangesBox(ZeControl* parent, int32_t side, bool checked)
{
    if (ZeAudioPlugin::s_automationCompatibility)
        return nullptr;
    auto* box = new ZeCheckBox(parent, ZeString(), ZeContentPtr(ZeString("Assignable parameter ranges"), 0),
                               ZeCheckStateReference::Value(checked ? 1 : 0));
    box->layoutRatio.y = 0;
    box->SetHelp(ZeString("<name>Assignable parameter ranges</name> allows you to assign parameter ranges of several "
                          "first parameters to other subsystems such as multiparameters or modulators. By default it "
                          "is disabled, which removes all the relevant parameters to save valuable resources. It is "
                          "available only while the automation compatibility mode for V10 is off."));
    (new ZeSideLayout(parent, side))->AddControl(box);
    return box;
}

void ZeRunTransformationShapeEditor(ZeControl* owner, const char* id, ZeParameterLink& link,
                                    const std::function<void()>& shapeChanged,
                                    const std::function<void()>& enableChanged,
                                    const std::function<void(ZeControl& window)>& shown)
{
    ZeEnvelopeEditorWindow window(owner, ZeString::FromLatin1(id), ZeString::FromLatin1("Transformation shape"),
                                  &link.m_shape);
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 1);
    // The callback is captured by reference. That holds because RunModal keeps this function, and
    // with it the caller's function object, alive as long as the window.
    window.AddEnableButton(&link.m_shapeEnabled, enableContent)
        ->ChangeEvent.AddHandler(owner, [&enableChanged](ZeControlEventArgs&) { enableChanged(); });
    // This event belongs to the link's shape and not to the window, so the handler would stay on
    // it after the window is gone.
    link.m_shape.events[0].AddHandler(owner, [&shapeChanged](ZeEnvelope*&) { shapeChanged(); });
    if (shown)
    {
        // Only a shown window places its controls, and the hook works them.
        window.ShowWindow();
        shown(window);
    }
    window.RunModal();
    // Takes off whatever owner has registered on this event. Without it, a later edit of the shape
    // would call through a reference to a function object that no longer exists.
    link.m_shape.events[0].RemoveHandlersOf(owner);
    shapeChanged();
}
