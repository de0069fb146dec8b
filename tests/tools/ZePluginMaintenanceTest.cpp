// Tests of the maintenance runs: a resave leaves an authored preset list loadable and equal in
// content; a run over presets with one damaged preset stops there, names it, keeps the presets
// before it saved and the damaged one as stored; the device runs rewrite the device list (keeping
// the previous one), append to the fix log and export one settings file per device.
#include "tools/maintenance/ZePluginMaintenance.h"

#include "controls/ZeStatic.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "core/module/ZeModule.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulationSources.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZePresetManager.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tools/maintenance/ZeProcessingSettingsGuard.h"
#include "tools/matcher/ZeParameterMatcher.h"
#include "tools/render/ZePluginRenderTest.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace maintenancetest
{
/// A data folder of its own (HOME), with the matcher's temporary output there too.
struct HomeScope
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    HomeScope()
    {
        ze::detail::ResetSpecialPathCache();
        ZeParameterMatcher::SetOutputFolder(ZeString::FromUTF8(home.Path() + "/temp"));
        ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(home.Path() + "/RenderTests"));
    }
    ~HomeScope()
    {
        ZeParameterMatcher::SetOutputFolder(ZeString());
        ZePluginRenderTest::SetTestFolder(ZeString());
        ze::detail::ResetSpecialPathCache();
    }
};

template <typename Plugin> std::unique_ptr<Plugin> MakePlugin(const char* name)
{
    auto plugin = std::make_unique<Plugin>();
    plugin->SetName(ZeString::FromUTF8(name));
    plugin->SetSampleRate(48000.0);
    plugin->SetHostChannelCount(2);
    plugin->InitializePlugin();
    plugin->Setup();
    return plugin;
}

/// The element as text with its attributes in name order (a rewrite may order them differently).
std::string Text(const ZeXMLElement& element)
{
    std::vector<std::string> attributes;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        attributes.push_back(a->GetName().Text().ToUTF8() + "=" + a->GetValue().ToString().ToUTF8());
    std::sort(attributes.begin(), attributes.end());
    std::string text = "<" + element.GetName().ToUTF8();
    for (const std::string& a : attributes)
        text += " " + a;
    text += ">" + element.GetValue().ToString().ToUTF8();
    for (const ZeXMLElement* sub = element.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        text += Text(*sub);
    return text + "</>";
}

/// Every preset of the plug-in's preset file, expanded, as text (without the file's own flags).
std::vector<std::string> StoredPresets(ZeAudioPlugin& plugin)
{
    ZeXMLElement file;
    file.LoadFromFile(plugin.GetPluginPresetManager().GetPresetFilePath(false));
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(file, list, false);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        try
        {
            ZeXMLElement expanded;
            ZePresetManager::ExpandPreset(*list[i], expanded);
            texts.push_back(Text(expanded));
        }
        catch (const ZeException&)
        {
            texts.push_back("damaged");
        }
    }
    return texts;
}

/// Presets "A", "B", "C" of the gain plug-in at -3, 0 and 6 dB, saved to its preset file.
void AuthorGainPresets(ZeGainTestPlugin& plugin)
{
    ZeString names[] = {ZeString("A"), ZeString("B"), ZeString("C")};
    const double gains[] = {-3.0, 0.0, 6.0};
    ZePluginMaintenance::ResavePresets(plugin, false); // attaches the manager to the empty list
    for (int32_t i = 0; i < 3; ++i)
    {
        plugin.gain.SetValue(gains[i]);
        plugin.GetPluginPresetManager().CreatePreset(nullptr, names[i], false, true);
    }
}

/// Damages preset index of the plug-in's preset file: compressed bytes that do not inflate.
void DamagePreset(ZeAudioPlugin& plugin, int32_t index)
{
    const ZeString path = plugin.GetPluginPresetManager().GetPresetFilePath(false);
    ZeXMLElement file;
    file.LoadFromFile(path);
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(file, list, false);
    ZeXMLElement& preset = *list[index];
    preset.RemoveAllSubItems();
    preset.SetAttribute(ZeString("compressed"), ZeVariant(1));
    preset.SetValue(ZeVariant(ZeString("not a compressed tree")));
    file.SaveXMLToFile(path, false);
}
/// What the processing dialog of a run over all plug-ins showed when a probe plug-in was made.
struct DialogSight
{
    std::string title;
    std::string info;
    double progress = -1.0;
};
std::vector<DialogSight> g_sights;

ZeProcessingDialog* FindProcessingDialog()
{
    const ZeArray<ZeControl*>& windows = ZeWindows::Get()->GetWindows();
    for (int32_t i = 0; i < windows.Count(); ++i)
        if (auto* dialog = dynamic_cast<ZeProcessingDialog*>(windows[i]))
            return dialog;
    return nullptr;
}

/// Records the open processing dialog (title, first line, progress), then is a plain gain plug-in.
ZeAudioPlugin* MakeProbe(const ZePluginCreationContext&)
{
    DialogSight sight;
    if (ZeProcessingDialog* dialog = FindProcessingDialog())
        sight = DialogSight{dialog->GetCaption().ToUTF8(), dialog->infoLines[0]->GetContentHandle()->GetText().ToUTF8(),
                            dialog->GetProgress(0)};
    g_sights.push_back(sight);
    return new ZeGainTestPlugin();
}

