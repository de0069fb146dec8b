// The test plug-in family (a stereo gain with side-chain, a minimal sine instrument, a pass-through
// effect) and a null host adapter that records what the plug-in tells its host.
#pragma once

#include "modulation/ZeModulationSources.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <cmath>
#include <string>
#include <vector>

/// A host adapter that talks to no host: it records gestures, values, latencies and requests.
class ZeNullHostAdapter : public ZeAudioPluginInterface
{
public:
    void HostBeginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void HostAutomate(int32_t index, double value) override
    {
        log.push_back("automate " + std::to_string(index));
        values.push_back(value);
    }
    void HostEndEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
    void ReportLatency(int32_t samples) override
    {
        ZeAudioPluginInterface::ReportLatency(samples);
        latencies.push_back(samples);
    }
    void HostParametersChanged() override { ++namesChanged; }
    void HostSetBypass(bool bypass) override { log.push_back(bypass ? "bypass on" : "bypass off"); }
    bool HostResizeEditor(uint64_t size) override
    {
        resizes.push_back(size);
        return true;
    }

    std::vector<std::string> log;
    std::vector<double> values;
    std::vector<int32_t> latencies;
    std::vector<uint64_t> resizes;
    int32_t namesChanged = 0;
};

/// The test family's plug-ins start without the standard parts a product plug-in is given (MIDI
/// controllers, multiparameters, the parameter lock and devices), so that each test switches on
/// only what it looks at.
inline void ZeStartWithoutStandardParts(ZeAudioPlugin& plugin) noexcept
{
    plugin.SetSetupMIDIControllerCount(0);
    plugin.SetSetupMultiParameterCount(0);
    plugin.SetHasParameterLock(false);
    plugin.SetOffersDevices(false);
}

/// Copies every input channel to its output (the simplest effect), counting its calls and the
/// lengths of the sub-blocks it saw.
class ZeCopyTestPlugin : public ZeAudioPlugin
{
public:
    ZeCopyTestPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    int32_t GetProcessingLatency() override { return latency; }
    void ProcessMIDIEvent(const uint8_t* message) override { midi.push_back(message[1]); }

    std::vector<int32_t> subBlocks;
    std::vector<int32_t> midi;
    int32_t latency = 0;
};

/// A stereo gain with a side-chain: out = in x gain (ramped over the block when it changes) +
/// side-chain x mix. Optional extra percent parameters give automation something to do, and
/// multiparameters (built at the product set-up) something to drive.
class ZeGainTestPlugin : public ZeAudioPlugin
{
public:
    explicit ZeGainTestPlugin(int32_t extraParameters = 0, int32_t multiParameters = 0);
    ~ZeGainTestPlugin() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    /// A set-up starts processing afresh: the next block takes the gain without a ramp.
    void Setup_Locked() override;

    ZeDecibelParameter gain;
    ZeDoubleParameter sideChainMix{ZeDoubleLaw::Percent};
    std::vector<ZeDoubleParameter*> extras;
    double lastGain = 1.0;
    int32_t calls = 0;
    /// How often the device hook ran (the device test plug-ins).
    int32_t devicesLoaded = 0;
    void OnDeviceLoaded() override { ++devicesLoaded; }
    /// Puts the plug-in below parent (null: below none), as a hosted plug-in stands below its host,
    /// without the hosting itself.
    void SetParentPlugin(ZeAudioPlugin* parent) noexcept { m_parent = parent; }
};

/// A fixed delay of every channel by delay samples (set before the set-up), reported as its
/// latency: the latency-compensation peer of the test family.
class ZeDelayTestPlugin : public ZeAudioPlugin
{
public:
    explicit ZeDelayTestPlugin(int32_t delay = 64);
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    int32_t GetProcessingLatency() override { return delay; }
    int32_t GetProcessingTail() override { return tail; }

    int32_t delay;
    /// The longest delay its lines take without a new set-up (at least delay).
    int32_t room = 0;
    /// The tail it reports (-1: endless, the base's answer).
    int32_t tail = -1;
    std::vector<std::vector<float>> lines;
    int32_t position = 0;
};

