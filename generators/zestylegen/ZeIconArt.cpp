// The drawings of the built-in style. Every picture is made of filled polygons (strokes, arcs and
// discs become polygons) drawn by the software drawer at four times the final size and averaged
// down, on a 16 x 16 design grid.
//
// [SECTION] Canvas
// [SECTION] Shared motifs
// [SECTION] Icons
// [SECTION] Cursors and message bitmaps
#include "ZeIconArt.h"

#include "core/containers/ZeArray.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Each mask pixel is the mean of 4 x 4 = 16 canvas samples, so a 16-pixel icon is drawn on a 64 x
// 64 bitmap. The constructor multiplies by this factor and ToMask divides by it, so both must use
// the same constant.
constexpr int32_t kOversample = 4;

using Pt = std::pair<double, double>;

// [SECTION] Canvas

// A square canvas in design units (0 to 16 on both axes) over an opaque bitmap: ink paints white
// coverage, erase paints it away. Shapes go through a quarter-turn rotation and a mirror so that one
// drawing serves four directions.
class Canvas
{
public:
    // Takes the final size in pixels, not the size of the bitmap it draws on. For 24 pixels the
    // bitmap is 96 x 96 and one design unit is 6 bitmap pixels.
    explicit Canvas(int32_t pixels)
        : m_pixels(pixels * kOversample)
    {
        m_bitmap.SetSize(m_pixels, m_pixels);
        // Black counts as zero coverage in ToMask, so this makes the canvas start empty.
        m_bitmap.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        // The drawer is handed the address of this object's own bitmap. The drawing helpers take
        // the Canvas by reference, so that their shapes land in this bitmap and ToMask finds them
        // there.
        m_drawer.SetTarget(&m_bitmap);
        m_unit = m_pixels / 16.0;
    }

    // The three public settings are sticky: they affect the shapes drawn after them, not those
    // already on the bitmap, and stay in force until changed.
    int32_t turns = 0;   // quarter turns clockwise
    bool mirror = false; // left-right mirror before turning
    // Chooses the colour that Ink returns. Drawings that cut holes set it back to false before
    // they add more ink or hand the canvas back; LetterInSquare is the exception and leaves it on.
    bool erase = false;

    // Turns a design point into bitmap pixels. One turn sends (x, y) to (16 - y, x), so with y
    // growing downwards an arrow tip at (12.5, 8) moves to (8, 12.5) below, then (3.5, 8) on the
    // left, then (8, 3.5) above.
    ZePointD Map(double x, double y) const
    {
        // The mirror comes before the turns; swapping the two would change the result for odd turn
        // counts.
        if (mirror)
            x = 16.0 - x;
        // Only the two low bits count, so 4 turns equal none and the loop runs at most three
        // times.
        for (int32_t i = 0; i < (turns & 3); ++i)
        {
            // The new x waits in a temporary because y still needs the old x.
            const double nx = 16.0 - y;
            y = x;
            x = nx;
        }
        return ZePointD{x * m_unit, y * m_unit};
    }

    // Gathers the literal points into an array and leaves the mapping to PolyOf, so the points
    // must still be in design units.
    void Poly(std::initializer_list<Pt> points)
    {
        ZeArray<Pt> list;
        for (const Pt& p : points)
            list.Add(p);
        PolyOf(list);
    }
    // The one place where shapes reach the bitmap: the other drawing methods end up here directly
    // or through Poly and Line. The rotation, mirror and erase setting are therefore applied
    // exactly once, and callers must not map points themselves.
    void PolyOf(const ZeArray<Pt>& points)
    {
        ZeArray<ZePointD> mapped;
        for (const Pt& p : points)
            mapped.Add(Map(p.first, p.second));
        // Copy mode replaces what is underneath instead of adding to it. Overlapping strokes stay
        // plain white, and black ink can take coverage away again.
        m_drawer.FillPolygon(mapped, Ink(), BlendMode::Copy, ZePoint{0, 0});
    }
    // Approximates the circle by 40 corners lying on it, 9 degrees apart. The flat sides fall
    // short of the true circle by about 0.3 percent of the radius, some 0.02 units for a radius of
    // 7.
    void Disc(double cx, double cy, double r)
    {
        ZeArray<Pt> points;
        const int32_t steps = 40;
        for (int32_t i = 0; i < steps; ++i)
        {
            const double a = 2.0 * kPi * i / steps;
            points.Add(Pt{cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        PolyOf(points);
    }
    // Draws a stroke of width w centred on the segment. From (2, 8) to (14, 8) at width 1.6 the
    // normal is (0, 0.8), so the bar covers y 7.2 to 8.8, and the round caps stretch it from x 1.2
    // to 14.8.
    void Line(double x1, double y1, double x2, double y2, double w = 1.6, bool caps = true)
    {
        const double dx = x2 - x1, dy = y2 - y1;
        const double length = std::sqrt(dx * dx + dy * dy);
        // A segment without length has no direction, and dividing by it would give invalid
        // corners. With caps it still leaves a dot of diameter w; without them it draws nothing.
        if (length > 1e-9)
        {
            const double nx = -dy / length * w / 2, ny = dx / length * w / 2;
            Poly({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}});
        }
        // The half-discs beyond the ends also fill the wedge between two segments that meet at an
        // angle, which Lines and Arc depend on. Without caps the stroke ends flush with its end
        // points.
        if (caps)
        {
            Disc(x1, y1, w / 2);
            Disc(x2, y2, w / 2);
        }
    }
    // Joins neighbouring points with capped strokes. The outline isn't closed by itself: a closed
    // shape repeats its first point at the end, and a single point draws nothing.
    void Lines(std::initializer_list<Pt> points, double w = 1.6)
    {
        const Pt* previous = nullptr;
        for (const Pt& p : points)
        {
            if (previous)
                Line(previous->first, previous->second, p.first, p.second, w);
            previous = &p;
        }
    }
    // Arc in degrees, 0 = right, growing clockwise on screen.
    void Arc(double cx, double cy, double r, double from, double to, double w = 1.6)
    {
        // Uses about one chord per 8 degrees, but at least four so that short arcs still look
        // curved. A sweep from 200 to 470 gives 270 / 8 = 33 chords of about 8.2 degrees each.
        const int32_t steps = std::max(4, static_cast<int32_t>(std::fabs(to - from) / 8));
        double px = 0, py = 0;
        for (int32_t i = 0; i <= steps; ++i)
        {
            // The loop includes i = steps, so the last point lies exactly on the end angle. Angles
            // may be negative or pass 360, since only their sine and cosine are used.
            const double a = (from + (to - from) * i / steps) * kPi / 180.0;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            // The first pass only records the starting point, as there is no earlier one to
            // connect to.
            if (i > 0)
                Line(px, py, x, y, w);
            px = x;
            py = y;
        }
    }
    // The radius runs to the middle of the stroke: radius 4.2 at width 1.6 covers distances 3.4 to
    // 5.0 from the centre.
    void Ring(double cx, double cy, double r, double w = 1.6) { Arc(cx, cy, r, 0, 360, w); }
    void Box(double x1, double y1, double x2, double y2) { Poly({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}); }
    // The border grows inwards from the given rectangle, so the frame stays within its
    // coordinates, unlike Line, which spreads half its width to each side.
    void Frame(double x1, double y1, double x2, double y2, double w = 1.4)
    {
        Box(x1, y1, x2, y1 + w);
        Box(x1, y2 - w, x2, y2);
        Box(x1, y1, x1 + w, y2);
        Box(x2 - w, y1, x2, y2);
    }
    // An arrow head whose tip is at (x, y), pointing along the angle in degrees.
    void Head(double x, double y, double angle, double size = 3.5)
    {
        // The base lies size units behind the tip and is 1.6 times size wide. Head(8, 11.5, 90,
        // 4.2) points down with its base at y 7.3, from x 4.64 to 11.36. Its corners pass through
        // Map as well, so the angle refers to the unturned drawing.
        const double a = angle * kPi / 180.0;
        const double bx = x - size * std::cos(a), by = y - size * std::sin(a);
        const double nx = -std::sin(a) * size * 0.8, ny = std::cos(a) * size * 0.8;
        Poly({{x, y}, {bx + nx, by + ny}, {bx - nx, by - ny}});
    }

    // The coverage, averaged down to the final size.
    void ToMask(ZeAlphaMask& mask) const
    {
        // The constructor multiplied by the same factor, so this division is exact and gives back
        // the requested size.
        const int32_t size = m_pixels / kOversample;
        mask.SetSize(size, size);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                int32_t sum = 0;
                for (int32_t sy = 0; sy < kOversample; ++sy)
                {
                    const uint32_t* row = m_bitmap.GetRow(y * kOversample + sy);
                    // The ink is pure black or white, so one colour channel holds the coverage.
                    // The alpha byte would not do, because both inks are opaque.
                    for (int32_t sx = 0; sx < kOversample; ++sx)
                        sum += static_cast<int32_t>((row[x * kOversample + sx] >> 16) & 0xFF);
                }
                // Adding half the divisor rounds to the nearest value: one white sample of sixteen
                // gives (255 + 8) / 16 = 16, where plain division would give 15. Sixteen white
                // samples give 255, so the result fits a byte.
                mask.GetRow(y)[x] =
                    static_cast<uint8_t>((sum + kOversample * kOversample / 2) / (kOversample * kOversample));
            }
    }

private:
    // Erasing paints with the same opaque black that the constructor fills with, which makes an
    // erased area equal to an untouched one.
    ZeColor Ink() const { return erase ? ZeColor::FromRGBA(0, 0, 0, 255) : ZeColor::FromRGBA(255, 255, 255, 255); }

    // Side of the oversampled bitmap, four times the final size.
    int32_t m_pixels;
    // Bitmap pixels per design unit, used by Map.
    double m_unit = 1.0;
    // Declared before the drawer so that it is destroyed after it; the drawer was given this
    // bitmap's address.
    ZeBitmap m_bitmap;
    ZeDrawerToZeBitmap m_drawer;
};

// [SECTION] Shared motifs

void Arrow(Canvas& c, double w) // pointing right
{
    // The shaft stops half a unit short of the chevron's point, so its round cap stays under the
    // chevron's joint: at width 2 they end at x 13 and 13.5.
    c.Line(3, 8, 12, 8, w);
    c.Lines({{8.5, 4}, {12.5, 8}, {8.5, 12}}, w);
}

void Triangle(Canvas& c) // pointing right
{
    c.Poly({{5, 3}, {12.5, 8}, {5, 13}});
}

// Fills the silhouette and then clears a window, leaving a rim. Erase is off again on return, so a
// caller can draw inside the window, as the directory-up icon does.
void Folder(Canvas& c)
{
    c.Poly({{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}});
    c.erase = true;
    c.Box(3, 7.5, 13, 12);
    c.erase = false;
}

// The first stroke repeats its starting point to close the outline; the second adds the folded
// corner.
void Document(Canvas& c)
{
    c.Lines({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}, {3.5, 1.5}}, 1.3);
    c.Lines({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}, 1.1);
}

