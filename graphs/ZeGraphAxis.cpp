// ZeGraphAxis: grid subdivision, the builders, the label layout and painting; ZeTimeGraphAxis; the axis
// control; the axis value formatters.
//
// [SECTION] Construction and building
// [SECTION] Label layout
// [SECTION] The axis-kind object
// [SECTION] Axis control
// [SECTION] Formatters
#include "graphs/ZeGraphAxis.h"

#include "bindings/ZeValueBindingEnum.h"
#include "core/ZeVariant.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "drawing/ZeDrawer.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphText_Internal.h"
#include "gui/ZeSortedArray.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Turns value ranges into lists of grid lines, each with a label, a position from 0 to 1 and a
// level where 0 is the coarsest, and fits them into strips of pixels. The builders keep the list
// in ascending position, because LayoutLabels takes its first and last entries as the two ends.
// LayoutLabels puts copies of the lines it places into a layout, and Paint draws from that.
// ZeTimeGraphAxis picks a scale from a fixed table, builds its axis on first use and hands range
// and formatter to an editor.
constexpr int32_t kExclusive = 1;
constexpr uint8_t kLabelFlags = 24;

// The spacing of the lines over a span: the finest subdivision, or the next coarser one while the
// span would hold kMaxLines lines or more.
int64_t LineSpacing(int64_t span, int32_t step, int32_t s1, int32_t s2, int32_t finest) noexcept
{
    // Runs from fine to coarse, so the first spacing that passes is the densest allowed. The
    // fallback step is returned untested, which is why callers also stop at kMaxLines.
    for (const int32_t spacing : {finest, s2, s1})
        if (spacing > 0 && span / spacing < ZeGraphAxis::kMaxLines)
            return spacing;
    return step;
}

// Saturating at the ends of the int range (a NaN gives 0): a range of -3e9 to 3e9 wrapped into one
// whose end lay before its start.
int32_t RoundToInt(double v) noexcept
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(std::lround(v));
}

// The first divisor of n in the list 5, 10, 6, 8, 4, 9, 3, 2; 0 when none divides it.
int32_t FirstDivisor(int32_t n) noexcept
{
    static const int32_t kDivisors[] = {5, 10, 6, 8, 4, 9, 3, 2};
    // The order of the list is the preference: 24 gives 6, not 8, and 16 gives 8, not 4.
    for (int32_t d : kDivisors)
        if (n % d == 0)
            return d;
    return 0;
}

ZeString Decimal(int64_t v)
{
    return ZeString::FromInteger(v);
}

// Frequency table: 1 to 9.5 times the decades 1 to 1000, then 10000 to 20000.
struct FrequencyRow
{
    double frequency;
    uint8_t level;
};

std::vector<FrequencyRow> FrequencyRows()
{
    std::vector<FrequencyRow> rows;
    for (double decade : {1.0, 10.0, 100.0, 1000.0})
    {
        // Half 7 in the decade 100 is 350 at level 2, half 10 is 500 at level 0 and half 12 is 600
        // at level 1. The rows must ascend, as ZeGraphAxis_Frequency stops at the first one past
        // its end.
        for (int32_t half = 2; half <= 19; ++half)
        {
            const int32_t whole = half / 2;
            uint8_t level = 2;
            if (half % 2 == 0)
                level = (whole == 1 || whole == 2 || whole == 5) ? 0 : 1;
            rows.push_back({decade * half / 2.0, level});
        }
    }
    rows.push_back({10000, 0});
    rows.push_back({12000, 2});
    rows.push_back({15000, 2});
    rows.push_back({18000, 2});
    rows.push_back({20000, 0});
    return rows;
}

ZeString FrequencyText(double f)
{
    if (f >= 1000)
    {
        const double k = f / 1000;
        ZeString t = k == std::floor(k) ? Decimal(static_cast<int64_t>(k)) : ZeString::FromDouble(k, 1);
        return ze::detail::Concat({t, ZeString("k")});
    }
    return f == std::floor(f) ? Decimal(static_cast<int64_t>(f)) : ZeString::FromDouble(f, 1);
}

// A placed label of the layout: pixel position and inclusive extent along the axis.
struct Placed
{
    double pixel;
    int32_t start;
    int32_t end;
};
} // namespace

// [SECTION] Construction and building

ZeGraphAxis::ZeGraphAxis(double minimum, double maximum, int32_t step, const ZeString& unit)
{
    Build(minimum, maximum, step, unit);
}

ZeGraphAxis::~ZeGraphAxis()
{
    lines.DeleteAll();
}

// Appends without sorting, so callers have to add in ascending position. The list owns the line,
// and the returned reference holds until the lines are deleted.
ZeGraphAxisLine& ZeGraphAxis::AddLine(const ZeString& text, double position, uint8_t level)
{
    auto* line = new ZeGraphAxisLine(position, ZeContentPtr(text, kLabelFlags), level);
    lines.Add(line);
    return *line;
}

