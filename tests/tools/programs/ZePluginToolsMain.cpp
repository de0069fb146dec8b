// The developer tools' driver with the test plug-ins: "GainTest", "SineTest", "CopyTest" and the
// multi-effect host "MultiTest" run in the tests' null host adapter, so that the end-to-end tests
// (and a developer) can open their editors:
//
//     ze_plugin_tools edit --plugin GainTest
#include "core/module/ZeModule.h"
#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/runtime/ZeCustomEditorWindow.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/plugin/ZeExamplePlugin.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tools/driver/ZeToolsDriver.h"
#include "tools/driver/ZeToolsDriverMain.h"
#include "tools/maintenance/ZePluginMaintenance.h"
#include "tools/render/ZePluginOfflineTools.h"
#include "tools/render/ZePluginRenderTest.h"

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
        // The editor's developer "Test" window runs the render tests over this family.
        ZePluginRenderTest::InstallDeveloperTools(&registry);
        // The editor's "WAV", "WAV+" and "IR" buttons and the settings window's "CPU benchmark".
        ZePluginOfflineTools::Install();
        // The maintenance runs of the "Test" window and the machine-learning window.
        ZePluginMaintenance::Install(&registry);
        // Devices with a custom GUI show it, and the custom data path opens a custom plug-in window.
        ZeCustomEditorWindow::Install();
        // The editor menu's "Custom GUI designer" opens the designer window.
        ZeCustomGUIDesigner::Install();
    }
    return registry;
}
} // namespace

std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    auto module = std::make_unique<ZeToolsDriver>(TestFamily(), [] { return std::make_unique<ZeNullHostAdapter>(); });
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    return ZeRunToolsProgram(argc, argv);
}
