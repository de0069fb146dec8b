// The modulation buttons that every parameter kind with a modulation makes the same way.
#pragma once

class ZeControl;
class ZeParameterModulation;
class ZeValueParameter;

/// With a modulation: its small "Modulation" button under parent, kept in remembered. Without: an
/// 8 by 8 "spacer" that keeps rows of controls aligned (remembered is left as it is).
ZeControl* ZeMakeModulationButton(ZeParameterModulation* modulation, ZeValueParameter* parameter, ZeControl* parent,
                                  bool compact, ZeControl*& remembered);
/// With a modulation: its large "Modulation" button under parent, kept in remembered; else null.
ZeControl* ZeMakeModulationPanel(ZeParameterModulation* modulation, ZeValueParameter* parameter, ZeControl* parent,
                                 bool compact, ZeControl*& remembered);
/// With a modulation: its template "Modulation" button under parent, repainting attached with it,
/// kept in remembered; else null.
ZeControl* ZeMakeModulationTemplateButton(ZeParameterModulation* modulation, ZeValueParameter* parameter,
                                          ZeControl* parent, bool compact, ZeControl* attached, ZeControl*& remembered);
