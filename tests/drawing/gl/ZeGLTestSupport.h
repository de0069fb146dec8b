// The OpenGL test window and the test card that the OpenGL and software drawers both paint.
#pragma once

#include "core/containers/ZeArray.h"
#include "drawing/ZeDrawerOpenGL.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "platform/ZeSdlGL.h"
#include "platform/ZeSdlVideo.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"
#include "tests/support/ZeE2EDisplay.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace gltest
{
/// The owner a bare drawer reports to: records the full-repaint flag, paints no shade.
struct RecordingOwner final : ZeDrawerOpenGLOwner
{
    bool fullRepaint = false;
    int32_t fullRepaintCalls = 0;
    ZeColor shade;
    void SetFullRepaint(bool on) override
    {
        fullRepaint = on;
        ++fullRepaintCalls;
    }
    ZeColor GetFrameShade() override { return shade; }
};

/// A shown SDL window of the given client size with an OpenGL drawer set up on it (frame buffer
/// when allowed). ready is false, with the reason in why, when there is no display or no context.
/// Tear-down releases the context and the process-wide OpenGL state.
class Window
{
public:
    Window(int32_t width, int32_t height, bool allowFrameBuffer = true)
        : m_width(width)
        , m_height(height)
    {
        if (!m_x.ready)
        {
            why = "Xvfb could not be started and no DISPLAY is set";
            return;
        }
        std::string error;
        if (!ZeSdlVideo::Initialize(error))
        {
            why = "no SDL video: " + error;
            return;
        }
        ZeSdlGL::SetOpenGLWindows(true);
        id = ZeSdlVideo::CreateWindow(1, "gl test", 0, 0, width, height, true);
        ZeSdlGL::SetOpenGLWindows(false);
        if (id == 0)
        {
            why = "no window";
            return;
        }
        ZeSdlVideo::Show(id);
        if (!drawer.CreateContext(id))
        {
            why = "no OpenGL context: " + drawer.GetErrorText().ToUTF8();
            return;
        }
        drawer.Setup(&owner, allowFrameBuffer);
        ready = true;
    }
    ~Window()
    {
        drawer.ReleaseContext();
        ZeDrawerOpenGL::ShutdownGlobal();
        if (id != 0)
            ZeSdlVideo::DestroyWindow(id);
        ZeSdlVideo::Shutdown();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Paints one frame and returns it as the window shows it (read before the swap).
    ZeBitmap Frame(const std::function<void(ZeDrawer&)>& paint)
    {
        ZeBitmap shot;
        drawer.CaptureNextFrame(&shot);
        drawer.BeginFrame(m_width, m_height, 1.0, 1.0);
        paint(drawer);
        drawer.EndFrame();
        return shot;
    }

    bool ready = false;
    std::string why;
    uint32_t id = 0;
    RecordingOwner owner;
    ZeDrawerOpenGL drawer;

private:
    ZeE2EDisplay m_x;
    int32_t m_width;
    int32_t m_height;
};

/// The test card's images: an opaque picture, a translucent one, a pixelated checker, a ramp mask,
/// and the font of its text (none: no text).
struct CardImages
{
    ZeBitmap photo{32, 32};
    ZeBitmap translucent{24, 24};
    ZeBitmap checker{4, 4};
    ZeAlphaMask ramp{24, 24};
    ZeFont* font = nullptr;

    CardImages()
    {
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
                photo.GetRow(y)[x] = ZeColor::FromRGBA(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(255 - y * 8),
                                                       static_cast<uint8_t>((x ^ y) * 8), 255)
                                         .ToUInt32();
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x)
            {
                translucent.GetRow(y)[x] =
                    ZeColor::FromRGBA(250, static_cast<uint8_t>(y * 10), 40, static_cast<uint8_t>(x * 10 + 15))
                        .ToUInt32();
                ramp.GetRow(y)[x] = static_cast<uint8_t>((x + y) * 255 / 46);
            }
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                checker.GetRow(y)[x] =
                    ((x + y) % 2 ? ZeColor::FromRGBA(255, 255, 255) : ZeColor::FromRGBA(20, 20, 90)).ToUInt32();
        checker.SetPixelated(true);
    }
};

/// The card's images with DejaVu Sans 14 in a test's own font world.
struct CardAssets : CardImages
{
    ze::test::FontWorld fonts;
    ZeFont dejaVu;

    CardAssets()
    {
        if (ze::test::LoadDejaVuSans(dejaVu, 14))
            font = &dejaVu;
    }
};

constexpr int32_t kCardWidth = 320;
constexpr int32_t kCardHeight = 240;
/// Rows of the card: [0, 79] must match the software drawer exactly; [80, 159] holds blended and
/// anti-aliased fills that match within kBlendTolerance per channel; [160, 239] holds lines and
/// outlines, which OpenGL rasterises its own way (compared only by eye).
constexpr int32_t kExactRows = 80;
constexpr int32_t kBlendedRows = 160;

/// The test card through any drawer (the drawer's clip must be the whole card).
inline void PaintCard(ZeDrawer& d, CardImages& a)
{
    const auto rgba = [](int r, int g, int b, int al = 255)
    {
        return ZeColor::FromRGBA(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                                 static_cast<uint8_t>(al));
    };
    d.FillRectangle(ZeRect{0, 0, kCardWidth - 1, kCardHeight - 1}, rgba(30, 34, 44), BlendMode::Copy);

    // Exact: opaque fills, 1:1 blits, tiles, a pixelated enlargement.
    d.FillRectangle(ZeRect{8, 8, 47, 31}, rgba(200, 60, 40), BlendMode::Copy);
    d.FillRectangle(ZeRect{47, 36, 8, 71}, rgba(40, 180, 90), BlendMode::AlphaBlend); // corners swapped
    d.BitBlt(ZeRect{56, 8, 87, 39}, a.photo, ZePoint{0, 0}, 255, BlendMode::Copy);
    d.BitBlt(ZeRect{56, 44, 200, 200}, a.photo, ZePoint{8, 8}, 255, BlendMode::AlphaBlend); // cut to 24 x 24
    d.PatBlt(ZeRect{96, 8, 175, 71}, a.photo, ZeRect{0, 0, 31, 31}, 255, BlendMode::Copy);
    d.FillRectangle(ZeRect{224, 8, 311, 71}, rgba(250, 250, 250), BlendMode::Copy);
    d.FillRectangle(ZeRect{232, 16, 303, 63}, rgba(10, 10, 10), BlendMode::Copy);

    // Blended: translucent fills in several modes, translucent blits, masks, round shapes, text.
    d.FillRectangle(ZeRect{8, 88, 63, 151}, rgba(255, 200, 0, 128), BlendMode::AlphaBlend);
    d.FillRectangle(ZeRect{24, 96, 47, 143}, rgba(0, 90, 255, 100), BlendMode::Add);
    d.BitBlt(ZeRect{72, 88, 95, 111}, a.translucent, ZePoint{0, 0}, 255, BlendMode::AlphaBlend);
    d.BitBlt(ZeRect{72, 120, 95, 143}, a.photo, ZePoint{4, 4}, 120, BlendMode::AlphaBlend);
    d.AlphaMask(ZeRect{104, 88, 127, 111}, a.ramp, ZePoint{0, 0}, rgba(120, 255, 160), BlendMode::AlphaBlend);
    d.FillCircle(ZePoint{160, 110}, 20, rgba(255, 110, 180), BlendMode::AlphaBlend);
    d.FillRoundRectangle(ZeRect{190, 88, 249, 131}, 10, rgba(90, 200, 255, 200), BlendMode::AlphaBlend);
    d.FillRectangle(ZeRect{104, 120, 127, 151}, rgba(255, 255, 255, 255), BlendMode::Modulate);
    if (a.font)
        d.AlignedTextOut(*a.font, ZeRect{190, 134, 315, 155}, ZeString::FromUTF8("Vellum 42"), 0, rgba(255, 255, 220),
                         BlendMode::AlphaBlend);
    d.FillRectangle(ZeRect{256, 88, 311, 127}, rgba(200, 200, 200), BlendMode::Copy);
    d.FillRectangle(ZeRect{264, 96, 303, 119}, rgba(255, 255, 255, 255), BlendMode::Invert);

    // Lines, outlines and enlargements (the bitmap drawer's stretch filters where GL samples).
    d.StretchBlt(ZeRect{136, 206, 151, 221}, a.checker, ZeRect{0, 0, 3, 3}, 255, BlendMode::Copy);
    const ZePen pen{rgba(255, 230, 120), 1, BlendMode::AlphaBlend};
    d.Line(ZePoint{8, 168}, ZePoint{70, 230}, pen);
    d.Rectangle(ZeRect{80, 168, 130, 230}, rgba(120, 220, 255), BlendMode::AlphaBlend);
    d.Circle(ZePoint{165, 200}, 25, rgba(255, 150, 100), BlendMode::AlphaBlend);
    d.RoundRectangle(ZeRect{200, 170, 250, 230}, 8, rgba(180, 255, 140), BlendMode::AlphaBlend);
    d.FillTriangle(ZePoint{260, 230}, ZePoint{285, 170}, ZePoint{310, 230}, rgba(220, 120, 255), BlendMode::AlphaBlend);
    ZeArray<ZePointD> wave;
    for (int32_t i = 0; i < 40; ++i)
        wave.Add(ZePointD{10.0 + i * 7.5, 215.0 + 12.0 * ((i % 4) - 1.5)});
    d.PolyLine(wave, ZePen{rgba(255, 255, 255, 200), 3, BlendMode::AlphaBlend}, ZePoint{});
}

/// The largest difference of any colour channel between two same-sized bitmaps within rows
/// [y1, y2]; -1 when the sizes differ. where, when given, gets the first pixel with that difference.
inline int32_t MaxChannelDifference(const ZeBitmap& a, const ZeBitmap& b, int32_t y1, int32_t y2,
                                    ZePoint* where = nullptr)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    int32_t worst = 0;
    for (int32_t y = y1; y <= y2 && y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
        {
            const uint32_t p = a.GetRow(y)[x];
            const uint32_t q = b.GetRow(y)[x];
            for (int32_t shift = 0; shift < 24; shift += 8)
            {
                const int32_t d =
                    std::abs(static_cast<int32_t>((p >> shift) & 255) - static_cast<int32_t>((q >> shift) & 255));
                if (d > worst && where)
                    *where = ZePoint{x, y};
                worst = std::max(worst, d);
            }
        }
    return worst;
}
} // namespace gltest
