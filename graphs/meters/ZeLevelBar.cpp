// ZeLevelBar: construction, the text button, zone colours and the band painting.
#include "graphs/meters/ZeLevelBar.h"

#include "controls/ZeButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "gui/layouts/ZeLayout.h"
#include "style/ZeStateImage.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
// Paints a bar's value range as a faint background with coloured zones over it, and decides when a
// repaint is due. PaintContents first copies each enabled zone's bound values into its working
// range, then has the zones paint in list order, so later zones cover earlier ones. Each zone cuts
// its range at its splits and hands the pieces to PaintBand, which turns values into pixels or
// blocks. CollectLook flattens the painting inputs into numbers, and InvalidateIfChanged compares
// these with the ones kept from the last whole paint. Range, splits and bound values must all be
// in the bar's own units.
constexpr int32_t kNoBackgroundType = 1;
// The style's named values of the level bars: block step, zone alpha and background alpha.
constexpr int32_t kBlockStepValue = 29;
constexpr int32_t kZoneAlphaValue = 30;
constexpr int32_t kBackgroundAlphaValue = 31;
constexpr uint8_t kButtonTextFlags = 24;
// A band wider than this is a broken range (an infinite value), not something to paint.
constexpr int32_t kMaximumBandLength = 10000;

// The block colour's darker or lighter partner: the largest channel moves 32 towards the middle
// (up when below 128), the others keep their ratio to it.
ZeColor ShadeOf(ZeColor c) noexcept
{
    return ze::detail::GradientColor(c, 32);
}

// The weight counts in 256ths, and the added 1 lets full alpha reach the weight itself: alpha 255
// with weight 200 gives 256 * 200 / 256 = 200. The clamp catches weights above 256.
uint8_t WeighAlpha(uint8_t alpha, int32_t weight) noexcept
{
    return static_cast<uint8_t>(std::clamp((alpha + 1) * weight / 256, 0, 255));
}

int32_t RoundToInt(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}
} // namespace

// [Zones]

void ZeLevelBar::Zone::Update()
{
    start = boundStart.Get();
    end = boundEnd.Get();
}

namespace
{
void AppendColor(std::vector<double>& out, const ZeLevelBar::ZoneColor& c)
{
    out.push_back(c.index);
    // The four channels pack into 32 bits, which a double holds exactly, so two different colours
    // never compare as equal. The casts to unsigned come first because shifting a red of 128 or
    // more by 24 would overflow a signed int.
    out.push_back(static_cast<double>(uint32_t(c.color.r) << 24 | uint32_t(c.color.g) << 16 | uint32_t(c.color.b) << 8 |
                                      uint32_t(c.color.a)));
}
} // namespace

void ZeLevelBar::Zone::AppendLook(std::vector<double>& out) const
{
    out.push_back(enabled ? 1.0 : 0.0);
    // The bounds of a disabled zone are left out, so their movement alone causes no repaint.
    // Derived zones still append their splits and colours after this.
    if (!enabled)
        return;
    // Reads the bound values, not start and end: those change only in a paint, so comparing them
    // would never reveal that the owner's values moved.
    out.push_back(boundStart.Get());
    out.push_back(boundEnd.Get());
}

void ZeLevelBar::SolidZone::AppendLook(std::vector<double>& out) const
{
    Zone::AppendLook(out);
    AppendColor(out, colorA);
}

void ZeLevelBar::TwoColourZone::AppendLook(std::vector<double>& out) const
{
    Zone::AppendLook(out);
    out.push_back(split);
    AppendColor(out, colorA);
    AppendColor(out, colorB);
}

void ZeLevelBar::ThreeColourZone::AppendLook(std::vector<double>& out) const
{
    Zone::AppendLook(out);
    out.push_back(split1);
    out.push_back(split2);
    AppendColor(out, colorA);
    AppendColor(out, colorB);
    AppendColor(out, colorC);
}

void ZeLevelBar::SolidZone::Paint(ZeLevelBar& bar, ZeDrawer& drawer)
{
    bar.PaintBand(drawer, start, end, bar.ResolveColor(drawer, colorA));
}

