// ZeEqualizerEditor: the equalizer's editor control ("EqEditor"): the response curve over a
// logarithmic frequency axis and a decibel axis, one handle per band, and the band editing by
// mouse, wheel, keys and the band menu.
#pragma once

#include "core/containers/ZeArray.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeValueGraph.h"
#include "plugin/editors/equalizer/ZePointGraph.h"
#include "plugin/editors/panel/ZeCursorReadout.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAlphaMask;
class ZeEqArea;
class ZeEqBandSettingsWindow;
class ZeEqualizer;
class ZeEqualizerEditor;
struct ZeEqSectionCoefficients;
class ZeGraphAxis;
class ZeLock;
class ZeMenu;
class ZeResourceLibrary;
struct ZeSideChainEqualizerEditorHooks;
class ZeSideChainFilter;
class ZeStatic;
struct ZeGraphDocumentArgs;

/// The controls that show one band in a band panel (none owned; they belong to the panel's window):
/// the type's label, the controls of the whole row, those of the gain and the width control. Any
/// member may be null or empty.
struct ZeEqBandRow
{
    ZeStatic* typeLabel = nullptr;
    ZeControl* panel = nullptr;
    ZeArray<ZeControl*> controls;
    ZeArray<ZeControl*> gainControls;
    ZeControl* widthControl = nullptr;
};

/// The picture of a band's handle: loaded from the resource library and tinted in the band's
/// colour. Without one (loaded false) the editor paints its own numbered disc.
struct ZeEqBandPointImage
{
    ZeBitmap bitmap;
    bool loaded = false;
    /// Frames the picture holds (at least 1): the handle is the top-left cell of width / frames by
    /// height / frames, which the graph shows.
    int32_t frameCount = 1;
};

/// The magnitude response of an equalizer (or of one of its bands) as a filled curve. Computes from
/// copies of the sections taken under the equalizer's lock at each paint. Knows (does not own) the
/// equalizer; draws nothing without one or below a sample rate of 1 Hz. GUI thread.
class ZeEqCurveGraph : public ZeGraph
{
public:
    /// Shows every enabled, unmuted band's own curve, each on its own.
    static constexpr int32_t kEveryBand = -2;
    /// The channel value of the curve of both channels together: the mean of their responses in dB.
    static constexpr int32_t kBothChannels = 2;
    /// The drawing modes: the line alone, the fill alone, or both.
    static constexpr int32_t kDrawLine = 1;
    static constexpr int32_t kDrawFill = 2;
    static constexpr int32_t kDrawBoth = 3;

    /// Band -1 shows the whole equalizer, kEveryBand each band's own curve, another index that band
    /// alone.
    explicit ZeEqCurveGraph(ZeEqualizer* equalizer = nullptr, int32_t band = -1);
    ~ZeEqCurveGraph() override;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// Takes the sections to show (the equalizer's with its enabled fixed cascades, or the shown
    /// band's when it is enabled and not muted); false below a sample rate of 1 Hz.
    bool CollectSections();
    /// The response in dB at x = log10 of a frequency in Hz of the channel shown, from the collected
    /// sections (a section whose band skips that channel passes it unchanged) and cascades: 0 dB for
    /// a band graph without a section, -200 dB at or above half the sample rate, never below -200 dB.
    double GetResponse(double x) const;

    ZeEqualizer* equalizer = nullptr;
    int32_t band = -1;
    /// The channel whose response is shown: 0 the first, 1 the second, kBothChannels both together.
    int32_t channel = 0;
    /// Which of the line and the fill are drawn (kDrawLine, kDrawFill, kDrawBoth).
    int32_t drawMode = kDrawBoth;
    /// The curve's display option. On the second channel's curve: the two channels are shown apart
    /// (red and green) whatever the bands do, and the overlays follow (ZeEqualizerEditor::
    /// UpdateOverlays).
    uint8_t option = 0;
    /// With kEveryBand: each band's curve is drawn in its band view's colour and opacities instead of
    /// the graph's colour.
    bool secondaryOption = false;
    ZeGraphMapping mapping;
    /// The display's gain limits (dB); the curve is clamped to them.
    double minimumGain = -24.0;
    double maximumGain = 24.0;
    float lineOpacity = 1.0f;
    int32_t lineWidth = 2;
    float fillOpacity = 0.3f;
    double baseline = 0.0;
    /// The fill runs between the curve's positive part and its negative part (each clamped at
    /// 0 dB) instead of between the curve and the baseline; lineFlags then picks the lines drawn.
    bool splitFill = false;
    /// With the split fill: bit 0 draws the positive part's line, bit 1 the negative part's.
    uint8_t lineFlags = 1;
    /// Above 0: the response as that many bars across the visible range, 2 pixels apart, each at
    /// the response in its middle; 0 draws the curve.
    int32_t barCount = 0;
    /// The fill and the bars take the nine colours of GradientColor (the fill by its position
    /// along the graph, bar i of t at (i - 1) / t) instead of the graph's colour, at the graph's
    /// alpha times gradientAlpha.
    bool gradient = false;
    float gradientAlpha = 1.0f;

