// ZeMultiParameterBarGraph: the bars of a group of multiparameters on the Easy screen, one bar per
// multiparameter from its origin to its value with its name and value text; ZeMultiParameterBarEditor,
// the graph editor that owns one.
#pragma once

#include "core/ZeColor.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphEditor.h"

#include <cstdint>
#include <vector>

class ZeMultiParameter;

/// One bar per multiparameter (not owned: the plug-in's list outlives the Easy screen that shows
/// the graph). Vertical bars stand side by side along x, horizontal ones lie one below the other.
/// GUI thread.
class ZeMultiParameterBarGraph : public ZeGraph
{
public:
    ZeMultiParameterBarGraph() noexcept;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    /// The bar under a point in editor coordinates, or -1.
    int32_t BarAt(const ZeGraphEditor& editor, ZePoint point) const noexcept;

    /// What a bar paints, read from its multiparameter (tests give their own).
    struct Bar
    {
        double value = 0.0;
        /// 1.7e308: the graph's fallback origin.
        double origin = 1.7e308;
        /// Above 0xFFFFFF (with alpha): the bar's own colour; else the style bar colour.
        uint32_t color = 0;
        bool usable = true;
        ZeString name;
        ZeString valueText;
    };
    /// The bar of item i (from the multiparameter, or from bars when that is not empty).
    Bar GetBar(int32_t i) const;
    int32_t GetCount() const noexcept;

    std::vector<ZeMultiParameter*> items;
    /// Stand-ins for the items (tests and previews); used when not empty.
    std::vector<Bar> bars;
    double valueMinimum = 0.0;
    double valueMaximum = 1.0;
    double fallbackOrigin = 0.0;
    int32_t barColorIndex = 1;
    int32_t barAlpha = 220;
    bool verticalBars = true;
    bool plainColors = true;
};

/// The graph editor of a bar group: owns its bar graph (its first graph) and hides its zoomers.
class ZeMultiParameterBarEditor : public ZeGraphEditor
{
public:
    ZeMultiParameterBarEditor(ZeControl* parent, const ZeString& id, bool verticalBars);

    ZeMultiParameterBarGraph graph;
};
