// ZeSpectrumCurveGraph and Sonogram: the spectrum analyzer's curve with its peak labels, and the
// scrolling time-frequency picture.
#pragma once

#include "core/ZeColor.h"
#include "core/threads/ZeLock.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraph.h"
#include "plugin/meters/ZeSourceListener.h"

class ZeSpectrumCurveSource;
class ZeSpectrumSmootherBank;

#include <cstdint>
#include <memory>
#include <vector>

/// Values an analyzer graph reads from its owner: three doubles and a flag, each linked by a
/// borrowed pointer (the owner keeps them alive). An unlinked value reads 0. The analyzer views
/// link the tilt in dB per octave (first), the gain in dB (second), the fall time of the shown
/// magnitudes (third, 0 to 1: see ZeSpectrumCurveGraph::TakeSpectrum) and the byte of the
/// normalisation switch (flag), which makes the gain meaningless.
struct ZeAnalyzerGraphLinks
{
    const double* first = nullptr;
    const double* second = nullptr;
    const double* third = nullptr;
    const uint8_t* flag = nullptr;

    double GetFirst() const noexcept { return first != nullptr ? *first : 0.0; }
    double GetSecond() const noexcept { return second != nullptr ? *second : 0.0; }
    double GetThird() const noexcept { return third != nullptr ? *third : 0.0; }
    uint8_t GetFlag() const noexcept { return flag != nullptr ? *flag : uint8_t(0); }
};

/// Reads a 1024-point spectrum at a position 0..1 by the density of points per pixel: up to one
/// point a pixel interpolates linearly, up to three takes the larger of the two neighbours, more
/// takes the largest point within half the density (rounded down) either side, so that a narrow
/// peak never falls between two pixels.
class ZeSpectrumSampler
{
public:
    static constexpr int32_t kPoints = 1024;
    /// Chooses the sampling for d points per pixel.
    void SetDensity(double pointsPerPixel) noexcept;
    float Sample(double position) const noexcept;
    /// -1 while interpolating, 0 for the two neighbours, else the window's half width.
    int32_t GetHalfWidth() const noexcept { return m_halfWidth; }

    float values[kPoints] = {};

private:
    int32_t m_halfWidth = -1;
};

/// A 1024-point spectrum (linear magnitudes, 20 Hz to 20 kHz) drawn as a filled line or as bars,
/// with up to four peak labels (frequency and note name). The curve is set by the owner on the GUI
/// thread before painting.
class ZeSpectrumCurveGraph : public ZeGraph
{
public:
    static constexpr int32_t kPoints = 1024;

    struct PeakLabel
    {
        int32_t point = 0;
        double frequency = 0.0;
        double value = 0.0;
    };

