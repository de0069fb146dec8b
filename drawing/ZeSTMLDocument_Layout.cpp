// ZeSTMLDocument: measuring, laying out and painting the block tree through a ZeDrawer.
//
// [SECTION] Colours and lengths
// [SECTION] Run reader
// [SECTION] Block lists
// [SECTION] Items
// [SECTION] Paragraphs
// [SECTION] Cells
// [SECTION] Rows
// [SECTION] The document
#include "drawing/ZeSTMLDocument.h"

#include "drawing/ZeDrawer.h"
#include "drawing/ZeSTMLDocument_Internal.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphics/fonts/ZeTextLayout.h"

#include <algorithm>
#include <climits>

using ze::detail::CombineAlpha;
using ze::detail::FontHeight;
using ze::detail::PictureSize;

namespace
{
// [SECTION] Colours and lengths

constexpr BlendMode kBlend = BlendMode::AlphaBlend;

// Each channel is mirrored around the middle and alpha stays: (255, 200, 0, 128) becomes (0, 55,
// 255, 128). Inverting twice gives the first colour back.
ZeColor Inverted(ZeColor c)
{
    c.r = static_cast<uint8_t>(255 - c.r);
    c.g = static_cast<uint8_t>(255 - c.g);
    c.b = static_cast<uint8_t>(255 - c.b);
    return c;
}

// The brightest channel is the measure of brightness that Shade, Contrast and the run colours
// share; alpha does not count.
int32_t Brightest(ZeColor c)
{
    return std::max({c.r, c.g, c.b});
}

// Scales the channels so that m becomes t, which keeps their proportions and so the hue: (200,
// 100, 0) with m 200 and t 184 gives (184, 92, 0). Pass Brightest(c) as m: then no channel ends
// above t and the casts to a byte lose nothing.
ZeColor ScaleTo(ZeColor c, int32_t m, int32_t t)
{
    // Black has no proportions to keep and would divide by zero, so it becomes the grey of level
    // t.
    if (m == 0)
    {
        c.r = c.g = c.b = static_cast<uint8_t>(t);
        return c;
    }
    c.r = static_cast<uint8_t>(c.r * t / m);
    c.g = static_cast<uint8_t>(c.g * t / m);
    c.b = static_cast<uint8_t>(c.b * t / m);
    return c;
}

// A slightly darker form of a bright colour, a slightly lighter form of a dark one; hue kept.
ZeColor Shade(ZeColor c)
{
    const int32_t m = Brightest(c);
    // The step of 16 goes towards the middle of the range, so the target needs no clamping: 255
    // gives 239, 128 gives 112, 127 gives 143 and 0 gives 16.
    return ScaleTo(c, m, m >= 128 ? m - 16 : m + 16);
}

// Dark colours turn into their brightest form, bright colours into black.
ZeColor Contrast(ZeColor c)
{
    const int32_t m = Brightest(c);
    // (100, 50, 0) scales up to (255, 127, 0). A target of 0 wipes out the channels of a bright
    // colour, and black itself turns white through the m == 0 case of ScaleTo.
    return ScaleTo(c, m, m < 128 ? 255 : 0);
}

// Runs from the colour to its shade in the upper half and back again in the lower one, which gives
// the glossy look of the filled backgrounds.
void GlassFill(ZeDrawer& drawer, ZeRect r, ZeColor c)
{
    const int32_t mid = (r.y1 + r.y2) / 2;
    const ZeColor shade = Shade(c);
    drawer.FillRectangleGradient(ZeRect{r.x1, r.y1, r.x2, mid}, c, shade, 2, kBlend);
    // The lower half starts at mid + 1 because rectangles include their last row: rows 0 to 9
    // split into 0 to 4 and 5 to 9. A shared row would be blended twice and show as a stripe when
    // the colour is translucent.
    drawer.FillRectangleGradient(ZeRect{r.x1, mid + 1, r.x2, r.y2}, shade, c, 2, kBlend);
}

int32_t Percent(int32_t size, int32_t value)
{
    // The product is formed in 64 bits and held at the int range, as the percentage comes from the
    // markup and is not limited to 100. The division drops the fraction: 33 percent of 50 is 16.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(value) * size / 100, INT32_MIN, INT32_MAX));
}

// The longest a requested length may be: far beyond any window, and small enough that the sums
// of a row's lengths and frames cannot overflow.
constexpr int32_t kMaxRequestPixels = 1 << 24;

// Pixels of a width request (mode 2 the metric, else the scaled value), within kMaxRequestPixels.
int32_t RequestPixels(ZeDrawer& drawer, const ZeSTMLSize& size, bool vertical)
{
    // The limit works on both sides, so a negative request stays negative but cannot grow without
    // bound.
    return std::clamp(size.GetLength(drawer, vertical), -kMaxRequestPixels, kMaxRequestPixels);
}

// a + b, held at the int range instead of overflowing.
int32_t SaturatedSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// The spacing between n cells: as wide as the text asks, within kMaxRequestPixels.
int32_t SpacingTotal(int32_t spacing, int32_t n)
{
    // No cell and a single cell both give 0; five cells with a spacing of 4 give 16.
    return static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(spacing) * std::max(n - 1, 0), kMaxRequestPixels));
}

// [SECTION] Run reader

// The glyph source over a paragraph's runs: characters in the run's font, items as objects. Each
// item of a run counts as one position (the run holds " ").
class ZeSTMLRunReader final : public ZeTextSource
{
public:
    // Keeps references only: the context and the runs must outlive the reader, and the runs must
    // not be added to or removed while it reads.
    ZeSTMLRunReader(ZeSTMLPaintContext& context, std::vector<ZeSTMLRun>& runs)
        : m_context(context)
        , m_runs(runs)
    {
        // Loads the font of the first run that has text, so that NextChar can hand out m_font at
        // once.
        SetPosition(0);
    }

