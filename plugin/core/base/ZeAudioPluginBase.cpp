// ZeAudioPluginBase: construction, the parameter list, the host-parameter list, automation towards
// the host, bus names and the base set-up (host values, timed events and the block toolbox have
// sources of their own).
// [SECTION] construction and the parameter list
// [SECTION] host-parameter list
// [SECTION] host automation
// [SECTION] bus names and base set-up
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "io/ZeHashStream.h"
#include "platform/ZeClock.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool ZeAudioPluginBase::s_rightClickDefault = false;

namespace
{
std::atomic<uint32_t (*)()> g_clock{nullptr};

using ze::detail::Narrow;
using ze::detail::SameAsNarrow;
using ze::detail::Widen;

/// Group text and name joined by " - "; no second separator when the group already ends in "- ".
std::string JoinWithDash(const std::string& group, const std::string& name)
{
    if (group.empty())
        return name;
    if (name.empty())
        return group;
    if (group.size() >= 2 && group.compare(group.size() - 2, 2, "- ") == 0)
        return group + name;
    return group + " - " + name;
}
/// True when Narrow(text) would give narrow: as ToLatin1 narrows each unit (from 256 up: the low
/// byte of its base letter).
inline bool NarrowEquals(const ZeString& text, const std::string& narrow) noexcept
{
    const size_t n = narrow.size();
    if (static_cast<size_t>(text.Length()) != n)
        return false;
    const ZeTextRef r = text.Ref();
    const char* const bytes = narrow.data();
    if (r.narrow != nullptr)
        return std::memcmp(r.narrow, bytes, n) == 0;
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t c = r.wide[i];
        if (c != static_cast<unsigned char>(bytes[i]) &&
            (c < 256 || static_cast<char>(FoldDiacritic(c) & 0xFF) != bytes[i]))
            return false;
    }
    return true;
}

using RecordList = std::vector<std::unique_ptr<ZeAudioPluginBase::Parameter>>;
constexpr uint32_t kFree = 0xFFFFFFFFu;

/// Where a record goes in the host order, smaller first: automatable parameters first, then by
/// order value (equal ranks keep the order of registration).
inline uint64_t HostRank(const ZeAudioPluginBase::Parameter& record) noexcept
{
    const ZeParameter* parameter = record.parameter;
    const uint64_t later = parameter->HasFlag(ZeParameterFlag::Automatable) ? 0 : 1;
    return later << 32 | (static_cast<uint32_t>(parameter->GetOrderValue()) ^ 0x80000000u);
}

/// Puts each record at its former place when that is exactly what a stable sort would give: the
/// places a permutation, the order sorted and records of equal rank in the order they came. False
/// (the list unchanged) otherwise. from gives, for each former place, the record's place now: when
/// known is false it is worked out from the parameters' host indexes. spare holds no record and
/// takes the list's former array on success (both keep their storage for the next build).
bool RestoreFormerOrder(RecordList& records, RecordList& spare, std::vector<uint32_t>& from, bool known,
                        const ZeAudioPluginBase* owner)
{
    const size_t n = records.size();
    if (!known)
        from.assign(n, kFree);
    for (size_t i = 0; i < n && !known; ++i)
    {
        const ZeParameter* parameter = records[i]->parameter;
        const int32_t at = parameter->GetHostIndex();
        if (records[i]->alias || parameter->GetHostOwner() != owner || at < 0 || static_cast<size_t>(at) >= n ||
            from[static_cast<size_t>(at)] != kFree)
            return false;
        from[static_cast<size_t>(at)] = static_cast<uint32_t>(i);
    }
    uint64_t previous = n != 0 ? HostRank(*records[from[0]]) : 0;
    for (size_t k = 1; k < n; ++k)
    {
        const uint64_t rank = HostRank(*records[from[k]]);
        if (rank < previous || (rank == previous && from[k - 1] > from[k]))
            return false;
        previous = rank;
    }
    spare.clear();
    spare.resize(n);
    for (size_t k = 0; k < n; ++k)
        spare[k] = std::move(records[from[k]]);
    records.swap(spare);
    return true;
}

/// A record taken up again, as a new one: what the list building sets comes again.
inline void ResetTakenRecord(ZeAudioPluginBase::Parameter& record) noexcept
{
    record.detached.store(false, std::memory_order_release);
    record.alias = false;
    record.lastValue = 0.0;
    record.index = -1;
}

