// ZeStatic and its flat variants: content handling, sizing from the content and painting.
#include "controls/ZeStatic.h"

#include "controls/ZeStandardControls_Internal.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <typeinfo>

namespace
{
// The lock mode used for m_lock in this file. Methods here take the lock again while a caller on
// the same thread already holds it (PaintStaticContent calls GetContent, for example), so the lock
// has to stay re-entrant.
constexpr int32_t kExclusive = 1;
constexpr int32_t kLabelSpaceValue = 7;

ZeContentPtr EmptyText(uint8_t textFlags)
{
    return ZeContentPtr(ZeString(), textFlags);
}

// The control's own area with inclusive corners: a size of 100 by 20 gives 0, 0, 99, 19. A zero
// width gives x2 = -1, so code that fills or insets this rectangle must expect x2 below x1.
ZeRect ControlRect(const ZeControl& control) noexcept
{
    const ZeSize s = control.GetShownSize();
    return ZeRect{0, 0, s.width - 1, s.height - 1};
}
} // namespace

// Scales red, green and blue and leaves alpha as it is. Results are cut off at 255 and otherwise
// truncated: 200 with factor 1.5 gives 255 and 101 with 0.5 gives 50. There is no lower bound, so
// the factor must not be negative.
ZeColor ZeApplyBrightnessFactor(ZeColor color, float factor) noexcept
{
    auto scale = [factor](uint8_t v) { return static_cast<uint8_t>(std::min(255.0f, v * factor)); };
    color.r = scale(color.r);
    color.g = scale(color.g);
    color.b = scale(color.b);
    return color;
}

// ---- ZeStatic --------------------------------------------------------------------------------------

ZeStatic::ZeStatic(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
    : ZeControl(parent, id)
    , m_content(content)
{
}

ZeStatic::ZeStatic(ZeControl* parent)
    : ZeStatic(parent, ZeString(), EmptyText(24))
{
    flags.tabStop = false;
    controlType = 7;
    contentAlpha = 180;
    layoutRatio.x = 0;
}

ZeStatic::~ZeStatic() = default;

// Sets a new static up with the same type, alpha and tab stop as the parent-only constructor. With
// keepWidth the horizontal layout ratio stays as the constructor left it, otherwise it becomes 0.
ZeStatic* ZeStatic::ZeStatic_Caption(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, bool keepWidth)
{
    auto* s = new ZeStatic(parent, id, content);
    s->flags.tabStop = false;
    s->controlType = 7;
    s->contentAlpha = 180;
    if (!keepWidth)
        s->layoutRatio.x = 0;
    return s;
}

void ZeStatic::SetContent(const ZeContentPtr& content)
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    m_content = content;
    ContentChanged(m_content);
    Invalidate();
}

// Same as SetContent but without Invalidate, for callers that change the content while measuring
// or that repaint by themselves.
void ZeStatic::SetContentNoRepaint(const ZeContentPtr& content)
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    m_content = content;
    ContentChanged(m_content);
}

void ZeStatic::SetWhiteBorderedContent()
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    ZeContent& own = m_content.Edit();
    own.textColorIndex = -1;
    own.textColor = ZeColor::FromRGBA(255, 255, 255, 255);
    own.SetBorder(ZePoint{5, 5});
    ContentChanged(m_content);
}

// Returns a handle by value, so the caller keeps its own after the lock is released. Call
// RenderVerticalText first where vertical text may be set, because that call replaces m_content.
ZeContentPtr ZeStatic::GetContent(ZeDrawer* drawer, ZeSize available)
{
    (void)drawer;
    (void)available;
    ZeLockGuard guard(m_lock, true, kExclusive);
    return m_content;
}

// Only stores the text: rendering needs a drawer for the font, so it waits for the next measuring
// or painting. Clearing the mask is what triggers it, since RenderVerticalText takes a mask with a
// size as up to date.
void ZeStatic::SetVerticalText(const ZeString& text, bool upward)
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    m_verticalText = text;
    m_verticalUpward = upward;
    m_verticalMask.Clear();
}

