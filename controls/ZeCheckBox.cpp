// ZeCheckBox and ZeRadioGroup: states, binding, toggling, the right-click menu and radio groups.
#include "controls/ZeCheckBox.h"

#include "controls/ZeStandardControls_Internal.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeElementLooks.h"

#include <algorithm>
#include <memory>

namespace
{
using ze::detail::FindAttribute;

constexpr int32_t kCheckBoxType = 10;
constexpr uint8_t kCaptionAlpha = 180;
constexpr int64_t kMenuDefault = 1;
constexpr int64_t kMenuHelp = 2;

// A release is "ctrl-only" when Ctrl is the only one of Ctrl, Alt and Shift held.
bool IsCtrlOnly(uint8_t modifiers) noexcept
{
    return (modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == kModifierControl;
}

uint8_t LowByteOfBool(const ZeVariant& v)
{
    return static_cast<uint8_t>(v.ToBool() ? 1 : 0);
}
} // namespace

// [SECTION] Construction

ZeCheckBox::ZeCheckBox(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption,
                       const ZeCheckStateReference& state)
    : ZeStatic(parent, id, caption)
{
    if (state.IsOutside())
        m_state = state.target;
    else if (state.assign)
        m_ownState = state.value;
    WriteState(Normalise(static_cast<int8_t>(ReadState())));
    stateTouched = true;
    defaultState = ReadState();
    controlType = kCheckBoxType;
    layoutRatio.y = 0;
    contentAlpha = kCaptionAlpha;
    // The same click behaviour as a button: a hover look and no capture on a plain click.
    flags.stateLook = true;
}

ZeCheckBox::ZeCheckBox(ZeControl* parent)
    : ZeCheckBox(parent, ZeString(), ZeContentPtr(ZeString(), 24))
{
}

ZeCheckBox* ZeCheckBox::ZeCheckBox_Described(ZeControl* parent, const ZeString& id, const ZeString& title,
                                             const ZeString& description, const ZeCheckStateReference& state)
{
    auto* box = new ZeCheckBox(parent, id, ZeContentPtr(ZeString(), 24), state);
    ZeString text = ZeString::Borrow("<b>");
    text.Append(title);
    text.Append(ZeString::Borrow("</b><p>"));
    text.Append(description);
    ZeContentPtr content;
    content.Edit().SetSTMLText(text);
    content.Edit().alignment = 1;
    box->SetContent(content);
    return box;
}

ZeOptionCheckBox::ZeOptionCheckBox(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption, uint8_t* option)
    : ZeCheckBox(parent, id, caption, ZeCheckStateReference::Outside(option))
{
}

ZeCheckBox::~ZeCheckBox()
{
    // A member that goes before its group leaves it, so the group never lists a dead box.
    if (radioGroup)
        radioGroup->Remove(this);
}

uint8_t ZeCheckBox::Normalise(int32_t state) noexcept
{
    if (state < 0)
        return 1;
    return static_cast<uint8_t>(std::min(state, 2));
}

// [SECTION] State

void ZeCheckBox::SetState(const ZeCheckStateReference& reference)
{
    if (reference.IsOutside())
    {
        stateTouched = true;
        if (m_state == reference.target)
            return;
        m_state = reference.target;
    }
    else if (reference.assign)
    {
        stateTouched = true;
        if (ReadState() == reference.value)
            return;
        WriteState(reference.value);
    }
    else
    {
        if (m_state == &m_ownState)
            return;
        m_state = &m_ownState;
    }
    Invalidate();
    if (radioGroup)
        radioGroup->Select(this);
}

void ZeCheckBox::AssignQuietly(uint8_t state)
{
    stateTouched = true;
    if (ReadState() == state)
        return;
    WriteState(state);
    Invalidate();
}

void ZeCheckBox::SetImages(const ZeContentPtr& checked, const ZeContentPtr& unchecked, const ZeContentPtr& third)
{
    m_checkedImage = checked;
    m_uncheckedImage = unchecked;
    m_thirdImage = third;
    m_hasCheckedImage = m_hasUncheckedImage = m_hasThirdImage = true;
    Invalidate();
}

const ZeContentPtr* ZeCheckBox::GetImage(int32_t state) const
{
    switch (state)
    {
    case 0: return m_hasUncheckedImage ? &m_uncheckedImage : nullptr;
    case 1: return m_hasCheckedImage ? &m_checkedImage : nullptr;
    case 2: return m_hasThirdImage ? &m_thirdImage : nullptr;
    default: throw ZeException("", "Invalid checkbox state to get image to.");
    }
}

void ZeCheckBox::SetThreeState(bool on) noexcept
{
    options = static_cast<uint8_t>(on ? options | kThreeState : options & ~kThreeState);
}

void ZeCheckBox::Toggle()
{
    const uint8_t state = ReadState();
    const uint8_t next = IsThreeState() ? static_cast<uint8_t>((state + 1) % 3) : (state == 0 ? 1 : 0);
    SetState(ZeCheckStateReference::Value(next));
    FireChangeEvent();
}

void ZeCheckBox::ResetToDefault(const ZeControlMessage* message)
{
    if (message)
    {
        const bool ctrlOnly = IsCtrlOnly(message->modifiers);
        const bool swapped = ZeGetGlobalSettings().rightClickDefault;
        if (ctrlOnly == swapped)
        {
            ShowMenu();
            return;
        }
    }
    if (defaultState == ReadState())
        return;
    SetState(ZeCheckStateReference::Value(Normalise(defaultState)));
    FireChangeEvent();
    Actualise();
}

void ZeCheckBox::ShowMenu()
{
    auto menu = std::make_unique<ZeMenu>(this, ZeString::Borrow("Menu"));
    // "Default value" (1) and, with a help text, "Help" (2), each with its description line.
    menu->AddDefaultValueItems(help.Length() > 0);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args)
                                 {
                                     if (args.code == kMenuDefault)
                                         ResetToDefault(nullptr);
                                     else if (args.code == kMenuHelp)
                                         ShowControlHelp(false, this);
                                 });
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(this, menu.release());
    shown->ShowAtCursor();
}

