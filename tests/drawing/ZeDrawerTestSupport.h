// Helpers of the drawer tests: small targets, a drawer that records the slots it is asked, PNG output.
#pragma once

#include "core/ZeColor.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace drawertest
{
/// A width x height bitmap of one colour.
inline ZeBitmap Filled(int32_t width, int32_t height, ZeColor color)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(color);
    return bitmap;
}

/// Pixels as 0xAARRGGBB words, row after row.
inline std::vector<uint32_t> Words(const ZeBitmap& bitmap)
{
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            words.push_back(bitmap.GetPixel(x, y).ToUInt32());
    return words;
}

/// A grid of the pixels: '.' where the pixel equals background, '#' elsewhere; rows separated by '/'.
inline std::string Shape(const ZeBitmap& bitmap, ZeColor background)
{
    // A 3 x 2 bitmap whose top right pixel alone differs gives "..#/...".
    std::string text;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
    {
        if (y != 0)
            text += '/';
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            text += bitmap.GetPixel(x, y) == background ? '.' : '#';
    }
    return text;
}

// The corners as "(x1,y1,x2,y2)", the last row and column included. The expected call lists
// contain this text literally, so a change of format has to be made there too.
inline std::string RectText(const ZeRect& r)
{
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2) + ")";
}

/// A bitmap drawer without a style: every style colour an opaque grey, no fonts, scale 1.
class PlainDrawer : public ZeDrawerToZeBitmap
{
public:
    explicit PlainDrawer(ZeBitmap* target) noexcept
        : ZeDrawerToZeBitmap(target)
    {
    }
    // The index is ignored, so code that asks for different style colours gets the same grey for
    // each.
    ZeColor GetStyleColor(int32_t) override { return ZeColor::FromRGBA(128, 128, 128, 255); }
    // No font for any index, so code painted through this drawer has to cope with null.
    ZeFont* GetStyleFont(int32_t) override { return nullptr; }
    int32_t ScaleX(int32_t length) override { return length; }
    int32_t ScaleY(int32_t length) override { return length; }
};

/// A bitmap drawer that writes one line per slot it is asked, then paints as the bitmap drawer does.
class RecordingDrawer : public ZeDrawerToZeBitmap
{
public:
    using ZeDrawerToZeBitmap::ZeDrawerToZeBitmap;
    // Lines in the order the slots were entered. Each override writes its line before it calls the
    // base class, so a call that paints nothing is still listed, and slots that the base class
    // calls in turn follow the call that caused them. Tests that reuse a drawer clear the list
    // themselves.
    std::vector<std::string> calls;

    // Alpha and blend mode are passed on but not written down, here and in the other overrides, so
    // a comparison of call lists says nothing about them. The qualified call below goes straight
    // to the base class; an unqualified one would come back here without end.
    void BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint from, uint8_t alpha, BlendMode blend) override
    {
        calls.push_back("BitBlt " + RectText(dst) + " from " + std::to_string(from.x) + "," + std::to_string(from.y));
        ZeDrawerToZeBitmap::BitBlt(dst, source, from, alpha, blend);
    }
    using ZeDrawerToZeBitmap::StretchBlt;
    // The using-declaration before this override keeps the base class overloads of the same name
    // visible, which this declaration would otherwise hide.
    void StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override
    {
        calls.push_back("StretchBlt " + RectText(dst) + " from " + RectText(sourceRect));
        ZeDrawerToZeBitmap::StretchBlt(dst, source, sourceRect, alpha, blend);
    }
    void StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override
    {
        calls.push_back("StretchBltH " + RectText(dst) + " from " + RectText(sourceRect));
        ZeDrawerToZeBitmap::StretchBltH(dst, source, sourceRect, alpha, blend);
    }
    void StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override
    {
        calls.push_back("StretchBltV " + RectText(dst) + " from " + RectText(sourceRect));
        ZeDrawerToZeBitmap::StretchBltV(dst, source, sourceRect, alpha, blend);
    }
    void PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override
    {
        calls.push_back("PatBlt " + RectText(dst) + " from " + RectText(sourceRect));
        ZeDrawerToZeBitmap::PatBlt(dst, source, sourceRect, alpha, blend);
    }
    // The colour is left out of the line, unlike for FillRectangle and text.
    void AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint from, ZeColor color, BlendMode blend) override
    {
        calls.push_back("AlphaMask " + RectText(dst) + " from " + std::to_string(from.x) + "," +
                        std::to_string(from.y));
        ZeDrawerToZeBitmap::AlphaMask(dst, mask, from, color, blend);
    }
    // The colour is written as RRGGBBAA, so an alpha that has been multiplied into it shows in the
    // last two digits: opaque blue at 128 reads 0000FF80.
    void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) override
    {
        calls.push_back("FillRectangle " + RectText(rect) + " " + color.ToHexString().ToUTF8());
        ZeDrawerToZeBitmap::FillRectangle(rect, color, blend);
    }
    void Rectangle(ZeRect rect, ZeColor color, BlendMode blend) override
    {
        calls.push_back("Rectangle " + RectText(rect));
        ZeDrawerToZeBitmap::Rectangle(rect, color, blend);
    }
    // The base class paints a gradient as one FillRectangle per line, and those calls come back
    // through the override above. A gradient is therefore followed by many lines, which tests have
    // to filter out.
    void FillRectangleGradient(ZeRect rect, ZeColor a, ZeColor b, int32_t direction, BlendMode blend) override
    {
        calls.push_back("FillRectangleGradient " + RectText(rect) + " " + a.ToHexString().ToUTF8() + " " +
                        b.ToHexString().ToUTF8() + " " + std::to_string(direction));
        ZeDrawerToZeBitmap::FillRectangleGradient(rect, a, b, direction, blend);
    }
    // Only the number of points is written, not where they lie.
    void FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset) override
    {
        calls.push_back("FillPolygon " + std::to_string(points.Count()));
        ZeDrawerToZeBitmap::FillPolygon(points, color, blend, offset);
    }
    // The "D" tells this overload from the one with integer points, so a call list also shows
    // which of the two was used.
    void FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset) override
    {
        calls.push_back("FillPolygonD " + std::to_string(points.Count()));
        ZeDrawerToZeBitmap::FillPolygon(points, color, blend, offset);
    }
    void AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                              BlendMode blend) override
    {
        calls.push_back("Text " + RectText(rect) + " " + color.ToHexString().ToUTF8());
        ZeDrawerToZeBitmap::AlignedTextOutDirect(font, rect, text, flags, color, blend);
    }
};

/// Where tests write the pictures they paint: $ZE_TEST_OUTPUT, else test-output/ under the working folder.
inline std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    // A variable that is set but empty counts as not set; otherwise the path would begin at the
    // root.
    std::string path = folder != nullptr && *folder != 0 ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}
} // namespace drawertest
