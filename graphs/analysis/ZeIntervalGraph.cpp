// ZeIntervalGraph: hit tests, limit order, painting, mouse, wheel, text entry and help.
#include "graphs/analysis/ZeIntervalGraph.h"

#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeDrawer.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Smallest distance, in normalised units, that EnforceOrder puts between two limits when one
// pushes the other, so that pushed limits stay distinct and ascending.
constexpr double kGap = 0.00001;

// Rounds to the nearest integer, halves away from zero. The limit and level pixels are truncated
// by a plain cast instead, so the two are not interchangeable where a hit test has to match a
// painted pixel.
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}

// All four borders count as inside, in line with rectangles whose x2 and y2 are the last covered
// pixel: one with x1 equal to x2 still holds one column.
bool Holds(const ZeRect& r, ZePoint p) noexcept
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

// Returns a changed copy of the colour. The clamp comes before the narrowing cast, since a value
// outside 0 to 255 would otherwise wrap round.
ZeColor WithAlpha(ZeColor c, int32_t alpha) noexcept
{
    c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return c;
}
} // namespace

ZeIntervalGraph::IntervalButton::IntervalButton(const ZeContentPtr& off, const ZeContentPtr& on, int32_t placementFlags)
    : offContent(off)
    , onContent(on)
    , placement(placementFlags)
{
    offContent.Edit();
    onContent.Edit();
}

// One content serves both states. The text and picture alpha of the off side are lowered to 50, so
// the state is told apart by dimming alone.
ZeIntervalGraph::IntervalButton::IntervalButton(const ZeContentPtr& content, int32_t placementFlags)
    : offContent(content)
    , onContent(content)
    , placement(placementFlags)
{
    ZeContent& off = offContent.Edit();
    off.textAlpha = 50;
    off.pictureAlpha = 50;
}

ZeIntervalGraph::ZeIntervalGraph() = default;

// The dialog's handlers capture this graph, so they are removed before the dialog is dismissed;
// otherwise its destroy event could call into a graph that is being destroyed.
ZeIntervalGraph::~ZeIntervalGraph()
{
    if (m_textDialog)
    {
        m_textDialog->accepted.RemoveHandlersOf(this);
        m_textDialog->DestroyEvent.RemoveHandlersOf(this);
        // Deleted now, not at a frame tick that may come after the graph's editor is gone.
        m_textDialog->Dismiss();
    }
}

double ZeIntervalGraph::LimitValue(int32_t k) const
{
    return limits[k]->GetNormalized();
}

// Clamps to 0 to 1 but does not look at the neighbours. A drag that moves a limit through here
// must call EnforceOrder afterwards, because the hit tests scan the limits as an ascending list.
void ZeIntervalGraph::SetLimitValue(int32_t k, double v)
{
    limits[k]->SetNormalized(std::clamp(v, 0.0, 1.0));
}

// Truncates exactly as Paint does for the interval borders, so a limit is hit where its line is
// drawn.
int32_t ZeIntervalGraph::LimitPixel(int32_t k) const
{
    return static_cast<int32_t>(mapping.PixelX(LimitValue(k)));
}

// Interval i lies between limit i - 1 and limit i, and the outermost intervals end at the plot's
// borders. With two limits, interval 0 runs from plot.x1 to limit 0, interval 1 from limit 0 to
// limit 1, and interval 2 from limit 1 to plot.x2.
void ZeIntervalGraph::Edges(int32_t i, int32_t& left, int32_t& right) const
{
    left = i > 0 ? LimitPixel(i - 1) : plot.x1;
    right = i < limits.Count() ? LimitPixel(i) : plot.x2;
}

