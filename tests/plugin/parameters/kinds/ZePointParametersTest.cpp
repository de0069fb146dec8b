// Envelope points as host parameters: counts, automatable bits, limits, texts and the envelope lock.
#include "plugin/parameters/kinds/ZePointParameters.h"

#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
class RefusingLock final : public ZeLock
{
public:
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};

// An envelope of three points at x 0, 0.5 and 1 with the group attached.
struct Envelope
{
    Envelope()
    {
        envelope.AddPoint(ZeEnvelopePoint(0.0, 0.0, 0.0));
        envelope.AddPoint(ZeEnvelopePoint(0.5, 0.5, 0.0));
        envelope.AddPoint(ZeEnvelopePoint(1.0, 1.0, 0.0));
        for (int32_t i = 0; i < 3; ++i)
            envelope.GetPoint(i).flags = 0;
        envelope.UpdatePointCache();
        group.MaximumPoints = 8;
        group.AutomatablePoints = 2;
        group.Automatable = true;
        group.Attach(nullptr, &envelope, ZeString());
    }
    ZeEnvelope envelope;
    ZePointParameters group;
};
} // namespace

TEST(ZePointParametersTest, CountsNamesAndAutomatableBits)
{
    Envelope e;
    ASSERT_EQ(e.group.GetParameterCount(), 32);
    for (int32_t n = 0; n < 32; ++n)
        EXPECT_EQ(e.group.GetParameter(n)->HasFlag(ZeParameterFlag::Automatable), n < 8) << n;
    EXPECT_EQ(e.group.GetName(0), "Point 1 X");
    EXPECT_EQ(e.group.GetName(5), "Point 2 Y");
    EXPECT_EQ(e.group.GetName(10), "Point 3 curvature");
    EXPECT_EQ(e.group.GetName(31), "Point 8 smoothness");
    EXPECT_EQ(e.group.GetName(32), "");

    e.envelope.assignable = false;
    EXPECT_TRUE(e.group.UpdateParameters()) << "deleted once";
    EXPECT_EQ(e.group.GetParameterCount(), 0);
    EXPECT_FALSE(e.group.UpdateParameters());
    e.group.CompatibilityMode = true;
    EXPECT_TRUE(e.group.UpdateParameters());
    EXPECT_EQ(e.group.GetParameterCount(), 32);
}

TEST(ZePointParametersTest, ThePluginsAutomationCompatibilityKeepsThePointsWithoutTheOption)
{
    struct Case
    {
        const char* name;
        bool assignable;
        bool compatibility;
        int32_t parameters;
    };
    const Case cases[] = {
        {"neither", false, false, 0},
        {"compatibility only", false, true, 32},
        {"option only", true, false, 32},
        {"both", true, true, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGainTestPlugin plugin;
        plugin.SetAutomationCompatibilityV10(c.compatibility);
        ZeEnvelope envelope;
        envelope.AddPoint(ZeEnvelopePoint(0.0, 0.0, 0.0));
        envelope.assignable = c.assignable;
        ZePointParameters group;
        group.MaximumPoints = 8;
        group.Attach(&plugin, &envelope, ZeString());
        EXPECT_EQ(group.GetParameterCount(), c.parameters);
    }
}

TEST(ZePointParametersTest, ComponentsStayBetweenNeighboursAndRespectLocks)
{
    Envelope e;
    EXPECT_TRUE(e.group.SetValue(4, 1.0));
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).x, 1.0 - 1e-10) << "stops before the next point";
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[1].x, 1.0 - 1e-10) << "the cache follows the editor";
    e.group.SetValue(0, 0.0);
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(0).x, 0.0);
    e.group.SetValue(8, 1.0);
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(2).x, 1.0);

    e.envelope.GetPoint(1).flags = ZeEnvelopePoint::locked;
    e.group.SetValue(5, 0.1);
    e.group.SetValue(6, 1.0);
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).y, 0.5) << "a locked point ignores everything";
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).curvature, 0.0);
    e.envelope.GetPoint(1).flags = ZeEnvelopePoint::fixed;
    e.group.SetValue(4, 0.2);
    e.group.SetValue(5, 0.2);
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).x, 1.0 - 1e-10) << "x fixed";
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).y, 0.2) << "but y moves";

    e.group.SetValue(7, 0.3);
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).smoothX1, 0.3);
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).smoothX2, 0.3);
    EXPECT_FALSE(e.group.SetValue(12, 0.5)) << "point 4 does not exist";
    EXPECT_EQ(e.group.GetValue(12), 0.0);
    EXPECT_EQ(e.group.GetValueText(12), "");

    const int32_t counter = e.envelope.changeCounter;
    e.group.GetParameter(9)->ApplyNormalizedValue(0.75);
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[2].y, 0.75) << "the host path writes the cache";
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(2).y, 1.0) << "and leaves the live point";
    EXPECT_NE(e.envelope.changeCounter, counter);
    EXPECT_DOUBLE_EQ(e.group.GetCachedValue(9), 0.75);
}

