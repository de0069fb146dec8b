// ZeGraphExpressionDialog: rebuilds an envelope's points from a formula in x as the user types it.
#pragma once

#include "dialogs/ZeEditDialog.h"

#include <cstdint>

class ZeEnvelopeCurve;
class ZeEnvelope;

/// The one-line text dialog "GraphExpression" ("Expression evaluator") with a "Number of points"
/// knob (2 to 256, starting at 16). Every change of the text or the count samples the formula at
/// that many evenly spaced x over the envelope's range and replaces all the envelope's points; a
/// text that does not parse leaves the points as they are. The curve belongs to the caller.
/// GUI thread.
class ZeGraphExpressionDialog : public ZeEditDialog
{
public:
    ZeGraphExpressionDialog(ZeControl* parent, ZeEnvelopeCurve* curve);
    ~ZeGraphExpressionDialog() override;

    /// Rebuilds the points from the current text and count; failures end it silently.
    void OnExpressionChange();

    int32_t count = 16;
    ZeEnvelopeCurve* curve = nullptr;
};

/// Replaces the envelope's points by count samples of the formula over MinX..MaxX, each y clamped
/// into MinY..MaxY (a result that is not a number becomes MinY). Throws the parser's ZeException,
/// or "Could not acquire lock.", before any point changes.
void ZeEvaluateEnvelopeExpression(ZeEnvelope& envelope, const ZeString& formula, int32_t count);