/// The editor of a gain plug-in open on the headless window system, the render-test folder in HOME.
struct EditorScope : stylescopetest::ModuleScope
{
    EditorScope()
    {
        ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(home.Path() + "/RenderTests"));
        ZeAudioPluginEditor::s_editorModule = &module;
        plugin->ShowEditor();
        g_sights.clear();
    }
    ~EditorScope()
    {
        plugin->DestroyPluginWindow();
        ZeAudioPluginEditor::s_editorModule = nullptr;
        ZePluginRenderTest::SetTestFolder(ZeString());
    }
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin();
    ZeTestHost host{plugin};
};
} // namespace maintenancetest

using namespace maintenancetest;

TEST(ZePluginMaintenanceTest, ResaveLeavesAnAuthoredPresetListLoadableAndEqualInContent)
{
    HomeScope scope;
    auto plugin = MakePlugin<ZeGainTestPlugin>("GainTest");
    EXPECT_EQ(ZePluginMaintenance::ResavePresets(*plugin, false), 0) << "an empty list writes nothing";
    AuthorGainPresets(*plugin);
    const std::vector<std::string> before = StoredPresets(*plugin);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(ZePluginMaintenance::ResavePresets(*plugin, false), 3);
    EXPECT_EQ(StoredPresets(*plugin), before);

    // A fresh instance loads every preset back.
    auto other = MakePlugin<ZeGainTestPlugin>("GainTest");
    ZePresetManager& presets = other->GetPluginPresetManager();
    ZePluginMaintenance::ResavePresets(*other, false);
    const double gains[] = {-3.0, 0.0, 6.0};
    for (int32_t i = 0; i < 3; ++i)
    {
        presets.SelectPresetByIndex(nullptr, i);
        EXPECT_NEAR(other->gain.GetValue(), gains[i], 1e-9) << i;
    }
}

TEST(ZePluginMaintenanceTest, ARunOverPresetsStopsAtTheDamagedOneNamesItAndKeepsTheOthers)
{
    struct Case
    {
        const char* name;
        int32_t (*run)(ZeAudioPlugin& plugin);
        bool namesThePlace; // the message adds the preset's place and the count saved before it
    };
    const Case cases[] = {
        // The resave runs pass the load's own message on.
        {"resave", [](ZeAudioPlugin& p) { return ZePluginMaintenance::ResavePresets(p, false); }, false},
        {"detach and resave", [](ZeAudioPlugin& p) { return ZePluginMaintenance::ResavePresets(p, true); }, false},
        // Bypassed, so that the effect is not measured for four seconds of host signal: the presets
        // are saved unchanged.
        {"auto-gain",
         [](ZeAudioPlugin& p)
         {
             p.SetBypass(true);
             return ZePluginMaintenance::AutoGainPresets(p);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HomeScope scope;
        auto plugin = MakePlugin<ZeGainTestPlugin>("GainTest");
        AuthorGainPresets(*plugin);
        DamagePreset(*plugin, 1);
        const std::vector<std::string> before = StoredPresets(*plugin);
        std::string message;
        try
        {
            c.run(*plugin);
        }
        catch (const ZeException& failure)
        {
            message = failure.GetMessage().ToUTF8();
        }
        EXPECT_EQ(message.rfind("The preset \"B\" could not be loaded.", 0), 0u) << message;
        if (c.namesThePlace)
            EXPECT_NE(message.find("Preset \"B\" (2 of 3) failed; the 1 presets before it have been saved."),
                      std::string::npos)
                << message;
        else
            EXPECT_EQ(message, "The preset \"B\" could not be loaded.");
        // The damaged preset is kept as stored (not replaced by the settings loaded before it).
        ZeXMLElement file;
        file.LoadFromFile(plugin->GetPluginPresetManager().GetPresetFilePath(false));
        ZeArray<ZeXMLElement*> list;
        ZePresetManager::CollectPresets(file, list, false);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list[1]->GetValue().ToString().ToUTF8(), "not a compressed tree");
        EXPECT_EQ(StoredPresets(*plugin)[2], before[2]);
    }
}

TEST(ZePluginMaintenanceTest, DeviceRunsRewriteTheListKeepThePreviousAndExportEachDevice)
{
    HomeScope scope;
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    std::unique_ptr<ZeAudioPlugin> plugin = registry.CreatePluginForHost(ZeString("DeviceTest"), nullptr);
    plugin->SetName(ZeString("DeviceTest"));
    plugin->InitializePlugin();
    plugin->Setup();
    ASSERT_EQ(plugin->GetDeviceCount(), 3);
    ZePluginMaintenance::FixAssignablesForAllDevices(*plugin);
    ZePluginMaintenance::FixAssignablesForAllDevices(*plugin);
    const ZeString list = plugin->GetDeviceListPath();
    EXPECT_TRUE(ZeFile::FileExists(ZeString(list).Append(ZeString(".prev")), false));
    ZeFileStream log(ZePluginMaintenance::GetFixLogPath(), ZeFileStream::kRead);
    std::string text(static_cast<size_t>(log.GetSize()), '\0');
    log.Read(text.data(), static_cast<int64_t>(text.size()));
    size_t runs = 0;
    for (size_t at = text.find(std::string(55, '-')); at != std::string::npos;
         at = text.find(std::string(55, '-'), at + 55))
        ++runs;
    EXPECT_EQ(runs, 2u);
    EXPECT_NE(text.find("DEVICE Warm\n"), std::string::npos);
    EXPECT_NE(text.find("DEVICE Wide\n"), std::string::npos);

    // The rewritten list still gives every device, with the same values.
    std::unique_ptr<ZeAudioPlugin> again = registry.CreatePluginForHost(ZeString("DeviceTest"), nullptr);
    ZeXMLElement rewritten;
    rewritten.LoadFromFile(list);
    EXPECT_TRUE(again->ReadDeviceList(rewritten));
    EXPECT_EQ(again->GetDeviceCount(), 3);

    EXPECT_EQ(ZePluginMaintenance::CreateSettingsFilesForAllDevices(*plugin), 6);
    const ZeString folder = ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString("DeviceTest"));
    for (const char* file : {"Warm.zesettings", "Warm_rand.zesettings", "Bright.zesettings", "Wide_rand.zesettings"})
        EXPECT_TRUE(ZeFile::FileExists(ZeFile::CombinePath(folder, ZeString::FromUTF8(file)), false)) << file;
    EXPECT_EQ(ZePluginMaintenance::DeviceFileName(ZeString("Lead #2 (bright)")).ToUTF8(), "Lead 2 bright");

    auto gain = MakePlugin<ZeGainTestPlugin>("GainTest");
    for (auto run : {&ZePluginMaintenance::FixAssignablesForAllDevices})
        EXPECT_THROW(run(*gain), ZeException);
    try
    {
        ZePluginMaintenance::CreateSettingsFilesForAllDevices(*gain);
        ADD_FAILURE() << "no devices, no run";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(failure.GetMessage().ToUTF8(), "This plugin doesn't have devices.");
    }
    const ZeString lines = ZePluginMaintenance::CreateSettingsFilesForAllPlugins(registry);
    EXPECT_EQ(lines.ToUTF8(), "DeviceFolderTest: OK\nDeviceTest: OK\n");
}