// Renders the vertical text into the member mask and makes that mask the content, replacing
// whatever was set before. The callers hold m_lock. Without a style font the mask stays empty, so
// the next call tries again.
void ZeStatic::RenderVerticalText(ZeDrawer& drawer)
{
    if (m_verticalText.IsEmpty() || (m_verticalMask.GetWidth() > 0 && m_verticalMask.GetHeight() > 0))
        return;
    ZeFont* font = drawer.GetStyleFont(-1);
    if (!font)
        return;
    font->RenderVerticalText(m_verticalText, m_verticalMask, m_verticalUpward);
    ZeContentPtr shown;
    // The content receives the address of the member mask, so the mask has to outlive each use of
    // this content.
    shown.Edit().SetBitmap(&m_verticalMask);
    m_content = shown;
}

void ZeStatic::ReleaseStyleResources() noexcept
{
    ZeControl::ReleaseStyleResources();
    // Not a guard: this runs in noexcept paths, and a lock that cannot be taken leaves the mask as
    // it is (it is then rendered with the old font until the next change).
    if (m_lock.Lock(true, kExclusive, false))
    {
        m_verticalMask.Clear();
        m_lock.Unlock(kExclusive);
    }
}

// The text flags are replaced as a whole, not combined with the old ones; 25 differs from the 24
// of the default content only in the lowest bit.
void ZeStatic::StretchHorizontally()
{
    layoutRatio.x = 100;
    layoutPlacement = 0;
    ZeLockGuard guard(m_lock, true, kExclusive);
    m_content.Edit().textFlags = 25;
}

void ZeStatic::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    ZeLockGuard guard(m_lock, true, kExclusive);
    m_content.Load(element);
}

// Bit 1 of sizeFromContent takes the width from the content and bit 2 the height; with neither,
// the base class decides. With the value 1 and a content of 80 by 16, only the width becomes 80
// and the height keeps the default of ZeSize. Null or empty content leaves both at the default.
ZeSize ZeStatic::GetContentMinimalSize(ZeSize size)
{
    if ((sizeFromContent & 3) == 0)
        return ZeControl::GetContentMinimalSize(size);
    ZeLockGuard guard(m_lock, true, kExclusive);
    ZeScopedControlDrawer measuring(this);
    RenderVerticalText(measuring.Get());
    ZeContentPtr content = GetContent(&measuring.Get(), ZeSize{});
    ZeSize result;
    if (content.Get() != nullptr && !content.IsEmpty())
    {
        int32_t w = 0;
        int32_t h = 0;
        content.Edit().ComputeSize(content, measuring.Get(), w, h);
        if (sizeFromContent & 1)
            result.width = w;
        if (sizeFromContent & 2)
            result.height = h;
    }
    return result;
}

// Axis 1 asks for the width the content needs at the given height; any other axis asks for the
// height at the given width. The widest line, which the height computation also reports, is not
// used here.
int32_t ZeStatic::ComputePlasticSize(int32_t axis, int32_t innerExtent)
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    ZeScopedControlDrawer measuring(this);
    RenderVerticalText(measuring.Get());
    ZeContentPtr content = GetContent(&measuring.Get(), ZeSize{});
    if (content.Get() == nullptr)
        return 0;
    ZeContent& edit = content.Edit();
    if (axis == 1)
        return edit.GetWidthForHeight(content, measuring.Get(), innerExtent);
    int32_t widest = 0;
    return edit.GetHeightForWidth(content, measuring.Get(), innerExtent, widest);
}

void ZeStatic::FillContrastingBackground(ZeDrawer& drawer)
{
    if (!flags.fillBackground)
        return;
    ZeColor c = drawer.GetStyleColor(1);
    c.MakeContrasting();
    drawer.FillRectangle(ControlRect(*this), c, BlendMode::AlphaBlend);
}

// Types up to 1, which the colour box, gradient display and coloured static set, get at most a
// flat fill and report the look as painted. Higher types such as the 7 of labels go to the base
// class.
bool ZeStatic::PaintStandardLook(ZeDrawer& drawer)
{
    if (controlType > 1)
        return ZeControl::PaintStandardLook(drawer);
    FillContrastingBackground(drawer);
    return true;
}

void ZeStatic::PaintStaticContent(ZeDrawer& drawer)
{
    ZeDrawerStateGuard clip(drawer, ControlRect(*this));
    if (clip.IsEmpty())
        return;
    ZeLockGuard guard(m_lock, true, kExclusive);
    const ZeSize s = GetShownSize();
    // Must come before GetContent: it may replace m_content with the freshly rendered mask, and a
    // handle fetched earlier would still show the old content.
    RenderVerticalText(drawer);
    ZeContentPtr content = GetContent(&drawer, s);
    if (content.Get() == nullptr)
        return;
    content.Edit().Paint(content, drawer, GetContentPaintRect(), -1, contentAlpha);
}

