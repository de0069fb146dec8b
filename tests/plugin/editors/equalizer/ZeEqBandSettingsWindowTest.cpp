// Tests of the equalizer's band settings window: its controls write the band, Solo and Mute, the
// type list, and opening and closing it from the equalizer's editor.
#include "plugin/editors/equalizer/ZeEqBandSettingsWindow.h"

#include "controls/ZeButton.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "graphs/panels/ZeFilterIcons.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

// Members are destroyed in reverse order, so the host window goes before the equalizer, the
// plug-in and the style scope it was built on. A settings window declared after the fixture in a
// test goes earlier still, while the band and equalizer it was given pointers to are alive.
struct BandWindowFixture
{
    StyledScope scope;
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Eq");
    ZeEqualizerEditor* editor = nullptr;

    // Builds an equalizer with the given number of bands, all enabled, and shows its editor in the
    // host window. The parameter sets made here are what GetParameterSet returns in the tests; an
    // equalizer without this step gets a different kind of value control.
    explicit BandWindowFixture(int32_t bands)
    {
        // The wanted count goes in first because SetBandCount takes no number of its own.
        eq.SetWantedBandCount(bands);
        eq.SetBandCount(true);
        eq.CreateBandParameters(&plugin, ZeString());
        eq.SetSampleRate(48000.0);
        // The bands are switched on before the filters are updated. Solo is checked against
        // enabled neighbours, so a band left off here would change what those tests see.
        for (int32_t i = 0; i < bands; ++i)
            eq.GetBand(i).enabled = true;
        eq.UpdateFilters(false);
        editor = ZeEqualizerEditor::CreateEditor(eq, window.get());
        window->SetOverlayControl(editor);
        graphstest::ShowHeadless(scope, *window);
    }
};

