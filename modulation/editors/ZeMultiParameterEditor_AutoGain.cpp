// ZeMultiParameterEditor::AutoGainBanks: the bank menu's "Auto-gain", every bank of the edited
// multiparameter measured by the plug-in's automatic gain control and stored back.
#include "modulation/editors/ZeMultiParameterEditor.h"

#include "core/ZeException.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <chrono>
#include <memory>
#include <thread>

int32_t ZeMultiParameterEditor::s_autoGainSettleMilliseconds = 100;

void ZeMultiParameterEditor::AutoGainBanks()
{
    ZeAudioPlugin& plugin = *m_multi.GetPlugin();
    plugin.UndoStoreSettings(false);
    const bool agc = plugin.GetPluginSettings().agc;
    plugin.GetPluginSettings().agc = true;
    plugin.Setup();
    const bool effect = plugin.GetInputBusCount() != 0;
    const int32_t banks = m_multi.BankCount;
    // The option goes back whatever a bank's measurement throws.
    struct RestoreOption
    {
        ZeAudioPlugin& plugin;
        bool agc;
        ~RestoreOption()
        {
            plugin.GetPluginSettings().agc = agc;
            try
            {
                plugin.Setup();
            }
            catch (const ZeException&)
            {
            }
        }
    } restore{plugin, agc};
    {
        ZeWaitCursorGuard wait;
        ZeProcessingDialog dialog(this, ZeContentPtr(ZeString("Computing optimal output gain using AGC"), 0), 0.0,
                                  banks * 40.0, 0.0, false, 1, ZeString());
        dialog.Show();
        for (int32_t bank = 0; bank < banks; ++bank)
        {
            m_multi.SelectBank(bank);
            // An effect's live AGC measures the host's signal meanwhile (the processing thread runs
            // on); an instrument is measured offline by the gain computation itself.
            if (effect)
                for (int32_t step = 0; step < 40; ++step)
                {
                    dialog.AdvanceProgress(1.0, 0, false);
                    std::this_thread::sleep_for(std::chrono::milliseconds(s_autoGainSettleMilliseconds));
                }
            ZePluginModulation(plugin).ComputeOptimalOutputGain(false);
            m_multi.SaveBank(bank);
        }
    }
    m_multi.SetValue(m_multi.GetValue());
    ZeActualiseMultiParameterControls(plugin, false);
    UpdateLinkControls();
    Invalidate();
}