namespace maintenancetest
{
std::vector<std::string> g_fixedDevices;

/// A repair that shows in the device it saves: the first multiparameter gets " fixed" after its name.
void MarkFixed(ZeAudioPlugin& plugin, ZeString& report)
{
    g_fixedDevices.push_back(plugin.GetCurrentDeviceName().ToUTF8());
    ZeMultiParameter& first = *ZePluginModulation(plugin).GetMultiParameter(0);
    first.Name = ZeString(first.Name).Append(ZeString(" fixed"));
    report.Append(ZeString("fixed\n"));
}

std::string ReadAll(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    std::string text(static_cast<size_t>(file.GetSize()), '\0');
    file.Read(text.data(), static_cast<int64_t>(text.size()));
    return text;
}
} // namespace maintenancetest

// A device-folder plug-in has device files and no device records: both runs walk its files in the
// browser's order, the fix saving each one back (its flags kept), the export writing one settings
// file per device named after the file.
TEST(ZePluginMaintenanceTest, DeviceFolderRunsLoadFixAndSaveEveryDeviceFile)
{
    HomeScope scope;
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    std::unique_ptr<ZeAudioPlugin> plugin = registry.CreatePluginForHost(ZeString("DeviceFolderTest"), nullptr);
    plugin->SetName(ZeString("DeviceFolderTest"));
    plugin->InitializePlugin();
    plugin->Setup();
    ASSERT_EQ(plugin->GetDeviceCount(), 0) << "no device records";
    ASSERT_EQ(plugin->GetDeviceBrowserState().categorizer.GetItemCount(), 3);
    const auto previous = ZePluginMaintenance::s_fixAssignables;
    ZePluginMaintenance::s_fixAssignables = &MarkFixed;
    g_fixedDevices.clear();
    ZePluginMaintenance::FixAssignablesForAllDevices(*plugin);
    ZePluginMaintenance::s_fixAssignables = previous;
    EXPECT_EQ(g_fixedDevices, (std::vector<std::string>{"Bright.device", "Warm.device", "Wide.device"}));
    const std::string log = ReadAll(ZePluginMaintenance::GetFixLogPath());
    const std::string folder = plugin->GetDeviceFolder().ToUTF8();
    EXPECT_EQ(log, std::string(55, '-') + "\nDeviceFolderTest\nDEVICE " + folder + "/Bright.device\nfixed\nDEVICE " +
                       folder + "/Warm.device\nfixed\nDEVICE " + folder + "/Wide.device\nfixed\n");

    // Every device file now holds the repair and still its own flags and values.
    struct Case
    {
        const char* device;
        uint64_t flags;
    };
    for (const Case& c : {Case{"Bright.device", 2u}, Case{"Warm.device", 1u}, Case{"Wide.device", 1u}})
    {
        SCOPED_TRACE(c.device);
        std::unique_ptr<ZeAudioPlugin> again = registry.CreatePluginForHost(ZeString("DeviceFolderTest"), nullptr);
        again->InitializePlugin();
        ASSERT_TRUE(again->LoadDevice(ZeString::FromUTF8(c.device), false));
        EXPECT_EQ(ZePluginModulation(*again).GetMultiParameter(0)->Name.ToUTF8(), "Drive fixed");
        EXPECT_EQ(again->GetDeviceBrowserState().device.categories.include[0], c.flags);
        EXPECT_EQ(again->GetDeviceBrowserState().info.Author.ToUTF8(), "Test");
    }

    EXPECT_EQ(ZePluginMaintenance::CreateSettingsFilesForAllDevices(*plugin), 3);
    const ZeString exports = ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString("DeviceFolderTest"));
    for (const char* file : {"Bright.zesettings", "Warm.zesettings", "Wide.zesettings"})
        EXPECT_TRUE(ZeFile::FileExists(ZeFile::CombinePath(exports, ZeString::FromUTF8(file)), false)) << file;
    EXPECT_FALSE(ZeFile::FileExists(ZeFile::CombinePath(exports, ZeString("Warm_rand.zesettings")), false))
        << "device files have no randomised variant";
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Wide.device") << "the last device processed stays current";

    // A device whose repair fails stops the run there: the device before it is saved, the log says
    // how far it came.
    ZePluginMaintenance::s_fixAssignables = [](ZeAudioPlugin& p, ZeString& report)
    {
        if (p.GetCurrentDeviceName() == ZeString("Warm.device"))
            throw ZeException(ZeString(), ZeString("Warm cannot be repaired."));
        MarkFixed(p, report);
    };
    try
    {
        ZePluginMaintenance::FixAssignablesForAllDevices(*plugin);
        ADD_FAILURE() << "a failing device stops the run";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(failure.GetMessage().ToUTF8(), "Warm cannot be repaired.");
    }
    ZePluginMaintenance::s_fixAssignables = previous;
    const std::string second = ReadAll(ZePluginMaintenance::GetFixLogPath()).substr(log.size());
    EXPECT_EQ(second.rfind(std::string(55, '-') + "\nDeviceFolderTest\nDEVICE ", 0), 0u) << second;
    EXPECT_NE(second.find("/Warm.device\n"), std::string::npos) << second;
    EXPECT_EQ(second.find("/Wide.device"), std::string::npos) << second;
    ASSERT_TRUE(plugin->LoadDevice(ZeString("Bright.device"), false));
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->Name.ToUTF8(), "Drive fixed fixed");
    ASSERT_TRUE(plugin->LoadDevice(ZeString("Warm.device"), false));
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->Name.ToUTF8(), "Drive fixed");
}

