// ZeStandardControls: the control words of this library and the style services it installs.
#include "controls/ZeStandardControls.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeInformationViewer.h"
#include "controls/ZeProgressBar.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeComboEdit.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeTreeControl.h"
#include "controls/menus/ZeMenu.h"
#include "controls/menus/ZeMenuBar.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeSplitter.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/panels/ZeZoomer.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeVTracker.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

namespace ze::detail
{
// Answers null for a null control, for one without a style and for a style of another class. The
// services below test for that and fall back to a neutral answer such as an unchanged size, 0 or
// null.
ZeVellumar* StyleOf(const ZeControl* control) noexcept
{
    if (!control)
        return nullptr;
    return dynamic_cast<ZeVellumar*>(control->GetScaledStyle());
}
} // namespace ze::detail

const ZeVariant* ze::detail::FindAttribute(ZeXMLElement& element, const char* name)
{
    const ZeHashedString key(ZeString::Borrow(name));
    // The answer points at the attribute the element has just found, not at a copy, so read it
    // before looking up the next name on the same element.
    return element.HasAttribute(key) ? &element.GetAttribute() : nullptr;
}

void ze::detail::PostChange(ZeControl& control)
{
    ZeControlEventArgs args;
    args.control = &control;
    control.ChangeEvent.Post(args);
}

// A window is laid out anew as a whole, while a visible child is marked for repaint and has the
// clip rectangles of its subtree renewed. Nothing happens for a hidden child or in a window that
// is not shown, where there is no picture to bring up to date.
void ze::detail::RelayoutOrRepaint(ZeControl& control)
{
    if (!control.window || !control.window->flags.visible)
        return;
    if (control.IsWindow())
        control.LayoutWindow();
    else if (control.flags.visible)
    {
        control.Invalidate();
        control.UpdateClipRectsRecursive();
    }
}

// A result of 0 can mean that no services are installed, that the control has no matching style,
// that the index is out of range, or that the style really holds 0.
int32_t ze::detail::StyleValueOf(ZeControl* control, int32_t index)
{
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    return services ? services->GetStyleValue(control, index) : 0;
}

namespace
{
using ze::detail::StyleOf;

// Describes the control by its own fields, without the brightness of what lies behind it. That is
// enough for measuring and spares the walk up the parents; painting, fonts and colours use
// TargetOf, which adds the brightness.
ZeStyleTarget PlainTargetOf(ZeControl& control, uint8_t paintState) noexcept
{
    ZeStyleTarget target;
    target.controlType = control.controlType;
    target.paintState = paintState;
    target.capitals = control.flags.captionTextOption;
    control.GetColorize(target.colorize);
    if (control.controlType == static_cast<int32_t>(ZeControlType::Rotator) ||
        control.controlType == static_cast<int32_t>(ZeControlType::Knob))
        target.placement = ze::detail::KnobPlacementOf(&control);
    return target;
}

// Whether the control's background counts as bright: each typed control from the window down
// decides from its own look, an untyped one takes its parent's answer.
bool IsBright(ZeVellumar& style, ZeControl* control) noexcept
{
    // The step above the top window ends the recursion and counts as not bright.
    if (!control)
        return false;
    // The parent's answer is needed first, because UpdateControlOpacity takes it as input and
    // leaves it in place where the control has no look of its own. One call therefore visits the
    // whole chain of parents.
    const bool parentBright = IsBright(style, control->parent);
    ZeStyleTarget target = PlainTargetOf(*control, control->GetPaintState());
    style.UpdateControlOpacity(target, parentBright);
    return target.bright;
}

// The width the caption panel needs, or 0 when the control has no panel or the panel is hidden, so
// that a hidden caption row does not widen the frame.
int32_t CaptionPanelMinimalWidth(const ZeControl& control) noexcept
{
    const ZeCaptionPanel* panel = ZeCaptionPanel::Find(control);
    return panel && panel->panelControl && panel->panelControl->flags.visible ? panel->panelControl->minimalSize.width
                                                                              : 0;
}

// The walk starts at the parent, because the control's own look is applied by UpdateControlOpacity
// right here. Going through TargetOf gives fonts, colours and the standard look the same idea of
// the background.
ZeStyleTarget TargetOf(ZeVellumar& style, ZeControl& control, uint8_t paintState) noexcept
{
    ZeStyleTarget target = PlainTargetOf(control, paintState);
    style.UpdateControlOpacity(target, IsBright(style, control.parent));
    return target;
}
} // namespace

