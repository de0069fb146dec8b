// ZeCustomGUIItem: the base item's Store, item presets, scaling, targets, the list entry, group
// copies, template image files and the creation of items by type name.
#include "customgui/model/ZeCustomGUIItem.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "templates/ZeTemplateCollection.h"

#include <cmath>

using ze::detail::ZeCustomGUIKeys;

// The same calls serve loading and saving, so each key's name and default stand here once. A key
// equal to its default is left out of the file, so changing a default also changes what existing
// projects load; the field initialisers in the header must keep the same values.
void ZeCustomGUIBorderImage::Store(ZeStoreContext& context)
{
    ZeCustomGUIKeys keys(context);
    keys.Bool("Show", show, false);
    keys.Bool("Collapsed", collapsed, true);
    keys.Bool("ColorizeCollapsed", colorizeCollapsed, true);
    keys.Real("Depth", depth, 0.2);
    keys.Pair("Shift", shiftX, shiftY);
    keys.Real("Size", size, 1.05);
    keys.Image("Image", image);
    colorAdjustment.Store(context);
    keys.Preset("Preset", preset);
    keys.Preset("PresetColorize", colorizePreset);
}

// The type text must be one of the names in Create's table: it is what Store writes as "Type",
// what CreateNew passes back to Create and what CopyGroupToSameType compares.
ZeCustomGUIItem::ZeCustomGUIItem(const char* type, int32_t defaultWidth, int32_t defaultHeight)
    : typeName(ZeString::FromLatin1(type))
    , width(defaultWidth)
    , height(defaultHeight)
{
}

ZeCustomGUIItem::~ZeCustomGUIItem() = default;

std::unique_ptr<ZeCustomGUIItem> ZeCustomGUIItem::Create(const ZeString& type)
{
    using Maker = std::unique_ptr<ZeCustomGUIItem> (*)();
    // One row per kind. The lambdas capture nothing, so they convert to plain function pointers; a
    // new kind can only be created by name once it has a row.
    struct Kind
    {
        const char* name;
        Maker make;
    };
    // The order in which the project loader tests the type names.
    static const Kind kKinds[] = {
        {"Panel", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIPanelItem); }},
        {"Text", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUITextItem); }},
        {"Image", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIImageItem); }},
        {"Knob", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIKnobItem); }},
        {"Slider", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUISliderItem); }},
        {"Button", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIButtonItem); }},
        {"Selector", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUISelectorItem); }},
        {"Units", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIUnitsItem); }},
        {"Menu", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIMenuItem); }},
        {"XYPad", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIXYPadItem); }},
        {"Order", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIOrderItem); }},
        {"Analyzer", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIAnalyzerItem); }},
        {"Tuner", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUITunerItem); }},
        {"Meter", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUIMeterItem); }},
        {"Needle", [] { return std::unique_ptr<ZeCustomGUIItem>(new ZeCustomGUINeedleItem); }},
    };
    // Case is ignored, so "knob" and "Knob" both make a knob item. The first match wins.
    for (const Kind& kind : kKinds)
        if (type.EqualsNoCase(ZeString::FromLatin1(kind.name)))
            return kind.make();
    ZeString message("Unknown item type: ");
    message.Append(type);
    throw ZeException(ZeString(), message, 0);
}

bool ZeCustomGUIItem::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                 const ZeString& proposedName)
{
    // When the base step fails, nothing of the item is written to the preset.
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext context{ZeStoreContext::kSaving, &preset};
    // Without identity, the preset holds no name, target, position or size, so loading it into
    // another item restyles that item where it stands.
    Store(context, false, ZeCustomGUIGroup::kAll);
    return true;
}

bool ZeCustomGUIItem::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    (void)window;
    // Flags of 0 lack kSaving, so the same Store call now reads. Keys the preset lacks go back to
    // their defaults, so no earlier setting in those keys survives.
    ZeStoreContext context{0, &preset};
    Store(context, false, ZeCustomGUIGroup::kAll);
    // The canvas shows the item's new look.
    if (owner != nullptr && owner->repaintRequested)
        owner->repaintRequested();
    return true;
}

void ZeCustomGUIItem::Scale(double factor)
{
    // Each value is rounded by itself, ties to even, so scaling is not reversible: 3 times 0.5 is
    // 1.5 and becomes 2, and scaling that by 2 gives 4.
    for (int32_t* value : {&x, &y, &width, &height})
        ze::detail::ScaleRounded(*value, factor);
    // Raised once, after all four values are set, so that listeners never see a half-scaled item.
    NotifyChanged();
}

