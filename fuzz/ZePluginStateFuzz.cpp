// libFuzzer target: arbitrary bytes as the state chunk a host hands back to a plug-in, through
// ZeAudioPluginInterface::LoadState. The plug-in is a stereo effect of this file with a parameter of
// each common kind, modulators, multiparameters, MIDI controllers, an arpeggiator and a parameter
// lock, attached to a host that ignores what it is told. A chunk that does not load must fail with
// the framework's own warning and leave the plug-in's state as it was; a chunk that loads must save
// again (or be refused by the writer before anything reaches the host's stream), the saved chunk
// must load and save to the same tree, and the audio blocks after each load must run and give finite
// samples.
//
// Set ZE_PLUGIN_STATE_FUZZ_SEEDS to a folder to have the plug-in write the seed chunks of
// fuzz/corpus/pluginstate there on start.
#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Aborts with the line of the check that failed.
void Check(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "ZePluginStateFuzz.cpp:%d: check failed\n", line);
    std::abort();
}

/// The boxes shown since the last Take: a failed load's warning lands here instead of a window.
int32_t g_boxes = 0;

void CountBox(const ZeMessageBoxRequest&)
{
    ++g_boxes;
}

int32_t AnswerNone(const ZeMessageBoxRequest&)
{
    ++g_boxes;
    return -1;
}

int32_t TakeBoxes()
{
    const int32_t boxes = g_boxes;
    g_boxes = 0;
    return boxes;
}

/// A host that takes no gestures, values or requests.
class FuzzHost : public ZeAudioPluginInterface
{
public:
    void HostBeginEdit(int32_t) override {}
    void HostAutomate(int32_t, double) override {}
    void HostEndEdit(int32_t) override {}
};

const char* const kModes[] = {"Clean", "Warm", "Hot", "Broken"};

/// A stereo effect with a parameter of each common kind and the optional parts a full plug-in has,
/// so that every record of the stored state has something to load into. Its processing is a gain.
class FuzzPlugin : public ZeAudioPlugin
{
public:
    FuzzPlugin()
    {
        SetBusCounts(1, 1);
        m_multiParameterCount = 2;
        SetSetupMIDIControllerCount(2);
        SetHasArpeggiator(true);
        SetHasParameterLock(true);
        SetOffersDevices(false);
        gain.Initialize(this, ZeString("Gain"), ZeString(), ZeString());
        mix.SetupRange(this, ZeString("Mix"), ZeString(), ZeString(), 0.0, 1.0, 1.0);
        cutoff.SetupDefault_Frequency(this, ZeString("Cutoff"), ZeString(), ZeString(), 1000.0);
        mode.SetupChoice(this, ZeString("Mode"), ZeString(), ZeString(), kModes, 4, 1);
        active.SetupSwitch(this, ZeString("Active"), ZeString(), ZeString(), true);
        steps.SetupRange_Int(this, ZeString("Steps"), ZeString(), ZeString(), -8, 24, 3);
    }
    ~FuzzPlugin() override { ClearParameters(); }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        const float factor = static_cast<float>(std::exp(gain.GetValue() * 0.11512925464970228) * mix.GetValue());
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            for (int32_t k = 0; k < n; ++k)
                outputs[c][k] = inputs[c][k] * factor;
    }

    ZeDecibelParameter gain;
    ZeDoubleParameter mix{ZeDoubleLaw::Percent};
    ZeFrequencyParameter cutoff;
    ZeChoiceParameter mode;
    ZeSwitchParameter active;
    ZeValueParameter_Int steps;
};

constexpr int32_t kBlock = 64;

/// The plug-in on its host, set up for 48 kHz stereo, as a host's entry makes it.
struct Rig
{
    Rig()
    {
        plugin->SetHostChannelCount(2);
        plugin->SetName(ZeString("Fuzz Plug"));
        host.AttachPlugin(plugin, ZeString("Fuzz"));
        plugin->CreateModulators(2);
        host.SetSampleRate(48000.0);
        host.SetChannelCounts(2, 2);
        host.ApplyChannelConfiguration(false);
    }

