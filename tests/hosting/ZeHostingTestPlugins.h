// The hosting members of the test family: a processor catalogue of the test plug-ins ("GainTest",
// "SineTest", "CopyTest" and a fixed-delay effect "DelayTest"), and the order, selector and
// multi-effect hosts built on it.
#pragma once

#include "hosting/ZeAudioPluginModular.h"
#include "hosting/ZeAudioPluginMulti.h"
#include "hosting/ZeAudioPluginOrder.h"
#include "hosting/ZeAudioPluginWithEffectPipeline.h"
#include "hosting/instruments/ZeSynthesizer.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <atomic>
#include <thread>

/// The catalogue entries of the test family (static; they outlive every host).
const ZeProcessorType& ZeGainTestType();
const ZeProcessorType& ZeSineTestType();
const ZeProcessorType& ZeCopyTestType();
const ZeProcessorType& ZeDelayTestType();
/// Fills a host's catalogue with the four entries.
void AddTestProcessorTypes(ZeAudioPluginProcessorHost& host);
/// Registers the hosting members of the family for the tools driver: "MultiTest" (the multi-effect
/// host of three modules), "SineSynthTest" (the instrument twin of "SineTest"), "OrderTest" and
/// "SelectorTest" (a gain and a delay module), "ModularTest" (a gain above a delay in one lane) and
/// "MBTest" (three gain bands, a delay master).
void RegisterHostingTestPlugins(ZePluginFactoryRegistry& registry);

/// The sound of the instrument twin of "SineTest": one sine oscillator per voice at the voice's
/// pitch (its glide and bend included), amplitude 0.5 on every channel; the instrument's global
/// envelope shapes it. Voices never end by themselves (the envelope ends them).
class ZeSineVoiceGenerator : public ZeSynthesizerGenerator
{
public:
    std::unique_ptr<ZeVoiceState> CreateGeneratorVoice() override;
    void ResetGeneratorVoice(ZeVoiceState& state) noexcept override;
    bool OnVoiceStart(ZeSynthesizerVoice& voice, ZeVoiceState* state) override;
    int32_t RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers, int32_t buses,
                        int32_t channels, int32_t n, bool inTask) noexcept override;

    double sampleRate = 48000.0;
    std::atomic<int32_t> started{0};
};

/// "SineSynthTest": a ZeSynthesizer with the sine generator and the global envelope (attack 5 ms,
/// decay 0, sustain 1, release 50 ms), stereo out.
class ZeSineSynthTestPlugin : public ZeSynthesizer
{
public:
    /// withTrigger: the "Trigger" switch comes first.
    explicit ZeSineSynthTestPlugin(bool withTrigger = false);
    void Setup_Locked() override;
    ZeSineVoiceGenerator generator;
};

class ZeOrderTestPlugin : public ZeAudioPluginOrder
{
public:
    ZeOrderTestPlugin() { AddTestProcessorTypes(*this); }
};

class ZeSelectorTestPlugin : public ZeAudioPluginSelector
{
public:
    ZeSelectorTestPlugin() { AddTestProcessorTypes(*this); }
};

/// A gain with an effect pipeline after it; its effect registry holds the test family. Its
/// editor shows the FX list where the program installed the hosting editors' kit (ZeHostingEditorKit).
class ZeFXChainTestPlugin : public ZeAudioPluginWithEffectPipeline
{
public:
    ZeFXChainTestPlugin();
    void ProcessBeforeEffects(float** inputs, float** outputs, int32_t n) override;

    ZeDecibelParameter gain;
};

/// A modular plug-in whose catalogue holds the test family.
class ZeModularTestPlugin : public ZeAudioPluginModular
{
public:
    ZeModularTestPlugin() { AddTestProcessorTypes(*this); }
};

/// A generator that plays only through voices: each voice's state counts the samples it rendered,
/// and every output channel gets the running count (1, 2, 3 ...) of that voice. The voice events
/// it saw are counted.
class ZeVoiceCounterTestPlugin : public ZeAudioPlugin
{
public:
    struct State : ZeVoiceState
    {
        explicit State(ZeAudioPlugin* plugin) noexcept
            : ZeVoiceState(plugin)
        {
        }
        int64_t count = 0;
        int32_t note = -1;
        bool released = false;
    };

    ZeVoiceCounterTestPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(0, 1);
    }
    std::unique_ptr<ZeVoiceState> CreateVoiceState() override { return std::make_unique<State>(this); }
    bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void ReleaseVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void EndVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs, int32_t n,
                         bool flag) override;

    std::atomic<int32_t> starts{0};
    std::atomic<int32_t> releases{0};
    std::atomic<int32_t> ends{0};
};

/// An effect that plays only through voices: out = in x 2, a voice of a state built for another
/// plug-in (or none) ends (3).
class ZeVoiceDoubleTestPlugin : public ZeAudioPlugin
{
public:
    ZeVoiceDoubleTestPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
    }
    std::unique_ptr<ZeVoiceState> CreateVoiceState() override { return std::make_unique<ZeVoiceState>(this); }
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs, int32_t n,
                         bool flag) override;
};

const ZeProcessorType& ZeVoiceCounterTestType();
const ZeProcessorType& ZeVoiceDoubleTestType();

/// A modular plug-in whose catalogue holds the test family and the two voice plug-ins.
class ZeVoicedModularTestPlugin : public ZeAudioPluginModular
{
public:
    ZeVoicedModularTestPlugin()
    {
        AddTestProcessorTypes(*this);
        AddProcessorType(&ZeVoiceCounterTestType());
        AddProcessorType(&ZeVoiceDoubleTestType());
    }
};

/// A multi-effect host of three modules: "Gain" (GainTest), "Delay" (DelayTest), "Trim" (GainTest).
class ZeMultiTestPlugin : public ZeAudioPluginMulti
{
public:
    ZeMultiTestPlugin();
    ZeGainTestPlugin& gain() { return static_cast<ZeGainTestPlugin&>(GetModule(0).GetPlugin()); }
    ZeDelayTestPlugin& delay() { return static_cast<ZeDelayTestPlugin&>(GetModule(1).GetPlugin()); }
};

/// The last of several blocks of constant input (left, right; the side-chain silent): its last
/// output samples, and whether every sample of each output channel equalled them.
struct ZeConstantBlockResult
{
    float left = 0.0f;
    float right = 0.0f;
    bool flat = true;
};
ZeConstantBlockResult RunConstantBlocks(ZeTestHost& host, int32_t blocks, int32_t n, float left, float right);

/// Runs two warm-up blocks of n samples through the host, then counts the allocations of four
/// further blocks straight through the plug-in's ProcessBlock (0 is the only right answer).
int32_t CountBlockAllocations(ZeTestHost& host, int32_t n);

/// An audio thread for the tests of edits while blocks run: it processes blocks of 128 samples
/// of constant 0.5 (side-chain silent) through the host interface until stopped, and counts the
/// blocks whose output is not the input (every block must be processed by a network that passes
/// its input, or passed through while an edit holds the plug-in).
class ZeProcessingThread
{
public:
    explicit ZeProcessingThread(ZeTestHost& host);
    ~ZeProcessingThread();
    /// Waits for at least count blocks, then stops the thread; answers the wrong blocks.
    int32_t StopAfter(int32_t count);

private:
    ZeTestHost& m_host;
    std::atomic<bool> m_stop{false};
    std::atomic<int32_t> m_blocks{0};
    std::atomic<int32_t> m_wrong{0};
    std::thread m_thread;
};