// Gives three spacings, each a divisor of the one before, so coarse lines fall on the fine grid
// too. Steps outside the table are divided by FirstDivisor up to three times: 200 gives 40, 8 and
// 1. A step without a listed divisor, such as 11, is kept for all three.
void ZeGraphAxis::GetSubdivisions(int32_t step, int32_t& step1, int32_t& step2, int32_t& finest) noexcept
{
    struct Known
    {
        int32_t step, a, b, c;
    };
    static const Known kKnown[] = {{10, 2, 1, 1},  {12, 2, 1, 1},  {20, 5, 1, 1},   {25, 5, 1, 1},
                                   {50, 10, 2, 1}, {60, 20, 5, 1}, {100, 20, 5, 1}, {180, 60, 10, 2}};
    if (step < 10)
    {
        step1 = step2 = finest = 1;
        return;
    }
    for (const Known& k : kKnown)
    {
        if (k.step == step)
        {
            step1 = k.a;
            step2 = k.b;
            finest = k.c;
            return;
        }
    }
    const int32_t d1 = FirstDivisor(step);
    if (d1 == 0)
    {
        step1 = step2 = finest = step;
        return;
    }
    step1 = step / d1;
    const int32_t d2 = FirstDivisor(step1);
    if (d2 == 0)
    {
        step2 = finest = step1;
        return;
    }
    step2 = step1 / d2;
    const int32_t d3 = FirstDivisor(step2);
    finest = d3 != 0 ? step2 / d3 : step2;
}

// Tests from coarse to fine, since a multiple of step is also one of the finer spacings. With step
// 100 these are 20, 5 and 1: 200 gets level 0, 40 gets 1, 35 gets 2 and 37 gets 3.
uint8_t ZeGraphAxis::GetGridLevel(int32_t value, int32_t step) noexcept
{
    int32_t s1 = 1, s2 = 1, s3 = 1;
    GetSubdivisions(step, s1, s2, s3);
    if (step != 0 && value % step == 0)
        return 0;
    if (s1 != 0 && value % s1 == 0)
        return 1;
    if (s2 != 0 && value % s2 == 0)
        return 2;
    return 3;
}

// Picks the first listed step that is at least the range divided by count: 0 to 7 in 10 parts
// wants 0.7 and gets 1. Above 50 the answer is 100, however large the range.
double ZeGraphAxis::GetNiceStep(double minimum, double maximum, int32_t count) noexcept
{
    static const double kSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
    const double wanted = (maximum - minimum) / count;
    for (double s : kSteps)
        if (s >= wanted)
            return s;
    return 100;
}

// Builders call this before they check their arguments, so a refused range leaves an empty axis
// and not the former lines.
void ZeGraphAxis::Clear()
{
    ZeLockGuard guard(lock, true, kExclusive);
    lines.DeleteAll();
}

void ZeGraphAxis::Build(double minimum, double maximum, int32_t step, const ZeString& unit)
{
    // Held for the whole rebuild, so LayoutLabels, which takes the same lock, does not meet a
    // half-built list.
    ZeLockGuard guard(lock, true, kExclusive);
    lines.DeleteAll();
    if (minimum >= maximum - 1e-10 || step <= 0)
        return;
    const ZeString suffix = unit.IsEmpty() ? ZeString() : ze::detail::Concat({ZeString(" "), unit});
    int32_t start = RoundToInt(minimum);
    const int32_t end = RoundToInt(maximum);
    // Moves a negative start towards zero onto a multiple of step, as % keeps the sign: -45 with
    // step 10 becomes -40. The spacing divides step, so the walk then lands on 0.
    if (start < 0 && end >= 0)
        start -= start % step;
    int32_t s1 = 1, s2 = 1, finest = 1;
    GetSubdivisions(step, s1, s2, finest);
    const int64_t spacing = LineSpacing(int64_t{end} - start, step, s1, s2, finest);
    // v has 64 bits so that adding the spacing near the top of the int range cannot overflow.
    // Positions use the unrounded limits: in a range of 0.4 to 10.4 the line for 1 sits at 0.06.
    for (int64_t v = start; v <= end && lines.Count() < kMaxLines; v += spacing)
        AddLine(ze::detail::Concat({Decimal(v), suffix}), (v - minimum) / (maximum - minimum),
                GetGridLevel(static_cast<int32_t>(v), step));
}

