// The "Modulation" buttons: construction, the on/off gestures, painting in the state colour and the
// links with their modulation.
#include "plugin/editors/modulation/ZeModulationButton.h"

#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeClock.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Pixels that AdjustRects takes from each of the four sides, so a rectangle must be more than 16
// wide and high to leave anything inside.
constexpr int32_t kFrame = 8;
// The mode passed with m_lock by the two painting methods that write m_content.
constexpr int32_t kExclusive = 1;

// Builds the icon content anew at each call, so a caller may tint the result without touching
// another button's icon.
ZeContentPtr ModulationIcon()
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, kZeIconStart);
    return content;
}

/// Gives the content (made its own first) the state colour of the modulation.
void TintByState(ZeContentPtr& content, const ZeParameterModulation* modulation)
{
    // Icon and text share one index: an active modulation gives 3 to both, an inactive or null one
    // gives 1. The index is worked out at each call, so a change of state shows at the next paint.
    const int32_t state = ZeModulationStateIndex(modulation);
    ZeContent& c = content.Edit();
    c.tintIndex = state;
    c.textColorIndex = state;
}

/// Switches the modulation on or off, recounts the engine's active sources, shows the new state
/// and refreshes an open editor.
void ToggleEnabled(ZeParameterModulation* modulation, ZeControl& button, ZeModulationEditor* editor)
{
    // Null is an ordinary case here: after ForgetModulation the button still exists and can still
    // be clicked, and then nothing happens.
    if (modulation == nullptr)
        return;
    modulation->enabled = !modulation->enabled;
    // The recount comes after the flag has changed, because it has to see the new value. A
    // modulation without a set has nothing to recount.
    if (ZeModulatorSet* set = modulation->GetModulatorSet())
        set->UpdateActiveModulators();
    // The editor passed here may be hidden as well as shown; it is refreshed either way, so it is
    // up to date when it is shown again.
    if (editor != nullptr)
        editor->Refresh();
    button.Invalidate();
}

/// What both modulation buttons (plain and template) set up: a right click switches the modulation,
/// the frame tick runs onTick, and a depth bar goes along the bottom when the modulation has a depth
/// (returned; null without one).
template <class Button, class Tick>
ZeModulationDepthBar* AttachModulationBehaviour(Button& button, ZeParameterModulation* modulation,
                                                ZeValueParameter* parameter, bool compact, Tick onTick)
{
    // The handler asks the button for its modulation and editor when the click arrives instead of
    // capturing them now. The editor does not exist yet at this point, and the modulation may have
    // been forgotten by the time of the click.
    button.RightClickEvent.AddHandler(&button, [&button](ZeControlEventArgs&)
                                      { ToggleEnabled(button.GetModulation(), button, button.GetEditor()); });
    // Without a ZeWindows instance no tick is connected, and the button then neither pulses nor
    // refreshes its depth bar by itself. The handler holds a copy of onTick, whose captured button
    // pointer must be valid whenever it runs.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(&button, [onTick](ZeTimerEventArgs&) { onTick(); });
    // This leaves the caller's m_depthBar null, which is why the tick and ForgetModulation methods
    // test it. The right click and the tick are connected by now and work without a bar.
    if (modulation == nullptr || modulation->GetDepth() == nullptr)
        return nullptr;
    // The bar is made with the button as its parent, and the button owns it; the returned pointer
    // is just for access and must not be deleted by the caller.
    auto* depthBar = new ZeModulationDepthBar(&button, modulation, parameter, compact);
    (new ZeSideLayout(&button, 1))->AddControl(depthBar);
    return depthBar;
}
} // namespace

// Works on the caller's own editor pointer, with three outcomes: a shown editor is hidden, a
// hidden one is shown again, and a missing one is made and then shown. The button stays the owner
// throughout.
void ZeToggleModulationEditor(ZeControl& button, ZeParameterModulation* modulation,
                              std::unique_ptr<ZeModulationEditor>& editor)
{
    // A shown editor is hidden and kept: the next click shows it again where the user left it.
    if (editor && editor->IsShown())
    {
        editor->HideWindow();
        return;
    }
    if (!editor)
    {
        // The modulation is needed just to make an editor. With neither an editor nor a
        // modulation, as after ForgetModulation, the click has no effect.
        if (modulation == nullptr)
            return;
        editor = std::make_unique<ZeModulationEditor>(&button, modulation);
    }
    editor->ShowWindow();
}

