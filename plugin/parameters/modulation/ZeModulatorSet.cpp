// ZeModulatorSet: the source base, the name index and active list, the per-voice state blocks and
// the dispatch of voice events and per-block buffers.
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Temporaries of the base ComputeValue live on the stack up to this length, the length of a
// NeedsFullBuffer source's buffer.
constexpr int32_t kStackSamples = ZeModulatorSet::kMaxBlockCapacity;
// Distance from a header to the state behind it. AllocateVoiceState places states by it and
// Release finds them by it, so both must use the same value.
constexpr size_t kHeaderSize = sizeof(ZeModulatorVoiceHeader);

// What GetBuffer gives for a source that is not active for a voice whose own buffer is too short
// for the block: the same zeros for every voice and thread, never written.
alignas(32) float g_sharedZeros[ZeModulatorSet::kMaxBlockCapacity] = {};

// States are placed behind their headers; keeping every size a multiple of 8 keeps every header
// and state aligned for pointers and doubles.
constexpr size_t AlignedStateSize(int32_t size) noexcept
{
    // Rounds up to the next multiple of 8: 12 becomes 16 and 16 stays 16. A source without state
    // takes no room behind its header.
    return size <= 0 ? 0 : (static_cast<size_t>(size) + 7u) & ~size_t{7};
}
} // namespace

// ---- ZeModulationSource ------------------------------------------------------------------------

ZeModulationSource::ZeModulationSource()
{
    // Room made here lets StoreLastValue append on the audio thread without allocating, even
    // before the first count of uses.
    m_lastValues.reserve(kReservedLastValues);
}

ZeModulationSource::~ZeModulationSource() = default;

// The group name is built from m_name as it stands at this call; a name that Add assigns later
// does not change it.
void ZeModulationSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    m_owner = owner;
    // The auxiliary switch: a group switch, unnamed, hidden in the editor, off and never stored;
    // reserved for the concrete sources. It keeps its place among the host's parameters (the
    // host's automation is bound to the places) and ends no group of the editor's layout.
    auto spare = std::make_unique<ZeGroupParameter>();
    spare->Setup(owner, ZeString());
    spare->SetFlag(ZeParameterFlag::Automatable, true);
    spare->SetLayoutFlags(static_cast<uint8_t>(spare->GetLayoutFlags() | ZeGroupParameter::kNested));
    m_spare = std::move(spare);

    // Group "A" with name "B" gives "A - B"; when one of the two is empty the other stands alone,
    // without the separator.
    if (groupText.IsEmpty())
        m_groupName = m_name;
    else if (m_name.IsEmpty())
        m_groupName = groupText;
    else
        m_groupName = ze::detail::JoinTexts(ze::detail::JoinTexts(groupText, ZeString(" - ")), m_name);

    auto enable = std::make_unique<ZeSwitchParameter>();
    enable->SetupSwitch(owner, ZeString("Enable"), ZeString("Enable"), ZeString(), true);
    enable->SetFlag(ZeParameterFlag::Immediate, true);
    // Store writes this switch itself, among the source's own entries, so it is not flagged as a
    // stored parameter.
    enable->SetFlag(ZeParameterFlag::Stored, false);
    enable->SetFlag(ZeParameterFlag::Automatable, false);
    enable->SetFlag(ZeParameterFlag::MarksOwner, false);
    if (!m_groupName.IsEmpty())
        enable->PrefixName(m_groupName);
    m_enable = std::move(enable);
    // Switching the source takes effect at the next frame tick: the change handler recounts the uses.
    ZeModulationSource* self = this;
    // The set is looked up when the event fires, so a source may be set up before it joins a set.
    m_enable->OnChange.AddHandler(this,
                                  [self](ZeParameterEventArgs&)
                                  {
                                      if (self->m_set != nullptr)
                                          self->m_set->UpdateActiveModulators();
                                  });
}

// Gives back room that an earlier, larger use had claimed and returns to the starting reserve. The
// lock keeps StoreLastValue from touching the list while its memory is replaced. BindEngine calls
// this before its recount, which then makes the room larger again where needed.
void ZeModulationSource::ClearLastValues()
{
    ZeLockGuard guard(m_lock, true, 1);
    m_lastValues.clear();
    m_lastValues.shrink_to_fit();
    m_lastValues.reserve(kReservedLastValues);
}

