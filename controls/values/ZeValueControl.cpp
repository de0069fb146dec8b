// ZeValueControl and ZeDragValueControl: bound value controls, their content, state and input model.
//
// [SECTION] Value control: construction and bindings
// [SECTION] Names, values and taps
// [SECTION] Menus and text entry
// [SECTION] Looks, size and painting
// [SECTION] State
// [SECTION] Keys and geometry
// [SECTION] Drag value control

#include "controls/values/ZeValueControl.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/menus/ZeMenu.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeClock.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace ze::detail;

// UpdateFromBinding replaces the flags of every bound content with kValueFlags, so kCaptionFlags
// remains in effect on the empty content of an unbound control and on the name content.
constexpr uint8_t kCaptionFlags = 24;
constexpr uint8_t kValueFlags = 25;

// The cast keeps the low 32 bits, so the reading wraps to 0 after about 49.7 days. ApplyTap
// subtracts in uint32_t, which gives the right span across one wrap.
uint32_t NowMilliseconds() noexcept
{
    return static_cast<uint32_t>(ZeClock::MonotonicMilliseconds());
}

// Blends the red, green and blue of c1 towards c2 and keeps the alpha of c1. A weight of 0 or less
// leaves c1 as it is, 255 or more copies c2 exactly. In between, a channel of 200 mixed with 100
// at weight 128 gives (127 * 200 + 128 * 100) / 256 = 149.
ZeColor MixColor(ZeColor c1, ZeColor c2, int32_t w) noexcept
{
    if (w >= 255)
    {
        c1.r = c2.r;
        c1.g = c2.g;
        c1.b = c2.b;
    }
    else if (w > 0)
    {
        auto mix = [w](uint8_t a, uint8_t b) { return static_cast<uint8_t>(((255 - w) * a + w * b) / 256); };
        c1.r = mix(c1.r, c2.r);
        c1.g = mix(c1.g, c2.g);
        c1.b = mix(c1.b, c2.b);
    }
    return c1;
}
} // namespace

void ze::detail::AddHelpItem(ZeXMLElement& element, const char* text)
{
    element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(text)));
}

// These texts describe the behaviour coded in DragStep, OnMessage, OnValueKey and OnRightClick; a
// changed key, button or modifier there needs a changed text here.
void ze::detail::AddValueHelpItems(ZeXMLElement& element)
{
    ze::detail::AddHelpItem(element,
                            "<control>Click and drag using the left mouse button</control> to change the value.");
    ze::detail::AddHelpItem(element, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                                     "<control>ctrl/cmd</control> to select the default value.");
    ze::detail::AddHelpItem(element,
                            "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                            "<control>middle mouse button</control> or using <control>left mouse button while holding "
                            "Ctrl</control> modifies the value more precisely.");
    ze::detail::AddHelpItem(
        element, "<control>Home key</control> configures the minimal possible value, conversely <control>end "
                 "key</control> setups the maximal one.");
    ze::detail::AddHelpItem(element,
                            "<control>Esc or Backspace keys</control> restore the original value when either one is "
                            "pressed during dragging.");
}

// One tap start serves all value controls and both bindings, so a new press overwrites a pending
// one, whichever control it came from.
uint32_t ZeValueControl::s_tapStart = 0;
// While this is null and no enterText hook is set, EnterValueByText returns without asking for
// anything.
ZeValueTextDialogFactory ZeValueControl::s_textDialogFactory = nullptr;
uint32_t (*ZeValueControl::s_clock)() noexcept = &NowMilliseconds;

// The function-local static is built on the first call, so the hooks can be set during start-up
// without depending on the order in which globals are constructed.
ZeValueControlHooks& ZeGetValueControlHooks() noexcept
{
    static ZeValueControlHooks hooks;
    return hooks;
}

// [SECTION] Value control: construction and bindings

ZeValueControl::ZeValueControl(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding,
                               ZeValueBinding* maximumBinding, bool ownsMaxBinding)
    : ZeStatic(parent, id, ZeContentPtr(ZeString(), kCaptionFlags))
    , binding(valueBinding)
    , maxBinding(maximumBinding)
{
    valueFlags.ownsBinding = ownsBinding;
    valueFlags.ownsMaxBinding = ownsMaxBinding;
    // Without a binding the empty content handed to ZeStatic simply stays.
    if (binding)
    {
        Invalidate();
        UpdateFromBinding();
    }
}

ZeValueControl::~ZeValueControl()
{
    // The dialog has to go before the bindings. Its request carried a pointer to the binding's
    // input filter, and its DestroyEvent handler writes to this control, so both must still exist
    // while it closes.
    CloseEditDialog();
    if (valueFlags.ownsBinding)
        delete binding;
    if (valueFlags.ownsMaxBinding)
        delete maxBinding;
}

