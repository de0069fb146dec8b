// ZeControlPresetObject: a control (usually a window) seen as the preset object of a preset manager.
#pragma once

#include "presets/ZePresetObject.h"

/// Lets the preset manager keep a control's presets: the manager works with preset objects, and
/// this one hands naming and saving to `ZeControl::SavePreset` (name, note and the "state"
/// sub-element) and loading to `ZeControl::LoadPreset`.
///
/// The control is not owned and must outlive the adapter. GUI thread. The control's and the
/// element's ZeExceptions pass to the caller.
class ZeControlPresetObject final : public ZePresetObject
{
public:
    explicit ZeControlPresetObject(ZeControl& control) noexcept
        : m_control(control)
    {
    }

    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    /// The window the manager names is not used: the preset is the control's own.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    ZeControl& GetControl() const noexcept { return m_control; }

private:
    ZeControl& m_control;
};