    ZeSpectrumCurveGraph();
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// The curve and bar painting of Paint.
    void PaintCurve(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color);
    /// The labelled peaks of a display curve in 0..1 units, largest first, at most four, between 20 Hz
    /// and 20 kHz.
    static std::vector<PeakLabel> FindPeaks(const float* display) noexcept;
    /// "1000 Hz", a line break and the note name.
    static ZeString LabelText(double frequency);
    /// The nine colours of the spectrum gradient from low to high (A R G B), which the equalizer's
    /// curve fills with as well.
    static constexpr uint32_t kGradientColours[9] = {0xFF500000u, 0xFFFF0000u, 0xFFFF7600u, 0xFFFFE600u, 0xFF17B82Fu,
                                                     0xFF02DCF8u, 0xFF1D0298u, 0xFF8F2FE6u, 0xFFB40AEEu};
    /// The spectrum gradient at a place 0..1 of the frequency axis: nine colours from dark red
    /// through the rainbow to violet, then the graph colour; neighbouring stops mixed linearly.
    static ZeColor GradientColor(double position, ZeColor graphColor) noexcept;
    /// White on a dark graph colour (luminance below 128), else black.
    static ZeColor LabelTextColor(ZeColor graphColor) noexcept;
    /// One peak label: a dot on the point, the text box the graph editor places beside it, and two
    /// segments joining them, in the label's alpha.
    void PaintPeakLabel(ZeGraphEditor& editor, ZeDrawer& drawer, const ZeString& text, ZePoint point, ZeColor color,
                        int32_t alpha);
    /// The resolved bar count: the bar count setting above 0, else the view type's table value.
    int32_t ResolveBarCount() const noexcept;
    /// The largest point of the curve (linear magnitude), 0 for an empty curve.
    float GetMaximum() const noexcept;
    /// Brings the curve up to date before a paint: the curve source (when there is one) updates
    /// and, when it changed, gives its curve. Unless nothing changed and autoscaling is off, the
    /// curve is then multiplied by 1 / max(1e-4, reference maximum) when it changed, or when
    /// autoscaling is on and the reference maximum exceeds 1; the reference maximum is the fixed
    /// maximum when one is given and allowed, else the curve's largest point. True when it changed.
    bool RefreshCurve();
    /// Takes a new spectrum into the curve after `seconds` of analysed time, falling from the
    /// shown magnitudes by the linked decay d (links.GetThird()): d = 0 shows the new spectrum as
    /// it is, d = 1 holds the maximum forever, between the shown level falls by 20 (1 - d) / d dB
    /// a second and never below the new spectrum. A negative time starts again from the spectrum.
    void TakeSpectrum(const float* spectrum, double seconds) noexcept;
    /// The dB a second that decay d lets the shown magnitudes fall (infinite at 0, 0 at 1).
    static double DecayPerSecond(double decay) noexcept;
    /// Draws the level colour strip (the micro-sonogram): each column of the plot in the colour of
    /// the curve's level there through colorValuePalette, at the graph colour's alpha, as a strip
    /// of kColorValueRowHeight pixels (drawer-scaled) labelNumber strips above the plot's bottom,
    /// or (showColorValuesFill) as a tint at half that alpha from the plot's top down to the strip.
    void PaintColorValues(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color);
    static constexpr int32_t kColorValueRowHeight = 10;
    /// A level 0..1 through five colours (A R G B): l = 5 x level within 0..4 falls between colour
    /// j = trunc(l) (at most 3) and j + 1, mixed per byte by t = rint((l - j) x 255) as
    /// ((255 - t) x colour j + t x colour j + 1) / 256, the colours themselves at t = 0 and 255.
    static ZeColor LevelColor(const uint32_t (&colors)[5], double level) noexcept;
    /// Hands the display curve to the value source with its resolution for the plot: 1024 / plot
    /// width x the horizontal view range points a pixel.
    void SetSourceResolution(const ZeGraphEditor& editor) noexcept;

    float curve[kPoints] = {};
    float display[kPoints] = {};
    /// Where RefreshCurve takes the curve from (not owned; null: the owner sets the curve itself).
    ZeSpectrumCurveSource* curveSource = nullptr;
    bool autoscale = false;
    /// The reference maximum instead of the curve's own (borrowed; null: none), used while allowed.
    const double* fixedMaximum = nullptr;
    bool fixedMaximumAllowed = true;
    /// The lowest level in dB (0 on the display).
    double minimumLevel = -80.0;
    bool peakLabels = true;
    const int32_t* barCountSetting = nullptr;
    const int32_t* viewTypeSetting = nullptr;
    int32_t barCount = 0;
    float lineOpacity = 1.0f;
    int32_t lineWidth = 2;
    float fillOpacity = 0.3f;
    /// The rainbow graph: the area under the curve (or its bars) in the spectrum gradient by
    /// frequency instead of the graph colour, at rainbowOpacity x opacity (bars: rainbowOpacity).
    bool rainbow = false;
    float rainbowOpacity = 0.6f;
    /// Applied to the curve before it is drawn (normalisation: 1 / the maximum it is normalised by).
    float levelScale = 1.0f;
    /// The micro-sonogram is drawn (a row at the bottom, or the whole plot with the fill flag).
    bool showColorValues = false;
    bool showColorValuesFill = false;
    /// Whether this graph can show colour values at all (the first curve of an entry and the
    /// comparison can; the owner may turn it off).
    bool colorValuesOffered = true;
    /// The row of the micro-sonogram counted from the bottom; -1 when the graph has no row.
    int32_t labelNumber = -1;
    /// Five colours 0xAARRGGBB from the lowest level up (borrowed; none: no micro-sonogram).
    const uint32_t* colorValuePalette = nullptr;
    /// What the owner links into the graph.
    ZeAnalyzerGraphLinks links;
    /// The peaks labelled by the last paint.
    std::vector<PeakLabel> labelled;

private:
    ZeArray<ZePointD> m_points;
    /// The display curve as the painting reads it, at the plot's resolution.
    ZeSpectrumSampler m_source;
};

