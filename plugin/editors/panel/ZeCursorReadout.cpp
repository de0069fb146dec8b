// ZeCursorReadout: the frequency readout and the probe drag of the side-chain equalizer's graph
// editor.
#include "plugin/editors/panel/ZeCursorReadout.h"

#include "core/text/format/ZeValueText.h"
#include "dsp/dynamics/ZeSideChainEqualizer.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"

#include <algorithm>
#include <cmath>

ZeCursorReadout::ZeCursorReadout(ZeEqualizerEditor& owner)
    : m_owner(&owner)
{
    flags |= kInteractive;
}

ZeCursorReadout::ZeCursorReadout(ZeSideChainEqualizer* equalizer)
    : m_equalizer(equalizer)
{
    flags |= kInteractive;
}

ZeSideChainEqualizer* ZeCursorReadout::GetEqualizer() const noexcept
{
    if (m_owner == nullptr)
        return m_equalizer;
    ZeEqualizer* eq = m_owner->GetEqualizer();
    return m_owner->cursorReadout && eq != nullptr ? &eq->sideChainEqualizer : nullptr;
}

void ZeCursorReadout::Paint(ZeGraphEditor& ed, ZeDrawer&)
{
    if (m_owner == nullptr)
        return;
    const ZePoint at = ed.mousePosition;
    if (!m_owner->cursorReadout || !ed.plotRect.Contains(at.x, at.y))
        return;
    // A band's own hint wins while a handle is under the pointer or being dragged.
    const ZeEqualizerGraph& handles = m_owner->handles;
    if (handles.dragBand >= 0 || handles.widthBand >= 0 || handles.gainBand >= 0 || handles.BandAt(at) >= 0)
        return;
    // The handles share the curve's view and were painted just before.
    const double hz = std::pow(10.0, handles.mapping.DataX(at.x));
    ZeString text = FormatFrequency(hz);
    text.Append(ZeString("\n"));
    text.Append(FormatFrequencyAsNote(hz));
    ed.SetHintText(text, ZeColor::FromRGBA(0, 0, 0, 0));
}

void ZeCursorReadout::DragProbe(ZeGraphEditor& editor, ZePoint point)
{
    ZeSideChainEqualizer* probe = GetEqualizer();
    if (probe == nullptr)
        return;
    ZeSideChainEqualizer& eq = *probe;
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
    ZeSideChainEqualizer* probe = GetEqualizer();
    if (probe == nullptr)
        return 0;
    ZeSideChainEqualizer& eq = *probe;
    // The editor hands its graphs positions in its own coordinates, as the plot area's.
    const ZePoint point{message.x, message.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (!editor.plotRect.Contains(point.x, point.y) ||
            !(eq.probeSwitch || (message.modifiers & kModifierShift) != 0))
            return 0;
        if (m_owner != nullptr && m_owner->handles.BandAt(point) >= 0)
            return 0;
        DragProbe(editor, point);
        return 1;
    case ZeControlMessage::MouseMove:
        if (!eq.probeDragging)
            return 0;
        DragProbe(editor, point);
        return 1;
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::CaptureLost:
        if (!eq.probeDragging)
            return 0;
        eq.probeDragging = false;
        eq.OnProbeEnded();
        editor.Invalidate();
        return 1;
    default: return 0;
    }
}
