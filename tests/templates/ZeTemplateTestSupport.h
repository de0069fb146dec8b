// Helpers of the template control tests: a styled headless scope whose machine-wide folder holds the
// template collections, strip images drawn with the software drawer, and an image map.
#pragma once

#include "core/ZeException.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "graphics/ZeDeferredImage.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateImages.h"
#include "templates/ZeTemplateRuntime.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace templatetest
{
inline void ClearCollections()
{
    for (ZeTemplateCollection* c :
         {ZeTemplateCollection::s_knobs, ZeTemplateCollection::s_buttons, ZeTemplateCollection::s_displays,
          ZeTemplateCollection::s_sliders, ZeTemplateCollection::s_sliderBackgrounds, ZeTemplateCollection::s_xyPads})
        if (c != nullptr)
            c->Clear();
}

/// A clock and settings the tests set by hand.
struct TestRuntime : ZeTemplateRuntime
{
    int64_t now = 1000;
    bool rightClickDefault = false;
    int64_t GetTimeMilliseconds() override { return now; }
    bool IsRightClickDefault() override { return rightClickDefault; }
};

/// The styled scope, the templates folder created empty, the collections forgotten before and after,
/// and the test run-time installed.
struct TemplateScope : controlstest::StyledScope
{
    std::string folder;
    ZeDeferredImageMap map;
    TestRuntime runtime;
    std::unique_ptr<ZeControl> window;

    TemplateScope()
    {
        ClearCollections();
        folder = ZeTemplateCollection::GetTemplatesFolder().ToUTF8();
        std::filesystem::create_directories(folder);
        ZeTemplateRuntime::SetCurrent(&runtime);
        window = MakeWindow("W");
    }
    ~TemplateScope()
    {
        window.reset();
        ZeTemplateRuntime::SetCurrent(nullptr);
        ClearCollections();
    }

    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder + "/" + name) << text;
    }
    /// Saves the bitmap as a PNG file of the templates folder.
    void SaveImage(const std::string& name, ZeBitmap& bitmap) const
    {
        bitmap.SavePNGFile(ZeString::FromUTF8(folder + "/" + name));
    }
    /// Saves the bitmap and registers it in the image map under its name.
    void AddToMap(const std::string& name, ZeBitmap& bitmap)
    {
        const std::string path = folder + "/map_" + name + ".png";
        bitmap.SavePNGFile(ZeString::FromUTF8(path));
        auto image = std::make_unique<ZeDeferredImage>();
        image->SetFile(ZeString::FromUTF8(path), ZeColorAdjustment{}, false);
        map.Insert(ZeString::FromUTF8(name), std::move(image));
    }
};

/// A strip of count frames of width x frameHeight, frame k filled by fill(k, drawer, rect).
inline ZeBitmap DrawStrip(int32_t width, int32_t frameHeight, int32_t count,
                          const std::function<void(int32_t, ZeDrawer&, ZeRect)>& fill)
{
    ZeBitmap strip(width, frameHeight * count);
    strip.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    ZeDrawerToZeBitmap drawer(&strip);
    drawer.SetClipRect(ZeRect{0, 0, width - 1, frameHeight * count - 1});
    for (int32_t k = 0; k < count; ++k)
        fill(k, drawer, ZeRect{0, k * frameHeight, width - 1, (k + 1) * frameHeight - 1});
    return strip;
}

/// Frames of one grey level each: frame k is k x step (opaque).
inline ZeBitmap GreyStrip(int32_t width, int32_t frameHeight, int32_t count, int32_t step)
{
    return DrawStrip(width, frameHeight, count,
                     [step](int32_t k, ZeDrawer& d, ZeRect r)
                     {
                         const auto v = static_cast<uint8_t>(std::min(255, k * step));
                         d.FillRectangle(r, ZeColor::FromRGBA(v, v, v, 255), BlendMode::Copy);
                     });
}

/// A knob face per frame: a disc with a pointer turned by the frame (drawn with Copy: the strip
/// starts transparent, and AlphaBlend keeps the target's alpha).
inline ZeBitmap KnobStrip(int32_t side, int32_t count)
{
    return DrawStrip(side, side, count,
                     [side, count](int32_t k, ZeDrawer& d, ZeRect r)
                     {
                         const ZePoint c{r.x1 + side / 2, r.y1 + side / 2};
                         d.FillCircle(c, side / 2 - 4, ZeColor::FromRGBA(200, 210, 230, 255), BlendMode::Copy);
                         d.FillCircle(c, side / 2 - 6, ZeColor::FromRGBA(60, 70, 90, 255), BlendMode::Copy);
                         const double a = 0.698 + (6.283 - 1.396) * k / std::max(1, count - 1);
                         const ZePoint tip{c.x - static_cast<int32_t>(std::sin(a) * (side / 2 - 8)),
                                           c.y + static_cast<int32_t>(std::cos(a) * (side / 2 - 8))};
                         d.Line(c, tip, ZePen{ZeColor::FromRGBA(255, 200, 40, 255), 3, BlendMode::Copy});
                     });
}

/// A ring of the colour on a transparent square.
inline ZeBitmap Ring(int32_t side, ZeColor color)
{
    return DrawStrip(
        side, side, 1,
        [side, color](int32_t, ZeDrawer& d, ZeRect)
        {
            d.FillCircle(ZePoint{side / 2, side / 2}, side / 2 - 1, color, BlendMode::Copy);
            d.FillCircle(ZePoint{side / 2, side / 2}, side / 2 - 4, ZeColor::FromRGBA(0, 0, 0, 0), BlendMode::Copy);
        });
}

inline ZeBitmap Solid(int32_t width, int32_t height, ZeColor color)
{
    ZeBitmap b(width, height);
    b.Fill(color);
    return b;
}

/// Paints the control alone on an opaque black background.
inline ZeBitmap Paint(ZeControl& control)
{
    return controlstest::PaintAlone(control, control.size, ZeColor::FromRGBA(0, 0, 0, 255));
}

inline ZeColor PixelAt(const ZeBitmap& b, int32_t x, int32_t y)
{
    return ZeColor::FromUInt32(b.GetPixels()[y * b.GetWidth() + x]);
}

inline ZeXMLElement& ParseItem(ZeXMLElement& holder, const char* text)
{
    controlstest::Parse(holder, text);
    return holder;
}
} // namespace templatetest
