// The OpenGL drawer under a real display (Xvfb with Mesa when none is set): the test card against the
// software drawer, frames, the frame buffer, the scissor, screenshots and the blend mapping.
#include "core/containers/ZeArray.h"
#include "drawing/ZeOpenGLTexture.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/drawing/gl/ZeGLTestSupport.h"

#include <GL/glew.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <numbers>
#include <stdexcept>

namespace
{
// Blended fills, translucent blits, masks and glyphs: GL rounds (s * a + d * (255 - a)) / 255 where
// the kernels compute ((a + 1) * s + (255 - a) * d) >> 8, and samples masks with its own filter.
constexpr int32_t kBlendTolerance = 2;

#define ZE_REQUIRE_GL(window)                                                                                          \
    if (!(window).ready)                                                                                               \
    GTEST_SKIP() << (window).why

ZeBitmap SoftwareCard(gltest::CardAssets& assets)
{
    ZeBitmap card(gltest::kCardWidth, gltest::kCardHeight);
    ZeDrawerToZeBitmap drawer(&card);
    gltest::PaintCard(drawer, assets);
    card.SetAlpha(255);
    return card;
}

void CompareWithSoftware(bool frameBuffer, const char* name)
{
    gltest::Window window(gltest::kCardWidth, gltest::kCardHeight, frameBuffer);
    ZE_REQUIRE_GL(window);
    EXPECT_EQ(window.drawer.HasFrameBuffer(), frameBuffer);
    gltest::CardAssets assets;
    ZeBitmap gl = window.Frame([&](ZeDrawer& d) { gltest::PaintCard(d, assets); });
    ZeBitmap soft = SoftwareCard(assets);
    ASSERT_EQ(gl.GetWidth(), gltest::kCardWidth);
    ASSERT_EQ(gl.GetHeight(), gltest::kCardHeight);
    gl.SavePNGFile(ZeString::FromUTF8(drawertest::OutputPath(std::string(name) + "-opengl.png")));
    soft.SavePNGFile(ZeString::FromUTF8(drawertest::OutputPath(std::string(name) + "-software.png")));
    // Where the two differ, amplified eight times, for the eye.
    ZeBitmap difference(gl.GetWidth(), gl.GetHeight());
    for (int32_t y = 0; y < gl.GetHeight(); ++y)
        for (int32_t x = 0; x < gl.GetWidth(); ++x)
        {
            uint32_t out = 0xFF000000u;
            for (int32_t shift = 0; shift < 24; shift += 8)
            {
                const int32_t d = std::abs(static_cast<int32_t>((gl.GetRow(y)[x] >> shift) & 255) -
                                           static_cast<int32_t>((soft.GetRow(y)[x] >> shift) & 255));
                out |= static_cast<uint32_t>(std::min(255, d * 8)) << shift;
            }
            difference.GetRow(y)[x] = out;
        }
    difference.SavePNGFile(ZeString::FromUTF8(drawertest::OutputPath(std::string(name) + "-difference.png")));
    ZePoint at;
    EXPECT_EQ(gltest::MaxChannelDifference(gl, soft, 0, gltest::kExactRows - 1, &at), 0) << at.x << ", " << at.y;
    const int32_t blended = gltest::MaxChannelDifference(gl, soft, gltest::kExactRows, gltest::kBlendedRows - 1, &at);
    testing::Test::RecordProperty("blendedMaxDifference", blended);
    EXPECT_LE(blended, kBlendTolerance) << at.x << ", " << at.y;
}

TEST(ZeDrawerOpenGLCard, MatchesTheSoftwareDrawerWithAFrameBuffer)
{
    CompareWithSoftware(true, "gl-card-framebuffer");
}

TEST(ZeDrawerOpenGLCard, MatchesTheSoftwareDrawerWithoutAFrameBuffer)
{
    CompareWithSoftware(false, "gl-card-basic");
}

TEST(ZeDrawerOpenGLFrame, FrameBufferKeepsTheFrameAndFullRepaintFollowsIt)
{
    gltest::Window window(120, 80);
    ZE_REQUIRE_GL(window);
    ASSERT_TRUE(window.drawer.HasFrameBuffer());
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0);
    window.Frame([&](ZeDrawer& d) { d.FillRectangle(ZeRect{0, 0, 119, 79}, red, BlendMode::Copy); });
    EXPECT_TRUE(window.owner.fullRepaint) << "a new frame texture is painted whole";
    EXPECT_EQ(window.drawer.GetWidth(), 120);
    EXPECT_EQ(window.drawer.GetHeight(), 80);
    // The second frame paints only a corner: the rest of the first frame must still be there.
    const ZeBitmap shot = window.Frame(
        [&](ZeDrawer& d) {
            d.FillRectangle(ZeRect{0, 0, 9, 9}, ZeColor::FromRGBA(0, 0, 255), BlendMode::Copy);
        });
    EXPECT_FALSE(window.owner.fullRepaint);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(5)[5]), ZeColor::FromRGBA(0, 0, 255));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(50)[100]), red);
    // The kept frame is read from the frame buffer after the swap as well.
    ZeBitmap later;
    ASSERT_TRUE(window.drawer.GetScreenShot(later));
    EXPECT_EQ(gltest::MaxChannelDifference(later, shot, 0, 79), 0);
    window.drawer.ReleaseContext();
    EXPECT_EQ(window.drawer.GetWidth(), 0);
    EXPECT_EQ(window.drawer.GetHeight(), 0);
}

