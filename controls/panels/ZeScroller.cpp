// ZeScroller: bars and container, the placement that scrolls the container, the wheel, and the text
// view of the information viewer.
#include "controls/panels/ZeScroller.h"

#include "controls/ZeStandardControls_Internal.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/ZeVariant.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePaintDispatch.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// The look's default bar thickness, used while the scroller has no style.
constexpr int32_t kDefaultBarThickness = 12;
// The margins around the text of the information viewer.
constexpr int32_t kTextMargin = 10;
// The single-line bit of a text alignment code.
constexpr uint8_t kSingleLine = 0x10;

const ZeVariant* Attribute(ZeXMLElement& element, const char* name)
{
    const ZeHashedString key(ZeString::Borrow(name));
    return element.HasAttribute(key) ? &element.GetAttribute() : nullptr;
}

int32_t BarThickness(const ZeControl* control, bool vertical)
{
    ZeVellumar* style = ze::detail::StyleOf(control);
    return style ? style->GetScrollBarSize(vertical) : kDefaultBarThickness;
}
} // namespace

ZeScroller::ZeScroller(ZeControl* parent, const ZeString& id, uint8_t directions_, int32_t controlType_)
    : ZeControl(parent, id)
    , directions(directions_)
{
    controlType = controlType_;
    flags.tabStop = false;
    // Hit tests go on to the parent: the scroller shows its parent's cursor.
    flags.transparent = true;
    // The scroller's own minimal size must not grow with the container it shifts.
    flags.encloseChildren = false;

    auto* right = new ZeSideLayout(this, 1);
    auto* bottom = new ZeSideLayout(this, 3);
    horizontalBar = new ZeScrollBar(this, ZeString("hscrollbar"), 1, 0, 100, 0, 10);
    verticalBar = new ZeScrollBar(this, ZeString("vscrollbar"), 2, 0, 100, 0, 10);
    horizontalBar->minimalClientSize = {0, BarThickness(this, false)};
    verticalBar->minimalClientSize = {BarThickness(this, true), 0};
    right->AddControl(verticalBar);
    bottom->AddControl(horizontalBar);
    for (ZeScrollBar* bar : {horizontalBar, verticalBar})
        bar->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBarChanged(); });

    container = new ZePanel(this, ZeString("ScrollerContainer"), false);
}

void ZeScroller::OnBarChanged()
{
    // The new offset is shown at once, not at the next frame tick.
    RequestRepaint();
    Invalidate();
    if (window)
        window->UpdateWindow();
}

void ZeScroller::EnsureVisible(ZeControl* control)
{
    if (!control)
        return;
    const ZeSize shown = control->GetShownSize();
    if (IsScrolling(kHorizontal))
        horizontalBar->EnsureVisible(control->position.x, control->position.x + shown.width, true);
    if (IsScrolling(kVertical))
        verticalBar->EnsureVisible(control->position.y, control->position.y + shown.height, true);
}

void ZeScroller::LoadProperties(ZeXMLElement& element)
{
    const int32_t childrenBefore = children.Count();
    const int32_t layoutsBefore = layouts.Count();
    ZeControl::LoadProperties(element);
    MoveLoadedContent(childrenBefore, layoutsBefore);
    const ZeVariant* v = nullptr;
    if ((v = Attribute(element, "hscrollbar")) != nullptr)
        horizontalBar->SetVisible(v->ToBool());
    if ((v = Attribute(element, "vscrollbar")) != nullptr)
        verticalBar->SetVisible(v->ToBool());
}

void ZeScroller::MoveLoadedContent(int32_t childrenBefore, int32_t layoutsBefore)
{
    // What a layout file puts into the scroller is scrolled: its controls, layouts and overlay
    // control move into the container, each control back into its layout in the same order.
    std::vector<std::pair<ZeLayout*, std::vector<ZeControl*>>> moved;
    while (layouts.Count() > layoutsBefore)
    {
        ZeLayout* layout = layouts[layoutsBefore];
        moved.emplace_back(layout, std::vector<ZeControl*>(layout->controls.begin(), layout->controls.end()));
        layouts.RemoveAt(layoutsBefore, true, false);
        container->layouts.Add(layout);
    }
    ZeControl* overlay = overlayControl;
    std::vector<ZeControl*> loaded(children.begin() + childrenBefore, children.end());
    for (ZeControl* child : loaded)
        child->SetParent(container);
    for (auto& [layout, controls] : moved)
        for (ZeControl* control : controls)
            layout->AttachControl(control);
    if (overlay && std::find(loaded.begin(), loaded.end(), overlay) != loaded.end())
    {
        SetOverlayControl(nullptr);
        container->SetOverlayControl(overlay);
    }
}

int32_t ZeScroller::GetContentSize(int32_t& width, int32_t& height)
{
    if (!IsScrolling(kHorizontal))
        width = container->minimalSize.width;
    if (!IsScrolling(kVertical))
        height = container->minimalSize.height;
    return width;
}

ZeSize ZeScroller::GetContentMinimalSize(ZeSize size)
{
    ZeSize need = ZeControl::GetContentMinimalSize(size);
    GetContentSize(need.width, need.height);
    return need;
}

void ZeScroller::RecomputeContainer()
{
    // Held like UpdateMinimalSize holds it: no relayout of the window while the sizes change.
    ZeControl* const win = window;
    const bool wasLive = win ? win->flags.layoutLive : false;
    if (win)
        win->flags.layoutLive = false;
    container->ComputeMinimalSize();
    if (win)
        win->flags.layoutLive = wasLive;
}

