// ZeMultiParameterBarGraph: painting, the pointer handling, the value entry and the bar menu.
#include "modulation/editors/ZeMultiParameterBarGraph.h"

#include "controls/menus/ZeMenu.h"
#include "core/text/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeDrawer.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int32_t kIconReset = 116;
constexpr int32_t kIconHelp = 30;

bool AskWithEditDialog(ZeControl* owner, const ZeString& prompt, ZeString& text)
{
    return EditDialog(owner, prompt, text);
}
} // namespace

bool (*ZeMultiParameterBarGraph::s_askValue)(ZeControl*, const ZeString&, ZeString&) = &AskWithEditDialog;

ZeMultiParameterBarGraph::ZeMultiParameterBarGraph() noexcept
{
    flags |= kInteractive;
}

void ZeMultiParameterBarGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    // Both axes run over 0..1: relative positions across the bars and along their values.
    minX = 0.0;
    maxX = 1.0;
    minY = 0.0;
    maxY = 1.0;
}

void ZeMultiParameterBarGraph::UpdateTransform(ZeGraphEditor& editor)
{
    GetRange(mapping.minX, mapping.maxX, mapping.minY, mapping.maxY);
    mapping.Update(editor, flags);
}

void ZeMultiParameterBarGraph::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    UpdateTransform(editor);
    const int32_t count = static_cast<int32_t>(bars.size());
    if (count <= 0 || !(maximum > minimum))
        return;
    const ZeColor color = GetColor(&editor, drawer);
    for (int32_t i = 0; i < count; ++i)
    {
        const double r =
            std::clamp((bars[static_cast<size_t>(i)]->GetValue() - minimum) / (maximum - minimum), 0.0, 1.0);
        const double a = static_cast<double>(i) / count;
        const double b = static_cast<double>(i + 1) / count;
        ZeRect rect;
        if (verticalBars)
            rect = ZeRect{static_cast<int32_t>(mapping.PixelX(a)) + 1, static_cast<int32_t>(mapping.PixelY(r)),
                          static_cast<int32_t>(mapping.PixelX(b)) - 1, static_cast<int32_t>(mapping.PixelY(0.0))};
        else
            rect = ZeRect{static_cast<int32_t>(mapping.PixelX(0.0)), static_cast<int32_t>(mapping.PixelY(1.0 - a)) + 1,
                          static_cast<int32_t>(mapping.PixelX(r)), static_cast<int32_t>(mapping.PixelY(1.0 - b)) - 1};
        drawer.FillRectangle(rect, color, BlendMode::AlphaBlend);
    }
}

int32_t ZeMultiParameterBarGraph::OnMessage(ZeGraphEditor& editor, ZeControlMessage& message)
{
    return OnPointer(editor, message);
}

int32_t ZeMultiParameterBarGraph::BarAt(ZePoint point) const noexcept
{
    const int32_t count = static_cast<int32_t>(bars.size());
    const double t = verticalBars ? mapping.DataX(point.x) : 1.0 - mapping.DataY(point.y);
    // Truncation toward zero: a position just before the first bar still hits it.
    const double scaled = std::trunc(t * count);
    if (!(scaled >= 0.0) || scaled >= count)
        return -1;
    return static_cast<int32_t>(scaled);
}

void ZeMultiParameterBarGraph::SetBarValue(int32_t bar, double value)
{
    if (bar >= 0 && bar < static_cast<int32_t>(bars.size()))
        bars[static_cast<size_t>(bar)]->SetValue(value);
}

