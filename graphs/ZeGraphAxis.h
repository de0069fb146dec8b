// ZeGraphAxis and its grid-line builders, the label layout (ZeGraphAxisLayout), the axis-kind object
// ZeTimeGraphAxis and the stand-alone axis control ZeGraphAxisControl.
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeDrawer;
class ZeGraphEditor;
struct ZeStoreContext;

/// A value-to-text function of a graph editor's axis: (text out, editor, value).
using ZeGraphValueFormatter = void (*)(ZeString& text, ZeGraphEditor* editor, double value);

/// One grid line of an axis, and the record the label layout hands back. A plain value (the label
/// content is shared copy-on-write).
struct ZeGraphAxisLine
{
    ZeGraphAxisLine() = default;
    /// A line at the position (0..1) of the level that shares the label's content.
    ZeGraphAxisLine(double linePosition, const ZeContentPtr& lineLabel, uint8_t lineLevel)
        : label(lineLabel)
        , position(linePosition)
        , level(lineLevel)
    {
    }

    ZeContentPtr label;
    /// Screen coordinate, written by the layout.
    double pixel = 0;
    /// 0..1 along the whole axis (0 = minimum end).
    double position = 0;
    /// 0..1 within the visible part, written by the layout.
    double viewPosition = 0;
    /// Label width (horizontal axis) or height (vertical), written by the layout; 0 without labels.
    int32_t labelExtent = 0;
    ZeRect labelRect;
    /// 0 main line; 1 to 3 ever finer lines.
    uint8_t level = 0;
};

/// Options of one label layout.
struct ZeGraphAxisStyle
{
    int32_t gap = 4;
    bool showLabels = true;
    bool drawTicks = true;
    bool mirror = false;
    int32_t tickLength = 2;
};

/// What a label layout produces: the labelled lines in increasing pixel order (owned copies) and
/// the lines drawn without a label as (pixel, position) pairs. Owned by the caller.
struct ZeGraphAxisLayout
{
    ZeGraphAxisLayout() = default;
    ZeGraphAxisLayout(const ZeGraphAxisLayout&) = delete;
    ZeGraphAxisLayout& operator=(const ZeGraphAxisLayout&) = delete;
    ~ZeGraphAxisLayout() { labels.DeleteAll(); }
    void Clear() noexcept
    {
        labels.DeleteAll();
        plainLines.Free();
    }

    ZeArray<ZeGraphAxisLine*> labels;
    ZeArray<ZePointD> plainLines;
};

/// Anything the graph editor can ask to lay out an axis: a ZeGraphAxis or the axis-kind object.
class ZeGraphAxisSource
{
public:
    virtual ~ZeGraphAxisSource() = default;
    /// Orientation 1 horizontal (grows right), 2 vertical (grows up). Fills the (empty) layout for
    /// the view fraction start..end of the axis; answers whether the axis is worth showing. A font
    /// index other than -1 is written into every measured label. Throws "Could not acquire lock.".
    virtual bool LayoutLabels(ZeDrawer& drawer, ZeRect strip, int32_t orientation, ZeGraphAxisLayout& layout,
                              const ZeGraphAxisStyle& style, double viewStart, double viewEnd, int32_t fontIndex) = 0;
};

/// The grid of one axis: graded lines with labels and positions 0..1. Built by a constructor or a
/// replacing builder; the lock guards the line list against a rebuild while a layout reads it.
/// Owns its lines. GUI thread.
class ZeGraphAxis : public ZeGraphAxisSource
{
public:
    /// The most lines a builder makes: a range or length from a file (an envelope's limits, a
    /// sample at one frame a second) asked for billions. Past it the builders leave out their
    /// finer subdivisions, and then stop.
    static constexpr int32_t kMaxLines = 100000;

    /// An empty axis.
    ZeGraphAxis() = default;
    /// The integer axis with a unit (Build).
    ZeGraphAxis(double minimum, double maximum, int32_t step, const ZeString& unit);
    ~ZeGraphAxis() override;
    ZeGraphAxis(const ZeGraphAxis&) = delete;
    ZeGraphAxis& operator=(const ZeGraphAxis&) = delete;

    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Percent(int32_t minimum, int32_t maximum, int32_t step);
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Time(double start, double end, double step);
    /// Square-root decibel axis, "silence" at 0, 1-dB lines from -120 to top.
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Decibel(int32_t topDecibels);
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_DecibelLinear(int32_t topDecibels);
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_DecibelBipolar(int32_t topDecibels);
    /// Logarithmic frequency axis from low to high Hz ("20" ... "20k").
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Frequency(int32_t low, int32_t high);
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Balance();
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_MidSide();
    /// The stereo directions of a stereo-angle histogram: "neg L", "Left", "Center", "Right", "neg R".
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Stereo();
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Beats();
    static std::unique_ptr<ZeGraphAxis> ZeGraphAxis_Notes();

    /// Integer lines from round(min) to round(max) labelled "v unit"; empty when min >= max - 1e-10.
    void Build(double minimum, double maximum, int32_t step, const ZeString& unit);
    /// Deletes every line under the lock.
    void Clear();
    void AddPercentLines(int32_t minimum, int32_t maximum, int32_t step);
    void SetPanLines(int32_t step, const ZeString& leftText, const ZeString& rightText, const ZeString& centreText);
    void SetDecimalLines(double start, double end, int32_t density, int32_t subdivisions);
    void SetIntegerLines(int32_t minimum, int32_t maximum, int32_t step);
    void SetIntegerLinesOpen(int32_t minimum, int32_t maximum, int32_t step);
    /// Seconds; a shown end of 1.7e308 means none.
    void SetTimeLines(double start, double end, double step, double shownEnd);

