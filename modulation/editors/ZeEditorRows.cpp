// The shared builders of the modulation editor windows.
#include "modulation/editors/ZeEditorRows.h"

#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZeParameterLink.h"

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
    auto* row = new ZeSideLayout(parent, 2);
    if (label != nullptr)
        row->AddControl(new ZeStatic(parent, ZeString(), ZeContentPtr(ZeString::FromLatin1(label), 0)));
    row->AddControl(control);
    return control;
}

void ZeRunTransformationShapeEditor(ZeControl* owner, const char* id, ZeParameterLink& link,
                                    const std::function<void()>& shapeChanged,
                                    const std::function<void()>& enableChanged,
                                    const std::function<void(ZeControl& window)>& shown)
{
    ZeEnvelopeEditorWindow window(owner, ZeString::FromLatin1(id), ZeString::FromLatin1("Transformation shape"),
                                  &link.m_shape);
    ZeContentPtr enableContent(ZeString("Enable"), 1);
    enableContent.Edit().SetIcon(kZeIconEnable);
    window.AddEnableButton(&link.m_shapeEnabled, enableContent)
        ->ChangeEvent.AddHandler(owner, [&enableChanged](ZeControlEventArgs&) { enableChanged(); });
    link.m_shape.events[0].AddHandler(owner, [&shapeChanged](ZeEnvelope*&) { shapeChanged(); });
    if (shown)
    {
        window.LayoutWindow();
        shown(window);
    }
    window.RunModal();
    link.m_shape.events[0].RemoveHandlersOf(owner);
    shapeChanged();
}