TEST(ZePluginMaintenanceTest, FixAssignablesAppendsWhatItFoundAndRefreshesTheMultiparameters)
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 2);
    ZeTestHost host{plugin};
    plugin->Setup();
    ZeMultiParameter& unnamed = *ZePluginModulation(*plugin).GetMultiParameter(0);
    unnamed.AddLink(plugin->FindParameterObject(plugin->extras[0]));
    ZeMultiParameter& named = *ZePluginModulation(*plugin).GetMultiParameter(1);
    named.Name = ZeString("Tone");
    named.AddLink(plugin->FindParameterObject(plugin->extras[1]))->m_enabled = false;
    const int32_t suspension = plugin->m_undoSuspension.load();
    ZeString report(ZeString("before\n"));
    ZePluginMaintenance::FixAssignables(*plugin, &report);
    EXPECT_EQ(report.ToUTF8(), "before\nUnnamed MultiParameters with mappings have been found!\nMP 1\n\n\n\n");
    EXPECT_EQ(named.GetLinkCount(), 0) << "the link that is off is gone";
    EXPECT_EQ(unnamed.GetLinkCount(), 1);
    EXPECT_EQ(plugin->m_undoSuspension.load(), suspension);
    // Without a report the texts go to the replacement log's window (none without an editor).
    ZePluginMaintenance::FixAssignables(*plugin, nullptr);
    EXPECT_TRUE(plugin->GetSharedState().replacementLog.IsEmpty());
}

TEST(ZePluginMaintenanceTest, FixAssignablesKeepsParameterRangesOnlyWhereSomethingTargetsThem)
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 3);
    plugin->SetExposesMultiParameterSettings(true);
    ZeTestHost host{plugin};
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeMultiParameter& targeted = *ZePluginModulation(*plugin).GetMultiParameter(0);
    ZeMultiParameter& unused = *ZePluginModulation(*plugin).GetMultiParameter(1);
    ZeLFO& modulator = *ZePluginModulation(*plugin).GetModulator(0);
    targeted.ParameterRangesEnabled = unused.ParameterRangesEnabled = modulator.ParameterRangesEnabled = true;
    ZeAudioPlugin::Reset(*plugin, false);
    ASSERT_NE(targeted.GetLinkParameters(), nullptr);
    // Multiparameter 3 drives the "Value" of multiparameter 1's first link.
    const int32_t range = plugin->FindParameterObject(&(*targeted.GetLinkParameters())[0].parameters[0]);
    ASSERT_GE(range, 0);
    ZePluginModulation(*plugin).GetMultiParameter(2)->AddLink(range);
    ZeString report;
    ZePluginMaintenance::FixAssignables(*plugin, &report);
    EXPECT_TRUE(targeted.ParameterRangesEnabled);
    EXPECT_NE(targeted.GetLinkParameters(), nullptr);
    EXPECT_FALSE(unused.ParameterRangesEnabled);
    EXPECT_EQ(unused.GetLinkParameters(), nullptr) << "the reset dropped what nothing targets";
    EXPECT_FALSE(modulator.ParameterRangesEnabled);
    EXPECT_EQ(modulator.GetLinkParameters(), nullptr);
}

