// Tests of the bevel shaders, the linear gradient and the bevelled rounded-rectangle fills.
#include "graphics/ZeBevelShader.h"
#include "graphics/ZeBitmap.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using ze::test::Words;

namespace
{

constexpr ZeColor kShadow = ZeColor::FromRGBA(10, 10, 10, 255);
constexpr ZeColor kHighlight = ZeColor::FromRGBA(250, 250, 250, 255);
constexpr ZeColor kPlateau = ZeColor::FromRGBA(0, 100, 200, 255);

ZeBevelShader MakeShader(double light, double profile)
{
    ZeBevelShader shader;
    shader.shadow = kShadow;
    shader.highlight = kHighlight;
    shader.plateau = kPlateau;
    shader.lightCurve = [light](double) { return light; };
    shader.profileCurve = [profile](double) { return profile; };
    shader.bevelWidth = 2.0f;
    shader.profileScale = 0.5f;
    shader.lightX = -1.0;
    shader.lightY = -1.0;
    return shader;
}

ZeBitmap Transparent(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(ZeColor{});
    return bitmap;
}

std::vector<int32_t> Alphas(const ZeBitmap& bitmap, int32_t row)
{
    std::vector<int32_t> alphas;
    for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        alphas.push_back(bitmap.GetPixel(x, row).a);
    return alphas;
}

} // namespace