// Deletes the old binding if the control owned it and puts the new one in the slot. Passing the
// pointer already in the slot deletes nothing, which lets a caller change just the ownership of
// the current binding. The ownership bit itself is left to the caller.
void ZeValueControl::ReplaceBinding(ZeValueBinding*& slot, ZeValueBinding* next, bool owns, bool ownedBit)
{
    if (ownedBit && slot != next)
        delete slot;
    slot = next;
    (void)owns;
}

void ZeValueControl::SetValueBinding(ZeValueBinding* newBinding, bool owns)
{
    // The bit passed here still describes the old binding. Updating ownsBinding before this call
    // would delete a binding that belongs to the caller, or leak one owned by the control.
    ReplaceBinding(binding, newBinding, owns, valueFlags.ownsBinding);
    valueFlags.ownsBinding = owns;
    Actualise();
}

void ZeValueControl::SetMaxBinding(ZeValueBinding* newBinding, bool owns)
{
    ReplaceBinding(maxBinding, newBinding, owns, valueFlags.ownsMaxBinding);
    valueFlags.ownsMaxBinding = owns;
    Actualise();
}

// [SECTION] Names, values and taps

ZeContentPtr ZeValueControl::GetNameContent()
{
    return ZeContentPtr(ZeString(), kCaptionFlags);
}

ZeString ZeValueControl::GetValueName(bool which)
{
    (void)which;
    // The label placed just before the control names it.
    if (parent)
    {
        int32_t index = 0;
        // The search ends at Count() when this control is not among the children, and at 0 when it
        // is the first one; the test below rejects both, as neither has a label in front of it.
        while (index < parent->children.Count() && parent->children[index] != this)
            ++index;
        if (index > 0 && index < parent->children.Count())
            if (auto* label = dynamic_cast<ZeLabel*>(parent->children[index - 1]))
            {
                const ZeString text = label->GetContentHandle()->GetText();
                if (!text.IsEmpty())
                    return text;
            }
    }
    return GetNameContent().GetText();
}

void ZeValueControl::BindTarget(const ZeValueRef<double>& record)
{
    // The cast yields null for a missing binding as well as for one of another numeric type, so
    // the single test below covers both cases.
    auto* numeric = dynamic_cast<ZeValueBindingNumeric<double>*>(binding);
    if (numeric == nullptr)
        return;
    numeric->BindTarget(record);
    UpdateFromBinding();
}

// Builds the shown text from the current binding values. It runs during measuring and painting, so
// it sets the content through SetContentNoRepaint; code that changes a value calls Actualise,
// which adds the Invalidate.
void ZeValueControl::UpdateFromBinding()
{
    if (!binding)
    {
        SetContentNoRepaint(ZeContentPtr(ZeString(), kCaptionFlags));
        return;
    }
    ZeContentPtr content;
    if (maxBinding)
    {
        const double value = binding->GetNormalized();
        const double maximum = maxBinding->GetNormalized();
        // A crossed range is put in order by exchanging the two positions: a value of 0.8 with a
        // maximum of 0.3 becomes 0.3 .. 0.8. Both positions were read beforehand, so the first
        // write cannot spoil the second. As values change here, the change event fires too, even
        // when the call came from a paint.
        if (value > maximum && !valueFlags.keepOrder)
        {
            binding->SetNormalized(maximum);
            maxBinding->SetNormalized(value);
            FireChangeEvent();
        }
        ZeString text = binding->GetValueText();
        text.Append(ZeString(" .. "));
        text.Append(maxBinding->GetValueText());
        content = ZeContentPtr(text, kCaptionFlags);
    }
    else
        content = binding->GetContent();
    ZeContent& edit = content.Edit();
    if (valueFlags.styleValueColors)
        ApplyValueColors(edit);
    // Set after the content is complete, because a content supplied by the binding arrives with
    // flags of its own.
    edit.textFlags = kValueFlags;
    SetContentNoRepaint(content);
}

// Sets the alpha of text and picture first, since that needs no style. The colour follows only if
// a colour index is set and both the style services and a style exist; otherwise the content keeps
// the colour it had.
void ZeValueControl::ApplyValueColors(ZeContent& content)
{
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    uint8_t alpha = valueAlpha;
    // An alpha index of 0 or more takes precedence over valueAlpha. If the style services are
    // missing, the fallback is 255, not valueAlpha.
    if (valueAlphaIndex >= 0)
        alpha =
            static_cast<uint8_t>(std::clamp(services ? services->GetStyleValue(this, valueAlphaIndex) : 255, 0, 255));
    content.textAlpha = alpha;
    content.pictureAlpha = alpha;
    if (valueColorIndex < 0 || !services)
        return;
    ZeVellumar* style = ze::detail::StyleOf(this);
    if (!style)
        return;
    const uint8_t state = GetPaintState();
    const ZeColor c1 = services->GetColor(this, state, 1);
    const ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, state);
    const ZeColor c2 = style->GetValueControlColor(target);
    const int32_t weight = std::clamp(services->GetStyleValue(this, valueColorIndex), 0, 255);
    // The style colour's own alpha scales the weight. An alpha of 127 with weight 255 gives 128 *
    // 255 / 256 = 127, about half. The + 1 lets alpha 255 with weight 255 reach 255, where
    // MixColor takes over the style colour completely.
    content.textColor = MixColor(c1, c2, (c2.a + 1) * weight / 256);
    content.textColorIndex = -1;
}

