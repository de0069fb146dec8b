// The multiband plug-in's band operations, state store (with its older keys), randomisation and
// output-gain services.
#include "core/ZeException.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/state/ZePluginPresetManager.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace
{
// The cast is unchecked, so it holds only for a host that was built with a ZeMBTestPlugin, as the
// hosts in these tests are.
ZeMBTestPlugin& MB(ZeTestHost& host)
{
    return static_cast<ZeMBTestPlugin&>(host.plugin());
}

// The limits are stored as the base-10 logarithm of hertz. Raising ten to the value and rounding
// to a tenth of a hertz lets the tests compare with == against plain numbers: 2.30103 comes back
// as 200.0.
std::vector<double> Limits(ZeAudioPluginMB& mb)
{
    std::vector<double> hz;
    // N bands have N - 1 limits between them, so one band gives an empty list. Limits beyond the
    // count are left out.
    for (int32_t i = 0; i + 1 < mb.BandCount; ++i)
        hz.push_back(std::round(std::pow(10.0, mb.BandLimits[i]->GetValue()) * 10.0) / 10.0);
    return hz;
}

// Reads just the bands in use, so comparing the result with a literal list checks the band count
// along with the switches.
std::vector<bool> Mutes(ZeAudioPluginMB& mb)
{
    std::vector<bool> m;
    for (int32_t i = 0; i < mb.BandCount; ++i)
        m.push_back(mb.BandMutes[i]->IsOn());
    return m;
}

// Writes the plug-in's full settings into a new tree that the caller owns. A tree like this serves
// as the input of Load and, through Compare, as a snapshot to hold later states against.
std::unique_ptr<ZeXMLElement> Save(ZeAudioPlugin& plugin)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, root.get()};
    plugin.StoreSettingsFull(save);
    return root;
}

// The counterpart of Save: a context without the kSaving flag makes the same StoreSettingsFull
// read instead of write. The context holds a bare pointer, so the tree has to outlive the call.
void Load(ZeAudioPlugin& plugin, ZeXMLElement& root)
{
    ZeStoreContext load{0, &root};
    plugin.StoreSettingsFull(load);
}
} // namespace

TEST(ZeAudioPluginMBStoreTest, DefaultLayouts)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = MB(host);
    EXPECT_EQ(mb.BandCount, 3);
    EXPECT_EQ(Limits(mb), (std::vector<double>{200, 2000}));
    // A gain and a mute are moved off their defaults first, so that the change to four bands has
    // something to reset.
    mb.BandGains[1]->SetValue(5.0);
    mb.BandMutes[2]->SetOn(true);
    mb.SetBandCount(4, false);
    EXPECT_EQ(Limits(mb), (std::vector<double>{200, 1000, 5000}));
    EXPECT_EQ(mb.SelectedBand, 2);
    EXPECT_EQ(mb.BandGains[1]->GetValue(), 0.0);
    EXPECT_EQ(Mutes(mb), (std::vector<bool>{false, false, false, false}));
    // With a single band there is no limit left, and the selection has to fall back to band 0, the
    // one index still in range.
    mb.SetBandCount(1, false);
    EXPECT_EQ(mb.SelectedBand, 0);
    EXPECT_TRUE(Limits(mb).empty());
}

// The default bands of the band menu replace what the blocks read (the bands' values, their
// plug-ins' states, the count): SetBandCount takes the change locks itself before it writes any of
// it, whatever thread calls it. Held elsewhere, they keep it waiting with nothing written yet.
TEST(ZeAudioPluginMBStoreTest, SetBandCountWritesNothingBeforeItHasTheLocks)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = MB(host);
    mb.BandGains[1]->SetValue(5.0);
    // The default gain is read from the plug-in and not written as a number, so the last check
    // holds whatever that default is.
    const double standard = mb.band(0).gain.GetValue();
    mb.band(0).gain.SetValue(standard + 3.0);
    const double moved = mb.band(0).gain.GetValue();
    // HasWaiters belongs to the concrete section and not to the lock interface. A reference cast
    // throws if the lock is of another type, which ends the test here instead of misreading the
    // object.
    auto& pluginLock = dynamic_cast<ZeCriticalSectionPair::Section&>(mb.GetPluginLock());
    // Written by the editor thread and read by this one, hence atomic.
    std::atomic<bool> done{false};
    {
        // The lock has to be taken before the editor thread starts. Otherwise SetBandCount could
        // run through before anything held it back.
        ZeLockHeldElsewhere held(pluginLock);
        std::thread editor(
            [&]
            {
                mb.SetBandCount(4, true);
                done.store(true);
            });
        // Waits until the editor is blocked on the lock or has finished. Without the second
        // condition, a SetBandCount that took no lock would leave this loop spinning for ever
        // instead of failing the check below.
        while (!pluginLock.HasWaiters() && !done.load())
            std::this_thread::yield();
        // These checks are EXPECT and not ASSERT on purpose: a fatal assertion would leave the
        // scope with the thread still joinable, and destroying such a std::thread terminates the
        // process.
        EXPECT_FALSE(done.load()) << "the band count changed without the plug-in lock";
        EXPECT_EQ(mb.BandGains[1]->GetValue(), 5.0) << "a band's gain reset before the locks";
        EXPECT_EQ(mb.band(0).gain.GetValue(), moved) << "a band's plug-in reset before the locks";
        EXPECT_EQ(mb.BandCount, 3);
        // Finish has to come before the join. The editor waits for this very lock, so joining
        // while it is still held would not return.
        EXPECT_FALSE(held.Finish());
        editor.join();
    }
    // After the join the change is complete, and the same three values that had to stay put above
    // must now all have moved.
    EXPECT_EQ(mb.BandCount, 4);
    EXPECT_EQ(mb.BandGains[1]->GetValue(), 0.0);
    EXPECT_EQ(mb.band(0).gain.GetValue(), standard) << "the band's plug-in has the default band state";
}