// Restores ascending order after limit k was moved, by pushing neighbours away from it, first
// downwards and then upwards. With limits 0.3, 0.5 and 0.7, moving limit 2 to 0.2 sets limit 1 to
// 0.19999 and then limit 0 to 0.19998. Each pass ends at the first pair that is already in order,
// as the limits beyond it were not disturbed.
void ZeIntervalGraph::EnforceOrder(int32_t k)
{
    const int32_t count = limits.Count();
    bool failed = false;
    for (int32_t j = k - 1; j >= 0; --j)
    {
        if (LimitValue(j) < LimitValue(j + 1))
            break;
        // No room is left below. With limit 0 at 0.000005 and limit 1 dragged to 0, limit 0 would
        // have to go below zero, so it stays and the upward pass lifts limit 1 to 0.000015
        // instead.
        if (LimitValue(j + 1) - kGap < 0)
        {
            failed = true;
            break;
        }
        SetLimitValue(j, LimitValue(j + 1) - kGap);
    }
    // After a failed downward push the pass starts at limit 1 and goes on at least to the dragged
    // limit: stopping at an ordered pair below it would leave the dragged limit out of order.
    for (int32_t j = failed ? 1 : k + 1; j < count; ++j)
    {
        if (LimitValue(j - 1) < LimitValue(j))
        {
            if (j > k)
                break;
            continue;
        }
        if (LimitValue(j - 1) + kGap > 1)
            break;
        SetLimitValue(j, LimitValue(j - 1) + kGap);
    }
}

// Only x matters. The limits must be in ascending order: the first one not left of the tolerance
// window decides, and if it lies right of the window no later one can match. Where windows overlap
// the lowest index wins: with limits at 100 and 104, a tolerance of 5 and the pointer at 103, the
// result is 0.
int32_t ZeIntervalGraph::LimitAt(ZePoint p) const
{
    for (int32_t k = 0; k < limits.Count(); ++k)
    {
        const int32_t x = LimitPixel(k);
        if (x >= p.x - tolerance)
            return x <= p.x + tolerance ? k : -1;
    }
    return -1;
}

// Finds the first limit strictly right of the pointer, so a pointer exactly on a limit belongs to
// the interval on its right. With limits at 100 and 200 and three intervals, x = 100 gives 1 and x
// = 250 gives 2. The result is capped at the last interval in case there are fewer intervals than
// limits + 1, and is -1 only without intervals.
int32_t ZeIntervalGraph::IntervalAt(ZePoint p) const
{
    if (intervals.Count() == 0)
        return -1;
    for (int32_t k = 0; k < limits.Count(); ++k)
        if (LimitPixel(k) > p.x)
            return std::min(k, intervals.Count() - 1);
    return std::min(limits.Count(), intervals.Count() - 1);
}

// Tests just the height; the caller supplies the interval under the pointer, normally from
// IntervalAt. A true result also means that the level binding exists, which callers rely on when
// they dereference it.
bool ZeIntervalGraph::LevelLineHit(int32_t i, ZePoint p) const
{
    const Interval* in = intervals[i];
    return in->level && std::abs(static_cast<int32_t>(mapping.PixelY(in->level->GetNormalized())) - p.y) < tolerance;
}

// The handle can be hit only in the strip at the plot's bottom. Its x is the normalised position
// spread over the interval: edges 100 and 300 with position 0.25 give 150. As with the level line,
// a true result guarantees a non-null binding.
bool ZeIntervalGraph::PositionHandleHit(int32_t i, ZePoint p) const
{
    const Interval* in = intervals[i];
    if (!in->position || p.y < plot.y2 - strip || p.y > plot.y2)
        return false;
    int32_t left, right;
    Edges(i, left, right);
    const int32_t handle = Round(left + in->position->GetNormalized() * (right - left));
    return std::abs(handle - p.x) < tolerance;
}

// Needs a limit on both sides, so the first interval and those past the last limit have no centre
// handle. This is the condition under which PaintInterval draws the dot.
bool ZeIntervalGraph::CentreHandleHit(int32_t i, ZePoint p) const
{
    if (i <= 0 || i >= limits.Count())
        return false;
    return std::abs(static_cast<int32_t>(mapping.PixelY(handleLevel)) - p.y) < tolerance &&
           std::fabs((LimitPixel(i - 1) + LimitPixel(i)) * 0.5 - p.x) < tolerance;
}