TEST(ZePointParametersTest, TextsAndTheEnvelopeLock)
{
    Envelope e;
    EXPECT_EQ(e.group.FormatValue(2, 0.25), FormatRatioAsPercent(-0.5));
    EXPECT_DOUBLE_EQ(e.group.ParseValue(2, ZeString("-50")), 0.25);
    EXPECT_DOUBLE_EQ(e.group.ParseValue(1, ZeString("40")), 0.4);
    e.group.SetValue(6, 0.25);
    EXPECT_EQ(e.group.GetValueText(6), FormatRatioAsPercent(-0.5));
    EXPECT_DOUBLE_EQ(e.group.GetValue(6), 0.25);

    RefusingLock refusing;
    e.envelope.lock = &refusing;
    for (auto action :
         {+[](ZePointParameters& g) { g.SetValue(5, 0.9); }, +[](ZePointParameters& g) { g.GetValue(5); },
          +[](ZePointParameters& g) { g.GetValueText(5); }, +[](ZePointParameters& g) { g.SetCachedValue(5, 0.9); }})
    {
        try
        {
            action(e.group);
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& ex)
        {
            EXPECT_EQ(ex.GetMessage().ToUTF8(), "Could not acquire lock.");
        }
    }
    e.envelope.lock = nullptr;
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(1).y, 0.5) << "nothing changed";
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[1].y, 0.5);
}

namespace
{
class PointTargetingPlugin : public ZeGainTestPlugin
{
public:
    bool IsParameterTargeted(const ZeParameter* parameter) override { return parameter == target; }
    const ZeParameter* target = nullptr;
};
} // namespace

TEST(ZePointParametersTest, TheAssignableOptionStaysOnlyWhileAPointIsTargeted)
{
    Envelope e;
    PointTargetingPlugin plugin;
    plugin.target = e.group.GetParameter(6);
    EXPECT_TRUE(e.group.IsAnyTargeted(plugin));
    e.group.UpdateAssignable(plugin);
    EXPECT_TRUE(e.envelope.assignable);
    plugin.target = nullptr;
    EXPECT_FALSE(e.group.IsAnyTargeted(plugin));
    e.group.UpdateAssignable(plugin);
    EXPECT_FALSE(e.envelope.assignable);
    plugin.target = e.group.GetParameter(6);
    EXPECT_FALSE(e.group.IsAnyTargeted(plugin)) << "an envelope without the option answers false";
}

TEST(ZePointParametersTest, EachParameterForwardsItsOperationsWithItsIndex)
{
    // A group that records which index its per-item jump was asked for.
    struct RecordingGroup final : ZePointParameters
    {
        void JumpToValue(int32_t n) override { jumped.push_back(n); }
        std::vector<int32_t> jumped;
    };
    ZeEnvelope envelope;
    envelope.AddPoint(ZeEnvelopePoint(0.0, 0.25, 0.0));
    envelope.AddPoint(ZeEnvelopePoint(1.0, 0.75, 0.0));
    envelope.UpdatePointCache();
    RecordingGroup group;
    group.MaximumPoints = 2;
    group.Automatable = true;
    group.Attach(nullptr, &envelope, ZeString());
    ASSERT_EQ(group.GetParameterCount(), 8);
    ZePointParameter& fifth = *group.GetParameter(5); // point 2 Y
    fifth.Snapshot();
    group.GetParameter(0)->Snapshot();
    EXPECT_EQ(group.jumped, (std::vector<int32_t>{5, 0}));
    EXPECT_EQ(fifth.GetName(false), "Point 2 Y");
    EXPECT_EQ(fifth.GetKind(), group.GetKind(5));
    EXPECT_DOUBLE_EQ(fifth.GetNormalisedValue(), group.GetValue(5));
    EXPECT_DOUBLE_EQ(fifth.GetNormalisedProcessingValue(), group.GetCachedValue(5));
    EXPECT_EQ(fifth.GetValueText(), group.GetValueText(5));
    EXPECT_EQ(fifth.GetValueTextAt(0.5), group.FormatValue(5, 0.5));
}