TEST(ZeAudioPluginMBStoreTest, FixedBandsSpreadTheLimitsAndPublishNoBandParameters)
{
    auto* plugin = new ZeMBTestPlugin(4, false);
    // Set before the host is built around the plug-in, because the choice decides which parameters
    // get published and how the limits are laid out.
    plugin->FixedBands = true;
    ZeTestHost host(plugin);
    ZeMBTestPlugin& mb = MB(host);
    EXPECT_EQ(mb.BandCount, 4);
    // The limits divide the range from 20 Hz to 20 kHz, three decades, into equal logarithmic
    // parts. Four bands make 0.75 decade each: 20 * 10^0.75 = 112.5, 20 * 10^1.5 = 632.5 and 20 *
    // 10^2.25 = 3556.6.
    EXPECT_EQ(Limits(mb), (std::vector<double>{112.5, 632.5, 3556.6}));
    // FindParameterByID answers a negative index for an ID it doesn't know. "Gain0" is the key of
    // the stored state and must not turn up as a host parameter either.
    EXPECT_LT(mb.FindParameterByID(ZeString("Gain0")), 0);
    for (const char* id : {"Band gain 1", "Band limit 1", "Band panorama 1", "Band mute 1", "Band bypass 1"})
        EXPECT_LT(mb.FindParameterByID(ZeString::FromUTF8(id)), 0) << id;
}

TEST(ZeAudioPluginMBStoreTest, TheHostMeetsTheBandParametersGroupedByKind)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = MB(host);
    std::vector<std::string> band;
    for (int32_t i = 0; i < mb.GetRecordCount(); ++i)
    {
        const std::string id = mb.GetParameterID(i).ToUTF8();
        // rfind with position 0 matches at the start of the string only, so it works as a prefix
        // test. The parameters of the bands' own plug-ins, such as "Band 1 - Gain", have the
        // number in that place and stay out of the list.
        if (id.rfind("Band gain", 0) == 0 || id.rfind("Band limit", 0) == 0 || id.rfind("Band panorama", 0) == 0 ||
            id.rfind("Band mute", 0) == 0 || id.rfind("Band bypass", 0) == 0)
            band.push_back(id);
    }
    // Record order is what the host sees, so the list is compared unsorted. Three bands give 3
    // gains, 2 limits and 3 panoramas, each kind in one run, and then mute and bypass alternating
    // band by band.
    EXPECT_EQ(band, (std::vector<std::string>{"Band gain 1", "Band gain 2", "Band gain 3", "Band limit 1",
                                              "Band limit 2", "Band panorama 1", "Band panorama 2", "Band panorama 3",
                                              "Band mute 1", "Band bypass 1", "Band mute 2", "Band bypass 2",
                                              "Band mute 3", "Band bypass 3"}));
    // The level value reads as the decibels of its square, the transient resolution in milliseconds.
    mb.CrossoverLevelValue.SetValue(0.0);
    EXPECT_EQ(mb.CrossoverLevelValue.GetValueText().ToUTF8(), "silence");
    mb.CrossoverLevelValue.SetValue(0.5);
    EXPECT_EQ(mb.CrossoverLevelValue.GetValueText().ToUTF8(), mb.CrossoverLevelValue.GetValueTextAt(0.5).ToUTF8());
    EXPECT_NE(mb.CrossoverLevelValue.GetValueText().ToUTF8().find(" dB"), std::string::npos);
    EXPECT_NE(mb.CSTransientResolution.GetValueText().ToUTF8().find("ms"), std::string::npos);
    // The panoramas read as panning.
    const std::pair<double, const char*> texts[] = {{0.0, "center"}, {-0.25, "25% left"}, {0.6, "60% right"}};
    // The sign picks the side and the size is shown in percent, so -0.25 reads "25% left" and 0.6
    // reads "60% right". Zero has a word of its own.
    for (const auto& [value, text] : texts)
    {
        mb.BandPanoramas[1]->SetValue(value);
        EXPECT_EQ(mb.BandPanoramas[1]->GetValueText().ToUTF8(), text);
    }
}

TEST(ZeAudioPluginMBStoreTest, InsertAndDeleteBands)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = MB(host);
    // Band 1 gets distinct values for each thing a split may copy, move or reset, and band 2 gets
    // its own gain so that its move to the next index can be followed.
    mb.BandGains[1]->SetValue(3.0);
    mb.BandPanoramas[1]->SetValue(0.5);
    mb.band(1).gain.SetValue(-6.0);
    mb.band(2).gain.SetValue(-12.0);
    mb.BandMutes[1]->SetOn(true);
    // Taken after the preparations, so that the counts below measure just the insert and the
    // delete.
    const int32_t steps = mb.GetUndoHistory().GetCount();
    // Band 1 spans 200 to 2000 Hz, and a new limit at 600 Hz cuts it in two. The lower part stays
    // band 1 with its plug-in, and the upper part becomes band 2.
    mb.InsertBand(1, std::log10(600.0), false);
    EXPECT_EQ(mb.GetUndoHistory().GetCount(), steps + 1) << "one undo step";
    EXPECT_EQ(mb.BandCount, 4);
    EXPECT_EQ(Limits(mb), (std::vector<double>{200, 600, 2000}));
    EXPECT_EQ(mb.band(1).gain.GetValue(), -6.0) << "band 1 keeps its plug-in state";
    EXPECT_EQ(mb.band(2).gain.GetValue(), 0.0) << "the new band has the default state";
    // The new band takes over the gain and panorama of the band it was cut from, so the level and
    // position of that range don't jump. The mute isn't passed on, as the list below shows.
    EXPECT_EQ(mb.BandGains[2]->GetValue(), 3.0);
    EXPECT_EQ(mb.BandPanoramas[2]->GetValue(), 0.5);
    EXPECT_EQ(Mutes(mb), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(mb.band(3).gain.GetValue(), -12.0) << "band 3 holds the old band 2";
    EXPECT_EQ(mb.SelectedBand, 2);

    // Deleting the lowest band removes the limit above it, 200 Hz, and moves the others down by
    // one: the plug-in state with -6 goes from band 1 to band 0. This is one more undo step.
    mb.DeleteBand(0);
    EXPECT_EQ(mb.BandCount, 3);
    EXPECT_EQ(Limits(mb), (std::vector<double>{600, 2000}));
    EXPECT_EQ(mb.band(0).gain.GetValue(), -6.0);
    EXPECT_EQ(mb.GetUndoHistory().GetCount(), steps + 2);
}

