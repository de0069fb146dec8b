// Tests of the vectorscope: where each kind of stereo signal lands, the scaling, fading, the
// direction and readout, and a painted picture.
#include "graphs/analysis/ZeVectorscope.h"

#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using controlstest::StyledScope;

constexpr double kVectorscopePi = 3.14159265358979323846;
constexpr int32_t kBlock = 2048;

struct Signal
{
    std::vector<float> left, right;
};

// One block of a sine at amplitude a on each channel with the given channel gains.
Signal Sine(double a, double leftGain, double rightGain)
{
    Signal s;
    for (int32_t k = 0; k < kBlock; ++k)
    {
        const double v = a * std::sin(2 * kVectorscopePi * k / 64.0);
        s.left.push_back(static_cast<float>(v * leftGain));
        s.right.push_back(static_cast<float>(v * rightGain));
    }
    return s;
}

struct Scope
{
    std::unique_ptr<ZeControl> window;
    ZeVectorscope* scope;

    Scope(StyledScope& s, int32_t withControls)
        : window(s.MakeWindow("Scopes"))
        , scope(new ZeVectorscope(window.get(), ZeString("Scope"), 33, 1, withControls))
    {
    }
};

// Every cell with a hit, as (row, column) pairs relative to the centre cell.
std::vector<std::pair<int32_t, int32_t>> Hits(const ZeVectorscope& v)
{
    std::vector<std::pair<int32_t, int32_t>> hits;
    const int32_t g = v.GetSize() / 2;
    for (int32_t i = 0; i < v.GetSize(); ++i)
        for (int32_t j = 0; j < v.GetSize(); ++j)
            if (v.GetCell(i, j) > 0)
                hits.emplace_back(i - g, j - g);
    return hits;
}

TEST(ZeVectorscope, EachSignalLandsOnItsLineAndGivesItsAngle)
{
    struct Case
    {
        const char* name;
        double leftGain, rightGain;
        int32_t rowPerColumn; // row = rowPerColumn x column; 0 for a horizontal line, 99 vertical
        const char* readout;
    };
    const Case cases[] = {
        {"mono: vertical", 1, 1, 99, "Angle 0\u00b0\nPanorama 0%"},
        {"left only: upper left to lower right", 1, 0, 1, "Angle -45\u00b0\nPanorama -100%"},
        {"right only: lower left to upper right", 0, 1, -1, "Angle 45\u00b0\nPanorama 100%"},
        {"antiphase: horizontal", 1, -1, 0, "Antiphase!"},
    };
    StyledScope styled;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scope s(styled, 0);
        const Signal sig = Sine(0.8, c.leftGain, c.rightGain);
        s.scope->Feed(sig.left.data(), sig.right.data(), kBlock);
        const auto hits = Hits(*s.scope);
        ASSERT_GT(hits.size(), 5u);
        for (const auto& [row, column] : hits)
        {
            if (c.rowPerColumn == 99)
                EXPECT_EQ(column, 0);
            else
                EXPECT_EQ(row, c.rowPerColumn * column);
        }
        s.scope->UpdateImage();
        EXPECT_EQ(ZeVectorscope::FormatReadout(s.scope->GetAngle()).ToUTF8(), c.readout);
    }
}

TEST(ZeVectorscope, SilenceStaysInTheCentreCellAndLeavesTheAngle)
{
    StyledScope styled;
    Scope s(styled, 0);
    const Signal sig = Sine(0.0, 1, 1);
    s.scope->Feed(sig.left.data(), sig.right.data(), kBlock);
    const auto hits = Hits(*s.scope);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], std::make_pair(0, 0));
    EXPECT_EQ(s.scope->GetCell(16, 16), static_cast<float>(kBlock));
    // Less than a block is only collected.
    s.scope->Reset();
    s.scope->Feed(sig.left.data(), sig.right.data(), 100);
    EXPECT_TRUE(Hits(*s.scope).empty());
}

TEST(ZeVectorscope, ScaleIsFullScaleWithoutNormalizeAndFollowsPeaksWithIt)
{
    StyledScope styled;
    Scope s(styled, 0);
    s.scope->normalize = false;
    const int32_t g = 16;
    // Largest |mid| 0.5 x 2 = 1 for a mono block of amplitude 0.5: the full 0.9 x g radius.
    struct Case
    {
        double amplitude;
        int32_t reach;
    };
    const Case cases[] = {{0.25, static_cast<int32_t>(0.5 * 0.9 * g)},
                          {0.5, static_cast<int32_t>(0.9 * g)},
                          {2.0, static_cast<int32_t>(0.9 * g)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amplitude);
        s.scope->Reset();
        const Signal sig = Sine(c.amplitude, 1, 1);
        s.scope->Feed(sig.left.data(), sig.right.data(), kBlock);
        int32_t reach = 0;
        for (const auto& [row, column] : Hits(*s.scope))
            reach = std::max(reach, std::abs(row));
        EXPECT_EQ(reach, c.reach);
    }
    // Normalize: the peak follows a loud block and recovers by 0.8 per block.
    Scope n(styled, 0);
    const Signal loud = Sine(1.0, 1, 1);
    n.scope->Feed(loud.left.data(), loud.right.data(), kBlock);
    const float afterLoud = n.scope->GetPeak();
    EXPECT_NEAR(afterLoud, 2.0 * 0.8, 1e-5);
    const Signal quiet = Sine(0.01, 1, 1);
    n.scope->Feed(quiet.left.data(), quiet.right.data(), kBlock);
    EXPECT_NEAR(n.scope->GetPeak(), afterLoud * 0.8, 1e-5);
}

