// ZeBandGraph: geometry, mouse handling and drawing of the multiband band graph.
#include "hosting/editors/multiband/ZeBandGraph.h"

#include "drawing/ZeDrawer.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Draws the bands of a multiband layout and turns mouse input into parameter changes and events.
// The plot rectangle and axis mapping stored by UpdateTransform, which Paint runs first, are
// shared by the drawing code and the hit tests, so a target is grabbed where it was last painted.
// A left press picks a target and starts a drag; moves then write the parameter, fire an event and
// invalidate the editor. Resets, switch clicks and menu requests are only announced through
// events, and their handlers do the work. Positions run from 0 to 1 over three decades starting at
// kLog20.
constexpr double kLog20 = 1.3010299956639813;
constexpr BlendMode kBlend = BlendMode::AlphaBlend;
// Half the height of the gain axis in dB. The axis bounds, the clamp in GainPixel and the drag
// speed in OnMove all use it, which keeps a dragged handle under the pointer.
constexpr double kGainRange = 24.0;
/// Half the size of a band handle and the size of a switch box, before the style's scaling.
constexpr int32_t kHandle = 5;
constexpr int32_t kSwitch = 14;
// Reach in pixels on either side of a limit line, so a limit can be grabbed over 9 pixels. Paint
// sizes the triangle at the foot of the line with it too.
constexpr int32_t kLimitGrab = 4;
const char* const kSwitchLetters[3] = {"M", "S", "B"};

/// The switch icons, 12 by 12: '#' opaque, '+' half covered, '.' clear. Mute is a speaker with a
/// cross, solo a pair of headphones, bypass a signal line with its way round drawn above it.
constexpr int32_t kIconSize = 12;
// clang-format off
constexpr const char* kSwitchIcons[3][kIconSize] = {
    {
        "............",
        ".....#......",
        "....##......",
        "#####+.#...#",
        "#####...#.#.",
        "#####....#..",
        "#####...#.#.",
        "#####+.#...#",
        "....##......",
        ".....#......",
        "............",
        "............",
    },
    {
        "............",
        "...######...",
        "..#+....+#..",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        "###......###",
        "###......###",
        "###......###",
        "###......###",
        ".##......##.",
        "............",
    },
    {
        "............",
        "..######....",
        ".#+....+#...",
        "#........#..",
        "#........#..",
        "#......#####",
        "#.......###.",
        "#........#..",
        "#...........",
        "############",
        "............",
        "............",
    },
};
// clang-format on

void PutWord(uint8_t* at, uint32_t value) noexcept
{
    // Writes the lowest byte first whatever the byte order of the machine, so 12 becomes 12, 0, 0,
    // 0.
    for (int32_t k = 0; k < 4; ++k)
        at[k] = static_cast<uint8_t>(value >> (8 * k));
}

// Rounds to the nearest pixel, halves away from zero. A plain cast would cut towards zero and
// shift handles by up to a pixel.
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}

ZeColor WithAlpha(ZeColor c, uint8_t a) noexcept
{
    return ZeColor::FromRGBA(c.r, c.g, c.b, a);
}

void AddHelpItem(ZeXMLElement& element, const char* text)
{
    element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(text)));
}
} // namespace

bool ZeBandGraph::Switch::IsOn() const noexcept
{
    // A bound parameter wins over the flag. With neither bound the switch reads as off.
    if (parameter != nullptr)
        return parameter->IsOn();
    return flag != nullptr && *flag;
}

ZeBandGraph::ZeBandGraph()
{
    flags = kInteractive | kVisible;
    name = ZeString("Bands");
}

ZeBandGraph::~ZeBandGraph() = default;

ZeColor ZeBandGraph::BandColor(int32_t band) noexcept
{
    return ZeColor::FromIndex(band, 255, 96);
}

double ZeBandGraph::LimitPosition(double limit) noexcept
{
    // A limit is a log10 value, so 200 Hz (2.30103) gives 1/3 and 20 kHz (4.30103) gives 1. Limits
    // outside 20 Hz to 20 kHz stick to the plot edges.
    return std::clamp((limit - kLog20) / 3.0, 0.0, 1.0);
}