TEST(ZeBevelTest, ShaderColours)
{
    // 10 x 10 shape, radius 0: distances min(a, 9 - a, b, 9 - b).
    const ZeRoundRectShape shape{0, 0, 10, 10, 0};
    struct Case
    {
        const char* name;
        double light, profile;
        int32_t x, y;
        ZeColor expected;
    };
    const Case cases[] = {
        {"plateau at bevel width + 2", 0.0, 0.0, 4, 4, kPlateau},
        {"lit by 1 is the highlight", 1.0, 0.0, 0, 5, kHighlight},
        {"lit by 0 is the shadow", 0.0, 0.0, 5, 1, kShadow},
        {"profile 1 is the plateau", 0.0, 1.0, 1, 5, kPlateau},
        // d = 3 > 2: K = 0.5, J = 0, w = 0.5: weight rint(127.5) = 128 of the plateau over the
        // shadow; alpha mixes too, (255 x 128 + 255 x 127) >> 8 = 254.
        {"fade inside the bevel", 0.0, 0.0, 3, 5, ZeColor::FromRGBA(4, 54, 104, 254)},
        // A curve outside 0-1 is held to the colours at its ends.
        {"curve above 1", 7.0, -3.0, 0, 5, kHighlight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeBevelShader shader = MakeShader(c.light, c.profile);
        EXPECT_EQ(shader.GetColor(c.x, c.y, shape), c.expected);
    }

    // The light curve sees 0.5 + 0.5 x (n . light): the left edge's normal (-1, 0) against (-1, -1) gives 1.
    double seen = -1.0;
    ZeBevelShader probe = MakeShader(0.0, 0.0);
    probe.lightCurve = [&seen](double v)
    {
        seen = v;
        return 0.0;
    };
    probe.GetColor(0, 5, shape);
    EXPECT_DOUBLE_EQ(seen, 1.0);
    probe.GetColor(5, 9, shape); // bottom edge normal (0, 1): 0.5 - 0.5
    EXPECT_DOUBLE_EQ(seen, 0.0);
}

TEST(ZeBevelTest, LinearGradient)
{
    ZeLinearGradient gradient;
    gradient.first = ZeColor::FromRGBA(0, 0, 0, 0);
    gradient.second = ZeColor::FromRGBA(255, 255, 255, 255);
    gradient.kx = 4.0;
    gradient.limit = 16.0;
    gradient.scale = 1.0 / 16.0;
    EXPECT_EQ(gradient.GetColor(-1.0, 0.0), gradient.first);
    EXPECT_EQ(gradient.GetColor(4.0, 7.0), gradient.second);
    EXPECT_EQ(gradient.GetColor(5.0, 0.0), gradient.second);
    // t = 0.5: weight rint(127.5) = 128: (255 x 128) >> 8 = 127.
    EXPECT_EQ(gradient.GetColor(2.0, 0.0), ZeColor::FromRGBA(127, 127, 127, 127));

    ZeGradientBevelShader shader;
    shader.gradient = gradient;
    shader.lightCurve = [](double) { return 0.0; };
    shader.profileCurve = [](double) { return 1.0; };
    shader.bevelWidth = 1.0f;
    const ZeRoundRectShape shape{0, 0, 10, 10, 0};
    EXPECT_EQ(shader.GetColor(2, 4, shape), ZeColor::FromRGBA(127, 127, 127, 127));
}

TEST(ZeBevelTest, RadiusZeroPaintsAPlainRectangle)
{
    ZeBitmap target = Transparent(6, 5);
    ZeBevelShader shader = MakeShader(0.0, 1.0); // every pixel the plateau
    shader.opacity = 128;
    ZeBitmap::FillBevelRoundRect(target, ZeRect{1, 1, 4, 3}, 0, shader);
    // Alpha ((255 + 1) x 128) >> 8 = 128 on the empty target.
    const uint32_t P = 0x800064C8;
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, //
                                                    0, P, P, P, P, 0, //
                                                    0, P, P, P, P, 0, //
                                                    0, P, P, P, P, 0, //
                                                    0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(target.IsModified());
}

TEST(ZeBevelTest, CornerCoverage)
{
    // 6 x 6, radius 2: circle centres at columns 2 and 3, rows 2 (top) and 3 (bottom).
    ZeBitmap target = Transparent(6, 6);
    ZeBitmap::FillBevelRoundRect(target, ZeRect{0, 0, 5, 5}, 2, MakeShader(0.0, 1.0));
    // First row: each pixel its own coverage: rint(255 x (3 - sqrt(dx² + 4))).
    EXPECT_EQ(Alphas(target, 0), (std::vector<int32_t>{44, 195, 255, 255, 195, 44}));
    // Other corner rows: only the outermost pixel of each span, at distance sqrt(E² + dy²).
    EXPECT_EQ(Alphas(target, 1), (std::vector<int32_t>{195, 255, 255, 255, 255, 195}));
    EXPECT_EQ(Alphas(target, 2), std::vector<int32_t>(6, 255));
    EXPECT_EQ(Alphas(target, 3), std::vector<int32_t>(6, 255));
    EXPECT_EQ(Alphas(target, 4), (std::vector<int32_t>{195, 255, 255, 255, 255, 195}));
    // The last row is painted between x1 + r and x2 - r - 1 only.
    EXPECT_EQ(Alphas(target, 5), (std::vector<int32_t>{0, 0, 255, 0, 0, 0}));
    EXPECT_EQ(target.GetPixel(2, 0), kPlateau);
}

TEST(ZeBevelTest, LargeRadiusIsReduced)
{
    // 20 x 10: radius 50 becomes (10 - 1) / 2 = 4. First row: E = trunc(sqrt(16 - 12.25) + 0.99) = 2,
    // so columns 0 and 1 stay empty, 2 and 3 get rint(255 x (5 - sqrt(20))) = 135 and
    // rint(255 x (5 - sqrt(17))) = 224.
    ZeBitmap target = Transparent(20, 10);
    ZeBitmap::FillBevelRoundRect(target, ZeRect{0, 0, 19, 9}, 50, MakeShader(0.0, 1.0));
    const std::vector<int32_t> top = Alphas(target, 0);
    EXPECT_EQ(std::vector<int32_t>(top.begin(), top.begin() + 5), (std::vector<int32_t>{0, 0, 135, 224, 255}));
    EXPECT_EQ(Alphas(target, 4), std::vector<int32_t>(20, 255));
}

TEST(ZeBevelTest, ClipsToTheTarget)
{
    ZeBitmap target = Transparent(4, 4);
    target.SetClipRect(1, 1, 2, 2);
    ZeBevelShader shader = MakeShader(0.0, 1.0);
    ZeBitmap::FillBevelRoundRect(target, ZeRect{-100, -100, 100, 100}, 30, shader);
    ZeBitmap::FillBevelRoundRect(target, ZeRect{-100000000, -5, 100000000, 200000000}, 1000000, shader);
    const std::vector<uint32_t> words = Words(target);
    for (int32_t i = 0; i < 16; ++i)
    {
        const bool inside = i / 4 >= 1 && i / 4 <= 2 && i % 4 >= 1 && i % 4 <= 2;
        EXPECT_EQ(words[i] != 0, inside) << i;
    }
    // Empty rectangles and negative radii stay inside the rectangle.
    ZeBitmap other = Transparent(3, 3);
    ZeBitmap::FillBevelRoundRect(other, ZeRect{2, 2, 1, 1}, 0, shader);
    ZeBitmap::FillBevelRoundRect(other, ZeRect{1, 1, 1, 1}, -5, shader);
    EXPECT_EQ(Words(other), (std::vector<uint32_t>{0, 0, 0, 0, 0xFF0064C8, 0, 0, 0, 0}));
}
