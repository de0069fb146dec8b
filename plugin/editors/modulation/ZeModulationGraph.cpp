// ZeModulationGraph: the row bands, their traces and labels, and the amount gestures.
#include "plugin/editors/modulation/ZeModulationGraph.h"

#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
// SetRows clamps to this number, so a row below m_rows is also a valid index into kRowLetters when
// Paint draws the letters. Change the two together.
constexpr int32_t kMaxRows = 4;
const char16_t kRowLetters[kMaxRows] = {u'A', u'B', u'C', u'D'};

/// The share of a pointer's motion a fine (Ctrl) drag moves the amount by.
constexpr double kFineRate = 0.1;

/// The style colour of the amount lines (the red of the row meters).
constexpr int32_t kAmountColorIndex = 2;

int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}
} // namespace

// Once the ring is full, each new value overwrites the oldest one. The count stops at
// kHistoryLength while next keeps going round.
void ZeModulationGraph::Trace::Add(float value) noexcept
{
    values[next] = value;
    next = (next + 1) % kHistoryLength;
    count = std::min(count + 1, kHistoryLength);
}

// Until the ring is full, the oldest value is in slot 0; after that it is in the slot about to be
// overwritten. After 130 values next is 2, so At(0) reads slot 2 and At(127) reads slot 1, the
// newest.
float ZeModulationGraph::Trace::At(int32_t i) const noexcept
{
    const int32_t oldest = count < kHistoryLength ? 0 : next;
    return values[(oldest + i) % kHistoryLength];
}

ZeModulationGraph::ZeModulationGraph(ZeParameterModulation* modulation)
    : m_modulation(modulation)
{
    name = ZeString("Modulation");
}

ZeModulationGraph::~ZeModulationGraph()
{
    // m_cached points into a trace that the map owns, so it is dropped before the traces go.
    m_cached = nullptr;
    m_traces.Clear();
}

// Going from 4 rows to 2 drops the traces of rows 2 and 3, so a row shown again later starts with
// an empty history. A drag on a dropped row does nothing more, because AmountOf returns null for
// it.
void ZeModulationGraph::SetRows(int32_t count)
{
    count = std::clamp(count, 0, kMaxRows);
    for (int32_t r = count; r < m_rows; ++r)
        m_traces.Remove(r, false);
    // The cached trace may just have been destroyed with its row. Without this, GetTrace could
    // return a dangling reference.
    if (m_cachedRow >= count)
    {
        m_cached = nullptr;
        m_cachedRow = -1;
    }
    m_rows = count;
}

// The reference stays valid while the row's trace is held, since each trace is its own heap
// object. Don't keep one across a SetRows call that lowers the count.
ZeModulationGraph::Trace& ZeModulationGraph::GetTrace(int32_t row)
{
    if (m_cached != nullptr && m_cachedRow == row)
        return *m_cached;
    std::unique_ptr<Trace>* found = m_traces.Find(row);
    Trace* trace = found != nullptr ? found->get() : m_traces.Insert(row, std::make_unique<Trace>()).get();
    m_cached = trace;
    m_cachedRow = row;
    return *trace;
}

void ZeModulationGraph::Sample()
{
    if (m_modulation == nullptr)
        return;
    for (int32_t r = 0; r < m_rows; ++r)
    {
        const double v = m_modulation->GetSlotDisplayValue(r);
        // A NaN would pass through clamp unchanged and spoil the line's coordinates, so any value
        // that is not finite is stored as 0. That includes infinities, which are not drawn at the
        // band's edge.
        GetTrace(r).Add(static_cast<float>(std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0));
    }
}

// The gestures rely on the null result for their range check: RowAt returns -1 outside the bands
// and m_dragRow is -1 between drags, and both end here.
ZeDoubleParameter* ZeModulationGraph::AmountOf(int32_t row) const noexcept
{
    if (m_modulation == nullptr || row < 0 || row >= m_rows || m_modulation->GetSourceCount(row) < 1)
        return nullptr;
    return m_modulation->GetSource(row, 0).amount.get();
}

// ---- geometry ---------------------------------------------------------------------------------------

void ZeModulationGraph::GetMinimalSize(int32_t& width, int32_t& height, ZeGraphEditor& editor)
{
    ZeFont* font = editor.GetFont();
    const int32_t fontHeight = font != nullptr && font->HasFace() ? font->GetFace()->GetLineHeight() : 0;
    // The 4 extra pixels match the margin of 2 that Paint leaves on either side of the label. A
    // line height of 12 with 4 rows gives 64; without a font face each row still gets 4.
    const int32_t space = (fontHeight + 4) * m_rows;
    width = vertical ? space : 0;
    height = vertical ? 0 : space;
}

