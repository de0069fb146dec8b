// ZeElementLooks: loading the looks of a style definition, the kind metrics, and painting frames and captions.
#include "style/ZeElementLooks.h"

#include "core/ZeHashedString.h"
#include "core/ZeString.h"
#include "core/ZeVariant.h"
#include "drawing/ZeDrawer.h"
#include "io/ZeXMLElement.h"
#include "style/ZeXMLStyle.h"

#include <algorithm>
#include <string>

namespace
{
int32_t ReadInt(ZeXMLElement& element, const char* name, int32_t defaultValue)
{
    return element.HasAttribute(ZeHashedString(ZeString::FromUTF8(name))) ? element.GetAttribute().ToInt()
                                                                          : defaultValue;
}

bool ReadBool(ZeXMLElement& element, const char* name, bool defaultValue)
{
    return ReadInt(element, name, defaultValue ? 1 : 0) != 0;
}

ZeXMLElement& Sub(ZeXMLElement& element, const char* name)
{
    return *element.FindOrAddSubItem(ZeString::FromUTF8(name));
}

/// Clears the states, then reads them from the named sub-item (added when missing).
void LoadStates(ZeElementStates& states, ZeXMLElement& element, const char* name, ZeXMLStyle& style, int32_t mode)
{
    states.Clear();
    states.Load(Sub(element, name), style, mode);
}

/// An element that is present and has at least one attribute or sub-item.
bool HasContent(ZeXMLElement* element) noexcept
{
    return element != nullptr && (element->GetAttributeCount() > 0 || element->GetSubItemCount() > 0);
}
} // namespace

// ---- Captions and frames ---------------------------------------------------------------------------

int32_t ZeCaptionLook::FontFromName(const ZeString& name) noexcept
{
    static constexpr const char* kNames[] = {"normal", "bold",   "italic", "small",
                                             "large1", "large2", "large3", "large4"};
    for (int32_t i = 0; i < 8; ++i)
        if (name.EqualsNoCase(ZeString::FromUTF8(kNames[i])))
            return i;
    return 0;
}

void ZeCaptionLook::Load(ZeXMLElement& e, ZeXMLStyle& style, int32_t f)
{
    states.Clear();
    states.Load(e, style, f > 1 ? 1 : 0);
    textColorBW = ReadBool(e, "captiontextcolorbw", true);
    captionFont = FontFromName(e.GetAttributeString(ZeHashedString("captionfont"), ZeString("normal")));
    const int32_t h0 = ReadInt(e, "captionheight", 0);
    topBorder = ReadInt(e, "topborder", 0);
    const int32_t i0 = ReadInt(e, "captionimageheight", h0);
    contentTopBorder = ReadInt(e, "contenttopborder", 0);
    contentBottomBorder = ReadInt(e, "contentbottomborder", 0);
    contentLeftBorder = ReadInt(e, "contentleftborder", 0);
    contentRightBorder = ReadInt(e, "contentrightborder", 0);
    const bool resizeLeft = ReadBool(e, "resizeleftborder", true);
    const bool resizeRight = ReadBool(e, "resizerightborder", true);
    const bool resizeTop = ReadBool(e, "resizetopborder", false);
    const bool resizeBottom = ReadBool(e, "resizebottomborder", false);
    captionHeight = h0;
    captionImageHeight = i0;
    if (f < 2)
    {
        const ZeShapeSettings& shape = states.GetImage(ZeElementStates::Normal).shape;
        const int32_t l = shape.rectangleOffsetX + shape.rectangleBorderX;
        if (resizeLeft && contentLeftBorder >= l)
            contentLeftBorder = l + style.ScaleX(contentLeftBorder - l);
        const int32_t r = shape.rectangleBorderX - shape.rectangleOffsetX;
        if (resizeRight && contentRightBorder >= r)
            contentRightBorder = r + style.ScaleX(contentRightBorder - r);
        const int32_t t = captionImageHeight - contentTopBorder - contentBottomBorder;
        if (t >= 0)
            captionImageHeight = contentTopBorder + contentBottomBorder + style.ScaleY(t);
        captionHeight = captionImageHeight + style.ScaleY(std::max(0, h0 - i0));
        const int32_t a = shape.rectangleOffsetY + shape.rectangleBorderY;
        if (resizeTop && contentTopBorder >= a)
            contentTopBorder = a + style.ScaleY(contentTopBorder - a);
        if (resizeBottom)
            contentBottomBorder = style.ScaleY(contentBottomBorder);
        topBorder = style.ScaleY(topBorder);
    }
    else
    {
        captionHeight = style.ScaleY(captionHeight) / f;
        topBorder = style.ScaleY(topBorder) / f;
        captionImageHeight = style.ScaleY(captionImageHeight) / f;
        contentTopBorder = style.ScaleY(contentTopBorder) / f;
        contentBottomBorder = style.ScaleY(contentBottomBorder) / f;
        contentLeftBorder = style.ScaleX(contentLeftBorder) / f;
        contentRightBorder = style.ScaleX(contentRightBorder) / f;
    }
    captionTextOffset = ReadInt(e, "captiontextoffset", 0);
    backgroundUnderCaption = ReadBool(e, "backgroundundercaption", false);
    paintHighCaption = ReadBool(e, "painthighcaption", true);
    centerText = ReadBool(e, "centertext", true);
}

