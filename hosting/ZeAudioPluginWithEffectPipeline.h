// ZeAudioPluginWithEffectPipeline: a plug-in that runs an effect pipeline after its own processing,
// stores it with its state and shows its FX list in its editor.
#pragma once

#include "hosting/ZeEffectPipeline.h"

#include <memory>

/// The owner of an effect pipeline: its block is the plug-in's own processing (ProcessBeforeEffects,
/// by default the inputs passed through) followed by the pipeline's effects in list order on the
/// output channels. A set-up sets the effects up again; the state holds the effects in the effect
/// list format under "Effects"; a load of the pipeline tells the editor. The editor (made by the hosting
/// editors' kit, ZeHostingEditorKit) shows the generic editor with the FX list below it; without
/// that kit the plug-in has the generic editor alone. The effect registry is filled by
/// the product.
class ZeAudioPluginWithEffectPipeline : public ZeAudioPlugin
{
public:
    ZeAudioPluginWithEffectPipeline();
    ~ZeAudioPluginWithEffectPipeline() override;

    ZeEffectPipeline& GetEffectPipeline() noexcept { return m_pipeline; }

    /// The plug-in's own processing, before the effects: the inputs copied to the outputs here
    /// (silence without inputs). Audio thread.
    virtual void ProcessBeforeEffects(float** inputs, float** outputs, int32_t n);
    /// ProcessBeforeEffects, then the effects on the outputs. Audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) final;
    void Setup_Locked() override;
    /// The plug-in's own reset, then every effect's note reset: what the effects queued goes with
    /// the plug-in's notes (shutdown, cleared parameters, note resets).
    void ResetArpeggiator() override;
    /// The plug-in's state, then the effects in the "Effects" element (a state without it loads
    /// no effects).
    void Store(ZeStoreContext& context) override;

private:
    /// The pipeline whose loads tell the owner.
    class Pipeline : public ZeEffectPipeline
    {
    public:
        explicit Pipeline(ZeAudioPluginWithEffectPipeline& owner)
            : ZeEffectPipeline(&owner)
            , m_owner(owner)
        {
        }
        void OnEffectsChanged() override { m_owner.NotifyValuesChanged(); }

    private:
        ZeAudioPluginWithEffectPipeline& m_owner;
    };

    Pipeline m_pipeline{*this};
};
