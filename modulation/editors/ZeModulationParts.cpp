// ZeInstallModulationParts: the modulation library's part maker (the modulator bank, the
// multiparameters, the MIDI controllers, the arpeggiator, the parameter lock and the Easy screen of
// the multiparameters) and the editors' hooks that the modulation model and the plug-in base reach.
#include "modulation/editors/ZeModulationParts.h"

#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/editors/ZeArpEditor.h"
#include "modulation/editors/ZeEasyScreen.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "modulation/editors/ZeLFOMeters.h"
#include "modulation/editors/ZeMIDISettingsWindow.h"
#include "modulation/editors/ZeModulationSourcePanel.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <memory>

namespace
{
/// The auto-gain's display: the wait cursor in every window while it lives and the progress dialog
/// over the plug-in's editor window (none without one).
class AutoGainProgress final : public ZeAudioPlugin::AutoGainDisplay
{
public:
    // The wait cursor starts here, through the construction of m_wait, so it shows even if
    // ShowProgress is not called or finds no editor window.
    explicit AutoGainProgress(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
    {
    }
    AutoGainProgress(const AutoGainProgress&) = delete;
    AutoGainProgress& operator=(const AutoGainProgress&) = delete;

    // Sets the scale that Step moves along: steps goes to the dialog as it is and each Step
    // advances by 1.0, so a job announced with 8 steps is expected to call Step eight times. A
    // second call replaces the dialog of the first.
    void ShowProgress(const ZeString& text, double steps) override
    {
        if (ZeControl* editor = m_plugin.GetEditorWindow())
        {
            m_dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(text, 0), 0.0, steps, 0.0, false, 1,
                                                            ZeString());
            m_dialog->Show();
        }
    }
    void Step() override
    {
        // The dialog is null until ShowProgress has run with an editor window open; the step is
        // then dropped, so the measuring code can call Step without checking for a window.
        if (m_dialog)
            m_dialog->AdvanceProgress(1.0, 0, true);
    }

private:
    // Held by reference, so the plug-in must outlive the display.
    ZeAudioPlugin& m_plugin;
    // Declared first, so that the cursor comes back after the dialog went.
    ZeWaitCursorGuard m_wait;
    std::unique_ptr<ZeProcessingDialog> m_dialog;
};

// Holds no state: the plug-in comes in with each call and the methods are const, which lets one
// shared instance serve every plug-in of the process.
class ZeModulationPartMaker final : public ZePluginPartMaker
{
public:
    void MakeModulators(ZeAudioPlugin& plugin, int32_t count) const override
    {
        auto bank = std::make_unique<ZeModulatorBank>(&plugin, count);
        // Read before the call below, because the order in which arguments are evaluated is
        // unspecified: bank.get() written beside std::move(bank) could run after the move and
        // yield null.
        ZeModulatorBank* view = bank.get();
        plugin.AdoptModulatorBank(view, std::move(bank));
    }
    void MakeMultiParameters(ZeAudioPlugin& plugin, int32_t count) const override
    {
        auto list = std::make_unique<ZeMultiParameterList>(&plugin, count);
        // Taken ahead of the move for the same reason as the bank's pointer; list is empty after
        // the call.
        ZeMultiParameterList* view = list.get();
        plugin.AdoptMultiParameters(view, std::move(list));
    }
    void MakeMIDIControllers(ZeAudioPlugin& plugin, int32_t controllers, int32_t noteControllers) const override
    {
        ZeMakeMIDIControllers(plugin, controllers, noteControllers);
    }
    void MakeArp(ZeAudioPlugin& plugin) const override { ZeMakeArp(plugin); }
    void MakeParamLock(ZeAudioPlugin& plugin) const override { ZeMakeParamLock(plugin); }
    void ComputeOptimalOutputGain(ZeAudioPlugin& plugin, bool force) const override
    {
        plugin.ComputeOptimalOutputGain(force);
    }
    void StoreMultiParameterPreset(ZeAudioPlugin& plugin, ZeStoreContext& context, bool storeDevices) const override
    {
        plugin.StoreMultiParameterValues(context, storeDevices);
    }
    void RandomizeModulators(ZeAudioPlugin& plugin, int32_t variant) const override
    {
        if (ZeModulatorBank* bank = plugin.GetModulatorBank())
        {
            // Only 0 selects the first form; any other value, negative ones included, goes to the
            // enabled modulators. A plug-in without a bank is left as it is.
            if (variant == 0)
                bank->RandomizeModulators();
            else
                bank->RandomizeEnabledModulators();
        }
    }
    void ResetMultiParameters(ZeAudioPlugin& plugin) const override
    {
        if (ZeMultiParameterList* list = plugin.GetMultiParameters())
            list->ResetAll();
    }
    void RandomizeMultiParameters(ZeAudioPlugin& plugin, double amount) const override
    {
        plugin.GenerateRandomSettingsForMultiParameters(amount);
    }
    void CompensateOutputLevel(ZeAudioPlugin& plugin) const override
    {
        // The input buses decide the kind of measurement: a plug-in with 0 of them is measured as
        // an instrument, one with 1 or more as an effect.
        if (plugin.GetInputBusCount() == 0)
            plugin.MeasureInstrumentGain();
        else
            plugin.MeasureEffectGain();
    }
    bool BuildEasyScreen(ZeAudioPlugin& plugin, ZeControl& panel) const override
    {
        return ZeBuildEasyScreenControls(plugin, panel);
    }
};
} // namespace