// Walks up from the parent and answers the type of the nearest ancestor in the list, passing over
// other types: a knob in a tab set that lies in a panel gets Panel. With no such ancestor the
// answer is Window. The control must not be null, since its parent is read at once.
int32_t ze::detail::KnobPlacementOf(const ZeControl* control) noexcept
{
    for (const ZeControl* c = control->parent; c; c = c->parent)
        switch (static_cast<ZeControlType>(c->controlType))
        {
        case ZeControlType::Window:
        case ZeControlType::Panel:
        case ZeControlType::Control:
        case ZeControlType::Display:
        case ZeControlType::Editor:
        case ZeControlType::Edit:
        case ZeControlType::Menu: return c->controlType;
        default: break;
        }
    return static_cast<int32_t>(ZeControlType::Window);
}

// Gives other sources the same full target that the services here use for painting, with the
// background's brightness worked out.
ZeStyleTarget ze::detail::StyleTargetOf(ZeVellumar& style, ZeControl& control, uint8_t paintState) noexcept
{
    return TargetOf(style, control, paintState);
}

namespace
{

// The frame request of a control at a size (its shown size unless given).
ZeStandardLookRequest FrameRequestOf(ZeControl& control, ZeStyleTarget& target, ZeSize size)
{
    ZeStandardLookRequest request;
    // The request keeps a pointer to the target, not a copy. The callers hold both as locals of
    // one function, and a request must not be used after its target is gone.
    request.target = &target;
    request.width = size.width;
    request.height = size.height;
    request.captionType = control.captionType;
    request.collapsed = control.IsCollapsed();
    request.window = control.IsWindow();
    return request;
}

// The caption text area of a control with a caption panel, in control pixels (empty without one).
ZeRect CaptionTextRectOf(const ZeControl& control)
{
    const ZeCaptionPanel* panel = ZeCaptionPanel::Find(control);
    // The width and height of -1 to 0 make this rectangle empty, which PaintStandardLook reads as
    // "no caption text".
    if (!panel || !panel->panelControl || !panel->textPanel || !panel->panelControl->flags.visible)
        return ZeRect{0, 0, -1, -1};
    const ZePoint p = panel->panelControl->position;
    const ZePoint t = panel->textPanel->position;
    const ZeSize s = panel->textPanel->size;
    // The text panel's position counts from the caption panel, so the two are added, and the last
    // pixels are inclusive. A panel at 4, 3 with a text area at 20, 2 of size 100 by 16 gives 24,
    // 5, 123, 20.
    return ZeRect{p.x + t.x, p.y + t.y, p.x + t.x + s.width - 1, p.y + t.y + s.height - 1};
}

// The look request of a control: its shown size, caption and window options.
ZeStandardLookRequest RequestOf(ZeControl& control, ZeStyleTarget& target) noexcept
{
    ZeStandardLookRequest request = FrameRequestOf(control, target, control.GetShownSize());
    // The grip needs a window that asks for it and can be resized in at least one direction; on a
    // window of fixed size it would promise something a drag cannot do.
    request.sizeGrip = request.window && control.flags.showResizeGrip &&
                       (control.flags.resizableWidth || control.flags.resizableHeight);
    return request;
}

// Translates between controls, which know nothing of the style's class, and ZeVellumar, which
// works on targets and requests. It keeps no fields: each call finds the control's style and
// builds its target and request afresh, so a changed control or style counts from the next call.
// Types up to 1 are frameless here: they get no look, no borders and no minimal size beyond their
// content.
class StyleServices final : public ZeGuiStyleServices
{
public:
    bool PaintStandardLook(ZeControl& control, ZeDrawer& drawer) noexcept override
    {
        ZeVellumar* style = StyleOf(&control);
        // Answers true although nothing is drawn: a control without a look has nothing left to
        // paint here.
        if (!style || control.controlType <= 1)
            return true;
        // The paint state comes from the drawer, not from the control, so the look matches the
        // state this paint pass was started with.
        ZeStyleTarget target = TargetOf(*style, control, drawer.GetPaintState());
        ZeStandardLookRequest request = RequestOf(control, target);
        if (auto* bar = dynamic_cast<ZeScrollBar*>(&control))
        {
            // The bar places its thumb with the look's arrow length and minimal locator length.
            const bool vertical = bar->IsVertical();
            // Must run before the thumb is read below, since it fills thumbStart and thumbEnd. The
            // lengths depend on the style, so they are worked out again at each paint.
            bar->ComputeThumb(style->GetScrollBarArrowLength(vertical), style->GetScrollBarLocatorMinimum(vertical));
            request.locatorStart = bar->thumbStart;
            request.locatorEnd = bar->thumbEnd;
            if (ZeControl* parent = bar->parent)
            {
                const ZeColor c = GetColor(parent, parent->GetPaintState(), 1);
                // Dark means that all three channels of the parent's colour 1 lie below 128: 40,
                // 40, 40 counts as dark, 40, 40, 200 does not.
                request.darkParent = c.r < 128 && c.g < 128 && c.b < 128;
            }
        }
        // Value controls hand the style their values and texts.
        if (auto* valueControl = dynamic_cast<ZeValueControl*>(&control))
            valueControl->FillLookRequest(request);
        else if (auto* checkBox = dynamic_cast<ZeCheckBox*>(&control))
            checkBox->FillLookRequest(request, drawer);
        else if (auto* progressBar = dynamic_cast<ZeProgressBar*>(&control))
            progressBar->FillLookRequest(request);
        // The caption text goes into the caption panel's text area; a control without caption panel
        // shows no caption text.
        request.captionTextRect = CaptionTextRectOf(control);
        if (!request.captionTextRect.IsEmpty())
        {
            // The request points into the control's own caption and content. That holds because
            // the style paints within this call, while the control is still there.
            request.captionText = &control.caption;
            request.captionContent = control.captionContent.get();
        }
        return style->PaintStandardLook(request, drawer);
    }