double ZeBandGraph::LimitFromPosition(double position) noexcept
{
    // Inverse of LimitPosition inside the range; the clamp means that a drag cannot produce a
    // limit below 20 Hz or above 20 kHz.
    return kLog20 + 3.0 * std::clamp(position, 0.0, 1.0);
}

void ZeBandGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0.0;
    maxX = 1.0;
    // Must match the bounds that UpdateTransform gives the mapping.
    minY = -kGainRange;
    maxY = kGainRange;
}

void ZeBandGraph::UpdateTransform(ZeGraphEditor& ed)
{
    m_plot = ed.plotRect;
    mapping.minX = 0.0;
    mapping.maxX = 1.0;
    mapping.minY = -kGainRange;
    mapping.maxY = kGainRange;
    // Comes last because the bounds set above are its input.
    mapping.Update(ed, 0);
}

// [SECTION] geometry ---------------------------------------------------------------------------------------------

double ZeBandGraph::PixelToPosition(double x) const noexcept
{
    return mapping.DataX(x);
}

double ZeBandGraph::PositionToPixel(double p) const noexcept
{
    return mapping.PixelX(p);
}

int32_t ZeBandGraph::GainPixel(double gain) const noexcept
{
    // Gains beyond the axis are drawn at its edge; the parameter itself keeps its value.
    return Round(mapping.PixelY(std::clamp(gain, -kGainRange, kGainRange)));
}

int32_t ZeBandGraph::LimitPixel(int32_t limit) const noexcept
{
    // The index must be valid and the pointer set; neither is checked here.
    return Round(PositionToPixel(LimitPosition(limits[static_cast<size_t>(limit)]->GetValue())));
}

void ZeBandGraph::BandSpan(int32_t band, int32_t& left, int32_t& right) const noexcept
{
    // Band i lies between limit i - 1 and limit i, so n limits separate n + 1 bands. A missing
    // limit is replaced by the plot edge: with two limits, band 2 runs from limit 1 to the right
    // edge. Without limits every band spans the whole plot.
    left = band == 0 || band - 1 >= static_cast<int32_t>(limits.size()) ? m_plot.x1 : LimitPixel(band - 1);
    right = band >= static_cast<int32_t>(limits.size()) ? m_plot.x2 : LimitPixel(band);
}

ZePoint ZeBandGraph::BandHandlePixel(int32_t band) const noexcept
{
    int32_t left = 0;
    int32_t right = 0;
    BandSpan(band, left, right);
    const Band& b = bands[static_cast<size_t>(band)];
    const double pan = b.panorama != nullptr ? std::clamp(b.panorama->GetValue(), -1.0, 1.0) : 0.0;
    const double gain = b.gain != nullptr ? b.gain->GetValue() : 0.0;
    // Keeps the handle 10 pixels inside the band at full panorama. For a span of 100 to 300 this
    // is 90, so panorama 0.5 puts the handle at 245 and panorama 1 at 290. In a band narrower than
    // 20 pixels it becomes 0 and the handle stays centred.
    const double half = std::max(0.0, (right - left) * 0.5 - kHandle * 2);
    return ZePoint{Round((left + right) * 0.5 + pan * half), GainPixel(gain)};
}

void ZeBandGraph::LoadSwitchIcon(int32_t kind, ZeAlphaMask& mask)
{
    // The mask's stream form: "MASK", width, height, two reserved words, then the coverage rows.
    constexpr int32_t kHeader = 20;
    uint8_t data[kHeader + kIconSize * kIconSize] = {};
    // Stored lowest byte first, the word reads M, A, S, K in memory.
    PutWord(data, 0x4B53414D);
    PutWord(data + 4, kIconSize);
    PutWord(data + 8, kIconSize);
    // Clamping keeps an unknown kind inside the table, so kind 5 loads the bypass icon.
    const char* const* rows = kSwitchIcons[std::clamp(kind, 0, 2)];
    for (int32_t y = 0; y < kIconSize; ++y)
        for (int32_t x = 0; x < kIconSize; ++x)
        {
            const char c = rows[y][x];
            data[kHeader + y * kIconSize + x] = c == '#' ? 255 : (c == '+' ? 128 : 0);
        }
    mask.LoadFromMemory(data, sizeof(data), false);
}