// The open form stops before maximum and closes with a blank line at 1: 0 to 4 with step 1 gives
// 0, 1, 2 and 3 at 0, 0.25, 0.5 and 0.75, then the blank one.
void ZeGraphAxis::AddGradedLines(int32_t minimum, int32_t maximum, int32_t step, const char* suffix, bool open)
{
    Clear();
    if (maximum <= minimum || step <= 0)
        return;
    int32_t s1 = 1, s2 = 1, finest = 1;
    GetSubdivisions(step, s1, s2, finest);
    const int64_t spacing = LineSpacing(int64_t{maximum} - minimum, step, s1, s2, finest);
    for (int64_t v = minimum; (open ? v < maximum : v <= maximum) && lines.Count() < kMaxLines; v += spacing)
        // The range in 64 bits: the whole int range does not fit in 32.
        AddLine(ze::detail::Concat({Decimal(v), ZeString::FromUTF8(suffix)}),
                double(v - minimum) / double(int64_t{maximum} - minimum), GetGridLevel(static_cast<int32_t>(v), step));
    if (open)
        AddLine(ZeString(), 1, 0);
}

void ZeGraphAxis::AddPercentLines(int32_t minimum, int32_t maximum, int32_t step)
{
    AddGradedLines(minimum, maximum, step, "%", false);
}

void ZeGraphAxis::SetPanLines(int32_t step, const ZeString& leftText, const ZeString& rightText,
                              const ZeString& centreText)
{
    Clear();
    if (step <= 0)
        return;
    int32_t s1 = 1, s2 = 1, finest = 1;
    GetSubdivisions(step, s1, s2, finest);
    // The centre and right texts appear only if v lands on 0 and 100, so the finest spacing has to
    // divide 100; steps 10 and 180 give 1 and 2. The factor 0.005 puts -50 at 0.25.
    for (int32_t v = -100; v <= 100; v += finest)
    {
        ZeString text = v == -100  ? leftText
                        : v == 100 ? rightText
                        : v == 0   ? centreText
                                   : ze::detail::Concat({Decimal(v), ZeString("%")});
        AddLine(text, (v + 100) * 0.005, GetGridLevel(v, step));
    }
}

void ZeGraphAxis::SetDecimalLines(double start, double end, int32_t density, int32_t subdivisions)
{
    Clear();
    if (density <= 0 || subdivisions <= 0 || end <= start)
        return;
    // density is the number of main lines per unit, subdivisions the parts between two of them: 2
    // and 5 give a step of 0.1, with level 0 on every fifth line counted from start.
    const double step = 1.0 / (double(subdivisions) * density);
    int32_t i = 0;
    // Each value comes from the index, so rounding errors do not add up, and the 1e-10 margin
    // keeps a last line that comes out just above end.
    for (double v = start; v <= end + 1e-10 && i < kMaxLines; v = start + (++i) * step)
        AddLine(ZeString::FromDouble(v, 4), (v - start) / (end - start), i % subdivisions == 0 ? 0 : 1);
}

void ZeGraphAxis::SetIntegerLines(int32_t minimum, int32_t maximum, int32_t step)
{
    AddGradedLines(minimum, maximum, step, "", false);
}

void ZeGraphAxis::SetIntegerLinesOpen(int32_t minimum, int32_t maximum, int32_t step)
{
    AddGradedLines(minimum, maximum, step, "", true);
}

// Uses the graded integer grid if start, end and step are whole milliseconds, else plain lines at
// level 0. In the graded grid shownEnd is the last time and becomes position 1; 1.7e308 or more
// stands for end itself. The plain branch ignores shownEnd.
void ZeGraphAxis::SetTimeLines(double start, double end, double step, double shownEnd)
{
    Clear();
    if (!(start < end) || !(step > 0))
        return;
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-10; };
    if (whole(start * 1000) && whole(end * 1000) && whole(step * 1000))
    {
        const int32_t s = RoundToInt(step * 1000);
        int32_t s1 = 1, s2 = 1, finest = 1;
        GetSubdivisions(s, s1, s2, finest);
        const double last = (shownEnd >= 1.7e308 ? end : shownEnd) * 1000;
        const int64_t startMs = RoundToInt(start * 1000);
        const int64_t lastMs = std::llround(last);
        // shownEnd may lie at or before start, and the positions below would then divide by zero
        // or run backwards.
        if (last - startMs <= 0)
            return;
        const bool allowMs = std::llround(end * 1000) <= 10000;
        const int64_t spacing = LineSpacing(lastMs - startMs, s, s1, s2, finest);
        for (int64_t t = startMs; t <= lastMs && lines.Count() < kMaxLines; t += spacing)
            AddLine(FormatAxisSeconds(static_cast<int32_t>(t), allowMs), (t - startMs) / (last - startMs),
                    GetGridLevel(static_cast<int32_t>(t), s));
        return;
    }
    int32_t i = 0;
    for (double v = start; v <= end && i < kMaxLines; v = start + (++i) * step)
        AddLine(FormatAxisSeconds(static_cast<int32_t>(std::llround(v * 1000)), true), (v - start) / (end - start), 0);
}

