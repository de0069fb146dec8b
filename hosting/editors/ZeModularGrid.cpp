// ZeModularGrid: layout, hit testing, painting and mouse handling of the modular designer's grid.
#include "hosting/editors/ZeModularGrid.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeModularProcessorSettings.h"
#include "hosting/editors/ZeProcessorBrowser.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>

namespace
{
constexpr const char* kGridHelp =
    "<name>Modular editor</name> lets you edit the processing flow. There is at least one input at the top, "
    "several outputs at the bottom and several processing boxes in-between. The signal flows from the top to the "
    "bottom: each box takes the lanes above it and writes its result into its own lane. Outputs drawn as outlines "
    "are disabled and receive nothing. Click an empty box to choose a processor for it, click a filled box to "
    "select it and show its editor, drag it to move it into another empty box. Right-click a box to open its "
    "settings window. Double-click a box to enable or disable it. Hold Ctrl while clicking to bypass the "
    "processor, Alt to delete it and Shift to open its editor in a window of its own; the middle button opens the "
    "editor window too.";

ZeColor WithAlpha(ZeColor c, int32_t alpha) noexcept
{
    c.a = static_cast<uint8_t>(alpha);
    return c;
}

// Scales alpha to about 100/256 and keeps the colour: 255 becomes (25500 + 100) / 256 = 100, and 0
// stays 0.
ZeColor Faint(ZeColor c) noexcept
{
    return WithAlpha(c, (c.a * 100 + 100) / 256);
}

ZeString NumberText(int32_t value)
{
    return ZeString::FromUTF8(std::to_string(value));
}
} // namespace

ZeModularGrid::ZeModularGrid(ZeControl* parent, ZeAudioPluginModular& owner)
    : ZeControl(parent, ZeString("ModularGrid"))
    , m_owner(&owner)
{
    m_lanes.resize(static_cast<size_t>(std::max(0, owner.LaneCount)));
    // Read once, here. Each conversion between a row and a slot depends on it, so layout, hit
    // testing and painting agree on whether slot 0 holds the input labels.
    m_showInputs = owner.GetInputBusCount() > 0;
    SetHelp(ZeString::FromUTF8(kGridHelp));
}

// The browser was given this grid when it was made, so it is destroyed first, while the grid's
// members still exist.
ZeModularGrid::~ZeModularGrid()
{
    m_browser.reset();
}

// Slots are the drawn rows: the optional input labels, the module rows and one output row. With 4
// module rows and inputs, slot 0 is the inputs, 1 to 4 the modules and 5 the outputs, 6 in all;
// without inputs there are 5. The output row keeps the count above zero, which ComputeSpans needs
// for its division.
int32_t ZeModularGrid::RowSlotCount() const noexcept
{
    return m_owner->RowCount + 1 + (m_showInputs ? 1 : 0);
}

// Raises the given size where the grid needs more and does not shrink it. The cells scale with the
// style, the gaps of 6 do not: at a scale of 1, 4 lanes need 66 * 4 + 6 = 270 in width, and 6
// slots need 16 * 6 + 6 * 7 = 138 in height.
ZeSize ZeModularGrid::GetContentMinimalSize(ZeSize size)
{
    const int32_t lanes = std::max(0, m_owner->LaneCount);
    const int32_t n = RowSlotCount();
    const int32_t cellWidth = ScaleWidth(60);
    const int32_t cellHeight = ScaleHeight(16);
    size.width = std::max(size.width, (cellWidth + 6) * lanes + 6);
    size.height = std::max(size.height, cellHeight * n + 6 * (n + 1));
    return size;
}

// The spans are derived from clientRect, so they are computed again after the base class has done
// its update. Painting and hit testing read these stored spans and do not compute their own.
void ZeModularGrid::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    ComputeSpans();
}

