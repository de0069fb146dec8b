// ZeTemplateMenu: loading, painting, and the mouse and keys of the choice selector.
#include "templates/ZeTemplateMenu.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeColorAdjustment.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

namespace
{
// Draws a selector that shows the text of its binding's current choice, and turns clicks, the
// wheel and keys into steps or a menu. LoadTemplate fills the fields that painting and zone tests
// read later; arrow and zone measures stay unscaled there and are multiplied by scaleX or scaleY
// at each use. ZoneAt alone decides where the arrow zones lie, so the hit-test code and the click
// handling agree. A step goes to the binding first, and Actualise and the change event follow it.
constexpr uint8_t kModifierKeys = kModifierControl | kModifierAlt | kModifierShift;
} // namespace

ZeTemplateMenu::ZeTemplateMenu(ZeControl* parent, ZeValueBinding* valueBinding, const ZeString& id, bool ownsBinding)
    : ZeValueControl(parent, id, valueBinding, ownsBinding, nullptr, false)
{
    controlType = 1;
}

void ZeTemplateMenu::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    textTemplate.Load(element);
    ZeString folder;
    // The source is where the image keys and both corners are read from, and folder goes with it
    // to the image loads. The remaining keys come from the item element itself.
    ZeXMLElement* source = &ChooseDisplaySource(element, imageMap, folder);
    const ZeColorAdjustment adjustment = ReadTemplateColorAdjustment(element);
    LoadTemplateImageKey(images, *source, "image", imageMap, adjustment, folder);
    LoadTemplateImageKey(disabledImages, *source, "imagedisabled", imageMap, adjustment, folder);
    // Images dictate the size: a "size" key is read only when no image was loaded, and is then
    // required.
    if (images.IsEmpty())
        ReadTemplateSize(element, *this);
    else
    {
        const ZePoint nominal = GetNominalSize(images);
        size = ZeSize{nominal.x, nominal.y};
    }
    backgroundColor = ReadTemplateColor(element, "colorbg", backgroundColor);
    corner = ReadTemplatePoint(*source, "corner", ZePoint{});
    contentCorner = ReadTemplatePoint(*source, "contentcorner", ZePoint{});
    arrowZoneWidth = ReadTemplateInt(element, "arrowwidth", 0);
    arrowZoneHeight = ReadTemplateInt(element, "arrowheight", 0);
    disabledAlpha = GetTemplateDisabledAlpha(element);
    bitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalpha", 255));
    showArrows = ReadTemplateFlag(element, "showarrows", false);
    clickSwitch = ReadTemplateFlag(element, "clickswitch", false);
    hideCategory = ReadTemplateFlag(element, "hidecategory", false);
    // The arrow's colours and geometry are read only when arrows are shown; otherwise these fields
    // keep their earlier values.
    if (showArrows)
    {
        arrowColor = ReadTemplateColor(element, "arrowcolor", ZeColor::FromRGBA(0, 0, 0, 0));
        arrowFillColor = ReadTemplateColor(element, "arrowfillcolor", ZeColor::FromRGBA(0, 0, 0, 0));
        arrowX = ReadTemplateInt(element, "arrowx", 0);
        arrowWidth = ReadTemplateInt(element, "arroww", 0);
        arrowHalfHeight = ReadTemplateInt(element, "arrowh", 0);
    }
    resize = ReadTemplateDouble(element, "resize", 1.0);
}

