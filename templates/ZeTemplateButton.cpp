// ZeTemplateButton: loading, mouse input, hit tests and the flash; ZeTemplateTextButton: loading and
// input.
#include "templates/ZeTemplateButton.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>
#include <cmath>

namespace
{
// This is both the timer's interval in Flash and the limit in IsFlashing; the two must agree, so
// that the timer's repaint finds the flash over.
constexpr int64_t kFlashMilliseconds = 100;
// Masking with this before comparing means that other bits in a message's modifiers cannot spoil a
// test for Ctrl alone.
constexpr uint8_t kModifierMask = kModifierControl | kModifierAlt | kModifierShift;

ZeColor ReadColorText(ZeXMLElement& element, const char* key, const ZeString& defaultText)
{
    return ZeColor::FromHexString(element.GetAttributeString(ZeHashedString(ZeString::FromLatin1(key)), defaultText));
}

// The button collection's template of the item's "template"; throws when there is none.
const ZeTemplateItem& FindButtonTemplate(const ZeString& id, ZeString& folder)
{
    // On success folder receives the collection's folder, which the callers need to load the
    // item's images.
    ZeTemplateCollection& buttons = ZeTemplateCollection::GetButtons();
    const int32_t index = buttons.FindByName(id);
    if (index < 0)
        throw ZeException("ZeTemplateButton::LoadTemplate",
                          ZeFormatter("Button template ({0}) is not available. Please install the newest version "
                                      "of the software.")
                              .AddString(id));
    folder = buttons.GetFolder();
    return buttons.GetItem(index);
}

// The largest position or size of an item, in pixels either way: what a damaged file names beyond
// it is taken as this, so that the item's rectangle (position + size - 1) stays inside int. The
// same bound as a GUI definition's positions.
constexpr int32_t kMaxItemLength = 1000000;

int32_t ClampItemLength(int32_t length)
{
    return std::clamp(length, -kMaxItemLength, kMaxItemLength);
}

ZeRect ItemRect(ZeXMLElement& item)
{
    const ZePoint pos = ZeXMLElement::ParsePointText(item.GetRequiredAttribute(ZeHashedString("pos")).ToString());
    const ZePoint extent = ZeXMLElement::ParsePointText(item.GetRequiredAttribute(ZeHashedString("size")).ToString());
    const ZePoint p{ClampItemLength(pos.x), ClampItemLength(pos.y)};
    const ZePoint e{ClampItemLength(extent.x), ClampItemLength(extent.y)};
    // The right and bottom edges are inclusive, hence the - 1: pos 10,20 with size 30,15 gives 10,
    // 20, 39, 34.
    return ZeRect{p.x, p.y, p.x + e.x - 1, p.y + e.y - 1};
}
} // namespace

// ---- ZeTemplateButton ----------------------------------------------------------------------------

ZeTemplateButton::ZeTemplateButton(ZeControl* parent, ZeValueBinding* valueBinding, const ZeString& id,
                                   bool ownsBinding)
    : ZeTemplateKnob(parent, valueBinding, id, ownsBinding)
{
}