// Turns the client area into one span per lane and per slot, both ends included. For x from 0 to
// 269 and 4 lanes, w is 264 and d is 66: lane 0 covers 6 to 66, lane 1 covers 72 to 132 and lane 3
// ends at 264, which leaves 5 free pixels between cells. CellFromPoint repeats this arithmetic, so
// the two must change together.
void ZeModularGrid::ComputeSpans()
{
    const int32_t lanes = std::max(0, m_owner->LaneCount);
    const int32_t n = RowSlotCount();
    m_lanes.assign(static_cast<size_t>(lanes), Span{});
    m_rows.assign(static_cast<size_t>(n), Span{});
    if (lanes == 0)
        return;
    const ZeRect r = clientRect;
    const int32_t w = r.x2 - r.x1 - 5;
    const int32_t d = w / lanes;
    for (int32_t i = 0; i < lanes; ++i)
    {
        // Multiplying before dividing spreads the rounding over the lanes: with w = 101 and 3
        // lanes the bases are 0, 33 and 67, where adding up steps of 33 would drift to 66.
        const int32_t base = r.x1 + (i * w) / lanes;
        m_lanes[static_cast<size_t>(i)] = Span{base + 6, base + d};
    }
    const int32_t h = r.y2 - r.y1 - 5;
    const int32_t slot = h / n;
    for (int32_t j = 0; j < n; ++j)
    {
        const int32_t base = r.y1 + (j * h) / n;
        m_rows[static_cast<size_t>(j)] = Span{base + 6, base + slot};
    }
}

// Takes a module row, not a slot: -1 is the input row and RowCount the output row. Anything
// outside the grid, and row -1 when no inputs are shown, gives an empty rectangle whose right edge
// lies before its left one.
ZeRect ZeModularGrid::CellRect(int32_t lane, int32_t row) const noexcept
{
    const int32_t slot = row + (m_showInputs ? 1 : 0);
    if (lane < 0 || lane >= static_cast<int32_t>(m_lanes.size()) || slot < 0 ||
        slot >= static_cast<int32_t>(m_rows.size()))
        return ZeRect{0, 0, -1, -1};
    const Span& x = m_lanes[static_cast<size_t>(lane)];
    const Span& y = m_rows[static_cast<size_t>(slot)];
    return ZeRect{x.first, y.first, x.last, y.last};
}

// Estimates the lane and the slot by division, then checks the point against the stored spans, so
// a point in a gap finds nothing. With x from 0 to 269 and 4 lanes, x = 100 gives 94 * 4 / 264 = 1
// and lies within 72 to 132, so it is lane 1; x = 68 gives lane 0, which ends at 66, so it is a
// miss. Callers recognise a miss by a negative lane.
ZeModularGrid::Cell ZeModularGrid::CellFromPoint(ZePoint point) const noexcept
{
    const int32_t lanes = static_cast<int32_t>(m_lanes.size());
    const int32_t n = static_cast<int32_t>(m_rows.size());
    const ZeRect r = clientRect;
    const int32_t w = r.x2 - r.x1 - 5;
    // The same height as in ComputeSpans, written differently: y2 - (y1 + 6) + 1 equals y2 - y1 -
    // 5.
    const int32_t h = r.y2 - (r.y1 + 6) + 1;
    if (lanes == 0 || n == 0 || w <= 0 || h <= 0)
        return Cell{};
    const int32_t dx = point.x - r.x1 - 6;
    const int32_t dy = point.y - (r.y1 + 6);
    if (dx < 0 || dy < 0)
        return Cell{};
    const int32_t lane = dx * lanes / w;
    const int32_t slot = n * dy / h;
    const int32_t row = slot - (m_showInputs ? 1 : 0);
    // Row RowCount passes because the output row can be clicked; the input labels come out as row
    // -1 and are rejected.
    if (lane < 0 || lane >= lanes || row < 0 || row > m_owner->RowCount || slot >= n)
        return Cell{};
    const Span& x = m_lanes[static_cast<size_t>(lane)];
    const Span& y = m_rows[static_cast<size_t>(slot)];
    if (point.x < x.first || point.x > x.last || point.y < y.first || point.y > y.last)
        return Cell{};
    return Cell{lane, row};
}