    bool AtEnd() override
    {
        // A run that is used up is left only when the next question is asked, so each reading
        // method first calls NextRun. Without it, a position at the end of the last run would not
        // count as the end.
        NextRun();
        return m_run >= m_runs.size();
    }
    // Also false at the end of the runs, so false means an object only when AtEnd is false too.
    bool IsText() override
    {
        NextRun();
        return m_run < m_runs.size() && !m_runs[m_run].item;
    }
    ZeFont* NextChar(char16_t& c) override
    {
        NextRun();
        if (m_run >= m_runs.size())
        {
            c = 0;
            return nullptr;
        }
        // NextRun has made sure that m_offset lies inside the text of this run, so the access
        // needs no check of its own.
        c = m_runs[m_run].text[m_offset++];
        // Remembers the source of this character, since m_run may already have moved on when Paint
        // asks for its colour.
        m_last = m_run;
        return m_font;
    }
    void GetObjectSize(int32_t& width, int32_t& height) override
    {
        NextRun();
        width = height = 0;
        if (m_run >= m_runs.size())
            return;
        // Requires that the current run holds an item, that is, IsText answered false before the
        // end; the pointer is not tested.
        const ZePoint size = m_runs[m_run].item->GetNaturalSize(m_context);
        width = size.x;
        height = size.y;
        // Moves past the placeholder text, so that the item is used up and the next call goes on
        // with the following run.
        m_offset = m_runs[m_run].text.Length();
        m_last = m_run;
    }
    // The index counts characters over all the runs together. With runs of 3, 0 and 2 characters,
    // index 3 passes the first run, then the empty one, and lands on offset 0 of the third.
    void SetPosition(int32_t index) override
    {
        size_t run = 0;
        while (run < m_runs.size() && index >= m_runs[run].text.Length())
        {
            index -= m_runs[run].text.Length();
            ++run;
        }
        m_offset = index;
        // An index at or behind the end leaves m_run at the number of runs, which is the end
        // state; no font is loaded then.
        m_run = run;
        if (m_run < m_runs.size())
            Load();
    }

    /// The run of the last item handed out, with its loaded colour.
    const ZeSTMLRun* LastRun() const { return m_last < m_runs.size() ? &m_runs[m_last] : nullptr; }
    // Valid only after LastRun has answered a run; before the first character or object, m_last is
    // no index.
    ZeColor LastColor() { return ColorOf(m_runs[m_last]); }

private:
    // Moves on to the next run with text when the current one is used up.
    void NextRun()
    {
        // A loop and not a single step, because several empty runs may follow one another.
        while (m_run < m_runs.size() && m_offset >= m_runs[m_run].text.Length())
        {
            ++m_run;
            m_offset = 0;
            if (m_run < m_runs.size())
                Load();
        }
    }
    void Load()
    {
        // The font is looked up once per run and kept in m_font, not once per character.
        const ZeSTMLRun& run = m_runs[m_run];
        m_font = m_context.drawer->GetStyleFont(run.fontIndex == -1 ? m_context.defaultFont : run.fontIndex);
    }
    // Starts from the style or text colour, then lets the run's explicit colour replace its hue.
    ZeColor ColorOf(const ZeSTMLRun& run)
    {
        ZeDrawer& drawer = *m_context.drawer;
        ZeColor color = run.colorIndex == -1 ? m_context.textColor : drawer.GetStyleColor(run.colorIndex);
        // The run's alpha weakens the alpha already there: 255 with 128 gives (256 × 128) >> 8 =
        // 128.
        color.a = CombineAlpha(color.a, run.alpha);
        // Alpha 0 stands for no explicit colour, so the style or text colour is used as it is.
        if (run.color.a != 0)
        {
            ZeColor own = run.color;
            own.a = CombineAlpha(own.a, run.alpha);
            own = drawer.AdjustColor(own);
            // The explicit colour keeps its hue but follows the style's text brightness.
            const int32_t b = Brightest(color);
            // With a text brightness of 200, an explicit (100, 50, 0) becomes (200, 100, 0), so it
            // stays as readable as the text around it. The alpha is that of the explicit colour.
            color = ScaleTo(own, Brightest(own), b);
        }
        return color;
    }

    ZeSTMLPaintContext& m_context;
    std::vector<ZeSTMLRun>& m_runs;
    // The run being read; equal to the number of runs at the end.
    size_t m_run = 0;
    // The run of the last character or object handed out. SIZE_MAX is above any run count, so
    // LastRun gives null until something has been read.
    size_t m_last = SIZE_MAX;
    int32_t m_offset = 0;
    // The font of m_run, renewed by Load whenever the reader enters another run.
    ZeFont* m_font = nullptr;
};
} // namespace

// [SECTION] Block lists

bool ZeSTMLBlockList::PaintBackground(ZeSTMLPaintContext& context, ZeRect& rect, bool inverted, int32_t border,
                                      uint8_t borderAlpha)
{
    ZeDrawer& drawer = *context.drawer;
    // Outlines, inverse fill and alpha fill all derive from style colour 0, turned over when the
    // surroundings are already inverted, so that they still stand out.
    ZeColor text = drawer.GetStyleColor(0);
    if (inverted)
        text = Inverted(text);
    // Inversion takes precedence: it returns here, so neither outlines nor the other fills are
    // drawn and rect keeps its size. The flag is toggled, so an inverted block inside an inverted
    // one shows normal contents again.
    if (invert != 0)
    {
        ZeColor c = text;
        // Combining with 255 leaves an alpha as it is: for 128, (129 × 255) >> 8 = 128.
        c.a = CombineAlpha(text.a, 255);
        GlassFill(drawer, rect, c);
        return !inverted;
    }
    // Each round draws a one-pixel outline and moves rect inwards by one pixel per side, so border
    // must already be scaled to pixels. The caller's rect changes too, which is why cells and rows
    // pass a copy.
    for (int32_t k = 0; k < border; ++k)
    {
        ZeColor c = text;
        c.a = CombineAlpha(text.a, borderAlpha);
        drawer.Rectangle(rect, c, kBlend);
        rect = ZeRect{rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1};
    }
    // Comes before the explicit fill colour, which is ignored when both are set. The fill is a
    // tint of the text colour and leaves the contents' flag alone.
    if (fillAlpha != 0)
    {
        ZeColor c = text;
        c.a = CombineAlpha(text.a, fillAlpha);
        GlassFill(drawer, rect, c);
        return inverted;
    }
    if (fillColor.a != 0)
    {
        GlassFill(drawer, rect, inverted ? Inverted(fillColor) : fillColor);
        // The contents on an explicit fill are painted with the flag off, even when the block
        // itself was asked to paint inverted.
        return false;
    }
    return inverted;
}