    // An object that is not a ZeStyle has no scaled forms and is handed back itself, so the caller
    // gets a usable style either way.
    ZeObject* GetForScale(ZeObject& style, double scale) override
    {
        auto* own = dynamic_cast<ZeStyle*>(&style);
        return own ? own->GetForScale(scale) : &style;
    }

    // Horizontal and vertical lengths go through separate functions, so the axis must match the
    // length. For an object that is not a ZeStyle the length comes back unscaled.
    int32_t ScaleLength(ZeObject& style, int32_t length, bool vertical) noexcept override
    {
        auto* own = dynamic_cast<ZeStyle*>(&style);
        if (!own)
            return length;
        return vertical ? own->ScaleY(length) : own->ScaleX(length);
    }

    void PrepareControl(ZeControl& control) override
    {
        if (ZeVellumar* style = StyleOf(&control))
            ZeCaptionPanel::Prepare(control, *style);
    }

    // Asks for no style, unlike PrepareControl, so the caption panel is given up even when the
    // control's style has changed or gone since it was made.
    void ReleaseControl(ZeControl& control) noexcept override { ZeCaptionPanel::Release(control); }

    ZeSize GetFrameMinimalSize(ZeControl& control, ZeSize client) override
    {
        ZeVellumar* style = StyleOf(&control);
        if (!style || control.controlType <= 1)
            return client;
        // Measured as enabled whatever the control's present state, so that disabling or pressing
        // a control does not change its size. The other measuring functions below do the same.
        ZeStyleTarget target = PlainTargetOf(control, kPaintStateEnabled);
        const ZeStandardLookRequest request = FrameRequestOf(control, target, control.GetShownSize());
        const ZePoint outer = style->GetMinimalSize(request, ZePoint{client.width, client.height});
        // The caption row (text area and buttons) must fit across the frame.
        const ZePoint caption = style->GetCaptionSize(request, CaptionPanelMinimalWidth(control));
        // A frame of 120 by 80 around the client and a caption row 150 wide give 150 by 80: the
        // caption can widen the result but does not add to its height.
        return ZeSize{std::max(outer.x, caption.x), outer.y};
    }

    // Adds the span that SubtractBorders takes away, so the two undo each other: with a span of
    // 12, 200 becomes 212 and then 200 again.
    int32_t AddBorders(ZeControl& control, bool vertical, int32_t length) override
    {
        return length + FrameSpan(control, vertical);
    }

    // The result is not held at 0: a length of 8 with a span of 12 gives -4.
    int32_t SubtractBorders(ZeControl& control, bool vertical, int32_t length) override
    {
        return length - FrameSpan(control, vertical);
    }