void ZeModulationSource::ReserveLastValues(int32_t targets)
{
    // Rounding to a power of two spares a new allocation at each small rise: 20 targets ask for 32
    // entries, as long as the minimum reserve is not larger. The room only grows here;
    // ClearLastValues is what shrinks it.
    const size_t wanted = std::bit_ceil(static_cast<size_t>(std::max(targets, kReservedLastValues)));
    ZeLockGuard guard(m_lock, true, 1);
    if (m_lastValues.capacity() < wanted)
        m_lastValues.reserve(wanted);
}

// Size 0 means no per-voice state: AllocateVoiceState reserves only the header, and Release runs
// no state destructor. A source that overrides this must give the same size with and without
// memory.
int32_t ZeModulationSource::InitVoiceState(void* /*memory*/)
{
    return 0;
}

void ZeModulationSource::VoiceStart(ZeVoiceModulationState*, ZeModulationVoiceState*)
{
}
void ZeModulationSource::VoiceNoteOff(ZeVoiceModulationState*, ZeModulationVoiceState*)
{
}
void ZeModulationSource::VoiceRelease(ZeVoiceModulationState*, ZeModulationVoiceState*)
{
}
void ZeModulationSource::VoiceRetrigger(ZeVoiceModulationState*, ZeModulationVoiceState*)
{
}
void ZeModulationSource::VoiceStop(ZeVoiceModulationState*, ZeModulationVoiceState*)
{
}
void ZeModulationSource::ProcessGlobal(int32_t)
{
}
void ZeModulationSource::ProcessVoice(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t)
{
}

bool ZeModulationSource::IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t)
{
    return false;
}

bool ZeModulationSource::IsPerTarget()
{
    return false;
}

bool ZeModulationSource::IsSettledBeforeTheVoiceRenders()
{
    return true;
}

// Fallback for sources that only render: it renders the block into a stack buffer and takes the
// first sample, so the result is the value at the start of the block. The length is clamped, so a
// request for 0 samples still renders one. The first sample is cleared beforehand in case Render
// writes nothing.
double ZeModulationSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state,
                                        ZeParameter* target, int32_t samples)
{
    alignas(32) float buffer[kStackSamples];
    buffer[0] = 0.0f;
    Render(voice, state, target, buffer, std::clamp(samples, 1, kStackSamples));
    return buffer[0];
}

// For a per-target source a target without an entry falls back to m_lastValue, which
// StoreLastValue does not update for such sources. This side waits for the lock, while the audio
// side only tries it.
double ZeModulationSource::GetLastValue(ZeParameter* target)
{
    if (!IsPerTarget())
        return m_lastValue;
    ZeLockGuard guard(m_lock, true, 1);
    for (const LastValue& entry : m_lastValues)
        if (entry.target == target)
            return entry.value;
    return m_lastValue;
}

void ZeModulationSource::Store(ZeStoreContext& context)
{
    // The switch exists only after Setup; before that there is nothing to store.
    if (m_enable != nullptr)
        m_enable->StoreNamed_Bool(context, m_enable->GetShortName());
}

bool ZeModulationSource::QueryFlag()
{
    return false;
}

void ZeModulationSource::SetChainEnd(ZeAudioPluginBase*)
{
}
void ZeModulationSource::Refresh()
{
}

bool ZeModulationSource::HasEditor()
{
    return false;
}

bool ZeModulationSource::UpdateParameterSet()
{
    return false;
}

void ZeModulationSource::RegisterParameterSet(ZeAudioPluginBase*)
{
}

int32_t ZeModulationSource::CountOwnParameterUses(const ZeModulatorSet&)
{
    return 0;
}

void ZeModulationSource::Actualise(ZeAudioPlugin&)
{
}

void ZeModulationSource::AfterLoad()
{
}

bool ZeModulationSource::ReadMovesState() const noexcept
{
    return true;
}

bool ZeModulationSource::IsOldStateVersion(int32_t version) noexcept
{
    // The bound itself counts as old and 0xF0200 does not. The version written now is excluded by
    // name, so a state just saved is not taken for an old one even if its number lies below the
    // bound.
    return version <= 0xF01FF && version != ZePluginSharedState::kWrittenVersion;
}

// Without a set the source counts as unused. With one, the modulations are asked directly instead
// of reading m_useCount, so the answer does not depend on a recount having run since the load.
bool ZeModulationSource::IsUnusedAfterOldLoad() const
{
    if (m_owner == nullptr || !IsOldStateVersion(m_owner->GetSharedState().storedVersion))
        return false;
    return m_set == nullptr || !m_set->IsSourceUsed(this);
}