void ZeValueControl::ChangeStep(bool changed)
{
    if (changed)
        Actualise();
    // Fires for an unchanged value as well, for example a step against the end of the range, so a
    // handler must not take the event as proof of a new value.
    FireChangeEvent();
}

bool ZeValueControl::StepValue(int32_t steps, bool which)
{
    ZeValueBinding* b = GetBinding(which);
    // Zero steps or a missing binding end here without a change event, unlike a step that the
    // binding could not carry out.
    if (steps == 0 || !b)
        return false;
    const bool changed = b->StepBy(steps, 0);
    ChangeStep(changed);
    return changed;
}

void ZeValueControl::SetNormalizedValue(double position, bool which)
{
    ZeValueBinding* b = GetBinding(which);
    if (!b)
        return;
    ChangeStep(b->SetNormalized(SafePosition(position)));
}

double ZeValueControl::GetNormalizedValue(bool which)
{
    ZeValueBinding* b = GetBinding(which);
    return b ? b->GetNormalized() : 0.5;
}

void ZeValueControl::Tap(bool start, bool which)
{
    if (start)
        s_tapStart = s_clock();
    else
        ApplyTap(GetBinding(which));
}

// Turns the time since the recorded press into a period for the binding. A release with no pending
// press does nothing, so callers need not check whether a tap was started.
void ZeValueControl::ApplyTap(ZeValueBinding* target)
{
    if (!target || s_tapStart == 0)
        return;
    // The difference is taken in 32 unsigned bits. A start of 4294967000 and a reading of 204 give
    // 500 ms, hence 0.5 seconds, although the clock wrapped in between.
    const double seconds = static_cast<uint32_t>(s_clock() - s_tapStart) * 0.001;
    // Cleared before the binding is set, so that a change handler, or a second release, does not
    // find the same tap still pending.
    s_tapStart = 0;
    ChangeStep(target->SetFromPeriod(seconds));
}

// [SECTION] Menus and text entry

bool ZeValueControl::OnRightClick(const ZeControlMessage* message)
{
    if (!binding)
        return false;
    if (message)
    {
        // Other modifiers such as Alt or Shift together with Ctrl make this false, so such a click
        // counts like a plain one.
        const bool ctrlAlone =
            (message->modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == kModifierControl;
        // The rightClickDefault setting swaps the two gestures. When it is false, a plain click
        // opens the menu and Ctrl alone resets; when it is true, a plain click resets and Ctrl
        // alone opens the menu. With defaultMenu off, the menu gesture is still consumed but shows
        // nothing.
        if (ZeGetGlobalSettings().rightClickDefault == ctrlAlone)
        {
            if (valueFlags.defaultMenu)
                ShowDefaultMenu();
            return true;
        }
    }
    bool changed = binding->ResetToDefault();
    // The reset stands on the left of || so that it runs in any case; the other way round, a
    // changed value would short-circuit it and leave the maximum untouched.
    if (maxBinding)
        changed = maxBinding->ResetToDefault() || changed;
    FireChangeEvent();
    if (changed)
        Actualise();
    return changed;
}

void ZeValueControl::ShowDefaultMenu()
{
    if (MenuEvent.HasHandlers())
    {
        ZeControlEventArgs gesture{4, this, ZePoint{}};
        // The event takes the arguments by reference and runs before the next line, so a handler's
        // -1 is visible in gesture.code straight away.
        MenuEvent.ExecuteImmediately(gesture);
        if (gesture.code == -1)
            return;
    }
    // "Help" is offered only for a help text of the control's own.
    const bool withHelp = help.Length() > 0;
    ZeValueControlHooks& hooks = ZeGetValueControlHooks();
    if (hooks.showDefaultMenu)
    {
        const int32_t item = hooks.showDefaultMenu(*this, withHelp);
        // A null message skips the menu test in OnRightClick and goes straight to the reset, so
        // choosing the default value cannot open the menu again.
        if (item == 1)
            OnRightClick(nullptr);
        else if (item == 2)
            ShowControlHelp(false, this);
        return;
    }
    auto menu = std::make_unique<ZeMenu>(this, ZeString::Borrow("Menu"));
    menu->AddDefaultValueItems(withHelp);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args)
                                 {
                                     if (args.code == 1)
                                         OnRightClick(nullptr);
                                     else if (args.code == 2)
                                         ShowControlHelp(false, this);
                                 });
    // The raw pointer is taken first, because release() leaves the unique_ptr empty and the menu
    // must still be shown after the owner slot has received it.
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(this, menu.release());
    shown->ShowAtCursor();
}

