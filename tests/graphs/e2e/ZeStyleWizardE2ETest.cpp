// End-to-end test of the style settings wizard on a real screen (Xvfb when no display is set,
// software drawing): xdotool picks another colour scheme on the style page, which is then compared
// with the picture stored when it was checked by eye, and 120 % on the size page; "Next" leads through
// the pages and "Finish" saves the style configuration with both choices.
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "drawing/ZeTimer.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/special/ZeStyleSettingsWizard.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeStyleSettingsPresets.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeE2ESupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Drives the wizard from the GUI thread while its modal loop runs, one step per tick: every xdotool
// call is made here, in order, and every wait is a poll that ends the wizard when its limit passes.
class WizardDriver final : public ZeTimer
{
public:
    static constexpr int kLimitSeconds = 20;

    explicit WizardDriver(ZeSdlWindowSystem& system)
        : m_system(system)
        , m_start(std::chrono::steady_clock::now())
    {
        // Without the stored picture the comparison fails at the end, and the page is still written out.
        const std::string stored = std::string(ZE_TEST_DATA_DIR) + "/graphs/style-wizard-e2e.png";
        if (std::filesystem::exists(stored))
            m_expected.LoadPNGFile(ZeString::FromUTF8(stored));
    }

    void OnTimer() override
    {
        // Each step has its own limit, counted from the step before it.
        if (std::chrono::steady_clock::now() - m_start > std::chrono::seconds(kLimitSeconds))
            return Fail("the wizard did not pass step " + std::to_string(m_step) + " within " +
                        std::to_string(kLimitSeconds) + " s");
        ZeStyleSettingsWindow* wizard = FindWizard();
        if (!wizard)
            return;
        switch (m_step)
        {
        case 0:
        {
            // Clicks go to the window only once X has mapped it and given it the focus.
            const unsigned long id = ZeSdlVideo::GetNativeId(m_system.GetNativeWindowId(wizard));
            if (id == 0 || !ZeE2EXdotool("search --onlyvisible --name '^User interface configuration wizard$'"))
                return;
            if (ZeE2EXdotoolOutput("getwindowfocus") != std::to_string(id))
            {
                ZeE2EXdotool("windowfocus " + std::to_string(id));
                return;
            }
            Next(*wizard);
            return;
        }
        case 1:
            if (wizard->GetCurrentPage() != 1)
                return;
            // Another colour scheme first, when the style has one; the demonstration shows it.
            schemes = wizard->colorSchemeSelector->GetItemCount();
            if (wizard->colorSchemeSelector->GetItemCount() > 1 && wizard->colorSchemeSelector->GetSelection() != 1)
            {
                if (!m_schemeClicked)
                    m_schemeClicked = ClickItem(*wizard, *wizard->colorSchemeSelector, 1);
                return;
            }
            // The page is on the screen once a read of it matches the stored picture; the X server may
            // not have drawn the last pixels at the first read.
            wizard->InvalidateRect(ZeRect{0, 0, wizard->size.width - 1, wizard->size.height - 1});
            wizard->FlushNativeDirtyRect();
            wizard->UpdateWindow();
            ZeE2EReadWindow(*wizard, shot);
            differences = ZeE2ECountDifferences(shot, m_expected, 8);
            if (differences != 0 && ++m_reads < 20)
                return;
            Next(*wizard);
            return;
        case 2:
            // 120 %: the wizard and the demonstration grow at once.
            if (wizard->GetCurrentPage() != 2)
                return;
            if (wizard->resizeIndex != ZeStyleSettingsWindow::ResizeIndexOf(1.2))
            {
                if (!m_resizeClicked)
                    m_resizeClicked =
                        ClickItem(*wizard, *wizard->resizeSelector, ZeStyleSettingsWindow::ResizeIndexOf(1.2));
                return;
            }
            Next(*wizard);
            return;
        case 3:
        case 4:
            // "Next" to the editor-mode and tips pages, then "Finish".
            if (wizard->GetCurrentPage() == m_step)
                Next(*wizard);
            return;
        default: return;
        }
    }

    ZeBitmap shot;
    int32_t differences = -1;
    int32_t schemes = 0;
    std::string failure;

private:
    ZeStyleSettingsWindow* FindWizard() const
    {
        for (ZeControl* w : ZeWindows::Get()->GetWindows())
            if (auto* wizard = dynamic_cast<ZeStyleSettingsWindow*>(w); wizard && m_system.IsNativeWindowVisible(w))
                return wizard;
        return nullptr;
    }

    void Next(ZeStyleSettingsWindow& wizard)
    {
        ZeControl& button = *wizard.nextButton;
        const ZePoint origin = wizard.GetScreenOrigin();
        const ZePoint at{origin.x + button.windowPosition.x + button.size.width / 2,
                         origin.y + button.windowPosition.y + button.size.height / 2};
        m_lastClick = std::to_string(at.x) + " " + std::to_string(at.y);
        if (ZeE2EXdotool("mousemove " + m_lastClick + " click 1"))
        {
            ++m_step;
            m_start = std::chrono::steady_clock::now();
        }
    }