std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Percent(int32_t minimum, int32_t maximum, int32_t step)
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddPercentLines(minimum, maximum, step);
    return axis;
}

std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Time(double start, double end, double step)
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->SetTimeLines(start, end, step, 1.7e308);
    return axis;
}

// Places a level at the square root of its amplitude relative to top, which gives quiet levels
// more room: with top 0, -12 dB has amplitude 0.251 and sits at about 0.5. Multiples of 6 dB get
// level 0, the 3 dB lines between them level 1, the rest level 2.
std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Decibel(int32_t top)
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddLine(ZeString("silence"), 0, 0);
    static const uint8_t kLevels[] = {0, 2, 2, 1, 2, 2};
    const double topAmplitude = std::pow(10.0, top / 20.0);
    for (int32_t i = -120; i <= top; ++i)
        axis->AddLine(ze::detail::Concat({Decimal(i), ZeString(" dB")}),
                      std::sqrt(std::pow(10.0, i / 20.0) / topAmplitude), kLevels[std::abs(i) % 6]);
    return axis;
}

// Positions follow amplitude, so 6 dB below top sits at about 0.5. The level rises by one every 24
// dB: with top 0, 0 to -23 get level 0 and -24 to -47 level 1.
std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_DecibelLinear(int32_t top)
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddLine(ZeString("silence"), 0, 0);
    for (int32_t i = -90; i <= top; ++i)
        axis->AddLine(ze::detail::Concat({Decimal(i), ZeString(" dB")}), std::pow(10.0, (i - top) / 20.0),
                      static_cast<uint8_t>(std::min(100, (top - i) / 24)));
    return axis;
}

// Mirrors the amplitude around silence at 0.5: with top 0, the -6 dB pair sits near 0.25 and 0.75.
// The walk climbs from -90 in sixes, so it reaches 0 and 1 only if top is a multiple of 6.
std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_DecibelBipolar(int32_t top)
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddLine(ZeString("silence"), 0.5, 0);
    for (int32_t i = -90; i <= top; i += 6)
    {
        const double a = 0.5 * std::pow(10.0, (i - top) / 20.0);
        const uint8_t level = static_cast<uint8_t>(std::min(100, (top - i) / 24));
        // The lower line goes to the front, so the list stays sorted by position.
        auto* lower = new ZeGraphAxisLine(
            0.5 - a, ZeContentPtr(ze::detail::Concat({Decimal(i), ZeString(" dB")}), kLabelFlags), level);
        axis->lines.Insert(0, lower);
        axis->AddLine(ze::detail::Concat({Decimal(i), ZeString(" dB")}), 0.5 + a, level);
    }
    return axis;
}

// Equal ratios take equal room: from 20 to 20000, 200 sits at log(10) / log(1000), one third. The
// logarithm needs low above zero and the division a span above zero; other input gives an axis
// without lines.
std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Frequency(int32_t low, int32_t high)
{
    auto axis = std::make_unique<ZeGraphAxis>();
    if (low <= 0 || high <= low)
        return axis;
    const double span = std::log(double(high) / low);
    bool started = false;
    for (const FrequencyRow& row : FrequencyRows())
    {
        const int64_t rounded = std::llround(row.frequency);
        if (!started && rounded < low)
            continue;
        started = true;
        if (rounded > high)
            break;
        axis->AddLine(FrequencyText(row.frequency), std::log(row.frequency / low) / span, row.level);
    }
    return axis;
}

std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Balance()
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddLine(ZeString("Left"), 0, 0);
    axis->AddLine(ZeString("Center"), 0.5, 0);
    axis->AddLine(ZeString("Right"), 1, 0);
    return axis;
}

std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Stereo()
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddLine(ZeString("neg L"), 0, 0);
    axis->AddLine(ZeString("Left"), 0.25, 0);
    axis->AddLine(ZeString("Center"), 0.5, 0);
    axis->AddLine(ZeString("Right"), 0.75, 0);
    axis->AddLine(ZeString("neg R"), 1, 0);
    return axis;
}

std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_MidSide()
{
    auto axis = std::make_unique<ZeGraphAxis>();
    axis->AddLine(ZeString("Mid"), 0, 0);
    axis->AddLine(ZeString("Side"), 1, 0);
    return axis;
}

// Four bars of four beats: bar 2, beat 3 is at (4 + 2) / 16 = 0.375 with the label 2.3. The loops
// end at 15/16, so the blank line at 1 closes the last bar.
std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Beats()
{
    auto axis = std::make_unique<ZeGraphAxis>();
    for (int32_t bar = 1; bar <= 4; ++bar)
    {
        for (int32_t beat = 1; beat <= 4; ++beat)
        {
            const double position = ((bar - 1) * 4 + (beat - 1)) / 16.0;
            if (beat == 1)
                axis->AddLine(Decimal(bar), position, 0);
            else
                axis->AddLine(ze::detail::Concat({Decimal(bar), ZeString("."), Decimal(beat)}), position, 1);
        }
    }
    axis->AddLine(ZeString(), 1, 0);
    return axis;
}

