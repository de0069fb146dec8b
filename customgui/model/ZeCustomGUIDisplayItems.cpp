// The Store of the Analyzer, Image, Meter, Needle, Tuner and Order items.
#include "customgui/model/ZeCustomGUIDisplayItems.h"

#include "core/containers/ZeArray.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "modulation/multiparameters/ZeMultiParameter.h"

#include <algorithm>

using ze::detail::ZeCustomGUIKeys;

// Sets up six item kinds with their type names and default sizes, and loads or saves their
// settings. Each Store runs the base class's first and then handles its own keys on the same
// context. The kinds differ in when those keys take part: Analyzer and Tuner need the identity,
// Image goes by group, and Meter, Needle and Order ignore both arguments. The Order item also
// derives its entry texts from the multiparameter it is attached to, and Store keeps the result
// with the other settings.
ZeCustomGUIAnalyzerItem::ZeCustomGUIAnalyzerItem()
    : ZeCustomGUIItem("Analyzer", 256, 256)
{
}

// The group only matters to the base call; without the identity the source and the pasted settings
// keep their values.
void ZeCustomGUIAnalyzerItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    if (!withIdentity)
        return;
    ZeCustomGUIKeys keys(context);
    keys.Int("Source", source, 1);
    keys.TextAlways("AnalyzerSettings", analyzerSettings);
}

ZeCustomGUIImageItem::ZeCustomGUIImageItem()
    : ZeCustomGUIItem("Image", 256, 256)
{
    shadowSupport = true;
    selectableOption = true;
}

void ZeCustomGUIImageItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    if (group == ZeCustomGUIGroup::kAll)
    {
        // HasTarget returns the opposite of this flag, so loading it also settles whether the item
        // has a target.
        keys.Bool("RenderToBackground", renderToBackground, true);
        keys.Bool("ChangeSizeWhenLoading", changeSizeWhenLoading, true);
        keys.Real("Depth", depth, 1.0);
        keys.Name("Op", op, ZeCustomGUIEnum::PixelOperation);
        keys.Image("Image", image);
        ZeStoreContext maskContext = keys.Sub(ZeString("Mask"));
        mask.Store(maskContext);
    }
    // kColorize handles the adjustment alone, leaving picture, mask and blend mode untouched.
    if (group == ZeCustomGUIGroup::kAll || group == ZeCustomGUIGroup::kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
}

// The picture's pixels are not changed, only the adjustment applied to them when rendering.
void ZeCustomGUIImageItem::InvertColors()
{
    colorAdjustment.Invert();
}

ZeCustomGUIMeterItem::ZeCustomGUIMeterItem()
    : ZeCustomGUIItem("Meter", 64, 256)
{
}

// There is no group test, so even a call for kText handles the colours and the line size.
void ZeCustomGUIMeterItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    keys.Color("Color1", color1, ZeColor::FromRGBA(128, 128, 128, 255));
    keys.Color("Color2", color2, ZeColor::FromRGBA(255, 0, 0, 255));
    keys.Length("LineSize", lineSize, 4);
}

ZeCustomGUINeedleItem::ZeCustomGUINeedleItem()
    : ZeCustomGUIItem("Needle", 256, 256)
{
}

// The points are fractions of the item's size and may lie outside it: the default centre (0.5,
// 1.1) in a 256 by 256 item is at (128, 281.6), 25.6 below the bottom edge.
void ZeCustomGUINeedleItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    keys.Color("Color", color, ZeColor::FromRGBA(0, 0, 0, 255));
    keys.Length("LineSize", lineSize, 8);
    // The three points are always written; a missing one stays as it is.
    keys.RealPair("Center", centerX, centerY, 0.5, 1.1, true, true);
    keys.RealPair("Min", minX, minY, 0.1, 0.25, true, true);
    keys.RealPair("Max", maxX, maxY, 0.9, 0.25, true, true);
}

