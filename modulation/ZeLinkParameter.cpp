// ZeForwardingParameter and ZeLinkParameter: the guarded, locked forwarding of every operation.
#include "modulation/ZeLinkParameter.h"

#include "core/threads/ZeLock.h"
#include "modulation/ZeParameterLink.h"
#include "plugin/core/ZeAudioPlugin.h"

// Passes value and text operations of a parameter on to a target that is looked up afresh for each
// call. Forward holds the shared path: claim a guard flag, take the target's lock, ask the virtual
// GetTarget, run the call, unlock, clear the flag. SetNormalizedValue walks the same steps itself
// because it posts its change event inside them. ZeLinkParameter and ZeValueBinding_AssignedTarget
// supply lookups into a list of links that can be shorter than their index.
ZeForwardingParameter::ZeForwardingParameter() = default;
ZeForwardingParameter::~ZeForwardingParameter() = default;

// Moving the flag from 0 to 1 claims the operation; a second entry finds 1 and leaves with
// neutral. While a GetValueText runs, a nested GetValueText returns empty text, but a nested
// GetNormalisedValue passes its guard, since it claims the other flag.
template <class Result, class Call> Result ZeForwardingParameter::Forward(Guard guard, Result neutral, Call call)
{
    std::atomic<int32_t>& flag = guard == Guard::Value ? m_valueGuard : m_textGuard;
    int32_t expected = 0;
    if (!flag.compare_exchange_strong(expected, 1))
        return neutral;
    Result result = neutral;
    ZeLock* lock = GetTargetLock();
    // Without a lock the call goes ahead unlocked. When Lock fails, the target is never looked up
    // and the result stays neutral.
    const bool locked = lock == nullptr || lock->Lock(!MustNotWait(), 1, false);
    if (locked)
    {
        // Looked up only once the lock is held, and used only until Unlock, so the pointer must
        // not be kept beyond the call.
        if (ZeParameter* target = GetTarget())
            result = call(*target);
        if (lock != nullptr)
            lock->Unlock(1);
    }
    // Reached also when the lock was not obtained; a flag left at 1 would turn every later call of
    // this kind into a neutral result.
    flag.store(0);
    return result;
}

// A claimed guard or a failed lock returns false without an event, while a null target returns
// false and still posts one. The event goes out with guard and lock held, so a value getter called
// here during the post returns 0.0.
bool ZeForwardingParameter::SetNormalizedValue(double position)
{
    int32_t expected = 0;
    if (!m_valueGuard.compare_exchange_strong(expected, 1))
        return false;
    bool changed = false;
    ZeLock* lock = GetTargetLock();
    if (lock == nullptr || lock->Lock(!MustNotWait(), 1, false))
    {
        if (ZeParameter* target = GetTarget())
            changed = target->SetNormalizedValue(position);
        // The own listeners hear of the set, also when no link stands behind the parameter.
        PostChangeEvent();
        if (lock != nullptr)
            lock->Unlock(1);
    }
    m_valueGuard.store(0);
    return changed;
}

void ZeForwardingParameter::ApplyNormalizedValue(double position)
{
    OfferNormalizedValue(position);
}

bool ZeForwardingParameter::OfferNormalizedValue(double position)
{
    // The own listeners hear of an offered position that the target took (its value changed).
    const bool taken = Forward(Guard::Value, false,
                               [position](ZeParameter& t)
                               {
                                   // A forwarding target reports by itself whether its own target
                                   // took the position, and posts its own event, so each parameter
                                   // along the chain notifies its listeners.
                                   if (auto* forwarding = dynamic_cast<ZeForwardingParameter*>(&t))
                                       return forwarding->OfferNormalizedValue(position);
                                   // ApplyNormalizedValue returns nothing, so the value is
                                   // compared before and after. Offering 0.5 to a target already
                                   // at 0.5 yields false and no event.
                                   const double before = t.GetNormalisedValue();
                                   t.ApplyNormalizedValue(position);
                                   return t.GetNormalisedValue() != before;
                               });
    // Forward has released guard and lock by now, so a listener can read the new value through
    // this parameter.
    if (taken)
        PostChangeEvent();
    return taken;
}

double ZeForwardingParameter::GetNormalisedProcessingValue()
{
    return Forward(Guard::Value, 0.0, [](ZeParameter& t) { return t.GetNormalisedProcessingValue(); });
}