void ZeFrameLook::Clear() noexcept
{
    image.Clear();
    for (ZeCaptionLook& caption : captions)
        caption.states.Clear();
}

void ZeFrameLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    Clear();
    image.Load(Sub(e, "image"), style, 0);
    ZeStateImage& normal = image.GetImage(ZeElementStates::Normal);
    const int32_t f = normal.HasLayers() ? normal.GetLayer(0).geometry.oversampling : 1;
    captions[0].Load(Sub(e, "smallcaption"), style, f);
    captions[1].Load(Sub(e, "normalcaption"), style, f);
    captions[2].Load(Sub(e, "largecaption"), style, f);
}

ZeCaptionLook* ZeFrameLook::GetCaption(int32_t captionType) noexcept
{
    return captionType >= 1 && captionType <= 3 ? &captions[captionType - 1] : nullptr;
}

void ZeFrameLook::AdjustCaptionArea(ZeKindMetrics& metrics, ZeXMLStyle& style)
{
    ZeStateImage& normal = image.GetImage(ZeElementStates::Normal);
    if (normal.HasLayers() && normal.GetLayer(0).geometry.oversampling > 1)
        return;
    const int32_t sx = style.ScaleX(8);
    const int32_t sy = style.ScaleY(8);
    if (sx <= 8 && sy <= 8)
        return;
    metrics.border = {metrics.border.x + sx - 8, metrics.border.y + sy - 8};
}

int32_t ZeFrameLook::Paint(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect r, uint8_t flags, int32_t captionType,
                           bool collapsed) noexcept
{
    ZeCaptionLook* caption = GetCaption(captionType);
    if (caption == nullptr)
    {
        image.Paint(target, drawer, r, flags, true);
        return 0;
    }
    const int32_t h = caption->captionImageHeight;
    const ZeRect captionRect{r.x1, r.y1, r.x2, h - 1};
    if (caption->backgroundUnderCaption)
    {
        caption->states.Paint(target, drawer, captionRect, flags, true);
        if (!collapsed)
            image.Paint(target, drawer, ZeRect{r.x1, h, r.x2, r.y2}, flags, true);
        return 0;
    }
    image.Paint(target, drawer, r, flags, true);
    const ZeRect oldClip = drawer.GetClipRect();
    const ZeRect clip{std::max(oldClip.x1, captionRect.x1), std::max(oldClip.y1, captionRect.y1),
                      std::min(oldClip.x2, captionRect.x2), std::min(oldClip.y2, captionRect.y2)};
    if (clip.IsEmpty())
        return 0;
    drawer.SetClipRect(clip);
    const ZeRect painted = caption->paintHighCaption ? ZeRect{r.x1, r.y1, r.x2, r.y1 + 256} : captionRect;
    caption->states.Paint(target, drawer, painted, flags, true);
    drawer.SetClipRect(oldClip);
    return 0;
}

