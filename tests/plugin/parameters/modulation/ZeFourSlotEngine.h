// A parameter modulated through four slots by an engine's real sources (envelope, random, key scale,
// process) over a fixed number of voices at 48 kHz: shared by the tests of the block form and its
// benchmark.
#pragma once

#include "modulation/ZeModulationSources.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <cstdint>

template <int32_t Voices> struct ZeFourSlotEngine
{
    /// The slots' amounts in slot order; voice v plays note 36 + (noteStep x v) mod noteSpan with
    /// seed 1000 + v. The random source renders for each target when randomPerTarget.
    ZeFourSlotEngine(const double (&amounts)[4], int32_t noteStep, int32_t noteSpan, bool randomPerTarget)
    {
        envelope.Setup(nullptr, ZeString());
        random.Setup(nullptr, ZeString());
        random.randomTarget.SetOn(randomPerTarget);
        key.Setup(nullptr, ZeString());
        process.Setup(nullptr, ZeString());
        set.Add(&envelope, ZeString("Env 1"), ZeString());
        set.Add(&random, ZeString("Random"), ZeString());
        set.Add(&key, ZeString("Key"), ZeString());
        set.Add(&process, ZeString("Process"), ZeString());
        set.RebuildNameIndex();
        target.SetupRange(nullptr, ZeString("Cutoff"), ZeString("Cutoff"), ZeString(), 0.0, 1.0, 0.5);
        target.SetModulatable(&set, true);
        ZeParameterModulation& m = *target.GetModulation();
        m.AddSlot(0, amounts[0], 1.0);
        for (int32_t s = 1; s < 4; ++s)
            m.AddSlot(s, amounts[s], ZeParameterModulation::kKeepDepth);
        // Uses are counted over an engine's parameters; here the four are marked always active.
        for (ZeModulationSource* s :
             {static_cast<ZeModulationSource*>(&envelope), static_cast<ZeModulationSource*>(&random),
              static_cast<ZeModulationSource*>(&key), static_cast<ZeModulationSource*>(&process)})
            s->SetFlags(static_cast<uint8_t>(s->GetFlags() | kModulationSourceAlwaysActive));
        set.BindEngine(nullptr);
        set.GetTimeInfo().sampleRate = 48000.0;
        set.GetTimeInfo().tempo = 120.0;
        for (int32_t v = 0; v < Voices; ++v)
        {
            voices[v].note = 36 + (noteStep * v) % noteSpan;
            voices[v].SetSeed(1000 + static_cast<uint64_t>(v));
            set.AllocateVoiceState(voices[v]);
            set.StartVoice(voices[v]);
        }
    }

    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeKeyScaleSource key;
    ZeProcessSource process;
    ZeModulatorSet set;
    ZeDoubleParameter target;
    ZeVoiceModulationState voices[Voices];
};
