// ZeOverlayLayout, ZeOccupyBorderLayout and ZeCornerLayout.
#include "gui/layouts/ZeLayout.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/search/ZeKeywordSwitch.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout_Internal.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <memory>

using ze::detail::IsVisible;

// [SECTION] Overlay

ZeRect ZeOverlayLayout::Place(ZeControl*, ZeRect rect)
{
    // The first visible control takes the whole rectangle and the later ones are not placed at
    // all, so the order of the list decides between several visible controls. Null entries are
    // passed over by IsVisible.
    for (ZeControl* c : controls)
    {
        if (IsVisible(c))
        {
            c->PlaceOverlayControl(rect);
            // Right and bottom coordinates are inclusive, so an x2 of -1 beside an x1 of 0 is an
            // empty rectangle: nothing is left for what is placed after this layout. When no
            // control is visible, the rectangle passes on unchanged.
            return ZeRect{0, 0, -1, -1};
        }
    }
    return rect;
}

// The controls share one place, so their sizes are combined by maximum and not by sum: 100 x 40
// and 60 x 70 together need 100 x 70. With includeHidden set, hidden controls count too, and the
// size does not change when another control is shown.
void ZeOverlayLayout::Measure(ZeControl*, ZeLayoutMeasure& m, ZeSizeRule rule)
{
    int32_t height = 0;
    for (const ZeControl* c : controls)
    {
        if (c && (includeHidden || c->flags.visible))
            height = std::max(height, HeightByRule(c, rule));
    }
    // The widths need a second pass because a plastic control derives its width from the height,
    // which has to be the final maximum over all controls.
    int32_t width = 0;
    for (ZeControl* c : controls)
    {
        if (!c || (!includeHidden && !c->flags.visible))
            continue;
        width = std::max(width, c->flags.plastic ? c->GetPlasticExtent(1, height) : WidthByRule(c, rule));
    }
    m.requiredWidth = std::max(m.requiredWidth, width);
    m.requiredHeight = std::max(m.requiredHeight, height);
    m.ClearSurpluses();
}

uint8_t ZeOverlayLayout::GetResizeFlags()
{
    // Hidden controls contribute their bits as well, unlike in Place.
    uint8_t bits = 0;
    for (ZeControl* c : controls)
        if (c)
            bits |= c->GetResizeFlags();
    return bits;
}

// [SECTION] Occupy border

ZeOccupyBorderLayout::ZeOccupyBorderLayout(ZeControl* control, int32_t leftMargin, int32_t topMargin,
                                           int32_t rightMargin, int32_t bottomMargin)
    : ZeLayout(control)
    , left(leftMargin)
    , top(topMargin)
    , right(rightMargin)
    , bottom(bottomMargin)
{
}

void ZeOccupyBorderLayout::LoadProperties(ZeXMLElement* element)
{
    ZeLayout::LoadProperties(element);
    // The length helper reads the attribute that the last HasAttribute found, so each test must
    // stay directly before its read. An absent attribute leaves the margin as it was.
    if (element->HasAttribute("x1"))
        left = ze::detail::LayoutLengthAttribute(element);
    if (element->HasAttribute("y1"))
        top = ze::detail::LayoutLengthAttribute(element);
    if (element->HasAttribute("x2"))
        right = ze::detail::LayoutLengthAttribute(element);
}

namespace
{
int32_t ScaledX(const ZeControl* control, int32_t length) noexcept
{
    // Without a control there is no scale to apply and the length is used as it stands.
    return control ? control->ScaleWidth(length) : length;
}

int32_t ScaledY(const ZeControl* control, int32_t length) noexcept
{
    return control ? control->ScaleHeight(length) : length;
}
} // namespace

// Shrinks the rectangle by the scaled margins. The far sides are clamped to the near ones, so
// oversized margins never turn it inside out: for x from 0 to 99 with margins 80 and 40, x1
// becomes 80 and x2 becomes 80 instead of 59.
ZeRect ZeOccupyBorderLayout::Place(ZeControl* control, ZeRect rect)
{
    rect.x1 += ScaledX(control, left);
    rect.y1 += ScaledY(control, top);
    rect.x2 = std::max(rect.x1, rect.x2 - ScaledX(control, right));
    rect.y2 = std::max(rect.y1, rect.y2 - ScaledY(control, bottom));
    return rect;
}

void ZeOccupyBorderLayout::Measure(ZeControl* control, ZeLayoutMeasure& m, ZeSizeRule)
{
    // Holding no controls, the layout adds no spacing.
    const int32_t w = ScaledX(control, left + right);
    const int32_t h = ScaledY(control, top + bottom);
    m.consumedHeight += h;
    m.requiredHeight = std::max(0, m.requiredHeight - h);
    m.requiredWidth = std::max(m.requiredWidth, w);
    m.consumedWidth += w;
    m.requiredWidth = std::max(0, m.requiredWidth - w);
    m.requiredHeight = std::max(m.requiredHeight, h);
    m.ClearSurpluses();
}