// The look comes either from an item of the button collection, with one image per state, or from
// the knob's own strip of frames. Size, rectangles, texts and click areas are then read on top, so
// the order matters: later steps override or use what earlier ones set.
void ZeTemplateButton::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    static const ZeHashedString kTemplate("template");
    if (imageMap != nullptr && element.HasAttribute(kTemplate))
    {
        templateUsed = true;
        ZeString folder;
        // GetAttribute without a key reads the attribute that HasAttribute has just found, so no
        // other lookup on the element may come between the two.
        const ZeTemplateItem& item = FindButtonTemplate(element.GetAttribute().ToString(), folder);
        // The adjustment is read from the button's own element, not from the shared item, so
        // buttons using one template can be coloured differently.
        ZeColorAdjustment adjustment;
        ZeStoreContext context;
        context.element = &element;
        adjustment.Store(context);
        corner = static_cast<uint8_t>(ReadTemplateInt(*item.element, "corner", 0));
        resize = ReadTemplateDouble(element, "resize", 1.0);
        LoadTemplateImageKey(stateImages0, *item.element, "image0", imageMap, adjustment, folder);
        LoadTemplateImageKey(stateImages1, *item.element, "image1", imageMap, adjustment, folder);
    }
    else
    {
        ZeTemplateKnob::LoadTemplate(element, imageMap);
        static const ZeHashedString kHeight("height");
        // Without a "height" the frame height is the strip's height divided by its frames: 160
        // pixels with 4 frames give 40. The knob's LoadTemplate must run first, as it supplies the
        // images and the frame count.
        frameHeight = element.HasAttribute(kHeight) ? element.GetAttribute().ToInt()
                                                    : GetNominalSize(images).y / std::max(1, frameCount);
        size.height = frameHeight;
    }

    static const ZeHashedString kSize("size");
    // An explicit size wins over the frame height set above, so this has to follow both branches.
    if (element.HasAttribute(kSize))
    {
        const ZePoint given = element.GetAttributePoint(kSize, ZePoint{});
        size = ZeSize{given.x, given.y};
    }

    if (ReadTemplateFlag(element, "rectenable", false))
    {
        rectangles = true;
        rectColor0 = ReadColorText(element, "rectcolor0", ZeString());
        rectColor1 = ReadColorText(element, "rectcolor1", ZeString());
        rectFill0 = static_cast<uint8_t>(ReadTemplateInt(element, "rectfilled0", 255));
        rectFill1 = static_cast<uint8_t>(ReadTemplateInt(element, "rectfilled1", 255));
        rectRounding = ReadTemplateInt(element, "rectround", 0);
    }

    // The text template must be loaded before the lines below use its colour as the default and
    // its TransformText.
    textTemplate.Load(element);
    static const ZeHashedString kPressedColor("colorpressed");
    pressedTextColor = element.HasAttribute(kPressedColor) ? ZeColor::FromHexString(element.GetAttribute().ToString())
                                                           : textTemplate.color;
    spacing = ReadTemplateInt(element, "spacing", 0);
    blend = ReadTemplateFlag(element, "blend", false);
    clickSwitches = ReadTemplateFlag(element, "clickswitch", true);
    arrows = ReadTemplateFlag(element, "arrows", false);
    vertical = ReadTemplateFlag(element, "vertical", false);
    bitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalpha", 255));
    alpha0 = static_cast<uint8_t>(ReadTemplateInt(element, "alpha0", 255));
    alpha1 = static_cast<uint8_t>(ReadTemplateInt(element, "alpha1", 255));
    // The default of 0 switches the pixel test in IsOpaqueAt off, so the whole area takes clicks.
    minClickAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "minclickalpha", 0));

    if (templateUsed || rectangles)
    {
        // Without a strip to count frames in, the number of steps comes from the texts:
        // "Off;Low;High" makes three. No text still leaves one, which OnMessage treats as a
        // two-state button.
        const ZeString texts =
            textTemplate.TransformText(element.GetAttributeString(ZeHashedString("text"), ZeString()));
        stepTexts.Clear();
        texts.SplitByChar(u';', stepTexts);
        frameCount = std::max(1, stepTexts.Count());
        static const ZeHashedString kPressedText("textpressed");
        // A separate pressed text makes sense only for a two-state button; with several steps each
        // step has its own text.
        if (stepTexts.Count() <= 1 && element.HasAttribute(kPressedText))
            pressedText = textTemplate.TransformText(element.GetAttribute().ToString());
    }

    ZeArray<ZeXMLElement*> itemElements;
    element.GetSubItems(ZeString("item"), itemElements);
    for (int32_t i = 0; i < itemElements.Count(); ++i)
    {
        ZeXMLElement& itemElement = *itemElements[i];
        Item item;
        // The value is a step number, not a normalized position; OnMessage divides it by the
        // highest step. The rectangle stays in unscaled coordinates.
        item.value = itemElement.GetRequiredAttribute(ZeHashedString("value")).ToDouble();
        item.rect = ItemRect(itemElement);
        items.Add(item);
    }
}

// Handlers run before this returns, and SetPosition goes on to use the button afterwards, so a
// handler must not destroy it.
void ZeTemplateButton::FireClick(ZePoint point)
{
    ZeControlEventArgs args;
    args.control = this;
    args.point = point;
    ClickEvent.ExecuteImmediately(args);
}

void ZeTemplateButton::OnTimer()
{
    ZeTimer::OnTimer();
    // By now the flash time has passed, so this repaint shows the button in its normal state
    // again.
    Invalidate();
}

void ZeTemplateButton::OnValueEvent(int32_t value)
{
    if (value == flashValue)
        Flash();
}

