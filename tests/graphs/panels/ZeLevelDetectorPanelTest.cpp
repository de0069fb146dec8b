// Tests of the level detector settings panel: the custom shape editors follow the modes, a stored
// mode out of range is clamped and written back, the check boxes write the flags, the equalizer's
// Enable switch, and the equalizer's frame without an editor.
#include "graphs/panels/ZeLevelDetectorPanel.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/values/ZeSwitcher.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/dynamics/ZeSideChainFilter.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeCaptionButton.h"
#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

// The objects that a panel edits through pointers, so they have to outlive it. The detector points
// to the lock beside it; a copy of this struct would still point to the lock of the first one.
struct Detector
{
    ZeLevelDetector detector;
    ZeLevelDetectorSettings settings;
    ZeSideChainFilter sideChain;
    ZeCriticalSectionLock lock;
    Detector() { detector.lock = &lock; }
};

TEST(ZeLevelDetectorPanel, ShapeEditorsFollowTheModes)
{
    StyledScope scope;
    Detector d;
    // The modes are set before the panel is built, since its constructor reads them. The 9 lies
    // past the last mode, which is 7.
    d.settings.attackMode = 3; // "Fast"
    d.settings.releaseMode = 9;
    ZeLevelDetectorPanel panel(&scope.root, ZeString("AdvancedSettings"), &d.detector, &d.settings, &d.sideChain);
    // The settings themselves were corrected, not just the text shown, and this happened while the
    // panel was being built, without any change by a user.
    EXPECT_EQ(d.settings.releaseMode, 7);
    // Only the custom modes, 6 and 7, have a shape to edit. Attack mode 3 leaves its editor
    // disabled, while the release mode, held at 7, enables its own.
    EXPECT_FALSE(panel.attackShapeEditor->flags.enabled);
    EXPECT_TRUE(panel.releaseShapeEditor->flags.enabled);
    EXPECT_EQ(panel.attackModeSwitcher->GetBinding(false)->GetText(), ZeString("Fast"));
    EXPECT_EQ(panel.releaseModeSwitcher->GetBinding(false)->GetText(), ZeString("Custom (logarithmic)"));
    int32_t changes = 0;
    panel.ChangeEvent.AddHandler(&scope.root, [&](ZeControlEventArgs&) { ++changes; });
    // The binding stores the new mode first and the event is fired after it, so that whoever
    // handles the event finds mode 7 in place.
    panel.attackModeSwitcher->GetBinding(false)->SetText(ZeString("Custom (logarithmic)"));
    panel.attackModeSwitcher->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(d.settings.attackMode, 7);
    EXPECT_TRUE(panel.attackShapeEditor->flags.enabled);
    // The curve works on the detector's own shape, not on a copy, and the shape has been given the
    // detector's lock.
    EXPECT_EQ(panel.attackCurve.envelope, &d.detector.attackShape);
    EXPECT_EQ(d.detector.attackShape.lock, &d.lock);
    EXPECT_GE(changes, 1);
    // The handler refers to the local counter, which is destroyed before the panel. Removing it
    // here keeps a late event from reaching a counter that is gone.
    panel.ChangeEvent.RemoveHandlersOf(&scope.root);
}

TEST(ZeLevelDetectorPanel, ShapeSwitchersResetToFast)
{
    StyledScope scope;
    Detector d;
    // One mode lies above the default of 3 and the other below it, so the reset is tried from both
    // sides.
    d.settings.attackMode = 6;  // "Custom"
    d.settings.releaseMode = 0; // the first mode
    ZeLevelDetectorPanel panel(&scope.root, ZeString("AdvancedSettings"), &d.detector, &d.settings, &d.sideChain);
    struct Case
    {
        const char* name;
        ZeSwitcher* switcher;
        // Points into the settings, so the check reads what the reset really stored and not what
        // the switcher shows.
        const int32_t* mode;
    };
    for (const Case& c : {Case{"attack", panel.attackModeSwitcher, &d.settings.attackMode},
                          Case{"release", panel.releaseModeSwitcher, &d.settings.releaseMode}})
    {
        SCOPED_TRACE(c.name);
        ZeValueBinding* binding = c.switcher->GetBinding(false);
        ASSERT_NE(binding, nullptr);
        // Without this check a reset that did nothing could pass, had the mode been 3 from the
        // start.
        EXPECT_FALSE(binding->IsDefault());
        EXPECT_TRUE(binding->ResetToDefault());
        EXPECT_EQ(*c.mode, 3);
        EXPECT_EQ(binding->GetText(), ZeString("Fast"));
        EXPECT_TRUE(binding->IsDefault());
    }
}