// Needs the heights of a Layout for the same width. Only the top and the sides of rect are used;
// its bottom does not cut the children.
void ZeSTMLBlockList::PaintChildren(ZeSTMLPaintContext& context, ZeRect rect, bool inverted)
{
    int32_t y = rect.y1;
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
    {
        const int32_t next = SaturatedSum(y, child->height);
        // The bottom edge is inclusive, hence next - 1: a child of height 20 at y 10 gets rows 10
        // to 29 and the next child starts at 30.
        child->Paint(context, ZeRect{rect.x1, y, rect.x2, next - 1}, inverted);
        y = next;
    }
}

int32_t ZeSTMLBlockList::Layout(ZeSTMLPaintContext& context, int32_t width, int32_t h)
{
    // The sum has 64 bits, as the children's heights may add up to more than an int holds. Each
    // child is offered what the earlier ones left, which may be negative once they have used up h.
    int64_t sum = 0;
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        sum += child->Layout(context, width, static_cast<int32_t>(std::max<int64_t>(h - sum, INT32_MIN)));
    // The list never reports more than it was offered: children of 30 and 90 in a height of 100
    // give 100, while the children keep their own heights.
    height = static_cast<int32_t>(std::min<int64_t>(h, sum));
    return height;
}

// Every child gets the full width, the heights add up and widest takes the largest child width. An
// empty list answers 0 for both.
int32_t ZeSTMLBlockList::GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest)
{
    int32_t sum = 0;
    widest = 0;
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
    {
        int32_t w = 0;
        sum = SaturatedSum(sum, child->GetHeightForWidth(context, width, w));
        widest = std::max(widest, w);
    }
    return sum;
}

int32_t ZeSTMLBlockList::GetMinimumWidth(ZeSTMLPaintContext& context)
{
    int32_t widest = 0;
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        widest = std::max(widest, child->GetMinimumWidth(context));
    return widest;
}

int32_t ZeSTMLBlockList::GetNaturalHeight(ZeSTMLPaintContext& context)
{
    int32_t sum = 0;
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
        sum = SaturatedSum(sum, child->GetNaturalHeight(context));
    return sum;
}

void ZeSTMLBlockList::Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted)
{
    // A plain list has no outline, so rect does not shrink. The flag passed on is the one
    // PaintBackground answers, not the one received.
    const bool contents = PaintBackground(context, rect, inverted, 0, 255);
    PaintChildren(context, rect, contents);
}

bool ZeSTMLBlockList::DependsOnWidth() const
{
    // One child that wraps is enough to make the whole list depend on its width; an empty list
    // does not.
    return std::any_of(children.begin(), children.end(), [](const auto& c) { return c->DependsOnWidth(); });
}

// [SECTION] Items

ZePoint ZeSTMLItem::GetNaturalSize(ZeSTMLPaintContext&)
{
    // A minimal size for items without dimensions of their own, such as the rectangle and the
    // indicator, which get their size from the requests.
    return ZePoint{1, 1};
}

int32_t ZeSTMLItem::Layout(ZeSTMLPaintContext& context, int32_t, int32_t)
{
    int32_t h = GetNaturalSize(context).y;
    // A percentage is left out here, as Paint applies it to the rectangle it is given. Other
    // requests can only enlarge the item: a natural height of 16 with a request of 40 pixels gives
    // 40.
    if (heightRequest.mode != 1)
        h = std::max(h, RequestPixels(*context.drawer, heightRequest, true));
    height = h;
    return height;
}

// An item does not wrap, so the offered width plays no part.
int32_t ZeSTMLItem::GetHeightForWidth(ZeSTMLPaintContext& context, int32_t, int32_t& widest)
{
    const ZePoint size = GetNaturalSize(context);
    widest = size.x;
    return size.y;
}

int32_t ZeSTMLItem::GetMinimumWidth(ZeSTMLPaintContext& context)
{
    return GetNaturalSize(context).x;
}

int32_t ZeSTMLItem::GetNaturalHeight(ZeSTMLPaintContext& context)
{
    return GetNaturalSize(context).y;
}