// [SECTION] Corner

struct ZeCornerLayout::EdgeMeasure
{
    // Thickness of the four sides, each covering both the edge layout and the visible corners on
    // that side.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // The length the top and bottom edges need between the side columns; edgeHeight is the same
    // for the left and right edges.
    int32_t edgeWidth = 0;
    int32_t edgeHeight = 0;
};

ZeCornerLayout::ZeCornerLayout(ZeControl* control)
    : ZeLayout(control)
{
    try
    {
        // All four edges are built under unique_ptr before any is stored, so an exception halfway
        // frees those already made. Index 0 is the left edge, 1 right, 2 top and 3 bottom.
        std::unique_ptr<ZeLineLayout> built[4];
        for (int32_t i = 0; i < 4; ++i)
            built[i].reset(ZeLineLayout::ZeLineLayout_Embedded(i < 2 ? 1 : 0));
        for (int32_t i = 0; i < 4; ++i)
            edges[i] = built[i].release();
    }
    catch (...)
    {
        // ~ZeCornerLayout does not run for an object whose constructor throws, so the registration
        // with the control is undone here.
        Unregister(control);
        throw;
    }
}

ZeCornerLayout::~ZeCornerLayout()
{
    // The edge layouts are owned by this object, unlike the controls in the corners.
    for (ZeLineLayout*& edge : edges)
    {
        delete edge;
        edge = nullptr;
    }
}

// Corners are numbered 0 top left, 1 top right, 2 bottom left and 3 bottom right; other indices
// are ignored. The control must not be null. A previous occupant is detached first, which also
// empties its slot.
void ZeCornerLayout::SetCorner(int32_t index, ZeControl* control)
{
    if (index < 0 || index > 3)
        return;
    if (corners[index])
        DetachControl(corners[index]);
    AttachControl(control);
    control->layoutPlacement = 0;
    corners[index] = control;
}

void ZeCornerLayout::LoadControlProperties(ZeControl* control, ZeXMLElement* element)
{
    static const char* const kTargets[8] = {"corner0", "corner1", "corner2", "corner3",
                                            "left",    "top",     "right",   "bottom"};
    static ZeKeywordSwitch<8> s_targets(kTargets);
    const int32_t target = s_targets.Find(element->GetRequiredAttribute("target").ToString());
    if (target < 0)
        throw ZeException(ZeString(), ZeString("Invalid target for corner layout."), 1);
    // The keyword's position is the target: 0 to 3 name corners, for which no further attributes
    // are read here, and 4 to 7 name edges.
    if (target < 4)
    {
        SetCorner(target, control);
        return;
    }
    // "left", "top", "right", "bottom" to the edges left, right, top, bottom.
    static constexpr int32_t kEdgeOfTarget[4] = {0, 2, 1, 3};
    // For example "top" is found at 5, entry 1 of the table, which gives edge 2. The control is
    // handed to that edge layout, which then reads its own attributes for it.
    ZeLineLayout* edge = edges[kEdgeOfTarget[target - 4]];
    edge->AddControl(control);
    edge->LoadControlProperties(control, element);
}

void ZeCornerLayout::DetachControl(ZeControl* control) noexcept
{
    ZeLayout::DetachControl(control);
    // A corner never points at a control that left the layout (it may be deleted next).
    for (ZeControl*& corner : corners)
        if (corner == control)
            corner = nullptr;
}

// Place and Measure both take their side thicknesses from here, so they agree on them. A visible
// corner widens its column and its row: with a left edge 20 wide, a top edge 16 high and a 32 x 24
// control in corner 0, left becomes 32 and top 24.
ZeCornerLayout::EdgeMeasure ZeCornerLayout::MeasureEdges(ZeControl* control)
{
    ZeLayoutMeasure m[4];
    for (int32_t i = 0; i < 4; ++i)
        edges[i]->MeasureMinimal(control, m[i]);
    EdgeMeasure e;
    e.left = m[0].consumedWidth;
    e.right = m[1].consumedWidth;
    e.top = m[2].consumedHeight;
    e.bottom = m[3].consumedHeight;
    e.edgeHeight = std::max(m[0].requiredHeight, m[1].requiredHeight);
    e.edgeWidth = std::max(m[2].requiredWidth, m[3].requiredWidth);
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZeControl* corner = corners[i];
        if (!IsVisible(corner))
            continue;
        // Corners 0 and 2 share the left column, corners 0 and 1 the top row.
        int32_t& column = (i == 0 || i == 2) ? e.left : e.right;
        int32_t& row = i < 2 ? e.top : e.bottom;
        column = std::max(column, corner->minimalSize.width);
        row = std::max(row, corner->minimalSize.height);
    }
    return e;
}

