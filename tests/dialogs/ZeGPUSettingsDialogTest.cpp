// Tests of the GPU settings dialog: the mode boxes and their group positions, the frame-rate knob,
// and what ending the dialog saves and announces.
#include "dialogs/ZeGPUSettingsDialog.h"

#include "bindings/ZeValueBinding.h"
#include "controls/values/ZeKnob.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/windowing/ZeWindows.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using controlstest::StyledScope;

namespace
{
// Returns the whole file as one string. A file that cannot be opened gives an empty string instead
// of an exception, so a search for an expected attribute in it fails like any other mismatch.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(ZeGPUSettingsDialogTest, BoxesInGroupOrderAndTheFrameRateKnob)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    // A copy, not a reference: the loop changes the mode directly and the rate through the knob,
    // and the assignment after the loop puts both back for the tests that follow.
    const ZeGlobalSettings saved = ZeGetGlobalSettings();
    for (const int32_t enable : {0, 1, 2})
    {
        SCOPED_TRACE(enable);
        // Set before the window is built, because the mode is checked right after construction,
        // with no box chosen yet.
        ZeGetGlobalSettings().enable = enable;
        ZeGPUSettingsWindow window(owner.get());
        EXPECT_EQ(window.GetCaption(), ZeString("GPU settings"));
        EXPECT_FALSE(window.flags.saveSubControlState);
        EXPECT_EQ(window.radioGroup.Count(), 3);
        EXPECT_EQ(window.GetChosenMode(), enable);
        // Shown Full, Basic, Disabled; grouped Disabled, Full, Basic.
        EXPECT_EQ(window.GetModeBox(0), window.FindControl(ZeString("NoGPU")));
        EXPECT_EQ(window.GetModeBox(1), window.FindControl(ZeString("FullGPU")));
        EXPECT_EQ(window.GetModeBox(2), window.FindControl(ZeString("BasicGPU")));
        // Selecting by the box and reading the mode back ties the group position to the stored
        // number: Basic is shown second but answers 2.
        window.radioGroup.Select(window.GetModeBox(2));
        EXPECT_EQ(window.GetChosenMode(), 2);

        // The knob writes the global rate and cannot leave 10 to 100.
        auto* knob = dynamic_cast<ZeKnob*>(window.FindControl(ZeString("FPS")));
        ASSERT_NE(knob, nullptr);
        // The binding takes a position from 0 to 1: 1.0 is the upper end, 100, and -3.0 lies below
        // the range and stops at the lower end, 10.
        knob->binding->SetNormalized(1.0);
        EXPECT_EQ(ZeGetGlobalSettings().fps, 100);
        knob->binding->SetNormalized(-3.0);
        EXPECT_EQ(ZeGetGlobalSettings().fps, 10);
    }
    ZeGetGlobalSettings() = saved;
}

TEST(ZeGPUSettingsDialogTest, TheChoiceIsSavedOnceWithItsMessage)
{
    StyledScope scope;
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/GPU.xml";
    const ZeGlobalSettings saved = ZeGetGlobalSettings();
    ZeTestMessageBoxes::Install();
    struct Case
    {
        int32_t enableBefore;
        int32_t chosen;
        // Added to 40, the rate handed to the call as the earlier one: 20 makes the current rate
        // 60, which is why those rows look for 60 in the file or expect the rate message.
        int32_t fpsChange;
        bool result;
        // Text the saved file has to contain. It is null, like the message, in the row where
        // nothing changes, and the loop leaves that row before using it.
        const char* fileHas;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, 0, true, "Enable=\"0\"",
         "GPU acceleration has been disabled. Please restart your host. Please note that non-accelerated graphics "
         "will require much more CPU power and will probably look slightly different."},
        {1, 2, 0, true, "Enable=\"2\"", "Basic GPU acceleration has been enabled. Please restart your host."},
        {0, 1, 0, true, "<GPU", "GPU acceleration has been enabled. Please restart your host."},
        // A new mode and a new rate: one save, the mode's message only.
        {1, 0, 20, true, "FPS=\"60\"",
         "GPU acceleration has been disabled. Please restart your host. Please note "
         "that non-accelerated graphics will require much more CPU power and will "
         "probably look slightly different."},
        {1, 1, 20, true, "FPS=\"60\"", "Frames per second have been updated. Please restart your host."},
        {1, 1, 0, false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message ? c.message : "no change");
        // A file left by the previous case would satisfy the checks without a new save. Removing a
        // file that does not exist is no error, so the first case passes here too.
        std::filesystem::remove(path);
        // Starts from default settings, so that a mode or rate applied by one case does not reach
        // the next.
        ZeGetGlobalSettings() = ZeGlobalSettings();
        ZeWindows windows(ZeString::FromUTF8(path));
        ZeGetGlobalSettings().enable = c.enableBefore;
        ZeGetGlobalSettings().fps = 40 + c.fpsChange;
        ZeTestMessageBoxes::Clear();
        // The new rate is not passed: the call finds it in the global settings and compares it
        // with the 40 given here. With mode 1 before and chosen, and 40 against 40, it returns
        // false, writes no file and shows no box.
        EXPECT_EQ(ApplyGPUSettingsChoice(nullptr, c.chosen, 40), c.result);
        const auto boxes = ZeTestMessageBoxes::Take();
        if (!c.result)
        {
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(ZeGetGlobalSettings().enable, c.chosen);
        EXPECT_NE(ReadFile(path).find(c.fileHas), std::string::npos) << ReadFile(path);
        // Stops the test before the first element is read from an empty list, and also proves that
        // a change of both mode and rate shows one box, not two.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
    }
    ZeGetGlobalSettings() = saved;
}