// Picks a text colour that stands out from the fill, judged by the fill's largest channel. Black
// gives white, a largest channel of 128 or more gives black, and a darker fill is brightened in
// its own hue: red 64, green 32, blue 0 becomes 255, 127, 0. The zero case must be handled first,
// since the scaling divides by that channel. Alpha stays that of the fill.
ZeColor ZeModularGrid::Contrast(ZeColor fill) noexcept
{
    const int32_t m = std::max({fill.b, fill.g, fill.r});
    ZeColor result = fill;
    if (m == 0)
    {
        result.b = result.g = result.r = 255;
    }
    else if (m < 128)
    {
        result.b = static_cast<uint8_t>(fill.b * 255 / m);
        result.g = static_cast<uint8_t>(fill.g * 255 / m);
        result.r = static_cast<uint8_t>(fill.r * 255 / m);
    }
    else
    {
        result.b = result.g = result.r = 0;
    }
    return result;
}

// Paints in layers: cells, input labels, outputs, and the connections last so that they lie on
// top. It relies on the spans from ComputeSpans and paints nothing while there are none.
void ZeModularGrid::PaintContents(ZeDrawer& drawer)
{
    if (m_lanes.empty() || m_rows.empty())
        return;
    const ZeColor c1 = drawer.GetStyleColor(1);
    const ZeColor c2 = drawer.GetStyleColor(2);
    const ZeColor c4 = drawer.GetStyleColor(4);
    const ZeColor outline = WithAlpha(c1, (c1.a * 5 + 5) / 32);
    // Holds pairs of a plain and a selected fill, for enabled, bypassed and disabled modules in
    // that order. The index is state * 2 plus 1 when selected: a selected bypassed module takes
    // entry 3, an unselected disabled one entry 4.
    const ZeColor fills[6] = {c1, c4, Faint(c2), c2, Faint(c1), Faint(c4)};
    ZeFont* own = drawer.GetStyleFont(-1);
    ZeFont* bold = drawer.GetStyleFont(0);
    ZeFont* small = drawer.GetStyleFont(3);
    // The bold and small fonts fall back to the control's own font. That one may be null too, so
    // each text below still checks its font.
    if (bold == nullptr)
        bold = own;
    if (small == nullptr)
        small = own;
    constexpr uint8_t kCentred = ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine;
    constexpr uint8_t kLeft = ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine;
    const ZeAudioPluginModular& plugin = *m_owner;
    const int32_t lanes = static_cast<int32_t>(m_lanes.size());

    // The cells.
    for (int32_t row = 0; row < plugin.RowCount; ++row)
        for (int32_t lane = 0; lane < lanes; ++lane)
        {
            const ZeRect cell = CellRect(lane, row);
            ZeAudioPluginModular::Module* module = plugin.GetModuleAt(lane, row);
            if (module == nullptr)
            {
                drawer.Rectangle(cell, outline, BlendMode::AlphaBlend);
                continue;
            }
            const bool selected = lane == plugin.SelectedLane && row == plugin.SelectedRow;
            // Disabled is tested first, so a module that is both disabled and bypassed is painted
            // as disabled.
            const int32_t state = !module->Enabled.IsOn() ? 2 : (module->GetPlugin().IsBypassed() ? 1 : 0);
            const ZeColor fill = fills[state * 2 + (selected ? 1 : 0)];
            drawer.FillRectangle(cell, fill, BlendMode::AlphaBlend);
            const ZeColor text = module->Mute ? c2 : Contrast(fill);
            const ZeString& label = module->Renamed ? module->Name : module->GetType().displayName;
            ZeFont* font = selected ? bold : own;
            const ZeRect clip = drawer.GetClipRect();
            // The label is clipped to the part of its cell that is also inside the current clip,
            // so a long name does not run into its neighbours. The old clip is put back right
            // after, because the feedback mark below lies outside the cell.
            const ZeRect visible{std::max(clip.x1, cell.x1), std::max(clip.y1, cell.y1), std::min(clip.x2, cell.x2),
                                 std::min(clip.y2, cell.y2)};
            if (font != nullptr && visible.x1 <= visible.x2 && visible.y1 <= visible.y2)
            {
                drawer.SetClipRect(visible);
                drawer.AlignedTextOut(*font, cell, label, kCentred, text, BlendMode::AlphaBlend);
                drawer.SetClipRect(clip);
            }
            // A negative channel means no feedback mark; channel 0 is shown as 1. The triangle
            // points right from the cell's right edge and is one and a half times as wide as its
            // number, so a text of 8 pixels gives 12.
            if (module->FeedbackChannel >= 0 && small != nullptr)
            {
                const ZeString number = NumberText(module->FeedbackChannel + 1);
                const int32_t w = small->GetTextWidth(number) * 3 / 2;
                drawer.FillTriangle(ZePoint{cell.x2, cell.y2}, ZePoint{cell.x2 + w, (cell.y1 + cell.y2) / 2},
                                    ZePoint{cell.x2, cell.y1}, fill, BlendMode::AlphaBlend);
                drawer.AlignedTextOut(*small, ZeRect{cell.x2, cell.y1, cell.x2 + w, cell.y2}, number, kLeft, text,
                                      BlendMode::AlphaBlend);
            }
        }

    // The input labels above the grid.
    if (m_showInputs && bold != nullptr)
    {
        const int32_t inputs = plugin.GetInputBusCount();
        const int32_t boxes = static_cast<int32_t>(plugin.NetworkInputs.size());
        for (int32_t i = 0; i < boxes; ++i)
        {
            int32_t lane = 0;
            // With two inputs the first label goes above lane 0 and the other above lane 3. With
            // three or more, label i sits above lane i; a single input uses lane 0.
            if (inputs == 2)
                lane = i == 0 ? 0 : 3;
            else if (inputs > 2 && i < inputs)
                lane = i;
            // A plug-in with fewer lanes than the label's has no column for it.
            if (lane >= lanes)
                continue;
            const ZeRect box = CellRect(lane, -1);
            drawer.Rectangle(box, c1, BlendMode::AlphaBlend);
            drawer.AlignedTextOut(*bold, box, plugin.NetworkInputs[static_cast<size_t>(i)], kCentred, c1,
                                  BlendMode::AlphaBlend);
        }
    }

    // The output row.
    for (int32_t lane = 0; lane < lanes; ++lane)
    {
        const ZeRect box = CellRect(lane, plugin.RowCount);
        // A lane without an entry in LaneOutputEnabled is drawn as disabled, and ToggleOutput
        // ignores a click on it.
        const bool on = lane < static_cast<int32_t>(plugin.LaneOutputEnabled.size()) &&
                        plugin.LaneOutputEnabled[static_cast<size_t>(lane)] != 0;
        ZeColor text = ZeColor::FromRGBA(0, 0, 0, 255);
        if (on)
        {
            drawer.FillRectangle(box, c1, BlendMode::AlphaBlend);
            text = Contrast(c1);
        }
        else
        {
            drawer.Rectangle(box, c1, BlendMode::AlphaBlend);
        }
        if (own != nullptr)
            drawer.AlignedTextOut(*own, box, NumberText(lane + 1), kCentred, text, BlendMode::AlphaBlend);
    }

    // The connections: the copy the last plan change handed over, taken without the process lock,
    // so that a block never waits for a paint.
    const std::vector<ZeAudioPluginModular::Connection> connections = plugin.CopyPaintedConnections();
    const int32_t inputSlotRow = m_showInputs ? -1 : 0;
    for (const ZeAudioPluginModular::Connection& c : connections)
    {
        if (c.sourceLane < 0 || c.targetLane < 0 || c.sourceLane >= lanes || c.targetLane >= lanes)
            continue;
        // The network input (row -1) leaves from the input row, or from the grid's top edge without it.
        const int32_t sourceRow = std::max(c.sourceRow, inputSlotRow);
        // When no inputs are shown, a network input takes its x from the module cell in row 0 of
        // its lane, while its y is the top of the client area.
        const ZeRect from = CellRect(c.sourceLane, sourceRow);
        const ZeRect to = CellRect(c.targetLane, c.targetRow);
        const int32_t fromY = c.sourceRow < 0 && !m_showInputs ? clientRect.y1 : from.y2;
        // The position is a fraction of the cell's width: 0.5 in a cell from 6 to 66 starts the
        // line at x = 36. Lines leave at the bottom of the source and arrive at the top of the
        // target.
        const ZePoint a{from.x1 + static_cast<int32_t>((from.x2 - from.x1) * c.sourcePosition), fromY};
        const ZePoint b{to.x1 + static_cast<int32_t>((to.x2 - to.x1) * c.targetPosition), to.y1};
        drawer.Line(a, b, ZePen{c.kind > 0 ? c4 : c1, 1, BlendMode::AlphaBlend});
    }
}