int32_t ZeModulationStateIndex(const ZeParameterModulation* modulation) noexcept
{
    // The result is used both as an index for GetColor and as the tint index of a content. Null
    // counts as inactive, so painting code can pass its pointer unchecked.
    return modulation != nullptr && modulation->IsActive() ? 3 : 1;
}

// Shared by the three buttons and the depth bar. The adjacent literals are joined into one string,
// so each piece must keep its trailing space or two words run together.
const char* const ZeModulationButton::kHelp =
    "<name><img icon=start> Modulation</name> button displays per-voice modulation settings for this "
    "parameter. Unlike the global modulators, which are shared between voices, this modulation works "
    "separately for each note being played. If modulation is enabled for the parameter then the "
    "button will be green. Hold Ctrl/Cmd and click this button or use right click to enable/disable "
    "the modulation for this parameter entirely. <p>On the right-hand side you can see the "
    "visualisation bar, which displays, for the primary voice, the parameter's value (the bottom of "
    "the bar), the modulation <reference>Depth</reference> (the top of the bar) and the current "
    "value after modulation (the brighter section of the bar). The visualisation bar also lets you "
    "control the modulation depth by vertical dragging (so you do not need to open the Modulation "
    "Editor to change the <reference>Depth</reference>), hence working in the same way as any knob "
    "for example.";

// ---- ZeModulationButton -----------------------------------------------------------------------------

ZeModulationButton::ZeModulationButton(ZeControl* parent, ZeParameterModulation* modulation,
                                       ZeValueParameter* parameter, bool compact)
    : ZeButton(parent, ZeString("Modulation"), ModulationIcon())
    , m_modulation(modulation)
    , m_parameter(parameter)
    , m_compact(compact)
{
    SetHelp(ZeString::FromUTF8(kHelp));
    // The lambda captures this, and OnFrameTick reads m_depthBar, which stays at its null
    // initialiser until this assignment is done.
    m_depthBar = AttachModulationBehaviour(*this, modulation, parameter, compact, [this] { OnFrameTick(); });
}

void ZeModulationButton::OnFrameTick()
{
    if (ZeWindows::s_dragSource != nullptr)
    {
        // During a drag the whole button is repainted at each tick, whether or not the pointer is
        // over it. The pulse needs this to move, and a button the pointer has just left needs it
        // to lose its highlight.
        Invalidate();
        return;
    }
    // Without a drag only the bar is repainted, and just while the modulation is active, so an
    // idle button asks for no repaint.
    if (m_depthBar != nullptr && m_modulation != nullptr && m_modulation->IsActive())
        m_depthBar->Invalidate();
}

// Defined here because deleting the editor through unique_ptr needs the complete
// ZeModulationEditor type, which the header merely forward-declares. The reset runs before the
// base parts of the button are destroyed, so the editor goes while the control it was made for
// still exists. The other two buttons do the same.
ZeModulationButton::~ZeModulationButton()
{
    // The editor's connection of the button goes with it; the modulation never knew the button.
    m_editor.reset();
}

bool ZeModulationButton::AcceptsDrag(const ZeString& type)
{
    return type.EqualsNoCase(ZeString("modsource"));
}

bool ZeModulationButton::DragOver(ZeControl* source, const ZeString& text, ZePoint point)
{
    // A modulation source is accepted at once, without asking the base class; any other drag gets
    // the base class's answer.
    return AcceptsDrag(text) || ZeButton::DragOver(source, text, point);
}

bool ZeModulationTemplateButton::DragOver(ZeControl* source, const ZeString& text, ZePoint point)
{
    return ZeModulationButton::AcceptsDrag(text) || ZeTemplateButton::DragOver(source, text, point);
}

bool ZeModulationMeterButton::DragOver(ZeControl* source, const ZeString& text, ZePoint point)
{
    return ZeModulationButton::AcceptsDrag(text) || ZeValueControl::DragOver(source, text, point);
}

void ZeModulationButton::Click()
{
    // The base click runs first, then the modifier state is read, so Ctrl is judged by what
    // GetModifierKeys reports at that moment.
    ZeButton::Click();
    if ((GetModifierKeys() & kModifierControl) != 0)
        ToggleEnabled(m_modulation, *this, m_editor.get());
    else
        ZeToggleModulationEditor(*this, m_modulation, m_editor);
}