// The result is passed on by Attach as the answer of AttachTarget; an override decides it for its
// kind.
bool ZeCustomGUIItem::OnTargetAttached(ZeMultiParameter& multiParameter)
{
    (void)multiParameter;
    NotifyChanged();
    return true;
}

void ZeCustomGUIItem::NotifyChanged()
{
    // The record lives on this stack frame, so a handler must not keep its address after
    // returning.
    ZeCustomGUIItemEventArgs args{this};
    changedEvent.ExecuteImmediately(args);
}

bool ZeCustomGUIItem::MatchesStyleItem(ZeXMLElement& element)
{
    (void)element;
    return true;
}

// Group 0 stores the general settings and then runs on into the shadow part; group 1 stores the
// shadow part alone. For other groups, such as kText (4), the base stores nothing and leaves the
// work to a kind's override.
void ZeCustomGUIItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIKeys keys(context);
    if (group == ZeCustomGUIGroup::kAll)
    {
        keys.Preset("Preset", itemPreset);
        keys.Preset("PresetColorize", colorizePreset);
        if (withIdentity)
        {
            keys.TextAlways("Name", name);
            keys.TextAlways("ImageID", imageId);
            keys.ColorAlways("ItemColor", itemColor);
            // -1 stands for no target; Attach accepts indexes from 0 up.
            keys.Int("Target", target, -1);
            keys.Text("TargetID", targetId, ZeString());
            if (hasTarget2)
            {
                keys.Int("Target2", target2, -1);
                keys.Text("Target2ID", target2Id, ZeString());
            }
            keys.PairAlways("Pos", x, y);
            keys.PairAlways("Size", width, height);
            keys.Bool("Enabled", enabled, true);
            keys.Bool("ShowHelp", showHelp, true);
        }
        // Written even without identity, but not read back here: an item's type is fixed when it
        // is constructed.
        if (keys.IsSaving())
            context.element->SetAttribute(ZeHashedString("Type"), ZeVariant(typeName));
        // For kinds without this option the key is neither written nor read, and the field keeps
        // its value.
        if (selectableOption)
            keys.Bool("Selectable", selectable, true);
    }
    if (group != ZeCustomGUIGroup::kAll && group != ZeCustomGUIGroup::kShadow)
        return;
    // Stored ahead of the support check, so kinds without a shadow still keep this preset record.
    keys.Preset("PresetShadow", shadowPreset);
    if (!shadowSupport)
        return;
    keys.Bool("ShowShadow", showShadow, false);
    // When the shadow follows its kind, this key is skipped and a load leaves the field as it was.
    if (!shadowFollowsKind)
        keys.Bool("RenderShadowToBackground", renderShadowToBackground, true);
    keys.Bool("ShadowCollapsed", shadowCollapsed, true);
    // The shadow's ratios are read within their range: they scale the item's lengths.
    keys.RealWithin("ShadowDepth", shadowDepth, 0.5, 0.0, 1.0);
    keys.Int("ShadowDirection", shadowDirection, 90);
    keys.RealWithin("ShadowDistance", shadowDistance, 0.25, 0.0, 1.0);
    keys.RealWithin("ShadowSize", shadowSize, 0.8, 0.0, 1.0);
    keys.RealWithin("ShadowDiffusion", shadowDiffusion, 0.3, 0.0, 1.0);
}

bool ZeCustomGUIItem::AttachTarget(int32_t n)
{
    return Attach(n, false);
}

bool ZeCustomGUIItem::AttachTarget2(int32_t n)
{
    return Attach(n, true);
}

// Everything is checked before the first field changes, so a throw leaves the previous target, ID
// and name intact.
bool ZeCustomGUIItem::Attach(int32_t n, bool second)
{
    ZeAudioPlugin* plugin = owner != nullptr ? owner->plugin : nullptr;
    ZeMultiParameter* mp = nullptr;
    // With 8 multiparameters, 0 to 7 pass. A missing owner, a missing plug-in and a bad index all
    // leave mp null and end in the same exception.
    if (plugin != nullptr && n >= 0 && n < plugin->GetMultiParameterCount())
        mp = ZePluginModulation(*plugin).GetMultiParameter(n);
    if (mp == nullptr)
    {
        ZeString message("Attempting to attach target ");
        message.Append(ZeString::FromInteger(n));
        throw ZeException(ZeString(), message, 0);
    }
    // Both targets share the one name, so attaching Target 2 renames the item as well.
    name = mp->Name;
    (second ? target2 : target) = n;
    (second ? target2Id : targetId) = mp->GetFullName();
    // Called last, so that listeners of the change event already find the new index, ID and name.
    return OnTargetAttached(*mp);
}