// A screenshot is what the window shows: the inactive-window shade is laid over the kept frame in
// the shot as on the screen, and a shade that has gone since the last frame is gone from the shot.
TEST(ZeDrawerOpenGLFrame, ScreenShotShowsTheShadeOverTheKeptFrame)
{
    gltest::Window window(60, 40);
    ZE_REQUIRE_GL(window);
    ASSERT_TRUE(window.drawer.HasFrameBuffer());
    const ZeColor blue = ZeColor::FromRGBA(0, 0, 240);
    window.Frame([&](ZeDrawer& d) { d.FillRectangle(ZeRect{0, 0, 59, 39}, blue, BlendMode::Copy); });
    window.owner.shade = ZeColor::FromRGBA(0, 0, 0, 128);
    ZeBitmap shaded;
    ASSERT_TRUE(window.drawer.GetScreenShot(shaded));
    ASSERT_EQ(shaded.GetWidth(), 60);
    ASSERT_EQ(shaded.GetHeight(), 40);
    const ZeColor seen = ZeColor::FromUInt32(shaded.GetRow(20)[30]);
    EXPECT_NEAR(seen.b, 120, 2);
    EXPECT_EQ(seen.a, 255);
    window.owner.shade = ZeColor{};
    ZeBitmap plain;
    ASSERT_TRUE(window.drawer.GetScreenShot(plain));
    EXPECT_EQ(ZeColor::FromUInt32(plain.GetRow(20)[30]), blue);
    EXPECT_EQ(ZeColor::FromUInt32(plain.GetRow(39)[59]), blue);
}

TEST(ZeDrawerOpenGLFrame, BasicModeRepaintsEveryFrameWhole)
{
    gltest::Window window(64, 48, false);
    ZE_REQUIRE_GL(window);
    EXPECT_FALSE(window.drawer.HasFrameBuffer());
    for (int i = 0; i < 3; ++i)
    {
        window.owner.fullRepaint = false;
        window.Frame([](ZeDrawer&) {});
        EXPECT_TRUE(window.owner.fullRepaint);
    }
    // Without a kept frame there is nothing to read after the swap.
    ZeBitmap shot;
    EXPECT_FALSE(window.drawer.GetScreenShot(shot));
}