void ZeModulationButton::PaintContents(ZeDrawer& drawer)
{
    {
        // The guard covers just the change to m_content. Its scope ends before
        // ZeButton::PaintContents is called, so the base painting does not run inside this lock.
        ZeLockGuard guard(m_lock, true, kExclusive);
        TintByState(m_content, m_modulation);
    }
    ZeButton::PaintContents(drawer);
}

bool ZeModulationButton::PaintStandardLook(ZeDrawer& drawer)
{
    // The base's answer is passed on unchanged, so the highlight has no influence on it.
    const bool contents = ZeButton::PaintStandardLook(drawer);
    ZePaintModulationDragHighlight(*this, drawer);
    return contents;
}

void ZePaintModulationDragHighlight(ZeControl& control, ZeDrawer& drawer)
{
    // While something is dragged across the editor the button under the pointer pulses four
    // times a second.
    const ZeSize size = control.GetShownSize();
    // The second corner is the last pixel inside, hence the less one: a control of 100 by 20 gives
    // 0, 0, 99, 19.
    const ZeRect whole{0, 0, size.width - 1, size.height - 1};
    const ZePoint pointer = control.GetCursorPositionInControl();
    if (ZeWindows::s_dragSource == nullptr || !whole.Contains(pointer.x, pointer.y))
        return;
    ZeColor color = control.GetColor(2);
    color.a = ZeModulationDragPulseAlpha(color.a, ZeClock::MonotonicMilliseconds());
    drawer.FillRectangle(whole, color, BlendMode::AlphaBlend);
}

uint8_t ZeModulationDragPulseAlpha(uint8_t alpha, uint64_t milliseconds) noexcept
{
    // One unit of t is one pulse, so a period lasts 250 ms. An alpha of 200 gives 100 at 0 ms,
    // almost 200 near 63 ms and about 0 near 188 ms.
    const double t = static_cast<double>(milliseconds) * 0.004;
    // Taking the fraction of t keeps the sine's argument within one turn, so a large clock reading
    // costs no precision in the sine. The sum lies between 0 and 1, so the highlight never exceeds
    // the style colour's own alpha.
    const double pulse = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * (t - std::floor(t)));
    return static_cast<uint8_t>(std::clamp(alpha * pulse, 0.0, 255.0));
}

// ---- ZeModulationTemplateButton ---------------------------------------------------------------------

ZeModulationTemplateButton::ZeModulationTemplateButton(ZeControl* parent, ZeParameterModulation* modulation,
                                                       ZeValueParameter* parameter, bool compact, ZeControl* attached)
    : ZeTemplateButton(parent, nullptr, ZeString("Modulation"))
    , m_modulation(modulation)
    , m_parameter(parameter)
    , m_parameterBinding(parameter != nullptr ? parameter->GetBinding() : nullptr)
    , m_compact(compact)
    , m_attached(attached)
{
    // One step; without a template it shows as a rounded rectangle in the state colour.
    frameCount = 1;
    // These two settings matter while no template is in use; PaintStandardLook then supplies the
    // rectangle's colours.
    rectangles = true;
    rectRounding = 3;
    SetHelp(ZeString::FromUTF8(ZeModulationButton::kHelp));
    m_depthBar = AttachModulationBehaviour(*this, modulation, parameter, compact, [this] { OnFrameTick(); });
}

ZeModulationTemplateButton::~ZeModulationTemplateButton()
{
    // The editor's connection of the button goes with it; the modulation never knew the button.
    m_editor.reset();
}

void ZeModulationTemplateButton::OnFrameTick()
{
    if (ZeWindows::s_dragSource != nullptr)
    {
        Invalidate();
        // The attached control is repainted at the same ticks as the button, for the length of the
        // drag.
        if (m_attached != nullptr)
            m_attached->Invalidate();
        return;
    }
    if (m_depthBar != nullptr && m_modulation != nullptr && m_modulation->IsActive())
        m_depthBar->Invalidate();
}

bool ZeModulationTemplateButton::PaintStandardLook(ZeDrawer& drawer)
{
    if (!templateUsed)
    {
        // Set at each paint, since the state may have changed since the last one. Both rectangle
        // colours get the same value, and they must be set before the base class paints. With a
        // template in use they are left alone.
        const ZeColor state = GetColor(ZeModulationStateIndex(m_modulation));
        rectColor0 = state;
        rectColor1 = state;
    }
    const bool contents = ZeTemplateButton::PaintStandardLook(drawer);
    ZePaintModulationDragHighlight(*this, drawer);
    return contents;
}

