// ZeEnvelopeGraphMenu: the actions that change the points themselves (clear, insert, distribute,
// randomize, mirror, step sequencer) and the analyser and expression windows it opens.
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeGraphExpressionDialog.h"
#include "gui/ZeControlHelp.h"

#include <optional>
#include <utility>

namespace
{
// The envelope's lock taken exclusively for a scope, when the envelope has one.
class ExclusiveLock
{
public:
    // The guard is taken only when the envelope has a lock, and it is held until this object
    // leaves its scope. The methods below therefore put it in an inner block that ends before
    // Refresh or EndModal.
    explicit ExclusiveLock(ZeEnvelope& envelope)
    {
        if (envelope.lock != nullptr)
            m_guard.emplace(*envelope.lock, true, 1);
    }
    void Release() noexcept
    {
        if (m_guard)
            m_guard->Release();
    }

private:
    // Empty for an envelope without a lock.
    std::optional<ZeLockGuard> m_guard;
};

// The code below lets the first flag hold a point's x and the second its y; clearing the selection
// spares a point that has either.
constexpr uint8_t kXFixed = ZeEnvelopePoint::fixed;
constexpr uint8_t kYFixed = ZeEnvelopePoint::permanent;

// Compares addresses, not coordinates, so two points at the same place are told apart. Gives -1
// when the pointer is not one of the envelope's points.
int32_t IndexOf(ZeEnvelope& envelope, const ZeEnvelopePoint* point) noexcept
{
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        if (&envelope.GetPoint(i) == point)
            return i;
    return -1;
}
} // namespace

void ZeEnvelopeGraphMenu::OnClearPoints()
{
    {
        ExclusiveLock lock(*envelope);
        for (ZeEnvelopePoint* p : *selection)
        {
            if (p->flags & (kXFixed | kYFixed))
                continue;
            // The index is looked up afresh for each point, because every removal shifts the
            // indices of the points behind it.
            envelope->RemovePoint(IndexOf(*envelope, p));
        }
    }
    // The selection holds plain pointers to points, so it is emptied before Refresh can use those
    // of removed points.
    selection->Clear();
    Refresh();
    EndModal(1);
}

void ZeEnvelopeGraphMenu::OnInsertPoint()
{
    // Without an editor nothing is inserted, but the handles are still reset and the menu still
    // closes.
    if (editor != nullptr)
        curve->InsertPoint(*editor, 0, mousePosition.x, mousePosition.y, 0, false);
    for (ZeEnvelopeCurveHandle& handle : curve->handles)
        handle.Reset();
    Refresh();
    EndModal(1);
}

void ZeEnvelopeGraphMenu::OnDistribute()
{
    // The first and last selected points stay where they are, so at least one more is needed
    // between them.
    const int32_t n = selection->Count();
    if (n < 3)
        return;
    {
        ExclusiveLock lock(*envelope);
        const double a = (*selection)[0]->x;
        const double b = (*selection)[n - 1]->x;
        // Spaces the inner points evenly in selection order: with five points from x 0 to x 1 the
        // step is 0.25, and i = 1, 2, 3 give 0.25, 0.5 and 0.75.
        for (int32_t i = 1; i < n - 1; ++i)
            (*selection)[i]->x = (b - a) / (n - 1) * i + a;
        envelope->SortPoints();
    }
    Refresh();
}

void ZeEnvelopeGraphMenu::OnRandomize()
{
    {
        ExclusiveLock lock(*envelope);
        // The largest shift is a tenth of the y range; for 0..1 a point moves by at most 0.1
        // either way.
        const double range = (envelope->maxY - envelope->minY) * 0.1;
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
        {
            ZeEnvelopePoint& p = envelope->GetPoint(i);
            if (p.flags & kYFixed)
                continue;
            // The remainder lies in 0..4294967294. The factor below is 2 / 4294967295, so u = 0
            // gives -1 and the largest u gives just under 1.
            const uint32_t u = ZeGlobalRandom::Next() % 4294967295u;
            p.y += range * (u * 4.656612874161595e-10 - 1);
        }
        envelope->SortPoints();
        envelope->Changed();
    }
    Refresh();
}