/// A minimal sine instrument: note-on starts a sine at the note's frequency with the velocity as
/// amplitude, note-off stops it.
///
/// With SetupGainModulation it also has a gain parameter modulated by an envelope and a random
/// source of its own modulator set (one voice with its own seed), applied per sample.
class ZeSineTestPlugin : public ZeAudioPlugin
{
public:
    ZeSineTestPlugin();
    ~ZeSineTestPlugin() override;
    void ProcessMIDIEvent(const uint8_t* message) override;
    /// With the gain modulation, the voice's buffers sized for the block capacity set-up gave the set.
    void Setup_Locked() override;
    /// With the gain modulation, in sub-blocks of at most the set's block capacity.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    /// Registers "Gain" (0..1, default 1, Depth 1) and the sources "Env 1" and "Random"; the gain's
    /// modulation takes the envelope (amount 1) and the random source (amount -0.5); the voice's
    /// seed becomes seed.
    void SetupGainModulation(uint64_t seed);
    /// With the gain modulation, the sources' settings come first (as an instrument keeps them).
    void Store(ZeStoreContext& context) override;

    double frequency = 0.0;
    double amplitude = 0.0;
    double phase = 0.0;
    bool modulated = false;
    ZeDoubleParameter gain{ZeDoubleLaw::Percent};
    ZeModulatorSet modulators;
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeVoiceModulationState voice;
    std::vector<float> gainBuffer;
};

/// The device test plug-in: a gain with four extra parameters and eight multiparameters whose
/// devices come from the device list "DeviceTest" (three authored devices, "Warm", "Bright" and
/// "Wide", tests/data/plugin/devices/DeviceTest.devices, each with two device presets). It starts on the Easy screen;
/// its manual describes every device.
/// ZeInstallDeviceTestData copies the list and the preset files into the data folders under HOME
/// first (the list is read when the plug-in is initialised).
class ZeDeviceTestPlugin : public ZeGainTestPlugin
{
public:
    ZeDeviceTestPlugin();
    void StorePresetContent(ZeStoreContext& context) override;
};
/// Copies the device test plug-in's list into the machine-wide data root and writes its device
/// presets (two per device) into the per-user one (both under the current HOME or XDG_DATA_HOME).
void ZeInstallDeviceTestData();

/// The device test plug-in in device-folder mode: its devices are the files of the device folder
/// "DeviceFolderTestDevices" in the machine-wide data root (the browser lists the user's copy that
/// the first set-up makes, where products install devices), browsed through the categorizer
/// (extension "device", one category "Type" with the flags "Pad", "Lead" and "Editable").
/// ZeInstallDeviceFolderTestData writes the three devices of the device list there first, as
/// "Warm.device", "Bright.device" and "Wide.device", each with its two presets beside it (the
/// device test data is installed first).
class ZeDeviceFolderTestPlugin : public ZeGainTestPlugin
{
public:
    ZeDeviceFolderTestPlugin();
    void InitializePlugin() override;
    void StorePresetContent(ZeStoreContext& context) override;
};
void ZeInstallDeviceFolderTestData();

/// True when the whole tree of the plug-in's first undo snapshot is the tree a plain save makes
/// now (equal, with as many attributes).
bool FirstSnapshotIsAPlainSave(ZeAudioPlugin& plugin);
/// The same for the snapshot at index.
bool SnapshotIsAPlainSave(ZeAudioPlugin& plugin, int32_t index);

/// Registers the test family under "GainTest", "SineTest", "CopyTest", "DelayTest", "DeviceTest" and
/// "DeviceFolderTest" (and variants such as "GainMPTest" with multiparameters and "SineMIDITest" with MIDI
/// controllers).
void RegisterTestPlugins(ZePluginFactoryRegistry& registry);

/// A plug-in attached to a null host and set up for a rate, channels and block size.
struct ZeTestHost
{
    explicit ZeTestHost(ZeAudioPlugin* plugin, double rate = 48000.0, int32_t channels = 2);
    /// Runs one block of n samples through the host interface, with the host values of the block.
    void Process(int32_t n, const std::vector<ZeHostParameterValue>& values = {});
    ZeAudioPlugin& plugin() { return *adapter.GetPlugin(); }

    ZeNullHostAdapter adapter;
    int32_t stride = 2;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    /// The value every output sample holds before the block.
    float outputFill = 0.0f;
};
