// Tests of the plug-in meters' sources: readings of known signals, gathering, histories, ballistics,
// loudness against libebur128 and allocation-free feeding.
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZeLevelMeterSources.h"
#include "plugin/editors/meters/ZeLoudnessMeterSources.h"
#include "plugin/editors/meters/ZeMeterSlot.h"
#include "tests/plugin/editors/meters/ZePluginMetersTestSupport.h"
#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <ebur128.h>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using pluginmeterstest::kPi;

// Owns the sample data together with the pointer table that the sources take. The pointers aim
// into the vectors' heap buffers, so moving a Signal keeps them valid, while a copy would still
// point at the original's samples. Pass it by reference.
struct Signal
{
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;
    Signal(int32_t channels, int32_t n)
        : data(static_cast<size_t>(channels), std::vector<float>(size_t(n)))
    {
        // The pointers are collected once all channel vectors exist at their final size. Resizing
        // a channel later could move its buffer and leave the table pointing at freed memory.
        for (auto& c : data)
            pointers.push_back(c.data());
    }
    // The length is read from the first channel, so a signal needs at least one. The constructor
    // gives all channels the same length.
    int32_t Length() const { return static_cast<int32_t>(data[0].size()); }
};

// Writes the same sine into all channels, starting at phase zero. Tests that need a difference
// between channels invert one of them afterwards.
Signal Sine(int32_t channels, int32_t n, double frequency, double amplitude, double rate = 48000.0)
{
    Signal s(channels, n);
    for (int32_t i = 0; i < n; ++i)
        for (auto& c : s.data)
            c[size_t(i)] = float(amplitude * std::sin(2.0 * kPi * frequency * i / rate));
    return s;
}

// The period is in samples, and its first half is positive: 96 gives 48 samples up and 48 down.
// Each sample has the full magnitude, so peak and RMS are equal, which the crest test relies on.
Signal Square(int32_t channels, int32_t n, int32_t period, double amplitude)
{
    Signal s(channels, n);
    for (int32_t i = 0; i < n; ++i)
        for (auto& c : s.data)
            c[size_t(i)] = float((i % period) < period / 2 ? amplitude : -amplitude);
    return s;
}

// Pink noise by the Voss-McCartney-free filter of Paul Kellet (economy version), seeded.
Signal PinkNoise(int32_t channels, int32_t n, double gain, uint32_t seed)
{
    Signal s(channels, n);
    // One generator runs on through all channels, so they get different noise, while the fixed
    // seed makes the whole signal repeat from run to run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    for (auto& c : s.data)
    {
        // The filter state starts again from zero for each channel, so no channel carries over the
        // tail of the one before it. All three filter sections are driven by the same white
        // sample.
        double b0 = 0, b1 = 0, b2 = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const double w = white(random);
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            c[size_t(i)] = float(gain * (b0 + b1 + b2 + w * 0.1848));
        }
    }
    return s;
}

// Feeds a whole signal in host blocks.
void Feed(ZePluginMeterSource& source, const Signal& s, int32_t block = 512)
{
    const auto channels = static_cast<int32_t>(s.data.size());
    // The pointer table is copied so that it can be advanced from block to block without touching
    // the signal, which is passed as const and may be fed again to another source.
    std::vector<const float*> at(s.pointers);
    for (int32_t done = 0; done < s.Length(); done += block)
    {
        // The last block takes what remains: 4800 samples in blocks of 512 make nine full blocks
        // and one of 192. The sources thus also see lengths that do not line up with their pixels.
        const int32_t n = std::min(block, s.Length() - done);
        for (int32_t c = 0; c < channels; ++c)
            at[size_t(c)] = s.pointers[size_t(c)] + done;
        source.PushBlock(at.data(), n, channels);
    }
}

// Results of the reference library. Momentary, short-term and integrated loudness are in LUFS and
// the range is in LU, but the true peak is a linear amplitude and needs ToDb before it is compared
// in decibels.
struct Reference
{
    double momentary = 0, shortTerm = 0, integrated = 0, range = 0, truePeak = 0;
};

// Measures the whole signal in one go. Momentary and short-term loudness therefore describe the
// last 400 ms and the last 3 s, the same stretch a source shows after its final block.
Reference MeasureWithLibebur128(const Signal& s, double rate)
{
    const auto channels = static_cast<unsigned>(s.data.size());
    ebur128_state* st =
        ebur128_init(channels, static_cast<unsigned long>(rate),
                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    // libebur128 takes interleaved frames while a Signal keeps its channels apart. Sample i of
    // channel c goes to i * channels + c, so sample 3 of channel 1 in stereo lands at index 7.
    std::vector<float> frames(size_t(s.Length()) * channels);
    for (int32_t i = 0; i < s.Length(); ++i)
        for (unsigned c = 0; c < channels; ++c)
            frames[size_t(i) * channels + c] = s.data[c][size_t(i)];
    ebur128_add_frames_float(st, frames.data(), size_t(s.Length()));
    Reference r;
    ebur128_loudness_momentary(st, &r.momentary);
    ebur128_loudness_shortterm(st, &r.shortTerm);
    ebur128_loudness_global(st, &r.integrated);
    ebur128_loudness_range(st, &r.range);
    for (unsigned c = 0; c < channels; ++c)
    {
        double p = 0;
        ebur128_true_peak(st, c, &p);
        // The library reports the true peak per channel. The largest is kept, to match the single
        // maximum that the source reports.
        r.truePeak = std::max(r.truePeak, p);
    }
    ebur128_destroy(&st);
    return r;
}

// Converts a linear amplitude to decibels. Zero gives minus infinity, so callers pass positive
// values.
double ToDb(double x)
{
    return 20.0 * std::log10(x);
}
} // namespace

// [SECTION] preparation -----------------------------------------------------------------------------