// ---- Buttons, check boxes, item lists --------------------------------------------------------------

void ZeButtonLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    LoadStates(image, e, "image", style, 0);
    contentMoveX = ReadInt(e, "contentmovex", 0);
    contentMoveY = ReadInt(e, "contentmovey", 0);
}

void ZeCheckLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    LoadStates(image, e, "image", style, 0);
    LoadStates(on, e, "on", style, 1);
    LoadStates(off, e, "off", style, 1);
    LoadStates(grayed, e, "grayed", style, 1);
    contentSpace = ReadInt(e, "contentspace", 2);
}

ZeElementStates& ZeCheckLook::ForCheckState(int32_t state) noexcept
{
    return state == 1 ? on : state == 2 ? grayed : off;
}

void ZeItemListLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    LoadStates(image, e, "image", style, 0);
    LoadStates(item, e, "item", style, 0);
    LoadStates(selectedItem, e, "selecteditem", style, 0);
}

// ---- The whole record ------------------------------------------------------------------------------

ZeFrameLook* ZeStyleLooks::GetFrameLook(int32_t type) noexcept
{
    switch (static_cast<ZeControlType>(type))
    {
    case ZeControlType::Window:
        return &window;
    case ZeControlType::Panel:
        return &panel;
    case ZeControlType::Control:
        return &control;
    case ZeControlType::Display:
        return effectiveDisplay;
    case ZeControlType::Editor:
        return effectiveEditor;
    case ZeControlType::Edit:
        return &edit;
    case ZeControlType::Menu:
        return &menu;
    default:
        return nullptr;
    }
}