    ZeSize GetCollapsedSize(ZeControl& control, ZeSize current) override
    {
        ZeVellumar* style = StyleOf(&control);
        // A control type without a caption look has no strip to shrink to, so it keeps the size it
        // came with.
        if (!style || style->GetCaptionLook(control.controlType, control.captionType) == nullptr)
            return current;
        ZeStyleTarget target = PlainTargetOf(control, kPaintStateEnabled);
        const ZeStandardLookRequest request = FrameRequestOf(control, target, control.size);
        // Collapsed, the control is just its caption row, wide enough for the text and for the
        // caption panel's buttons.
        const ZePoint caption = style->GetCaptionSize(request, CaptionPanelMinimalWidth(control));
        return ZeSize{caption.x, caption.y};
    }

    ZePoint GetLayoutBorder(ZeControl& control) override
    {
        ZeVellumar* style = StyleOf(&control);
        return style ? style->GetDefaultLayoutBorder(control.controlType) : ZePoint{};
    }

    void GetFrameRects(ZeControl& control, ZeRect& inner, ZeRect& client) override
    {
        ZeVellumar* style = StyleOf(&control);
        // Both rectangles are left untouched for a frameless control, so the caller must fill them
        // with its own defaults before the call.
        if (!style || control.controlType <= 1)
            return;
        ZeStyleTarget target = PlainTargetOf(control, kPaintStateEnabled);
        const ZeStandardLookRequest request = FrameRequestOf(control, target, control.GetShownSize());
        style->GetClientRects(request, inner, client);
    }

    // Twice the control's frame border along one axis (0 for a frameless control).
    static int32_t FrameSpan(ZeControl& control, bool vertical)
    {
        ZeVellumar* style = StyleOf(&control);
        if (!style || control.controlType <= 1)
            return 0;
        ZeStyleTarget target = PlainTargetOf(control, kPaintStateEnabled);
        // Adding the borders to a length of 0 leaves the borders alone, which AddBorders and
        // SubtractBorders then apply to the real length.
        return style->AddBorders(FrameRequestOf(control, target, control.GetShownSize()), vertical, 0);
    }

    // An index of -1 stands for the control's own fontIndex, so code that changes that field for a
    // moment also changes the font found here. The answer is null without a matching style, and
    // callers have to test for it.
    ZeFont* GetFont(ZeControl* control, int32_t index) override
    {
        ZeVellumar* style = StyleOf(control);
        if (!style)
            return nullptr;
        ZeStyleTarget target = TargetOf(*style, *control, control->GetPaintState());
        return style->GetFont(index == -1 ? control->fontIndex : index, &target);
    }

    // The paint state is a parameter, so a colour can be asked for a state the control is not in.
    // Without a matching style the answer is a default ZeColor.
    ZeColor GetColor(ZeControl* control, uint8_t paintState, int32_t index) override
    {
        ZeVellumar* style = StyleOf(control);
        if (!style)
            return ZeColor();
        ZeStyleTarget target = TargetOf(*style, *control, paintState);
        return style->GetColor(index, &target, paintState);
    }

    ZeAlphaMask* GetStandardIcon(ZeControl* control, int32_t index) override
    {
        ZeVellumar* style = StyleOf(control);
        return style ? style->GetStandardIcon(index) : nullptr;
    }

    ZeBitmap* GetStandardBitmap(ZeControl* control, int32_t index) override
    {
        ZeVellumar* style = StyleOf(control);
        return style ? style->GetBitmap(index) : nullptr;
    }

    uint8_t GetTextShadowAlpha(ZeControl* control) override
    {
        ZeVellumar* style = StyleOf(control);
        if (!style)
            return 0;
        // The plain target is used here, so the background's brightness does not enter into the
        // shadow's strength.
        const ZeStyleTarget target = PlainTargetOf(*control, control->GetPaintState());
        return style->GetTextShadowAlpha(&target);
    }

    int32_t GetStyleValue(ZeControl* control, int32_t index) override
    {
        ZeVellumar* style = StyleOf(control);
        // Valid indices run from 0 to kStyleValueCount - 1; others answer 0 instead of reaching
        // the style's table.
        if (!style || index < 0 || index >= ZeXMLStyle::kStyleValueCount)
            return 0;
        return style->GetStyleValue(index);
    }