// The flag is written before RebuildLocked, so the rebuild already sees the new state of the
// output.
void ZeModularGrid::ToggleOutput(int32_t lane)
{
    if (lane < 0 || lane >= static_cast<int32_t>(m_owner->LaneOutputEnabled.size()))
        return;
    uint8_t& flag = m_owner->LaneOutputEnabled[static_cast<size_t>(lane)];
    flag = flag != 0 ? 0 : 1;
    m_owner->RebuildLocked();
    Invalidate();
}

// Returns true when the press has been used up, and OnMessage then neither selects the module nor
// opens its settings. The keys are tested in the order Ctrl, Alt, Shift and the first one held
// wins, so Ctrl with Alt bypasses the module and does not delete it. This holds for left and right
// presses alike.
bool ZeModularGrid::HandleModifiedClick(Cell cell, uint8_t modifiers)
{
    ZeAudioPluginModular::Module* module = m_owner->GetModuleAt(cell.lane, cell.row);
    if (module == nullptr)
        return false;
    if ((modifiers & kModifierControl) != 0)
    {
        module->GetPlugin().SetBypass(!module->GetPlugin().IsBypassed());
        Invalidate();
        return true;
    }
    if ((modifiers & kModifierAlt) != 0)
    {
        // The module pointer must not be used after this call, so only the owner is addressed from
        // here on.
        m_owner->DeleteModule(cell.lane, cell.row, true);
        m_owner->OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{m_owner, 0});
        Invalidate();
        return true;
    }
    if ((modifiers & kModifierShift) != 0)
    {
        ZeAudioPluginModularEditor::Of(*m_owner).ExternalEditor(cell.lane, cell.row);
        return true;
    }
    return false;
}