void ZeLevelBar::TwoColourZone::Paint(ZeLevelBar& bar, ZeDrawer& drawer)
{
    // With start 0, split 0.5 and end 0.8, A covers 0 to 0.5 and B 0.5 to 0.8; with end 0.3, A
    // stops at 0.3 and B is skipped. A split below start gives a reversed range here, which
    // PaintBand drops.
    bar.PaintBand(drawer, start, std::min(split, end), bar.ResolveColor(drawer, colorA));
    if (split < end)
        bar.PaintBand(drawer, std::max(start, split), end, bar.ResolveColor(drawer, colorB));
}

void ZeLevelBar::ThreeColourZone::Paint(ZeLevelBar& bar, ZeDrawer& drawer)
{
    // With splits at 1/3 and 2/3 and a range of 0 to 0.5, A covers 0 to 1/3, B 1/3 to 0.5, and C
    // is skipped. The splits must ascend, or the A and C bands can overlap.
    bar.PaintBand(drawer, start, std::min(split1, end), bar.ResolveColor(drawer, colorA));
    if (split1 < end)
        bar.PaintBand(drawer, std::max(start, split1), std::min(end, split2), bar.ResolveColor(drawer, colorB));
    if (split2 < end)
        bar.PaintBand(drawer, std::max(start, split2), end, bar.ResolveColor(drawer, colorC));
}

// [Bar]

ZeLevelBar::ZeLevelBar(ZeControl* parent, const ZeString& id, bool withTextButton, bool buttonOnRight,
                       int32_t buttonFont, int32_t buttonWidth, int32_t buttonHeight)
    : ZeControl(parent, id)
    , m_buttonOnRight(buttonOnRight)
{
    controlType = kNoBackgroundType;
    flags.tabStop = false;
    if (!withTextButton)
        return;
    textButton = new ZeButton(this, ZeString("text"), ZeContentPtr(ZeString(" "), kButtonTextFlags));
    textButton->SetFont(buttonFont);
    if (buttonOnRight)
    {
        textButton->minimalClientSize.width = buttonWidth;
        (new ZeSideLayout(this, 1))->AddControl(textButton);
    }
    else
    {
        textButton->minimalClientSize.height = buttonHeight;
        (new ZeSideLayout(this, 3))->AddControl(textButton);
    }
    textButton->clickEvent.AddHandler(this,
                                      [this](ZeControlEventArgs& args)
                                      {
                                          // Listeners get a copy that names the bar as the
                                          // control, so they need not know of the inner button,
                                          // and what they change in it does not reach the button's
                                          // own arguments.
                                          ZeControlEventArgs forwarded = args;
                                          forwarded.control = this;
                                          clickEvent.ExecuteImmediately(forwarded);
                                      });
}

ZeLevelBar::~ZeLevelBar() = default;

void ZeLevelBar::SetText(const ZeString& text)
{
    if (textButton)
        textButton->SetContent(ZeContentPtr(text, kButtonTextFlags));
}

void ZeLevelBar::SetTextNoRepaint(const ZeString& text)
{
    if (textButton)
        textButton->SetContentNoRepaint(ZeContentPtr(text, kButtonTextFlags));
}

int32_t ZeLevelBar::GetTextWidth() const noexcept
{
    return textButton ? textButton->minimalClientSize.width : 0;
}

bool ZeLevelBar::IsHorizontal() const noexcept
{
    if (orientation == 1)
        return true;
    if (orientation != 0)
        return false;
    // The automatic choice measures the bar without its text button: a 60 by 40 control whose
    // button starts at x = 20 has a bar about 20 wide and is painted vertically. A square bar is
    // vertical too.
    const ZeRect r = GetBarRect();
    return r.GetWidth() > r.GetHeight();
}

ZeRect ZeLevelBar::GetBarRect() const noexcept
{
    const ZeSize s = GetShownSize();
    ZeRect r = ZeRect::FromSize(s.width, s.height);
    // A button that is hidden or has no size yet takes nothing away, so the bar then fills the
    // control. Rectangle edges are inclusive here, hence the - 1 to stop on the pixel before the
    // button.
    if (textButton && textButton->flags.visible && textButton->size.width > 0 && textButton->size.height > 0)
    {
        const ZePoint at = textButton->GetPositionInParent();
        if (m_buttonOnRight)
            r.x2 = std::min(r.x2, at.x - 1);
        else
            r.y2 = std::min(r.y2, at.y - 1);
    }
    return r;
}