ZeRect ZeBandGraph::SwitchRect(int32_t band, int32_t kind) const noexcept
{
    int32_t left = 0;
    int32_t right = 0;
    BandSpan(band, left, right);
    const int32_t centre = (left + right) / 2;
    // Three boxes of 14 pixels with two gaps of 2 make a row of 46, centred on the band. With the
    // centre at 200 the boxes start at 177, 193 and 209.
    const int32_t x = centre - (3 * kSwitch + 4) / 2 + kind * (kSwitch + 2);
    const int32_t y = m_plot.y1 + 3;
    // Both corners belong to the box, hence the - 1 for a size of 14.
    return ZeRect{x, y, x + kSwitch - 1, y + kSwitch - 1};
}

int32_t ZeBandGraph::HitLimit(ZePoint at) const noexcept
{
    // Hidden limits must not be grabbed or change the cursor, although the list may still hold
    // them.
    if (!LimitsShown || !m_plot.Contains(at.x, at.y))
        return -1;
    // Where grab zones overlap, the lowest index wins, not the nearest limit.
    for (int32_t i = 0; i < static_cast<int32_t>(limits.size()); ++i)
        if (std::abs(LimitPixel(i) - at.x) <= kLimitGrab)
            return i;
    return -1;
}

int32_t ZeBandGraph::HitBandHandle(ZePoint at) const noexcept
{
    if (!m_plot.Contains(at.x, at.y))
        return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(bands.size()); ++i)
    {
        // Muted bands have no handle. OnLeftDown relies on this when it reads the gain of the hit
        // band without a null check.
        if (bands[static_cast<size_t>(i)].gain == nullptr)
            continue;
        const ZePoint h = BandHandlePixel(i);
        if (std::abs(h.x - at.x) <= kHandle + 1 && std::abs(h.y - at.y) <= kHandle + 1)
            return i;
    }
    return -1;
}

int32_t ZeBandGraph::HitSwitch(ZePoint at) const noexcept
{
    for (const Switch& s : switches)
        if (SwitchRect(s.band, s.kind).Contains(at.x, at.y))
            return s.band * 3 + s.kind;
    return -1;
}

int32_t ZeBandGraph::BandAt(ZePoint at) const noexcept
{
    if (!m_plot.Contains(at.x, at.y))
        return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(bands.size()); ++i)
    {
        int32_t left = 0;
        int32_t right = 0;
        BandSpan(i, left, right);
        // The pixel of a limit belongs to the band on its right, so neighbours never both claim
        // it. The last band has no neighbour and takes its right edge as well.
        if (at.x >= left && (at.x < right || i + 1 == static_cast<int32_t>(bands.size())))
            return i;
    }
    return -1;
}

// [SECTION] mouse ------------------------------------------------------------------------------------------------

void ZeBandGraph::Fire(ZeEvent<ZeBandGraphEventArgs>& event, int32_t index, int32_t kind, ZePoint point)
{
    ZeBandGraphEventArgs args{index, kind, point};
    event.ExecuteImmediately(args);
}

void ZeBandGraph::Select(int32_t band)
{
    if (band == SelectedBand)
        return;
    // Stored before the event fires, so that handlers already see the new selection.
    SelectedBand = band;
    SelectedBandChanged = true;
    Fire(SelectionChanged, band);
}

int32_t ZeBandGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    // A result of 1 means the message was used here, 0 that it was not.
    switch (message.code)
    {
    case ZeControlMessage::LeftDown: return OnLeftDown(ed, message);
    case ZeControlMessage::MouseMove: return OnMove(ed, message);
    case ZeControlMessage::LeftUp:
        // A release without a running drag is not ours and is passed on as unhandled.
        if (m_drag == Drag::None)
            return 0;
        m_drag = Drag::None;
        m_dragIndex = -1;
        ed.Invalidate();
        return 1;
    case ZeControlMessage::LeftDoubleClick: return OnDoubleClick(ed, message);
    case ZeControlMessage::RightUp:
    {
        const ZePoint at{message.x, message.y};
        if (!m_plot.Contains(at.x, at.y))
            return 0;
        // The index is -1 when there are no bands, so handlers must allow for it.
        Fire(MenuRequest, BandAt(at), 0, at);
        return 1;
    }
    // Claims the press inside the plot, because the menu request only follows on release.
    case ZeControlMessage::RightDown: return m_plot.Contains(message.x, message.y) ? 1 : 0;
    case ZeControlMessage::Wheel: return OnWheel(ed, message);
    // Ends the drag but reports the message as unhandled. Values already written stay.
    case ZeControlMessage::FocusLost: m_drag = Drag::None; return 0;
    default: return 0;
    }
}

