// Tests of the parameters that show another parameter's value texts.
#include "plugin/parameters/kinds/ZeTargetParameters.h"

#include "core/text/format/ZeValueText.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <thread>

// Checks parameters that borrow their value texts: a link finds its parameter through a plug-in
// and an index, a locked log frequency uses a value binding. Without a target they fall back to a
// percentage and to a frequency. The link keeps the address of the index, so changing the variable
// re-points it.
TEST(ZeTargetParametersTest, ALinkShowsTheTextsOfTheParameterItPointsAt)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    ZeLinkTargetParameter link;
    EXPECT_EQ(link.GetValueTextAt(0.25), FormatRatioAsPercent(0.25)) << "no plug-in: the value as a percentage";

    int32_t index = plugin.FindParameterIndex(ZeString("Gain"));
    ASSERT_GE(index, 0);
    link.SetTargetSource(&plugin, &index);
    ZeParameter* gain = plugin.GetRecord(index)->parameter;
    EXPECT_EQ(link.GetTargetParameter(), gain);
    EXPECT_EQ(link.GetValueTextAt(0.75), gain->GetValueTextAt(0.75));

    // -1 lies just below the valid indices and the record count just above the last one.
    for (const int32_t outside : {-1, plugin.GetRecordCount()})
    {
        index = outside;
        EXPECT_EQ(link.GetTargetParameter(), nullptr) << outside;
        EXPECT_EQ(link.GetValueTextAt(0.5), FormatRatioAsPercent(0.5));
    }
}

TEST(ZeTargetParametersTest, LockedLogFrequencyShowsAFrequencyOrItsTarget)
{
    ZeLockedLogFrequencyParameter frequency;
    // The range is log10 of hertz: log10(20) is about 1.30103 and log10(20000) about 4.30103.
    EXPECT_DOUBLE_EQ(frequency.GetMinimum(), 1.3010299956639813);
    EXPECT_DOUBLE_EQ(frequency.GetMaximum(), 4.301029995663981);
    EXPECT_EQ(frequency.GetValueTextAt(1.0), FormatFrequency(20000.0));

    double ratio = 0.5;
    ZeValueBinding_Percent target(ZeValueRef<double>(&ratio), 0.0, 1.0);
    frequency.SetTarget(&target);
    EXPECT_EQ(frequency.GetTarget(), &target);
    EXPECT_EQ(frequency.GetValueTextAt(0.25), target.NormalizedToText(0.25));

    // The text was made under the parameter's lock, and the lock was given back.
    bool taken = false;
    // A second thread tries the lock, as one that lets its owner in again would hide a lock left
    // held.
    std::thread other(
        [&]
        {
            taken = frequency.GetLock().Lock(false, 1, false);
            if (taken)
                frequency.GetLock().Unlock(1);
        });
    other.join();
    EXPECT_TRUE(taken);
}