// Multiplying before dividing spreads the remainder, so the bands meet without gaps and the last
// one ends on the plot's edge. Ten pixels in 3 rows give 0..2, 3..5 and 6..9. With fewer pixels
// than rows, some bands are empty (end before start) and RowAt never finds them.
ZeRect ZeModulationGraph::GetBand(const ZeRect& plot, int32_t row) const noexcept
{
    // At least 1, so that the divisions below hold when no row is shown.
    const int32_t n = std::max(m_rows, 1);
    ZeRect band = plot;
    if (vertical)
    {
        const int32_t total = plot.x2 - plot.x1 + 1;
        band.x1 = plot.x1 + row * total / n;
        band.x2 = plot.x1 + (row + 1) * total / n - 1;
    }
    else
    {
        const int32_t total = plot.y2 - plot.y1 + 1;
        band.y1 = plot.y1 + row * total / n;
        band.y2 = plot.y1 + (row + 1) * total / n - 1;
    }
    return band;
}

int32_t ZeModulationGraph::RowAt(const ZeGraphEditor& editor, ZePoint point) const noexcept
{
    const ZeRect& p = editor.plotRect;
    if (point.x < p.x1 || point.x > p.x2 || point.y < p.y1 || point.y > p.y2)
        return -1;
    for (int32_t r = 0; r < m_rows; ++r)
    {
        const ZeRect band = GetBand(p, r);
        if (point.x >= band.x1 && point.x <= band.x2 && point.y >= band.y1 && point.y <= band.y2)
            return r;
    }
    return -1;
}

// The point may lie outside the band: the result then stays at -1 or 1. In a horizontal band with
// y from 0 to 100, y = 25 gives a fraction of 0.75 and a value of 0.5. The divisor is at least 1,
// for bands a single pixel across.
double ZeModulationGraph::ValueAt(const ZeGraphEditor& editor, int32_t row, ZePoint point) const noexcept
{
    const ZeRect band = GetBand(editor.plotRect, row);
    const double fraction = vertical ? static_cast<double>(point.x - band.x1) / std::max(band.x2 - band.x1, 1)
                                     : static_cast<double>(band.y2 - point.y) / std::max(band.y2 - band.y1, 1);
    return std::clamp(2.0 * fraction - 1.0, -1.0, 1.0);
}

// ---- painting ---------------------------------------------------------------------------------------

void ZeModulationGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    const ZeRect& plot = editor.plotRect;
    if (m_rows <= 0 || plot.x2 < plot.x1 || plot.y2 < plot.y1)
        return;
    ZeDrawerStateGuard clip(drawer, plot);
    if (clip.IsEmpty())
        return;
    const ZeColor color = GetColor(&editor, drawer);
    const ZeColor grid = ZeColor::FromRGBA(color.r, color.g, color.b, static_cast<uint8_t>(color.a / 4));
    const ZeColor amountColor = editor.GetColor(kAmountColorIndex);
    ZeFont* font = editor.GetFont();
    const int32_t width = editor.ScaleWidth(1);
    for (int32_t r = 0; r < m_rows; ++r)
    {
        const ZeRect band = GetBand(plot, r);
        // A point of the band: t runs along it (0 oldest, 1 newest), v across it (-1..1).
        const auto at = [&](double t, double v)
        {
            const double across = (v + 1.0) / 2.0;
            if (vertical)
                return ZePointD{band.x1 + across * (band.x2 - band.x1), band.y2 - t * (band.y2 - band.y1)};
            return ZePointD{band.x1 + t * (band.x2 - band.x1), band.y2 - across * (band.y2 - band.y1)};
        };
        if (r > 0)
        {
            const ZePen pen{grid, width, BlendMode::AlphaBlend};
            if (vertical)
                drawer.Line(ZePoint{band.x1, plot.y1}, ZePoint{band.x1, plot.y2}, pen);
            else
                drawer.Line(ZePoint{plot.x1, band.y1}, ZePoint{plot.x2, band.y1}, pen);
        }
        drawer.Line(at(0.0, 0.0), at(1.0, 0.0), ZePen{grid, width, BlendMode::AlphaBlend});
        if (ZeDoubleParameter* amount = AmountOf(r))
            drawer.Line(at(0.0, amount->GetValue()), at(1.0, amount->GetValue()),
                        ZePen{amountColor, width, BlendMode::AlphaBlend});
        const Trace& trace = GetTrace(r);
        // A trace that is not yet full is set against the newest end, so the line grows backwards
        // from there. With 3 values the points lie at t = 125/127, 126/127 and 1. Fewer than two
        // values draw nothing.
        for (int32_t i = 1; i < trace.count; ++i)
        {
            const double t0 = static_cast<double>(kHistoryLength - trace.count + i - 1) / (kHistoryLength - 1);
            const double t1 = static_cast<double>(kHistoryLength - trace.count + i) / (kHistoryLength - 1);
            drawer.Line(at(t0, trace.At(i - 1)), at(t1, trace.At(i)), ZePen{color, 2 * width, BlendMode::AlphaBlend});
        }
        if (font != nullptr && font->HasFace())
        {
            const ZeRect label{band.x1 + 2, band.y1 + 2, band.x2 - 2, band.y2 - 2};
            drawer.AlignedTextOut(*font, label, ZeString::FromUTF16(std::u16string_view(&kRowLetters[r], 1)),
                                  ZeDrawer::kAlignOneLine, color, BlendMode::AlphaBlend);
        }
    }
}