    /// The gradient's colour at a position 0..1 through nine opaque stops, dark red to violet.
    static ZeColor GradientColor(double position) noexcept;

private:
    /// Whether the editor's second overlay has its option on (the channels shown apart).
    bool SecondChannelShownApart() const;
    /// The response of one channel (0 or 1) at x: of every section with the cascades, or of one
    /// band's sections alone (onlyBand 0 or more).
    double ChannelResponse(double x, int32_t shownChannel, int32_t onlyBand) const;
    /// The line and fill of a curve of the points in a colour with the opacities, by the drawing mode.
    void PaintCurve(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color, float line, float fill);
    /// The bars of barCount in the colour (or the gradient) over the visible range.
    void PaintBars(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color);

    std::vector<ZeEqSectionCoefficients> m_sections;
    /// The band of each of m_sections.
    std::vector<int32_t> m_sectionBands;
    /// The section records a band's sections are designed in (kept from paint to paint).
    std::vector<std::unique_ptr<ZeSideChainSection>> m_bandSections;
    std::vector<ZeEqSectionCoefficients> m_chains;
    double m_sampleRate = 0.0;
    double m_nyquist = 0.0;
    ZeArray<ZePointD> m_points;
    /// The negative part of the curve with the split fill.
    ZeArray<ZePointD> m_lowerPoints;
};

/// A nine-colour set of the equalizer graph whose alphas scale together (the band handles take
/// their colours from the graph colour table instead). The band-tinted ones take their alpha from
/// here and their colour from a band (kMarker, kOutline: the band's colour; kFill, kMutedFill,
/// kOffOutline, kOffText: its light tint); the others are used as they are.
struct ZeEqGraphColors
{
    enum Index : int32_t
    {
        kHalo,
        kMarker,
        kFill,
        kMutedFill,
        kOutline,
        kOffFill,
        kOffOutline,
        kText,
        kOffText,
        kCount
    };
    ZeColor colors[kCount] = {
        ZeColor::FromRGBA(255, 255, 255, 200), ZeColor::FromRGBA(0, 0, 0, 220), ZeColor::FromRGBA(0, 0, 0, 235),
        ZeColor::FromRGBA(0, 0, 0, 110),       ZeColor::FromRGBA(0, 0, 0, 255), ZeColor::FromRGBA(0, 0, 0, 90),
        ZeColor::FromRGBA(0, 0, 0, 160),       ZeColor::FromRGBA(0, 0, 0, 255), ZeColor::FromRGBA(0, 0, 0, 200)};

    /// Multiplies the alpha of every colour by the factor, clamped to 0..255 and truncated.
    void ScaleAlpha(double factor) noexcept;
    /// The colour of an entry, tinted with the band colour for the band-tinted entries.
    ZeColor Get(Index index, ZeColor tint) const noexcept;
};