ZeControl* ZeModulationSource::CreateGUIButton(ZeControl*)
{
    return nullptr;
}

bool ZeModulationSource::IsEnabled() const noexcept
{
    // A source that has not been set up has no switch and counts as enabled.
    return m_enable == nullptr || m_enable->IsOn();
}

// Keeps the value for display, from a voice that is marked as reporting. The result is the entry's
// index for a per-target source, but 0 is also the answer when nothing was kept or the source has
// a single value, so 0 alone does not prove that an entry exists.
int32_t ZeModulationSource::StoreLastValue(ZeVoiceModulationState* voice, ZeParameter* target, double value)
{
    if (voice == nullptr || !voice->reporting)
        return 0;
    if (!IsPerTarget())
    {
        m_lastValue = value;
        return 0;
    }
    // The audio thread only tries the lock: the display misses a value rather than waiting.
    if (!m_lock.Lock(false, 1, false))
        return 0;
    int32_t index = -1;
    for (size_t i = 0; i < m_lastValues.size() && index < 0; ++i)
        if (m_lastValues[i].target == target)
            index = static_cast<int32_t>(i);
    if (index < 0)
    {
        // The room was made on the set-up side, one entry per use; a block never grows it, so a
        // target beyond it goes without a shown value of its own.
        if (m_lastValues.size() == m_lastValues.capacity())
        {
            m_lock.Unlock(1);
            return 0;
        }
        m_lastValues.push_back({target, 0.0});
        index = static_cast<int32_t>(m_lastValues.size() - 1);
    }
    m_lastValues[static_cast<size_t>(index)].value = value;
    m_lock.Unlock(1);
    return index;
}

double ZeModulationSource::GetSampleRate() const noexcept
{
    // The fallback covers a source outside a set and a rate not known yet, so callers can divide
    // by the result.
    return m_set != nullptr && m_set->GetTimeInfo().sampleRate > 0.0 ? m_set->GetTimeInfo().sampleRate : 48000.0;
}

// ---- voice state -------------------------------------------------------------------------------

ZeModulatorVoiceHeader::~ZeModulatorVoiceHeader()
{
    // The buffer comes from the aligned form of new, so it must go back through the delete with
    // the same alignment.
    if (buffer != nullptr)
        ::operator delete[](buffer, std::align_val_t{32});
}

// The new buffer is obtained before the old one is freed, so a failure leaves buffer, capacity and
// size as they were. Samples are not carried over: after a change of capacity the contents are
// undefined until something renders into them. A length of 0 or less frees the buffer.
bool ZeModulatorVoiceHeader::Resize(int32_t samples) noexcept
{
    samples = std::max(samples, 0);
    if (samples == capacity)
        return true;
    float* sized = nullptr;
    if (samples > 0)
    {
        sized = static_cast<float*>(
            ::operator new[](static_cast<size_t>(samples) * sizeof(float), std::align_val_t{32}, std::nothrow));
        if (sized == nullptr)
            return false;
    }
    if (buffer != nullptr)
        ::operator delete[](buffer, std::align_val_t{32});
    buffer = sized;
    capacity = samples;
    size = std::min(size, samples);
    return true;
}

// Never allocates, which is what lets GetBuffer call it while a block is processed. It answers
// null when the reserved room is too short; size remembers the longest length taken so far.
float* ZeModulatorVoiceHeader::Take(int32_t samples) noexcept
{
    if (buffer == nullptr || samples > capacity)
        return nullptr;
    size = std::max(size, samples);
    return buffer;
}

// Takes four draws from the voice's seed. The order and number of draws matter, because every
// later random value of the voice follows from them.
void ZeDriftPoints::Initialize(ZeVoiceModulationState& voice) noexcept
{
    p0 = static_cast<float>(voice.NextUniform());
    p1 = static_cast<float>(voice.NextUniform());
    p2 = static_cast<float>(voice.NextUniform());
    p3 = static_cast<float>(voice.NextUniform());
    phase = 0.0;
}

ZeVoiceModulationState::ZeVoiceModulationState()
{
    // The context points back at this object, so the link holds only while the object stays at its
    // address.
    context.modulation = this;
    m_drift.reserve(kInlineDriftEntries);
}