// A flash during a running one moves the start, so the time begins anew.
void ZeTemplateButton::Flash()
{
    flashStart = ZeTemplateRuntime::GetCurrent().GetTimeMilliseconds();
    Invalidate();
    Start(static_cast<int32_t>(kFlashMilliseconds));
}

bool ZeTemplateButton::IsFlashing() const
{
    const int64_t now = ZeTemplateRuntime::GetCurrent().GetTimeMilliseconds();
    // A start of 0 means that the button has not flashed. The end is exclusive: a flash begun at
    // 5000 lasts through 5099 and is over at 5100. The middle test covers a clock that reads
    // earlier than the start.
    return flashStart != 0 && now >= flashStart && now < flashStart + kFlashMilliseconds;
}

// Tests the image's alpha under the point, whatever state is being shown. Whenever there is no
// usable image the answer is true, so that a button never becomes unclickable for lack of a
// picture.
bool ZeTemplateButton::IsOpaqueAt(ZePoint point)
{
    if (minClickAlpha == 0)
        return true;
    const bool stateSets = templateUsed || rectangles;
    // The image of state 1 is preferred, and that of state 0 serves when there is none.
    ZeImageVariants& set = stateSets ? (!stateImages1.IsEmpty() ? stateImages1 : stateImages0) : images;
    if (set.IsEmpty())
        return true;
    try
    {
        // The lower bound of 1 keeps the divisions below defined for a control without a size.
        const int32_t w = std::max(1, size.width);
        const int32_t h = std::max(1, size.height);
        const ZeBitmap& variant = set.GetForSize(w, false);
        const int32_t vw = variant.GetWidth();
        const int32_t vh = variant.GetHeight();
        // An image without pixels has nothing to be transparent with.
        if (vw <= 0 || vh <= 0 || variant.GetPixels() == nullptr)
            return true;
        int32_t f = vh;
        int32_t g = 0;
        if (!stateSets && frameCount > 0)
        {
            // A strip of two or more frames is tested on its second frame: 160 rows with 4 frames
            // give f = 40 and g = 40, so rows 40 to 79. A single frame starts at row 0.
            f = vh / frameCount;
            if (frameCount >= 2)
                g = f;
        }
        // Maps the control's pixels to the image's: x = 25 in a width of 100 falls on column 50 of
        // an image 201 wide. The clamps keep the index inside the pixels even for a point outside
        // the control.
        const int32_t x = std::clamp(RoundTemplate(static_cast<double>(point.x) / w * (vw - 1)), 0, vw - 1);
        const int32_t y =
            std::clamp(g + RoundTemplate(static_cast<double>(point.y) / h * (std::max(f, 1) - 1)), 0, vh - 1);
        return ZeColor::FromUInt32(variant.GetPixels()[static_cast<int64_t>(y) * vw + x]).a >= minClickAlpha;
    }
    catch (const ZeException&)
    {
        // A failure to get the image must not escape into hit testing, so the button counts as
        // opaque.
        return true;
    }
}

int32_t ZeTemplateButton::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    if (!IsOpaqueAt(point))
        return -1;
    if (items.IsEmpty())
        return 4;
    // Item rectangles are stored unscaled, so the point is taken back: at scale 2, (80, 40) is
    // tested as (40, 20). Points between the items get the base class's answer.
    const ZePoint unscaled{RoundTemplate(point.x / scaleX), RoundTemplate(point.y / scaleY)};
    for (const Item& item : items)
        if (item.rect.Contains(unscaled.x, unscaled.y))
            return 4;
    return ZeControl::GetHitTestCode(point, cursor);
}

// Needs a binding, which OnMessage makes sure of. The binding is written first, so that handlers
// of the change event already find the new value.
void ZeTemplateButton::SetPosition(double position, ZePoint point, bool click)
{
    binding->SetNormalized(position);
    FireChangeEvent();
    // Only positions above one half count as a click: switching off fires none, and of three steps
    // (0, 0.5, 1) only the last does.
    if (click && position > 0.5)
        FireClick(point);
    Invalidate();
}

void ZeTemplateButton::ResetToDefault()
{
    binding->ResetToDefault();
    FireChangeEvent();
    Invalidate();
}

