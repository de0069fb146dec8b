// Tests of the analyzer views' band equalizer: when its side filters act, its change event, the band
// filters that the analyzer's set-up builds, and a block that allocates nothing.
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"

#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The index into these texts is the filter order that the side filters use: 0 is off, and 2
// selects "12".
const char* const kOrders[] = {"Off", "6", "12", "18", "24"};

/// An equalizer at 48 kHz with its four side-filter parameters attached (orders 2).
template <class Equalizer> struct SideFilterRig
{
    // Attaches the parameters before Prepare, so the equalizer has its frequencies and orders from
    // the first update on. It works on the rig's own parameters through pointers.
    SideFilterRig()
    {
        // The parameters hold log10 of the frequency, so 0 to 5 spans 1 Hz to 100 kHz. That leaves
        // room for the cases outside the filters' active ranges.
        for (ZeDoubleParameter* p : {&highFrequency, &lowFrequency})
            p->SetRange(0.0, 5.0);
        for (ZeChoiceParameter* p : {&highOrder, &lowOrder})
            p->SetupChoice(nullptr, ZeString("Order"), ZeString(), ZeString(), kOrders, 5, 2);
        equalizer.highPassFrequency = &highFrequency;
        equalizer.lowPassFrequency = &lowFrequency;
        equalizer.highPassOrder = &highOrder;
        equalizer.lowPassOrder = &lowOrder;
        equalizer.Prepare(48000.0, 2);
    }
    // Takes hertz and stores logarithms: 1000 Hz becomes 3.0. The equalizer sees the new values at
    // its next UpdateSideFilters.
    void SetFrequencies(double highHz, double lowHz)
    {
        highFrequency.SetValue(std::log10(highHz));
        lowFrequency.SetValue(std::log10(lowHz));
    }

    // The parameters are declared before the equalizer, so they are destroyed after it and its
    // pointers stay valid for its whole life.
    ZeDoubleParameter highFrequency{ZeDoubleLaw::Plain};
    ZeDoubleParameter lowFrequency{ZeDoubleLaw::Plain};
    ZeChoiceParameter highOrder;
    ZeChoiceParameter lowOrder;
    Equalizer equalizer;
};

/// Counts the display refreshes of the analyzer's warning.
class CountingAnalyzer : public ZeFilterBandAnalyzer
{
public:
    int32_t refreshes = 0;

protected:
    // Only counts, which lets the tests see how often an update asks for a redraw without any
    // display.
    void RefreshDisplay() override { ++refreshes; }
};
} // namespace