// Tests the rectangles stored by the last PaintInterval, so hits follow what was last painted, not
// a layout computed now. If rectangles overlap, the first button in the list wins.
int32_t ZeIntervalGraph::ButtonAt(int32_t i, ZePoint p) const
{
    const Interval* in = intervals[i];
    for (int32_t b = 0; b < in->buttons.Count(); ++b)
        if (Holds(in->buttons[b]->rect, p))
            return b;
    return -1;
}

// Caches the mapping, plot rectangle, tolerance and strip height that the hit tests read.
// Painting, messages and cursor queries can come in any order, so each of these entry points calls
// this first.
void ZeIntervalGraph::UpdateTransform(ZeGraphEditor& editor)
{
    mapping.Update(editor, flags);
    plot = editor.plotRect;
    tolerance = editor.ScaleWidth(5);
    strip = editor.ScaleHeight(20);
}

// A posted event goes through the global queue; otherwise the handlers run before this returns.
// Value changes are fired immediately, while clicks and selection are posted. An index that does
// not apply is passed as -1.
void ZeIntervalGraph::Fire(ZeEvent<ZeIntervalGraphArgs>& event, int32_t index, int32_t second, bool posted)
{
    ZeIntervalGraphArgs args;
    args.graph = this;
    args.index = index;
    args.second = second;
    if (posted)
        event.Post(ZeGlobalEventQueue(), args);
    else
        event.ExecuteImmediately(args);
}

void ZeIntervalGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    if (intervals.Count() == 0)
        return;
    UpdateTransform(editor);
    ZeDrawerStateGuard guard(drawer, editor.plotRect);
    if (guard.IsEmpty())
        return;
    const ZeColor graphColor = GetColor(&editor, drawer);
    // Each interval's right pixel is carried over as the next one's left, so neighbours share a
    // border without gaps from rounding.
    int32_t left = static_cast<int32_t>(mapping.PixelX(0.0));
    for (int32_t i = 0; i < intervals.Count(); ++i)
    {
        const int32_t right = static_cast<int32_t>(mapping.PixelX(i < limits.Count() ? LimitValue(i) : 1.0));
        const Interval* in = intervals[i];
        const ZeColor color = in->hasColor ? in->color : graphColor;
        const bool isSelected = selected.Get() == i;
        // The selection is a weaker tint of the interval's own colour: alpha 255 becomes (256 *
        // 100) >> 8 = 100. It goes down first so that the interval's contents are painted over it.
        if (isSelected)
            drawer.FillRectangle(ZeRect{left, plot.y1, right, plot.y2}, WithAlpha(color, ((color.a + 1) * 100) >> 8),
                                 BlendMode::AlphaBlend);
        PaintInterval(editor, drawer, color, i, left, right, isSelected);
        // Divider lines start at interval 1, since the first interval has no limit on its left.
        // They use the graph's colour even where the interval has its own.
        if (i > 0)
            drawer.FillRectangle(ZeRect{left, plot.y1, left, plot.y2}, graphColor, BlendMode::AlphaBlend);
        left = right;
    }

    // The hint: what is dragged, else what the pointer is on.
    ZeString hint;
    // A running drag decides the hint even when the pointer has left the value, in the same order
    // of precedence as OnMouseMove.
    if (dragLevel >= 0 && intervals[dragLevel]->level)
        hint = intervals[dragLevel]->level->GetText();
    else if (dragPosition >= 0 && intervals[dragPosition]->position)
        hint = intervals[dragPosition]->position->GetText();
    else if (dragLimit >= 0)
        hint = limits[dragLimit]->GetText();
    else if (dragInterval >= 0)
    {
        // dragInterval holds the index of the lower limit, not of the interval: dragging interval
        // 2 stores 1, and the text is built from limits 1 and 2.
        hint = limits[dragInterval]->GetText();
        hint.Append(ZeString(" .. "));
        hint.Append(limits[dragInterval + 1]->GetText());
    }
    else
    {
        const ZePoint p = editor.GetCursorPositionInControl();
        if (Holds(plot, p))
        {
            // Later matches replace earlier ones, so a position handle takes precedence over a
            // level line and a level line over a limit.
            if (const int32_t k = LimitAt(p); k >= 0)
                hint = limits[k]->GetText();
            if (const int32_t i = IntervalAt(p); i >= 0)
            {
                if (LevelLineHit(i, p))
                    hint = intervals[i]->level->GetText();
                if (PositionHandleHit(i, p))
                    hint = intervals[i]->position->GetText();
            }
        }
    }
    if (!hint.IsEmpty())
        editor.SetHintText(hint, graphColor);
}

