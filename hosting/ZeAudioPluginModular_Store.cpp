// The modular plug-in's stored state: the lanes' outputs, the modules with their cells, lanes,
// MIDI and trigger settings and banks, and the selected cell. A damaged state keeps the network.
#include "hosting/ZeAudioPluginModular.h"

#include "core/ZeException.h"
#include "hosting/ZeHosting_Internal.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>

namespace
{
using ze::detail::Key;

// Indices are appended without a separator or padding, counting from zero, so
// Indexed("InputIndex", 2) yields "InputIndex2". Saving and loading both build their keys here and
// so agree on the spelling.
ZeString Indexed(const char* key, int32_t index)
{
    ZeString name = ZeString::FromUTF8(key);
    name.Append(ZeString::FromInteger(index));
    return name;
}

void StoreBool(ZeStoreContext& context, const ZeString& key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, key, value, defaultValue);
}

void StoreInt(ZeStoreContext& context, const ZeString& key, int32_t& value, int32_t defaultValue)
{
    ZeValueParameter::StoreAttribute_Int(context, key, value, defaultValue);
}

// A value within 1e-10 of its default is not written, and a missing attribute loads as the
// default, so 1.00000000001 with default 1.0 comes back as exactly 1.0. A NaN fails the comparison
// and is left out too. Leaving a value out does not remove an attribute already present, so the
// element should start without one, as the new items from SaveNetwork do.
void StoreDouble(ZeStoreContext& context, const ZeString& key, double& value, double defaultValue)
{
    if (context.IsSaving())
    {
        if (std::fabs(value - defaultValue) >= 1e-10)
            context.element->SetAttribute(ZeHashedString(key), ZeVariant(value));
        return;
    }
    ZeXMLAttribute* attribute = context.element->FindAttribute(ZeHashedString(key));
    value = attribute != nullptr ? attribute->GetValue().ToDouble() : defaultValue;
}

// The casts between unsigned and signed keep the bit pattern, so a mask with bit 63 set is written
// as a negative number and gets that bit back on loading.
void StoreMask(ZeStoreContext& context, const ZeString& key, uint64_t& value, uint64_t defaultValue)
{
    if (context.IsSaving())
    {
        if (value != defaultValue)
            context.element->SetAttribute(ZeHashedString(key), ZeVariant(static_cast<int64_t>(value)));
        return;
    }
    ZeXMLAttribute* attribute = context.element->FindAttribute(ZeHashedString(key));
    value = attribute != nullptr ? static_cast<uint64_t>(attribute->GetValue().ToInt64()) : defaultValue;
}

// Empty text is left out when saving, and a missing attribute clears the value on loading instead
// of keeping the old text.
void StoreText(ZeStoreContext& context, const ZeString& key, ZeString& value)
{
    if (context.IsSaving())
    {
        if (!value.IsEmpty())
            context.element->SetAttribute(ZeHashedString(key), ZeVariant(value));
        return;
    }
    value = context.element->GetAttributeString(ZeHashedString(key), ZeString());
}
} // namespace

