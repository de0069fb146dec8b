/*
 * Small plug-ins with predictable output, the device data that two of them need, and a host that
 * runs them block by block. The factories in RegisterTestPlugins make the plug-ins, and those for
 * the device plug-ins install the data first, because it has to be on disk before initialisation
 * reads it. ZeTestHost attaches a plug-in, fixes its channels and then passes buffers to
 * ProcessBasicPlugin through the adapter. State that runs on from block to block, such as the last
 * gain, the delay lines and the sine's phase, lives in the plug-ins.
 */
#include "ZeTestPlugins.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZeDeviceInfo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

void ZeCopyTestPlugin::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    subBlocks.push_back(n);
    for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
    {
        if (outputs[c] == nullptr)
            continue;
        // A missing input, as a whole or for this channel, gives silence. Equal pointers mean
        // processing in place: the samples are already there, and memcpy must not be given
        // overlapping buffers.
        if (inputs == nullptr || inputs[c] == nullptr)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(n));
        else if (inputs[c] != outputs[c])
            std::memcpy(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(n));
    }
}

ZeGainTestPlugin::ZeGainTestPlugin(int32_t extraParameters, int32_t multiParameters)
{
    ZeStartWithoutStandardParts(*this);
    SetBusCounts(2, 1);
    // This has to follow ZeStartWithoutStandardParts, which asks for no multiparameters.
    m_multiParameterCount = multiParameters;
    gain.Initialize(this, ZeString("Gain"), ZeString(), ZeString("<name>Gain</name> of the signal."));
    sideChainMix.SetupRange(this, ZeString("Side-chain mix"), ZeString("SideMix"), ZeString(), 0.0, 1.0, 0.0);
    for (int32_t i = 0; i < extraParameters; ++i)
    {
        auto* extra = new ZeDoubleParameter(ZeDoubleLaw::Percent);
        // The extras are named from "1" upwards, as i starts at 0.
        extra->SetupRange(this, ZeString::FromInteger(i + 1), ZeString(), ZeString(), 0.0, 1.0, 0.0);
        extras.push_back(extra);
    }
}

ZeGainTestPlugin::~ZeGainTestPlugin()
{
    // The parameters are cleared before the extras are deleted, so that the plug-in keeps no
    // pointers to freed objects.
    ClearParameters();
    for (ZeDoubleParameter* extra : extras)
        delete extra;
}

void ZeGainTestPlugin::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    // The factor is ln(10) / 20, so the exponential turns decibels into a linear gain: 0 dB gives
    // 1 and -20 dB gives 0.1.
    lastGain = std::exp(gain.GetValue() * 0.11512925464970228);
}

void ZeGainTestPlugin::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    // The gain ramps linearly from the last block's gain to the new one.
    ++calls;
    const double target = std::exp(gain.GetValue() * 0.11512925464970228);
    double start = target;
    double step = 0.0;
    // A smaller change counts as none: the block runs at the target and lastGain stays as it is.
    // Otherwise the ramp starts at the old gain and stops one step short of the target, where the
    // next block takes over. From 1 to 2 over four samples the gains are 1, 1.25, 1.5 and 1.75,
    // and the next block starts at 2.
    if (std::fabs(target - lastGain) >= 1e-10)
    {
        start = lastGain;
        step = (target - lastGain) / n;
        lastGain = target;
    }
    const float mix = static_cast<float>(sideChainMix.GetValue());
    const int32_t stride = GetStride();
    for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
    {
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        // The channel pointers lie bus after bus, stride pointers for each bus. With a stride of 2
        // the main input is inputs[0] and inputs[1], and the side-chain is inputs[2] and
        // inputs[3].
        const float* side = inputs != nullptr && GetInputBusCount() > 1 ? inputs[stride + c] : nullptr;
        float* out = outputs[c];
        // One loop per case, each plain enough for the compiler to vectorise; every sample is
        // computed exactly as in one loop with the tests inside.
        if (in == nullptr)
        {
            // Without a main input the side-chain still sounds. Adding 0.0f turns a product of
            // -0.0 into 0.0, so dropping it could change the sign of a zero sample.
            for (int32_t k = 0; k < n; ++k)
                out[k] = side != nullptr ? 0.0f + side[k] * mix : 0.0f;
        }
        else if (side == nullptr)
        {
            for (int32_t k = 0; k < n; ++k)
                out[k] = in[k] * static_cast<float>(start + k * step);
        }
        else
        {
            // The gain is worked out in double from k rather than summed up, so rounding errors
            // don't build up over the block. Only the main input takes the gain; the side-chain
            // has its own mix.
            for (int32_t k = 0; k < n; ++k)
                out[k] = in[k] * static_cast<float>(start + k * step) + side[k] * mix;
        }
    }
}