// Paints the level fill, the position bar and the centre dot, then lays out and paints the
// buttons. The layout is redone on every paint and leaves each button's rectangle behind for
// ButtonAt.
void ZeIntervalGraph::PaintInterval(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color, int32_t index, int32_t left,
                                    int32_t right, bool isSelected)
{
    (void)editor;
    (void)isSelected;
    Interval* in = intervals[index];
    // About half the alpha, so that fills stay lighter than the dot and the button texts: 255
    // becomes (256 * 128) >> 8 = 128.
    const ZeColor half = WithAlpha(color, ((color.a + 1) * 128) >> 8);
    const int32_t handleY = static_cast<int32_t>(mapping.PixelY(handleLevel));
    // The fill spans from the level to handleLevel, not to the plot's bottom, so it shows the
    // distance from that reference height.
    if (in->level)
        drawer.FillRectangle(
            ZeRect{left, static_cast<int32_t>(mapping.PixelY(in->level->GetNormalized())), right, handleY}, half,
            BlendMode::AlphaBlend);
    const int32_t middle = (left + right) / 2;
    // The bar spans from the interval's middle to the handle, so it shows the deviation from 0.5.
    // For edges 100 and 300 and position 0.25 it lies between 200 and 150.
    if (in->position)
        drawer.FillRectangle(
            ZeRect{middle, plot.y2 - strip, Round(left + in->position->GetNormalized() * (right - left)), plot.y2},
            half, BlendMode::AlphaBlend);
    if (index > 0 && index < limits.Count())
        drawer.FillCircle(ZePoint{middle, handleY}, 2, color, BlendMode::AlphaBlend);

    if (in->buttons.Count() == 0)
        return;
    // Buttons are placed in the visible part of the interval, with a margin of 3 pixels, so they
    // stay in view when a limit lies outside the plot.
    const ZeRect free{std::max(left, plot.x1) + 3, plot.y1 + 3, std::min(right, plot.x2) - 3, plot.y2 - 3};
    int32_t w = 0, h = 0;
    // All buttons of the interval get the largest width and height found over both states, so they
    // line up and keep their size when a state flips.
    for (IntervalButton* b : in->buttons)
        for (ZeContentPtr* c : {&b->offContent, &b->onContent})
        {
            int32_t cw = 0, ch = 0;
            c->Edit().ComputeSize(*c, drawer, cw, ch);
            w = std::max(w, cw);
            h = std::max(h, ch);
        }
    // Two separate stacks: buttons with placement bit 2 use areaA, the left and centred ones share
    // areaB. Stacking in one area therefore does not move buttons in the other.
    ZeRect areaA = free, areaB = free;
    for (IntervalButton* b : in->buttons)
    {
        ZeRect& area = (b->placement & 2) ? areaA : areaB;
        int32_t x;
        // Bit 1 means left, bit 2 right and neither centred; below, bit 4 means top, bit 8 bottom
        // and neither the middle. Bit 1 and bit 4 win if both bits of a pair are set. Right and
        // bottom add 1 because x2 and y2 are themselves covered pixels.
        if (b->placement & 1)
            x = area.x1;
        else if (b->placement & 2)
            x = area.x2 - w + 1;
        else
            x = area.x1 + (area.x2 - area.x1 + 1 - w) / 2;
        int32_t y;
        if (b->placement & 4)
            y = area.y1;
        else if (b->placement & 8)
            y = area.y2 - h + 1;
        else
            y = area.y1 + (area.y2 - area.y1 + 1 - h + 1) / 2;
        b->rect = ZeRect{x, y, x + w - 1, y + h - 1};
        // The state is read through a pointer at every paint, so state.flag must point to a live
        // variable for as long as the button is shown.
        ZeContentPtr& shown = *b->state.flag ? b->onContent : b->offContent;
        ZeContent& content = shown.Edit();
        content.textColor = color;
        content.Paint(shown, drawer, b->rect, -1, 255);
        // Takes the used space off the area so that the next button stacks beside this one with a
        // small gap. With area.y1 = 13 and h = 20, a top button covers 13 to 32 and the next
        // starts at 35. Buttons without bit 4 shrink the area from below.
        if (b->placement & 4)
            area.y1 = b->rect.y2 + 3;
        else
            area.y2 = b->rect.y1 - 3;
    }
}

