// ZeCustomGUIButtonItem and ZeCustomGUISelectorItem: their Store, scaling and colour inversion, and
// the value images that the Selector and the Menu share.
#include "customgui/model/ZeCustomGUIButtonItem.h"

#include "controls/lists/ZeListModel.h"
#include "core/ZeException.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "templates/ZeTemplateCollection.h"

using ze::detail::ScaleRounded;
using ze::detail::ZeCustomGUIKeys;

// Stores, scales and inverts the settings of a two-state button and of the row of buttons derived
// from it. Both Store methods run the base class's first and then hand their own members to
// ZeCustomGUIKeys, the same calls serving loading and saving; group picks a part of the settings
// and withIdentity adds further ones. The row reuses the button's methods with buttonOnly cleared,
// which drops some keys. Its value images are heap objects in two parallel arrays, filled, written
// and deleted by the free functions in ze::detail.
ZeCustomGUIButtonItem::ZeCustomGUIButtonItem()
    : ZeCustomGUIButtonItem("Button", 256, 64)
{
}

// The Selector comes through here too with its own type name, so shadowSupport holds for both
// kinds.
ZeCustomGUIButtonItem::ZeCustomGUIButtonItem(const char* type, int32_t defaultWidth, int32_t defaultHeight)
    : ZeCustomGUIItem(type, defaultWidth, defaultHeight)
{
    shadowSupport = true;
}

ZeCustomGUIButtonItem::~ZeCustomGUIButtonItem() = default;