ZeDelayTestPlugin::ZeDelayTestPlugin(int32_t delay)
    : delay(delay)
{
    ZeStartWithoutStandardParts(*this);
    SetBusCounts(1, 1);
}

void ZeDelayTestPlugin::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    // At least one line of at least one sample exists even for a delay of 0. The length also
    // covers room, so that delay can be raised up to room while processing without touching the
    // memory.
    lines.assign(static_cast<size_t>(std::max(1, GetMaximalChannelCount())),
                 std::vector<float>(static_cast<size_t>(std::max({1, delay, room})), 0.0f));
    position = 0;
}

void ZeDelayTestPlugin::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    // The lines were counted at set-up, so more active channels than that must not index past
    // them.
    const int32_t channels = std::min(GetActiveChannelCount(), static_cast<int32_t>(lines.size()));
    // Every channel starts from the same position, and the shared position moves on only after the
    // last one. With no channels, end keeps the old value.
    int32_t end = position;
    for (int32_t c = 0; c < channels; ++c)
    {
        std::vector<float>& line = lines[static_cast<size_t>(c)];
        int32_t p = position;
        for (int32_t k = 0; k < n; ++k)
        {
            // The input is read before the output sample is written, so both may be the same
            // buffer.
            const float in = inputs != nullptr && inputs[c] != nullptr ? inputs[c][k] : 0.0f;
            if (delay <= 0)
            {
                outputs[c][k] = in;
                continue;
            }
            // The old sample is taken out before the new one goes in, which makes the delay exact.
            // With a delay of 1 the index stays 0 and each output is the previous input.
            const float out = line[static_cast<size_t>(p)];
            line[static_cast<size_t>(p)] = in;
            outputs[c][k] = out;
            // The ring wraps at delay and not at the length of the line, which may be longer. The
            // test is >= because delay may have been lowered below the current position since the
            // last block.
            if (++p >= delay)
                p = 0;
        }
        end = p;
    }
    position = end;
}

ZeSineTestPlugin::ZeSineTestPlugin()
{
    ZeStartWithoutStandardParts(*this);
    SetBusCounts(0, 1);
    // An instrument: its editor plays it from the piano view, shown open.
    m_takesMIDI = true;
    GetEditorOptions().showPianoView = true;
    GetEditorRecord().pianoViewCollapsed = false;
}

ZeSineTestPlugin::~ZeSineTestPlugin() = default;

void ZeSineTestPlugin::SetupGainModulation(uint64_t seed)
{
    gain.SetupRange(this, ZeString("Gain"), ZeString("Gain"), ZeString(), 0.0, 1.0, 1.0);
    envelope.Setup(this, ZeString());
    random.Setup(this, ZeString());
    // The order of the Add calls fixes the source indices: the envelope is 0 and the random source
    // is 1, as the slots below use them.
    modulators.Add(&envelope, ZeString("Env 1"), envelope.GetDescription());
    modulators.Add(&random, ZeString("Random"), random.GetDescription());
    modulators.RebuildNameIndex();
    gain.SetModulatable(&modulators, true);
    // The modulation is dereferenced without a test, so SetModulatable has to come first.
    ZeParameterModulation& modulation = *gain.GetModulation();
    modulation.AddSlot(0, 1.0, 1.0);
    modulation.AddSlot(1, -0.5, 1.7e308);
    modulators.BindEngine(this);
    modulators.AllocateVoiceState(voice);
    voice.SetSeed(seed);
    // This length also caps the sub-blocks in ProcessBasicPlugin, so both stay in step if it is
    // changed.
    gainBuffer.assign(4096, 0.0f);
    // The other methods use the set and the voice only when this is true, so it is set once
    // everything is in place.
    modulated = true;
}

void ZeSineTestPlugin::Store(ZeStoreContext& context)
{
    if (modulated)
        modulators.Store(context);
    ZeAudioPlugin::Store(context);
}