// Expects textTarget to be set, which OnLeftUp checks. At most one dialog is kept: an earlier one
// loses its handlers before it is dismissed, so its closing cannot reach this graph.
void ZeIntervalGraph::OpenTextDialog(ZeGraphEditor& editor)
{
    if (m_textDialog)
    {
        m_textDialog->accepted.RemoveHandlersOf(this);
        m_textDialog->DestroyEvent.RemoveHandlersOf(this);
        m_textDialog->Dismiss();
        m_textDialog = nullptr;
    }
    // The entry takes only the characters the value is written with, as a value control's entry does.
    ZeEditDialog* dialog =
        ZeEditDialog::OpenNonBlocking(&editor, ZeString("ValueByText"), ZeString("Enter new value"),
                                      textTarget->GetText(), true, &textTarget->GetInputFilter(), false, 0);
    m_textDialog = dialog;
    m_textEditor = &editor;
    textTarget->PrepareEditDialog(*dialog);
    dialog->accepted.AddHandler(this, [this](ZeTextEventArgs& args) { OnTextEntered(args.text); });
    dialog->DestroyEvent.AddHandler(this,
                                    [this, dialog](ZeControlEventArgs&)
                                    {
                                        // Clears the pointer only if it still refers to the dialog
                                        // being destroyed, so that an older dialog could not wipe
                                        // out a newer one.
                                        if (m_textDialog == dialog)
                                            m_textDialog = nullptr;
                                    });
    dialog->ShowNonBlocking();
}

// Writes the text to the binding chosen at the Shift press, validates it, repaints and then fires
// the change event that belongs to textKind: 0 for a limit, 1 for a level, otherwise a position.
void ZeIntervalGraph::OnTextEntered(const ZeString& text)
{
    if (!m_textDialog || !textTarget)
        return;
    textTarget->SetText(text);
    textTarget->Validate();
    if (m_textEditor)
        m_textEditor->Invalidate();
    Fire(textKind == 0 ? OnLimitChange : textKind == 1 ? OnLevelChange : OnPositionChange, textIndex, -1, false);
}

