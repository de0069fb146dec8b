// ZeRunToolsProgram: the whole main of a program whose module is a ZeToolsDriver.
#pragma once

#include "core/module/ZeWinMain.h"
#include "graphics/fonts/ZeFont.h"
#include "io/resources/ZeResourceLibrary.h"

/// The built-in resources and the font library hooked to the module (which loads its resource file
/// and takes the fonts up and down with it), then the framework's guarded main routine with the
/// module that the program's CreateApplicationModule makes. Included by the program's main only:
/// the main routine needs the program's module factory.
inline int ZeRunToolsProgram(int argc, char** argv)
{
    ZeResourceLibrary::InstallBuiltIn();
    ZeFont::InstallModuleHooks();
    return ZeWinMainGuarded(argc, argv);
}