// For a control 100 wide with layoutRect from 4 to 95, both side frames are 4. A visible inner
// control on the right at x = 76 moves x2 to 76 - 1 + 4 = 79. The content is then centred in
// 0..79, which has the same middle as the free room 4..75.
ZeRect ZeStatic::GetContentPaintRect() const
{
    ZeRect rect = ControlRect(*this);
    // Inner controls that side layouts stand along an edge (a button's menu button or check box)
    // keep the content off their strip. The frame's border on that side stands in for the strip,
    // so the content is centred in the room between the frame and the inner controls. Line layouts
    // and the rest fill or frame the control and leave the content where it is.
    const int32_t frameLeft = layoutRect.x1;
    const int32_t frameRight = rect.x2 - layoutRect.x2;
    const int32_t frameTop = layoutRect.y1;
    const int32_t frameBottom = rect.y2 - layoutRect.y2;
    for (const ZeLayout* layout : layouts)
    {
        // The exact type is compared, so classes derived from ZeSideLayout are skipped as well;
        // the match also makes the static_cast below valid. The null test has to come first,
        // because typeid on a dereferenced null pointer throws.
        if (layout == nullptr || typeid(*layout) != typeid(ZeSideLayout))
            continue;
        const int32_t direction = static_cast<const ZeSideLayout*>(layout)->direction;
        for (const ZeControl* inner : layout->controls)
        {
            if (inner == nullptr || !inner->flags.visible)
                continue;
            const ZePoint p = inner->GetPositionInParent();
            const ZeSize s = inner->GetShownSize();
            // The max and min keep the tightest limit when several inner controls stand along the
            // same edge, whatever their order in the layout.
            switch (direction)
            {
            case 0: rect.x1 = std::max(rect.x1, p.x + s.width - frameLeft); break;
            case 1: rect.x2 = std::min(rect.x2, p.x - 1 + frameRight); break;
            case 2: rect.y1 = std::max(rect.y1, p.y + s.height - frameTop); break;
            case 3: rect.y2 = std::min(rect.y2, p.y - 1 + frameBottom); break;
            default: break;
            }
        }
    }
    // When inner controls leave no room, the rectangle shrinks to one column or row (the corners
    // are inclusive) instead of being handed on with swapped corners.
    rect.x2 = std::max(rect.x1, rect.x2);
    rect.y2 = std::max(rect.y1, rect.y2);
    return rect;
}

void ZeStatic::PaintContents(ZeDrawer& drawer)
{
    PaintStaticContent(drawer);
}

// ---- ZeLabel ---------------------------------------------------------------------------------------

ZeLabel::ZeLabel(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, bool keepWidth)
    : ZeStatic(parent, id, content)
{
    flags.tabStop = false;
    controlType = 7;
    contentAlpha = 180;
    (void)keepWidth; // a label never stretches: both ratios become 0 below
    layoutPlacement = 1;
    layoutRatio = {0, 0};
}

ZeLabel::ZeLabel(ZeControl* parent)
    : ZeLabel(parent, ZeString(), EmptyText(24), false)
{
}

// Adds the style's label space to the width only when the width comes from the content: 80 with a
// space of 6 gives 86. Empty content gets the space too; without style services nothing is added.
ZeSize ZeLabel::GetContentMinimalSize(ZeSize size)
{
    ZeSize s = ZeStatic::GetContentMinimalSize(size);
    if ((sizeFromContent & 1) != 0)
    {
        ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
        s.width += services ? services->GetStyleValue(this, kLabelSpaceValue) : 0;
    }
    return s;
}

// ---- ZeColorBox ------------------------------------------------------------------------------------

