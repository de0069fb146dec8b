// ZeABCDMorphingEditor: gathering the corner values, the blend, the pad's pointer handling and its
// painting.
#include "plugin/editors/window/ZeABCDMorphingEditor.h"

#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Passed to both lock guards in ApplyMorph, so the two locks are requested in the same mode.
constexpr int32_t kExclusive = 1;
/// The handle's half size: the centre sits 8 pixels inside every edge at the extremes.
constexpr int32_t kInset = 8;

/// Loads or saves the plug-in's whole state through the element.
void StoreState(ZeAudioPlugin& plugin, ZeXMLElement& element, bool saving)
{
    // Only saving empties and renames the element; on loading its content is the input and must
    // stay as it is.
    if (saving)
    {
        element.Clear();
        element.SetName(plugin.GetSettingsRootName());
    }
    // The root flag is added in both directions and the other flags are kept, so loading a slot
    // also changes that slot's own element.
    element.SetFlags(static_cast<uint8_t>(element.GetFlags() | ZeXMLElement::kRootFlag));
    ZeStoreContext context{saving ? ZeStoreContext::kSaving : 0, &element};
    plugin.StoreSettingsSnapshot(context);
}
} // namespace

// The plug-in is used from the first steps on and must not be null; the parent may be. The loop
// below loads each slot into the live plug-in to read its values, so the saving before it and the
// reload after it must keep their places.
ZeABCDMorphingEditor::ZeABCDMorphingEditor(ZeControl* parent, ZeAudioPlugin* plugin)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("ZeABCDMorphingEditor"))
    , m_plugin(plugin)
{
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    InitializeAsWindow(parent, ZeString("ABCD morphing"));
    minimalClientSize = {300, 300};

    // The handle opens on the corner of the current slot. Any other slot leaves it in the middle,
    // at the 0.5 defaults.
    switch (plugin->GetAHCurrent())
    {
    case 0: positionX = 0.0, positionY = 0.0; break;
    case 1: positionX = 1.0, positionY = 0.0; break;
    case 2: positionX = 0.0, positionY = 1.0; break;
    case 3: positionX = 1.0, positionY = 1.0; break;
    default: break;
    }
    // Saved before the loop reads the slots, so that the current corner holds the latest edits.
    plugin->SaveCurrentAHSlot();
    StoreState(*plugin, stateSnapshot, true);

    const int32_t count = plugin->GetParameterCount();
    // One row for each host parameter; a negative count gives an empty table.
    cornerValues.assign(static_cast<size_t>(std::max(count, 0)), {0.0, 0.0, 0.0, 0.0});
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        ZeXMLElement& stored = plugin->GetAHSlot(slot);
        const bool empty = stored.GetAttributeCount() == 0 && stored.GetSubItemCount() == 0;
        // Loading only marks the element as a root, as the slot switch does with the initial state.
        StoreState(*plugin, empty ? const_cast<ZeXMLElement&>(plugin->GetAHInitialState()) : stored, false);
        for (int32_t j = 0; j < count; ++j)
        {
            ZeAudioPluginBase::Parameter* record = plugin->GetRecord(j);
            // The column is the slot number, 0 to 3 for A to D, which is the order ApplyMorph
            // hands to Blend. A parameter that is missing keeps its row with 0.0, so that rows and
            // host indexes stay aligned.
            cornerValues[static_cast<size_t>(j)][static_cast<size_t>(slot)] =
                record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
        }
    }
    // Puts back the state that the loop replaced slot by slot.
    StoreState(*plugin, stateSnapshot, false);
}

ZeABCDMorphingEditor::~ZeABCDMorphingEditor() = default;

// Blends down the left and right edges by y, then across by x. With a 0.2, b 0.6, c 0.4, d 1.0 at
// x 0.5, y 0.25, the left edge gives 0.25, the right 0.7 and the result is 0.475.
double ZeABCDMorphingEditor::Blend(double a, double b, double c, double d, double x, double y) noexcept
{
    const double left = a + y * (c - a);
    const double right = b + y * (d - b);
    return left + x * (right - left);
}

