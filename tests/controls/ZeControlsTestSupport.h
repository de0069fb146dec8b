// Helpers of the standard-control tests: a headless window system with the built-in style, and layout
// text parsed into an element.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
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
    // A scope opened inside another gives the outer one its system back, so that the outer
    // scope's windows still leave the system they were made in.
    ZeWindowSystem* outer = ZeWindowSystem::GetCurrent();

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
        ZeWindowSystem::SetCurrent(outer);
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

/// A shown owner window with the frame ticks of a ZeWindows of its own, for popups opened from it.
struct ShownOwner
{
    ZeTestTempFolder settings;
    ZeWindows windows{ZeString::FromUTF8(settings.Path() + "/GPU.xml")};
    std::unique_ptr<ZeControl> owner;

    explicit ShownOwner(StyledScope& scope)
        : owner(scope.MakeWindow("Owner"))
    {
        scope.system.CreateNativeWindow(owner.get());
        owner->ShowWindow();
    }
};

inline void Parse(ZeXMLElement& e, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    e.LoadXML(stream);
}

/// Paints one control alone into a bitmap of its size, through the drawer a window uses.
inline ZeBitmap PaintAlone(ZeControl& control, ZeSize size, ZeColor background)
{
    control.size = size;
    control.clipRect = ZeRect{0, 0, size.width - 1, size.height - 1};
    ZeBitmap bitmap(size.width, size.height);
    bitmap.Fill(background);
    ZeStyledControlDrawer drawer(&control, control.GetPaintState());
    drawer.SetTarget(&bitmap);
    control.Paint(drawer);
    return bitmap;
}

/// A message with a code, a point (window coordinates) and modifiers.
inline ZeControlMessage Message(int32_t code, int32_t x = 0, int32_t y = 0, uint8_t modifiers = 0)
{
    ZeControlMessage m;
    m.code = code;
    m.x = x;
    m.y = y;
    m.modifiers = modifiers;
    return m;
}

/// Hands a message to the control's handler as the control tree would: the pressed state is set
/// before a press reaches the control and cleared after the release.
inline void Send(ZeControl& control, ZeControlMessage m)
{
    if (m.code == ZeControlMessage::LeftDown || m.code == ZeControlMessage::LeftDoubleClick)
        control.flags.leftPressed = true;
    if (m.code == ZeControlMessage::RightDown || m.code == ZeControlMessage::RightDoubleClick)
        control.flags.rightPressed = true;
    control.OnMessage(m);
    if (m.code == ZeControlMessage::LeftUp)
        control.flags.leftPressed = false;
    if (m.code == ZeControlMessage::RightUp)
        control.flags.rightPressed = false;
}

inline std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}
} // namespace controlstest