TEST(ZeEqBandSettingsWindowTest, ControlsWriteTheBand)
{
    BandWindowFixture f(3);
    // The band pointer and the index must name the same band. Band 1 of three has a neighbour on
    // both sides, which the Solo checks below need.
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    EXPECT_EQ(w.id, ZeString("EqBandSettings"));
    for (const char* id : {"bandtype", "settings", "Harmonics", "Frequency", "Q", "Gain", "Slope", "maxcount"})
        EXPECT_NE(w.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    for (ZeCaptionButton* button : {w.soloButton, w.muteButton, w.enableButton})
        EXPECT_NE(button, nullptr);
    for (ZeButton* type : w.typeButtons)
        EXPECT_NE(type, nullptr);

    // Inverting: +6 dB gives -6 dB, 0 stays exactly 0.
    struct Case
    {
        double gain;
        double expected;
    } cases[] = {{6.0, -6.0}, {0.0, 0.0}, {-1e-12, 0.0}};
    // The last case shows that a result too small to matter is snapped: plain negation of -1e-12
    // would give 1e-12, yet exactly 0 is expected.
    for (const Case& c : cases)
    {
        f.eq.GetBand(1).gain = c.gain;
        w.OnInvertGain();
        EXPECT_EQ(f.eq.GetBand(1).gain, c.expected) << c.gain;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so negating 0.0 would pass the line above. The
        // sign bit tells them apart.
        EXPECT_FALSE(std::signbit(f.eq.GetBand(1).gain) && c.expected == 0.0);
    }

    // A type button sets the type and marks itself.
    w.OnType(3);
    EXPECT_EQ(f.eq.GetBand(1).type, 3);
    EXPECT_TRUE(w.typeButtons[3]->IsSwitched());
    EXPECT_FALSE(w.typeButtons[0]->IsSwitched());

    // The gain control (the Gain parameter's own) writes the band and the editor's curve follows.
    f.eq.GetBand(1).type = 0;
    auto* gain = dynamic_cast<ZeValueControl*>(w.FindControl(ZeString("Gain")));
    EXPECT_EQ(gain, w.gainControl);
    ASSERT_NE(gain, nullptr);
    // The gain range runs from -24 to 24 dB, so 0.75 gives -24 + 0.75 * 48 = 12. The change event
    // is fired by hand, as a user's drag would not happen here.
    gain->binding->SetNormalized(0.75);
    gain->FireChangeEvent();
    EXPECT_NEAR(f.eq.GetBand(1).gain, 12.0, 1e-9);
    ASSERT_TRUE(f.editor->curve.CollectSections());
    // (The neighbouring 0 dB bands leave the peak's own gain within a tenth of a decibel.)
    EXPECT_NEAR(f.editor->curve.GetResponse(f.eq.GetBand(1).frequency), 12.0, 0.1);

    // Solo mutes the other enabled bands; a second Solo unmutes all.
    EXPECT_FALSE(w.IsSoloed());
    w.OnSolo();
    EXPECT_TRUE(f.eq.GetBand(0).muted);
    EXPECT_FALSE(f.eq.GetBand(1).muted);
    EXPECT_TRUE(f.eq.GetBand(2).muted);
    EXPECT_TRUE(w.soloState);
    // The same call works as a toggle: with the other bands already muted it releases them instead
    // of muting again.
    w.OnSolo();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(f.eq.GetBand(i).muted);
    EXPECT_FALSE(w.soloState);
}

// Checks that with parameter sets the window edits through the parameters themselves, and that
// without them it falls back to controls of its own.
TEST(ZeEqBandSettingsWindowTest, ValuesAreTheParametersOwnControls)
{
    BandWindowFixture f(3);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    ZeEqualizerBandParameters& set = f.eq.GetParameterSet(1);
    struct Case
    {
        const char* id;
        ZeDoubleParameter* parameter;
        double normalized;
        // A pointer to member lets one loop compare a different band field for each control.
        double ZeEqualizerBand::*field;
    };
    const Case cases[] = {{"Frequency", &set.frequency, 0.5, &ZeEqualizerBand::frequency},
                          {"Q", &set.q, 0.25, &ZeEqualizerBand::q},
                          {"Gain", &set.gain, 0.25, &ZeEqualizerBand::gain}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* control = dynamic_cast<ZeValueControl*>(w.FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(control, nullptr);
        // Compares addresses, not values: a second binding with the same value would fail, since
        // it could drift from the parameter.
        EXPECT_EQ(control->binding, c.parameter->GetBinding()) << "the parameter's own binding";
        control->binding->SetNormalized(c.normalized);
        control->FireChangeEvent();
        // The expected value is read from the parameter, so this check holds whatever range or
        // curve the parameter maps 0 to 1 onto.
        EXPECT_DOUBLE_EQ(f.eq.GetBand(1).*c.field, c.parameter->GetValue());
    }
    // One absolute number, so that band and parameter cannot agree on a wrong value: -24 + 0.25 *
    // 48 = -12.
    EXPECT_DOUBLE_EQ(f.eq.GetBand(1).gain, -12.0);
    // The gain reads in decibels.
    const ZeString gainText = dynamic_cast<ZeValueControl*>(w.gainControl)->binding->GetValueText();
    // Find returns -1 when the text does not occur.
    EXPECT_NE(gainText.Find(ZeString("dB")), -1) << gainText.ToUTF8();
    // Without parameter sets the window's own value buttons edit the band.
    ZeEqualizer bare;
    // CreateBandParameters is not called on this equalizer, so its bands have no parameter sets.
    bare.SetWantedBandCount(2);
    bare.SetBandCount(true);
    ZeEqBandSettingsWindow plain(f.window.get(), &bare.GetBand(0), &bare, 0);
    // The id is the same as before but the class is ZeValueButton, which shows that the other kind
    // of control was built.
    auto* gain = dynamic_cast<ZeValueButton*>(plain.FindControl(ZeString("Gain")));
    ASSERT_NE(gain, nullptr);
    EXPECT_NE(gain->binding->GetValueText().Find(ZeString("dB")), -1);
    gain->binding->SetNormalized(1.0);
    gain->FireChangeEvent();
    EXPECT_DOUBLE_EQ(bare.GetBand(0).gain, 24.0);
}

// Each type button shows its icon and name, the pass filters also their slope at the band's order;
// the order, gain and Q controls are enabled only for the types that use them.
TEST(ZeEqBandSettingsWindowTest, TypeButtonsShowTheSlopeAndTheControlsFollowTheType)
{
    // The markup shared by all captions: picture 0 in the first cell, the bold name in the second.
    // The case text is appended directly after the bold tag.
    const ZeString head("<tr><td autosize=1><img number=0><td valign=center><p singleline=1><b>");
    struct Caption
    {
        int32_t type, order;
        const char* text;
    };
    // The slope is 12 dB per octave for each order in the ordinary pass types, so order 3 gives
    // 36, but 6 dB for type 7 at order 1. High-shelf at order 4 shows no slope, as the order is
    // not used there.
    for (const Caption& c :
         {Caption{0, 1, "Peak"}, Caption{3, 4, "High-shelf"}, Caption{4, 3, "Low-pass<p><i>(36 dB/oct)"},
          Caption{7, 1, "High-pass 6<p><i>(6 dB/oct)"}, Caption{9, 2, "Notch"}})
    {
        ZeString expected = head;
        expected.Append(ZeString::FromUTF8(c.text));
        EXPECT_EQ(ZeEqBandSettingsWindow::TypeButtonCaption(c.type, c.order), expected) << c.text;
    }

    BandWindowFixture f(3);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    ASSERT_NE(w.qControl, nullptr);
    ASSERT_NE(w.gainControl, nullptr);
    ASSERT_NE(w.slopeSelector, nullptr);
    EXPECT_EQ(w.qControl, w.FindControl(ZeString("Q")));
    struct Case
    {
        int32_t type;
        bool order, gain, width;
    };
    const Case cases[] = {{0, false, true, true},  {1, false, true, true},  {2, false, true, true},
                          {3, false, true, true},  {4, true, false, true},  {5, true, false, true},
                          {6, true, false, false}, {7, true, false, false}, {8, false, false, true},
                          {9, false, false, true}};
    // One window goes through all types in turn, so controls must be switched back on as well as
    // off: from 3 to 4 gain goes off and order on, from 7 to 8 order goes off and Q returns.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        w.OnType(c.type);
        EXPECT_EQ(w.slopeSelector->flags.enabled, c.order);
        EXPECT_EQ(w.gainControl->flags.enabled, c.gain);
        EXPECT_EQ(w.qControl->flags.enabled, c.width);
        EXPECT_TRUE(w.typeButtons[c.type]->IsSwitched());
    }
    // The buttons carry the markup with the type's icon as picture 0.
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
    {
        SCOPED_TRACE(t);
        const ZeContent* content = w.typeButtons[t]->GetContentHandle()->Get();
        ASSERT_NE(content, nullptr);
        const ZeSTMLDocument* document = content->GetSTML();
        ASSERT_NE(document, nullptr);
        ZeBitmap* icon = nullptr;
        ZeAlphaMask* mask = nullptr;
        // Must succeed before the icon is used: the pointer starts as null and is filled in by
        // FindPicture.
        ASSERT_TRUE(document->FindPicture(0, icon, mask));
        // The address is compared, so the button has to refer to the shared icon and not to a copy
        // of it.
        EXPECT_EQ(icon, &GetFilterTypeIcon(t));
        EXPECT_GT(icon->GetWidth(), 0);
    }
}

TEST(ZeEqBandSettingsWindowTest, SlopeChannelsTypeColumnsAndTheDoubleClick)
{
    BandWindowFixture f(3);
    // Held by pointer so that this window can be destroyed midway, before others are opened on the
    // same equalizer.
    auto w = std::make_unique<ZeEqBandSettingsWindow>(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    ASSERT_NE(w->slopeSelector, nullptr);
    ASSERT_EQ(w->slopeSelector->GetItemCount(), 10);
    // The items read 1 to 10 while the band stores the index from 0: selecting item 3, which reads
    // "4", stores slope 3.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(w->slopeSelector->GetItemContent(i).GetText(), ZeString::FromInteger(i + 1)) << i;
    w->slopeSelector->SetSelection(3, true);
    // The queue is run before the band is read, so a change event posted to it has been delivered.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(f.eq.GetBand(1).slope, 3);
    // offersChannelSelection has not been set yet; the channel cases below turn it on first.
    EXPECT_EQ(w->FindControl(ZeString("Channels")), nullptr) << "no channel choice offered";

    // The type buttons stand in five columns of two.
    graphstest::ShowHeadless(f.scope, *w);
    // Buttons t and t + 1 share a column, the even one on top: 0 and 1, 2 and 3, up to 8 and 9.
    // The first column has no left neighbour to compare with, hence the test for t > 0.
    for (int32_t t = 0; t < 10; t += 2)
    {
        SCOPED_TRACE(t);
        // The band's own type is drawn flat, the others as buttons: a column is told by its panel.
        const ZeControl* column = w->typeButtons[t]->parent;
        EXPECT_EQ(column, w->typeButtons[t + 1]->parent);
        EXPECT_LT(w->typeButtons[t]->windowPosition.y, w->typeButtons[t + 1]->windowPosition.y);
        if (t > 0)
        {
            EXPECT_GT(column->windowPosition.x, w->typeButtons[t - 2]->parent->windowPosition.x);
        }
    }
    // A double click on a type ends the window with result 1.
    ZeControlEventArgs click;
    w->typeButtons[4]->DoubleClickEvent.ExecuteImmediately(click);
    EXPECT_EQ(w->modalResult, 1);
    w.reset();

    struct Case
    {
        const char* name;
        bool midSide;
        int32_t selection;
        uint8_t first, second;
        const char* text;
    };
    // Item 0 selects the first channel, item 1 both, item 2 the second; mid and side change the
    // names but not the flags. The order matters: the last case leaves band 2 on its first
    // channel, which the check after the loop relies on.
    const Case cases[] = {{"left", false, 0, 1, 0, "Left"},
                          {"both", false, 1, 1, 1, "Left + Right"},
                          {"right", false, 2, 0, 1, "Right"},
                          {"side", true, 2, 0, 1, "Side"},
                          {"mid", true, 0, 1, 0, "Mid"}};
    f.eq.offersChannelSelection = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.eq.midSideChannels = c.midSide;
        // A new window is opened after the mode is set, so its item names are built for that mode.
        ZeEqBandSettingsWindow window(f.window.get(), &f.eq.GetBand(2), &f.eq, 2);
        ASSERT_NE(window.channelsSelector, nullptr);
        ASSERT_EQ(window.channelsSelector->GetItemCount(), 3);
        EXPECT_EQ(window.channelsSelector->GetItemContent(c.selection).GetText(), ZeString::FromUTF8(c.text));
        window.channelsSelector->SetSelection(c.selection, true);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(f.eq.GetBand(2).firstChannel, c.first);
        EXPECT_EQ(f.eq.GetBand(2).secondChannel, c.second);
    }
    // A band on one channel opens with that channel selected.
    ZeEqBandSettingsWindow again(f.window.get(), &f.eq.GetBand(2), &f.eq, 2);
    EXPECT_EQ(again.channelsSelector->GetSelection(), 0);
    // The owner plug-in's channel mode carries mid and side: the channels are named after it.
    f.eq.midSideChannels = false;
    // The equalizer's own flag was cleared just before, so the names can come only from the
    // plug-in's shared state.
    f.plugin.GetSharedState().midSide = true;
    ZeEqBandSettingsWindow midSide(f.window.get(), &f.eq.GetBand(2), &f.eq, 2);
    EXPECT_EQ(midSide.channelsSelector->GetItemContent(0).GetText(), ZeString("Mid"));
    EXPECT_EQ(midSide.channelsSelector->GetItemContent(2).GetText(), ZeString("Side"));
    f.plugin.GetSharedState().midSide = false;
}

TEST(ZeEqBandSettingsWindowTest, BandPresetsLoadIntoTheBandHeldInRange)
{
    BandWindowFixture f(3);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    EXPECT_EQ(w.presets.GetPresetName(), ZeString("EqBand"));
    ZeEqualizerBand& band = f.eq.GetBand(1);
    band.type = 4;
    band.q = 0.5;
    band.gain = 3.0;
    ZeXMLElement preset(ZeString("Preset"));
    // The context pairs the saving direction with the element to fill, so Store writes the band
    // into the preset.
    ZeStoreContext save{ZeStoreContext::kSaving, &preset};
    w.bandPresets.Store(save);
    // All three values are moved away from the saved ones, so that a load which does nothing
    // cannot pass.
    band.type = 0;
    band.q = 0.9;
    band.gain = 0.0;
    ASSERT_TRUE(w.bandPresets.LoadPreset(preset, &w));
    // LoadPreset fills the band; this step then brings the type buttons and the parameters in line
    // with it.
    w.OnPresetLoaded();
    EXPECT_EQ(band.type, 4);
    EXPECT_DOUBLE_EQ(band.q, 0.5);
    EXPECT_DOUBLE_EQ(band.gain, 3.0);
    EXPECT_TRUE(w.typeButtons[4]->IsSwitched());
    EXPECT_DOUBLE_EQ(f.eq.GetParameterSet(1).gain.GetValue(), 3.0) << "the parameters follow the band";

    // Values a preset file holds beyond the band's ranges are held at their ends.
    band.gain = 96.0;
    band.type = 40;
    band.frequency = 9.0;
    // Called without a load, on values written straight into the band: gain 96 drops to 24, type
    // 40 to the last valid index, and the frequency to its upper limit. An unchecked type would
    // index past the type buttons.
    w.OnPresetLoaded();
    EXPECT_DOUBLE_EQ(band.gain, 24.0);
    EXPECT_EQ(band.type, ZeEqualizer::kBandTypeCount - 1);
    EXPECT_DOUBLE_EQ(band.frequency, ZeEqualizer::kHighestFrequency);
}

TEST(ZeEqBandSettingsWindowTest, LinearShowsAndWritesTheBandsSpacing)
{
    BandWindowFixture f(2);
    // Set before the window is built, because the test is about the state the button shows on
    // opening.
    f.eq.GetBand(1).harmonics.linear = 1;
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    ASSERT_NE(w.linearButton, nullptr);
    EXPECT_TRUE(w.linearButton->IsSwitched()) << "the band's spacing shows at once";
    w.linearButton->SetSwitched(false);
    EXPECT_EQ(f.eq.GetBand(1).harmonics.linear, 0);
    w.linearButton->SetSwitched(true);
    EXPECT_EQ(f.eq.GetBand(1).harmonics.linear, 1);
}

// With a single band, "all other bands are muted" would hold trivially. The window must not read
// that as soloed, neither at the start nor after a click on Solo.
TEST(ZeEqBandSettingsWindowTest, OneBandIsNeverSoloed)
{
    BandWindowFixture f(1);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(0), &f.eq, 0);
    EXPECT_FALSE(w.IsSoloed());
    w.OnSolo();
    EXPECT_FALSE(w.soloState);
    EXPECT_FALSE(f.eq.GetBand(0).muted);
}

