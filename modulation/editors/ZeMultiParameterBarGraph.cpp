// ZeMultiParameterBarGraph: painting the bars, the pointer handling, the value entry and the bar menu.
#include "modulation/editors/ZeMultiParameterBarGraph.h"

#include "controls/menus/ZeMenu.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Paints one bar per multiparameter and turns pointer input into new values. OnPointer renews the
// mapping, finds the bar under the pointer and passes the event on to dragging, value entry or the
// right button's action; each edit sets the value, raises ChangeEvent with the bar's index as its
// code and then repaints. Painting reads its data through GetBar, which prefers the list "bars"
// when it is filled, while the pointer side works on "items" only. Drag and right-button state is
// kept per pointer, for ids 0 to 15.
bool AskWithEditDialog(ZeControl* owner, const ZeString& prompt, ZeString& text)
{
    return EditDialog(owner, prompt, text);
}

// Marks a missing origin: GetBar stores it when the origin is off, and Paint then uses
// fallbackOrigin.
constexpr double kNoValue = 1.7e308;

// Clamped first, because converting a double beyond the int32_t range is undefined. The cast cuts
// toward zero: 2.7 gives 2 and -2.7 gives -2.
int32_t BarTrunc(double v) noexcept
{
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

/// (alpha + 1) x factor / 256, as every alpha scaling of the editor.
uint8_t BarScaleAlpha(uint8_t alpha, int32_t factor) noexcept
{
    // For an opaque alpha the result is the factor itself: 256 x 80 / 256 = 80. Alpha 99 with
    // factor 80 gives 8000 / 256, cut to 31.
    return static_cast<uint8_t>(((alpha + 1) * factor) / 256);
}
} // namespace

// A replaceable hook for asking the user; with a null pointer EnterValue changes nothing.
bool (*ZeMultiParameterBarGraph::s_askValue)(ZeControl*, const ZeString&, ZeString&) = &AskWithEditDialog;

ZeMultiParameterBarGraph::ZeMultiParameterBarGraph() noexcept
{
    flags |= kInteractive;
}

// A rendered label together with the text it was made from; comparing that text tells whether the
// mask is still current.
struct ZeMultiParameterBarGraph::TextMask
{
    ZeString text;
    ZeAlphaMask mask;
};

// Defined here, after TextMask is complete, because the unique_ptrs to it need the full type to
// delete their masks.
ZeMultiParameterBarGraph::~ZeMultiParameterBarGraph() = default;

void ZeMultiParameterBarGraph::UpdateTransform(ZeGraphEditor& editor)
{
    // The range has to be filled in before Update works out the mapping from it.
    GetRange(mapping.minX, mapping.maxX, mapping.minY, mapping.maxY);
    mapping.Update(editor, flags);
}

int32_t ZeMultiParameterBarGraph::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    return OnPointer(editor, message);
}

// Answers the bar at a point relative to the editor, or -1. With 4 bars, t = 0.6 gives 2.4 and so
// bar 2; t = 1.0 gives 4 and misses. Horizontal bars count from the top, hence the reversed y.
int32_t ZeMultiParameterBarGraph::BarAt(ZePoint point) const noexcept
{
    const int32_t count = static_cast<int32_t>(items.size());
    const double t = verticalBars ? mapping.DataX(point.x) : 1.0 - mapping.DataY(point.y);
    // Truncation toward zero: a position just before the first bar still hits it.
    const double scaled = std::trunc(t * count);
    // Written as a negation so that a NaN is rejected too.
    if (!(scaled >= 0.0) || scaled >= count)
        return -1;
    return static_cast<int32_t>(scaled);
}

void ZeMultiParameterBarGraph::SetBarValue(int32_t bar, double value)
{
    if (bar >= 0 && bar < static_cast<int32_t>(items.size()))
        items[static_cast<size_t>(bar)]->SetValue(value);
}