void ZeValueControl::EnterValueByText(bool which)
{
    ZeValueBinding* b = GetBinding(which);
    if (!b)
        return;
    ZeNormalCursorGuard cursor;
    ZeValueTextRequest request;
    request.control = this;
    // GetBinding(which) was not null, so this equals `which`; the dialog id, the prompt and the
    // later AcceptValueText call all refer to the same binding.
    request.maximum = which && maxBinding;
    request.dialogId = ZeString::FromUTF8(request.maximum ? "EditDialog" : "ValueByText");
    request.prompt = ZeString::FromUTF8(request.maximum ? "Enter new maximum value" : "Enter new value");
    const ZeString name = GetValueName(which);
    if (!name.IsEmpty())
    {
        request.prompt.Append(ZeString(" : "));
        request.prompt.Append(name);
    }
    request.text = b->GetValueText();
    // The request refers to the filter inside the binding and does not copy it, so the pointer is
    // good only as long as that binding lives.
    request.filter = &b->GetInputFilter();
    ZeValueControlHooks& hooks = ZeGetValueControlHooks();
    if (hooks.enterText)
    {
        // The hook edits a copy that starts with the current value text. If it answers false, the
        // copy is dropped and the binding stays untouched.
        ZeString text = request.text;
        if (hooks.enterText(*this, request.dialogId, request.prompt, text))
            AcceptValueText(which, text);
        return;
    }
    if (!s_textDialogFactory)
        return;
    // At most one edit dialog is open per control: the previous one is closed and deleted before
    // the factory builds the next, even if the factory then answers null.
    CloseEditDialog();
    ZeControl* dialog = s_textDialogFactory(request);
    if (!dialog)
        return;
    m_editDialog = dialog;
    // A dialog that goes away on its own leaves no dangling pointer behind.
    dialog->DestroyEvent.AddHandler(this,
                                    [this, dialog](ZeControlEventArgs&)
                                    {
                                        // The comparison matters when a newer dialog has taken the
                                        // slot: the end of an older one must not clear the pointer
                                        // to its successor.
                                        if (m_editDialog == dialog)
                                            m_editDialog = nullptr;
                                    });
    // The binding may adapt the dialog for the value but not for the maximum, and does so before
    // the dialog becomes visible.
    if (!request.maximum)
        b->PrepareEditDialog(*dialog);
    dialog->ShowModalNonBlocking();
}

void ZeValueControl::AcceptValueText(bool which, const ZeString& text)
{
    ZeValueBinding* b = GetBinding(which);
    if (!b)
        return;
    b->SetText(text);
    // Validation follows the text at once, so the handlers of the change event and the refresh
    // below see the validated value.
    b->Validate();
    FireChangeEvent();
    Actualise();
}

void ZeValueControl::CloseEditDialog() noexcept
{
    // The member is cleared before the dialog is closed, so a handler that runs during closing and
    // calls back here finds null and cannot delete the dialog a second time.
    ZeControl* dialog = m_editDialog;
    m_editDialog = nullptr;
    if (!dialog)
        return;
    // CloseWindow can run handlers that throw. The function is noexcept and is called from the
    // destructor, so an exception leaving it would end the program.
    try
    {
        if (dialog->flags.visible)
            dialog->CloseWindow();
    }
    catch (...)
    {
        // Closing failed (a handler threw); the dialog still goes.
    }
    delete dialog;
}

// [SECTION] Looks, size and painting

void ZeValueControl::FillLookRequest(ZeStandardLookRequest& request)
{
    (void)request;
}

void ZeValueControl::LoadProperties(ZeXMLElement& element)
{
    ZeStatic::LoadProperties(element);
    // Build both bindings before replacing either, so that a bad element changes nothing.
    std::unique_ptr<ZeValueBinding> value;
    std::unique_ptr<ZeValueBinding> maximum;
    if (ZeXMLElement* e = element.FindSubItem(ZeString("value")))
        value = CreateValueBinding(*e);
    if (ZeXMLElement* e = element.FindSubItem(ZeString("maxvalue")))
        maximum = CreateValueBinding(*e);
    // The call is virtual: a ZeDragValueControl recomputes its units per step here for the new
    // binding.
    if (value)
        SetValueBinding(value.release(), true);
    if (maximum)
    {
        // Replaced directly rather than through SetMaxBinding, as the Actualise at the end already
        // refreshes the control.
        ReplaceBinding(maxBinding, maximum.release(), true, valueFlags.ownsMaxBinding);
        valueFlags.ownsMaxBinding = true;
    }
    Actualise();
}

