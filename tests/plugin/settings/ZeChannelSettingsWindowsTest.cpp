// Tests of the oversampling, surround and ambisonics settings windows on the headless window system.
#include "plugin/editors/settings/ZeChannelSettingsWindows.h"

#include "controls/ZeCheckBox.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueControl.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "io/resources/ZeResourceLibrary.h"
#include "plugin/core/channels/ZeSurroundSettings.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
// The folder sits below the working directory of the test run. create_directories accepts a folder
// that exists, so a rerun reuses it and overwrites pictures of the same name.
std::string ChannelSettingsWindowsOutputPath(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "test-output";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Shows the editor of a hosted gain plug-in for the length of a test. The base is built before the
// members, so its module and window system are ready when the constructor body needs them.
struct ChannelScope : stylescopetest::ModuleScope
{
    ZeTestHost host;
    // Refers to the plug-in inside host. Members are initialized in the order of their
    // declaration, so this one has to stay below host.
    ZeGainTestPlugin& plugin;

    explicit ChannelScope(double rate = 48000.0)
        : host(new ZeGainTestPlugin(), rate)
        , plugin(static_cast<ZeGainTestPlugin&>(host.plugin()))
    {
        // The module pointer is process-wide. It is set before the editor is shown and cleared
        // after its window is destroyed, so the editor has a module for as long as it exists.
        ZeAudioPluginEditor::s_editorModule = &module;
        plugin.ShowEditor();
    }
    // The body runs before the members and the base are destroyed, so the window goes while its
    // plug-in, host and module still exist.
    ~ChannelScope()
    {
        plugin.DestroyPluginWindow();
        ZeAudioPluginEditor::s_editorModule = nullptr;
    }
};
} // namespace

TEST(ZeChannelSettingsWindowsTest, TheOversamplingChoicesFollowTheMaximalFactor)
{
    struct Case
    {
        int32_t maximal;
        int32_t last;
    };
    // A limit of 8 gives last index 7 and so eight items in both selectors, while 1024 reaches
    // index 14. A limit of 1 gives the same three items as a limit of 2.
    const Case cases[] = {{8, 7}, {2, 2}, {1024, 14}, {1, 2}};
    ChannelScope scope(44100.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximal);
        // The limit is stored before the window is built, and each case builds a new window, so a
        // choice list made at construction is enough.
        scope.plugin.GetEditorOptions().maximalOversampling = c.maximal;
        ZeOversamplingWindow window(ZeAudioPluginEditor::Of(scope.plugin).GetEditorWindow(), &scope.plugin);
        EXPECT_EQ(window.GetLastIndex(), c.last);
        EXPECT_EQ(window.GetNormalSelector()->GetItemCount(), c.last + 1);
        EXPECT_EQ(window.GetRenderingSelector()->GetItemCount(), c.last + 1);
    }
    scope.plugin.GetEditorOptions().maximalOversampling = 1024;
    ZeOversamplingWindow window(ZeAudioPluginEditor::Of(scope.plugin).GetEditorWindow(), &scope.plugin);
    EXPECT_NE(window.GetNormalSelector()->GetItemContent(2).Get()->GetSTML(), nullptr) << "the items are STML texts";
    // The picture shows the factors with their rates at 44100 Hz ("3x" over "132 kHz").
    window.ShowWindow();
    // The back buffer is read after layout and one frame. The picture is for looking at: nothing
    // compares it, and without a buffer none is written.
    window.LayoutWindow();
    scope.system->Frame(&window);
    if (ZeBitmap* shown = scope.system->GetBackBuffer(&window))
        shown->SavePNGFile(ZeString::FromUTF8(ChannelSettingsWindowsOutputPath("oversampling-window.png")));
}