// One routine serves both directions, so a key and its default are stated once. The order matters:
// each count is read and clamped before the loop that depends on it.
void ZeAudioPluginModular::Module::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    ZeAudioPluginProcessorHost::StoreModuleNames(context, *this);
    Caption = Id;
    Enabled.StoreNamed_Bool(context, ZeString("Enabled"));
    StoreBool(context, ZeString("Mute"), Mute, false);
    StoreBool(context, ZeString("DWB"), DWB, false);
    StoreInt(context, ZeString("BankCount"), BankCount, 1);
    // The loaded count drives the bank loop below, so it is limited first: 0 becomes 1 and 500
    // becomes 128.
    if (!context.IsSaving())
        BankCount = std::clamp(BankCount, 1, 128);
    StoreInt(context, ZeString("CurrentBank"), CurrentBank, 0);
    StoreText(context, ZeString("BankUpdateMP"), BankUpdateMP);
    StoreInt(context, ZeString("BankUpdateLevel"), BankUpdateLevel, 0);
    // A BankUpdateRoot attribute overrides the level just read: true becomes the largest int32_t,
    // false becomes 0. It is only read here, never written.
    if (!context.IsSaving())
        if (ZeXMLAttribute* root = element.FindAttribute(Key<"BankUpdateRoot">()))
            BankUpdateLevel = root->GetValue().ToBool() ? 2147483647 : 0;
    // The loop below dereferences Banks[0] to Banks[BankCount - 1], so the banks have to follow
    // the clamped count before it starts.
    UpdateBankCount(true);
    // The parameter's value goes through a rounded integer copy, so 2.9999 is saved as 3. On
    // loading, the copy is overwritten and then handed back to the parameter.
    int32_t bank = static_cast<int32_t>(std::lrint(BankParameter.GetValue()));
    StoreInt(context, ZeString("Bank"), bank, 0);
    if (!context.IsSaving())
        BankParameter.SetValue(bank);
    for (int32_t i = 0; i < BankCount; ++i)
    {
        Bank& record = *Banks[static_cast<size_t>(i)];
        if (context.IsSaving())
        {
            ZeXMLElement* saved = element.AddSubItem(ZeString("Bank"));
            saved->Assign(record.element);
            if (!record.name.IsEmpty())
                saved->SetAttribute(Key<"name">(), ZeVariant(record.name));
            // The indexed name is set after Assign, so the saved items are called Bank0, Bank1 and
            // so on, whatever name the copied element carried.
            saved->SetName(Indexed("Bank", i));
        }
        else
        {
            // A bank missing from the state gets a new sub-item, so the pointer can be used
            // directly. Loading can therefore add children to the element it reads.
            ZeXMLElement* loaded = element.FindOrAddSubItem(Indexed("Bank", i));
            record.element.Assign(*loaded);
            record.element.SetName(ZeString("Bank"));
            record.name = loaded->GetAttributeString(Key<"name">(), ZeString());
        }
    }
    // Only a type with a negative inputCount leaves the number of inputs to the module, so only
    // then is it stored. The clamp runs in either case, because InputCount bounds the indexing of
    // InputIndex and InputSteal. Outputs follow the same pattern.
    if (m_type->inputCount < 0)
        StoreInt(context, ZeString("InputCount"), InputCount, 2);
    InputCount = std::clamp(InputCount, 0, kMaxLanes);
    StoreMask(context, ZeString("MaskIn"), MaskIn, 1);
    StoreMask(context, ZeString("MaskInSteal"), MaskInSteal, 0);
    for (int32_t i = 0; i < InputCount; ++i)
    {
        StoreInt(context, Indexed("InputIndex", i), InputIndex[i], -1);
        StoreBool(context, Indexed("InputSteal", i), InputSteal[i], false);
    }
    if (m_type->outputCount < 0)
        StoreInt(context, ZeString("OutputCount"), OutputCount, 2);
    OutputCount = std::clamp(OutputCount, 0, kMaxLanes);
    StoreMask(context, ZeString("MaskOut"), MaskOut, 1);
    for (int32_t i = 0; i < OutputCount; ++i)
        StoreInt(context, Indexed("OutputIndex", i), OutputIndex[i], 0);
    StoreInt(context, ZeString("FeedbackChannel"), FeedbackChannel, -1);
    StoreDouble(context, ZeString("FeedbackGain"), FeedbackGain, 1.0);
    StoreBool(context, ZeString("EnableMIDIInput"), EnableMIDIInput, false);
    StoreInt(context, ZeString("MIDIChannel"), MIDIChannel, 0);
    StoreInt(context, ZeString("NoteMin"), NoteMin, 0);
    StoreInt(context, ZeString("NoteMax"), NoteMax, 127);
    // Without a hosted plug-in the attribute is neither written nor read. The setter runs in both
    // directions and limits the index to -1 through 3, so a loaded 7 becomes 3.
    if (ZeAudioPlugin* hosted = GetPluginPointer())
    {
        int32_t index = hosted->GetSynchronizePhaseIndex();
        StoreInt(context, ZeString("SynchronizePhaseIndex"), index, -1);
        hosted->SetSynchronizePhaseIndex(std::clamp(index, -1, 3));
    }
    StoreText(context, ZeString("Notes"), Notes);
    // Both branches use the keys TSustainOn, TSustainOff and TNoteOff, but for different fields
    // and partly with different defaults: a missing TSustainOn loads as true here and as false
    // below. The kind of instance therefore decides how the same attributes are read.
    if (m_modular->IsInactiveInstance())
    {
        StoreInt(context, ZeString("TVelocityOn"), TVelocityOn, 0);
        StoreInt(context, ZeString("TVelocityMax"), TVelocityMax, 127);
        StoreBool(context, ZeString("TSustainOn"), VoiceSustainOn, true);
        StoreBool(context, ZeString("TSustainOff"), VoiceSustainOff, true);
        StoreBool(context, ZeString("TNoteOff"), ReceivesNotes, false);
    }
    else
    {
        StoreBool(context, ZeString("TNoteOn"), TNoteOn, true);
        StoreBool(context, ZeString("TNoteOff"), TNoteOff, false);
        StoreBool(context, ZeString("TSustainOn"), TSustainOn, false);
        StoreBool(context, ZeString("TSustainOff"), TSustainOff, false);
        StoreBool(context, ZeString("TCCOn"), TCCOn, false);
        StoreBool(context, ZeString("TCCOff"), TCCOff, false);
        StoreInt(context, ZeString("TCC"), TCC, 66);
        StoreDouble(context, ZeString("TProbability"), TProbability, 1.0);
        StoreDouble(context, ZeString("TVOIncPerSec"), TVOIncPerSec, -0.1);
        StoreBool(context, ZeString("TVOOverride"), TVOOverride, false);
        if (context.IsSaving())
        {
            // The choice is saved by name, and the default 0 is left out. The clamp keeps the
            // table index within 0 to 2, so a value of 5 is saved under the name at index 2.
            if (TVOBy != 0)
                element.SetAttribute(Key<"TVOBy">(),
                                     ZeVariant(ZeString::FromUTF8(kTVOByNames[std::clamp(TVOBy, 0, 2)])));
        }
        else
            TVOBy = ParseTVOBy(element.GetAttributeString(Key<"TVOBy">(), ZeString()));
    }
    SubPlugin::Store(context);
    // Runs after SubPlugin::Store so that a Bypass attribute has the last word over whatever that
    // call loaded. Without the attribute, the bypass parameter is left alone.
    if (!context.IsSaving())
        if (ZeXMLAttribute* bypass = element.FindAttribute(Key<"Bypass">()))
            GetPlugin().GetBypassParameter().SetOn(bypass->GetValue().ToBool());
}

