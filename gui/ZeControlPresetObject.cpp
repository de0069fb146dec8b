// ZeControlPresetObject: forwards the preset manager's save and load to the control.
#include "gui/ZeControlPresetObject.h"

#include "gui/ZeControl.h"

bool ZeControlPresetObject::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                       const ZeString& proposedName)
{
    return m_control.SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName);
}

bool ZeControlPresetObject::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    return m_control.LoadPreset(preset);
}