TEST(ZeChannelSettingsWindowsTest, ForRenderingFollowsNormal)
{
    ChannelScope scope;
    ZeAudioPlugin& p = scope.plugin;
    p.GetOversamplingNormalParameter().SetIndex(3);
    // Offline starts below Normal, 1 against 3, so merely opening the window has to raise it to 3.
    p.GetOversamplingOfflineParameter().SetIndex(1);
    ZeOversamplingWindow window(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
    EXPECT_EQ(p.GetOversamplingOfflineParameter().GetIndex(), 3) << "not below Normal when the window opens";
    // The step from 5 down to 1 shows that the offline index follows Normal downwards too, and is
    // not just kept from falling below it.
    for (const int32_t index : {5, 1})
    {
        SCOPED_TRACE(index);
        // Dividing by 14 maps the indices 0 to 14 onto 0 to 1: index 5 is written as about 0.357
        // and has to come back as 5.
        window.GetNormalSelector()->GetBinding(false)->SetNormalized(index / 14.0);
        window.NormalChanged();
        EXPECT_EQ(p.GetOversamplingNormalParameter().GetIndex(), index);
        EXPECT_EQ(p.GetOversamplingOfflineParameter().GetIndex(), index);
    }
}

TEST(ZeChannelSettingsWindowsTest, TheHighQualityButtonFollowsTheFlagFromEverywhere)
{
    ChannelScope scope;
    ZeAudioPlugin& p = scope.plugin;
    {
        ZeOversamplingWindow plain(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
        EXPECT_EQ(plain.GetHighQualityButton(), nullptr) << "offered only by a plug-in that has it";
    }
    // The option is set before the next window is built, because the test expects the button to be
    // there as soon as that window exists.
    p.GetEditorOptions().offersHQOversampling = true;
    // As the host sets a value: the parameter takes it, then the processing does.
    const auto automate = [&p](double value)
    {
        p.GetHQOversamplingParameter().SetNormalizedValue(value);
        p.GetHQOversamplingParameter().ApplyNormalizedValue(value);
    };
    // Gives the flag a known start, so the first check of the button does not depend on the
    // parameter's default.
    automate(0.0);
    ZeOversamplingWindow window(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
    ZeCaptionButton* button = window.GetHighQualityButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->id, ZeString("HQOversampling"));
    EXPECT_FALSE(button->IsSwitched());
    // The host automates the flag: the button follows, both ways.
    automate(1.0);
    // Nothing is called on the window between the change and this check, so the parameter change
    // alone has to reach the button.
    EXPECT_TRUE(button->IsSwitched());
    automate(0.0);
    EXPECT_FALSE(button->IsSwitched());
}

TEST(ZeChannelSettingsWindowsTest, TheAmbisonicsOrderShowsItsChannels)
{
    ChannelScope scope;
    ZeAudioPlugin& p = scope.plugin;
    p.GetSurround().Reset(64);
    struct Case
    {
        int32_t order;
        int32_t custom;
        int32_t shown;
        bool customEnabled;
    };
    // Orders count from 0, and a fixed order shows (order + 2) squared cells: 0 gives 4 and 2
    // gives 16, whatever the custom count says. Order 7 shows the custom count instead, 10 or 64,
    // and is the one that enables its control.
    const Case cases[] = {{2, 10, 16, false}, {7, 10, 10, true}, {0, 10, 4, false}, {7, 64, 64, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        p.GetSurround().ambisonicsOrder = c.order;
        p.GetSurround().ambisonicsCustomChannels = c.custom;
        ZeAmbisonicsWindow window(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
        int32_t shown = 0;
        // A missing cell counts like a hidden one, so the window may create cells for the channels
        // in use or hide the rest.
        for (int32_t i = 0; i < 64; ++i)
            shown += window.GetCell(i) != nullptr && window.GetCell(i)->flags.visible ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
        ASSERT_NE(window.GetCustomCount(), nullptr);
        EXPECT_EQ(window.GetCustomCount()->flags.enabled, c.customEnabled);
    }
}

TEST(ZeChannelSettingsWindowsTest, TheSurroundWindowNamesAndSwitchesTheChannels)
{
    ChannelScope scope;
    ZeAudioPlugin& p = scope.plugin;
    p.GetSurround().Reset(8);
    ZeSurroundWindow window(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
    // The three-digit ids join the layout's digits and a channel number from 1: 516 is the sixth
    // and last channel of 5.1, 718 the eighth of 7.1.
    for (const char* id : {"Channel", "Volume", "5.1", "6.1", "7.1", "511", "516", "617", "718"})
        EXPECT_NE(window.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(window.FindControl(ZeString("517")), nullptr) << "5.1 has no seventh channel";
    // The loop stores the result of each cast, so first ends as null when no child is a check box,
    // and the assertion below stops the test. The first box found has to belong to channel 0,
    // whose flag is checked.
    ZeCheckBox* first = nullptr;
    for (ZeControl* child : window.children)
        if ((first = dynamic_cast<ZeCheckBox*>(child)) != nullptr)
            break;
    ASSERT_NE(first, nullptr);
    first->Toggle();
    EXPECT_EQ(p.GetSurround().enabled[0], 0) << "the box writes the channel's flag";
    // A channel's volume resets to 0 dB whatever it held when the window opened.
    p.GetSurround().volumes[0] = 0.5;
    // Opened while the volume is 0.5, so a reset that returned to the value found at opening would
    // give 0.5 instead of the gain 1.0.
    ZeSurroundWindow again(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
    ZeValueControl* volume = nullptr;
    for (ZeControl* child : again.children)
        if ((volume = dynamic_cast<ZeValueControl*>(child)) != nullptr)
            break;
    ASSERT_NE(volume, nullptr);
    volume->GetBinding(false)->ResetToDefault();
    EXPECT_DOUBLE_EQ(p.GetSurround().volumes[0], 1.0);
}

TEST(ZeChannelSettingsWindowsTest, AnAmbisonicVolumeIsFinestAroundZeroDecibels)
{
    ChannelScope scope;
    ZeAudioPlugin& p = scope.plugin;
    p.GetSurround().Reset(64);
    // Order 0 uses four channels, so cell 1 is among those in use.
    p.GetSurround().ambisonicsOrder = 0;
    ZeAmbisonicsWindow window(ZeAudioPluginEditor::Of(p).GetEditorWindow(), &p);
    ASSERT_NE(window.GetCell(1), nullptr);
    ZeValueControl* volume = nullptr;
    for (ZeControl* child : window.GetCell(1)->children)
        if ((volume = dynamic_cast<ZeValueControl*>(child)) != nullptr)
            break;
    ASSERT_NE(volume, nullptr);
    // The binding is fetched once, while the test writes volumes[1] behind it. It therefore has to
    // read the stored volume at each call and keep no copy.
    ZeValueBinding* binding = volume->GetBinding(false);
    ASSERT_NE(binding, nullptr);
    // 0 dB stands in the middle of the button; 1.5 (linear position 0.75) lies well above it.
    p.GetSurround().volumes[1] = 1.0;
    EXPECT_NEAR(binding->GetNormalized(), 0.5, 1e-12);
    p.GetSurround().volumes[1] = 1.5;
    // The volume is 1 plus or minus the square of x = 2 * position - 1, with the sign of x.
    // Backwards, 1.5 gives x = sqrt(0.5) = 0.7071 and the position (1 + 0.7071) / 2 = 0.8536.
    EXPECT_NEAR(binding->GetNormalized(), 0.8535533905932737, 1e-9);
    // Dragging to three quarters of the button gives +1.9 dB only (1.25), not 1.5.
    binding->SetNormalized(0.75);
    // Position 0.75 gives x = 0.5, whose square 0.25 is added to 1. The ends give x = 1 and x =
    // -1, hence the volumes 2 and 0.
    EXPECT_NEAR(p.GetSurround().volumes[1], 1.25, 1e-9);
    binding->SetNormalized(1.0);
    EXPECT_NEAR(p.GetSurround().volumes[1], 2.0, 1e-12);
    binding->SetNormalized(0.0);
    EXPECT_NEAR(p.GetSurround().volumes[1], 0.0, 1e-12);
    binding->ResetToDefault();
    EXPECT_DOUBLE_EQ(p.GetSurround().volumes[1], 1.0);
    EXPECT_EQ(binding->GetValueText().ToUTF8(), "0.00 dB");
}