TEST(ZeAudioPluginMBStoreTest, SolosFollowTheMutes)
{
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    ZeMBTestPlugin& mb = MB(host);
    // A solo is expressed through the mutes: soloing band 1 mutes the other bands in use.
    // BandSolos follows from which bands remain audible.
    mb.SetSolo(1, true);
    EXPECT_EQ(Mutes(mb), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(mb.BandSolos[0]);
    EXPECT_TRUE(mb.BandSolos[1]);
    EXPECT_FALSE(mb.BandSolos[2]);
    // Muting the soloed band directly leaves all three bands muted. UpdateSolos works the solos
    // out again from the mutes and then finds no single audible band to call soloed.
    mb.BandMutes[1]->SetOn(true);
    mb.UpdateSolos();
    EXPECT_FALSE(mb.BandSolos[0] || mb.BandSolos[1] || mb.BandSolos[2]);
    // Taking the solo away clears the mutes of all bands, band 1's own included, so the plug-in
    // isn't left silent.
    mb.SetSolo(1, false);
    EXPECT_EQ(Mutes(mb), (std::vector<bool>{false, false, false}));
    // A lone unmuted band is by nature the only audible one, which would otherwise read as a solo.
    // This is the special case that prevents it.
    mb.SetBandCount(1, false);
    mb.UpdateSolos();
    EXPECT_FALSE(mb.BandSolos[0]) << "one band is never soloed";
}

TEST(ZeAudioPluginMBStoreTest, RoundTripWithSubPluginStates)
{
    ZeTestHost host(new ZeMBTestPlugin(6, true));
    ZeMBTestPlugin& mb = MB(host);
    // The count is set first, because SetBandCount resets the bands' values. Done later, it would
    // wipe the limits and gains set below.
    mb.SetBandCount(4, false);
    mb.CrossoverTypeChoice.SetIndex(ZeAudioPluginMB::Hybrid);
    mb.CrossoverModeChoice.SetIndex(5);
    mb.BandLimits[1]->SetValue(std::log10(1234.0));
    mb.BandGains[3]->SetValue(-4.5);
    mb.BandBypasses[2]->SetOn(true);
    mb.OutputGain.SetValue(2.0);
    mb.CSSlope.SetValue(3.0);
    mb.CSTransientRelease.SetValue(0.25);
    // The plain fields are stored along with the parameters, so a few of them are set here as
    // well.
    mb.FilterSideChain = false;
    mb.MasterEnabled = true;
    mb.band(3).gain.SetValue(-7.0);
    mb.CrossoverAnalyzer.FFTSizePow = 14;
    std::unique_ptr<ZeXMLElement> state = Save(mb);
    EXPECT_FALSE(state->FindAttribute(ZeString("parameterGain0"))) << "band values under their own keys only";

    // The second plug-in is built with the same arguments, so both have the same bands and
    // parameters to store and read.
    ZeTestHost other(new ZeMBTestPlugin(6, true));
    ZeMBTestPlugin& copy = MB(other);
    Load(copy, *state);
    EXPECT_EQ(copy.BandCount, 4);
    EXPECT_EQ(copy.CrossoverTypeChoice.GetIndex(), ZeAudioPluginMB::Hybrid);
    // The type choice is just a value, while BuiltCrossoverType tells which crossover was really
    // set up. Both must agree after a load, or the sound would not match the setting.
    EXPECT_EQ(copy.BuiltCrossoverType, ZeAudioPluginMB::Hybrid) << "the set-up after the load rebuilt it";
    EXPECT_EQ(copy.CrossoverModeChoice.GetIndex(), 5);
    EXPECT_NEAR(copy.BandLimits[1]->GetValue(), std::log10(1234.0), 1e-12);
    EXPECT_EQ(copy.BandGains[3]->GetValue(), -4.5);
    EXPECT_TRUE(copy.BandBypasses[2]->IsOn());
    EXPECT_EQ(copy.OutputGain.GetValue(), 2.0);
    EXPECT_EQ(copy.CSSlope.GetValue(), 3.0);
    // The transient release is a square-law time read in milliseconds, stored as its seconds.
    ASSERT_NE(state->FindAttribute(ZeString("CSTransientRelease")), nullptr);
    EXPECT_EQ(state->FindAttribute(ZeString("CSTransientRelease"))->GetValue().ToDouble(), 0.25);
    EXPECT_EQ(copy.CSTransientRelease.GetValue(), 0.25);
    // With a square law the time is the square of the position, so 0.25 s lies at the square root
    // of 0.25, which is 0.5.
    EXPECT_DOUBLE_EQ(copy.CSTransientRelease.GetNormalisedValue(), 0.5);
    EXPECT_EQ(copy.CSTransientRelease.GetValueText(), FormatMilliseconds(0.25));
    EXPECT_FALSE(copy.FilterSideChain);
    EXPECT_TRUE(copy.MasterEnabled);
    EXPECT_EQ(copy.band(3).gain.GetValue(), -7.0);
    EXPECT_EQ(copy.CrossoverAnalyzer.FFTSizePow, 14);
    // Saving the copy and comparing the whole trees also covers the settings not checked one by
    // one above. Compare answers 0 for equal trees.
    EXPECT_EQ(Save(copy)->Compare(*state), 0);
}

TEST(ZeAudioPluginMBStoreTest, OlderKeysAndOutOfRangeValues)
{
    // The last three fields are the expected results: the index of the crossover type, the index
    // of the slope mode and the band count after the load.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attributes;
        int32_t type;
        int32_t mode;
        int32_t bands;
    };
    // A missing or unknown type falls back to index 0 and an unknown slope to index 3. Among the
    // older keys CrossoverDisabled wins over the linear-phase ones, so the case with all three set
    // gives 7 and not 3. The band count is limited to the bands the plug-in has: 0 and -3 become
    // 1, and 99 becomes 6.
    const Case cases[] = {
        {"nothing stored", {}, 0, 3, 1},
        {"Disabled is the older Parallel", {{"CrossoverType", "Disabled"}}, 7, 3, 1},
        {"disabled matches no name", {{"CrossoverType", "disabled"}}, 0, 3, 1},
        {"type names ignore case", {{"CrossoverType", "mid/side"}}, 6, 3, 1},
        {"linear phase with fixed Q", {{"LinearPhaseCrossover", "1"}, {"LinearPhaseCrossoverFixedQ", "1"}}, 3, 3, 1},
        {"linear phase", {{"LinearPhaseCrossover", "1"}}, 2, 3, 1},
        {"disabled first",
         {{"LinearPhaseCrossover", "1"}, {"LinearPhaseCrossoverFixedQ", "1"}, {"CrossoverDisabled", "1"}},
         7,
         3,
         1},
        {"older level", {{"CrossoverLevel", "1"}}, 4, 3, 1},
        {"slope names ignore case", {{"CrossoverMode", "48DB/OCT"}}, 0, 4, 1},
        {"unknown slope", {{"CrossoverMode", "36dB/oct"}}, 0, 3, 1},
        {"empty names", {{"CrossoverType", ""}, {"CrossoverMode", ""}}, 0, 3, 1},
        {"numbers are no names", {{"CrossoverType", "5"}, {"CrossoverMode", "1"}}, 0, 3, 1},
        {"band count 0", {{"BandCount", "0"}}, 0, 3, 1},
        {"band count negative", {{"BandCount", "-3"}}, 0, 3, 1},
        {"band count above the bands", {{"BandCount", "99"}}, 0, 3, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new plug-in, so that a value left by the case before can't pass for a
        // fallback.
        ZeTestHost host(new ZeMBTestPlugin(6, false));
        ZeMBTestPlugin& mb = MB(host);
        ZeXMLElement root(ZeString("state"));
        for (auto& [key, value] : c.attributes)
            root.SetAttribute(ZeString::FromUTF8(key), ZeVariant(ZeString::FromUTF8(value)));
        // Band elements for every band, so that the count is what was stored.
        for (int32_t i = 0; i < 6; ++i)
            root.FindOrAddSubItem(ZeString::FromUTF8("band" + std::to_string(i)));
        ZeStoreContext load{0, &root};
        mb.Store(load);
        EXPECT_EQ(mb.CrossoverTypeChoice.GetIndex(), c.type);
        EXPECT_EQ(mb.CrossoverModeChoice.GetIndex(), c.mode);
        EXPECT_EQ(mb.BandCount, c.bands);
    }
}

TEST(ZeAudioPluginMBStoreTest, StatesWithoutBandElementsAndClampedNumbers)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = MB(host);
    ZeXMLElement root(ZeString("state"));
    // The stored count says three, but there is no band element to back it up, and the load goes
    // by the elements.
    root.SetAttribute(ZeString("BandCount"), ZeVariant(ZeString("3")));
    root.SetAttribute(ZeString("Gain0"), ZeVariant(ZeString("99")));
    root.SetAttribute(ZeString("Limit0"), ZeVariant(ZeString("-5")));
    ZeStoreContext load{0, &root};
    mb.Store(load);
    EXPECT_EQ(mb.BandCount, 1) << "a state without band elements is one band";
    ZeXMLElement four(ZeString("state"));
    four.SetAttribute(ZeString("BandCount"), ZeVariant(ZeString("2")));
    four.SetAttribute(ZeString("Gain0"), ZeVariant(ZeString("99")));
    four.SetAttribute(ZeString("Limit0"), ZeVariant(ZeString("-5")));
    // The opposite case: four elements but a count of two. They hold gains of -1, -2, -3 and -4,
    // so a value that was read can be told from one that was left alone.
    for (int32_t i = 0; i < 4; ++i)
        four.FindOrAddSubItem(ZeString::FromUTF8("band" + std::to_string(i)))
            ->SetAttribute(ZeString("parameterGain"), ZeVariant(-1.0 - i));
    // Set before the load to a value that no element holds. If band 2 were read after all, it
    // would end at -3.
    mb.band(2).gain.SetValue(-20.0);
    ZeStoreContext load4{0, &four};
    mb.Store(load4);
    EXPECT_EQ(mb.BandCount, 2);
    EXPECT_EQ(mb.BandGains[0]->GetValue(), 24.0) << "clamped into the range";
    // A stored limit of -5 is far below the range and ends at its lower edge, log10(20) = 1.30103.
    EXPECT_NEAR(mb.BandLimits[0]->GetValue(), 1.3010299956639813, 1e-12);
    EXPECT_EQ(mb.band(2).gain.GetValue(), -20.0) << "band elements beyond the count are not read";
}