void ZeABCDMorphingEditor::ApplyMorph()
{
    ZeAudioPlugin& plugin = *m_plugin;
    {
        // Both locks for the whole pass, so that the parameters change together; the wait lasts at
        // most the block in progress. A try would drop the step of a drag that meets a block, and
        // a last step dropped so leaves the parameters away from the handle.
        ZeLockGuard pluginLock(plugin.GetPluginLock(), true, kExclusive);
        // Taken after the plug-in lock; code that holds both must keep this order, or two threads
        // can wait for each other.
        ZeLockGuard processLock(plugin.GetProcessLock(), true, kExclusive);
        // The table was sized at construction, so the smaller count keeps the index inside it if
        // the parameter count has changed since.
        const int32_t count = std::min(plugin.GetParameterCount(), static_cast<int32_t>(cornerValues.size()));
        ZeAudioPluginInterface* host = plugin.GetHostInterface();
        for (int32_t j = 0; j < count; ++j)
        {
            ZeAudioPluginBase::Parameter* record = plugin.GetRecord(j);
            if (record == nullptr || record->parameter == nullptr ||
                !record->parameter->HasFlag(ZeParameterFlag::Morphable))
                continue;
            const std::array<double, 4>& v = cornerValues[static_cast<size_t>(j)];
            const double value = Blend(v[0], v[1], v[2], v[3], positionX, positionY);
            // Compared with the parameter's present value, so a parameter that is already in place
            // causes no automation to the host.
            if (std::fabs(value - record->parameter->GetNormalisedValue()) <= 1e-5)
                continue;
            plugin.SetParameterValue(j, value);
            if (host != nullptr)
                host->SendAutomation(j, value);
        }
    }
    // Runs after the block above has released both locks, and also when no parameter moved.
    plugin.SetParametersChanged(true);
    plugin.RefreshParameterValues();
}

ZePoint ZeABCDMorphingEditor::GetHandleCentre() const noexcept
{
    const ZeRect r = clientRect;
    // The span is 15 less than the edge distance because the handle reaches 8 pixels left of its
    // centre and 7 right. For edges 0 and 299, positions 0, 0.5 and 1 give 8, 150 and 292, and the
    // handle ends at 299.
    return ZePoint{r.x1 + kInset + static_cast<int32_t>((r.x2 - r.x1 - 15) * positionX),
                   r.y1 + kInset + static_cast<int32_t>((r.y2 - r.y1 - 15) * positionY)};
}

bool ZeABCDMorphingEditor::IsOnHandle(ZePoint p) const noexcept
{
    const ZePoint c = GetHandleCentre();
    return p.x >= c.x - kInset && p.x <= c.x + 7 && p.y >= c.y - kInset && p.y <= c.y + 7;
}

int32_t ZeABCDMorphingEditor::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // Tested first, because the clamped handle can lag behind the pointer during a drag.
    if (dragging)
        return 13;
    if (IsOnHandle(point))
        return 9;
    return ZeControl::GetHitTestCode(point, cursor);
}

void ZeABCDMorphingEditor::MoveTo(ZePoint centre)
{
    const ZeRect r = clientRect;
    // At least 1, so that a very small pad does not divide by zero.
    const double w = std::max(r.x2 - r.x1 - 15, 1);
    const double h = std::max(r.y2 - r.y1 - 15, 1);
    // The inverse of GetHandleCentre: for edges 0 and 299, centre 150 gives (150 - 8) / 284 = 0.5.
    // The clamp holds the handle at the edge when the pointer leaves the pad.
    positionX = std::clamp((centre.x - r.x1 - kInset) / w, 0.0, 1.0);
    positionY = std::clamp((centre.y - r.y1 - kInset) / h, 0.0, 1.0);
    Invalidate();
    ApplyMorph();
}