std::unique_ptr<ZeGraphAxis> ZeGraphAxis::ZeGraphAxis_Notes()
{
    auto axis = std::make_unique<ZeGraphAxis>();
    // Indexed by the note within its octave: 0 for C, 1 for the other natural notes, 2 for the
    // sharps. Note 60 leaves remainder 0 and gets level 0.
    static const uint8_t kLevels[] = {0, 2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1};
    for (int32_t note = 0; note <= 127; ++note)
        axis->AddLine(FormatNoteName(note), note / 127.0, kLevels[note % 12]);
    return axis;
}

// [SECTION] Label layout

bool ZeGraphAxis::LayoutLabels(ZeDrawer& drawer, ZeRect strip, int32_t orientation, ZeGraphAxisLayout& layout,
                               const ZeGraphAxisStyle& style, double viewStart, double viewEnd, int32_t fontIndex)
{
    // Measures the labels the zoom admits, places the first and last line, then fits the others
    // between them; a line whose label finds no room becomes a plain line. The lock is exclusive
    // because measuring writes fonts and extents into the shared lines. viewEnd has to be above
    // viewStart, as positions are divided by their difference.
    ZeLockGuard guard(lock, true, kExclusive);
    const int32_t n = lines.Count();
    if (n == 0)
        return false;
    const bool horizontal = orientation == 1;
    double d = viewEnd - viewStart;
    const bool zoomed = std::fabs(viewStart) >= 1e-10 || std::fabs(viewEnd - 1) >= 1e-10;
    int32_t deepest = 0;
    // A narrower view admits finer levels: 0.4 to 0.6 is 0.2 wide and admits levels 0 to 2. The
    // full view admits level 0 alone and snaps to exactly 0 and 1.
    if (zoomed)
        deepest = d > 0.5 ? 0 : d > 0.25 ? 1 : d > 0.1 ? 2 : 3;
    else
    {
        viewStart = 0;
        d = 1;
    }

    // Measure the candidates.
    for (ZeGraphAxisLine* line : lines)
    {
        if (line->level > deepest)
            continue;
        // Hidden labels get no extent, so their lines are still placed, with just style.gap to
        // keep them apart.
        if (!style.showLabels)
        {
            line->labelExtent = 0;
            continue;
        }
        if (fontIndex != -1 && (line->label.Get() == nullptr || line->label.Get()->fontIndex != fontIndex))
            line->label.Edit().fontIndex = fontIndex;
        int32_t w = 0, h = 0;
        if (line->label.Get() != nullptr)
            const_cast<ZeContent*>(line->label.Get())->ComputeSize(line->label, drawer, w, h);
        line->labelExtent = horizontal ? w : h;
    }

    // A vertical axis is laid out upwards from 0 and flipped to pixel rows at the end, so the code
    // between handles one direction only.
    const double a = horizontal ? strip.x1 : 0;
    const double b = horizontal ? strip.x2 : strip.y2 - strip.y1;
    const auto viewOf = [&](const ZeGraphAxisLine& line) { return (line.position - viewStart) / d; };
    const auto pixelOf = [&](double v) { return a + v * (b - a); };
    const auto inStrip = [&](int32_t start, int32_t end) { return end >= a && start <= b; };

    std::vector<Placed> placed;
    int32_t counted = 0;
    // Keeps placed sorted for the neighbour search and puts a copy of the line into the layout.
    // Until the finish, labelRect holds the extent along the axis in x1 and x2, for vertical axes
    // too.
    const auto place = [&](const ZeGraphAxisLine& line, double v, double pixel, int32_t start, int32_t end)
    {
        const auto at = std::lower_bound(placed.begin(), placed.end(), pixel,
                                         [](const Placed& p, double x) { return p.pixel < x - 1e-10; });
        placed.insert(at, Placed{pixel, start, end});
        auto* copy = new ZeGraphAxisLine(line);
        copy->pixel = pixel;
        copy->viewPosition = v;
        copy->labelRect = ZeRect{start, 0, end, 0};
        ZeSortedLists::InsertSortedByValue(layout.labels, copy, [](const ZeGraphAxisLine* l) { return l->pixel; });
    };

    {
        // The first label starts at its line and the last one ends at its line, so both grow
        // inwards. They are placed even when out of view and then bound the neighbour search.
        const ZeGraphAxisLine& first = *lines[0];
        const double v = viewOf(first);
        const double pixel = pixelOf(v);
        const int32_t p = static_cast<int32_t>(pixel);
        const int32_t end = p + first.labelExtent - 1;
        place(first, v, pixel, p, end);
        if (inStrip(p, end))
            ++counted;
    }
    if (n >= 2)
    {
        const ZeGraphAxisLine& last = *lines[n - 1];
        const double v = viewOf(last);
        const double pixel = pixelOf(v);
        const int32_t p = static_cast<int32_t>(pixel);
        const int32_t start = p - last.labelExtent + 1;
        place(last, v, pixel, start, p);
        if (inStrip(start, p))
            ++counted;
    }

    // Coarse levels go first, so finer labels take only the room they leave. The inner body needs
    // three or more lines, so placed then holds at least the two ends.
    for (int32_t level = 0; level <= deepest; ++level)
    {
        for (int32_t i = 1; i < n - 1; ++i)
        {
            const ZeGraphAxisLine& line = *lines[i];
            if (line.level != level)
                continue;
            const double v = viewOf(line);
            const double pixel = pixelOf(v);
            const int32_t p = static_cast<int32_t>(pixel);
            const int32_t start = p - line.labelExtent / 2;
            const int32_t end = start + line.labelExtent - 1;
            if (!inStrip(start, end))
                continue;
            ++counted;
            const int32_t count = static_cast<int32_t>(placed.size());
            // Finds the first placed label at or after this pixel; the clamps keep right - 1 and
            // right inside placed. With labels at 0, 100 and 200, a line at 150 is checked against
            // those at 100 and 200.
            int32_t right =
                static_cast<int32_t>(std::lower_bound(placed.begin(), placed.end(), pixel,
                                                      [](const Placed& q, double x) { return q.pixel < x; }) -
                                     placed.begin());
            if (right == 0)
                right = 1;
            if (right >= count)
                right = count - 1;
            const Placed& leftNeighbour = placed[right - 1];
            const Placed& rightNeighbour = placed[right];
            // With a gap of 4 and a left neighbour ending at 40, the label may start at 44 or
            // later. The view test drops plain lines that lie outside a zoomed strip although
            // their label would reach into it.
            if (start >= leftNeighbour.end + style.gap && end <= rightNeighbour.start - style.gap)
                place(line, v, pixel, start, end);
            else if (!zoomed || (v >= 0 && v < 1))
                layout.plainLines.Add(ZePointD{pixel, line.position});
        }
    }
    for (int32_t i = 1; i < n - 1; ++i)
    {
        const ZeGraphAxisLine& line = *lines[i];
        // The level just finer than the labelled ones gets plain lines. The two end lines are left
        // out, as they are placed already.
        if (line.level != deepest + 1)
            continue;
        const double v = viewOf(line);
        if (zoomed && !(v >= 0 && v < 1))
            continue;
        layout.plainLines.Add(ZePointD{pixelOf(v), line.position});
    }

    // Finish: label rectangles across the strip, vertical positions flipped to grow upwards.
    for (ZeGraphAxisLine* label : layout.labels)
    {
        const int32_t start = label->labelRect.x1;
        const int32_t end = label->labelRect.x2;
        if (horizontal)
            label->labelRect = ZeRect{start, strip.y1, end, strip.y2};
        else
        {
            // Start and end swap in the flip: with strip.y2 at 200, an extent of 30 to 41 becomes
            // rows 159 to 170. Flipping earlier would break the ascending order the searches rely
            // on.
            label->pixel = strip.y2 - label->pixel;
            label->labelRect = ZeRect{strip.x1, strip.y2 - end, strip.x2, strip.y2 - start};
        }
        label->labelExtent = label->labelExtent;
    }
    if (!horizontal)
    {
        for (ZePointD& plain : layout.plainLines)
            plain.x = strip.y2 - (plain.x - a);
    }
    // False here means a view narrower than 0.2 with at most three lines whose labels touch the
    // strip, fitted or not.
    return d >= 0.2 || counted > 3;
}