int32_t ZeBandGraph::OnLeftDown(ZeGraphEditor& ed, ZeControlMessage& message)
{
    const ZePoint at{message.x, message.y};
    if (!m_plot.Contains(at.x, at.y))
        return 0;
    // Starting point for the first difference in OnMove.
    m_last = at;
    // The order of the tests settles overlaps: switches lie over handles, handles over limits, and
    // a limit over the plain band area.
    if (const int32_t s = HitSwitch(at); s >= 0)
    {
        Fire(SwitchClicked, s / 3, s % 3);
        ed.Invalidate();
        return 1;
    }
    if (const int32_t b = HitBandHandle(at); b >= 0)
    {
        Select(b);
        m_drag = Drag::Band;
        m_dragIndex = b;
        const Band& band = bands[static_cast<size_t>(b)];
        // The drag works on its own copy of the value from here on, see OnMove.
        m_dragValue = band.gain->GetValue();
        // The 0.0 is only a filler: OnMove leaves the panorama alone while its parameter is null.
        m_dragValue2 = band.panorama != nullptr ? band.panorama->GetValue() : 0.0;
        ed.Invalidate();
        return 1;
    }
    if (const int32_t l = HitLimit(at); l >= 0)
    {
        m_drag = Drag::Limit;
        m_dragIndex = l;
        // Kept as a position rather than a log10 value, so that pixels convert linearly.
        m_dragValue = LimitPosition(limits[static_cast<size_t>(l)]->GetValue());
        return 1;
    }
    Select(BandAt(at));
    ed.Invalidate();
    return 1;
}

int32_t ZeBandGraph::OnMove(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (m_drag == Drag::None)
        return 0;
    const ZePoint at{message.x, message.y};
    const bool fine = (message.modifiers & kModifierControl) != 0;
    const double scale = fine ? 0.1 : 1.0;
    const int32_t dx = at.x - m_last.x;
    const int32_t dy = at.y - m_last.y;
    // Moved on at every message, even when a modifier holds a value back. Distance covered with
    // Alt or Shift held is thus dropped, and releasing the key or switching Ctrl in mid-drag
    // causes no jump.
    m_last = at;
    if (m_drag == Drag::Limit)
    {
        const auto i = static_cast<size_t>(m_dragIndex);
        // Between the neighbouring limits, so that the bands stay in order.
        const double low = i > 0 ? LimitPosition(limits[i - 1]->GetValue()) : 0.0;
        const double high = i + 1 < limits.size() ? LimitPosition(limits[i + 1]->GetValue()) : 1.0;
        const double width = m_plot.x2 - m_plot.x1;
        // On a plot 600 pixels wide, 6 pixels add 0.01, or 0.001 with Ctrl.
        m_dragValue += width > 0 ? dx * scale / width : 0.0;
        // Clamping the running value discards overshoot, so the limit reacts at once when the
        // pointer turns back.
        m_dragValue = std::clamp(m_dragValue, low, high);
        limits[i]->SetValue(LimitFromPosition(m_dragValue));
        Fire(LimitMoved, m_dragIndex);
    }
    else
    {
        Band& band = bands[static_cast<size_t>(m_dragIndex)];
        // The drag began on a band with a gain, but the list can be rebuilt while it runs and the
        // band may now be muted.
        if (band.gain == nullptr)
            return 1;
        const bool keepPanorama = (message.modifiers & kModifierShift) != 0;
        const bool keepGain = (message.modifiers & kModifierAlt) != 0;
        if (!keepGain)
        {
            const double height = m_plot.y2 - m_plot.y1;
            // Subtracts because y grows downwards while gain grows upwards. With a height of 480 a
            // pixel is 48 / 480 = 0.1 dB, or 0.01 dB with Ctrl.
            m_dragValue -= height > 0 ? dy * scale * 2 * kGainRange / height : 0.0;
            m_dragValue = std::clamp(m_dragValue, band.gain->GetMinimum(), band.gain->GetMaximum());
            band.gain->SetValue(m_dragValue);
        }
        if (!keepPanorama && band.panorama != nullptr)
        {
            int32_t left = 0;
            int32_t right = 0;
            BandSpan(m_dragIndex, left, right);
            // The same travel as in BandHandlePixel, so the handle follows the pointer: in a band
            // 200 pixels wide, 45 pixels change the panorama by 0.5. The minimum of 1 prevents a
            // division by zero in narrow bands.
            const double half = std::max(1.0, (right - left) * 0.5 - kHandle * 2);
            m_dragValue2 =
                std::clamp(m_dragValue2 + dx * scale / half, band.panorama->GetMinimum(), band.panorama->GetMaximum());
            band.panorama->SetValue(m_dragValue2);
        }
        // Both events go out on each move, even if a modifier held one of the values.
        Fire(BandMoved, m_dragIndex);
        Fire(BandMoved2, m_dragIndex);
    }
    ed.Invalidate();
    return 1;
}

