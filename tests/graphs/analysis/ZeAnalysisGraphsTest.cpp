// Tests of the period graph, the stereo-angle histogram and its axis, and the region graph.
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/analysis/ZePeriodGraph.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using controlstest::StyledScope;

constexpr double kPi = 3.14159265358979323846;

// Each capacity is a power of two with room for a tenth of a second: 44100 Hz needs 4410 samples
// and gets 8192, while 20000 Hz needs 2000 and fits into 2048.
TEST(ZePeriodGraph, BuffersHoldATenthOfASecond)
{
    struct Case
    {
        double rate;
        int32_t capacity;
    };
    for (const Case& c : {Case{44100, 8192}, Case{20000, 2048}, Case{48000, 8192}})
    {
        SCOPED_TRACE(c.rate);
        ZePeriodGraph g;
        g.Setup(c.rate);
        EXPECT_EQ(g.GetCapacity(), c.capacity);
        EXPECT_EQ(g.GetDisplayCount(), 2);
    }
}

TEST(ZePeriodGraph, ToneGivesOnePeriodAndItsLabelledFrequency)
{
    ZePeriodGraph g;
    g.Setup(48000.0);
    EXPECT_TRUE(g.GetLabel().IsEmpty()) << "nothing detected yet";
    const double f = 220.0;
    std::vector<float> tone(48000);
    // The tone starts at phase 0.3 instead of at a zero crossing, so the values read below hold
    // only if the graph finds the start of the period itself.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.5 * std::sin(2 * kPi * f * static_cast<double>(i) / 48000.0 + 0.3));
    g.Push(tone.data(), static_cast<int32_t>(tone.size()));
    EXPECT_NEAR(g.GetDetectedFrequency(), f, 1.0);
    // The plot's label: the frequency, and the note with its deviation.
    EXPECT_EQ(g.GetLabel().ToUTF8(), "220.0 Hz\nA3 (0 cents)");
    g.PrepareDisplay();
    // One period is 48000 / 220, about 218.2 samples. ValueAt takes a fraction of it, counted from
    // the upward crossing: a quarter reads the crest 0.5, three quarters the trough -0.5.
    EXPECT_NEAR(g.periodLength, 48000.0 / f, 1.0);
    EXPECT_NEAR(g.ValueAt(0.0), 0.0, 0.02);
    EXPECT_NEAR(g.ValueAt(0.25), 0.5, 0.02);
    EXPECT_NEAR(g.ValueAt(0.75), -0.5, 0.02);

    // A constant positive signal never completes a period: the display keeps the last one.
    std::vector<float> dc(4800, 0.25f);
    g.Push(dc.data(), static_cast<int32_t>(dc.size()));
    g.PrepareDisplay();
    EXPECT_NEAR(g.periodLength, 48000.0 / f, 1.0);
}

TEST(ZePeriodGraph, WithoutDetectionEveryUpwardCrossingEndsACapture)
{
    ZePeriodGraph g;
    g.Setup(48000.0);
    // The signal turns from negative to positive at indices 1, 4 and 7. The last two crossings are
    // three samples apart, and the negative sample at index 3 brings the count to 4.
    const float samples[] = {-1, 1, -1, -1, 1, 1, -1, 1};
    g.Push(samples, 8);
    g.PrepareDisplay();
    // The last finished capture: from the negative sample before the crossing to the crossing.
    EXPECT_EQ(g.GetDisplayCount(), 4);
}