// A narrow group handles just its own block and kAll runs every block: with kText the text keys
// are handled, while "Corner" and "RectRound" are not touched here.
void ZeCustomGUIButtonItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    if (group == kAll)
    {
        keys.Int("Custom", custom, 0);
        keys.Length("Corner", corner, 0);
        keys.Bool("Static", isStatic, false);
        if (buttonOnly)
        {
            keys.Bool("Lock", lock, false);
            // "Lock" is handled even without the identity, and MatchesStyleItem reads the same
            // key; the settings inside this block are then skipped and keep their values.
            if (withIdentity)
            {
                keys.Text("LockSet", lockSet, ZeString());
                // A MIDI note or -1 (off); the opacities are fractions. Out of range values from a
                // hand-edited file would otherwise wrap in the exported note byte and in the paint.
                keys.IntWithin("GenerateNote", generateNote, -1, -1, 127);
                keys.RealWithin("Alpha0", alpha0, 1.0, 0.0, 1.0);
                keys.RealWithin("Alpha1", alpha1, 1.0, 0.0, 1.0);
                keys.RealWithin("MinClickAlpha", minClickAlpha, 0.0, 0.0, 1.0);
            }
        }
        keys.Bool("ControlIfPossible", controlIfPossible, true);
        keys.Bool("ModulationButton", modulationButton, false);
        textTransform.Store(context);
        keys.Bool("AutoDefaultSize", autoDefaultSize, false);
    }
    if (group == kAll || group == kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
    if (group == kAll || group == kText)
    {
        keys.Preset("PresetText", textPreset);
        if (buttonOnly)
            keys.Bool("ShowText", showText, true);
        keys.Bool("TextCollapsed", textCollapsed, false);
        keys.Bool("EnableTextColorPressed", enableTextColorPressed, false);
        keys.Bool("EnableTextPressed", enableTextPressed, false);
        keys.Text("TextPressed", textPressed, ZeString());
        keys.Real("TextDepth", textDepth, 1.0);
        keys.Name("TextFont", textFont, ZeCustomGUIEnum::TextRole);
        keys.Pair("TextShift", textShiftX, textShiftY);
        keys.Color("TextColor", textColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Color("TextColorPressed", textColorPressed, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Name("TextOp", textOp, ZeCustomGUIEnum::PixelOperation);
        keys.Name("TextOpPressed", textOpPressed, ZeCustomGUIEnum::PixelOperation);
    }
    if (group == kAll || group == kRectangle)
    {
        keys.Preset("PresetRect", rectPreset);
        keys.Bool("RectEnable", rectEnable, false);
        keys.Bool("RectCollapsed", rectCollapsed, true);
        keys.Color("RectColor0", rectColor0, ZeColor::FromRGBA(0, 0, 0, 255));
        keys.Color("RectColor1", rectColor1, ZeColor::FromRGBA(128, 0, 0, 255));
        keys.RealWithin("RectFilled0", rectFilled0, 1.0, 0.0, 1.0);
        keys.RealWithin("RectFilled1", rectFilled1, 1.0, 0.0, 1.0);
        keys.Length("RectRound", rectRound, 0);
    }
    if (group == kAll || group == kImages)
    {
        // "Custom" is handled under kAll only, and before this point, so a load takes the branch
        // of the mode just read. With kImages alone the item's current mode decides which keys are
        // used.
        if (custom != 0)
        {
            keys.Image("Image0", images[0]);
            keys.Image("Image1", images[1]);
        }
        else
        {
            keys.Bool("TemplateEnable", templateEnable, true);
            keys.Template("Template", templateName, templateIndex, ZeTemplateCollection::GetButtons(), templateList);
            keys.Bool("KeepRatio", keepRatio, false);
            // The key's default of 0.5 is separate from the 1.0 a new item starts with; changing
            // one does not change the other.
            keys.Real("Resize", resize, 0.5);
            keys.Real("TemplateDepth", templateDepth, 1.0);
        }
    }
}

// The lengths are integers and are rounded on each call, so scaling is not reversible: a corner of
// 5 scaled by 0.5 and then by 2 cannot come back as 5. The resize factor is a double and takes the
// factor unrounded.
void ZeCustomGUIButtonItem::Scale(double factor)
{
    for (int32_t* value : {&corner, &rectRound, &textShiftX, &textShiftY})
        ScaleRounded(*value, factor);
    resize *= factor;
    ZeCustomGUIItem::Scale(factor);
}

// Only settings change; the pixels of the item's own images stay as they are.
void ZeCustomGUIButtonItem::InvertColors()
{
    colorAdjustment.Invert();
    textColor.InvertBrightness();
    textColorPressed.InvertBrightness();
    rectColor0.InvertBrightness();
    rectColor1.InvertBrightness();
}

bool ZeCustomGUIButtonItem::MatchesStyleItem(ZeXMLElement& element)
{
    static const ZeHashedString kLock("Lock");
    // GetAttribute takes no name and relies on the HasAttribute call just before it having found
    // "Lock", so keep the two together. A value of 2 counts as locked, and a missing attribute
    // matches an item whose lock is clear.
    const int32_t value = element.HasAttribute(kLock) ? element.GetAttribute().ToInt() : 0;
    return (value != 0) == lock;
}

ZeCustomGUISelectorItem::ZeCustomGUISelectorItem()
    : ZeCustomGUIButtonItem("Selector", 256, 64)
{
    // Makes the inherited Store skip the lock, note, click opacity and "ShowText" keys.
    buttonOnly = false;
}

ZeCustomGUISelectorItem::~ZeCustomGUISelectorItem()
{
    ClearValueImages();
}

void ZeCustomGUISelectorItem::ClearValueImages() noexcept
{
    // The qualified name is required: unqualified, the lookup would stop at this member, which
    // takes no arguments.
    ze::detail::ClearValueImages(valueImages, valueImageNames);
}

void ZeCustomGUISelectorItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIButtonItem::Store(context, withIdentity, group);
    // The row's own keys belong to no narrow group, so a colour or text preset leaves spacing,
    // direction and value images alone.
    if (group != ZeCustomGUIGroup::kAll)
        return;
    ZeCustomGUIKeys keys(context);
    keys.Length("Spacing", spacing, 0);
    keys.Length("ContentBorder", contentBorder, 0);
    keys.Bool("ClickSwitch", clickSwitch, false);
    keys.Bool("Vertical", vertical, false);
    keys.Text("ItemsText", itemsText, ZeString());
    if (!withIdentity)
        return;
    // Must come before StoreValueImages, which receives the flag by value and on loading decides
    // by it whether to read any images.
    keys.Bool("EnableValueImages", enableValueImages, false);
    keys.Bool("ValueImagesCollapsed", valueImagesCollapsed, true);
    keys.RealPair("ValueImagesResize", valueImagesResizeX, valueImagesResizeY, 1.0, 1.0, false, false);
    keys.Bool("ValueImagesColorizeCollapsed", valueImagesColorizeCollapsed, false);
    ZeStoreContext colorize = keys.Sub(ZeString("ValueImagesColorize"));
    valueImagesColorAdjustment.Store(colorize);
    keys.RealWithin("NonSelectedAlpha", nonSelectedAlpha, 1.0, 0.0, 1.0);
    ze::detail::StoreValueImages(context, enableValueImages, valueImages, valueImageNames);
}

void ZeCustomGUISelectorItem::Scale(double factor)
{
    ScaleRounded(spacing, factor);
    ScaleRounded(contentBorder, factor);
    valueImagesResizeX *= factor;
    valueImagesResizeY *= factor;
    ZeCustomGUIButtonItem::Scale(factor);
}

void ZeCustomGUISelectorItem::InvertColors()
{
    ZeCustomGUIButtonItem::InvertColors();
    valueImagesColorAdjustment.Invert();
}

namespace ze::detail
{
// The two arrays are walked separately, so unequal lengths are handled too.
void ClearValueImages(ZeArray<ZeBitmap*>& images, ZeArray<ZeListBoxItem*>& names) noexcept
{
    for (int32_t i = 0; i < images.Count(); ++i)
        delete images[i];
    for (int32_t i = 0; i < names.Count(); ++i)
        delete names[i];
    // Emptying the arrays drops the deleted pointers, so a second call, such as the destructor's
    // after a load, deletes nothing twice.
    images.Clear();
    names.Clear();
}

// Saving with enabled false writes no elements but keeps the images in memory; loading with it
// false leaves both lists empty.
void StoreValueImages(ZeStoreContext& context, bool enabled, ZeArray<ZeBitmap*>& images, ZeArray<ZeListBoxItem*>& names)
{
    static const ZeString kElement("valueimage");
    static const ZeHashedString kName("name");
    if (context.IsSaving())
    {
        if (!enabled)
            return;
        for (int32_t i = 0; i < images.Count(); ++i)
        {
            ZeXMLElement* sub = context.element->AddSubItem(kElement);
            // An image without a name entry gets an empty name: with three images and two names,
            // the third is saved with "". The attribute is still written, since loading requires
            // it.
            sub->SetAttribute(kName, ZeVariant(i < names.Count() ? names[i]->GetContent().GetText() : ZeString()));
            ZeStoreContext image = context.Sub(sub);
            images[i]->Store(image);
        }
        return;
    }
    // Runs before the enabled test, so a load replaces the earlier images instead of adding to
    // them.
    ClearValueImages(images, names);
    if (!enabled)
        return;
    // The element may hold other sub-elements, which are passed over; the name comparison ignores
    // case, and document order becomes option order.
    for (ZeXMLElement* sub = context.element->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        if (!sub->GetName().EqualsNoCase(kElement))
            continue;
        // A missing name ends the load; the images read before it stay.
        const ZeString imageName = sub->GetRequiredAttribute(kName).ToString();
        // Added only after the required name was read, so a missing name leaves both lists equally
        // long.
        names.Add(new ZeListBoxItem(imageName));
        // The list owns the bitmap before its picture is read, so ClearValueImages can free it
        // however the read ends.
        ZeBitmap* bitmap = images.Add(new ZeBitmap);
        ZeStoreContext image = context.Sub(sub);
        bitmap->Store(image);
    }
}
} // namespace ze::detail

// The caller gets a pointer to the item's own templateIndex, so writing through it changes the
// item; it is valid only as long as the item lives.
bool ZeCustomGUIButtonItem::GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
{
    collection = &ZeTemplateCollection::GetButtons();
    index = &templateIndex;
    return true;
}