/// The band graph of an equalizer editor: a point graph whose points are the equalizer's bands (X
/// the frequency, Y the gain or 0 dB for types without gain, the width the Q position, the type, the
/// on switch and the dynamic gain), each painted as a disc in its entry of the framework's graph
/// colour table brought to the brightness of the style's shape colour: opaque when selected, faint
/// otherwise, a ring alone when the band is off; the bands on carry their width markers and gain
/// handles, a selected band a halo ring. The point graph's mouse handling edits
/// them (drags with Ctrl, Shift and Alt, the rubber band and Shift selection, double clicks, the
/// wheel, the handle resets of the right button); every change goes back into the bands at once
/// (RecomputePoints), and a right click on a band opens the band menu with its filter types (on a
/// side chain's editor it opens or closes the band's panel instead, ZeEqualizerEditor::BandGestures). The
/// point records belong to the graph and follow the bands before each message and paint; the bands
/// change on the GUI thread only, so the graph takes no lock unless given one (painting holds it).
/// GUI thread.
class ZeEqualizerGraph : public ZePointGraph
{
public:
    explicit ZeEqualizerGraph(ZeEqualizerEditor& owner);
    ~ZeEqualizerGraph() override;

    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;
    /// The point graph's mouse help, then the band menu's line.
    void GetHelp(ZeXMLElement& element) override;
    /// BandAt inside the plot; beside a selected band's handle, on one of its width markers or gain
    /// handles, the marker takes the press instead.
    int32_t HitTestPoint(ZeGraphEditor& editor, ZePoint at, int32_t pointer) override;
    /// WidthHandleAt or GainHandleAt (the side asked for with a pointer index); the side makes the
    /// pointer's direction flag, so that dragging a marker away from its band widens the band or
    /// raises its dynamic gain on either side.
    int32_t HitTestHandle(ZeGraphEditor& editor, ZePoint at, int32_t pointer, Handle handle) override;
    /// Writes what the mouse changed in the points into their bands (the frequency and the gain held
    /// in the equalizer's ranges, the gain only for types with one) and refreshes each changed band's
    /// filters, parameters and picture.
    void RecomputePoints() override;

    /// The point records follow the bands: one per band, with the band's values; the selection
    /// flags stay (a new record starts unselected).
    void SyncPoints();
    /// Hands a press the point graph reported to the pressed band's own event (at once).
    void ForwardPress(const ZePointGraphEventArgs& args, ZeEvent<ZeEqBandPressArgs> ZeEqualizerBand::*event);
    /// The band's point is selected (shows its markers and handles).
    bool IsBandSelected(int32_t band) const noexcept;
    /// The first selected band, or -1.
    int32_t FirstSelectedBand() const noexcept;

    /// The centre of band i's handle (editor coordinates).
    ZePoint HandleCentre(int32_t index) const;
    /// The pixel the hit tests measure band i from: the view transform truncated, not rounded, so
    /// a handle painted on a half pixel is hit one pixel further to its left or top.
    ZePoint HitCentre(int32_t index) const;
    /// The band whose handle is under the point, within half a radius beyond it on each axis: the
    /// first selected band under it, else the last one under it (painted on top), or -1.
    int32_t BandAt(ZePoint point) const;
    /// The first selected band whose width marker row is under the point (within the radius of the
    /// handle's row and the outer marker offset of its column), or -1; a band type without a width
    /// has none. With a pointer record (0..15), its side becomes whether the point lies left of the
    /// handle when sideRequest is set and the one-side option is off, else true.
    int32_t WidthHandleAt(int32_t pointer, ZePoint point, bool sideRequest);
    /// The first selected band whose gain handle is under the point, or -1: with kGainHandles on, a
    /// band type with a gain and the band's dynamic gain on, within the radius of the handle's
    /// column and up to the outer marker offset above it (kGainAbove) or below it (kGainBelow). With
    /// a pointer record (0..15), its side becomes true when sideRequest is clear, kOneSideGain is on
    /// or the point lies above the handle, else false.
    int32_t GainHandleAt(int32_t pointer, ZePoint point, bool sideRequest);
    /// The inner and outer offsets of the width markers from the handle (scaled pixels).
    int32_t WidthMarkerInner() const;
    int32_t WidthMarkerOuter() const;

    /// The width markers are painted (and dragged) with kWidthMarkers; kOneSideWidth keeps the
    /// side a drag started on and paints one marker only: the left one (kWidthLeft) for a width
    /// below one half, the right one (kWidthRight) above it, both within 0.001 of it. The gain
    /// markers likewise with kOneSideGain: the upper one (kGainAbove) for a dynamic gain above 0 dB,
    /// the lower one (kGainBelow) below it. Without the one-side options both markers are painted.
    static constexpr uint8_t kGainHandles = 0x01;
    static constexpr uint8_t kGainAbove = 0x02;
    static constexpr uint8_t kGainBelow = 0x04;
    static constexpr uint8_t kWidthMarkers = 0x08;
    static constexpr uint8_t kWidthLeft = 0x10;
    static constexpr uint8_t kWidthRight = 0x20;
    static constexpr uint8_t kOneSideGain = 0x40;
    static constexpr uint8_t kOneSideWidth = 0x80;
    /// The extra option: the selected band's handle is ringed by a halo.
    static constexpr uint8_t kSelectionHalo = 0x20;

