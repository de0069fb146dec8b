// ZeModulatedVoicesSynth: an instrument whose generator renders every voice from three parameters,
// each modulated per voice through four slots, for the tests and benchmarks of the instrument's
// voices-at-once modulation.
#pragma once

#include "hosting/instruments/ZeSynthesizer.h"
#include "plugin/core/ZeVoiceState.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <cmath>
#include <memory>

class ZeModulatedVoicesSynth;

/// A sine per voice at the voice's pitch, its level, brightness and panorama read per sample from
/// the instrument's modulated parameters: "Level" (plain, the one-pass block form), "Bright" (a time
/// law, the general block form) and "Spread" (double precision).
class ZeModulatedVoicesGenerator : public ZeSynthesizerGenerator
{
public:
    explicit ZeModulatedVoicesGenerator(ZeModulatedVoicesSynth& owner) noexcept
        : m_owner(owner)
    {
    }
    struct Phase : ZeVoiceState
    {
        Phase() noexcept
            : ZeVoiceState(nullptr)
        {
        }
        double phase = 0.0;
    };
    std::unique_ptr<ZeVoiceState> CreateGeneratorVoice() override { return std::make_unique<Phase>(); }
    bool OnVoiceStart(ZeSynthesizerVoice&, ZeVoiceState* state) override
    {
        if (state != nullptr)
            static_cast<Phase*>(state)->phase = 0.0;
        return true;
    }
    int32_t GetVoiceModulatedParameters(ZeParameter** parameters, int32_t capacity) override;
    inline int32_t RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers, int32_t buses,
                               int32_t channels, int32_t n, bool inTask) noexcept override;
    /// Whether the generator names its parameters for gathering (off: the voices ask on their own).
    bool namesParameters = true;

private:
    ZeModulatedVoicesSynth& m_owner;
};

/// The instrument: polyphonic, no voice limit, the three parameters modulated by four sources
/// each (velocity, key, note random, the global envelope, the modulation wheel, timbre, a random
/// step and the time), with amounts and up-and-down slots that differ per parameter.
class ZeModulatedVoicesSynth : public ZeSynthesizer
{
public:
    ZeModulatedVoicesSynth()
        : generator(*this)
    {
        SetupGlobals();
        level.SetupRange(this, ZeString("Level"), ZeString("Level"), ZeString(), 0.0, 1.0, 0.4);
        bright.SetupRange(this, ZeString("Bright"), ZeString("Bright"), ZeString(), 0.001, 2.0, 0.3);
        spread.SetupRange(this, ZeString("Spread"), ZeString("Spread"), ZeString(), -1.0, 1.0, 0.0);
        extra.SetupRange(this, ZeString("Extra"), ZeString("Extra"), ZeString(), 0.0, 1.0, 0.5);
        extra.SetModulatable(&GetModulators(), true);
        struct Slot
        {
            const char* source;
            double amount;
            bool bipolar;
        };
        const Slot slots[3][4] = {
            {{"Velocity", 0.5, false},
             {"Key", 0.25, false},
             {"Note random 1", 0.125, true},
             {"Global Env", 0.125, false}},
            {{"Modulation wheel CC#1", 0.3, false},
             {"Timbre CC#74", -0.2, true},
             {"Random every 4", 0.15, false},
             {"Velocity", 0.1, false}},
            {{"Key", 0.6, true}, {"Note random 2", 0.3, true}, {"Time", 0.05, false}, {"Global Env", 1.0, false}},
        };
        ZeDoubleParameter* parameters[3] = {&level, &bright, &spread};
        for (int32_t p = 0; p < 3; ++p)
        {
            parameters[p]->SetModulatable(&GetModulators(), true);
            ZeParameterModulation& m = *parameters[p]->GetModulation();
            for (int32_t s = 0; s < 4; ++s)
            {
                m.AddSlot(GetModulators().FindByName(ZeString::FromUTF8(slots[p][s].source)), slots[p][s].amount, 1.0);
                m.SetUpAndDown(s, slots[p][s].bipolar);
            }
        }
        voicingMode.SetIndex(kPolyphonic);
        maxVoices.SetIndex(12);
        SetRandomState(7);
        SetGenerator(nullptr, &generator);
    }
    ZeDoubleParameter level{ZeDoubleLaw::Plain};
    ZeDoubleParameter bright{ZeDoubleLaw::Time};
    ZeDoubleParameter spread{ZeDoubleLaw::Plain};
    /// Modulatable, without slots and never read by the generator (a test gives it a slot).
    ZeDoubleParameter extra{ZeDoubleLaw::Plain};
    ZeModulatedVoicesGenerator generator;
};

inline int32_t ZeModulatedVoicesGenerator::GetVoiceModulatedParameters(ZeParameter** parameters, int32_t capacity)
{
    if (!namesParameters || capacity < 3)
        return 0;
    parameters[0] = &m_owner.level;
    parameters[1] = &m_owner.bright;
    parameters[2] = &m_owner.spread;
    return 3;
}

inline int32_t ZeModulatedVoicesGenerator::RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state,
                                                       float* const* buffers, int32_t buses, int32_t channels,
                                                       int32_t n, bool) noexcept
{
    auto& s = *static_cast<Phase*>(state);
    float level[ZeSynthesizerVoice::kMaxBlock];
    float bright[ZeSynthesizerVoice::kMaxBlock];
    double spread[ZeSynthesizerVoice::kMaxBlock];
    m_owner.level.RenderModulatedBuffer(&voice.context, n, level);
    m_owner.bright.RenderModulatedBuffer(&voice.context, n, bright);
    m_owner.spread.RenderModulatedBufferDouble(&voice.context, n, spread);
    const double step = voice.frequency * voice.pitchFactor / 48000.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = std::sin(6.283185307179586 * s.phase);
        s.phase += step;
        s.phase -= std::floor(s.phase);
        // A brighter voice leans towards a square; spread moves it between the channels.
        const auto y = static_cast<float>(level[i] * (x + bright[i] * x * x * x));
        const auto side = static_cast<float>(spread[i]);
        for (int32_t k = 0; k < buses * channels; ++k)
            buffers[k][i] = (k % 2 == 0 ? 1.0f - side : 1.0f + side) * y;
    }
    return 0;
}
