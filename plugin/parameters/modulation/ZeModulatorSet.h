// ZeModulatorSet: an engine's modulation sources, their per-voice state and their dispatch.
#pragma once

#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "synthesis/ZeVoiceContext.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class ZeAudioPlugin;
class ZeAudioPluginBase;
class ZeControl;
class ZeModulatorSet;
class ZeParameter;
class ZeParameterModulation;
class ZeGroupParameter;
class ZeSwitchParameter;
class ZeVoiceModulationState;
struct ZeStoreContext;

namespace ze::detail
{
/// a followed by b.
inline ZeString JoinTexts(ZeString a, const ZeString& b)
{
    a.Append(b);
    return a;
}
} // namespace ze::detail

/// The base of every per-voice state record of a source. A source constructs its record in place
/// in the voice's state block (ZeModulationSource::InitVoiceState); the voice destroys it.
class ZeModulationVoiceState
{
public:
    virtual ~ZeModulationVoiceState() = default;
    /// Reserved for the sources; does nothing here.
    virtual void Touch() noexcept {}
    uint64_t words[3] = {0, 0, 0};
};

/// The flag bits of a modulation source.
enum ZeModulationSourceFlags : uint8_t
{
    /// Read by the source selector when it lays out the source's button.
    kModulationSourceFirstOfFamily = 0x01,
    /// The output is fixed for the life of a voice: a parameter modulated only by such sources
    /// needs no per-voice work.
    kModulationSourceConstantOutput = 0x02,
    /// The value is known at note start; started in the first pass of a voice start.
    kModulationSourceNoteStart = 0x04,
    /// The value is known at note off.
    kModulationSourceNoteOff = 0x08,
    /// Also started in the first pass.
    kModulationSourceStartFirst = 0x10,
    /// The output is bipolar.
    kModulationSourceBipolar = 0x20,
    /// The per-voice buffer is preallocated to 1024 samples.
    kModulationSourceNeedsFullBuffer = 0x40,
    /// Run even when no modulation uses it.
    kModulationSourceAlwaysActive = 0x80,
};

/// The common base of modulation sources (envelopes, random generators, note information ...).
/// Sources are members of their engine; a ZeModulatorSet refers to them by index and does not own
/// them. Set-up runs on the GUI thread; the voice operations, ProcessGlobal, ProcessVoice, Render and
/// ComputeValue run on the audio thread and never allocate or wait.
/// A per-voice operation given a null state (a voice without state for the source) writes nothing.
class ZeModulationSource : public ZeEventReceiver
{
public:
    ZeModulationSource();
    ZeModulationSource(const ZeModulationSource&) = delete;
    ZeModulationSource& operator=(const ZeModulationSource&) = delete;
    ~ZeModulationSource() override;

