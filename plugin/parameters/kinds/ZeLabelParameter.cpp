#include "plugin/parameters/kinds/ZeLabelParameter.h"

#include "core/text/format/ZeFormatter.h"
#include "plugin/parameters/ZeParameterControlHooks.h"

namespace
{
// What no kind of these makes without an installed editor.
ZeControl* NoControl(ZeControl*& control, int32_t* hint) noexcept
{
    if (hint != nullptr)
        *hint = 1;
    control = nullptr;
    return nullptr;
}

void MakeDecoration(ZeValueParameter& parameter)
{
    parameter.SetFlag(ZeParameterFlag::Stored, false);
    parameter.SetFlag(ZeParameterFlag::Automatable, false);
    parameter.SetFlag(ZeParameterFlag::Randomizable, false);
}
} // namespace

void ZeLabelParameter::Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                             const ZeString& help, uint8_t options, int32_t font, ZeColor colour)
{
    Initialize(owner, name, shortName, help);
    MakeDecoration(*this);
    LabelOptions = options;
    LabelFont = font;
    editorHints.colour = colour;
}

ZeControl* ZeLabelParameter::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    if (ZeParameterControlHooks::s_installed.createLabelControl == nullptr)
        return NoControl(control, hint);
    return ZeParameterControlHooks::s_installed.createLabelControl(*this, parent, control, hint);
}

void ZePositionParameter::Setup(ZeAudioPluginBase* owner, const ZeString& name, int32_t x, int32_t y)
{
    Initialize(owner, name, ZeString(), ZeString());
    MakeDecoration(*this);
    PositionX = x;
    PositionY = y;
}

ZeString ZePositionParameter::GetPositionText() const
{
    return ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(PositionX).AddInteger(PositionY);
}

ZeControl* ZePositionParameter::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    if (ZeParameterControlHooks::s_installed.createPositionControl == nullptr)
        return NoControl(control, hint);
    return ZeParameterControlHooks::s_installed.createPositionControl(*this, parent, control, hint);
}