// A modulator's shape keeps its advanced parameters only while something targets one of them (here
// a multiparameter link to the third shape-harmonics phase); switched on again, the reset makes
// them again.
TEST(ZePluginMaintenanceTest, FixAssignablesDropsAdvancedShapeParametersThatNothingTargets)
{
    const ZeString id("Modulators - Mod 1 - Shape - Shape harmonics - Phase 3");
    for (const bool targeted : {false, true})
    {
        SCOPED_TRACE(targeted ? "targeted" : "unused");
        ZeGainTestPlugin* plugin = new ZeGainTestPlugin(0, 1);
        ZeTestHost host{plugin};
        plugin->CreateModulators(1);
        plugin->Setup();
        ZeLFO& modulator = *ZePluginModulation(*plugin).GetModulator(0);
        ZeSignalGenerator& generator = modulator.GetGenerator();
        ASSERT_TRUE(generator.Assignable) << "on by default";
        const int32_t index = plugin->FindParameterByID(id);
        ASSERT_GE(index, 0);
        if (targeted)
            ZePluginModulation(*plugin).GetMultiParameter(0)->AddLink(index);
        ZeString report;
        ZePluginMaintenance::FixAssignables(*plugin, &report);
        EXPECT_EQ(generator.Assignable, targeted);
        EXPECT_EQ(modulator.GetShapeParameters().HasBlock(), targeted);
        plugin->RebuildParameterSet();
        EXPECT_EQ(plugin->FindParameterByID(id) >= 0, targeted);
        if (targeted)
            continue;
        generator.Assignable = true;
        ZeAudioPlugin::Reset(*plugin, false);
        EXPECT_TRUE(modulator.GetShapeParameters().HasBlock());
        plugin->RebuildParameterSet();
        EXPECT_GE(plugin->FindParameterByID(id), 0);
    }
}

// A per-voice oscillator source offers its shape as host parameters under its group; its advanced
// shape parameters go with "Fix assignables" when nothing targets them, and stay while a link does.
TEST(ZePluginMaintenanceTest, AnOscillatorSourceOffersItsShapeWhileSomethingTargetsIt)
{
    const ZeString skew("LFO 1 - Transformations - Skew");
    for (const bool targeted : {false, true})
    {
        SCOPED_TRACE(targeted ? "targeted" : "unused");
        ZeSignalShapeTables::Build();
        ZeModulatorSet set;
        ZeOscillatorSource oscillator;
        ZeGainTestPlugin* plugin = new ZeGainTestPlugin(0, 1);
        ZeTestHost host{plugin};
        oscillator.Setup(plugin, ZeString("LFO 1"));
        set.Add(&oscillator, ZeString("LFO 1"), oscillator.GetDescription());
        set.RebuildNameIndex();
        set.BindEngine(plugin);
        plugin->Setup();
        plugin->RebuildParameterSet();
        EXPECT_GE(plugin->FindParameterByID(ZeString("LFO 1 - Shape")), 0);
        EXPECT_GE(plugin->FindParameterByID(ZeString("LFO 1 - Smoothness")), 0);
        const int32_t index = plugin->FindParameterByID(skew);
        ASSERT_GE(index, 0) << "the generator's Assignable option is on by default";
        if (targeted)
            ZePluginModulation(*plugin).GetMultiParameter(0)->AddLink(index);
        ZeString report;
        ZePluginMaintenance::FixAssignables(*plugin, &report);
        EXPECT_EQ(oscillator.GetGenerator().Assignable, targeted);
        EXPECT_EQ(oscillator.GetShapeParameters().HasBlock(), targeted);
        plugin->RebuildParameterSet();
        EXPECT_EQ(plugin->FindParameterByID(skew) >= 0, targeted);
        EXPECT_GE(plugin->FindParameterByID(ZeString("LFO 1 - Shape")), 0) << "the main four stay";
        plugin->ClearParameters();
        set.BindEngine(nullptr);
    }
}

TEST(ZePluginMaintenanceTest, FixAssignablesStopsShapesOfferingPointsThatNothingTargets)
{
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host{sine};
    sine->SetupGainModulation(7);
    sine->RebuildParameterSet();
    const int32_t plain = sine->GetRecordCount();
    sine->random.transformation.GetEnvelope().assignable = true;
    sine->RebuildParameterSet();
    ASSERT_EQ(sine->GetRecordCount(), plain + 128);
    ZeString report;
    ZePluginMaintenance::FixAssignables(*sine, &report);
    EXPECT_FALSE(sine->random.transformation.GetEnvelope().assignable);
    EXPECT_EQ(sine->random.transformation.GetPoints().GetParameterCount(), 0);
    sine->RebuildParameterSet();
    EXPECT_EQ(sine->GetRecordCount(), plain) << "the list is built again without them";
}