void ZeGraphAxis::Paint(ZeDrawer& drawer, ZeRect strip, int32_t orientation, const ZeGraphAxisStyle& style)
{
    ZeGraphAxisLayout layout;
    // Uses the full view and, with -1, leaves the label fonts alone. The layout's plain lines are
    // not drawn here.
    LayoutLabels(drawer, strip, orientation, layout, style, 0, 1, -1);
    ZeColor tick = drawer.GetStyleColor(1);
    tick.a = static_cast<uint8_t>((tick.a + 1) >> 1);
    const bool horizontal = orientation == 1;
    for (ZeGraphAxisLine* label : layout.labels)
    {
        const int32_t p = static_cast<int32_t>(label->pixel);
        if (style.drawTicks)
        {
            const int32_t len = style.tickLength;
            ZeRect r;
            // Rectangles include their last pixel: a length of 4 in a strip ending at row 19 fills
            // rows 16 to 19. mirror moves the ticks to the top or left edge.
            if (horizontal)
                r = style.mirror ? ZeRect{p, strip.y1, p, strip.y1 + len - 1}
                                 : ZeRect{p, strip.y2 - len + 1, p, strip.y2};
            else
                r = style.mirror ? ZeRect{strip.x1, p, strip.x1 + len - 1, p}
                                 : ZeRect{strip.x2 - len + 1, p, strip.x2, p};
            drawer.FillRectangle(r, tick, BlendMode::AlphaBlend);
        }
        if (label->label.Get() == nullptr)
            continue;
        // A vertical axis that is not mirrored has its labels right-aligned against the ticks.
        const int32_t alignment = !horizontal && !style.mirror ? 2 : -1;
        const_cast<ZeContent*>(label->label.Get())->Paint(label->label, drawer, label->labelRect, alignment, 255);
    }
}