    // ---- virtual operations, in slot order ----
    /// Stores the owner and makes the auxiliary and the "Enable" switches, registered with the owner
    /// (may be null: then nothing is registered) and named after the group text and the source.
    virtual void Setup(ZeAudioPluginBase* owner, const ZeString& groupText);
    /// Empties the last-value list and reserves room for 16 entries.
    virtual void ClearLastValues();
    /// The size in bytes of the per-voice state; with memory, also constructs the state there.
    virtual int32_t InitVoiceState(void* memory);
    virtual void VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state);
    /// The voice's key was released.
    virtual void VoiceNoteOff(ZeVoiceModulationState* voice, ZeModulationVoiceState* state);
    /// The voice enters its release.
    virtual void VoiceRelease(ZeVoiceModulationState* voice, ZeModulationVoiceState* state);
    /// A released voice is played again.
    virtual void VoiceRetrigger(ZeVoiceModulationState* voice, ZeModulationVoiceState* state);
    virtual void VoiceStop(ZeVoiceModulationState* voice, ZeModulationVoiceState* state);
    /// Once per sub-block, before the voices.
    virtual void ProcessGlobal(int32_t samples);
    /// Once per voice and sub-block, before the voice asks for values.
    virtual void ProcessVoice(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples);
    /// True when one value stands for the whole block.
    virtual bool IsConstantForBlock(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, int32_t samples);
    /// True when the output depends on the target parameter (rendered and reported per target).
    virtual bool IsPerTarget();
    /// True when a voice's values for a sub-block are settled once the voice's ProcessVoice ran, so
    /// that an engine may ask for them before the voice renders (the voices-at-once modulation). A
    /// source that reads what the voice's own rendering writes answers false. True in the base. (A
    /// source's own parameters are modulated by sources of the set's active list, which the engine
    /// checks too.)
    virtual bool IsSettledBeforeTheVoiceRenders();
    /// The value at the start of a block: the first of max(samples, 1) values rendered into a
    /// temporary buffer (at most 1024 on the stack; a longer block renders its first 1024).
    virtual double ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                int32_t samples);
    /// Writes samples values of the voice for the target (which may be null).
    virtual void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                        float* buffer, int32_t samples) noexcept = 0;
    /// The value last reported for the target (see StoreLastValue). Throws "Could not acquire lock."
    virtual double GetLastValue(ZeParameter* target);
    /// Loads or saves the source's settings: "Enable" as a boolean attribute, default on.
    virtual void Store(ZeStoreContext& context);
    /// ORed over the set into the engine's answer of the same query.
    virtual bool QueryFlag();
    /// Receives the last engine of a chain of linked engines.
    virtual void SetChainEnd(ZeAudioPluginBase* engine);
    virtual void Refresh();
    /// Whether the source has settings of its own, which the modulation editor's settings pop-up
    /// shows in the editor kit's panel for the source (ZePluginEditorKit::CreateSettingsPanel).
    virtual bool HasEditor();
    /// The source's own button for a custom GUI's "modulationbutton" control: a template button
    /// (templates/ZeTemplateButton) created as a child of the editor, which owns it; the custom GUI
    /// then loads and places it. Null (the base): the source offers none. GUI thread.
    virtual ZeControl* CreateGUIButton(ZeControl* editor);
    /// The owner rebuilds its parameter list: the source makes or drops the parameters that
    /// depend on its settings (its shape's point parameters); true when its set changed or exists.
    /// GUI thread. The base has none.
    virtual bool UpdateParameterSet();
    /// Adds the parameters UpdateParameterSet made to the plug-in's host-parameter list while it
    /// builds the list (ZeAudioPlugin::CreateParameters). GUI thread. The base has none.
    virtual void RegisterParameterSet(ZeAudioPluginBase* plugin);
    /// Counts the uses that the modulations of the source's own parameters make of the set's
    /// sources (ZeParameterModulation::CountUses), for parameters that no engine's parameter list
    /// holds, and answers how many modulations it counted. GUI thread. The base has none.
    virtual int32_t CountOwnParameterUses(const ZeModulatorSet& set);
    /// The owner's refresh after a change, with the root plug-in (a shape stays assignable only
    /// while the root targets one of its point parameters). GUI thread. Nothing in the base.
    virtual void Actualise(ZeAudioPlugin& root);
    /// Runs after the owner's stored settings were read and before the owner rebuilds its
    /// parameter list. A source whose shape may offer its points steps back from an older state
    /// (LoadedStateIsOld): an unused source's shape stops offering them. Nothing in the base.
    virtual void AfterLoad();
    /// True when reading a value (ComputeValue, or Render for a modulation's direct slots) moves
    /// state of the source, its voice record or its own members, so that a further read gives
    /// another value or changes what later reads of the block give. A source whose reads draw only
    /// from the voice's random stream answers false: a reader that must leave the sound alone keeps
    /// that stream and puts it back, as it must for analog drift anyway. True in the base, since a
    /// Render of its own may move anything. Audio thread; never allocates.
    virtual bool ReadMovesState() const noexcept;

    // ---- non-virtual members ----
    /// True without an "Enable" switch, else its value.
    bool IsEnabled() const noexcept;
    /// Reports a rendered value for display when the voice carries its reporting flag: the shared
    /// last value, or (per-target sources) the target's entry under the lock, whose index is returned.
    /// Never allocates: a new target finds the room its use made, or is not kept (0).
    int32_t StoreLastValue(ZeVoiceModulationState* voice, ZeParameter* target, double value);

    const ZeString& GetName() const noexcept { return m_name; }
    const ZeString& GetDescription() const noexcept { return m_description; }
    void SetDescription(const ZeString& text) { m_description = text; }
    uint8_t GetFlags() const noexcept { return m_flags; }
    void SetFlags(uint8_t flags) noexcept { m_flags = flags; }
    bool HasFlag(uint8_t flag) const noexcept { return (m_flags & flag) != 0; }
    int32_t GetUseCount() const noexcept { return m_useCount; }
    ZeAudioPluginBase* GetOwner() const noexcept { return m_owner; }
    ZeSwitchParameter* GetEnableSwitch() const noexcept { return m_enable.get(); }
    /// The hidden auxiliary switch (a group switch, never stored); null before Setup.
    ZeGroupParameter* GetAuxiliarySwitch() const noexcept { return m_spare.get(); }
    ZeModulatorSet* GetSet() const noexcept { return m_set; }
    /// The group name made by Setup: the group text and the source's name joined by " - ".
    const ZeString& GetGroupName() const noexcept { return m_groupName; }
    /// The group the source selector files the source under, as its set was given it (Add); empty
    /// when none was given (the selector then takes the group name's head).
    const ZeString& GetGroupText() const noexcept { return m_groupText; }

    /// True for a stored "Version" from before the sources kept their shapes' point options: at
    /// most 0xF01FF, except the version this system writes (ZePluginSharedState::kWrittenVersion),
    /// whose states already keep them.
    static bool IsOldStateVersion(int32_t version) noexcept;