ZeSize ZeLevelBar::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{10, 10};
}

ZeColor ZeLevelBar::ResolveColor(ZeDrawer& drawer, const ZoneColor& setting)
{
    ZeColor c;
    if (setting.index == 1)
    {
        ZeVellumar* style = ze::detail::StyleOf(this);
        c = style ? style->GetBarMeterColor(ze::detail::StyleTargetOf(*style, *this, drawer.GetPaintState()))
                  : drawer.GetStyleColor(1);
    }
    else
        c = drawer.GetStyleColor(setting.index);
    if (setting.color.a > 0)
    {
        // The override replaces the colour but only scales the style's alpha, so a style's
        // translucency survives: style alpha 128 with override alpha 127 gives 128 * 128 / 256 =
        // 64. This must run before c is overwritten on the next line.
        const uint8_t alpha = static_cast<uint8_t>(c.a * (setting.color.a + 1) / 256);
        c = setting.color;
        c.a = alpha;
    }
    return c;
}

void ZeLevelBar::PaintBand(ZeDrawer& drawer, double a, double b, ZeColor c)
{
    // Drops empty and reversed bands, which the zones rely on when a split lies outside their
    // range.
    if (a > b - 1e-6)
        return;
    const double range = maximum - minimum;
    double ta = (a - minimum) / range;
    double tb = (b - minimum) / range;
    // Leaves when the band lies wholly outside the range. The tests are negated so that a NaN,
    // which fails every comparison, leaves here too and never reaches the rounding. A thin band
    // starting exactly at the maximum still passes and shows at the bar's end.
    if (!(ta - 1e-10 <= 1.0) || !(tb > 1e-10))
        return;
    ta = std::clamp(ta, 0.0, 1.0);
    tb = std::clamp(tb, 0.0, 1.0);

    int32_t s = step >= 1 ? step : drawer.GetStyleMetric(kBlockStepValue);
    s = std::max(1, s);
    // A step of 1 stays one device pixel at any scale; larger steps grow with the display scale.
    if (s > 1)
        s = std::max(1, drawer.ScaleY(s));

    // A style weight of 1 or more applies to solid and block bars alike. Without one, only solid
    // bars are dimmed, to 200/256.
    const int32_t w = drawer.GetStyleMetric(kZoneAlphaValue);
    if (w >= 1)
        c.a = WeighAlpha(c.a, w);
    else if (s == 1)
        c.a = WeighAlpha(c.a, 200);
    const ZeColor shade = ShadeOf(c);
    const ZeRect r = GetBarRect();
    if (r.IsEmpty())
        return;

    if (IsHorizontal())
    {
        // Both ends snap to whole blocks: with x1 = 0, x2 = 99 and s = 4 there are n = 24 steps,
        // and tb = 0.5 puts right at 4 * 12 = 48. Bands that meet at a value round to the same
        // place.
        const int32_t n = (r.x2 - r.x1) / s;
        const int32_t left = r.x1 + s * RoundToInt(n * ta);
        const int32_t right = r.x1 + s * RoundToInt(n * tb);
        if (right - left >= kMaximumBandLength)
            return;
        // The right end is included, so a band whose two ends round together still shows one line
        // or block. Above a step of 2, each block is s - 1 pixels wide and leaves one pixel as the
        // gap.
        if (s == 1)
            drawer.FillRectangle(ZeRect{left, r.y1, right, r.y2}, c, BlendMode::AlphaBlend);
        else if (s == 2)
            for (int32_t x = left; x <= right; x += 2)
                drawer.FillRectangle(ZeRect{x, r.y1, x, r.y2}, c, BlendMode::AlphaBlend);
        else
            for (int32_t x = left; x <= right; x += s)
                drawer.FillRectangleGradient(ZeRect{x, r.y1, x + s - 2, r.y2}, c, shade, 1, BlendMode::AlphaBlend);
        return;
    }
    // Pixel y grows downwards, so the lower value gives the bottom edge and the higher one the
    // top.
    const int32_t n = (r.y2 - r.y1) / s;
    const int32_t bottom = r.y2 - s * RoundToInt(n * ta);
    const int32_t top = r.y2 - s * RoundToInt(n * tb);
    if (bottom - top >= kMaximumBandLength)
        return;
    if (s == 1)
        drawer.FillRectangle(ZeRect{r.x1, top, r.x2, bottom}, c, BlendMode::AlphaBlend);
    else if (s == 2)
        for (int32_t y = top; y <= bottom; y += 2)
            drawer.FillRectangle(ZeRect{r.x1, y, r.x2, y}, c, BlendMode::AlphaBlend);
    else if (s == 4)
        for (int32_t y = top - 1; y + 1 <= bottom; y += 4)
        {
            // Three flat rows stand in for the gradient at this step: the colour in the middle,
            // the shade on both sides, and a fourth row left as the gap. They cover the same rows,
            // top - 2 to top for the first block, as the general case below would.
            drawer.FillRectangle(ZeRect{r.x1, y - 1, r.x2, y - 1}, shade, BlendMode::AlphaBlend);
            drawer.FillRectangle(ZeRect{r.x1, y, r.x2, y}, c, BlendMode::AlphaBlend);
            drawer.FillRectangle(ZeRect{r.x1, y + 1, r.x2, y + 1}, shade, BlendMode::AlphaBlend);
        }
    else
        for (int32_t y = top; y <= bottom; y += s)
            drawer.FillRectangleGradient(ZeRect{r.x1, y - s + 2, r.x2, y}, c, shade, 0, BlendMode::AlphaBlend);
}