// Refreshes the cached geometry and passes the message on. A result of 1 means that the graph took
// the message, 0 that it did not.
int32_t ZeIntervalGraph::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    UpdateTransform(editor);
    // Graphs get editor coordinates.
    const ZePoint p{message.x, message.y};
    const ZeSize shown = editor.GetShownSize();
    // The size is turned into an inclusive rectangle: a width of 400 gives x from 0 to 399. It
    // covers the editor's whole shown area, not just the plot.
    const bool inside = Holds(ZeRect{0, 0, shown.width - 1, shown.height - 1}, p);
    const bool shift = (message.modifiers & kModifierShift) != 0;
    const bool ctrl = (message.modifiers & kModifierControl) != 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown: return OnLeftDown(p, inside, shift);
    case ZeControlMessage::RightDown: return 1;
    case ZeControlMessage::LeftUp: return OnLeftUp(editor, p, shift);
    case ZeControlMessage::RightUp: return OnRightUp(p);
    case ZeControlMessage::LeftDoubleClick: return OnLeftDoubleClick(p, inside);
    case ZeControlMessage::MouseMove: return OnMouseMove(editor, p, ctrl, message.param1 > 0);
    case ZeControlMessage::CaptureLost: editor.Invalidate(); return 0;
    case ZeControlMessage::Wheel: return OnWheel(editor, message, p);
    default: return 0;
    }
}

// Finds what lies under the pointer and starts its drag, or marks it for text entry. Where targets
// overlap the order of the tests decides: position handle, limit, button, centre handle, level
// line. GetCursor has to agree with this so that the cursor announces what a press will do.
int32_t ZeIntervalGraph::OnLeftDown(ZePoint p, bool inside, bool shift)
{
    if (!inside || intervals.Count() == 0)
        return 0;
    // Drops the target of an earlier Shift press, so that a release with Shift held does not open
    // the dialog for a value that was not pressed this time.
    textTarget = nullptr;
    const int32_t i = IntervalAt(p);
    if (i < 0)
        return 0;
    lastMouse = p;
    // With Shift the value becomes the text target (entered on release), else its drag starts.
    const auto pick = [&](ZeValueBinding* target, int32_t kind, int32_t index, int32_t& drag)
    {
        if (shift)
        {
            textTarget = target;
            textKind = kind;
            textIndex = index;
        }
        else
            drag = index;
        return 1;
    };
    if (PositionHandleHit(i, p))
        return pick(intervals[i]->position, 2, i, dragPosition);
    if (const int32_t k = LimitAt(p); k >= 0)
        return pick(limits[k], 0, k, dragLimit);
    // The press is only taken here; the click event is fired by OnLeftUp.
    if (ButtonAt(i, p) >= 0)
        return 1;
    if (CentreHandleHit(i, p))
    {
        // Stores the lower limit's index and the pointer's distance to both limits, so the band
        // does not jump to the pointer. With limits at 100 and 200 and a press at 152, the grips
        // are 52 and 48.
        dragInterval = i - 1;
        leftGrip = p.x - LimitPixel(i - 1);
        rightGrip = LimitPixel(i) - p.x;
        return 1;
    }
    if (LevelLineHit(i, p))
        return pick(intervals[i]->level, 1, i, dragLevel);
    return (intervalFlags & kSelectable) ? 1 : 0;
}

// Ends a drag, or treats the release as a click if none was running. In a click a button comes
// before selection. The early returns below need no reset of the drag indices, as they are reached
// only when all of them are negative.
int32_t ZeIntervalGraph::OnLeftUp(ZeGraphEditor& editor, ZePoint p, bool shift)
{
    if (textTarget && shift)
        OpenTextDialog(editor);
    const bool dragging = dragLimit >= 0 || dragLevel >= 0 || dragPosition >= 0 || dragInterval >= 0;
    if (!dragging && intervals.Count() > 0)
    {
        const int32_t i = IntervalAt(p);
        if (i >= 0)
            if (const int32_t b = ButtonAt(i, p); b >= 0)
            {
                Fire(OnButtonClick, i, b, true);
                return 1;
            }
        if (!(intervalFlags & kSelectable))
            return 1;
        // Clicking the selected interval clears the selection to -1 if kDeselectOnClick is set;
        // otherwise it stays selected. The event carries no index, so handlers read the new
        // selection from the graph.
        selected.Set((intervalFlags & kDeselectOnClick) && selected.Get() == i ? -1 : i);
        Fire(OnSelect, -1, -1, true);
    }
    dragLimit = dragLevel = dragPosition = dragInterval = -1;
    editor.Invalidate();
    return 1;
}