void ZeModulationTemplateButton::FireClick(ZePoint point)
{
    // The base class handles the click first; the modulation's own action follows, with the same
    // Ctrl rule as ZeModulationButton::Click.
    ZeTemplateButton::FireClick(point);
    if ((GetModifierKeys() & kModifierControl) != 0)
        ToggleEnabled(m_modulation, *this, m_editor.get());
    else
        ZeToggleModulationEditor(*this, m_modulation, m_editor);
}

int32_t ZeModulationTemplateButton::OnMessage(ZeControlMessage& message)
{
    // The right button belongs to the right-click event (released inside: the modulation's switch).
    if (message.code == ZeControlMessage::RightDown || message.code == ZeControlMessage::RightUp)
        return ZeControl::OnMessage(message);
    return ZeTemplateButton::OnMessage(message);
}

void ZeModulationTemplateButton::ForgetModulation() noexcept
{
    // The bar goes first, because it removes its handlers through the modulation and the
    // parameter, so both must still be alive during this call. Afterwards clicks do nothing and
    // the state colour falls back to index 1.
    if (m_depthBar != nullptr)
        m_depthBar->ForgetModulation();
    m_editor.reset();
    m_modulation = nullptr;
    m_parameter = nullptr;
    m_parameterBinding = nullptr;
}

// ---- ZeModulationDepthBar ---------------------------------------------------------------------------

ZeModulationDepthBar::ZeModulationDepthBar(ZeControl* parent, ZeParameterModulation* modulation,
                                           ZeValueParameter* parameter, bool compact)
    : ZeDragValueControl(
          parent, ZeString("Depth"),
          modulation != nullptr && modulation->GetDepth() != nullptr ? modulation->GetDepth()->GetBinding() : nullptr,
          false)
    , m_modulation(modulation)
    , m_parameter(parameter)
{
    // A strip at the button's right edge, 12 wide; the full form is at least 20 high.
    minimalClientSize = ZeSize{12, compact ? 0 : 20};
    minimalSize = minimalClientSize;
    flags.autoMinimalWidth = false;
    flags.autoMinimalHeight = false;
    layoutRatio.x = 0;
    SetHelp(ZeString::FromUTF8(ZeModulationButton::kHelp));
    // A control of Depth, refreshed by it; it shows the parameter's value, so it follows that too.
    if (modulation != nullptr && modulation->GetDepth() != nullptr)
        ZeParameterControls::ConnectControl(*modulation->GetDepth(), this);
    // The handler is registered under this bar, which lets ForgetModulation remove it again by
    // owner.
    if (parameter != nullptr)
        parameter->OnChange.AddHandlerUnique(this, [this](ZeParameterEventArgs&) { Invalidate(); });
}

void ZeModulationDepthBar::ForgetModulation() noexcept
{
    // The handlers are removed through the stored pointers, so this has to happen before they are
    // cleared and before the objects are destroyed. A second call finds null pointers and removes
    // nothing.
    if (m_modulation != nullptr && m_modulation->GetDepth() != nullptr)
        m_modulation->GetDepth()->OnChange.RemoveHandlersOf(this);
    if (m_parameter != nullptr)
        m_parameter->OnChange.RemoveHandlersOf(this);
    m_modulation = nullptr;
    m_parameter = nullptr;
    // The base class was given Depth's binding in the constructor; it is taken away here so that
    // the bar no longer refers to it.
    SetValueBinding(nullptr, false);
}