void ZeSTMLItem::Paint(ZeSTMLPaintContext& context, ZeRect r, bool inverted)
{
    ZeDrawer& drawer = *context.drawer;
    const ZePoint natural = GetNaturalSize(context);
    const int32_t width = r.x2 - r.x1 + 1;
    const int32_t heightAvailable = r.y2 - r.y1 + 1;
    // The natural size is the lower bound in each case; pixel and metric requests are also held to
    // the space available. With a natural size of 10 and 200 available, 50 percent gives 100, 300
    // pixels give 200 and 5 pixels give 10.
    auto requested = [&drawer](int32_t n, const ZeSTMLSize& request, int32_t available, bool vertical)
    {
        // A metric request counts even with value 0, because mode 2 reads its metric index.
        if (request.value == 0 && request.mode != 2)
            return n;
        if (request.mode == 1)
            return std::max(n, Percent(available, request.value));
        return std::max(n, std::min(available, RequestPixels(drawer, request, vertical)));
    };
    const int32_t w = requested(natural.x, widthRequest, width, false);
    const int32_t h = requested(natural.y, heightRequest, heightAvailable, true);
    // Alignment 0 is the low edge, 2 the high edge, and other values centre. A size of 20 within 0
    // to 99 starts at 0, 80 or 40. What does not fit starts at the low edge, so its beginning
    // stays visible.
    auto place = [](int32_t lo, int32_t hi, int32_t size, int32_t align)
    {
        if (size >= hi - lo + 1)
            return lo;
        if (align == 0)
            return lo;
        if (align == 2)
            return hi - size + 1;
        return (lo + hi - size + 1) / 2;
    };
    const int32_t x = place(r.x1, r.x2, w, horizontalAlign);
    const int32_t y = place(r.y1, r.y2, h, verticalAlign);
    // The placed rectangle is cut to the block's own, since the natural size or a percentage above
    // 100 can exceed it. The sums saturate because such a percentage can reach the int limit.
    PaintContent(context,
                 ZeRect{std::max(r.x1, x), std::max(r.y1, y), std::min(SaturatedSum(x, w) - 1, r.x2),
                        std::min(SaturatedSum(y, h) - 1, r.y2)},
                 inverted);
}

// A picture that cannot be found measures 0 x 0, so it takes no room unless the markup requests a
// size.
ZePoint ZeSTMLImage::GetNaturalSize(ZeSTMLPaintContext& context)
{
    ZeDrawer& drawer = *context.drawer;
    if (sourceKind == 1)
    {
        const ZeAlphaMask* icon = drawer.GetStdIcon(sourceValue);
        return icon != nullptr ? ZePoint{icon->GetWidth(), icon->GetHeight()} : ZePoint{};
    }
    if (sourceKind == 2)
    {
        const ZeBitmap* bitmap = drawer.GetStdBitmap(sourceValue);
        return bitmap != nullptr ? ZePoint{bitmap->GetWidth(), bitmap->GetHeight()} : ZePoint{};
    }
    ZeBitmap* bitmap = nullptr;
    ZeAlphaMask* mask = nullptr;
    if (context.document == nullptr || !context.document->FindPicture(sourceValue, bitmap, mask))
        return ZePoint{};
    // Document pictures may be scaled by their resolution, while the standard icons and bitmaps
    // above count with their own pixels.
    return bitmap != nullptr ? PictureSize(drawer, bitmap) : PictureSize(drawer, mask);
}

void ZeSTMLImage::PaintContent(ZeSTMLPaintContext& context, ZeRect rect, bool inverted)
{
    ZeDrawer& drawer = *context.drawer;
    // The tint colours masks only; a bitmap keeps its own colours and does not react to the
    // inverted flag.
    const ZeColor tint = inverted ? Inverted(context.textColor) : context.textColor;
    ZeAlphaMask* mask = nullptr;
    ZeBitmap* bitmap = nullptr;
    if (sourceKind == 1)
        mask = drawer.GetStdIcon(sourceValue);
    else if (sourceKind == 2)
        bitmap = drawer.GetStdBitmap(sourceValue);
    else if (context.document != nullptr)
        context.document->FindPicture(sourceValue, bitmap, mask);
    // At most one of the two pointers is set by the lookup above. With neither, nothing is drawn.
    if (mask != nullptr)
        drawer.DrawAlphaMaskFitted(rect, *mask, ZeRect{0, 0, mask->GetWidth() - 1, mask->GetHeight() - 1}, 0, tint,
                                   kBlend, -1, -1);
    else if (bitmap != nullptr)
        drawer.StretchBlt(rect, *bitmap, ZeRect{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1},
                          drawer.GetStyleColor(1).a, kBlend);
}

ZePoint ZeSTMLLine::GetNaturalSize(ZeSTMLPaintContext&)
{
    // Thickness and margins come from the text as they stand: the size is held between 0 and the
    // longest request so that a block list's sums stay in range.
    auto held = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxRequestPixels)); };
    // With the default margins of 6 and thickness of 1 this is 13 x 13: both margins plus at least
    // one pixel of line. Negative values from the text end at 0.
    return ZePoint{held(2 * static_cast<int64_t>(horizontalMargin) + 1),
                   held(static_cast<int64_t>(thickness) + 2 * static_cast<int64_t>(verticalMargin))};
}

void ZeSTMLLine::PaintContent(ZeSTMLPaintContext& context, ZeRect r, bool inverted)
{
    ZeColor c = colorIndex == -1 ? context.textColor : context.drawer->GetStyleColor(colorIndex);
    c.a = CombineAlpha(c.a, alpha);
    // The test comes after the line's own alpha has been applied, so either a clear colour or a
    // clear line skips the drawing.
    if (c.a == 0)
        return;
    if (inverted)
        c = Inverted(c);
    auto held = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Centres the line: in rows 0 to 12 with thickness 1, top is (0 + 12 - 1 + 1) / 2 = 6. The
    // sums use 64 bits because thickness and margins are taken from the markup without a limit.
    const int64_t top = (static_cast<int64_t>(r.y1) + r.y2 - thickness + 1) / 2;
    context.drawer->FillRectangle(ZeRect{held(static_cast<int64_t>(r.x1) + horizontalMargin), held(top),
                                         held(static_cast<int64_t>(r.x2) - horizontalMargin),
                                         held(top + thickness - 1)},
                                  c, kBlend);
}