// Handles the end of a drag first, then moves, then presses on a cell. What it does not use goes
// to the base class; a press used here returns 1.
int32_t ZeModularGrid::OnMessage(ZeControlMessage& message)
{
    const int32_t code = message.code;
    // Relies on the order of the message codes: the mouse messages must be numbered up to and
    // including MouseMove, or their cell is not worked out.
    const bool mouse = code <= ZeControlMessage::MouseMove;
    // Messages carry window coordinates; the cells are laid out in the grid's own.
    const Cell cell =
        mouse ? CellFromPoint(ZePoint{message.x - windowPosition.x, message.y - windowPosition.y}) : Cell{};
    if (code == ZeControlMessage::LeftUp || code == ZeControlMessage::FocusLost)
    {
        m_drag = false;
        return ZeControl::OnMessage(message);
    }
    if (code == ZeControlMessage::MouseMove)
    {
        // Ends a drag whose release did not reach the grid, so that the module does not go on
        // following the pointer with no button held.
        if (!flags.leftPressed)
            m_drag = false;
        // The module moves while the pointer does, not on release. A target must be an empty
        // module cell; gaps, the output row and occupied cells leave the module where it is, and
        // so does its own cell, since it is occupied.
        if (m_drag && cell.lane >= 0 && cell.row < m_owner->RowCount &&
            m_owner->GetModuleAt(cell.lane, cell.row) == nullptr)
        {
            m_owner->MoveModule(m_owner->SelectedLane, m_owner->SelectedRow, cell.lane, cell.row);
            // The selection has to follow each step because the next move starts from it: dragging
            // from lane 0 over lane 1 to lane 2 makes two moves, the second from lane 1.
            m_owner->SelectedLane = cell.lane;
            m_owner->SelectedRow = cell.row;
            Invalidate();
        }
        return ZeControl::OnMessage(message);
    }
    if (!mouse || cell.lane < 0)
        return ZeControl::OnMessage(message);

    const bool outputRow = cell.row == m_owner->RowCount;
    // Null stands for the output row as well as for an empty cell, so the cases below test
    // outputRow before they look at the module.
    ZeAudioPluginModular::Module* module = outputRow ? nullptr : m_owner->GetModuleAt(cell.lane, cell.row);
    switch (code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::RightDown:
        if (outputRow)
            ToggleOutput(cell.lane);
        else if (module != nullptr)
        {
            if (HandleModifiedClick(cell, message.modifiers))
                return 1;
            // A right press opens the module's settings and leaves the selection as it is; a left
            // press selects the module and starts a drag.
            if (code == ZeControlMessage::RightDown)
            {
                OpenSettings(cell);
                return 1;
            }
            // The selection is set before the event fires, because the designer's handler shows
            // the editor of the selected module.
            m_owner->SelectedLane = cell.lane;
            m_owner->SelectedRow = cell.row;
            FireChangeEvent();
            Invalidate();
            m_drag = true;
        }
        else
            OpenBrowser(cell);
        return 1;
    // A second quick press on an output toggles it once more, as a single press does. On a module
    // it switches Enabled, and the network is rebuilt with the new state before the repaint.
    case ZeControlMessage::LeftDoubleClick:
        if (outputRow)
            ToggleOutput(cell.lane);
        else if (module != nullptr)
        {
            module->Enabled.SetNormalizedValue(module->Enabled.IsOn() ? 0.0 : 1.0);
            m_owner->RebuildLocked();
            Invalidate();
        }
        else
            OpenBrowser(cell);
        return 1;
    case ZeControlMessage::MiddleDown:
        if (!outputRow)
            ZeAudioPluginModularEditor::Of(*m_owner).ExternalEditor(cell.lane, cell.row);
        return 1;
    default: return ZeControl::OnMessage(message);
    }
}