TEST(ZeAudioPluginMBStoreTest, ADamagedStateIsRefusedAndLosesNothing)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = MB(host);
    // The plug-in gets a state far from its defaults, so that a reset as well as a partly applied
    // load would show in the comparison.
    mb.SetBandCount(5, false);
    mb.BandGains[4]->SetValue(-3.0);
    mb.band(4).gain.SetValue(2.0);
    const std::unique_ptr<ZeXMLElement> before = Save(mb);
    // The three texts fail in different ways: XML that breaks off inside a tag, characters outside
    // the base64 alphabet, and a plain word. All have to end in the same exception code.
    for (const char* text : {"<state BandCount=\"2\"", "$%%%not-base64", "garbage"})
    {
        SCOPED_TRACE(text);
        try
        {
            mb.SettingsFromText(ZeString::FromUTF8(text));
            // Reached only if no exception was thrown. The comparison after the catch runs in
            // either case.
            ADD_FAILURE() << "accepted";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
        }
        // Compared after each text and not once at the end, so the trace names the text that did
        // the damage. A load has to be all or nothing.
        EXPECT_EQ(Save(mb)->Compare(*before), 0);
    }
}

TEST(ZeAudioPluginMBStoreTest, PresetsKeepTheComparisonSwitches)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = MB(host);
    // The preset is taken before the switch goes on. A load that applied the comparison switches
    // as well would therefore turn it off again.
    std::unique_ptr<ZeXMLElement> preset = Save(mb);
    mb.DryWet0 = true;
    mb.LoadPreset(*preset);
    EXPECT_TRUE(mb.DryWet0);
}

TEST(ZeAudioPluginMBStoreTest, PresetsFromThePresetBarKeepTheComparisonSwitches)
{
    // The preset bar loads through the plug-in's own preset manager, which knows it only as a plug-in.
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = MB(host);
    std::unique_ptr<ZeXMLElement> preset = Save(mb);
    mb.DryWet0 = true;
    auto& manager = static_cast<ZePluginPresetManager&>(mb.GetPluginPresetManager());
    // Loading through the manager's preset object takes the path of the preset bar. It has to end
    // in the plug-in's own rule for the switches, although the caller sees just the base type.
    ASSERT_TRUE(manager.GetPresetObject().LoadPreset(*preset, nullptr));
    EXPECT_TRUE(mb.DryWet0);
    EXPECT_FALSE(mb.DryWet100);
}

