// Devices of a plug-in: the device list, switching with kept values, the host parameter, undo, the
// device state and the mends on damaged or short input.
#include "plugin/state/ZeDevices.h"

#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "core/module/ZeModule.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZePresetManager.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
/// HOME in a fresh folder with the device test data installed, and message boxes recorded.
struct DevicesScope
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    DevicesScope()
    {
        ze::detail::ResetSpecialPathCache();
        ZeTestMessageBoxes::Install();
        ZeTestMessageBoxes::Clear();
        ZeInstallDeviceTestData();
    }
    ~DevicesScope()
    {
        ZeTestMessageBoxes::Clear();
        ze::detail::ResetSpecialPathCache();
    }
};

std::unique_ptr<ZeXMLElement> DevicesParse(const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    auto tree = std::make_unique<ZeXMLElement>();
    tree->LoadFromStream(stream);
    return tree;
}

double DevicesValue(ZeAudioPlugin& plugin, int32_t index)
{
    return ZePluginModulation(plugin).GetMultiParameter(index)->GetValue();
}

/// The device test plug-in on a null host, set up, with its first device applied.
struct DeviceRig
{
    DevicesScope scope;
    ZeDeviceTestPlugin* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host{plugin};
    DeviceRig() { plugin->SelectDevice(false, false); }
    void Switch(int32_t index)
    {
        plugin->GetDeviceView().currentDevice = index;
        plugin->SelectDevice(true, true);
    }
};
} // namespace

TEST(ZeDevicesTest, TheDeviceListOfTheTestPluginHoldsItsThreeDevices)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    ASSERT_TRUE(plugin.OffersDevices());
    ASSERT_EQ(plugin.GetDeviceCount(), 3) << "the device of another plug-in is skipped";
    EXPECT_EQ(plugin.GetDeviceRecord(0)->name.ToUTF8(), "Warm");
    EXPECT_EQ(plugin.GetDeviceRecord(2)->information.ToUTF8(), "Wide space: the stereo width up front.");
    EXPECT_EQ(plugin.GetAutoLocks(), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(plugin.GetAlwaysShowLocks(), (std::vector<int32_t>{2}));
    EXPECT_EQ(plugin.GetDeviceListPath(), ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices")));
    // The first device is applied: its values and its auto locks.
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.3, 1e-12);
    EXPECT_EQ(ZePluginModulation(plugin).GetMultiParameter(3)->Name.ToUTF8(), "Mix");
    EXPECT_TRUE(ZePluginModulation(plugin).GetMultiParameter(2)->GUILockable);
    EXPECT_TRUE(ZePluginModulation(plugin).GetMultiParameter(0)->GUILockable);
    EXPECT_FALSE(ZePluginModulation(plugin).GetMultiParameter(1)->GUILockable);
    EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Warm");
}

namespace
{
/// The device test plug-in told, before its set-up, whether its first device comes from the list.
struct DefaultDeviceTestPlugin : ZeDeviceTestPlugin
{
    explicit DefaultDeviceTestPlugin(bool fromConfiguration) { SetDefaultDeviceFromConfiguration(fromConfiguration); }
};
} // namespace

// Without default settings of its own the plug-in starts on the list's "Default" device, kept within
// the devices; without the option, on the first.
TEST(ZeDevicesTest, TheFirstSetUpLoadsTheListsDefaultDevice)
{
    struct Case
    {
        const char* name;
        const char* attribute;
        bool fromConfiguration;
        int32_t device;
        const char* deviceName;
    };
    const Case cases[] = {
        {"none given", "", true, 0, "Warm"},
        {"the second", " Default=\"1\"", true, 1, "Bright"},
        {"past the last", " Default=\"9\"", true, 2, "Wide"},
        {"negative", " Default=\"-3\"", true, 0, "Warm"},
        {"not from the list", " Default=\"2\"", false, 0, "Warm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DevicesScope scope;
        const std::string path = ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices")).ToUTF8();
        std::string text;
        {
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const size_t at = text.find("<Devices");
        ASSERT_NE(at, std::string::npos);
        text.insert(at + 8, c.attribute);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        auto* plugin = new DefaultDeviceTestPlugin(c.fromConfiguration);
        ZeTestHost host{plugin};
        EXPECT_EQ(plugin->GetDeviceView().currentDevice, c.device);
        EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), c.deviceName);
        EXPECT_FALSE(plugin->GetDeviceView().deviceEditMode);
    }
}

TEST(ZeDevicesTest, DirectoriesColoursAndNumberLists)
{
    DevicesScope scope;
    ZeGainTestPlugin plugin;
    const std::unique_ptr<ZeXMLElement> list =
        DevicesParse("<List NamePrefix=\"P \" AutoColor=\"1\"><preset Name=\"Loose\"/>"
                     "<Directory Name=\"One\"><preset Name=\"A\"/></Directory>"
                     "<Directory Name=\"Five\"><preset Name=\"B\"/><preset Name=\"C\"/><preset Name=\"D\"/>"
                     "<preset Name=\"E\"/><preset Name=\"F\"/></Directory><AutoLock>3,1,-2</AutoLock></List>");
    ASSERT_TRUE(plugin.ReadDeviceList(*list));
    ASSERT_EQ(plugin.GetDeviceCount(), 6) << "with directories the loose device is not read";
    ASSERT_EQ(plugin.GetDeviceDirectories().size(), 2u);
    EXPECT_EQ(plugin.GetDeviceDirectories()[1]->firstDevice, 1);
    EXPECT_EQ(plugin.GetDeviceRecord(0)->name.ToUTF8(), "P A");
    EXPECT_EQ(plugin.GetAutoLocks(), (std::vector<int32_t>{3, 1, -2}));
    // A group of one has hue 144; a group of five runs 144, 112, 79, 47, 14.
    EXPECT_EQ(ZeDeviceAutoColorHue(0, 1), 144);
    const int32_t hues[] = {144, 112, 79, 47, 14};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(ZeDeviceAutoColorHue(k, 5), hues[k]) << k;
    ZeColor color = ZeColor::FromRGBA(255, 255, 255, 255);
    color.SetHSV(112, 255, 128);
    EXPECT_EQ(plugin.GetDeviceRecord(2)->displayText.ToUTF8(), "<c color=" + color.ToHexString().ToUTF8() + ">P C");
    EXPECT_EQ(ZeParseDeviceNumberList(ZeString("")), std::vector<int32_t>{});
    EXPECT_EQ(ZeParseDeviceNumberList(ZeString("7")), std::vector<int32_t>{7});
}

