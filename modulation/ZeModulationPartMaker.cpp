// ZeModulationPartMaker: making the modulation parts for the plug-in base and its steps over them.
#include "modulation/ZeModulationPartMaker.h"

#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <memory>

// Builds modulation parts for a plug-in and runs steps over them, keeping no state of its own. The
// modulator bank and the multiparameter list are created here and handed to the plug-in, which
// takes ownership; the other parts come from free functions. The remaining steps either fetch a
// part back from the plug-in and skip it when null, or go through a ZePluginModulation made just
// for that call.
const ZeModulationPartMaker& ZeModulationPartMaker::Get() noexcept
{
    static const ZeModulationPartMaker kMaker;
    return kMaker;
}

void ZeModulationPartMaker::MakeModulators(ZeAudioPlugin& plugin, int32_t count) const
{
    auto bank = std::make_unique<ZeModulatorBank>(&plugin, count);
    // The raw pointer is taken before the move because argument evaluation order is not fixed and
    // bank is null once moved from.
    ZeModulatorBank* view = bank.get();
    plugin.AdoptModulatorBank(view, std::move(bank));
}

void ZeModulationPartMaker::MakeMultiParameters(ZeAudioPlugin& plugin, int32_t count) const
{
    // Same order as for the bank: create, take the raw pointer, then give up ownership.
    auto list = std::make_unique<ZeMultiParameterList>(&plugin, count);
    ZeMultiParameterList* view = list.get();
    plugin.AdoptMultiParameters(view, std::move(list));
}

void ZeModulationPartMaker::MakeMIDIControllers(ZeAudioPlugin& plugin, int32_t controllers,
                                                int32_t noteControllers) const
{
    ZeMakeMIDIControllers(plugin, controllers, noteControllers);
}

void ZeModulationPartMaker::MakeArp(ZeAudioPlugin& plugin) const
{
    ZeMakeArp(plugin);
}

void ZeModulationPartMaker::MakeParamLock(ZeAudioPlugin& plugin) const
{
    ZeMakeParamLock(plugin);
}

void ZeModulationPartMaker::ComputeOptimalOutputGain(ZeAudioPlugin& plugin, bool force) const
{
    ZePluginModulation(plugin).ComputeOptimalOutputGain(force);
}

void ZeModulationPartMaker::StoreMultiParameterPreset(ZeAudioPlugin& plugin, ZeStoreContext& context,
                                                      bool storeDevices) const
{
    ZePluginModulation(plugin).StoreMultiParameterValues(context, storeDevices);
}

void ZeModulationPartMaker::RandomizeModulators(ZeAudioPlugin& plugin, int32_t variant) const
{
    if (ZeModulatorBank* bank = plugin.GetModulatorBank())
    {
        // Only 0 selects RandomizeModulators; every other value, such as 1 or -1, goes to
        // RandomizeEnabledModulators.
        if (variant == 0)
            bank->RandomizeModulators();
        else
            bank->RandomizeEnabledModulators();
    }
}

void ZeModulationPartMaker::ResetMultiParameters(ZeAudioPlugin& plugin) const
{
    if (ZeMultiParameterList* list = plugin.GetMultiParameters())
        list->ResetAll();
}

void ZeModulationPartMaker::RandomizeMultiParameters(ZeAudioPlugin& plugin, double amount) const
{
    ZePluginModulation(plugin).GenerateRandomSettingsForMultiParameters(amount);
}

void ZeModulationPartMaker::CompensateOutputLevel(ZeAudioPlugin& plugin) const
{
    // The input bus count picks the measurement: 0 buses are measured as an instrument, 1 or more
    // as an effect.
    if (plugin.GetInputBusCount() == 0)
        ZePluginModulation(plugin).MeasureInstrumentGain();
    else
        ZePluginModulation(plugin).MeasureEffectGain();
}