TEST(ZeDrawerOpenGLFrame, SmallTextureLimitGivesPowerOfTwoFrameTextures)
{
    gltest::Window window(100, 30);
    ZE_REQUIRE_GL(window);
    ZeDrawerOpenGL::SetMaxTextureSize(2048);
    EXPECT_FALSE(ZeDrawerOpenGL::GetExactSizeTextures());
    const ZeColor green = ZeColor::FromRGBA(0, 200, 0);
    const ZeBitmap shot = window.Frame(
        [&](ZeDrawer& d) {
            d.FillRectangle(ZeRect{0, 0, 99, 29}, green, BlendMode::Copy);
        });
    EXPECT_EQ(window.drawer.GetFrameTextureWidth(), 128);
    EXPECT_EQ(window.drawer.GetFrameTextureHeight(), 64);
    // The copy quad takes only the frame's part of the texture.
    ASSERT_EQ(shot.GetWidth(), 100);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(0)[0]), green);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(29)[99]), green);
}

TEST(ZeDrawerOpenGLFrame, ScissorFollowsTheClipAndIsSentOnlyOnChange)
{
    gltest::Window window(100, 100);
    ZE_REQUIRE_GL(window);
    window.Frame(
        [&](ZeDrawer& d)
        {
            d.SetClipRect(ZeRect{10, 20, 29, 39});
            d.FillRectangle(ZeRect{0, 0, 99, 99}, ZeColor::FromRGBA(255, 255, 255), BlendMode::Copy);
            GLint box[4] = {};
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(box[0], 10);
            EXPECT_EQ(box[1], 60);
            EXPECT_EQ(box[2], 20);
            EXPECT_EQ(box[3], 20);
            // The same rectangle again is not sent again.
            glScissor(0, 0, 1, 1);
            d.SetClipRect(ZeRect{10, 20, 29, 39});
            d.FillRectangle(ZeRect{0, 0, 99, 99}, ZeColor::FromRGBA(255, 255, 255), BlendMode::Copy);
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(box[2], 1);
            // An empty clip paints nothing (and GL is not handed a negative size).
            d.SetClipRect(ZeRect{50, 50, 40, 40});
            d.FillRectangle(ZeRect{0, 0, 99, 99}, ZeColor::FromRGBA(255, 0, 0), BlendMode::Copy);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        });
    ZeBitmap shot;
    ASSERT_TRUE(window.drawer.GetScreenShot(shot));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(20)[10]), ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(39)[29]), ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(40)[29]), ZeColor::FromRGBA(0, 0, 0));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(20)[9]), ZeColor::FromRGBA(0, 0, 0));
}

TEST(ZeDrawerOpenGLFrame, AnExceptionMidFrameStillEndsTheFrame)
{
    gltest::Window window(40, 40);
    ZE_REQUIRE_GL(window);
    window.drawer.BeginFrame(40, 40, 1.0, 1.0);
    try
    {
        window.drawer.LineTo(ZePoint{1, 1}, ZePen{ZeColor::FromRGBA(255, 255, 255), 1});
        window.drawer.LineTo(ZePoint{30, 30}, ZePen{ZeColor::FromRGBA(255, 255, 255), 1});
        throw std::runtime_error("painting failed");
    }
    catch (const std::runtime_error&)
    {
        window.drawer.AbortFrame();
    }
    EXPECT_FALSE(window.drawer.IsInFrame());
    EXPECT_EQ(window.drawer.GetPathPointCount(), 0);
    EXPECT_FALSE(ZeSdlGL::HasCurrentContext());
    EXPECT_TRUE(window.owner.fullRepaint) << "half a frame is never kept";
    // The next frame works and is painted whole.
    const ZeBitmap shot = window.Frame(
        [](ZeDrawer& d) {
            d.FillRectangle(ZeRect{0, 0, 39, 39}, ZeColor::FromRGBA(9, 99, 199), BlendMode::Copy);
        });
    EXPECT_TRUE(window.owner.fullRepaint);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(20)[20]), ZeColor::FromRGBA(9, 99, 199));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no context is current after the frame";
}

