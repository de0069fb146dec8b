// The child of the idle-editor benchmark (ZeEditorIdleBench.cpp): the developer tools' driver with the
// plug-in test family in the null host adapter, so that "ze_edit_probe edit --plugin GainTest
// --meters standard" opens the gain plug-in's editor as the tools program does.
#include "modulation/editors/ZeModulationEditorKit.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tools/driver/ZeToolsDriver.h"
#include "tools/driver/ZeToolsDriverMain.h"

#include <memory>

std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    static ZePluginFactoryRegistry registry;
    if (registry.GetCount() == 0)
        RegisterTestPlugins(registry);
    auto module = std::make_unique<ZeToolsDriver>(registry, [] { return std::make_unique<ZeNullHostAdapter>(); });
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    // The program's editor kit, before the first plug-in is made.
    static const ZeModulationEditorKit kKit;
    ZeEditorKit::Install(&kKit);
    return ZeRunToolsProgram(argc, argv);
}