// Being noexcept, it ends the process through std::terminate if an exception escapes any step.
void ZeInstallModulationParts() noexcept
{
    ZeInstallPluginEditors();
    // SetPartMaker receives the address of this object, so it has to be static: it is built on the
    // first call, stays until the program ends, and a repeated call passes the same address.
    static const ZeModulationPartMaker kMaker;
    ZeAudioPlugin::SetPartMaker(&kMaker);
    // Filled only while empty, like the three hooks after it: a hook set before this call is kept,
    // and a second call leaves them all alone.
    if (!ZeAudioPlugin::s_showMappings)
        ZeAudioPlugin::s_showMappings = [](ZeAudioPlugin& plugin, ZeControl* button)
        { ZeAudioPluginEditor::Of(plugin).ShowAllMappings(button); };
    // Each request gets a display of its own, owned by the caller; dropping it closes the dialog
    // and then gives the cursor back.
    if (!ZeAudioPlugin::s_autoGainDisplay)
        ZeAudioPlugin::s_autoGainDisplay = [](ZeAudioPlugin& plugin) -> std::unique_ptr<ZeAudioPlugin::AutoGainDisplay>
        { return std::make_unique<AutoGainProgress>(plugin); };
    // The setting is read each time the hook is called, not captured at installation.
    if (!ZeAudioPlugin::s_testFeaturesEnabled)
        ZeAudioPlugin::s_testFeaturesEnabled = [] { return ZeGetGlobalSettings().testFeatures; };
    // The hook is handed only the text, with no plug-in or control, hence the nullptr.
    if (!ZeMultiParameterList::s_showError)
        ZeMultiParameterList::s_showError = [](const ZeString& message)
        { ShowErrorBox(nullptr, ZeContentPtr(message, 24), ZeString()); };
    // The modulators' handler first, so that the multiparameters' one hands it what it leaves.
    ZeInstallModulatorMenuActions();
    ZeInstallMultiParameterMenuActions();
    // Unlike the hooks above, these installers are called without a check here, so each must
    // itself tolerate being run again.
    ZeInstallMIDISettingsWindow();
    ZeInstallArpEditor();
    ZeInstallParamLockEditor();
    ZeInstallParamLockButton();
    ZeInstallModulatorsPanel();
    ZeInstallLFOMeters();
    ZeInstallModulationSourcePanels();
    ZeInstallMultiParameterControls();
}