protected:
    /// The engine's sample rate as the set last heard it (48000 until told).
    double GetSampleRate() const noexcept;
    /// True when the owner's last loaded state is old (IsOldStateVersion) and no parameter of the
    /// owner is modulated by this source. False without an owner.
    bool IsUnusedAfterOldLoad() const;

private:
    friend class ZeModulatorSet;
    friend class ZeParameterModulation;
    struct LastValue
    {
        ZeParameter* target = nullptr;
        double value = 0.0;
    };

    ZeAudioPluginBase* m_owner = nullptr;
    ZeModulatorSet* m_set = nullptr;
    std::unique_ptr<ZeSwitchParameter> m_enable;
    std::unique_ptr<ZeGroupParameter> m_spare;
    ZeCriticalSectionLock m_lock;
    std::vector<LastValue> m_lastValues;
    /// The room for per-target last values that a cleared list starts with.
    static constexpr int32_t kReservedLastValues = 16;
    /// Makes room for the last values of that many targets (at least the first room, a power of
    /// two); set-up side only, as the blocks never grow the list.
    void ReserveLastValues(int32_t targets);
    double m_lastValue = 0.0;
    ZeString m_name;
    ZeString m_description;
    ZeString m_groupName;
    ZeString m_groupText;
    uint8_t m_flags = 0x11;
    int32_t m_useCount = 0;
    int32_t m_useAccumulator = 0;
};

/// The header the set lays out before each source's state in a voice's block (24 bytes). Its buffer
/// is sized on the set-up side (Resize); the blocks only take it (Take), so that no block allocates.
struct ZeModulatorVoiceHeader
{
    float* buffer = nullptr; ///< 32-byte aligned, owned by the header
    int32_t capacity = 0;
    int32_t size = 0;
    int16_t rendered = 0; ///< samples rendered in the current sub-block, 0 = not yet
    uint8_t hasState = 0;
    uint8_t reserved[5] = {};

