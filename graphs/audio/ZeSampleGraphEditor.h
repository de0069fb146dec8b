// ZeSampleGraphEditor: a graph editor that shows a picture of an audio sample over its duration.
#pragma once

#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/audio/ZeAudioLayerGraph.h"

#include <cstdint>
#include <memory>

class ZeSampleBuffer;

/// Shows a sample's picture (a waveform, a level curve or a spectrogram, rendered by the caller or
/// by the picture layer) over a time axis that spans the sample's duration. The kind chooses the
/// vertical axis: 0 amplitude -1..1 in decibels, 1 level over 80 dB, 2 level over 120 dB, 3 a
/// logarithmic frequency axis 20 Hz to 20 kHz; other kinds get no vertical axis. The buffer is
/// borrowed and must outlive its use. GUI thread.
class ZeSampleGraphEditor : public ZeGraphEditor
{
public:
    ZeSampleGraphEditor(ZeControl* parent, const ZeString& id, int32_t kind);
    ~ZeSampleGraphEditor() override;

    /// Hands the buffer and the picture to the picture layer (its old picture cleared first when
    /// asked); the horizontal range becomes 0 to the buffer's duration (1 without a buffer).
    void SetSample(ZeSampleBuffer* buffer, const ZeBitmapHolder& picture, bool clear);
    /// Renders the picture anew for the current buffer and recomputes the horizontal range.
    void Actualise() override;

    std::unique_ptr<ZeGraphAxis> amplitudeAxis;
    ZeGraphAxis levelAxis;
    std::unique_ptr<ZeGraphAxis> frequencyAxis;
    ZeAudioLayerGraph picture;
    int32_t kind = 0;

private:
    void UpdateTimeRange();
};