// Cuts the rectangle into four corners, four edges between them and the rest in the middle, which
// is returned. Coordinates are inclusive, hence the - 1 and + 1 where two pieces meet.
ZeRect ZeCornerLayout::Place(ZeControl* control, ZeRect rect)
{
    const int32_t s = GetSpacing(false);
    EdgeMeasure e = MeasureEdges(control);
    const int32_t xl = rect.x1 + e.left;
    const int32_t xr = rect.x2 - e.right;
    const int32_t yt = rect.y1 + e.top;
    const int32_t yb = rect.y2 - e.bottom;
    const ZeRect cornerRects[4] = {
        {rect.x1, rect.y1, xl - 1, yt - 1},
        {xr + 1, rect.y1, rect.x2, yt - 1},
        {rect.x1, yb + 1, xl - 1, rect.y2},
        {xr + 1, yb + 1, rect.x2, rect.y2},
    };
    ZeRect leftEdge{rect.x1, yt, xl - 1, yb};
    ZeRect topEdge{xl, rect.y1, xr, yt - 1};
    ZeRect rightEdge{xr + 1, yt, rect.x2, yb};
    ZeRect bottomEdge{xl, yb + 1, xr, rect.y2};
    const bool shown[4] = {IsVisible(corners[0]), IsVisible(corners[1]), IsVisible(corners[2]), IsVisible(corners[3])};
    for (int32_t i = 0; i < 4; ++i)
        if (shown[i])
            corners[i]->PlaceOverlayControl(cornerRects[i]);
    // Beside a visible corner both adjoining edges draw back by the spacing; without one they run
    // up to the border of the empty corner.
    if (shown[0])
    {
        topEdge.x1 = xl + s;
        leftEdge.y1 = yt + s;
    }
    if (shown[1])
    {
        topEdge.x2 = xr - s;
        rightEdge.y1 = yt + s;
    }
    if (shown[2])
    {
        bottomEdge.x1 = xl + s;
        leftEdge.y2 = yb - s;
    }
    if (shown[3])
    {
        bottomEdge.x2 = xr - s;
        rightEdge.y2 = yb - s;
    }
    edges[0]->Place(control, leftEdge);
    edges[2]->Place(control, topEdge);
    edges[1]->Place(control, rightEdge);
    edges[3]->Place(control, bottomEdge);
    // A side of zero thickness gets no spacing. With a rectangle from 0, 0 to 299, 199, left 32,
    // top 24, no right or bottom side and spacing 4, the rest is 36, 28 to 299, 199.
    for (int32_t* side : {&e.left, &e.top, &e.right, &e.bottom})
        if (*side > 0)
            *side += s;
    return ZeRect{rect.x1 + e.left, rect.y1 + e.top, rect.x2 - e.right, rect.y2 - e.bottom};
}

void ZeCornerLayout::Measure(ZeControl* control, ZeLayoutMeasure& m, ZeSizeRule)
{
    const int32_t s = GetSpacing(true);
    const EdgeMeasure e = MeasureEdges(control);
    auto count = [this](int32_t a, int32_t b) { return int32_t(IsVisible(corners[a])) + IsVisible(corners[b]); };
    const int32_t gx = std::max(count(1, 3), count(0, 2));
    const int32_t gy = std::max(count(2, 3), count(0, 1));
    // Place puts its spacing after every side that takes room, whether a corner is there or not (an
    // edge alone, a corner hidden, the layout's own space without corners). Counted by the visible
    // corners alone, the minimal size would leave the rest less room than Place takes, and what
    // follows the layout would run into its edges; so never less than Place takes.
    const int32_t placeSpacing = GetSpacing(false);
    const auto sides = [](int32_t a, int32_t b) { return int32_t(a > 0) + int32_t(b > 0); };
    // With a left side of 32, no right side, no visible corner and a spacing of 4, gx is 0 but one
    // side takes room, so across is 36, just what Place takes.
    const int32_t across = e.left + e.right + std::max(gx * s, sides(e.left, e.right) * placeSpacing);
    const int32_t down = e.top + e.bottom + std::max(gy * s, sides(e.top, e.bottom) * placeSpacing);
    m.consumedWidth += across;
    m.consumedHeight += down;
    // What the sides consume no longer has to be required of the rest, but the edges between them
    // must still fit: 200 required less 36 across leaves 164, and an edgeWidth of 180 raises it to
    // 180.
    m.requiredWidth = std::max(0, m.requiredWidth - across);
    m.requiredHeight = std::max(0, m.requiredHeight - down);
    m.requiredWidth = std::max(m.requiredWidth, e.edgeWidth);
    m.requiredHeight = std::max(m.requiredHeight, e.edgeHeight);
    m.ClearSurpluses();
}

uint8_t ZeCornerLayout::GetResizeFlags()
{
    // The bits come from the edges alone; controls in the corners add none.
    uint8_t bits = 0;
    for (ZeLineLayout* edge : edges)
        bits |= edge->GetResizeFlags();
    return bits;
}
