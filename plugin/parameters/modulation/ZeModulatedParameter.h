// ZeModulatedParameter: a named parameter without a value of its own that carries a modulation.
#pragma once

#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <memory>

/// A value parameter without a value binding whose only state is its modulation (owned, may be
/// null) and the control last made for it. It answers like ZeValueParameter except for the
/// modulation and its two buttons, which it makes as the floating parameters do; it has no gain
/// ramp. Owned by whoever embeds or allocates it; GUI thread for the buttons.
class ZeModulatedParameter : public ZeValueParameter
{
public:
    ZeModulatedParameter() = default;
    ~ZeModulatedParameter() override;

    ZeParameterModulation* GetModulation() override { return m_modulation.get(); }
    /// Takes the modulation over (null removes it) and sets Modulated to match; the modulation
    /// control is forgotten.
    void SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept;
    /// With a modulation: its small "Modulation" button, remembered as the modulation control.
    /// Without: an 8 by 8 "spacer" that keeps rows of controls aligned, not remembered.
    ZeControl* CreateModulationButton(ZeControl* parent) override;
    /// With a modulation: its large "Modulation" button, remembered; without, null. Both buttons are
    /// null without an installed editor (ZeParameterControlHooks).
    ZeControl* CreateModulationPanel(ZeControl* parent) override;
    ZeControl* CreateModulationTemplateButton(ZeControl* parent, ZeControl* attached) override;
    /// The control last made by one of the modulation button members (not owned), or null.
    ZeControl* GetModulationControl() const noexcept { return m_modulationControl; }
    /// Forgets the main and the modulation control (the editor destroyed them).
    void DetachControls() override;

private:
    std::unique_ptr<ZeParameterModulation> m_modulation;
    ZeControl* m_modulationControl = nullptr;
};