TEST(ZeVectorscope, PairsThatAreNoNumbersAreLeftOut)
{
    // A damaged block (NaN, infinite samples, a sum past the float range) draws what a clean
    // block with those pairs left out draws, and the normalising peak stays the clean block's.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float left, right;
    };
    const Case cases[] = {
        {"NaN on one channel", nan, 0.5f},
        {"infinite on both", inf, inf},
        {"antiphase infinities", inf, -inf},
        {"a sum past the float range", 3e38f, 3e38f},
    };
    StyledScope styled;
    for (const bool normalize : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(normalize);
            Signal damaged = Sine(0.6, 1, 0.5);
            Signal clean = damaged;
            const int32_t bad[] = {3, 700, 2047};
            for (int32_t k : bad)
            {
                damaged.left[k] = c.left;
                damaged.right[k] = c.right;
            }
            Scope d(styled, 0);
            Scope r(styled, 0);
            d.scope->normalize = normalize;
            r.scope->normalize = normalize;
            d.scope->Feed(damaged.left.data(), damaged.right.data(), kBlock);
            r.scope->Feed(clean.left.data(), clean.right.data(), kBlock);
            ASSERT_TRUE(std::isfinite(d.scope->GetPeak()));
            EXPECT_EQ(d.scope->GetPeak(), r.scope->GetPeak());
            // The clean scope counts the three pairs where the damaged one has none.
            float total = 0;
            for (int32_t i = 0; i < d.scope->GetSize(); ++i)
                for (int32_t j = 0; j < d.scope->GetSize(); ++j)
                    total += d.scope->GetCell(i, j);
            EXPECT_EQ(total, static_cast<float>(kBlock - 3));
            EXPECT_EQ(Hits(*d.scope), Hits(*r.scope));
            // The next clean block is scaled as after a clean block.
            d.scope->Feed(clean.left.data(), clean.right.data(), kBlock);
            r.scope->Feed(clean.left.data(), clean.right.data(), kBlock);
            EXPECT_EQ(d.scope->GetPeak(), r.scope->GetPeak());
            EXPECT_EQ(Hits(*d.scope), Hits(*r.scope));
        }
}

TEST(ZeVectorscope, ControlsFadeTheGridAndLimitEachCell)
{
    StyledScope styled;
    Scope s(styled, 1);
    ASSERT_NE(s.scope->FindControl(ZeString("Attack")), nullptr);
    ASSERT_NE(s.scope->FindControl(ZeString("Release")), nullptr);
    ASSERT_NE(s.scope->FindControl(ZeString("Normalize")), nullptr);
    const Signal silence = Sine(0.0, 1, 1);
    s.scope->Feed(silence.left.data(), silence.right.data(), kBlock);
    EXPECT_FLOAT_EQ(s.scope->GetCell(16, 16), 1.0f);
    s.scope->release = 0.0;
    const Signal away = Sine(0.8, 1, 1);
    s.scope->Feed(away.left.data(), away.right.data(), kBlock);
    // The centre cell faded by 0.9 and got the hits of the zero crossings again (capped at 1).
    EXPECT_LE(s.scope->GetCell(16, 16), 1.0f);
    s.scope->attack = 1.0;
    s.scope->Reset();
    s.scope->Feed(silence.left.data(), silence.right.data(), kBlock);
    EXPECT_FLOAT_EQ(s.scope->GetCell(16, 16), 1.0f);
}

// A headless script on the scope's own controls: the wheel over Attack and Release, clicks on
// Normalize switching it off and on again.
TEST(ZeVectorscope, ScriptedControlsWriteTheirSettings)
{
    StyledScope styled;
    Scope s(styled, 1);
    s.scope->minimalClientSize = ZeSize{240, 240};
    s.window->SetOverlayControl(s.scope);
    graphstest::ShowHeadless(styled, *s.window);
    s.window->ShowWindow();
    const auto pump = [&]
    {
        styled.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
    };
    const double attack = s.scope->attack;
    const double release = s.scope->release;
    for (const char* id : {"Attack", "Release"})
    {
        const ZePoint at = graphstest::Centre(*s.scope->FindControl(ZeString::FromUTF8(id)));
        styled.system.PostMouse(s.window.get(), WM_MOUSEMOVE, at);
        styled.system.PostMouse(s.window.get(), WM_MOUSEWHEEL, at, 0, 120);
        pump();
    }
    EXPECT_GT(s.scope->attack, attack);
    EXPECT_GT(s.scope->release, release);
    const bool normalize = s.scope->normalize;
    const ZePoint button = graphstest::Centre(*s.scope->FindControl(ZeString("Normalize")));
    for (const bool expected : {!normalize, normalize})
    {
        styled.system.PostClick(s.window.get(), button);
        pump();
        EXPECT_EQ(s.scope->normalize, expected);
    }
}

TEST(ZeVectorscope, PaintedScopeMatchesTheStoredPicture)
{
    StyledScope styled;
    std::unique_ptr<ZeControl> window(styled.MakeWindow("Scopes"));
    auto* scope = new ZeVectorscope(window.get(), ZeString("Scope"), 64, 1, 0);
    scope->minimalClientSize = ZeSize{200, 200};
    window->SetOverlayControl(scope);
    // A signal panned right of centre with some width.
    std::vector<float> left(kBlock), right(kBlock);
    for (int32_t k = 0; k < kBlock; ++k)
    {
        const double v = 0.6 * std::sin(2 * kVectorscopePi * k / 97.0);
        const double w = 0.1 * std::sin(2 * kVectorscopePi * k / 13.0);
        left[k] = static_cast<float>(0.5 * v + w);
        right[k] = static_cast<float>(v - w);
    }
    scope->Feed(left.data(), right.data(), kBlock);
    styled.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(styled.system, *window);
    styled.system.Frame(window.get());
    ZeBitmap* shot = styled.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "vectorscope.png");
}
} // namespace