void ZeCheckBox::ClearTabStop(ZeControl* control) noexcept
{
    if (control)
        control->flags.tabStop = false;
}

// [SECTION] Looks, properties, input and window state

void ZeCheckBox::FillLookRequest(ZeStandardLookRequest& request, ZeDrawer& drawer)
{
    request.checkState = ReadState();
    request.radio = IsRadio();
    const uint8_t state = ReadState();
    const ZeContentPtr* image = state <= 2 ? GetImage(state) : nullptr;
    if (image && image->Get() != nullptr)
    {
        // The box column widens to the picture when the picture is wider than the style's box.
        auto* own = const_cast<ZeContentPtr*>(image);
        int32_t width = 0;
        int32_t height = 0;
        own->Edit().ComputeSize(*own, drawer, width, height);
        request.checkContentWidth = width;
        request.paintContext = own;
        request.paintCheckContent = [](void* context, ZeDrawer& drawer, ZeRect rect)
        {
            auto* content = static_cast<ZeContentPtr*>(context);
            content->Edit().Paint(*content, drawer, rect, 0, 255);
        };
    }
}

void ZeCheckBox::LoadProperties(ZeXMLElement& element)
{
    ZeStatic::LoadProperties(element);
    const ZeVariant* v = nullptr;
    if ((v = FindAttribute(element, "threestate")) != nullptr)
        SetThreeState(LowByteOfBool(*v) != 0);
    if ((v = FindAttribute(element, "default")) != nullptr)
        defaultState = LowByteOfBool(*v);
    if ((v = FindAttribute(element, "check")) != nullptr)
        SetState(ZeCheckStateReference::Value(LowByteOfBool(*v)));
    if ((v = FindAttribute(element, "radiobutton")) != nullptr)
        options = static_cast<uint8_t>(LowByteOfBool(*v) ? options | kRadioLook : options & ~kRadioLook);
}