TEST(ZePluginMaintenanceTest, TheBulkAutoGainOfAnInstrumentSavesEveryPresetAndTurnsTheOptionOffAgain)
{
    HomeScope scope;
    auto plugin = MakePlugin<ZeSineTestPlugin>("SineTest");
    ZePluginMaintenance::ResavePresets(*plugin, false);
    for (const char* name : {"One", "Two"})
        plugin->GetPluginPresetManager().CreatePreset(nullptr, ZeString::FromUTF8(name), false, true);
    const std::vector<std::string> before = StoredPresets(*plugin);
    EXPECT_EQ(ZePluginMaintenance::AutoGainPresetsInBulk(*plugin), 2);
    EXPECT_FALSE(plugin->GetPluginSettings().agc);
    EXPECT_EQ(plugin->GetAGCWindowSeconds(), 3.0);
    // Without an output gain parameter nothing changes, and both presets are saved as they were.
    EXPECT_EQ(StoredPresets(*plugin), before);
}

// A preset that fails ends the bulk run, and the instrument's option is off again all the same.
TEST(ZePluginMaintenanceTest, ABulkAutoGainThatFailsStillTurnsTheInstrumentsOptionOff)
{
    HomeScope scope;
    auto plugin = MakePlugin<ZeSineTestPlugin>("SineTest");
    ZePluginMaintenance::ResavePresets(*plugin, false);
    for (const char* name : {"One", "Two"})
        plugin->GetPluginPresetManager().CreatePreset(nullptr, ZeString::FromUTF8(name), false, true);
    DamagePreset(*plugin, 1);
    EXPECT_THROW(ZePluginMaintenance::AutoGainPresetsInBulk(*plugin), ZeException);
    EXPECT_FALSE(plugin->GetPluginSettings().agc);
}

TEST(ZePluginMaintenanceTest, AnAutoGainedPresetIsSavedWithoutTheModulatorsSwitchedOffLinks)
{
    HomeScope scope;
    auto plugin = MakePlugin<ZeGainTestPlugin>("GainTest");
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeLFO& modulator = *ZePluginModulation(*plugin).GetModulator(0);
    modulator.AddLink(plugin->FindParameterObject(&plugin->gain))->m_enabled = false;
    ZePluginMaintenance::ResavePresets(*plugin, false); // attaches the manager to the empty list
    plugin->GetPluginPresetManager().CreatePreset(nullptr, ZeString("Linked"), false, true);
    ASSERT_EQ(modulator.GetLinkCount(), 1);
    plugin->SetBypass(true); // saved unmeasured
    EXPECT_EQ(ZePluginMaintenance::AutoGainPresets(*plugin), 1);
    EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(0)->GetLinkCount(), 0)
        << "dropped after the preset was loaded, before its save";
    // The saved preset loads back without it.
    ZePluginModulation(*plugin).GetModulator(0)->AddLink(plugin->FindParameterObject(&plugin->gain));
    plugin->GetPluginPresetManager().SelectPresetByIndex(nullptr, 0);
    EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(0)->GetLinkCount(), 0);
}