void ZeStyleLooks::Load(ZeXMLElement& root, ZeXMLStyle& style, int32_t (&layoutBorders)[25][2])
{
    window.Load(Sub(root, "window"), style);
    panel.Load(Sub(root, "panel"), style);
    control.Load(Sub(root, "control"), style);
    if (ZeXMLElement* e = root.FindSubItem(ZeString("display")))
    {
        display.Load(*e, style);
        effectiveDisplay = &display;
    }
    else
        effectiveDisplay = &control;
    if (ZeXMLElement* e = root.FindSubItem(ZeString("editor")))
    {
        editor.Load(*e, style);
        effectiveEditor = &editor;
    }
    else
        effectiveEditor = &control;
    edit.Load(Sub(root, "edit"), style);
    value.Clear();
    effectiveValue = &edit.image;
    if (ZeXMLElement* e = root.FindSubItem(ZeString("value")))
    {
        value.Load(*e, style, 0);
        effectiveValue = &value;
    }
    selector.Clear();
    effectiveSelector = &edit.image;
    if (ZeXMLElement* e = root.FindSubItem(ZeString("selector")))
    {
        selector.Load(*e, style, 0);
        effectiveSelector = &selector;
    }
    ZeXMLElement& menuElement = Sub(root, "menu");
    menu.Load(menuElement, style);
    button.Load(Sub(root, "button"), style);
    captionButton.Load(Sub(root, "captionbutton"), style);
    radioButton.Load(Sub(root, "radiobutton"), style);
    checkBox.Load(Sub(root, "checkbox"), style);
    LoadStates(tracker, Sub(root, "tracker"), "image", style, 0);
    ZeXMLElement* vertical = root.FindSubItem(ZeString("vtracker"));
    if (HasContent(vertical))
        LoadStates(vtracker, *vertical, "image", style, 0);
    else
    {
        LoadStates(vtracker, Sub(root, "tracker"), "image", style, 0);
        vtracker.SwapAxes();
    }
    LoadStates(progressBar, Sub(root, "progressbar"), "image", style, 0);
    LoadStates(knob, Sub(root, "knob"), "image", style, 0);
    LoadStates(rotator, Sub(root, "rotator"), "image", style, 0);
    LoadStates(hScrollBar, Sub(root, "hscrollbar"), "image", style, 0);
    LoadStates(vScrollBar, Sub(root, "vscrollbar"), "image", style, 0);
    tabSet.Load(Sub(root, "tabset"), style);
    menuBar.Load(Sub(root, "menubar"), style);
    ZeXMLElement& list = Sub(root, "listcontrol");
    LoadStates(listSelector, list, "selector", style, 0);
    LoadStates(listSelectedItem, list, "selecteditem", style, 0);
    LoadStates(menuSelector, menuElement, "selector", style, 0);
    LoadStates(menuSelectedItem, menuElement, "selecteditem", style, 0);
    ZeXMLElement& tree = Sub(root, "treecontrol");
    treeInvertLineColor = ReadBool(tree, "invertlinecolor", false);
    treeParentCrossOffset = ReadInt(tree, "parentcrossoffset", 3);
    ZeXMLElement& splitter = Sub(root, "splitter");
    LoadStates(splitterV, splitter, "vimage", style, 0);
    LoadStates(splitterH, splitter, "himage", style, 0);

    // Kind metrics: border, offset and invert-clicked flag of the states that paint each kind.
    for (ZeKindMetrics& m : metrics)
        m = ZeKindMetrics{};
    auto set = [&](ZeControlType type, ZeElementStates& from, ZeElementStates& painted, bool layout)
    {
        ZeKindMetrics& m = metrics[static_cast<int32_t>(type)];
        m.border = from.border;
        m.contentOffset = from.contentOffset;
        m.invertClicked = from.invertClicked;
        m.states = &painted;
        if (layout)
        {
            layoutBorders[static_cast<int32_t>(type)][0] = from.defaultLayoutBorder.x;
            layoutBorders[static_cast<int32_t>(type)][1] = from.defaultLayoutBorder.y;
        }
    };
    auto frame = [&](ZeControlType type, ZeFrameLook& look, bool layout)
    {
        set(type, look.image, look.image, layout);
        look.AdjustCaptionArea(metrics[static_cast<int32_t>(type)], style);
    };
    frame(ZeControlType::Window, window, false);
    frame(ZeControlType::Panel, panel, true);
    frame(ZeControlType::Control, control, true);
    frame(ZeControlType::Display, *effectiveDisplay, true);
    frame(ZeControlType::Editor, *effectiveEditor, true);
    set(ZeControlType::Button, button.image, button.image, true);
    set(ZeControlType::CaptionButton, captionButton.image, captionButton.image, true);
    set(ZeControlType::CheckBox, checkBox.image, checkBox.image, true);
    {
        ZeKindMetrics& m = metrics[static_cast<int32_t>(ZeControlType::CheckBox)];
        const int32_t grow =
            (checkBox.on.GetImage(ZeElementStates::Normal).shape.width + checkBox.contentSpace + 1) / 2;
        m.border.x += grow;
        m.contentOffset.x += grow;
    }
    set(ZeControlType::Tracker, tracker, tracker, true);
    set(ZeControlType::VTracker, vtracker, vtracker, true);
    set(ZeControlType::ProgressBar, progressBar, progressBar, true);
    set(ZeControlType::Rotator, rotator, rotator, true);
    set(ZeControlType::Knob, knob, knob, true);
    set(ZeControlType::HScrollBar, hScrollBar, hScrollBar, true);
    set(ZeControlType::VScrollBar, vScrollBar, vScrollBar, true);
    set(ZeControlType::Edit, edit.image, edit.image, true);
    set(ZeControlType::Switcher, *effectiveValue, *effectiveValue, true);
    set(ZeControlType::Value, *effectiveValue, *effectiveValue, true);
    set(ZeControlType::Selector, *effectiveSelector, *effectiveSelector, true);
    set(ZeControlType::TabSet, tabSet.image, tabSet.selectedItem, true);
    frame(ZeControlType::Menu, menu, false);
    set(ZeControlType::MenuBar, menuBar.image, menuBar.selectedItem, true);
}