void ZeMultiParameterBarGraph::ResetBarToDefault(ZeGraphEditor& editor, int32_t bar)
{
    // Tested again here because a menu choice comes with an index remembered from an earlier
    // click.
    if (bar < 0 || bar >= static_cast<int32_t>(items.size()))
        return;
    ZeMultiParameter& multi = *items[static_cast<size_t>(bar)];
    multi.SetValue(multi.Value.GetDefault());
    ZeControlEventArgs args;
    args.code = bar;
    ChangeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

// Answers 1 when the event was used and 0 when it was not. Without items, or with a pointer id
// outside 0 to 15, nothing is touched.
int32_t ZeMultiParameterBarGraph::OnPointer(ZeGraphEditor& editor, ZeControlMessage& message)
{
    const int32_t count = static_cast<int32_t>(items.size());
    if (count <= 0 || message.pointerId < 0 || message.pointerId >= 16)
        return 0;
    // Renewed for every event, since the editor may have been resized or zoomed since the last
    // one.
    UpdateTransform(editor);
    const ZePoint at{message.x - editor.windowPosition.x, message.y - editor.windowPosition.y};
    PointerState& state = m_pointers[message.pointerId];
    // Found anew for each event, so a plain drag can sweep across the bars and set each one it
    // passes.
    int32_t bar = BarAt(at);
    const auto enabled = [this](int32_t i)
    { return i >= 0 && i < static_cast<int32_t>(items.size()) && items[static_cast<size_t>(i)]->Enabled.IsOn(); };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (bar >= 0 && (message.modifiers & kModifierShift) != 0)
        {
            EnterValue(editor, bar);
            return 1;
        }
        // The press falls through into the move handling, so the bar takes its value at once.
        // Setting m_last to the same point makes the first fine step zero.
        state.dragging = true;
        state.lockedBar = -1;
        m_last = at;
        [[fallthrough]];
    case ZeControlMessage::MouseMove:
        if (state.dragging)
        {
            // With Ctrl held the drag stays on the first bar it hit, even if the pointer leaves
            // it. A miss (-1) is tried again at the next move. The lock outlasts a release of Ctrl
            // and ends with the next left press or a lost capture.
            if ((message.modifiers & kModifierControl) != 0)
            {
                if (state.lockedBar < 0)
                    state.lockedBar = bar;
                bar = state.lockedBar;
            }
            if (enabled(bar))
            {
                DragTo(editor, bar, at, message.modifiers, message.pointerId);
                return 1;
            }
        }
        // A move that sets nothing goes on as the right button's handling.
        return RightHandling(editor, state, enabled(bar) ? bar : -1, message.modifiers);
    case ZeControlMessage::RightDown:
    case ZeControlMessage::RightDoubleClick:
        // A double click does not set the held state itself, so it acts only if that is already
        // set.
        if (message.code == ZeControlMessage::RightDown)
            state.rightHeld = true;
        return RightHandling(editor, state, enabled(bar) ? bar : -1, message.modifiers);
    case ZeControlMessage::LeftUp:
        // A release is used only if its press began a drag here; the right button below follows
        // the same rule.
        if (!state.dragging)
            return 0;
        state.dragging = false;
        return 1;
    case ZeControlMessage::RightUp:
        if (!state.rightHeld)
            return 0;
        state.rightHeld = false;
        return 1;
    case ZeControlMessage::CaptureLost:
        // Every pointer is reset, so no drag or held button lives on if its release never arrives.
        for (PointerState& s : m_pointers)
            s = PointerState{};
        return 0;
    default: return 0;
    }
}

