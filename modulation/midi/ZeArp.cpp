// ZeArp: parameters, reset, banks and store of the arpeggiator, and its per-block step sequencer.
//
// [SECTION] set-up and banks
// [SECTION] store
// [SECTION] the audio thread
#include "modulation/midi/ZeArp.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kRates[10] = {"1/4x",    "1/4x T", "1/8x",    "1/8x T", "1/16x",
                                "1/16x T", "1/32x",  "1/32x T", "1/64x",  "1/64x T"};

ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

constexpr int32_t kPendingCapacity = 1024;
constexpr size_t kQueueRoom = 2048;

/// The tempo's binding: "{0} bpm", "Off" at the minimum, on the fourth-power control curve.
class ZeArpTempoBinding final : public ZeValueBinding_TempoOffAtMin
{
public:
    using ZeValueBinding_TempoOffAtMin::ZeValueBinding_TempoOffAtMin;

    double WarpPosition(double position) override { return std::sqrt(std::sqrt(std::max(position, 0.0))); }
    double UnwarpPosition(double position) override { return (position * position) * (position * position); }
    void UnwarpPositions(double* positions, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            positions[i] = UnwarpPosition(positions[i]);
    }
    void UnwarpPositions(float* positions, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            positions[i] = static_cast<float>(UnwarpPosition(positions[i]));
    }
};
} // namespace

ZeArpTempoParameter::ZeArpTempoParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    SetBinding(std::make_unique<ZeArpTempoBinding>(ZeValueRef<double>(&Bound()), 10.0, 3200.0));
}

// [SECTION] set-up and banks

ZeArp::ZeArp(ZeAudioPlugin* plugin)
    : m_plugin(plugin)
    , m_presetObject(std::make_unique<ZeForwardingPresetObject<ZeArp>>(*this))
    , m_presets(std::make_unique<ZePresetManager>())
{
    m_presets->Setup(m_presetObject.get(), ZeString("ZeArp"), nullptr, ZeString());
    const ZeString none;
    Enabled.SetupSwitchOff(nullptr, Text("Enabled"), none, none, 0);
    Steps.SetupRange_Int(nullptr, Text("Steps"), none,
                         Text("<name>Step count</name> controls the number of steps in the arpeggiator sequencer. "
                              "Please note that <value>up/down</value> and similar generators keep their own order "
                              "of notes, so for example if you enable <value>up</value> for all steps, then it "
                              "doesn't really matter how many steps you use."),
                         1, 32, 8);
    Rate.SetupChoice(nullptr, Text("Rate"), none,
                     Text("<name>Rate</name> defines the sequencer speed. It is always in sync with the host and "
                          "this parameter essentially controls the speed. The default value of 1/16 means each step "
                          "takes 1/16th. So in monophonic mode there would be 1 note emitted every 1/16th, 4 times "
                          "per quarter note."),
                     kRates, 10, 2);
    Octaves.SetupRange_Int(nullptr, Text("Octaves"), none,
                           Text("<name>Octaves</name> controls how many octaves the arpeggiator can produce. 1 "
                                "octave means only the notes you are holding can be generated. A higher number "
                                "makes it possible to emit the same notes in higher octaves."),
                           1, 5, 1);
    NoteLength.SetupRange(nullptr, Text("Note length"), Text("NoteLength"),
                          Text("<name>Note length</name> controls the length of each note. 100% basically produces "
                               "legato as each note is directly followed by the next one. Lower values makes the "
                               "emitted notes shorter, leading to staccato."),
                          0.0, 1.0, 1.0);
    Shuffle.SetupRange(nullptr, Text("Shuffle"), none,
                       Text("<name>Shuffle</name> modifies the timing so that the arpeggiator stops producing "
                            "straight notes, but rather shuffle (for a value of 100%) or even dotted (for a value of "
                            "200%)."),
                       0.0, 2.0, 0.0);
    SequenceLength.SetupRange_Int(
        nullptr, Text("Sequence length"), Text("SequenceLength"),
        Text("<name>Sequencer length</name> controls the maximum sequence length for <value>up, down...</value> and "
             "other generators. It lets you provide some sense of rhythm.<p><example>For example, if you hold 4 "
             "notes and the number of octaves is 3, then 12 notes are generated by say <value>up</value> generator "
             "before the sequence starts from the beginning. You may want to select a sequencer length of 8, so that "
             "it starts repeating every 8 notes, which may be more natural in a typical 4/4 rhythm.</example>"),
        1, 32, 32);
    Channel.SetupRange_Int(nullptr, Text("Channel"), Text("Channel"),
                           Text("<name>Channel</name> controls the MIDI channel the arpeggiator produces notes on. "
                                "Of the value is not 'off', being the minimum, the arp will pass the input notes "
                                "through and produce the arpeggiator notes on the selected channel. This can be "
                                "used together with MIDI filtering to make different modules respond to different "
                                "notes - normal and arp notes."),
                           0, 16, 0);
    Bank.SetupRange_Int(nullptr, Text("Bank"), Text("Bank"),
                        Text("<name>Bank</name> lets you create multiple arpeggiator matrices and switch between "
                             "using automation, modulation etc."),
                        1, 64, 1);
    Tempo.SetupRange(nullptr, Text("Tempo"), none,
                     Text("<name>Tempo</name> controls the tempo, which is normally synced to host, but you can "
                          "unsync the arp and let it flow on its own using this control."),
                     10.0, 3200.0, 10.0);
    Hold.SetupSwitchOff(nullptr, Text("Hold"), none,
                        Text("<name>Hold</name> switch makes the arp listen only to note-on messages - pressing a key "
                             "once enables it and pressing it second time disables it."),
                        0);
    Tempo.SetFormat(Text("{0} bpm"));
    // Created for an editor, the integer settings are captioned switchers with arrows.
    for (ZeValueParameter_Int* p :
         {&Steps, &Octaves, &SequenceLength, static_cast<ZeValueParameter_Int*>(&Channel), &Bank})
        p->SetControlKind(0x62);
    m_pending.reserve(kPendingCapacity);
    m_banks[0] = std::make_unique<ZeArpMatrixSet>();
    Reset();
    Enabled.OnChange.AddHandler(&m_enabledReceiver, [this](ZeParameterEventArgs&) { OnEnabledChangedRefresh(); });
}

