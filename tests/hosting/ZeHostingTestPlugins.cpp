/*
 * Supplies the plug-ins that hosting tests put into hosts, and the helpers that drive those hosts.
 * Catalogue entries and registry factories create the plug-ins by type name; the composite ones
 * get their modules before they are handed out. The voice plug-ins and the sine generator keep
 * their running values in a per-voice state object, so a voice carries on from block to block. The
 * helpers at the end feed constant input, which lets a test judge output by plain comparison,
 * count allocations, or process on a second thread while the test edits the host.
 */
#include "tests/hosting/ZeHostingTestPlugins.h"

#include "hosting/editors/ZeHostedPluginEditors.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>

namespace
{
// One name serves as display, type and base name, so a test finds an entry by the string it shows.
// The output count is fixed at 1; inputs is 0 for the generators and 1 or 2 for the effects.
ZeProcessorType MakeType(const char* name, int32_t inputs, ZeAudioPluginWithFX::Factory factory)
{
    ZeProcessorType type;
    type.displayName = ZeString::FromUTF8(name);
    type.typeName = ZeString::FromUTF8(name);
    type.baseName = ZeString::FromUTF8(name);
    type.inputCount = inputs;
    type.outputCount = 1;
    type.factory = factory;
    return type;
}
} // namespace

