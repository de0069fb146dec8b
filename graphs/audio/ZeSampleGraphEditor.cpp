// ZeSampleGraphEditor: the kinds' axes and value texts, and the time range of the sample.
#include "graphs/audio/ZeSampleGraphEditor.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"

#include <cmath>

namespace
{
// Sets up a graph editor for one sample: the kind picks the value axis, its text formatter, the Y
// range and how the picture layer draws. SetSample and Actualise then keep the X range equal to
// the sample's duration, and the layer renders at the next paint. The formatters are plain
// functions that adapt the shared text helpers to the editor's callback signature.
constexpr double kLowestFrequencyLog = 2.995732273553991;
constexpr double kHighestFrequencyLog = 9.903487552536127;

void FormatSeconds(ZeString& text, ZeGraphEditor*, double seconds)
{
    text = FormatMilliseconds(seconds);
}

void FormatAmplitude(ZeString& text, ZeGraphEditor*, double value)
{
    FormatDecibelsAbs(text, value);
}

void FormatLevel80(ZeString& text, ZeGraphEditor*, double value)
{
    FormatLevel80dB(text, value);
}

void FormatLevel120(ZeString& text, ZeGraphEditor*, double value)
{
    FormatLevel120dB(text, value);
}

void FormatSonogramFrequency(ZeString& text, ZeGraphEditor*, double value)
{
    FormatLogFrequency(text, value);
}
} // namespace

// The level axis tests the parameter and not `kind`, because that member is declared last and is
// not yet initialised at this point.
ZeSampleGraphEditor::ZeSampleGraphEditor(ZeControl* parent, const ZeString& id, int32_t editorKind)
    : ZeGraphEditor(parent, id)
    , amplitudeAxis(ZeGraphAxis::ZeGraphAxis_DecibelBipolar(0))
    , levelAxis(editorKind == 2 ? -120.0 : -80.0, 0.0, 10, ZeString("dB"))
    , frequencyAxis(ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000))
    , kind(editorKind)
{
    AddGraph(&picture, true);
    SetXValueFormatter(&FormatSeconds);
    switch (kind)
    {
    case 0:
        firstAxis = amplitudeAxis.get();
        SetYValueFormatter(&FormatAmplitude);
        yMinimum = -1.0;
        yMaximum = 1.0;
        break;
    case 1:
    case 2:
        firstAxis = &levelAxis;
        SetYValueFormatter(kind == 1 ? &FormatLevel80 : &FormatLevel120);
        picture.valueScale = kind == 1 ? 3 : 4;
        yMinimum = 0.0;
        yMaximum = 1.0;
        break;
    case 3:
        firstAxis = frequencyAxis.get();
        SetYValueFormatter(&FormatSonogramFrequency);
        picture.layerFlags |= ZeAudioLayerGraph::kSonogram;
        yMinimum = kLowestFrequencyLog;
        yMaximum = kHighestFrequencyLog;
        break;
    default: break;
    }
    UpdateTimeRange();
}

ZeSampleGraphEditor::~ZeSampleGraphEditor()
{
    // The layer is a member and is destroyed before the base class, so the base must drop its
    // pointer to it first.
    ForgetGraph(&picture);
}

void ZeSampleGraphEditor::UpdateTimeRange()
{
    const ZeSampleBuffer* buffer = picture.buffer;
    xMinimum = 0.0;
    // 96000 frames at 48000 Hz give 2 seconds. Without a buffer or a usable rate the range is 0 to
    // 1, so it never has zero width for that reason.
    xMaximum = buffer && buffer->GetSampleRate() > 0.0 ? buffer->GetLength() / buffer->GetSampleRate() : 1.0;
}

void ZeSampleGraphEditor::SetSample(ZeSampleBuffer* buffer, const ZeBitmapHolder& holder, bool clear)
{
    picture.SetData(this, buffer, holder, clear);
    UpdateTimeRange();
    Invalidate();
}

void ZeSampleGraphEditor::Actualise()
{
    picture.layerFlags |= ZeAudioLayerGraph::kDirty;
    UpdateTimeRange();
    Invalidate();
}