ZeSize ZeValueControl::GetContentMinimalSize(ZeSize size)
{
    // The base class measures the content, so the text must be current first; otherwise the size
    // would fit an older value.
    UpdateFromBinding();
    return ZeStatic::GetContentMinimalSize(size);
}

void ZeValueControl::UpdateClipRect()
{
    ZeStatic::UpdateClipRect();
    Actualise();
}

void ZeValueControl::PaintContents(ZeDrawer& drawer)
{
    UpdateFromBinding();
    if (binding && valueBar != 0)
    {
        const ZeSize s = GetShownSize();
        // Rectangles include their last pixel, so the right and bottom edges are one less than the
        // size. A control of zero width gives x2 = -1.
        const int32_t x2 = s.width - 1;
        const int32_t y2 = s.height - 1;
        // The bar spans from the binding's centre to its quantized value, not necessarily from the
        // edge. At width 101 with centre 0.5 and value 0.75 it covers x = 50 to 75.
        const double p0 = SafePosition(binding->GetCenterNormalized());
        const double p1 = SafePosition(binding->GetNormalizedQuantized());
        ZeRect bar;
        if (valueFlags.horizontal)
        {
            // The upper bound is raised to 0 for an empty control because std::clamp requires that
            // its lower bound does not exceed the upper one.
            int32_t a = std::clamp(static_cast<int32_t>(std::lround(p0 * x2)), 0, std::max(x2, 0));
            int32_t b = std::clamp(static_cast<int32_t>(std::lround(p1 * x2)), 0, std::max(x2, 0));
            bar = ZeRect{std::min(a, b), 0, std::max(a, b), y2};
        }
        else
        {
            // The y axis points down, so positions are subtracted from the bottom. At height 101
            // with centre 0 and value 0.25 the ends are 100 and 75, and the bar stands on the
            // lower edge.
            int32_t a = std::clamp(y2 - static_cast<int32_t>(std::lround(p0 * y2)), 0, std::max(y2, 0));
            int32_t b = std::clamp(y2 - static_cast<int32_t>(std::lround(p1 * y2)), 0, std::max(y2, 0));
            bar = ZeRect{0, std::min(a, b), x2, std::max(a, b)};
        }
        ZeColor color = drawer.GetStyleColor(3);
        if (ZeVellumar* style = ze::detail::StyleOf(this))
        {
            // The bar takes the style's value-button alpha, so that the text stays readable on it.
            ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, drawer.GetPaintState());
            target.alpha = -1;
            color = style->GetValueControlColor(target);
        }
        // The clamped ends of an empty control are 0 and would look like a real pixel, so the size
        // itself is tested before drawing.
        if (x2 >= 0 && y2 >= 0)
            drawer.FillRectangle(bar, color, BlendMode::AlphaBlend);
    }
    // The text is painted after the bar so that it lies on top of it.
    PaintStaticContent(drawer);
}

// UpdateFromBinding does not ask for a repaint, so the Invalidate here is what brings a changed
// value to the screen.
void ZeValueControl::Actualise()
{
    Invalidate();
    UpdateFromBinding();
}

// [SECTION] State

bool ZeValueControl::SaveState(ZeXMLElement& element)
{
    bool wrote = ZeControl::SaveState(element);
    // Stores one binding in its own sub-element. The element has to exist before Store can write
    // to it, so it is created first and removed again if it stayed empty. The result is true if
    // the base class or either binding wrote something.
    auto store = [&](ZeValueBinding* b, const char* name)
    {
        if (!b)
            return;
        ZeXMLElement* sub = element.FindOrAddSubItem(ZeString::FromUTF8(name));
        ZeStoreContext context;
        context.flags = ZeStoreContext::kSaving;
        context.element = sub;
        b->Store(context);
        // A value at its default writes nothing; its empty element is not kept.
        if (sub->GetFirstAttribute() == nullptr && sub->GetFirstSubItem() == nullptr)
            element.RemoveSubItem(sub);
        else
            wrote = true;
    };
    store(binding, "Value");
    store(maxBinding, "MaxValue");
    return wrote;
}

void ZeValueControl::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    const ZeHashedString selected(ZeString::Borrow("selected"));
    // An index in the "selected" attribute takes the place of the stored elements: when it is
    // present, neither Value nor MaxValue is read.
    if (element.HasAttribute(selected))
    {
        const int32_t index = element.GetAttribute().ToInt();
        // An index outside 0 .. GetCount() - 1 is ignored and the current choice stays. A binding
        // without choices, with a count of 0, accepts no index at all.
        if (binding && index >= 0 && index < binding->GetCount())
            binding->SetIndex(index);
    }
    else
    {
        ZeStoreContext context;
        if (binding)
        {
            ZeXMLElement* value = element.FindSubItem(ZeString("Value"));
            // A state without a Value element is read from the control's element itself.
            context.element = value ? value : &element;
            binding->Store(context);
        }
        if (maxBinding)
            if (ZeXMLElement* maximum = element.FindSubItem(ZeString("MaxValue")))
            {
                context.element = maximum;
                maxBinding->Store(context);
            }
    }
    // The content is refreshed before StateEvent runs, so handlers find the control showing the
    // loaded value.
    Actualise();
    ZeControlEventArgs args;
    args.control = this;
    StateEvent.ExecuteImmediately(args);
}