bool ZeTemplateMenu::PaintStandardLook(ZeDrawer& drawer)
{
    const int32_t w = size.width;
    const int32_t h = size.height;
    if (w <= 0 || h <= 0 || !IsVisibleWithParents(false))
        return false;
    try
    {
        const bool enabled = IsEnabledUpToRoot();
        // One alpha factor dims the background and the arrows of a disabled control: 255 leaves
        // them as they are, disabledAlpha fades them.
        const uint8_t a = enabled ? 255 : disabledAlpha;
        if (backgroundColor.a != 0)
        {
            ZeColor c = backgroundColor;
            c.a = MultiplyAlpha(c.a, a);
            drawer.FillRectangle(ZeRect{0, 0, w - 1, h - 1}, c, BlendMode::AlphaBlend);
        }
        PaintTemplateFrame(drawer, ZeRect{0, 0, w - 1, h - 1}, images, disabledImages, enabled, disabledAlpha, corner,
                           bitmapAlpha, resize * scaleX);

        ZeString text = binding != nullptr ? binding->GetValueText() : ZeString();
        // Without a text the painting ends here, after the background and frame, so the arrows are
        // not drawn either.
        if (text.IsEmpty())
            return false;
        if (hideCategory)
        {
            // Drops the category in front of the separator, which is three characters long. "Bass
            // # Deep" has 11 characters and the separator at 4, so Mid(7, 4) leaves "Deep". It
            // runs before TransformText, which therefore sees only the shortened text.
            const int32_t at = text.Find(ZeString(" # "));
            if (at >= 0)
                text = text.Mid(at + 3, text.Length() - at - 3);
        }
        text = textTemplate.TransformText(text);
        textTemplate.PrepareFont(scaleX, scaleY);
        ZeColor textColor = textTemplate.color;
        if (!enabled)
            textColor.a = MultiplyAlpha(textColor.a, disabledAlpha);
        // The inset narrows the text box on both sides, while the font shift moves the whole box
        // without changing its size.
        const int32_t c = RoundTemplate(scaleX * resize * contentCorner.x);
        const ZePoint f = textTemplate.GetScaledShift(scaleX, scaleY);
        drawer.AlignedTextOut(textTemplate.font, ZeRect{c + f.x, f.y, w - 1 - c + f.x, h - 1 + f.y}, text,
                              textTemplate.layout, textColor, BlendMode::AlphaBlend);

        if (showArrows)
        {
            ZeColor outline = arrowColor;
            outline.a = MultiplyAlpha(outline.a, a);
            ZeColor fill = arrowFillColor;
            fill.a = MultiplyAlpha(fill.a, a);
            const int32_t d = RoundTemplate(arrowX * scaleX);
            const int32_t e = RoundTemplate(arrowWidth * scaleX);
            const int32_t f2 = RoundTemplate(arrowHalfHeight * scaleY);
            const int32_t cy = (h - 1) / 2;
            const int32_t l = w - 1 - d;
            // Each arrow is a tip followed by two base corners, mirrored about the middle. With w
            // 100, h 21, arrowX 5, arrowWidth 6, arrowHalfHeight 4 and scale 1, the left tip is
            // (5, 10) with its base at x 11, and the right tip is (94, 10) with its base at x 88.
            const ZePoint triangles[2][3] = {{{d, cy}, {d + e, cy + f2}, {d + e, cy - f2}},
                                             {{l, cy}, {l - e, cy - f2}, {l - e, cy + f2}}};
            for (const auto& t : triangles)
            {
                // The fill goes first so that the outline lies on top of it; a colour with alpha 0
                // skips its part.
                if (fill.a != 0)
                    drawer.FillTriangle(t[0], t[1], t[2], fill, BlendMode::AlphaBlend);
                if (outline.a != 0)
                    PaintTriangleOutline(drawer, t[0], t[1], t[2], outline, 1);
            }
        }
    }
    catch (const ZeException&)
    {
        // An image or font that cannot be made paints nothing more.
    }
    return false;
}

