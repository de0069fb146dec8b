/*
 * Turns a custom plug-in's description and a snapshot of settings into the flat item list of its
 * window menu, and carries out part of what those items trigger. The item id is the contract
 * between the two halves: an id handed out while building is decoded again after the user's
 * choice, so a range changed on one side must change on the other. Building only reads the
 * plug-in's state; of the choices handled here, the oversampling ones write to it and the others
 * open links. The remaining ids are handled by the window code, which also applies a new
 * oversampling setting.
 */
#include "customgui/runtime/ZeCustomEditorSettingsMenu.h"

#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/settings/ZePluginOnline.h"

#include <cmath>

namespace
{
// The position in this table is the item's id, 0 to 4, and GetWindowSize indexes it with that id.
// The icon table below runs parallel to it, so the two must keep the same length and order.
constexpr int32_t kPercentages[] = {50, 75, 100, 150, 200};
constexpr int32_t kPercentIcons[] = {83, 83, 84, 82, 82};

void AddItem(ZeArray<ZeCustomEditorMenuItem>& items, const ZeString& text, int32_t icon, int32_t id)
{
    ZeCustomEditorMenuItem item;
    item.text = text;
    item.icon = icon;
    item.id = id;
    items.Add(item);
}

// A separator adds nothing to an empty menu.
void AddSeparator(ZeArray<ZeCustomEditorMenuItem>& items)
{
    // Only a leading separator is dropped; two in a row after an item would both be added.
    if (!items.IsEmpty())
        items.Add(ZeCustomEditorMenuItem{});
}

int32_t Tick(bool on)
{
    return on ? ZeCustomEditorSettingsMenu::kTicked : ZeCustomEditorSettingsMenu::kUnticked;
}

ZeString RootText(ZeCustomPlugin& custom, const ZeHashedString& name)
{
    return custom.root.GetAttributeString(name, ZeString());
}
} // namespace

void ZeCustomEditorSettingsMenu::BuildItems(ZeCustomPlugin& custom, ZeAudioPlugin& plugin,
                                            const ZeCustomEditorMenuContext& context,
                                            ZeArray<ZeCustomEditorMenuItem>& items, ZeArray<int32_t>& switchParameters)
{
    // The caller keeps switchParameters from one opening of the menu to the next, so entries left
    // over would shift the pairing of id 1000 + k with slot k.
    items.Clear();
    switchParameters.Clear();
    bool anyMenu = false;
    for (ZeXMLElement* sub = custom.root.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        if (!sub->GetName().EqualsNoCase(ZeString("menu")))
            continue;
        // Set even when the entry ends up adding no item; if none does, the list is still empty
        // and AddSeparator drops the separator.
        anyMenu = true;
        const ZeString target = sub->GetAttributeString(ZeHashedString("target"), ZeString());
        if (target.EqualsNoCase(ZeString("oversampling")))
        {
            // The setting is an exponent: 0 is off and i means 2^i. With a maximum of 3 the items
            // are OFF, 2x, 4x and 8x, with ids 2000 to 2003.
            AddItem(items, ZeString("Oversampling OFF"), Tick(custom.oversampling == 0), 2000);
            for (int32_t i = 1; i <= custom.oversamplingMaximum; ++i)
                AddItem(items, ZeFormatter(ZeString("Oversampling {0}x")).AddInteger(int64_t{1} << i).GetText(),
                        Tick(custom.oversampling == i), 2000 + i);
            continue;
        }
        // The target as a 1-based multiparameter number; one that no multiparameter has shows nothing.
        const int32_t index = ZeVariant(target).ToInt() - 1;
        ZeMultiParameter* mp = index >= 0 && index < plugin.GetMultiParameterCount()
                                   ? ZePluginModulation(plugin).GetMultiParameter(index)
                                   : nullptr;
        if (mp == nullptr)
            continue;
        // The id takes the count before the index is added, so the first switch gets 1000 and its
        // index lands in slot 0. Skipped targets use up no id.
        AddItem(items, mp->Name, Tick(mp->GetValue() >= 0.5), 1000 + switchParameters.Count());
        switchParameters.Add(index);
    }
    if (anyMenu)
        AddSeparator(items);
    for (int32_t i = 0; i < 5; ++i)
    {
        ZeString text = ZeString::FromInteger(kPercentages[i]);
        text.Append(ZeString("%"));
        AddItem(items, text, kPercentIcons[i], i);
    }
    AddSeparator(items);
    AddItem(items, ZeString("Copy settings"), 63, 220);
    AddItem(items, ZeString("Paste settings"), 64, 221);
    AddSeparator(items);
    AddItem(items, ZeString("Set default settings"), 36, 222);
    if (context.defaultSettingsExist)
        AddItem(items, ZeString("Clear default settings"), 13, 223);
    AddSeparator(items);
    AddItem(items, ZeString("Save screenshot"), 36, 210);
    const ZeString wwwMenu = custom.root.GetAttributeString(ZeHashedString("wwwmenu"), ZeString("WWW"));
    AddItem(items, wwwMenu, 95, 200);
    const ZeString www2Menu = RootText(custom, ZeHashedString("www2menu"));
    // The second web item needs both its caption and its address; with either one empty it is left
    // out.
    if (!www2Menu.IsEmpty() && !RootText(custom, ZeHashedString("www2")).IsEmpty())
        AddItem(items, www2Menu, 95, 205);
    AddItem(items, ZeString("Documentation"), 30, 201);
    AddItem(items, ZeString("Contact support"), 96, 202);
    AddItem(items, ZeString("Open presets folder"), 42, 203);
    ZeString version("Version: ");
    version.Append(context.version);
    AddItem(items, version, 95, 204);
    AddSeparator(items);
    // Any non-zero value ticks the item, as the window code stores 2, not 1, when switching it on.
    AddItem(items, ZeString("GPU acceleration"), Tick(context.gpuEnable != 0), 300);
    if (context.sleepEffective)
    {
        AddItem(items, ZeString("Intelligent sleep on silence"), Tick(context.sleepOnSilence), 301);
        if (context.sleepOnSilence)
        {
            // Information only: no action is tied to id 302.
            ZeString status("Current status: ");
            status.Append(context.sleeping ? ZeString("Disabled") : ZeString("Active"));
            AddItem(items, status, 134, 302);
        }
    }
    AddItem(items, ZeString("Tablet mode"), Tick(context.tabletMode), 303);
}

