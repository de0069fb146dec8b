/*
 * Runs the plug-in's own stage into the output buffers, then the effect pipeline in place on those
 * same buffers; set-up, note reset and storing keep a like order, base class first and pipeline
 * second.
 */
#include "hosting/ZeAudioPluginWithEffectPipeline.h"

#include "hosting/ZeHosting_Internal.h"

#include <cstring>

ZeAudioPluginWithEffectPipeline::ZeAudioPluginWithEffectPipeline() = default;

ZeAudioPluginWithEffectPipeline::~ZeAudioPluginWithEffectPipeline() = default;

void ZeAudioPluginWithEffectPipeline::ProcessBeforeEffects(float** inputs, float** outputs, int32_t n)
{
    for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
        if (inputs != nullptr && GetInputBusCount() > 0)
        {
            // Input and output may be the same buffer; its samples are then already in place, and
            // memcpy must not be given overlapping ranges.
            if (outputs[c] != inputs[c])
                std::memcpy(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(n));
        }
        else
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(n));
}

void ZeAudioPluginWithEffectPipeline::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    ProcessBeforeEffects(inputs, outputs, n);
    m_pipeline.Process(outputs, n, false);
}

void ZeAudioPluginWithEffectPipeline::ResetArpeggiator()
{
    ZeAudioPlugin::ResetArpeggiator();
    m_pipeline.ResetNotes();
}

void ZeAudioPluginWithEffectPipeline::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    m_pipeline.SetupEffects();
}

void ZeAudioPluginWithEffectPipeline::Store(ZeStoreContext& context)
{
    ZeAudioPlugin::Store(context);
    // Loading uses this call too, so a state without the element still hands the pipeline one to
    // read.
    ZeStoreContext effects = context.Sub(context.element->FindOrAddSubItem(ZeString("Effects")));
    m_pipeline.Store(effects, true);
}