    /// A band's handle colour: entry index of the graph colour table scaled so that its largest
    /// component becomes the brightness (the graph colour itself past the table or for an entry
    /// without alpha), at the graph colour's alpha when selected and 51/256 of it otherwise.
    static ZeColor BandColor(int32_t index, ZeColor graphColor, int32_t brightness, bool selected) noexcept;
    /// The brightness handles are brought to: the largest component of the shape colour, kept
    /// within 50..200.
    static int32_t HandleBrightness(ZeColor shapeColor) noexcept;
    /// The halo's alpha for a band colour's alpha: 60 x (alpha + 1) / 256.
    static uint8_t HaloAlpha(uint8_t bandAlpha) noexcept;

    uint8_t markerOptions = kWidthMarkers;
    uint8_t extraOptions = kSelectionHalo;
    /// Per mouse button or touch: the side of the width marker it took (true: the left one), or of
    /// the gain handle (true: the upper one).
    bool pointerSides[16] = {};
    /// What the first pointer drags (mirrors of its pointer state, -1 none): a band by its handle,
    /// a band's width marker, a band's gain handle.
    int32_t dragBand = -1;
    int32_t widthBand = -1;
    int32_t gainBand = -1;
    /// The hint of a band dragged by its handle: its point, then, with the width markers and a band
    /// type that uses the width, its "Q " line (FormatFilterQLabel), then, with gain handles and the
    /// band's dynamic gain on, the line GetDynamicGainText gives.
    ZeString BandHint(int32_t band) const;
    /// The hint while a band's width marker is dragged: its "Q " line alone, at the band's handle.
    void ShowWidthHint(int32_t band);
    /// The hint of each paint (the editor clears it first): while a width marker or a gain handle
    /// is dragged, or the pointer is over one, its line alone; else the BandHint of the band
    /// dragged or under the pointer, at its handle; nothing elsewhere (the cursor readout may fill
    /// it then).
    void PaintHint(ZeGraphEditor& editor);
    /// "Dynamic gain {+0.2} dB" with the gain.
    static ZeString GetDynamicGainText(double gain);
    /// The handle pictures by band (the equalizer loads them when its resources carry them), each
    /// at its scaled size; a band without one gets a disc.
    std::vector<ZeEqBandPointImage> images;
    /// The band pressed on until the pointer moves away: its release picks the band.
    int32_t pickBand = -1;
    ZePoint dragStart;

private:
    /// Band i's point through the view transform, each coordinate made a pixel by toPixel.
    ZePoint BandPixel(int32_t index, int32_t (*toPixel)(double)) const;
    /// Paints band i's markers, halo and handle.
    void PaintBand(ZeGraphEditor& editor, ZeDrawer& drawer, int32_t index, ZeColor graphColor, int32_t brightness);
    /// The ring between the radius and the radius plus the ring width (rebuilt when they change).
    const ZeAlphaMask& HaloMask(int32_t inner, int32_t outer);
    /// The mirrors follow the first pointer's state; the hint follows the drag.
    void FollowDrag();
    /// The end of a press: the hint goes; a band pressed and released in place is picked, a band
    /// dragged by its handle takes an open band panel over.
    void EndPress(const PointerState& before, bool picked);

    ZeEqualizerEditor& m_owner;
    /// One record per band (the graph's Points point into it) and the values last taken from the
    /// bands, against which RecomputePoints finds what the mouse changed.
    std::vector<ZePointGraphPoint> m_records;
    std::vector<ZePointGraphPoint> m_shown;
    /// Per band: changed by the mouse since its parameters' listeners were last told.
    std::vector<uint8_t> m_edited;
    std::unique_ptr<ZeAlphaMask> m_halo;
    int32_t m_haloInner = -1;
    int32_t m_haloOuter = -1;
    /// What the press under way asks of a side chain's band panel, done at its end: the band the
    /// press made selected (-1 none), and the modifier byte of the press.
    int32_t m_pressSelected = -1;
    uint8_t m_pressModifiers = 0;
};