void ZeArp::OnEnabledChangedRefresh()
{
    if (ZeAudioPluginEditorInterface* editor = m_plugin->GetEditor())
        editor->ActualisePartWindows(*this);
    m_plugin->ActualiseParameterNames(true);
}

// The plug-in closes the arpeggiator's window (its tool windows) before its parts go.
ZeArp::~ZeArp() = default;

bool ZeArp::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                       const ZeString& proposedName)
{
    if (!m_presetObject->ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext save{ZeStoreContext::kSaving, &preset};
    Store(save, false);
    return true;
}

bool ZeArp::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    ZeUndoStoreGuard undo(m_plugin);
    ZeLockGuard lock(m_plugin->GetPluginLock(), true, 1);
    ZeStoreContext load{0, &preset};
    Store(load, false);
    return true;
}

void ZeArp::RunPresetRandomizer()
{
    ZeLockGuard lock(m_plugin->GetPluginLock(), true, 1);
    m_presets->RunRandomizer();
}

void ZeArp::RandomizeWithPlugin()
{
    if (Enabled.IsOn())
        RunPresetRandomizer();
}

void ZeArp::Reset() noexcept
{
    m_position = -10.0;
    m_nextStepTime = -10.0;
    std::fill(std::begin(m_held), std::end(m_held), 0);
    std::fill(std::begin(m_sustained), std::end(m_sustained), 0);
    m_sustainDown = false;
    std::fill(std::begin(m_velocities), std::end(m_velocities), 1.0);
    m_notesChanged = false;
    ResetSequence();
    m_seed = kSeed;
    // The notes already sounding are ended by the next block rather than dropped.
    if (!m_pending.empty())
        m_flushRequested.store(true, std::memory_order_release);
}

