// ZeSampleLevelAnalyzerWindow: turns the level of an audio file into the points of an envelope.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeEnvelope;
class ZeEnvelopeCurve;
class ZeGraphEditor;

/// The peak picture of channel 0 of a sample buffer (borrowed; it must outlive the graph), one
/// vertical stroke from the lowest to the highest sample of each pixel column, over 0 to the
/// buffer's duration in seconds and -1 to 1. GUI thread.
class ZeWaveformGraph : public ZeGraph
{
public:
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    const ZeSampleBuffer* buffer = nullptr;
    ZeGraphMapping mapping;
};

/// The window "SampleLevelAnalyzer" ("Convert audio level into graph"): the user loads an audio
/// file, marks the part to convert with a start and an end marker and chooses the detail (the time
/// one point stands for); every change rebuilds the target curve's envelope. The curve belongs to
/// the caller and must outlive the window. GUI thread.
class ZeSampleLevelAnalyzerWindow : public ZeControl
{
public:
    ZeSampleLevelAnalyzerWindow(ZeControl* menu, ZeEnvelopeCurve* target);
    ~ZeSampleLevelAnalyzerWindow() override;

    /// Rebuilds the target's envelope from the loaded sample; nothing without one.
    void Analyse();
    void OnLoadFile();
    /// Shows the graph editor when a sample is loaded and fits the markers and axes to it.
    void UpdateGraph();

    /// The conversion: one point per window of detail seconds between start and end (seconds), at
    /// the largest absolute value of channel 0 in it, scaled so that the loudest reaches MaxY.
    /// Takes the envelope's lock ("Could not acquire lock." before any change).
    static void ConvertLevels(ZeEnvelope& envelope, const ZeSampleBuffer& sample, double start, double end,
                              double detail);

    /// Installs the envelope graph menu's runner of this window. Idempotent.
    static void Register();

    ZeEnvelopeCurve* target = nullptr;
    ZeWaveformGraph waveform;
    ZeGraphEditor* graphEditor = nullptr;
    ZeSampleBuffer sample;
    ZeVerticalMarkerGraph startMarker;
    ZeVerticalMarkerGraph endMarker;
    ZeGraphAxis timeAxis;
    ZeGraphAxis percentAxis;
    ZeString fileName;
    double start = 0;
    double end = 1;
    double detail = 0.01;
};
