// ZeADSRParameterControls: the ADSR editor's stage controls made of a plug-in's ADSR parameters.
#pragma once

#include "graphs/envelope/ZeADSREditor.h"

#include <memory>

class ZeADSRParameterBlock;
class ZeADSRParameters;

/// The stage controls of an ADSR editor over a plug-in's ADSR parameters: while the first parameter
/// is modulated, each stage shows the parameter's own control (connected to it) beside its small
/// modulation button (ZeParameterControls). The parameters are the plug-in's and must outlive the
/// editor that owns this object. GUI thread.
class ZeADSRParameterControls final : public ZeADSRStageControls
{
public:
    explicit ZeADSRParameterControls(ZeADSRParameters& parameters) noexcept;

    /// The stage controls of an ADSR's parameter block when it is a plug-in's (ZeADSRParameters),
    /// else null (the editor keeps its own value buttons).
    static std::unique_ptr<ZeADSRStageControls> For(ZeADSRParameterBlock* block);

    /// The first parameter has a modulation.
    bool HasModulationControls() override;
    /// The parameter's small modulation button (ZeParameterControls::CreateModulationButton), or null.
    ZeControl* CreateModulationControl(int32_t index, ZeControl* parent) override;
    /// The parameter's own control (ZeParameterControls::CreateControl), connected to it, or null.
    ZeControl* CreateValueControl(int32_t index, ZeControl* parent) override;

private:
    ZeADSRParameters& m_parameters;
};