// ---- the amount gestures ----------------------------------------------------------------------------

void ZeModulationGraph::SetAmount(int32_t row, double value)
{
    ZeDoubleParameter* amount = AmountOf(row);
    if (amount == nullptr)
        return;
    // The value is held to the parameter's own range, which need not be the band's -1..1.
    if (amount->SetValue(std::clamp(value, amount->GetMinimum(), amount->GetMaximum())))
        amount->PostChangeEvent();
    ZeModulationGraph* self = this;
    AmountEditedEvent.ExecuteImmediately(self);
}

bool ZeModulationGraph::OnLeftDown(ZeGraphEditor& editor, ZePoint point, bool fine)
{
    const int32_t row = RowAt(editor, point);
    if (AmountOf(row) == nullptr)
        return false;
    leftDrag = true;
    // The row is fixed at the press, so a drag that strays into another band goes on editing the
    // row it began in.
    m_dragRow = row;
    m_lastPoint = point;
    // A fine press only takes hold; the drag then moves the amount from where it is.
    const auto press = [this, &editor, row, point, fine]
    {
        if (!fine)
            SetAmount(row, ValueAt(editor, row, point));
    };
    if (runAction)
        runAction(press);
    else
        press();
    return true;
}

// The drag adds the pointer's motion since the last message instead of setting the value under the
// pointer. In a band with y from 0 to 100, 10 pixels up add 0.2, or 0.02 with Ctrl. Since
// m_lastPoint follows every move, pressing or releasing Ctrl midway causes no jump.
bool ZeModulationGraph::OnDrag(ZeGraphEditor& editor, ZePoint point, bool fine)
{
    ZeDoubleParameter* amount = AmountOf(m_dragRow);
    if (amount == nullptr)
        return false;
    // Both values are clamped to the band, so motion wholly beyond its edge counts as 0 and leaves
    // the amount alone.
    const double moved = ValueAt(editor, m_dragRow, point) - ValueAt(editor, m_dragRow, m_lastPoint);
    m_lastPoint = point;
    if (moved != 0.0)
        SetAmount(m_dragRow, amount->GetValue() + (fine ? kFineRate : 1.0) * moved);
    return true;
}

bool ZeModulationGraph::OnRightDown(ZeGraphEditor& editor, ZePoint point)
{
    const int32_t row = RowAt(editor, point);
    ZeDoubleParameter* amount = AmountOf(row);
    if (amount == nullptr)
        return false;
    rightPress = true;
    const auto reset = [this, row, amount] { SetAmount(row, amount->GetDefault()); };
    if (runAction)
        runAction(reset);
    else
        reset();
    return true;
}

int32_t ZeModulationGraph::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    // The plot rectangle and the bands are in editor coordinates, so the window position is taken
    // off first.
    const ZePoint at{message.x - editor.windowPosition.x, message.y - editor.windowPosition.y};
    const bool fine = (message.modifiers & kModifierControl) != 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown: return OnLeftDown(editor, at, fine) ? 1 : 0;
    case ZeControlMessage::MouseMove: return leftDrag && OnDrag(editor, at, fine) ? 1 : 0;
    case ZeControlMessage::LeftUp:
    {
        // A release is reported as handled only if this graph took the press before it; the same
        // goes for the right button.
        const bool was = leftDrag;
        leftDrag = false;
        m_dragRow = -1;
        return was ? 1 : 0;
    }
    case ZeControlMessage::RightDown: return OnRightDown(editor, at) ? 1 : 0;
    case ZeControlMessage::RightUp:
    {
        const bool was = rightPress;
        rightPress = false;
        return was ? 1 : 0;
    }
    // Losing the focus ends both gestures, so that later mouse moves don't go on editing. The
    // amount keeps the value it had reached.
    case ZeControlMessage::FocusLost:
        leftDrag = false;
        rightPress = false;
        m_dragRow = -1;
        return 0;
    default: return 0;
    }
}

int32_t ZeModulationGraph::GetCursor(ZeGraphEditor& editor, ZePoint)
{
    if (!leftDrag && !rightPress)
        return 0;
    return (editor.GetModifierKeys() & kModifierControl) ? 13 : 6;
}