ZeRect ZeCustomGUIItem::GetRect(int32_t sizeIndex) const
{
    double factor = 1.0;
    if (sizeIndex > 1 && owner != nullptr)
        factor = ZeCustomGUI::GetSizeFactor(sizeIndex, owner->settings.subSizeCount);
    // Rounds ties to even in the default rounding mode: at factor 0.5, 5 becomes 2 and 33 becomes
    // 16.
    const auto scaled = [factor](int32_t v) { return static_cast<int32_t>(std::nearbyint(v * factor)); };
    const int32_t left = scaled(x);
    const int32_t top = scaled(y);
    // Right and bottom are inclusive: x 10 and width 100 give 10 to 109. The width is scaled by
    // itself, not as a right edge, so equal items keep equal sizes wherever they lie. A factor of
    // 0 gives the empty (0, 0, -1, -1).
    return ZeRect{left, top, left + scaled(width) - 1, top + scaled(height) - 1};
}

void ZeCustomGUIItem::CopyGroupToSameType(int32_t group)
{
    if (owner == nullptr)
        return;
    ZeXMLElement settings;
    settings.SetName(ZeString("Settings"));
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    // Keys at their default are left out, and the receivers' load turns each missing key back into
    // its default, so default settings are copied too.
    Store(save, false, group);
    int32_t selectedCount = 0;
    // Counts selected items of all types, this one included. With one Knob and one Text selected
    // the count is 2, so copying from that Knob reaches no unselected Knob.
    for (int32_t i = 0; i < owner->GetItemCount(); ++i)
        selectedCount += owner->GetItem(i)->selected ? 1 : 0;
    for (int32_t i = 0; i < owner->GetItemCount(); ++i)
    {
        ZeCustomGUIItem* other = owner->GetItem(i);
        if (other == this || !other->typeName.EqualsNoCase(typeName) || (selectedCount > 1 && !other->selected))
            continue;
        ZeStoreContext load{0, &settings};
        other->Store(load, false, group);
        other->NotifyChanged();
    }
}

void ZeCustomGUIItem::LoadTemplateImage(ZeBitmap& bitmap, const ZeString& folder, const ZeString& name)
{
    // Cleared first, so that each early return below leaves an empty image rather than the
    // previous one.
    bitmap.Clear();
    if (name.IsEmpty())
        return;
    // A template names a file of its own folder: a name that is absolute or climbs out of the
    // folder is not loaded.
    if (name[0] == u'/' || name[0] == u'\\')
        return;
    // Walks the name segment by segment, split at either slash. "a/../b" stops at its second
    // segment, while "a..b" passes, since only a segment of exactly two dots counts.
    for (int32_t start = 0; start <= name.Length();)
    {
        int32_t end = start;
        while (end < name.Length() && name[end] != u'/' && name[end] != u'\\')
            ++end;
        if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
            return;
        // Steps over the separator; after the last segment this is Length + 1, which ends the
        // loop.
        start = end + 1;
    }
    ZeString path = folder;
    path.Append(ZeString("/"));
    path.Append(name);
    try
    {
        bitmap.LoadByBaseName(path);
    }
    catch (const ZeException&)
    {
        // A template picture that cannot be loaded is not an error for the caller: the image just
        // stays empty. Exceptions of other types still pass through.
        bitmap.Clear();
    }
}

ZeString ZeCustomGUIItem::GetListText() const
{
    // A knob named Cutoff at 10, 20 reads "Knob Cutoff (10,20  64x64)".
    return ZeFormatter("{0} {1} ({2},{3}  {4}x{5})")
        .AddString(typeName)
        .AddString(name)
        .AddInteger(x)
        .AddInteger(y)
        .AddInteger(width)
        .AddInteger(height)
        .GetText();
}

ZeContentPtr ZeCustomGUIItem::GetContent() const
{
    ZeContentPtr content(GetListText(), 24);
    ZeContent& edit = content.Edit();
    edit.textColorIndex = -1;
    edit.textColor = itemColor;
    return content;
}

void ZeCustomGUIItem::SelectTemplateByName(const ZeString& name)
{
    ZeTemplateCollection* collection = nullptr;
    int32_t* index = nullptr;
    // The base GetTemplateSlot answers false, so kinds without templates stop here. No change
    // event is raised; a caller that needs one must raise it.
    if (GetTemplateSlot(collection, index) && collection != nullptr && index != nullptr)
        *index = collection->FindByName(name);
}
