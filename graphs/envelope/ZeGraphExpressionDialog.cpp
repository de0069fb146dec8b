// ZeGraphExpressionDialog: the formula dialog of the envelope graph menu and the sampling it does.
#include "graphs/envelope/ZeGraphExpressionDialog.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "networks/expressions/ZeExpression.h"

#include <climits>
#include <cmath>
#include <memory>
#include <optional>

// Parses first and only then locks and deletes, so a formula that fails to parse costs no points.
void ZeEvaluateEnvelopeExpression(ZeEnvelope& envelope, const ZeString& formula, int32_t count)
{
    ZeExpressionVariables variables;
    // The returned pointer is the variable's storage; the loop writes each x there and Evaluate
    // reads it.
    double* x = variables.Add(ZeString("x"), 0.0);
    std::unique_ptr<ZeExpressionNode> expression(ZeExpression::Parse(formula, variables));
    if (!expression)
        return;
    // At least two samples keep the divisor at 1 or more. Five samples over 0..1 give a step of
    // 0.25 and include both ends.
    const int32_t c = count < 2 ? 2 : count;
    const double step = (envelope.maxX - envelope.minX) / (c - 1);
    std::optional<ZeLockGuard> guard;
    if (envelope.lock != nullptr)
        guard.emplace(*envelope.lock, true, 1);
    envelope.DeleteAllPoints();
    for (int32_t i = 0; i < c; ++i)
    {
        *x = envelope.minX + i * step;
        const double f = expression->Evaluate(variables);
        // The NaN test must come first, because comparisons with NaN are false and min and max
        // would pass it on. Infinities are clamped to the range like other values.
        double y = std::isnan(f) ? envelope.minY : std::min(f, envelope.maxY);
        y = std::max(y, envelope.minY);
        envelope.AddPoint(ZeEnvelopePoint(*x, y, 0));
    }
    envelope.SortPoints();
    envelope.Changed();
    envelope.AdvanceChangeCounter();
}

ZeGraphExpressionDialog::ZeGraphExpressionDialog(ZeControl* parent, ZeEnvelopeCurve* envelopeCurve)
    : ZeEditDialog(parent, ZeString("GraphExpression"), ZeString("Expression evaluator"), ZeString(), true, nullptr,
                   false, OneLine, false)
    , curve(envelopeCurve)
{
    ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnExpressionChange(); });
    accepted.AddHandler(this, [this](ZeTextEventArgs&) { OnExpressionChange(); });
    // Bound to the count member itself, so the handler below finds the knob's new value there.
    auto* binding = new ZeValueBindingInt(ZeValueRef<int32_t>(&count), 2, 256);
    // The knob goes into the dialog's spacer, or straight into the dialog when there is none.
    ZeControl* host = spacer != nullptr ? static_cast<ZeControl*>(spacer) : this;
    ZeControl* knob = ZeControlBuilder::AddKnobToGrid(host, ZeContentPtr(ZeString("Number of points"), 0),
                                                      ZeString("Count"), binding, true);
    knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnExpressionChange(); });
}

ZeGraphExpressionDialog::~ZeGraphExpressionDialog() = default;

void ZeGraphExpressionDialog::OnExpressionChange()
{
    if (curve == nullptr || curve->envelope == nullptr || editor == nullptr)
        return;
    try
    {
        ZeEvaluateEnvelopeExpression(*curve->envelope, editor->GetText(), count);
    }
    catch (const ZeException&)
    {
        // A half-typed formula fails as a matter of course, so nothing is shown and the curve is
        // not told of a change.
        return;
    }
    curve->NotifyChanged();
}