TEST(ZePluginMaintenanceTest, TheRunsOverAllPluginsShowTheirProgressOverTheEditor)
{
    EditorScope scope;
    ZePluginFactoryRegistry registry;
    registry.Register(ZeString("GainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    registry.Register(ZeString("ProbeA"), &MakeProbe);
    registry.Register(ZeString("DeviceTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                      {
                          ZeInstallDeviceTestData();
                          return new ZeDeviceTestPlugin();
                      });
    registry.Register(ZeString("ProbeB"), &MakeProbe);
    struct Case
    {
        const char* name;
        ZeString (*run)(const ZePluginFactoryRegistry& registry, ZeAudioPlugin* current);
        const char* title;
        // The progress each probe saw while it was made: the fix run steps once per registered name
        // (before the plug-in is made), the export run once per plug-in with devices (after it).
        double progressA;
        double progressB;
    };
    const Case cases[] = {
        {"fix", &ZePluginMaintenance::FixAssignablesForAllPlugins, "Fixing assignables for all plugins", 2.0, 4.0},
        {"export", &ZePluginMaintenance::CreateSettingsFilesForAllPlugins, "Creating zesettings for all plugin devices",
         0.0, 1.0},
    };
    // Every device the fix run works on is shown in its plug-in's own editor, with the device custom GUI off.
    static std::vector<bool> s_windowed;
    s_windowed.clear();
    const auto fixAssignables = ZePluginMaintenance::s_fixAssignables;
    ZePluginMaintenance::s_fixAssignables = [](ZeAudioPlugin& plugin, ZeString& report)
    {
        s_windowed.push_back(ZeAudioPluginEditor::Of(plugin).GetEditorWindow() != nullptr &&
                             !plugin.IsDeviceCustomGUIEnabled());
        ZePluginMaintenance::FixAssignables(plugin, &report);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_sights.clear();
        EXPECT_EQ(c.run(registry, scope.plugin).ToUTF8(), "DeviceTest: OK\n");
        ASSERT_EQ(g_sights.size(), 2u);
        for (const DialogSight& sight : g_sights)
        {
            EXPECT_EQ(sight.title, c.title);
            EXPECT_EQ(sight.info, c.title);
        }
        EXPECT_DOUBLE_EQ(g_sights[0].progress, c.progressA);
        EXPECT_DOUBLE_EQ(g_sights[1].progress, c.progressB);
        EXPECT_EQ(FindProcessingDialog(), nullptr) << "the dialog closes with the run";
    }
    ZePluginMaintenance::s_fixAssignables = fixAssignables;
    EXPECT_EQ(s_windowed, std::vector<bool>(3, true)) << "the three devices of the fix run";
    EXPECT_TRUE(scope.plugin->IsDeviceCustomGUIEnabled()) << "switched on again after each plug-in";
    // Without an editor (the command-line driver) the runs show nothing.
    g_sights.clear();
    EXPECT_EQ(ZePluginMaintenance::FixAssignablesForAllPlugins(registry).ToUTF8(), "DeviceTest: OK\n");
    ASSERT_EQ(g_sights.size(), 2u);
    EXPECT_EQ(g_sights[0].progress, -1.0);
}

TEST(ZePluginMaintenanceTest, AFailingResaveIsShownByItsRunAndByTheRunOverAllPluginsWhichStops)
{
    EditorScope scope;
    {
        auto author = MakePlugin<ZeGainTestPlugin>("GainTest");
        AuthorGainPresets(*author);
        DamagePreset(*author, 1);
    }
    ZePluginFactoryRegistry registry;
    static int s_made = 0;
    s_made = 0;
    const auto make = [](const ZePluginCreationContext&) -> ZeAudioPlugin*
    {
        ++s_made;
        return new ZeGainTestPlugin();
    };
    registry.Register(ZeString("GainTest"), make);
    registry.Register(ZeString("GainTest2"), make);
    struct Box
    {
        ZeControl* owner;
        std::string text;
    };
    std::vector<Box> boxes;
    GetHelpHooks().showErrorBox = [&boxes](ZeControl* owner, const ZeContentPtr& message, const ZeString&) {
        boxes.push_back(Box{owner, message.GetText().ToUTF8()});
    };
    ZeControl* editor = ZeAudioPluginEditor::Of(*scope.plugin).GetEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ZePluginMaintenance::ResavePresetsForAllPlugins(scope.plugin, registry).ToUTF8(), "");
    GetHelpHooks().showErrorBox = nullptr;
    // Once over the failing plug-in's own editor, once over the editor the run started from; the run stops there.
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes)
        EXPECT_EQ(box.text, "The preset \"B\" could not be loaded.");
    EXPECT_NE(boxes[0].owner, nullptr);
    EXPECT_NE(boxes[0].owner, editor);
    EXPECT_EQ(boxes[1].owner, editor);
    EXPECT_EQ(s_made, 1) << "the plug-ins after the failing one are not made";

    // The single run from the menu shows its failure once: the menu does not repeat it.
    auto* failing = new ZeGainTestPlugin();
    ZeTestHost host{failing};
    failing->SetName(ZeString("GainTest"));
    failing->SetSampleRate(48000.0);
    failing->InitializePlugin();
    failing->Setup();
    failing->ShowEditor();
    boxes.clear();
    GetHelpHooks().showErrorBox = [&boxes](ZeControl* owner, const ZeContentPtr& message, const ZeString&) {
        boxes.push_back(Box{owner, message.GetText().ToUTF8()});
    };
    ZePluginEditorKit::Get().RunDeveloperTool(*failing, ZeString("Resave presets"));
    GetHelpHooks().showErrorBox = nullptr;
    failing->DestroyPluginWindow();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The preset \"B\" could not be loaded.");
}

TEST(ZeProcessingSettingsGuard, GivesBackTheHostChannelCountThatARunChanged)
{
    // A stereo plug-in on four host channels processes two of them: the run's change of the host
    // count to two must not pass for "unchanged" because it equals the processed count.
    ZeGainTestPlugin plugin;
    plugin.InitializePlugin();
    plugin.SetHostChannelCount(4);
    plugin.Setup();
    ASSERT_EQ(plugin.GetHostChannelCount(), 4);
    ASSERT_EQ(plugin.GetProcessedChannelCount(), 2);
    const double rate = plugin.GetSampleRate();
    {
        ZeProcessingSettingsGuard format(plugin);
        plugin.SetHostChannelCount(2);
        plugin.Setup();
    }
    EXPECT_EQ(plugin.GetHostChannelCount(), 4);
    EXPECT_EQ(plugin.GetProcessedChannelCount(), 2);
    EXPECT_DOUBLE_EQ(plugin.GetSampleRate(), rate);
}

namespace
{
/// A look-ahead of one millisecond: its latency in samples follows the sample rate.
class LookAheadPlugin final : public ZeDelayTestPlugin
{
public:
    int32_t GetProcessingLatency() override { return static_cast<int32_t>(GetSampleRate() / 1000.0); }
};
} // namespace

// A run at another rate may have told the host the latency of that rate (a latency check of its
// blocks); putting the host's rate back reports the latency of the host's rate again.
TEST(ZeProcessingSettingsGuard, ReportsTheLatencyAgainWhenItPutsTheRateBack)
{
    auto* plugin = new LookAheadPlugin();
    ZeTestHost host(plugin, 48000.0, 2);
    plugin->UpdateLatency();
    ASSERT_EQ(host.adapter.latencies.back(), 48);
    {
        ZeProcessingSettingsGuard format(*plugin);
        plugin->SetSampleRate(96000.0);
        plugin->Setup();
        ASSERT_TRUE(plugin->CheckLatency(false, false));
        ASSERT_EQ(host.adapter.latencies.back(), 96);
    }
    EXPECT_DOUBLE_EQ(plugin->GetSampleRate(), 48000.0);
    EXPECT_EQ(host.adapter.latencies.back(), 48);
    EXPECT_EQ(plugin->GetReportedLatency(), 48);
}