ZeColorBox::ZeColorBox(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
    : ZeStatic(parent, id, content)
{
    flags.tabStop = false;
    controlType = 1;
}

ZeColorBox::ZeColorBox(ZeControl* parent, const ZeString& id)
    : ZeColorBox(parent, id, EmptyText(24))
{
}

// The colour's alpha of 0 makes PaintContents use the style colour of colorIndex, so the white set
// here is not shown. Content is left alone, and nothing is repainted.
void ZeColorBox::Reset() noexcept
{
    colorIndex = 1;
    alpha = 255;
    color = ZeColor::FromRGBA(255, 255, 255, 0);
    cornerRadius = 0;
    inset = 0;
    clickable = false;
}

// An empty box asks for one pixel each way, whatever sizeFromContent says. The lock covers only
// the test; the base method takes it again for measuring.
ZeSize ZeColorBox::GetContentMinimalSize(ZeSize size)
{
    {
        ZeLockGuard guard(m_lock, true, kExclusive);
        if (m_content.IsEmpty())
            return ZeSize{1, 1};
    }
    return ZeStatic::GetContentMinimalSize(size);
}

int32_t ZeColorBox::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    return clickable ? 4 : ZeControl::GetHitTestCode(point, cursor);
}

void ZeColorBox::PaintContents(ZeDrawer& drawer)
{
    // Once this is off, PaintStandardLook no longer lays the contrasting background under the box.
    flags.fillBackground = false;
    ZeRect r = ControlRect(*this);
    r = ZeRect{r.x1 + inset, r.y1 + inset, r.x2 - inset, r.y2 - inset};
    // The inset can use up the box: 10 pixels wide with an inset of 5 gives 5..4, and nothing is
    // filled. The content is still painted in that case.
    const bool fillable = r.x2 >= r.x1 && r.y2 >= r.y1;
    // Alpha 0 in color means that no own colour is set. The chosen colour's alpha is then weighed
    // with the box's alpha and with the alpha of style colour 1, so the fill follows both.
    ZeColor c = color.a != 0 ? color : drawer.GetStyleColor(colorIndex);
    c.a = ZeWeighAlpha(color.a != 0 ? color.a : c.a, alpha);
    c.a = ZeWeighAlpha(c.a, drawer.GetStyleColor(1).a);
    if (!fillable)
        ;
    else if (cornerRadius > 0)
        drawer.FillRoundRectangle(r, cornerRadius, c, BlendMode::AlphaBlend);
    else
        drawer.FillRectangle(r, c, BlendMode::AlphaBlend);
    bool empty = false;
    {
        ZeLockGuard guard(m_lock, true, kExclusive);
        empty = m_content.IsEmpty();
    }
    if (!empty)
        PaintStaticContent(drawer);
}

// ---- ZeGradientDisplay -----------------------------------------------------------------------------

