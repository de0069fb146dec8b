// ZeMultiParameterMeter: a level bar that shows a multiparameter's value, as the Easy screen and
// custom GUIs show multiparameters in their meter modes.
#pragma once

#include "graphs/meters/ZeLevelBar.h"

class ZeMultiParameter;

/// A level bar on a multiparameter's value: from 0 up to it ("up" meters) or from it up to 1
/// ("down" meters, as a reduction reads). The bar reads the value at every paint, and a change of
/// the value repaints it. It paints in the multiparameter's colour when that colour is opaque
/// enough (alpha 128 or more), else in the style's; SetColors gives it two colours instead, the
/// first for the lower half of the bar and the second for the upper half. The multiparameter must
/// outlive the bar. GUI thread.
class ZeMultiParameterMeter final : public ZeLevelBar
{
public:
    ZeMultiParameterMeter(ZeControl* parent, const ZeString& id, ZeMultiParameter& m, bool down);

    /// Paints the bar in two colours (see the class comment).
    void SetColors(ZeColor lower, ZeColor upper);

    bool IsDown() const noexcept { return m_down; }

private:
    void Bind(Zone& zone);

    SolidZone m_solid;
    TwoColourZone m_twoColours;
    double* m_value = nullptr;
    bool m_down = false;
};
