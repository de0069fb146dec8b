// A device switch of a plug-in with 64 multiparameters (eight groups of eight knobs, each linked to a
// parameter of its own) between two devices of the device list: without an editor (the switch
// alone; budget one 25 ms frame) and with the editor shown, the Easy screen rebuilt and the next frame
// painted (budget 200 ms). Each run reports budget / time as "budget_ratio".
#include "bench/ZePluginBenchSupport.h"
#include "controls/ZeStandardControls.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/parameters/ZeParameter.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace
{
constexpr int32_t kDeviceMultiParameters = 64;

class DeviceBenchPlugin : public ZeAudioPlugin
{
public:
    DeviceBenchPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        m_multiParameterCount = kDeviceMultiParameters;
        m_hasDevices = true;
        m_deviceList = true;
        m_startOnEasyScreen = true;
        GetDeviceView().deviceEditMode = false;
        for (ZeDoubleParameter& p : targets)
            p.SetupRange(this, ZeString::FromInteger(&p - targets + 1), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    ~DeviceBenchPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}

    ZeDoubleParameter targets[kDeviceMultiParameters];
};

/// A device list of two devices whose states name all 64 multiparameters (values differing).
std::unique_ptr<ZeXMLElement> DeviceBenchList()
{
    auto list = std::make_unique<ZeXMLElement>(ZeString("Devices"));
    for (int32_t d = 0; d < 2; ++d)
    {
        ZeXMLElement state(ZeString("state"));
        auto* multis = new ZeXMLElement(ZeString("MultiParameters"));
        for (int32_t m = 0; m < kDeviceMultiParameters; ++m)
        {
            ZeString name("MultiParameter");
            name.Append(ZeString::FromInteger(m));
            auto* multi = new ZeXMLElement(name);
            ZeString label("K");
            label.Append(ZeString::FromInteger(m + 1));
            ZeString group("Group ");
            group.Append(ZeString::FromInteger(m / 8 + 1));
            multi->SetAttribute(ZeString("Name"), ZeVariant(label));
            multi->SetAttribute(ZeString("Group"), ZeVariant(group));
            multi->SetAttribute(ZeString("Value"), ZeVariant(d == 0 ? 0.25 : 0.75));
            multi->SetAttribute(ZeString("GUISameRow"), ZeVariant(m % 8 != 0));
            auto* link = new ZeXMLElement(ZeString("Parameter"));
            link->SetAttribute(ZeString("ParameterName"), ZeVariant(ZeString::FromInteger(m + 1)));
            multi->AppendSubItem(link);
            multis->AppendSubItem(multi);
        }
        state.AppendSubItem(multis);
        auto* preset = new ZeXMLElement(ZeString("preset"));
        preset->SetAttribute(ZeString("Name"), ZeVariant(ZeString::FromLatin1(d == 0 ? "First" : "Second")));
        preset->SetValue(ZeVariant(state.SaveToString()));
        list->AppendSubItem(preset);
    }
    return list;
}

/// A private home, the built-in resources, the standard controls and a GUI module on the headless
/// window system; the plug-in attached with its two devices read and the first applied.
struct DeviceBenchWorld
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeWindowsModule module;
    ZeHeadlessWindowSystem* system = nullptr;
    zebench::NullHost host;
    DeviceBenchPlugin* plugin = nullptr;

    DeviceBenchWorld()
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        auto headless = std::make_unique<ZeHeadlessWindowSystem>();
        system = headless.get();
        module.InitializeGUI(nullptr, nullptr, std::move(headless));
        ZeAudioPluginEditor::s_editorModule = &module;
        plugin = new DeviceBenchPlugin();
        zebench::AttachForBench(host, plugin);
        plugin->Setup();
        plugin->ReadDeviceList(*DeviceBenchList());
        plugin->SetOffersDevices(true);
        plugin->GetDeviceView().currentDevice = 0;
        plugin->SelectDevice(false, false);
    }
    ~DeviceBenchWorld()
    {
        plugin->DestroyPluginWindow();
        ZeAudioPluginEditor::s_editorModule = nullptr;
        module.CloseZeWindows();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    void Switch()
    {
        plugin->GetDeviceView().currentDevice = 1 - plugin->GetDeviceView().currentDevice;
        plugin->SelectDevice(true, true);
    }
};

void DeviceBenchRatio(benchmark::State& state, double budgetMs, double totalMs)
{
    const double each = totalMs / static_cast<double>(state.iterations());
    state.counters["budget_ratio"] = each > 0.0 ? budgetMs / each : 0.0;
}

// The switch alone (keep the values, load the device's state under the load bracket with one undo
// step, give back the kept values, send the changed values). Budget 25 ms.
void ZeDeviceSwitch64WithoutEditor(benchmark::State& state)
{
    DeviceBenchWorld world;
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.Switch();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    DeviceBenchRatio(state, 25.0, total);
}
BENCHMARK(ZeDeviceSwitch64WithoutEditor)->Unit(benchmark::kMillisecond);

// The switch with the editor on the Easy screen: 64 knobs in eight groups rebuilt, to the next
// painted frame. Budget 200 ms.
void ZeDeviceSwitch64WithEasyScreenRebuild(benchmark::State& state)
{
    DeviceBenchWorld world;
    world.plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(world.plugin)->GetPluginWindow();
    world.system->Frame(window);
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.Switch();
        world.system->Frame(window);
        benchmark::DoNotOptimize(world.system->GetBackBuffer(window));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["width"] = window->size.width;
    state.counters["height"] = window->size.height;
    DeviceBenchRatio(state, 200.0, total);
}
BENCHMARK(ZeDeviceSwitch64WithEasyScreenRebuild)->Unit(benchmark::kMillisecond);
} // namespace