TEST(ZeAudioPluginMBStoreTest, AStoreStartsAndALoadEndsWithoutTheOldNotice)
{
    struct Case
    {
        const char* name;
        bool saving;
    };
    const Case cases[] = {{"save", true}, {"load", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(3, false));
        ZeMBTestPlugin& mb = MB(host);
        // Saved before the notice is set, because a save clears the notice. Saving later would
        // leave the load case with nothing to clear.
        std::unique_ptr<ZeXMLElement> state = Save(mb);
        mb.SetNotice("Some bands could not be loaded.", "https://example.com/help");
        // Without this check the test would pass even if SetNotice had done nothing.
        ASSERT_FALSE(mb.GetNoticeText().IsEmpty());
        if (c.saving)
            Save(mb);
        else
            Load(mb, *state);
        EXPECT_TRUE(mb.GetNoticeText().IsEmpty());
        EXPECT_TRUE(mb.GetNoticeLink().IsEmpty());
    }
}

TEST(ZeAudioPluginMBStoreTest, RandomSettingsKeepLimitsOrderedAndBandsNeutral)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = MB(host);
    mb.SetBandCount(6, false);
    for (int32_t i = 0; i < 6; ++i)
    {
        mb.BandGains[i]->SetValue(3.0);
        mb.BandPanoramas[i]->SetValue(-0.5);
        // The value 0.125 serves as a marker: a band whose gain still reads exactly that wasn't
        // touched by the randomisation.
        mb.band(i).gain.SetNormalizedValue(0.125);
    }
    // A fixed state of the generator makes the draw repeatable, which the second half of the test
    // relies on.
    ZeRandom::SetState(12345);
    mb.GenerateRandomSettings(1.0);
    const std::vector<double> first = Limits(mb);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    int32_t bandsChanged = 0;
    for (int32_t i = 0; i < 6; ++i)
    {
        // Gains and panoramas were set to 3 and -0.5 above, so zero here means that the
        // randomisation put them back to neutral and didn't merely leave them.
        EXPECT_EQ(mb.BandGains[i]->GetValue(), 0.0);
        EXPECT_EQ(mb.BandPanoramas[i]->GetValue(), 0.0);
        bandsChanged += mb.band(i).gain.GetNormalisedValue() != 0.125 ? 1 : 0;
    }
    EXPECT_GT(bandsChanged, 0) << "the band plug-ins' own parameters are randomised too";
    // Brings back the standard layout of six bands, so that the second run starts from the same
    // limits as the first.
    mb.SetBandCount(6, false);
    ZeRandom::SetState(12345);
    mb.GenerateRandomSettings(1.0);
    EXPECT_EQ(Limits(mb), first) << "a fixed generator state gives the same result";
}

// The smart random of a multiband plug-in is that of its bands in use: each randomises itself, and
// the plug-in's own limits, band gains and panoramas stay as they were.
TEST(ZeAudioPluginMBStoreTest, SmartRandomSettingsRandomiseTheBandsInUse)
{
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    ZeMBTestPlugin& mb = MB(host);
    mb.SetBandCount(3, false);
    // The loop covers all four bands, including the one out of use, so that the checks below can
    // also tell whether that one was touched.
    for (int32_t i = 0; i < 4; ++i)
    {
        mb.BandGains[i]->SetValue(2.0);
        mb.band(i).gain.SetNormalizedValue(0.125);
    }
    const std::vector<double> limits = Limits(mb);
    ZeRandom::SetState(4321);
    mb.GenerateRandomSettingsSmart();
    EXPECT_EQ(Limits(mb), limits);
    int32_t changed = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mb.BandGains[i]->GetValue(), 2.0);
        changed += mb.band(i).gain.GetNormalisedValue() != 0.125 ? 1 : 0;
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(mb.band(3).gain.GetNormalisedValue(), 0.125) << "the band out of use is left alone";
}

TEST(ZeAudioPluginMBStoreTest, OutputGainServices)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = MB(host);
    EXPECT_TRUE(mb.HasOutputGainControl());
    // A factor of zero has no finite value in decibels, so it is refused and the gain stays where
    // it was.
    EXPECT_FALSE(mb.ApplyOutputGainFactor(0.0));
    EXPECT_EQ(mb.OutputGain.GetValue(), 0.0);
    EXPECT_TRUE(mb.ApplyOutputGainFactor(2.0));
    // The factor is turned into decibels: 20 * log10(2) = 6.0206.
    EXPECT_NEAR(mb.OutputGain.GetValue(), 6.0205999, 1e-6);
    // Through the base the plug-in's second gain factor is that output gain.
    EXPECT_NEAR(static_cast<ZeAudioPlugin&>(mb).GetGainFactor(), 2.0, 1e-6);
    // The automatic gain matching reaches the plug-in's own output gain through the base's service.
    ZeAudioPlugin& base = mb;
    EXPECT_TRUE(base.HasOutputGainControl());
    // The factor is applied on top of the present gain and doesn't replace it: 6.02 dB and a
    // factor of 0.5, which is -6.02 dB, add up to 0 dB.
    EXPECT_TRUE(ZePluginModulation(base).ApplyOutputGain(0.5));
    EXPECT_NEAR(mb.OutputGain.GetValue(), 0.0, 1e-6);
    // NaN fails every comparison, so a plain test for "not above zero" would let it through. Both
    // ways in have to refuse it.
    EXPECT_FALSE(ZePluginModulation(base).ApplyOutputGain(std::nan("")));
    EXPECT_FALSE(mb.ApplyOutputGainFactor(std::nan("")));
    auto* plain = new ZeMBTestPlugin(3, false);
    // Set before the host takes the plug-in, so it is built without an output gain from the start.
    plain->HasOutputGain = false;
    plain->OutputScale = 0.5f;
    ZeTestHost other(plain);
    // 0.5 can be written exactly in float and in double, so the comparison needs no tolerance.
    EXPECT_EQ(MB(other).GetOutputGainFactor(), 0.5);
    EXPECT_EQ(static_cast<ZeAudioPlugin&>(MB(other)).GetGainFactor(), 0.5);
    // Without an output gain of its own the base answers: no host parameter carries one here.
    ZeAudioPlugin& plainBase = MB(other);
    EXPECT_EQ(plainBase.HasOutputGainControl(), plainBase.HasOutputGain());
    EXPECT_FALSE(plainBase.ApplyOutputGainFactor(2.0)) << "the base path takes over";
    EXPECT_EQ(ZePluginModulation(plainBase).ApplyOutputGain(2.0), plainBase.HasOutputGain());
}