/// A frequency line of the equalizer's graphs: its value is a frequency in Hz, its position
/// clamp((log10 f - log10 20) / 3, 0, 1), 20 Hz at 0 and 20 kHz at 1. GUI thread.
class ZeFrequencyMarkerGraph final : public ZeVerticalMarkerGraph
{
public:
    double ValueToPosition(double hz) override;
    double PositionToValue(double position) override;
};

/// The equalizer's areas (ZeEqualizer::areas) as labelled bars behind the curve: each enabled area
/// spans its frequency range over its rows (row height 20 unscaled pixels, from the bottom unless
/// the list draws from the top), filled in its colour at the list's alpha and outlined in black or
/// white by its luminance (the style's shape colour for a translucent colour), its name centred in
/// it, word by word on lines of their own where the first word does not fit. The list's two
/// fitting flags mirror the used rows or stretch them over the graph's height. GUI thread; paints
/// under the list's lock ("Could not acquire lock.").
class ZeEqAreaGraph : public ZeGraph
{
public:
    explicit ZeEqAreaGraph(ZeEqualizerEditor& owner);

    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// Where an area lies (editor coordinates), from its drawing row and row count, the row height
    /// and the list's origin; fills the rows the fitting flags give.
    ZeRect AreaRect(const ZeEqArea& area, int32_t row, int32_t rowHeight, bool fromTop) const;

    ZeGraphMapping mapping;

private:
    ZeEqualizerEditor& m_owner;
};

/// The equalizer's editor control: a graph editor named "EqEditor" showing the frequency axis
/// (20 Hz to 20 kHz), the decibel axis (-24 to +24 dB), the response curve, the selected band's own
/// curve and the band handles. Every edit writes the band at once, refreshes the equalizer's
/// filters, copies the band into its parameters and fires the change event; the end of a drag also
/// notifies the parameters' listeners. Created by CreateEditor (owned by its parent control), as the
/// equalizer's view; an equalizer that goes away or releases it leaves it empty. GUI thread.
class ZeEqualizerEditor : public ZeGraphEditor, public ZeEqualizerView
{
public:
    /// The commands of the band menu (the types are kTypeCommand + type).
    enum Command : int32_t
    {
        kEnable = 1,
        kMute = 2,
        kSolo = 3,
        kInvertGain = 4,
        kResetGain = 5,
        kResetBand = 6,
        kBandSettings = 7,
        kShowBandCurves = 8,
        kTypeCommand = 100
    };

    /// Builds the editor and attaches the equalizer's graphs to it (AttachGraph).
    ZeEqualizerEditor(ZeControl* parent, ZeEqualizer* equalizer);
    ~ZeEqualizerEditor() override;

    // ---- the equalizer's editors ----
    /// Creates the editor control ("EqEditor") on the parent and makes it the equalizer's view (an
    /// editor made before is released first), with the band handles' pictures when the resource
    /// library has them. The parent owns the control.
    static ZeEqualizerEditor* CreateEditor(ZeEqualizer& equalizer, ZeControl* parent);
    /// The editor of the equalizer of a side-chain filter (which owns it) on the parent: the
    /// equalizer is attached to the filter (ZeEqualizer::AttachSideChain, under the lock, not
    /// owned, may be null) and the editor reads out the frequency under the pointer.
    static ZeEqualizerEditor* CreateSideChainEditor(ZeEqualizer& equalizer, ZeControl* parent,
                                                    ZeSideChainFilter& filter, ZeLock* lock);
    /// How the level detector panels the plug-in editor opens show the side-chain equalizer's
    /// editor: its makers while ZeEqualizer::InstallDetectorContent is in force, none otherwise.
    static ZeSideChainEqualizerEditorHooks SideChainEditorHooks() noexcept;
    /// Loads each point's picture from the library's "eqeqpoint1", "eqeqpoint2", ... (point i takes
    /// number i + 1) as a TGA image tinted in band colour i. A picture that is missing or cannot be
    /// decoded shows its message in an error box over the parent and leaves that point without
    /// one; the other points are still loaded. Answers the number of pictures loaded.
    static int32_t LoadBandPointImages(std::vector<ZeEqBandPointImage>& points, ZeControl* parent,
                                       ZeResourceLibrary& library);
    /// The equalizer's editor (its view when that is an editor), or null.
    static ZeEqualizerEditor* Of(const ZeEqualizer& equalizer) noexcept;

