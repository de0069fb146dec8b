// ZeAudioPluginMulti: a hosting plug-in that runs a fixed set of modules in series, in an order the
// user chooses, followed by a globals section (volume, output gain, panorama, dry/wet, mid and side
// audition).
#pragma once

#include "core/containers/ZeArray.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/ZeModuleFade.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include <atomic>
#include <vector>

/// The modules are created by the product class (ZeAudioPluginMulti::Module records made in its
/// constructor); this base gives the parameters, the chain, the order and the store. A switched-off
/// module is skipped and adds no latency; its settings are stored only with "StoreDisabled".
/// Processing reads ProcessingOrder without a lock of its own: it changes only under the second
/// set-up lock.
class ZeAudioPluginMulti : public ZeAudioPluginWithFX
{
    friend class ZeAudioPluginMultiEditor;

public:
    /// One module of the chain, with its own switch.
    class Module : public SubPlugin
    {
    public:
        Module(ZeAudioPluginMulti& host, const ZeString& caption, const ZeString& id, Factory factory);
        void SetUp(int32_t index) override;
        /// "PluginEnabled", the settings (when switched on or storeDisabled), and on load "PluginBypass".
        void Store(ZeStoreContext& context, bool storeDisabled);

        int32_t Index = 0;
        bool PluginEnabled = true;
        bool PreviousEnabled = true;
        /// The crossfade of PluginEnabled in the running chain.
        ZeModuleFade Fade;
    };

    ZeAudioPluginMulti();
    ~ZeAudioPluginMulti() override;

    void InitializePlugin() override;
    void Store(ZeStoreContext& context) override;
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    /// The sum over the switched-on modules.
    int32_t GetProcessingLatency() override;
    /// A module runs while it is switched on or fades out.
    bool IsSubPluginRunning(const ZeAudioPlugin& child) noexcept override;

    // ---- editor ----
    Module& GetModule(int32_t index) const noexcept { return static_cast<Module&>(GetSubPlugin(index)); }
    /// Makes the tab order the processing order (the user dragged a tab); under the second set-up
    /// lock, "Could not acquire lock." when it cannot be taken.
    void ApplyTabOrder();
    /// Switches a module and sets it up again (the tab's switch).
    void SetModuleEnabled(int32_t index, bool on);

    ZeAlignedArray<int32_t> ProcessingOrder;
    ZeAlignedArray<int32_t> TabOrder;
    int32_t SelectedPlugin = 0;
    /// Tabs in a row along the top (set), or in a column on the left.
    bool HorizontalTabs = true;

    /// Stands for the editor's globals panel: the parameters after it form its group.
    ZeGroupParameter m_globals;
    ZeDoubleParameter m_volume{ZeDoubleLaw::Percent};
    ZeDecibelParameter m_output;
    ZeValueParameter_Panning m_panorama;
    ZeDoubleParameter m_dryWet{ZeDoubleLaw::Percent};
    ZeSwitchParameter m_mid;
    ZeSwitchParameter m_side;
    ZeSwitchParameter m_sideStereo;
    ZeSwitchParameter m_storeDisabled;

private:
    void OnMidChanged();
    void OnSideChanged();

    ZeAlignedArray<float> m_scratch;
    int32_t m_scratchLength = 0;
    double m_lastOutput = 1.0;
    double m_lastVolume = 1.0;
    double m_lastPanorama = 0.0;
    double m_lastDryWet = 1.0;
    std::atomic<int32_t> m_midSideBusy{0};
};
