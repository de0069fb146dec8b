// What the plug-in meter tests share: the comparison of a shot with its stored picture.
#pragma once

#include "graphics/ZeBitmap.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace pluginmeterstest
{
constexpr double kPi = 3.14159265358979323846;

/// Saves the shot for a look and compares it with the stored picture, pixel by pixel.
inline void ExpectPicture(ZeBitmap& shot, const std::string& name)
{
    const std::string actual = controlstest::OutputPath(name);
    shot.SavePNGFile(ZeString::FromUTF8(actual));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/plugin/meters/" + name));
    ASSERT_EQ(expected.GetWidth(), shot.GetWidth());
    ASSERT_EQ(expected.GetHeight(), shot.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetPixel(x, y) != expected.GetPixel(x, y) && differing++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << "; see " << actual;
    EXPECT_EQ(differing, 0);
}
} // namespace pluginmeterstest