void ZeValueControl::LoadDefaultState()
{
    ZeControl::LoadDefaultState();
    if (binding)
        binding->ResetToDefault();
    if (maxBinding)
        maxBinding->ResetToDefault();
    Actualise();
    ZeControlEventArgs args;
    args.control = this;
    StateEvent.ExecuteImmediately(args);
}

void ZeValueControl::AnnounceGesture(bool open)
{
    // Callers announce the end of a gesture without checking whether one is open; this test
    // absorbs the repeats, such as a CaptureLost that follows a button release.
    if (m_gestureOpen == open)
        return;
    // The state changes before the event runs, so a handler that leads back here with the same
    // state causes no second notification.
    m_gestureOpen = open;
    ZeControlEventArgs args{open ? 0 : 3, this, {}};
    NotifyEvent.ExecuteImmediately(args);
}

// [SECTION] Keys and geometry

bool ZeValueControl::OnValueKey(const ZeControlMessage& message, bool which, bool dragRunning,
                                ZeValueBinding* restoreTarget, double restorePosition)
{
    switch (message.key)
    {
    case VK_BACK:
    case VK_ESCAPE:
        // Without a drag there is nothing to restore, so the caller can pass Escape and Backspace
        // on to the base class.
        if (!dragRunning)
            return false;
        if (restoreTarget)
        {
            // Just the value goes back; the drag itself is not ended here, and further movement
            // steps on from the restored position.
            restoreTarget->SetNormalized(restorePosition);
            FireChangeEvent();
            Actualise();
        }
        return true;
    case VK_HOME: SetNormalizedValue(0.0, which); return true;
    case VK_END: SetNormalizedValue(1.0, which); return true;
    case VK_LEFT:
    // An arrow key moves 10 binding units, or 1 with Ctrl. The key counts as handled even if the
    // value is already at its limit.
    case VK_DOWN: StepValue((message.modifiers & kModifierControl) ? -1 : -10, which); return true;
    case VK_UP:
    case VK_RIGHT: StepValue((message.modifiers & kModifierControl) ? 1 : 10, which); return true;
    default: return false;
    }
}

ZePoint ZeValueControl::ToControl(const ZeControlMessage& message) const noexcept
{
    return ZePoint{message.x - windowPosition.x, message.y - windowPosition.y};
}

double ZeValueControl::GetWindowScale() const
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    const double scale = system && window ? system->GetScale(window) : 1.0;
    // DragStep divides by this result, so zero, negative, infinite and NaN scales are all replaced
    // by 1.
    return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

ZeRect ZeValueControl::GetTrackerTextRect(bool vertical)
{
    ZeVellumar* style = ze::detail::StyleOf(this);
    // Right and bottom of -1 mark an empty rectangle, as edges are inclusive. PaintValueTextIn
    // reads such a rectangle as the whole control.
    if (!style || !valueFlags.styleTemplates)
        return ZeRect{0, 0, -1, -1};
    const ZeSize s = GetShownSize();
    ZeStandardLookRequest request;
    request.width = s.width;
    request.height = s.height;
    request.showValueButton = true;
    return style->GetTrackerValueButtonRect(request, vertical);
}

void ZeValueControl::PaintValueTextIn(ZeDrawer& drawer, ZeRect textRect)
{
    const ZeSize s = GetShownSize();
    const ZeRect rect = textRect.IsEmpty() ? ZeRect{0, 0, s.width - 1, s.height - 1} : textRect;
    ZeDrawerStateGuard clip(drawer, rect);
    if (clip.IsEmpty())
        return;
    // Taken after the test for an empty clip, so fully clipped text needs no lock. The guard
    // covers fetching the content as well as painting it.
    ZeLockGuard guard(m_lock, true, ze::detail::kLockExclusive);
    ZeContentPtr content = GetContent(&drawer, s);
    if (content.Get() != nullptr)
        content.Edit().Paint(content, drawer, rect, -1, contentAlpha);
}

// [SECTION] Drag value control

ZeDragValueControl::ZeDragValueControl(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding,
                                       bool ownsBinding)
    : ZeValueControl(parent, id, valueBinding, ownsBinding, nullptr, false)
{
    valueFlags.horizontal = true;
    // The base constructor stores the binding without calling SetValueBinding, so the units have
    // to be computed here.
    unitsPerStep = ComputeUnitsPerStep(binding);
}

