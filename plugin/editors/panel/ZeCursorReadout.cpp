// ZeCursorReadout: the probe drag of the side-chain equalizer's graph editor.
#include "plugin/editors/panel/ZeCursorReadout.h"

#include "dsp/dynamics/ZeSideChainEqualizer.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

ZeCursorReadout::ZeCursorReadout(ZeSideChainEqualizer* equalizer)
    : m_equalizer(equalizer)
{
    flags |= kInteractive;
}

void ZeCursorReadout::DragProbe(ZeGraphEditor& editor, ZePoint point)
{
    ZeSideChainEqualizer& eq = *m_equalizer;
    eq.probeDragging = true;
    const ZeRect& plot = editor.plotRect;
    const double width = std::max(1, plot.x2 - plot.x1);
    const double height = std::max(1, plot.y2 - plot.y1);
    const double a = editor.GetViewXStart();
    const double b = editor.GetViewXEnd();
    const double x = std::clamp(a + (point.x - plot.x1) / width * (b - a), 0.0, 1.0);
    // ln 20 + x ln 1000: 20 Hz at the left of the view, 20 kHz at its right.
    eq.probeFrequency = std::exp(2.995732273553991 + 6.907755278982137 * x);
    const double bottom = editor.GetViewYStart();
    const double top = editor.GetViewYEnd();
    eq.probeLevel = std::clamp((plot.y2 - point.y) / height * (top - bottom) + bottom, 0.0, 1.0);
    eq.probeMoved = true;
    editor.Invalidate();
}

int32_t ZeCursorReadout::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    if (m_equalizer == nullptr)
        return 0;
    ZeSideChainEqualizer& eq = *m_equalizer;
    // The editor hands its graphs positions in its own coordinates, as the plot area's.
    const ZePoint point{message.x, message.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (!editor.plotRect.Contains(point.x, point.y) ||
            !(eq.probeSwitch || (message.modifiers & kModifierShift) != 0))
            return 0;
        DragProbe(editor, point);
        return 1;
    case ZeControlMessage::MouseMove:
        if (!eq.probeDragging)
            return 0;
        DragProbe(editor, point);
        return 1;
    case ZeControlMessage::LeftUp:
        if (!eq.probeDragging)
            return 0;
        eq.probeDragging = false;
        eq.OnProbeEnded();
        editor.Invalidate();
        return 1;
    default: return 0;
    }
}