    std::unique_ptr<ZeObject> CreateStyleFromLibrary(std::unique_ptr<ZeResourceLibrary> library,
                                                     const ZeXMLElement* configuration, ZeModule* module) override
    {
        // Has to come before the library is moved into the style, as the pointer is empty
        // afterwards. The options go into the library's index, where a style with a fixed
        // definition looks for them. Without a configuration the index stays as loaded.
        if (configuration)
            CopyAttributes(library->GetIndex(), *configuration);
        auto style = std::make_unique<ZeVellumar>();
        style->SetModule(module);
        style->SetDefinition(std::move(library));
        style->PrepareElements(module);
        return style;
    }

    // The counterpart for a style described by settings alone. The module is set first and the
    // elements are prepared last, when the settings they are built from are in place.
    std::unique_ptr<ZeObject> CreateStyle(ZeXMLElement& configuration, ZeModule* module) override
    {
        auto style = std::make_unique<ZeVellumar>();
        style->SetModule(module);
        style->LoadSettings(configuration);
        style->PrepareElements(module);
        return style;
    }

    void ApplyConfiguration(ZeObject& object, ZeXMLElement& configuration, ZeModule* module) override
    {
        // A cast to a reference throws std::bad_cast for an object of another class, where the
        // pointer casts above would give null. Passing a ZeVellumar is therefore a precondition
        // here, as in SaveConfiguration and CopyStyle.
        auto& style = dynamic_cast<ZeVellumar&>(object);
        // A style with a fixed definition reads its options from the definition's own root.
        if (style.IsDefinitionFixed())
            CopyAttributes(style.GetDefinition().GetIndex(), configuration);
        else
            style.LoadSettings(configuration);
        // Needed on both paths: the options have changed, and elements prepared earlier still
        // reflect the old ones.
        style.PrepareElements(module);
    }

    void SaveConfiguration(ZeObject& object, ZeXMLElement& configuration) override
    {
        dynamic_cast<ZeVellumar&>(object).SaveSettings(configuration);
    }

    // Copies by writing the style out and reading it back, so the copy shares no elements with its
    // source. A fixed definition travels as a whole library through memory, other styles as their
    // settings.
    std::unique_ptr<ZeObject> CopyStyle(ZeObject& object, ZeModule* module) override
    {
        auto& style = dynamic_cast<ZeVellumar&>(object);
        if (style.IsDefinitionFixed())
        {
            ZeMemoryStream memory;
            style.SaveDefinition(memory);
            // Writing leaves the stream at its end; without going back to the start the load would
            // find nothing to read.
            memory.Seek(0, ZeSeekOrigin::Begin);
            auto library = std::make_unique<ZeResourceLibrary>();
            library->LoadFromStream(memory);
            // No configuration is passed, because the options stand in the root of the definition
            // that was just copied.
            return CreateStyleFromLibrary(std::move(library), nullptr, module);
        }
        ZeXMLElement configuration;
        style.SaveSettings(configuration);
        return CreateStyle(configuration, module);
    }

