// examplegain_tools: the framework's developer tools with the example plug-in, as ze_plugin_tools
// has them with the test family ("examplegain_tools edit --plugin ExampleGain" opens its editor,
// "render-test --plugin ExampleGain --reference <file>" renders it headless).
#include "ZeExampleHost.h"
#include "ZeExamplePlugin.h"

// [README example begin]
#include "core/module/ZeModule.h"
#include "customgui/ZeCustomGUIKit.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "tools/ZeDeveloperToolsKit.h"
#include "tools/driver/ZeToolsDriver.h"
#include "tools/driver/ZeToolsDriverMain.h"

namespace
{
/// The program's plug-ins, registered once.
ZePluginFactoryRegistry& Plugins()
{
    static ZePluginFactoryRegistry registry;
    if (registry.GetCount() == 0)
        RegisterExamplePlugins(registry);
    return registry;
}
} // namespace

/// The framework's main routine asks the program for its module: the tools' driver over the
/// program's plug-ins, each run in a host adapter the program makes.
std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    static const ZeDeveloperToolsKit<ZeCustomGUIKit> kit(&Plugins());
    ZeEditorKit::Install(&kit);
    auto module = std::make_unique<ZeToolsDriver>(Plugins(), [] { return std::make_unique<ZeExampleHost>(); });
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    return ZeRunToolsProgram(argc, argv);
}
// [README example end]