TEST(ZeEqBandSettingsWindowTest, TheEnableSwitchTurnsTheWindowOnAndOffWithTheBand)
{
    // The Enable caption button switches the window itself; a refresh of the window follows a band
    // changed elsewhere, and shows the solo test again.
    BandWindowFixture f(2);
    ZeEqualizerBand& band = f.eq.GetBand(0);
    // Disabled before the window is built, so the constructor has to pick up the state.
    band.enabled = false;
    ZeEqBandSettingsWindow w(f.window.get(), &band, &f.eq, 0);
    ASSERT_NE(w.typeButtons[0], nullptr);
    EXPECT_FALSE(w.typeButtons[0]->IsEnabledUpToRoot()) << "a disabled band opens a disabled window";
    ASSERT_NE(w.enableButton, nullptr);
    // The window's own flag stays set although the type buttons are off, so the disabling happens
    // below the window and spares the caption.
    EXPECT_TRUE(w.flags.enabled) << "the caption row stays live, so the band can be turned on again";
    // The caption's panel button is looked at only after a layout has been run.
    w.LayoutWindow();
    ASSERT_NE(w.enableButton->panelButton, nullptr);
    EXPECT_TRUE(w.enableButton->panelButton->IsEnabledUpToRoot());
    EXPECT_TRUE(w.enableButton->SetSwitched(true));
    EXPECT_TRUE(band.enabled);
    EXPECT_TRUE(w.typeButtons[0]->IsEnabledUpToRoot());

    band.enabled = false;
    f.eq.GetBand(1).muted = false;
    // The fields were written directly, with no event, so Actualise is what makes the window read
    // them again.
    w.Actualise();
    EXPECT_FALSE(w.typeButtons[0]->IsEnabledUpToRoot());
    band.enabled = true;
    // With two bands, muting band 1 while band 0 plays is exactly the state Solo on band 0 would
    // leave.
    f.eq.GetBand(1).muted = true;
    w.Actualise();
    EXPECT_TRUE(w.typeButtons[0]->IsEnabledUpToRoot());
    EXPECT_TRUE(w.soloState) << "band 1 muted: band 0 is soloed";

    // The switch is the band's Enable parameter's control: a change of the parameter refreshes the
    // window, and the switch carries the parameter's help.
    ZeParameter& enable = f.eq.GetParameterSet(0).enable;
    EXPECT_EQ(w.enableButton->help.ToUTF8(), enable.GetHelpText().ToUTF8());
    enable.SetNormalizedValue(0.0);
    ZeParameterEventArgs args;
    // The test raises the change event itself after setting the value; the event is what has to
    // carry the new state to the band and the window.
    enable.OnChange.ExecuteImmediately(args);
    EXPECT_FALSE(band.enabled);
    EXPECT_FALSE(w.typeButtons[0]->IsEnabledUpToRoot());
}