// The feeds may come from the audio thread: once set up they allocate nothing, and while the painting
// side holds the lock a block is passed over instead of waited for.
TEST(ZePeriodGraph, TheFeedNeverWaitsAndAllocatesNothing)
{
    ZePeriodGraph g;
    g.Setup(48000.0);
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 220.0 * static_cast<double>(i) / 48000.0));
    {
        // The inner scope limits the held lock to this first pass. The same tone is fed again
        // below with the lock free, so the two results differ by the lock alone.
        ZeLockHeldElsewhere held(g.GetLock());
        for (int32_t at = 0; at + 480 <= 48000; at += 480)
            g.Push(tone.data() + at, 480);
        EXPECT_FALSE(held.Finish()) << "the feed never waits for the lock";
    }
    EXPECT_LE(g.GetDetectedFrequency(), 0.0) << "nothing was processed while the lock was held";
    // Only the later passes are required to allocate nothing here; the histogram test below asks
    // it of the first pass too.
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t at = 0; at + 480 <= 48000; at += 480)
                g.Push(tone.data() + at, 480);
        });
    EXPECT_EQ(counts.later, 0);
    EXPECT_NEAR(g.GetDetectedFrequency(), 220.0, 1.0);
}

TEST(ZeStereoAngleHistogram, TheFeedNeverWaitsAllocatesNothingAndLeavesOutNoNumbers)
{
    ZeStereoAngleHistogram h;
    h.SetTimes(48000.0, 0.1, 1.0);
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Only the pair at index 0 is finite; the others have a NaN or an infinity on at least one
    // side. Bin 256 can therefore be filled by the first pair alone.
    const float left[] = {0.5f, nan, inf, 0.5f, -inf};
    const float right[] = {0.5f, 0.5f, 0.5f, nan, inf};
    {
        ZeLockHeldElsewhere held(h.GetLock());
        h.Accumulate(left, right, 1);
        EXPECT_FALSE(held.Finish()) << "the feed never waits for the lock";
    }
    EXPECT_EQ(h.GetBins()[256], 0.0f) << "the block was passed over";
    const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { h.Accumulate(left, right, 5); });
    EXPECT_EQ(counts.first + counts.later, 0);
    h.PrepareDisplay();
    // A NaN survives later sums and scaling, so one bad sample let in would spoil its bin for
    // good. That is why the raw and the displayed bins are all checked.
    for (int32_t b = 0; b < ZeStereoAngleHistogram::kBins; ++b)
    {
        ASSERT_TRUE(std::isfinite(h.GetBins()[b])) << b;
        ASSERT_TRUE(std::isfinite(h.GetDisplay()[b])) << b;
    }
    EXPECT_GT(h.GetBins()[256], 0.0f) << "the mono pair still counts";
    EXPECT_FLOAT_EQ(h.GetDisplay()[256], 1.0f);
}

