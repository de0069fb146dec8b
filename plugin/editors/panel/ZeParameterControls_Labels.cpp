// ZeParameterControls: the controls of the decorating parameters, the label parameter's text and the
// position parameter's place holder.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "controls/ZeStatic.h"
#include "plugin/editors/panel/ZeParameterControls_Internal.h"
#include "plugin/parameters/kinds/ZeLabelParameter.h"

ZeControl* ze::detail::CreateLabelControl(ZeLabelParameter& parameter, ZeControl* parent, ZeControl*& control,
                                          int32_t* hint)
{
    const uint8_t options = parameter.LabelOptions;
    const ZeContentPtr content(parameter.GetLabelText(), 24);
    const ZeString& id = parameter.GetShortName();
    ZeStatic* label = nullptr;
    if ((options & ZeLabelParameter::kColoured) != 0)
    {
        auto* rule = new ZeColoredStatic(parent, id, content);
        rule->color = parameter.editorHints.colour;
        label = rule;
    }
    else if ((options & ZeLabelParameter::kPlain) != 0)
    {
        // Our statics paint by their control type, not by an option byte: the plain static with its
        // flat look stands for the framework's painted variant.
        label = new ZeStatic(parent, id, content);
    }
    else
    {
        label = ZeStatic::ZeStatic_Caption(parent, id, content, false);
    }
    if ((options & ZeLabelParameter::kFixedSize) != 0)
        label->sizeFromContent = 0;
    label->SetFont(parameter.LabelFont);
    label->SetHelp(parameter.GetHelpText());
    label->layoutRatio.x = (options & ZeLabelParameter::kStretch) != 0 ? 100 : 0;
    label->colorize = parameter.editorHints.colour;
    if (hint != nullptr)
        *hint = 1;
    control = label;
    return label;
}

ZeControl* ze::detail::CreatePositionControl(ZePositionParameter& parameter, ZeControl* parent, ZeControl*& control,
                                             int32_t* hint)
{
    auto* place = new ZeControl(parent, parameter.GetPositionText());
    place->minimalClientSize = ZeSize{8, 8};
    if (hint != nullptr)
        *hint = 1;
    control = place;
    return place;
}
