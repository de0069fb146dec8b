// ZePartialsGraph: the pointer handling (hit test, selection by click, Shift-click and rubber
// band, the press, change, mouse, selection, right-click and double-click events).
#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeSampleHarmonicAnalyzerWindow.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Turns pointer messages on the partials graph into selection changes and events. OnMessage keeps
// one PointerState per pointer: a left press picks a partial or starts a rubber band, moves report
// the dragged partials, and the release sends the reports that were held back. The code sets
// selection flags but writes no frequency or level; ChangeEvent just carries the index of the
// partial concerned. Hit tests and the band use the same mapping as painting, so it is refreshed
// from the editor before pixels are converted.
double PartialDecibels(const ZePartial& p)
{
    return 20 * std::log10(std::max(1e-10, p.level));
}

constexpr int32_t kResetMessage = 17;
} // namespace

// Returns the lowest index whose handle is near the point, or -1. Paint draws index 0 last, so
// where handles overlap the one on top is the one found.
int32_t ZePartialsGraph::HitTestPoint(ZeGraphEditor& editor, int32_t x, int32_t y)
{
    if (partials == nullptr)
        return -1;
    UpdateTransform(editor);
    // The reach is half as large again as the handle, in integer arithmetic: a radius of 5 gives 7
    // pixels to each side, tested as a square.
    const int32_t reach = pointRadius * 3 / 2;
    for (size_t i = 0; i < partials->size(); ++i)
    {
        const ZePartial& p = (*partials)[i];
        // A frequency of zero or less has no logarithm and is not painted, so it cannot be hit
        // either.
        if (p.frequency <= 0)
            continue;
        const auto px = static_cast<int32_t>(std::lround(mapping.PixelX(std::log10(p.frequency))));
        const auto py = static_cast<int32_t>(std::lround(mapping.PixelY(PartialDecibels(p))));
        if (std::abs(px - x) <= reach && std::abs(py - y) <= reach)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Leaves last, severalSelected and rightPressed alone; a left press on a partial sets the first
// two anew.
void ZePartialsGraph::ResetPointer(PointerState& state) noexcept
{
    state.pressed = -1;
    state.band = false;
    std::fill(std::begin(state.pending), std::end(state.pending), 0);
}

// A posted event is queued, an immediate one has run its handlers when this returns. PressEvent
// and RightClickEvent are posted, the others raised through here are immediate.
void ZePartialsGraph::Raise(ZeEvent<ZeControlEventArgs>& event, int32_t index, bool post)
{
    ZeControlEventArgs args;
    args.code = index;
    if (post)
        event.Post(args);
    else
        event.ExecuteImmediately(args);
}

void ZePartialsGraph::SynchroniseWithLock()
{
    // The list may be refilled while a drag runs: wait for the filler to finish, then go on.
    if (lock == nullptr)
        return;
    if (!lock->Lock(true, 1, false))
        throw ZeException(ZeString("ZePartialsGraph"), ZeString("Could not acquire lock."));
    // Given back at once, so the event handlers that follow run without this thread holding the
    // lock from here.
    lock->Unlock(1);
}

// Without kReportAtOnce the index becomes one bit in pending, so many moves of a partial end in
// one report on release. Index 70 sets bit 6 of word 1; an index of kPendingBits or more is not
// recorded.
void ZePartialsGraph::ReportMoved(PointerState& state, int32_t index)
{
    if ((pointerOptions & kReportAtOnce) != 0)
        Raise(ChangeEvent, index, false);
    else if (index >= 0 && index < kPendingBits)
        state.pending[index / 64] |= uint64_t(1) << (index % 64);
}

int32_t ZePartialsGraph::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    // Comes before the checks of list and pointer id, so the states of all pointers are cleared
    // even without partials.
    if (message.code == kResetMessage)
    {
        for (PointerState& state : m_pointers)
            ResetPointer(state);
        return 0;
    }
    // The id indexes m_pointers, so it must be in range before the state is fetched.
    if (partials == nullptr || message.pointerId < 0 || message.pointerId >= kPointers)
        return 0;
    PointerState& state = m_pointers[message.pointerId];
    // Message positions are relative to the window; the hit test and the mapping need them
    // relative to the editor.
    const ZePoint at{message.x - editor.windowPosition.x, message.y - editor.windowPosition.y};
    const ZeRect& client = editor.clientRect;
    const bool inside = at.x >= client.x1 && at.x <= client.x2 && at.y >= client.y1 && at.y <= client.y2;
    std::vector<ZePartial>& points = *partials;
    const auto count = static_cast<int32_t>(points.size());
    auto selectedCount = [&]
    {
        return static_cast<int32_t>(
            std::count_if(points.begin(), points.end(), [](const ZePartial& p) { return p.selected; }));
    };

    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        // Drops a press, band or pending reports left over from a gesture whose release did not
        // arrive.
        ResetPointer(state);
        if (!inside)
            return 0;
        const int32_t hit = HitTestPoint(editor, at.x, at.y);
        if (hit >= 0)
        {
            if (currentPoint != nullptr)
                *currentPoint = hit;
            bool newlySelected = false;
            ZePartial& p = points[static_cast<size_t>(hit)];
            // Shift toggles just this partial. The press goes on even if that deselects it, so it
            // can still be dragged.
            if ((message.modifiers & kModifierShift) != 0)
            {
                p.selected = !p.selected;
                newlySelected = p.selected;
            }
            else if (!p.selected)
            {
                // Reached only for an unselected partial. Pressing a selected one keeps the whole
                // selection, which lets several be dragged together.
                for (ZePartial& other : points)
                    other.selected = false;
                p.selected = true;
                newlySelected = true;
            }
            state.pressed = hit;
            // Counted after the selection was updated, since the drag relies on it to report the
            // other partials.
            state.severalSelected = selectedCount() > 1;
            state.last = at;
            Raise(PressEvent, hit, true);
            Raise(ChangeEvent, hit, false);
            {
                // The mouse event carries the message's position and the editor besides the index.
                ZeControlEventArgs args;
                args.code = hit;
                args.control = &editor;
                args.point = at;
                MouseEvent.ExecuteImmediately(args);
            }
            if (newlySelected)
                Raise(SelectionEvent, hit, false);
            editor.Invalidate();
            return 1;
        }
        // A press on empty space clears the selection, with Shift too, although Shift starts no
        // band.
        for (ZePartial& p : points)
            p.selected = false;
        if ((pointerOptions & kRubberBand) != 0 &&
            (message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == 0 && count > 0)
        {
            UpdateTransform(editor);
            state.band = true;
            // The corners are kept in data units, log10 of the frequency and decibels, and Paint
            // turns them back into pixels.
            state.bandX1 = state.bandX2 = mapping.DataX(at.x);
            state.bandY1 = state.bandY2 = mapping.DataY(at.y);
        }
        editor.Invalidate();
        return 0;
    }
    case ZeControlMessage::MouseMove:
        if (state.pressed < 0 && state.band)
        {
            UpdateTransform(editor);
            state.bandX2 = mapping.DataX(at.x);
            state.bandY2 = mapping.DataY(at.y);
            // The tiny margin keeps partials lying exactly on the border inside despite rounding.
            const double x1 = std::min(state.bandX1, state.bandX2) - 1e-10;
            const double x2 = std::max(state.bandX1, state.bandX2) + 1e-10;
            const double y1 = std::min(state.bandY1, state.bandY2) - 1e-10;
            const double y2 = std::max(state.bandY1, state.bandY2) + 1e-10;
            for (ZePartial& p : points)
            {
                // The huge negative value puts a partial without a valid frequency outside any
                // band.
                const double x = p.frequency > 0 ? std::log10(p.frequency) : -1e300;
                const double y = PartialDecibels(p);
                // Recomputed for each partial on every move, so one that the shrinking band leaves
                // is deselected again.
                p.selected = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            }
            editor.Invalidate();
            return 1;
        }
        if (state.pressed >= 0)
        {
            SynchroniseWithLock();
            if (changedFlag != nullptr)
                *changedFlag = false;
            ReportMoved(state, state.pressed);
            if (state.severalSelected)
                for (int32_t i = 0; i < count; ++i)
                    if (i != state.pressed && points[static_cast<size_t>(i)].selected)
                        ReportMoved(state, i);
            editor.Invalidate();
            if ((message.modifiers & kModifierControl) != 0)
            {
                // With Control the cursor goes back to state.last, which stays fixed, so each move
                // is measured from the same spot. The comparison stops a move message arriving at
                // that spot from setting the cursor yet again.
                if (at.x != state.last.x || at.y != state.last.y)
                    editor.SetCursorPosition(state.last, state.last, true);
            }
            else
                state.last = at;
            return 1;
        }
        state.last = at;
        {
            // The partial under the mouse gets the hint; repaint only when it changes.
            const int32_t hover = inside ? HitTestPoint(editor, at.x, at.y) : -1;
            // Paint reads mousePoint to choose the hint.
            if (hover != mousePoint)
            {
                mousePoint = hover;
                editor.Invalidate();
            }
        }
        return 0;
    case ZeControlMessage::LeftUp:
    {
        // Noted first because ResetPointer clears it before the return. The release is handled
        // outside the client area too, so a drag can end there.
        const bool pressed = state.pressed >= 0;
        if (pressed)
            editor.Invalidate();
        // The list may have become shorter during the drag, so bits beyond its current size are
        // skipped.
        for (int32_t i = 0; i < std::min(count, kPendingBits); ++i)
            if ((state.pending[i / 64] >> (i % 64)) & 1)
                Raise(ChangeEvent, i, false);
        // Sends a closing report for the current partial before the index is withdrawn.
        if (currentPoint != nullptr && *currentPoint >= 0)
            Raise(ChangeEvent, *currentPoint, false);
        if (currentPoint != nullptr)
            *currentPoint = -1;
        if (changedFlag != nullptr)
            *changedFlag = false;
        // Must follow the loop above, as it erases the pending bits.
        ResetPointer(state);
        return pressed ? 1 : 0;
    }
    case ZeControlMessage::LeftDoubleClick:
    {
        ResetPointer(state);
        if (!inside)
            return 0;
        const int32_t hit = HitTestPoint(editor, at.x, at.y);
        if (hit < 0)
            return 0;
        SynchroniseWithLock();
        Raise(DoubleClickEvent, hit, false);
        // The other selected partials are reported like dragged ones: without kReportAtOnce their
        // events wait for the next LeftUp.
        if (selectedCount() > 1)
            for (int32_t i = 0; i < count; ++i)
                if (i != hit && points[static_cast<size_t>(i)].selected)
                    ReportMoved(state, i);
        editor.Invalidate();
        return 1;
    }
    case ZeControlMessage::RightDown:
        ResetPointer(state);
        if (!inside)
            return 0;
        state.rightPressed = HitTestPoint(editor, at.x, at.y);
        return state.rightPressed >= 0 ? 1 : 0;
    case ZeControlMessage::RightUp:
        if (!inside || state.rightPressed < 0)
            return 0;
        // A right click counts only if the button is released over the partial it was pressed on.
        if (HitTestPoint(editor, at.x, at.y) == state.rightPressed)
            Raise(RightClickEvent, state.rightPressed, true);
        state.rightPressed = -1;
        return 1;
    default: return 0;
    }
}