void ZeGraphAxis::PaintAuto(ZeDrawer& drawer, ZeRect strip, const ZeGraphAxisStyle& style)
{
    Paint(drawer, strip, strip.GetHeight() < strip.GetWidth() ? 1 : 2, style);
}

// [SECTION] The axis-kind object

namespace
{
// Squaring undoes the square root of ZeGraphAxis_Decibel: the value 0.5 is passed on as amplitude
// 0.25, about -12 dB.
void KindDecibels(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatDecibels(value * value);
}

void KindSignedDecibels(ZeString& text, ZeGraphEditor*, double value)
{
    // The formatter's forced sign leaves out values that round to zero, so 0 never reads "+0.00 dB".
    text = ZeFormatter(ZeString("{+0.2} dB")).AddDouble(value).GetText();
}

void KindLoudnessUnits(ZeString& text, ZeGraphEditor*, double value)
{
    text = ze::detail::Concat({ZeString::FromDouble(value, 2), ZeString(" LU")});
}

// minimum and maximum are the range of the graph's values, low and high the numbers on the axis.
// For percents they differ: 0 to 1 is labelled 0 to 100.
struct KindRow
{
    const char* name;
    double minimum, maximum;
    int32_t builder; // 0 none, 1 percent, 2 square-root decibels, 3 integer axis
    int32_t low, high, step;
    const char* unit;
};

// The row index is the kind, and GetKindFormatter tests these numbers directly, so moving a row
// needs a change there. Store writes the name, so renaming a row changes what is saved.
const KindRow kKinds[ZeTimeGraphAxis::kKindCount] = {
    {"None", 0, 1, 0, 0, 0, 0, ""},
    {"Percents", 0, 1, 1, 0, 100, 20, ""},
    {"-100% to 100%", -1, 1, 1, -100, 100, 20, ""},
    {"dB", 0, 1, 2, 0, 0, 0, ""},
    {"dB exp", -48, 48, 3, -48, 48, 6, "dB"},
    {"-80dB", -80, 0, 3, -80, 0, 10, "dB"},
    {"-40dB", -40, 0, 3, -40, 0, 10, "dB"},
    {"EBU +9", -18, 9, 3, -18, 9, 3, "LU"},
    {"EBU +18", -36, 18, 3, -36, 18, 6, "LU"},
    {"EBU +27", -54, 27, 3, -54, 27, 9, "LU"},
};
} // namespace

ZeTimeGraphAxis::~ZeTimeGraphAxis() = default;

const char* ZeTimeGraphAxis::GetKindName(int32_t kind) noexcept
{
    return kind >= 0 && kind < kKindCount ? kKinds[kind].name : "";
}

ZeGraphValueFormatter ZeTimeGraphAxis::GetKindFormatter(int32_t kind) noexcept
{
    if (kind == 3)
        return &KindDecibels;
    if (kind >= 4 && kind <= 6)
        return &KindSignedDecibels;
    if (kind >= 7 && kind <= 9)
        return &KindLoudnessUnits;
    return &ZeFormatPercentAxisValue;
}

void ZeTimeGraphAxis::GetKindRange(int32_t kind, double& minimum, double& maximum) noexcept
{
    const KindRow& row = kKinds[kind >= 0 && kind < kKindCount ? kind : 0];
    minimum = row.minimum;
    maximum = row.maximum;
}

// Builds the axis of a kind on first use and keeps it for later switches back. This object owns
// the result; None and unknown kinds give null, which LayoutLabels turns into false.
ZeGraphAxis* ZeTimeGraphAxis::GetAxis()
{
    if (kind < 1 || kind >= kKindCount)
        return nullptr;
    if (!m_axes[kind])
    {
        const KindRow& row = kKinds[kind];
        if (row.builder == 1)
            m_axes[kind] = ZeGraphAxis::ZeGraphAxis_Percent(row.low, row.high, row.step);
        else if (row.builder == 2)
            m_axes[kind] = ZeGraphAxis::ZeGraphAxis_Decibel(0);
        else
            m_axes[kind] = std::make_unique<ZeGraphAxis>(row.low, row.high, row.step, ZeString::FromUTF8(row.unit));
    }
    return m_axes[kind].get();
}