ZeCustomGUITunerItem::ZeCustomGUITunerItem()
    : ZeCustomGUIItem("Tuner", 256, 256)
{
}

// A call without the identity ends after the base settings, whatever the group, so the source,
// mode and notes stay as they were.
void ZeCustomGUITunerItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    if (!withIdentity)
        return;
    ZeCustomGUIKeys keys(context);
    keys.Int("Source", source, 1);
    keys.Bool("Polytuner", polytuner, true);
    keys.Text("Notes", notes, ZeString());
}

ZeCustomGUIOrderItem::ZeCustomGUIOrderItem()
    : ZeCustomGUIItem("Order", 512, 64)
{
}

bool ZeCustomGUIOrderItem::OnTargetAttached(ZeMultiParameter& multiParameter)
{
    // Replaces whatever entry texts the item held, and does so before the base notice, so code run
    // by that notice already finds the new ones.
    itemsText = GetEntryTexts(multiParameter);
    return ZeCustomGUIItem::OnTargetAttached(multiParameter);
}

// For an "Info" of "Low#f00;Mid*3;High<Help" the part before "<" is "Low#f00;Mid*3;High", its
// parts are cut to "Low", "Mid" and "High", and the result is "Low;Mid;High".
ZeString ZeCustomGUIOrderItem::GetEntryTexts(const ZeMultiParameter& multiParameter)
{
    // The order control reads its entries from the part of the info text before the help: each
    // entry may carry a colour after "#" and an enable parameter after "*", neither of which is
    // part of the text it shows.
    const ZeString& info = multiParameter.Info;
    const int32_t help = info.FindChar(u'<');
    // Without a "<" the whole text counts as entries; with "<" as the first character nothing is
    // left and the result is empty.
    const ZeString entries = help < 0 ? info : info.Mid(0, help);
    if (entries.IsEmpty())
        return ZeString();
    ZeArray<ZeString> parts;
    entries.SplitByChar(u';', parts);
    ZeString texts;
    for (int32_t i = 0; i < parts.Count(); ++i)
    {
        ZeString part = parts[i];
        const int32_t colour = part.FindChar(u'#');
        const int32_t enable = part.FindChar(u'*');
        // The cut falls at whichever marker comes first, in either order. In "A*2#f" the "#" at 3
        // lowers the end from 5 to 3 and the "*" at 1 lowers it to 1, leaving "A"; a part without
        // markers keeps its full length.
        int32_t end = part.Length();
        if (colour >= 0)
            end = std::min(end, colour);
        if (enable >= 0)
            end = std::min(end, enable);
        part.Truncate(end);
        // Tests the index and not whether texts is empty, so an entry with no text keeps its
        // place: "#f;B" gives ";B", with B still second.
        if (i > 0)
            texts.AppendChar(u';');
        texts.Append(part);
    }
    return texts;
}

// All keys are handled for every group, with or without the identity.
void ZeCustomGUIOrderItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    // Stored although OnTargetAttached can derive it, so a loaded item has its entry texts before
    // any target is attached.
    keys.TextAlways("ItemsText", itemsText);
    keys.TextAlways("ItemsColors", itemsColors);
    keys.TextAlways("ItemsEnables", itemsEnables);
    keys.Bool("Vertical", vertical, false);
    keys.Bool("UpperCase", upperCase, false);
    keys.Bool("SpaceIsNewline", spaceIsNewline, false);
    keys.Length("Round", round, 0);
    keys.Real("BgAlpha", bgAlpha, 0.6);
    keys.Real("BgAlphaSelected", bgAlphaSelected, 0.6);
    keys.Real("TextDepth", textDepth, 1.0);
    keys.Name("TextFont", textFont, ZeCustomGUIEnum::TextRole);
    keys.Pair("TextShift", textShiftX, textShiftY);
    keys.Color("TextColor", textColor, ZeColor::FromRGBA(255, 255, 255, 255));
    keys.Name("TextLayout", textLayout, ZeCustomGUIEnum::TextLayout);
}