TEST(ZeStereoAngleHistogram, DirectionsLandInTheirBins)
{
    struct Case
    {
        const char* name;
        float left, right;
        int32_t bin;
    };
    // Right alone is 384.75 before rounding, so it lands in 385.
    const Case cases[] = {{"mono", 0.5f, 0.5f, 256},
                          {"left", 0.5f, 0.0f, 128},
                          {"right", 0.0f, 0.5f, 385},
                          {"inverted left", -0.5f, 0.5f, 0},
                          {"inverted right", 0.5f, -0.5f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new histogram for each case keeps earlier pairs out of the search below, which
        // remembers the highest filled bin.
        ZeStereoAngleHistogram h;
        h.SetTimes(48000.0, 0.1, 1.0);
        h.Accumulate(&c.left, &c.right, 1);
        int32_t at = -1;
        for (int32_t b = 0; b < ZeStereoAngleHistogram::kBins; ++b)
            if (h.GetBins()[b] > 0)
                at = b;
        // Opposite polarities lie where the two ends of the angle range meet, so a 0 in the table
        // accepts either end, bin 0 or bin 512.
        if (c.bin == 0)
            EXPECT_TRUE(at == 0 || at == 512) << at;
        else
            EXPECT_EQ(at, c.bin);
        h.PrepareDisplay();
        EXPECT_FLOAT_EQ(h.GetDisplay()[at], 1.0f);
    }
    auto axis = ZeGraphAxis::ZeGraphAxis_Stereo();
    ASSERT_EQ(axis->GetLineCount(), 5);
    EXPECT_EQ(axis->GetLine(0).position, 0.0);
    // The line at 0.75 marks the right channel alone, whose bin 385 of 512 lies at about 0.752.
    EXPECT_EQ(axis->GetLine(3).position, 0.75);
}

/// A graph editor in a shown window, for the region graph.
struct RegionEditor
{
    explicit RegionEditor(StyledScope& scope)
        : window(scope.MakeWindow("Regions"))
        , editor(new ZeGraphEditor(window.get(), ZeString("Editor")))
    {
        window->SetOverlayControl(editor);
        scope.system.CreateNativeWindow(window.get());
        window->LayoutWindow();
    }
    // Must stay declared before the editor: members are initialized in this order, and the
    // editor's constructor takes the window.
    std::unique_ptr<ZeControl> window;
    ZeGraphEditor* editor;
};

TEST(ZeRegionGraph, ArrowsStepThroughTheRegionsWithinTheirRange)
{
    StyledScope scope;
    RegionEditor shown(scope);
    ZeGraphEditor* editor = shown.editor;
    // The positions are start and end pairs, so six of them make three regions. The view around a
    // region runs from the end of the one before to the start of the one after: region 1 (0.4 to
    // 0.5) shows 0.2 to 0.7. At the outer regions 0.0 and 1.0 take the missing neighbour's place.
    double positions[] = {0.1, 0.2, 0.4, 0.5, 0.7, 0.9};
    ZeRegionGraph g;
    g.regions = positions;
    g.count = 6;
    editor->AddGraph(&g, false);
    ZeControlMessage key;
    key.code = ZeControlMessage::KeyDown;
    key.key = 37;
    EXPECT_EQ(g.OnMessage(*editor, key), 1);
    EXPECT_EQ(g.currentRegion, 0);
    EXPECT_DOUBLE_EQ(editor->GetViewXStart(), 0.0);
    EXPECT_DOUBLE_EQ(editor->GetViewXEnd(), 0.4);
    key.key = 39;
    g.OnMessage(*editor, key);
    EXPECT_EQ(g.currentRegion, 1);
    EXPECT_DOUBLE_EQ(editor->GetViewXStart(), 0.2);
    EXPECT_DOUBLE_EQ(editor->GetViewXEnd(), 0.7);
    g.OnMessage(*editor, key);
    // Region 2 is the last one, so this second press changes nothing.
    g.OnMessage(*editor, key);
    EXPECT_EQ(g.currentRegion, 2);
    EXPECT_DOUBLE_EQ(editor->GetViewXEnd(), 1.0);
    // The graph is destroyed before the editor's window, so the editor has to drop its pointer
    // first.
    editor->ForgetGraph(&g);
}
TEST(ZeRegionGraph, CountTextTakesTheEditorsOwnFontAndNumbersTheirs)
{
    // Font -1 asks for the control's own font; the numbers use the graph's number font.
    class FontRecorder : public drawertest::PlainDrawer
    {
    public:
        using PlainDrawer::PlainDrawer;
        std::vector<int32_t> asked;
        ZeFont* GetStyleFont(int32_t index) override
        {
            asked.push_back(index);
            return nullptr;
        }
    };
    StyledScope scope;
    RegionEditor shown(scope);
    ZeGraphEditor* editor = shown.editor;
    double positions[] = {0.1, 0.2, 0.4, 0.5};
    ZeRegionGraph g;
    g.regions = positions;
    g.count = 4;
    g.regionFlags = 1;
    g.numberFont = 5;
    editor->AddGraph(&g, false);
    // The rectangle's ends are inclusive, so 0 to 199 by 0 to 99 covers the 200 by 100 bitmap
    // exactly.
    editor->plotRect = ZeRect{0, 0, 199, 99};
    ZeBitmap target(200, 100);
    FontRecorder drawer(&target);
    g.Paint(*editor, drawer);
    // One request for the count text, then one for each of the two regions that the four positions
    // form.
    EXPECT_EQ(drawer.asked, (std::vector<int32_t>{-1, 5, 5}));
    editor->ForgetGraph(&g);
}
} // namespace