int32_t ZeTemplateButton::PassToControlBelow(ZeControlMessage& message)
{
    // The next sibling in the parent's list that is visible, enabled and under the point gets the
    // press: a transparent part of the button belongs to the control under it.
    if (parent != nullptr)
    {
        const ZeArray<ZeControl*>& siblings = parent->children;
        bool after = false;
        // Only siblings later in the list are tried. If the next one is also a transparent button,
        // it passes the press further on in turn, so the press cannot bounce back and forth
        // between the two.
        for (ZeControl* sibling : siblings)
        {
            if (sibling == this)
            {
                after = true;
                continue;
            }
            if (after && sibling->flags.visible && sibling->IsEnabledUpToRoot() &&
                sibling->ContainsPoint(ZePoint{message.x, message.y}))
                return sibling->OnMessage(message);
        }
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeTemplateButton::OnRightRelease(ZeControlMessage& message, bool steps)
{
    // Ctrl together with Alt or Shift does not count as Ctrl alone.
    const bool ctrlAlone = (message.modifiers & kModifierMask) == kModifierControl;
    // On a button that steps forward by left click, the right button steps back, and resetting is
    // not reached even with Ctrl.
    if (steps && !arrows && clickSwitches && items.IsEmpty())
    {
        const int32_t c = frameCount;
        const int32_t index = RoundTemplate((c - 1) * binding->GetNormalized());
        // Adding c before the second remainder handles the negative one: with 4 steps, going back
        // from 0 gives (-1 + 4) % 4 = 3, position 1. The division needs c > 1, which OnMessage
        // ensures by handling fewer steps before it calls this.
        SetPosition(static_cast<double>(((index - 1) % c + c) % c) / (c - 1), ToControl(message), false);
        return 1;
    }
    // The run-time's setting swaps the roles: with it on, a right click resets unless Ctrl alone
    // is held; with it off, only Ctrl alone resets.
    const bool reset = ZeTemplateRuntime::GetCurrent().IsRightClickDefault() ? !ctrlAlone : ctrlAlone;
    if (!reset)
        return ZeControl::OnMessage(message);
    ResetToDefault();
    return 1;
}

int32_t ZeTemplateButton::OnMessage(ZeControlMessage& message)
{
    const ZePoint p = ToControl(message);
    // Without a binding there is no value to change, so the button only reports clicks, for either
    // mouse button and at the press.
    if (binding == nullptr)
    {
        if (message.code == ZeControlMessage::LeftDown || message.code == ZeControlMessage::RightDown)
        {
            FireClick(p);
            return 1;
        }
        return ZeControl::OnMessage(message);
    }
    const double v = binding->GetNormalized();
    const int32_t c = frameCount;
    // With at most one step the value toggles between 0 and 1. toggleOnPress alone makes a
    // latching switch; together with toggleBackOnRelease the value returns when the button is let
    // go.
    if (c <= 1)
    {
        switch (message.code)
        {
        case ZeControlMessage::LeftDown:
            if (!IsOpaqueAt(p))
                return PassToControlBelow(message);
            if (toggleOnPress)
                SetPosition(v >= 0.5 ? 0.0 : 1.0, p, true);
            return 1;
        case ZeControlMessage::LeftUp:
            // The release passes false for the click, so one press and release cannot report two.
            if (toggleBackOnRelease)
                SetPosition(v >= 0.5 ? 0.0 : 1.0, p, false);
            return 1;
        case ZeControlMessage::RightDown:
            if ((message.modifiers & kModifierMask) == kModifierControl)
                ResetToDefault();
            return 1;
        default: return ZeControl::OnMessage(message);
        }
    }

    // The highest step index, at least 1 here, so it can divide indexes into positions 0 to 1.
    const int32_t m = c - 1;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        if (!items.IsEmpty())
        {
            const ZePoint unscaled{RoundTemplate(p.x / scaleX), RoundTemplate(p.y / scaleY)};
            double position = -1.0;
            for (const Item& item : items)
                if (item.rect.Contains(unscaled.x, unscaled.y))
                {
                    // Where items overlap, the first in the file wins. With 5 steps an item of
                    // value 2 gives 2 / 4 = 0.5.
                    position = item.value / m;
                    break;
                }
            SetPosition(position, p, true);
            return 1;
        }
        if (arrows || clickSwitches)
        {
            // With arrows the whole area takes the press, transparent or not.
            if (!arrows && !IsOpaqueAt(p))
                return PassToControlBelow(message);
            const int32_t step = arrows && p.x < size.width / 2 ? -1 : 1;
            // Steps wrap at both ends: with 4 steps, forward from 3 gives 0, and back from 0 gives
            // 3.
            const int32_t index = ((RoundTemplate(m * v) + step) % c + c) % c;
            SetPosition(static_cast<double>(index) / m, p, true);
            return 1;
        }
        const double u = std::clamp(vertical ? static_cast<double>(p.y) / std::max(size.height, 1)
                                             : static_cast<double>(p.x) / std::max(size.width, 1),
                                    0.0, 1.0);
        // The area is divided evenly among the steps: with 4 steps and a width of 200, x = 120
        // gives u = 0.6 and index 2. At u = 1 the product is c itself, which the limit takes back
        // to the last step.
        const int32_t index = std::min(m, static_cast<int32_t>(c * u));
        SetPosition(static_cast<double>(index) / m, p, true);
        return 1;
    }
    case ZeControlMessage::RightUp: return OnRightRelease(message, true);
    default: return ZeControl::OnMessage(message);
    }
}

