// ZeE2EScreenshot: a window of an end-to-end test as the screen shows it, compared with a stored
// picture.
#pragma once

#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "platform/ZeSdlVideo.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace e2etest
{
/// The test output folder (ZE_TEST_OUTPUT, else "test-output") joined with the name.
inline std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

/// The window as the screen shows it (an empty bitmap when the screen cannot be read).
inline ZeBitmap ReadWindowFromScreen(ZeControl& window)
{
    const ZePoint origin = window.GetScreenOrigin();
    const ZeSize s = window.GetShownSize();
    std::vector<uint32_t> screen(static_cast<size_t>(s.width) * s.height);
    ZeBitmap shot;
    if (!ZeSdlVideo::ReadScreen(origin.x, origin.y, s.width, s.height, screen.data()))
        return shot;
    shot = ZeBitmap(s.width, s.height);
    for (size_t i = 0; i < screen.size(); ++i)
        shot.GetPixels()[i] = screen[i] | 0xFF000000u;
    return shot;
}

/// The pixels whose colours differ by more than 8 in a channel; -1 when the sizes differ.
inline int32_t CountScreenDifferences(ZeBitmap& shot, ZeBitmap& expected)
{
    if (shot.GetWidth() != expected.GetWidth() || shot.GetHeight() != expected.GetHeight())
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
        {
            const ZeColor a = shot.GetPixel(x, y);
            const ZeColor b = expected.GetPixel(x, y);
            differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
        }
    return differing;
}

/// Reads the window's client area from the screen, writes it to the test output as name and
/// expects it to match storedPath pixel for pixel within 8 per channel; pump lets the window
/// system draw the repaint first.
template <class Pump>
void ExpectScreenMatchesStoredPicture(ZeControl& window, const std::string& name, const std::string& storedPath,
                                      Pump pump)
{
    window.LayoutWindow();
    window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
    window.FlushNativeDirtyRect();
    pump(400);
    ZeBitmap shot = ReadWindowFromScreen(window);
    ASSERT_GT(shot.GetWidth(), 0) << "the screen could not be read";
    const std::string path = OutputPath(name);
    shot.SavePNGFile(ZeString::FromUTF8(path));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(storedPath));
    ASSERT_EQ(shot.GetWidth(), expected.GetWidth()) << "compare " << path << " with the stored picture";
    ASSERT_EQ(shot.GetHeight(), expected.GetHeight());
    EXPECT_EQ(CountScreenDifferences(shot, expected), 0) << "compare " << path << " with the stored picture";
}
} // namespace e2etest