void ZeSTMLRectangle::PaintContent(ZeSTMLPaintContext& context, ZeRect r, bool)
{
    ZeDrawer& drawer = *context.drawer;
    if (borderColor.a != 0)
    {
        drawer.Rectangle(r, drawer.AdjustColor(borderColor), kBlend);
        // The fill keeps inside the outline, so that a translucent fill does not blend over it.
        // Without an outline it covers the whole rectangle.
        r = ZeRect{r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
    }
    if (fill.a != 0)
        drawer.FillRectangle(r, drawer.AdjustColor(fill), kBlend);
}

void ZeSTMLIndicator::PaintContent(ZeSTMLPaintContext& context, ZeRect r, bool)
{
    ZeDrawer& drawer = *context.drawer;
    // An empty range has no scale: only the outline is drawn (no division by zero).
    const bool hasRange = maximum != minimum && maximum == maximum && minimum == minimum;
    // The scale is worked out once for toX. A maximum below the minimum makes it negative, and the
    // bar then still runs from minimum on the left to maximum on the right.
    const double k = hasRange ? 1.0 / (maximum - minimum) : 0.0;
    auto toX = [&](double v)
    {
        // Minimum maps to r.x1 and maximum to r.x2: for a range of -50 to 50 over x 0 to 100, the
        // value 0 lands at 50. The clamp comes before the cast, as converting a double outside the
        // int range is undefined.
        const double x = r.x1 + (v - minimum) * (r.x2 - r.x1) * k;
        return static_cast<int32_t>(std::clamp(x, -1e9, 1e9));
    };
    const int32_t xm = toX(middle);
    if (hasRange && fill.a != 0)
    {
        // The bounds are sorted first because std::clamp needs the lower one in front, and a
        // reversed range is allowed.
        const double v = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
        const int32_t xv = toX(v);
        int32_t top = r.y1 + 1;
        int32_t bottom = r.y2 - 1;
        // Below three rows, the inset top lies under the inset bottom, so they are swapped to keep
        // the bar's edges in order: rows 0 to 1 give 1 and 0, turned into 0 and 1.
        if (r.y2 - r.y1 + 1 < 3)
            std::swap(top, bottom);
        // The value may lie on either side of the middle, so the smaller x becomes the left edge.
        const ZeRect bar{std::min(xv, xm), top, std::max(xv, xm), bottom};
        const int32_t split = (r.y1 + 1 + r.y2 - 1) / 2;
        const ZeColor shade = Shade(fill);
        drawer.FillRectangleGradient(ZeRect{bar.x1, bar.y1, bar.x2, split}, fill, shade, 2, kBlend);
        drawer.FillRectangleGradient(ZeRect{bar.x1, split + 1, bar.x2, bar.y2}, shade, fill, 2, kBlend);
    }
    if (borderColor.a != 0)
    {
        const ZeColor c = drawer.AdjustColor(borderColor);
        // Drawn after the bar, so that the outline and the three-pixel mark at the middle lie on
        // top of it.
        drawer.Rectangle(ZeRect{r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1}, c, kBlend);
        if (hasRange)
            drawer.FillRectangle(ZeRect{xm - 1, r.y1 + 2, xm + 1, r.y2 - 2}, c, kBlend);
    }
}

// [SECTION] Paragraphs

int32_t ZeSTMLParagraph::FirstFontHeight(ZeSTMLPaintContext& context)
{
    return FontHeight(context.drawer->GetStyleFont(runs.empty() ? -1 : runs.front().fontIndex));
}

// Only the height is kept, not the line breaks. Paint breaks the text anew, so the paragraph must
// be painted at the width it was laid out with, or its height no longer fits.
int32_t ZeSTMLParagraph::Layout(ZeSTMLPaintContext& context, int32_t width, int32_t h)
{
    ZeSTMLRunReader reader(context, runs);
    ZeTextLayout layout;
    layout.Begin(ZeRect{0, 0, width - 1, h - 1}, &reader, flags);
    height = layout.GetTotalHeight();
    // A paragraph without any laid-out text still takes the height of a font, so it does not
    // vanish between its neighbours.
    if (height == 0)
        height = FirstFontHeight(context);
    return height;
}

int32_t ZeSTMLParagraph::GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest)
{
    // The measuring comes from the text source base class, which pulls characters and object sizes
    // through the reader.
    ZeSTMLRunReader reader(context, runs);
    int32_t h = reader.GetHeightForWidth(width, widest, flags);
    return h != 0 ? h : FirstFontHeight(context);
}

int32_t ZeSTMLParagraph::GetMinimumWidth(ZeSTMLPaintContext& context)
{
    ZeSTMLRunReader reader(context, runs);
    return reader.GetMinimumWidth(flags);
}

int32_t ZeSTMLParagraph::GetNaturalHeight(ZeSTMLPaintContext& context)
{
    // Takes the tallest font among the runs, as if the whole paragraph stood on one line.
    int32_t h = 0;
    for (const ZeSTMLRun& run : runs)
        h = std::max(
            h, FontHeight(context.drawer->GetStyleFont(run.fontIndex == -1 ? context.defaultFont : run.fontIndex)));
    return h != 0 ? h : FirstFontHeight(context);
}

void ZeSTMLParagraph::Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted)
{
    ZeDrawer& drawer = *context.drawer;
    ZeColor highlightColor = drawer.GetStyleColor(0);
    if (inverted)
        highlightColor = Inverted(highlightColor);
    // Background painting belongs to the block list, so a temporary list without children carries
    // this paragraph's attributes. With a border of 0, rect keeps its size for the text below.
    ZeSTMLBlockList background;
    background.invert = invert;
    background.fillAlpha = fillAlpha;
    background.fillColor = fillColor;
    const bool s = background.PaintBackground(context, rect, inverted, 0, 255);

    ZeSTMLRunReader reader(context, runs);
    ZeTextLayout layout;
    layout.Begin(rect, &reader, flags);
    ZeTextLayoutItem item;
    while (layout.NextItem(item))
    {
        // Ask right after NextItem: the reader remembers only the last character or object, and
        // the next item replaces it.
        const ZeSTMLRun* run = reader.LastRun();
        if (run == nullptr)
            continue;
        if (item.object)
        {
            // Highlighting and an inverted background cancel each other out for an embedded item,
            // hence the exclusive or.
            if (run->item)
                run->item->Paint(context, item.cell, (run->highlight != 0) != s);
            continue;
        }
        const ZeColor c = reader.LastColor();
        ZeColor glyphColor;
        // The same rule for glyphs: the colour is contrasted when exactly one of highlight and
        // inverted background applies. The highlight is filled first so that the glyph lies on
        // top.
        if (run->highlight != 0)
        {
            drawer.FillRectangle(item.cell, highlightColor, kBlend);
            glyphColor = s ? c : Contrast(c);
        }
        else
            glyphColor = s ? Contrast(c) : c;
        // An item without a glyph image still had its highlight filled above, so a highlighted
        // stretch has no gaps there.
        if (item.image != nullptr)
            drawer.AlphaMask(ZeRect{item.glyphX, item.glyphY, item.glyphX + item.image->GetWidth() - 1,
                                    item.glyphY + item.image->GetHeight() - 1},
                             *item.image, ZePoint{0, 0}, glyphColor, kBlend);
    }
}