void ZeAudioPluginModular::SaveNetwork(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    for (int32_t l = 0; l < LaneCount; ++l)
    {
        const ZeString name = Indexed("Output", l);
        // Only a disabled lane has an Output sub-item; its absence means enabled. With lane 0 on
        // and lane 1 off, just Output1 is present. An item left by an earlier save is removed, or
        // a lane switched on again would load as off.
        if (LaneOutputEnabled[static_cast<size_t>(l)] == 0)
        {
            ZeStoreContext output = context.Sub(element.FindOrAddSubItem(name));
            StoreEnabledFlag(LaneOutputEnabled[static_cast<size_t>(l)], output);
        }
        else if (ZeXMLElement* output = element.FindSubItem(name))
            element.RemoveSubItem(output);
    }
    ZeXMLElement* plugins = element.FindOrAddSubItem(ZeString("Plugins"));
    // The element may already hold a saved network, so its old modules go first; otherwise saving
    // twice would list each module twice.
    plugins->RemoveAllSubItems();
    for (int32_t r = 0; r < RowCount; ++r)
        for (int32_t c = 0; c < LaneCount; ++c)
            if (Module* module = GetModuleAt(c, r))
            {
                ZeXMLElement* item = plugins->AddSubItem(ZeString("Plugin"));
                item->SetAttribute(Key<"X">(), ZeVariant(c));
                item->SetAttribute(Key<"Y">(), ZeVariant(r));
                ZeStoreContext sub = context.Sub(item);
                module->Store(sub);
            }
    // The selection is one text, lane before row: lane 2 in row 1 gives "2,1".
    ZeString selected = ZeString::FromInteger(SelectedLane);
    selected.Append(ZeString(",")).Append(ZeString::FromInteger(SelectedRow));
    element.SetAttribute(Key<"SelectedPlugin">(), ZeVariant(selected));
}

