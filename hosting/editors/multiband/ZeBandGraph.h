// ZeBandGraph: the multiband editor's band layout: a handle per band limit, a gain and panorama
// handle per band, the mute, solo and bypass switches of each band and the band colours.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeValueGraph.h"

#include <cstdint>
#include <vector>

class ZeAlphaMask;
class ZeDoubleParameter;
class ZeSwitchParameter;
struct ZeControlMessage;

/// What the band graph's events carry: a limit or band index, the switch kind (0 mute, 1 solo,
/// 2 bypass) and, for a menu request, the point in editor coordinates.
struct ZeBandGraphEventArgs
{
    int32_t index = -1;
    int32_t kind = 0;
    ZePoint point;
};

/// Shows and edits the bands of a multiband plug-in inside a graph editor. Limits are shown as
/// positions (value - log10 20) / 3 across the plot, whatever the x axis shows; band gains run on
/// the gain axis (-24 to 24 dB) and a band's panorama moves its handle sideways inside the band.
/// Drags: a limit horizontally (kept between its neighbours), a band handle vertically for the gain
/// and sideways for the panorama; Ctrl makes either ten times finer, Shift keeps the panorama, Alt
/// keeps the gain. A double-click on a band handle asks for a gain reset (with Shift a panorama
/// reset); the wheel over a band changes its gain. A click elsewhere in a band selects it, the
/// right button asks for the band menu. The parameters are borrowed from the plug-in, which
/// rebuilds the lists (SetBands) whenever the layout changes. GUI thread.
class ZeBandGraph : public ZeGraph
{
public:
    struct Band
    {
        /// Both null while the band is muted.
        ZeDoubleParameter* gain = nullptr;
        ZeDoubleParameter* panorama = nullptr;
        ZeColor color;
    };
    struct Switch
    {
        int32_t band = 0;
        /// 0 mute, 1 solo, 2 bypass.
        int32_t kind = 0;
        /// The bound switch: a parameter (mute, bypass) or a flag (solo); borrowed.
        ZeSwitchParameter* parameter = nullptr;
        const bool* flag = nullptr;

        bool IsOn() const noexcept;
    };

    ZeBandGraph();
    ~ZeBandGraph() override;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;
    /// The three mouse-help items of the band graph.
    void GetHelp(ZeXMLElement& element) override;
    void ResetState(ZeGraphEditor& editor) override;

    /// The colour of band i: hue by index, saturation 255, value 96.
    static ZeColor BandColor(int32_t band) noexcept;
    /// Loads the built-in icon of a switch kind (0 mute, 1 solo, 2 bypass) into the mask.
    static void LoadSwitchIcon(int32_t kind, ZeAlphaMask& mask);
    /// The position (0 to 1 across the plot) of a limit value (log10 of a frequency).
    static double LimitPosition(double limit) noexcept;
    static double LimitFromPosition(double position) noexcept;

    // Geometry in editor coordinates (valid after UpdateTransform).
    int32_t LimitPixel(int32_t limit) const noexcept;
    /// The band's area from the limit before it to the limit after it.
    void BandSpan(int32_t band, int32_t& left, int32_t& right) const noexcept;
    ZePoint BandHandlePixel(int32_t band) const noexcept;
    ZeRect SwitchRect(int32_t band, int32_t kind) const noexcept;
    int32_t HitLimit(ZePoint at) const noexcept;
    int32_t HitBandHandle(ZePoint at) const noexcept;
    /// The switch under the point as band x 3 + kind, or -1.
    int32_t HitSwitch(ZePoint at) const noexcept;
    /// The band whose area holds the point's x inside the plot, or -1.
    int32_t BandAt(ZePoint at) const noexcept;

    /// Limits in use (borrowed), bands and their switches in band order.
    std::vector<ZeDoubleParameter*> limits;
    std::vector<Band> bands;
    std::vector<Switch> switches;
    int32_t SelectedBand = 0;
    bool SelectedBandChanged = false;
    /// The icons of the mute, solo and bypass switches (borrowed from the editor, which loads them
    /// with every build); a switch without its icon shows its letter.
    const ZeAlphaMask* switchIcons[3] = {nullptr, nullptr, nullptr};
    /// Whether the limits are shown and can be dragged (off for the crossovers without limits:
    /// parallel and serial bands).
    bool LimitsShown = true;
    ZeGraphMapping mapping;

    ZeEvent<ZeBandGraphEventArgs> LimitMoved;
    /// Fired after a band handle moved: the first for the gain, the second for the panorama.
    ZeEvent<ZeBandGraphEventArgs> BandMoved;
    ZeEvent<ZeBandGraphEventArgs> BandMoved2;
    ZeEvent<ZeBandGraphEventArgs> GainReset;
    ZeEvent<ZeBandGraphEventArgs> PanoramaReset;
    ZeEvent<ZeBandGraphEventArgs> SelectionChanged;
    ZeEvent<ZeBandGraphEventArgs> MenuRequest;
    ZeEvent<ZeBandGraphEventArgs> SwitchClicked;

private:
    enum class Drag
    {
        None,
        Limit,
        Band,
    };
    int32_t OnLeftDown(ZeGraphEditor& editor, ZeControlMessage& message);
    int32_t OnMove(ZeGraphEditor& editor, ZeControlMessage& message);
    int32_t OnDoubleClick(ZeGraphEditor& editor, ZeControlMessage& message);
    int32_t OnWheel(ZeGraphEditor& editor, ZeControlMessage& message);
    void Select(int32_t band);
    void Fire(ZeEvent<ZeBandGraphEventArgs>& event, int32_t index, int32_t kind = 0, ZePoint point = {});
    double PixelToPosition(double x) const noexcept;
    double PositionToPixel(double p) const noexcept;
    int32_t GainPixel(double gain) const noexcept;

    ZeRect m_plot;
    Drag m_drag = Drag::None;
    int32_t m_dragIndex = -1;
    ZePoint m_last;
    /// The dragged values in their own units, so that fine drags accumulate below a pixel.
    double m_dragValue = 0.0;
    double m_dragValue2 = 0.0;
};