ZeGradientDisplay::ZeGradientDisplay(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
    : ZeStatic(parent, id, content)
{
    flags.tabStop = false;
    contentAlpha = 180;
    layoutRatio = {100, 100};
    controlType = 1;
}

void ZeGradientDisplay::OnClick()
{
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

// The event is posted on the press, not on the release. The passive flag is not tested here; it
// acts through GetHitTestCode alone.
int32_t ZeGradientDisplay::OnMessage(ZeControlMessage& message)
{
    // The press is not consumed: it goes on to the next handlers.
    if (message.code == ZeControlMessage::LeftDown)
    {
        OnClick();
        return 0;
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeGradientDisplay::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    return passive ? ZeControl::GetHitTestCode(point, cursor) : 4;
}

void ZeGradientDisplay::PaintContents(ZeDrawer& drawer)
{
    ZeRect r = ControlRect(*this);
    struct Border
    {
        int32_t index;
        float factor;
        int32_t side; // 0 left, 1 top, 2 right, 3 bottom
    };
    const Border borders[4] = {{leftBorderIndex, leftBorderFactor, 0},
                               {topBorderIndex, topBorderFactor, 1},
                               {rightBorderIndex, rightBorderFactor, 2},
                               {bottomBorderIndex, bottomBorderFactor, 3}};
    // Each border drawn takes one pixel off the rectangle, so a corner belongs to the side drawn
    // first. With all four on a 100 by 50 control, the left line has the full height, the top line
    // starts at x = 1, and the gradient fills 1..98 by 1..48. A side with index -1 leaves its
    // pixels to the gradient.
    for (const Border& b : borders)
    {
        if (b.index == -1)
            continue;
        ZePen pen;
        pen.color = ZeApplyBrightnessFactor(drawer.GetStyleColor(b.index), b.factor);
        switch (b.side)
        {
        case 0:
            drawer.Line(ZePoint{r.x1, r.y1}, ZePoint{r.x1, r.y2 + 1}, pen);
            ++r.x1;
            break;
        case 1:
            drawer.Line(ZePoint{r.x1, r.y1}, ZePoint{r.x2 + 1, r.y1}, pen);
            ++r.y1;
            break;
        case 2:
            drawer.Line(ZePoint{r.x2, r.y1}, ZePoint{r.x2, r.y2 + 1}, pen);
            --r.x2;
            break;
        default:
            drawer.Line(ZePoint{r.x1, r.y2}, ZePoint{r.x2 + 1, r.y2}, pen);
            --r.y2;
            break;
        }
    }
    // An own colour (alpha not 0) is used as it is; the brightness factor applies only to the
    // style colour.
    ZeColor top =
        upperColor.a != 0 ? upperColor : ZeApplyBrightnessFactor(drawer.GetStyleColor(upperColorIndex), upperFactor);
    ZeColor bottom =
        lowerColor.a != 0 ? lowerColor : ZeApplyBrightnessFactor(drawer.GetStyleColor(lowerColorIndex), lowerFactor);
    // The gradient is opaque, so the alpha of an own colour serves only to mark it as set.
    top.a = 255;
    bottom.a = 255;
    drawer.FillRectangleGradient(r, top, bottom, 0, BlendMode::AlphaBlend);
    PaintStaticContent(drawer);
}

// ---- ZeColoredStatic -------------------------------------------------------------------------------

ZeColoredStatic::ZeColoredStatic(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
    : ZeStatic(parent, id, content)
{
    flags.tabStop = false;
    contentAlpha = 180;
    layoutBorder = {4, 4};
    layoutRatio = {100, 100};
    controlType = 1;
}

// Paints a horizontal rule, broken around the title when there is one. It reads m_content directly
// and paints the title itself, so neither vertical text nor contentAlpha has an effect here.
void ZeColoredStatic::PaintContents(ZeDrawer& drawer)
{
    ZeColor c;
    if (color.a != 0)
    {
        c = color;
        // An own colour is fitted to the brightness of style colour 2, and its alpha is weighed
        // with that of style colour 1. The style colour in the other branch is taken unchanged.
        c.MatchBrightness(drawer.GetStyleColor(2));
        c.a = ZeWeighAlpha(color.a, drawer.GetStyleColor(1).a);
    }
    else
    {
        c = drawer.GetStyleColor(colorIndex);
    }
    c.a = ZeWeighAlpha(c.a, alpha);
    const ZeRect r = ControlRect(*this);
    // At least one pixel, so that a thin rule does not vanish when the scale is small.
    const int32_t t = std::max(1, drawer.ScaleX(thickness));
    int32_t y = (r.y1 + r.y2 - t) / 2;
    ZeLockGuard guard(m_lock, true, kExclusive);
    ZeContentPtr content = m_content;
    if (content.IsEmpty())
    {
        drawer.FillRectangle(ZeRect{r.x1, y, r.x2, y + t - 1}, c, BlendMode::AlphaBlend);
        return;
    }
    // Beside a title the rule follows the font's vertical shift, so that it stays level with the text.
    if (ZeFont* font = drawer.GetStyleFont(-1))
        y += font->GetVerticalShift();
    int32_t w = 0;
    int32_t h = 0;
    content.Edit().ComputeSize(content, drawer, w, h);
    // With a width of 200 and a title 60 wide, left is (0 + 199 - 60) / 2 = 69. The title covers
    // 69..128, the left rule 0..61 and the right rule 137..199.
    const int32_t left = (r.x1 + r.x2 - w) / 2;
    // A title wider than the control leaves a rule that ends before it starts: the drawer would
    // swap such corners, so an empty rule is skipped instead.
    if (left - 8 >= r.x1)
        drawer.FillRectangle(ZeRect{r.x1, y, left - 8, y + t - 1}, c, BlendMode::AlphaBlend);
    if (r.x2 >= left + w + 8)
        drawer.FillRectangle(ZeRect{left + w + 8, y, r.x2, y + t - 1}, c, BlendMode::AlphaBlend);
    ZeContent& edit = content.Edit();
    // The title takes the colour of the rule but stays opaque even where alpha makes the rule
    // translucent.
    edit.textColor = c;
    edit.textColor.a = 255;
    edit.textColorIndex = -1;
    edit.Paint(content, drawer, ZeRect{left, r.y1, left + w - 1, r.y2}, -1, 255);
}