void ZeArp::ResetSequence() noexcept
{
    m_stepIndex = 0;
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
}

ZeArpMatrixSet& ZeArp::GetMatrixSet()
{
    std::unique_ptr<ZeArpMatrixSet>& slot = m_banks[std::clamp(Bank.GetValue(), 1, kBanks) - 1];
    if (slot == nullptr)
        slot = std::make_unique<ZeArpMatrixSet>();
    return *slot;
}

ZeArpMatrixSet* ZeArp::GetBank(int32_t bank) const noexcept
{
    return bank >= 1 && bank <= kBanks ? m_banks[bank - 1].get() : nullptr;
}

void ZeArp::RandomizeMatrices()
{
    ZeArpMatrixSet& set = GetMatrixSet();
    set.RandomizeNotes(Monophonic);
    set.RandomizeOctaves();
    ZeArpMatrixSet::RandomizeRows(set.velocity);
    ZeArpMatrixSet::RandomizeRows(set.length);
    if (ZeRandom::Next() % 2 != 0)
        ZeArpMatrixSet::RandomizeRows(set.probability);
    else
        ZeArpMatrixSet::ResetRows(set.probability);
}

double ZeArp::StepsPerQuarter(int32_t rate) noexcept
{
    const int32_t i = std::clamp(rate, 0, 9);
    const double steps = static_cast<double>(1 << (i / 2));
    return (i % 2) != 0 ? steps * 1.5 : steps;
}

void ZeArp::Prepare()
{
    // Room for a block's notes in the plug-in's queue, so that the audio thread never grows it.
    std::vector<ZeMIDIQueueEntry>& queue = m_plugin->GetBlockMIDIQueue();
    queue.reserve(std::max(queue.capacity(), kQueueRoom));
    // The current bank exists before the audio thread asks for it.
    GetMatrixSet();
    // Every set-up starts the sequence afresh.
    Reset();
}

void ZeArp::RegisterParameters()
{
    const ZeString group("Arpeggiator");
    // One product files its arpeggiator after its own parameters.
    const int32_t productOrder = m_plugin->GetName().EqualsNoCase(ZeString("ZeVarkul")) ? 91100 : 0;
    for (ZeParameter* p :
         {static_cast<ZeParameter*>(&Enabled), static_cast<ZeParameter*>(&Steps), static_cast<ZeParameter*>(&Rate),
          static_cast<ZeParameter*>(&Octaves), static_cast<ZeParameter*>(&NoteLength),
          static_cast<ZeParameter*>(&Shuffle), static_cast<ZeParameter*>(&SequenceLength),
          static_cast<ZeParameter*>(&Channel), static_cast<ZeParameter*>(&Bank), static_cast<ZeParameter*>(&Tempo),
          static_cast<ZeParameter*>(&Hold)})
    {
        const int32_t order = std::max(p == &Channel ? 140000 : p == &Bank ? 140300 : 0, productOrder);
        m_plugin->RegisterParameter(p, group, order, 1, true);
    }
}

bool ZeArp::KeepsAwake() const noexcept
{
    if (!m_pending.empty())
        return true;
    return Enabled.IsOn() && std::any_of(std::begin(m_held), std::end(m_held), [](int32_t n) { return n > 0; });
}

void ZeArp::ProcessIdle()
{
    if (m_stepPlayed.exchange(false, std::memory_order_acq_rel))
        OnStep.Post(ZeArpStepArgs{this});
}

// [SECTION] store

