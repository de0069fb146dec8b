// ZeSwitcher: construction, arrows, stepping, messages and help.
#include "controls/values/ZeSwitcher.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

namespace
{
using namespace ze::detail;

// Turns mouse, wheel, key and arrow button input into steps of the bound value or into its menu.
// The arrows, the Up and Down keys and the wheel meet in Step, which asks the binding to move and
// refreshes the control and fires the change event only when the binding reports a change. Clicks
// and Return open the menu, and messages not handled here go on to ZeValueControl. The constructor
// makes the two arrow buttons as a pair or leaves both pointers null, so the other methods test
// only rightButton.
ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    return content;
}
} // namespace

ZeSwitcher::ZeSwitcher(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding,
                       bool arrows)
    : ZeValueControl(parent, id, valueBinding, ownsBinding, nullptr, false)
{
    flags.tabStop = true;
    controlType = 18;
    valueAlphaIndex = 44;
    valueColorIndex = 48;
    layoutRatio.y = 0;
    if (arrows)
    {
        rightButton = AddArrow("Right", kZeIconRightTriangle, true);
        leftButton = AddArrow("Left", kZeIconLeftTriangle, false);
    }
}

ZeRepeaterButton* ZeSwitcher::AddArrow(const char* id, int32_t icon, bool up)
{
    auto* button = new ZeRepeaterButton(this, ZeString::FromUTF8(id), IconContent(icon));
    button->controlType = 1;
    button->flags.useParentHelp = true;
    // The handler runs after AddArrow has returned, so it holds the direction by value; a
    // reference to the parameter would dangle.
    button->clickEvent.AddHandler(this,
                                  [this, up](ZeControlEventArgs&)
                                  {
                                      if (up)
                                          StepUp();
                                      else
                                          StepDown();
                                  });
    (new ZeSideLayout(this, 1))->AddControl(button);
    return button;
}

void ZeSwitcher::ShowArrows(bool show)
{
    if (!rightButton)
        return;
    rightButton->SetVisible(show);
    leftButton->SetVisible(show);
}

void ZeSwitcher::SetArrowIcons(bool vertical)
{
    if (!rightButton)
        return;
    rightButton->SetContent(IconContent(vertical ? kZeIconDownTriangle : kZeIconRightTriangle));
    leftButton->SetContent(IconContent(vertical ? kZeIconUpTriangle : kZeIconLeftTriangle));
}

// Takes a signed count, so 1 is one step up and -3 is three steps down. Without a binding it
// returns quietly, which lets the callers pass on input unchecked.
void ZeSwitcher::Step(int32_t steps)
{
    if (!binding)
        return;
    if (binding->StepBy(steps, 0))
    {
        // The control is refreshed before the event fires, so a handler that reads it finds the
        // new state.
        Actualise();
        FireChangeEvent();
    }
}

void ZeSwitcher::StepUp()
{
    Step(1);
}

void ZeSwitcher::StepDown()
{
    Step(-1);
}

bool ZeSwitcher::ArrowsShown() const noexcept
{
    return rightButton && rightButton->flags.visible;
}

int32_t ZeSwitcher::OnMessage(ZeControlMessage& message)
{
    const ZePoint point = ToControl(message);
    const bool inside = clientRect.Contains(point.x, point.y);
    // With arrows showing but no binding, left clicks inside go to the base class; otherwise they
    // are consumed here.
    const bool passOn = ArrowsShown() && !binding;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftDoubleClick:
        if (!inside || passOn)
            return ZeValueControl::OnMessage(message);
        // The press is consumed with no action of its own, because the menu opens on the release.
        return 1;
    case ZeControlMessage::LeftUp:
        if (!inside || passOn)
            return ZeValueControl::OnMessage(message);
        ShowMenu();
        return 1;
    case ZeControlMessage::RightUp:
        if (!inside)
            return ZeValueControl::OnMessage(message);
        OnRightClick(&message);
        return 1;
    case ZeControlMessage::Wheel:
        if (message.modifiers & (kModifierControl | kModifierAlt | kModifierShift))
            return ZeValueControl::OnMessage(message);
        // The turn counts as handled even when the value did not move, so a plain wheel turn does
        // not reach the base class.
        Step(message.GetWheelSteps());
        return 1;
    case ZeControlMessage::KeyDown:
        if (message.key == VK_RETURN)
        {
            // Return is passed on without a binding, while Up and Down below are consumed
            // regardless, as Step then does nothing.
            if (!binding)
                return ZeValueControl::OnMessage(message);
            ShowMenu();
            return 1;
        }
        if (message.key == VK_UP || message.key == VK_DOWN)
        {
            Step(message.key == VK_UP ? 1 : -1);
            return 1;
        }
        return ZeValueControl::OnMessage(message);
    // Releases follow the same conditions as the presses, so the base class is not handed the
    // release of a key whose press was consumed above.
    case ZeControlMessage::KeyUp:
        if (message.key == VK_RETURN)
            return binding ? 1 : ZeValueControl::OnMessage(message);
        if (message.key == VK_UP || message.key == VK_DOWN)
            return 1;
        return ZeValueControl::OnMessage(message);
    default: return ZeValueControl::OnMessage(message);
    }
}

int32_t ZeSwitcher::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // With a binding the whole control gives one answer, whatever the point, and the cursor
    // argument is left untouched.
    return binding ? 4 : ZeValueControl::GetHitTestCode(point, cursor);
}

void ZeSwitcher::GetHelp(ZeXMLElement& element) const
{
    ZeValueControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Switcher")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Switcher is an alternative to a tracker or knob control, but it has a "
                                            "limited set of values.")));
    // These items restate in words what OnMessage does, so a change to a button or key there needs
    // a change here too.
    AddHelpItem(element, "<control>Left mouse button</control> shows a menu with list of all possible values. This "
                         "function might be unavailable in certain cases when the number of possible values is too "
                         "high.");
    AddHelpItem(element, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                         "<control>ctrl/cmd</control> to select the default value.");
    AddHelpItem(element, "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in "
                         "the control and <control>mouse-wheel</control> increase or decrease the value.");
}