// The list's grid columns and the Easy screen's minimal size are kept to what the selector and the
// screen can lay out: huge values would overflow the selector's cell arithmetic.
TEST(ZeDevicesTest, DamagedSizesOfTheDeviceListAreKeptInRange)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int32_t columns;
        int32_t minWidth;
        int32_t minHeight;
    };
    const Case cases[] = {
        {"as given", "Columns=\"3\" MinX=\"640\" MinY=\"240\"", 3, 640, 240},
        {"none given", "", 1, 600, 200},
        {"largest int", "Columns=\"2147483647\" MinX=\"2147483647\" MinY=\"2147483647\"", 256, 16384, 16384},
        {"smallest int", "Columns=\"-2147483648\" MinX=\"-2147483648\" MinY=\"-2147483648\"", 1, 0, 0},
        {"zero and negative", "Columns=\"0\" MinX=\"-1\" MinY=\"0\"", 1, 0, 0},
        {"just past the bounds", "Columns=\"257\" MinX=\"16385\" MinY=\"16384\"", 256, 16384, 16384},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DevicesScope scope;
        ZeGainTestPlugin plugin;
        const std::string text = std::string("<List ") + c.attributes + "><preset Name=\"A\"/></List>";
        const std::unique_ptr<ZeXMLElement> list = DevicesParse(text.c_str());
        ASSERT_TRUE(plugin.ReadDeviceList(*list));
        EXPECT_EQ(plugin.GetEditorOptions().deviceColumns, c.columns);
        EXPECT_EQ(plugin.GetEditorOptions().deviceMinWidth, c.minWidth);
        EXPECT_EQ(plugin.GetEditorOptions().deviceMinHeight, c.minHeight);
        EXPECT_EQ(plugin.GetDeviceCount(), 1) << "the devices are read all the same";
    }
}

TEST(ZeDevicesTest, SwitchingKeepsEachDevicesValuesAndStoresOneUndoStep)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    ZeMultiParameter& drive = *ZePluginModulation(plugin).GetMultiParameter(0);
    drive.SetValue(0.9);
    const int32_t undoBefore = plugin.GetUndoHistory().GetCount();
    rig.Switch(1);
    EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Bright");
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.55, 1e-12) << "the new device's own value";
    EXPECT_NEAR(plugin.extras[0]->GetValue(), 0.55, 1e-9) << "pushed to its target";
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), undoBefore + 1) << "one undo step per switch";
    EXPECT_EQ(plugin.GetDeviceParameter().GetValue(), 1);
    EXPECT_FALSE(plugin.GetDeviceView().deviceEditMode);
    ZePluginModulation(plugin).GetMultiParameter(1)->SetValue(0.05);
    rig.Switch(0);
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.9, 1e-12) << "the value the user left the first device with";
    EXPECT_NEAR(plugin.extras[0]->GetValue(), 0.9, 1e-9);
    rig.Switch(1);
    EXPECT_NEAR(DevicesValue(plugin, 1), 0.05, 1e-12);
    // Reload forgets what was kept: the device's stored values come back.
    plugin.ReloadDevice();
    EXPECT_NEAR(DevicesValue(plugin, 1), 0.9, 1e-12);
    // Without undo no step is stored.
    const int32_t undoCount = plugin.GetUndoHistory().GetCount();
    plugin.GetDeviceView().currentDevice = 2;
    plugin.SelectDevice(false, false);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), undoCount);
    EXPECT_EQ(ZePluginModulation(plugin).GetMultiParameter(0)->Group.ToUTF8(), "Main");
}

TEST(ZeDevicesTest, AMultiparameterTheParameterLockHoldsKeepsItsValueThroughASwitch)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    plugin.CreateParamLock();
    ZeMultiParameter& drive = *ZePluginModulation(plugin).GetMultiParameter(0);
    drive.SetValue(0.9);
    rig.Switch(1);
    ASSERT_NEAR(plugin.extras[0]->GetValue(), 0.55, 1e-9);
    ZeMultiParameterControls::ToggleLock(drive);
    ASSERT_TRUE(plugin.IsParameterLocked(plugin.GetParameterID(plugin.FindParameterObject(&drive.Value))));
    rig.Switch(0);
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.55, 1e-12) << "the lock keeps the multiparameter's value";
}

TEST(ZeDevicesTest, KeptValuesOfAnotherMultiparameterCountAreIgnored)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    rig.Switch(1);
    plugin.GetDeviceRecord(0)->kept.assign(3, 0.01);
    rig.Switch(0);
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.3, 1e-12);
}

TEST(ZeDevicesTest, SetCurrentDeviceByNumberAndName)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    struct Case
    {
        const char* text;
        bool answer;
        int32_t index;
    };
    const Case cases[] = {
        {"7", true, 2},
        {"-4", true, 0},
        {"bRiGhT", true, 1},
        {"<c color=FF0000FF>Wide", false, 1},
        {"Nothing", false, 1},
        {"1", true, 1},
        {"123456789012345678901234", true, 2},
        {"-99999999999", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plugin.SetCurrentDevice(ZeString::FromUTF8(c.text), false), c.answer);
        EXPECT_EQ(plugin.GetDeviceView().currentDevice, c.index);
    }
    EXPECT_TRUE(plugin.SetCurrentDevice(ZeString(), false));
    EXPECT_EQ(plugin.GetDeviceView().currentDevice, -1) << "an empty text detaches";
    EXPECT_TRUE(plugin.GetCurrentDeviceName().IsEmpty());
}