    /// What the editor keeps of each band's view: the band's colour (its palette colour with full
    /// saturation), the view flags (ZeGraph's; kVisible shows its handle and curve) and the line and
    /// fill opacities of its own curve.
    struct BandView
    {
        ZeColor color;
        uint8_t flags = 0;
        float lineOpacity = 0.4f;
        float fillOpacity = 0.4f;
    };

    /// Runs once from the constructor: adds the three overlays, the sum curve, the band handles and
    /// the areas; gives every band its view; subscribes to the documentation event; sets the
    /// overlays' display (UpdateOverlays), the ranges, the value texts and the help "E_EqGraph".
    void AttachGraph();
    /// True from AttachGraph until the equalizer lets the editor go (Detach).
    bool IsAttached() const noexcept { return m_attached; }
    /// The overlays follow the second overlay's option and the equalizer's overlay switch: the band
    /// curves (third overlay) show with the switch; with the option on they are drawn R 160, G 0,
    /// B 80 with line and fill and the sum curve shows with the switch, R 0, G 160, B 80, filled;
    /// with the option off the band curves are lines and the sum curve is hidden.
    void UpdateOverlays();
    /// The band's view (made for the bands there are now; a band beyond them gets its palette view).
    BandView GetBandView(int32_t index) const;
    /// The documentation event: the band panel of the first band, built for the moment, goes to
    /// the documentation generator.
    void OnDocumentation(ZeGraphDocumentArgs& args);

    ZeEqualizer* GetEqualizer() const noexcept { return m_equalizer; }
    /// The equalizer forgets the editor: it shows nothing from now on, and its band rows go.
    void Detach() noexcept;
    void DetachView() noexcept override { Detach(); }
    void RepaintView() override { Invalidate(); }
    /// The rows of the band panel that shows the bands (row i shows band i; rows beyond the bands
    /// are left alone); they stay until the next call or the equalizer lets the editor go.
    void SetBandRows(std::vector<ZeEqBandRow> rows);
    int32_t GetBandRowCount() const noexcept { return static_cast<int32_t>(m_bandRows.size()); }
    /// Each band's row: the type's name in its label, the row enabled with the band, and within an
    /// enabled band the gain controls by TypeHasGain and the width control by TypeUsesWidth; then
    /// the row's panel is laid out and refreshed.
    void ShowBandRows() override;

    int32_t GetSelectedBand() const noexcept { return m_selected; }
    /// Makes a band the selected one (-1 none) without touching the band panel; the selected band
    /// shows its own curve and its width and gain markers.
    void SetSelectedBand(int32_t index);
    /// The band graph's selection changed: the band becomes the one the editor shows (its curve,
    /// the keys, the panel) without touching the other selected bands (-1: none).
    void FollowSelection(int32_t index);
    /// A band was picked (a click on its handle, the band menu's "Band settings"): picking the band
    /// whose panel is open closes the panel and leaves no band selected; otherwise an open panel is
    /// closed and, while the editor is attached, the band is selected (kept among the selected bands
    /// when it is one of them) and its panel opens.
    void SelectBand(int32_t index);
    /// The mouse made another band the selected one (at the end of its drag): an open band panel
    /// goes over to it (true), so that the panel follows the band dragged; nothing without an open
    /// panel or when it shows that band already (false). On a side chain's editor, an open panel is
    /// toggled for the band (ToggleBandPopup; true), so that a panel showing it closes.
    bool OnBandSelected(int32_t index);
    /// A side chain's click on a band with the modifier byte it was made with: with Ctrl, the
    /// band's panel opens or closes (ToggleBandPopup).
    void OnBandClicked(int32_t index, uint8_t modifiers);
    /// A side chain's right click on a band: the band's panel opens or closes while the editor is
    /// attached.
    void OnBandDoubleClicked(int32_t index);
    /// The band edit of every gesture: refreshes the filters, the band's parameters and the
    /// picture, fires the change event; with final set, the parameters' listeners are told too.
    void BandsEdited(int32_t index, bool final);
    /// After a band's parameters took its values: each of them, in order up to the first unnamed
    /// one, whose position moved by 1e-10 or more from the one last applied (from before, when
    /// none was) announces its change as an edit, applied at once; then, with the side chain's
    /// auto-mark on, its changed mark is set.
    void OnBandChanged(int32_t index, const double* before);