// [SECTION] Cells

int32_t ZeSTMLCell::Inset(ZeDrawer& drawer) const
{
    // Both parts are scaled separately, so the border share equals the scaled border that Paint
    // draws. The horizontal scale serves all four sides.
    return drawer.ScaleX(padding) + drawer.ScaleX(border);
}

int32_t ZeSTMLCell::Layout(ZeSTMLPaintContext& context, int32_t width, int32_t h)
{
    const int32_t i = Inset(*context.drawer);
    // The base class lays out the children and writes the inner height into height; the next line
    // replaces it with the outer one.
    const int32_t inner = ZeSTMLBlockList::Layout(context, width - 2 * i, h - 2 * i);
    // With an inset of 4 and h 100, contents of 30 give 38, while contents of 200 are held at 92
    // and give 100.
    height = 2 * i + std::min(h - 2 * i, inner);
    return height;
}

int32_t ZeSTMLCell::GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest)
{
    const int32_t i = Inset(*context.drawer);
    const int32_t h = ZeSTMLBlockList::GetHeightForWidth(context, width - 2 * i, widest);
    // The base class answered the contents' width; with the frame added, widest is an outer width
    // like the width parameter.
    widest += 2 * i;
    return h + 2 * i;
}

int32_t ZeSTMLCell::GetMinimumWidth(ZeSTMLPaintContext& context)
{
    int32_t w = ZeSTMLBlockList::GetMinimumWidth(context);
    // A pixel or metric request widens the minimum here. A percentage cannot be judged without its
    // row, which turns it into a needed total itself.
    if (widthRequest.mode != 1)
        w = std::max(w, RequestPixels(*context.drawer, widthRequest, false));
    return w + 2 * Inset(*context.drawer);
}

int32_t ZeSTMLCell::GetNaturalHeight(ZeSTMLPaintContext& context)
{
    return ZeSTMLBlockList::GetNaturalHeight(context) + 2 * Inset(*context.drawer);
}

void ZeSTMLCell::Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted)
{
    ZeDrawer& drawer = *context.drawer;
    const int32_t i = Inset(drawer);
    // PaintBackground shrinks the rectangle it gets. A copy is passed because the inset below
    // already counts the border and would otherwise apply it twice.
    ZeRect outer = rect;
    const bool contents = PaintBackground(context, outer, inverted, drawer.ScaleX(border), borderAlpha);
    ZeRect r{rect.x1 + i, rect.y1 + i, rect.x2 - i, rect.y2 - i};
    // The distance from the first to the last row of the contents, taken from the height Layout
    // kept. The row hands over its full inner height, so rect alone does not tell how tall the
    // contents are.
    const int32_t l = height - 2 * i - 1;
    // Contents of 20 rows within 0 to 99 have l = 19 and are centred at (0 + 99 - 19 + 1) / 2 =
    // 40, or start at 80 when aligned to the bottom. Contents taller than the cell stay at the top
    // in both cases.
    if (verticalAlign == 1)
    {
        const int32_t m = (r.y1 + r.y2 - l + 1) / 2;
        if (m > r.y1)
        {
            r.y1 = m;
            r.y2 = m + l;
        }
    }
    else if (verticalAlign == 2)
        r.y1 = std::max(r.y1, r.y2 - l);
    PaintChildren(context, r, contents);
}

// [SECTION] Rows

int32_t ZeSTMLRow::Inset(ZeDrawer& drawer) const
{
    return drawer.ScaleX(padding) + drawer.ScaleX(border);
}

int32_t ZeSTMLRow::FixedHeight(ZeDrawer& drawer) const
{
    return RequestPixels(drawer, heightRequest, true);
}

// Must run before AssignCellWidths: it settles the widths of the other cells and gives the open
// percentage cells their shares. It writes into the cells, so measuring changes the tree.
int32_t ZeSTMLRow::MeasureFixedCells(ZeSTMLPaintContext& context)
{
    ZeDrawer& drawer = *context.drawer;
    int32_t fixed = 0;
    int32_t percentSum = 0;
    std::vector<ZeSTMLCell*> open;
    for (size_t k = 0; k < children.size(); ++k)
    {
        ZeSTMLCell& cell = CellAt(k);
        const int32_t frame =
            static_cast<int32_t>(std::clamp<int64_t>(2 * static_cast<int64_t>(drawer.ScaleX(cell.padding)) +
                                                         2 * static_cast<int64_t>(drawer.ScaleX(cell.border)),
                                                     -kMaxRequestPixels, kMaxRequestPixels));
        if (cell.autoSize != 0)
        {
            int32_t widest = 0;
            // A width this large keeps text from wrapping, so widest is the unwrapped width; half
            // the int range leaves room for further additions.
            cell.GetHeightForWidth(context, INT32_MAX / 2, widest);
            cell.laidOutWidth = SaturatedSum(widest, frame);
            fixed = SaturatedSum(fixed, cell.laidOutWidth);
        }
        else if (cell.widthRequest.mode == 1)
        {
            // A percentage of 0, the default of a cell, means that the cell takes part in sharing
            // what the named percentages leave.
            if (cell.widthRequest.value != 0)
                percentSum = SaturatedSum(percentSum, cell.widthRequest.value);
            else
                open.push_back(&cell);
        }
        else
        {
            cell.laidOutWidth = RequestPixels(drawer, cell.widthRequest, false) + frame;
            fixed = SaturatedSum(fixed, cell.laidOutWidth);
        }
    }
    int32_t rest = 100 - percentSum;
    int32_t count = static_cast<int32_t>(open.size());
    for (ZeSTMLCell* cell : open)
    {
        // Dividing the remainder by the cells still to come spreads the rounding: 100 over three
        // cells gives 33, 33 and 34, which add up to 100 again.
        const int32_t share = rest / count;
        // The share is stored in the request itself, so on the next call the cell counts as one
        // with a named percentage and gets the same result.
        cell->widthRequest.value = share;
        rest -= share;
        --count;
    }
    return fixed;
}