void Disk(Canvas& c)
{
    c.Poly({{2, 2}, {12, 2}, {14, 4}, {14, 14}, {2, 14}});
    c.erase = true;
    c.Box(5, 3.3, 10.5, 6.5);
    c.Box(4.3, 9, 11.7, 12.7);
    c.erase = false;
}

void Magnifier(Canvas& c)
{
    c.Ring(6.5, 6.5, 4.2, 1.6);
    c.Line(9.7, 9.7, 14, 14, 2.2);
}

void Speaker(Canvas& c)
{
    c.Poly({{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}});
}

// Alternates between an outer and an inner radius every 36 degrees, starting straight up. The
// centre sits at y 8.6 because a five-pointed star reaches less far down than up: its top is at
// 1.4 and its lowest points near 14.4, which leaves similar margins.
void Star(Canvas& c)
{
    ZeArray<Pt> points;
    for (int32_t i = 0; i < 10; ++i)
    {
        const double a = (-90 + 36 * i) * kPi / 180.0;
        const double r = (i % 2 == 0) ? 7.2 : 3.0;
        points.Add(Pt{8 + r * std::cos(a), 8.6 + r * std::sin(a)});
    }
    c.PolyOf(points);
}

// The discs overlap around x 8 and the triangle's top edge runs through both, so the three parts
// fuse without a gap.
void Heart(Canvas& c)
{
    c.Disc(5.2, 6, 3.4);
    c.Disc(10.8, 6, 3.4);
    c.Poly({{2.0, 7.2}, {14.0, 7.2}, {8, 14}});
}

void Thumb(Canvas& c) // up
{
    c.Box(1.5, 7, 4.5, 14.5);
    c.Poly({{5.5, 7}, {8.5, 1.5}, {10, 2.5}, {9.5, 6}, {14, 6}, {14.5, 7.5}, {13, 14.5}, {5.5, 14.5}});
}

// The teeth start at radius 4.5, inside the body disc of 5.2, so they join it without a seam, and
// they have no caps so that their ends stay square. The hole must come after the body disc, which
// would otherwise fill it.
void Gear(Canvas& c)
{
    for (int32_t i = 0; i < 8; ++i)
    {
        const double a = i * kPi / 4;
        c.Line(8 + 4.5 * std::cos(a), 8 + 4.5 * std::sin(a), 8 + 6.8 * std::cos(a), 8 + 6.8 * std::sin(a), 2.4, false);
    }
    c.Disc(8, 8, 5.2);
    c.erase = true;
    c.Disc(8, 8, 2.2);
    c.erase = false;
}

void CheckMark(Canvas& c, double w = 2.0)
{
    c.Lines({{3, 8.5}, {6.5, 12}, {13, 4}}, w);
}

// The inset is measured to the end points of the strokes; the round caps reach half the width
// further out.
void Cross(Canvas& c, double inset, double w)
{
    c.Line(inset, inset, 16 - inset, 16 - inset, w);
    c.Line(16 - inset, inset, inset, 16 - inset, w);
}

// Returns with erase still on, so that the caller's next strokes cut the letter out of the square.
// The caller has to turn erase off afterwards.
void LetterInSquare(Canvas& c)
{
    c.Poly({{2, 3.5}, {3.5, 2}, {12.5, 2}, {14, 3.5}, {14, 12.5}, {12.5, 14}, {3.5, 14}, {2, 12.5}});
    c.erase = true;
}

// [SECTION] Icons