// With 4 choices one step takes 250 units; with 500 it takes 2; from 501 choices on the quotient
// falls to 1 or 0 and the result is 1. DragStep divides by the result, so it must not be 0.
int32_t ZeDragValueControl::ComputeUnitsPerStep(ZeValueBinding* b)
{
    const int32_t count = b ? b->GetCount() : 0;
    if (count <= 0)
        return 1;
    return std::max(1000 / count, 1);
}

void ZeDragValueControl::SetValueBinding(ZeValueBinding* newBinding, bool owns)
{
    ZeValueControl::SetValueBinding(newBinding, owns);
    unitsPerStep = ComputeUnitsPerStep(binding);
    // The remainder counts units of the old step size and would shift the first step of the new
    // binding.
    dragRemainder = 0;
}

void ZeDragValueControl::LoadProperties(ZeXMLElement& element)
{
    ZeValueControl::LoadProperties(element);
    unitsPerStep = ComputeUnitsPerStep(binding);
}

bool ZeDragValueControl::IsOnTextArea(ZePoint point)
{
    (void)point;
    return false;
}

void ZeDragValueControl::StartDrag(ZePoint point)
{
    dragging = true;
    m_middleDrag = false;
    pressPoint = lastPoint = point;
    dragRemainder = 0;
    // Kept for Escape and Backspace, which write this position back during the drag.
    dragStartValue = binding ? binding->GetNormalized() : 0.0;
    // Announced last, so that a handler of the press sees the drag fully set up.
    AnnounceGesture(true);
}

bool ZeDragValueControl::ShowsChoiceMenu()
{
    // At least 2 units per step means 1 to 500 choices; a longer list, a continuous value or a
    // range is edited as text instead.
    return unitsPerStep >= 2 && binding && binding->GetCount() > 0 && !maxBinding && valueFlags.choiceMenu;
}

void ZeDragValueControl::OpenChoicesOrText()
{
    if (ShowsChoiceMenu())
        ShowMenu();
    else
        EnterValueByText(false);
}

void ZeDragValueControl::DragStep(const ZeControlMessage& message)
{
    const ZePoint point = ToControl(message);
    // Up or right counts as positive. The y axis points down, which is why the vertical difference
    // is taken the other way round.
    const int32_t t = horizontalDrag ? point.x - lastPoint.x : lastPoint.y - point.y;
    const double scaled = 4.0 * t / GetWindowScale();
    // The remainder carries movement too small for a step. With 250 units per step, 30 pixels up
    // at scale 1 give 120 units and no step; 40 more give 160 + 120 = 280, one step with 30 left
    // over. Division and remainder both truncate towards zero, so dragging down behaves the same
    // with negative numbers.
    const int32_t e = dragRemainder + static_cast<int32_t>(std::nearbyint(scaled));
    dragRemainder = e % unitsPerStep;
    int32_t n = e / unitsPerStep;
    // The faster rate applies when a unit is a whole step. Moving 5 pixels at scale 1 gives 20
    // units, hence 80 steps, 40 with halfCoarse, or 20 with Ctrl or the middle button.
    if ((message.modifiers & kModifierControl) == 0 && !m_middleDrag && unitsPerStep <= 1)
        n *= halfCoarse ? 2 : 4;
    if (point.x != lastPoint.x || point.y != lastPoint.y)
    {
        // Hold the pointer at the reference point so that the drag can go on without limit.
        const bool suppress = message.pointerId > 0;
        // The next move is measured from the point returned here, so lastPoint has to take it
        // over; keeping the old point could count the same movement twice.
        lastPoint = SetCursorPosition(lastPoint, point, suppress);
    }
    if (n != 0 && binding)
        ChangeStep(binding->StepBy(n, 0));
}

