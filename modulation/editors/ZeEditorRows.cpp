// The shared builders of the modulation editor windows.
#include "modulation/editors/ZeEditorRows.h"

#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "drawing/ZeContent.h"
#include "gui/layouts/ZeLayout.h"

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
