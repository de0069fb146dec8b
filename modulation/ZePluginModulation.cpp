// ZePluginModulation: the plug-in's items, the multiparameters' value presets and list operations,
// and the output gain's search and correction through the multiparameters.
#include "modulation/ZePluginModulation.h"

#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>

// Reads and changes the plug-in's modulation through m_plugin alone, so the settings touched here
// outlive the object. Loading values runs in fixed steps: check the block, load the surrounding
// state, set the values taking part, apply them, then run set-up. A gain change flows from the
// search for the flagged host parameter, through scaling and notification, to the multiparameter
// driving it. That last step reads the parameter's new text, so it must follow the scaling.
ZeMultiParameter* ZePluginModulation::GetMultiParameter(int32_t index) const noexcept
{
    ZeMultiParameterList* list = m_plugin.GetMultiParameters();
    // The loops below dereference the result unchecked, so their indices must stay within this
    // range.
    if (list == nullptr || index < 0 || index >= list->GetCount())
        return nullptr;
    return &list->Get(index);
}

ZeLFO* ZePluginModulation::GetModulator(int32_t index) const noexcept
{
    ZeModulatorBank* bank = m_plugin.GetModulatorBank();
    if (bank == nullptr || index < 0 || index >= bank->GetCount())
        return nullptr;
    return &bank->Get(index);
}

// [SECTION] multiparameters -------------------------------------------------------------------------------

void ZePluginModulation::ReorderMultiParameters(const std::vector<int32_t>& permutation)
{
    if (ZeMultiParameterList* list = m_plugin.GetMultiParameters())
        list->Reorder(permutation);
}

void ZePluginModulation::LinkGroupEnablers()
{
    std::vector<ZeMultiParameter*> items;
    items.reserve(static_cast<size_t>(m_plugin.GetMultiParameterCount()));
    for (int32_t i = 0; i < m_plugin.GetMultiParameterCount(); ++i)
        items.push_back(GetMultiParameter(i));
    // The pointers are in list order, which matters because a group is a run of neighbours.
    LinkItemGroups(items.data(), static_cast<int32_t>(items.size()));
}

void ZePluginModulation::StoreMultiParameterValues(ZeStoreContext& context, bool storeDevices)
{
    ZeAudioPlugin& plugin = m_plugin;
    const bool saving = context.IsSaving();
    ZeXMLElement* settings = context.element;
    const ZeString mpName("MP");
    if (!saving && settings->FindSubItem(mpName) == nullptr)
    {
        plugin.Store(context);
        return;
    }
    const int32_t count = plugin.GetMultiParameterCount();
    std::vector<double> block(static_cast<size_t>(count), 0.0);
    if (!saving)
    {
        // The block is read and checked before anything loads: a short one loses nothing.
        const ZeXMLElement* stored = settings->FindSubItem(mpName);
        // Values are matched by list position alone: three items need 24 bytes, with no names or
        // IDs. After a reorder, an older block therefore reaches different items.
        stored->GetBuffer(block.data(), static_cast<int64_t>(sizeof(double)) * count, true, 0);
    }
    context.StoreNameStyle();
    const bool restrictedTree = settings->GetRootFlag() != 0;
    if (!restrictedTree)
        plugin.StoreGlobal(context);
    plugin.StoreEditorState(context);
    if (storeDevices)
        plugin.StoreDevices(context, true);
    ZeXMLElement* mp = settings->FindOrAddSubItem(mpName);
    if (saving)
    {
        for (int32_t i = 0; i < count; ++i)
            block[static_cast<size_t>(i)] = GetMultiParameter(i)->GetCurrentValue();
        mp->SetBuffer(block.data(), static_cast<int64_t>(sizeof(double)) * count, true);
        if (plugin.GetMainGainParameter() != nullptr)
            plugin.GetMainGainParameter()->Store(context, false);
        return;
    }
    // Decides who takes a loaded value. Randomizer items in trigger mode never do; for the others,
    // the root flag selects which of the two storable switches counts. Saving ignores this and
    // writes every item, which keeps positions aligned.
    const auto takesPart = [&](ZeMultiParameter& m)
    {
        return !(m.Mode == ZeMultiParameter::kTrigger && m.Randomizer) &&
               (restrictedTree ? m.StorableInPresets : m.Storable);
    };
    for (int32_t i = 0; i < count; ++i)
    {
        ZeMultiParameter& m = *GetMultiParameter(i);
        if (!takesPart(m))
            continue;
        const double v = block[static_cast<size_t>(i)];
        // NaN needs its own test because std::clamp would pass it through. Other values are
        // limited to the item's present range: with a range of 0 to 1, a stored 1.3 becomes 1.
        m.Value.SetValue(std::isnan(v) ? m.Value.GetDefault()
                                       : std::clamp(v, m.Value.GetMinimum(), m.Value.GetMaximum()));
        m.ResetTransition();
    }
    // Applying starts only once all values are set, so no item is applied while a later one still
    // holds its old value. The second pass applies everything again without announcing it. Items
    // with ControlsMPs keep their loaded value but are not applied here.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < count; ++i)
        {
            ZeMultiParameter& m = *GetMultiParameter(i);
            if (!takesPart(m) || m.ControlsMPs)
                continue;
            // Announced as an edit: a value routed through its change request gets it.
            if (pass == 0)
                m.Value.NotifyChange(true, false, true);
            m.ApplyValue(false, true);
        }
    // Loaded after both passes, so applying the multiparameters cannot overwrite the stored main
    // gain.
    if (plugin.GetMainGainParameter() != nullptr)
        plugin.GetMainGainParameter()->Store(context, false);
    plugin.m_applyEventsAtOnce.store(true);
    plugin.Setup();
}