/// Whether the id is the parameter's host-list name made 8-bit, for a parameter that makes the
/// name on each call.
[[gnu::noinline]] bool MadeListNameIs(const ZeParameter& parameter, const std::string& id)
{
    return SameAsNarrow(parameter.GetListName(true), id);
}

/// Whether the id is the parameter's host-list name made 8-bit (no copy where the parameter keeps
/// the name).
[[gnu::noinline]] bool HasListNameAsID(const ZeParameter& parameter, const std::string& id)
{
    const ZeString* const name = parameter.PeekListName(true);
    return name != nullptr ? NarrowEquals(*name, id) : MadeListNameIs(parameter, id);
}
} // namespace

std::string ze::detail::Narrow(const ZeString& text)
{
    std::string out(static_cast<size_t>(text.Length()), '\0');
    if (!out.empty())
        text.ToLatin1(out.data(), false);
    return out;
}

bool ze::detail::SameAsNarrow(const ZeString& text, const std::string& narrow) noexcept
{
    return NarrowEquals(text, narrow);
}

ZeString ze::detail::Widen(const std::string& text)
{
    return ZeString::FromLatin1(text.c_str(), static_cast<int32_t>(text.size()));
}

// [SECTION] construction and the parameter list ------------------------------------------------------

uint32_t ZeAudioPluginBase::Milliseconds() noexcept
{
    if (auto clock = g_clock.load(std::memory_order_relaxed))
        return clock();
    // The plug-in's times (gestures, undo merging, whether audio runs) need no finer grain than
    // the kernel's tick, and this one costs next to nothing on the audio thread.
    return static_cast<uint32_t>(ZeClock::CoarseMilliseconds());
}

void ZeAudioPluginBase::SetMillisecondClock(uint32_t (*clock)()) noexcept
{
    g_clock.store(clock, std::memory_order_relaxed);
}

ZeAudioPluginBase::ZeAudioPluginBase()
    : m_lockPair(std::make_unique<ZeCriticalSectionPair>())
    , m_pluginLock(&m_lockPair->First())
    , m_processLock(&m_lockPair->Second())
    , m_meterLock(std::make_unique<ZeCriticalSectionLock>())
{
    // The level detectors of the plug-in's processors keep their side-chain equalizer as a
    // ZeEqualizer of this layer.
    ZeEqualizer::InstallDetectorContent();
    m_ownSharedState = std::make_unique<ZePluginSharedState>();
    m_sharedState = m_ownSharedState.get();
    m_undoHistory = std::make_unique<ZeUndoHistory>();
    m_lastProcessTime.store(Milliseconds());
    m_midiQueue.reserve(ze::detail::kMIDIQueueLimit + 1);
    m_time.MarkNotSupplied();
    // A finished set-up may have renamed parameters: the host hears of it, editor or none (the
    // editor refreshes its controls in a handler of its own).
    OnSetupFinished.AddHandler(this, [this](ZePluginEventArgs&) { ActualiseParameterNames(false); });
    OnClearParametersRequest.AddHandler(this,
                                        [this](ZePluginEventArgs&)
                                        {
                                            ZeLockGuard hostParameters(m_hostParameterLock, true, 1);
                                            ZeLockGuard plugin(*m_pluginLock, true, 1);
                                            ZeLockGuard process(*m_processLock, true, 1);
                                            ClearParameters();
                                            ResetArpeggiator();
                                        });
    OnRebuildParametersRequest.AddHandler(this,
                                          [this](ZePluginEventArgs&)
                                          {
                                              if (m_deferParameterRebuild)
                                                  return;
                                              ZeLockGuard hostParameters(m_hostParameterLock, true, 1);
                                              ZeLockGuard plugin(*m_pluginLock, true, 1);
                                              ZeLockGuard process(*m_processLock, true, 1);
                                              RebuildParameters();
                                          });
}

ZeAudioPluginBase::~ZeAudioPluginBase()
{
    ClearParameters();
    // A set that outlives its engine must not reach it any more.
    for (ZeModulatorSet* set : m_modulatorSets)
        set->ForgetEngine(this);
}

void ZeAudioPluginBase::AddModulatorSet(ZeModulatorSet* set)
{
    if (std::find(m_modulatorSets.begin(), m_modulatorSets.end(), set) == m_modulatorSets.end())
        m_modulatorSets.push_back(set);
}