void ZeSTMLRow::AssignCellWidths(int32_t available, int32_t fixedTotal)
{
    for (size_t k = 0; k < children.size(); ++k)
    {
        ZeSTMLCell& cell = CellAt(k);
        // Percentages refer to what the fixed cells leave: 400 available with 100 fixed makes a
        // cell of 50 percent 150 wide. The inner max keeps the negation from overflowing at
        // INT32_MIN.
        if (cell.autoSize == 0 && cell.widthRequest.mode == 1)
            cell.laidOutWidth =
                Percent(SaturatedSum(available, -std::max(fixedTotal, -INT32_MAX)), cell.widthRequest.value);
    }
}

int32_t ZeSTMLRow::Layout(ZeSTMLPaintContext& context, int32_t width, int32_t h)
{
    ZeDrawer& drawer = *context.drawer;
    const int32_t i = Inset(drawer);
    const int32_t n = static_cast<int32_t>(children.size());
    const int32_t fixed = MeasureFixedCells(context);
    // Spacing and frame come off first, so that the percentages divide only the room the cells can
    // really use.
    AssignCellWidths(width - SpacingTotal(cellSpacing, n) - 2 * i, fixed);
    int32_t tallest = 0;
    for (size_t k = 0; k < children.size(); ++k)
        tallest = std::max(tallest, CellAt(k).Layout(context, CellAt(k).laidOutWidth, h - 2 * i));
    int32_t result = 2 * i + tallest;
    // The request can only raise the height set by the tallest cell. With contents of 30 and h
    // 100, 50 percent gives 50, and 300 pixels are held at 100.
    if (heightRequest.mode == 1)
        result = std::max(result, Percent(h, heightRequest.value));
    else if (heightRequest.mode == 2 || heightRequest.value != 0)
        result = std::max(result, std::min(h, FixedHeight(drawer)));
    height = result;
    return height;
}

int32_t ZeSTMLRow::GetHeightForWidth(ZeSTMLPaintContext& context, int32_t width, int32_t& widest)
{
    ZeDrawer& drawer = *context.drawer;
    // A fixed height spares measuring the cells at this width; the width then reported is the
    // minimum one.
    if (HasFixedHeight())
    {
        widest = GetMinimumWidth(context);
        return FixedHeight(drawer);
    }
    const int32_t i = Inset(drawer);
    const int32_t n = static_cast<int32_t>(children.size());
    const int32_t fixed = MeasureFixedCells(context);
    AssignCellWidths(width - SpacingTotal(cellSpacing, n) - 2 * i, fixed);
    int64_t wide = static_cast<int64_t>(cellSpacing) * std::max(n - 1, 0) + 2 * i;
    int64_t percentNeed = 0;
    int32_t tallest = 0;
    for (size_t k = 0; k < children.size(); ++k)
    {
        ZeSTMLCell& cell = CellAt(k);
        int32_t cellWidest = 0;
        tallest = std::max(tallest, cell.GetHeightForWidth(context, cell.laidOutWidth, cellWidest));
        // Turns a percentage cell's width back into the total that would give it: 50 pixels at 30
        // percent need (5000 + 29) / 30 = 167, rounded up so that the share is not too narrow. The
        // largest need counts, not the sum, as the cells share one total. Shares of 0 or less are
        // left out because they cannot divide.
        if (cell.autoSize != 0 || cell.widthRequest.mode != 1)
            wide += cell.laidOutWidth;
        else if (cell.widthRequest.value > 0)
            percentNeed =
                std::max<int64_t>(percentNeed, (static_cast<int64_t>(cellWidest) * 100 + cell.widthRequest.value - 1) /
                                                   cell.widthRequest.value);
    }
    widest = static_cast<int32_t>(std::min<int64_t>(wide + percentNeed, INT32_MAX));
    return 2 * i + tallest;
}