ZeString ZeCustomEditorSettingsMenu::GetVersionCheckAddress(const ZeCustomEditorMenuContext& context)
{
    return ZeFormatter(ZeString("{0}/{1}/version-check?v={2}"))
        .AddString(context.webAddress)
        .AddString(context.identifier)
        .AddString(context.version)
        .GetText();
}

ZeString ZeCustomEditorSettingsMenu::GetWebAddress(const ZeCustomEditorMenuContext& context)
{
    return ZeFormatter(ZeString("{0}/{1}/")).AddString(context.webAddress).AddString(context.identifier).GetText();
}

ZeString ZeCustomEditorSettingsMenu::GetDocumentationAddress(ZeCustomPlugin& custom)
{
    // GetAttribute takes no name and reads the attribute that HasAttribute has just found, so no
    // other lookup on the root may come between them. A "wwwhelp" that is present but empty still
    // wins over "www".
    if (custom.root.HasAttribute(ZeHashedString("wwwhelp")))
        return custom.root.GetAttribute().ToString();
    return RootText(custom, ZeHashedString("www"));
}

ZeString ZeCustomEditorSettingsMenu::GetSecondWebAddress(ZeCustomPlugin& custom)
{
    return RootText(custom, ZeHashedString("www2"));
}

ZeString ZeCustomEditorSettingsMenu::GetDefaultSettingsPath()
{
    return ZeModuleUserDataFile(ZeString("DefaultSettings.zbl"));
}

void ZeCustomEditorSettingsMenu::GetWindowSize(int32_t item, int32_t width, int32_t height, double displayScale,
                                               int32_t& outWidth, int32_t& outHeight)
{
    // Ids outside the table are clamped to its ends, so -1 gives 50 percent and 9 gives 200.
    const double p = kPercentages[item < 0 ? 0 : (item > 4 ? 4 : item)];
    // The factor 0.005 is the percent division and a further half in one: 800 pixels at 100
    // percent give 400 at display scale 1.0 and 800 at 2.0.
    outWidth = static_cast<int32_t>(std::nearbyint(width * p * displayScale * 0.005));
    outHeight = static_cast<int32_t>(std::nearbyint(height * p * displayScale * 0.005));
}

bool ZeCustomEditorSettingsMenu::Perform(int32_t id, ZeCustomPlugin& custom, const ZeCustomEditorMenuContext& context)
{
    switch (id)
    {
    case 200: ZeOpenPluginWebLink(GetWebAddress(context)); return true;
    case 201: ZeOpenPluginWebLink(GetDocumentationAddress(custom)); return true;
    case 204: ZeOpenPluginWebLink(GetVersionCheckAddress(context)); return true;
    case 205: ZeOpenPluginWebLink(GetSecondWebAddress(custom)); return true;
    default: break;
    }
    // Checked against the current maximum, so an id above it changes nothing and falls through to
    // false. Only the field is set here; the caller applies it to the plug-in when this returns
    // true.
    if (id >= 2000 && id <= 2000 + custom.oversamplingMaximum)
    {
        custom.oversampling = id - 2000;
        return true;
    }
    return false;
}