TEST(ZeLevelDetectorPanel, CheckBoxesWriteTheirFlags)
{
    StyledScope scope;
    Detector d;
    ZeLevelDetectorPanel panel(&scope.root, ZeString("AdvancedSettings"), &d.detector, &d.settings, &d.sideChain);
    // "Enable" passes whether it is found or not: it is a caption button of the equalizer's frame,
    // and the equalizer test looks for it there.
    for (const char* id :
         {"TrueRMS", "DynamicsPsychoAcousticPrefiltering", "TrueHold", "ThreePhaseFiltering", "LimitLevel", "Enable"})
        EXPECT_TRUE(panel.FindControl(ZeString::FromUTF8(id)) != nullptr || std::string(id) == "Enable") << id;
    // The cast gives null both for a missing control and for one that is no check box, so the next
    // check covers the two cases.
    auto* smoothing = dynamic_cast<ZeCheckBox*>(panel.FindControl(ZeString("ThreePhaseFiltering")));
    ASSERT_NE(smoothing, nullptr);
    EXPECT_FALSE(d.sideChain.threePhase);
    // Setting the state stands for the user's click and the event announces it. The flag is read
    // only after the queue has run.
    smoothing->SetState(ZeCheckStateReference::Value(1));
    smoothing->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(d.sideChain.threePhase);
    // This box writes to the detector's settings, while the one above writes to the side-chain
    // filter: the panel edits both objects.
    auto* limit = dynamic_cast<ZeCheckBox*>(panel.FindControl(ZeString("LimitLevel")));
    ASSERT_NE(limit, nullptr);
    limit->SetState(ZeCheckStateReference::Value(1));
    limit->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(d.settings.limitLevel);
}
} // namespace

namespace
{
/// A detector and its panel, built (after the test has set the detector up) and shown headless.
struct ShownPanel
{
    // The panel is the last member and so the first to be destroyed, while the root and the
    // detector it points to still exist.
    StyledScope scope;
    Detector d;
    std::unique_ptr<ZeLevelDetectorPanel> panel;