ZeVoiceModulationState::~ZeVoiceModulationState()
{
    // A borrowed state must not free the block; whoever owns the block does.
    if (!borrowed)
        Release();
}

// Headers and states were constructed in place inside one raw block, so each is destroyed by hand
// before the block is freed as a whole. The state goes first, because the flag saying that it
// exists lives in the header. It is destroyed through its base class, which must therefore lie at
// the very start of every state. The drift entries are not part of the block and stay.
void ZeVoiceModulationState::Release() noexcept
{
    if (m_block == nullptr)
        return;
    const int32_t n = m_sourceCount;
    m_sourceCount = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        ZeModulatorVoiceHeader* header = m_table[i];
        if (header->hasState != 0)
            reinterpret_cast<ZeModulationVoiceState*>(reinterpret_cast<char*>(header) + kHeaderSize)
                ->~ZeModulationVoiceState();
        header->~ZeModulatorVoiceHeader();
    }
    ::operator delete (m_block, std::align_val_t{32});
    m_block = nullptr;
    m_table = nullptr;
    m_activeList = nullptr;
    m_activeMask = nullptr;
    m_activeCount = 0;
}

void ZeVoiceModulationState::SetSeed(uint64_t value) noexcept
{
    // The seed is cut to the generator's state width, and the context gets the same start value.
    // Later draws advance only the voice's own seed.
    seed = value & ZeRandom::kMask;
    context.seed = seed;
}

uint32_t ZeVoiceModulationState::NextRandom() noexcept
{
    seed = ZeRandom::Step(seed);
    // The low 16 bits of the state are dropped; bits 16 to 47 form the result.
    return static_cast<uint32_t>(seed >> 16);
}

double ZeVoiceModulationState::NextUniform() noexcept
{
    // The result lies in 0 up to but not including 1: the remainder is at most 4294967294, and a
    // draw of 4294967295 wraps to 0.
    return static_cast<double>(NextRandom() % 4294967295u) / 4294967295.0;
}