TEST(ZeDevicesTest, TheDeviceHostParameterClampsToTheDevices)
{
    DevicesScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    plugin->SetDeviceParameterSteps(20);
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    EXPECT_EQ(plugin->GetDeviceParameter().GetName(false).ToUTF8(), "Device");
    EXPECT_EQ(plugin->GetDeviceParameter().GetValueText().ToUTF8(), "Warm");
    // The host sees the 21 values 0..20; a position names the device at 20 x position, rounded.
    EXPECT_EQ(plugin->GetDeviceParameter().GetStepCount(), 21);
    EXPECT_EQ(plugin->GetDeviceParameter().GetValueTextAt(0.0725).ToUTF8(), "Bright") << "1.45 rounds to 1";
    EXPECT_EQ(plugin->GetDeviceParameter().GetValueTextAt(1.0).ToUTF8(), "Wide") << "past the devices: the last";
    // With five devices 12 selects device 4 and -3 device 0; here three devices: 12 selects 2.
    plugin->GetDeviceParameter().SetValue(12);
    plugin->SelectDeviceFromSelector();
    EXPECT_EQ(plugin->GetDeviceView().currentDevice, 2);
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Wide");
    plugin->GetDeviceParameter().SetValue(-3);
    plugin->SelectDeviceFromSelector();
    EXPECT_EQ(plugin->GetDeviceView().currentDevice, 0);
    // With no device current nothing is selected.
    plugin->GetDeviceView().currentDevice = -1;
    plugin->GetDeviceParameter().SetValue(1);
    plugin->SelectDeviceFromSelector();
    EXPECT_EQ(plugin->GetDeviceView().currentDevice, -1);
}

TEST(ZeDevicesTest, ADeviceChosenBelowAParentHasTheParentsMultiparametersPushedAgain)
{
    // The hosted plug-in's device comes from its selector; above it, a parent whose multiparameters
    // drive the parent's "2" and "3" (the second one drives other multiparameters, so it is left).
    DeviceRig rig;
    auto* parent = new ZeGainTestPlugin(3, 2);
    ZeTestHost parentHost(parent, 48000.0);
    parent->Setup();
    const auto index = [&](const char* name) { return parent->FindParameterIndex(ZeString::FromUTF8(name)); };
    const auto value = [&](const char* name)
    { return parent->GetRecord(index(name))->parameter->GetNormalisedValue(); };
    for (int32_t m = 0; m < 2; ++m)
    {
        ZeMultiParameter& multi = *ZePluginModulation(*parent).GetMultiParameter(m);
        multi.Name = ZeString::FromLatin1(m == 0 ? "Tone" : "Macro");
        multi.ControlsMPs = m == 1;
        multi.AddLink(index(m == 0 ? "2" : "3"));
        multi.Value.SetValue(0.8);
        multi.ApplyValue(false, true);
    }
    ASSERT_NEAR(value("2"), 0.8, 1e-9);
    parent->SetParameterValue(index("2"), 0.1);
    parent->SetParameterValue(index("3"), 0.1);
    rig.plugin->SetParentPlugin(parent);
    rig.plugin->GetDeviceParameter().SetValue(1);
    rig.plugin->SelectDeviceFromSelector();
    rig.plugin->SetParentPlugin(nullptr);
    EXPECT_EQ(rig.plugin->GetDeviceView().currentDevice, 1);
    EXPECT_NEAR(value("2"), 0.8, 1e-9) << "the parent's multiparameter gave its target its value again";
    EXPECT_NEAR(value("3"), 0.1, 1e-9) << "a multiparameter that drives others is not pushed";
    // A hosted plug-in without devices pushes its parent's values again all the same.
    auto* plain = new ZeGainTestPlugin(3, 2);
    ZeTestHost plainHost(plain, 48000.0);
    ASSERT_EQ(plain->GetDeviceCount(), 0);
    parent->SetParameterValue(index("2"), 0.1);
    plain->SetParentPlugin(parent);
    plain->SelectDeviceFromSelector();
    plain->SetParentPlugin(nullptr);
    EXPECT_NEAR(value("2"), 0.8, 1e-9);
}

