// ZeModulationSourcePanel: the settings panel of a modulation source, shown from the modulation
// editor's settings pop-up, with the source's presets.
#pragma once

#include "controls/panels/ZePanel.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <initializer_list>

class ZeModulationShape;
class ZeModulationSource;
class ZeValueParameter;

/// A panel "SourceSettings" with the labelled controls of a source's parameters, an optional shape
/// editor (each edit rebuilds the shape for the voices) and, with a preset type ("ModADSR",
/// "ModLFO" ...), the preset bar whose presets store the whole source. The source, its parameters
/// and its shape must outlive the panel; the panel is owned by its parent. GUI thread.
class ZeModulationSourcePanel : public ZePanel
{
public:
    ZeModulationSourcePanel(ZeControl* parent, ZeModulationSource& source, const char* presetType,
                            std::initializer_list<ZeValueParameter*> parameters, ZeModulationShape* shape = nullptr);
    ~ZeModulationSourcePanel() override;

    /// The presets of the source: saving and loading store the source's settings.
    struct SourcePresets final : ZeStoredPresetObject
    {
        explicit SourcePresets(ZeModulationSource* s)
            : source(s)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeModulationSource* source;
    };

    ZePresetManager presets;

private:
    SourcePresets m_presetObject;
};