int32_t ZeTemplateMenu::ZoneAt(ZePoint point)
{
    // A zone height below 1 selects side zones, measured by width; otherwise the zones lie at the
    // bottom and top. At width 100 with a scaled zone of 20, x 0 to 19 gives -1, x 80 and up gives
    // 1, and the middle gives 0. If the zones overlap, the left one wins.
    if (arrowZoneHeight < 1)
    {
        const int32_t z = RoundTemplate(arrowZoneWidth * scaleX);
        if (z <= 0)
            return 0;
        if (point.x < z)
            return -1;
        return point.x >= size.width - z ? 1 : 0;
    }
    const int32_t z = RoundTemplate(arrowZoneHeight * scaleY);
    if (z <= 0)
        return 0;
    // Counted from the bottom row, because the lower zone steps down. At height 50 with a zone of
    // 10, y 40 to 49 gives -1 and y 0 to 9 gives 1.
    const int32_t fromBottom = size.height - 1 - point.y;
    if (fromBottom < z)
        return -1;
    return point.y < z ? 1 : 0;
}

int32_t ZeTemplateMenu::GetHitTestCode(ZePoint point, ZeObject**)
{
    return ZoneAt(point) != 0 ? 4 : 0;
}

void ZeTemplateMenu::StepChoiceWrapped(int32_t steps)
{
    if (binding == nullptr)
        return;
    const int32_t count = binding->GetCount();
    if (count <= 0)
        return;
    // Recovers the index from the normalized value: with 5 choices, 0.75 * 4 gives index 3.
    const int32_t index = count > 1 ? RoundTemplate(binding->GetNormalized() * (count - 1)) : 0;
    // The added count is needed because % keeps the sign in C++: from index 0 of 5, a step of -1
    // gives -1, then 4. A step of 1 from index 4 gives 0.
    binding->SetIndex(((index + steps) % count + count) % count);
    Actualise();
    FireChangeEvent();
}

void ZeTemplateMenu::StepBinding(int32_t steps)
{
    // The event fires only when the binding reports that the step took effect, unlike the wrapped
    // step, which fires after each SetIndex.
    if (binding != nullptr && binding->StepBy(steps, 0))
    {
        Actualise();
        if (window != nullptr)
            window->Invalidate();
        FireChangeEvent();
    }
}

int32_t ZeTemplateMenu::OnMessage(ZeControlMessage& message)
{
    const bool modifiers = (message.modifiers & kModifierKeys) != 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    // A double click counts as another press, so quick clicking does not lose every second step.
    case ZeControlMessage::LeftDoubleClick:
    {
        // This names ZeControl directly, so a handler in ZeValueControl would be bypassed.
        if (modifiers)
            return ZeControl::OnMessage(message);
        if (clickSwitch)
        {
            StepChoiceWrapped(1);
            return 1;
        }
        const int32_t zone = ZoneAt(ToControl(message));
        if (zone == 0)
        {
            ShowMenu();
            return 1;
        }
        if (binding != nullptr)
        {
            // The zone's sign is the step itself: -1 for left or bottom, 1 for right or top.
            binding->StepBy(zone, 0);
            Actualise();
        }
        FireChangeEvent();
        return 1;
    }
    case ZeControlMessage::RightDown:
        if (clickSwitch)
        {
            StepChoiceWrapped(-1);
            return 1;
        }
        OnRightClick(&message);
        return 1;
    case ZeControlMessage::RightUp: return 1;
    case ZeControlMessage::Wheel:
        if (modifiers)
            return ZeControl::OnMessage(message);
        StepBinding(message.GetWheelSteps());
        return 1;
    case ZeControlMessage::KeyDown:
        if (message.key == VK_RETURN)
        {
            // Enter opens the menu only for a binding with the choice menu flag and no maxBinding;
            // otherwise the key goes on to ZeControl.
            if (binding != nullptr && valueFlags.choiceMenu && maxBinding == nullptr)
            {
                ShowMenu();
                return 1;
            }
            return ZeControl::OnMessage(message);
        }
        if (message.key == VK_UP || message.key == VK_DOWN)
        {
            StepBinding(message.key == VK_UP ? 1 : -1);
            return 1;
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyUp:
        // The releases of the keys handled above are consumed too, so that ZeControl does not see
        // a release on its own.
        if (message.key == VK_RETURN || message.key == VK_UP || message.key == VK_DOWN)
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}