    bool MatchesConfiguration(ZeObject& object, ZeXMLElement& configuration) override
    {
        auto* style = dynamic_cast<ZeVellumar*>(&object);
        // An object of another class simply does not match, so this question can be asked of any
        // style object without a throw.
        return style && style->MatchesSettings(configuration);
    }

private:
    static void CopyAttributes(ZeXMLElement& target, const ZeXMLElement& source)
    {
        // Attributes are set one by one on the target: those the source does not name stay as they
        // are, and child elements are not copied.
        for (const ZeXMLAttribute* a = source.GetFirstAttribute(); a; a = a->GetNext())
            target.SetAttribute(a->GetName(), a->GetValue());
    }
};

// One object with static storage serves the whole program, since registration hands out its
// address and not a copy.
StyleServices g_services;

// The right-click help menu: one item "Help" (value 2) that opens the control's help. A new help
// menu closes and deletes the previous one; the control's own slot deletes it with the control.
ZeControl* g_helpMenu = nullptr;

void ShowHelpMenu(ZeControl* control)
{
    if (!control)
        return;
    if (ZeControl* previous = g_helpMenu)
    {
        // Cleared before the old menu is hidden and deleted, so code that runs during either step
        // no longer finds a menu that is on its way out.
        g_helpMenu = nullptr;
        if (previous->flags.visible)
            previous->HideWindow();
        delete previous;
    }
    auto* menu = new ZeMenu(control, ZeString::Borrow("Menu"));
    g_helpMenu = menu;
    // Covers a menu that dies together with its control: without this the global would dangle and
    // the next call would delete it a second time. The comparison leaves a newer menu's entry
    // alone.
    menu->DestroyEvent.AddHandler(menu,
                                  [menu](ZeControlEventArgs&)
                                  {
                                      if (g_helpMenu == menu)
                                          g_helpMenu = nullptr;
                                  });
    auto* item =
        new ZeMenuItem(ZeString::Borrow("Help"), ZeString::Borrow("Displays information about the control."), 30, 2);
    menu->AddItem(item);
    item->ChosenEvent.AddHandler(control,
                                 [control](ZeControlEventArgs& args)
                                 {
                                     // The code is the item's value, the 2 given to ZeMenuItem
                                     // above; change both together. The hook is optional, and
                                     // without one the choice does nothing.
                                     if (args.code == 2 && ZeWindows::s_showControlHelp)
                                         ZeWindows::s_showControlHelp(false, control);
                                 });
    // The control's slot takes the menu before it is shown, so its lifetime is already tied to the
    // control while it is open.
    ZeMenuOwnerSlot::Hold(control, menu);
    menu->ShowAtCursor();
}

// The window services that ask the style: whether a window point lies in the caption the style
// draws (a press there moves the window), and the resize factor window sizes are stored in.
bool StyleCaptionHit(ZeObject* object, ZeControl* window, ZePoint point)
{
    // A cast of a null object gives null as well, so a missing style, a style of another class and
    // a missing window all answer that the point is not in the caption.
    auto* style = dynamic_cast<ZeVellumar*>(object);
    if (!style || !window)
        return false;
    ZeStyleTarget target = PlainTargetOf(*window, window->GetPaintState());
    return style->IsInCaption(RequestOf(*window, target), point);
}

double StyleResizeFactor(ZeObject* object)
{
    auto* style = dynamic_cast<ZeStyle*>(object);
    const double factor = style ? style->GetResizeFactor() : 1.0;
    // Zero, negative and NaN factors fail the comparison and become 1.0, as does a missing style,
    // so callers can divide by the answer.
    return factor > 0.0 ? factor : 1.0;
}

// The caption form of "static" and "multilinestatic".
ZeStatic* MakeStatic(ZeControl* parent, uint8_t textFlags)
{
    return ZeStatic::ZeStatic_Caption(parent, ZeString(), ZeContentPtr(ZeString(), textFlags), false);
}

// Ties a layout word to a function that makes the bare control. The callable's type is a template
// parameter, so each lambda is stored by value in its own creator class.
template <class Make> class WordCreator final : public ZeControlFactory::ElementCreator
{
public:
    WordCreator(const char* word, Make make)
        : ElementCreator(ZeString::Borrow(word))
        , m_make(make)
    {
    }
    void Create(ZeControl* parent, ZeXMLElement& element, bool addToLayout, int32_t) override
    {
        // The control is made first, with its defaults, and then finished from the XML element, so
        // attributes in the layout override what the constructor set.
        ze::detail::FinishCreatedControl(parent, m_make(parent), element, addToLayout);
    }

private:
    Make m_make;
};

// Lets the compiler work out the lambda's type, which could not be written by hand, and gives the
// creator to the factory, which owns it from then on.
template <class Make> void RegisterWord(const char* word, Make make)
{
    ZeControlFactory::Get().Register(std::make_unique<WordCreator<Make>>(word, make));
}
} // namespace