void ZeArp::Store(ZeStoreContext& context, bool withEnabled)
{
    const bool saving = context.IsSaving();
    const auto storeInt = [&](const char* key, ZeValueParameter_Int& parameter, int32_t defaultValue)
    {
        int32_t value = parameter.GetValue();
        ZeValueParameter::StoreAttribute_Int(context, Text(key), value, defaultValue);
        if (!saving)
            parameter.SetValue(value);
    };
    const auto storeDouble = [&](const char* key, ZeDoubleParameter& parameter, double defaultValue)
    {
        double value = parameter.GetValue();
        ZeValueParameter::StoreAttribute_Double(context, Text(key), value, defaultValue, parameter.GetMinimum(),
                                                parameter.GetMaximum());
        if (!saving)
            parameter.SetValue(value);
    };
    const auto storeSwitch = [&](const char* key, ZeSwitchParameter& parameter)
    {
        bool on = parameter.IsOn();
        ZeValueParameter::StoreAttribute_Bool(context, Text(key), on, false);
        if (!saving)
            parameter.SetOn(on);
    };
    const auto storeFlag = [&](const char* key, bool& flag, bool defaultValue)
    { ZeValueParameter::StoreAttribute_Bool(context, Text(key), flag, defaultValue); };

    if (withEnabled)
        storeSwitch("Enabled", Enabled);
    storeInt("Steps", Steps, 8);
    int32_t rate = Rate.GetIndex();
    // The store's default rate is 1/16x, not the parameter's initial 1/8x.
    ZeValueParameter::StoreAttribute_Int(context, Text("Rate"), rate, 4);
    if (!saving)
        Rate.SetIndex(std::clamp(rate, 0, 9));
    storeInt("Octaves", Octaves, 1);
    storeDouble("NoteLength", NoteLength, 1.0);
    storeFlag("NoteLength8", NoteLength8, false);
    storeDouble("Shuffle", Shuffle, 0.0);
    storeInt("SequenceLength", SequenceLength, 32);
    storeInt("Channel", Channel, 0);
    storeInt("Bank", Bank, 1);
    storeDouble("Tempo", Tempo, 10.0);
    storeSwitch("Hold", Hold);
    storeFlag("Monophonic", Monophonic, false);
    storeFlag("IgnoreVelocity", IgnoreVelocity, true);
    storeFlag("AutoReset", AutoReset, true);

    // Bank 1 in this element, the others in "Bank2" ... "Bank64".
    if (m_banks[0] == nullptr)
        m_banks[0] = std::make_unique<ZeArpMatrixSet>();
    m_banks[0]->Store(context);
    for (int32_t b = 1; b < kBanks; ++b)
    {
        ZeString name("Bank");
        name.Append(ZeString::FromInteger(b + 1));
        if (saving)
        {
            if (m_banks[b] != nullptr)
            {
                ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(name));
                m_banks[b]->Store(sub);
            }
            continue;
        }
        m_banks[b].reset();
        if (ZeXMLElement* item = context.element->FindSubItem(name))
        {
            auto set = std::make_unique<ZeArpMatrixSet>();
            ZeStoreContext sub = context.Sub(item);
            set->Store(sub);
            m_banks[b] = std::move(set);
        }
    }
    // The preset records after the banks: the arpeggiator's own in this element, the matrix
    // preset's in "MatrixPreset" (found or added when loading too: a missing one reads empty).
    m_presets->GetCurrentPreset().Store(context);
    {
        ZeXMLElement empty;
        ZeXMLElement* item = context.element->FindSubItem(ZeString("MatrixPreset"));
        if (item == nullptr)
            item = saving ? context.element->AddSubItem(ZeString("MatrixPreset")) : &empty;
        ZeStoreContext sub = context.Sub(item);
        m_matrixPreset.Store(sub);
    }
    if (saving)
        return;
    GetMatrixSet();
}

// [SECTION] the audio thread

uint32_t ZeArp::Draw() noexcept
{
    m_seed = ZeRandom::Step(m_seed);
    return static_cast<uint32_t>(m_seed >> 16);
}

void ZeArp::ProcessNote(int32_t note, bool on, double velocity) noexcept
{
    const int32_t k = note & 127;
    if (Hold.IsOn())
    {
        if (!on)
            return;
        if (m_held[k] == 0)
        {
            m_held[k] = 1;
            m_velocities[k] = velocity;
            m_notesChanged = true;
        }
        else
        {
            m_held[k] = 0;
        }
        return;
    }
    if (on)
    {
        m_velocities[k] = velocity;
        ++m_held[k];
        m_notesChanged = true;
    }
    else if (m_sustainDown && m_held[k] > 0)
    {
        // The pedal keeps the key until it comes up.
        ++m_sustained[k];
    }
    else
    {
        m_held[k] = std::max(0, m_held[k] - 1);
    }
}