    bool LayoutLabels(ZeDrawer& drawer, ZeRect strip, int32_t orientation, ZeGraphAxisLayout& layout,
                      const ZeGraphAxisStyle& style, double viewStart, double viewEnd, int32_t fontIndex) override;
    /// Lays the whole axis out and draws its ticks and labels into the strip.
    void Paint(ZeDrawer& drawer, ZeRect strip, int32_t orientation, const ZeGraphAxisStyle& style);
    /// Paint, horizontal when the strip is wider than high.
    void PaintAuto(ZeDrawer& drawer, ZeRect strip, const ZeGraphAxisStyle& style);

    /// (step1, step2, finest) for an integer step.
    static void GetSubdivisions(int32_t step, int32_t& step1, int32_t& step2, int32_t& finest) noexcept;
    /// The grading level of an integer value on an axis with the main step.
    static uint8_t GetGridLevel(int32_t value, int32_t step) noexcept;
    static double GetNiceStep(double minimum, double maximum, int32_t count) noexcept;

    /// Appends a line with the label at the position (0..1 along the axis) and grading level.
    ZeGraphAxisLine& AddLine(const ZeString& text, double position, uint8_t level);
    int32_t GetLineCount() const noexcept { return lines.Count(); }
    const ZeGraphAxisLine& GetLine(int32_t index) const noexcept { return *lines[index]; }

    ZeCriticalSectionLock lock;
    ZeArray<ZeGraphAxisLine*> lines;

private:
    /// Replaces the lines by v = minimum .. maximum (below maximum and an unlabelled end line when
    /// open) by the finest step, labelled with the number and the suffix, graded by the step.
    void AddGradedLines(int32_t minimum, int32_t maximum, int32_t step, const char* suffix, bool open);
};

/// The axis kind chosen by number (0 none, 1 "Percents" ... 9 "EBU +27"): builds each kind's axis
/// on first use and keeps it. Owns its cached axes. GUI thread.
class ZeTimeGraphAxis : public ZeGraphAxisSource
{
public:
    static constexpr int32_t kKindCount = 10;

    ZeTimeGraphAxis() = default;
    ~ZeTimeGraphAxis() override;
    ZeTimeGraphAxis(const ZeTimeGraphAxis&) = delete;
    ZeTimeGraphAxis& operator=(const ZeTimeGraphAxis&) = delete;

    bool LayoutLabels(ZeDrawer& drawer, ZeRect strip, int32_t orientation, ZeGraphAxisLayout& layout,
                      const ZeGraphAxisStyle& style, double viewStart, double viewEnd, int32_t fontIndex) override;
    /// Saves the kind's name; loading keeps the kind when the attribute is missing, else the named
    /// kind (0 for an unknown or empty name).
    void Store(ZeStoreContext& context, const ZeString& attributeName);
    /// Makes this object the editor's first (or second) value axis with the kind's range and text.
    void ApplyTo(ZeGraphEditor& editor, bool secondAxis);
    /// The axis of the current kind (built now when missing); null for kind 0 or an unknown kind.
    ZeGraphAxis* GetAxis();

    static const char* GetKindName(int32_t kind) noexcept;
    static ZeGraphValueFormatter GetKindFormatter(int32_t kind) noexcept;
    static void GetKindRange(int32_t kind, double& minimum, double& maximum) noexcept;

    int32_t kind = 0;

private:
    std::unique_ptr<ZeGraphAxis> m_axes[kKindCount];
};

/// A control that draws one axis with ticks (the axis is borrowed and must outlive the control).
/// Control type 7; minimal client size 12 by 12; the small font. GUI thread.
class ZeGraphAxisControl : public ZeControl
{
public:
    ZeGraphAxisControl(ZeControl* parent, const ZeString& id, ZeGraphAxis* axis);
    void PaintContents(ZeDrawer& drawer) override;

    ZeGraphAxis* axis = nullptr;
    ZeGraphAxisStyle axisStyle;
};

// Value-to-text functions that axes and graph builders install.
/// FormatRatioAsPercent of the value.
void ZeFormatPercentAxisValue(ZeString& text, ZeGraphEditor* editor, double value);
/// FormatLogFrequency: the frequency e^value.
void FormatLogFrequency(ZeString& text, double value);
void FormatTwoDecimals(ZeString& text, double value);
void FormatPercentValue(ZeString& text, double value);
void FormatMillisecondsValue(ZeString& text, double value);
/// The axis-formatter forms of the value texts of core/text/format/ZeValueText.h: a level position 0..1 over
/// 80 dB (value x 80 - 80) or 120 dB, with 2 decimals and " dB".
void FormatLevel80dB(ZeString& text, double value);
void FormatLevel120dB(ZeString& text, double value);
/// FormatDecibels of the magnitude of the value.
void FormatDecibelsAbs(ZeString& text, double value);
/// The value with 2 decimals, then " LU".
void FormatLoudnessUnits(ZeString& text, double value);