// Builds the arguments itself because Fire has no parameter for the point. The handler gets the
// position in editor coordinates.
int32_t ZeIntervalGraph::OnRightUp(ZePoint p)
{
    ZeIntervalGraphArgs args;
    args.graph = this;
    args.point = p;
    OnRightClick.Post(ZeGlobalEventQueue(), args);
    return 1;
}

int32_t ZeIntervalGraph::OnLeftDoubleClick(ZePoint p, bool inside)
{
    if (!inside)
        return 0;
    textTarget = nullptr;
    const int32_t i = IntervalAt(p);
    if (i < 0)
        return 0;
    if (PositionHandleHit(i, p))
    {
        Fire(OnPositionDoubleClick, i, -1, true);
        return 1;
    }
    // Limits and buttons end the search without an event, so a level line running beneath them is
    // not reported as double-clicked.
    if (LimitAt(p) >= 0 || ButtonAt(i, p) >= 0)
        return 0;
    if (LevelLineHit(i, p))
    {
        Fire(OnLevelDoubleClick, i, -1, true);
        return 1;
    }
    return 0;
}

// Moves whatever is being dragged, fires its change event at once and repaints. Without Ctrl the
// value follows the pointer's position; with Ctrl it changes by a small amount per pixel since
// lastMouse, which is why lastMouse is brought up to date in either mode.
int32_t ZeIntervalGraph::OnMouseMove(ZeGraphEditor& editor, ZePoint p, bool ctrl, bool suppressPointerMove)
{
    if (dragLevel >= 0)
    {
        ZeValueBinding* level = intervals[dragLevel]->level;
        // Pixel y grows downwards, so the difference is taken as old minus new: with Ctrl, moving
        // up 10 pixels adds 0.01.
        const double v = ctrl ? std::clamp(level->GetNormalized() + (lastMouse.y - p.y) * 0.001, 0.0, 1.0)
                              : std::clamp(mapping.DataY(p.y), 0.0, 1.0);
        level->SetNormalized(v);
        lastMouse = p;
        Fire(OnLevelChange, dragLevel, -1, false);
    }
    else if (dragPosition >= 0)
    {
        ZeValueBinding* position = intervals[dragPosition]->position;
        int32_t left, right;
        Edges(dragPosition, left, right);
        if (ctrl)
            position->SetNormalized(std::clamp(position->GetNormalized() + (p.x - lastMouse.x) * 0.001, 0.0, 1.0));
        else if (left < right)
            position->SetNormalized(std::clamp(static_cast<double>(p.x - left) / (right - left), 0.0, 1.0));
        lastMouse = p;
        Fire(OnPositionChange, dragPosition, -1, false);
    }
    else if (dragLimit >= 0)
    {
        SetLimitValue(dragLimit, ctrl ? LimitValue(dragLimit) + (p.x - lastMouse.x) * 0.0002 : mapping.DataX(p.x));
        lastMouse = p;
        // Order is restored before the event, so handlers see the final limits. The event names
        // only the dragged limit, even if neighbours were pushed along.
        EnforceOrder(dragLimit);
        Fire(OnLimitChange, dragLimit, -1, false);
    }
    else if (dragInterval >= 0)
    {
        const int32_t j = dragInterval;
        const int32_t dx = p.x - lastMouse.x, dy = p.y - lastMouse.y;
        if (ctrl)
        {
            // Sideways movement shifts both limits equally, while vertical movement changes them
            // in opposite directions and so alters the width.
            SetLimitValue(j, LimitValue(j) + dx * 0.0002 - dy * 0.0002);
            SetLimitValue(j + 1, LimitValue(j + 1) + dx * 0.0002 + dy * 0.0002);
            // The pointer goes back to where the step began, so a fine drag goes on past the
            // screen's edge; where it could not be moved, the next step counts from here.
            if (p != lastMouse)
                lastMouse = editor.SetCursorPosition(lastMouse, p, suppressPointerMove);
        }
        else
        {
            // Vertical movement resizes the band through the grips, which stop at 0 so that the
            // limits cannot cross the pointer. With grips 52 and 48, moving up 10 pixels gives 62
            // and 58, and the band runs from p.x - 62 to p.x + 58.
            leftGrip = std::max(leftGrip - dy, 0.0);
            rightGrip = std::max(rightGrip - dy, 0.0);
            SetLimitValue(j, mapping.DataX(p.x - leftGrip));
            SetLimitValue(j + 1, mapping.DataX(p.x + rightGrip));
            lastMouse = p;
        }
        // Both calls are needed. If both limits land on 1, the first finds no room to push the
        // upper one up, and the second then pushes the lower one down to 0.99999.
        EnforceOrder(j);
        EnforceOrder(j + 1);
        Fire(OnLimitChange, j, -1, false);
        Fire(OnLimitChange, j + 1, -1, false);
    }
    else
    {
        // Without a drag the repaint still matters, because Paint picks the hint from the
        // pointer's position. The move itself is reported as not taken.
        editor.Invalidate();
        return 0;
    }
    editor.Invalidate();
    return 1;
}