bool ZeVoiceModulationState::ReserveDriftEntries(int32_t count) noexcept
{
    // The function is noexcept, so an allocation failure must be caught here or it would end the
    // program. The entries already present are untouched by a failed reserve.
    try
    {
        m_drift.reserve(static_cast<size_t>(std::max(count, 0)));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

// Hands out entries by order of asking: ProcessVoice rewinds the cursor, so the first asker of
// each block gets the first entry again. A modulation therefore keeps its own drift only while the
// askers come in the same order. The pointer holds until the list is reserved larger.
ZeDriftPoints* ZeVoiceModulationState::NextDriftEntry() noexcept
{
    if (static_cast<size_t>(m_driftCursor) >= m_drift.size())
    {
        // The room was made on the set-up side: a block appends within it and never grows it. A
        // sub-block asking for more entries than that leaves its last askers without drift (they
        // draw nothing from the seed either), rather than allocating here.
        if (m_drift.size() == m_drift.capacity())
            return nullptr;
        ZeDriftPoints entry;
        entry.Initialize(*this);
        m_drift.push_back(entry);
    }
    return &m_drift[static_cast<size_t>(m_driftCursor++)];
}

// ---- ZeModulatorSet: names, uses and storage ------------------------------------------------------

std::u16string ZeModulatorSet::Key(const ZeString& name)
{
    // Only A to Z are folded, so "LFO 1" and "lfo 1" share a key, while letters outside ASCII must
    // match exactly.
    std::u16string key;
    key.reserve(static_cast<size_t>(name.Length()));
    for (int32_t i = 0; i < name.Length(); ++i)
    {
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        key.push_back(c);
    }
    return key;
}

void ZeModulatorSet::Add(ZeModulationSource* source, const ZeString& name, const ZeString& description,
                         const ZeString& group)
{
    // The limit follows from the voice's active list, which keeps source indices in single bytes,
    // 0 to 255.
    ZE_ASSERT(source != nullptr && GetCount() < kMaxSources && "a set serves at most 256 sources");
    source->m_name = name;
    source->m_description = description;
    source->m_groupText = group;
    source->m_set = this;
    // The set keeps a plain pointer and does not delete the source. FindByName does not see the
    // new source until RebuildNameIndex has run.
    m_sources.push_back(source);
}

int32_t ZeModulatorSet::FindByName(const ZeString& name) const
{
    auto found = m_names.find(Key(name));
    if (found != m_names.end())
        return found->second;
    // The full name was tried first, so a source whose own name starts with "Note " wins.
    // Otherwise "Note Velocity" is looked up as "velocity". The minimum length of 6 guarantees at
    // least one character after the prefix.
    if (name.Length() >= 6 && name.CompareNoCase(0, ZeString("Note "), 0, 5) == 0)
    {
        ZeString word = name.Mid(5, name.Length() - 5);
        std::u16string key = Key(word);
        // The key is lower case already; the capital first letter only matters to case-sensitive
        // readers, so the same key finds the source.
        found = m_names.find(key);
        if (found != m_names.end())
            return found->second;
    }
    return -1;
}

void ZeModulatorSet::RebuildNameIndex()
{
    m_names.clear();
    // Room for every source is made here, so that filling the active list later does not have to
    // reallocate it.
    m_active.reserve(m_sources.size());
    if (m_names.bucket_count() < 32)
        m_names.rehash(32);
    // The stored numbers are positions in m_sources, so the index is valid only until the order of
    // the sources changes.
    for (size_t i = 0; i < m_sources.size(); ++i)
        m_names.emplace(Key(m_sources[i]->m_name), static_cast<int32_t>(i));
}

// Recounts which sources are in use. Counts are gathered in m_useAccumulator and reach m_useCount
// only when all are complete, so the published count does not pass through zero during a recount.
// Voices already sounding keep the active list they were started with.
void ZeModulatorSet::UpdateActiveModulators()
{
    for (ZeModulationSource* source : m_sources)
        source->m_useAccumulator = 0;
    int32_t modulations = 0;
    if (m_engine != nullptr)
        for (ZeParameter* parameter : m_engine->GetParameterList())
            if (ZeParameterModulation* modulation = parameter->GetModulation())
                if (modulation->GetModulatorSet() == this)
                {
                    // Modulations that belong to another set are skipped: they raise neither this
                    // set's uses nor its drift reserve.
                    modulation->CountUses();
                    ++modulations;
                }
    // Uses by the sources' own parameters count as modulations too, and so enlarge the drift
    // reserve of each voice.
    for (ZeModulationSource* source : m_sources)
        modulations += source->CountOwnParameterUses(*this);
    m_active.clear();
    m_modulationCount = modulations;
    for (ZeModulationSource* source : m_sources)
    {
        source->m_useCount = source->m_useAccumulator;
        // Every use may be a target of its own: the audio side then finds room for its last value.
        source->ReserveLastValues(source->m_useCount);
        if (source->m_useCount > 0 || source->HasFlag(kModulationSourceAlwaysActive))
            m_active.push_back(source);
    }
    ZeModulatorSetEventArgs args{this};
    // Posted last, so that handlers see the finished counts and the new active list.
    OnActiveChanged.Post(args);
}

ZeModulatorSet::~ZeModulatorSet()
{
    // The engine holds a pointer to this set, which must be gone from its list before the set is.
    if (m_engine != nullptr)
        m_engine->RemoveModulatorSet(this);
}

// Clears the link without calling back into the engine, after which neither the destructor nor
// BindEngine reaches for it. A call from an engine that is not the bound one changes nothing.
void ZeModulatorSet::ForgetEngine(const ZeAudioPluginBase* engine) noexcept
{
    if (m_engine == engine)
        m_engine = nullptr;
}

void ZeModulatorSet::BindEngine(ZeAudioPluginBase* engine)
{
    // Binding the same engine again skips the registration, but the owners, last values and uses
    // below are still renewed.
    if (m_engine != engine)
    {
        if (m_engine != nullptr)
            m_engine->RemoveModulatorSet(this);
        if (engine != nullptr)
            engine->AddModulatorSet(this);
    }
    m_engine = engine;
    for (ZeModulationSource* source : m_sources)
    {
        source->m_owner = engine;
        source->ClearLastValues();
    }
    // The recount walks the parameter list of m_engine, so it has to come after the new engine is
    // in place.
    UpdateActiveModulators();
}

void ZeModulatorSet::Store(ZeStoreContext& context)
{
    for (ZeModulationSource* source : m_sources)
    {
        ZeString name = source->m_name;
        name.KeepAlphanumeric();
        ZeXMLElement* item = context.element->FindOrAddSubItem(name);
        ZeStoreContext sub = context.Sub(item);
        sub.flags = context.flags;
        source->Store(sub);
        // The element was created on demand, even when loading, so one that stayed empty is taken
        // out again and a source without data leaves no trace.
        if (item->GetAttributeCount() == 0 && item->GetSubItemCount() == 0)
            context.element->RemoveSubItem(item);
    }
}

bool ZeModulatorSet::QueryFlag()
{
    bool any = false;
    // The call stands left of the "or", so every source is asked even after one has answered true.
    for (ZeModulationSource* source : m_sources)
        any = source->QueryFlag() || any;
    return any;
}

void ZeModulatorSet::SetChainEnd()
{
    // Engines are not linked into chains yet: the set's own engine ends its chain.
    for (ZeModulationSource* source : m_sources)
        source->SetChainEnd(m_engine);
}

void ZeModulatorSet::RefreshAll()
{
    for (ZeModulationSource* source : m_sources)
        source->Refresh();
}

bool ZeModulatorSet::UpdateParameterSet()
{
    // Every source runs, whatever the others answered.
    bool changed = false;
    for (ZeModulationSource* source : m_sources)
        changed = source->UpdateParameterSet() || changed;
    return changed;
}

void ZeModulatorSet::RegisterParameterSet(ZeAudioPluginBase* plugin)
{
    for (ZeModulationSource* source : m_sources)
        source->RegisterParameterSet(plugin);
}

void ZeModulatorSet::Actualise(ZeAudioPlugin& root)
{
    for (ZeModulationSource* source : m_sources)
        source->Actualise(root);
}

void ZeModulatorSet::AfterLoad()
{
    for (ZeModulationSource* source : m_sources)
        source->AfterLoad();
}

// Looks only at modulations on the engine's parameters; uses that sources report through
// CountOwnParameterUses are not considered. Without an engine nothing is used.
bool ZeModulatorSet::IsSourceUsed(const ZeModulationSource* source) const
{
    if (m_engine != nullptr)
        for (ZeParameter* parameter : m_engine->GetParameterList())
            if (ZeParameterModulation* modulation = parameter->GetModulation())
                if (modulation->GetModulatorSet() == this && modulation->UsesSource(source))
                    return true;
    return false;
}

// ---- ZeModulatorSet: per voice -------------------------------------------------------------------

void ZeModulatorSet::AllocateVoiceState(ZeVoiceModulationState& voice)
{
    // Frees the states of an earlier layout first. The drift entries survive this, so a voice that
    // is laid out again keeps its drift points.
    voice.Release();
    const size_t n = m_sources.size();
    // One bit per source, rounded up to whole bytes. With 10 sources the table takes 80 bytes, the
    // list 10 and the mask 2, together 92, so the headers begin at byte 96.
    const size_t maskBytes = (n + 7) / 8;
    // Table, active list and mask first; the headers start at the next multiple of 8.
    const size_t headerStart = (8 * n + n + maskBytes + 7) & ~size_t{7};
    size_t total = headerStart;
    // Asks for sizes only. The second round below must get the same sizes, or the headers and
    // states would run past the block.
    for (ZeModulationSource* source : m_sources)
        total += kHeaderSize + AlignedStateSize(source->InitVoiceState(nullptr));
    // At least 8 bytes are requested, so a set without sources still gives the voice a block, and
    // a block is what marks it as laid out. Release must free it with the same alignment.
    void* block = ::operator new (std::max<size_t>(total, 8), std::align_val_t{32});
    std::memset(block, 0, total);
    char* base = static_cast<char*>(block);
    voice.m_block = block;
    voice.m_table = reinterpret_cast<ZeModulatorVoiceHeader**>(base);
    voice.m_activeList = reinterpret_cast<uint8_t*>(base + 8 * n);
    voice.m_activeMask = voice.m_activeList + n;
    voice.m_activeCount = 0;
    char* at = base + headerStart;
    for (size_t i = 0; i < n; ++i)
    {
        auto* header = new (at) ZeModulatorVoiceHeader();
        voice.m_table[i] = header;
        // Counted at once so that a failing source below leaves a block the voice can destroy.
        voice.m_sourceCount = static_cast<uint16_t>(i + 1);
        ZeModulationSource* source = m_sources[i];
        header->hasState = 1;
        const int32_t size = source->InitVoiceState(at + kHeaderSize);
        // Decides whether Release runs a destructor behind this header, so a source must report a
        // size above 0 exactly when it constructed a state.
        header->hasState = size > 0 ? 1 : 0;
        at += kHeaderSize + AlignedStateSize(size);
    }
    voice.m_sourceCount = static_cast<uint16_t>(n);
    ReserveVoiceBuffers(voice);
}

void ZeModulatorSet::SetBlockCapacity(int32_t samples) noexcept
{
    // Only remembers the length: voices get buffers of the new size when ReserveVoiceBuffers next
    // runs for them.
    m_blockCapacity = std::clamp(samples, 1, kMaxBlockCapacity);
}

int32_t ZeModulatorSet::GetDriftReserve() const noexcept
{
    // One entry per counted modulation, so each can have drift of its own within a block, but not
    // fewer than the room a voice starts with.
    return std::max(m_modulationCount, ZeVoiceModulationState::kInlineDriftEntries);
}

void ZeModulatorSet::ReserveVoiceBuffers(ZeVoiceModulationState& voice) noexcept
{
    // Without memory the voice keeps the room it had; the modulations beyond it go without drift.
    voice.ReserveDriftEntries(GetDriftReserve());
    if (voice.m_block == nullptr)
        return;
    // The voice may have been laid out for a different number of sources than the set has now;
    // only indices valid in both are touched.
    const int32_t n = std::min<int32_t>(voice.m_sourceCount, GetCount());
    for (int32_t i = 0; i < n; ++i)
    {
        const ZeModulationSource* source = m_sources[static_cast<size_t>(i)];
        // A source that no modulation uses is not active for a voice started now: it renders
        // nothing, and its zeros need no buffer of the voice's own.
        int32_t samples = 0;
        // Depends on the latest count of uses, so a source that has since come into use gets its
        // buffer only when this runs again for the voice.
        if (source->m_useCount > 0 || source->HasFlag(kModulationSourceAlwaysActive))
            samples = m_blockCapacity;
        if (source->HasFlag(kModulationSourceNeedsFullBuffer))
            samples = std::max(samples, kStackSamples);
        // Without memory the buffer stays as it was; GetBuffer then refuses the longer blocks.
        voice.m_table[i]->Resize(samples);
    }
}

// Fixes which sources the voice will run and starts them in two passes. Sources flagged for an
// early start go first, while the list is being built, so that the others can already rely on them
// in their own VoiceStart. Later recounts do not alter this list.
void ZeModulatorSet::StartVoice(ZeVoiceModulationState& voice) noexcept
{
    // The random points of the drift are kept and only their phase is rewound, so starting a voice
    // takes no draws from the seed here.
    for (ZeDriftPoints& entry : voice.m_drift)
        entry.phase = 0.0;
    if (voice.m_block == nullptr)
        return;
    const int32_t n = voice.m_sourceCount;
    std::memset(voice.m_activeMask, 0, static_cast<size_t>((n + 7) / 8));
    int32_t active = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        ZeModulationSource* source = m_sources[static_cast<size_t>(i)];
        if (source->m_useCount <= 0 && !source->HasFlag(kModulationSourceAlwaysActive))
            continue;
        voice.m_activeList[active++] = static_cast<uint8_t>(i);
        // Source 10 sets bit 2 of byte 1. GetBuffer asks about activity by source, for which the
        // mask avoids a search through the list.
        voice.m_activeMask[i >> 3] |= static_cast<uint8_t>(1u << (i & 7));
        if (source->HasFlag(kModulationSourceNoteStart | kModulationSourceStartFirst))
            source->VoiceStart(&voice, voice.GetSourceState(i));
    }
    voice.m_activeCount = static_cast<uint16_t>(active);
    for (int32_t k = 0; k < active; ++k)
    {
        const int32_t i = voice.m_activeList[k];
        ZeModulationSource* source = m_sources[static_cast<size_t>(i)];
        if (!source->HasFlag(kModulationSourceNoteStart | kModulationSourceStartFirst))
            source->VoiceStart(&voice, voice.GetSourceState(i));
    }
}

// Walks the list fixed at the voice's start, not the set's present one. A source that received
// VoiceStart therefore also receives the later events, even if its last use has been removed
// meanwhile.
#define ZE_FOR_ACTIVE_SOURCES(voice, call)                                                                             \
    for (int32_t k = 0; k < (voice).m_activeCount; ++k)                                                                \
    {                                                                                                                  \
        const int32_t i = (voice).m_activeList[k];                                                                     \
        m_sources[static_cast<size_t>(i)]->call(&(voice), (voice).GetSourceState(i));                                  \
    }

void ZeModulatorSet::NoteOffVoice(ZeVoiceModulationState& voice) noexcept
{
    ZE_FOR_ACTIVE_SOURCES(voice, VoiceNoteOff)
}

void ZeModulatorSet::ReleaseVoice(ZeVoiceModulationState& voice) noexcept
{
    ZE_FOR_ACTIVE_SOURCES(voice, VoiceRelease)
}

void ZeModulatorSet::RetriggerVoice(ZeVoiceModulationState& voice) noexcept
{
    ZE_FOR_ACTIVE_SOURCES(voice, VoiceRetrigger)
}

void ZeModulatorSet::StopVoice(ZeVoiceModulationState& voice) noexcept
{
    ZE_FOR_ACTIVE_SOURCES(voice, VoiceStop)
}

#undef ZE_FOR_ACTIVE_SOURCES

void ZeModulatorSet::ProcessGlobal(int32_t samples) noexcept
{
    // Uses the set's current active list, not a voice's, since this work is done without reference
    // to any voice.
    for (ZeModulationSource* source : m_active)
        source->ProcessGlobal(samples);
}

// Opens a block for the voice and must run before the block's buffers are requested. It rewinds
// the drift cursor and marks each active source's buffer as not rendered; without that, GetBuffer
// would hand out the previous block's samples.
void ZeModulatorSet::ProcessVoice(ZeVoiceModulationState& voice, int32_t samples) noexcept
{
    voice.m_driftCursor = 0;
    for (int32_t k = 0; k < voice.m_activeCount; ++k)
    {
        const int32_t i = voice.m_activeList[k];
        voice.m_table[i]->rendered = 0;
        m_sources[static_cast<size_t>(i)]->ProcessVoice(&voice, voice.GetSourceState(i), samples);
    }
}

// Renders on demand: the first request in a block renders the source, and later requests share the
// result. A per-target source renders again at every request into the same buffer, so a caller
// must use the samples before asking for the next target.
float* ZeModulatorSet::GetBuffer(ZeVoiceModulationState* voice, ZeParameter* target, int32_t source,
                                 int32_t samples) noexcept
{
    if (voice == nullptr || voice->m_block == nullptr || source < 0 || source >= voice->m_sourceCount || samples <= 0)
        return nullptr;
    ZeModulatorVoiceHeader* header = voice->m_table[source];
    ZeModulationSource* modulator = m_sources[static_cast<size_t>(source)];
    // The buffers were sized on the set-up side; a block only takes them.
    float* buffer = header->Take(samples);
    if (!voice->IsActive(source))
    {
        // The cap keeps the mark from wrapping in 16 bits: 65536 would be stored as 0 and read as
        // not rendered.
        header->rendered = static_cast<int16_t>(std::min(samples, 32767));
        // Callers may only read what they get, since these zeros are shared by all voices. A block
        // longer than the shared array gets null.
        if (buffer == nullptr)
            return samples <= kMaxBlockCapacity ? g_sharedZeros : nullptr;
        std::fill(buffer, buffer + samples, 0.0f);
        return buffer;
    }
    if (buffer == nullptr)
        return nullptr;
    // The mark was cleared by ProcessVoice, so a value other than 0 means this block's samples are
    // already there.
    if (header->rendered != 0 && !modulator->IsPerTarget())
        return buffer;
    header->rendered = static_cast<int16_t>(std::min(samples, 32767));
    modulator->Render(voice, voice->GetSourceState(source), target, buffer, samples);
    return buffer;
}

// Gives a single value for the block, without touching the voice's buffer or its rendered mark. A
// switched-off source gives 0 here at once, by its enable switch and not by the voice's active
// mask.
double ZeModulatorSet::GetValue(ZeVoiceModulationState* voice, ZeParameter* target, int32_t source,
                                int32_t samples) noexcept
{
    ZeModulationSource* modulator = GetSource(source);
    if (modulator == nullptr || !modulator->IsEnabled() || voice == nullptr || voice->m_block == nullptr ||
        source >= voice->m_sourceCount)
        return 0.0;
    return modulator->ComputeValue(voice, voice->GetSourceState(source), target, samples);
}
