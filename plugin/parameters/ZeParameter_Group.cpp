// The reset of a parameter to its default, and the group parameter's switch edits and randomizer (its
// enable button and its panel's look are the editor's: plugin/editors/panel/ZeParameterControls).
#include "plugin/parameters/ZeParameter.h"

#include "core/threads/ZeLock.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"

#include <cmath>

void ZeParameter::ResetToDefault()
{
    const double position = GetNormalisedDefault();
    if (std::fabs(GetNormalisedValue() - position) < 1e-10)
        return;
    // SetNormalizedValue posts the change; the processing value follows at once.
    if (SetNormalizedValue(position))
        NotifyChange(false, true, false);
}

void ZeGroupParameter::OnSwitchEdited()
{
    m_changed = true;
    NotifyChange(true, false, true);
}

int32_t ZeGroupParameter::Randomize()
{
    return m_presetManager ? m_presetManager->RunRandomizer() : 0;
}