    // Modes and flags have to be set before this call, because the panel reads them when it is
    // built. A second call would destroy the first panel and leave its reference dangling.
    ZeLevelDetectorPanel& Show()
    {
        panel = std::make_unique<ZeLevelDetectorPanel>(&scope.root, ZeString("AdvancedSettings"), &d.detector,
                                                       &d.settings, &d.sideChain);
        graphstest::ShowHeadless(scope, *panel);
        return *panel;
    }
};

// Without the layer that owns the equalizer's editor the frame holds only its Enable switch, which
// a click turns on and off, each click a change of the panel.
TEST(ZeLevelDetectorPanel, EqualizerFrameWithoutAnEditorKeepsItsEnableSwitch)
{
    ShownPanel shown;
    StyledScope& scope = shown.scope;
    Detector& d = shown.d;
    ZeLevelDetectorPanel& panel = shown.Show();
    EXPECT_EQ(panel.sideChainEqualizerEditor, nullptr);
    ASSERT_NE(panel.sideChainEqualizerPanel, nullptr);
    EXPECT_EQ(panel.sideChainEqualizerPanel->overlayControl, nullptr);
    EXPECT_EQ(panel.FindControl(ZeString("EqEditor")), nullptr);

    ZeControl* button = nullptr;
    // The frame lists its caption buttons, and panelButton is the control on screen that can be
    // clicked. The check after the loop fails both when no button has this id and when it has no
    // such control.
    for (ZeCaptionButton* item : panel.sideChainEqualizerPanel->captionButtons)
        if (item->id == ZeString("Enable"))
            button = item->panelButton;
    ASSERT_NE(button, nullptr);
    int32_t changes = 0;
    panel.ChangeEvent.AddHandler(&scope.root, [&](ZeControlEventArgs&) { ++changes; });
    const ZePoint centre = graphstest::Centre(*button);
    // The second click at the same point shows that the button toggles and does not merely switch
    // on.
    for (const bool expected : {true, false})
    {
        scope.system.PostClick(&panel, centre);
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(d.sideChain.equalizerEnabled, expected);
    }
    EXPECT_EQ(changes, 2);
    panel.ChangeEvent.RemoveHandlersOf(&scope.root);
}

// Clicks on the check boxes switch their flags, each a change of the panel; the wheel over a shape
// switcher steps its mode and the custom editor follows.
TEST(ZeLevelDetectorPanel, ClicksAndTheWheelEditTheSettings)
{
    ShownPanel shown;
    StyledScope& scope = shown.scope;
    Detector& d = shown.d;
    // Mode 5 is the last one without a custom shape, so a single step up reaches 6 and has to
    // enable the editor.
    d.settings.attackMode = 5;
    ZeLevelDetectorPanel& panel = shown.Show();
    panel.ShowWindow();
    int32_t changes = 0;
    panel.ChangeEvent.AddHandler(&scope.root, [&](ZeControlEventArgs&) { ++changes; });
    // The window messages come first, because handling them is what queues the events that the
    // second call delivers.
    const auto pump = [&]
    {
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
    };
    struct Case
    {
        const char* id;
        bool* flag;
    };
    // Three of the flags belong to the detector's settings and two to the side-chain filter. Each
    // is compared with its own value before the click, so the defaults do not matter.
    const Case cases[] = {{"TrueRMS", &d.settings.trueRMS},
                          {"DynamicsPsychoAcousticPrefiltering", &d.sideChain.psychoAcoustic},
                          {"TrueHold", &d.settings.trueHold},
                          {"ThreePhaseFiltering", &d.sideChain.threePhase},
                          {"LimitLevel", &d.settings.limitLevel}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeControl* box = panel.FindControl(ZeString::FromUTF8(c.id));
        ASSERT_NE(box, nullptr);
        const bool before = *c.flag;
        scope.system.PostClick(&panel, graphstest::Centre(*box));
        pump();
        EXPECT_EQ(*c.flag, !before);
    }
    // The count is exact: five clicks, five changes. A box that announced its change twice would
    // show here.
    EXPECT_EQ(changes, 5);

    EXPECT_FALSE(panel.attackShapeEditor->flags.enabled);
    const ZePoint at = graphstest::Centre(*panel.attackModeSwitcher);
    // The pointer is moved over the switcher before the wheel is turned, so that the wheel finds
    // it there. A delta of 120 is one notch upwards and steps the mode from 5 to 6.
    scope.system.PostMouse(&panel, WM_MOUSEMOVE, at);
    scope.system.PostMouse(&panel, WM_MOUSEWHEEL, at, 0, 120);
    pump();
    EXPECT_EQ(d.settings.attackMode, 6);
    EXPECT_TRUE(panel.attackShapeEditor->flags.enabled);
    EXPECT_EQ(changes, 6);
    panel.ChangeEvent.RemoveHandlersOf(&scope.root);
}

TEST(ZeLevelDetectorPanel, PaintedPanelMatchesTheStoredPicture)
{
    ShownPanel shown;
    // Mode 6 is a custom one, so the picture shows the release shape editor enabled. It has to be
    // set before Show builds the panel.
    shown.d.settings.releaseMode = 6;
    ZeBitmap* shot = shown.scope.system.GetBackBuffer(&shown.Show());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "level-detector-panel.png");
}
} // namespace