void ZeSineTestPlugin::ProcessMIDIEvent(const uint8_t* message)
{
    // The channel in the low four bits is dropped, so the instrument answers on every MIDI
    // channel.
    const uint8_t status = message[0] & 0xF0;
    if (status == 0x90 && message[2] > 0)
    {
        // Note 69 is 440 Hz and twelve notes double the frequency: 81 gives 880 Hz and 57 gives
        // 220 Hz.
        frequency = 440.0 * std::pow(2.0, (message[1] - 69) / 12.0);
        amplitude = message[2] / 127.0;
        // Each note starts at a zero of the sine, so its output doesn't depend on what was played
        // before.
        phase = 0.0;
        if (modulated)
        {
            voice.note = message[1];
            voice.velocity = amplitude;
            modulators.StartVoice(voice);
        }
    }
    else if (status == 0x80 || status == 0x90)
    {
        // With modulation the amplitude stays, so that the envelope can shape the release.
        // Clearing it would cut the sound at once.
        if (modulated)
            modulators.NoteOffVoice(voice);
        else
            amplitude = 0.0;
    }
}

void ZeSineTestPlugin::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    // The set took the longest block as its block capacity: the voice's buffers follow it here.
    if (modulated)
        modulators.ReserveVoiceBuffers(voice);
}

void ZeSineTestPlugin::ProcessBasicPlugin(float**, float** outputs, int32_t n)
{
    // The phase counts cycles rather than radians, so this is the part of a cycle per sample: 480
    // Hz at 48000 Hz gives 0.01.
    const double increment = frequency / GetProcessingSampleRate();
    // The sources run once per voice and sub-block, in sub-blocks that the voice's buffers hold; the
    // gain reads them per sample.
    const int32_t step =
        modulated ? std::min(modulators.GetBlockCapacity(), static_cast<int32_t>(gainBuffer.size())) : n;
    // With a step of 512, a block of 1200 samples runs as 512, 512 and 176. The block capacity has
    // to be positive, or the loop would not move on. Without modulation the whole block is one
    // pass.
    for (int32_t done = 0; done < n; done += step)
    {
        const int32_t l = std::min(step, n - done);
        if (modulated)
        {
            // Rate and tempo are handed over before the sources run, in every sub-block. The
            // global part comes before the voice, and the gain is rendered last because it reads
            // what the sources have produced.
            modulators.GetTimeInfo().sampleRate = GetProcessingSampleRate();
            modulators.GetTimeInfo().tempo = GetTimeInfo().tempo;
            modulators.ProcessGlobal(l);
            modulators.ProcessVoice(voice, l);
            gain.RenderModulatedBuffer(&voice.context, l, gainBuffer.data());
        }
        for (int32_t k = 0; k < l; ++k)
        {
            const double g = modulated ? gainBuffer[static_cast<size_t>(k)] : 1.0;
            const float v = static_cast<float>(amplitude * g * std::sin(6.283185307179586 * phase));
            phase += increment;
            // One subtraction is enough while the frequency is below the sample rate: the phase
            // starts under 1 and grows by less than 1.
            if (phase >= 1.0)
                phase -= 1.0;
            // The instrument is mono, so every active channel gets the same sample, placed after
            // the sub-blocks already done.
            for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
                outputs[c][done + k] = v;
        }
    }
}

ZeDeviceTestPlugin::ZeDeviceTestPlugin()
    : ZeGainTestPlugin(4, 8)
{
    // The base constructor has switched devices off through ZeStartWithoutStandardParts, so they
    // are switched on again here, after it.
    m_hasDevices = true;
    m_deviceList = true;
    m_devicePresets = true;
    m_startOnEasyScreen = true;
    GetDeviceView().deviceEditMode = false;
    // These names have to match the files that ZeInstallDeviceTestData writes,
    // "DeviceTest.devices" and "DeviceTest_Warm.presets" among them.
    m_pluginIdentifier = ZeString("DeviceTest");
    m_deviceListName = ZeString("DeviceTest");
    m_dataFolderName = ZeString("DeviceTest");
    m_presetPrefix = ZeString("DeviceTest");
    m_documentDevices = true;
}

void ZeDeviceTestPlugin::StorePresetContent(ZeStoreContext& context)
{
    // A device preset holds just the multiparameter values, the content that the installed preset
    // files carry in their "MP" elements.
    ZePluginModulation(*this).StoreMultiParameterValues(context, true);
}

