// ZeMultiParameter's quick learn (the next parameter the user moves becomes its one link) and the
// switch-time report of the multiparameter menu.
#include "modulation/multiparameters/ZeMultiParameter.h"

#include "core/text/format/ZeFormatter.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"

#include <algorithm>

ZeString ZeMultiParameter::BuildSwitchTimeReport(ZeAudioPlugin& plugin)
{
    // The times are written with their significant digits: the formatter's four decimals would show
    // the smallest reported time, 0.00001, as 0.0000.
    ZeString report;
    for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter& multi = *ZePluginModulation(plugin).GetMultiParameter(i);
        if (!(multi.SwitchTime.GetValue() >= 1e-5))
            continue;
        report.Append(ZeFormatter(ZeString::FromLatin1("MP {0} name {1} switch time {2}\n"))
                          .AddInteger(i + 1)
                          .AddString(multi.GetLabel(false, true))
                          .AddString(ZeString::FromDouble(multi.SwitchTime.GetValue(), 10))
                          .GetText());
    }
    return report;
}

// [SECTION] quick learn --------------------------------------------------------------------------------

void ZeMultiParameter::ProcessQuickLearnRequests()
{
    int32_t parameterIndex = 0;
    double unused = 0.0;
    if (!m_quickLearnRing.Pop(parameterIndex, unused))
        return;
    // Only the first move counts; the rest came in before learning stopped.
    int32_t later = 0;
    while (m_quickLearnRing.Pop(later, unused))
    {
    }
    if (!m_quickLearning)
        return;
    StopQuickLearn();
    QuickLearnAttach(parameterIndex, Value.GetDefault());
    // The editor shows the link the multiparameter took.
    ZeAudioPluginEditorInterface* editor = m_owner != nullptr ? m_owner->GetEditor() : nullptr;
    if (editor != nullptr && m_owner->GetMultiParameters() != nullptr)
        editor->OnItemLearned(*m_owner->GetMultiParameters(), m_index);
}

ZeMultiParameter* ZeMultiParameter::GetQuickLearnTarget(ZeAudioPlugin* plugin) noexcept
{
    if (plugin == nullptr)
        return nullptr;
    for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
        if (ZePluginModulation(*plugin).GetMultiParameter(i)->m_quickLearning)
            return ZePluginModulation(*plugin).GetMultiParameter(i);
    return nullptr;
}

void ZeMultiParameter::StartQuickLearn()
{
    if (ZeMultiParameter* other = GetQuickLearnTarget(m_owner))
        other->StopQuickLearn();
    m_quickLearning = true;
    // A moved parameter is handed to the GUI thread through the ring (the report may come from the
    // audio thread, which must not allocate); the multiparameter's own value does not count.
    int32_t skipped = 0;
    double unused = 0.0;
    while (m_quickLearnRing.Pop(skipped, unused))
    {
    }
    m_owner->OnParameterChanged.AddHandler(this,
                                           [this](ZePluginEventArgs& args)
                                           {
                                               if (!m_quickLearning ||
                                                   args.value == m_owner->FindParameterObject(&Value))
                                                   return;
                                               m_quickLearnRing.Push(args.value, 0.0);
                                           });
}

void ZeMultiParameter::StopQuickLearn()
{
    m_quickLearning = false;
    if (m_owner != nullptr)
        m_owner->OnParameterChanged.RemoveHandlersOf(this);
    // Learning that runs at the same time keeps its subscription.
    if (m_learning && m_owner != nullptr)
        m_owner->OnParameterChanged.AddHandlerUnique(this, &ZeParameterLinkOwner::OnLearnedChange);
}

void ZeMultiParameter::QuickLearnAttach(int32_t parameterIndex, double defaultValue)
{
    ZeAudioPlugin* plugin = m_owner;
    ZeUndoStoreGuard undo(plugin);
    Reset();
    ZeParameterLink* link = AddLink(parameterIndex);
    link->m_value.SetValue(0.0);
    link->m_maxValue.SetValue(1.0);
    link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
    CreateLinkParametersIfNeeded();
    const ZeString display = plugin->GetParameterName(parameterIndex, true);
    const int32_t dash = display.Find(ZeString(" - "));
    if (dash > 0)
    {
        Group = display.Mid(0, dash);
        Name = display.Mid(dash + 3, display.Length() - dash - 3);
    }
    else
    {
        Name = display;
        Group = ZeString();
    }
    ValueMode = 2;
    const ZeAudioPluginBase::Parameter* record = plugin->GetRecord(parameterIndex);
    const double v = record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
    Value.SetValue(std::clamp(v, Value.GetMinimum(), Value.GetMaximum()));
    ResetTransitionState();
    Value.SetDefault(defaultValue);
    plugin->GetMultiParameters()->UpdateActive();
    PostChange();
}