    ~ZeModulatorVoiceHeader();
    /// Gives the buffer room for exactly samples floats (no buffer for 0); nothing when the room is
    /// that already. Set-up side only, where no block uses the voice: it may allocate. False, with
    /// the buffer unchanged, when there is no memory.
    bool Resize(int32_t samples) noexcept;
    /// The buffer for samples floats, or null when its room is smaller. Never allocates.
    float* Take(int32_t samples) noexcept;
};
static_assert(sizeof(ZeModulatorVoiceHeader) == 24, "the header takes 24 bytes");

/// One voice's drift points: the last four random points in [0, 1) and the position between the
/// middle two.
struct ZeDriftPoints
{
    float p0 = 0.0f;
    float p1 = 0.0f;
    float p2 = 0.0f;
    float p3 = 0.0f;
    double phase = 0.0;

    /// Four fresh points from the voice's seed, phase 0.
    void Initialize(ZeVoiceModulationState& voice) noexcept;
};

/// A modulation's block worked out for one voice before the voice renders (an engine that hands a
/// modulation its voices at once): the first ask of the modulation for a block of that length takes
/// the values instead of computing them again. The engine owns the record and its values.
struct ZeGatheredModulation
{
    const ZeParameterModulation* modulation = nullptr;
    const float* values = nullptr;
    int32_t length = 0;
    bool taken = false;
};

/// A voice as the modulation sees it: its context (index, seed), its note, its own 48-bit random
/// state, the per-voice state block of its set's sources and its analog drift entries. Owned by the
/// engine's voice record; the audio thread works on it, the block is built on the GUI thread.
class ZeVoiceModulationState
{
public:
    ZeVoiceModulationState();
    ZeVoiceModulationState(const ZeVoiceModulationState&) = delete;
    ZeVoiceModulationState& operator=(const ZeVoiceModulationState&) = delete;
    /// Destroys every source state and buffer and frees the block (unless borrowed).
    ~ZeVoiceModulationState();

    /// The context handed to parameters; its modulation pointer leads back here.
    ZeVoiceContext context;
    /// The voice's own 48-bit random state (each source steps the state of its own voice).
    uint64_t seed = 0;
    int32_t note = 60;
    double velocity = 1.0;
    double releaseVelocity = 0.0;
    /// The channel's current pitch-bend frequency factor.
    double pitchBend = 1.0;
    bool keyReleased = false;
    bool released = false;
    /// The voice whose values the sources report as last values.
    bool reporting = false;
    /// The voice's place in its engine's render list of the current block (0 first), whichever
    /// thread renders it: a source that keeps one value for all voices takes the last voice's, so
    /// that the result does not depend on which voice finished last.
    int32_t renderOrder = 0;
    /// The block belongs to someone else: the destructor leaves it.
    bool borrowed = false;

    /// Sets the context's and the voice's seed (low 48 bits).
    void SetSeed(uint64_t value) noexcept;
    /// One step of the 48-bit generator; returns state >> 16.
    uint32_t NextRandom() noexcept;
    /// The next uniform value in [0, 1): (x mod 4294967295) / 4294967295.
    double NextUniform() noexcept;

