// ZeButton: construction, switching and radio groups, clicks, mouse and Enter, looks and state.
#include "controls/ZeButton.h"

#include "bindings/ZeValueBindingEnum.h"
#include "core/ZeVariant.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <cstring>

namespace
{
constexpr int32_t kExclusive = 1;
constexpr uint8_t kPressedState = 8;
constexpr uint8_t kHoverState = 4;

struct StandardButton
{
    const char* caption;
    int32_t icon;
    int32_t modalValue;
};

constexpr StandardButton kStandardButtons[] = {
    {"Ok", 45, 1}, {"Cancel", 46, 2}, {"Close", 26, 2}, {"Yes", 45, 3}, {"No", 46, 4}, {"Process", 113, 0},
};

const ZeVariant* Attribute(ZeXMLElement& element, const char* name)
{
    const ZeHashedString key(ZeString::Borrow(name));
    return element.HasAttribute(key) ? &element.GetAttribute() : nullptr;
}

// "none", "ok", "cancel", "yes", "no" (any case) give 0 to 4; any other word 0.
int32_t ModalValueOf(const ZeString& word)
{
    const ZeNameTable& words = GetNameTable(ZeNameTableId::ModalValue);
    for (int32_t i = 0; i < words.count; ++i)
        if (word.CompareNoCase(0, ZeString::Borrow(words.names[i]), 0, 2147483647) == 0)
            return i;
    return 0;
}

void CollectDefaultButtons(ZeControl* control, ZeArray<ZeButton*>& list)
{
    if (auto* b = dynamic_cast<ZeButton*>(control); b && b->isDefault)
        list.Add(b);
    for (ZeControl* child : control->children)
        CollectDefaultButtons(child, list);
}
} // namespace

// ---- ZeButtonBase ----------------------------------------------------------------------------------

ZeButtonBase::ZeButtonBase(ZeControl* parent, const ZeString& id)
    : ZeStatic(parent, id, ZeContentPtr(ZeString(), 24))
{
}

void ZeButtonBase::ResetState()
{
    ZeStatic::ResetState();
    ZeControlEventArgs args;
    args.control = this;
    ResetEvent.ExecuteImmediately(args);
}

void ZeButtonBase::FireValueEvent(int64_t value)
{
    ZeControlEventArgs args;
    args.control = this;
    args.code = value;
    ValueEvent.ExecuteImmediately(args);
}

void ZeButtonBase::DocumentationHook(void* argument)
{
    ZeButtonDocumentArgs args{this, static_cast<ZeDocumentationContext*>(argument)};
    DocumentationEvent.ExecuteImmediately(args);
}

// ---- ZeButton: construction and contents -----------------------------------------------------------

ZeButton::ZeButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, ClickHandler handler)
    : ZeButtonBase(parent, id)
{
    m_content = content;
    InitDefaults();
    DetachContent(m_content);
    if (handler)
        clickEvent.AddHandler(this, handler);
}

ZeButton::ZeButton(ZeControl* parent)
    : ZeButton(parent, ZeString(), ZeContentPtr(ZeString(), 24))
{
}

ZeButton* ZeButton::ZeButton_Standard(ZeControl* parent, const ZeString& id, int32_t kind)
{
    const StandardButton& s = kStandardButtons[kind >= 0 && kind < 6 ? kind : 0];
    ZeContentPtr content = ZeContentPtr_LiteralIcon(s.caption, s.icon, 1, 24);
    auto* button = new ZeButton(parent, id, content);
    button->modalValue = s.modalValue;
    button->minimalClientSize.height = std::max(button->minimalClientSize.height, 24);
    return button;
}

ZeButton* ZeButton::ZeButton_MenuItem(ZeControl* owner, const ZeString& id, const ZeContentPtr& content, int64_t value)
{
    auto* button = new ZeButton(owner, id, content);
    button->SetButtonLook(false);
    ZeContentPtr own = content;
    ZeContent& edited = own.Edit();
    edited.arrangement = 3;
    edited.SetBorder(ZePoint{20, 20});
    button->SetContentNoRepaint(own);
    button->minimalClientSize.height = std::max(button->minimalClientSize.height, 64);
    button->SetClickTarget(owner, value);
    return button;
}