TEST(ZeDevicesTest, TheUsersDeviceSwitchIsAnnouncedWhenThePluginAsksForIt)
{
    struct Case
    {
        const char* name;
        bool announce;
        bool withUndo;
        int32_t posted;
    };
    const Case cases[] = {
        {"announced switch with undo", true, true, 1},
        {"switch without undo (a load)", true, false, 0},
        {"plug-in that does not announce", false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        ZeEventReceiver listener;
        std::vector<int32_t> heard;
        rig.plugin->OnDeviceChanged.AddHandler(&listener, [&heard](ZePluginEventArgs& a) { heard.push_back(a.value); });
        rig.plugin->SetAnnouncesDeviceChanges(c.announce);
        rig.plugin->GetDeviceView().currentDevice = 2;
        rig.plugin->SelectDevice(c.withUndo, false);
        EXPECT_TRUE(heard.empty()) << "posted, not sent at once";
        ZeGlobalEventQueue().Run();
        ASSERT_EQ(static_cast<int32_t>(heard.size()), c.posted);
        if (c.posted > 0)
        {
            EXPECT_EQ(heard.front(), 2) << "the new device's index";
        }
    }
}

TEST(ZeDevicesTest, ADamagedOrShortDeviceStateLosesNothing)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    ZePluginModulation(plugin).GetMultiParameter(0)->SetValue(0.8);
    const int32_t undoCount = plugin.GetUndoHistory().GetCount();
    struct Case
    {
        const char* name;
        std::string state;
        const char* message;
    };
    // A value block of two doubles where eight are needed.
    ZeXMLElement shortState(ZeString("state"));
    const double two[2] = {0.1, 0.2};
    ZeXMLElement* mp = new ZeXMLElement(ZeString("MP"));
    mp->SetBuffer(two, sizeof(two), true);
    shortState.AppendSubItem(mp);
    const Case cases[] = {
        {"damaged", "<state><MultiParameters>", nullptr},
        {"short value block", shortState.SaveToString().ToUTF8(), "Value doesn't have correct format."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.GetDeviceRecord(1)->stateText = ZeString::FromUTF8(c.state.c_str());
        plugin.GetDeviceView().currentDevice = 1;
        try
        {
            plugin.SelectDevice(true, true);
            ADD_FAILURE() << "no failure";
        }
        catch (const ZeException& e)
        {
            if (c.message != nullptr)
                EXPECT_EQ(e.GetMessage().ToUTF8(), c.message);
            else
                EXPECT_EQ(e.GetCode(), 256) << "the reader's invalid content";
        }
        EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Warm");
        EXPECT_EQ(plugin.GetAppliedDevice(), 0);
        EXPECT_NEAR(DevicesValue(plugin, 0), 0.8, 1e-12);
        EXPECT_TRUE(plugin.GetDeviceRecord(0)->kept.empty()) << "the values of the device left are not kept yet";
        EXPECT_EQ(plugin.GetUndoHistory().GetCount(), undoCount) << "no undo step";
    }
}

TEST(ZeDevicesTest, ADamagedDeviceListSaysWhyAndSwitchesDevicesOff)
{
    DevicesScope scope;
    {
        std::ofstream file(ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices")).ToUTF8(),
                           std::ios::binary | std::ios::trunc);
        file << "<Devices><preset Name=\"Half";
    }
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    EXPECT_FALSE(plugin->OffersDevices());
    EXPECT_EQ(plugin->GetDeviceCount(), 0);
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Invalid file contents"), std::string::npos) << boxes[0].text;
    // A missing list switches the devices off without a word.
    ZeFile::Delete(ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices")));
    auto* quiet = new ZeDeviceTestPlugin();
    quiet->SetDeviceListName(ZeString("Missing"));
    ZeTestHost quietHost(quiet);
    EXPECT_FALSE(quiet->OffersDevices());
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

TEST(ZeDevicesTest, TheDeviceStateTravelsWithThePluginState)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    rig.Switch(2);
    plugin.GetDeviceView().deviceContinuous = true;
    ZeXMLElement state(ZeString("state"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &state};
    plugin.StoreDevices(saving, false);
    ZeXMLElement* active = state.FindSubItem(ZeString("ActivePreset"));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetAttributeString(ZeString("CurrentActivePresetName"), ZeString()).ToUTF8(), "Wide");
    EXPECT_EQ(active->GetAttributeString(ZeString("Continuous"), ZeString()).ToUTF8(), "1");
    EXPECT_FALSE(active->HasAttribute(ZeString("Edit"))) << "a plug-in that starts on the Easy screen";
    // Loading with apply selects and applies the stored device.
    plugin.GetDeviceView().deviceContinuous = false;
    rig.Switch(0);
    ZeStoreContext loading{0, &state};
    plugin.StoreDevices(loading, true);
    EXPECT_EQ(plugin.GetDeviceView().currentDevice, 2);
    EXPECT_EQ(plugin.GetAppliedDevice(), 2);
    EXPECT_TRUE(plugin.GetDeviceView().deviceContinuous);
    EXPECT_EQ(ZePluginModulation(plugin).GetMultiParameter(0)->Group.ToUTF8(), "Main");
    // A name behind a colour tag finds the device by the text after the tag.
    active->SetAttribute(ZeString("CurrentActivePresetName"), ZeVariant(ZeString("<c color=00FF00FF>Bright")));
    plugin.StoreDevices(loading, false);
    EXPECT_EQ(plugin.GetDeviceView().currentDevice, 1);
    // A state saved without a device loads with none.
    active->SetAttribute(ZeString("CurrentActivePresetName"), ZeVariant(ZeString()));
    plugin.StoreDevices(loading, false);
    EXPECT_EQ(plugin.GetDeviceView().currentDevice, -1);
}

TEST(ZeDevicesTest, DevicePathsStayInsideTheDeviceFolder)
{
    DevicesScope scope;
    ZeGainTestPlugin plugin;
    plugin.SetOffersDevices(true);
    plugin.SetUsesDeviceList(false);
    const std::string folder = scope.home.Path() + "/devices";
    std::filesystem::create_directories(folder + "/Pads");
    plugin.SetDeviceBrowserFolder(ZeString::FromUTF8(folder.c_str()));
    struct Case
    {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"Pads/Warm.device", "/devices/Pads/Warm.device"},
        {"", nullptr},
        {"../Warm.device", nullptr},
        {"/etc/passwd", nullptr},
        {"Pads/../../x.device", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.SetCurrentDeviceName(ZeString::FromUTF8(c.name));
        const std::string path = plugin.GetDevicePath().ToUTF8();
        EXPECT_EQ(path, c.path == nullptr ? std::string() : scope.home.Path() + c.path);
    }
}

TEST(ZeDevicesTest, DecorationsComeFromTheSideFileOrAnImageBesideTheDevice)
{
    DevicesScope scope;
    ZeGainTestPlugin plugin;
    plugin.SetOffersDevices(true);
    plugin.SetUsesDeviceList(false);
    const std::string folder = scope.home.Path() + "/devices";
    std::filesystem::create_directories(folder);
    plugin.SetDeviceBrowserFolder(ZeString::FromUTF8(folder.c_str()));
    plugin.SetCurrentDeviceName(ZeString("Warm.device"));
    const auto image = [&](const std::string& name, int32_t width, int32_t height)
    {
        ZeBitmap bitmap;
        bitmap.SetSize(width, height);
        bitmap.SavePNGFile(ZeString::FromUTF8((folder + "/" + name).c_str()));
    };
    image("Warm.png", 20, 10);
    plugin.LoadDeviceDecorations();
    ASSERT_NE(plugin.GetDeviceBanner(), nullptr);
    EXPECT_EQ(plugin.GetDeviceBanner()->GetWidth(), 20) << "the png beside the device";
    // A side file: background with its opacity; an opacity without background is ignored.
    image("Back.png", 8, 8);
    {
        std::ofstream side(folder + "/Warm.xml");
        side << "<Device background=\"Back.png\" backgroundopacity=\"77\"><GUI/></Device>";
    }
    plugin.LoadDeviceDecorations();
    ASSERT_NE(plugin.GetDeviceBackground(), nullptr);
    EXPECT_EQ(plugin.GetDeviceBackgroundOpacity(), 77);
    EXPECT_TRUE(plugin.DeviceHasGUI());
    {
        std::ofstream side(folder + "/Warm.xml", std::ios::trunc);
        side << "<Device backgroundopacity=\"10\" banner=\"../Back.png\"/>";
    }
    plugin.SetDeviceBackgroundOpacity(255);
    try
    {
        plugin.LoadDeviceDecorations();
        ADD_FAILURE() << "a banner outside the folder is taken";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Invalid file contents. The device path \"../Back.png\" leaves its folder.");
        EXPECT_EQ(e.GetCode(), 256);
    }
    EXPECT_EQ(plugin.GetDeviceBackground(), nullptr);
    EXPECT_EQ(plugin.GetDeviceBackgroundOpacity(), 255) << "an opacity without background is ignored";
    // A device name that leaves the folder is refused the same way.
    plugin.SetCurrentDeviceName(ZeString("../../Warm.device"));
    EXPECT_THROW(plugin.LoadDeviceDecorations(), ZeException);
}

TEST(ZeDevicesTest, DevicePresetNamesAndAShortPresetIsRefusedBeforeUndo)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    plugin.SetPresetPrefix(ZeString("Synth"));
    plugin.GetDeviceRecord(0)->name = ZeString("My Lead #2");
    plugin.SetCurrentDeviceName(ZeString("My Lead #2"));
    EXPECT_EQ(plugin.GetDevicePresetName().ToUTF8(), "Synth_MyLead2");
    plugin.GetDeviceView().currentDevice = -1;
    EXPECT_TRUE(plugin.GetDevicePresetName().IsEmpty());
    plugin.GetDeviceView().currentDevice = 0;

    // A device preset of the current values loads back; one of fewer values is refused.
    plugin.SetupDevicePresets(false);
    ZeDevicePresetManagerBase& presets = *plugin.GetDevicePresetObject();
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(presets.SavePreset(preset, 0, nullptr, true, ZeString()));
    ASSERT_NE(preset.FindSubItem(ZeString("MP")), nullptr);
    ZePluginModulation(plugin).GetMultiParameter(0)->SetValue(0.01);
    EXPECT_TRUE(presets.LoadPreset(preset, nullptr));
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.3, 1e-12);
    const double twelve[3] = {0.5, 0.5, 0.5};
    preset.FindSubItem(ZeString("MP"))->SetBuffer(twelve, sizeof(twelve), true);
    const int32_t undoCount = plugin.GetUndoHistory().GetCount();
    try
    {
        presets.LoadPreset(preset, nullptr);
        ADD_FAILURE() << "no failure";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Value doesn't have correct format.");
    }
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), undoCount);
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.3, 1e-12);
}