// The gain tools reach the multiband plug-in's own "Output gain" through the plug-in's output gain
// services; without it they find no output gain of the plug-in's own.
TEST(ZeAudioPluginMBStoreTest, TheGainToolsReachTheOwnOutputGain)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    // Held as the base type, so that HasOutputGain() below names the method and not the multiband
    // plug-in's field.
    ZeAudioPlugin& plugin = MB(host);
    EXPECT_TRUE(plugin.HasOutputGain());
    EXPECT_FALSE(ZePluginModulation(plugin).ApplyOutputGain(0.0));
    EXPECT_TRUE(ZePluginModulation(plugin).ApplyOutputGain(0.5));
    // Starting from 0 dB, a factor of 0.5 gives 20 * log10(0.5) = -6.0206 dB. The refused zero
    // before it must have left no trace.
    EXPECT_NEAR(MB(host).OutputGain.GetValue(), -6.0205999, 1e-6);
    auto* plain = new ZeMBTestPlugin(3, false);
    plain->HasOutputGain = false;
    ZeTestHost other(plain);
    EXPECT_FALSE(MB(other).ApplyOutputGainFactor(2.0));
    EXPECT_EQ(MB(other).OutputGain.GetValue(), 0.0);
}

TEST(ZeAudioPluginMBStoreTest, LimitTexts)
{
    ZeLogFrequencyParameter limit;
    // The range is log10(20) to log10(20000), so the span is three decades and a normalised step
    // of one third is a factor of ten.
    limit.SetRange(1.3010299956639813, 4.301029995663981);
    const double span = 3.0;
    // Turns the position back into a logarithm before comparing: 1500 Hz lies at (3.17609 -
    // 1.30103) / 3 = 0.625.
    EXPECT_NEAR(limit.NormalizedFromText(ZeString("1.5 kHz")) * span + 1.3010299956639813, std::log10(1500.0), 1e-9);
    // Zero hertz has no logarithm and an empty text has no number. Both end at the bottom of the
    // range and not at an infinite or undefined value.
    EXPECT_EQ(limit.NormalizedFromText(ZeString("0 Hz")), 0.0);
    EXPECT_EQ(limit.NormalizedFromText(ZeString("")), 0.0);
    // A limit at 200 Hz as a position and a level.
    limit.SetValue(std::log10(200.0));
    // 200 Hz is one decade above the 20 Hz at the lower edge, so one of three.
    EXPECT_NEAR(limit.GetPosition(), 1.0 / 3.0, 1e-12);
    limit.SetDisplay(ZeLogFrequencyParameter::Display::Decibel);
    // The position is shown as the decibels of its square: 20 * log10((1/3)^2) = -19.1. At
    // position 0 the logarithm would be infinite, so the text there is "silence".
    EXPECT_EQ(limit.GetValueText(), ZeString("-19.1 dB"));
    limit.SetValue(1.3010299956639813);
    EXPECT_EQ(limit.GetValueText(), ZeString("silence"));
}

TEST(ZeAudioPluginMBStoreTest, HostParametersOfBandsInUseAndLinking)
{
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    ZeMBTestPlugin& mb = MB(host);
    mb.SetBandCount(2, false);
    // Whether a parameter is active depends on the band number in its ID. With two bands in use,
    // band 3 is out and band 2 is in, counted from one as in the IDs.
    EXPECT_FALSE(mb.IsHostParameterActive(mb.FindParameterByID(ZeString("Band 3 - Gain"))));
    EXPECT_TRUE(mb.IsHostParameterActive(mb.FindParameterByID(ZeString("Band 2 - Gain"))));
    EXPECT_TRUE(mb.IsHostParameterActive(mb.FindParameterByID(ZeString("Band gain 3")))) << "no digits: band 0";

    // With Link and 3 bands, band 2's gain moves bands 1 and 3, not band 4; a band's own gain of
    // the plug-in links nothing.
    mb.SetBandCount(3, false);
    mb.Link = true;
    const int32_t index = mb.FindParameterByID(ZeString("Band 2 - Gain"));
    ZeParameter* gain = mb.GetRecord(index)->parameter;
    // The source band has to be changed by the caller. LinkBandParameter then carries the value to
    // the other bands in use.
    gain->SetNormalizedValue(0.75);
    mb.LinkBandParameter(index, 0.75, false);
    EXPECT_EQ(mb.band(0).gain.GetValue(), mb.band(1).gain.GetValue());
    EXPECT_EQ(mb.band(2).gain.GetValue(), mb.band(1).gain.GetValue());
    EXPECT_NE(mb.band(3).gain.GetValue(), mb.band(1).gain.GetValue());
    mb.BandGains[1]->SetValue(5.0);
    mb.LinkBandParameter(mb.FindParameterByID(ZeString("Band gain 2")), 0.6, false);
    EXPECT_EQ(mb.BandGains[0]->GetValue(), 0.0);
    mb.Link = false;
    // Band 0 is moved away from the value it was linked to, so that a link that still worked would
    // be seen to pull it back.
    mb.band(0).gain.SetValue(0.0);
    mb.LinkBandParameter(index, 0.75, false);
    EXPECT_EQ(mb.band(0).gain.GetValue(), 0.0) << "without Link nothing follows";
}