// A running drag decides first, so its code also holds over gaps and outside the cells. The point
// goes to CellFromPoint unchanged, so it must be in the grid's own coordinates, unlike the
// positions in OnMessage.
int32_t ZeModularGrid::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    if (m_drag)
        return 9;
    const Cell cell = CellFromPoint(point);
    if (cell.lane < 0)
        return ZeControl::GetHitTestCode(point, cursor);
    // Alt on a module deletes it (OnMessage), so the pointer says so before the press.
    if (cell.row < m_owner->RowCount && m_owner->GetModuleAt(cell.lane, cell.row) != nullptr &&
        (GetModifierKeys() & kModifierAlt) != 0)
        return 7;
    return 4;
}

void ZeModularGrid::OpenSettings(Cell cell)
{
    ZeAudioPluginModular::Module* module = m_owner->GetModuleAt(cell.lane, cell.row);
    // The previous window goes first, even when the cell turns out to be empty, so a settings
    // window for another module does not stay open beside this request.
    m_settings.reset();
    if (module == nullptr)
        return;
    m_settings = std::make_unique<ZeModularProcessorSettings>(*m_owner, *module);
    m_settings->ChangeEvent.AddHandler(this,
                                       [this](ZeControlEventArgs&)
                                       {
                                           m_owner->RebuildLocked();
                                           // A renamed module renames its parameters, so the host
                                           // and the multiparameter links read them anew.
                                           m_owner->ActualiseAfterChange();
                                           Invalidate();
                                       });
    // The cell is captured by value, not the module. OnSettingsResult looks the module up again,
    // as the cell may hold something else by the time the result arrives.
    m_settings->ItemChosenEvent.AddHandler(this, [this, cell](ZeControlEventArgs& args)
                                           { OnSettingsResult(cell, args.code); });
    m_settings->ShowAtCursor();
}

// Acts only if the cell still holds the module the window was opened for. The two are compared by
// address, so if that module was dragged from lane 0 to lane 1 meanwhile, the result is dropped.
void ZeModularGrid::OnSettingsResult(Cell cell, int64_t result)
{
    // The window is closed by now; the module may have moved or gone while it was open.
    if (m_settings == nullptr || m_owner->GetModuleAt(cell.lane, cell.row) != &m_settings->GetModule())
        return;
    if (result == ZeModularProcessorSettings::kShowInPopup)
    {
        ZeAudioPluginModularEditor::Of(*m_owner).ExternalEditor(cell.lane, cell.row);
        m_owner->RebuildLocked();
    }
    else if (result == ZeModularProcessorSettings::kDelete)
    {
        // The change event follows the deletion so that the designer's panel is updated for a
        // selection whose module may just have gone.
        m_owner->DeleteModule(cell.lane, cell.row, true);
        FireChangeEvent();
    }
    // Both actions end with the same two notices, sent after the network has changed. Any other
    // result just repaints the grid.
    if (result == ZeModularProcessorSettings::kShowInPopup || result == ZeModularProcessorSettings::kDelete)
    {
        m_owner->OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{m_owner, 0});
        m_owner->NotifyStructureChanged();
    }
    Invalidate();
}