    /// Moves a band to a frequency (log10 Hz, clamped to 20 Hz .. 20 kHz) and a gain (clamped to
    /// the display's limits; kept for types without gain).
    void MoveBand(int32_t index, double frequency, double gain);
    /// Changes a band's width (0..1) by a step.
    void StepWidth(int32_t index, double step);
    /// The solo test: the band is enabled and not muted, every other enabled band is muted, and
    /// there is at least one.
    bool IsSoloed(int32_t index) const;
    /// Fills the band menu: "Enable", "Mute", "Solo", the ten types, "Invert gain", "Reset gain",
    /// "Reset band", "Band settings" and "Show band curves" (the equalizer's overlay switch); the
    /// band's states are checked.
    void BuildBandMenu(ZeMenu& menu, int32_t index);
    /// Opens the band menu at the pointer (when the editor has a window).
    void ShowBandMenu(int32_t index);
    /// Runs a command of the band menu on a band.
    void RunBandCommand(int32_t index, int32_t command);
    ZeMenu* GetBandMenu() const noexcept { return m_menu; }
    /// Opens the band panel on a band (replacing one open on another band) without changing the
    /// selection; the panel's own band buttons switch it to another band.
    void OpenBandSettings(int32_t index);
    /// Closes the band panel when it shows this band; otherwise closes any open one and, while the
    /// editor is attached, opens the band's. The selection stays as it is.
    void ToggleBandPopup(int32_t index);
    void CloseBandSettings();
    /// The open band panel (owned), or null.
    ZeEqBandSettingsWindow* GetBandSettingsWindow() const noexcept { return m_bandWindow.get(); }

    int32_t OnMessage(ZeControlMessage& message) override;
    void GetHelp(ZeXMLElement& element) const override;

    /// The first overlay: the response (of the first channel).
    ZeEqCurveGraph curve;
    /// The second overlay, the second channel's response: drawn, in green beside the first channel's
    /// in red, while a band processes one channel only or its option is on.
    ZeEqCurveGraph secondCurve;
    /// The third overlay: every band's own curve.
    ZeEqCurveGraph bandCurves;
    /// The sum curve: both channels together.
    ZeEqCurveGraph sumCurve;
    /// The three overlays in order.
    ZeEqCurveGraph* overlays[3] = {&curve, &secondCurve, &bandCurves};
    /// The selected band's curve.
    ZeEqCurveGraph bandCurve;
    /// The band views, one per band (AttachGraph; grown with the bands).
    std::vector<BandView> bandViews;
    ZeEqualizerGraph handles;
    ZeEqAreaGraph areaGraph;
    /// The frequency readout and the probe drags (ZeCursorReadout) of a side chain's editor.
    ZeCursorReadout readout;
    /// Whether the readout shows the frequency under the pointer and takes the probe drags
    /// (side-chain equalizers).
    bool cursorReadout = false;

    /// Which gestures on the band handles open and close the band panel.
    enum class BandGestures
    {
        /// A click on a band released in place picks it (SelectBand); an open panel follows a band
        /// dragged; the right button opens the band menu.
        Picking,
        /// A side chain's: a click that makes a band selected moves an open panel to it (or closes
        /// the panel when it shows that band); a Ctrl-click and a right click on a band open or
        /// close its panel (ToggleBandPopup); a plain click leaves the panel alone, and there is
        /// no band menu. Double clicks switch bands on and off as in every equalizer.
        SideChain
    };
    BandGestures bandGestures = BandGestures::Picking;

private:
    /// Band index's parameters take its values, and those that moved announce it (OnBandChanged).
    void WriteBandParameters(int32_t index);
    /// The key commands on the selected band; non-zero when handled.
    int32_t OnKey(const ZeControlMessage& message);

    ZeEqualizer* m_equalizer = nullptr;
    std::vector<ZeEqBandRow> m_bandRows;
    bool m_attached = false;
    int32_t m_selected = -1;
    ZeMenu* m_menu = nullptr;
    std::unique_ptr<ZeEqBandSettingsWindow> m_bandWindow;
    std::unique_ptr<ZeEqBandSettingsWindow> m_retiredBandWindow;
    std::unique_ptr<ZeGraphAxis> m_frequencyAxis;
    std::unique_ptr<ZeGraphAxis> m_gainAxis;
};