void DrawIcon(Canvas& c, int32_t index)
{
    // Expects a fresh canvas. Several cases leave turns or mirror set when they finish, so a
    // second icon on the same canvas would inherit them. An index without a case draws nothing and
    // gives an empty mask.
    switch (index)
    {
    case kZeIconLeft:
        // The shared motifs point right, so two quarter turns make left, three make up and one
        // makes down.
        c.turns = 2;
        Arrow(c, 2.0);
        break;
    case kZeIconRight: Arrow(c, 2.0); break;
    case kZeIconUp:
        c.turns = 3;
        Arrow(c, 2.0);
        break;
    case kZeIconDown:
        c.turns = 1;
        Arrow(c, 2.0);
        break;
    case kZeIconLeftThin:
        c.turns = 2;
        Arrow(c, 1.1);
        break;
    case kZeIconRightThin: Arrow(c, 1.1); break;
    case kZeIconUpThin:
        c.turns = 3;
        Arrow(c, 1.1);
        break;
    case kZeIconDownThin:
        c.turns = 1;
        Arrow(c, 1.1);
        break;
    case kZeIconRightTriangle: Triangle(c); break;
    case kZeIconLeftTriangle:
        c.turns = 2;
        Triangle(c);
        break;
    case kZeIconUpTriangle:
        c.turns = 3;
        Triangle(c);
        break;
    case kZeIconDownTriangle:
        c.turns = 1;
        Triangle(c);
        break;
    case kZeIconAdd:
        c.Line(8, 2.5, 8, 13.5, 2.2);
        c.Line(2.5, 8, 13.5, 8, 2.2);
        break;
    case kZeIconDelete:
        c.Line(2.5, 3.8, 13.5, 3.8, 1.5);
        c.Line(6.3, 2, 9.7, 2, 1.4);
        c.Lines({{4, 5.5}, {5, 14.3}, {11, 14.3}, {12, 5.5}}, 1.4);
        c.Line(6.8, 7, 7.1, 12, 1.1);
        c.Line(9.2, 7, 8.9, 12, 1.1);
        break;
    case kZeIconDuplicate:
        c.Frame(1.5, 1.5, 10.5, 10.5, 1.3);
        c.Box(5.5, 5.5, 14.5, 14.5);
        break;
    case kZeIconReport:
        Document(c);
        c.Line(5.5, 7, 10.5, 7, 1.1);
        c.Line(5.5, 9.5, 10.5, 9.5, 1.1);
        c.Line(5.5, 12, 9, 12, 1.1);
        break;
    case kZeIconList:
        for (double y : {3.5, 8.0, 12.5})
        {
            c.Disc(2.8, y, 1.3);
            c.Line(6, y, 14, y, 1.6);
        }
        break;
    case kZeIconEye:
        // Two arcs of radius 10, centred far below and far above, form the lids. They peak at y 5
        // and y 11 and meet at the corners near x 0.8 and 15.2, so radius, centres and angles have
        // to be changed together.
        c.Arc(8, 15, 10, 224, 316, 1.4);
        c.Arc(8, 1, 10, 44, 136, 1.4);
        c.Disc(8, 8, 2.6);
        break;
    case kZeIconRotateLeft:
        // The end angle of 470 stands for 110 a full turn later, giving a sweep of 270 degrees
        // with the gap at the lower left. The head sits by the start of the arc and points into
        // that gap.
        c.Arc(8, 8.5, 5.5, 200, 470, 1.7);
        c.Head(2.9, 7.6, 75, 3.6);
        break;
    case kZeIconRotateRight:
        // The strokes repeat those of the left rotation and the mirror reverses them; undo and
        // redo form the same kind of pair. A change to one drawing must be made in the other to
        // keep them symmetrical.
        c.mirror = true;
        c.Arc(8, 8.5, 5.5, 200, 470, 1.7);
        c.Head(2.9, 7.6, 75, 3.6);
        break;
    case kZeIconReorder:
        c.Line(5, 3, 5, 13.5, 1.5);
        c.Head(5, 1.5, -90, 3.2);
        c.Line(11, 2.5, 11, 13, 1.5);
        c.Head(11, 14.5, 90, 3.2);
        break;
    case kZeIconSort:
        c.Line(2, 3.5, 14, 3.5, 1.6);
        c.Line(2, 8, 10.5, 8, 1.6);
        c.Line(2, 12.5, 7, 12.5, 1.6);
        break;
    case kZeIconSortDown:
        c.Line(2, 3.5, 7, 3.5, 1.6);
        c.Line(2, 8, 10.5, 8, 1.6);
        c.Line(2, 12.5, 14, 12.5, 1.6);
        break;
    case kZeIconMinus: c.Line(2.5, 8, 13.5, 8, 2.2); break;
    case kZeIconMul: Cross(c, 3.5, 2.0); break;
    case kZeIconDiv:
        c.Line(2.5, 8, 13.5, 8, 1.8);
        c.Disc(8, 3.5, 1.5);
        c.Disc(8, 12.5, 1.5);
        break;
    case kZeIconClose: Cross(c, 3, 2.2); break;
    case kZeIconMaximize:
        c.Frame(2, 2, 14, 14, 1.3);
        c.Box(2, 2, 14, 5);
        break;
    case kZeIconUnmaximize:
        c.Frame(5, 1.5, 14.5, 11, 1.2);
        // The rear window is drawn first, then the front window's area is cleared half a unit
        // beyond its top and right edges. That strip keeps the two outlines apart; drawing the
        // front one earlier would wipe it out.
        c.erase = true;
        c.Box(1.5, 4.5, 11.5, 14.5);
        c.erase = false;
        c.Frame(1.5, 5, 11, 14.5, 1.2);
        c.Box(1.5, 5, 11, 7.5);
        break;
    case kZeIconMinimize: c.Box(3, 11, 13, 13.5); break;
    case kZeIconHelp:
        // The hook ends at 400, that is 40 degrees, which is the point (10.7, 7.7) where the next
        // stroke begins. Moving the arc means moving that point too.
        c.Arc(8, 5.5, 3.5, 180, 400, 1.9);
        c.Lines({{10.7, 7.7}, {8, 9.5}, {8, 10.5}}, 1.9);
        c.Disc(8, 13.6, 1.3);
        break;
    case kZeIconCollapse: c.Lines({{3, 10.5}, {8, 5.5}, {13, 10.5}}, 2.0); break;
    case kZeIconCollapseHorizontal: c.Lines({{10.5, 3}, {5.5, 8}, {10.5, 13}}, 2.0); break;
    case kZeIconFullScreen:
        // One corner arrow is repeated for the four quarter turns: the corner at (2, 2) goes to
        // (14, 2), (14, 14) and (2, 14).
        for (int32_t t = 0; t < 4; ++t)
        {
            c.turns = t;
            c.Lines({{2, 6}, {2, 2}, {6, 2}}, 1.8);
            c.Line(2.5, 2.5, 6, 6, 1.4);
        }
        break;
    case kZeIconShowPopup: c.Poly({{3.5, 6}, {12.5, 6}, {8, 11}}); break;
    case kZeIconLoad:
        c.Poly({{1.5, 3}, {6, 3}, {7.5, 4.5}, {12.5, 4.5}, {12.5, 6.5}, {4.5, 6.5}, {1.5, 13.5}});
        c.Poly({{5, 7.8}, {15, 7.8}, {12.3, 13.5}, {2.3, 13.5}});
        break;
    case kZeIconSave: Disk(c); break;
    case kZeIconSaveAs:
        Disk(c);
        // Clears room in the lower right corner of the disk, so that the pencil stroke stands
        // apart from it instead of merging with the white body.
        c.erase = true;
        c.Disc(13, 13, 4.3);
        c.erase = false;
        c.Line(10.5, 15, 15, 10.5, 1.8);
        break;
    case kZeIconDownload:
        c.Line(8, 1.5, 8, 9.5, 2.0);
        c.Head(8, 11.5, 90, 4.2);
        c.Lines({{2, 10.5}, {2, 14}, {14, 14}, {14, 10.5}}, 1.5);
        break;
    case kZeIconUpload:
        c.Line(8, 4, 8, 11.5, 2.0);
        c.Head(8, 1.5, -90, 4.2);
        c.Lines({{2, 10.5}, {2, 14}, {14, 14}, {14, 10.5}}, 1.5);
        break;
    case kZeIconExport:
        c.Lines({{9, 2.5}, {2.5, 2.5}, {2.5, 13.5}, {9, 13.5}}, 1.5);
        c.Line(6, 8, 12.5, 8, 1.8);
        c.Head(15, 8, 0, 3.6);
        break;
    case kZeIconImport:
        c.Lines({{7, 2.5}, {13.5, 2.5}, {13.5, 13.5}, {7, 13.5}}, 1.5);
        c.Line(1.5, 8, 7.5, 8, 1.8);
        c.Head(10.5, 8, 0, 3.6);
        break;
    case kZeIconDirectory: Folder(c); break;
    case kZeIconDirectoryUp:
        Folder(c);
        c.Line(8, 8.2, 8, 11.5, 1.4);
        c.Head(8, 7.4, -90, 2.6);
        break;
    case kZeIconDrive:
        c.Frame(1.5, 5, 14.5, 11.5, 1.3);
        c.Disc(11.8, 8.3, 1.1);
        c.Line(4, 8.3, 8, 8.3, 1.1);
        break;
    case kZeIconOk: CheckMark(c, 2.3); break;
    case kZeIconCancel: Cross(c, 3.5, 2.3); break;
    case kZeIconEnable:
        // The sweep from -50 to 230 leaves 80 degrees open around the top, where the vertical bar
        // stands.
        c.Arc(8, 8.8, 5.6, -50, 230, 1.8);
        c.Line(8, 1.5, 8, 7.5, 1.8);
        break;
    case kZeIconPencil:
        c.Poly({{11, 1.8}, {14.2, 5}, {5.5, 13.7}, {2.3, 10.5}});
        c.Poly({{2.3, 10.5}, {5.5, 13.7}, {1.5, 14.5}});
        c.erase = true;
        // Both ends lie on the long edges of the pencil's body, so the groove crosses it
        // completely; without caps it stays a straight band.
        c.Line(9.5, 3.3, 12.7, 6.5, 0.8, false);
        c.erase = false;
        break;
    case kZeIconSelector:
        // Dashes of 1.4 units start every 3.3 units and leave gaps of 1.9. Round caps would add
        // 0.65 at both ends and nearly close the gaps.
        for (int32_t i = 0; i < 4; ++i)
        {
            c.Line(2 + i * 3.3, 2, 3.4 + i * 3.3, 2, 1.3, false);
            c.Line(2 + i * 3.3, 14, 3.4 + i * 3.3, 14, 1.3, false);
        }
        for (int32_t i = 0; i < 4; ++i)
        {
            c.Line(2, 2 + i * 3.3, 2, 3.4 + i * 3.3, 1.3, false);
            c.Line(14, 2 + i * 3.3, 14, 3.4 + i * 3.3, 1.3, false);
        }
        break;
    case kZeIconEraser:
        c.Poly({{9.5, 2}, {14.5, 7}, {8, 13.5}, {3, 8.5}});
        c.Lines({{3, 8.5}, {1.5, 10}, {5, 13.5}, {8, 13.5}}, 1.3);
        c.Line(5, 14.5, 14.5, 14.5, 1.0);
        break;
    case kZeIconHand:
        // The two outer fingers begin 1.5 units lower than the middle ones.
        for (int32_t i = 0; i < 4; ++i)
            c.Line(5 + i * 2.3, 3 + (i == 0 || i == 3 ? 1.5 : 0), 5 + i * 2.3, 9, 1.9);
        c.Line(2.5, 8, 4.5, 10.5, 1.9);
        c.Poly({{4, 8.5}, {13.3, 8.5}, {12.5, 13}, {10.5, 15}, {6.5, 15}, {4, 12}});
        break;
    case kZeIconAim:
        c.Ring(8, 8, 5, 1.4);
        c.Line(8, 1, 8, 5.5, 1.3);
        c.Line(8, 10.5, 8, 15, 1.3);
        c.Line(1, 8, 5.5, 8, 1.3);
        c.Line(10.5, 8, 15, 8, 1.3);
        break;
    case kZeIconArrow:
        c.Poly({{3.5, 1.5}, {3.5, 13.5}, {6.5, 10.5}, {8.7, 15}, {10.7, 14}, {8.6, 9.7}, {12.5, 9.7}});
        break;
    case kZeIconUndo:
        c.Arc(9, 10, 4.8, 200, 360, 1.8);
        c.Line(13.8, 10, 13.8, 12.5, 1.8);
        c.Head(2.5, 8.4, 160, 4.0);
        break;
    case kZeIconRedo:
        c.mirror = true;
        c.Arc(9, 10, 4.8, 200, 360, 1.8);
        c.Line(13.8, 10, 13.8, 12.5, 1.8);
        c.Head(2.5, 8.4, 160, 4.0);
        break;
    case kZeIconSnapHorizontal:
        c.Line(1.5, 11, 14.5, 11, 1.6);
        c.Line(8, 2, 8, 7.5, 1.4);
        c.Head(8, 9.5, 90, 3.0);
        break;
    case kZeIconSnapVertical:
        c.Line(11, 1.5, 11, 14.5, 1.6);
        c.Line(2, 8, 7.5, 8, 1.4);
        c.Head(9.5, 8, 0, 3.0);
        break;
    case kZeIconGrid:
        c.Frame(1.5, 1.5, 14.5, 14.5, 1.2);
        c.Line(5.8, 1.5, 5.8, 14.5, 1.0, false);
        c.Line(10.2, 1.5, 10.2, 14.5, 1.0, false);
        c.Line(1.5, 5.8, 14.5, 5.8, 1.0, false);
        c.Line(1.5, 10.2, 14.5, 10.2, 1.0, false);
        break;
    case kZeIconFadeOut: c.Poly({{1.5, 3}, {14.5, 13}, {1.5, 13}}); break;
    case kZeIconFadeIn: c.Poly({{14.5, 3}, {14.5, 13}, {1.5, 13}}); break;
    case kZeIconLock:
        c.Arc(8, 6.5, 3.5, 180, 360, 1.7);
        c.Line(4.5, 6.5, 4.5, 8, 1.7);
        c.Line(11.5, 6.5, 11.5, 8, 1.7);
        c.Box(3, 7.5, 13, 14.5);
        break;
    case kZeIconUnlock:
        c.Arc(11, 5.5, 3.3, 180, 360, 1.7);
        c.Line(14.3, 5.5, 14.3, 7, 1.7);
        c.Box(1.5, 7.5, 11.5, 14.5);
        break;
    case kZeIconClipboardCopy:
        c.Frame(1.5, 1.5, 10, 11, 1.2);
        c.Box(6, 5, 14.5, 14.5);
        break;
    case kZeIconClipboardPaste:
        c.Frame(2.5, 2.5, 13.5, 15, 1.3);
        c.Box(5.5, 1.2, 10.5, 4.5);
        c.Line(5.5, 8, 10.5, 8, 1.1);
        c.Line(5.5, 11, 10.5, 11, 1.1);
        break;
    case kZeIconPlay: c.Poly({{3.5, 2}, {13.5, 8}, {3.5, 14}}); break;
    case kZeIconMute:
        Speaker(c);
        c.Line(10.5, 5.5, 14.5, 10.5, 1.5);
        c.Line(14.5, 5.5, 10.5, 10.5, 1.5);
        break;
    case kZeIconPause:
        c.Box(3.5, 2.5, 6.7, 13.5);
        c.Box(9.3, 2.5, 12.5, 13.5);
        break;
    case kZeIconRecord: c.Disc(8, 8, 5.5); break;
    case kZeIconStart:
        c.Box(2.5, 3, 4.5, 13);
        c.Poly({{13.5, 3}, {13.5, 13}, {5.5, 8}});
        break;
    case kZeIconStop: c.Box(3, 3, 13, 13); break;
    case kZeIconRepeat:
        c.Lines({{2.5, 9}, {2.5, 4.5}, {11.5, 4.5}}, 1.6);
        c.Head(14.5, 4.5, 0, 3.2);
        c.Lines({{13.5, 7}, {13.5, 11.5}, {4.5, 11.5}}, 1.6);
        c.Head(1.5, 11.5, 180, 3.2);
        break;
    case kZeIconRewindLeft:
        c.Poly({{8, 3}, {8, 13}, {1, 8}});
        c.Poly({{15, 3}, {15, 13}, {8, 8}});
        break;
    case kZeIconRewindRight:
        c.Poly({{1, 3}, {1, 13}, {8, 8}});
        c.Poly({{8, 3}, {8, 13}, {15, 8}});
        break;
    case kZeIconNextSong:
        c.Poly({{2.5, 3}, {2.5, 13}, {10.5, 8}});
        c.Box(11.5, 3, 13.5, 13);
        break;
    case kZeIconPreviousSong:
        c.Box(2.5, 3, 4.5, 13);
        c.Poly({{13.5, 3}, {13.5, 13}, {5.5, 8}});
        break;
    case kZeIconInput:
        c.Ring(10.5, 8, 4.2, 1.4);
        c.Line(1, 8, 8, 8, 1.6);
        c.Head(10.5, 8, 0, 3.2);
        break;
    case kZeIconSidechain:
        c.Frame(4, 2, 14.5, 14, 1.3);
        c.Line(9.2, 4, 9.2, 12, 1.2);
        c.Line(1, 8, 6, 8, 1.5);
        c.Head(8.5, 8, 0, 2.8);
        break;
    case kZeIconOutput:
        c.Ring(5.5, 8, 4.2, 1.4);
        c.Line(5.5, 8, 12.5, 8, 1.6);
        c.Head(15.2, 8, 0, 3.2);
        break;
    case kZeIconInvertPhase:
        c.Ring(8, 8, 4.8, 1.6);
        c.Line(3, 13, 13, 3, 1.6);
        break;
    case kZeIconPanic:
        c.Poly({{8, 1.2}, {15.2, 14.5}, {0.8, 14.5}});
        c.erase = true;
        c.Line(8, 5.5, 8, 10, 1.7);
        c.Disc(8, 12.4, 1.1);
        c.erase = false;
        break;
    case kZeIconSound:
        Speaker(c);
        c.Arc(9, 8, 2.8, -50, 50, 1.3);
        c.Arc(9, 8, 5.5, -50, 50, 1.3);
        break;
    case kZeIconZoomIn:
        Magnifier(c);
        c.Line(4.3, 6.5, 8.7, 6.5, 1.3);
        c.Line(6.5, 4.3, 6.5, 8.7, 1.3);
        break;
    case kZeIconZoomOut:
        Magnifier(c);
        c.Line(4.3, 6.5, 8.7, 6.5, 1.3);
        break;
    case kZeIconZoomDefault:
        Magnifier(c);
        c.Line(5, 5.5, 8, 5.5, 1.1);
        c.Line(5, 7.7, 8, 7.7, 1.1);
        break;
    case kZeIconParallel:
        c.Line(1, 8, 4, 8, 1.4);
        c.Line(12, 8, 15, 8, 1.4);
        c.Lines({{4, 8}, {4, 3.5}, {12, 3.5}, {12, 12.5}, {4, 12.5}, {4, 8}}, 1.4);
        c.Box(6.5, 2, 9.5, 5);
        c.Box(6.5, 11, 9.5, 14);
        break;
    case kZeIconSerial:
        c.Line(1, 8, 15, 8, 1.4);
        c.Box(3, 5.5, 6.5, 10.5);
        c.Box(9.5, 5.5, 13, 10.5);
        break;
    case kZeIconSwap:
        c.Line(2, 5, 12, 5, 1.5);
        c.Head(15, 5, 0, 3.2);
        c.Line(4, 11, 14, 11, 1.5);
        c.Head(1, 11, 180, 3.2);
        break;
    case kZeIconFeedback:
        c.Line(1, 5, 12, 5, 1.5);
        c.Head(15, 5, 0, 3.0);
        c.Lines({{12, 5}, {12, 12}, {4, 12}, {4, 8}}, 1.3);
        c.Head(4, 6.5, -90, 2.6);
        break;
    case kZeIconBullet1: c.Disc(8, 8, 3.2); break;
    case kZeIconBullet2: c.Ring(8, 8, 2.8, 1.4); break;
    case kZeIconBullet3: c.Box(5, 5, 11, 11); break;
    case kZeIconCheckBoxOff: c.Frame(2, 2, 14, 14, 1.4); break;
    case kZeIconCheckBoxOn:
        c.Frame(2, 2, 14, 14, 1.4);
        c.Lines({{4.8, 8.2}, {7.2, 10.8}, {11.5, 5.2}}, 1.8);
        break;
    case kZeIconCheckBoxGrayed:
        c.Frame(2, 2, 14, 14, 1.4);
        c.Box(5, 5, 11, 11);
        break;
    case kZeIconWww:
        c.Ring(8, 8, 6.3, 1.3);
        c.Line(1.7, 8, 14.3, 8, 1.1);
        // The two meridians belong to circles centred outside the globe, at x 16 and x 0. They
        // cross the middle at x 6.5 and 9.5 and close in on each other near the poles.
        c.Arc(16, 8, 9.5, 140, 220, 1.1);
        c.Arc(0, 8, 9.5, -40, 40, 1.1);
        c.Line(8, 1.7, 8, 14.3, 1.1);
        break;
    case kZeIconMail:
        c.Frame(1.5, 3.5, 14.5, 12.5, 1.3);
        c.Lines({{2, 4}, {8, 9}, {14, 4}}, 1.3);
        break;
    case kZeIconMessage: c.Poly({{1.5, 2.5}, {14.5, 2.5}, {14.5, 11}, {7, 11}, {3.5, 14.5}, {4, 11}, {1.5, 11}}); break;
    case kZeIconPhone:
        c.Frame(4, 1, 12, 15, 1.4);
        c.Line(7, 3, 9, 3, 1.0);
        c.Disc(8, 12.8, 0.9);
        break;
    case kZeIconVideo:
        c.Box(1, 4, 11, 12);
        c.Poly({{11.5, 8}, {15, 4.5}, {15, 11.5}});
        break;
    case kZeIconAudio:
        for (int32_t i = 0; i < 7; ++i)
        {
            // Half the bar heights run 2.3, 4, 2.3, 6, 2.3, 4, 2.3, symmetrical about the tallest
            // bar in the middle.
            const double h = (i == 3) ? 6 : (i % 2 ? 4 : 2.3);
            c.Line(2 + i * 2, 8 - h, 2 + i * 2, 8 + h, 1.3);
        }
        break;
    case kZeIconMidi:
        c.Ring(8, 8, 6.3, 1.4);
        for (int32_t i = 0; i < 5; ++i)
        {
            // The five dots stand at 180, 225, 270, 315 and 360 degrees, the upper half of the
            // circle.
            const double a = (180 + i * 45) * kPi / 180;
            c.Disc(8 + 3.6 * std::cos(a), 8.6 + 3.6 * std::sin(a), 0.9);
        }
        break;
    case kZeIconFacebook:
        LetterInSquare(c);
        c.Lines({{10.5, 4.5}, {8.5, 4.5}, {7.5, 5.5}, {7.5, 14}}, 1.8);
        c.Line(5.5, 8.5, 10.5, 8.5, 1.5);
        // Ends the erasing that LetterInSquare left on.
        c.erase = false;
        break;
    case kZeIconTwitter:
        LetterInSquare(c);
        c.Lines({{7, 3.5}, {7, 11}, {8.5, 12.5}, {11, 12.5}}, 1.7);
        c.Line(4.5, 6.8, 11, 6.8, 1.5);
        c.erase = false;
        break;
    case kZeIconYouTube:
        c.Poly({{1, 4}, {2.5, 2.5}, {13.5, 2.5}, {15, 4}, {15, 12}, {13.5, 13.5}, {2.5, 13.5}, {1, 12}});
        c.erase = true;
        c.Poly({{6, 5}, {11.5, 8}, {6, 11}});
        c.erase = false;
        break;
    case kZeIconThumbUp: Thumb(c); break;
    case kZeIconThumbDown:
        c.turns = 2;
        // The half turn alone would also move the cuff to the right. With the mirror before it,
        // the two horizontal flips cancel and only y is reversed, so the cuff stays on the left.
        c.mirror = true;
        Thumb(c);
        break;
    case kZeIconStarFull: Star(c); break;
    case kZeIconStarEmpty: Star(c); break; // starempty (hollowed by the caller)
    case kZeIconHeartFull: Heart(c); break;
    case kZeIconHeartEmpty: Heart(c); break; // heartempty (hollowed by the caller)
    case kZeIconPresets:
        c.Box(1.5, 2, 14.5, 4.5);
        c.Box(1.5, 6.7, 14.5, 9.2);
        c.Box(1.5, 11.4, 10, 13.9);
        break;
    case kZeIconRandomize:
        c.Poly(
            {{2.5, 1.5}, {13.5, 1.5}, {14.5, 2.5}, {14.5, 13.5}, {13.5, 14.5}, {2.5, 14.5}, {1.5, 13.5}, {1.5, 2.5}});
        c.erase = true;
        c.Disc(4.8, 4.8, 1.4);
        c.Disc(11.2, 4.8, 1.4);
        c.Disc(8, 8, 1.4);
        c.Disc(4.8, 11.2, 1.4);
        c.Disc(11.2, 11.2, 1.4);
        c.erase = false;
        break;
    case kZeIconProcess: Gear(c); break;
    case kZeIconSettings:
        c.Line(2, 3.5, 14, 3.5, 1.2);
        c.Line(2, 8, 14, 8, 1.2);
        c.Line(2, 12.5, 14, 12.5, 1.2);
        c.Box(9, 1.8, 11.5, 5.2);
        c.Box(4, 6.3, 6.5, 9.7);
        c.Box(10.5, 10.8, 13, 14.2);
        break;
    case kZeIconMenu:
        c.Line(2, 3.5, 14, 3.5, 1.8);
        c.Line(2, 8, 14, 8, 1.8);
        c.Line(2, 12.5, 14, 12.5, 1.8);
        break;
    case kZeIconReset:
        c.Arc(8, 8, 5.5, -60, 240, 1.7);
        c.Head(11.6, 2.3, -150, 3.4);
        break;
    case kZeIconMeters:
        c.Box(2, 8, 4.5, 14.5);
        c.Box(6.8, 3, 9.2, 14.5);
        c.Box(11.5, 6, 14, 14.5);
        break;
    case kZeIconMeterVu:
        c.Arc(8, 13, 7, 200, 340, 1.4);
        c.Line(8, 13, 11.5, 5.5, 1.5);
        c.Disc(8, 13, 1.6);
        break;
    case kZeIconAnalyse:
        for (int32_t i = 0; i < 6; ++i)
        {
            const double h[6] = {4, 8, 11, 7, 9, 5};
            // Bars grow upwards from the common base line at y 14.5; they are 1.5 wide at a pitch
            // of 2.25.
            c.Box(1.5 + i * 2.25, 14.5 - h[i], 3 + i * 2.25, 14.5);
        }
        break;
    case kZeIconNormalize:
        c.Line(1.5, 3, 14.5, 3, 1.1);
        c.Line(1.5, 13, 14.5, 13, 1.1);
        c.Line(5, 11, 5, 6.5, 1.5);
        c.Head(5, 4.5, -90, 2.8);
        c.Line(11, 11, 11, 6.5, 1.5);
        c.Head(11, 4.5, -90, 2.8);
        break;
    case kZeIconSearch: Magnifier(c); break;
    case kZeIconDragAndDrop:
        c.Line(8, 3, 8, 13, 1.5);
        c.Line(3, 8, 13, 8, 1.5);
        c.Head(8, 1, -90, 3);
        c.Head(8, 15, 90, 3);
        c.Head(1, 8, 180, 3);
        c.Head(15, 8, 0, 3);
        break;
    case kZeIconKeyboard:
        c.Frame(1, 3, 15, 13, 1.2);
        for (int32_t i = 1; i < 5; ++i)
            c.Line(1 + i * 2.8, 3, 1 + i * 2.8, 13, 0.9, false);
        // The short keys straddle the dividers at x 3.8, 9.4 and 12.2. Leaving out i = 1 keeps the
        // divider at 6.6 bare, which gives the uneven grouping of a real keyboard.
        for (int32_t i = 0; i < 4; ++i)
            if (i != 1)
                c.Box(2.9 + i * 2.8, 3, 4.6 + i * 2.8, 9);
        break;
    case kZeIconTap:
        c.Disc(8, 8, 2.5);
        c.Ring(8, 8, 5, 1.1);
        c.Arc(8, 8, 7.3, 200, 340, 1.0);
        break;
    case kZeIconEq:
        c.Line(1, 13, 15, 13, 1.0);
        c.Lines({{1, 10}, {4, 10}, {6, 4}, {8, 10}, {10, 10}, {12, 7}, {15, 7}}, 1.6);
        break;
    case kZeIconGraph:
        c.Lines({{2, 1.5}, {2, 14}, {14.5, 14}}, 1.3);
        c.Lines({{3.5, 11.5}, {6.5, 7}, {9, 9.5}, {14, 3}}, 1.6);
        break;
    case kZeIconClock:
        c.Ring(8, 8, 6.3, 1.4);
        c.Lines({{8, 4}, {8, 8}, {11, 10}}, 1.5);
        break;
    case kZeIconLayout:
        c.Frame(1.5, 1.5, 14.5, 14.5, 1.3);
        c.Line(1.5, 6, 14.5, 6, 1.2, false);
        c.Line(7, 6, 7, 14.5, 1.2, false);
        break;
    case kZeIconMorphing:
        c.Disc(4.5, 8, 3.5);
        c.Box(9.5, 4.5, 15, 11.5);
        c.Line(7.5, 8, 9.5, 8, 1.0);
        break;
    case kZeIconNetwork:
        c.Line(8, 3.5, 3.5, 12, 1.2);
        c.Line(8, 3.5, 12.5, 12, 1.2);
        c.Line(3.5, 12, 12.5, 12, 1.2);
        c.Disc(8, 3.5, 2.3);
        c.Disc(3.5, 12, 2.3);
        c.Disc(12.5, 12, 2.3);
        break;
    case kZeIconLink:
        c.turns = 0;
        c.Arc(5.5, 10.5, 3, 45, 315, 1.6);
        c.Arc(10.5, 5.5, 3, -135, 135, 1.6);
        c.Line(6, 10, 10, 6, 1.6);
        break;
    case kZeIconBypass:
        c.Line(1, 10, 4, 10, 1.5);
        c.Line(12, 10, 15, 10, 1.5);
        c.Lines({{4, 10}, {4, 4}, {12, 4}, {12, 10}}, 1.5);
        c.Box(5.5, 8, 10.5, 12.5);
        break;
    case kZeIconUser:
        c.Disc(8, 5, 3.3);
        c.Poly({{2, 15}, {2.8, 11.5}, {5.5, 9.5}, {10.5, 9.5}, {13.2, 11.5}, {14, 15}});
        break;
    case kZeIconSignal:
    {
        // One sine period across x 1 to 15, drawn as 28 chords of half a unit. The sine is
        // subtracted because y grows downwards, so the wave first rises to y 3 at x 4.5.
        double px = 1, py = 8;
        for (int32_t i = 1; i <= 28; ++i)
        {
            const double x = 1 + i * 0.5;
            const double y = 8 - 5 * std::sin((x - 1) / 14 * 2 * kPi);
            c.Line(px, py, x, y, 1.6);
            px = x;
            py = y;
        }
    }
    break;
    case kZeIconPin:
        c.Disc(8, 6, 4.8);
        c.Poly({{3.7, 8}, {12.3, 8}, {8, 15}});
        c.erase = true;
        c.Disc(8, 6, 1.9);
        c.erase = false;
        break;
    case kZeIconBell:
        c.Poly({{3, 12}, {4.5, 10}, {4.5, 6.5}, {6, 3.5}, {10, 3.5}, {11.5, 6.5}, {11.5, 10}, {13, 12}});
        c.Disc(8, 3.5, 1.4);
        c.Disc(8, 13.3, 1.6);
        break;
    case kZeIconStepSequencer:
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                // Picks a scattered pattern: columns 0 and 3 are filled in the first row, column 1
                // in the second and column 2 in the third.
                const bool on = (x + y * 2) % 3 == 0;
                const double x1 = 1.2 + x * 3.5, y1 = 2.5 + y * 3.9;
                if (on)
                    c.Box(x1, y1, x1 + 2.7, y1 + 3.0);
                else
                    c.Frame(x1, y1, x1 + 2.7, y1 + 3.0, 0.9);
            }
        break;
    default: break;
    }
}
} // namespace

