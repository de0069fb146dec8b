// ZeSignalShapeEditorWindow: the custom shape editor of the signal generator.
#include "graphs/envelope/ZeSignalShapeEditorWindow.h"

#include "core/text/format/ZeFormatter.h"
#include "graphs/ZeGraphEditor.h"
#include "synthesis/ZeSignalGenerator.h"

namespace
{
// Positions 0..1 along the period axis read as periods 1 to 5.
void FormatPeriod(ZeString& text, ZeGraphEditor*, double value)
{
    // Position 0 reads as 1, 0.5 as 3 (1 + 4 * 0.5) and 1 as 5.
    text = ZeFormatter(ZeString("{0.2}")).AddDouble(1 + 4 * value).GetText();
}
} // namespace

ZeSignalShapeEditorWindow::ZeSignalShapeEditorWindow(ZeControl* parent, ZeSignalGenerator* signalGenerator)
    : ZeEnvelopeEditorWindow(parent, ZeString("SignalGenerator_EnvelopeEditor"), ZeString("Edit the signal shape"),
                             &signalGenerator->customShape)
    , generator(signalGenerator)
{
    BuildPeriodAxis(periodAxis);
    SetHelp(ZeString("<name>Signal generator custom shape editor</name> controls the custom shape. You can edit "
                     "virtually any shape that you can imagine and then blend it with the standard shapes, the step "
                     "sequencer etc."));
    presets.Setup(curve, ZeString("ZeOscillatorCustomShape"), this, ZeString());
    if (!generator->bandLimited)
    {
        // The editor only borrows the address of this member, so the destructor has to take it
        // back.
        editor->xAxis = &periodAxis;
        editor->SetXValueFormatter(&FormatPeriod);
    }
}

ZeSignalShapeEditorWindow::~ZeSignalShapeEditorWindow()
{
    // Members are destroyed before the base class part, so the editor must not keep pointing at
    // periodAxis. The comparison leaves any other axis in place, as for a band-limited generator.
    if (editor->xAxis == &periodAxis)
        editor->xAxis = nullptr;
}

void ZeSignalShapeEditorWindow::BuildPeriodAxis(ZeGraphAxis& axis)
{
    axis.Clear();
    for (int32_t n = 1; n <= 4; ++n)
    {
        const double start = (n - 1) / 4.0;
        // Period 3 starts at 0.5 and its second quarter at 0.5 + 1/16 = 0.5625, labelled "3.2".
        // The digit after the point counts quarters and is not a decimal fraction: FormatPeriod
        // turns the same position into 3.25.
        axis.AddLine(ZeFormatter(ZeString("{0}")).AddInteger(n).GetText(), start, 0);
        for (int32_t j = 2; j <= 4; ++j)
            axis.AddLine(ZeFormatter(ZeString("{0}.{1}")).AddInteger(n).AddInteger(j).GetText(), start + (j - 1) / 16.0,
                         1);
    }
    axis.AddLine(ZeString(), 1.0, 0);
}