// Loads a network in the form SaveNetwork writes, both from a given state and from the copy that
// Store keeps for going back. Failures leave as exceptions, which Store catches.
void ZeAudioPluginModular::LoadNetwork(ZeXMLElement& element)
{
    ZeXMLElement* plugins = element.FindSubItem(ZeString("Plugins"));
    // Everything that can be found wrong with the element is found before the network changes.
    ZeArray<ZeXMLElement*> items;
    if (plugins != nullptr)
    {
        plugins->GetSubItems(ZeString("Plugin"), items);
        for (ZeXMLElement* item : items)
        {
            // The results are dropped on purpose: the calls are here for their checks, so that an
            // item lacking one of these attributes is found while the old modules still exist.
            item->GetRequiredAttribute(Key<"X">());
            item->GetRequiredAttribute(Key<"Y">());
            item->GetRequiredAttribute(Key<"Name">());
        }
    }
    ClearNetwork();
    if (plugins == nullptr)
    {
        std::fill(LaneOutputEnabled.begin(), LaneOutputEnabled.end(), 1);
        return;
    }
    for (int32_t l = 0; l < LaneCount; ++l)
    {
        ZeXMLElement* output = element.FindSubItem(Indexed("Output", l));
        // StoreEnabledFlag runs only when there is a sub-item, so the flag is set to enabled
        // first; otherwise a lane without one would keep its previous setting.
        LaneOutputEnabled[static_cast<size_t>(l)] = 1;
        if (output != nullptr)
        {
            // Zero flags leave kSaving out, which makes the shared store routines read.
            ZeStoreContext load{0, output};
            StoreEnabledFlag(LaneOutputEnabled[static_cast<size_t>(l)], load);
        }
    }
    for (ZeXMLElement* item : items)
    {
        const int32_t x = item->GetRequiredAttribute(Key<"X">()).ToInt();
        const int32_t y = item->GetRequiredAttribute(Key<"Y">()).ToInt();
        const ZeProcessorType* type = FindTypeWithAliases(item->GetRequiredAttribute(Key<"Name">()).ToString());
        // An unknown type or a cell outside the grid drops only that module and the others still
        // load. With LaneCount 4, for example, an X of 4 is skipped.
        if (type == nullptr || x < 0 || x >= LaneCount || y < 0 || y >= RowCount)
            continue;
        Module* module = PlaceModule(x, y, *type, false);
        ZeStoreContext sub{0, item};
        module->Store(sub);
    }
    const ZeString selected = element.GetAttributeString(Key<"SelectedPlugin">(), ZeString());
    int32_t separator = 0;
    // Both a comma and a semicolon end the lane number. For "2,1" the scan stops at 1, giving lane
    // 2 and row 1; without a separator the whole text is the lane and the row becomes 0.
    while (separator < selected.Length() && selected[separator] != u',' && selected[separator] != u';')
        ++separator;
    SelectedLane = selected.Mid(0, separator).ToInt();
    SelectedRow = separator < selected.Length() ? selected.Mid(separator + 1, selected.Length()).ToInt() : 0;
}

// Turns a state without a usable network into at most one module, chosen by the name of the tree's
// root element. Each early return leaves the network empty with all lane outputs enabled.
void ZeAudioPluginModular::ImportForeignState(ZeStoreContext& context, ZeXMLElement& element)
{
    ClearNetwork();
    std::fill(LaneOutputEnabled.begin(), LaneOutputEnabled.end(), 1);
    const ZeXMLElement* root = &element;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    ZeString name = root->GetName();
    if (name.IsEmpty())
        return;
    const ZeString brand("Ze");
    auto withoutBrand = [&brand](ZeString text)
    {
        if (text.Length() >= 2 && text.Mid(0, 2) == brand)
            text = text.Mid(2, text.Length() - 2);
        return text;
    };
    name = withoutBrand(name);
    // Both names lose the prefix before they are compared, so it makes no difference whether
    // either one carries it. A state bearing this plug-in's own name adds no module.
    if (name.EqualsNoCase(withoutBrand(GetName())))
        return;
    // The state of another product becomes one module of that product's type.
    name.ReplaceAll(ZeString("MultiBand"), ZeString(), false);
    // This has to precede the test for "MB", which looks only at the end of the name:
    // "FooMBsettings" becomes "FooMB" and then "Foo". The length check keeps a name that is just
    // "MB" from becoming empty.
    name.ReplaceAll(ZeString("settings"), ZeString(), false);
    if (name.Length() > 2 && name.Mid(name.Length() - 2, 2).EqualsNoCase(ZeString("MB")))
        name = name.Mid(0, name.Length() - 2);
    if (const ZeString* alias = FindTypeAlias(name))
        name = *alias;
    const ZeProcessorType* type = FindTypeWithAliases(name);
    if (type == nullptr)
        return;
    SelectedLane = 0;
    SelectedRow = 1;
    Module* module = PlaceModule(0, 1, *type, false);
    // Only the saving flag is cleared; the other flags of the caller's context are passed on. The
    // element itself serves as the module's preset content.
    ZeStoreContext load{context.flags & ~ZeStoreContext::kSaving, &element};
    module->GetPlugin().StorePresetContent(load);
    // The second input of a two-input type is set to the last lane, so index 3 when LaneCount is
    // 4.
    if (type->inputCount == 2)
        module->InputIndex[1] = LaneCount - 1;
}