void ZeArp::ProcessSustain(bool down) noexcept
{
    m_sustainDown = down;
    if (down)
        return;
    for (int32_t k = 0; k < 128; ++k)
    {
        m_held[k] = std::max(0, m_held[k] - m_sustained[k]);
        m_sustained[k] = 0;
    }
}

bool ZeArp::Output(const ZeArpNoteEvent& e) noexcept
{
    std::vector<ZeMIDIQueueEntry>& queue = m_plugin->GetBlockMIDIQueue();
    if (queue.size() >= queue.capacity())
        return false;
    // A note-on keeps at least velocity 1: a velocity that rounds to 0 would end the note instead.
    int32_t velocity = static_cast<int32_t>(std::lround(std::clamp(e.velocity, 0.0, 1.0) * 127.0));
    if (e.on)
        velocity = std::max(velocity, 1);
    ZeMIDIQueueEntry entry;
    entry.position = std::max(e.offset, 0);
    entry.bytes[0] = static_cast<uint8_t>((e.on ? kMidiNoteOn : kMidiNoteOff) | (e.channel & 0x0F));
    entry.bytes[1] = e.note;
    entry.bytes[2] = static_cast<uint8_t>(velocity);
    entry.bytes[3] = 1;
    queue.push_back(entry);
    m_plugin->ForwardMIDIToTarget(entry.position, entry.bytes);
    return true;
}

void ZeArp::AddPending(const ZeArpNoteEvent& e) noexcept
{
    if (m_pending.size() < m_pending.capacity())
    {
        m_pending.push_back(e);
        return;
    }
    // No room to wait: the note ends now, early but not hanging.
    ZeArpNoteEvent now = e;
    now.offset = 0;
    Output(now);
}

void ZeArp::SortPendingNoteOffs() noexcept
{
    for (size_t i = 1; i < m_pending.size(); ++i)
    {
        const ZeArpNoteEvent e = m_pending[i];
        size_t j = i;
        for (; j > 0 && (e.offset < m_pending[j - 1].offset ||
                         (e.offset == m_pending[j - 1].offset && e.channel < m_pending[j - 1].channel));
             --j)
            m_pending[j] = m_pending[j - 1];
        m_pending[j] = e;
    }
}

void ZeArp::FlushPending() noexcept
{
    size_t sent = 0;
    for (; sent < m_pending.size(); ++sent)
    {
        ZeArpNoteEvent e = m_pending[sent];
        e.offset = 0;
        if (!Output(e))
            break;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(sent));
}

void ZeArp::TakeBlockNotes(int32_t n) noexcept
{
    // The block's played notes reach the arpeggiator before its steps; with Channel Off they reach
    // nothing else.
    std::vector<ZeMIDIQueueEntry>& queue = m_plugin->GetBlockMIDIQueue();
    const bool passOn = Channel.GetValue() > 0;
    size_t kept = 0;
    for (size_t i = 0; i < queue.size(); ++i)
    {
        ZeMIDIQueueEntry entry = queue[i];
        const uint8_t kind = entry.bytes[0] & kMidiKindMask;
        if (kind == kMidiControlChange && entry.bytes[1] == 64 && entry.position < n)
        {
            // The pedal holds the arpeggiator's keys; with Channel Off the plug-in hears it released,
            // so that the notes the arpeggiator plays end on time.
            ProcessSustain(entry.bytes[2] >= 64);
            if (!passOn)
                entry.bytes[2] = 0;
        }
        const bool note = (kind == kMidiNoteOff || kind == kMidiNoteOn) && entry.position < n;
        if (note)
            ProcessNote(entry.bytes[1], kind == kMidiNoteOn && entry.bytes[2] != 0, (entry.bytes[2] & 0x7F) / 127.0);
        if (!note || passOn)
            queue[kept++] = entry;
    }
    queue.resize(kept);
}