int32_t ZeBandGraph::OnDoubleClick(ZeGraphEditor& ed, ZeControlMessage& message)
{
    const int32_t b = HitBandHandle(ZePoint{message.x, message.y});
    // Off the handles, the second click of a fast pair counts as an ordinary press, so switches
    // clicked quickly respond to every click.
    if (b < 0)
        return OnLeftDown(ed, message);
    if (message.modifiers & kModifierShift)
        Fire(PanoramaReset, b);
    else
        Fire(GainReset, b);
    ed.Invalidate();
    return 1;
}

int32_t ZeBandGraph::OnWheel(ZeGraphEditor& ed, ZeControlMessage& message)
{
    // Leaves the wheel with Alt to others.
    if (message.modifiers & kModifierAlt)
        return 0;
    const int32_t b = BandAt(ZePoint{message.x, message.y});
    if (b < 0 || bands[static_cast<size_t>(b)].gain == nullptr)
        return 0;
    ZeDoubleParameter& gain = *bands[static_cast<size_t>(b)].gain;
    const double step = (message.modifiers & kModifierControl) ? 0.05 : 0.5;
    // Two wheel steps add 1 dB, or 0.1 dB with Ctrl, within the parameter's own range. The
    // selection does not change.
    gain.SetValue(std::clamp(gain.GetValue() + message.GetWheelSteps() * step, gain.GetMinimum(), gain.GetMaximum()));
    Fire(BandMoved, b);
    Fire(BandMoved2, b);
    ed.Invalidate();
    return 1;
}

int32_t ZeBandGraph::GetCursor(ZeGraphEditor&, ZePoint point)
{
    // A running drag keeps its cursor even when the pointer has left the target.
    if (m_drag == Drag::Limit || HitLimit(point) >= 0)
        return 12;
    if (m_drag == Drag::Band || HitBandHandle(point) >= 0)
        return 9;
    return -1;
}

void ZeBandGraph::ResetState(ZeGraphEditor&)
{
    // Forgets the drag without restoring the value from before it.
    m_drag = Drag::None;
    m_dragIndex = -1;
}

void ZeBandGraph::GetHelp(ZeXMLElement& element)
{
    AddHelpItem(element, "<control>Left mouse button</control> can be used to select a band, drag band cross-over "
                         "frequencies and band input gains. Hold <control>Ctrl</control> to get more precision.");
    AddHelpItem(element,
                "<control>Right mouse button</control> shows a menu useful to add/delete bands, solo/mute etc.");
    AddHelpItem(element, "<control>Mouse wheel</control> modifies the band input gain.");
}

// [SECTION] drawing ----------------------------------------------------------------------------------------------

void ZeBandGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    // Must come first: the pixel helpers below read the plot and mapping that it refreshes.
    UpdateTransform(ed);
    const ZeRect& p = m_plot;
    if (p.IsEmpty())
        return;
    ZeFont* font = drawer.GetStyleFont(-1);
    const int32_t zero = GainPixel(0.0);
    for (int32_t i = 0; i < static_cast<int32_t>(bands.size()); ++i)
    {
        const Band& band = bands[static_cast<size_t>(i)];
        int32_t left = 0;
        int32_t right = 0;
        BandSpan(i, left, right);
        // A null gain marks the band as muted; it gets only a faint fill, with no level or handle.
        const bool muted = band.gain == nullptr;
        const uint8_t alpha = muted ? 24 : (i == SelectedBand ? 96 : 56);
        drawer.FillRectangle(ZeRect{left, p.y1, right, p.y2}, WithAlpha(band.color, alpha), kBlend);
        if (muted)
            continue;
        // The band's gain as a level line from the zero line, and its handle.
        const ZePoint h = BandHandlePixel(i);
        const ZeColor strong = WithAlpha(band.color, 255);
        // The handle lies below the zero line for negative gains, so the two ends are put in order
        // first.
        drawer.FillRectangle(ZeRect{left + 1, std::min(zero, h.y), right - 1, std::max(zero, h.y)},
                             WithAlpha(band.color, 72), kBlend);
        drawer.Line(ZePoint{left + 1, h.y}, ZePoint{right - 1, h.y}, ZePen{strong});
        drawer.FillCircle(h, kHandle, strong, kBlend);
        drawer.Circle(h, kHandle, ZeColor::FromRGBA(255, 255, 255, 220), kBlend);
        if (i == SelectedBand)
            drawer.Circle(h, kHandle + 3, ZeColor::FromRGBA(255, 255, 255, 255), kBlend);
    }
    // Drawn after the bands, so their fills do not cover it.
    drawer.Line(ZePoint{p.x1, zero}, ZePoint{p.x2, zero}, ZePen{ZeColor::FromRGBA(255, 255, 255, 64)});
    for (int32_t i = 0; LimitsShown && i < static_cast<int32_t>(limits.size()); ++i)
    {
        const int32_t x = LimitPixel(i);
        const bool dragged = m_drag == Drag::Limit && m_dragIndex == i;
        // The line is one pixel wide, and three while it is dragged.
        drawer.FillRectangle(ZeRect{x - (dragged ? 1 : 0), p.y1, x + (dragged ? 1 : 0), p.y2},
                             ZeColor::FromRGBA(255, 255, 255, dragged ? 255 : 200), kBlend);
        drawer.FillTriangle(ZePoint{x - kLimitGrab, p.y2}, ZePoint{x + kLimitGrab, p.y2},
                            ZePoint{x, p.y2 - kLimitGrab * 2}, ZeColor::FromRGBA(255, 255, 255, 255), kBlend);
    }
    for (const Switch& s : switches)
    {
        const ZeRect r = SwitchRect(s.band, s.kind);
        const bool on = s.IsOn();
        // Red for mute, yellow for solo, blue for bypass.
        const ZeColor active = s.kind == 0   ? ZeColor::FromRGBA(220, 60, 60, 255)
                               : s.kind == 1 ? ZeColor::FromRGBA(230, 200, 40, 255)
                                             : ZeColor::FromRGBA(80, 160, 230, 255);
        drawer.FillRectangle(r, on ? active : ZeColor::FromRGBA(0, 0, 0, 110), kBlend);
        drawer.Rectangle(r, ZeColor::FromRGBA(255, 255, 255, 160), kBlend);
        const ZeColor ink = on ? ZeColor::FromRGBA(0, 0, 0, 255) : ZeColor::FromRGBA(255, 255, 255, 220);
        // The kind indexes the icon and letter tables directly and must be 0 to 2.
        if (const ZeAlphaMask* icon = switchIcons[s.kind])
        {
            // Centred in the box.
            const int32_t x = (r.x1 + r.x2 + 1 - icon->GetWidth()) / 2;
            // The + 1 makes up for the inclusive lower edge: in a box from 3 to 16, a 12 pixel
            // icon starts at (20 - 12) / 2 = 4 and leaves one pixel on each side.
            const int32_t y = (r.y1 + r.y2 + 1 - icon->GetHeight()) / 2;
            drawer.AlphaMask(ZeRect{x, y, x + icon->GetWidth() - 1, y + icon->GetHeight() - 1}, *icon, ZePoint{0, 0},
                             ink, kBlend);
        }
        else if (font != nullptr)
            drawer.AlignedTextOut(*font, r, ZeString::FromUTF8(kSwitchLetters[s.kind]), 25, ink, kBlend);
    }
}
