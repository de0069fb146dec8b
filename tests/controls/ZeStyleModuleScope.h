// A GUI module running the "Charcoal" style loaded from its file, with a second style "Slate",
// for tests of the windows that change a running style.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace stylescopetest
{
/// HOME in a fresh folder whose styles folder holds "Charcoal" and a second style "Slate", FreeType,
/// the standard controls, and a GUI module on the headless window system whose style is "Charcoal"
/// loaded from its file (so configurations can change it).
struct ModuleScope
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeHeadlessWindowSystem* system = nullptr;
    ZeWindowsModule module;

    ModuleScope()
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
        ZeRegisterStandardControls();
        ZeVellumar probe;
        const std::string folder = probe.GetStylesFolder().ToUTF8();
        std::filesystem::create_directories(folder);
        const std::string built = std::string(ZE_BUILT_STYLES_FOLDER) + "/Charcoal.zestyle";
        std::filesystem::copy_file(built, folder + "/Charcoal.zestyle");
        // "Slate" is "Charcoal" with another title and border colour.
        {
            ZeVellumar slate;
            ZeFileStream in(ZeString::FromUTF8(built), ZeFileStream::kRead);
            slate.LoadDefinition(in);
            slate.GetDefinition().GetIndex().SetAttribute(ZeHashedString("MainColor1"),
                                                          ZeVariant(ZeString("204060FF")));
            slate.SaveDefinitionToFile(ZeString::FromUTF8(folder + "/Slate.zestyle"));
        }
        ZeXMLElement configuration;
        configuration.SetAttribute(ZeHashedString("Style"), ZeVariant(ZeString("Charcoal")));
        auto headless = std::make_unique<ZeHeadlessWindowSystem>();
        system = headless.get();
        module.InitializeGUI(&configuration, nullptr, std::move(headless));
    }
    ~ModuleScope()
    {
        module.CloseZeWindows();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    ZeVellumar* Style() const { return dynamic_cast<ZeVellumar*>(module.GetStyle()); }

    /// A registered window painted with the module's style.
    std::unique_ptr<ZeControl> MakeWindow(const char* id)
    {
        auto w = std::make_unique<ZeControl>(module.GetRootWindow(), ZeString::FromUTF8(id));
        w->controlType = 2;
        w->style = module.GetStyle();
        ZeWindows::Get()->AddWindow(w.get());
        return w;
    }
};
} // namespace stylescopetest