bool ZeArp::EndPluginNotes() noexcept
{
    std::vector<ZeMIDIQueueEntry>& queue = m_plugin->GetBlockMIDIQueue();
    if (queue.size() + 16 > queue.capacity())
        return false;
    ZeMIDIQueueEntry entry;
    entry.position = 0;
    entry.bytes[1] = 123;
    entry.bytes[2] = 0;
    entry.bytes[3] = 1;
    // Within the capacity the insertion moves the entries and allocates nothing.
    queue.insert(queue.begin(), 16, entry);
    for (uint8_t c = 0; c < 16; ++c)
        queue[c].bytes[0] = static_cast<uint8_t>(kMidiControlChange | c);
    return true;
}

void ZeArp::ProcessBlock(float**, int32_t n)
{
    // Switched on, the arpeggiator takes the keys' releases: a note the plug-in started before would
    // wait for its release forever. Switched off, the keys it held are up for the plug-in. Either
    // way the plug-in's notes end before the block's own MIDI (or a block later when the queue is
    // full).
    if (Enabled.IsOn() != m_wasSwitchedOn && EndPluginNotes())
        m_wasSwitchedOn = Enabled.IsOn();
    const bool enabled = Enabled.IsOn() && !m_plugin->IsBypassed();
    // Switched off, bypassed or reset: every note still sounding ends at the start of this block.
    if ((m_wasEnabled && !enabled) || m_flushRequested.exchange(false, std::memory_order_acq_rel))
        FlushPending();
    // Switched off, it no longer hears keys being released: it forgets the ones it holds, so that
    // switching it on again plays none that are up.
    if (m_wasEnabled && !enabled)
    {
        std::fill(std::begin(m_held), std::end(m_held), 0);
        std::fill(std::begin(m_sustained), std::end(m_sustained), 0);
    }
    m_wasEnabled = enabled;
    if (!enabled)
        return;
    TakeBlockNotes(n);
    Process(n);
}