namespace
{
// The family's data is installed whenever one of its device plug-ins is made, and most of the time
// it is installed already: a file that holds what the install would write is left alone, so that
// making the plug-in writes (and waits for the disk) only where the data was changed or is missing.

/// True when the file at path holds exactly the size bytes at data.
bool FileHolds(const ZeString& path, const void* data, int64_t size)
{
    if (!ZeFile::FileExists(path, false))
        return false;
    try
    {
        ZeFileStream file(path, ZeFileStream::kRead);
        // A different size settles the question without reading the content.
        if (file.GetSize() != size)
            return false;
        std::vector<uint8_t> held(static_cast<size_t>(size));
        // A short read counts as a difference. The test for 0 keeps memcmp from getting the null
        // pointer that an empty vector may return.
        return file.Read(held.data(), size) == size &&
               (size == 0 || std::memcmp(held.data(), data, static_cast<size_t>(size)) == 0);
    }
    catch (const ZeException&)
    {
        // A file that can't be read counts as different, so the caller writes it again.
        return false;
    }
}

/// Copies the file unless the target holds its bytes already.
void InstallCopy(const ZeString& from, const ZeString& to)
{
    ZeMemoryStream bytes;
    {
        // The inner block closes the source before CopyFile opens it again. After a short read
        // bytes stays empty, so a target with content is copied anew.
        ZeFileStream source(from, ZeFileStream::kRead);
        std::vector<uint8_t> data(static_cast<size_t>(source.GetSize()));
        if (source.Read(data.data(), static_cast<int64_t>(data.size())) == static_cast<int64_t>(data.size()))
            bytes.Write(data.data(), static_cast<int64_t>(data.size()));
    }
    if (!FileHolds(to, bytes.GetData(), bytes.GetSize()))
        ZeFile::CopyFile(from, to);
}

/// The tree saved as SaveToFile(path, compress) saves it, unless the file holds those bytes already.
void InstallTree(const ZeXMLElement& tree, const ZeString& path, bool compress)
{
    ZeMemoryStream bytes;
    // This choice has to follow the format that SaveToFile writes. If the two differed, the
    // comparison would fail and each install would write the file again.
    if (ZeXMLElement::GetDisableZBL())
        tree.SaveXML(bytes, compress, false);
    else
        tree.SaveToStream(bytes, compress);
    if (!FileHolds(path, bytes.GetData(), bytes.GetSize()))
        tree.SaveToFile(path, compress);
}

/// The tree's XML text.
std::string XMLText(const ZeXMLElement& tree)
{
    // The text is uncompressed, so two trees can be compared as strings.
    ZeMemoryStream bytes;
    tree.SaveXML(bytes, false, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

/// True when the categorizer holds the item with these include masks and its file holds the
/// content with the info and the state (the content itself is left as it is).
bool CategorizerHolds(const ZeCategorizer& categorizer, const ZeString& name, const ZeCategoryState& state,
                      const ZeDeviceInfo& info, ZeXMLElement& content)
{
    const ZeCategorizerItem* item = categorizer.FindItem(name);
    // An item that is unknown or filed under other flags has to be stored again, whatever its file
    // holds.
    if (item == nullptr || std::memcmp(item->state.include, state.include, sizeof(state.include)) != 0)
        return false;
    try
    {
        ZeXMLElement stored;
        categorizer.LoadItemFile(name, stored);
        SaveCategoryItemInfo(info, content);
        // What StoreItem writes: the content with the info and the category state.
        ZeMemoryStream copy;
        // The copy goes through XML text, so the expected tree has been saved and parsed once, as
        // the stored one has. The stream must be rewound before the load, or nothing would be left
        // to read.
        content.SaveXML(copy, false, false);
        copy.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement expected;
        expected.LoadXML(copy);
        SaveCategoryItemInfo(info, expected);
        categorizer.SaveCategoryState(state, expected);
        return XMLText(stored) == XMLText(expected);
    }
    catch (const ZeException&)
    {
        // A missing or damaged item file ends up here, and the caller then stores the item again.
        return false;
    }
}
} // namespace

void ZeInstallDeviceTestData()
{
    const ZeString source = ZeString::FromUTF8(ZE_TEST_DATA_DIR "/plugin/devices");
    InstallCopy(ZeFile::CombinePath(source, ZeString("DeviceTest.devices")),
                ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices")));
    // Two presets per device: a name and the eight multiparameter values ("MP").
    struct Preset
    {
        const char* device;
        const char* name;
        double values[8];
    };
    static const Preset kPresets[] = {
        {"Warm", "Soft", {0.1, 0.4, 0.3, 0.6, 0.2, 0.3, 0.4, 0.5}},
        {"Warm", "Hot", {0.9, 0.7, 0.5, 0.8, 0.6, 0.7, 0.8, 0.9}},
        {"Bright", "Glass", {0.2, 1.0, 0.1, 0.4, 0.0, 0.3, 1.0, 0.9}},
        {"Bright", "Steel", {0.7, 0.8, 0.6, 0.5, 0.5, 0.5, 0.5, 0.5}},
        {"Wide", "Room", {0.2, 0.5, 0.7, 0.5, 0.3, 0.5, 0.5, 0.5}},
        {"Wide", "Hall", {0.3, 0.4, 1.0, 0.8, 0.2, 0.6, 0.5, 0.5}},
    };
    for (const char* device : {"Warm", "Bright", "Wide"})
    {
        ZeXMLElement file(ZeString("Presets"));
        for (const Preset& preset : kPresets)
        {
            // Each file takes just its own device's rows: the one for "Warm" gets "Soft" and
            // "Hot".
            if (std::strcmp(preset.device, device) != 0)
                continue;
            auto* element = new ZeXMLElement(ZeString("preset"));
            element->SetAttribute(ZeString("name"), ZeVariant(ZeString::FromLatin1(preset.name)));
            element->SetAttribute(ZeString("#"), ZeVariant(true));
            auto* mp = new ZeXMLElement(ZeString("MP"));
            // The eight values go in as the raw memory of the array, 64 bytes, so their number and
            // order have to match the plug-in's eight multiparameters.
            mp->SetBuffer(preset.values, sizeof(preset.values), true);
            element->AppendSubItem(mp);
            file.AppendSubItem(element);
        }
        ZeString name("DeviceTest_");
        name.Append(ZeString::FromLatin1(device)).Append(ZeString(".presets"));
        // The name is the preset prefix, an underscore and the device, for example
        // "DeviceTest_Bright.presets". ZeInstallDeviceFolderTestData reads the files back under
        // the same names.
        InstallTree(file, ZeModule::GetRootDataPath_File_User(name, false), true);
    }
}

namespace
{
void DeviceFolderTestCategories(ZeCategorizer& categorizer)
{
    // The null ends the list, as no count is passed along.
    static const char* const kType[] = {"Pad", "Lead", "Editable", nullptr};
    // The plug-in and the installer both come through here, and a categorizer that has its
    // category already must not get a second one.
    if (categorizer.GetCategoryCount() == 0)
        categorizer.AddCategory(ZeString("Type"), kType);
}

void DeviceFolderTestSetup(ZeCategorizer& categorizer, const ZeString& folder)
{
    // The installer's categorizer needs the same categories as the plug-in's, because an item's
    // state refers to them by bit position.
    categorizer.SetFolder(folder);
    categorizer.SetDefaultExtensions(ZeString("device"));
    categorizer.SetKeyText(ZeString("DeviceFolderTest"));
    categorizer.SetVersion(ZeString("1"));
    DeviceFolderTestCategories(categorizer);
}
} // namespace

ZeDeviceFolderTestPlugin::ZeDeviceFolderTestPlugin()
    : ZeGainTestPlugin(4, 8)
{
    m_hasDevices = true;
    // The devices come from the folder here and not from a device list, which is what sets this
    // plug-in apart from ZeDeviceTestPlugin.
    m_deviceList = false;
    m_devicePresets = true;
    m_pluginIdentifier = ZeString("DeviceFolderTest");
    m_dataFolderName = ZeString("DeviceFolderTest");
    m_presetPrefix = ZeString("DeviceFolderTest");
}

void ZeDeviceFolderTestPlugin::InitializePlugin()
{
    // The categories are added before the base initialises, so that they are there when it first
    // uses the categorizer.
    DeviceFolderTestCategories(GetDeviceBrowserState().categorizer);
    ZeGainTestPlugin::InitializePlugin();
}

void ZeDeviceFolderTestPlugin::StorePresetContent(ZeStoreContext& context)
{
    ZePluginModulation(*this).StoreMultiParameterValues(context, true);
}

void ZeInstallDeviceFolderTestData()
{
    // This comes first because the loop below copies the preset files that it writes.
    ZeInstallDeviceTestData();
    ZeXMLElement list;
    list.LoadFromFile(ZeString::FromUTF8(ZE_TEST_DATA_DIR "/plugin/devices/DeviceTest.devices"));
    ZeCategorizer categorizer;
    const ZeString folder = ZeModule::GetRootDataPath_File_Global(ZeString("DeviceFolderTestDevices"));
    ZeFile::CreatePath(folder);
    DeviceFolderTestSetup(categorizer, folder);
    // The cache is loaded once folder, extension, key and version are set. CategorizerHolds can
    // then find the items of an earlier install and leave them alone.
    categorizer.LoadCache();
    int32_t index = 0;
    for (ZeXMLElement* preset = list.GetFirstSubItem(); preset != nullptr; preset = preset->GetNext())
    {
        // Other elements and presets with a "plugin" attribute are passed over, and they don't
        // advance index either.
        if (!preset->GetName().EqualsNoCase(ZeString("preset")) || preset->HasAttribute(ZeString("plugin")))
            continue;
        // The device is kept as text inside the list's element, so it is parsed again here into a
        // tree of its own.
        const std::string text = preset->GetValue().ToString().ToUTF8();
        ZeMemoryStream stream;
        stream.Write(text.data(), static_cast<int64_t>(text.size()));
        stream.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement content;
        content.LoadFromStream(stream);
        content.SetName(ZeString("ActivePreset"));
        ZeCategoryState state;
        // The devices alternate between the first two flags of "Type": the first gets mask 1, the
        // second 2 and the third 1 again.
        state.include[0] = uint64_t(1) << (index++ % 2);
        ZeDeviceInfo info;
        info.Author = ZeString("Test");
        info.Info = preset->GetAttributeString(ZeString("Info"), ZeString());
        const ZeString title = preset->GetAttributeString(ZeString("Name"), ZeString());
        // Append changes the string it is called on, so it works on a copy and title stays usable
        // for the file names below.
        const ZeString item = ZeString(title).Append(ZeString(".device"));
        if (!CategorizerHolds(categorizer, item, state, info, content))
            categorizer.StoreItem(item, state, info, content);
        // The device's two presets sit beside it.
        InstallCopy(ZeModule::GetRootDataPath_File_User(
                        ZeString("DeviceTest_").Append(title).Append(ZeString(".presets")), false),
                    ZeFile::CombinePath(folder, ZeString(title).Append(ZeString(".presets"))));
    }
}

void RegisterTestPlugins(ZePluginFactoryRegistry& registry)
{
    // Registering only stores the factories. The plug-ins are made, and the device data is
    // installed, when a factory is called.
    registry.Register(
        ZeString("GainTest"), [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); },
        ZeString("Dynamics"));
    // The gain with two multiparameters, shown in the utilities of its editor's right panel.
    registry.Register(
        ZeString("GainMPTest"),
        [](const ZePluginCreationContext&) -> ZeAudioPlugin*
        {
            // No extra parameters and two multiparameters; the constructor takes them in this
            // order.
            auto* plugin = new ZeGainTestPlugin(0, 2);
            plugin->GetEditorOptions().hasRightPanel = true;
            return plugin;
        },
        ZeString("Dynamics"));
    registry.Register(
        ZeString("SineTest"), [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeSineTestPlugin(); },
        ZeString("Generators"));
    // The instrument with a gain knob, four MIDI controllers and the "MIDI" button in its caption.
    registry.Register(
        ZeString("SineMIDITest"),
        [](const ZePluginCreationContext&) -> ZeAudioPlugin*
        {
            auto* plugin = new ZeSineTestPlugin();
            plugin->SetSetupMIDIControllerCount(4);
            plugin->GetEditorOptions().midiButtonInCaption = true;
            // The gain is set up directly and not through SetupGainModulation, so modulated stays
            // false and the sine plays without sources.
            plugin->gain.SetupRange(plugin, ZeString("Gain"), ZeString("Gain"), ZeString(), 0.0, 1.0, 1.0);
            return plugin;
        },
        ZeString("Generators"));
    // The instrument with an arpeggiator and its "Arp" button in the toolbar.
    registry.Register(
        ZeString("SineArpTest"),
        [](const ZePluginCreationContext&) -> ZeAudioPlugin*
        {
            auto* plugin = new ZeSineTestPlugin();
            plugin->SetHasArpeggiator(true);
            plugin->GetEditorOptions().showArpButton = true;
            return plugin;
        },
        ZeString("Generators"));
    registry.Register(
        ZeString("CopyTest"), [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); },
        ZeString("Utility"));
    registry.Register(
        ZeString("DelayTest"), [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeDelayTestPlugin(); },
        ZeString("Utility"));
    registry.Register(
        ZeString("DeviceFolderTest"),
        [](const ZePluginCreationContext&) -> ZeAudioPlugin*
        {
            // The data has to be in place before the plug-in is made and initialised.
            ZeInstallDeviceFolderTestData();
            return new ZeDeviceFolderTestPlugin();
        },
        ZeString("Devices"));
    registry.Register(
        ZeString("DeviceTest"),
        [](const ZePluginCreationContext&) -> ZeAudioPlugin*
        {
            ZeInstallDeviceTestData();
            return new ZeDeviceTestPlugin();
        },
        ZeString("Devices"));
}

ZeTestHost::ZeTestHost(ZeAudioPlugin* plugin, double rate, int32_t channels)
{
    plugin->SetHostChannelCount(channels);
    adapter.AttachPlugin(plugin, ZeString("Test"));
    adapter.SetSampleRate(rate);
    adapter.SetChannelCounts(channels, channels);
    adapter.ApplyChannelConfiguration(false);
    // The stride is read only after the channel configuration has been applied, since the buffers
    // below are laid out by it.
    stride = plugin->GetStride();
    // Even an instrument without inputs gets the buffers of one bus, so that a test can index
    // inputs. Process passes null for it all the same.
    const int32_t inBuses = std::max(1, plugin->GetInputBusCount());
    // The gain has two input buses, so with a stride of 2 it gets four input channels and two
    // output channels.
    inputs.assign(static_cast<size_t>(inBuses * stride), std::vector<float>());
    outputs.assign(static_cast<size_t>(plugin->GetOutputBusCount() * stride), std::vector<float>());
}

void ZeTestHost::Process(int32_t n, const std::vector<ZeHostParameterValue>& values)
{
    // The pointers are collected anew for each block, because resizing a channel may move its
    // samples.
    inputPointers.clear();
    outputPointers.clear();
    for (auto& channel : inputs)
    {
        // Resizing keeps what the test wrote: a longer block is filled up with silence and a
        // shorter one cut off. The same input is therefore played again in the next block unless
        // the test changes it.
        channel.resize(static_cast<size_t>(n), 0.0f);
        inputPointers.push_back(channel.data());
    }
    for (auto& channel : outputs)
    {
        // Unlike the inputs, every output sample is overwritten, so one that the plug-in leaves
        // untouched shows outputFill.
        channel.assign(static_cast<size_t>(n), outputFill);
        outputPointers.push_back(channel.data());
    }
    adapter.ProcessAudio(plugin().GetInputBusCount() > 0 ? inputPointers.data() : nullptr, outputPointers.data(), n,
                         values.data(), static_cast<int32_t>(values.size()));
}

bool FirstSnapshotIsAPlainSave(ZeAudioPlugin& plugin)
{
    return SnapshotIsAPlainSave(plugin, 0);
}

bool SnapshotIsAPlainSave(ZeAudioPlugin& plugin, int32_t index)
{
    const ZeUndoSnapshot* entry = plugin.GetUndoHistory().GetEntry(index);
    // An index without a snapshot gives false, so a test can't pass on an empty history.
    if (entry == nullptr)
        return false;
    ZeXMLElement whole;
    entry->MakeTree(whole);
    ZeXMLElement saved(ZeString("Undo"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    // The save shows the plug-in as it is now, so a change made after the snapshot makes the
    // result false.
    plugin.Store(save);
    // The attribute counts of the two roots are checked in addition to the comparison.
    return whole.Compare(saved) == 0 && whole.GetAttributeCount() == saved.GetAttributeCount();
}
