// The developer tools' driver with the test plug-ins: "GainTest", "SineTest", "CopyTest" and the
// multi-effect host "MultiTest" run in the tests' null host adapter, so that the end-to-end tests
// (and a developer) can open their editors:
//
//     ze_plugin_tools edit --plugin GainTest
#include "core/module/ZeModule.h"
#include "customgui/ZeCustomGUIKit.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/outside/examplegain/ZeExamplePlugin.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tools/ZeDeveloperToolsKit.h"
#include "tools/driver/ZeToolsDriver.h"
#include "tools/driver/ZeToolsDriverMain.h"

namespace
{
ZePluginFactoryRegistry& TestFamily()
{
    static ZePluginFactoryRegistry registry;
    if (registry.GetCount() == 0)
    {
        RegisterTestPlugins(registry);
        RegisterHostingTestPlugins(registry);
        // The README's worked example.
        RegisterExamplePlugins(registry);
    }
    return registry;
}

// [README example begin]
/// The program's one editor kit: the hosting kinds' editors, the custom GUI (devices' custom GUIs,
/// the custom plug-in window, the designer) and the developer tools (the "Test" window's runs over
/// this family, the "WAV", "WAV+" and "IR" buttons, the "CPU benchmark", the machine-learning window).
void InstallEditorKit()
{
    static const ZeDeveloperToolsKit<ZeCustomGUIKit> kit(&TestFamily());
    ZeEditorKit::Install(&kit);
}
// [README example end]
} // namespace

std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    InstallEditorKit();
    auto module = std::make_unique<ZeToolsDriver>(TestFamily(), [] { return std::make_unique<ZeNullHostAdapter>(); });
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    return ZeRunToolsProgram(argc, argv);
}
