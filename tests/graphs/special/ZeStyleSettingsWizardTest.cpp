// Tests of the style settings wizard: the style names offered, the resize choices, the pages, and
// each choice applied to the running style at once, with the opening style put back on cancel.
#include "graphs/special/ZeStyleSettingsWizard.h"

#include "controls/ZeStandardControls.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile_Internal.h"
#include "drawing/ZeTimer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "platform/ZeMessageQueue.h"
#include "style/ZeVellumar.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using stylescopetest::ModuleScope;

// A comma is added only once there is text before it, so an empty array gives an empty string and
// one name stands without a comma.
std::string Joined(const ZeArray<ZeString>& names)
{
    std::string text;
    for (const ZeString& n : names)
        text += (text.empty() ? "" : ",") + n.ToUTF8();
    return text;
}
} // namespace

TEST(ZeStyleSettingsWizard, HouseStylesFirstAndAtMostEight)
{
    struct Case
    {
        std::vector<const char*> names;
        const char* expected;
    };
    const Case cases[] = {
        // Without "Bakelite": "Aluminion" goes first, position 1 keeps its name, "Metro" goes to 2.
        {{"Zed", "metro", "Yew", "Aluminion"}, "Aluminion,Zed,metro,Yew"},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "Woody", "I"}, "A,B,C,D,E,F,G,Woody"},
        {{"Woody", "Ozone"}, "Ozone,Woody"},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ZeArray<ZeString> names;
        for (const char* n : c.names)
            names.Add(ZeString::FromUTF8(n));
        // The array is reordered and cut in place, so each case fills a fresh one.
        ZeStyleSettingsWindow::OrderStyleNames(names);
        EXPECT_EQ(Joined(names), c.expected);
    }
    const struct
    {
        double resize;
        // A value between the choices still gets an index: 1.1 gives 5, the choice that writes 1.2
        // in the next test. A value out of range, such as 3.5, gives 4, the same index as 1.0, and
        // not the highest choice.
        int32_t index;
    } resizes[] = {{1.1, 5}, {3.5, 4}, {0.5, 0}, {1.0, 4}, {3.0, 11}, {0.61, 1}};
    for (const auto& r : resizes)
        EXPECT_EQ(ZeStyleSettingsWindow::ResizeIndexOf(r.resize), r.index) << r.resize;
}

