// [SECTION] construction and the parameter list
// [SECTION] host-parameter list
// [SECTION] host automation
// [SECTION] timed events and the MIDI queue
// [SECTION] bus names, base set-up and the block toolbox
#include "plugin/core/ZeAudioPluginBase.h"

#include "core/ZeException.h"
#include "core/ZeGlobalRandom.h"
#include "gui/bindings/ZeValueBindingSpecial.h"
#include "io/ZeHashStream.h"
#include "platform/ZeClock.h"
#include "plugin/core/ZeAudioPluginBase_Internal.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/ZeUndoHistory.h"
#include "plugin/parameters/ZeEqualizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <typeinfo>

bool ZeAudioPluginBase::s_rightClickDefault = false;

namespace
{
constexpr int32_t kEndOfBlock = 2147483647;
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
    m_midiQueue.reserve(16);
    m_time.MarkNotSupplied();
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

void ZeAudioPluginBase::CreateParameters()
{
    for (ZeParameter* parameter : m_parameters)
        AddParameter(parameter, ZeString());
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
                parameter->OnChangeRequest.AddHandler(record,
                                                      [record](ZeParameterEventArgs&)
                                                      {
                                                          if (!record->detached)
                                                              record->owner->SetParameterSmoothly(
                                                                  record->index,
                                                                  record->parameter->GetNormalisedValue());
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
    const std::string& id = record->id;
    const size_t p = id.rfind(" - ");
    const ZeString wideId = Widen(id);
    if (record->parameter->HasOwnDisplayName(wideId))
    {
        const ZeString own = record->parameter->GetDisplayName(full);
        if (!record->alias || full)
            return own;
        if (p == std::string::npos)
            return wideId;
        std::string text = id.substr(0, p + 3) + Narrow(own);
        for (size_t at = text.find(" - "); at != std::string::npos; at = text.find(" - ", at + 1))
            text.replace(at, 3, " ");
        return Widen(text);
    }
    if (full || p == std::string::npos)
        return wideId;
    return Widen(id.substr(p + 3) + " (" + id.substr(0, p) + ")");
}

int32_t ZeAudioPluginBase::FindParameterIndex(const ZeString& id)
{
    if (id.IsEmpty())
        return 0;
    if (m_idIndex.size() != m_records.size())
    {
        m_idIndex.clear();
        for (size_t i = 0; i < m_records.size(); ++i)
            m_idIndex.emplace(m_records[i]->id, static_cast<int32_t>(i));
    }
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
    return find(band);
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
            owner->ParameterChanged(index, v);
            break;
        case 3:
            owner->CaptureParameterValue(index, v);
            break;
        case 4:
            // A plain right click opens the menu, or with "RightClickDefault" one with a modifier key.
            if (((gesture.modifiers & 0x70) != 0) == s_rightClickDefault && owner->ShowParameterMenu(index, gesture.item))
                gesture.kind = -1;
            break;
        default:
            break;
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

void ZeAudioPluginBase::KeepPendingHostValue(int32_t index, double value) noexcept
{
    // Same index: the latest value wins. Else the first free slot; when every slot is taken, the last one.
    int32_t slot = -1;
    for (int32_t i = 0; i < kPendingHostSlots; ++i)
    {
        if (m_pendingHost[i].index.load(std::memory_order_acquire) == index)
        {
            slot = i;
            break;
        }
    }
    if (slot < 0)
    {
        for (int32_t i = 0; i < kPendingHostSlots && slot < 0; ++i)
        {
            int32_t expected = -1;
            if (m_pendingHost[i].index.compare_exchange_strong(expected, index))
                slot = i;
        }
    }
    if (slot < 0)
    {
        slot = kPendingHostSlots - 1;
        m_pendingHost[slot].index.store(index);
    }
    m_pendingHost[slot].value.store(value, std::memory_order_release);
    m_hostValuesPending.store(true, std::memory_order_release);
}

void ZeAudioPluginBase::TakePendingHostValues()
{
    if (!m_hostValuesPending.exchange(false))
        return;
    for (int32_t i = 0; i < kPendingHostSlots; ++i)
    {
        const int32_t index = m_pendingHost[i].index.load(std::memory_order_acquire);
        if (index < 0)
            continue;
        const double value = m_pendingHost[i].value.load(std::memory_order_acquire);
        m_pendingHost[i].index.store(-1, std::memory_order_release);
        SetParameterFromHost(0, index, value);
    }
}

void ZeAudioPluginBase::SetParameterFromHost(int32_t position, int32_t index, double value)
{
    // Both locks are only tried, each with its inline try and release (the same locks as their
    // virtual Lock and Unlock, without the calls).
    if (!m_hostParameterLock.TryLockInline())
    {
        KeepPendingHostValue(index, value);
        return;
    }
    if (!m_pluginLock->TryLockInline())
    {
        m_hostParameterLock.UnlockInline();
        KeepPendingHostValue(index, value);
        return;
    }
    try
    {
        if (!SetLeanValueFromHost(position, index, value))
        {
            const ZeHostParameterValue one{position, index, value};
            SetParameterFromHost_Locked(&one, 1, ProcessLock::Take);
        }
    }
    catch (...)
    {
        m_pluginLock->UnlockInline();
        m_hostParameterLock.UnlockInline();
        throw;
    }
    m_pluginLock->UnlockInline();
    m_hostParameterLock.UnlockInline();
}

namespace
{
/// The parameter classes whose set, apply and applied value are those of the plain floating
/// parameter (they override none of them).
bool TakesValuesPlainly(const ZeParameter& parameter)
{
    const std::type_info& type = typeid(parameter);
    return type == typeid(ZeDoubleParameter) || type == typeid(ZeDecibelParameter) || type == typeid(ZeVolumeParameter);
}

/// The binding through which the record's parameter takes a host value without virtual calls, or
/// null when it must take the general way. The classes are looked up once per record and binding.
[[gnu::always_inline]] inline ZeValueBindingDouble* PlainHostBinding(ZeAudioPluginBase::Parameter& record)
{
    using Record = ZeAudioPluginBase::Parameter;
    if (record.hostLaw == Record::kLawUnknown)
        record.hostLaw = TakesValuesPlainly(*record.parameter) ? Record::kLawPlain : Record::kLawOther;
    if (record.hostLaw != Record::kLawPlain)
        return nullptr;
    // The binding is asked each time: one set later may take the former one's address.
    ZeValueBindingDouble& binding = static_cast<ZeDoubleParameter*>(record.parameter)->GetDoubleBinding();
    return ze::detail::HasPlainDoubleLaw(binding) ? &binding : nullptr;
}

/// The generation that host lanes are made of (HostLane::plan): the counts only move on, so their
/// sum moves on with any of them.
inline uint64_t HostPlanGeneration() noexcept
{
    return ZeEventBase::GetHandlerGeneration() + ZeParameter::GetSetupGeneration() +
           ZeValueBinding::GetLawGeneration();
}

/// Whether maximum - minimum, as a double, is the exact difference of two finite ends in order:
/// then fma(u, span, minimum) of a u in 0..1 lies within the ends, each rounded from an exact
/// value between them.
bool IsExactSpan(double minimum, double maximum, double span) noexcept
{
    if (!(std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(span) && minimum <= maximum))
        return false;
    // The rounding error of the subtraction (two-sum): zero exactly when nothing was rounded.
    const double back = span - maximum;
    const double error = (maximum - (span - back)) + (-minimum - back);
    return error == 0.0;
}
} // namespace

void ZeAudioPluginBase::MakeHostLane(size_t index, const Parameter& record, ZeValueBindingDouble* plain,
                                     uint64_t generation) noexcept
{
    if (index >= m_hostLanes.size())
        return;
    HostLane& lane = m_hostLanes[index];
    lane.plan = 0;
    ZeParameter& parameter = *record.parameter;
    if (plain == nullptr || parameter.HasFlag(ZeParameterFlag::Immediate))
        return;
    lane.parameter = static_cast<ZeDoubleParameter*>(&parameter);
    if (parameter.OnChange.HasHandlers())
    {
        lane.plan = (generation << 2) + kLanePlainOnly;
        return;
    }
    ZeAudioPluginBase* markOwner = parameter.GetOwner();
    lane.target = plain->GetTarget();
    lane.minimum = plain->GetMinimum();
    lane.maximum = plain->GetMaximum();
    lane.span = lane.maximum - lane.minimum;
    lane.mark = parameter.HasFlag(ZeParameterFlag::MarksOwner) && markOwner != nullptr ? &markOwner->m_parametersChanged
                                                                                      : nullptr;
    lane.appliedHandlers = parameter.OnValueApplied.HasHandlers();
    const bool fast = !lane.appliedHandlers && lane.mark == &m_parametersChanged && plain->IsAssigned() &&
                      IsExactSpan(lane.minimum, lane.maximum, lane.span);
    lane.plan = (generation << 2) + (fast ? kLaneFast : kLaneLean);
}

void ZeAudioPluginBase::SetParameterFromHost_Locked(const ZeHostParameterValue* values, int32_t count,
                                                     ProcessLock lock)
{
    // What the values of one call leave as it is: the list's bounds and how untimed values go in.
    const int32_t limit = m_hostInterface != nullptr ? GetParameterCount() : GetRecordCount();
    const bool awaitingFirstBlock = m_awaitingFirstBlock.load(std::memory_order_relaxed);
    const bool untimed = lock == ProcessLock::Held && (!m_sampleAccurateEvents || m_asleep);
    const uint64_t generation = HostPlanGeneration();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t position = values[i].position;
        const int32_t index = values[i].index;
        const double value = values[i].value;
        // The record count is read again: a handler run by an apply may have emptied the list.
        if (index < 0 || index >= limit || static_cast<size_t>(index) >= m_records.size())
            continue;
        Parameter& record = *m_records[static_cast<size_t>(index)];
        ZeParameter* parameter = record.parameter;
        ZeAudioPluginBase* hostOwner = parameter->GetHostOwner();
        if (hostOwner != nullptr && hostOwner != this)
        {
            MakeHostLane(static_cast<size_t>(index), record, nullptr, generation);
            hostOwner->SetParameterFromHost(position, parameter->GetHostIndex(), value);
            continue;
        }
        // The common floating kinds take the value through the same steps, called directly.
        ZeValueBindingDouble* plain = PlainHostBinding(record);
        if (plain != nullptr)
        {
            const bool changed = plain->SetNormalizedPlain(value);
            MakeHostLane(static_cast<size_t>(index), record, plain, generation);
            parameter->PostChangeEvent();
            if (!changed)
                continue;
        }
        else
        {
            MakeHostLane(static_cast<size_t>(index), record, nullptr, generation);
            if (!parameter->SetNormalizedValue(value))
                continue;
        }
        if (parameter->HasFlag(ZeParameterFlag::Immediate) || awaitingFirstBlock)
        {
            parameter->ApplyNormalizedValue(parameter->GetNormalisedValue());
            parameter->PostChangeEvent();
        }
        else if (untimed || (lock == ProcessLock::Held && position < 1))
        {
            // The block's own untimed values: applied at once, without the way through the timed events.
            try
            {
                if (plain != nullptr)
                    ApplyPlainEditNow(*parameter, value);
                else
                    ApplyEditNow(*parameter, value, true);
            }
            catch (...)
            {
                KeepFailedEdit(index, value);
            }
        }
        else if (position < 1)
        {
            // An untimed value from the host's thread: applied at once under the process lock, the
            // step of SetParameterEdited for it taken directly.
            try
            {
                const double taken = plain != nullptr ? plain->GetValue() : 0.0;
                ZeLockGuard guard(*m_processLock, true, 1);
                if (plain != nullptr)
                    ApplyPlainEditAgain(*parameter, *plain, value, taken);
                else
                    ApplyEditNow(*parameter, value);
            }
            catch (...)
            {
                KeepFailedEdit(index, value);
            }
        }
        else
        {
            SetParameterEdited(position, index, value, lock);
        }
    }
}

namespace
{
/// Whether the processor fuses a multiply and an add in one instruction: the lean way then runs
/// in a copy built for it, with the floating law inline (a fused multiply-add rounds once, in
/// either copy, so both give the same bits).
bool FusedMultiplyAdd() noexcept
{
    static const bool fused = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") != 0;
    }();
    return fused;
}

/// Whether the processor also takes four doubles and four 64-bit integers in one instruction
/// (and fuses a multiply and an add): the lean way then takes whole groups of four values at once.
bool WideVectors() noexcept
{
    static const bool wide = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return wide;
}

/// The bits of 1.0: a double whose bits, read as an unsigned number, are at most these is a
/// position from +0 to 1 (a sign bit, any larger number and every NaN lie above).
constexpr uint64_t kOneBits = 0x3FF0000000000000;

/// What a value that the lean lane's own steps took asks of the loop.
enum class LaneStep : uint8_t
{
    Next,
    Stop,
    StopAfter,
    ApplyLeft
};
} // namespace

/// The block road of the host values: the lean loop over the lanes (see
/// ZeAudioPluginBase::HostLane) and the general way from the first value it leaves on, each
/// built twice, for processors with and without a fused multiply-add.
struct ZeHostValueBlocks
{
    using Lane = ZeAudioPluginBase::HostLane;

    /// The bound of the indexes the lean way takes: those the host may send (the automatable
    /// records with a host, else every record) that have a lane.
    static uint32_t Limit(ZeAudioPluginBase& plugin) noexcept
    {
        const int32_t listed = plugin.m_hostInterface != nullptr ? plugin.GetParameterCount() : plugin.GetRecordCount();
        return std::min(static_cast<uint32_t>(listed), static_cast<uint32_t>(plugin.m_hostLanes.size()));
    }

    /// A value on the lean way that the fast steps do not take (a lane of the other kind, or a
    /// position outside 0..1): the binding's own plain steps, the lane's mark and, when the lane
    /// says there are any, the applied-value handlers, in the order of the general way. A lane of
    /// another generation or kind stops the loop.
    [[gnu::always_inline]] static inline LaneStep LaneValue(const Lane& lane, double position,
                                                            uint64_t fastPlan) noexcept
    {
        const uint64_t kind = lane.plan & 3;
        if ((lane.plan >> 2) != (fastPlan >> 2) || (kind != ZeAudioPluginBase::kLaneFast &&
                                                      kind != ZeAudioPluginBase::kLaneLean))
            return LaneStep::Stop;
        ZeDoubleParameter& parameter = *lane.parameter;
        if (!parameter.GetDoubleBinding().SetNormalizedPlain(position))
            return LaneStep::Next;
        const double applied = parameter.GetAppliedPosition();
        if (applied < 0.0)
            return LaneStep::ApplyLeft;
        // |applied - value| < 1e-8 (or not a number): nothing to apply.
        if (!(std::fabs(applied - position) >= 1e-8))
            return LaneStep::Next;
        parameter.WriteBaseAppliedValue(position);
        if (lane.mark != nullptr)
            lane.mark->store(true, std::memory_order_relaxed);
        if (!lane.appliedHandlers)
            return LaneStep::Next;
        parameter.RunValueAppliedHandlers();
        return LaneStep::StopAfter;
    }

    /// The lean loop from the value at i: per value the lane, its plan (a fast lane of this
    /// generation: the plain law, not immediate, nobody listening, this plug-in's mark), the law
    /// from the lane (a position of 0..1 needs no clamp there) and the compare, then the applied
    /// value and the mark. The mark is left once, before anything else may look at it (the other
    /// lanes' steps, the handlers, the caller). Returns the position of the first value it leaves
    /// (applyLeft: see ZeAudioPluginBase::ApplyLeanHostValues).
    template <bool kUntimed>
    [[gnu::always_inline]] static inline int32_t LeanValues(Lane* lanes, const ZeHostParameterValue* values, int32_t i,
                                                            int32_t count, uint32_t limit, uint64_t fastPlan,
                                                            std::atomic<bool>& ownMark, bool& applyLeft) noexcept
    {
        bool marked = false;
        const ZeHostParameterValue* v = values + i;
        const ZeHostParameterValue* const end = values + count;
        for (; v != end; ++v)
        {
            // The empty statements keep each test a branch of its own: taken almost never, they
            // cost less than the tests merged into one.
            if (!kUntimed && v->position > 0) [[unlikely]]
                break;
            asm volatile("");
            const uint32_t index = static_cast<uint32_t>(v->index);
            if (index >= limit)
                break;
            // Read before the stores below, which may not be seen to leave the host's values as
            // they are.
            const double position = v->value;
            uint64_t bits;
            std::memcpy(&bits, &position, sizeof bits);
            Lane& lane = lanes[index];
            if (lane.plan == fastPlan) [[likely]]
            {
                asm volatile("");
                if (bits <= kOneBits) [[likely]]
                {
                    // The binding's SetNormalizedPlain, the clamp left out: the span is exact, so
                    // the law's value of such a position lies within the range already.
                    const double before = *lane.target;
                    const double value = std::fma(position, lane.span, lane.minimum);
                    *lane.target = value;
                    if (value == before)
                        continue;
                    const double applied = lane.parameter->GetAppliedPosition();
                    if (applied < 0.0)
                    {
                        // Nothing applied yet: the caller applies it the general way.
                        applyLeft = true;
                        break;
                    }
                    if (!(std::fabs(applied - position) >= 1e-8)) [[unlikely]]
                        continue;
                    lane.parameter->WriteBaseAppliedValue(position);
                    marked = true;
                    continue;
                }
            }
            if (marked)
                ownMark.store(true, std::memory_order_relaxed);
            marked = false;
            const LaneStep step = LaneValue(lane, position, fastPlan);
            if (step == LaneStep::Next)
                continue;
            applyLeft = step == LaneStep::ApplyLeft;
            if (step == LaneStep::StopAfter)
                ++v;
            break;
        }
        i = static_cast<int32_t>(v - values);
        if (marked)
            ownMark.store(true, std::memory_order_relaxed);
        return i;
    }

    [[gnu::always_inline]] static inline int32_t Lean(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values,
                                                      int32_t i, int32_t count, bool untimed, uint64_t fastPlan,
                                                      bool& applyLeft) noexcept
    {
        const uint32_t limit = Limit(plugin);
        Lane* lanes = plugin.m_hostLanes.data();
        return untimed ? LeanValues<true>(lanes, values, i, count, limit, fastPlan, plugin.m_parametersChanged,
                                          applyLeft)
                       : LeanValues<false>(lanes, values, i, count, limit, fastPlan, plugin.m_parametersChanged,
                                           applyLeft);
    }

    // The groups below read a lane's first four words as one vector.
    static_assert(offsetof(Lane, plan) == 0 && offsetof(Lane, target) == 8 && offsetof(Lane, minimum) == 16 &&
                  offsetof(Lane, span) == 24 && sizeof(ZeHostParameterValue) == 16);

    /// The lean loop's fast steps for whole groups of four values from v on, each group at once:
    /// it goes on while all four are untimed (or kUntimed), their indexes within the bound, their
    /// lanes fast lanes of this generation with four different variables, their positions 0..1
    /// and none of the changed ones meets a parameter with nothing applied yet. The law, the
    /// compare and the 1e-8 rule are those of the loop, operation for operation (the same fused
    /// multiply-add), so each value ends as the loop leaves it: its variable set, and where it
    /// changed the value by the rule, its applied position. A group that does not qualify is left
    /// as it is, with everything after it, to the loop; marked: some value was applied.
    template <bool kUntimed>
    [[gnu::target("avx2,fma"), gnu::always_inline]] static inline const ZeHostParameterValue*
    FastGroups(const Lane* lanes, const ZeHostParameterValue* v, const ZeHostParameterValue* end, uint32_t limit,
               uint64_t fastPlan, bool& marked) noexcept
    {
        // A position from +0 to 1 has bits of at most kOneBits as an unsigned number; with the
        // sign bit flipped the signed compare says the same.
        const __m256i flip = _mm256_set1_epi64x(INT64_MIN);
        const __m256i oneFlipped = _mm256_set1_epi64x(static_cast<int64_t>(kOneBits ^ 0x8000000000000000));
        const __m256i lastIndex = _mm256_set1_epi64x(static_cast<int64_t>(limit) - 1);
        const __m256i plan = _mm256_set1_epi64x(static_cast<int64_t>(fastPlan));
        const __m256i all = _mm256_set1_epi64x(-1);
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
        const __m256d rule = _mm256_set1_pd(1e-8);
        const __m256d zero = _mm256_setzero_pd();
        __m256d applies = zero;
        for (; end - v >= 4; v += 4)
        {
            // The four values as vectors, in the order 0, 2, 1, 3 (which all below keep).
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 2));
            const __m256i where = _mm256_unpacklo_epi64(first, second);
            const __m256i bits = _mm256_unpackhi_epi64(first, second);
            const __m256i index = _mm256_srli_epi64(where, 32);
            __m256i off = _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_xor_si256(bits, flip), oneFlipped),
                                          _mm256_cmpgt_epi64(index, lastIndex));
            if (!kUntimed)
                off = _mm256_or_si256(off, _mm256_cmpgt_epi64(_mm256_slli_epi64(where, 32), _mm256_setzero_si256()));
            if (!_mm256_testz_si256(off, off))
                break;
            // The lanes found from the indexes read again one by one: four loads take less time
            // than moving the lanes' addresses out of the vector, lane by lane.
            const Lane& l0 = lanes[static_cast<uint32_t>(v[0].index)];
            const Lane& l1 = lanes[static_cast<uint32_t>(v[1].index)];
            const Lane& l2 = lanes[static_cast<uint32_t>(v[2].index)];
            const Lane& l3 = lanes[static_cast<uint32_t>(v[3].index)];
            const __m256i r0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l0));
            const __m256i r1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l1));
            const __m256i r2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l2));
            const __m256i r3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l3));
            const __m256i low02 = _mm256_unpacklo_epi64(r0, r2);
            const __m256i low13 = _mm256_unpacklo_epi64(r1, r3);
            const __m256i high02 = _mm256_unpackhi_epi64(r0, r2);
            const __m256i high13 = _mm256_unpackhi_epi64(r1, r3);
            const __m256i plans = _mm256_permute2x128_si256(low02, low13, 0x20);
            const __m256i targets = _mm256_permute2x128_si256(high02, high13, 0x20);
            // Four fast lanes of this generation with four different variables (two values for
            // one index, or two bindings of one variable, take the loop, one after the other).
            const __m256i same = _mm256_or_si256(_mm256_cmpeq_epi64(targets, _mm256_permute4x64_epi64(targets, 0x39)),
                                                 _mm256_cmpeq_epi64(targets, _mm256_permute4x64_epi64(targets, 0x4E)));
            if (!_mm256_testc_si256(_mm256_andnot_si256(same, _mm256_cmpeq_epi64(plans, plan)), all))
                break;
            const __m256d minimum = _mm256_castsi256_pd(_mm256_permute2x128_si256(low02, low13, 0x31));
            const __m256d span = _mm256_castsi256_pd(_mm256_permute2x128_si256(high02, high13, 0x31));
            const __m256d position = _mm256_castsi256_pd(bits);
            // The variables read one by one through the lanes' own addresses: on processors where
            // a gather is split into many steps (AMD's), four loads take far less time.
            const __m256d before = _mm256_setr_pd(*l0.target, *l2.target, *l1.target, *l3.target);
            const __m256d value = _mm256_fmadd_pd(position, span, minimum);
            const __m256d changed = _mm256_cmp_pd(value, before, _CMP_NEQ_UQ);
            const __m256d applied =
                _mm256_setr_pd(l0.parameter->GetAppliedPosition(), l2.parameter->GetAppliedPosition(),
                               l1.parameter->GetAppliedPosition(), l3.parameter->GetAppliedPosition());
            // A changed value of a parameter with nothing applied yet: the loop leaves its apply.
            if (!_mm256_testz_pd(changed, _mm256_cmp_pd(applied, zero, _CMP_LT_OQ)))
                break;
            const __m256d distance = _mm256_and_pd(_mm256_sub_pd(applied, position), magnitude);
            const __m256d apply = _mm256_and_pd(changed, _mm256_cmp_pd(distance, rule, _CMP_GE_OQ));
            // The positions the parameters end with: the value's where it applies, else the one
            // they hold (written back as it is).
            const __m256d after = _mm256_blendv_pd(applied, position, apply);
            const __m128d value02 = _mm256_castpd256_pd128(value);
            const __m128d value13 = _mm256_extractf128_pd(value, 1);
            const __m128d after02 = _mm256_castpd256_pd128(after);
            const __m128d after13 = _mm256_extractf128_pd(after, 1);
            _mm_storel_pd(l0.target, value02);
            _mm_storel_pd(l1.target, value13);
            _mm_storeh_pd(l2.target, value02);
            _mm_storeh_pd(l3.target, value13);
            l0.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(after02));
            l1.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(after13));
            l2.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(_mm_unpackhi_pd(after02, after02)));
            l3.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(_mm_unpackhi_pd(after13, after13)));
            applies = _mm256_or_pd(applies, apply);
        }
        marked = !_mm256_testz_pd(applies, applies);
        return v;
    }

    /// Lean, whole groups of four values at once first (FastGroups), the loop from the first
    /// value they leave.
    [[gnu::target("avx2,fma"), gnu::always_inline]] static inline int32_t
    LeanGroups(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values, int32_t i, int32_t count, bool untimed,
               uint64_t fastPlan, bool& applyLeft) noexcept
    {
        const uint32_t limit = Limit(plugin);
        const Lane* lanes = plugin.m_hostLanes.data();
        bool marked = false;
        const ZeHostParameterValue* end = values + count;
        const ZeHostParameterValue* v = untimed ? FastGroups<true>(lanes, values + i, end, limit, fastPlan, marked)
                                                : FastGroups<false>(lanes, values + i, end, limit, fastPlan, marked);
        if (marked)
            plugin.m_parametersChanged.store(true, std::memory_order_relaxed);
        i = static_cast<int32_t>(v - values);
        if (i == count)
            return i;
        return Lean(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    [[gnu::target("avx2,fma"), gnu::noinline]] static int32_t LeanWide(ZeAudioPluginBase& plugin,
                                                                       const ZeHostParameterValue* values, int32_t i,
                                                                       int32_t count, bool untimed, uint64_t fastPlan,
                                                                       bool& applyLeft) noexcept
    {
        return LeanGroups(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    [[gnu::target("fma"), gnu::noinline]] static int32_t LeanFused(ZeAudioPluginBase& plugin,
                                                                   const ZeHostParameterValue* values, int32_t i,
                                                                   int32_t count, bool untimed, uint64_t fastPlan,
                                                                   bool& applyLeft) noexcept
    {
        return Lean(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    [[gnu::noinline]] static int32_t LeanPlain(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values, int32_t i,
                                               int32_t count, bool untimed, uint64_t fastPlan, bool& applyLeft) noexcept
    {
        return Lean(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    /// ApplyHostValues once no first block is awaited: the lean loop from the first value, and the
    /// general way from the first value it leaves on; one frame.
    [[gnu::always_inline]] static inline void Apply(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values,
                                                    int32_t count)
    {
        const bool untimed = !plugin.m_sampleAccurateEvents || plugin.m_asleep;
        const uint64_t fastPlan = (HostPlanGeneration() << 2) + ZeAudioPluginBase::kLaneFast;
        bool applyLeft = false;
        const int32_t stop = Lean(plugin, values, 0, count, untimed, fastPlan, applyLeft);
        if (stop < count)
            plugin.ApplyHostValuesFrom(values, stop, count, untimed, applyLeft);
    }

    /// Apply with whole groups of four values at once first (LeanGroups).
    [[gnu::target("avx2,fma"), gnu::noinline]] static void ApplyWide(ZeAudioPluginBase& plugin,
                                                                     const ZeHostParameterValue* values, int32_t count)
    {
        const bool untimed = !plugin.m_sampleAccurateEvents || plugin.m_asleep;
        const uint64_t fastPlan = (HostPlanGeneration() << 2) + ZeAudioPluginBase::kLaneFast;
        bool applyLeft = false;
        const int32_t stop = LeanGroups(plugin, values, 0, count, untimed, fastPlan, applyLeft);
        if (stop < count)
            plugin.ApplyHostValuesFrom(values, stop, count, untimed, applyLeft);
    }

    [[gnu::target("fma"), gnu::noinline]] static void ApplyFused(ZeAudioPluginBase& plugin,
                                                                 const ZeHostParameterValue* values, int32_t count)
    {
        Apply(plugin, values, count);
    }

    [[gnu::noinline]] static void ApplyPlain(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values,
                                             int32_t count)
    {
        Apply(plugin, values, count);
    }

    /// ZeAudioPluginBase::SetLeanValueFromHost.
    [[gnu::always_inline]] static inline bool OneValue(ZeAudioPluginBase& plugin, int32_t position, int32_t index,
                                                       double value)
    {
        if (static_cast<uint32_t>(index) >= Limit(plugin) || position >= 1 ||
            plugin.m_awaitingFirstBlock.load(std::memory_order_relaxed))
            return false;
        // A lane of this generation, of any kind: the parameter is of a plain floating class with
        // its binding of the plain law, listed here, not immediate.
        const Lane& lane = plugin.m_hostLanes[static_cast<size_t>(index)];
        if ((lane.plan >> 2) != HostPlanGeneration() || (lane.plan & 3) == 0)
            return false;
        ZeDoubleParameter& parameter = *lane.parameter;
        ZeValueBindingDouble& binding = parameter.GetDoubleBinding();
        const bool changed = binding.SetNormalizedPlain(value);
        parameter.PostChangeEvent();
        if (!changed)
            return true;
        try
        {
            const double taken = binding.GetValue();
            // The process lock as ZeLockGuard takes it (waiting when it is busy), without the
            // guard's calls; free or held by this thread already, inline.
            auto& lock = *plugin.m_processLock;
            if (!lock.TryLockInline() && !lock.Lock(true, 1, false))
                throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
            try
            {
                ZeAudioPluginBase::ApplyPlainEditAgain(parameter, binding, value, taken);
            }
            catch (...)
            {
                lock.UnlockInline();
                throw;
            }
            lock.UnlockInline();
        }
        catch (...)
        {
            plugin.KeepFailedEdit(index, value);
        }
        return true;
    }

    [[gnu::target("fma"), gnu::noinline]] static bool OneValueFused(ZeAudioPluginBase& plugin, int32_t position,
                                                                    int32_t index, double value)
    {
        return OneValue(plugin, position, index, value);
    }

    [[gnu::noinline]] static bool OneValuePlain(ZeAudioPluginBase& plugin, int32_t position, int32_t index,
                                                double value)
    {
        return OneValue(plugin, position, index, value);
    }

    /// The first call: picks the copy for the processor, which takes every later call.
    static void Choose(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values, int32_t count)
    {
        ZeAudioPluginBase::s_applyBlockValues = WideVectors()        ? &ApplyWide
                                                : FusedMultiplyAdd() ? &ApplyFused
                                                                     : &ApplyPlain;
        ZeAudioPluginBase::s_applyBlockValues(plugin, values, count);
    }
};

void (*ZeAudioPluginBase::s_applyBlockValues)(ZeAudioPluginBase&, const ZeHostParameterValue*,
                                              int32_t) = &ZeHostValueBlocks::Choose;

inline int32_t ZeAudioPluginBase::ApplyLeanHostValues(const ZeHostParameterValue* values, int32_t first,
                                                      int32_t count, bool untimed, uint64_t plan,
                                                      bool& applyLeft) noexcept
{
    if (WideVectors())
        return ZeHostValueBlocks::LeanWide(*this, values, first, count, untimed, plan, applyLeft);
    return FusedMultiplyAdd() ? ZeHostValueBlocks::LeanFused(*this, values, first, count, untimed, plan, applyLeft)
                              : ZeHostValueBlocks::LeanPlain(*this, values, first, count, untimed, plan, applyLeft);
}

bool ZeAudioPluginBase::SetLeanValueFromHost(int32_t position, int32_t index, double value)
{
    return FusedMultiplyAdd() ? ZeHostValueBlocks::OneValueFused(*this, position, index, value)
                              : ZeHostValueBlocks::OneValuePlain(*this, position, index, value);
}

void ZeAudioPluginBase::ApplyHostValuesFrom(const ZeHostParameterValue* values, int32_t i, int32_t count, bool untimed,
                                            bool applyLeft)
{
    while (i < count)
    {
        // The bounds and the generation are read again after each value of the general way and
        // each run of handlers: a handler may have emptied the list or changed handlers.
        const uint64_t generation = HostPlanGeneration();
        const ZeHostParameterValue& v = values[i];
        ++i;
        const uint32_t index = static_cast<uint32_t>(v.index);
        if (applyLeft)
        {
            // The lean way set this one already and left its apply.
            try
            {
                ApplyPlainEditNow(*m_records[index]->parameter, v.value);
            }
            catch (...)
            {
                KeepFailedEdit(v.index, v.value);
            }
        }
        else if (index < static_cast<uint32_t>(m_hostInterface != nullptr ? GetParameterCount() : GetRecordCount()) &&
                 index < m_records.size() && (untimed || v.position < 1))
        {
            Parameter& record = *m_records[index];
            ZeParameter& parameter = *record.parameter;
            const ZeAudioPluginBase* hostOwner = parameter.GetHostOwner();
            ZeValueBindingDouble* plain =
                hostOwner == nullptr || hostOwner == this ? PlainHostBinding(record) : nullptr;
            if (plain != nullptr && !parameter.HasFlag(ZeParameterFlag::Immediate))
            {
                const bool changed = plain->SetNormalizedPlain(v.value);
                MakeHostLane(index, record, plain, generation);
                parameter.PostChangeEvent();
                if (changed)
                {
                    try
                    {
                        ApplyPlainEditNow(parameter, v.value);
                    }
                    catch (...)
                    {
                        KeepFailedEdit(v.index, v.value);
                    }
                }
            }
            else
            {
                SetParameterFromHost_Locked(&v, 1, ProcessLock::Held);
            }
        }
        else
        {
            SetParameterFromHost_Locked(&v, 1, ProcessLock::Held);
        }
        applyLeft = false;
        const uint64_t plan = (HostPlanGeneration() << 2) + kLaneFast;
        i = ApplyLeanHostValues(values, i, count, untimed, plan, applyLeft);
    }
}

void ZeAudioPluginBase::KeepHostValues(const ZeHostParameterValue* values, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        KeepPendingHostValue(values[i].index, values[i].value);
}

void ZeAudioPluginBase::SetParameterSmoothly(int32_t index, double value)
{
    const uint64_t now = Milliseconds();
    const uint64_t last = m_lastProcessTime.load();
    const uint64_t difference = now > last ? now - last : last - now;
    if (difference < 1025)
    {
        SetParameterEdited(m_editRampLength, index, value);
        return;
    }
    CancelParameterEvents(index);
    if (Parameter* record = GetRecord(index))
        record->parameter->ApplyNormalizedValue(value);
}

// [SECTION] timed events and the MIDI queue ---------------------------------------------------------------

double ZeParameterEventNode::ValueNow() const noexcept
{
    const Breakpoint& a = breakpoints[0];
    const Breakpoint& b = breakpoints[1];
    if (a.position > 0)
        return a.value;
    const double span = static_cast<double>(b.position) - a.position;
    if (span <= 0.0)
        return b.value;
    double v = a.value + std::min(span, -static_cast<double>(a.position)) * (b.value - a.value) / span;
    if (v > 1.0)
        v = 1.0;
    if (v < 0.0)
        v = 0.0;
    return v;
}

void ZeAudioPluginBase::ApplyValueNow(int32_t index, double value)
{
    if (Parameter* record = GetRecord(index))
        record->parameter->ApplyNormalizedValue(value);
}

void ZeAudioPluginBase::RetireNode(size_t i)
{
    ZeParameterEventNode* node = m_activeNodes[i];
    m_activeNodes.erase(m_activeNodes.begin() + static_cast<std::ptrdiff_t>(i));
    m_freeNodes.insert(m_freeNodes.begin(), node);
}

void ZeAudioPluginBase::SetParameterEdited(int32_t position, int32_t index, double value)
{
    SetParameterEdited(position, index, value, ProcessLock::Take);
}

void ZeAudioPluginBase::SetParameterEdited(int32_t position, int32_t index, double value, ProcessLock lock)
{
    try
    {
        if (lock == ProcessLock::Held)
        {
            SetParameterEdited_Locked(position, index, value);
            return;
        }
        ZeLockGuard guard(*m_processLock, true, 1);
        SetParameterEdited_Locked(position, index, value);
    }
    catch (...)
    {
        KeepFailedEdit(index, value);
    }
}

void ZeAudioPluginBase::KeepFailedEdit(int32_t index, double value) noexcept
{
    try
    {
        throw;
    }
    catch (const ZeException&)
    {
        // A change that cannot be timed now is not lost: it becomes the value of the next block.
        KeepPendingHostValue(index, value);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::SetParameterEdited");
    }
}

void ZeAudioPluginBase::SetParameterEdited_Locked(int32_t position, int32_t index, double value)
{
    Parameter* record = GetRecord(index);
    if (record == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    if (position < 1 || !m_sampleAccurateEvents || m_asleep)
    {
        ApplyEditNow(*parameter, value);
        return;
    }
    if (position == kEndOfBlock)
        m_endOfBlockPending = true;
    else
        position = position * m_positionScale + m_positionOffset;
    const double current = parameter->GetAppliedValue();
    for (ZeParameterEventNode* node : m_activeNodes)
    {
        if (node->parameterIndex != index)
            continue;
        int32_t k;
        if (position == kEndOfBlock)
            k = 1;
        else if (node->count >= 64)
            k = 63;
        else
        {
            k = node->count;
            for (int32_t j = 0; j < node->count; ++j)
                if (node->breakpoints[j].position >= position)
                {
                    k = j;
                    break;
                }
            if (k + 1 < node->count && node->breakpoints[k].position == position)
                ++k;
            node->count = static_cast<int8_t>(k + 1);
        }
        node->breakpoints[k] = {position, value};
        return;
    }
    if (std::fabs(current - value) < 1e-8)
        return;
    ZeParameterEventNode* node;
    if (!m_freeNodes.empty())
    {
        node = m_freeNodes.front();
        m_freeNodes.erase(m_freeNodes.begin());
    }
    else
    {
        m_nodeStore.push_back(std::make_unique<ZeParameterEventNode>());
        node = m_nodeStore.back().get();
    }
    m_activeNodes.push_back(node);
    node->parameterIndex = index;
    node->count = 2;
    node->fine = parameter->HasFlag(ZeParameterFlag::FineAutomation);
    node->breakpoints[0] = {0, current};
    node->breakpoints[1] = {position, value};
}

void ZeAudioPluginBase::CancelParameterEvents(int32_t index)
{
    ZeLockGuard guard(*m_processLock, true, 1);
    for (size_t i = 0; i < m_activeNodes.size(); ++i)
        if (m_activeNodes[i]->parameterIndex == index)
        {
            RetireNode(i);
            return;
        }
}

void ZeAudioPluginBase::ClearParameterEvents()
{
    ZeLockGuard guard(*m_processLock, true, 1);
    for (ZeParameterEventNode* node : m_activeNodes)
        m_freeNodes.push_back(node);
    m_activeNodes.clear();
    m_remainingBlock = 0;
    m_endOfBlockPending = false;
}

int32_t ZeAudioPluginBase::InterpolationPrepareNodes(int32_t blockLength, int32_t& updateInterval,
                                                     int32_t fineInterval)
{
    try
    {
        int32_t first = std::min(blockLength, updateInterval);
        if (m_activeNodes.empty())
        {
            // Nothing timed: the usual block, with no lock to take.
            if (m_applyEventsAtOnce.load(std::memory_order_relaxed))
                m_applyEventsAtOnce.store(false);
            m_remainingBlock = 0;
            m_endOfBlockPending = false;
            return first;
        }
        if (m_applyEventsAtOnce.load())
        {
            m_applyEventsAtOnce.store(false);
            for (ZeParameterEventNode* node : m_activeNodes)
                ApplyValueNow(node->parameterIndex, node->breakpoints[node->count - 1].value);
            ClearParameterEvents();
            return first;
        }
        const bool pending = m_endOfBlockPending;
        m_endOfBlockPending = false;
        bool fine = false;
        for (ZeParameterEventNode* node : m_activeNodes)
        {
            if (pending && node->breakpoints[1].position == kEndOfBlock)
                node->breakpoints[1].position = blockLength;
            first = std::min(first, node->NextPosition());
            fine = fine || node->fine;
        }
        if (fine)
        {
            updateInterval = fineInterval;
            first = std::min(first, fineInterval);
        }
        for (ZeParameterEventNode* node : m_activeNodes)
            ApplyValueNow(node->parameterIndex, node->ValueNow());
        m_remainingBlock = first < blockLength ? blockLength : 0;
        return first;
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::InterpolationPrepare");
    }
    m_remainingBlock = 0;
    return kEndOfBlock;
}

int32_t ZeAudioPluginBase::InterpolationProcessNodes(int32_t processed, int32_t limit)
{
    try
    {
        for (size_t i = 0; i < m_activeNodes.size();)
        {
            ZeParameterEventNode* node = m_activeNodes[i];
            for (int32_t j = 0; j < node->count; ++j)
                node->breakpoints[j].position -= processed;
            const double v = node->ValueNow();
            ApplyValueNow(node->parameterIndex, v);
            bool retired = false;
            while (node->breakpoints[1].position <= 0)
            {
                if (node->count > 2)
                {
                    std::memmove(&node->breakpoints[0], &node->breakpoints[1],
                                 sizeof(ZeParameterEventNode::Breakpoint) * static_cast<size_t>(node->count - 1));
                    --node->count;
                    continue;
                }
                ApplyValueNow(node->parameterIndex, v);
                RetireNode(i);
                retired = true;
                break;
            }
            if (retired)
                continue;
            limit = std::min(limit, node->NextPosition());
            ++i;
        }
        m_remainingBlock -= processed;
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::InterpolationProcess");
    }
    return limit;
}

void ZeAudioPluginBase::InterpolationFinishNodes()
{
    try
    {
        for (size_t i = 0; i < m_activeNodes.size();)
        {
            ZeParameterEventNode* node = m_activeNodes[i];
            ApplyValueNow(node->parameterIndex, node->ValueNow());
            if (node->count <= 2 && node->breakpoints[1].position <= 0)
                RetireNode(i);
            else
                ++i;
        }
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::InterpolationFinish");
    }
    m_remainingBlock = 0;
}

int32_t ZeAudioPluginBase::GetNextEventPosition() const noexcept
{
    int32_t next = kEndOfBlock;
    for (const ZeParameterEventNode* node : m_activeNodes)
        next = std::min(next, node->NextPosition());
    return next;
}

void ZeAudioPluginBase::ScheduleMIDIEvent(int32_t position, const uint8_t message[4])
{
    try
    {
        if (m_midiQueueBlocked > 0)
            return;
        if (m_midiThru)
            ForwardMIDIToTarget(position, message);
        ZeMIDIQueueEntry entry;
        entry.position = position * m_positionScale + m_positionOffset;
        std::memcpy(entry.bytes, message, 4);
        if (m_midiQueue.size() > 1024)
            m_midiQueue.clear();
        m_midiQueue.push_back(entry);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ScheduleMIDIEvent");
    }
}

// [SECTION] bus names, base set-up and the block toolbox ----------------------------------------------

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
    SetParametersChanged(true);
    {
        ZeGlobalEventLock lock;
        if (OnSetupFinished.GetPendingCount() == 0)
            OnSetupFinished.Post(ZePluginEventArgs{this, 0});
        if (OnParameterLayoutChanged.GetPendingCount() == 0)
            OnParameterLayoutChanged.Post(ZePluginEventArgs{nullptr, 0});
    }
}

void ZeAudioPluginBase::CopyChannels(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount,
                                     int32_t n)
{
    if (srcCount <= 0)
        return;
    for (int32_t i = 0; i < dstCount; ++i)
    {
        const float* from = src[srcCount == dstCount ? i : i % srcCount];
        if (from != dst[i])
            std::memcpy(dst[i], from, sizeof(float) * static_cast<size_t>(n));
    }
}

void ZeAudioPluginBase::AddChannels(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount, int32_t n)
{
    if (srcCount <= 0)
        return;
    for (int32_t i = 0; i < dstCount; ++i)
    {
        const float* from = src[srcCount == dstCount ? i : i % srcCount];
        for (int32_t k = 0; k < n; ++k)
            dst[i][k] += from[k];
    }
}

void ZeAudioPluginBase::ClearChannels(float* const* channels, int32_t count, int32_t n)
{
    for (int32_t i = 0; i < count; ++i)
        std::memset(channels[i], 0, sizeof(float) * static_cast<size_t>(n));
}

void ZeAudioPluginBase::ScaleChannels(float* const* channels, int32_t count, int32_t n, double gain)
{
    const float g = static_cast<float>(gain);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < n; ++k)
            channels[i][k] *= g;
}

void ZeAudioPluginBase::ApplyGainRampToChannels(float* const* src, float* const* dst, int32_t count, int32_t n,
                                                double start, double step)
{
    const float g = static_cast<float>(start);
    const float s = static_cast<float>(step);
    for (int32_t c = 0; c < count; ++c)
    {
        if (std::fabs(step) >= 1e-10)
        {
            for (int32_t k = 0; k < n; ++k)
                dst[c][k] = src[c][k] * (g + static_cast<float>(k) * s);
        }
        else if (std::fabs(start - 1.0) >= 1e-10)
        {
            for (int32_t k = 0; k < n; ++k)
                dst[c][k] = src[c][k] * g;
        }
        else if (src[c] != dst[c])
        {
            std::memcpy(dst[c], src[c], sizeof(float) * static_cast<size_t>(n));
        }
    }
}

void ZeAudioPluginBase::ApplyGainSource(ZeParameter& source, float* const* channels, int32_t count, int32_t n,
                                        double gain)
{
    double start = 0.0;
    double step = 0.0;
    source.GetRamp(n, start, step, gain);
    ApplyGainRampToChannels(channels, channels, count, n, start, step);
}

namespace
{
void WriteMeter(ZeDoubleParameter& meter, double value)
{
    if (!(value <= meter.GetMaximum()))
        value = meter.GetMaximum();
    if (value < meter.GetMinimum())
        value = meter.GetMinimum();
    meter.SetValue(value);
    meter.Snapshot();
    meter.PostChangeEvent();
}
} // namespace

void ZeAudioPluginBase::UpdateMeterPeak(ZeDoubleParameter& meter, double level, int32_t n)
{
    WriteMeter(meter, std::max(meter.GetValue() * std::pow(m_meterRelease, n), level));
}

void ZeAudioPluginBase::UpdateMeterFall(ZeDoubleParameter& meter, double level, int32_t n)
{
    WriteMeter(meter, std::max(meter.GetValue() - m_meterFall * n, level));
}

void ZeAudioPluginBase::UpdateMeterReduction(ZeDoubleParameter& meter, double gain, int32_t n)
{
    const double e = std::exp(meter.GetValue() * 0.11512925464970228);
    const double q = std::max(std::pow(m_meterRelease, n) * (1.0 - e), 1.0 - gain);
    WriteMeter(meter, 20.0 * std::log10(std::max(1e-10, 1.0 - q)));
}

void ZeAudioPluginBase::MixDryWet(ZeDoubleParameter& mix, double& lastMix, float* const* src, float* const* dst,
                                  int32_t n, bool equalPower)
{
    const double m = mix.GetValue();
    const double d = lastMix;
    auto gains = [equalPower](double x, float& wet, float& dry)
    {
        if (equalPower)
        {
            wet = static_cast<float>(std::sin(x * 1.5707963267948966));
            dry = static_cast<float>(std::cos(x * 1.5707963267948966));
        }
        else
        {
            wet = static_cast<float>(x);
            dry = static_cast<float>(1.0 - x);
        }
    };
    if (std::fabs(m - d) >= 1e-10)
    {
        lastMix = m;
        std::vector<float> wet(static_cast<size_t>(n));
        std::vector<float> dry(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            gains(d + k * (m - d) / n, wet[static_cast<size_t>(k)], dry[static_cast<size_t>(k)]);
        for (int32_t c = 0; c < m_activeChannels; ++c)
            for (int32_t k = 0; k < n; ++k)
                dst[c][k] = wet[static_cast<size_t>(k)] * dst[c][k] + dry[static_cast<size_t>(k)] * src[c][k];
        return;
    }
    if (std::fabs(m - 1.0) < 1e-10)
        return;
    float wet = 0.0f;
    float dry = 0.0f;
    gains(m, wet, dry);
    for (int32_t c = 0; c < m_activeChannels; ++c)
        for (int32_t k = 0; k < n; ++k)
            dst[c][k] = wet * dst[c][k] + dry * src[c][k];
}

void ZeAudioPluginBase::MixSum(ZeDoubleParameter& mix, double& lastMix, float* const* src, float* const* dst,
                               int32_t n, bool compensate)
{
    auto gains = [compensate](double m, float& dstGain, float& srcGain)
    {
        double a = std::min(2.0 - m, 1.0);
        double b = std::min(m, 1.0);
        if (compensate)
        {
            const double d = std::fabs(m - 1.0);
            const double k = 0.70710677 * (1.0 - d) + d;
            a *= k;
            b *= k;
        }
        dstGain = static_cast<float>(a);
        srcGain = static_cast<float>(b);
    };
    const double m = mix.GetValue();
    const double from = lastMix;
    float a = 0.0f;
    float b = 0.0f;
    if (std::fabs(m - from) >= 1e-10)
    {
        lastMix = m;
        for (int32_t k = 0; k < n; ++k)
        {
            gains(from + k * (m - from) / n, a, b);
            for (int32_t c = 0; c < m_activeChannels; ++c)
                dst[c][k] = a * dst[c][k] + b * src[c][k];
        }
        return;
    }
    if (std::fabs(m) < 1e-10)
        return;
    gains(m, a, b);
    for (int32_t c = 0; c < m_activeChannels; ++c)
        for (int32_t k = 0; k < n; ++k)
            dst[c][k] = a * dst[c][k] + b * src[c][k];
}

void ZeAudioPluginBase::ApplyStereoWidth(ZeDoubleParameter& width, double& lastWidth, float* const* stereo, int32_t n,
                                         bool compensate)
{
    if (m_activeChannels < 2)
        return;
    auto apply = [stereo, compensate](int32_t k, double w)
    {
        const double c = compensate ? 0.5 / std::sqrt(0.5 * w * w + 0.5) : 0.5;
        const float l = stereo[0][k];
        const float r = stereo[1][k];
        stereo[0][k] = static_cast<float>(c * (1.0 + w) * l + c * (1.0 - w) * r);
        stereo[1][k] = static_cast<float>(c * (1.0 - w) * l + c * (1.0 + w) * r);
    };
    const double value = width.GetValue();
    if (std::fabs(value - lastWidth) >= 1e-10)
    {
        const double from = lastWidth + 1.0;
        const double to = value + 1.0;
        lastWidth = value;
        for (int32_t k = 0; k < n; ++k)
            apply(k, from + k * (to - from) / n);
        return;
    }
    if (std::fabs(value) < 1e-10)
        return;
    for (int32_t k = 0; k < n; ++k)
        apply(k, value + 1.0);
}


void ZeAudioPluginBase::ApplyBalanceConstant(double balance, const float* srcL, const float* srcR, float* dstL,
                                             float* dstR, int32_t n, bool add)
{
    const double b = std::clamp(balance, -1.0, 1.0);
    if (std::fabs(b) >= 1e-10)
    {
        ze::detail::BalanceKernel(1.0, 0.0, b, 0.0, 1.0, srcL, srcR, dstL, dstR, n, add);
        return;
    }
    if (srcL != dstL)
        std::memcpy(dstL, srcL, sizeof(float) * static_cast<size_t>(n));
    if (srcR != dstR)
        std::memcpy(dstR, srcR, sizeof(float) * static_cast<size_t>(n));
}

void ZeAudioPluginBase::ApplyBalance(ZeDoubleParameter& balance, double& lastBalance, const float* srcL,
                                     const float* srcR, float* dstL, float* dstR, int32_t n, bool add)
{
    const double v = balance.GetValue();
    if (std::fabs(v - lastBalance) >= 1e-10)
    {
        const double b0 = std::clamp(lastBalance, -1.0, 1.0);
        const double d = std::clamp(v - lastBalance, -1.0 - b0, 1.0 - b0);
        lastBalance = v;
        ze::detail::BalanceKernel(1.0, 0.0, b0, d / n, 1.0, srcL, srcR, dstL, dstR, n, add);
        return;
    }
    ApplyBalanceConstant(v, srcL, srcR, dstL, dstR, n, add);
}
