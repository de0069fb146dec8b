// The world of the control benchmarks: the built-in style, a headless window system and a window.
#pragma once

#include "controls/ZeStandardControls.h"
#include "graphics/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/ZeHeadlessWindowSystem.h"
#include "io/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <memory>

/// Set up for one benchmark and taken down after it.
struct ZeControlBenchWorld
{
    ZeHeadlessWindowSystem system;
    std::unique_ptr<ZeVellumar> style;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window;

    ZeControlBenchWorld()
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
    ~ZeControlBenchWorld()
    {
        window.reset();
        style.reset();
        ZeWindowSystem::SetCurrent(nullptr);
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
    }
    ZeControlBenchWorld(const ZeControlBenchWorld&) = delete;
    ZeControlBenchWorld& operator=(const ZeControlBenchWorld&) = delete;
};