    bool HasState() const noexcept { return m_block != nullptr; }
    int32_t GetSourceCount() const noexcept { return m_sourceCount; }
    int32_t GetActiveCount() const noexcept { return m_activeCount; }
    int32_t GetActiveSource(int32_t i) const noexcept { return m_activeList[i]; }
    bool IsActive(int32_t source) const noexcept
    {
        return source >= 0 && source < m_sourceCount && (m_activeMask[source >> 3] & (1u << (source & 7))) != 0;
    }
    ZeModulatorVoiceHeader* GetHeader(int32_t source) const noexcept { return m_table[source]; }
    /// Asks the memory for the table of source headers and the active mask beside it, without
    /// waiting for them (a voice with state only).
    void PrefetchHeaderTable() const noexcept { __builtin_prefetch(m_table); }
    /// The source's state record, or null when it keeps none (inline: every slot of every voice asks
    /// for it in each block).
    ZeModulationVoiceState* GetSourceState(int32_t source) const noexcept
    {
        if (source < 0 || source >= m_sourceCount)
            return nullptr;
        ZeModulatorVoiceHeader* header = m_table[source];
        return header->hasState != 0 ? reinterpret_cast<ZeModulationVoiceState*>(reinterpret_cast<char*>(header) +
                                                                                 sizeof(ZeModulatorVoiceHeader))
                                     : nullptr;
    }
    /// The room for drift entries that every voice has from its construction on.
    static constexpr int32_t kInlineDriftEntries = 16;
    /// Gives the voice room for count drift entries (never less than it has). Set-up side only, where
    /// no block uses the voice: it may allocate. False, with the room unchanged, when there is no
    /// memory.
    bool ReserveDriftEntries(int32_t count) noexcept;
    /// The next drift entry of this sub-block; a new one is drawn from the voice's seed when the
    /// voice has none at the cursor yet. Never allocates: null when the reserved room is used up, and
    /// the modulation asking then adds no drift for this sub-block.
    ZeDriftPoints* NextDriftEntry() noexcept;
    /// The blocks worked out for this voice's current sub-block (not owned; null and 0: none). Set
    /// by the engine on the thread that renders the voice, and cleared once the voice rendered.
    void SetGatheredModulations(ZeGatheredModulation* entries, int32_t count) noexcept
    {
        m_gathered = entries;
        m_gatheredCount = count;
    }
    /// The values gathered for the modulation at length n, handed out once; null when none wait.
    const float* TakeGatheredModulation(const ZeParameterModulation* modulation, int32_t n) noexcept
    {
        for (int32_t i = 0; i < m_gatheredCount; ++i)
        {
            ZeGatheredModulation& entry = m_gathered[i];
            if (entry.modulation == modulation && entry.length == n && !entry.taken)
            {
                entry.taken = true;
                return entry.values;
            }
        }
        return nullptr;
    }
    bool HasGatheredModulations() const noexcept { return m_gatheredCount > 0; }
    int32_t GetDriftEntryCount() const noexcept { return static_cast<int32_t>(m_drift.size()); }
    int32_t GetDriftEntryCapacity() const noexcept { return static_cast<int32_t>(m_drift.capacity()); }

private:
    friend class ZeModulatorSet;
    void Release() noexcept;

    void* m_block = nullptr;
    ZeModulatorVoiceHeader** m_table = nullptr;
    uint8_t* m_activeList = nullptr;
    uint8_t* m_activeMask = nullptr;
    uint16_t m_sourceCount = 0;
    uint16_t m_activeCount = 0;
    std::vector<ZeDriftPoints> m_drift;
    int32_t m_driftCursor = 0;
    ZeGatheredModulation* m_gathered = nullptr;
    int32_t m_gatheredCount = 0;
};

/// The engine's analog drift settings as the modulations read them (off until the engine sets
/// them): enabled and not suspended, the depth and the speed 0..1 (0.5 to 8 Hz).
struct ZeAnalogDriftSettings
{
    bool enabled = false;
    bool suspended = false;
    double depth = 0.0;
    double speed = 0.5;
};

/// What the sources read of their engine per block: the sample rate and the host time.
struct ZeModulationTimeInfo
{
    double sampleRate = 48000.0;
    /// Beats per minute, negative when unknown.
    double tempo = -1.0;
    bool playing = false;
    /// The song position of the block start in beats.
    double beatPosition = -1.0;
    /// The sustain pedal, 0..1.
    double sustain = 0.0;
    /// The engine plays in trigger mode (voices do not wait for note-off).
    bool triggerMode = false;
};

/// The args of ZeModulatorSet::OnActiveChanged (none).
struct ZeModulatorSetEventArgs
{
    ZeModulatorSet* set = nullptr;
};

