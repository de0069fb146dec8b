// Helpers of the control benchmarks: the built-in style on a headless window system, and one control
// painted into a bitmap through the window's drawer.
#pragma once

#include "controls/ZeStandardControls.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace zebench
{
/// The built-in style, a headless window system and a window "W" with a native window, for one
/// benchmark; everything is released again at the end.
struct StyledWorld
{
    ZeHeadlessWindowSystem system;
    std::unique_ptr<ZeVellumar> style;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window;

    StyledWorld()
    {
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        ZeWindowSystem::SetCurrent(&system);
        style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        window = std::make_unique<ZeControl>(&root, ZeString("W"));
        window->controlType = 2;
        window->style = style.get();
        system.CreateNativeWindow(window.get());
    }
    ~StyledWorld()
    {
        window.reset();
        style.reset();
        ZeWindowSystem::SetCurrent(nullptr);
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
    }
};

/// Paints the control over a dark background into the bitmap, as its window would.
inline void PaintControl(ZeControl& control, ZeBitmap& bitmap)
{
    bitmap.Fill(ZeColor::FromRGBA(40, 42, 46, 255));
    ZeStyledControlDrawer drawer(&control, control.GetPaintState());
    drawer.SetTarget(&bitmap);
    control.Paint(drawer);
    benchmark::DoNotOptimize(bitmap.GetPixels());
}
} // namespace zebench