void ZeArp::Process(int32_t len) noexcept
{
    if (!Enabled.IsOn())
        return;
    const ZeAudioTimeInfo& time = m_plugin->GetTimeInfo();
    const double rate = m_plugin->GetProcessingSampleRate() > 0.0 ? m_plugin->GetProcessingSampleRate() : 48000.0;
    const bool synced = Tempo.GetValue() <= Tempo.GetMinimum() + 1e-10;
    const double tempo = synced ? (time.tempo > 0.0 ? time.tempo : 120.0) : Tempo.GetValue();
    const double j = 60.0 / tempo * rate;
    const double hostPosition = time.beatPosition - 4.0 / std::max(j, 1.0);

    // Due note-offs, and those waiting for a queue with room, first.
    SortPendingNoteOffs();
    size_t due = 0;
    while (due < m_pending.size() && m_pending[due].offset < len && Output(m_pending[due]))
        ++due;
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(due));
    for (ZeArpNoteEvent& e : m_pending)
        e.offset = std::max(0, e.offset - len);

    const double k = StepsPerQuarter(Rate.GetIndex());
    m_octaves = std::clamp(Octaves.GetValue(), 1, 5);
    m_sequenceLength = std::clamp(SequenceLength.GetValue(), 1, 32);
    const int32_t steps = std::clamp(Steps.GetValue(), 1, ZeArpMatrixSet::kSteps);
    m_lengthFactor = NoteLength.GetValue() * (NoteLength8 ? 8.0 : 1.0);
    const double shuffle = Shuffle.GetValue();
    const double shuffleOffset = std::fabs(shuffle) < 1e-10 ? 0.0
                                 : shuffle <= 1.0           ? shuffle / 3.0
                                                            : shuffle / 6.0 + 1.0 / 6.0;
    const bool shuffleOn = shuffleOffset != 0.0;

    const bool playing = (time.flags & ZeAudioTimeInfo::kPlaying) != 0;
    double b = playing && synced ? hostPosition : m_position;
    if (playing && (!AutoReset || std::fabs(m_position - b) >= 1.0))
    {
        m_position = b;
        m_nextStepTime = std::ceil(b * k) / k;
        if (!AutoReset)
        {
            // A block before the song's start plays column 0.
            const int64_t index = static_cast<int64_t>(std::trunc(b * k)) + 1;
            m_stepIndex = index < 0 ? 0 : static_cast<int32_t>(index % steps);
        }
    }
    m_position += len / j;

    bool played = false;
    m_heldCount = -1;
    for (int32_t iteration = 0; iteration < kMaxStepsPerBlock; ++iteration)
    {
        if (AutoReset && m_notesChanged && (!shuffleOn || m_stepIndex % 2 == 0))
        {
            m_notesChanged = false;
            ResetSequence();
            double c = std::ceil(b * k);
            if (c - b * k > 0.9)
                c -= 1.0;
            if (shuffleOn)
                c = 2.0 * std::trunc(c / 2.0);
            m_nextStepTime = c / k;
        }
        if (m_stepIndex == 0)
            if (ZeModulatorBank* bank = m_plugin->GetModulatorBank())
                for (int32_t m = 0; m < bank->GetCount(); ++m)
                    if (bank->Get(m).ArpReset)
                        bank->Get(m).RestartPosition();
        const double w = m_nextStepTime;
        const double offset = std::trunc((w - b) * j);
        const int32_t x = static_cast<int32_t>(std::max(0.0, offset));
        if (offset >= len)
            break;
        played = true;
        const double following = m_stepIndex % 2 == 0 ? (std::nearbyint(k * w) + 1.0 + shuffleOffset) / k
                                                      : (std::nearbyint(k * w - shuffleOffset) + 1.0) / k;
        if (m_heldCount < 0)
        {
            m_heldCount = 0;
            for (int32_t note = 0; note < 128; ++note)
                if (m_held[note] > 0)
                    m_heldList[m_heldCount++] = static_cast<uint8_t>(note);
        }
        if (m_heldCount > 0)
            PlayStep(std::min(m_stepIndex, ZeArpMatrixSet::kSteps - 1), w, following, x, len, j);
        m_nextStepTime = following;
        m_stepIndex = (m_stepIndex + 1) % steps;
    }
    if (played)
        m_stepPlayed.store(true, std::memory_order_release);
}