// Draws one icon on its own canvas and replaces the mask's contents with the coverage at size x
// size. The two hollow icons take a second pass over pixels, because their outline is computed
// from the full shape instead of being drawn.
void ZeDrawStandardIcon(int32_t index, int32_t size, ZeAlphaMask& mask)
{
    Canvas canvas(size);
    // The full shape is fetched with index - 1, which relies on each empty icon's constant
    // directly following that of its full counterpart.
    if (index == kZeIconStarEmpty || index == kZeIconHeartEmpty)
    {
        // The empty star and heart: the full shape less itself shrunk about its middle.
        DrawIcon(canvas, index - 1);
        // Kept apart from the result, since the loop reads pixels of the full shape at other
        // positions than the one it writes.
        ZeAlphaMask full;
        canvas.ToMask(full);
        mask.SetSize(size, size);
        const double shrink = 1.8;
        // The star shrinks about a point below mid-height because it is drawn around y 8.6 rather
        // than 8.
        const double centreY = size * (index == kZeIconStarEmpty ? 0.56 : 0.5);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                // Finds the source pixel for the shrunken copy by moving 1.8 times as far from the
                // middle, so the copy is 1 / 1.8, about 0.56, of the full size. At size 16, x = 2
                // maps to -1.9 and floors to -2, outside the image. Truncating instead would pull
                // values just below 0 into column 0.
                const int32_t u = static_cast<int32_t>(std::floor((x + 0.5 - size / 2.0) * shrink + size / 2.0));
                const int32_t v = static_cast<int32_t>(std::floor((y + 0.5 - centreY) * shrink + centreY));
                // Positions outside the image hold no part of the inner copy, so nothing is
                // subtracted there and no pixel beyond the mask is read.
                const int32_t inner = (u >= 0 && v >= 0 && u < size && v < size) ? full.GetRow(v)[u] : 0;
                // Where the inner copy is denser than the full shape the difference is negative.
                // Clamping before the cast matters: 100 - 255 = -155 would otherwise wrap to 101.
                mask.GetRow(y)[x] = static_cast<uint8_t>(std::clamp(full.GetRow(y)[x] - inner, 0, 255));
            }
        return;
    }
    DrawIcon(canvas, index);
    canvas.ToMask(mask);
}