// ---- ZeTemplateTextButton ------------------------------------------------------------------------

ZeTemplateTextButton::ZeTemplateTextButton(ZeControl* parent, ZeValueBinding* valueBinding, const ZeString& id,
                                           bool ownsBinding)
    : ZeTemplateKnob(parent, valueBinding, id, ownsBinding)
{
}

void ZeTemplateTextButton::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    static const ZeHashedString kTemplate("template");
    // Without a template the strip is taken as two frames one above the other, so a strip 60 high
    // gives a button 30 high. The text attributes below are read only on the template path.
    if (imageMap == nullptr || !element.HasAttribute(kTemplate))
    {
        ZeTemplateKnob::LoadTemplate(element, imageMap);
        // Without images there is no height to derive, and the size stays as the knob's loading
        // left it.
        if (!images.IsEmpty())
        {
            static const ZeHashedString kHeight("height");
            frameHeight = element.HasAttribute(kHeight) ? element.GetAttribute().ToInt() : GetNominalSize(images).y / 2;
            size.height = frameHeight;
        }
        return;
    }
    ZeString folder;
    const ZeTemplateItem& item = FindButtonTemplate(element.GetAttribute().ToString(), folder);
    ZeColorAdjustment adjustment;
    ZeStoreContext context;
    context.element = &element;
    adjustment.Store(context);
    corner = static_cast<uint8_t>(ReadTemplateInt(element, "corner", 0));
    resize = ReadTemplateDouble(element, "resize", 1.0);
    // The size is required here, since no frame height stands in for it on this path.
    const ZePoint given = ZeXMLElement::ParsePointText(element.GetRequiredAttribute(ZeHashedString("size")).ToString());
    size = ZeSize{given.x, given.y};
    LoadTemplateImageKey(stateImages0, *item.element, "image0", imageMap, adjustment, folder);
    LoadTemplateImageKey(stateImages1, *item.element, "image1", imageMap, adjustment, folder);
    textTemplate.Load(element);
    static const ZeHashedString kPressedColor("colorpressed");
    pressedTextColor = element.HasAttribute(kPressedColor) ? ZeColor::FromHexString(element.GetAttribute().ToString())
                                                           : textTemplate.color;
    text = textTemplate.TransformText(element.GetAttributeString(ZeHashedString("text"), ZeString()));
    static const ZeHashedString kPressedText("textpressed");
    if (element.HasAttribute(kPressedText))
        pressedText = textTemplate.TransformText(element.GetAttribute().ToString());
}

void ZeTemplateTextButton::Click(ZePoint point)
{
    PostClick(point);
}

void ZeTemplateTextButton::PostClick(ZePoint point)
{
    ZeControlEventArgs args;
    args.control = this;
    args.point = point;
    // The event is posted, unlike the immediate call in ZeTemplateButton::FireClick, so code after
    // it must not count on the handlers having run.
    ClickEvent.Post(args);
}

int32_t ZeTemplateTextButton::OnMessage(ZeControlMessage& message)
{
    // The press is claimed without any effect; the click belongs to the release.
    if (message.code == ZeControlMessage::LeftDown)
        return 1;
    if (message.code == ZeControlMessage::LeftUp)
    {
        Click(ToControl(message));
        return 1;
    }
    return ZeControl::OnMessage(message);
}