// Mirrors the selection in x in two passes: pairs from both ends trade places first, then each
// movable x is reflected within the envelope's range.
void ZeEnvelopeGraphMenu::OnInvertX()
{
    {
        ExclusiveLock lock(*envelope);
        ZeArray<ZeEnvelopePoint*>& s = *selection;
        const int32_t n = s.Count();
        for (int32_t i = 0; i < n / 2; ++i)
        {
            ZeEnvelopePoint& p = *s[i];
            ZeEnvelopePoint& q = *s[n - 1 - i];
            const bool pFixed = (p.flags & kXFixed) != 0;
            const bool qFixed = (q.flags & kXFixed) != 0;
            // A free point paired with a fixed one takes the fixed x, and the reflection below
            // then puts it opposite. With the fixed point at 0 in a range of 0..1, its partner
            // ends at 1.
            if (pFixed && !qFixed)
                q.x = p.x;
            else if (qFixed && !pFixed)
                p.x = q.x;
            else if (!pFixed && !qFixed)
                std::swap(p, q);
        }
        // This pass also covers the middle point of an odd selection, which has no partner above.
        for (ZeEnvelopePoint* p : s)
            if (!(p->flags & kXFixed))
                p->x = envelope->maxX - (p->x - envelope->minX);
        // Fixed ends cannot trade x, so they trade y instead and the shape is still mirrored. The
        // count check keeps an empty or single selection out.
        if (n >= 2 && (s[0]->flags & kXFixed) && (s[n - 1]->flags & kXFixed))
            std::swap(s[0]->y, s[n - 1]->y);
        envelope->SortPoints();
        envelope->Changed();
    }
    OnGlobalChange();
    Refresh();
}

void ZeEnvelopeGraphMenu::OnInvertY()
{
    {
        ExclusiveLock lock(*envelope);
        // Only y changes, so the points keep their x order and need no sorting. In a range of
        // 0..1, y 0.3 becomes 0.7.
        for (ZeEnvelopePoint* p : *selection)
            if (!(p->flags & kYFixed))
                p->y = envelope->maxY - (p->y - envelope->minY);
    }
    Refresh();
}

void ZeEnvelopeGraphMenu::OnStepSequencer()
{
    // A negative count marks a curve whose step sequence has not been set up yet.
    if (curve->stepCount < 0)
    {
        curve->stepCount = 8;
        curve->stepValues.Clear();
        // The steps start from the envelope's base value in single precision.
        const double base = static_cast<double>(static_cast<float>(envelope->baseValue));
        for (int32_t i = 0; i < 32; ++i)
            curve->stepValues.Add(ZePointD{base, 0});
    }
    if (s_stepSequencerRunner == nullptr)
        return;
    double values[32];
    // A list shorter than 32 is padded with zeros and entries past 32 are ignored, so the runner
    // gets a full array.
    for (int32_t i = 0; i < 32; ++i)
        values[i] = i < curve->stepValues.Count() ? curve->stepValues[i].x : 0.0;
    int32_t count = curve->stepCount;
    const int32_t result =
        s_stepSequencerRunner(*this, count, values, envelope->minY, envelope->maxY, envelope->baseValue);
    // The count and values are kept on the curve whatever the runner answers; only an answer of 1
    // also writes them to the envelope.
    curve->stepCount = count;
    curve->stepValues.Clear();
    for (double v : values)
        curve->stepValues.Add(ZePointD{v, 0});
    if (result != 1)
        return;
    ApplyStepSequence(count, values);
    EndModal(1);
}

// Replaces all points with count + 1 new ones; values must hold at least count entries.
void ZeEnvelopeGraphMenu::ApplyStepSequence(int32_t count, const double* values)
{
    // Also keeps the division by count below from dividing by zero.
    if (count < 1)
        return;
    {
        ExclusiveLock lock(*envelope);
        const int32_t points = envelope->GetPointCount();
        // The end flags are read before the points are deleted, so that the new ends can take them
        // over. A lone point counts as the first only.
        const bool firstFixed = points > 0 && (envelope->GetPoint(0).flags & kXFixed);
        const bool lastFixed = points > 1 && (envelope->GetPoint(points - 1).flags & kXFixed);
        envelope->DeleteAllPoints();
        for (int32_t i = 0; i <= count; ++i)
        {
            // The extra point at the right edge repeats the last value. Four steps over 0..1 give
            // x 0, 0.25, 0.5, 0.75 and 1 with values 0, 1, 2, 3 and 3 of the array.
            ZeEnvelopePoint p(envelope->minX + (envelope->maxX - envelope->minX) * i / count,
                              values[std::min(i, count - 1)], 0);
            p.type = 8;
            ZeEnvelopePoint& added = envelope->AddPoint(p);
            // The bit is set or cleared outright, so the result does not depend on the flags the
            // added point came with.
            if (i == 0)
                added.flags = static_cast<uint8_t>(firstFixed ? added.flags | kXFixed : added.flags & ~kXFixed);
            if (i == count)
                added.flags = static_cast<uint8_t>(lastFixed ? added.flags | kXFixed : added.flags & ~kXFixed);
        }
    }
    Refresh();
}

void ZeEnvelopeGraphMenu::OnExpressionEvaluator()
{
    try
    {
        ZeGraphExpressionDialog dialog(this, curve);
        ForwardChangeEvent(this, &dialog);
        // The result is not needed, since the dialog rewrites the points while it is open.
        dialog.RunDialog();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
}

void ZeEnvelopeGraphMenu::OnAnalyseAudio()
{
    if (s_analyserRunner == nullptr)
        return;
    try
    {
        s_analyserRunner(*this, *curve);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
}
