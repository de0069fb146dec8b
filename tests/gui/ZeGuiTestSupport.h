// Helpers of the control tests and benchmarks: a headless window system in place, a simple stacking
// layout and a control that paints flat colours.
#pragma once

#include "core/files/ZeFile_Internal.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace guitest
{
/// Points the per-user data folder at a fresh temporary folder for the scope, so that window
/// state files neither come from nor go to the user's own folder. (Self-contained: the benchmarks
/// use it without the test support library.)
struct DataFolderScope
{
    std::string folder;
    std::string previous;
    bool hadPrevious = false;

    DataFolderScope()
    {
        char pattern[] = "/tmp/ze_gui_data_XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        if (const char* old = std::getenv("XDG_DATA_HOME"))
        {
            previous = old;
            hadPrevious = true;
        }
        if (!folder.empty())
            setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ze::detail::ResetSpecialPathCache();
    }
    ~DataFolderScope()
    {
        if (hadPrevious)
            setenv("XDG_DATA_HOME", previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        ze::detail::ResetSpecialPathCache();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    DataFolderScope(const DataFolderScope&) = delete;
    DataFolderScope& operator=(const DataFolderScope&) = delete;
};

/// Installs a headless window system for the scope and keeps the module's root control.
struct HeadlessScope
{
    DataFolderScope data;
    ZeHeadlessWindowSystem system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};

    // A scope opened inside another gives the outer one its system back, so that the outer
    // scope's windows still leave the system they were made in.
    ZeWindowSystem* outer = ZeWindowSystem::GetCurrent();

    HeadlessScope() { ZeWindowSystem::SetCurrent(&system); }
    ~HeadlessScope() { ZeWindowSystem::SetCurrent(outer); }
};

/// Stacks its visible controls top to bottom, each over the full width at its minimal height, and
/// leaves what is below them. Stands in for the real layouts in these tests.
class StackLayout : public ZeLayout
{
public:
    using ZeLayout::ZeLayout;

    ZeRect Place(ZeControl* control, ZeRect rect) override
    {
        (void)control;
        int32_t y = rect.y1;
        for (ZeControl* c : controls)
        {
            if (!c->flags.visible)
                continue;
            const int32_t h = c->minimalSize.height + 2 * c->effectiveBorder.y;
            c->PlaceOverlayControl(ZeRect{rect.x1, y, rect.x2, y + h - 1});
            y += h;
        }
        return ZeRect{rect.x1, y, rect.x2, rect.y2};
    }

    void Measure(ZeControl* control, ZeLayoutMeasure& m, ZeSizeRule rule) override
    {
        (void)control;
        (void)rule;
        int32_t height = 0;
        int32_t width = 0;
        for (ZeControl* c : controls)
        {
            if (!c->flags.visible)
                continue;
            height += c->minimalSize.height + 2 * c->effectiveBorder.y;
            width = std::max(width, c->minimalSize.width + 2 * c->effectiveBorder.x);
        }
        m.consumedHeight += height;
        m.requiredWidth = std::max(m.requiredWidth, width);
    }

    uint8_t GetResizeFlags() override { return 3; }
};

/// A control that fills its area with one colour and draws a one-pixel frame in another.
class ColorBox : public ZeControl
{
public:
    ColorBox(ZeControl* parent, const char* id, ZeColor fill, ZeColor frame = ZeColor::FromRGBA(0, 0, 0, 0))
        : ZeControl(parent, ZeString::FromUTF8(id))
        , fillColor(fill)
        , frameColor(frame)
    {
    }

    void PaintContents(ZeDrawer& drawer) override
    {
        ++paintCount;
        const ZeSize s = GetShownSize();
        drawer.FillRectangle(ZeRect{0, 0, s.width - 1, s.height - 1}, fillColor, BlendMode::AlphaBlend);
        if (frameColor.a != 0)
            drawer.Rectangle(ZeRect{0, 0, s.width - 1, s.height - 1}, frameColor, BlendMode::AlphaBlend);
    }

    ZeColor fillColor;
    ZeColor frameColor;
    int32_t paintCount = 0;
};

/// A colour box that takes every file dropped on it and keeps the paths (UTF-8) in order.
class FileTarget : public ColorBox
{
public:
    using ColorBox::ColorBox;
    bool AcceptFiles(const ZeArray<ZeString>& paths) override
    {
        for (const ZeString& p : paths)
            received.push_back(p.ToUTF8());
        return true;
    }
    std::vector<std::string> received;
};
} // namespace guitest