void ZeButton::InitDefaults() noexcept
{
    groupValue = nullptr;
    switchedValue = 0;
    unswitchedValue = -1;
    switched = ZeBoolBinding::Own();
    active = ZeBoolBinding::Own();
    hasSwitchedContent = pressed = enterPressed = marked = switchable = unswitchable = useLargeContent = false;
    toggleOnClick = true;
    buttonColored = strongHighlight = isDefault = false;
    pressedAlpha = 255;
    highlightAlpha = 255;
    forcedBackground = -1;
    highlightColorIndex = -1;
    highlightColor = ZeColor();
    useHighlightColor = false;
    modalValue = 0;
    controlType = 8;
    flags.stateLook = true;
}

void ZeButton::DetachContent(ZeContentPtr& content)
{
    // Edit makes the content this handle's own: a copy when shared, a new one when there is none.
    content.Edit().alignment = 0;
}

void ZeButton::AssignExtraContent(ZeContentPtr& slot, const ZeContentPtr& content, bool repaint)
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    slot = content;
    ContentChanged(slot);
    if (repaint)
        Invalidate();
}

void ZeButton::SetSwitchedContent(const ZeContentPtr& content)
{
    AssignExtraContent(switchedContent, content, true);
    hasSwitchedContent = true;
}

void ZeButton::SetSwitchedContentNoRepaint(const ZeContentPtr& content)
{
    AssignExtraContent(switchedContent, content, false);
    hasSwitchedContent = true;
}

void ZeButton::ClearSwitchedContent()
{
    hasSwitchedContent = false;
    Invalidate();
}

void ZeButton::SetActiveContent(const ZeContentPtr& content)
{
    AssignExtraContent(activeContent, content, true);
}

void ZeButton::SetActiveContentNoRepaint(const ZeContentPtr& content)
{
    AssignExtraContent(activeContent, content, false);
}

void ZeButton::SetLargeContent(const ZeContentPtr& content)
{
    AssignExtraContent(largeContent, content, true);
}

void ZeButton::SetDefault()
{
    isDefault = true;
    fontIndex = 1;
    AddMessageFilter();
}

int32_t ZeButton::FilterWindowMessage(ZeControlMessage& message)
{
    if (!isDefault || !IsShown() || !IsEnabledUpToRoot())
        return 0;
    // The release clicks only after a press that came here too: a control that took the press
    // (a list choosing its item, say) leaves its release to nobody.
    if (message.code == ZeControlMessage::KeyUp && message.key == VK_RETURN && !enterPressed)
        return 0;
    return OnWindowMessage(message);
}

ZeArray<ZeButton*> ZeGetDefaultButtons(ZeControl* window)
{
    ZeArray<ZeButton*> list;
    if (window)
        CollectDefaultButtons(window, list);
    return list;
}

ZeContentPtr ZeButton::GetContent(ZeDrawer* drawer, ZeSize available)
{
    ZeLockGuard guard(m_lock, true, kExclusive);
    if (useLargeContent && drawer && available.width > 0 && available.height > 0 && largeContent.Get())
    {
        int32_t w = 0;
        int32_t h = 0;
        largeContent.Edit().ComputeSize(largeContent, *drawer, w, h);
        if (w <= available.width && h <= available.height)
            return largeContent;
    }
    if (*active.flag)
        return activeContent;
    if (hasSwitchedContent && *switched.flag)
        return switchedContent;
    return m_content;
}

// ---- Switching and radio groups --------------------------------------------------------------------

bool ZeButton::IsSwitched() const noexcept
{
    return groupValue ? *groupValue == switchedValue : *switched.flag;
}

void ZeButton::BindChecked(const ZeBoolBinding& holder)
{
    if (holder.flag != &holder.value)
    {
        if (switched.flag == holder.flag)
            return;
        switched.flag = holder.flag;
    }
    else if (holder.valueMark)
    {
        if (*switched.flag == holder.value)
            return;
        *switched.flag = holder.value;
    }
    else
    {
        if (switched.flag == &switched.value)
            return;
        switched.flag = &switched.value;
    }
    switched.valueMark = true;
    Invalidate();
}