// Mode, background, colour and the expected pixel (the GL blend mapping).
struct BlendCase
{
    BlendMode mode;
    ZeColor background;
    ZeColor color;
    ZeColor expected;
    int32_t tolerance;
};

TEST(ZeDrawerOpenGLBlend, FillRectangleFollowsTheBlendMapping)
{
    gltest::Window window(16, 16);
    ZE_REQUIRE_GL(window);
    const auto c = [](int r, int g, int b, int a = 255)
    {
        return ZeColor::FromRGBA(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                                 static_cast<uint8_t>(a));
    };
    const BlendCase cases[] = {
        {BlendMode::Copy, c(10, 20, 30), c(200, 100, 50, 255), c(200, 100, 50), 0},
        {BlendMode::AlphaBlend, c(0, 0, 0), c(255, 255, 255, 255), c(255, 255, 255), 0},
        {BlendMode::AlphaBlend, c(0, 100, 200), c(200, 100, 0, 128), c(100, 100, 100), 1},
        // Add: the colour scaled by its alpha is added to the target.
        {BlendMode::Add, c(100, 100, 100), c(200, 100, 50, 128), c(200, 150, 125), 1},
        {BlendMode::Add, c(200, 200, 200), c(255, 255, 255, 255), c(255, 255, 255), 0},
        {BlendMode::Invert, c(10, 100, 250), c(255, 255, 255, 255), c(245, 155, 5), 0},
        {BlendMode::Modulate, c(200, 100, 50), c(128, 255, 0, 255), c(100, 100, 0), 1},
        {BlendMode::Subtract, c(200, 100, 50), c(100, 255, 0, 255), c(122, 0, 50), 1},
        // Modes without a GL form blend by alpha.
        {BlendMode::Overlay, c(0, 0, 0), c(90, 90, 90, 255), c(90, 90, 90), 0},
        // Outside 1 to 26 nothing is painted.
        {static_cast<BlendMode>(27), c(1, 2, 3), c(255, 255, 255, 255), c(1, 2, 3), 0},
    };
    for (const BlendCase& bc : cases)
    {
        const ZeBitmap shot = window.Frame(
            [&](ZeDrawer& d)
            {
                d.FillRectangle(ZeRect{0, 0, 15, 15}, bc.background, BlendMode::Copy);
                d.FillRectangle(ZeRect{4, 4, 11, 11}, bc.color, bc.mode);
            });
        const ZeColor got = ZeColor::FromUInt32(shot.GetRow(8)[8]);
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(bc.mode));
        EXPECT_NEAR(got.r, bc.expected.r, bc.tolerance);
        EXPECT_NEAR(got.g, bc.expected.g, bc.tolerance);
        EXPECT_NEAR(got.b, bc.expected.b, bc.tolerance);
    }
}

TEST(ZeDrawerOpenGLShapes, EdgeCasesOfTheRoundShapesAndBlits)
{
    gltest::Window window(220, 220);
    ZE_REQUIRE_GL(window);
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255);
    const ZeColor black = ZeColor::FromRGBA(0, 0, 0);
    ZeBitmap ten(10, 10);
    ten.Fill(ZeColor::FromRGBA(0, 255, 0));
    const ZeBitmap shot = window.Frame(
        [&](ZeDrawer& d)
        {
            d.FillRectangle(ZeRect{0, 0, 219, 219}, black, BlendMode::Copy);
            // A 10 x 10 bitmap from (4, 4) into a large rectangle paints only 6 x 6 pixels.
            d.BitBlt(ZeRect{100, 100, 199, 199}, ten, ZePoint{4, 4}, 255, BlendMode::Copy);
            // A circle of radius 0 is one pixel.
            d.Circle(ZePoint{20, 20}, 0, white, BlendMode::AlphaBlend);
            // Direction 1: the left edge takes the first colour.
            d.FillRectangleGradient(ZeRect{0, 200, 99, 209}, ZeColor::FromRGBA(255, 0, 0), ZeColor::FromRGBA(0, 0, 255),
                                    1, BlendMode::AlphaBlend);
        });
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(100)[100]), ZeColor::FromRGBA(0, 255, 0));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(105)[105]), ZeColor::FromRGBA(0, 255, 0));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(106)[105]), black);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(105)[106]), black);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(20)[20]), white);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(20)[21]), black);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(19)[20]), black);
    const ZeColor left = ZeColor::FromUInt32(shot.GetRow(205)[0]);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
}
} // namespace