int32_t ZeABCDMorphingEditor::OnMessage(ZeControlMessage& message)
{
    const ZePoint p{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        const ZeRect r = clientRect;
        if (p.x < r.x1 || p.y < r.y1 || p.x > r.x2 || p.y > r.y2)
            break;
        // A press on the handle leaves it where it is; elsewhere the handle jumps there and the
        // blend is applied at once.
        if (!IsOnHandle(p))
            MoveTo(p);
        // Read back after the move, because clamping may keep the centre away from the pointer.
        // With a left edge of 0, a press at x 2 puts the centre at 8 and the offset at -6, so
        // moving to x 12 gives 18.
        const ZePoint moved = GetHandleCentre();
        grabOffset = ZePoint{p.x - moved.x, p.y - moved.y};
        dragging = true;
        // Keeps the moves and the release coming here when the pointer leaves the window.
        SetCapture();
        return 1;
    }
    case ZeControlMessage::MouseMove:
        if (!dragging)
            break;
        MoveTo(ZePoint{p.x - grabOffset.x, p.y - grabOffset.y});
        return 1;
    case ZeControlMessage::LeftUp:
        if (!dragging)
            break;
        dragging = false;
        ReleaseCapture();
        return 1;
    default: break;
    }
    return ZeControl::OnMessage(message);
}

void ZeABCDMorphingEditor::PaintContents(ZeDrawer& drawer)
{
    ZeControl::PaintContents(drawer);
    const ZeRect r = clientRect;
    // The guides: both diagonals and both centre lines, faint, and the centre dot.
    const ZeColor guide = GetColor(4);
    ZeColor faint = guide;
    // The sum is computed as int, so full alpha does not wrap: (255 + 1) * 5 / 16 = 80.
    faint.a = static_cast<uint8_t>((faint.a + 1) * 5 / 16);
    const ZePen pen{faint, 1, BlendMode::AlphaBlend};
    const ZePoint centre{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    drawer.Line(ZePoint{r.x1, r.y1}, ZePoint{r.x2, r.y2}, pen);
    drawer.Line(ZePoint{r.x1, r.y2}, ZePoint{r.x2, r.y1}, pen);
    drawer.Line(ZePoint{centre.x, r.y1}, ZePoint{centre.x, r.y2}, pen);
    drawer.Line(ZePoint{r.x1, centre.y}, ZePoint{r.x2, centre.y}, pen);
    drawer.FillCircle(centre, 3, guide, BlendMode::AlphaBlend);

    // The corners: a 17-pixel square each with its slot's letter in the middle.
    const ZeColor black = ZeColor::FromRGBA(0, 0, 0, 255);
    const struct
    {
        const char* letter;
        int32_t x;
        int32_t y;
    } corners[] = {{"A", r.x1, r.y1}, {"B", r.x2 - 16, r.y1}, {"C", r.x1, r.y2 - 16}, {"D", r.x2 - 16, r.y2 - 16}};
    ZeFont* font = GetFont();
    for (const auto& c : corners)
    {
        const ZeRect box{c.x, c.y, c.x + 16, c.y + 16};
        drawer.FillRectangle(box, guide, BlendMode::AlphaBlend);
        // Without a font the squares are still drawn, just without letters.
        if (font != nullptr)
            drawer.AlignedTextOut(*font, box, ZeString::FromUTF8(c.letter),
                                  ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle, black, BlendMode::AlphaBlend);
    }

    // The point: a translucent disc with its outline and a solid centre.
    const ZeColor point = GetColor(1);
    // Painted last, so that the handle stays visible over a corner square.
    const ZePoint h = GetHandleCentre();
    ZeColor disc = point;
    disc.a = static_cast<uint8_t>((disc.a + 1) * 60 / 256);
    drawer.FillCircle(h, kInset, disc, BlendMode::AlphaBlend);
    drawer.Circle(h, kInset, point, BlendMode::AlphaBlend);
    drawer.FillCircle(h, 2, point, BlendMode::AlphaBlend);
}
