// Tests that the global settings file's "SecretFeatures" switch reaches the preset manager.
#include "core/settings/ZeGlobalSettings.h"
#include "gui/windowing/ZeWindows.h"
#include "presets/ZePresetManager.h"
#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

// Each case writes a one-element settings file, builds a ZeWindows on its path and reads the
// static switch: "1" turns it on, "0" or no attribute turns it off.
TEST(ZeWindowsSecretFeatures, TheSettingsFileSwitchesThePresetManagersSecretFeatures)
{
    const ZeGlobalSettings saved = ZeGetGlobalSettings();
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/GPU.xml";
    struct Case
    {
        const char* file;
        bool expected;
    };
    const Case cases[] = {
        {"<GPU SecretFeatures=\"1\"/>", true}, {"<GPU/>", false}, {"<GPU SecretFeatures=\"0\"/>", false}};
    for (const Case& c : cases)
    {
        // Starting from the opposite value makes a constructor that leaves the switch untouched
        // fail the case.
        ZePresetManager::SetSecretFeatures(!c.expected);
        // The temporary stream closes the file before ZeWindows reads it.
        std::ofstream(path) << c.file;
        ZeWindows windows(ZeString::FromUTF8(path));
        EXPECT_EQ(ZePresetManager::GetSecretFeatures(), c.expected) << c.file;
    }
    ZePresetManager::SetSecretFeatures(false);
    ZeGetGlobalSettings() = saved;
}