int32_t ZeSTMLRow::GetMinimumWidth(ZeSTMLPaintContext& context)
{
    const int32_t n = static_cast<int32_t>(children.size());
    const int64_t fixed = MeasureFixedCells(context);
    int64_t percentNeed = 0;
    for (size_t k = 0; k < children.size(); ++k)
    {
        ZeSTMLCell& cell = CellAt(k);
        // The same conversion as in GetHeightForWidth, but from the minimum widths; no width is
        // assigned since none is given yet.
        if (cell.autoSize == 0 && cell.widthRequest.mode == 1 && cell.widthRequest.value > 0)
            percentNeed = std::max<int64_t>(
                percentNeed, (static_cast<int64_t>(cell.GetMinimumWidth(context)) * 100 + cell.widthRequest.value - 1) /
                                 cell.widthRequest.value);
    }
    // The total is formed in 64 bits, as one small percentage can raise the need far beyond the
    // int range: 1 percent multiplies a cell's width by 100.
    const int64_t total =
        fixed + percentNeed + static_cast<int64_t>(cellSpacing) * std::max(n - 1, 0) + 2 * Inset(*context.drawer);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t ZeSTMLRow::GetNaturalHeight(ZeSTMLPaintContext& context)
{
    if (HasFixedHeight())
        return FixedHeight(*context.drawer);
    int32_t tallest = 0;
    for (size_t k = 0; k < children.size(); ++k)
        tallest = std::max(tallest, CellAt(k).GetNaturalHeight(context));
    // The frame counts above and below the tallest cell, as in Layout.
    return 2 * Inset(*context.drawer) + tallest;
}

void ZeSTMLRow::Paint(ZeSTMLPaintContext& context, ZeRect rect, bool inverted)
{
    ZeDrawer& drawer = *context.drawer;
    const int32_t i = Inset(drawer);
    const int32_t n = static_cast<int32_t>(children.size());
    ZeRect outer = rect;
    const bool contents = PaintBackground(context, outer, inverted, drawer.ScaleX(border), borderAlpha);
    // The widths are worked out again for the painted rectangle, because a measuring call for
    // another width may have overwritten laidOutWidth since the layout.
    const int32_t fixed = MeasureFixedCells(context);
    AssignCellWidths((rect.x2 - rect.x1 + 1) - 2 * i - SpacingTotal(cellSpacing, n), fixed);
    int32_t x = rect.x1 + i;
    for (size_t k = 0; k < children.size(); ++k)
    {
        ZeSTMLCell& cell = CellAt(k);
        const int32_t right = SaturatedSum(x, cell.laidOutWidth);
        // The cells all span the full inner height of the row, so their backgrounds line up even
        // when their contents differ in height.
        cell.Paint(context, ZeRect{x, rect.y1 + i, right - 1, rect.y2 - i}, contents);
        // A cell of 50 at x 10 covers 10 to 59; with a spacing of 4 the next one starts at 64.
        x = SaturatedSum(right, cellSpacing);
    }
}

// [SECTION] The document

ZeSTMLPaintContext ZeSTMLDocument::MakeContext(ZeDrawer& drawer, int32_t fontIndex, ZeColor textColor)
{
    ZeSTMLPaintContext context;
    context.document = this;
    context.drawer = &drawer;
    // Runs without a font of their own take this value as a style font index, so -1 must not get
    // through.
    context.defaultFont = fontIndex == -1 ? 0 : fontIndex;
    context.textColor = textColor;
    return context;
}

void ZeSTMLDocument::Paint(ZeDrawer& drawer, ZeRect rect, bool inverted, int32_t fontIndex, ZeColor textColor)
{
    // A fully transparent text colour means that the caller gave none.
    if (textColor.a == 0)
        textColor = drawer.GetStyleColor(0);
    ZeSTMLPaintContext context = MakeContext(drawer, fontIndex, textColor);
    // Layout has to come first, with the size of this very rectangle: painting stacks the blocks
    // by the heights it leaves in them.
    ZeSTMLBlockList::Layout(context, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1);
    ZeSTMLBlockList::Paint(context, rect, inverted);
}

int32_t ZeSTMLDocument::GetHeightForWidth(ZeDrawer& drawer, int32_t width, int32_t& widest, int32_t fontIndex)
{
    ZeSTMLPaintContext context = MakeContext(drawer, fontIndex, drawer.GetStyleColor(0));
    return ZeSTMLBlockList::GetHeightForWidth(context, width, widest);
}

int32_t ZeSTMLDocument::GetMinimumWidth(ZeDrawer& drawer, int32_t fontIndex)
{
    // Measuring does not read the text colour, so an empty one will do.
    ZeSTMLPaintContext context = MakeContext(drawer, fontIndex, ZeColor());
    return ZeSTMLBlockList::GetMinimumWidth(context);
}

int32_t ZeSTMLDocument::GetNaturalHeight(ZeDrawer& drawer, int32_t fontIndex)
{
    ZeSTMLPaintContext context = MakeContext(drawer, fontIndex, ZeColor());
    return ZeSTMLBlockList::GetNaturalHeight(context);
}

// Searches for the smallest width at which the document is no taller than h, between its minimum
// width and the width at which nothing wraps.
int32_t ZeSTMLDocument::GetWidthForHeight(ZeDrawer& drawer, int32_t h, int32_t fontIndex)
{
    if (children.empty())
        return 0;
    ZeSTMLPaintContext context = MakeContext(drawer, fontIndex, ZeColor());
    int32_t lo = ZeSTMLBlockList::GetMinimumWidth(context);
    int32_t hi = 0;
    for (const std::unique_ptr<ZeSTMLBlock>& child : children)
    {
        int32_t w = 0;
        // The widest child at a practically unlimited width gives the upper end of the search, at
        // which no text wraps.
        child->GetHeightForWidth(context, INT32_MAX / 2, w);
        hi = std::max(hi, w);
    }
    // Narrower never means shorter, so when one pixel less than the unwrapped width already takes
    // more height, the unwrapped width is the answer (the usual case of a one-line text), found
    // without the search.
    if (hi - lo > 1)
    {
        int32_t widest = 0;
        // Also ends the search when the document is taller than h even without wrapping: no width
        // could help, and the unwrapped one is returned.
        if (h < ZeSTMLBlockList::GetHeightForWidth(context, hi - 1, widest))
            return hi;
    }
    // A width that proves too narrow moves lo and one that fits moves hi, until they are
    // neighbours. With lo 40, hi 200 and a text that fits from 100 on, 120 fits, 80 does not, 100
    // fits, and the steps up to 99 fail, so hi is 100. Each step measures the whole tree.
    while (hi - lo > 1)
    {
        // Written as a difference because lo + hi could overflow when a small percentage makes the
        // unwrapped width huge.
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t widest = 0;
        const int32_t total = ZeSTMLBlockList::GetHeightForWidth(context, mid, widest);
        if (h < total)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}