// Sets one bar from the pointer. With Ctrl the value moves relative to its present one; without it
// the value follows the pointer's position directly. The caller has already checked that the bar
// exists and is enabled.
void ZeMultiParameterBarGraph::DragTo(ZeGraphEditor& editor, int32_t bar, ZePoint point, uint8_t modifiers,
                                      int32_t pointer)
{
    ZeMultiParameter& multi = *items[static_cast<size_t>(bar)];
    double value;
    if ((modifiers & kModifierControl) != 0)
    {
        // Fine: 0.1 % of the range per pixel, up or right increasing.
        const int32_t d = verticalBars ? m_last.y - point.y : point.x - m_last.x;
        // Movement across the value direction changes nothing and raises no event.
        if (d == 0)
            return;
        // With a range of 0 to 100, five pixels upward on a vertical bar add 0.5.
        value = std::clamp(multi.GetValue() + (valueMaximum - valueMinimum) * 0.001 * d, valueMinimum, valueMaximum);
        if (pointer == 0 && (point.x != m_last.x || point.y != m_last.y))
        {
            // The pointer goes back, so that a fine drag can go on without limit.
            const ZePoint back{m_last.x + editor.windowPosition.x, m_last.y + editor.windowPosition.y};
            const ZePoint placed = editor.SetCursorPosition(back, back, true);
            // Taken from where the cursor really landed, not from where it was sent, so the next
            // distance is measured correctly.
            m_last = ZePoint{placed.x - editor.windowPosition.x, placed.y - editor.windowPosition.y};
        }
        else
        {
            m_last = point;
        }
    }
    else
    {
        const double r = verticalBars ? mapping.DataY(point.y) : mapping.DataX(point.x);
        // A pointer beyond the plot is held at the nearer end of the range.
        value = std::clamp(valueMinimum + r * (valueMaximum - valueMinimum), valueMinimum, valueMaximum);
        // Snaps to evenly spaced steps: with 5 steps over 0 to 100, a value of 60 gives 0.6 x 4 =
        // 2.4, rounded to 2, and so 50. The range test prevents a division by zero. Fine drags are
        // not snapped.
        if (steps > 1 && valueMaximum > valueMinimum)
            value = valueMinimum +
                    (valueMaximum - valueMinimum) *
                        std::nearbyint((value - valueMinimum) / (valueMaximum - valueMinimum) * (steps - 1)) /
                        (steps - 1);
        // Kept up to date so that pressing Ctrl in mid-drag starts the fine movement from here.
        m_last = point;
    }
    SetBarValue(bar, value);
    ZeControlEventArgs args;
    args.code = bar;
    ChangeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

// Also reached from moves, so dragging with the right button acts on each enabled bar passed.
// While the button is held the event counts as used even off the bars.
int32_t ZeMultiParameterBarGraph::RightHandling(ZeGraphEditor& editor, const PointerState& state, int32_t bar,
                                                uint8_t modifiers)
{
    // While the right button is held, every enabled bar under the pointer gets the right action.
    if (!state.rightHeld)
        return 0;
    if (bar >= 0)
        RightAction(editor, bar, modifiers);
    return 1;
}

void ZeMultiParameterBarGraph::RightAction(ZeGraphEditor& editor, int32_t bar, uint8_t modifiers)
{
    // Ctrl together with Shift or Alt does not count. With rightClickDefault on, Ctrl alone opens
    // the menu and any other right click resets; with it off, the two are exchanged.
    const bool ctrlAlone = (modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == kModifierControl;
    const bool resets = ZeGetGlobalSettings().rightClickDefault ? !ctrlAlone : ctrlAlone;
    if (resets)
        ResetBarToDefault(editor, bar);
    else
        ShowParameterMenu(editor, bar);
}

void ZeMultiParameterBarGraph::EnterValue(ZeGraphEditor& editor, int32_t bar)
{
    ZeMultiParameter& multi = *items[static_cast<size_t>(bar)];
    ZeString text = multi.Value.GetValueText();
    ZeString prompt = ZeString::FromLatin1("Enter new value : ");
    prompt.Append(multi.Name);
    // The text goes in as the current value and comes back as the user's entry; a false answer
    // leaves the parameter as it was.
    if (s_askValue == nullptr || !s_askValue(&editor, prompt, text))
        return;
    // The entry is first turned into a share of the parameter's own range: with -24 to 24, a share
    // of 0.75 gives -24 + 0.75 x 48 = 12.
    multi.SetValue(multi.Value.GetMinimum() +
                   multi.Value.NormalizedFromText(text) * (multi.Value.GetMaximum() - multi.Value.GetMinimum()));
    ZeControlEventArgs args;
    args.code = bar;
    ChangeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

void ZeMultiParameterBarGraph::ShowParameterMenu(ZeGraphEditor& editor, int32_t bar)
{
    // Remembered for OnParameterMenu, as the choice arrives later through the event, with only the
    // item's code.
    m_menuEditor = &editor;
    m_menuBar = bar;
    ZeControl* owner = editor.window != nullptr ? editor.window : &editor;
    auto* menu = new ZeMenu(owner, ZeString("Menu"));
    menu->AddItem(new ZeMenuItem(ZeString::FromLatin1("Default value"),
                                 ZeString::FromLatin1("Resets the parameter to its default value."), kZeIconReset, 1));
    if (!editor.help.IsEmpty())
        menu->AddItem(new ZeMenuItem(ZeString::FromLatin1("Help"),
                                     ZeString::FromLatin1("Displays information about the parameter."), kZeIconHelp,
                                     2));
    menu->ChosenEvent.AddHandler(&editor, [this](ZeControlEventArgs& args)
                                 { OnParameterMenu(static_cast<int32_t>(args.code)); });
    ZeMenuOwnerSlot::Hold(owner, menu);
    menu->ShowAtCursor();
}

void ZeMultiParameterBarGraph::OnParameterMenu(int32_t value)
{
    if (m_menuEditor == nullptr)
        return;
    if (value == 1)
        ResetBarToDefault(*m_menuEditor, m_menuBar);
    else if (value == 2)
        m_menuEditor->ShowHelpWindow(true, m_menuEditor);
}

// BarAt and DragTo read mapped positions as shares from 0 to 1, so an override with another range
// would break both.
void ZeMultiParameterBarGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0.0;
    maxX = 1.0;
    minY = 0.0;
    maxY = 1.0;
}

// This count serves painting and the minimal size; the pointer handling counts "items" itself.
int32_t ZeMultiParameterBarGraph::GetCount() const noexcept
{
    return static_cast<int32_t>(bars.empty() ? items.size() : bars.size());
}

// The index has to lie below GetCount. Entries of "bars" are answered as they stand; otherwise the
// bar is put together from the parameter.
ZeMultiParameterBarGraph::Bar ZeMultiParameterBarGraph::GetBar(int32_t i) const
{
    if (!bars.empty())
        return bars[static_cast<size_t>(i)];
    ZeMultiParameter& m = *items[static_cast<size_t>(i)];
    Bar bar;
    bar.value = m.GetValue();
    bar.origin = m.OriginIsOff ? kNoValue : m.Origin;
    bar.color = m.GUIColor;
    // An advanced parameter counts as hidden unless its plug-in's view shows advanced ones;
    // without a plug-in it is hidden too. Hidden bars are still painted, only fainter.
    const bool advancedHidden =
        m.GUIAdvanced && (m.GetPlugin() == nullptr || !m.GetPlugin()->GetDeviceView().deviceAdvanced);
    bar.usable = m.Enabled.IsOn() && !advancedHidden;
    bar.name = m.GUIShowName ? m.Name : ZeString();
    bar.valueText = m.Value.GetValueText();
    return bar;
}

void ZeMultiParameterBarGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    const int32_t n = GetCount();
    if (n == 0)
        return;
    const ZeRect& plot = editor.plotRect;
    // The usable area is the plot shrunk by a pixel on every side; E is a usable extent + 1.
    const ZeRect usable{plot.x1 + 1, plot.y1 + 1, plot.x2 - 1, plot.y2 - 1};
    const double itemExtent = verticalBars ? usable.x2 - usable.x1 + 1 : usable.y2 - usable.y1 + 1;
    const double valueExtent = verticalBars ? usable.y2 - usable.y1 + 1 : usable.x2 - usable.x1 + 1;
    const double a = verticalBars ? editor.GetViewXStart() : editor.GetViewYStart();
    const double b = verticalBars ? editor.GetViewXEnd() : editor.GetViewYEnd();
    const double va = verticalBars ? editor.GetViewYStart() : editor.GetViewXStart();
    const double vb = verticalBars ? editor.GetViewYEnd() : editor.GetViewXEnd();
    // Stops an empty, reversed or NaN view before the divisions below. All early returns come
    // before the clip is changed, so none leaves it altered.
    if (!(b > a) || !(vb > va))
        return;
    // 400 pixels showing 0.25 to 0.75 make 800 pixels per unit, so 8 bars are 100 pixels wide
    // each. Bars under one pixel are not painted at all.
    const double pixelsPerUnit = itemExtent / (b - a);
    const double w = pixelsPerUnit / n;
    if (w < 1.0)
        return;

    const ZeRect clip = drawer.GetClipRect();
    drawer.SetClipRect(ZeRect{std::max(clip.x1, plot.x1), std::max(clip.y1, plot.y1), std::min(clip.x2, plot.x2),
                              std::min(clip.y2, plot.y2)});
    ZeColor style = drawer.GetStyleColor(barColorIndex);
    style.a = BarScaleAlpha(style.a, barAlpha);
    const double range = valueMaximum - valueMinimum;
    const auto mapValue = [&](double v)
    {
        // An empty value range puts everything at 0 instead of dividing by zero. For -1 to 1, a
        // value of 0.5 gives u = 0.75, or pixel 150 of 200 in an unzoomed view.
        const double u = range != 0.0 ? (v - valueMinimum) / range : 0.0;
        return BarTrunc(valueExtent * (u - va) / (vb - va));
    };
    const int32_t valueLimit = static_cast<int32_t>(valueExtent) - 1;
    ZeFont* font = drawer.GetStyleFont(0);
    const int32_t inset = verticalBars ? drawer.ScaleY(5) : drawer.ScaleX(5);
    for (int32_t i = 0; i < n; ++i)
    {
        const Bar bar = GetBar(i);
        int32_t from = BarTrunc(w * i - a * pixelsPerUnit);
        // Each bar ends one pixel before the next one starts, computed from the same product, so
        // fractional widths leave no gaps: at 12.5 pixels the bars cover 0 to 11, 12 to 24 and 25
        // to 36.
        int32_t to = BarTrunc(w * (i + 1) - a * pixelsPerUnit) - 1;
        int32_t v1 = mapValue(bar.value);
        int32_t v2 = mapValue(bar.origin >= kNoValue ? fallbackOrigin : bar.origin);
        // A value may lie on either side of its origin; the rectangles below need the smaller one
        // first.
        if (v1 > v2)
            std::swap(v1, v2);
        v1 = std::clamp(v1, 0, valueLimit);
        v2 = std::clamp(v2, 0, valueLimit);
        // A colour with nothing in its top eight bits counts as not set and gives way to the style
        // colour.
        ZeColor color = bar.color > 0xFFFFFFu ? ZeColor::FromUInt32(bar.color) : style;
        if (!bar.usable)
            color.a = BarScaleAlpha(color.a, 50);
        // Taken before the alternating fill strength, so labels are equally strong on even and odd
        // bars.
        const uint8_t textAlpha = color.a;
        ZeColor fill = color;
        if (!plainColors)
            fill.a = BarScaleAlpha(fill.a, (i % 2) == 0 ? 100 : 80);
        // Bars of at least four pixels lose one on each side, leaving a gap between neighbours: 12
        // to 24 becomes 13 to 23.
        if (to - from > 2)
        {
            ++from;
            --to;
        }
        ZeRect rect;
        ZeRect textRect;
        if (verticalBars)
        {
            // Values grow upward while y grows downward, so the larger v2 gives the upper edge.
            rect = ZeRect{usable.x1 + from, usable.y2 - v2, usable.x1 + to, usable.y2 - v1};
            textRect = ZeRect{usable.x1 + from, usable.y1 + inset, usable.x1 + to, usable.y2 - inset};
        }
        else
        {
            rect = ZeRect{usable.x1 + v1, usable.y1 + from, usable.x1 + v2, usable.y1 + to};
            textRect = ZeRect{usable.x1 + inset, usable.y1 + from, usable.x2 - inset, usable.y1 + to};
        }
        drawer.FillRectangle(rect, fill, BlendMode::AlphaBlend);
        if ((bar.name.IsEmpty() && bar.valueText.IsEmpty()) || font == nullptr)
            continue;
        // Weighted brightness in 16-bit fixed point; the weights add up to 65535. Pure green gives
        // 149 and so gets black text.
        const int32_t luminance = (color.r * 19595 + color.g * 38469 + color.b * 7471) >> 16;
        ZeColor text = luminance < 128 ? ZeColor::FromRGBA(255, 255, 255) : ZeColor::FromRGBA(0, 0, 0);
        text.a = textAlpha;
        if (verticalBars)
        {
            ZeString label = bar.name;
            if (!label.IsEmpty() && !bar.valueText.IsEmpty())
                label.Append(ZeString("    "));
            label.Append(bar.valueText);
            // Rendered once into a mask and scaled down into the bar's width, at its bottom.
            std::unique_ptr<TextMask>& cached = m_textMasks[i];
            // One mask per bar index, rendered again only when the label changes, such as while
            // its value is dragged.
            if (cached == nullptr || !(cached->text == label))
            {
                if (cached == nullptr)
                    cached = std::make_unique<TextMask>();
                cached->text = label;
                font->RenderText(label, cached->mask);
            }
            ZeAlphaMask& mask = cached->mask;
            if (mask.GetWidth() > 0 && mask.GetHeight() > 0)
                drawer.DrawAlphaMaskFitted(textRect, mask, ZeRect{0, 0, mask.GetWidth() - 1, mask.GetHeight() - 1},
                                           0x10, text, BlendMode::AlphaBlend, -1, -1);
        }
        else
        {
            drawer.AlignedTextOut(*font, textRect, bar.name, ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine, text,
                                  BlendMode::AlphaBlend);
            drawer.AlignedTextOut(*font, textRect, bar.valueText,
                                  ZeDrawer::kAlignRight | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine, text,
                                  BlendMode::AlphaBlend);
        }
    }
    // Puts back the caller's clip, which was narrowed to the plot above.
    drawer.SetClipRect(clip);
}

void ZeMultiParameterBarGraph::GetMinimalSize(int32_t& width, int32_t& height, ZeGraphEditor& editor)
{
    width = 0;
    height = 0;
    const int32_t count = GetCount();
    if (count <= 0)
        return;
    const ZeFont* font = editor.GetFont();
    // Without a usable font each bar still gets 4 pixels. A line height of 12 and 8 bars make 128.
    // Only the direction in which the bars are lined up gets a minimum; the other stays 0.
    const int32_t line = (font != nullptr && font->HasFace() ? font->GetFace()->GetLineHeight() : 0) + 4;
    (verticalBars ? width : height) = count * line;
}

int32_t ZeMultiParameterBarGraph::GetCursor(ZeGraphEditor& editor, ZePoint)
{
    // Only pointer 0 decides the cursor, and only while it drags or holds the right button.
    const PointerState& mouse = m_pointers[0];
    if (!mouse.dragging && !mouse.rightHeld)
        return 0;
    return (editor.GetModifierKeys() & kModifierControl) != 0 ? 13 : 6;
}

ZeMultiParameterBarEditor::ZeMultiParameterBarEditor(ZeControl* parent, const ZeString& id, bool verticalBars)
    : ZeGraphEditor(parent, id)
{
    // The direction is set before the graph is added, so the editor never holds it with the wrong
    // one.
    graph.verticalBars = verticalBars;
    HideAxesAndZoomers();
    AddGraph(&graph, true);
}