double ZeForwardingParameter::GetNormalisedValue()
{
    return Forward(Guard::Value, 0.0, [](ZeParameter& t) { return t.GetNormalisedValue(); });
}

double ZeForwardingParameter::GetNormalisedDefault()
{
    return Forward(Guard::Value, 0.0, [](ZeParameter& t) { return t.GetNormalisedDefault(); });
}

bool ZeForwardingParameter::ScaleGain(double factor)
{
    return Forward(Guard::Value, false, [factor](ZeParameter& t) { return t.ScaleGain(factor); });
}

void ZeForwardingParameter::StoreResetValue()
{
    // Forward needs a result type, so the lambda returns a dummy true that is dropped here.
    Forward(Guard::Value, false,
            [](ZeParameter& t)
            {
                t.StoreResetValue();
                return true;
            });
}

void ZeForwardingParameter::Snapshot()
{
    Forward(Guard::Value, false,
            [](ZeParameter& t)
            {
                t.Snapshot();
                return true;
            });
}

void ZeForwardingParameter::Refresh()
{
    Forward(Guard::Value, false,
            [](ZeParameter& t)
            {
                t.Refresh();
                return true;
            });
}

ZeString ZeForwardingParameter::GetValueText()
{
    return Forward(Guard::Text, ZeString(), [](ZeParameter& t) { return t.GetValueText(); });
}

ZeString ZeForwardingParameter::GetValueTextAt(double position)
{
    return Forward(Guard::Text, ZeString(), [position](ZeParameter& t) { return t.GetValueTextAt(position); });
}

double ZeForwardingParameter::NormalizedFromText(const ZeString& text)
{
    // Claims the value guard although it takes text, so a running GetValueText does not turn it
    // away, but a running value operation does.
    return Forward(Guard::Value, 0.0, [&text](ZeParameter& t) { return t.NormalizedFromText(text); });
}

// Link index 0 with role 1 gives the name "Parameter 1 MaxValue". The role indexes the word table
// unchecked, so it must be 0, 1 or 2.
void ZeLinkParameter::Setup(const Links* links, ZeLock* lock, int32_t linkIndex, int32_t role)
{
    static const char* const kRoleWords[3] = {"Value", "MaxValue", "Range"};
    ZeString name("Parameter ");
    name.Append(ZeString::FromInteger(linkIndex + 1));
    name.AppendChar(u' ');
    name.Append(ZeString::FromUTF8(kRoleWords[role]));
    SetName(name);
    m_links = links;
    m_linkIndex = linkIndex;
    m_role = role;
    SetLock(lock);
}

// The bounds are checked on every call because the list can shrink or grow: with two links, index
// 2 yields null until a third is added. The pointer refers into the link object and lives no
// longer than it.
ZeParameter* ZeLinkParameter::GetTarget()
{
    if (m_links == nullptr || m_linkIndex < 0 || m_linkIndex >= static_cast<int32_t>(m_links->size()))
        return nullptr;
    ZeParameterLink& link = *(*m_links)[static_cast<size_t>(m_linkIndex)];
    switch (m_role)
    {
    case 0: return &link.m_value;
    case 1: return &link.m_maxValue;
    case 2: return &link.m_range;
    default: return nullptr;
    }
}

// [SECTION] assigned target -------------------------------------------------------------------------

ZeValueBinding_AssignedTarget::ZeValueBinding_AssignedTarget(const ZeValueRef<double>& ref, const Links& links,
                                                             int32_t linkIndex, ZeLock* lock)
    : ZeValueBinding_TargetBase(ref, 0.0, 1.0)
    , m_links(links)
    , m_linkIndex(linkIndex)
    , m_lock(lock)
{
}

// Follows link, plug-in, record and parameter to the binding, and gives null as soon as one of
// them is absent or the target index lies outside 0 to record count minus 1.
ZeValueBinding* ZeValueBinding_AssignedTarget::GetTarget()
{
    if (m_linkIndex < 0 || m_linkIndex >= static_cast<int32_t>(m_links.size()))
        return nullptr;
    const ZeParameterLink& link = *m_links[static_cast<size_t>(m_linkIndex)];
    ZeAudioPlugin* plugin = link.GetPlugin();
    const int32_t target = link.GetTargetIndex();
    if (plugin == nullptr || target < 0 || target >= plugin->GetRecordCount())
        return nullptr;
    ZeAudioPluginBase::Parameter* record = plugin->GetRecord(target);
    return record != nullptr && record->parameter != nullptr ? record->parameter->GetBinding() : nullptr;
}