namespace
{
bool Painted(const ZeBitmap& shot, int32_t x, int32_t y)
{
    return (shot.GetRow(y)[x] & 0xFFFFFFu) != 0;
}

TEST(ZeDrawerOpenGLShapes, ArcsRotationsLargeRoundShapesAndGraphs)
{
    gltest::Window window(440, 240);
    ZE_REQUIRE_GL(window);
    ZeBitmap halves(20, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            halves.GetRow(y)[x] = (x < 10 ? ZeColor::FromRGBA(255, 0, 0) : ZeColor::FromRGBA(0, 0, 255)).ToUInt32();
    ZeBitmap solid(8, 8);
    solid.Fill(ZeColor::FromRGBA(255, 255, 0));
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255);
    ZeArray<ZePointD> graph;
    for (int32_t i = 0; i < 60; ++i)
        graph.Add(ZePointD{320.0 + i, 60.0 + 20.0 * std::sin(i / 6.0)});
    ZeArray<ZePointD> lower;
    for (int32_t i = 0; i < 60; ++i)
        lower.Add(ZePointD{320.0 + i, 100.0});
    ZeArray<ZePointD> upper;
    for (int32_t i = 0; i < 60; ++i)
        upper.Add(ZePointD{320.0 + i, 90.0});
    ZeGraphColorPair graphColors(ZeColor::FromRGBA(0, 255, 120), ZeColor::FromRGBA(0, 255, 120));
    ZeBitmap shot = window.Frame(
        [&](ZeDrawer& d)
        {
            // The sector from straight down (0) to the left edge (pi/2) through the bottom-left corner.
            d.StretchBltArc(ZeRect{0, 0, 99, 99}, solid, ZeRect{0, 0, 7, 7}, 0.0, std::numbers::pi / 2, 255,
                            BlendMode::Copy);
            // A quarter turn counter-clockwise: the left (red) half ends at the bottom.
            d.RotatedBlt(ZeRect{110, 0, 149, 39}, halves, ZeRect{0, 0, 19, 19},
                         static_cast<float>(std::numbers::pi / 2), 255, BlendMode::Copy);
            d.FillCircle(ZePoint{230, 110}, 65, white, BlendMode::AlphaBlend);
            // Radius 10 on a 10 x 6 rectangle is cut to 2.
            d.FillRoundRectangle(ZeRect{110, 60, 119, 65}, 10, white, BlendMode::AlphaBlend);
            d.FillRoundRectangle(ZeRect{10, 110, 209, 230}, 65, ZeColor::FromRGBA(90, 90, 255), BlendMode::AlphaBlend);
            d.FillRectangleGradient(ZeRect{110, 80, 119, 99}, white, ZeColor::FromRGBA(0, 0, 0), 0, BlendMode::Copy);
            d.PaintHorizontalPolyLine(graph, ZePen{white, 3, BlendMode::AlphaBlend}, ZePoint{});
            d.PaintHorizontalIntervalGraph(upper, lower, ZeColor::FromRGBA(255, 80, 0), BlendMode::AlphaBlend,
                                           ZePoint{});
            d.PaintHorizontalGraph(graph, 140, graphColors, BlendMode::AlphaBlend, ZePoint{0, 80});
            ZeArray<ZePoint> star;
            for (ZePoint p : {ZePoint{400, 10}, ZePoint{430, 40}, ZePoint{400, 70}, ZePoint{370, 40}})
                star.Add(p);
            d.FillPolygon(star, ZeColor::FromRGBA(200, 0, 200), BlendMode::AlphaBlend, ZePoint{});
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        });
    shot.SavePNGFile(ZeString::FromUTF8(drawertest::OutputPath("gl-shapes.png")));
    // Sector: the bottom-left quarter is painted, the top and right are not.
    EXPECT_TRUE(Painted(shot, 20, 80));
    EXPECT_TRUE(Painted(shot, 48, 95));
    EXPECT_FALSE(Painted(shot, 80, 80));
    EXPECT_FALSE(Painted(shot, 20, 20));
    // Rotation: red at the bottom, blue at the top.
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(35)[130]), ZeColor::FromRGBA(255, 0, 0));
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(4)[130]), ZeColor::FromRGBA(0, 0, 255));
    // The large circle: its centre and a point inside its rim, nothing beyond it.
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(110)[230 + 63]), white);
    EXPECT_FALSE(Painted(shot, 230 + 67, 110));
    // The small round rectangle keeps its middle and loses its very corner.
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(62)[114]), white);
    EXPECT_NE(ZeColor::FromUInt32(shot.GetRow(60)[110]), white);
    // Vertical gradient: the top row takes the first colour.
    EXPECT_GT(ZeColor::FromUInt32(shot.GetRow(80)[115]).r, 240);
    EXPECT_LT(ZeColor::FromUInt32(shot.GetRow(99)[115]).r, 15);
    // The interval band and the polygon.
    EXPECT_TRUE(Painted(shot, 350, 95));
    EXPECT_TRUE(Painted(shot, 400, 40));
}
} // namespace

