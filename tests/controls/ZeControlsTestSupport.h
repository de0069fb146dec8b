// Helpers of the standard-control tests: a headless window system with the built-in style, layout
// text parsed into an element, and a control tree described line by line.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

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
        ZeTestShowWindow(scope.system, *owner);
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

/// The tree under control, one line a control (indented by depth): its class, id, place and sizes,
/// layout settings, caption, help (as a digest), colour, the flags a layout sets, its twin and
/// collapse ring, the classes of its own layouts and of the one that holds it, and its caption
/// buttons (with their helps as digests).
inline std::string DescribeTree(const ZeControl& control, int32_t depth = 0)
{
    const auto id = [](const ZeControl* c) { return c != nullptr ? c->id.ToUTF8() : std::string("-"); };
    std::ostringstream line;
    line << std::string(static_cast<size_t>(depth) * 2, ' ') << typeid(control).name() << " '" << id(&control)
         << "' at " << control.position.x << ',' << control.position.y << " size " << control.size.width << 'x'
         << control.size.height << " minimal " << control.minimalClientSize.width << 'x'
         << control.minimalClientSize.height << " ratio " << control.layoutRatio.x << ',' << control.layoutRatio.y
         << " border " << control.layoutBorder.x << ',' << control.layoutBorder.y << " placement "
         << int{control.layoutPlacement} << " type " << control.controlType << " font " << control.fontIndex
         << " caption '" << control.caption.ToUTF8() << "' help " << ZeTestDigest(control.help.ToUTF8()) << " colour "
         << std::hex
         << (uint32_t{control.colorize.r} << 24 | uint32_t{control.colorize.g} << 16 |
             uint32_t{control.colorize.b} << 8 | control.colorize.a)
         << std::dec << " flags " << bool(control.flags.visible) << control.flags.transparent
         << control.flags.useParentHelp << control.flags.collapsable << control.flags.interactive
         << control.flags.helpCountsForParent << " twin " << id(control.twin) << " ring "
         << id(control.collapseRingNext) << " overlay " << id(control.overlayControl) << " held by "
         << (control.ownerLayout != nullptr ? typeid(*control.ownerLayout).name() : "-") << " layouts";
    for (int32_t i = 0; i < control.layouts.Count(); ++i)
        line << ' ' << typeid(*control.layouts[i]).name();
    line << " caption buttons";
    for (int32_t i = 0; i < control.captionButtons.Count(); ++i)
        line << " '" << control.captionButtons[i]->id.ToUTF8() << "' "
             << ZeTestDigest(control.captionButtons[i]->help.ToUTF8());
    line << '\n';
    std::string text = line.str();
    for (int32_t i = 0; i < control.children.Count(); ++i)
        text += DescribeTree(*control.children[i], depth + 1);
    return text;
}

/// The pixels of a bitmap as a digest (its size first).
inline std::string DescribePixels(const ZeBitmap& bitmap)
{
    std::string bytes = std::to_string(bitmap.GetWidth()) + 'x' + std::to_string(bitmap.GetHeight());
    if (const uint32_t* pixels = bitmap.GetPixels())
        bytes.append(reinterpret_cast<const char*>(pixels),
                     static_cast<size_t>(bitmap.GetWidth()) * static_cast<size_t>(bitmap.GetHeight()) * 4);
    return ZeTestDigest(bytes);
}

inline std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}
} // namespace controlstest
