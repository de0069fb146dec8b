// The end-to-end tests' shared helpers: what they compare, what they write beside a failed
// comparison, the environment of a private home folder, and the checks that skip a test.
#include "tests/support/ZeE2ESupport.h"

#include "core/text/ZeString.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A 3 x 2 picture of one colour.
ZeBitmap Plain(uint32_t color, int32_t width = 3, int32_t height = 2)
{
    ZeBitmap b(width, height);
    for (int32_t i = 0; i < width * height; ++i)
        b.GetPixels()[i] = color;
    return b;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

TEST(ZeE2ESupport, DifferencesCountPixelsBeyondTheToleranceInAnyColourChannel)
{
    struct Case
    {
        const char* name;
        int32_t x, y;
        uint32_t changed; // the pixel at (x, y) of the second picture; the rest is 0xFF808080
        int32_t tolerance;
        int32_t expected;
    };
    const Case cases[] = {
        {"same", 0, 0, 0xFF808080u, 8, 0},
        {"red at the tolerance", 2, 1, 0xFF888080u, 8, 0},
        {"red past it", 2, 1, 0xFF898080u, 8, 1},
        {"green below", 1, 0, 0xFF807780u, 8, 1},
        {"blue past it in the last pixel", 2, 1, 0xFF808089u, 8, 1},
        {"alpha only", 0, 1, 0x00808080u, 0, 0},
        {"one step, exact", 1, 1, 0xFF808081u, 0, 1},
    };
    const ZeBitmap a = Plain(0xFF808080u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap b = Plain(0xFF808080u);
        b.GetPixels()[c.y * 3 + c.x] = c.changed;
        ZeBitmap diff;
        EXPECT_EQ(ZeE2ECountDifferences(a, b, c.tolerance, &diff), c.expected);
        ASSERT_EQ(diff.GetWidth(), 3);
        ASSERT_EQ(diff.GetHeight(), 2);
        // The differing pixel is marked red, the others are the first picture darkened.
        EXPECT_EQ(diff.GetPixels()[c.y * 3 + c.x], c.expected ? 0xFFFF0000u : 0xFF2A2A2Au);
    }
}

TEST(ZeE2ESupport, PicturesOfDifferentSizesDifferInEveryPixelAndOneMore)
{
    const ZeBitmap shown = Plain(0xFF102030u, 3, 2);
    ZeBitmap diff;
    EXPECT_EQ(ZeE2ECountDifferences(shown, Plain(0xFF102030u, 2, 3), 8, &diff), 7);
    // No pixel can be marked: the diff is the shown picture, so that it is saved for the eye.
    ASSERT_EQ(diff.GetWidth(), 3);
    EXPECT_EQ(diff.GetPixels()[0], 0xFF102030u);
    EXPECT_EQ(ZeE2ECountDifferences(shown, ZeBitmap(), 8), 7);
}

TEST(ZeE2ESupport, AComparisonWritesTheShotAndADiffOnlyWhenThePicturesDiffer)
{
    ZeTestTempFolder output;
    ZeTestEnvironment outputVariable("ZE_TEST_OUTPUT", output.Path().c_str());
    const std::string stored = output.Path() + "/stored.png";
    Plain(0xFF405060u).SavePNGFile(ZeString::FromUTF8(stored));

    EXPECT_EQ(ZeE2ECompareWithStored(Plain(0xFF405060u), stored, "same.png"), 0);
    EXPECT_TRUE(std::filesystem::exists(output.Path() + "/same.png"));
    EXPECT_FALSE(std::filesystem::exists(output.Path() + "/same-diff.png"));

    EXPECT_EQ(ZeE2ECompareWithStored(Plain(0xFF405070u), stored, "other.shot.png"), 6);
    EXPECT_TRUE(std::filesystem::exists(output.Path() + "/other.shot.png"));
    ZeBitmap diff;
    diff.LoadPNGFile(ZeString::FromUTF8(output.Path() + "/other.shot-diff.png"));
    EXPECT_EQ(diff.GetPixels()[0], 0xFFFF0000u);

    // Within a tolerance of 16 the same shot matches.
    EXPECT_EQ(ZeE2ECompareWithStored(Plain(0xFF405070u), stored, "near.png", 16), 0);

    // A stored picture that cannot be read fails the test, with the shot still written.
    int32_t missing = 0;
    EXPECT_NONFATAL_FAILURE(missing =
                                ZeE2ECompareWithStored(Plain(0xFF405060u), output.Path() + "/none.png", "missing.png"),
                            "cannot be read");
    EXPECT_EQ(missing, -1);
    EXPECT_TRUE(std::filesystem::exists(output.Path() + "/missing.png"));
}

TEST(ZeE2ESupport, APrivateHomeSetsHomeClearsTheDataVariableAndRestoresBoth)
{
    ZeTestEnvironment home("HOME", "/outer/home");
    ZeTestEnvironment data("XDG_DATA_HOME", "/outer/data");
    {
        ZeE2EHome fresh;
        EXPECT_EQ(Variable("HOME"), fresh.Path());
        EXPECT_NE(fresh.Path(), "/outer/home");
        EXPECT_TRUE(std::filesystem::is_directory(fresh.Path()));
        EXPECT_EQ(Variable("XDG_DATA_HOME"), "<unset>");
        EXPECT_EQ(fresh.DataRoot(), fresh.Path() + "/.local/share/KorvantaProduction");
        // A second start of the same user runs in the first one's home.
        ZeE2EHome again(fresh.Path());
        EXPECT_EQ(again.Path(), fresh.Path());
        EXPECT_EQ(Variable("HOME"), fresh.Path());
    }
    EXPECT_EQ(Variable("HOME"), "/outer/home");
    EXPECT_EQ(Variable("XDG_DATA_HOME"), "/outer/data");
}

// The xdotool check comes first in tests that start their display afterwards, or none at all.
TEST(ZeE2ESupport, TheXdotoolCheckAnswersTheSameWithAndWithoutADisplay)
{
    bool withoutDisplay = false;
    {
        ZeTestEnvironment display("DISPLAY", nullptr);
        withoutDisplay = ZeE2EHasXdotool();
    }
    ZE_E2E_DISPLAY(x, "640x480x24");
    EXPECT_EQ(withoutDisplay, ZeE2EHasXdotool());
}
} // namespace
