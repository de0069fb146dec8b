// Helpers of the standard-control tests: a headless window system with the built-in style, and layout
// text parsed into an element.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/ZeFile_Internal.h"
#include "graphics/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/ZeHeadlessWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeResourceLibrary.h"
#include "io/ZeXMLElement.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace controlstest
{
/// HOME in a fresh folder, FreeType in use, the built-in style loaded, the standard controls
/// registered and a headless window system current, for the scope.
struct StyledScope
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeHeadlessWindowSystem system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeVellumar> style;

    StyledScope()
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeWindowSystem::SetCurrent(&system);
    }
    ~StyledScope()
    {
        ZeWindowSystem::SetCurrent(nullptr);
        style.reset();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }

    /// A window under the root with the style and a native (headless) window.
    std::unique_ptr<ZeControl> MakeWindow(const char* id)
    {
        auto w = std::make_unique<ZeControl>(&root, ZeString::FromUTF8(id));
        w->controlType = 2;
        w->style = style.get();
        return w;
    }
};

inline void Parse(ZeXMLElement& e, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    e.LoadXML(stream);
}

inline std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}
} // namespace controlstest