void ZeButton::SetSwitched(bool state)
{
    if (groupValue)
    {
        if (*groupValue != switchedValue)
        {
            for (ZeButton* b = nextInGroup; b && b != this; b = b->nextInGroup)
                if (b->switchedValue == *groupValue)
                    b->Invalidate();
            *groupValue = switchedValue;
            Invalidate();
        }
        else if (unswitchable)
        {
            *groupValue = unswitchedValue;
            Invalidate();
        }
        return;
    }
    if (*switched.flag == state)
        return;
    *switched.flag = state;
    switched.valueMark = true;
    Invalidate();
}

void ZeButton::SetRadioGroup(int32_t* group)
{
    groupValue = group;
    Invalidate();
}

void ZeButton::SetSwitchedValue(int32_t value)
{
    switchedValue = value;
    Invalidate();
}

void ZeButton::SetUnswitchedValue(int32_t value)
{
    unswitchedValue = value;
    Invalidate();
}

// ---- Clicks ----------------------------------------------------------------------------------------

void ZeButton::Click()
{
    if (switchable && toggleOnClick)
        SetSwitched(groupValue ? false : !*switched.flag);
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
    if (modalValue == 0)
    {
        clickEvent.Post(args);
        return;
    }
    clickEvent.ExecuteImmediately(args);
    EndWindowModal();
}

void ZeButton::EndWindowModal()
{
    ZeControl* const w = window;
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!w || !w->flags.hasNativeWindow || !system)
        return;
    // A blocking modal run ends with the result (the first result wins, as in the modal loop).
    if (w->flags.modal && !w->flags.nonBlockingModal)
    {
        system->EndModalLoop(w, modalValue);
        return;
    }
    // A window shown modal without blocking has no loop to end, and a window that is not modal
    // none either: it takes the result and closes, as its caption's close does. A non-blocking
    // run keeps its first result, and a window the click's handler closed already stays closed
    // (closing it again would announce its close twice).
    if ((w->flags.modal && w->modalResult != 0) || !w->flags.visible)
        return;
    w->EndModal(modalValue);
}

bool ZeButton::Press(ZePoint point)
{
    (void)point;
    return true;
}

void ZeButton::Release(ZePoint point)
{
    if (ContainsPoint(point))
        Click();
}

// ---- Mouse and keys --------------------------------------------------------------------------------

int32_t ZeButton::OnMessage(ZeControlMessage& message)
{
    const ZePoint point{message.x, message.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftDoubleClick:
        if ((message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) ==
            (kModifierControl | kModifierAlt))
            return 1;
        pressed = true;
        if (!Press(point))
            pressed = false;
        Invalidate();
        return 1;
    case ZeControlMessage::LeftUp:
        if (!pressed)
            return 0;
        pressed = false;
        RequestRepaint();
        Release(point);
        return 1;
    case ZeControlMessage::KeyDown:
    case ZeControlMessage::KeyUp:
        // Space presses a focused button as Enter does; only Enter reaches the default buttons
        // from elsewhere in the window (OnWindowMessage).
        if (message.key == VK_SPACE && (message.modifiers & (kModifierControl | kModifierAlt)) == 0)
        {
            message.key = VK_RETURN;
            const int32_t answer = OnWindowMessage(message);
            message.key = VK_SPACE;
            return answer;
        }
        break;
    default: break;
    }
    if (const int32_t answer = OnWindowMessage(message))
        return answer;
    // Everything else as any control: Tab and the arrows move the focus on, a right click shows
    // the help menu.
    return ZeStatic::OnMessage(message);
}

int32_t ZeButton::OnWindowMessage(ZeControlMessage& message)
{
    if (message.key != VK_RETURN)
        return 0;
    if (message.code == ZeControlMessage::KeyDown)
    {
        // Invalidate, not RequestRepaint: a clip update would release the key's pressed look at once.
        enterPressed = true;
        Invalidate();
        EnterPress();
        return 1;
    }
    if (message.code == ZeControlMessage::KeyUp)
    {
        const bool was = enterPressed;
        enterPressed = false;
        if (was)
            Invalidate();
        EnterRelease();
        return 1;
    }
    return 0;
}

// ---- Properties, layout and state ------------------------------------------------------------------