namespace
{
TEST(ZeDrawerOpenGLFrame, AnIncompleteFrameBufferIsDeletedAndTheWindowRepaintsWhole)
{
    gltest::Window window(64, 32);
    ZE_REQUIRE_GL(window);
    ASSERT_TRUE(window.drawer.HasFrameBuffer());
    const GLuint frameBuffer = window.drawer.GetFrameBufferName();
    const GLuint frameTexture = window.drawer.GetFrameTextureName();
    // A first frame wider than any texture the driver makes leaves the frame buffer without an image.
    const int32_t tooWide = ZeDrawerOpenGL::GetMaxTextureSize() + 64;
    window.drawer.BeginFrame(tooWide, 8, 1.0, 1.0);
    EXPECT_FALSE(window.drawer.HasFrameBuffer());
    EXPECT_TRUE(window.owner.fullRepaint);
    EXPECT_FALSE(glIsFramebuffer(frameBuffer));
    EXPECT_FALSE(glIsTexture(frameTexture));
    window.drawer.EndFrame();
    // From then on every frame is drawn straight into the back buffer.
    const ZeBitmap shot = window.Frame(
        [](ZeDrawer& d) {
            d.FillRectangle(ZeRect{0, 0, 63, 31}, ZeColor::FromRGBA(5, 6, 7), BlendMode::Copy);
        });
    EXPECT_FALSE(window.drawer.HasFrameBuffer());
    EXPECT_TRUE(window.owner.fullRepaint);
    ASSERT_EQ(shot.GetWidth(), 64);
    EXPECT_EQ(ZeColor::FromUInt32(shot.GetRow(10)[10]), ZeColor::FromRGBA(5, 6, 7));
}

TEST(ZeDrawerOpenGLFrame, AFrameTextureTheDriverRefusesGivesUpTheFrameBuffer)
{
    gltest::Window window(64, 32);
    ZE_REQUIRE_GL(window);
    window.Frame([](ZeDrawer&) {});
    ASSERT_TRUE(window.drawer.HasFrameBuffer());
    const GLuint frameBuffer = window.drawer.GetFrameBufferName();
    window.drawer.BeginFrame(ZeDrawerOpenGL::GetMaxTextureSize() + 64, 8, 1.0, 1.0);
    EXPECT_FALSE(window.drawer.HasFrameBuffer());
    EXPECT_TRUE(window.owner.fullRepaint);
    EXPECT_FALSE(glIsFramebuffer(frameBuffer));
    window.drawer.EndFrame();
}

// A set-up step made to fail, and the drawer's error text for it.
struct FailingStep
{
    int32_t step;
    const char* text;
};
} // namespace