// Adds up the amount of the first source of each row; negative ends at zero or below. Example: a
// bipolar row of 0.3 and a one-way row of -0.2 give positive 0.3 and negative -0.5.
void ZeModulationDepthBar::ComputeReach(const ZeParameterModulation& modulation, double& positive,
                                        double& negative) noexcept
{
    positive = 0.0;
    negative = 0.0;
    const ZeModulatorSet* set = modulation.GetModulatorSet();
    for (int32_t row = 0; row < modulation.count; ++row)
    {
        const ZeParameterModulation::Source& first = modulation.GetSource(row, 0);
        // A row without an amount counts as 0 and adds nothing to either side.
        const double u = first.amount ? first.amount->GetValue() : 0.0;
        // An index outside the set, or a missing set, leaves source null. The row then still
        // counts, by the sign of its amount, unless it is marked up-and-down.
        const ZeModulationSource* source =
            set != nullptr && first.index >= 0 && first.index < set->GetCount() ? set->GetSource(first.index) : nullptr;
        bool upAndDown = false;
        modulation.GetUpAndDown(row, upAndDown);
        if (upAndDown || (source != nullptr && source->HasFlag(kModulationSourceBipolar)))
        {
            // The sign of the amount does not matter for a two-way row: 0.3 and -0.3 both reach
            // 0.3 up and 0.3 down.
            positive += std::fabs(u);
            negative -= std::fabs(u);
        }
        else if (u >= 0.0)
            positive += u;
        else
            negative += u;
    }
}

namespace
{
/// Fills the rows between two bar positions (0 bottom, 1 top) across [x1, x2]; with wrap, the part
/// beyond either end comes in again from the other.
void FillBand(ZeDrawer& drawer, const ZeRect& r, double from, double to, int32_t x1, int32_t x2, ZeColor color,
              bool wrap)
{
    // The distance between the first and last row, one less than the number of rows, so position 0
    // falls on r.y2 and 1 on r.y1.
    const int32_t h = r.y2 - r.y1;
    auto row = [&](double v) { return r.y2 - static_cast<int32_t>(std::lrint(h * v)); };
    int32_t a = row(from);
    int32_t b = row(to);
    // Callers pass the ends in either order, and a negative Depth turns them round as well; from
    // here on a is the upper row.
    if (a > b)
        std::swap(a, b);
    // The part inside the bar. Example for rows 0 to 19 with the band from 0.5 to 1.2: a is -4 and
    // b is 9, so rows 0 to 9 are filled.
    drawer.FillRectangle(ZeRect{x1, std::max(a, r.y1), x2, std::min(b, r.y2)}, color, BlendMode::AlphaBlend);
    if (!wrap)
        return;
    // Moving by h + 1, the full number of rows, continues the band without a gap. In the same
    // example -4 becomes 16, so the four rows lost above the top come in as 16 to 19.
    if (a < r.y1)
        drawer.FillRectangle(ZeRect{x1, std::max(r.y1, a + h + 1), x2, r.y2}, color, BlendMode::AlphaBlend);
    if (b > r.y2)
        drawer.FillRectangle(ZeRect{x1, r.y1, x2, std::min(r.y2, b - h - 1)}, color, BlendMode::AlphaBlend);
}
} // namespace

void ZeModulationDepthBar::PaintContents(ZeDrawer& drawer)
{
    // After ForgetModulation the bar is still a child of the button and may still be painted; it
    // then draws nothing.
    if (m_modulation == nullptr || m_parameter == nullptr)
        return;
    const ZeSize size = GetShownSize();
    const ZeRect r{0, 0, size.width - 1, size.height - 1};
    // A bar less than two pixels wide or high is not drawn, so FillBand gets a row distance of at
    // least 1.
    if (r.x2 <= r.x1 || r.y2 <= r.y1)
        return;
    const double d = m_parameter->GetNormalisedValue();
    const double x = m_modulation->GetDepth() != nullptr ? m_modulation->GetDepth()->GetValue() : 0.0;
    // The primary voice's modulated value; before the blocks gave one, the value plus the output.
    double g = m_modulation->GetPrimaryVoiceValue();
    if (g == ZeParameterModulation::kNoValue)
        g = d + m_modulation->GetDisplayTotal(true);
    double positive = 0.0;
    double negative = 0.0;
    ComputeReach(*m_modulation, positive, negative);
    ZeColor color = GetColor(ZeModulationStateIndex(m_modulation));
    ZeColor range = color;
    // Keeps about 60/256 of the alpha: 255 becomes 60 and 127 becomes 30. The sum is done in int,
    // so it does not overflow the byte.
    range.a = static_cast<uint8_t>((color.a + 1) * 60 / 256);
    drawer.Rectangle(r, range, BlendMode::AlphaBlend);
    // Example: a value of 0.5, Depth 0.5 and a reach of 0.3 up and 0.5 down give a band from 0.65
    // to 0.25.
    FillBand(drawer, r, d + x * positive, d + x * negative, r.x1, r.x2, range, m_modulation->circular);
    // A quarter of the width is left free on each side: at 12 pixels the inset is 3 and the bright
    // band covers columns 3 to 8.
    const int32_t inset = (r.x2 - r.x1 + 1) / 4;
    FillBand(drawer, r, g, d, r.x1 + inset, r.x2 - inset, color, m_modulation->circular);
}