TEST(ZeBandEqualizerTest, SideFiltersActInsideTheirRangesOnlyWhenNothingIsHeardAlone)
{
    struct Case
    {
        const char* name;
        double highHz, lowHz;
        bool solo;
        int32_t soloBand;
        bool single;
        bool highActive, lowActive;
    } cases[] = {
        {"both inside", 100.0, 5000.0, false, -1, false, true, true},
        {"high-pass below 21 Hz", 20.0, 5000.0, false, -1, false, false, true},
        {"high-pass at 21 Hz", 21.0, 5000.0, false, -1, false, true, true},
        {"high-pass past 0.499 x rate", 24000.0, 5000.0, false, -1, false, false, true},
        {"low-pass just below 19999 Hz", 100.0, 19998.0, false, -1, false, true, true},
        {"low-pass at 20 kHz", 100.0, 20000.0, false, -1, false, true, false},
        {"solo flag without a band", 100.0, 5000.0, true, -1, false, true, true},
        {"a band soloed", 100.0, 5000.0, true, 2, false, false, false},
        {"single-filter mode", 100.0, 5000.0, false, -1, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps the flags of one case from hiding a missing update in
        // the next.
        SideFilterRig<ZeBandEqualizer> rig;
        rig.SetFrequencies(c.highHz, c.lowHz);
        rig.equalizer.graphSolo = c.solo;
        rig.equalizer.soloBand = c.soloBand;
        rig.equalizer.singleFilterMode = c.single;
        rig.equalizer.UpdateSideFilters();
        EXPECT_EQ(rig.equalizer.highPassActive, c.highActive);
        EXPECT_EQ(rig.equalizer.lowPassActive, c.lowActive);
    }

    // Order 0 keeps a filter in range active, without stages: it passes the signal through.
    SideFilterRig<ZeBandEqualizer> orderless;
    orderless.SetFrequencies(100.0, 5000.0);
    orderless.highOrder.SetIndex(0);
    orderless.equalizer.UpdateSideFilters();
    EXPECT_TRUE(orderless.equalizer.highPassActive);
    EXPECT_EQ(orderless.equalizer.highPass.count, 0);

    // Until the owner attaches the parameters the side filters stay off.
    ZeBandEqualizer bare;
    bare.Prepare(48000.0, 1);
    bare.UpdateSideFilters();
    EXPECT_FALSE(bare.highPassActive);
    EXPECT_FALSE(bare.lowPassActive);
}

TEST(ZeBandEqualizerTest, TheChangeEventWaitsOnceWhateverTheNumberOfChanges)
{
    SideFilterRig<ZeBandEqualizer> rig;
    rig.SetFrequencies(100.0, 5000.0);
    rig.equalizer.UpdateSideFilters();
    EXPECT_EQ(rig.equalizer.changeEvent.GetPendingCount(), 0) << "nothing posted without handlers";
    int32_t calls = 0;
    ZeEventReceiver receiver;
    // The handler counts into a local by reference, so it must not run after the test has ended.
    rig.equalizer.changeEvent.AddHandler(&receiver, [&calls](ZeParameterEventArgs&) { ++calls; });
    rig.equalizer.UpdateSideFilters();
    rig.equalizer.UpdateSideFilters();
    // Two updates share one waiting event; handlers therefore learn that something changed, not
    // how many times.
    EXPECT_EQ(rig.equalizer.changeEvent.GetPendingCount(), 1);
    // Running the event empties the queue entry, and only then can a further update post a new
    // one.
    rig.equalizer.changeEvent.ExecutePendingEvent();
    EXPECT_EQ(calls, 1);
    rig.equalizer.UpdateSideFilters();
    EXPECT_EQ(rig.equalizer.changeEvent.GetPendingCount(), 1) << "posted again once the last one ran";
    // The last update left an event waiting; it is dropped here because the receiver and the
    // counter are about to go out of scope.
    rig.equalizer.changeEvent.ClearPending();
}

TEST(ZeBandEqualizerTest, TheAnalyzerBuildsTheBandsThatAreHeard)
{
    struct Case
    {
        const char* name;
        int32_t channels;
        bool solo;
        int32_t soloBand;
        bool single;
        float bandGain;
        int32_t filters;
        int32_t firstBand;
        bool warning;
    } cases[] = {
        {"all bands on and not bypassed", 2, false, -1, false, 1.0f, 3, 0, true},
        {"a mono equalizer gives no warning", 1, false, -1, false, 1.0f, 3, 0, false},
        {"one band soloed", 2, true, 3, false, 1.0f, 1, 3, false},
        {"a solo past the last band takes the last", 2, true, 9, false, 1.0f, 1, 4, true},
        {"the listening filter alone", 2, false, -1, true, 1.0f, 1, -1, false},
        {"no band gain", 2, false, -1, false, 1e-11f, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SideFilterRig<CountingAnalyzer> rig;
        CountingAnalyzer& eq = rig.equalizer;
        // Prepares again with the case's channel count, replacing the two channels that the rig
        // set.
        eq.Prepare(48000.0, c.channels);
        eq.bandCount = 5;
        eq.bands[1].on = false;
        eq.bands[2].bypassed = true;
        eq.bands[4].secondChannel = false; // acts on the first channel only
        eq.solo = c.solo;
        eq.soloBand = c.soloBand;
        eq.singleFilterMode = c.single;
        // Above the guard of 0.499 × 48000 = 23952 Hz on purpose, so the single-filter case can
        // show the limit being applied.
        eq.singleFilterFrequency = 30000.0;
        eq.bandGain = c.bandGain;
        eq.showsWarning = true;
        // Starting with the warning on makes the cases that expect none prove that the update
        // clears it.
        eq.warning = true;
        eq.UpdateSideFilters();
        EXPECT_TRUE(eq.prepared);
        EXPECT_EQ(eq.filtersInUse, c.filters);
        // With no filter in use the first entry has no meaning, so its band is not compared.
        if (c.filters > 0)
        {
            EXPECT_EQ(eq.filters[0].band, c.firstBand);
        }
        EXPECT_EQ(eq.warning, c.warning);
        // One refresh is expected whether the warning changes, as in the mono case, or keeps its
        // value, as in the first.
        EXPECT_EQ(eq.refreshes, 1);
        if (c.single)
        {
            EXPECT_DOUBLE_EQ(eq.filters[0].section.frequency, 0.499 * 48000.0) << "kept below the guard";
        }
    }

    // Below a rate of 1 Hz nothing is set up.
    CountingAnalyzer idle;
    idle.UpdateSideFilters();
    EXPECT_FALSE(idle.prepared);
    EXPECT_EQ(idle.refreshes, 0);
}

TEST(ZeBandEqualizerTest, ABlockFiltersWithoutAllocating)
{
    SideFilterRig<ZeFilterBandAnalyzer> rig;
    ZeFilterBandAnalyzer& eq = rig.equalizer;
    rig.SetFrequencies(1000.0, 5000.0);
    eq.bandCount = 2;
    eq.bands[0].gain = 6.0;
    eq.UpdateSideFilters();
    // Without an active filter and both bands in use, the block would have nothing to do and a
    // count of zero would prove nothing, so the test stops here.
    ASSERT_TRUE(eq.highPassActive);
    ASSERT_EQ(eq.filtersInUse, 2);
    std::vector<float> left(256, 1.0f), right(256, 1.0f);
    float* channels[] = {left.data(), right.data()};
    // The block is filtered in place. Both counts have to be zero, the first pass included, so
    // everything the filters need must exist once UpdateSideFilters returns.
    const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { eq.Process(channels, 2, 256); });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    // A constant input dies away through the high-pass.
    EXPECT_LT(std::fabs(left.back()), 0.01f);
    // Both channels get the same input and have to end alike, so no filter state may leak from one
    // channel into the other.
    EXPECT_FLOAT_EQ(left.back(), right.back());
}