// Saving writes the network and then the base state. Loading replaces the network between the two
// change events, rebuilds parameters and plan, and leaves the base state for last.
void ZeAudioPluginModular::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (ModularCollapsed)
            element.SetAttribute(Key<"ModularCollapsed">(), ZeVariant(true));
        SaveNetwork(context);
        ZeAudioPlugin::Store(context);
        return;
    }
    if (element.GetRootFlag() == 0)
    {
        ZeXMLAttribute* collapsed = element.FindAttribute(Key<"ModularCollapsed">());
        ModularCollapsed = collapsed != nullptr && collapsed->GetValue().ToBool();
    }
    // The network may sit one level down in "band0". That child is used only when the element has
    // no Plugins of its own and the child does.
    ZeXMLElement* network = &element;
    if (element.FindSubItem(ZeString("Plugins")) == nullptr)
        if (ZeXMLElement* band = element.FindSubItem(ZeString("band0")))
            if (band->FindSubItem(ZeString("Plugins")) != nullptr)
                network = band;
    // A ZeException from either kind of load is caught below, so the matching OnAfterChange still
    // follows a failed load.
    OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    // The modules of a marked tree are made without their initial presets (restored on the way out).
    struct PreparationScope
    {
        bool& prepare;
        bool saved;
        ~PreparationScope() { prepare = saved; }
    } preparation{m_prepareModules, m_prepareModules};
    m_prepareModules = IsRootMarked(element) == 0;
    ZeString errorMessage;
    ZeString errorContext;
    // A state counts as foreign when it has no Plugins, or when it does but its name belongs to
    // another plug-in than this one.
    const bool foreign = network->FindSubItem(ZeString("Plugins")) == nullptr ||
                         (network->GetName().EqualsNoCase(ZeString("ZePellorysettings")) &&
                          !GetName().EqualsNoCase(ZeString("ZePellory")));
    if (foreign)
    {
        try
        {
            ImportForeignState(context, *network);
        }
        catch (const ZeException& e)
        {
            errorMessage = e.GetMessage();
            errorContext = e.GetContext();
            // The import may have stopped after placing its module, so the network is cleared
            // instead of keeping a half-loaded one.
            ClearNetwork();
        }
    }
    else
    {
        // What the network held, to go back to when the load fails half-way.
        ZeXMLElement previous(ZeString("state"));
        ZeStoreContext keep{ZeStoreContext::kSaving, &previous};
        // SaveNetwork always creates the Plugins item, so even an empty network can be restored by
        // LoadNetwork together with its lane flags and selection.
        SaveNetwork(keep);
        try
        {
            LoadNetwork(*network);
        }
        catch (const ZeException& e)
        {
            errorMessage = e.GetMessage();
            errorContext = e.GetContext();
            try
            {
                LoadNetwork(previous);
            }
            catch (const ZeException&)
            {
                // If going back fails as well, an empty network is the last resort. The second
                // exception is dropped and the first one's message is reported.
                ClearNetwork();
            }
        }
    }
    // Reached after success and failure alike, and before the parameters are built again from the
    // modules now in place.
    RepairRepeatedNames();
    if (IsInitialized())
    {
        ClearParameters();
        InitializeParameters(true);
    }
    OnAfterChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    BuildPlan(true);
    if (!errorMessage.IsEmpty())
        AddLoadError(errorMessage, errorContext);
    // The base state is loaded last so that, on an initialized plug-in, it meets the parameters of
    // the new modules and not those just cleared.
    ZeAudioPlugin::Store(context);
}

// Only the disabled state is written, so a missing attribute means enabled. The null test comes
// first in the condition and keeps the value from being read through a null pointer.
void ZeAudioPluginModular::StoreEnabledFlag(uint8_t& flag, ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (flag == 0)
            element.SetAttribute(Key<"Enabled">(), ZeVariant(false));
        return;
    }
    ZeXMLAttribute* enabled = element.FindAttribute(Key<"Enabled">());
    flag = enabled == nullptr || enabled->GetValue().ToBool() ? 1 : 0;
}

// The mark is bit 0x02 in the flags of the topmost element, so any element of the tree gives the
// same answer. The result is 255 or 0, not a bool: root flags of 0x03 give 255, 0x01 gives 0.
uint8_t ZeAudioPluginModular::IsRootMarked(const ZeXMLElement& element) noexcept
{
    const ZeXMLElement* root = &element;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    return (root->GetFlags() & 0x02) != 0 ? 255 : 0;
}