void ZeArp::PlayStep(int32_t s, double w, double following, int32_t x, int32_t len, double j) noexcept
{
    const ZeArpMatrixSet* set = m_banks[std::clamp(Bank.GetValue(), 1, kBanks) - 1].get();
    if (set == nullptr)
        set = m_banks[0].get();
    if (set == nullptr)
        return;
    using M = ZeArpMatrixSet;
    int32_t octaveOffsets[M::kOctaveRows];
    int32_t octaveCount = 0;
    for (int32_t r = 0; r < M::kOctaveRows; ++r)
        if (set->octaves[M::Cell(r, s)] != 0)
            octaveOffsets[octaveCount++] = 2 - r;
    if (octaveCount == 0)
        octaveOffsets[octaveCount++] = 0;
    const auto firstOn = [s](const M::LevelMatrix& matrix) -> int32_t
    {
        for (int32_t r = 0; r < M::kLevelRows; ++r)
            if (matrix[M::Cell(r, s)] != 0)
                return r;
        return -1;
    };
    const int32_t velocityRow = firstOn(set->velocity);
    const int32_t lengthRow = firstOn(set->length);
    const int32_t probabilityRow = firstOn(set->probability);
    const double y = velocityRow < 0 ? 0.0 : 1.0 - 0.25 * velocityRow;
    const double f = lengthRow < 0 ? 0.0 : 1.0 - 0.25 * lengthRow;
    const uint32_t p = probabilityRow < 0 ? 0 : static_cast<uint32_t>(4 - probabilityRow);
    const int32_t h = m_heldCount;
    const int32_t n = h * m_octaves;
    const int32_t m = std::min(n, m_sequenceLength);
    const uint8_t channel = static_cast<uint8_t>(std::max(0, Channel.GetValue() - 1));

    for (int32_t r = 0; r < M::kNoteRows; ++r)
    {
        if (set->notes[M::Cell(r, s)] == 0)
            continue;
        int32_t first = 0;
        int32_t last = 0;
        int32_t o = 0;
        const auto byTwo = [n, m](int32_t& counter)
        {
            // Every second note, then the ones skipped.
            if (counter >= m)
                counter = counter % 2 != 0 ? 0 : std::min(n - 1, 1);
        };
        if (r <= 12)
        {
            o = 12 - r;
        }
        else if (r <= 16)
        {
            first = last = (r - 12) % h;
        }
        else if (r == M::kRowRandom)
        {
            const int32_t t = static_cast<int32_t>(Draw() % static_cast<uint32_t>(n));
            first = last = t % h;
            o = (t / h) * 12;
        }
        else if (r == M::kRowUp)
        {
            int32_t& c = m_counters[kUp];
            if (c >= m)
                c = 0;
            first = last = c % h;
            o = (c / h) * 12;
            c += 1;
        }
        else if (r == 19)
        {
            int32_t& c = m_counters[kUpBy2];
            byTwo(c);
            first = last = c % h;
            o = (c / h) * 12;
            c += 2;
        }
        else if (r == 20)
        {
            int32_t& c = m_counters[kDown];
            if (c >= m)
                c = 0;
            first = last = h - 1 - c % h;
            o = (m_octaves - 1 - c / h) * 12;
            c += 1;
        }
        else if (r == 21)
        {
            int32_t& c = m_counters[kDownBy2];
            byTwo(c);
            first = last = h - 1 - c % h;
            o = (m_octaves - 1 - c / h) * 12;
            c += 2;
        }
        else if (r == 22)
        {
            int32_t& c = m_counters[kUpDown];
            if (c >= std::min(2 * n - 2, m_sequenceLength))
                c = 0;
            const int32_t g = c < n ? c : 2 * n - 2 - c;
            first = last = g % h;
            o = (g / h) * 12;
            c += 1;
        }
        else if (r == 23)
        {
            int32_t& c = m_counters[kUpDown2];
            if (c >= std::min(2 * n, m_sequenceLength))
                c = 0;
            const int32_t g = c < n ? c : 2 * n - 1 - c;
            first = last = g % h;
            o = (g / h) * 12;
            c += 1;
        }
        else
        {
            first = 0;
            last = h - 1;
        }
        for (int32_t i = first; i <= last; ++i)
        {
            const int32_t key = m_heldList[i];
            const double v = IgnoreVelocity ? y : m_velocities[key] * y;
            if (Draw() % 5 > p)
                continue;
            for (int32_t q = 0; q < octaveCount; ++q)
            {
                const int32_t note = key + o + 12 * octaveOffsets[q];
                if (note < 0 || note > 127)
                    continue;
                ZeArpNoteEvent on;
                on.offset = x;
                on.position = w;
                on.channel = channel;
                on.note = static_cast<uint8_t>(note);
                on.on = true;
                on.velocity = v;
                if (!Output(on))
                    continue;
                const double d = m_lengthFactor * f * (following - w);
                ZeArpNoteEvent off = on;
                off.on = false;
                off.position = w + d;
                off.offset = x + std::max(static_cast<int32_t>(std::trunc(d * j)) - 2, 1);
                if (off.offset < len && Output(off))
                    continue;
                off.offset = std::max(0, off.offset - len);
                AddPending(off);
            }
        }
    }
}

void ZeMakeArp(ZeAudioPlugin& plugin)
{
    auto arp = std::make_unique<ZeArp>(&plugin);
    ZeArp* view = arp.get();
    plugin.AdoptArp(view, std::move(arp));
}