// A device preset carries the arpeggiator's settings: a loaded preset's "Arp" is what the next
// saved one holds; a plug-in without an arpeggiator writes none.
TEST(ZeDevicesTest, DevicePresetsCarryTheArpeggiator)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    plugin.SetupDevicePresets(false);
    ZeDevicePresetManagerBase& presets = *plugin.GetDevicePresetObject();
    ZeXMLElement without(ZeString("preset"));
    ASSERT_TRUE(presets.SavePreset(without, 0, nullptr, true, ZeString()));
    EXPECT_EQ(without.FindSubItem(ZeString("Arp")), nullptr);

    plugin.SetHasArpeggiator(true);
    ZeXMLElement loaded(ZeString("preset"));
    ASSERT_TRUE(presets.SavePreset(loaded, 0, nullptr, true, ZeString()));
    ZeXMLElement* arp = loaded.FindOrAddSubItem(ZeString("Arp"));
    arp->SetAttribute(ZeString("Mode"), ZeVariant(2));
    ASSERT_TRUE(presets.LoadPreset(loaded, nullptr));
    ZeXMLElement saved(ZeString("preset"));
    ASSERT_TRUE(presets.SavePreset(saved, 0, nullptr, true, ZeString()));
    const ZeXMLElement* stored = saved.FindSubItem(ZeString("Arp"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetAttributeString(ZeString("Mode"), ZeString()).ToUTF8(), "2");
}

