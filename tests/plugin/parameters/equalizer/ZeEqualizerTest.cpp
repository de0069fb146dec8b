// Tests of the parametric equalizer: band defaults for one to six bands, the band parameters given
// to the host, the filter update and whom it notifies.
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include "core/text/format/ZeValueText.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The frequency is log10 of hertz, as the bands keep it, and the type is an index into the
// equalizer's table of type names.
struct BandExpectation
{
    double frequency;
    int32_t type;
    bool enabled;
    double gain;
};

// Converts to a standard string so that a failed comparison prints readable text.
std::string EqText(const ZeString& text)
{
    return text.ToUTF8();
}

} // namespace

TEST(ZeEqualizerTest, BandDefaultsByCount)
{
    const double lo = std::log10(200.0);
    struct Case
    {
        const char* name;
        int32_t count;
        std::vector<BandExpectation> bands;
    } cases[] = {
        {"one band: middle, first and last at once", 1, {{2.80103, 3, true, 0.0}}},
        {"two bands", 2, {{2.30103, 2, false, 0.0}, {3.30103, 3, true, 0.0}}},
        {"three bands: the preset",
         3,
         {{lo, 2, false, -3.0}, {0.5 * (lo + 4.0), 0, false, 3.0}, {4.0, 3, false, -3.0}}},
        {"four bands",
         4,
         {{1.90103, 2, false, 0}, {2.50103, 0, false, 0}, {3.10103, 0, true, 0}, {3.70103, 3, false, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEqualizer eq;
        // The count changes in two steps: this call states the wish, and SetBandCount carries it
        // out.
        eq.SetWantedBandCount(c.count);
        eq.SetBandCount(false);
        ASSERT_EQ(eq.GetBandCount(), c.count);
        for (int32_t j = 0; j < c.count; ++j)
        {
            const ZeEqualizerBand& band = eq.GetBand(j);
            const BandExpectation& e = c.bands[static_cast<size_t>(j)];
            EXPECT_NEAR(band.frequency, e.frequency, 1e-5) << j;
            EXPECT_EQ(band.type, e.type) << j;
            EXPECT_EQ(band.enabled, e.enabled) << j;
            EXPECT_DOUBLE_EQ(band.gain, e.gain) << j;
            // The previous values start equal to the current ones, so a fresh band shows no
            // difference between the two.
            EXPECT_DOUBLE_EQ(band.previousFrequency, band.frequency) << j;
            EXPECT_DOUBLE_EQ(band.previousQ, band.q) << j;
        }
    }
    // Ties the logarithm of the one-band case to a readable frequency, about 632 Hz.
    EXPECT_NEAR(std::pow(10.0, 2.80103), 632.0, 1.0);
}

TEST(ZeEqualizerTest, ForcedCountResetsEveryBandAndHarmonics)
{
    ZeEqualizer eq;
    eq.SetWantedBandCount(2);
    eq.SetBandCount(false);
    // This reference is used again after both SetBandCount calls below, so a forced reset at the
    // same count has to rewrite the bands in place and not replace them.
    ZeEqualizerBand& band = eq.GetBand(1);
    band.gain = 9.0;
    band.q = 0.2;
    band.muted = true;
    band.harmonics.maxCount = 3;
    band.harmonics.enabled[5] = 0;
    eq.SetBandCount(false); // same count, not forced: kept
    EXPECT_EQ(band.gain, 9.0);
    // Forcing brings back the defaults although the count is the same, down to the switches of the
    // single harmonics.
    eq.SetBandCount(true);
    EXPECT_EQ(band.gain, 0.0);
    EXPECT_DOUBLE_EQ(band.q, ZeEqualizerBand::kDefaultBandwidth);
    EXPECT_FALSE(band.muted);
    EXPECT_EQ(band.harmonics.maxCount, 16);
    EXPECT_EQ(band.harmonics.interval, 12.0);
    EXPECT_EQ(band.harmonics.enabled[5], 1);
    eq.SetWantedBandCount(1);
    // A different count takes effect without forcing.
    eq.SetBandCount(false);
    EXPECT_EQ(eq.GetBandCount(), 1);
}

TEST(ZeEqualizerTest, TypeTables)
{
    // The position in this table is the type number that bands keep, so its order must not change.
    const char* const names[] = {"Peak",     "PeakAnalog", "LowShelf", "HighShelf", "LowPass", "HighPass",
                                 "LowPass6", "HighPass6",  "BandPass", "Notch",     "AllPass"};
    const bool gain[] = {true, true, true, true, false, false, false, false, false, false, false};
    // LowPass6 and HighPass6 are the two named types without a width.
    const bool width[] = {true, true, true, true, true, true, false, false, true, true, true};
    // The loop includes kBandTypeCount itself and so reaches AllPass, which comes after the ten
    // types that the host's type parameter offers.
    for (int32_t t = 0; t <= ZeEqualizer::kBandTypeCount; ++t)
    {
        SCOPED_TRACE(names[t]);
        EXPECT_STREQ(ZeEqualizer::kBandTypeNames[t], names[t]);
        EXPECT_EQ(ZeEqualizer::TypeHasGain(t), gain[t]);
        EXPECT_EQ(ZeEqualizer::TypeUsesWidth(t), width[t]);
    }
    // Type numbers beyond the named ones are valid input too, so TypeHasGain must not depend on
    // the name table.
    EXPECT_TRUE(ZeEqualizer::TypeHasGain(20));
    EXPECT_TRUE(ZeEqualizer::TypeHasGain(27));
    EXPECT_FALSE(ZeEqualizer::TypeHasGain(24));
}

TEST(ZeEqualizerTest, BandParametersForTheHost)
{
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    eq.SetWantedBandCount(2);
    eq.SetBandCount(false);
    // The prefix goes in front of the full name, and the band number, counted from 1, follows it.
    // The short name has neither.
    eq.CreateBandParameters(&plugin, ZeString("SC "));
    ASSERT_EQ(eq.GetParameterSetCount(), 2);
    // Seven named parameters per band reach the plug-in's list; the other ten stay unnamed.
    EXPECT_EQ(plugin.GetParameterList().size(), 14u);
    ZeEqualizerBandParameters& set = eq.GetParameterSet(1);
    EXPECT_EQ(EqText(set.enable.GetName(false)), "SC Enable 2");
    EXPECT_EQ(EqText(set.enable.GetShortName()), "Enable");
    EXPECT_FALSE(set.enable.HasFlag(ZeParameterFlag::Stored));
    // Band index 1 is the middle of two (2 / 2 = 1) and therefore enabled; its parameter starts
    // with the band's state.
    EXPECT_TRUE(set.enable.IsOn());
    EXPECT_EQ(EqText(set.frequency.GetName(false)), "SC Frequency 2");
    // Band index 1 of two sits at 1.30103 + 2 = 3.30103, about 2 kHz.
    EXPECT_NEAR(set.frequency.GetValue(), 1.30103 + 3.0 * 2 / 3, 1e-5);
    EXPECT_NEAR(set.frequency.GetMinimum(), 1.30103, 1e-5);
    EXPECT_NEAR(set.frequency.GetMaximum(), 4.30103, 1e-5);
    EXPECT_EQ(set.gain.GetMinimum(), -24.0);
    EXPECT_DOUBLE_EQ(set.q.GetDefault(), 0.8746168546108434);
    // The width is kept as a position, not as a Q: the default of about 0.8746 displays as Q 0.71.
    EXPECT_EQ(EqText(set.q.GetValueText()), "0.71");
    EXPECT_EQ(set.type.GetCount(), 10);
    EXPECT_EQ(EqText(set.type.GetValueText()), "Peak");
    EXPECT_EQ(EqText(set.harmonicsSemitones.GetShortName()), "Semitones");
    EXPECT_EQ(set.harmonicsSemitones.GetValue(), 12.0);
    EXPECT_EQ(set.harmonics.GetMinimum(), -1.0);
    EXPECT_TRUE(set.threshold.GetName(false).IsEmpty());

    // A band parameter's change marks the equalizer; the change handler copies values into the band.
    EXPECT_FALSE(eq.IsChanged());
    set.gain.ApplyNormalizedValue(0.75);
    EXPECT_TRUE(eq.IsChanged());
    eq.ClearChanged();
    set.gain.SetNormalizedValue(0.25);
    // Clears the mark that setting the value may have left, so the next check depends on
    // ApplyTakenNormalizedValue alone.
    eq.ClearChanged();
    set.gain.ApplyTakenNormalizedValue(0.25);
    EXPECT_TRUE(eq.IsChanged()) << "the apply of a value just set marks it too";
    // On the range -24 to 24 dB, 0.75 is -24 + 0.75 × 48 = 12 dB.
    set.gain.ApplyNormalizedValue(0.75);
    set.type.SetNormalizedValue(0.35);
    ZeParameterEventArgs args{&set.type};
    // The event names only the type, yet the band has to hold the new gain as well afterwards.
    eq.OnBandParametersChanged(args);
    EXPECT_EQ(eq.GetBand(1).type, 3);
    EXPECT_DOUBLE_EQ(eq.GetBand(1).gain, 12.0);
    eq.ClearChanged();
    eq.OnEditorChanged(args);
    EXPECT_TRUE(eq.IsChanged()) << "an edit in the band window marks the equalizer";
}

TEST(ZeEqualizerTest, BandGroupNamesInTheHostList)
{
    struct Case
    {
        const char* prefix;
        int32_t band;
        const char* group;
    };
    // An empty prefix leaves just "EQ n". Otherwise " - " joins the two, unless the prefix already
    // ends with it. The bare hyphen of "A-" is not that separator, so the full one is still added.
    const Case cases[] = {
        {"", 1, "EQ 1"},
        {"", 12, "EQ 12"},
        {"Side chain", 2, "Side chain - EQ 2"},
        {"Side chain - ", 1, "Side chain - EQ 1"},
        {"A-", 3, "A- - EQ 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqText(ZeEqualizer::BandGroupText(ZeString::FromLatin1(c.prefix), c.band)), c.group) << c.prefix;
}

TEST(ZeEqualizerTest, RegisteringAddsEachBandsSevenNamedParametersUnderItsGroup)
{
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    eq.SetWantedBandCount(2);
    eq.SetBandCount(false);
    eq.CreateBandParameters(&plugin, ZeString());
    // The group prefix is separate from the name prefix given to CreateBandParameters, which is
    // empty here; the host list shows this one.
    eq.SetNamePrefix(ZeString("Low"));
    // Creating the parameters does not register them for the host, so the count is taken before
    // registering and only the growth is checked: 2 bands × 7 = 14 records.
    const int32_t before = plugin.GetRecordCount();
    EXPECT_FALSE(eq.IsRegistered());
    eq.RegisterBandParameters(&plugin);
    EXPECT_TRUE(eq.IsRegistered());
    ASSERT_EQ(plugin.GetRecordCount(), before + 14);
    // The order matches Get(0) to Get(6) of a parameter set.
    const char* const names[] = {"Enable", "Frequency", "Gain", "Q", "Type", "Harmonics", "Harmonics semitones"};
    for (int32_t band = 0; band < 2; ++band)
        for (int32_t k = 0; k < 7; ++k)
        {
            // Records run band by band: band 1, parameter 2 is at before + 9 and is that band's
            // gain.
            const ZeAudioPluginBase::Parameter* record = plugin.GetRecord(before + band * 7 + k);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->parameter, eq.GetParameterSet(band).Get(k));
            const std::string group = "Low - EQ " + std::to_string(band + 1);
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the id begins with the group.
            EXPECT_EQ(record->id.rfind(group + " - ", 0), 0u) << record->id;
            EXPECT_NE(record->id.find(names[k]), std::string::npos) << record->id;
        }
}

namespace
{
/// A gain with an equalizer of two bands whose parameters are the plug-in's own.
class EqualizerTestPlugin : public ZeGainTestPlugin
{
public:
    // The bands have to exist before their parameters can be created. Nothing is registered here;
    // that is left to the plug-in's own listing.
    EqualizerTestPlugin()
    {
        eq.SetWantedBandCount(2);
        eq.SetBandCount(false);
        eq.SetNamePrefix(ZeString("Side chain - "));
        eq.CreateBandParameters(this, ZeString());
    }
    // The equalizer is a member and is destroyed before the base class. Clearing the list first
    // keeps the base from holding pointers to band parameters that are gone.
    ~EqualizerTestPlugin() override { ClearParameters(); }

    ZeEqualizer eq;
};
} // namespace

// A plug-in that owns an equalizer's band parameters lists them for the host under their bands'
// groups, each band's seven in their stored order, once, and its other parameters as before.
TEST(ZeEqualizerTest, APluginListsItsEqualizersBandParametersUnderTheirBands)
{
    // The test itself registers no band; setting up the plug-in in the host has to do it.
    ZeTestHost host(new EqualizerTestPlugin());
    auto& plugin = static_cast<EqualizerTestPlugin&>(host.plugin());
    EXPECT_TRUE(plugin.eq.IsRegistered());
    int32_t first = -1;
    int32_t gain = -1;
    int32_t bandRecords = 0;
    for (int32_t i = 0; i < plugin.GetRecordCount(); ++i)
    {
        const ZeAudioPluginBase::Parameter* record = plugin.GetRecord(i);
        if (record->parameter == &plugin.gain)
            gain = i;
        if (record->parameter == plugin.eq.GetParameterSet(0).Get(0))
            first = i;
        // Counts over the whole list and not just the expected block, so a band parameter listed a
        // second time elsewhere raises the total above 14.
        bandRecords += ZeEqualizer::FindNamedBandParameterOwner(record->parameter) == &plugin.eq ? 1 : 0;
    }
    // The loop below indexes from this record, so a missing one has to stop the test.
    ASSERT_GE(first, 0);
    EXPECT_EQ(bandRecords, 14) << "each named band parameter once";
    EXPECT_EQ(gain, 0) << "the plug-in's own parameters keep their places";
    for (int32_t band = 0; band < 2; ++band)
        for (int32_t k = 0; k < 7; ++k)
        {
            SCOPED_TRACE(band * 7 + k);
            const ZeAudioPluginBase::Parameter* record = plugin.GetRecord(first + band * 7 + k);
            EXPECT_EQ(record->parameter, plugin.eq.GetParameterSet(band).Get(k));
            const std::string group = "Side chain - EQ " + std::to_string(band + 1);
            EXPECT_EQ(record->id.rfind(group + " - ", 0), 0u) << record->id;
        }
    EXPECT_EQ(ZeEqualizer::FindNamedBandParameterOwner(&plugin.gain), nullptr);
    // The threshold belongs to a band's set but has no name, so the lookup by named parameter
    // finds no owner.
    EXPECT_EQ(ZeEqualizer::FindNamedBandParameterOwner(&plugin.eq.GetParameterSet(0).threshold), nullptr)
        << "not one of the seven";
}

TEST(ZeEqualizerTest, TheWidthTextFollowsTheTypeOfItsBand)
{
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    eq.SetWantedBandCount(2);
    eq.SetBandCount(false);
    eq.CreateBandParameters(&plugin, ZeString());
    ZeBandWidthParameter& q = eq.GetParameterSet(1).q;
    // The width points at the type field of its band. Writing that field directly, as the cases
    // do, changes the next text without any event.
    ASSERT_EQ(q.GetDescriptor(), &eq.GetBand(1).type);
    // Both forms show the same stored value: about 0.8746 reads as a percentage for types 16, 22
    // and 26 and as Q 0.71 for the others tried here.
    const std::string percent = EqText(FormatRatioAsPercent(q.GetValue()));
    struct Case
    {
        const char* name;
        int32_t type;
        bool asPercent;
    } cases[] = {{"peak", 0, false}, {"notch", 9, false}, {"16", 16, true},  {"17", 17, false},
                 {"22", 22, true},   {"26", 26, true},    {"27", 27, false}, {"28", 28, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eq.GetBand(1).type = c.type;
        EXPECT_EQ(EqText(q.GetValueText()), c.asPercent ? percent : "0.71");
        // The scale runs backwards: position 0.0 is the narrowest band, Q 20.
        EXPECT_EQ(EqText(q.GetValueTextAt(0.0)), c.asPercent ? EqText(FormatRatioAsPercent(0.0)) : "20.00");
    }

    // A band that goes away takes the width's type with it: the width shows a Q again.
    eq.GetBand(1).type = 16;
    eq.SetWantedBandCount(1);
    eq.SetBandCount(false);
    // The type went away with its band, so the pointer has to be cleared or the next text would
    // read freed memory. The parameter set itself stays usable.
    EXPECT_EQ(q.GetDescriptor(), nullptr);
    EXPECT_EQ(EqText(q.GetValueText()), "0.71");
    ZeBandWidthParameter alone;
    EXPECT_EQ(EqText(alone.GetValueText()), "0.71") << "without a band";
}

TEST(ZeEqualizerTest, UpdateFiltersNeedsARateAndNotifiesNamedParameters)
{
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    eq.SetWantedBandCount(1);
    eq.SetBandCount(false);
    eq.CreateBandParameters(&plugin, ZeString());
    int32_t notified = 0;
    ZeEventReceiver listener;
    ZeEqualizerBandParameters& set = eq.GetParameterSet(0);
    // Listens on the unnamed parameters too, so a notification that goes past the named ones would
    // raise the count.
    for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
        set.Get(i)->OnAutomate.AddHandler(&listener, [&notified](ZeParameterEventArgs&) { ++notified; });

    eq.GetBand(0).gain = 6.0;
    eq.UpdateFilters(true);
    EXPECT_EQ(notified, 0) << "without a sample rate nothing happens";
    EXPECT_EQ(eq.GetSectionCount(), 0);
    // The previous gain stays at 0 while the band's is 6, so the change is still visible once a
    // rate is set.
    EXPECT_EQ(eq.GetBand(0).previousGain, 0.0);

    eq.SetSampleRate(48000.0);
    // With false the sections are built and the gain is taken over, but no listener hears of it.
    eq.UpdateFilters(false);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(eq.GetBand(0).previousGain, 6.0);
    ASSERT_EQ(eq.GetSectionCount(), 1);
    // The one band is a high shelf at about 632 Hz: +6 dB far above it, 0 dB far below.
    EXPECT_NEAR(20.0 * std::log10(eq.GetMagnitude(15000.0)), 6.0, 0.1);
    EXPECT_NEAR(20.0 * std::log10(eq.GetMagnitude(30.0)), 0.0, 0.1);

    eq.UpdateFilters(true);
    EXPECT_EQ(notified, 7) << "the named parameters, up to the first unnamed one";

    eq.GetBand(0).enabled = false;
    eq.UpdateFilters(false);
    EXPECT_EQ(eq.GetSectionCount(), 0);
    // With no sections the response is flat, a factor of exactly 1.
    EXPECT_DOUBLE_EQ(eq.GetMagnitude(1000.0), 1.0);
}

TEST(ZeEqualizerTest, UnnamedParameterSetNotifiesNobody)
{
    // This set belongs to no equalizer; its listeners show that an update reaches only an
    // equalizer's own parameters.
    ZeEqualizerBandParameters set;
    int32_t notified = 0;
    ZeEventReceiver listener;
    for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
        set.Get(i)->OnAutomate.AddHandler(&listener, [&notified](ZeParameterEventArgs&) { ++notified; });
    // An equalizer with bands but without named parameter sets notifies no listener.
    ZeEqualizer eq;
    eq.SetWantedBandCount(2);
    eq.SetBandCount(false);
    eq.SetSampleRate(44100.0);
    eq.UpdateFilters(true);
    EXPECT_EQ(notified, 0);
    // Valid indexes run from 0 to 16. One past the end gives null, so a loop over the set can stop
    // there.
    EXPECT_EQ(set.Get(17), nullptr);
    EXPECT_EQ(set.Get(0), &set.enable);
    EXPECT_EQ(set.Get(16), &set.transient);
}