/// The colour of a level 0..1 through five colours (any byte order; each byte blended alone): t = 5 x
/// level limited to 0..4 falls between colour floor(t) (at most 3) and the next, weighted by the
/// rounded fraction w of 255: w = 0 and w = 255 give the colours themselves, any other w
/// (colour_a (255 - w) + colour_a+1 w) / 256 per byte.
uint32_t SonogramGradientColor(const uint32_t (&colors)[5], double level) noexcept;

/// The scrolling sonogram: one 1024-point spectrum (linear magnitudes) per pixel row, the newest at
/// the bottom. Frames come from its source analyzer (AddFrame, on the audio thread) or from the
/// owner (AddSpectrum) into at most kMaxPending pending buffers under the sonogram's lock; a frame
/// that finds them all used, or the lock busy, is dropped. Painting moves the pending frames into
/// the history ring (one frame per row of the view's height), draws each new row into its tile of
/// kTileRows rows (CreateBitmap) and blits the tiles in time order, so that a scroll draws only the
/// new rows; a change of the view's width, the visible frequencies, the floor or the colours draws
/// every row again. Levels from minimumLevel to 0 dB run through the five level colours, or through
/// the alpha of one colour.
///
/// The history, the tiles and the pending buffers are made on the GUI thread by the paint that
/// first knows the view's height (until then frames are dropped) and freed by Clear.
class Sonogram : public ZeGraph, public ZeSourceListener
{
public:
    static constexpr int32_t kPoints = 1024;
    /// The most frames that wait for a paint.
    static constexpr int32_t kMaxPending = 256;
    /// The rows of one tile: tile k holds rows 64k to 64k + 63.
    static constexpr int32_t kTileRows = 64;

    Sonogram();
    ~Sonogram() override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// A frame of the source's listened channel: its display spectrum becomes a pending frame
    /// (audio thread; never allocates, only tries the lock).
    void AddFrame() noexcept override;
    /// The owner's frame (linear magnitudes), taken as AddFrame takes the source's.
    void AddSpectrum(const float* spectrum) noexcept;
    /// Frees the history, the tiles and the pending frames; the history length becomes 0, so that
    /// frames are dropped until the next paint makes them again. Waits for the lock ("Could not
    /// acquire lock." when it cannot be taken).
    void Clear();
    /// The source was set up again: the rows of the old set-up go.
    void OnSourceSetup() override { Clear(); }
    /// Draws history row index into row index mod kTileRows of its tile, over the view's plot width
    /// and visible frequencies (GUI thread, after the paint released the lock).
    void CreateBitmap(ZeGraphEditor& view, int32_t index);
    /// Linear magnitudes to decibels in place: 20 log10 of each, at least -200 dB.
    static void SpectrumToDecibels(float* values) noexcept;
    /// Decibels to display levels in place, through the scale-and-clamp kernel: the floor (a
    /// negative level in dB) at 0, 0 dB at 1, clamped to 0..1.
    static void NormalizeDecibels(float* values, double floor) noexcept;

    /// Rows of the history ring (the view's height when last painted; 0 after Clear).
    int32_t GetHistoryLength() const noexcept { return m_historyLength; }
    /// The ring row the next frame goes to.
    int32_t GetWritePosition() const noexcept { return m_write; }
    /// Frames waiting for the next paint.
    int32_t GetPendingCount() const noexcept { return m_pendingCount; }
    /// How often every row was drawn again.
    int32_t GetRenderCount() const noexcept { return m_renders; }
    int32_t GetTileCount() const noexcept { return static_cast<int32_t>(m_tiles.size()); }
    /// Tile k (rows 64k to 64k + 63), or null.
    const ZeBitmap* GetTile(int32_t k) const noexcept
    {
        return k >= 0 && k < GetTileCount() ? m_tiles[size_t(k)].get() : nullptr;
    }
    /// The pixel of history row r at x, as drawn.
    uint32_t GetRowPixel(int32_t row, int32_t x) const noexcept;