void ZeLevelBar::PaintContents(ZeDrawer& drawer)
{
    ZeColor background = drawer.GetStyleColor(1);
    const int32_t v = drawer.GetStyleMetric(kBackgroundAlphaValue);
    // PaintBand weighs this alpha again. With no style values and a solid bar, 255 becomes 256 / 8
    // = 32 here and then 33 * 200 / 256 = 25 on screen.
    background.a = v >= 1 ? WeighAlpha(background.a, v) : static_cast<uint8_t>((background.a + 1) / 8);
    PaintBand(drawer, minimum, maximum, background);
    for (int32_t i = 0; i < zones.Count(); ++i)
        if (zones[i] && zones[i]->enabled)
            zones[i]->Update();
    for (int32_t i = 0; i < zones.Count(); ++i)
        if (zones[i] && zones[i]->enabled)
            zones[i]->Paint(*this, drawer);
    // The look is remembered only from a paint of the whole bar: a paint clipped to a part (for a
    // neighbour's change) leaves the rest showing an older look, which must still be repainted.
    const ZeSize size = GetShownSize();
    const ZePoint origin = drawer.GetOrigin();
    const ZeRect clip = drawer.GetClipRect();
    const bool whole =
        clip.Contains(origin.x, origin.y) && clip.Contains(origin.x + size.width - 1, origin.y + size.height - 1);
    // Swapping keeps both buffers allocated for the next tick. After a partial paint, an unchanged
    // look stays valid, while a changed one empties the remembered look so that the next
    // InvalidateIfChanged repaints the whole bar.
    CollectLook(m_look);
    if (whole)
        std::swap(m_paintedLook, m_look);
    else if (m_look != m_paintedLook)
        m_paintedLook.clear();
}

// Whatever a paint newly depends on must be added here or in the zone's AppendLook, or its changes
// will not trigger a repaint. Style values and the control's size are not recorded, so
// InvalidateIfChanged does not notice a change in those alone.
void ZeLevelBar::CollectLook(std::vector<double>& out) const
{
    out.clear();
    out.push_back(minimum);
    out.push_back(maximum);
    out.push_back(step);
    out.push_back(orientation);
    for (int32_t i = 0; i < zones.Count(); ++i)
        if (zones[i])
            zones[i]->AppendLook(out);
}

// The remembered look is replaced only by painting, so calls made before the paint arrives
// invalidate again and answer true.
bool ZeLevelBar::InvalidateIfChanged()
{
    CollectLook(m_look);
    // NaN never equals itself: a bar showing one is repainted at every tick, as before.
    if (!m_paintedLook.empty() && m_look == m_paintedLook)
        return false;
    Invalidate();
    return true;
}