// Must run before controls are styled or layouts that use these words are loaded. The services and
// window hooks are set at every call, so a repeated call puts them back in place, while the words
// are registered just once.
void ZeRegisterStandardControls()
{
    ZeGuiStyleServices::Set(&g_services);
    SetBuiltInHelpDialog(&ZeRunHelpDialog);
    ZeWindows::s_styleCaptionHit = &StyleCaptionHit;
    ZeWindows::s_styleResizeFactor = &StyleResizeFactor;
    ZeWindows::s_showHelpMenu = &ShowHelpMenu;
    // "button" stands for the whole set: if the factory knows it already, none of the words below
    // is registered, so a new word must come after this test.
    if (ZeControlFactory::Get().FindElementCreator(ZeString("button")) != nullptr)
        return;
    RegisterWord("static", [](ZeControl* p) -> ZeControl* { return MakeStatic(p, 24); });
    RegisterWord("multilinestatic",
                 [](ZeControl* p) -> ZeControl*
                 {
                     // Differs from "static" by the text flags: 8 lets the text take several
                     // lines, 24 keeps it on one.
                     ZeStatic* s = MakeStatic(p, 8);
                     s->layoutRatio = {100, 100};
                     return s;
                 });
    RegisterWord("label", [](ZeControl* p) -> ZeControl* { return new ZeLabel(p); });
    RegisterWord("button", [](ZeControl* p) -> ZeControl* { return new ZeButton(p); });
    // Starts with an empty value reference, so the button is not bound to a colour until something
    // gives it one.
    RegisterWord("colorselectbutton",
                 [](ZeControl* p) -> ZeControl*
                 { return new ZeColorSelectButton(p, ZeString(), ZeValueRef<ZeColor>()); });
    // "panel" and "container" make the same class and differ in the last argument alone.
    RegisterWord("panel", [](ZeControl* p) -> ZeControl* { return new ZePanel(p, ZeString(), true); });
    RegisterWord("container", [](ZeControl* p) -> ZeControl* { return new ZePanel(p, ZeString(), false); });
    RegisterWord("scroller",
                 [](ZeControl* p) -> ZeControl*
                 { return new ZeScroller(p, ZeString(), ZeScroller::kHorizontal | ZeScroller::kVertical, 0); });
    RegisterWord("scrollbar",
                 [](ZeControl* p) -> ZeControl* { return new ZeScrollBar(p, ZeString(), 2, 0, 100, 0, 10); });
    RegisterWord("selector", [](ZeControl* p) -> ZeControl* { return new ZeSelector(p); });
    RegisterWord("splitter", [](ZeControl* p) -> ZeControl* { return new ZeSplitter(p, ZeString(), false); });
    // Value controls: built without bindings; their "value" and "maxvalue" elements bind them.
    RegisterWord("tracker", [](ZeControl* p) -> ZeControl* { return new ZeTracker(p, ZeString(), nullptr, false); });
    RegisterWord("knob", [](ZeControl* p) -> ZeControl* { return new ZeKnob(p, ZeString(), nullptr, false); });
    RegisterWord("vtracker", [](ZeControl* p) -> ZeControl* { return new ZeVTracker(p, ZeString(), nullptr, false); });
    RegisterWord("switcher",
                 [](ZeControl* p) -> ZeControl* { return new ZeSwitcher(p, ZeString(), nullptr, false, true); });
    // There is no rotator class: the word gives a ZeKnob made by another builder. The style tells
    // the two apart by control type, and PlainTargetOf sets a placement for both.
    RegisterWord("rotator",
                 [](ZeControl* p) -> ZeControl* { return ZeKnob::ZeKnob_Rotator(p, ZeString(), nullptr, false); });
    RegisterWord("valuebutton",
                 [](ZeControl* p) -> ZeControl* { return new ZeValueButton(p, ZeString(), nullptr, false); });
    RegisterWord("listbox", [](ZeControl* p) -> ZeControl* { return new ZeListBox(p, ZeString()); });
    RegisterWord("menubar", [](ZeControl* p) -> ZeControl* { return new ZeMenuBar(p, ZeString()); });
    RegisterWord("treecontrol", [](ZeControl* p) -> ZeControl* { return new ZeTreeControl(p, ZeString()); });
    RegisterWord("tabset", [](ZeControl* p) -> ZeControl* { return new ZeTabSet(p, ZeString(), false); });
    RegisterWord("zoomer", [](ZeControl* p) -> ZeControl* { return new ZeZoomer(p, ZeString()); });
    RegisterWord("checkbox", [](ZeControl* p) -> ZeControl* { return new ZeCheckBox(p); });
    RegisterWord("edit", [](ZeControl* p) -> ZeControl* { return new ZeEdit(p); });
    RegisterWord("comboedit", [](ZeControl* p) -> ZeControl* { return new ZeComboEdit(p); });
    // Made by a builder function of ZeEdit, so "edit" and "multilineedit" share one class and a
    // cast to ZeEdit fits either.
    RegisterWord("multilineedit",
                 [](ZeControl* p) -> ZeControl* { return ZeEdit::ZeEdit_MultiLine(p, ZeString(), ZeString(), false); });
    RegisterWord("progressbar", [](ZeControl* p) -> ZeControl* { return new ZeProgressBar(p); });
    RegisterWord("repeaterbutton", [](ZeControl* p) -> ZeControl* { return new ZeRepeaterButton(p); });
}