// Device-folder mode: a device file loads under the load bracket (one undo step with undo, none
// without); a missing name answers false quietly; a damaged file or a name that leaves the folder
// shows its error and changes nothing.
TEST(ZeDevicesTest, DeviceFilesLoadWithOrWithoutAnUndoStepAndRefuseDamage)
{
    DevicesScope scope;
    auto* plugin = new ZeGainTestPlugin(4, 8);
    plugin->SetOffersDevices(true);
    plugin->SetUsesDeviceList(false);
    ZeTestHost host(plugin);
    const std::string folder = scope.home.Path() + "/devices";
    std::filesystem::create_directories(folder + "/Pads");
    plugin->SetDeviceBrowserFolder(ZeString::FromUTF8(folder.c_str()));
    plugin->SetupDeviceBrowser();
    {
        // Device files are the categorizer's items (enciphered, compressed trees).
        std::unique_ptr<ZeXMLElement> device =
            DevicesParse("<ActivePreset><MultiParameters><MultiParameter0 Name=\"Drive\" Value=\"0.7\"/>"
                         "</MultiParameters></ActivePreset>");
        plugin->GetDeviceBrowserState().categorizer.StoreItem(ZeString("Pads/Warm.device"), ZeCategoryState(),
                                                              ZeDeviceInfo(), *device);
        std::ofstream damaged(folder + "/Pads/Broken.device");
        damaged << "<ActivePreset><MultiParameters>";
    }
    const int32_t undoCount = plugin->GetUndoHistory().GetCount();
    EXPECT_TRUE(plugin->LoadDevice(ZeString("Pads/Warm.device"), false));
    EXPECT_EQ(plugin->GetUndoHistory().GetCount(), undoCount);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->Name.ToUTF8(), "Drive");
    EXPECT_NEAR(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.7, 1e-12);
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Pads/Warm.device");
    EXPECT_TRUE(plugin->LoadDevice(ZeString("Pads/Warm.device"), true));
    EXPECT_EQ(plugin->GetUndoHistory().GetCount(), undoCount + 1);
    EXPECT_FALSE(plugin->LoadDevice(ZeString("Pads/Missing.device"), true));
    EXPECT_FALSE(plugin->LoadDevice(ZeString("Pads"), true)) << "a folder";
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    ZePluginModulation(*plugin).GetMultiParameter(0)->SetValue(0.2);
    for (const char* name : {"Pads/Broken.device", "../devices/Pads/Warm.device"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(plugin->LoadDevice(ZeString::FromUTF8(name), true));
        const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
        ASSERT_EQ(boxes.size(), 1u);
        // The system's invalid-content errors: "Invalid file contents..." or "... has invalid content."
        EXPECT_NE(boxes[0].text.find("nvalid"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Pads/Warm.device");
        EXPECT_NEAR(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.2, 1e-12);
        EXPECT_EQ(plugin->GetUndoHistory().GetCount(), undoCount + 1);
    }
}

// Each test device has its own two presets: the manager follows the current device, and a preset
// loads its eight values.
TEST(ZeDevicesTest, EachDeviceHasItsOwnPresets)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    ZePresetManager& presets = plugin.GetDevicePresetManager();
    ASSERT_TRUE(presets.IsAttached());
    EXPECT_EQ(presets.GetPresetFileName().ToUTF8(), "DeviceTest_Warm.presets");
    EXPECT_EQ(presets.GetPresetCount(), 2);
    ASSERT_TRUE(presets.SelectPresetByIndex(nullptr, 1));
    EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), 0.9, 1e-12) << "Warm's \"Hot\"";
    rig.Switch(1);
    EXPECT_EQ(presets.GetPresetFileName().ToUTF8(), "DeviceTest_Bright.presets");
    EXPECT_EQ(presets.GetPresetCount(), 2);
    ASSERT_TRUE(presets.SelectPresetByIndex(nullptr, 0));
    EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(1)->GetValue(), 1.0, 1e-12) << "Bright's \"Glass\"";
    // Detached, the manager has no file.
    plugin.DetachDevice();
    plugin.SetupDevicePresets(false);
    EXPECT_FALSE(presets.IsAttached());
}

// Device-folder mode's device state: the device's information and category record, the browser's
// view and the current device travel with the plug-in's state; a device that moved to another
// sub-folder is found again by its file name; a preset (a partial tree) leaves the view alone.
TEST(ZeDevicesTest, TheDeviceFolderStateRoundTripsAndFindsAMovedDevice)
{
    DevicesScope scope;
    ZeInstallDeviceFolderTestData();
    auto* plugin = new ZeDeviceFolderTestPlugin();
    ZeTestHost host(plugin);
    ZeDeviceBrowserState& browser = plugin->GetDeviceBrowserState();
    ASSERT_EQ(browser.categorizer.GetItemCount(), 3);
    ASSERT_TRUE(plugin->LoadDevice(ZeString("Bright.device"), false));
    EXPECT_EQ(browser.info.Author.ToUTF8(), "Test");
    EXPECT_EQ(browser.device.categories.include[0], 2u) << "Bright is a lead";
    browser.view.categories.ShowImages = 0;
    browser.view.categories.include[0] = 1;
    plugin->GetDeviceView().deviceMetersCollapsed = true;

    ZeXMLElement state(ZeString("state"));
    {
        ZeStoreContext saving{1, &state};
        plugin->StoreDevices(saving, false);
    }
    ZeXMLElement* active = state.FindSubItem(ZeString("ActivePreset"));
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->FindSubItem(ZeString("CategoryItemInfo")), nullptr);
    EXPECT_EQ(
        active->FindSubItem(ZeString("CategoryItemInfo"))->GetAttributeString(ZeString("Author"), ZeString()).ToUTF8(),
        "Test");
    ZeXMLElement* current = active->FindSubItem(ZeString("Current"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetAttributeString(ZeString("Name"), ZeString()).ToUTF8(), "Bright.device");
    EXPECT_EQ(active->GetAttributeString(ZeString("ShowImages"), ZeString()).ToUTF8(), "0");

    // Everything forgotten, then read back; the device has moved into a sub-folder meanwhile.
    const std::string root = plugin->GetDeviceFolder().ToUTF8();
    std::filesystem::create_directories(root + "/Leads");
    std::filesystem::rename(root + "/Bright.device", root + "/Leads/Bright.device");
    browser.categorizer.LoadCache();
    plugin->ResetDeviceInfo();
    plugin->GetDeviceView().deviceMetersCollapsed = false;
    EXPECT_TRUE(plugin->GetCurrentDeviceName().IsEmpty());
    EXPECT_TRUE(browser.info.Author.IsEmpty());
    EXPECT_EQ(browser.view.categories.ShowImages, 1);
    const int32_t loadedBefore = plugin->devicesLoaded;
    {
        ZeStoreContext loading{0, &state};
        plugin->StoreDevices(loading, false);
    }
    EXPECT_EQ(plugin->devicesLoaded, loadedBefore + 1) << "the plug-in class hears of the loaded device part";
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Leads/Bright.device");
    EXPECT_EQ(browser.info.Author.ToUTF8(), "Test");
    EXPECT_EQ(browser.device.categories.include[0], 2u);
    EXPECT_EQ(browser.view.categories.ShowImages, 0);
    EXPECT_EQ(browser.view.categories.include[0], 1u);
    EXPECT_TRUE(plugin->GetDeviceView().deviceMetersCollapsed);

    // A partial tree (a preset) takes the category selection but not the view switches.
    plugin->GetDeviceView().deviceMetersCollapsed = false;
    browser.view.categories.ShowImages = 1;
    state.SetFlags(static_cast<uint8_t>(state.GetFlags() | ZeXMLElement::kRootFlag));
    {
        ZeStoreContext loading{0, &state};
        plugin->StoreDevices(loading, false);
    }
    EXPECT_FALSE(plugin->GetDeviceView().deviceMetersCollapsed);
    EXPECT_EQ(browser.view.categories.ShowImages, 1);
}