// [SECTION] Cursors and message bitmaps

namespace
{
// Components run from 0 to 1 and the colour isn't multiplied by alpha. The default value is fully
// transparent.
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 0;
};

// Straight-alpha "over".
Rgba Over(const Rgba& top, const Rgba& bottom)
{
    // The bottom layer shows only through what the top leaves open: two layers of alpha 0.5 give
    // 0.5 + 0.5 * 0.5 = 0.75.
    const double a = top.a + bottom.a * (1.0 - top.a);
    // With both layers transparent there is no colour to weigh, and the mix below would divide by
    // zero.
    if (a <= 0.0)
        return Rgba{};
    // Dividing by the combined alpha returns to straight colour. In the example of two half-opaque
    // layers the top weighs 0.5 / 0.75, two thirds, and the bottom one third.
    auto mix = [&](double t, double b) { return (t * top.a + b * bottom.a * (1.0 - top.a)) / a; };
    return Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

void Store(ZeBitmap& image, int32_t x, int32_t y, const Rgba& c)
{
    // The bounds are long literals because lround returns long and clamp needs a single type.
    // Clamping keeps values slightly outside 0 to 1 from wrapping in the byte.
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    image.GetRow(y)[x] = ZeColor::FromRGBA(byte(c.r), byte(c.g), byte(c.b), byte(c.a)).ToUInt32();
}

// Positions as x, y in pixels of the 64 x 64 cursor image, one pair per cursor index from 0 to 15.
// DrawCursorShape places its shapes by the same table that ZeGetCursorHotspot reports, so editing
// an entry moves both together.
constexpr int32_t kCursorHotspots[16][2] = {{1, 1},  {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
                                            {10, 0}, {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1}};

// The tip is the origin of the shape, so x and y are the hotspot itself and the scale enlarges the
// pointer away from it.
void PointerShape(Canvas& c, double x, double y, double scale)
{
    auto p = [&](double px, double py) { return Pt{x + px * scale, y + py * scale}; };
    c.Poly({p(0, 0), p(0, 11.5), p(2.8, 8.9), p(4.8, 13.2), p(6.6, 12.4), p(4.7, 8.3), p(8.3, 8.3)});
}

// Half is the distance from the centre to either tip. The shaft covers 60 percent of it and ends
// inside the heads: with half = 5 it reaches 3 units, while the heads begin at 2.4.
void DoubleArrow(Canvas& c, double cx, double cy, double angle, double half)
{
    const double a = angle * kPi / 180.0;
    const double dx = std::cos(a) * half, dy = std::sin(a) * half;
    c.Line(cx - dx * 0.6, cy - dy * 0.6, cx + dx * 0.6, cy + dy * 0.6, 1.0);
    c.Head(cx + dx, cy + dy, angle, 2.6);
    c.Head(cx - dx, cy - dy, angle + 180, 2.6);
}

void DrawCursorShape(Canvas& c, int32_t index)
{
    // The canvas has 64 pixels for 16 units, so four pixels make one unit: the hotspot (14, 22)
    // becomes (3.5, 5.5).
    const double hx = kCursorHotspots[index][0] / 4.0, hy = kCursorHotspots[index][1] / 4.0;
    switch (index)
    {
    // These three share the same hotspot as well as the shape, so they come out identical.
    case 0:
    case 14:
    case 15: PointerShape(c, hx, hy, 0.95); break;
    case 1: // wait: an hourglass
        c.Box(hx - 3, hy - 5.2, hx + 3, hy - 4.4);
        c.Box(hx - 3, hy + 4.4, hx + 3, hy + 5.2);
        c.Poly({{hx - 2.5, hy - 4.4},
                {hx + 2.5, hy - 4.4},
                {hx + 0.5, hy},
                {hx + 2.5, hy + 4.4},
                {hx - 2.5, hy + 4.4},
                {hx - 0.5, hy}});
        break;
    case 2: // cross
        // The arms stop one unit before the hotspot, which leaves the aimed-at point uncovered.
        c.Line(hx - 4.5, hy, hx - 1, hy, 0.8);
        c.Line(hx + 1, hy, hx + 4.5, hy, 0.8);
        c.Line(hx, hy - 4.5, hx, hy - 1, 0.8);
        c.Line(hx, hy + 1, hx, hy + 4.5, 0.8);
        break;
    case 3: // text beam
        c.Line(hx, hy - 4, hx, hy + 4, 0.8);
        c.Line(hx - 1.6, hy - 4.4, hx + 1.6, hy - 4.4, 0.7);
        c.Line(hx - 1.6, hy + 4.4, hx + 1.6, hy + 4.4, 0.7);
        break;
    case 4: // hand with the pointing finger's tip on the hotspot
        // The stroke starts 0.6 below the hotspot because its round cap reaches 0.75 back up,
        // which puts the fingertip almost exactly on it.
        c.Line(hx, hy + 0.6, hx, hy + 6, 1.5);
        c.Line(hx + 1.6, hy + 4.5, hx + 1.6, hy + 6.5, 1.4);
        c.Line(hx + 3.1, hy + 5, hx + 3.1, hy + 7, 1.4);
        c.Line(hx - 2.4, hy + 5.6, hx - 1, hy + 7.6, 1.3);
        c.Poly({{hx - 1.3, hy + 6},
                {hx + 3.8, hy + 6},
                {hx + 3.6, hy + 9.5},
                {hx + 2.6, hy + 11},
                {hx - 0.6, hy + 11},
                {hx - 1.6, hy + 8.4}});
        break;
    case 5: // forbidden
        c.Ring(hx, hy, 3.6, 1.0);
        // The ends lie about 3.54 from the centre, on the ring's radius of 3.6, so the bar joins
        // the ring without sticking out.
        c.Line(hx - 2.5, hy + 2.5, hx + 2.5, hy - 2.5, 1.0);
        break;
    case 6: // pointer upwards
        c.Poly({{hx, hy},
                {hx + 3, hy + 4},
                {hx + 1, hy + 4},
                {hx + 1, hy + 9},
                {hx - 1, hy + 9},
                {hx - 1, hy + 4},
                {hx - 3, hy + 4}});
        break;
    case 7: // pen
        c.Poly({{hx, hy}, {hx + 1.3, hy + 1.3}, {hx + 7.5, hy + 7.5}, {hx + 6.2, hy + 8.8}, {hx - 0.6, hy + 2}});
        break;
    case 8: // pointer carrying a page
        PointerShape(c, hx, hy, 0.8);
        c.Frame(hx + 4.5, hy + 7.5, hx + 9, hy + 11.5, 0.6);
        break;
    case 9:
        DoubleArrow(c, hx, hy, 0, 5);
        DoubleArrow(c, hx, hy, 90, 5);
        break;                                       // move
    case 10: DoubleArrow(c, hx, hy, 45, 4.6); break; // diagonal resize
    case 11: DoubleArrow(c, hx, hy, 90, 4.6); break; // vertical resize
    case 12: DoubleArrow(c, hx, hy, 0, 4.6); break;  // horizontal resize
    default: break;                                  // 13: none
    }
}
} // namespace

// Gives the active point in pixels of the 64 x 64 image that ZeDrawCursor makes for the same
// index, which must be 0 to 15.
void ZeGetCursorHotspot(int32_t index, int32_t& x, int32_t& y)
{
    x = kCursorHotspots[index][0];
    y = kCursorHotspots[index][1];
}

// Builds a white shape with a dark rim from a single drawing: the coverage is widened for the rim
// and the original laid on top. The index must be 0 to 15, and a cursor without a shape comes out
// fully transparent.
void ZeDrawCursor(int32_t index, ZeBitmap& image)
{
    // The size is fixed because the hotspot table and its division by four assume 64 pixels.
    Canvas canvas(64);
    DrawCursorShape(canvas, index);
    ZeAlphaMask fill;
    canvas.ToMask(fill);
    ZeAlphaMask outline;
    // Only the copy is widened; the original coverage is still needed for the white body.
    outline.CopyFrom(fill);
    outline.Dilate(3);
    image.SetSize(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            // The rim colour lies under the whole shape, not just around it, so the body's soft
            // edge blends from white into dark without a transparent seam.
            const Rgba edge{0.08, 0.08, 0.1, outline.GetRow(y)[x] / 255.0};
            const Rgba body{1, 1, 1, fill.GetRow(y)[x] / 255.0};
            Store(image, x, y, Over(body, edge));
        }
}

// Composes a picture from a blurred shadow, a coloured body and a white symbol. The index must be
// 0 to 4, as it also selects the colours, and the size at least 2, because the gradient divides by
// size - 1.
void ZeDrawMessageBitmap(int32_t index, int32_t size, ZeBitmap& image)
{
    // Base shapes: a disc, or a rounded triangle for the warning; the symbol in white on top.
    Canvas base(size);
    if (index == 4)
    {
        base.Poly({{8, 1.6}, {15.2, 14.2}, {0.8, 14.2}});
        // Strokes along the edges widen the triangle by 0.6 units, and their caps round its
        // corners.
        base.Line(8, 1.6, 15.2, 14.2, 1.2);
        base.Line(15.2, 14.2, 0.8, 14.2, 1.2);
        base.Line(0.8, 14.2, 8, 1.6, 1.2);
    }
    else
        base.Disc(8, 7.7, 7.0);
    ZeAlphaMask shape;
    base.ToMask(shape);

    // The symbol needs a canvas of its own because it gets its own colour; erased from the base it
    // would let the background show through.
    Canvas symbol(size);
    switch (index)
    {
    case 0: symbol.Lines({{4.6, 8}, {7, 10.6}, {11.6, 5}}, 1.9); break; // yes
    case 1:
        symbol.Line(5.2, 4.9, 10.8, 10.5, 1.9);
        symbol.Line(10.8, 4.9, 5.2, 10.5, 1.9);
        break; // no
    case 2:
        symbol.Disc(8, 4.3, 1.2);
        symbol.Line(8, 7, 8, 11.4, 1.9);
        break; // notice
    case 3:    // question
        // As in the help icon, the hook ends at 40 degrees, here (9.9, 7.2), where the next stroke
        // takes over.
        symbol.Arc(8, 5.6, 2.5, 180, 400, 1.7);
        symbol.Lines({{9.9, 7.2}, {8, 8.6}, {8, 9.4}}, 1.7);
        symbol.Disc(8, 11.7, 1.05);
        break;
    default:
        symbol.Line(8, 6, 8, 10, 1.7);
        symbol.Disc(8, 12.3, 1.05);
        break; // exclamation
    }
    ZeAlphaMask glyph;
    symbol.ToMask(glyph);

    ZeAlphaMask shadow;
    // The blur works on a copy, since the sharp shape still supplies the body's alpha.
    shadow.CopyFrom(shape);
    // The blur grows with the picture, 2 at 48 pixels, and the lower bound of 1 keeps small sizes
    // from losing it to integer division.
    shadow.Blur(std::max(1, size / 24));

    // Each row holds the top and bottom colour of the gradient. The order has to match the cases
    // of the symbol switch above.
    static constexpr double kColors[5][2][3] = {
        {{0.42, 0.80, 0.42}, {0.13, 0.52, 0.22}}, // yes: green
        {{0.93, 0.40, 0.36}, {0.68, 0.13, 0.13}}, // no: red
        {{0.42, 0.66, 0.95}, {0.13, 0.36, 0.72}}, // notice: blue
        {{0.55, 0.56, 0.93}, {0.29, 0.27, 0.68}}, // question: indigo
        {{0.99, 0.80, 0.30}, {0.88, 0.52, 0.06}}, // exclamation: amber
    };
    const auto& colors = kColors[index];
    image.SetSize(size, size);
    // The shadow's downward offset: 2 pixels at size 64 and 1 for anything smaller.
    const int32_t drop = std::max(1, size / 32);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Runs from 0 in the top row to 1 in the bottom row, so both end colours are reached
            // exactly.
            const double t = static_cast<double>(y) / (size - 1);
            Rgba body{colors[0][0] + (colors[1][0] - colors[0][0]) * t,
                      colors[0][1] + (colors[1][1] - colors[0][1]) * t,
                      colors[0][2] + (colors[1][2] - colors[0][2]) * t, shape.GetRow(y)[x] / 255.0};
            // A soft gloss over the upper part.
            const double gx = (x + 0.5) / size - 0.5, gy = (y + 0.5) / size - 0.28;
            // The highlight is an ellipse around 50 percent of the width and 28 percent of the
            // height, reaching 0.3 sideways and about 0.19 vertically. It is strongest in the
            // middle at 0.35 and fades to zero at its edge, where max stops it from turning
            // negative and darkening the body.
            const double gloss = std::max(0.0, 1.0 - (gx * gx / 0.09 + gy * gy / 0.035)) * 0.35;
            // Moves the colour part of the way towards white, so it can't exceed 1: 0.42 at full
            // gloss becomes 0.42 + 0.58 * 0.35 = 0.623. Alpha stays as it is, leaving the outline
            // unchanged.
            body = Rgba{body.r + (1 - body.r) * gloss, body.g + (1 - body.g) * gloss, body.b + (1 - body.b) * gloss,
                        body.a};
            // Taking the shadow from higher rows moves it down by the drop. The topmost rows have
            // no source row, so they get no shadow instead of reading above the mask.
            const int32_t sy = y - drop;
            const Rgba under{0, 0, 0, sy >= 0 ? shadow.GetRow(sy)[x] / 255.0 * 0.35 : 0.0};
            // Multiplying by the body's alpha confines the symbol to the shape beneath it.
            const Rgba mark{1, 1, 1, glyph.GetRow(y)[x] / 255.0 * body.a};
            // The body is laid over the shadow first and the symbol over that result, so the
            // shadow shows only where the body is not fully opaque.
            Store(image, x, y, Over(mark, Over(body, under)));
        }
}