TEST(ZePluginMaintenanceTest, TheRunsOverAllPluginsLeaveOutTheNamesAndPrefixesOfTheSkipList)
{
    EditorScope scope;
    static std::vector<std::string> s_made;
    const auto makeDevicePlugin = [](const ZePluginCreationContext& context) -> ZeAudioPlugin*
    {
        s_made.push_back(context.name.ToUTF8());
        ZeInstallDeviceTestData();
        return new ZeDeviceTestPlugin();
    };
    ZePluginFactoryRegistry registry;
    for (const char* name : {"DeviceTest", "Modular", "ModularSynth", "modularX", "Edition"})
        registry.Register(ZeString::FromUTF8(name), makeDevicePlugin);
    ZePluginMaintenance::s_deviceRunSkipList.names.Add(ZeString("EDITION"));
    ZePluginMaintenance::s_deviceRunSkipList.prefixes.Add(ZeString("Modular"));
    struct Case
    {
        const char* name;
        ZeString (*run)(const ZePluginFactoryRegistry& registry, ZeAudioPlugin* current);
        // Whole names are compared without case, prefixes with case; the fix run keeps the prefix's
        // own name, the export run leaves it out too.
        const char* lines;
        std::vector<std::string> made;
    };
    const Case cases[] = {
        {"fix",
         &ZePluginMaintenance::FixAssignablesForAllPlugins,
         "DeviceTest: OK\nModular: OK\nmodularX: OK\n",
         {"DeviceTest", "Modular", "modularX"}},
        {"export",
         &ZePluginMaintenance::CreateSettingsFilesForAllPlugins,
         "DeviceTest: OK\nmodularX: OK\n",
         {"DeviceTest", "modularX"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_made.clear();
        EXPECT_EQ(c.run(registry, nullptr).ToUTF8(), c.lines);
        EXPECT_EQ(s_made, c.made) << "a plug-in left out is not even made";
    }
    ZePluginMaintenance::s_deviceRunSkipList = ZePluginSkipList();
    s_made.clear();
    EXPECT_EQ(ZePluginMaintenance::FixAssignablesForAllPlugins(registry, nullptr).ToUTF8(),
              "DeviceTest: OK\nModular: OK\nModularSynth: OK\nmodularX: OK\nEdition: OK\n")
        << "an empty list leaves nothing out";
}

// A device list with directories shows only the devices inside them; the fix run still walks every
// "preset" of the file, and one the plug-in's list does not show is fixed from its own state text.
TEST(ZePluginMaintenanceTest, TheFixRunRepairsDevicesOfTheFileThatTheListDoesNotShow)
{
    HomeScope scope;
    ZeInstallDeviceTestData();
    const ZeString path = ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices"));
    {
        ZeXMLElement file;
        file.LoadFromFile(path);
        const ZeXMLElement* warm =
            file.FindSubItemByAttribute(ZeString("preset"), ZeString("Name"), ZeVariant(ZeString("Warm")));
        ASSERT_NE(warm, nullptr);
        ZeXMLElement* directory = file.AddSubItem(ZeString("Directory"));
        directory->SetAttribute(ZeString("Name"), ZeVariant(ZeString("Shown")));
        ZeXMLElement* shown = directory->AddSubItem(ZeString("preset"));
        shown->SetAttribute(ZeString("Name"), ZeVariant(ZeString("Warm")));
        shown->SetValue(warm->GetValue());
        file.SaveXMLToFile(path, false);
    }
    // Made directly: the registry's factory would install the authored list again.
    auto plugin = std::make_unique<ZeDeviceTestPlugin>();
    plugin->SetName(ZeString("DeviceTest"));
    plugin->InitializePlugin();
    plugin->Setup();
    ASSERT_EQ(plugin->GetDeviceCount(), 1) << "only the directory's device is listed";

    const auto fixAssignables = ZePluginMaintenance::s_fixAssignables;
    ZePluginMaintenance::s_fixAssignables = &MarkFixed;
    g_fixedDevices.clear();
    ZePluginMaintenance::FixAssignablesForAllDevices(*plugin);
    ZePluginMaintenance::s_fixAssignables = fixAssignables;
    EXPECT_EQ(g_fixedDevices, (std::vector<std::string>{"Warm", "Bright", "Wide", "Warm"}));

    // Each device keeps its own values with the repair on top.
    ZeXMLElement rewritten;
    rewritten.LoadFromFile(path);
    struct Case
    {
        const char* device;
        const char* value;
    };
    for (const Case& c : {Case{"Bright", "Value=\"0.55\""}, Case{"Wide", "Value=\"0.1\""}})
    {
        SCOPED_TRACE(c.device);
        const ZeXMLElement* device = rewritten.FindSubItemByAttribute(ZeString("preset"), ZeString("Name"),
                                                                      ZeVariant(ZeString::FromUTF8(c.device)));
        ASSERT_NE(device, nullptr);
        const std::string text = device->GetValue().ToString().ToUTF8();
        EXPECT_NE(text.find("Name=\"Drive fixed\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.value), std::string::npos) << text;
    }
}