int32_t ZeDragValueControl::OnMessage(ZeControlMessage& message)
{
    const uint8_t m = message.modifiers;
    const bool alt = (m & kModifierAlt) != 0;
    const bool ctrl = (m & kModifierControl) != 0;
    const bool shift = (m & kModifierShift) != 0;
    const ZePoint point = ToControl(message);
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        dragging = false;
        // Closes a gesture whose release did not arrive, so that the press announced by StartDrag
        // is not swallowed as a repeat.
        AnnounceGesture(false);
        if (alt)
        {
            if (binding)
                Tap(true, false);
            return 1;
        }
        // In the click modes, and for a press meant for text entry, nothing starts yet; the press
        // is consumed and the LeftUp case acts on it.
        if (clickOpensChoices || clickStepsChoices)
            return 1;
        if (valueFlags.textEntry && (shift || IsOnTextArea(point)))
            return 1;
        StartDrag(point);
        return 1;
    case ZeControlMessage::LeftDoubleClick:
        EndDrag();
        AnnounceGesture(false);
        if (alt)
        {
            if (binding)
                Tap(true, false);
            return 1;
        }
        if (clickOpensChoices)
            return 1;
        if (valueFlags.textEntry)
            OpenChoicesOrText();
        else
            StartDrag(point);
        return 1;
    case ZeControlMessage::LeftUp:
        if (!flags.leftPressed)
            return ZeControl::OnMessage(message);
        // A running drag is tested first, so releasing the button after a drag cannot also step a
        // choice, open a menu or start text entry.
        if (dragging)
        {
            EndDrag();
            AnnounceGesture(false);
        }
        else if (alt)
            ApplyTap(binding);
        else if (clickStepsChoices && !ctrl)
            StepChoice(1);
        else if (clickOpensChoices)
        {
            if (binding && binding->GetCount() > 0 && !maxBinding)
                ShowMenu();
        }
        else if (valueFlags.textEntry && (shift || IsOnTextArea(point)))
            OpenChoicesOrText();
        return 1;
    case ZeControlMessage::RightDown:
    case ZeControlMessage::RightDoubleClick:
        EndDrag();
        AnnounceGesture(false);
        if (ctrl && !alt && !shift && clickStepsChoices)
        {
            StepChoice(-1);
            return 1;
        }
        // Alt with the right button times a tap for the maximum, as Alt with the left button does
        // for the value. Without a maximum the press is consumed and no tap starts.
        if (!ctrl && alt && !shift)
        {
            if (maxBinding)
                Tap(true, true);
            return 1;
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::RightUp:
        if (alt)
            ApplyTap(maxBinding);
        else
            OnRightClick(&message);
        return 1;
    case ZeControlMessage::MiddleDown:
        dragging = true;
        m_middleDrag = true;
        lastPoint = point;
        AnnounceGesture(true);
        return 1;
    case ZeControlMessage::MiddleUp:
        EndDrag();
        AnnounceGesture(false);
        return 1;
    case ZeControlMessage::CaptureLost:
    case ZeControlMessage::FocusLost:
        // A drag can end without a button release. Ending it here as well gives the owner the
        // closing notification before the base class handles the message.
        EndDrag();
        AnnounceGesture(false);
        return ZeControl::OnMessage(message);
    case ZeControlMessage::MouseMove:
        if (!dragging)
            return ZeControl::OnMessage(message);
        DragStep(message);
        return 1;
    case ZeControlMessage::Wheel:
        // With any modifier held the wheel goes to the base class. Otherwise one wheel step moves
        // the value by 4 units, and the result tells whether the value changed.
        if (m & (kModifierControl | kModifierAlt | kModifierShift))
            return ZeControl::OnMessage(message);
        // A value already at its limit leaves the wheel to the page around it, which scrolls.
        return StepValue(4 * message.GetWheelSteps(), false) ? 1 : 0;
    case ZeControlMessage::KeyDown:
        if (OnValueKey(message, false, dragging, binding, dragStartValue))
            return 1;
        return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyUp:
        // The codes from VK_END to VK_DOWN are consecutive: End, Home, Left, Up, Right, Down.
        // These are the keys OnValueKey consumes on KeyDown, so their releases are consumed too.
        if (((message.key == VK_BACK || message.key == VK_ESCAPE) && dragging) ||
            (message.key >= VK_END && message.key <= VK_DOWN))
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeDragValueControl::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)cursor;
    // The tests follow the order of the LeftDown case, so the code reported for a point agrees
    // with what a press there would do.
    if (clickOpensChoices || clickStepsChoices)
        return 4;
    if (valueFlags.textEntry)
    {
        // The keyboard is asked only if the control or its window has a native window; otherwise
        // Shift counts as not held.
        const bool shift = flags.hasNativeWindow || (window && window->flags.hasNativeWindow)
                               ? (GetModifierKeys() & kModifierShift) != 0
                               : false;
        if (shift || IsOnTextArea(point))
            return 4;
    }
    if (dragging)
        return 13;
    return horizontalDrag ? 12 : 11;
}

void ZeDragValueControl::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    ze::detail::AddValueHelpItems(element);
    // The text-entry hint is left out when textEntry is off, since Shift-click and double-click
    // then do not open the entry.
    if (valueFlags.textEntry)
        ze::detail::AddHelpItem(
            element, "<control>Shift + left mouse button</control> or <control>double-click using left mouse "
                     "button</control> lets you edit the value as text. You can use the virtual keyboard or "
                     "type on your computer keyboard. In some cases this shows a menu with all possible values "
                     "instead.");
    ze::detail::AddHelpItem(element,
                            "<control>Alt + press then release</control> measures the time between the press and the "
                            "release and applies it as time/frequency tap. Usable only for certain values of course.");
}