TEST(ZeAudioPluginMBStoreTest, HostValuesReachTheLinkedBandsAndTheHostSeesTheBandsInUse)
{
    struct Case
    {
        const char* name;
        bool link;
        int32_t bands;
        const char* source;
        int32_t position;
        bool inBlock;
        bool followed;
    };
    // The link is followed only if Link is on, the parameter belongs to a band's plug-in and that
    // band is in use. The first three cases meet all of this and differ in the way the value
    // arrives; each of the last three breaks one condition.
    const Case cases[] = {
        {"a block's untimed value", true, 3, "Band 2 - Gain", 0, true, true},
        {"a block's timed value", true, 3, "Band 2 - Gain", 100, true, true},
        {"a value from the host's thread", true, 3, "Band 2 - Gain", 0, false, true},
        {"without Link", false, 3, "Band 2 - Gain", 0, true, false},
        {"from a band out of use", true, 2, "Band 3 - Gain", 0, true, false},
        {"the plug-in's own band gain", true, 3, "Band gain 2", 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(4, false));
        ZeMBTestPlugin& mb = MB(host);
        mb.SetBandCount(c.bands, false);
        mb.Link = c.link;
        host.Process(256);
        const int32_t index = mb.FindParameterByID(ZeString::FromUTF8(c.source));
        ASSERT_GE(index, 0);
        // Character 5 is the band's digit in an ID such as "Band 2 - Gain", which gives 1. For
        // "Band gain 2" it is a letter, 'g' - '1' = 54, which matches no band in the loops below.
        const int32_t source = c.source[5] - '1';
        // Band 3 is out of use in every case, so its gain stays at the default and stands for the
        // untouched value of all bands.
        const double before = mb.band(3).gain.GetNormalisedValue();
        const std::vector<ZeHostParameterValue> values{{c.position, index, 0.25}};
        if (c.inBlock)
        {
            // The second time round counts what the block allocates.
            host.Process(256, values);
            // The counter is created right before the block and the list of values well before it,
            // so just the processing itself is measured. The audio path must not allocate, even
            // when it passes a value on to linked bands.
            ZeAllocationCount count;
            host.Process(256, values);
            EXPECT_EQ(count.Count(), 0);
        }
        else
            mb.SetParameterFromHost(c.position, index, 0.25);
        for (int32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            const bool follows = c.followed && i < c.bands;
            // The source band takes the value in every case, whether it is linked or in use or
            // not. The space at character 6 confirms that the ID really carries a band number in
            // that place.
            if (i == source && c.source[6] == ' ')
                EXPECT_NEAR(mb.band(i).gain.GetNormalisedValue(), 0.25, 1e-12);
            else
                EXPECT_NEAR(mb.band(i).gain.GetNormalisedValue(), follows ? 0.25 : before, 1e-12);
        }
        // The host asks which parameters belong to bands in use.
        for (int32_t band = 1; band <= 4; ++band)
        {
            ZeString id("Band ");
            id.Append(ZeString::FromInteger(band));
            id.Append(ZeString(" - Gain"));
            EXPECT_EQ(host.adapter.IsParameterActive(mb.FindParameterByID(id)), band <= c.bands) << band;
        }
        // The plug-in's own gain for band 4 stays active even with two bands, because its ID has
        // no number where a band's would stand.
        EXPECT_TRUE(host.adapter.IsParameterActive(mb.FindParameterByID(ZeString("Band gain 4"))));
    }
}

TEST(ZeAudioPluginMBStoreTest, BandModulation)
{
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    ZeMBTestPlugin& mb = MB(host);
    mb.CreateModulators(3);
    mb.SetBandCount(2, false);
    // Two bands: the single limit swings between o and 1 - o, o from 0.25 to 0.375.
    ZeRandom::SetState(99);
    // Read before the modulation is generated, because the link has to keep this value and the
    // parameter may have moved afterwards.
    const double limitBefore =
        mb.GetRecord(mb.FindParameterByID(ZeString("Band limit 1")))->parameter->GetNormalisedValue();
    const int32_t steps = mb.GetUndoHistory().GetCount();
    // Reached as any plug-in's virtual.
    static_cast<ZeAudioPlugin&>(mb).GenerateRandomLFOSettingsForBands(0);
    EXPECT_EQ(mb.GetUndoHistory().GetCount(), steps + 1);
    ZeLFO& first = *ZePluginModulation(mb).GetModulator(0);
    // Fatal if it fails, since the lines below reach into link 0.
    ASSERT_EQ(first.GetLinkCount(), 1);
    EXPECT_EQ(first.GetLink(0)->GetTargetIndex(), mb.FindParameterByID(ZeString("Band limit 1")));
    const double o = first.GetLink(0)->m_value.GetValue();
    EXPECT_GE(o, 0.25);
    EXPECT_LE(o, 0.375);
    // The two ends lie evenly around the middle: an o of 0.25 swings up to 0.75, and an o of 0.375
    // up to 0.625.
    EXPECT_NEAR(first.GetLink(0)->m_maxValue.GetValue(), 1.0 - o, 1e-12);
    EXPECT_TRUE(first.Enabled.IsOn());
    EXPECT_FALSE(ZePluginModulation(mb).GetModulator(1)->Enabled.IsOn()) << "no target left for it";
    EXPECT_DOUBLE_EQ(first.GetLink(0)->m_valueBackup, limitBefore)
        << "the link remembers the limit's value from before its modulation";

    // One band: no limit to modulate, but its gain.
    mb.SetBandCount(1, false);
    mb.GenerateRandomLFOSettingsForBands(0);
    // Modulator 0 was on from the call before. With nothing to modulate it has to be switched off
    // and not left running on its old target.
    EXPECT_FALSE(ZePluginModulation(mb).GetModulator(0)->Enabled.IsOn());
    mb.GenerateRandomLFOSettingsForBands(2);
    EXPECT_EQ(ZePluginModulation(mb).GetModulator(0)->GetLink(0)->GetTargetIndex(),
              mb.FindParameterByID(ZeString("Band gain 1")));
    EXPECT_EQ(ZePluginModulation(mb).GetModulator(0)->GetLink(0)->m_value.GetValue(), 0.5);

    // Three bands' gains over three modulators: every gain taken once; a fixed state repeats.
    mb.SetBandCount(3, false);
    // Collects the targets of the modulators that are switched on, in modulator order. The order
    // is kept because the repeat test compares the assignment and not just the set.
    auto targets = [&mb]()
    {
        std::vector<int32_t> all;
        for (int32_t t = 0; t < 3; ++t)
            if (ZePluginModulation(mb).GetModulator(t)->Enabled.IsOn())
                for (int32_t c = 0; c < ZePluginModulation(mb).GetModulator(t)->GetLinkCount(); ++c)
                    all.push_back(ZePluginModulation(mb).GetModulator(t)->GetLink(c)->GetTargetIndex());
        return all;
    };
    ZeRandom::SetState(7);
    mb.GenerateRandomLFOSettingsForBands(2);
    std::vector<int32_t> once = targets();
    ZeRandom::SetState(7);
    mb.GenerateRandomLFOSettingsForBands(2);
    EXPECT_EQ(targets(), once);
    // Sorted only after the comparison with the second run. Equal neighbours in the sorted list
    // would mean that a gain had been taken twice.
    std::sort(once.begin(), once.end());
    EXPECT_EQ(once.size(), 3u);
    EXPECT_TRUE(std::adjacent_find(once.begin(), once.end()) == once.end());
    EXPECT_EQ(std::string(ZeAudioPluginMB::GetBandModulationCaption(3)), "Randomize band panorama");
}