// Each step of the shared context's set-up that fails names itself in the drawer's error text; the
// next try, with the step working again, makes the context.
TEST(ZeDrawerOpenGLSetupTest, EachFailingStepOfTheSharedContextNamesItself)
{
    gltest::Window window(8, 8);
    ZE_REQUIRE_GL(window);
    const FailingStep cases[] = {
        {ZeSdlGL::kShareLibrary, "Error opening OpenGL library. Simulated failure."},
        {ZeSdlGL::kShareWindow, "Could not create temporary background window."},
        {ZeSdlGL::kShareDrawable, "Error creating global device context. Simulated failure."},
        {ZeSdlGL::kSharePixelFormat, "Error retrieving OpenGL pixel format. Simulated failure."},
        {ZeSdlGL::kShareContext, "Error creating global OpenGL context. Simulated failure."},
        {ZeSdlGL::kShareMakeCurrent, "Error initializing global device context. Simulated failure."},
    };
    window.drawer.ReleaseContext();
    for (const FailingStep& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeDrawerOpenGL::ShutdownGlobal();
        ASSERT_FALSE(ZeSdlGL::HasShareContext());
        ZeSdlGL::SetShareStepFailureForTests(c.step);
        ZeDrawerOpenGL drawer;
        EXPECT_FALSE(drawer.CreateContext(window.id));
        EXPECT_EQ(drawer.GetErrorText().ToUTF8(), c.text);
        EXPECT_FALSE(ZeSdlGL::HasShareContext());
        ZeSdlGL::SetShareStepFailureForTests(ZeSdlGL::kShareDone);
        EXPECT_TRUE(drawer.CreateContext(window.id)) << drawer.GetErrorText().ToUTF8();
        EXPECT_TRUE(drawer.GetErrorText().IsEmpty());
        drawer.ReleaseContext();
    }
}

// The failing steps of a window's own context name themselves too, the share context being in place:
// a window made without an OpenGL drawable is a pixel format failure.
TEST(ZeDrawerOpenGLSetupTest, EachFailingStepOfAWindowsContextNamesItself)
{
    gltest::Window window(8, 8);
    ZE_REQUIRE_GL(window);
    window.drawer.ReleaseContext();
    ASSERT_TRUE(ZeSdlGL::HasShareContext());
    const FailingStep cases[] = {
        {ZeSdlGL::kWindowPixelFormat, "Error initializing OpenGL pixel format. Simulated failure."},
        {ZeSdlGL::kWindowContext, "Error creating OpenGL context. Simulated failure."},
    };
    for (const FailingStep& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeSdlGL::SetWindowStepFailureForTests(c.step);
        ZeDrawerOpenGL drawer;
        EXPECT_FALSE(drawer.CreateContext(window.id));
        EXPECT_EQ(drawer.GetErrorText().ToUTF8(), c.text);
        ZeSdlGL::SetWindowStepFailureForTests(ZeSdlGL::kWindowDone);
        EXPECT_TRUE(drawer.CreateContext(window.id)) << drawer.GetErrorText().ToUTF8();
        drawer.ReleaseContext();
    }
    // A window made while OpenGL windows were not asked for.
    const uint32_t plain = ZeSdlVideo::CreateWindow(1, "plain", 0, 0, 8, 8, true);
    ASSERT_NE(plain, 0u);
    ZeDrawerOpenGL drawer;
    EXPECT_FALSE(drawer.CreateContext(plain));
    EXPECT_EQ(drawer.GetErrorText().ToUTF8(),
              "Error initializing OpenGL pixel format. The window has no OpenGL drawable.");
    ZeSdlVideo::DestroyWindow(plain);
}