TEST(ZeEqBandSettingsWindowTest, ATypeClickIsAnEditOfTheTypeParameter)
{
    BandWindowFixture f(2);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    ZeParameter& type = f.eq.GetParameterSet(1).type;
    int edits = 0;
    // The counter is captured by reference, and the handler is registered under the host window.
    type.OnEdited.AddHandler(f.window.get(), [&edits](ZeParameterEventArgs&) { ++edits; });
    w.OnType(2);
    EXPECT_EQ(f.eq.GetBand(1).type, 2);
    // Exactly one: zero would mean the type was written past the parameter, two that one click was
    // reported twice.
    EXPECT_EQ(edits, 1) << "the host hears of the type click";
}

TEST(ZeEqBandSettingsWindowTest, OpenedFromTheBandMenuAndClosedBySelectingItsBand)
{
    BandWindowFixture f(4);
    f.editor->RunBandCommand(2, ZeEqualizerEditor::kBandSettings);
    ZeEqBandSettingsWindow* w = f.editor->GetBandSettingsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bandIndex, 2);
    EXPECT_TRUE(f.eq.bandPanelOpen);
    // The number row re-opens the window on another band.
    ZeControlEventArgs args;
    // The event's code carries the index of the band to switch to.
    args.code = 3;
    w->SwitchBandEvent.ExecuteImmediately(args);
    // The window is asked for again from the editor, since the switch may have replaced the one w
    // points to. Do not use w after the event.
    ASSERT_NE(f.editor->GetBandSettingsWindow(), nullptr);
    EXPECT_EQ(f.editor->GetBandSettingsWindow()->bandIndex, 3);
    // Selecting a band without picking it keeps the panel; picking another band moves the panel
    // there; picking its band closes it.
    f.editor->SetSelectedBand(1);
    EXPECT_EQ(f.editor->GetBandSettingsWindow()->bandIndex, 3);
    // Unlike SetSelectedBand above, SelectBand acts as a pick. The panel moves from band 3 to 1,
    // and the same call again finds it already on band 1 and closes it.
    f.editor->SelectBand(1);
    ASSERT_NE(f.editor->GetBandSettingsWindow(), nullptr);
    EXPECT_EQ(f.editor->GetBandSettingsWindow()->bandIndex, 1);
    f.editor->SelectBand(1);
    EXPECT_EQ(f.editor->GetBandSettingsWindow(), nullptr);
    // The equalizer's flag must follow the window in both directions; it was set when the panel
    // opened.
    EXPECT_FALSE(f.eq.bandPanelOpen);
}
} // namespace