TEST(ZePointParametersTest, APointMovedInTheEditorReachesItsParametersAndTheCache)
{
    Envelope e;
    ZeEventReceiver listener;
    ZePointParameter& y2 = *e.group.GetParameter(5);
    y2.OnChange.AddHandler(&listener, [](ZeParameterEventArgs&) {});
    EXPECT_EQ(e.envelope.events[2].GetHandlerCount(), 1);
    e.group.Attach(nullptr, &e.envelope, ZeString());
    EXPECT_EQ(e.envelope.events[2].GetHandlerCount(), 1) << "attached twice, subscribed once";

    // The editor moves a live point and announces it, as the envelope curve does after a drag.
    e.envelope.GetPoint(1).y = 0.9;
    ZeEnvelope* sender = &e.envelope;
    e.envelope.events[2].ExecuteImmediately(sender);
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[1].y, 0.9);
    EXPECT_DOUBLE_EQ(y2.GetNormalisedProcessingValue(), 0.9) << "the host reads the moved point";
    EXPECT_EQ(y2.OnChange.GetPendingCount(), 1) << "the parameter's change is posted";
    y2.OnChange.ClearPending();

    // The envelope editor names the point it moved: only that point's parameters announce it.
    ZePointParameter& y1 = *e.group.GetParameter(1);
    y1.OnChange.AddHandler(&listener, [](ZeParameterEventArgs&) {});
    {
        ZeEnvelopeCurve curve;
        curve.SetEnvelope(&e.envelope, false);
        e.envelope.GetPoint(1).y = 0.8;
        curve.NotifyPointChanged(1);
        curve.SetEnvelope(nullptr, false);
    }
    e.envelope.events[1].ClearPending();
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[1].y, 0.8);
    EXPECT_EQ(y2.OnChange.GetPendingCount(), 1);
    EXPECT_EQ(y1.OnChange.GetPendingCount(), 0) << "point 1 did not move";
    EXPECT_EQ(e.envelope.changedPoint, -1) << "only while the announcement runs";
    y2.OnChange.ClearPending();

    // A point beyond the group's points is not a parameter: only the cache follows it, and not while
    // its refresh is suspended.
    ZePointParameters small;
    small.MaximumPoints = 2;
    small.Attach(nullptr, &e.envelope, ZeString());
    EXPECT_EQ(e.envelope.events[2].GetHandlerCount(), 2);
    e.envelope.stateBits |= ZeEnvelope::cacheRefreshSuspended;
    const int32_t counter = e.envelope.changeCounter;
    EXPECT_TRUE(small.SetValue(1, 0.2));
    EXPECT_DOUBLE_EQ(e.envelope.GetPoint(0).y, 0.2);
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[0].y, 0.0) << "suspended: the editor path leaves the cache";
    EXPECT_EQ(e.envelope.changeCounter, counter);
    e.envelope.GetPoint(2).y = 0.4;
    small.OnPointsChanged(-1);
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[2].y, 1.0) << "suspended: the handler leaves it too";
    e.envelope.stateBits = 0;
    small.OnPointsChanged(-1);
    EXPECT_DOUBLE_EQ(e.envelope.pointCache[2].y, 0.4);
    EXPECT_NE(e.envelope.changeCounter, counter);

    // Attached elsewhere, the group no longer hears this envelope.
    ZeEnvelope other;
    small.Attach(nullptr, &other, ZeString());
    EXPECT_EQ(e.envelope.events[2].GetHandlerCount(), 1);
    EXPECT_EQ(other.events[2].GetHandlerCount(), 1);
}

TEST(ZePointParametersTest, PositionsOutsideTheRangeOrNotANumberKeepThePointsInTheirRanges)
{
    // Values from a host or a typed text beyond 0..1, infinite or not a number: the live points
    // (the editor's way) and the cached ones (the host's way) stay inside the envelope's ranges,
    // and a value that is not a number leaves the component as it was.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int32_t parameter; // point 3 (x 1.0, y 1.0, curvature 0, smoothing 0)
        double position;
        double expected;
    };
    const Case cases[] = {
        {"x above 1", 8, 2.5, 1.0},           {"x below 0 stops after point 2", 8, -3.0, 0.5 + 1e-10},
        {"x not a number", 8, nan, 1.0},      {"y above 1", 9, 7.0, 1.0},
        {"y below 0", 9, -inf, 0.0},          {"y not a number", 9, nan, 1.0},
        {"curvature above 1", 10, 4.0, 1.0},  {"curvature not a number", 10, nan, 0.0},
        {"smoothing below 0", 11, -1.0, 0.0}, {"smoothing infinite", 11, inf, 1.0},
    };
    const auto component = [](const ZeEnvelopePoint& point, int32_t parameter)
    {
        switch (parameter % 4)
        {
        case 0: return point.x;
        case 1: return point.y;
        case 2: return point.curvature;
        default: return point.smoothX1;
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            Envelope e;
            e.group.SetValue(c.parameter, c.position);
            EXPECT_DOUBLE_EQ(component(e.envelope.GetPoint(2), c.parameter), c.expected) << "the editor's way";
        }
        {
            Envelope e;
            e.group.GetParameter(c.parameter)->ApplyNormalizedValue(c.position);
            EXPECT_DOUBLE_EQ(component(e.envelope.pointCache[2], c.parameter), c.expected) << "the host's way";
        }
    }
}