namespace
{
// The shortest point lists the bitmap drawer paints (a two-point line, graph line, graph area or
// interval band, a three-point polygon) reach the screen through OpenGL too, at the same pixels.
TEST(ZeDrawerOpenGLShapes, ShortPointListsPaintAsTheSoftwareDrawerPaintsThem)
{
    gltest::Window window(200, 100);
    ZE_REQUIRE_GL(window);
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255);
    auto ints = [](std::initializer_list<ZePoint> points)
    {
        ZeArray<ZePoint> list;
        for (ZePoint p : points)
            list.Add(p);
        return list;
    };
    auto doubles = [](std::initializer_list<ZePointD> points)
    {
        ZeArray<ZePointD> list;
        for (ZePointD p : points)
            list.Add(p);
        return list;
    };
    ZeGraphColorPair colors(white, white);
    struct Case
    {
        const char* name;
        std::function<void(ZeDrawer&)> draw;
        ZePoint inside;
    } cases[] = {
        {"two-point polyline",
         [&](ZeDrawer& d) {
             d.PolyLine(ints({{10, 10}, {50, 10}}), ZePen{white, 1, BlendMode::Copy}, ZePoint{});
         },
         {30, 10}},
        {"two-point float polyline",
         [&](ZeDrawer& d) {
             d.PolyLine(doubles({{10, 20}, {50, 20}}), ZePen{white, 1, BlendMode::Copy}, ZePoint{});
         },
         {30, 20}},
        {"two-point thick float polyline",
         [&](ZeDrawer& d) {
             d.PolyLine(doubles({{10, 30}, {50, 30}}), ZePen{white, 3, BlendMode::Copy}, ZePoint{});
         },
         {30, 30}},
        {"two-point graph line",
         [&](ZeDrawer& d) {
             d.PaintHorizontalPolyLine(doubles({{10, 40}, {50, 40}}), ZePen{white, 1, BlendMode::Copy}, ZePoint{});
         },
         {30, 40}},
        {"two-point graph area",
         [&](ZeDrawer& d)
         {
             ZeArray<ZePointD> graph = doubles({{10, 50}, {50, 50}});
             d.PaintHorizontalGraph(graph, 70, colors, BlendMode::Copy, ZePoint{});
         },
         {30, 60}},
        {"two-point interval band",
         [&](ZeDrawer& d)
         {
             ZeArray<ZePointD> upper = doubles({{10, 75}, {50, 75}});
             d.PaintHorizontalIntervalGraph(upper, doubles({{10, 95}, {50, 95}}), white, BlendMode::Copy, ZePoint{});
         },
         {30, 85}},
        {"three-point polygon",
         [&](ZeDrawer& d) {
             d.FillPolygon(ints({{100, 10}, {160, 10}, {100, 70}}), white, BlendMode::Copy, ZePoint{});
         },
         {115, 25}},
        {"three-point float polygon",
         [&](ZeDrawer& d) {
             d.FillPolygon(doubles({{140, 90}, {190, 40}, {190, 90}}), white, BlendMode::Copy, ZePoint{});
         },
         {180, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto paint = [&](ZeDrawer& d)
        {
            d.FillRectangle(ZeRect{0, 0, 199, 99}, ZeColor::FromRGBA(0, 0, 0), BlendMode::Copy);
            c.draw(d);
        };
        const ZeBitmap shot = window.Frame(paint);
        ZeBitmap soft(200, 100);
        ZeDrawerToZeBitmap drawer(&soft);
        paint(drawer);
        EXPECT_TRUE(Painted(soft, c.inside.x, c.inside.y));
        EXPECT_TRUE(Painted(shot, c.inside.x, c.inside.y));
    }
}
} // namespace