bool ZeTimeGraphAxis::LayoutLabels(ZeDrawer& drawer, ZeRect strip, int32_t orientation, ZeGraphAxisLayout& layout,
                                   const ZeGraphAxisStyle& style, double viewStart, double viewEnd, int32_t fontIndex)
{
    ZeGraphAxis* axis = GetAxis();
    return axis != nullptr &&
           axis->LayoutLabels(drawer, strip, orientation, layout, style, viewStart, viewEnd, fontIndex);
}

void ZeTimeGraphAxis::Store(ZeStoreContext& context, const ZeString& attributeName)
{
    ZeXMLElement& element = *context.element;
    const ZeHashedString key(attributeName);
    if (context.IsSaving())
    {
        element.SetAttribute(key, ZeVariant(ZeString::FromUTF8(GetKindName(kind))));
        return;
    }
    // A missing attribute leaves kind as it was. The read below names no key, so it depends on
    // this call having found the attribute.
    if (!element.HasAttribute(key))
        return;
    // The scale by its name; an unknown one is "None".
    kind = std::clamp(AxisScaleFromName(element.GetAttribute().ToString()), 0, kKindCount - 1);
}

// None clears only the shown flag and leaves the editor's axis, range and formatter alone. Other
// kinds hand over a pointer to this object, which has to outlive its use there. Labels follow kind
// at each layout, but range and formatter are set here, so a changed kind needs another call.
void ZeTimeGraphAxis::ApplyTo(ZeGraphEditor& editor, bool secondAxis)
{
    if (kind == 0)
    {
        if (secondAxis)
            editor.flagsB &= static_cast<uint8_t>(~ZeGraphEditor::kB_SecondAxisShown);
        else
            editor.flagsA &= static_cast<uint8_t>(~ZeGraphEditor::kA_FirstAxisShown);
        return;
    }
    double minimum = 0, maximum = 1;
    GetKindRange(kind, minimum, maximum);
    if (secondAxis)
    {
        editor.secondAxis = this;
        editor.flagsB |= ZeGraphEditor::kB_SecondAxisShown;
        editor.y2Minimum = minimum;
        editor.y2Maximum = maximum;
        editor.SetY2ValueFormatter(GetKindFormatter(kind));
    }
    else
    {
        editor.firstAxis = this;
        editor.flagsA |= ZeGraphEditor::kA_FirstAxisShown;
        editor.yMinimum = minimum;
        editor.yMaximum = maximum;
        editor.SetYValueFormatter(GetKindFormatter(kind));
    }
}

// [SECTION] Axis control

ZeGraphAxisControl::ZeGraphAxisControl(ZeControl* parent, const ZeString& id, ZeGraphAxis* axisToShow)
    : ZeControl(parent, id)
    , axis(axisToShow)
{
    minimalClientSize = ZeSize{12, 12};
    fontIndex = 3;
    controlType = 7;
}

void ZeGraphAxisControl::PaintContents(ZeDrawer& drawer)
{
    if (axis == nullptr)
        return;
    const ZeRect r = ZeRect::FromSize(size.width, size.height);
    axis->Paint(drawer, r, r.GetWidth() > r.GetHeight() ? 1 : 2, axisStyle);
}

// [SECTION] Formatters

void ZeFormatPercentAxisValue(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatRatioAsPercent(value);
}

// The value is the natural logarithm of the frequency: 6.9078 gives about 1000.
void FormatLogFrequency(ZeString& text, double value)
{
    text = FormatFrequency(std::exp(value));
}

void FormatTwoDecimals(ZeString& text, double value)
{
    text = ZeString::FromDouble(value, 2);
}

void FormatPercentValue(ZeString& text, double value)
{
    text = FormatRatioAsPercent(value);
}

void FormatMillisecondsValue(ZeString& text, double value)
{
    text = FormatMilliseconds(value);
}

// Calls the one-argument overload that returns the text, not itself; the three functions below do
// the same.
void FormatLevel80dB(ZeString& text, double value)
{
    text = FormatLevel80dB(value);
}

void FormatLevel120dB(ZeString& text, double value)
{
    text = FormatLevel120dB(value);
}

void FormatDecibelsAbs(ZeString& text, double value)
{
    text = FormatDecibelsAbs(value);
}

void FormatLoudnessUnits(ZeString& text, double value)
{
    text = FormatLoudnessUnits(value);
}