    std::vector<uint8_t> Save()
    {
        ZeMemoryStream chunk;
        host.SaveState(chunk);
        const auto* bytes = static_cast<const uint8_t*>(chunk.GetData());
        return std::vector<uint8_t>(bytes, bytes + chunk.GetSize());
    }

    bool Load(const std::vector<uint8_t>& chunk)
    {
        return host.LoadState(chunk.data(), static_cast<int64_t>(chunk.size()));
    }

    /// Two blocks of a constant signal, with a run of the global event queue between them (what
    /// the first block handed to the GUI side runs, as the GUI's frame tick would run it); every
    /// output sample must be a number.
    void ProcessBlocks()
    {
        std::vector<float> in0(kBlock, 0.25f), in1(kBlock, -0.25f), out0(kBlock), out1(kBlock);
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        for (int32_t block = 0; block < 2; ++block)
        {
            if (block > 0)
                ZeGlobalEventQueue().Run();
            host.ProcessAudio(inputs, outputs, kBlock);
            for (int32_t k = 0; k < kBlock; ++k)
                Check(std::isfinite(out0[k]) && std::isfinite(out1[k]));
        }
    }

    FuzzHost host;
    FuzzPlugin* plugin = new FuzzPlugin();
};

/// Whether a multiparameter links to a parameter of the multiparameters (a value or a link's face).
bool DrivesMultiParameters(ZeAudioPlugin& plugin)
{
    const ZeString prefix("MultiParameters - ");
    for (int32_t m = 0; m < plugin.GetMultiParameterCount(); ++m)
    {
        const ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(m);
        for (int32_t l = 0; multi != nullptr && l < multi->GetLinkCount(); ++l)
            if (plugin.GetParameterID(multi->GetLink(l)->GetTargetIndex()).Find(prefix) == 0)
                return true;
    }
    return false;
}

/// Whether an enabled modulator moves a parameter that a multiparameter drives too: the blocks
/// before the first save leave it where the modulator put it, and every load puts it back where the
/// multiparameter does (the multiparameters are pushed to their targets after the values load).
bool ModulatesMultiParameterTargets(ZeAudioPlugin& plugin)
{
    for (int32_t k = 0; k < plugin.GetModulatorCount(); ++k)
    {
        ZeLFO* modulator = ZePluginModulation(plugin).GetModulator(k);
        if (modulator == nullptr || !modulator->Enabled.IsOn())
            continue;
        for (int32_t l = 0; l < modulator->GetLinkCount(); ++l)
            for (int32_t m = 0; m < plugin.GetMultiParameterCount(); ++m)
            {
                const ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(m);
                if (multi != nullptr && multi->HasLinkTo(modulator->GetLink(l)->GetTargetIndex()))
                    return true;
            }
    }
    return false;
}

/// The chunk a fresh plug-in saves: what a failed load must leave.
std::vector<uint8_t>* g_initial = nullptr;

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& chunk)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
}

void LoadTree(ZeXMLElement& tree, const std::vector<uint8_t>& chunk)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream in;
    in.AttachBuffer(const_cast<uint8_t*>(chunk.data()), static_cast<int64_t>(chunk.size()));
    tree.LoadFromStream(in);
}

/// The stored tree inside a chunk, as the plain (uncompressed) form the loader also takes.
std::vector<uint8_t> Uncompressed(const std::vector<uint8_t>& chunk)
{
    ZeXMLElement tree;
    LoadTree(tree, chunk);
    ZeMemoryStream out;
    tree.SaveToStream(out, false);
    const auto* bytes = static_cast<const uint8_t*>(out.GetData());
    return std::vector<uint8_t>(bytes, bytes + out.GetSize());
}