// Changes the level of the interval under the pointer by 0.01 per wheel step. With a modifier
// held, or where the interval has no level, the message is left to others by returning 0.
int32_t ZeIntervalGraph::OnWheel(ZeGraphEditor& editor, ZeControlMessage& message, ZePoint p)
{
    if ((message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) || intervals.Count() == 0)
        return 0;
    const int32_t i = IntervalAt(p);
    if (i < 0 || !intervals[i]->level)
        return 0;
    ZeValueBinding* level = intervals[i]->level;
    level->SetNormalized(level->GetNormalized() + message.GetWheelSteps() * 0.01);
    Fire(OnLevelChange, i, -1, false);
    editor.Invalidate();
    return 1;
}

int32_t ZeIntervalGraph::GetCursor(ZeGraphEditor& editor, ZePoint p)
{
    UpdateTransform(editor);
    // A running drag fixes the cursor, so it does not flicker when the pointer gets ahead of the
    // value or leaves it.
    if (dragLevel >= 0)
        return 11;
    if (dragPosition >= 0 || dragLimit >= 0)
        return 12;
    if (dragInterval >= 0)
        return 13;
    const int32_t i = IntervalAt(p);
    if (i < 0)
        return -1;
    if (PositionHandleHit(i, p) || LimitAt(p) >= 0)
        return 12;
    if (ButtonAt(i, p) >= 0 || CentreHandleHit(i, p))
        return 4;
    if (LevelLineHit(i, p))
        return 11;
    return (intervalFlags & kSelectable) ? 0 : -1;
}

// Adds one controlitem element for each help entry. The entry about deselecting appears only when
// kDeselectOnClick makes a second click do that.
void ZeIntervalGraph::GetHelp(ZeXMLElement& element)
{
    const auto add = [&element](const char* text)
    { element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(text))); };
    add("<control>Left mouse button</control> can be used to select an interval. Drag the interval limits or "
        "vertical values. Drag the center point of the band to move or resize the entire interval. Hold "
        "<control>Ctrl</control> to get more precision.");
    if (intervalFlags & kDeselectOnClick)
        add("<control>Left mouse button click on a selected interval</control> deselects the interval.");
    add("<control>Mouse wheel</control> modifies the interval vertical value.");
    add("<control>Shift + Click</control> on any value lets you edit the value as text. You can use the virtual "
        "keyboard or type on your computer keyboard.");
}