namespace
{
int32_t Index(ZeAudioPlugin& plugin, const char* id)
{
    return plugin.FindParameterByID(ZeString::FromUTF8(id));
}
} // namespace

TEST(ZeAudioPluginMBStoreTest, TheFrameworkParametersFollowTheMasterAndTheBands)
{
    ZeTestHost host(new ZeMBTestPlugin(4, true));
    ZeMBTestPlugin& mb = MB(host);
    mb.CreateModulators(2);
    // Records of one rank keep the order of registration: the plug-in's own, the master's, the
    // bands', then the framework's.
    const char* automatable[] = {"Dry/Wet",
                                 "Band bypass 4",
                                 "Band 1 - Gain",
                                 "Band 4 - Side-chain mix",
                                 "Modulators - Mod 1 - Enabled",
                                 "Modulators - Mod 2 - Enabled"};
    const char* hidden[] = {"Band 1 - Bypass", "Band 4 - HQ oversampling", "Modulators - Mod 1 - Frequency",
                            "Modulators - Mod 2 - Envelope - Tremolo rate"};
    for (const auto& list : {std::vector<const char*>(std::begin(automatable), std::end(automatable)),
                             std::vector<const char*>(std::begin(hidden), std::end(hidden))})
        for (size_t k = 0; k + 1 < list.size(); ++k)
        {
            SCOPED_TRACE(list[k]);
            // A missing ID gives a negative index, which would pass as "comes before" the next
            // one. So the entry has to be found first.
            ASSERT_GE(Index(mb, list[k]), 0);
            EXPECT_LT(Index(mb, list[k]), Index(mb, list[k + 1])) << list[k + 1];
        }
    // The order values still come first: the preset triggers (73) follow every rank-0 record.
    EXPECT_LT(Index(mb, "Modulators - Mod 2 - Enabled"), Index(mb, "Preset trigger - previous"));
}

TEST(ZeAudioPluginMBStoreTest, AStateSavedWithTheFrameworkParametersFirstStillLoads)
{
    // Saved when the modulators' parameters stood before the bands' in the host list: the links
    // name their targets, so they find them at their new places.
    const std::string old = std::string(ZE_TEST_DATA_DIR) + "/hosting/mb-modulated-bands.zesettings";
    ZeTestHost host(new ZeMBTestPlugin(4, true));
    ZeMBTestPlugin& mb = MB(host);
    // The file's links belong to modulators 0 and 1, so both have to exist before the load.
    mb.CreateModulators(2);
    mb.LoadSettingsFile(ZeString::FromUTF8(old));
    EXPECT_EQ(mb.BandCount, 4);
    EXPECT_EQ(mb.BandGains[1]->GetValue(), -6.0);
    EXPECT_EQ(mb.band(0).gain.GetValue(), -9.0);
    EXPECT_EQ(mb.band(2).gain.GetValue(), 3.0);
    const struct
    {
        int32_t modulator;
        const char* target;
        double value;
    } links[] = {{0, "Band 1 - Gain", 0.25}, {1, "Band gain 2", 0.75}};
    for (const auto& link : links)
    {
        SCOPED_TRACE(link.target);
        ZeLFO& lfo = *ZePluginModulation(mb).GetModulator(link.modulator);
        ASSERT_EQ(lfo.GetLinkCount(), 1);
        // The target is compared with the index looked up now. A link that had kept the index from
        // the time of saving would point at another parameter.
        EXPECT_EQ(lfo.GetLink(0)->GetTargetIndex(), Index(mb, link.target));
        EXPECT_EQ(lfo.GetLink(0)->m_value.GetValue(), link.value);
    }
    EXPECT_TRUE(ZePluginModulation(mb).GetModulator(0)->Enabled.IsOn());
    // The state predates the plug-in's multiparameters and MIDI controllers: they keep their
    // defaults, unlinked and unassigned.
    ASSERT_EQ(mb.GetMultiParameterCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZeMultiParameter& multi = *ZePluginModulation(mb).GetMultiParameter(i);
        EXPECT_EQ(multi.GetLinkCount(), 0) << i;
        EXPECT_EQ(multi.GetValue(), multi.Value.GetDefault()) << i;
    }
    ZeMIDIControllerSet& controllers = *mb.GetMIDIControllerSet();
    ASSERT_EQ(controllers.GetControllerCount(), 32);
    EXPECT_EQ(controllers.GetNoteControllerCount(), 32);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_TRUE(controllers.GetController(i).ParameterName.IsEmpty()) << i;
    EXPECT_NE(mb.GetParamLock(), nullptr);

    // Saved again, the file is the old one byte for byte but for the empty records of those parts.
    const std::filesystem::path again = std::filesystem::temp_directory_path() / "ze-mb-modulated-bands.zesettings";
    mb.SaveSettingsFile(ZeString::FromUTF8(again.string()), true);
    // Opened as binary, so that no line ending is translated and the comparison is really one of
    // bytes.
    auto read = [](const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::string expected = read(old);
    // Builds the expected file from the old one. An anchor that isn't found fails with its text,
    // and the fatal assertion leaves just this lambda, so the comparison below still runs.
    const auto insertBefore = [&](const std::string& place, const std::string& text)
    {
        const size_t at = expected.find(place);
        ASSERT_NE(at, std::string::npos) << place;
        expected.insert(at, text);
    };
    insertBefore("\t<LFOs>", "\t<MultiParameters/>\n");
    // The anchor includes the closing tag of the whole document, which pins it to the end of the
    // file even if the same element stood further up.
    insertBefore("\t<Meters2/>\n</settings>", "\t<Controllers/>\n\t<NoteControllers/>\n");
    EXPECT_EQ(read(again), expected);
    std::filesystem::remove(again);
}