    // Clicks the middle of a selector's item; true when the click was made.
    bool ClickItem(ZeStyleSettingsWindow& wizard, ZeSelector& selector, int32_t index)
    {
        const ZeRect item = selector.GetItemRect(index);
        if (item.GetWidth() <= 0)
            return false;
        const ZePoint origin = wizard.GetScreenOrigin();
        const ZePoint at{origin.x + selector.windowPosition.x + (item.x1 + item.x2) / 2,
                         origin.y + selector.windowPosition.y + (item.y1 + item.y2) / 2};
        m_lastClick = std::to_string(at.x) + " " + std::to_string(at.y);
        return ZeE2EXdotool("mousemove " + m_lastClick + " click 1");
    }

    void Fail(const std::string& why)
    {
        if (failure.empty())
            failure = why + " (last click at " + m_lastClick + ")";
        if (ZeStyleSettingsWindow* wizard = FindWizard())
        {
            ZeBitmap failed;
            ZeE2EReadWindow(*wizard, failed);
            failed.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("style-wizard-e2e-failed.png")));
        }
        Stop();
        if (ZeStyleSettingsWindow* wizard = FindWizard())
            wizard->EndModal(2);
    }

    ZeSdlWindowSystem& m_system;
    std::chrono::steady_clock::time_point m_start;
    ZeBitmap m_expected;
    int32_t m_step = 0;
    int32_t m_reads = 0;
    bool m_schemeClicked = false;
    bool m_resizeClicked = false;
    std::string m_lastClick = "none";
};

TEST(ZeStyleWizardE2E, NextLeadsThroughThePagesAndFinishSavesTheConfiguration)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZeE2EHome home;
    ZeE2EGpuMode software(0);
    ZeFont::InitializeLibrary();
    ZeRegisterStandardControls();
    ZeRegisterSpecialControls();
    {
        ZeVellumar probe;
        const std::string folder = probe.GetStylesFolder().ToUTF8();
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(ZE_BUILT_STYLES_FOLDER) + "/Charcoal.zestyle",
                                   folder + "/Charcoal.zestyle");
    }
    std::string failure;
    int32_t differences = -1;
    bool confirmed = false;
    bool saved = false;
    double savedResize = 0;
    int32_t savedScheme = -1;
    int32_t schemes = 0;
    try
    {
        ZeWindowsModule module;
        ZeXMLElement configuration;
        configuration.SetAttribute(ZeHashedString("Style"), ZeVariant(ZeString("Charcoal")));
        auto sdl = std::make_unique<ZeSdlWindowSystem>();
        ZeSdlWindowSystem& system = *sdl;
        module.InitializeGUI(&configuration, nullptr, std::move(sdl));
        // The program's resources come after the style: a style built into them would be fixed,
        // and a fixed style keeps its own settings whatever the wizard chooses.
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        {
            // Two colour schemes saved for the style: its own colours, and a teal one the test picks.
            ZeVellumar charcoal;
            ZeFileStream in(ZeString::FromUTF8(std::string(ZE_BUILT_STYLES_FOLDER) + "/Charcoal.zestyle"),
                            ZeFileStream::kRead);
            charcoal.LoadDefinition(in);
            ZeStyleSettingsPresets schemes(nullptr);
            schemes.SetupForStyle(ZeString("Charcoal"));
            ZeXMLElement* own = schemes.GetTree().AddSubItem(ZeString("preset"));
            ZeXMLElement* teal = schemes.GetTree().AddSubItem(ZeString("preset"));
            for (int32_t i = 0; i < 5; ++i)
            {
                const ZeHashedString key(ZeString::FromUTF8("MainColor" + std::to_string(i)));
                const ZeString color =
                    charcoal.GetDefinition().GetIndex().GetAttributeString(key, ZeString("FFFFFFFF"));
                own->SetAttribute(key, ZeVariant(color));
                teal->SetAttribute(key, ZeVariant(color));
            }
            teal->SetAttribute(ZeHashedString("MainColor1"), ZeVariant(ZeString("2A8C8CFF")));
            teal->SetAttribute(ZeHashedString("MainColor2"), ZeVariant(ZeString("1E5A64FF")));
            schemes.Save();
        }
        WizardDriver driver(system);
        driver.Start(100);
        const std::string settingsFile = module.GetStyleSettingsPath(false).ToUTF8();
        std::filesystem::remove(settingsFile);
        confirmed = ShowStyleWizard(&module, nullptr, 0);
        saved = std::filesystem::exists(settingsFile);
        if (saved)
        {
            ZeXMLElement stored;
            stored.LoadFromFile(ZeString::FromUTF8(settingsFile));
            savedResize = stored.GetAttributeString(ZeHashedString("Resize"), ZeString()).ToDouble();
            savedScheme = stored.GetAttributeString(ZeHashedString("ColorScheme"), ZeString("0")).ToInt();
        }
        schemes = driver.schemes;
        driver.Stop();
        failure = driver.failure;
        differences = driver.differences;
        if (driver.shot.GetWidth() > 0)
            driver.shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("style-wizard-e2e.png")));
        module.CloseZeWindows();
    }
    catch (const ZeException& e)
    {
        failure = e.GetMessage().ToUTF8();
    }
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(saved) << "Finish saves the style configuration";
    EXPECT_DOUBLE_EQ(savedResize, 1.2) << "the 120 % chosen on the size page";
    EXPECT_EQ(schemes, 2);
    EXPECT_EQ(savedScheme, 1) << "the colour scheme chosen on the style page";
    EXPECT_EQ(differences, 0) << "compare test-output/style-wizard-e2e.png with tests/data/graphs/style-wizard-e2e.png";
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
}
} // namespace