void ZeMultiParameterBarGraph::ResetBarToDefault(ZeGraphEditor& editor, int32_t bar)
{
    if (bar < 0 || bar >= static_cast<int32_t>(bars.size()))
        return;
    ZeMultiParameter& multi = *bars[static_cast<size_t>(bar)];
    multi.SetValue(multi.Value.GetDefault());
    ZeControlEventArgs args;
    args.code = bar;
    ChangeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

int32_t ZeMultiParameterBarGraph::OnPointer(ZeGraphEditor& editor, ZeControlMessage& message)
{
    const int32_t count = static_cast<int32_t>(bars.size());
    if (count <= 0 || message.pointerId < 0 || message.pointerId >= 16)
        return 0;
    UpdateTransform(editor);
    const ZePoint at{message.x - editor.windowPosition.x, message.y - editor.windowPosition.y};
    PointerState& state = m_pointers[message.pointerId];
    int32_t bar = BarAt(at);
    const auto enabled = [this](int32_t i)
    { return i >= 0 && i < static_cast<int32_t>(bars.size()) && bars[static_cast<size_t>(i)]->Enabled.IsOn(); };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (bar >= 0 && (message.modifiers & kModifierShift) != 0)
        {
            EnterValue(editor, bar);
            return 1;
        }
        state.dragging = true;
        state.lockedBar = -1;
        m_last = at;
        [[fallthrough]];
    case ZeControlMessage::MouseMove:
        if (state.dragging)
        {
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
        if (message.code == ZeControlMessage::RightDown)
            state.rightHeld = true;
        return RightHandling(editor, state, enabled(bar) ? bar : -1, message.modifiers);
    case ZeControlMessage::LeftUp:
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
        for (PointerState& s : m_pointers)
            s = PointerState{};
        return 0;
    default: return 0;
    }
}

void ZeMultiParameterBarGraph::DragTo(ZeGraphEditor& editor, int32_t bar, ZePoint point, uint8_t modifiers,
                                      int32_t pointer)
{
    ZeMultiParameter& multi = *bars[static_cast<size_t>(bar)];
    double value;
    if ((modifiers & kModifierControl) != 0)
    {
        // Fine: 0.1 % of the range per pixel, up or right increasing.
        const int32_t d = verticalBars ? m_last.y - point.y : point.x - m_last.x;
        if (d == 0)
            return;
        value = std::clamp(multi.GetValue() + (maximum - minimum) * 0.001 * d, minimum, maximum);
        if (pointer == 0 && (point.x != m_last.x || point.y != m_last.y))
        {
            // The pointer goes back, so that a fine drag can go on without limit.
            const ZePoint back{m_last.x + editor.windowPosition.x, m_last.y + editor.windowPosition.y};
            const ZePoint placed = editor.SetCursorPosition(back, back, true);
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
        value = std::clamp(minimum + r * (maximum - minimum), minimum, maximum);
        if (steps > 1 && maximum > minimum)
            value = minimum + (maximum - minimum) *
                                  std::nearbyint((value - minimum) / (maximum - minimum) * (steps - 1)) / (steps - 1);
        m_last = point;
    }
    SetBarValue(bar, value);
    ZeControlEventArgs args;
    args.code = bar;
    ChangeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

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
    const bool ctrlAlone = (modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == kModifierControl;
    const bool resets = ZeGetGlobalSettings().rightClickDefault ? !ctrlAlone : ctrlAlone;
    if (resets)
        ResetBarToDefault(editor, bar);
    else
        ShowParameterMenu(editor, bar);
}

void ZeMultiParameterBarGraph::EnterValue(ZeGraphEditor& editor, int32_t bar)
{
    ZeMultiParameter& multi = *bars[static_cast<size_t>(bar)];
    ZeString text = multi.Value.GetValueText();
    ZeString prompt = ZeString::FromLatin1("Enter new value : ");
    prompt.Append(multi.Name);
    if (s_askValue == nullptr || !s_askValue(&editor, prompt, text))
        return;
    multi.SetValue(multi.Value.GetMinimum() +
                   multi.Value.NormalizedFromText(text) * (multi.Value.GetMaximum() - multi.Value.GetMinimum()));
    ZeControlEventArgs args;
    args.code = bar;
    ChangeEvent.ExecuteImmediately(args);
    editor.Invalidate();
}

void ZeMultiParameterBarGraph::ShowParameterMenu(ZeGraphEditor& editor, int32_t bar)
{
    m_menuEditor = &editor;
    m_menuBar = bar;
    ZeControl* owner = editor.window != nullptr ? editor.window : &editor;
    auto* menu = new ZeMenu(owner, ZeString("Menu"));
    menu->AddItem(new ZeMenuItem(ZeString::FromLatin1("Default value"),
                                 ZeString::FromLatin1("Resets the parameter to its default value."), kIconReset, 1));
    if (!editor.help.IsEmpty())
        menu->AddItem(new ZeMenuItem(ZeString::FromLatin1("Help"),
                                     ZeString::FromLatin1("Displays information about the parameter."), kIconHelp, 2));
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