void ZeScroller::UpdateClipRect()
{
    horizontalBar->flags.visible = IsScrolling(kHorizontal);
    verticalBar->flags.visible = IsScrolling(kVertical);
    const bool scrolling = (options & kScrollingOn) != 0;
    SetOverlayControl(scrolling ? nullptr : container);
    RecomputeContainer();
    ZeControl::UpdateClipRect();
    if (!scrolling)
    {
        container->scrollOffset = {};
        return;
    }
    const ZeRect area = clientRect;
    const int32_t w = area.x2 - area.x1 + 1;
    const int32_t h = area.y2 - area.y1 + 1;
    // A free child's position counts from its parent's client area.
    container->position = {};

    int32_t width = w;
    if (horizontalBar->flags.visible)
    {
        const int32_t e = std::max(container->minimalSize.width, w);
        if (w < e)
            horizontalBar->SetRange(0, e, horizontalBar->position, w, false);
        else
            horizontalBar->Reset(false);
        container->scrollOffset.x = -horizontalBar->position;
        width = e;
    }
    else
    {
        container->scrollOffset.x = 0;
    }
    container->size.width = width;

    if (options & kRecomputeAfterWidth)
    {
        container->UpdateClipRectsRecursive();
        RecomputeContainer();
    }

    int32_t height = h;
    if (verticalBar->flags.visible)
    {
        const int32_t e = std::max(container->minimalSize.height, h);
        if (h < e)
            verticalBar->SetRange(0, e, verticalBar->position, h, false);
        else
            verticalBar->Reset(false);
        container->scrollOffset.y = -verticalBar->position;
        height = e;
    }
    else
    {
        container->scrollOffset.y = 0;
    }
    container->size.height = height;
}

void ZeScroller::Actualise()
{
    RecomputeContainer();
    RequestRepaint();
}

int32_t ZeScroller::OnMessage(ZeControlMessage& message)
{
    if (message.code == ZeControlMessage::Wheel)
    {
        const bool modified = (message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) != 0;
        if (ZeGetGlobalSettings().enableScrollingWithoutCtrl || (options & kPlainWheel) || modified)
        {
            // A bar with nothing to scroll (reset, so disabled or hidden) takes no wheel: in a
            // scroller whose content is only too wide the wheel then moves the horizontal bar.
            const auto inUse = [](const ZeScrollBar* bar) { return bar->flags.enabled && bar->flags.visible; };
            if (IsScrolling(kVertical) && inUse(verticalBar) && verticalBar->OnMessage(message) != 0)
                return 1;
            if ((directions & kHorizontal) && inUse(horizontalBar) && horizontalBar->OnMessage(message) != 0)
                return 1;
        }
    }
    return ZeControl::OnMessage(message);
}

// ---- The text view -------------------------------------------------------------------------------

namespace
{
// The fitted size of the content in pixels: a box with the proportions of the work area whose area
// is that of the text, at most half the work area in each direction.
ZeSize FitContent(ZeStatic& view, ZeContentPtr& content)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    ZeRect work{0, 0, 1919, 1079};
    if (system)
        work = view.window && view.window->flags.hasNativeWindow ? system->GetWorkArea(view.window)
                                                                 : system->GetDefaultWorkArea();
    const int32_t halfWidth = std::max(1, (work.x2 - work.x1 + 1) / 2);
    const int32_t halfHeight = std::max(1, (work.y2 - work.y1 + 1) / 2);

    ZeScopedControlDrawer measuring(&view);
    ZeDrawer& drawer = measuring.Get();
    ZeContent& c = content.Edit();
    int32_t w = 0;
    int32_t h = 0;
    c.ComputeSize(content, drawer, w, h);
    int32_t widest = 0;
    if (w > halfWidth)
    {
        w = halfWidth;
        h = c.GetHeightForWidth(content, drawer, halfWidth, widest);
        if (h > halfHeight)
            return ZeSize{halfWidth, halfHeight};
    }
    const double b = std::trunc(std::sqrt(double(h) * double(w) * halfWidth / halfHeight));
    w = static_cast<int32_t>(std::min<double>(halfWidth, b));
    h = c.GetHeightForWidth(content, drawer, w, widest);
    return ZeSize{w, h};
}
} // namespace

ZeScroller* ZeScroller::ZeScroller_Text(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, bool fit)
{
    auto* view = new ZeScroller(parent, id, kVertical, 3);
    view->options |= kPlainWheel;
    new ZeOccupyBorderLayout(view, kTextMargin, kTextMargin, kTextMargin, kTextMargin);

    // The view's own share of the content, allowed to wrap.
    ZeContentPtr text = content;
    if (text.Get() != nullptr && (text.Get()->textFlags & kSingleLine) != 0)
        text.Edit().textFlags &= static_cast<uint8_t>(~kSingleLine);
    ZeStatic* label = ZeStatic::ZeStatic_Caption(view->container, ZeString("static"), text, true);
    view->container->SetOverlayControl(label);
    label->flags.plastic = true;
    // The text's box is the requested size below; its height follows the width it gets.
    label->sizeFromContent = 0;
    label->flags.captionTextOption = false;
    label->minimalClientSize = {200, 100};
    if (fit)
    {
        // Fitted in pixels; the minimal client size is in style units.
        const ZeSize fitted = ZeStyleUnitsFromPixels(*label, FitContent(*label, *label->GetContentHandle()));
        label->minimalClientSize = fitted;
        // The view's minimal client size counts its margins and its bar too: the text keeps the
        // fitted box.
        view->minimalClientSize = {fitted.width + 2 * kTextMargin + BarThickness(view, true),
                                   fitted.height + 2 * kTextMargin};
    }
    return view;
}