/// The seeds: the fresh state; a state with every parameter moved, the options switched, a
/// modulator linked to the gain and named multiparameters, as the plug-in saves it, in the plain
/// binary form, and as XML text inside zlib and plain; and the saved chunk with bytes in its middle
/// damaged.
void WriteSeeds(const std::string& folder)
{
    Rig rig;
    WriteSeed(folder, "initial.zestate", rig.Save());
    FuzzPlugin& plugin = *rig.plugin;
    plugin.gain.SetValue(-7.5);
    plugin.mix.SetValue(0.375);
    plugin.cutoff.SetValue(440.0);
    plugin.mode.SetIndex(3);
    plugin.active.SetOn(false);
    plugin.steps.SetValue(-5);
    plugin.SetOversamplingFactor(2);
    ZeLFO& lfo = *ZePluginModulation(plugin).GetModulator(0);
    ZeParameterLink* link = lfo.AddLink(plugin.FindParameterObject(&plugin.gain));
    link->m_value.SetValue(0.25);
    link->m_maxValue.SetValue(0.75);
    lfo.Enabled.SetOn(true);
    ZePluginModulation(plugin).GetMultiParameter(0)->Name = ZeString("Drive");
    ZePluginModulation(plugin).GetMultiParameter(1)->Name = ZeString("Tone");
    const std::vector<uint8_t> moved = rig.Save();
    WriteSeed(folder, "moved.zestate", moved);
    WriteSeed(folder, "moved_plain.zestate", Uncompressed(moved));
    ZeXMLElement::SetDisableZBL(true);
    const std::vector<uint8_t> text = rig.Save();
    WriteSeed(folder, "moved_xml.zestate", text);
    WriteSeed(folder, "moved_xml_plain.zestate", Uncompressed(text));
    ZeXMLElement::SetDisableZBL(false);
    std::vector<uint8_t> damaged = moved;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 8 && i < damaged.size(); ++i)
        damaged[i] ^= 0x5A;
    WriteSeed(folder, "damaged.zestate", damaged);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZeMessageBox::SetHook(&CountBox);
    ZeMessageBox::SetQuestionHook(&AnswerNone);
    // A host's entry installs its editor kit, and with it the modulation parts, before it sets a
    // plug-in up.
    static const ZeModulationEditorKit kKit;
    ZeEditorKit::Install(&kKit);
    if (const char* seeds = std::getenv("ZE_PLUGIN_STATE_FUZZ_SEEDS"))
        WriteSeeds(seeds);
    Rig rig;
    g_initial = new std::vector<uint8_t>(rig.Save());
    Check(!g_initial->empty() && TakeBoxes() == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig rig;
    TakeBoxes();
    if (!rig.host.LoadState(data, static_cast<int64_t>(size)))
    {
        // The warning was shown and nothing was applied.
        Check(TakeBoxes() == 1);
        Check(rig.Save() == *g_initial);
        rig.ProcessBlocks();
        return 0;
    }
    Check(TakeBoxes() == 0);
    rig.ProcessBlocks();

    // What loaded saves again, or the writer refuses it before the host's stream sees a byte.
    const std::vector<uint8_t> saved = rig.Save();
    if (TakeBoxes() != 0)
    {
        Check(saved.empty());
        return 0;
    }
    Check(!saved.empty());
    // The saved chunk is the plug-in's own: it loads, and saves to the same tree. Values stored in
    // another form than they are kept in (the frequency's logarithm) may move in their last bit
    // on the way, which the tree comparison allows; a multiparameter that drives a multiparameter
    // (itself among them) moves it again at every load, and so does one whose target a modulator
    // moves, so such a state is compared with nothing.
    Check(rig.Load(saved));
    Check(TakeBoxes() == 0);
    const std::vector<uint8_t> again = rig.Save();
    if (again != saved && !DrivesMultiParameters(*rig.plugin) && !ModulatesMultiParameterTargets(*rig.plugin))
    {
        ZeXMLElement first;
        ZeXMLElement second;
        LoadTree(first, saved);
        LoadTree(second, again);
        Check(first.Compare(second) == 0);
    }
    rig.ProcessBlocks();
    return 0;
}