void ZeCheckBox::PaintContents(ZeDrawer& drawer)
{
    const ZeSize s = GetShownSize();
    const ZeRect rect{std::max(0, clientRect.x1), 0, s.width - 1, s.height - 1};
    ZeDrawerStateGuard clip(drawer, rect);
    if (clip.IsEmpty())
        return;
    ZeLockGuard guard(m_lock, true, ze::detail::kLockExclusive);
    ZeContentPtr content = GetContent(&drawer, s);
    if (content.Get() != nullptr)
        content.Edit().Paint(content, drawer, rect, -1, contentAlpha);
}

int32_t ZeCheckBox::OnMessage(ZeControlMessage& message)
{
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (ContainsPoint(ZePoint{message.x, message.y}))
            Toggle();
        return 1;
    case ZeControlMessage::RightUp: ResetToDefault(&message); return 1;
    case ZeControlMessage::KeyDown:
        if (message.key == VK_RETURN)
        {
            Toggle();
            return 1;
        }
        break;
    case ZeControlMessage::KeyUp:
        if (message.key == VK_RETURN)
            return 1;
        break;
    default: break;
    }
    return ZeStatic::OnMessage(message);
}

bool ZeCheckBox::SaveState(ZeXMLElement& element)
{
    ZeStatic::SaveState(element);
    element.SetAttribute(ZeHashedString(ZeString::Borrow("check")), ZeVariant(static_cast<int32_t>(ReadState())));
    return true;
}

void ZeCheckBox::LoadState(ZeXMLElement& element)
{
    ZeStatic::LoadState(element);
    // Loading writes the target only: no repaint and no group update.
    WriteState(element.HasAttribute("check") ? Normalise(element.GetAttribute().ToInt()) : Normalise(defaultState));
    stateTouched = true;
}

void ZeCheckBox::LoadDefaultState()
{
    ZeStatic::LoadDefaultState();
    WriteState(Normalise(defaultState));
    stateTouched = true;
}

// [SECTION] Radio group

ZeRadioGroup::~ZeRadioGroup()
{
    Clear();
}

void ZeRadioGroup::Add(ZeCheckBox* box)
{
    if (!box)
        return;
    if (box->radioGroup && box->radioGroup != this)
        box->radioGroup->Remove(box);
    m_items.Add(box);
    box->radioGroup = this;
    if (m_selected && m_selected != box)
        box->AssignQuietly(0);
    else if (box->IsChecked())
        m_selected = box;
}

void ZeRadioGroup::Select(ZeCheckBox* box)
{
    for (ZeCheckBox* member : m_items)
    {
        const uint8_t want = member == box ? 1 : 0;
        if (member->GetState() != want)
            member->AssignQuietly(want);
    }
    m_selected = box;
}

void ZeRadioGroup::SetEnabled(bool enable)
{
    for (ZeCheckBox* member : m_items)
        member->SetEnabled(enable);
}

bool ZeRadioGroup::SetVisible(bool show)
{
    bool changed = false;
    for (ZeCheckBox* member : m_items)
        changed = member->SetVisible(show) || changed;
    return changed;
}

void ZeRadioGroup::Clear() noexcept
{
    for (ZeCheckBox* member : m_items)
        if (member->radioGroup == this)
            member->radioGroup = nullptr;
    m_items.Clear();
    m_selected = nullptr;
}

void ZeRadioGroup::Remove(ZeCheckBox* box) noexcept
{
    for (int32_t i = 0; i < m_items.Count(); ++i)
        if (m_items[i] == box)
        {
            m_items.RemoveAt(i, true, false);
            break;
        }
    if (m_selected == box)
        m_selected = nullptr;
    if (box->radioGroup == this)
        box->radioGroup = nullptr;
}
