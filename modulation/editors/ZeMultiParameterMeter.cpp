// ZeMultiParameterMeter: the level bar of a multiparameter's value.
#include "modulation/editors/ZeMultiParameterMeter.h"

#include "modulation/multiparameters/ZeMultiParameter.h"

ZeMultiParameterMeter::ZeMultiParameterMeter(ZeControl* parent, const ZeString& id, ZeMultiParameter& m, bool down)
    : ZeLevelBar(parent, id, false, true, 3, 40, 16)
    , m_value(m.Value.GetDoubleBinding().GetTarget())
    , m_down(down)
{
    Bind(m_solid);
    const ZeColor color = ZeColor::FromUInt32(m.GUIColor);
    if (color.a >= 128)
        m_solid.colorA.color = color;
    zones.Add(&m_solid);
    InvalidateOnEvent(m.Value.OnChange);
}

void ZeMultiParameterMeter::Bind(Zone& zone)
{
    // Each paint takes both ends from their bindings: the fixed end keeps its own value.
    zone.boundStart = m_down ? ZeValueRef<double>(m_value) : ZeValueRef<double>(0.0);
    zone.boundEnd = m_down ? ZeValueRef<double>(1.0) : ZeValueRef<double>(m_value);
}

void ZeMultiParameterMeter::SetColors(ZeColor lower, ZeColor upper)
{
    Bind(m_twoColours);
    m_twoColours.colorA.color = lower;
    m_twoColours.colorB.color = upper;
    m_twoColours.split = 0.5 * (minimum + maximum);
    zones.Clear();
    zones.Add(&m_twoColours);
    Invalidate();
}