const ZeProcessorType& ZeGainTestType()
{
    // Built on the first call and kept for the rest of the run, so every call answers the same
    // address and nothing depends on the order in which static objects of different sources are
    // initialised.
    static const ZeProcessorType type = MakeType(
        "GainTest", 2, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeSineTestType()
{
    static const ZeProcessorType type = MakeType(
        "SineTest", 0, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeSineTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeCopyTestType()
{
    static const ZeProcessorType type = MakeType(
        "CopyTest", 1, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeDelayTestType()
{
    static const ZeProcessorType type = MakeType(
        "DelayTest", 1, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeDelayTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeVoiceCounterTestType()
{
    static const ZeProcessorType type =
        MakeType("VoiceCounterTest", 0,
                 [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeVoiceCounterTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeVoiceDoubleTestType()
{
    static const ZeProcessorType type =
        MakeType("VoiceDoubleTest", 1,
                 [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeVoiceDoubleTestPlugin(); });
    return type;
}

// The cast answers null for a missing state as well as for one of another type, and the owner test
// turns away a State built by another instance. A refused voice leaves the starts counter alone.
bool ZeVoiceCounterTestPlugin::StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    auto* own = dynamic_cast<State*>(state);
    if (own == nullptr || own->GetPlugin() != this)
        return false;
    own->count = 0;
    own->note = voice.note;
    own->released = false;
    ++starts;
    return true;
}

// Unlike the start, the event is counted even when the state does not fit, and the state's owner
// is not compared.
void ZeVoiceCounterTestPlugin::ReleaseVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* state)
{
    if (auto* own = dynamic_cast<State*>(state); own != nullptr)
        own->released = true;
    ++releases;
}

void ZeVoiceCounterTestPlugin::EndVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/)
{
    ++ends;
}

// The count lives in the state, so it runs on across blocks: two blocks of 64 samples give 1 to
// 64, then 65 to 128. A jump or a repeat in the output therefore shows a lost, doubled or
// restarted block.
int32_t ZeVoiceCounterTestPlugin::ProcessVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* state, float** /*inputs*/,
                                               float** outputs, int32_t n, bool /*flag*/)
{
    auto* own = dynamic_cast<State*>(state);
    if (own == nullptr || own->GetPlugin() != this)
        return 3;
    // At least one and at most two channels are written: a stride of 0 counts as 1, a stride of 6
    // still fills only two.
    const int32_t stride = std::max(1, GetStride());
    for (int32_t i = 0; i < n; ++i)
    {
        // Raised once per sample, outside the channel loop, so both channels carry the same
        // number; raised before the write, so the first sample after a start is 1.
        ++own->count;
        for (int32_t k = 0; k < std::min(2, stride); ++k)
            if (outputs[k] != nullptr)
                outputs[k][i] = static_cast<float>(own->count);
    }
    return 0;
}

int32_t ZeVoiceDoubleTestPlugin::ProcessVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* state, float** inputs,
                                              float** outputs, int32_t n, bool /*flag*/)
{
    if (state == nullptr || state->GetPlugin() != this)
        return 3;
    const int32_t stride = std::max(1, GetStride());
    for (int32_t k = 0; k < std::min(2, stride); ++k)
    {
        // Either the whole input array or a single channel may be null; the output is then written
        // as silence, so no old samples stay in the buffer.
        const float* in = inputs != nullptr ? inputs[k] : nullptr;
        if (outputs[k] == nullptr)
            continue;
        for (int32_t i = 0; i < n; ++i)
            outputs[k][i] = in != nullptr ? in[i] * 2.0f : 0.0f;
    }
    return 0;
}

void AddTestProcessorTypes(ZeAudioPluginProcessorHost& host)
{
    host.AddProcessorType(&ZeGainTestType());
    host.AddProcessorType(&ZeSineTestType());
    host.AddProcessorType(&ZeCopyTestType());
    host.AddProcessorType(&ZeDelayTestType());
}

// The order of creation fixes the module indices. gain() and delay() cast modules 0 and 1 to their
// concrete classes without a check, so a new module belongs after these.
ZeMultiTestPlugin::ZeMultiTestPlugin()
{
    new Module(*this, ZeString("Gain"), ZeString("Gain"),
               [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    new Module(*this, ZeString("Delay"), ZeString("Delay"),
               [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeDelayTestPlugin(); });
    new Module(*this, ZeString("Trim"), ZeString("Trim"),
               [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
}

ZeFXChainTestPlugin::ZeFXChainTestPlugin()
{
    SetBusCounts(1, 1);
    gain.Initialize(this, ZeString("Gain"), ZeString(),
                    ZeString("<name>Gain</name> of the signal before the effects."));
}

void ZeFXChainTestPlugin::ProcessBeforeEffects(float** inputs, float** outputs, int32_t n)
{
    // The base call comes first because the loop below scales in place what already stands in the
    // outputs.
    ZeAudioPluginWithEffectPipeline::ProcessBeforeEffects(inputs, outputs, n);
    // Decibels to a linear factor, worked out once per block: 0 dB gives 1, about 6.02 dB gives 2,
    // and -6.02 dB gives 0.5.
    const auto factor = static_cast<float>(std::exp(gain.GetValue() * 0.11512925464970228));
    for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
        for (int32_t k = 0; k < n; ++k)
            outputs[c][k] *= factor;
}

void RegisterHostingTestPlugins(ZePluginFactoryRegistry& registry)
{
    registry.Register(ZeString("FXChainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                      {
                          // The effects the FX list offers.
                          static const bool ready = []
                          {
                              // Runs only when the first chain plug-in is created; later ones skip
                              // it, so the shared effect registry is filled once from here.
                              RegisterTestPlugins(ZeEffectPipeline::GetEffectRegistry());
                              return true;
                          }();
                          (void)ready;
                          return new ZeFXChainTestPlugin();
                      });
    registry.Register(ZeString("MultiTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeMultiTestPlugin(); });
    registry.Register(ZeString("SineSynthTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeSineSynthTestPlugin(); });
    registry.Register(ZeString("OrderTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                      {
                          auto* order = new ZeOrderTestPlugin();
                          order->AddModuleLast(ZeGainTestType());
                          order->AddModuleLast(ZeDelayTestType());
                          return order;
                      });
    registry.Register(ZeString("SelectorTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                      {
                          auto* selector = new ZeSelectorTestPlugin();
                          selector->AddSelectorModule(ZeGainTestType());
                          selector->AddSelectorModule(ZeDelayTestType());
                          return selector;
                      });
    registry.Register(ZeString("ModularTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                      {
                          auto* modular = new ZeModularTestPlugin();
                          modular->PlaceModule(0, 0, ZeGainTestType(), false);
                          modular->PlaceModule(0, 1, ZeDelayTestType(), false);
                          return modular;
                      });
    registry.Register(ZeString("MBTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeMBTestPlugin(3, true); });
}

namespace
{
/// The sine's phase of one voice.
class ZeSinePhaseState : public ZeVoiceState
{
public:
    // A generator makes this state, so it names no owning plug-in. The generator casts to it
    // unchecked, so the states passed in must come from CreateGeneratorVoice.
    ZeSinePhaseState() noexcept
        : ZeVoiceState(nullptr)
    {
    }
    // Counted in turns rather than radians, and kept from 0 up to 1.
    double phase = 0.0;
};
} // namespace

std::unique_ptr<ZeVoiceState> ZeSineVoiceGenerator::CreateGeneratorVoice()
{
    return std::make_unique<ZeSinePhaseState>();
}

void ZeSineVoiceGenerator::ResetGeneratorVoice(ZeVoiceState& state) noexcept
{
    static_cast<ZeSinePhaseState&>(state).phase = 0.0;
}

// Starting at phase 0 makes the first sample 0 and each note's waveform repeatable, even when a
// state is used again.
bool ZeSineVoiceGenerator::OnVoiceStart(ZeSynthesizerVoice&, ZeVoiceState* state)
{
    if (state != nullptr)
        static_cast<ZeSinePhaseState*>(state)->phase = 0.0;
    started.fetch_add(1);
    return true;
}

int32_t ZeSineVoiceGenerator::RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers,
                                          int32_t buses, int32_t channels, int32_t n, bool) noexcept
{
    auto& s = *static_cast<ZeSinePhaseState*>(state);
    for (int32_t i = 0; i < n; ++i)
    {
        // A glide buffer gives a frequency for each sample; without one the voice's fixed
        // frequency holds for the block. The pitch factor applies to both.
        const double f = (voice.glideBuffer != nullptr ? voice.glideBuffer[i] : voice.frequency) * voice.pitchFactor;
        // The sample is taken before the phase moves on. At 12000 Hz and a rate of 48000 the phase
        // steps by 0.25, which gives 0, 0.5, 0, -0.5.
        const auto v = static_cast<float>(0.5 * std::sin(6.283185307179586 * s.phase));
        s.phase += f / sampleRate;
        // Taking off the whole turns keeps the phase small, so long notes lose no precision: 1.15
        // becomes 0.15.
        s.phase -= std::floor(s.phase);
        // The buffers form one flat list over all buses, so two buses of two channels are four
        // pointers.
        for (int32_t k = 0; k < buses * channels; ++k)
            buffers[k][i] = v;
    }
    return 0;
}

ZeSineSynthTestPlugin::ZeSineSynthTestPlugin(bool withTrigger)
{
    hasTriggerSwitch = withTrigger;
    // The envelope's values become its parameters' defaults in SetupGlobals.
    ZeADSR& adsr = GetGlobalEnvelope().adsr;
    adsr.settings.Attack = 0.005;
    adsr.settings.Decay = 0.0;
    adsr.settings.Sustain = 1.0;
    adsr.settings.Release = 0.05;
    adsr.effective = adsr.settings;
    adsr.Update();
    SetupGlobals();
    SetGenerator(nullptr, &generator);
}

// Takes over the processing rate after the base setup. With the default of 48000 left in place, a
// 440 Hz note processed at 96000 would sound at 880 Hz.
void ZeSineSynthTestPlugin::Setup_Locked()
{
    ZeSynthesizer::Setup_Locked();
    generator.sampleRate = GetProcessingSampleRate();
}

// Only the last block is judged; the earlier ones give delays and smoothing time to settle. Both
// blocks and n must be at least 1, since the results are read at index n - 1.
ZeConstantBlockResult RunConstantBlocks(ZeTestHost& host, int32_t blocks, int32_t n, float left, float right)
{
    ZeConstantBlockResult result;
    for (int32_t b = 0; b < blocks; ++b)
    {
        for (size_t i = 0; i < host.inputs.size(); ++i)
        {
            const float value = i == 0 ? left : i == 1 ? right : 0.0f;
            host.inputs[i].assign(static_cast<size_t>(n), value);
        }
        host.Process(n);
    }
    result.left = host.outputs[0][static_cast<size_t>(n - 1)];
    result.right = host.outputs.size() > 1 ? host.outputs[1][static_cast<size_t>(n - 1)] : 0.0f;
    for (int32_t k = 0; k < n; ++k)
    {
        // Compared exactly, without a tolerance, so even the smallest ripple or a ramp still
        // running clears the flag.
        if (host.outputs[0][static_cast<size_t>(k)] != result.left)
            result.flat = false;
        if (host.outputs.size() > 1 && host.outputs[1][static_cast<size_t>(k)] != result.right)
            result.flat = false;
    }
    return result;
}

int32_t CountBlockAllocations(ZeTestHost& host, int32_t n)
{
    RunConstantBlocks(host, 2, n, 0.5f, 0.25f);
    ZeAudioPlugin& plugin = host.plugin();
    // Counting begins after the warm-up, so buffers grown in the first blocks do not count. The
    // loop calls the plug-in directly, which keeps the input refills of RunConstantBlocks out of
    // the result.
    ZeAllocationCount count;
    for (int32_t b = 0; b < 4; ++b)
        plugin.ProcessBlock(plugin.GetInputBusCount() > 0 ? host.inputPointers.data() : nullptr,
                            host.outputPointers.data(), n, plugin.GetTimeInfo());
    return count.Count();
}

ZeProcessingThread::ZeProcessingThread(ZeTestHost& host)
    : m_host(host)
{
    // Started in the constructor's body, when the stop flag and the counters it uses are already
    // initialised.
    m_thread = std::thread(
        [this]
        {
            std::vector<std::vector<float>> in(4, std::vector<float>(128, 0.5f));
            in[2].assign(128, 0.0f);
            in[3].assign(128, 0.0f);
            std::vector<float> outL(128), outR(128);
            float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
            float* outputs[2] = {outL.data(), outR.data()};
            while (!m_stop.load())
            {
                // A value that no right block yields: without it, a call that wrote nothing would
                // leave the 0.5 of the block before and pass as right.
                outL.assign(128, -9.0f);
                m_host.adapter.ProcessAudio(inputs, outputs, 128, nullptr, 0);
                if (outL[127] != 0.5f || outR[0] != 0.5f)
                    m_wrong.fetch_add(1);
                // Raised after the verdict, so once StopAfter sees a count, the wrong blocks among
                // them are already recorded.
                m_blocks.fetch_add(1);
            }
        });
}

// After StopAfter the thread is already joined and the test skips it. Otherwise the join is
// needed, as destroying a running std::thread ends the program.
ZeProcessingThread::~ZeProcessingThread()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

// Joins before reading the wrong blocks, so the block still running at the stop is included. Call
// it once per object: a second join on the finished thread would throw.
int32_t ZeProcessingThread::StopAfter(int32_t count)
{
    while (m_blocks.load() < count)
        std::this_thread::yield();
    m_stop.store(true);
    m_thread.join();
    return m_wrong.load();
}
