// The "Modulation" buttons: construction, the on/off gestures, painting in the state colour and the
// links with their modulation.
#include "plugin/editors/ZeModulationButton.h"

#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/ZeModulationEditor.h"
#include "plugin/parameters/ZeModulatorSet.h"
#include "plugin/parameters/ZeParameterModulation.h"

namespace
{
// Two controls drive the modulation of one parameter: a plain button, and a value control that
// draws the same icon over its own painting. Both send a click to the shared routines here, which
// flip the modulation on or off or open and close its editor. Each control owns its editor but
// holds the modulation by plain pointer, so the link is cut from either end: the destructor calls
// ForgetButton, and ForgetModulation clears the pointers. After that a click finds a null
// modulation and changes nothing.
constexpr int32_t kFrame = 8;
constexpr int32_t kExclusive = 1;

ZeContentPtr ModulationIcon()
{
    ZeContentPtr content;
    content.Edit().SetIcon(kZeIconStart);
    return content;
}

/// Gives the content (made its own first) the state colour of the modulation.
void TintByState(ZeContentPtr& content, const ZeParameterModulation* modulation)
{
    const int32_t state = ZeModulationStateIndex(modulation);
    ZeContent& c = content.Edit();
    c.tintIndex = state;
    c.textColorIndex = state;
}

/// Switches the modulation on or off, recounts the engine's active sources, shows the new state
/// and refreshes an open editor.
void ToggleEnabled(ZeParameterModulation* modulation, ZeControl& button, ZeModulationEditor* editor)
{
    if (modulation == nullptr)
        return;
    modulation->enabled = !modulation->enabled;
    // The flag is flipped before the recount, which would otherwise work from the old state; a
    // modulation without a set skips the recount.
    if (ZeModulatorSet* set = modulation->GetModulatorSet())
        set->UpdateActiveModulators();
    if (editor != nullptr)
        editor->Refresh();
    button.Invalidate();
}
} // namespace

// A visible editor is closed and the click ends there. An editor that exists but is hidden is
// dropped and replaced by a new one, so one click is enough to bring it back on screen.
void ZeToggleModulationEditor(ZeControl& button, ZeParameterModulation* modulation,
                              std::unique_ptr<ZeModulationEditor>& editor)
{
    if (editor && editor->flags.visible)
    {
        editor.reset();
        return;
    }
    editor.reset();
    if (modulation == nullptr)
        return;
    editor = std::make_unique<ZeModulationEditor>(&button, modulation);
    editor->ShowWindow();
}

int32_t ZeModulationStateIndex(const ZeParameterModulation* modulation) noexcept
{
    return modulation != nullptr && modulation->IsActive() ? 3 : 1;
}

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
    // The lambda reads the members when the event fires, not now, so it follows a later
    // ForgetModulation and whichever editor is open then.
    RightClickEvent.AddHandler(this,
                               [this](ZeControlEventArgs&) { ToggleEnabled(m_modulation, *this, m_editor.get()); });
}

ZeModulationButton::~ZeModulationButton()
{
    // Closed by hand because members are destroyed only after this body: the editor was built on
    // this button and the modulation and has to go while the two are still linked.
    m_editor.reset();
    if (m_modulation != nullptr)
        m_modulation->ForgetButton(this);
}

void ZeModulationButton::Click()
{
    ZeButton::Click();
    if ((GetModifierKeys() & kModifierControl) != 0)
        ToggleEnabled(m_modulation, *this, m_editor.get());
    else
        ZeToggleModulationEditor(*this, m_modulation, m_editor);
}

void ZeModulationButton::PaintContents(ZeDrawer& drawer)
{
    {
        // The block ends the lock before the base class paints. The tint is renewed at each paint,
        // so a state change needs only Invalidate to show.
        ZeLockGuard guard(m_lock, true, kExclusive);
        TintByState(m_content, m_modulation);
    }
    ZeButton::PaintContents(drawer);
}

// Does not call ForgetButton; the modulation pointer is null afterwards, so the destructor skips
// that call too.
void ZeModulationButton::ForgetModulation() noexcept
{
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
    RightClickEvent.AddHandler(this,
                               [this](ZeControlEventArgs&) { ToggleEnabled(m_modulation, *this, m_editor.get()); });
}

ZeModulationMeterButton::~ZeModulationMeterButton()
{
    m_editor.reset();
    if (m_modulation != nullptr)
        m_modulation->ForgetButton(this);
}

// Both rectangles lose 8 units on each side, and x2 counts as inside. A rect from 0 to 99 becomes
// 8 to 91, which is 84 wide, so displayWidth is 42.
void ZeModulationMeterButton::AdjustRects(ZeRect& rect, ZeRect& innerRect)
{
    for (ZeRect* r : {&rect, &innerRect})
    {
        r->x1 += kFrame;
        r->y1 += kFrame;
        r->x2 -= kFrame;
        r->y2 -= kFrame;
    }
    displayWidth = (rect.x2 - rect.x1 + 1) / 2;
}

// The icon is made anew, tinted and drawn over what the value control painted. It is a local until
// then, so the lock is needed only for the store into m_content.
void ZeModulationMeterButton::PaintContents(ZeDrawer& drawer)
{
    ZeValueControl::PaintContents(drawer);
    ZeContentPtr icon = ModulationIcon();
    TintByState(icon, m_modulation);
    icon.Edit().Paint(icon, drawer, clientRect, -1, 255);
    ZeLockGuard guard(m_lock, true, kExclusive);
    m_content = icon;
}

int32_t ZeModulationMeterButton::OnMessage(ZeControlMessage& message)
{
    const int32_t answer = ZeValueControl::OnMessage(message);
    if (message.code != ZeControlMessage::LeftUp)
        return answer;
    // A release outside the button (after a press inside) is no click.
    const ZePoint local = ToControl(message);
    // Positions inside run from 0 to one less than the size: with a width of 40, x = 39 is a click
    // and x = 40 is not.
    const ZeSize shown = GetShownSize();
    if (local.x < 0 || local.y < 0 || local.x >= shown.width || local.y >= shown.height)
        return answer;
    if ((message.modifiers & kModifierControl) != 0)
        ToggleEnabled(m_modulation, *this, m_editor.get());
    else
        ZeToggleModulationEditor(*this, m_modulation, m_editor);
    return 1;
}

void ZeModulationMeterButton::ForgetModulation() noexcept
{
    m_editor.reset();
    m_modulation = nullptr;
    m_parameter = nullptr;
}