/// The modulation sources of one engine, by index: the name index for storage, the list of sources
/// in use (only those run for a voice), the per-voice state blocks and the dispatch of the voice
/// events, and the per-block buffers of the sources. The sources are the engine's; the set does not
/// own them. Building the set and UpdateActiveModulators run on the GUI thread; the per-voice and
/// per-block members run on the audio thread without locks of their own.
class ZeModulatorSet
{
public:
    static constexpr int32_t kMaxSources = 256;

    ZeModulatorSet() = default;
    /// Leaves the engine's list of sets.
    ~ZeModulatorSet();
    ZeModulatorSet(const ZeModulatorSet&) = delete;
    ZeModulatorSet& operator=(const ZeModulatorSet&) = delete;

    /// Appends a source under its name, description and the group of the source selector that
    /// lists it (a set serves at most 256 sources; more is a programming error). Run
    /// RebuildNameIndex after the list changed.
    void Add(ZeModulationSource* source, const ZeString& name, const ZeString& description,
             const ZeString& group = ZeString());
    /// The index of the source of that name (ASCII case ignored); "Note " + a word also finds the
    /// source named by the word with a capital first letter; -1 when none.
    int32_t FindByName(const ZeString& name) const;
    void RebuildNameIndex();
    /// Counts the enabled uses of every source over the engine's parameters and rebuilds the list of
    /// active sources (used or always active), then posts OnActiveChanged.
    void UpdateActiveModulators();
    /// Makes every source's owner the engine (may be null), clears their last values, then
    /// UpdateActiveModulators. The set joins the engine's list of sets (and leaves the former
    /// engine's), through which the engine's list build reaches the sources' optional parameters.
    void BindEngine(ZeAudioPluginBase* engine);
    /// The engine is going: the set forgets it (nothing else changes).
    void ForgetEngine(const ZeAudioPluginBase* engine) noexcept;
    /// Every source's settings in a sub-item named by its name reduced to ASCII letters and digits;
    /// an empty sub-item is removed again.
    void Store(ZeStoreContext& context);
    bool QueryFlag();
    void SetChainEnd();
    void RefreshAll();
    /// Every source's UpdateParameterSet, ORed.
    bool UpdateParameterSet();
    /// Every source's RegisterParameterSet with the plug-in that builds its list.
    void RegisterParameterSet(ZeAudioPluginBase* plugin);
    /// Every source's Actualise with the root plug-in.
    void Actualise(ZeAudioPlugin& root);
    /// Every source's AfterLoad.
    void AfterLoad();
    /// True when a modulation slot of one of the engine's parameters uses the source.
    bool IsSourceUsed(const ZeModulationSource* source) const;

    int32_t GetCount() const noexcept { return static_cast<int32_t>(m_sources.size()); }
    ZeModulationSource* GetSource(int32_t index) const noexcept
    {
        return index >= 0 && index < GetCount() ? m_sources[static_cast<size_t>(index)] : nullptr;
    }
    int32_t GetActiveCount() const noexcept { return static_cast<int32_t>(m_active.size()); }
    ZeModulationSource* GetActive(int32_t i) const noexcept { return m_active[static_cast<size_t>(i)]; }
    ZeAudioPluginBase* GetEngine() const noexcept { return m_engine; }