TEST(ZeStyleSettingsWizard, ChoicesApplyAtOnceAndCancelPutsTheOpeningStyleBack)
{
    // Declared before the wizard so that the module and its root window are still there when the
    // wizard is destroyed.
    ModuleScope scope;
    ZeStyleSettingsWindow wizard(scope.module.GetRootWindow(), ZeString("StyleWizard"));
    EXPECT_EQ(wizard.GetCaption(), ZeString("User interface configuration wizard"));
    ASSERT_EQ(wizard.GetPageCount(), 5);
    EXPECT_EQ(wizard.settings.GetName(), ZeString("StyleConfiguration"));
    EXPECT_EQ(Joined(wizard.styleNames), "Charcoal,Slate");
    // Index 0 is "Charcoal", the style running when the wizard opens, and resize index 4 below
    // stands for its factor 1.0.
    EXPECT_EQ(wizard.styleSelector->GetSelection(), 0);
    EXPECT_EQ(wizard.resizeIndex, 4);
    for (const char* id : {"Info", "Tips", "StyleSelector", "ColorSchemeSelector", "ResizeSelector", "Show"})
        EXPECT_NE(wizard.FindControl(ZeString::FromUTF8(id)), nullptr) << id;

    // 120 %: "Resize" 1.2 in the settings and on the running style at once.
    wizard.resizeSelector->SetSelection(5, true);
    // Selecting is not enough by itself: the queue has to run before the wizard's reaction to the
    // change can be checked.
    ZeGlobalEventQueue().Run();
    EXPECT_DOUBLE_EQ(wizard.settings.GetAttributeString(ZeHashedString("Resize"), ZeString()).ToDouble(), 1.2);
    EXPECT_DOUBLE_EQ(scope.Style()->GetResize(), 1.2);

    // Another style: "Style", "SetDefaultColors" 1 and the scheme written, and the style runs.
    wizard.styleSelector->SetSelection(1, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(wizard.settings.GetAttributeString(ZeHashedString("Style"), ZeString()), ZeString("Slate"));
    EXPECT_EQ(wizard.settings.GetAttributeString(ZeHashedString("SetDefaultColors"), ZeString()).ToInt(), 1);
    EXPECT_EQ(scope.Style()->GetStyleName(), ZeString("Slate"));

    // Cancelled: the style of the opening runs again.
    wizard.RestoreOpeningSettings();
    EXPECT_EQ(scope.Style()->GetStyleName(), ZeString("Charcoal"));
    // The factor 1.2 chosen first is undone together with the style name, so the restore covers
    // all the choices made above, not just the latest.
    EXPECT_DOUBLE_EQ(scope.Style()->GetResize(), 1.0);
}

namespace
{
// A one-shot action on the GUI thread, run by the modal loop's timers.
class Later final : public ZeTimer
{
public:
    explicit Later(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    void OnTimer() override
    {
        // Stopped before the action runs, because the action itself runs the event queue and ends
        // a modal loop; the timer must not fire again meanwhile.
        Stop();
        m_action();
    }

private:
    std::function<void()> m_action;
};

// ShowStyleWizard creates its window itself and blocks, so the test has no pointer to it. The
// window list is searched by type instead; the first match is returned, or null when no wizard is
// open.
ZeStyleSettingsWindow* OpenWizard(ZeWindowsModule&)
{
    for (ZeControl* w : ZeWindows::Get()->GetWindows())
        if (auto* wizard = dynamic_cast<ZeStyleSettingsWindow*>(w))
            return wizard;
    return nullptr;
}
} // namespace

TEST(ZeStyleSettingsWizard, ConfirmingSavesTheConfigurationAndCancellingRestores)
{
    ModuleScope scope;
    const std::string saved = scope.module.GetStyleSettingsPath(false).ToUTF8();
    // The headless clock stands still; the modal loop's timers need one that runs.
    scope.system->GetQueue().clock = []
    {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    struct Case
    {
        int32_t result;
        bool confirmed;
    };
    // The cancelled round comes first because it leaves the factor at 1.0. After a confirmed round
    // the opening factor would already be 1.2, and cancelling would go back to that, not to the
    // 1.0 expected below.
    for (const Case c : {Case{2, false}, Case{1, true}})
    {
        SCOPED_TRACE(c.result);
        // A file left by an earlier run would make the check for a cancelled round fail and the
        // one for a confirmed round worthless. Removing a file that does not exist is no error.
        std::filesystem::remove(saved);
        // Proves that the action reached an open wizard; without it the checks inside the action
        // could be skipped unnoticed.
        bool found = false;
        Later later(
            [&]
            {
                ZeStyleSettingsWindow* wizard = OpenWizard(scope.module);
                if (wizard == nullptr)
                    return;
                found = true;
                EXPECT_FALSE(wizard->flags.saveSubControlState);
                wizard->resizeSelector->SetSelection(5, true);
                ZeGlobalEventQueue().Run();
                EXPECT_DOUBLE_EQ(scope.Style()->GetResize(), 1.2);
                wizard->EndModal(c.result);
            });
        // Started before the modal call, since that call returns only after the action has ended
        // the loop. The action captures locals by reference, and they all live until the end of
        // this round.
        later.Start(50);
        EXPECT_EQ(ShowStyleWizard(&scope.module, nullptr, 0), c.confirmed);
        EXPECT_TRUE(found);
        EXPECT_EQ(std::filesystem::exists(saved), c.confirmed);
        EXPECT_DOUBLE_EQ(scope.Style()->GetResize(), c.confirmed ? 1.2 : 1.0);
        if (c.confirmed)
        {
            ZeXMLElement configuration;
            // Read into a new element, so the value checked comes from the file and not from the
            // wizard's own settings.
            configuration.LoadFromFile(ZeString::FromUTF8(saved));
            EXPECT_DOUBLE_EQ(configuration.GetAttributeString(ZeHashedString("Resize"), ZeString()).ToDouble(), 1.2);
        }
    }
}

TEST(ZeStyleSettingsWizard, TheStylePageShowsTheChoicesAndTheDemonstration)
{
    ModuleScope scope;
    ZeStyleSettingsWindow wizard(scope.module.GetRootWindow(), ZeString("StyleWizard"));
    wizard.minimalClientSize = ZeSize{640, 560};
    ZeTestShowWindow(*scope.system, wizard);
    wizard.OnNext();
    wizard.resizeSelector->SetSelection(5, true);
    ZeGlobalEventQueue().Run();
    // The new factor changes the sizes of the controls, so the layout is renewed before the frame
    // is painted.
    wizard.LayoutWindow();
    scope.system->Frame(&wizard);
    ZeBitmap* shot = scope.system->GetBackBuffer(&wizard);
    ASSERT_NE(shot, nullptr);
    // The picture is only written out for viewing and is compared with nothing; the checks that
    // follow cover the page and its controls.
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("style-wizard-style-page.png")));
    EXPECT_EQ(wizard.GetCurrentPage(), 1);
    EXPECT_TRUE(wizard.styleSelector->IsVisibleWithParents(false));
    // The selector took its selection above although its page is not the one shown, so a choice
    // does not depend on the page being visible.
    EXPECT_FALSE(wizard.resizeSelector->IsVisibleWithParents(false));
}