// The device hook runs after every device file loaded and after a device-folder state was read, not
// for a name that names no file; a hosted plug-in asks its host to list its parameters anew, so
// the host's list shows the loaded device's multiparameters.
TEST(ZeDevicesTest, TheDeviceHookFollowsEveryDeviceLoadAndAHostedPluginTellsItsHost)
{
    DevicesScope scope;
    ZeInstallDeviceFolderTestData();
    auto* plugin = new ZeDeviceFolderTestPlugin();
    ZeTestHost host(plugin);
    int32_t hooks = plugin->devicesLoaded;
    ASSERT_TRUE(plugin->LoadDevice(ZeString("Bright.device"), false));
    EXPECT_EQ(plugin->devicesLoaded, ++hooks);
    EXPECT_FALSE(plugin->LoadDevice(ZeString("Missing.device"), false));
    EXPECT_EQ(plugin->devicesLoaded, hooks) << "nothing was loaded";
    ZeXMLElement state(ZeString("state"));
    {
        ZeStoreContext saving{ZeStoreContext::kSaving, &state};
        plugin->StoreDevices(saving, false);
    }
    EXPECT_EQ(plugin->devicesLoaded, hooks) << "saving is no device change";
    {
        ZeStoreContext loading{0, &state};
        plugin->StoreDevices(loading, false);
    }
    EXPECT_EQ(plugin->devicesLoaded, ++hooks);

    ZeGainTestPlugin parent;
    ZeDeviceFolderTestPlugin child;
    ZeAudioPlugin::InitializeSubPlugin(parent, child, false);
    ZeEventReceiver listener;
    int32_t hostRebuilds = 0;
    parent.OnRebuildParametersRequest.AddHandler(&listener, [&hostRebuilds](ZePluginEventArgs&) { ++hostRebuilds; });
    ASSERT_TRUE(child.LoadDevice(ZeString("Wide.device"), false));
    EXPECT_EQ(hostRebuilds, 1);
    EXPECT_FALSE(child.LoadDevice(ZeString("Missing.device"), false));
    EXPECT_EQ(hostRebuilds, 1);
}

// Bank and program change in device-folder mode: the bank picks the browser's device, the program
// its preset; a 14-bit bank reads both bank controllers; a bank past the list takes the last device.
TEST(ZeDevicesTest, BankAndProgramChangePickTheBrowsersDeviceAndItsPreset)
{
    DevicesScope scope;
    ZeInstallDeviceFolderTestData();
    auto* plugin = new ZeDeviceFolderTestPlugin();
    plugin->SetDefaultDeviceFromConfiguration(false);
    ZeTestHost host(plugin);
    ZeCategorizer& categorizer = plugin->GetDeviceBrowserState().categorizer;
    auto indexOf = [&](const char* name)
    {
        for (int32_t i = 0; i < categorizer.GetItemCount(); ++i)
            if (categorizer.GetItem(i)->name.ToUTF8() == name)
                return i;
        return -1;
    };
    const int32_t warm = indexOf("Warm.device");
    const int32_t bright = indexOf("Bright.device");
    ASSERT_GE(warm, 0);
    ASSERT_GE(bright, 0);
    auto send = [&](std::initializer_list<std::array<uint8_t, 4>> messages)
    {
        for (const std::array<uint8_t, 4>& m : messages)
            plugin->ScheduleMIDIEvent(0, m.data());
        host.Process(64);
        ZeGlobalEventQueue().Run(); // the program change reaches the GUI side
    };

    send({{0xB2, 0, static_cast<uint8_t>(warm), 0}, {0xC2, 1, 0, 0}});
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Warm.device") << "bank " << warm << " on channel 3";
    EXPECT_NEAR(DevicesValue(*plugin, 0), 0.9, 1e-12) << "program 1: Warm's \"Hot\"";

    send({{0xB2, 0, 0, 0}, {0xB2, 32, static_cast<uint8_t>(bright), 0}, {0xC2, 0, 0, 0}});
    EXPECT_EQ(plugin->GetMIDIBank(2), bright) << "high part 0, low part the index";
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Bright.device");
    EXPECT_NEAR(DevicesValue(*plugin, 1), 1.0, 1e-12) << "program 0: Bright's \"Glass\"";

    send({{0xB5, 0, 100, 0}, {0xC5, 0, 0, 0}});
    EXPECT_EQ(plugin->GetCurrentDeviceName(), categorizer.GetItem(categorizer.GetItemCount() - 1)->name)
        << "a bank past the list takes its last device";

    // With the option off the program change goes to the A-H slots as before.
    plugin->GetMIDIOptions().programChangeCategorizer = false;
    const ZeString device = plugin->GetCurrentDeviceName();
    send({{0xB2, 0, static_cast<uint8_t>(warm), 0}, {0xC2, 10, 0, 0}});
    EXPECT_EQ(plugin->GetCurrentDeviceName(), device);
}