void ZeAudioPluginBase::RemoveModulatorSet(ZeModulatorSet* set) noexcept
{
    m_modulatorSets.erase(std::remove(m_modulatorSets.begin(), m_modulatorSets.end(), set), m_modulatorSets.end());
}

void ZeAudioPluginBase::AddToParameterList(ZeParameter* parameter)
{
    m_parameters.push_back(parameter);
}

// [SECTION] host-parameter list ------------------------------------------------------------------------

inline ZeAudioPluginBase::Parameter* ZeAudioPluginBase::TakeRecordInPlace(size_t slot)
{
    m_records.push_back(std::move(m_keptRecords[slot]));
    --m_keptLeft;
    // Where it stood in the cleared list, for the sort.
    if (slot < m_formerOrder.size())
    {
        m_formerOrder[slot] = static_cast<uint32_t>(m_records.size() - 1);
        ++m_takenInPlace;
    }
    Parameter* const record = m_records.back().get();
    ResetTakenRecord(*record);
    if (record->parameter->GetHostOwner() == nullptr)
        record->parameter->SetHostOwner(this);
    return record;
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::AddParameter(ZeParameter* parameter, const ZeString& groupText)
{
    // A list built again after a load usually finds each parameter's record where the cleared
    // list had it: an id without a group is then compared with the name as it stands.
    if (m_keptLeft != 0 && groupText.IsEmpty())
    {
        const size_t slot = static_cast<size_t>(parameter->GetHostIndex());
        if (slot < m_keptRecords.size())
        {
            Parameter* const kept = m_keptRecords[slot].get();
            if (kept != nullptr && kept->parameter == parameter)
            {
                // Equal stamps mean the name the id was made of; other stamps compare the texts.
                const uint64_t stamp = parameter->GetListNameStamp();
                if ((stamp != 0 && stamp == kept->nameStamp) || HasListNameAsID(*parameter, kept->id))
                {
                    kept->nameStamp = stamp;
                    return TakeRecordInPlace(slot);
                }
            }
        }
    }
    return AddNewRecord(parameter, groupText);
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::AddNewRecord(ZeParameter* parameter, const ZeString& groupText)
{
    // The name as the parameter keeps it, else the copy it makes.
    const ZeString* const kept = parameter->PeekListName(true);
    ZeString made;
    const ZeString& name = kept != nullptr ? *kept : (made = parameter->GetListName(true));
    std::unique_ptr<Parameter> record = AddParameterRecord(parameter, groupText, name);
    if (parameter->GetHostOwner() == nullptr)
        parameter->SetHostOwner(this);
    m_records.push_back(std::move(record));
    ++m_recordListStamp;
    return m_records.back().get();
}

std::unique_ptr<ZeAudioPluginBase::Parameter>
ZeAudioPluginBase::AddParameterRecord(ZeParameter* parameter, const ZeString& groupText, const ZeString& name)
{
    // Most records have no group: their id is the name itself, made once.
    std::string id = groupText.IsEmpty() ? Narrow(name) : JoinWithDash(Narrow(groupText), Narrow(name));
    if (id.size() >= 8192)
        throw ZeException(ZeString(), ZeString("ZeStringSet failure"));
    std::unique_ptr<Parameter> record = TakeKeptRecord(parameter, id);
    if (!record)
    {
        record = std::make_unique<Parameter>();
        record->parameter = parameter;
        record->owner = this;
        record->id = std::move(id);
    }
    record->nameStamp = groupText.IsEmpty() ? parameter->GetListNameStamp() : 0;
    return record;
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::RegisterParameter(ZeParameter* parameter, const ZeString& groupText,
                                                                   int32_t orderValue, int32_t automatable,
                                                                   bool keepLarger)
{
    if (!(keepLarger && parameter->GetOrderValue() > orderValue))
        parameter->SetOrderValue(orderValue);
    if (automatable >= 0)
        parameter->SetFlag(ZeParameterFlag::Automatable, automatable > 0);
    return AddParameter(parameter, groupText);
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::CopyParameterRecord(const Parameter& source, const ZeString& groupText)
{
    auto record = std::make_unique<Parameter>();
    record->parameter = source.parameter;
    record->owner = this;
    record->id = JoinWithDash(Narrow(groupText), source.id);
    if (!source.formerId.empty())
        record->formerId = JoinWithDash(Narrow(groupText), source.formerId);
    record->alias = true;
    m_records.push_back(std::move(record));
    ++m_recordListStamp;
    return m_records.back().get();
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::AddAliasParameter(ZeParameter* parameter, const ZeString& groupText)
{
    Parameter* record = AddParameter(parameter, groupText);
    record->alias = true;
    return record;
}

void ZeAudioPluginBase::UpdateFlags()
{
    if ((m_processorFlags & kProcessorInList) != 0)
        m_processorFlags = static_cast<uint8_t>(m_processorFlags & ~kProcessorStandsAlone);
    else
        m_processorFlags = static_cast<uint8_t>(m_processorFlags | kProcessorStandsAlone);
}

void ZeAudioPluginBase::CreateParameters()
{
    OwnGroupTexts groups;
    for (ZeParameter* parameter : m_parameters)
        AddOwnParameter(parameter, groups);
}

ZeString ZeAudioPluginBase::JoinGroupText(const ZeString& group, const ZeString& name)
{
    if (group.IsEmpty())
        return name;
    if (name.IsEmpty())
        return group;
    ZeString text(group);
    const int32_t n = group.Length();
    if (!(n >= 2 && group[n - 2] == u'-' && group[n - 1] == u' '))
        text.Append(ZeString(" - "));
    text.Append(name);
    return text;
}

const ZeString& ZeAudioPluginBase::OwnGroupTexts::Enter(const ZeParameter& parameter)
{
    if (parameter.GetKind() != 7)
        return m_subgroup;
    const auto& group = static_cast<const ZeGroupParameter&>(parameter);
    const bool ends = parameter.HasFlag(ZeParameterFlag::EndsGroup);
    if ((group.GetLayoutFlags() & ZeGroupParameter::kUnnamed) != 0)
    {
        if (ends)
        {
            m_group.Clear();
            m_subgroup.Clear();
        }
        return m_subgroup;
    }
    const ZeString name = parameter.GetName(false);
    if (ends)
    {
        m_group = name;
        m_subgroup = name;
    }
    else
        m_subgroup = JoinGroupText(m_group, name);
    return m_subgroup;
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::AddOwnParameter(ZeParameter* parameter, OwnGroupTexts& groups)
{
    const ZeString& groupText = groups.Enter(*parameter);
    Parameter* record = AddParameter(parameter, groupText);
    // Without its group the id was the list name alone.
    if (groupText.IsEmpty())
        record->formerId.clear();
    else
        record->formerId = Narrow(parameter->GetListName(true));
    return record;
}

void ZeAudioPluginBase::RebuildParameters()
{
    InitializeParameters(true);
}

int32_t ZeAudioPluginBase::GetParameterCount()
{
    return m_automatableCount;
}

bool ZeAudioPluginBase::TranslateParameterID(ZeString&)
{
    return false;
}

bool ZeAudioPluginBase::CanRandomizeParameter(int32_t)
{
    return true;
}

ZeAudioPluginBase::Parameter* ZeAudioPluginBase::GetRecord(int32_t index) const noexcept
{
    if (index < 0 || index >= static_cast<int32_t>(m_records.size()))
        return nullptr;
    return m_records[static_cast<size_t>(index)].get();
}

void ZeAudioPluginBase::InitializeParameters(bool notify)
{
    if (!m_parametersEnabled || !m_records.empty())
        return;
    // The lookups of this build log afresh. A load keeps its log until it reports it (its rebuild
    // runs inside it).
    GetSharedState().ClearReplacementLogOutsideStores();
    // The plug-in lock too: the audio thread puts a block's host values into the records under it.
    ZeLockGuard guard(m_hostParameterLock, true, 1);
    ZeLockGuard plugin(*m_pluginLock, true, 1);
    // A rebuild takes up about as many records as it kept.
    m_records.reserve(m_keptRecords.size());
    CreateParameters();
    FinishParameters();
    bool sameList = false;
    if (!m_isSubPlugin)
    {
        if (m_minimumOrderValue >= 1)
            for (auto& record : m_records)
                if (record->parameter->GetOrderValue() >= 0 && record->parameter->GetOrderValue() < m_minimumOrderValue)
                    record->parameter->SetOrderValue(m_minimumOrderValue);
        auto before = [](const std::unique_ptr<Parameter>& a, const std::unique_ptr<Parameter>& b)
        { return HostRank(*a) < HostRank(*b); };
        // A list built again from the same parameters usually sorts to the order it had before
        // (either way the order is the stable sort's). The kept array, once it holds no record,
        // takes the former one.
        RecordList spare;
        RecordList& into = m_keptLeft == 0 ? m_keptRecords : spare;
        const bool known = m_takenInPlace == m_records.size() && m_formerOrder.size() == m_records.size();
        const bool restored = RestoreFormerOrder(m_records, into, m_formerOrder, known, this);
        if (!restored && !std::is_sorted(m_records.begin(), m_records.end(), before))
            std::stable_sort(m_records.begin(), m_records.end(), before);
        // Every former record, and only those, back at its former place: the same list.
        sameList = known && restored;
    }
    if (!sameList)
        ++m_recordListStamp;
    ClearParameterEvents();
    int32_t automatable = 0;
    const uint8_t handlers = Parameter::kSubscribed | (m_hostInterface != nullptr ? Parameter::kAutomate : 0);
    for (size_t i = 0; i < m_records.size(); ++i)
    {
        Parameter* record = m_records[i].get();
        ZeParameter* parameter = record->parameter;
        record->index = static_cast<int32_t>(i);
        if (parameter->GetHostOwner() == this)
            parameter->SetHostIndex(static_cast<int32_t>(i));
        // A rebuild finds the flag set: writing it again would move the setup generation on for
        // nothing (and make every host plan again).
        if (!parameter->HasFlag(ZeParameterFlag::RouteThroughEvent))
            parameter->SetFlag(ZeParameterFlag::RouteThroughEvent, true);
        // A record taken up again keeps the handlers it has when they are the ones it needs.
        const uint8_t wanted = handlers | (record->alias ? Parameter::kAlias : 0);
        if (record->subscription != wanted)
        {
            ZeGlobalEventLock lock;
            if (record->subscription != 0)
                record->UnsubscribeAll();
            record->subscription = 0;
            parameter->OnEdited.AddHandler(record,
                                           [record](ZeParameterEventArgs&)
                                           {
                                               if (!record->detached)
                                                   record->owner->ReportParameterChange(
                                                       record->index, record->parameter->GetNormalisedValue());
                                           });
            parameter->OnTouch.AddHandler(record, &Parameter::TouchAutomation);
            if (m_hostInterface != nullptr)
                parameter->OnAutomate.AddHandler(record,
                                                 [record](ZeParameterEventArgs&)
                                                 {
                                                     if (!record->detached)
                                                         record->owner->ChangeParameter(
                                                             record->index, record->parameter->GetNormalisedValue());
                                                 });
            if (!record->alias)
                parameter->OnChangeRequest.AddHandler(
                    record,
                    [record](ZeParameterEventArgs&)
                    {
                        if (!record->detached)
                            record->owner->SetParameterSmoothly(record->index, record->parameter->GetNormalisedValue());
                    });
            record->subscription = wanted;
        }
        if (parameter->HasFlag(ZeParameterFlag::Automatable))
            ++automatable;
    }
    m_automatableCount = automatable;
    // A lane per record, none made yet: each record's first value takes the general way.
    m_hostLanes.assign(m_records.size(), HostLane{});
    // Records of parameters that left the list go now.
    DropKeptRecords();
    if (m_deferValueRefresh)
        m_valueRefreshPending = true;
    else
        RefreshParameterValues();
    if (notify)
        ParametersInitialized();
    if (!m_isSubPlugin && m_writeParameterLists)
        CheckParameterList();
    for (auto& record : m_records)
        record->parameter->ResetState();
}

bool ZeAudioPluginBase::IsAutomationQuiet(int32_t count) const noexcept
{
    return m_quietAutomation.count == count && m_quietAutomation.listStamp == m_recordListStamp &&
           m_quietAutomation.handlerGeneration == ZeEventBase::GetHandlerGeneration();
}

void ZeAudioPluginBase::MarkAutomationQuiet(int32_t count, uint64_t handlerGeneration) noexcept
{
    m_quietAutomation = {m_recordListStamp, handlerGeneration, count};
}

void ZeAudioPluginBase::ClearParameters()
{
    try
    {
        ZeLockGuard guard(m_hostParameterLock, true, 1);
        ZeLockGuard plugin(*m_pluginLock, true, 1);
        m_automatableCount = 0;
        m_hostLanes.clear();
        ClearParameterEvents();
        m_idIndex.clear();
        m_formerIdIndex.clear();
        m_objectIndex.clear();
        m_similarityCache.clear();
        if (m_keepClearedRecords)
        {
            for (auto& record : m_records)
                record->detached.store(true, std::memory_order_release);
            m_keptLeft += m_records.size();
            // Kept in the list's order, each record at its host index, where AddParameter looks
            // first; records kept before come first.
            if (m_keptRecords.empty())
            {
                m_keptRecords.swap(m_records);
                m_formerOrder.assign(m_keptRecords.size(), kFree);
                m_takenInPlace = 0;
            }
            else
            {
                m_formerOrder.clear();
                m_keptRecordIndex.clear();
                for (auto& record : m_records)
                    m_keptRecords.push_back(std::move(record));
            }
        }
        else
        {
            for (auto& record : m_records)
                record->UnsubscribeAll();
        }
        m_records.clear();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::ClearParameters");
    }
}

void ZeAudioPluginBase::KeepClearedRecords(bool keep) noexcept
{
    m_keepClearedRecords = keep;
    if (!keep)
        DropKeptRecords();
}

void ZeAudioPluginBase::DropKeptRecords() noexcept
{
    m_keptRecordIndex.clear();
    if (m_keptLeft != 0)
        for (auto& record : m_keptRecords)
            if (record)
                record->UnsubscribeAll();
    m_keptRecords.clear();
    m_keptLeft = 0;
    m_formerOrder.clear();
    m_takenInPlace = 0;
}

std::unique_ptr<ZeAudioPluginBase::Parameter> ZeAudioPluginBase::TakeKeptRecord(const ZeParameter* parameter,
                                                                                const std::string& id) noexcept
{
    if (m_keptLeft == 0)
        return nullptr;
    auto matches = [&](size_t slot)
    {
        const std::unique_ptr<Parameter>& kept = m_keptRecords[slot];
        return kept && kept->parameter == parameter && kept->id == id;
    };
    // The parameter's host index is its record's place in the list that was cleared; only when that
    // record is not the one (an alias, a record of another owner) are the kept records indexed.
    size_t slot = static_cast<size_t>(parameter->GetHostIndex());
    if (parameter->GetHostIndex() < 0 || slot >= m_keptRecords.size() || !matches(slot))
    {
        if (m_keptRecordIndex.empty())
            for (size_t i = 0; i < m_keptRecords.size(); ++i)
                if (m_keptRecords[i])
                    m_keptRecordIndex.emplace(m_keptRecords[i]->parameter, i);
        slot = m_keptRecords.size();
        const auto range = m_keptRecordIndex.equal_range(parameter);
        for (auto it = range.first; it != range.second && slot == m_keptRecords.size(); ++it)
            if (matches(it->second))
                slot = it->second;
        if (slot == m_keptRecords.size())
            return nullptr;
    }
    return TakeKeptRecordAt(slot);
}

std::unique_ptr<ZeAudioPluginBase::Parameter> ZeAudioPluginBase::TakeKeptRecordAt(size_t slot) noexcept
{
    std::unique_ptr<Parameter> record = std::move(m_keptRecords[slot]);
    --m_keptLeft;
    ResetTakenRecord(*record);
    return record;
}

void ZeAudioPluginBase::RequestParameterRebuild()
{
    if (m_deferParameterRebuild)
        return;
    ZePluginEventArgs args{this, 0};
    OnRebuildParametersRequest.ExecuteImmediately(args);
}

ZeString ZeAudioPluginBase::GetParameterID(int32_t index) const
{
    const Parameter* record = GetRecord(index);
    return record != nullptr ? Widen(record->id) : ZeString();
}

ZeString ZeAudioPluginBase::GetParameterName(int32_t index, bool full) const
{
    const Parameter* record = GetRecord(index);
    if (record == nullptr)
        return ZeString();
    const ZeString wideId = Widen(record->id);
    const ZeString separator(" - ");
    // The last " - " parts the owner's path from the parameter's own name.
    const int32_t p = wideId.FindReverse(separator, wideId.Length());
    if (record->parameter->HasOwnDisplayName(wideId))
    {
        const ZeString own = record->parameter->GetDisplayName(full);
        if (!record->alias || full)
            return own;
        if (p < 0)
            return wideId;
        ZeString text = wideId.Mid(0, p + 3);
        text.Append(own);
        text.ReplaceAll(separator, ZeString(" "), true);
        return text;
    }
    if (full || p < 0)
        return wideId;
    ZeString text = wideId.Mid(p + 3, wideId.Length());
    text.Append(ZeString(" ("));
    text.Append(wideId.Mid(0, p));
    text.Append(ZeString(")"));
    return text;
}

int32_t ZeAudioPluginBase::FindParameterIndex(const ZeString& id)
{
    if (id.IsEmpty())
        return 0;
    EnsureIdIndex();
    auto find = [this](const ZeString& text) -> int32_t
    {
        auto it = m_idIndex.find(Narrow(text));
        return it != m_idIndex.end() ? it->second : -1;
    };
    int32_t found = find(id);
    if (found >= 0)
        return found;
    ZeString translated = id;
    if (TranslateParameterID(translated))
    {
        found = find(translated);
        if (found >= 0)
            return found;
    }
    ZeString band("Band 1 ");
    band.Append(id);
    found = find(band);
    if (found >= 0 || m_formerIdIndex.empty())
        return found;
    // An id saved before its group named it.
    auto it = m_formerIdIndex.find(Narrow(id));
    return it != m_formerIdIndex.end() ? it->second : -1;
}

void ZeAudioPluginBase::EnsureIdIndex()
{
    if (m_idIndex.size() == m_records.size())
        return;
    m_idIndex.clear();
    m_formerIdIndex.clear();
    for (size_t i = 0; i < m_records.size(); ++i)
        m_idIndex.emplace(m_records[i]->id, static_cast<int32_t>(i));
    // A former id that is now another record's id means that record; the first record keeps one
    // that several had.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (const std::string& former = m_records[i]->formerId; !former.empty() && !m_idIndex.contains(former))
            m_formerIdIndex.emplace(former, static_cast<int32_t>(i));
}

int32_t ZeAudioPluginBase::FindParameterObject(const ZeParameter* parameter)
{
    if (m_objectIndex.empty())
        for (size_t i = 0; i < m_records.size(); ++i)
            m_objectIndex.emplace(m_records[i]->parameter, static_cast<int32_t>(i));
    auto it = m_objectIndex.find(parameter);
    return it != m_objectIndex.end() ? it->second : -1;
}

void ZeAudioPluginBase::RefreshParameterValues()
{
    m_valueRefreshPending = false;
    for (auto& record : m_records)
        record->lastValue = record->parameter->GetNormalisedValue();
}

ZeString ZeAudioPluginBase::GetParameterFingerprint()
{
    if (m_isSubPlugin || m_hostInterface == nullptr)
        return ZeString();
    ZeMD5Stream digest;
    const int32_t count = GetParameterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string name = Narrow(GetParameterName(i, true));
        digest.Write(name.data(), static_cast<int64_t>(name.size()));
    }
    digest.Finish();
    return GetDigestText(digest);
}

void ZeAudioPluginBase::ActualiseParameterNames(bool force)
{
    if (m_hostInterface == nullptr)
        return;
    const ZeString fingerprint = GetParameterFingerprint();
    if (force || !fingerprint.EqualsNoCase(m_fingerprint))
    {
        m_hostInterface->HostParametersChanged();
        m_fingerprint = fingerprint;
    }
}

int32_t ZeAudioPluginBase::GetRandomParameter(const std::vector<ZeString>& excludedTexts)
{
    std::vector<int32_t> kept;
    for (size_t i = 0; i < m_records.size(); ++i)
    {
        if (!m_records[i]->parameter->HasFlag(ZeParameterFlag::Randomizable))
            continue;
        bool excluded = false;
        for (const ZeString& text : excludedTexts)
            if (m_records[i]->id.find(Narrow(text)) != std::string::npos)
                excluded = true;
        if (!excluded && CanRandomizeParameter(static_cast<int32_t>(i)))
            kept.push_back(static_cast<int32_t>(i));
    }
    if (kept.empty())
        return -1;
    return kept[ZeGlobalRandom::Next() % kept.size()];
}

// [SECTION] host automation -----------------------------------------------------------------------------

void ZeAudioPluginBase::ReportParameterChange(int32_t index, double value)
{
    ChangeParameter(index, value);
}

void ZeAudioPluginBase::ChangeParameter(int32_t index, double value)
{
    if (m_hostInterface == nullptr || m_automationDepth.load() >= 1)
        return;
    Parameter* record = GetRecord(index);
    if (record == nullptr)
        return;
    if (std::fabs(value - record->lastValue) < 1e-8)
        return;
    if (index < GetParameterCount())
        m_hostInterface->SendAutomation(index, value);
    UndoStore(index, record->lastValue);
    record->lastValue = value;
}

void ZeAudioPluginBase::CaptureParameterValue(int32_t, double)
{
    // A released control ends the open undo step, so the next gesture starts a step of its own.
    m_openStep = nullptr;
}

void ZeAudioPluginBase::Parameter::TouchAutomation(ZeParameterTouch& gesture)
{
    if (detached)
        return;
    try
    {
        if (ZeAudioPluginInterface* host = owner->GetHostInterface())
            host->TouchAutomation(index, gesture);
        const double v = owner->GetRecord(index) != nullptr ? parameter->GetNormalisedValue() : 0.0;
        switch (gesture.kind)
        {
        case 0:
            owner->BeginParameterEdit(index);
            owner->ParameterChanged(index, v);
            break;
        case 3:
            owner->EndParameterEdit(index, v);
            owner->CaptureParameterValue(index, v);
            break;
        case 4:
            // A plain right click opens the menu, or with "RightClickDefault" one with a modifier key.
            if (((gesture.modifiers & 0x70) != 0) == s_rightClickDefault &&
                owner->ShowParameterMenu(index, gesture.item))
                gesture.kind = -1;
            break;
        default: break;
        }
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::Parameter::TouchAutomation");
    }
}

// [SECTION] bus names and base set-up ------------------------------------------------------------------

ZeString ZeAudioPluginBase::GetInputBusName(int32_t index) const
{
    if (m_inputBusCount == 1)
        return ZeString("In");
    if (m_inputBusCount == 2)
        return index == 1 ? ZeString("Sidechain") : ZeString("In");
    ZeString name("In ");
    name.Append(ZeString::FromInteger(index + 1));
    return name;
}

ZeString ZeAudioPluginBase::GetOutputBusName(int32_t index) const
{
    ZeString name("Out");
    if (m_outputBusCount > 1)
    {
        name.Append(ZeString(" "));
        name.Append(ZeString::FromInteger(index + 1));
    }
    return name;
}

void ZeAudioPluginBase::SetupBase()
{
    m_time.MarkNotSupplied();
    const double rate = m_processingSampleRate;
    m_meterRelease = std::fabs(rate) >= 1e-10 ? std::exp(-1.0 / rate) : 0.0;
    m_meterFall = std::fabs(rate) >= 1e-10 ? 40.0 / rate : 0.0;
    for (auto& record : m_records)
        record->parameter->ResetForSetup();
    for (ZeParameter* parameter : m_parameters)
        parameter->PrepareForSetup();
    ClearParameterEvents();
    ReserveParameterEvents(std::min(static_cast<int32_t>(m_parameters.size()), kPreparedEventNodes));
    SetParametersChanged(true);
    {
        ZeGlobalEventLock lock;
        if (OnSetupFinished.GetPendingCount() == 0)
            OnSetupFinished.Post(ZePluginEventArgs{this, 0});
        if (OnParameterLayoutChanged.GetPendingCount() == 0)
            OnParameterLayoutChanged.Post(ZePluginEventArgs{nullptr, 0});
    }
}

bool ZeAudioPluginBase::UpdateParameterControls()
{
    // The plug-in's editor shows the parameters of its list, whoever owns them; a plug-in base
    // without one leaves each to its owner's editor.
    const auto* plugin = dynamic_cast<const ZeAudioPlugin*>(this);
    ZeAudioPluginEditorInterface* own = plugin != nullptr ? plugin->GetEditor() : nullptr;
    bool changed = false;
    for (ZeParameter* parameter : m_parameters)
        if (auto* value = dynamic_cast<ZeValueParameter*>(parameter))
            if (ZeAudioPluginEditorInterface* editor = own != nullptr ? own : value->GetPluginEditor())
                changed = editor->UpdateControlStates(*value) || changed;
    return changed;
}

bool ZeAudioPluginBase::OwnsParameterObject(const ZeParameter* parameter) const
{
    return parameter != nullptr && std::find(m_parameters.begin(), m_parameters.end(), parameter) != m_parameters.end();
}