void ZeModularGrid::OpenBrowser(Cell cell)
{
    // The choice arrives later through an event that carries no cell, so the cell is kept here for
    // OnBrowserChoice.
    m_browserCell = cell;
    // Destroys the old browser before the new one is built. The assignment alone would build the
    // second while the first still exists.
    m_browser.reset();
    // In the voiced mode the browser shows the voiced processors' help.
    m_browser = std::make_unique<ZeProcessorPasteBrowser>(this, *m_owner, m_owner->IsInactiveInstance(),
                                                          ZeProcessorBrowser::Filter());
    m_browser->ItemChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args) { OnBrowserChoice(args.code); });
    m_browser->ShowAtCursor();
}

// Turns the browser's choice into a module in the remembered cell. The value is either the paste
// choice or kFirstEntryChoice plus an index into the processor types; any other value changes
// nothing but still repaints.
void ZeModularGrid::OnBrowserChoice(int64_t value)
{
    const Cell cell = m_browserCell;
    // The cell was stored when the browser opened, so it is checked against the present number of
    // rows before use.
    if (cell.lane < 0 || cell.row < 0 || cell.row >= m_owner->RowCount)
        return;
    const std::vector<const ZeProcessorType*>& types = m_owner->GetProcessorTypes();
    if (value == ZeProcessorBrowser::kPasteChoice)
    {
        // Everything is read before anything changes: a text that names no type or whose settings
        // do not parse creates nothing and is reported.
        try
        {
            // The text the browser read when it offered the processor: its Paste button names it.
            const ZeString text = m_browser != nullptr ? m_browser->GetClipboardText() : ZeClipboard::GetText();
            const ZeProcessorType* type = ZeProcessorClipboardText::FindType(*m_owner, text);
            if (type == nullptr)
                throw ZeException(ZeString("ZeModularGrid::OnBrowserChoice"),
                                  ZeFormatter(ZeString("Module with id {0} has not been found."))
                                      .AddString(ZeProcessorClipboardText::TypeNameOf(text)));
            ZeXMLElement settings{ZeString("Settings")};
            ZeProcessorClipboardText::ReadSettings(text, settings);
            // Covers the notice before the change, the placing, the loading and a possible undo.
            // On a failure it is destroyed as the exception leaves this block, so the error box
            // opens after the edit has ended.
            ZeStructuralEdit edit(*m_owner, true);
            m_owner->OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{m_owner, 0});
            // Placed with false, with NotifyNetworkChanged called once the settings are loaded.
            // The branch for listed processors passes true and makes no such call.
            ZeAudioPluginModular::Module* module = m_owner->PlaceModule(cell.lane, cell.row, *type, false);
            ZeStoreContext load{0, &settings};
            try
            {
                module->Store(load);
            }
            catch (const ZeException&)
            {
                // Settings that fail half way take the new module with them.
                m_owner->DeleteModule(cell.lane, cell.row, false);
                m_owner->RebuildLocked();
                // Passed on to the outer handler, which reports it: the undo happens here, the
                // message there.
                throw;
            }
            m_owner->NotifyNetworkChanged(cell.lane, cell.row);
        }
        catch (const ZeException& failure)
        {
            ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 24), ZeString());
        }
    }
    else if (value >= ZeProcessorBrowser::kFirstEntryChoice &&
             value - ZeProcessorBrowser::kFirstEntryChoice < static_cast<int64_t>(types.size()))
    {
        // The offset is taken off to get the index: kFirstEntryChoice + 2 picks types[2]. The
        // condition above has already checked both ends of the range.
        const ZeProcessorType& type = *types[static_cast<size_t>(value - ZeProcessorBrowser::kFirstEntryChoice)];
        try
        {
            m_owner->PlaceModule(cell.lane, cell.row, type, true);
            // The selection moves only after PlaceModule has returned, so a failure leaves the old
            // selection in place.
            m_owner->SelectedLane = cell.lane;
            m_owner->SelectedRow = cell.row;
        }
        catch (const ZeException& failure)
        {
            ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 24), ZeString());
        }
    }
    Invalidate();
}