TEST(ZePluginMeterSourceTest, PrepareSetsTheRecordCoefficientHoldAndOversampling)
{
    ZePeakMeterSource peak;
    peak.Prepare(2, 48000.0);
    // The smoothing time is 100 ms, which at 48 kHz is 4800 samples, and the hold lasts two
    // seconds, which is 96000. The channel records get the same coefficient as the source's own
    // record.
    EXPECT_DOUBLE_EQ(peak.own.coefficient, std::exp(-1.0 / 4800.0));
    EXPECT_EQ(peak.own.holdLength, 96000);
    ASSERT_EQ(peak.channels.size(), 2u);
    EXPECT_DOUBLE_EQ(peak.channels[1].coefficient, std::exp(-1.0 / 4800.0));

    // A rate of zero must not lead to a division by zero. The coefficient becomes 0 and its
    // complement 1, so a smoothed value follows its input at once, and the hold length is zero.
    ZePeakMeterSource silentRate;
    silentRate.Prepare(1, 0.0);
    EXPECT_EQ(silentRate.own.coefficient, 0.0);
    EXPECT_EQ(silentRate.own.oneMinusCoefficient, 1.0);
    EXPECT_EQ(silentRate.own.holdLength, 0);

    // The factors fit 192000 / rate rounded up: 44100 gives 4.35 and so 5, 48000 gives exactly 4,
    // and at 192000 no oversampling is left to do.
    struct Case
    {
        double rate;
        int32_t factor;
    } cases[] = {{44100.0, 5}, {48000.0, 4}, {96000.0, 2}, {192000.0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        ZeTruePeakMeterSource truePeak;
        truePeak.Prepare(2, c.rate);
        EXPECT_EQ(truePeak.GetOversamplingFactor(), c.factor);
    }
}

TEST(ZePluginMeterSourceTest, ChannelReadingsOfASourceWithoutChannelRecordsAreMinusOne)
{
    // Width is one figure for the channel pair, so preparing for two channels creates no channel
    // records. The value -1 lies outside the normal range of levels and cannot be mistaken for
    // silence.
    ZeWidthMeterSource width;
    width.Prepare(2, 48000.0);
    EXPECT_EQ(width.GetChannelLevel(0), -1.0);
    EXPECT_EQ(width.GetChannelPeak(1), -1.0);
    EXPECT_EQ(width.GetChannelHold(0), -1.0);
}

// [SECTION] gathering and histories -----------------------------------------------------------------

TEST(ZePluginMeterSourceTest, ABlockOfTwoAndAHalfPixelsWritesTwoCells)
{
    ZeLevelDetectorMeterSource source;
    // With 100 samples per pixel, 250 samples complete two cells and leave 50 samples gathered.
    // These must survive the end of the block for the second push to complete the third pixel.
    source.samplesPerPixel = 100;
    source.Prepare(1, 48000.0);
    source.SetHistoryLength(8);
    Signal s = Sine(1, 250, 1000.0, 0.5);
    source.PushBlock(s.pointers.data(), 250, 1);
    EXPECT_EQ(source.blockCounter, 2);
    EXPECT_EQ(source.own.historyPosition, 2);
    // The other half pixel completes with the next 50 samples.
    source.PushBlock(s.pointers.data(), 50, 1);
    EXPECT_EQ(source.blockCounter, 3);
}

TEST(ZePluginMeterSourceTest, AnEmptyChannelPointerIsGatheredAsTheFillValue)
{
    ZeGainMeterSource gain; // fill value 1.0 (unity gain)
    // A pixel is 64 samples and each push brings 32, so the readings appear after the second push.
    // Filling the empty channel with 0 would show as full gain reduction, while 1.0 reads as no
    // change.
    gain.samplesPerPixel = 64;
    gain.Prepare(2, 48000.0);
    std::vector<float> half(32, 0.25f);
    const float* pointers[2] = {half.data(), nullptr};
    gain.PushBlock(pointers, 32, 2);
    gain.PushBlock(pointers, 32, 2);
    EXPECT_FLOAT_EQ(float(gain.GetChannelPeak(0)), 0.25f);
    EXPECT_FLOAT_EQ(float(gain.GetChannelPeak(1)), 1.0f);
}

TEST(ZePluginMeterSourceTest, ResizingKeepsNewestCellsWhenScrollingAndFirstCellsWhenSweeping)
{
    ZeLevelDetectorMeterSource scrolling;
    scrolling.SetHistoryLength(8);
    for (int i = 0; i < 8; ++i)
        scrolling.own.history[size_t(i)] = float(i);
    scrolling.own.historyPosition = 6; // oldest is cell 6
    // Shrinking has to put the ring into time order before it drops cells, since the newest four
    // sit at indices 2 to 5. Taking the first or last four by index would keep the wrong ones.
    scrolling.SetHistoryLength(4);
    // Time order was 6 7 0 1 2 3 4 5: the four newest are 2 3 4 5.
    EXPECT_EQ(scrolling.own.history, (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(scrolling.own.historyPosition, 0);

    ZeLevelDetectorMeterSource sweeping;
    // A static history is drawn by position and not by age, so shrinking keeps the cells from the
    // left edge. The write position 6 lies beyond the new length and goes back to 0.
    sweeping.staticHistory = true;
    sweeping.SetHistoryLength(8);
    for (int i = 0; i < 8; ++i)
        sweeping.own.history[size_t(i)] = float(i);
    sweeping.own.historyPosition = 6;
    sweeping.SetHistoryLength(4);
    EXPECT_EQ(sweeping.own.history, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(sweeping.own.historyPosition, 0);
}

TEST(ZePluginMeterSourceTest, RestartingTheHistoryAtAPositionKeepsItsTimeOrder)
{
    // The cells are rotated so that the oldest lands at the requested position. For position 4 the
    // oldest value 3 goes to index 4 and the order wraps: 4 and 5 at indices 0 and 1, then 1 and
    // 2. A position of -1 leaves everything in place, while one at or past the cell count empties
    // the history but is still taken as the write position.
    struct Case
    {
        const char* name;
        int32_t position;
        std::vector<float> cells;
        int32_t writePosition;
    } cases[] = {
        {"to the front", 0, {3, 4, 5, 1, 2}, 0},
        {"to where it writes", 2, {1, 2, 3, 4, 5}, 2},
        {"to the last cell", 4, {4, 5, 1, 2, 3}, 4},
        {"none", -1, {1, 2, 3, 4, 5}, 2},
        {"at the cell count", 5, {}, 5},
        {"past the cell count", 9, {}, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A two-value source: both histories move alike.
        ZeWaveformMeterSource source;
        source.SetHistoryLength(5);
        source.own.history = {1, 2, 3, 4, 5};
        source.second.history = {10, 20, 30, 40, 50};
        source.own.historyPosition = 2; // the oldest cell is 3
        source.second.historyPosition = 2;
        source.RestartHistory(c.position);
        EXPECT_EQ(source.own.history, c.cells);
        EXPECT_EQ(source.own.historyPosition, c.writePosition);
        // The second history was filled with ten times the first, so the expected cells scale the
        // same way. If just one of the two were rotated, the traces would drift apart in time.
        std::vector<float> second(c.cells);
        for (float& v : second)
            v *= 10.0f;
        EXPECT_EQ(source.second.history, second);
        EXPECT_EQ(source.second.historyPosition, c.writePosition);
    }
}

TEST(ZePluginMeterSourceTest, ClearingTheHistoryFillsEveryCellWithTheStartLevel)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<ZePluginMeterSource> source;
        size_t cells;
    };
    Case cases[3] = {
        {"two traces", std::make_unique<ZeWaveformMeterSource>(), 5},
        {"a reduction kind starts at a gain of 1", std::make_unique<ZeGainReductionMeterSource>(), 5},
        {"no history", std::make_unique<ZeWaveformMeterSource>(), 0},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZePluginMeterSource& source = *c.source;
        source.Prepare(2, 48000.0);
        source.SetHistoryLength(static_cast<int32_t>(c.cells));
        for (ZeMeterValueBuffer* record : {&source.own, &source.second})
        {
            // The ramp makes the cells differ, so a cell that was missed is noticed. The write
            // position 3 is likewise neither the start nor the end of the five cells.
            for (size_t i = 0; i < record->history.size(); ++i)
                record->history[i] = 0.25f * static_cast<float>(i);
            record->historyPosition = 3;
        }
        // Clearing overwrites the cells in place. A reallocation would be counted here, so the
        // history has to keep its storage.
        const ZeAllocationCount count;
        source.ClearHistory();
        EXPECT_EQ(count.Count(), 0);
        EXPECT_EQ(source.own.history, std::vector<float>(c.cells, source.fillValue));
        EXPECT_EQ(source.own.historyPosition, c.cells > 0 ? 0 : 3) << "a history without cells is left alone";
        // The second record is checked just for kinds that draw two traces. The gain reduction
        // source goes without this check.
        if (source.hasSecondHistory)
        {
            EXPECT_EQ(source.second.history, std::vector<float>(c.cells, source.fillValue));
            EXPECT_EQ(source.second.historyPosition, c.cells > 0 ? 0 : 3);
        }
    }
    EXPECT_EQ(cases[1].source->fillValue, 1.0f);

    // A meter clears its source's history; one without a source has nothing to clear.
    ZeLevelDetectorMeterSource source;
    source.Prepare(1, 48000.0);
    source.SetHistoryLength(4);
    source.own.history.assign(4, 0.5f);
    source.own.historyPosition = 2;
    ZePluginGraphMeter view(ZeString("Level"));
    // This first call runs while the view has no source and must simply return. The second one,
    // after the source is attached, does the work that is checked.
    view.ClearHistory();
    view.source = &source;
    view.ClearHistory();
    EXPECT_EQ(source.own.history, std::vector<float>(4, source.fillValue));
    EXPECT_EQ(source.own.historyPosition, 0);
}

TEST(ZePluginMeterSourceTest, ANewPreparationDropsAWrittenHistoryAndTheGraphSizesItAgain)
{
    // A write position of 0 counts as nothing written, so that history keeps its five cells
    // through the new preparation. Any other position means the cells hold data gathered at the
    // old rate, and both histories are emptied.
    struct Case
    {
        const char* name;
        int32_t writePosition;
        size_t cellsAfter;
    } cases[] = {
        {"nothing written yet", 0, 5},
        {"written to cell 2", 2, 0},
        {"written to the last cell", 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeWaveformMeterSource source;
        source.Prepare(2, 44100.0);
        source.SetHistoryLength(5);
        source.own.history = {1, 2, 3, 4, 5};
        source.second.history = {10, 20, 30, 40, 50};
        source.own.historyPosition = c.writePosition;
        source.second.historyPosition = c.writePosition;
        source.Prepare(2, 48000.0);
        EXPECT_EQ(source.own.history.size(), c.cellsAfter);
        EXPECT_EQ(source.second.history.size(), c.cellsAfter);
        EXPECT_EQ(source.own.historyPosition, 0);
        EXPECT_EQ(source.second.historyPosition, 0);
    }

    // The time graph that shows the source gives it a history of its length again at its next
    // update, filled with silence: the graph starts over at the new rate instead of going blank.
    ZeWaveformMeterSource source;
    source.Prepare(1, 44100.0);
    ZePluginGraphMeter view(ZeString("Waveform"));
    view.meterSource = &source;
    // The view keeps its own length of 6. That is what lets it restore the source's history after
    // Prepare has emptied it, since the source no longer holds the size at that point.
    view.SetHistoryLength(6);
    source.own.history.assign(6, 0.75f);
    source.own.historyPosition = 3;
    source.Prepare(1, 48000.0);
    ASSERT_TRUE(source.own.history.empty());
    // The refresh does two things: it gives the source its six cells again, and it copies them in
    // time order for drawing. None of the old 0.75 may show up in that copy.
    view.RefreshHistory();
    EXPECT_EQ(source.own.history.size(), 6u);
    EXPECT_EQ(view.graph.pointCount, 6);
    for (float cell : view.ordered)
        EXPECT_EQ(cell, source.fillValue);
}

TEST(ZePluginMeterSourceTest, RestartingTheHistoryStartsThePixelBeingGatheredAgain)
{
    ZeLevelDetectorMeterSource source;
    source.samplesPerPixel = 100;
    source.Prepare(1, 48000.0);
    source.SetHistoryLength(8);
    Signal s = Sine(1, 60, 1000.0, 0.5);
    source.PushBlock(s.pointers.data(), 60, 1);
    // The position -1 moves no cells, but the restart still throws away the 60 samples gathered so
    // far. The next 60 then count from zero, and 40 more are needed to reach the 100 of a pixel.
    source.RestartHistory(-1);
    // Without the restart these 60 samples would complete the pixel.
    source.PushBlock(s.pointers.data(), 60, 1);
    EXPECT_EQ(source.blockCounter, 0);
    source.PushBlock(s.pointers.data(), 40, 1);
    EXPECT_EQ(source.blockCounter, 1);
}

TEST(ZePluginMeterSourceTest, HistoryCellsAreClampedToTheDisplayScale)
{
    ZeLevelDetectorMeterSource source;
    source.samplesPerPixel = 16;
    source.Prepare(1, 48000.0);
    source.SetHistoryLength(4);
    std::vector<float> silence(16, 0.0f);
    const float* p = silence.data();
    source.PushBlock(&p, 16, 1);
    // 20 log10(1e-20) over an 80 dB floor would be -4.0, far below the bar.
    EXPECT_EQ(source.own.history[0], 0.0f);
    // MapToDisplay limits its result to 0..1 at both ends: silence stays on the bottom line and a
    // level of 4, about 12 dB over full scale, stays at the top.
    EXPECT_EQ(source.MapToDisplay(0.0), 0.0);
    EXPECT_EQ(source.MapToDisplay(4.0), 1.0);
}

TEST(ZePluginMeterSourceTest, FixedAndRangeMappingsOfEachKindAreUnclamped)
{
    ZePeakMeterSource peak;
    ZeTruePeakMeterSource truePeak;
    ZeMidMeterSource mid;
    ZeSideMeterSource side;
    ZeCrestMeterSource crest;
    ZeSaturationMeterSource saturation;
    ZeLevelDetectorMeterSource detector;
    ZeGainReductionMeterSource reduction;
    ZeGainMeterSource gain;
    // The gain source has limits of its own, a span of 54 dB from -36 to 18. Both mappings use (dB
    // + 36) / 54, so 0 dB sits at 36 / 54 and the panel's range set in the loop has no effect on
    // it.
    gain.minimumDecibels = -36.0;
    gain.maximumDecibels = 18.0;
    ZeWaveformMeterSource waveform;
    ZeModulatorLevelMeterSource modulatorLevel;
    ZeModulatorValueMeterSource modulatorValue;
    struct Case
    {
        const char* name;
        ZePluginMeterSource* source;
        double level;
        double fixed;
        double range;
    };
    // The panel's range is 60 dB for every source below; 0.1 is -20 dB.
    const Case cases[] = {
        {"peak silence", &peak, 0.0, -4.0, -400.0 / 60.0 + 1.0},
        {"peak full scale", &peak, 1.0, 1.0, 1.0},
        {"peak -20 dB", &peak, 0.1, 0.75, 2.0 / 3.0},
        {"true peak -20 dB", &truePeak, 0.1, 0.75, 2.0 / 3.0},
        {"mid -20 dB", &mid, 0.1, 0.75, 2.0 / 3.0},
        {"side full scale", &side, 1.0, 1.0, 1.0},
        {"crest -20 dB", &crest, 0.1, 0.5, 2.0 / 3.0},
        {"saturation -20 dB", &saturation, 0.1, 0.5, 2.0 / 3.0},
        {"detector full scale", &detector, 1.0, 1.0, 1.0},
        {"reduction -20 dB", &reduction, 0.1, 0.0, 2.0 / 3.0},
        {"reduction +20 dB", &reduction, 10.0, 2.0, 4.0 / 3.0},
        {"gain own range 0 dB", &gain, 1.0, 36.0 / 54.0, 36.0 / 54.0},
        {"gain above its range", &gain, 100.0, 76.0 / 54.0, 76.0 / 54.0},
        {"waveform keeps the level", &waveform, 0.25, 0.25, 0.25},
        {"modulator level -20 dB", &modulatorLevel, 0.1, 0.75, 2.0 / 3.0},
        {"modulator level silence", &modulatorLevel, 0.0, -4.0, -400.0 / 60.0 + 1.0},
        {"modulator value keeps the value", &modulatorValue, 0.25, 0.25, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.source->levelFloor = -60.0;
        EXPECT_NEAR(c.source->MapFixed(c.level), c.fixed, 1e-12);
        EXPECT_NEAR(c.source->MapToRange(c.level), c.range, 1e-12);
    }
    // The fixed scales multiply by 0.0125, 0.025 and 0.05; at these levels a division by 80, 40
    // and 20 would give the neighbouring double.
    EXPECT_EQ(peak.MapFixed(0.003), 0.3692803136799156);
    EXPECT_EQ(detector.MapFixed(0.009), -0.02287874528033758);
    EXPECT_EQ(reduction.MapFixed(0.011), -0.9586073148417751);
    // The base measuring object keeps the level in both mappings.
    const ZeMeterSource& base = waveform;
    EXPECT_EQ(base.MapFixed(3.0), 3.0);
    // A modulator's value is drawn where it lies on the graph's percent axis, clamped to it.
    for (const double v : {0.0, 0.25, 0.5, 1.0})
        EXPECT_EQ(modulatorValue.MapToDisplay(v), v);
    EXPECT_EQ(modulatorValue.MapToDisplay(-0.5), 0.0);
    EXPECT_EQ(modulatorValue.MapToDisplay(2.0), 1.0);
}

TEST(ZePluginMeterSourceTest, BarsClampThePanelRangeAndTheReductionKindsTheirFixedScale)
{
    // Peak bars follow the panel's range, while the two reduction kinds keep their fixed scale.
    // All three get the same 60 dB floor, so the kinds that should ignore it would be caught using
    // it.
    ZePeakMeterSource peak;
    ZeGainReductionMeterSource reduction;
    ZeSaturationMeterSource saturation;
    for (ZePluginMeterSource* s : std::initializer_list<ZePluginMeterSource*>{&peak, &reduction, &saturation})
        s->levelFloor = -60.0;
    EXPECT_EQ(peak.TransformValue(0.0), 0.0);
    EXPECT_EQ(peak.TransformValue(4.0), 1.0);
    EXPECT_NEAR(peak.TransformValue(0.1), 2.0 / 3.0, 1e-12);
    // A gain of -6 dB on the 20 dB scale, -20 dB on the 40 dB scale of saturation; the panel's
    // 60 dB range does not move them.
    EXPECT_NEAR(reduction.TransformValue(std::pow(10.0, -6.0 / 20.0)), 14.0 / 20.0, 1e-12);
    // A gain of 2 is about +6 dB and would map to 1.3, so it is held at 1. At the other end, 1e-9
    // is -180 dB and is held at 0.
    EXPECT_EQ(reduction.TransformValue(2.0), 1.0);
    EXPECT_NEAR(saturation.TransformValue(0.1), 0.5, 1e-12);
    EXPECT_EQ(saturation.TransformValue(1e-9), 0.0);
}

// [SECTION] level readings --------------------------------------------------------------------------

TEST(ZePluginMeterSourceTest, PeakReadingsOfSineSquareAndNoiseMatchTheirAmplitudes)
{
    // The sine runs at 997 Hz, which does not divide the rate evenly, so its samples fall at many
    // phases and come close to the crest. A frequency with few distinct phases could miss it by
    // more than the tolerance.
    struct Case
    {
        const char* name;
        Signal signal;
        double peak;
    } cases[] = {
        {"sine -6 dB", Sine(2, 4800, 997.0, 0.5), 0.5},
        {"square -12 dB", Square(2, 4800, 96, 0.25), 0.25},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZePeakMeterSource peak;
        // A pixel of 240 samples lets the signal complete 20 pixels. The default block of 512
        // spans pixel borders, so the readings also depend on the gathering across blocks.
        peak.samplesPerPixel = 240;
        peak.Prepare(2, 48000.0);
        Feed(peak, c.signal);
        EXPECT_NEAR(peak.GetPeakLevel(), c.peak, 1e-3);
        EXPECT_NEAR(peak.GetLevel(), c.peak, 1e-3);
        EXPECT_NEAR(peak.GetChannelPeak(1), c.peak, 1e-3);
        EXPECT_NEAR(peak.GetSourceMaximum(), c.peak, 1e-3);
    }
    // Uniform noise in [-a, a]: the peak of 4800 samples lies within 0.1 % of a.
    Signal noise(1, 4800);
    // The seed is fixed, so the largest sample is the same on each run with the same standard
    // library. The tolerance of 0.003 is one percent of the amplitude.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    for (float& x : noise.data[0])
        x = u(random);
    ZePeakMeterSource peak;
    peak.Prepare(1, 48000.0);
    Feed(peak, noise);
    EXPECT_NEAR(peak.GetSourceMaximum(), 0.3, 0.3e-2);
}

TEST(ZePluginMeterSourceTest, TruePeakOfAnInterSampleSineIsWithinTwoTenthsOfADecibelOfLibebur128)
{
    // A sine at a quarter of the rate, phase 45 degrees: every sample sits at 0.707 of the crest.
    Signal s(2, 48000);
    // The samples fall at 45, 135, 225 and 315 degrees, so none exceeds 0.9 x 0.707 = 0.636. A
    // plain sample peak would read about 3 dB low, and the 0.2 dB tolerance can be met just by
    // interpolating between samples.
    for (int32_t i = 0; i < s.Length(); ++i)
        for (auto& c : s.data)
            c[size_t(i)] = float(0.9 * std::sin(2.0 * kPi * 12000.0 * i / 48000.0 + kPi / 4));
    ZeTruePeakMeterSource truePeak;
    truePeak.Prepare(2, 48000.0);
    Feed(truePeak, s);
    const Reference ref = MeasureWithLibebur128(s, 48000.0);
    EXPECT_NEAR(ToDb(truePeak.GetSourceMaximum()), ToDb(ref.truePeak), 0.2);
    // The second comparison uses the known amplitude, so the result does not rest on the library
    // alone.
    EXPECT_NEAR(ToDb(truePeak.GetSourceMaximum()), ToDb(0.9), 0.2);
}

TEST(ZePluginMeterSourceTest, WaveformOfABlockBelowZeroReportsItsAbsoluteRange)
{
    ZeWaveformMeterSource waveform;
    waveform.Prepare(1, 48000.0);
    // A range wholly below zero is turned into magnitudes: -0.8 to -0.2 becomes 0.2 to 0.8. The
    // second range crosses zero, so its smallest magnitude is 0 and its largest is 0.6.
    waveform.SetLevelRange(-0.8, -0.2, 16);
    EXPECT_NEAR(waveform.GetLevel(), 0.2, 1e-12);
    EXPECT_NEAR(waveform.GetPeakLevel(), 0.8, 1e-12);
    waveform.SetLevelRange(-0.3, 0.6, 16);
    EXPECT_NEAR(waveform.GetLevel(), 0.0, 1e-12);
    EXPECT_NEAR(waveform.GetPeakLevel(), 0.6, 1e-12);
}

TEST(ZePluginMeterSourceTest, WidthOfMonoEqualAndInvertedChannels)
{
    EXPECT_EQ(ZeWidthMeterSource::WidthOf(1.0, 0.0), 0.0);
    EXPECT_EQ(ZeWidthMeterSource::WidthOf(0.0, 1.0), 1.0);
    // The scale is not linear: equal arguments give 0.75 and not one half. The next line has equal
    // arguments too, but both are so small that the width is reported as 0, which keeps
    // near-silence from showing as wide.
    EXPECT_EQ(ZeWidthMeterSource::WidthOf(0.5, 0.5), 0.75);
    EXPECT_EQ(ZeWidthMeterSource::WidthOf(5e-5, 5e-5), 0.0);

    ZeWidthMeterSource width;
    // Prefiltering is switched off so that the sine reaches the measurement unchanged. The second
    // channel is then the exact negative of the first, which is the widest possible signal.
    width.prefiltering = false;
    width.samplesPerPixel = 240;
    width.Prepare(2, 48000.0);
    Signal s = Sine(2, 24000, 440.0, 0.5);
    for (float& x : s.data[1])
        x = -x;
    Feed(width, s);
    EXPECT_NEAR(width.GetLevel(), 1.0, 1e-6);
    // Values near the ends of the scale read as words instead of numbers: 0.0005 counts as mono
    // and 0.8 already as inverted.
    EXPECT_EQ(width.GetValueText(0.0005, true), ZeString("mono"));
    EXPECT_EQ(width.GetValueText(0.8, true), ZeString("inv"));
}

// The loudness texts: the display range maps a loudness source's 0..1 value to LU, a loudness
// range is its LU itself; a value at or below the floor, or one that is no number, reads "silence".
TEST(ZePluginMeterSourceTest, LoudnessTextsReadSilenceAtTheFloor)
{
    ZeLoudnessMeterSource loudness;
    ZeLoudnessRangeMeterSource range;
    struct Case
    {
        const char* name;
        const ZePluginMeterSource* source;
        double value;
        bool unit;
        const char* expected;
    };
    // The loudness source spans -36 to 18 LU, so 0.5 is -36 + 27 = -9.0 and 1.0 is 18.0. The
    // not-a-number rows need a check of their own, as an ordinary "value <= floor" comparison is
    // false for NaN.
    const Case cases[] = {
        {"loudness at the floor", &loudness, 0.0, true, "silence"},
        {"loudness not a number", &loudness, std::nan(""), true, "silence"},
        {"loudness mid range", &loudness, 0.5, true, "-9.0 LU"},
        {"loudness without unit", &loudness, 1.0, false, "18.0"},
        {"range of nothing", &range, 0.0, true, "silence"},
        {"range below the floor", &range, 1e-11, false, "silence"},
        {"range not a number", &range, std::nan(""), true, "silence"},
        {"range of seven", &range, 7.0, true, "7.0 LU"},
        {"range without unit", &range, 3.5, false, "3.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.source->GetValueText(c.value, c.unit).ToUTF8(), c.expected);
    }
}

// The mid source measures the channels' sum and the side source their difference: two identical
// channels give a silent side and inverted ones a silent mid.
TEST(ZePluginMeterSourceTest, MidAndSideOfEqualAndInvertedChannels)
{
    struct Case
    {
        const char* name;
        bool inverted;
        bool side;
        bool silent;
    };
    const Case cases[] = {
        {"equal channels, side", false, true, true},
        {"equal channels, mid", false, false, false},
        {"inverted channels, side", true, true, false},
        {"inverted channels, mid", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZePluginMeterSource> source;
        if (c.side)
            source = std::make_unique<ZeSideMeterSource>();
        else
            source = std::make_unique<ZeMidMeterSource>();
        source->samplesPerPixel = 240;
        source->Prepare(2, 48000.0);
        Signal s = Sine(2, 24000, 440.0, 0.5);
        if (c.inverted)
            for (float& x : s.data[1])
                x = -x;
        Feed(*source, s);
        // Silence is compared exactly. Negating a float loses nothing, so equal or inverted
        // samples cancel to a true zero. The audible cases are checked just for being well above
        // zero, because their precise level is not the point here.
        if (c.silent)
            EXPECT_EQ(source->GetLevel(), 0.0);
        else
            EXPECT_GT(source->GetLevel(), 0.4);
    }
}

TEST(ZePluginMeterSourceTest, CrestOfSilenceSquareAndSine)
{
    struct Case
    {
        const char* name;
        Signal signal;
        bool plus3dB;
        double crest;
        double tolerance;
    } cases[] = {
        {"silence", Signal(1, 9600), false, 1.0, 1e-9},
        {"square", Square(1, 9600, 96, 1.0), false, 1.0, 1e-3},
        {"sine", Sine(1, 9600, 1000.0, 1.0), false, 0.7071, 3e-3},
        {"sine +3 dB", Sine(1, 9600, 1000.0, 1.0), true, 0.9988, 4e-3},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCrestMeterSource crest;
        crest.prefiltering = false;
        crest.plus3dB = c.plus3dB;
        crest.Prepare(1, 48000.0);
        Feed(crest, c.signal, 480);
        EXPECT_NEAR(crest.GetLevel(), c.crest, c.tolerance);
    }
}

TEST(ZePluginMeterSourceTest, GainReductionOfAZeroGainIsTheLargestFactor)
{
    ZeGainReductionMeterSource reduction;
    reduction.Prepare(1, 48000.0);
    std::vector<float> zero(64, 0.0f);
    const float* p = zero.data();
    reduction.Process(&p, 64, 1);
    // The source keeps the factor 1 / gain, so its maximum grows as the gain falls, and a gain of
    // zero is capped at 100000 instead of dividing by zero. The level is turned back into a gain,
    // 1 / 100000 = 1e-5.
    EXPECT_DOUBLE_EQ(reduction.GetSourceMaximum(), 100000.0);
    EXPECT_NEAR(reduction.GetLevel(), 1e-5, 1e-12);
    // A gain of 0.5 reads back as 0.5 (6 dB of reduction).
    ZeGainReductionMeterSource half;
    half.Prepare(1, 48000.0);
    std::vector<float> g(64, 0.5f);
    p = g.data();
    half.Process(&p, 64, 1);
    EXPECT_DOUBLE_EQ(half.GetLevel(), 0.5);
}

TEST(ZePluginMeterSourceTest, AResetSourceReadsItsStartLevel)
{
    const std::vector<float> half(64, 0.5f);
    const float* p[2] = {half.data(), half.data()};
    struct Case
    {
        const char* name;
        std::unique_ptr<ZePluginMeterSource> source;
        double level;
    };
    Case cases[] = {
        // A gain of 1: no reduction, not the largest one a gain of 0 would be.
        {"gain reduction", std::make_unique<ZeGainReductionMeterSource>(), 1.0},
        {"gain", std::make_unique<ZeGainMeterSource>(), 1.0},
        {"peak", std::make_unique<ZePeakMeterSource>(), 0.0},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZePluginMeterSource& source = *c.source;
        source.Prepare(2, 48000.0);
        // Some signal goes in first, so that the reset has something to remove. A freshly prepared
        // source would not show whether Reset restores anything.
        source.Process(p, 64, 2);
        source.Reset();
        EXPECT_DOUBLE_EQ(source.GetLevel(), c.level);
        for (int32_t channel = 0; channel < static_cast<int32_t>(source.channels.size()); ++channel)
        {
            EXPECT_DOUBLE_EQ(source.GetChannelLevel(channel), c.level);
            // Just the level goes back to the kind's start value. Peak, hold and maximum go to 0
            // for all three kinds, including those whose level starts at 1.
            EXPECT_EQ(source.GetChannelPeak(channel), 0.0);
            EXPECT_EQ(source.GetChannelHold(channel), 0.0);
        }
        EXPECT_EQ(source.GetSourceMaximum(), 0.0);
    }
}

// One block's level into a channel record, by each rule: the value field keeps the largest level
// or the latest; the reduction rules keep 1 / gain, the limited one counting a gain a hair below 1
// as none and holding its energy to 100 x 100.
TEST(ZePluginMeterSourceTest, ChannelUpdateRulesFillTheChannelRecord)
{
    using Rule = ZePluginMeterSource::ChannelUpdate;
    // Energy is the square of what the rule stores: 0.5 squared is 0.25, and its reciprocal 2
    // squared is 4. For silence the reciprocal is 100000, whose square 1e10 is kept by the plain
    // rule and cut to 10000 by the limited one, while the held value stays 100000 in both.
    struct Case
    {
        const char* name;
        Rule rule;
        double level;
        double energy;
        double held;
        double value;
    };
    const Case cases[] = {
        {"peak keeps the maximum", Rule::Peak, 0.5, 0.25, 0.5, 0.8},
        {"latest takes the level", Rule::Latest, 0.5, 0.25, 0.5, 0.5},
        {"reduction of silence", Rule::Reduction, 0.0, 1e10, 100000.0, 100000.0},
        {"limited reduction of silence", Rule::LimitedReduction, 0.0, 10000.0, 100000.0, 100000.0},
        {"limited: 0.999995 is no reduction", Rule::LimitedReduction, 0.999995, 1.0, 1.0, 1.0},
        {"reduction of half the gain", Rule::Reduction, 0.5, 4.0, 2.0, 2.0},
        {"limited reduction of half the gain", Rule::LimitedReduction, 0.5, 4.0, 2.0, 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGainReductionMeterSource source;
        source.Prepare(1, 48000.0);
        // The rule is a plain field, so one kind of source can stand in for all of them and the
        // outcome depends on the rule alone.
        source.channelUpdate = c.rule;
        ZeMeterValueBuffer& r = source.channels[0];
        // The record starts with a value of 0.8 so that keeping and replacing can be told apart: a
        // level of 0.5 leaves 0.8 under the peak rule and gives 0.5 under the latest rule.
        r.peak = 0.8;
        r.meanSquare = 0.0;
        r.heldValue = 0.0;
        source.PushValue(0, c.level, 64);
        EXPECT_NEAR(r.meanSquare, c.energy, c.energy * 1e-12);
        EXPECT_DOUBLE_EQ(r.heldValue, c.held);
        EXPECT_DOUBLE_EQ(r.peak, c.value);
    }
    // The energy falls from 1.0 by the decay per sample but never below the new square.
    ZeGainReductionMeterSource source;
    source.Prepare(1, 48000.0);
    source.channelUpdate = Rule::Peak;
    source.channels[0].meanSquare = 1.0;
    // Over 512 samples this coefficient decays the energy to about 1.0 x e^-2 = 0.135. That is
    // below the new square of 0.25, so the new square wins.
    source.channels[0].coefficient = 0.9961014;
    source.PushValue(0, 0.5, 512);
    EXPECT_DOUBLE_EQ(source.channels[0].meanSquare, 0.25);
    EXPECT_EQ(ZeGainReductionMeterSource().channelUpdate, Rule::LimitedReduction);
    EXPECT_EQ(ZeSaturationMeterSource().channelUpdate, Rule::Reduction);
    EXPECT_EQ(ZeLevelDetectorMeterSource().channelUpdate, Rule::Peak);
}

// [SECTION] loudness --------------------------------------------------------------------------------

TEST(ZePluginMeterSourceTest, LoudnessOfToneAndPinkNoiseMatchesLibebur128)
{
    struct Case
    {
        const char* name;
        Signal signal;
    } cases[] = {
        {"1 kHz at -20 dBFS", Sine(2, 48000 * 12, 1000.0, 0.1)},
        {"pink noise", PinkNoise(2, 48000 * 12, 0.05, 11)},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Reference ref = MeasureWithLibebur128(c.signal, 48000.0);
        ZeLoudnessMeterSource momentary, shortTerm, integrated;
        // The modes used here are 1 for short-term and 3 for integrated, while the first source
        // keeps the mode it was built with, which is compared with the momentary reference.
        shortTerm.mode = 1;
        integrated.mode = 3;
        ZeLoudnessRangeMeterSource range;
        for (ZePluginMeterSource* s :
             {static_cast<ZePluginMeterSource*>(&momentary), static_cast<ZePluginMeterSource*>(&shortTerm),
              static_cast<ZePluginMeterSource*>(&integrated), static_cast<ZePluginMeterSource*>(&range)})
        {
            s->samplesPerPixel = 480;
            s->Prepare(2, 48000.0);
            Feed(*s, c.signal);
        }
        // The source reports loudness relative to its target of -23 LUFS, whereas the library
        // gives absolute values. Subtracting 23 brings both to the same scale.
        EXPECT_NEAR(momentary.GetRelativeLoudness() - 23.0, ref.momentary, 0.1);
        EXPECT_NEAR(shortTerm.GetRelativeLoudness() - 23.0, ref.shortTerm, 0.1);
        EXPECT_NEAR(integrated.GetRelativeLoudness() - 23.0, ref.integrated, 0.1);
        EXPECT_NEAR(range.range, ref.range, 0.1);
    }
}

TEST(ZePluginMeterSourceTest, LoudnessWeightsSurroundChannelsAndClampsSilence)
{
    ZeLoudnessMeterSource five;
    // The test signal is constant, and the K-weighting's high-pass would remove it. With the
    // filter off, the power is simply 0.1 squared.
    five.prefiltering = false;
    five.Prepare(5, 48000.0);
    Signal s(5, 19200);
    // Channel index 3 of five is a surround channel, which BS.1770 weights by 1.41. That gives 10
    // log10(0.0141) = -18.51, and relative to -23 + 0.691 it reads about 3.80. The 19200 samples
    // are exactly one 400 ms window.
    for (float& x : s.data[3])
        x = 0.1f;
    Feed(five, s);
    // Power 0.01 x 1.41 on one surround channel.
    EXPECT_NEAR(five.GetRelativeLoudness(), 10.0 * std::log10(0.0141) - (-23.0 + 0.691), 1e-3);

    ZeLoudnessMeterSource silent;
    silent.Prepare(2, 48000.0);
    Feed(silent, Signal(2, 4800));
    EXPECT_EQ(silent.GetLevel(), 0.0);
    EXPECT_EQ(silent.GetValueText(0.0, true), ZeString("silence"));

    ZeLoudnessMeterSource unknownMode;
    // A mode outside the known ones must not pick a random measure. The source reads 0 even though
    // the signal fed to it is loud.
    unknownMode.mode = 7;
    unknownMode.Prepare(2, 48000.0);
    Feed(unknownMode, Sine(2, 4800, 1000.0, 0.5));
    EXPECT_EQ(unknownMode.GetLevel(), 0.0);
}

// The mode is stored by name and read back through the shared name table in any case; a missing
// key or an unknown name keeps the mode.
TEST(ZePluginMeterSourceTest, LoudnessModeRoundTripsByName)
{
    ZeLoudnessMeterSource saved;
    saved.mode = 2;
    ZeXMLElement element(ZeString("Meter"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    saved.Store(save);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString(ZeString("Mode")), ZeString()), ZeString("ShortTerm max"));
    struct Case
    {
        const char* name;
        const char* text; // null: no "Mode" key
        int32_t expected;
    } cases[] = {{"saved", "ShortTerm max", 2},
                 {"any case", "INTEGRATED", 3},
                 {"the first name", "momentary", 0},
                 {"unknown", "Loudest", 1},
                 {"missing", nullptr, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement loaded(ZeString("Meter"));
        if (c.text != nullptr)
            loaded.SetAttribute(ZeHashedString(ZeString("Mode")), ZeVariant(ZeString::FromUTF8(c.text)));
        ZeLoudnessMeterSource source;
        // Loading starts from mode 1, which none of the recognised names in the table stands for.
        // A result of 1 therefore means that the mode was kept, and any other value came from the
        // text.
        source.mode = 1;
        ZeStoreContext load{0, &loaded};
        source.Store(load);
        EXPECT_EQ(source.mode, c.expected);
    }
}

TEST(ZePluginMeterSourceTest, LoudnessAtItsTargetSitsAtTwoThirdsAndShortTermMaxHolds)
{
    // A 1 kHz sine at -18 LUFS: K-weighting adds about 0.69 dB at 1 kHz, so 10 log10(2 x a^2 / 2)
    // - 0.691 + 0.691 = -18 gives a = 10^(-18/20).
    ZeLoudnessMeterSource source;
    source.target = -18.0;
    // Four seconds are fed so that the 3 s short-term window is completely filled with the tone.
    source.mode = 1;
    source.Prepare(2, 48000.0);
    const double a = std::pow(10.0, -18.0 / 20.0);
    Feed(source, Sine(2, 48000 * 4, 1000.0, a));
    // The display spans -36 to 18 LU around the target, so a signal exactly at the target is 0 LU
    // and sits at 36 / 54.
    EXPECT_NEAR(source.GetLevel(), 36.0 / 54.0, 0.004);

    ZeLoudnessMeterSource held;
    held.mode = 2;
    held.Prepare(2, 48000.0);
    Feed(held, Sine(2, 48000 * 3, 1000.0, 0.5));
    const double loud = held.GetLevel();
    // Three seconds of silence push the tone out of the short-term window, so a source that showed
    // the current loudness would drop. Mode 2 has to hold its largest value.
    Feed(held, Signal(2, 48000 * 3));
    // The filters' tails may still lift it a hair; it never falls.
    EXPECT_GE(held.GetLevel(), loud);
}

TEST(ZePluginMeterSourceTest, PLRIsZeroForSilenceAndTwentyForFullScaleAtMinus20LUFS)
{
    // The first argument is the linear peak and the second a mean power. Full scale is 0 dB, and
    // the power is chosen so that 10 log10(power) - 0.691 is -20, so the ratio is 0 - (-20) = 20.
    EXPECT_NEAR(ZePLRMeterSource::Ratio(1.0, std::pow(10.0, (-20.0 + 0.691) / 10.0)), 20.0, 1e-9);
    ZePLRMeterSource silent;
    silent.Prepare(2, 48000.0);
    // Silence has no finite peak or loudness in decibels, so the difference has to be caught and
    // shown as 0.
    Feed(silent, Signal(2, 48000));
    EXPECT_EQ(silent.GetLevel(), 0.0);
}

// [SECTION] audio thread ----------------------------------------------------------------------------

TEST(ZePluginMeterSourceTest, FeedingBlocksUpTo1024SamplesAllocatesNothing)
{
    std::vector<std::unique_ptr<ZePluginMeterSource>> sources;
    sources.push_back(std::make_unique<ZePeakMeterSource>());
    sources.push_back(std::make_unique<ZeTruePeakMeterSource>());
    sources.push_back(std::make_unique<ZeWaveformMeterSource>());
    sources.push_back(std::make_unique<ZeMidMeterSource>());
    sources.push_back(std::make_unique<ZeSideMeterSource>());
    sources.push_back(std::make_unique<ZeWidthMeterSource>());
    sources.push_back(std::make_unique<ZeCrestMeterSource>());
    sources.push_back(std::make_unique<ZeGainReductionMeterSource>());
    sources.push_back(std::make_unique<ZeSaturationMeterSource>());
    sources.push_back(std::make_unique<ZeGainMeterSource>());
    sources.push_back(std::make_unique<ZeLevelDetectorMeterSource>());
    // The four loudness modes get a source each, because they can take different paths while being
    // fed.
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        auto loudness = std::make_unique<ZeLoudnessMeterSource>();
        loudness->mode = mode;
        sources.push_back(std::move(loudness));
    }
    sources.push_back(std::make_unique<ZeLoudnessRangeMeterSource>());
    sources.push_back(std::make_unique<ZePLRMeterSource>());
    for (auto& s : sources)
    {
        s->samplesPerPixel = 240;
        s->Prepare(2, 48000.0);
        // Histories are sized here, before counting starts, since this is where memory may be
        // allocated. Feeding afterwards writes into cells that already exist.
        s->SetHistoryLength(300);
    }
    const Signal signal = PinkNoise(2, 1024, 0.2, 3);
    // The first pass is counted separately from the later ones, so that an allocation made once on
    // first use is found as well as one made on each block.
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (auto& s : sources)
                for (int32_t n : {1, 64, 240, 1000, 1024})
                {
                    s->PushBlock(signal.pointers.data(), n, 2);
                    s->PushBlock(nullptr, n, 2);
                    s->PushChannel(0, signal.pointers[0], n);
                    s->PushChannel(1, nullptr, n);
                }
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}

TEST(ZePluginMeterSourceTest, MoreChannelsThanPreparedAreCutOffUntilTheGuiThreadGrowsTheSource)
{
    ZePeakMeterSource source;
    source.Prepare(2, 48000.0);
    const Signal four = Sine(4, 256, 1000.0, 0.5);
    {
        const ZeAllocationCount count;
        // Four channels arrive at a source prepared for two. The surplus ones are ignored, because
        // making room for them would allocate memory while audio is being processed.
        source.PushBlock(four.pointers.data(), 256, 4);
        EXPECT_EQ(count.Count(), 0);
    }
    EXPECT_EQ(source.channels.size(), 2u) << "the audio thread never grows the source";
    // The panel's set-up grows it (under its lock) for the new count.
    source.SetChannels(4, 48000.0);
    ASSERT_EQ(source.channels.size(), 4u);
    source.PushBlock(four.pointers.data(), 256, 4);
    // Channel 3 had no record before the growth, so reading 0.5 there shows that the new records
    // are also fed.
    EXPECT_NEAR(source.GetChannelPeak(3), 0.5, 1e-3);
}

TEST(ZePluginMeterSourceTest, TheSmoothingStagesOfTheSingleStereoAndDualKinds)
{
    // Never set up: window 256 and the 1/256 coefficients, which add up to 1.
    ZeGainMeterSource single;
    // A source that was never prepared still holds usable smoothing values, so reading or feeding
    // it early does not work with an empty coefficient.
    EXPECT_EQ(single.own.holdLength, 256);
    EXPECT_DOUBLE_EQ(single.own.oneMinusCoefficient, 1.0 - std::exp(-1.0 / 256.0));
    EXPECT_DOUBLE_EQ(single.own.coefficient, std::exp(-1.0 / 256.0));
    // The stereo kind: 100 ms per channel and its extra 20 ms stage.
    ZePeakMeterSource stereo;
    stereo.Prepare(2, 44100.0);
    // At 44.1 kHz, 100 ms are 4410 samples, the two-second hold is 88200 and the 20 ms stage is
    // 882. A rate other than 48 kHz shows that these lengths follow the rate.
    EXPECT_DOUBLE_EQ(stereo.channels[0].coefficient, std::exp(-1.0 / 4410.0));
    EXPECT_EQ(stereo.channels[0].holdLength, 88200);
    EXPECT_DOUBLE_EQ(stereo.decay.coefficient, std::exp(-1.0 / 882.0));
    EXPECT_DOUBLE_EQ(stereo.decay.coefficient + stereo.decay.oneMinusCoefficient, 1.0);
    // The dual kind: its second stage is set up like the first, with a history of its own.
    ZeWaveformMeterSource dual;
    dual.Prepare(1, 44100.0);
    EXPECT_DOUBLE_EQ(dual.second.coefficient, dual.own.coefficient);
    EXPECT_EQ(dual.second.holdLength, dual.own.holdLength);
    // One call sizes both histories. They have to stay equally long, as the two traces are drawn
    // cell by cell against each other.
    dual.SetHistoryLength(32);
    EXPECT_EQ(dual.second.history.size(), 32u);
    EXPECT_EQ(dual.own.history.size(), 32u);
}