void ZePluginModulation::GenerateRandomSettingsForMultiParameters(double amount)
{
    for (int32_t i = 0; i < m_plugin.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter& m = *GetMultiParameter(i);
        // The empty test must come before the first character is read. Any name beginning with an
        // asterisk is skipped, not just a lone one.
        if (!m.GUIRandomizable || m.Name.IsEmpty() || m.Name[0] == u'*' || !m.Enabled.IsOn())
            continue;
        m.Value.SetValue(ZeAudioPlugin::RandomStep(m.Value.GetNormalisedValue(), amount));
        m.Value.NotifyChange(true, false, true);
        m.ApplyValue(false, false);
    }
}

// [SECTION] output gain -----------------------------------------------------------------------------------

int32_t ZePluginModulation::FindOutputGainParameter()
{
    ZeAudioPlugin& plugin = m_plugin;
    const auto flagged = [&plugin](int32_t index)
    {
        ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
        return record != nullptr && record->parameter != nullptr &&
               record->parameter->HasFlag(ZeParameterFlag::OutputGain);
    };
    // The name is the outer loop, so "Output gain" at position 5 beats "Gain" at position 0. A
    // matching name is not enough: the item's first link must lead to a flagged parameter,
    // otherwise the search goes on.
    if (plugin.SearchesMultiParameterGain())
        for (const char* name : {"Output gain", "Gain"})
            for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
            {
                ZeMultiParameter& m = *GetMultiParameter(i);
                if (m.GetLinkCount() == 0 || !m.Name.EqualsNoCase(ZeString::FromUTF8(name)))
                    continue;
                const int32_t target = m.GetLink(0)->GetTargetIndex();
                if (flagged(target))
                    return target;
            }
    // Fallback for when no multiparameter matched or that search is off: the lowest flagged index
    // wins.
    for (int32_t index = 0; index < plugin.GetRecordCount(); ++index)
        if (flagged(index))
            return index;
    return -1;
}

bool ZePluginModulation::ApplyOutputGain(double factor)
{
    // Written as a negated comparison so that NaN is refused too; zero and negative factors also
    // fail.
    if (!(factor >= 1e-10))
        return false;
    if (m_plugin.ApplyOutputGainFactor(factor))
        return true;
    const int32_t index = FindOutputGainParameter();
    ZeAudioPluginBase::Parameter* record = m_plugin.GetRecord(index);
    if (record == nullptr || record->parameter == nullptr)
        return false;
    ZeParameter* parameter = record->parameter;
    // A refused scaling returns before anyone is notified. A factor of 0.5 asks for about 6 dB
    // less.
    if (!parameter->HasFlag(ZeParameterFlag::OutputGain) || !parameter->ScaleGain(factor))
        return false;
    parameter->NotifyChange(true, false, true);
    SyncMultiParameterToParameter(m_plugin.GetParameterID(index));
    m_plugin.NotifyValuesChanged();
    return true;
}

bool ZePluginModulation::SyncMultiParameterToParameter(const ZeString& name)
{
    ZeAudioPlugin& plugin = m_plugin;
    // The text is tried as an ID first and as a name second; ApplyOutputGain passes an ID.
    const int32_t index =
        plugin.FindParameterByID(name) >= 0 ? plugin.FindParameterByID(name) : plugin.FindParameter(name, nullptr);
    ZeAudioPluginBase::Parameter* record = plugin.GetRecord(index);
    if (index < 0 || record == nullptr || record->parameter == nullptr)
        return false;
    // The displayed text carries the value across, since the multiparameter converts it to its own
    // normalised scale.
    const ZeString text = record->parameter->GetValueText();
    for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter& m = *GetMultiParameter(i);
        // An item with several links is passed over, as moving it could disturb its other targets.
        if (m.GetLinkCount() != 1 || m.GetLink(0)->GetTargetIndex() != index)
            continue;
        m.SetValue(m.Value.NormalizedFromText(text));
        return true;
    }
    return false;
}