// The family's device data is installed whenever a device plug-in is made: an install over a whole
// earlier one replaces no file (each replacement would wait for the disk), and one over changed
// data writes the changed files back as they were installed.
TEST(ZeDevicesTest, ReinstallingTheTestDataRewritesOnlyWhatChanged)
{
    DevicesScope scope;
    ZeInstallDeviceFolderTestData();
    const std::string folder = ZeModule::GetRootDataPath_File_Global(ZeString("DeviceFolderTestDevices")).ToUTF8();
    const std::string files[] = {
        folder + "/Warm.device", folder + "/cache.dat", folder + "/Bright.presets",
        ZeModule::GetRootDataPath_File_Global(ZeString("DeviceTest.devices")).ToUTF8(),
        ZeModule::GetRootDataPath_File_User(ZeString("DeviceTest_Wide.presets"), false).ToUTF8()};
    auto inode = [](const std::string& path)
    {
        struct stat info = {};
        return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0u;
    };
    auto bytes = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::vector<uint64_t> before;
    std::vector<std::string> contents;
    for (const std::string& file : files)
    {
        before.push_back(inode(file));
        contents.push_back(bytes(file));
        ASSERT_NE(before.back(), 0u) << file;
    }
    ZeInstallDeviceFolderTestData();
    // (The categorizer's cache is its own: loading it may bring it up to date.)
    for (size_t i = 0; i < std::size(files); ++i)
    {
        if (i != 1)
        {
            EXPECT_EQ(inode(files[i]), before[i]) << files[i] << " is left in place";
        }
    }

    // A changed preset file and a damaged device file are written back; the rest stays.
    std::ofstream(files[2], std::ios::binary) << "changed";
    std::ofstream(files[0], std::ios::binary) << "damaged";
    const uint64_t cache = inode(files[1]);
    ZeInstallDeviceFolderTestData();
    EXPECT_EQ(bytes(files[2]), contents[2]);
    EXPECT_EQ(bytes(files[0]).size(), contents[0].size());
    EXPECT_EQ(inode(files[3]), before[3]);
    EXPECT_NE(inode(files[1]), cache) << "the stored device's new time goes to the cache";
    ZeXMLElement device;
    ZeCategorizer categorizer;
    categorizer.SetFolder(ZeString::FromUTF8(folder));
    categorizer.SetKeyText(ZeString("DeviceFolderTest"));
    EXPECT_NO_THROW(categorizer.LoadItemFile(ZeString("Warm.device"), device));
    EXPECT_NE(device.FindSubItem(ZeString("MultiParameters")), nullptr);
}
// The device selector is the last of the framework's parameters the host list takes: behind the
// arpeggiator's among those of its order value. One the device list has not named stays out.
TEST(ZeDevicesTest, TheDeviceSelectorIsRegisteredLast)
{
    DevicesScope scope;
    for (const int32_t steps : {20, 0})
    {
        SCOPED_TRACE(steps);
        auto* plugin = new ZeDeviceTestPlugin();
        plugin->SetDeviceParameterSteps(steps);
        plugin->SetHasArpeggiator(true);
        ZeTestHost host(plugin);
        const int32_t device = plugin->FindParameterObject(&plugin->GetDeviceParameter());
        if (steps == 0)
        {
            EXPECT_EQ(device, -1);
            continue;
        }
        ASSERT_GE(device, 0);
        EXPECT_EQ(plugin->GetParameterID(device).ToUTF8(), "Device");
        const int32_t hold = plugin->FindParameterObject(&plugin->GetArp()->Hold);
        ASSERT_GE(hold, 0);
        EXPECT_EQ(plugin->GetArp()->Hold.GetOrderValue(), plugin->GetDeviceParameter().GetOrderValue());
        EXPECT_LT(hold, device);
    }
}

// A device preset is a load: the parameters its multiparameters move are not sent to the host as
// the user's edits while it runs.
TEST(ZeDevicesTest, ADevicePresetLoadSendsNoAutomation)
{
    DeviceRig rig;
    ZeDeviceTestPlugin& plugin = *rig.plugin;
    plugin.SetupDevicePresets(false);
    ZeDevicePresetManagerBase& presets = *plugin.GetDevicePresetObject();
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(presets.SavePreset(preset, 0, nullptr, true, ZeString()));
    const double values[8] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2};
    preset.FindSubItem(ZeString("MP"))->SetBuffer(values, sizeof(values), true);
    rig.host.adapter.log.clear();
    ASSERT_TRUE(presets.LoadPreset(preset, nullptr));
    EXPECT_NEAR(DevicesValue(plugin, 0), 0.9, 1e-12);
    for (const std::string& entry : rig.host.adapter.log)
        EXPECT_EQ(entry.rfind("automate", 0), std::string::npos) << entry;
    EXPECT_EQ(plugin.m_automationDepth.load(), 0);
}
