// ZeLevelDistributionWindow: the graph window of a level-distribution analysis, with the curve view
// of each distribution (ZeLevelDistributionView).
#pragma once

#include "drawing/ZeTimer.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeValueGraph.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeLevelDistribution;
class ZeLevelDistributionAnalyzer;

/// One distribution as a curve: level (-80 .. 0 dB) upwards, relative occurrence to the right. The
/// primary distribution (opacity above 0.9) with a valid analysis also shows its dynamic range as a
/// band with the texts "Dynamic range: …" and "… dB .. … dB". The distribution is not owned.
class ZeLevelDistributionView : public ZeGraph
{
public:
    explicit ZeLevelDistributionView(ZeLevelDistribution* distribution);

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    ZeLevelDistribution* distribution;
    ZeGraphMapping mapping;
};

/// The dynamic level of the analyzer as a movable vertical line "Dynamic level".
class ZeDynamicLevelGraph : public ZeVerticalMarkerGraph
{
public:
    void GetValueText(ZeString& text, ZeGraphEditor& editor, double value) override;
};

/// The window through which a user runs a level-distribution analysis and applies it to a
/// compressor: the distributions' curves, the "Dynamic level" line, the toggle "Analyze" (the
/// analyzer's enabled flag), "Reset", "Auto-compression" and the knob "Requested dynamic range". A
/// timer repaints it every 250 ms. The analyzer and its distributions are not owned; they must
/// outlive the window. GUI thread.
class ZeLevelDistributionWindow : public ZeGraphEditor
{
public:
    ZeLevelDistributionWindow(ZeControl* owner, const ZeString& name, ZeLevelDistributionAnalyzer* analyzer);
    ~ZeLevelDistributionWindow() override;

    /// Resets every distribution under the analyzer's lock (throws "Could not acquire lock.").
    void OnReset();
    /// Fires the analyzer's compression event; without a valid analysis, or on any failure, the
    /// message goes to an error box and the window stays open.
    void OnAutoCompression();
    static double SquareValue(double x) noexcept { return x * x; }

    ZeTimer repaintTimer;
    ZeLevelDistributionAnalyzer* analyzer;
    std::unique_ptr<ZeGraphAxis> levelAxis;
    ZeDynamicLevelGraph dynamicLevel;
    std::vector<std::unique_ptr<ZeLevelDistributionView>> views;
};
