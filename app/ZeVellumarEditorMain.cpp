// The program's entry: the framework's main routine with the program's module.
#include "app/Application.h"
#include "core/module/ZeWinMain.h"
#include "graphics/fonts/ZeFont.h"
#include "io/resources/ZePackageFolders.h"
#include "io/resources/ZeResourceLibrary.h"

std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    auto module = std::make_unique<Application>();
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    // The module loads its resource file into the built-in library and takes the font library up
    // and down with it.
    ZeResourceLibrary::InstallBuiltIn();
    ZeFont::InstallModuleHooks();
    // Folders packed into a ".zefiles.zefs" package read, list and copy as if they were on disk.
    ZePackageFolders::RegisterVirtualFiles();
    return ZeWinMainGuarded(argc, argv);
}