    /// The floor in dB (negative): it maps to 0 and 0 dB to 1.
    double minimumLevel = -100.0;
    /// A R G B.
    uint32_t levelColors[5] = {0xFF000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    /// Every pixel in singleColor's red, green and blue, its alpha growing with the level, instead of
    /// the five level colours.
    bool singleColorMode = false;
    /// A R G B; an alpha of 0 stands for the style's colour of that index (the low bytes), which the
    /// view resolves as it paints.
    uint32_t singleColor = 0xFFFFFFFFu;
    /// When set, a level v (0 to 1) is shown as v to the power 1 + 8 x *exponent. Borrowed; read at
    /// every paint.
    const double* exponent = nullptr;
    /// The post-processing of every row, as the analyzer's curves get it: the tilt (first) and,
    /// while the normalisation switch (flag) is off, the gain (second) of the linked values, and
    /// the maximised smoothing's half width (ZeSpectrumAnalyzer::ShapeDisplayCurve); then, when
    /// set, the variable smoothing of the smoother bank (borrowed). A change of a linked value, of
    /// the half width, of the bank or of smoothingStamp (the owner's count of the bank's changes)
    /// draws every row again.
    ZeAnalyzerGraphLinks links;
    int32_t smoothingHalfWidth = 0;
    ZeSpectrumSmootherBank* smoother = nullptr;
    int32_t smoothingStamp = 0;

    /// The colour of level (0 to 1) in single-colour mode with the resolved colour (A R G B): its
    /// red, green and blue, alpha ((A + 1) x k) >> 8 with k = trunc(level x 255).
    static uint32_t SingleColorPixel(uint32_t color, double level) noexcept;

protected:
    /// Copies the source's display spectrum of the frame being told into frame (the pending buffer
    /// at position); false when there is none.
    virtual bool FillFrame(float* frame, int32_t position) noexcept;

private:
    /// Takes a pending buffer under the tried lock and fills it (from spectrum, or by FillFrame).
    void TakeFrame(const float* spectrum) noexcept;
    /// Makes the ring, its tiles and the pending buffers for a view of height rows.
    void MakeHistory(int32_t rows);
    /// The single colour with a style index resolved through the view.
    uint32_t ResolveSingleColor(ZeGraphEditor& editor) const;

    ZeCriticalSectionLock m_lock;
    /// The row being drawn: linear magnitudes, then normalised levels in the sampler.
    float m_work[kPoints] = {};
    ZeSpectrumSampler m_sampler;
    /// One frame per row, a ring.
    std::vector<std::unique_ptr<float[]>> m_history;
    std::vector<std::unique_ptr<ZeBitmap>> m_tiles;
    int32_t m_historyLength = 0;
    int32_t m_write = 0;
    int32_t m_read = 0;
    int32_t m_wraps = 0;
    /// kMaxPending buffers of kPoints floats, made with the history.
    std::unique_ptr<float[]> m_pending;
    int32_t m_pendingCount = 0;
    int32_t m_renders = 0;
    /// The look the rows were drawn with.
    int32_t m_width = 0;
    double m_lastMinimum = 0.0;
    double m_viewStart = 0.0;
    double m_viewEnd = 1.0;
    bool m_lastSingleMode = false;
    uint32_t m_lastColor = 0;
    /// -1: no exponent.
    double m_lastExponent = -1.0;
    uint32_t m_lastLevelColors[5] = {};
    /// The post-processing the rows were drawn with.
    double m_lastSlope = 0.0;
    double m_lastGain = 0.0;
    uint8_t m_lastFlag = 0;
    int32_t m_lastHalfWidth = 0;
    const ZeSpectrumSmootherBank* m_lastSmoother = nullptr;
    int32_t m_lastStamp = 0;
};
