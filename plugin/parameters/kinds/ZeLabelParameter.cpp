/*
 * Sets up two parameters that only carry layout data, a label and a position, and excludes both
 * from storing, automation and randomizing.
 */
#include "plugin/parameters/kinds/ZeLabelParameter.h"

#include "core/text/format/ZeFormatter.h"

namespace
{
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
    // Runs after Initialize, so the cleared flags are the last ones written.
    MakeDecoration(*this);
    LabelOptions = options;
    LabelFont = font;
    editorHints.colour = colour;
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
    // The placeholders follow the order of the AddInteger calls, so x has to be added before y.
    return ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(PositionX).AddInteger(PositionY);
}