void ZeButton::LoadProperties(ZeXMLElement& element)
{
    ZeStatic::LoadProperties(element);
    const ZeVariant* v = nullptr;
    if ((v = Attribute(element, "switchable")) != nullptr)
        switchable = v->ToBool();
    if ((v = Attribute(element, "unswitchable")) != nullptr)
        unswitchable = v->ToBool();
    if ((v = Attribute(element, "buttoncolored")) != nullptr)
        buttonColored = v->ToBool();
    if ((v = Attribute(element, "switched")) != nullptr)
        SetSwitched(v->ToBool());
    if ((v = Attribute(element, "switchedvalue")) != nullptr)
        SetSwitchedValue(v->ToInt());
    if ((v = Attribute(element, "unswitchedvalue")) != nullptr)
        SetUnswitchedValue(v->ToInt());
    if ((v = Attribute(element, "modalvalue")) != nullptr)
        modalValue = ModalValueOf(v->ToString());
    if ((v = Attribute(element, "showbackground")) != nullptr)
        controlType = v->ToBool() ? 8 : 1;
}

void ZeButton::UpdateClipRect()
{
    ZeStatic::UpdateClipRect();
    pressed = false;
    enterPressed = false;
}

uint8_t ZeButton::GetPaintState()
{
    uint8_t state = ZeStatic::GetPaintState() & static_cast<uint8_t>(~kPressedState);
    if (IsSwitched() || pressed || enterPressed)
        state |= kPressedState;
    return state;
}

bool ZeButton::SaveState(ZeXMLElement& element)
{
    const bool wrote = ZeControl::SaveState(element);
    if (!groupValue && !switchable)
        return wrote;
    element.SetAttribute(ZeHashedString(ZeString::Borrow("switched")), ZeVariant(IsSwitched()));
    return true;
}

void ZeButton::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    const ZeHashedString key(ZeString::Borrow("switched"));
    if (!element.HasAttribute(key))
        return;
    const bool on = element.GetAttribute().ToInt() != 0;
    if (groupValue)
    {
        if (on)
            SetSwitched(true);
    }
    else if (switchable)
    {
        SetSwitched(on);
    }
}

// ---- Looks -----------------------------------------------------------------------------------------

bool ZeButton::PaintStandardLook(ZeDrawer& drawer)
{
    if (controlType != 1)
    {
        if (switchable && buttonColored)
            colorize = IsSwitched() ? ZeColor::FromRGBA(0, 255, 0, 255) : ZeColor::FromRGBA(255, 0, 0, 255);
        return ZeStatic::PaintStandardLook(drawer);
    }
    if (highlightAlpha > 0)
        PaintFlatHighlight(drawer);
    return true;
}

void ZeButton::PaintFlatHighlight(ZeDrawer& drawer)
{
    const uint8_t state = drawer.GetPaintState();
    const bool isPressed = (state & kPressedState) != 0;
    if (pressedAlpha == 255)
        flags.fillBackground = isPressed;
    if (forcedBackground == 0 || forcedBackground == 1)
        flags.fillBackground = forcedBackground != 0;
    ZeColor c =
        useHighlightColor ? highlightColor : drawer.GetStyleColor(highlightColorIndex == -1 ? 1 : highlightColorIndex);
    const int32_t a = c.a;
    const bool strong = strongHighlight && useHighlightColor;
    int32_t h = 0;
    if (isPressed)
    {
        if (pressedAlpha == 0)
            return;
        h = (a + 1) * pressedAlpha / 256;
        if (highlightColorIndex == -1)
            c.MakeContrasting();
        if (!strong)
            h = (h * 230 + 230) / 256;
    }
    else if ((state & kHoverState) != 0)
    {
        h = strong ? (a * 100 + 100) / 256 : (a * 30 + 30) / 256;
    }
    else if (marked)
    {
        h = strong ? (a * 100 + 100) / 256 : (a * 10 + 10) / 256;
    }
    else
    {
        h = strong ? a : 0;
    }
    c.a = ZeWeighAlpha(static_cast<uint8_t>(h), highlightAlpha);
    if (c.a == 0)
        return;
    const ZeSize s = GetShownSize();
    drawer.FillRectangle(ZeRect{0, 0, s.width - 1, s.height - 1}, c, BlendMode::AlphaBlend);
}

void ZeButton::SetClickTarget(ZeControl* target, int64_t value)
{
    if (!target)
        return;
    clickEvent.AddHandler(target, [target, value](ZeControlEventArgs&) { target->OnItemChosen(value); });
}
