// ZeBandEqualizerView: the band graph of a band equalizer (ZeBandEqualizer) with its frequency and
// level axes, the band points and their width and gain handles, the listening handle, the cursor
// overlay and the side filters' frequency lines.
#pragma once

#include "core/ZeEvent.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeValueGraph.h"

#include <cstdint>
#include <memory>
#include <mutex>

class ZeBandEqualizer;
class ZeDoubleParameter;
class ZeGraphAxis;

/// What the band graph's events carry: the band and, for a press, the mouse message (valid only
/// while the event runs).
struct ZeBandGraphArgs
{
    int32_t band = -1;
    const ZeControlMessage* message = nullptr;
};

/// The bands of a band equalizer as points at their frequency and gain, with the selected band's
/// width handle (the first kind, beside the point) and gain handle (the second kind, above it).
/// Dragging a point moves the band, a handle its width or its gain; a right click or a double click
/// on a handle resets it (width 0.8746168546108434, gain 0 dB); a double click on a point switches
/// the band on or off, one on an empty spot brings the nearest switched-off band there. Knows the
/// equalizer (not owned). GUI thread.
class ZeBandEqualizerBandGraph : public ZeGraph
{
public:
    explicit ZeBandEqualizerBandGraph(ZeBandEqualizer& equalizer);

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    /// 13 while a drag is on; else 9 over a band's point, 12 over a width handle, 11 over a gain
    /// handle and -1 elsewhere.
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;
    void GetHelp(ZeXMLElement& element) override;

    /// Where band i's point and handles are (editor coordinates; after UpdateTransform).
    ZePoint PointOf(int32_t band) const;
    ZePoint WidthHandleOf(int32_t band) const;
    ZePoint GainHandleOf(int32_t band) const;
    /// The band whose point is under the point (the last one drawn), or -1.
    int32_t BandAt(ZePoint point) const;
    /// The selected band's handle under the point: 1 the width, 2 the gain, 0 none.
    int32_t HandleKindAt(ZePoint point) const;

    /// A band's values were changed by the graph (live at each move, or when the button goes up).
    ZeEvent<ZeBandGraphArgs> ValuesChanged;
    /// A double click switched a band on or off.
    ZeEvent<ZeBandGraphArgs> BandSwitched;
    /// The left button went down on a band's point, on its width handle, on its gain handle.
    ZeEvent<ZeBandGraphArgs> PointPressed;
    ZeEvent<ZeBandGraphArgs> WidthHandlePressed;
    ZeEvent<ZeBandGraphArgs> GainHandlePressed;
    /// Posted with the band when the left button goes down on a band's point.
    ZeEvent<ZeBandGraphArgs> PointDown;
    /// Posted with the band when the right button goes down and up again on the same band's point.
    ZeEvent<ZeBandGraphArgs> PointRightClicked;
    /// A left click made the band the selected one.
    ZeEvent<ZeBandGraphArgs> BandSelected;

    ZeGraphMapping mapping;
    int32_t radius = 7;
    /// Each band move reaches the listeners at once; without it, when the button goes up.
    bool liveUpdate = true;
    /// The band graph's selection (shown with its handles) and the three drag indices.
    int32_t selected = -1;
    int32_t dragBand = -1;
    int32_t widthBand = -1;
    int32_t gainBand = -1;
    /// The soloed band and the graph's solo flag (the equalizer's; a soloed band is ringed).
    const int32_t* soloBand = nullptr;
    const bool* solo = nullptr;

private:
    void Fire(ZeEvent<ZeBandGraphArgs>& event, int32_t band, const ZeControlMessage* message = nullptr);
    void Post(ZeEvent<ZeBandGraphArgs>& event, int32_t band);
    double ResponseAt(double x) const;
    /// A right click or a double click on a handle of the selected band resets its width or gain.
    bool ResetHandleAt(ZePoint at);

    ZeBandEqualizer& m_equalizer;
    int32_t m_rightBand = -1;
    ZePoint m_start;
    double m_startValue = 0.0;
};

/// The listening cursor over a band equalizer's graph: while the equalizer is in single-filter mode
/// a translucent band around the listening frequency, its width following the listening width.
/// Knows the equalizer and the view (not owned). GUI thread; the lock guards what the listening
/// frequency is read from.
class ZeEqualizerCursorGraph : public ZeGraph
{
public:
    explicit ZeEqualizerCursorGraph(ZeBandEqualizer* equalizer = nullptr);

    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    ZeBandEqualizer* equalizer = nullptr;
    ZeGraphEditor* view = nullptr;
    std::mutex lock;
    /// The band's half width in unscaled pixels at width 1.
    int32_t size = 20;
    int16_t state = 0;
    bool shown = true;
    /// The band's fill alpha (0..1) and its width scale.
    double alpha = 0.5;
    double scale = 1.0;
};

/// The listening handle of a band equalizer: a press in the plot (while the equalizer is active or
/// the message carries flag 0x40) puts the listening filter under the pointer, a drag moves it, the
/// release ends it. Knows the equalizer (not owned). GUI thread.
class ZeEqualizerHandleGraph : public ZeGraph
{
public:
    static constexpr uint8_t kForcedPress = 0x40;

    explicit ZeEqualizerHandleGraph(ZeBandEqualizer* equalizer = nullptr);

    void UpdateTransform(ZeGraphEditor& editor) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;

    ZeBandEqualizer* equalizer = nullptr;
    ZeGraphMapping mapping;
};

/// A side filter's frequency line: its value is a frequency parameter's value (log10 Hz); a drag
/// sets the parameter, tells its listeners and designs the side filters again.
class ZeSideFilterLineGraph final : public ZeVerticalMarkerGraph
{
public:
    /// The line lies at (value - log10 20) / 3 across the plot, 20 Hz at 0 and 20 kHz at 1.
    double ValueToPosition(double value) override;
    double PositionToValue(double position) override;
    void GetValueText(ZeString& text, ZeGraphEditor& editor, double value) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    /// The parameter shown (attached by the owner; null: the line is hidden).
    ZeDoubleParameter* parameter = nullptr;
    double shown = 0.0;
};

/// The band graph view of a band equalizer: a graph editor with a logarithmic frequency axis from
/// 20 Hz to 20 kHz, a level axis from -24 to 24 dB, the band graph, the cursor overlay, the
/// listening handle and the high-pass and low-pass lines (opacity 0.4). Its band graph's picks
/// select bands of the equalizer (a Ctrl press or a right click on a point, a left click while the
/// equalizer's selection flag is set); the equalizer's change event repaints it. The equalizer must
/// outlive the view; the parent owns it. GUI thread.
class ZeBandEqualizerView : public ZeGraphEditor
{
public:
    ZeBandEqualizerView(ZeControl* parent, ZeBandEqualizer& equalizer);
    ~ZeBandEqualizerView() override;

    /// The side filters' lines follow their parameters (attached to the equalizer later).
    void AttachSideFilterParameters();

    ZeBandEqualizer& equalizer;
    ZeBandEqualizerBandGraph bandGraph;
    ZeEqualizerCursorGraph cursorGraph;
    ZeEqualizerHandleGraph handleGraph;
    ZeSideFilterLineGraph highPassLine;
    ZeSideFilterLineGraph lowPassLine;

private:
    void OnLineChanged(ZeSideFilterLineGraph& line);

    std::unique_ptr<ZeGraphAxis> m_frequencyAxis;
    std::unique_ptr<ZeGraphAxis> m_levelAxis;
};