void ZeModulationButton::ForgetModulation() noexcept
{
    // Same order as in the template button: the bar needs the living modulation to disconnect, so
    // it is told before the pointers are cleared.
    if (m_depthBar != nullptr)
        m_depthBar->ForgetModulation();
    m_editor.reset();
    m_modulation = nullptr;
    m_parameter = nullptr;
}

// ---- ZeModulationMeterButton ------------------------------------------------------------------------

ZeModulationMeterButton::ZeModulationMeterButton(ZeControl* parent, ZeParameterModulation* modulation,
                                                 ZeValueParameter* parameter, bool compact)
    : ZeValueControl(parent, ZeString("Modulation"), nullptr, false, nullptr, false)
    , m_modulation(modulation)
    , m_parameter(parameter)
    , m_compact(compact)
{
    SetHelp(ZeString::FromUTF8(ZeModulationButton::kHelp));
    m_depthBar = AttachModulationBehaviour(*this, modulation, parameter, compact, [this] { OnFrameTick(); });
}

void ZeModulationMeterButton::OnFrameTick()
{
    if (ZeWindows::s_dragSource != nullptr)
    {
        Invalidate();
        return;
    }
    if (m_depthBar != nullptr && m_modulation != nullptr && m_modulation->IsActive())
        m_depthBar->Invalidate();
}

ZeModulationMeterButton::~ZeModulationMeterButton()
{
    // The editor's connection of the button goes with it; the modulation never knew the button.
    m_editor.reset();
}

void ZeModulationMeterButton::AdjustRects(ZeRect& rect, ZeRect& innerRect)
{
    // Both rectangles are changed in place, each by its own coordinates.
    for (ZeRect* r : {&rect, &innerRect})
    {
        r->x1 += kFrame;
        r->y1 += kFrame;
        r->x2 -= kFrame;
        r->y2 -= kFrame;
    }
    // Measured on the outer rectangle after the inset: 0 to 99 becomes 8 to 91, which is 84 wide,
    // so displayWidth is 42.
    displayWidth = (rect.x2 - rect.x1 + 1) / 2;
}

void ZeModulationMeterButton::PaintContents(ZeDrawer& drawer)
{
    // The value display must be painted first, or it would cover the icon.
    ZeValueControl::PaintContents(drawer);
    ZeContentPtr icon = ModulationIcon();
    TintByState(icon, m_modulation);
    icon.Edit().Paint(icon, drawer, clientRect, -1, 255);
    {
        // The icon is painted from the local pointer, and the lock is held just while m_content is
        // replaced by it.
        ZeLockGuard guard(m_lock, true, kExclusive);
        m_content = icon;
    }
    ZePaintModulationDragHighlight(*this, drawer);
}

int32_t ZeModulationMeterButton::OnMessage(ZeControlMessage& message)
{
    // The value display sees each message first, and its answer stands for everything except a
    // left release inside the button.
    const int32_t answer = ZeValueControl::OnMessage(message);
    if (message.code != ZeControlMessage::LeftUp)
        return answer;
    // A release outside the button (after a press inside) is no click.
    const ZePoint local = ToControl(message);
    const ZeSize shown = GetShownSize();
    // Valid coordinates run from 0 to the size less one: at a width of 100, x = 99 is still a
    // click and x = 100 is not.
    if (local.x < 0 || local.y < 0 || local.x >= shown.width || local.y >= shown.height)
        return answer;
    // Ctrl is taken from the message itself, unlike in the other two buttons, which ask
    // GetModifierKeys.
    if ((message.modifiers & kModifierControl) != 0)
        ToggleEnabled(m_modulation, *this, m_editor.get());
    else
        ZeToggleModulationEditor(*this, m_modulation, m_editor);
    return 1;
}

void ZeModulationMeterButton::ForgetModulation() noexcept
{
    // The bar disconnects first here too, while the modulation and the parameter can still be
    // reached.
    if (m_depthBar != nullptr)
        m_depthBar->ForgetModulation();
    m_editor.reset();
    m_modulation = nullptr;
    m_parameter = nullptr;
}