    // ---- per voice (audio thread except AllocateVoiceState, ReserveVoiceBuffers, SetBlockCapacity) ----
    /// The longest sub-block a voice's buffers are made for, and the most an engine asks of them.
    /// It is the longest chunk that parameter modulation asks for, so that a block never needs more.
    static constexpr int32_t kMaxBlockCapacity = 1024;
    /// Sets the longest sub-block that the voices' buffers hold (clamped to 1..kMaxBlockCapacity;
    /// kMaxBlockCapacity until told). The plug-in's set-up gives its longest block; an engine that
    /// cuts its blocks shorter may give less. Takes effect at the next AllocateVoiceState or
    /// ReserveVoiceBuffers. An engine cuts its sub-blocks to this length: a longer one gets no buffer
    /// from GetBuffer. Set-up side.
    void SetBlockCapacity(int32_t samples) noexcept;
    int32_t GetBlockCapacity() const noexcept { return m_blockCapacity; }
    /// Builds the voice's state block for every source of the set (GUI thread, after the set is
    /// complete); an earlier block of the voice is destroyed first. Then ReserveVoiceBuffers.
    void AllocateVoiceState(ZeVoiceModulationState& voice);
    /// Sizes the voice's buffers for the sources that may render into them: those in use or always
    /// active get the block capacity, a NeedsFullBuffer source at least kMaxBlockCapacity, the others
    /// none (nothing for a voice without state). Gives the voice room for GetDriftReserve drift
    /// entries, so that no block grows them. Set-up side, where no block uses the voice (before it
    /// plays, or under the engine's locks), and again after the use counts or the block capacity
    /// changed.
    void ReserveVoiceBuffers(ZeVoiceModulationState& voice) noexcept;
    /// The drift entries a voice is given room for: one for every modulation of the engine's
    /// parameters over this set (each draws at most one per sub-block once its analog drift is turned
    /// up, which may happen at any time without the set being told), at least
    /// ZeVoiceModulationState::kInlineDriftEntries. Counted by UpdateActiveModulators.
    int32_t GetDriftReserve() const noexcept;
    /// Picks the sources the voice runs and starts them: first those started early, then the rest.
    void StartVoice(ZeVoiceModulationState& voice) noexcept;
    void NoteOffVoice(ZeVoiceModulationState& voice) noexcept;
    void ReleaseVoice(ZeVoiceModulationState& voice) noexcept;
    void RetriggerVoice(ZeVoiceModulationState& voice) noexcept;
    void StopVoice(ZeVoiceModulationState& voice) noexcept;
    /// Once per sub-block before the voices: the active sources' ProcessGlobal.
    void ProcessGlobal(int32_t samples) noexcept;
    /// Once per voice and sub-block: marks every active buffer not rendered and runs ProcessVoice.
    void ProcessVoice(ZeVoiceModulationState& voice, int32_t samples) noexcept;
    /// The source's block for the voice: zeros when it is not active for the voice, else rendered
    /// once per sub-block (per target for a per-target source). Never allocates: zeros without room
    /// of the voice's own come from a block shared by every voice (read them, never write them).
    /// Null for a voice without state, and for an active source whose buffer is shorter than samples
    /// (not reserved for it, or samples beyond the block capacity); the caller then takes the source's
    /// value for the whole block.
    float* GetBuffer(ZeVoiceModulationState* voice, ZeParameter* target, int32_t source, int32_t samples) noexcept;
    /// The source's value at the block start: 0 when its "Enable" is off, else ComputeValue with the
    /// voice's state (0 for a voice without state).
    double GetValue(ZeVoiceModulationState* voice, ZeParameter* target, int32_t source, int32_t samples) noexcept;

    /// The engine's drift settings (off until the engine sets them).
    ZeAnalogDriftSettings& GetDriftSettings() noexcept { return m_drift; }
    const ZeAnalogDriftSettings& GetDriftSettings() const noexcept { return m_drift; }
    /// The engine's time for the coming blocks (set by the engine, read by the sources).
    ZeModulationTimeInfo& GetTimeInfo() noexcept { return m_time; }
    const ZeModulationTimeInfo& GetTimeInfo() const noexcept { return m_time; }

    ZeEvent<ZeModulatorSetEventArgs> OnActiveChanged;

private:
    static std::u16string Key(const ZeString& name);

    std::vector<ZeModulationSource*> m_sources;
    std::vector<ZeModulationSource*> m_active;
    std::unordered_map<std::u16string, int32_t> m_names;
    ZeAudioPluginBase* m_engine = nullptr;
    int32_t m_blockCapacity = kMaxBlockCapacity;
    /// The engine's parameter modulations over this set at the last UpdateActiveModulators.
    int32_t m_modulationCount = 0;
    ZeAnalogDriftSettings m_drift;
    ZeModulationTimeInfo m_time;
};
