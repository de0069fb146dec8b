// ZeAudioPluginBase: the plug-in's parameter list, host-parameter list, host automation, timed
// parameter events and the MIDI event queue, bus names and the block toolbox.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "plugin/core/base/ZeKeptMIDIEvents.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ZeAudioPluginInterface;
class ZeButton;
class ZeControl;
class ZeModulatorSet;
class ZeUndoHistory;
struct ZePluginSharedState;
struct ZeUndoSnapshot;
template <int N> class ZeTaggedSlots;

/// A plug-in event without argument.
struct ZePluginEventArgs
{
    void* sender = nullptr;
    int32_t value = 0;
};

/// The pending breakpoints of one parameter: positions in samples from the current processing
/// position (past ones are 0 or less) and normalised values.
struct ZeParameterEventNode
{
    struct Breakpoint
    {
        int32_t position;
        double value;
    };

    int32_t parameterIndex = -1;
    Breakpoint breakpoints[64];
    int8_t count = 0;
    bool fine = false;

    /// The value at the current position: linear from the first breakpoint to the second.
    double ValueNow() const noexcept;
    /// The next position that ends a sub-block: the first breakpoint's when above 0, else the second's.
    int32_t NextPosition() const noexcept
    {
        return breakpoints[0].position > 0 ? breakpoints[0].position : breakpoints[1].position;
    }
};

/// One value the host hands over with a block: its sample position in the block, the host-parameter
/// index and the normalised value.
struct ZeHostParameterValue
{
    int32_t position;
    int32_t index;
    double value;
};

/// One queued MIDI message: its position in samples at the processing rate and its 4 bytes.
struct ZeMIDIQueueEntry
{
    int32_t position;
    uint8_t bytes[4];
};

/// Base of every plug-in. Holds the parameter list (registration order, not owning), the host-parameter
/// list with its ids, automation towards and from the host, the timed parameter events and the MIDI
/// event queue, the bus configuration and the meter coefficients.
/// Locks, always taken in this order: host-parameter lock, plug-in lock, process lock, meter lock.
/// The audio thread only tries the plug-in and meter locks. The list is built and cleared on the GUI
/// thread, under the host-parameter and plug-in locks; SetParameterFromHost runs on the host's thread
/// and never waits. A block's own host values go in under the plug-in lock alone: the block only
/// looks whether another thread holds the host-parameter lock, and then keeps them.
class ZeAudioPluginBase : public ZeEventReceiver
{
public:
    /// One entry of the host-parameter list: ties a parameter to its host index and persistent id.
    class Parameter : public ZeEventReceiver
    {
    public:
        ~Parameter() override = default;

        /// The handler of the parameter's touch event: host gestures and the owner's reactions.
        void TouchAutomation(ZeParameterTouch& gesture);

        ZeParameter* parameter = nullptr;
        ZeAudioPluginBase* owner = nullptr;
        std::string id;
        double lastValue = 0.0;
        int32_t index = -1;
        bool alias = false;
        /// The id the record had before group parameters named the ids after them (empty when it
        /// is the id itself): links and learned controllers saved by then still find it.
        std::string formerId;
        /// Its parameter's list-name stamp when the id is that name alone (0: not known so), which
        /// a rebuild compares instead of the texts.
        uint64_t nameStamp = 0;
        /// Out of the list, kept for the rebuild that follows: its handlers do nothing (they may run
        /// on another thread, hence atomic).
        std::atomic<bool> detached{false};
        /// The handlers it holds on its parameter's events (kSubscribed, kAutomate, kAlias bits).
        uint8_t subscription = 0;
        /// The host path's view of its parameter, worked out at the first host value (under the
        /// plug-in lock): whether the parameter's class takes values as the plain floating
        /// parameter does (kLawUnknown until then). What else the block's values need of it is in
        /// the plug-in's lane for its index (HostLane).
        uint8_t hostLaw = kLawUnknown;
        static constexpr uint8_t kLawUnknown = 0;
        static constexpr uint8_t kLawPlain = 1;
        static constexpr uint8_t kLawOther = 2;
        static constexpr uint8_t kSubscribed = 0x01;
        static constexpr uint8_t kAutomate = 0x02;
        static constexpr uint8_t kAlias = 0x04;
    };

    ZeAudioPluginBase();
    ~ZeAudioPluginBase() override;
    ZeAudioPluginBase(const ZeAudioPluginBase&) = delete;
    ZeAudioPluginBase& operator=(const ZeAudioPluginBase&) = delete;

    // ---- title and processor flags ----
    /// The text the plug-in's editor title shows in place of its name; empty (the name) until set.
    ZeString GetTitle() const { return m_title; }
    void SetTitle(const ZeString& title) { m_title = title; }
    /// Bit 0 of the processor flags: a host that lists its plug-ins sets it when it builds the
    /// plug-in's editor into its list panel and clears it when it opens the editor on its own.
    static constexpr uint8_t kProcessorInList = 0x01;
    /// Bit 1, worked out by UpdateFlags from bit 0 and read by the editor layout: the hosted editor
    /// stands on its own (it then asks for the default editor height).
    static constexpr uint8_t kProcessorStandsAlone = 0x02;
    /// The processor flags: 0x10 after construction.
    uint8_t GetProcessorFlags() const noexcept { return m_processorFlags; }
    /// Sets or clears bit 0 and brings the others up to date (UpdateFlags). GUI thread.
    void SetListedInHost(bool inList)
    {
        m_processorFlags = inList ? static_cast<uint8_t>(m_processorFlags | kProcessorInList)
                                  : static_cast<uint8_t>(m_processorFlags & ~kProcessorInList);
        UpdateFlags();
    }
    /// Bit 1 becomes the opposite of bit 0; the other bits stay.
    virtual void UpdateFlags();

    // ---- parameter list ----
    /// Appends a parameter to the plug-in's own list (ZeParameter::Initialize does so).
    void AddToParameterList(ZeParameter* parameter);
    const std::vector<ZeParameter*>& GetParameterList() const noexcept { return m_parameters; }
    /// Whether the parameter object is one of this plug-in's (its parameter list; hosts add those
    /// of their sub-plug-in records).
    virtual bool OwnsParameterObject(const ZeParameter* parameter) const;
    void SetParametersChanged(bool on) noexcept { m_parametersChanged.store(on, std::memory_order_relaxed); }
    bool AreParametersChanged() const noexcept { return m_parametersChanged.load(std::memory_order_relaxed); }

    // ---- host-parameter list ----
    Parameter* AddParameter(ZeParameter* parameter, const ZeString& groupText);
    Parameter* RegisterParameter(ZeParameter* parameter, const ZeString& groupText, int32_t orderValue,
                                 int32_t automatable, bool keepLarger);
    Parameter* CopyParameterRecord(const Parameter& record, const ZeString& groupText);
    Parameter* AddAliasParameter(ZeParameter* parameter, const ZeString& groupText);
    /// Group text and name joined by " - " (either alone when the other is empty); no second
    /// separator when the group already ends in "- ".
    static ZeString JoinGroupText(const ZeString& group, const ZeString& name);
    /// Adds the plug-in's own parameters (group text empty), each under the group text the group
    /// parameters in front of it form (OwnGroupTexts).
    virtual void CreateParameters();
    /// May clear Automatable on parameters after the list was created; nothing here.
    virtual void FinishParameters() {}
    /// The developers' check of the host list against the list stored for the previous version,
    /// run once the list is numbered (ZeParameterListCheck.h); nothing here.
    virtual void CheckParameterList() {}
    /// The plug-in takes part in the parameter-list check (with the global "CompatibilityCheck"):
    /// every plug-in does unless it turns it off.
    bool m_writeParameterLists = true;
    virtual void RebuildParameters();
    virtual void ParametersInitialized() {}
    /// The reset-after-clear hook; nothing here.
    virtual void ResetArpeggiator() {}
    virtual int32_t GetParameterCount();
    virtual bool TranslateParameterID(ZeString& id);
    virtual bool CanRandomizeParameter(int32_t index);
    /// Builds, sorts, numbers and connects the list once.
    void InitializeParameters(bool notify);
    void ClearParameters();
    void RequestParameterRebuild();
    /// The modulator sets whose engine this plug-in is (ZeModulatorSet::BindEngine keeps the list;
    /// not owned): the list build adds their sources' optional parameters and ZeAudioPlugin's reset
    /// asks the sources to make or drop them. GUI thread.
    void AddModulatorSet(ZeModulatorSet* set);
    void RemoveModulatorSet(ZeModulatorSet* set) noexcept;
    const std::vector<ZeModulatorSet*>& GetModulatorSets() const noexcept { return m_modulatorSets; }
    int32_t GetRecordCount() const noexcept { return static_cast<int32_t>(m_records.size()); }
    Parameter* GetRecord(int32_t index) const noexcept;
    ZeString GetParameterID(int32_t index) const;
    ZeString GetParameterName(int32_t index, bool full) const;
    /// The position the host parameter at index gives for a typed text; 0 for an index outside the list.
    double ParameterTextToValue(int32_t index, const ZeString& text);
    int32_t FindParameterIndex(const ZeString& id);
    int32_t FindParameterObject(const ZeParameter* parameter);
    void RefreshParameterValues();
    ZeString GetParameterFingerprint();
    void ActualiseParameterNames(bool force);
    int32_t GetRandomParameter(const std::vector<ZeString>& excludedTexts);
    void SetMinimumOrderValue(int32_t value) noexcept { m_minimumOrderValue = value; }
    int32_t GetMinimumOrderValue() const noexcept { return m_minimumOrderValue; }
    bool IsHostedSubPlugin() const noexcept { return m_isSubPlugin; }

    bool m_parametersEnabled = true;
    bool m_deferParameterRebuild = false;
    /// While set, a list built anew leaves its records' last values to a RefreshParameterValues
    /// that is sure to follow (a load's after-load set-up); m_valueRefreshPending says one is owed.
    bool m_deferValueRefresh = false;
    bool m_valueRefreshPending = false;
    std::atomic<bool> m_applyEventsAtOnce{false};

    // ---- generic editor ----
    /// Editor option bits: the editor scrolls, fills its area, splits into standard, user and right
    /// panels, keeps the right panel at its width, arranges the split in columns.
    static constexpr uint8_t kEditorScrollable = 0x01;
    static constexpr uint8_t kEditorFill = 0x02;
    static constexpr uint8_t kEditorSplit = 0x04;
    static constexpr uint8_t kEditorRightFixed = 0x08;
    static constexpr uint8_t kEditorColumns = 0x20;
    uint8_t editorOptions = 0x10;
    /// The generic editor makes no Advanced button for the advanced window.
    bool noAdvancedButton = false;
    /// Before the generic editor fills itself: the editor fills its area unless it scrolls.
    virtual void PrepareEditor(ZeControl* /*window*/)
    {
        if ((editorOptions & kEditorScrollable) != 0)
            editorOptions &= static_cast<uint8_t>(~kEditorFill);
        else
            editorOptions |= kEditorFill;
    }
    /// After the generic editor is built: the plug-in may add controls of its own into the user panel.
    virtual void ExtendEditor(ZeControl** /*userPanel*/) {}
    /// Before the generic editor's controls go.
    virtual void ReleaseEditor(ZeControl** /*userPanel*/) {}
    /// Every parameter of the list shows its Enabled and Visible flags on its controls, in list
    /// order (its editor's UpdateControlStates); true when any control was shown or hidden.
    virtual bool UpdateParameterControls();
    /// The name the editor's windows are named after (the advanced window's id begins with it).
    virtual ZeString GetEditorName() const { return ZeString("Plugin"); }

    // ---- parameter selection (the window itself is the editor's: ZeAudioPluginEditor::ChooseParameters) ----
    /// The label a host parameter is filed under: its id text, followed by " (" display name ")"
    /// when the two differ (the name's " - " doubled to " -- " so that it names no group).
    ZeString GetSelectorLabel(int32_t index) const;

    // ---- host automation ----
    virtual void ReportParameterChange(int32_t index, double value);
    void ChangeParameter(int32_t index, double value);
    virtual void ParameterChanged(int32_t /*index*/, double /*value*/) {}
    /// The user grabs (releases, with the value it left) a control of the host parameter at index.
    /// Nothing here. GUI thread.
    virtual void BeginParameterEdit(int32_t /*index*/) {}
    virtual void EndParameterEdit(int32_t /*index*/, double /*value*/) {}
    virtual void CaptureParameterValue(int32_t index, double value);
    virtual bool ShowParameterMenu(int32_t /*index*/, void* /*item*/) { return false; }
    /// Records the value a record had before a change (merging changes by time into one step).
    virtual void UndoStore(int32_t index, double oldValue);
    /// A host value at a sample position of the current block; never waits. A value that meets a
    /// busy lock is kept and applied at the start of the next block.
    void SetParameterFromHost(int32_t position, int32_t index, double value);
    /// The values the host sent with a block, each as SetParameterFromHost, for a caller that
    /// holds the host-parameter, plug-in and process locks (the block entry takes them once for
    /// all of them).
    void ApplyHostValues(const ZeHostParameterValue* values, int32_t count)
    {
        // The usual block goes straight to the lean loop of the tier's copy.
        if (m_awaitingFirstBlock.load(std::memory_order_relaxed))
            SetParameterFromHost_Locked(values, count, ProcessLock::Held);
        else
            ApplyBlockHostValues(values, count);
        // A kept value that met the busy host-parameter lock again just before (the block applies
        // the kept ones first) is older than the block's own value for its parameter.
        if (m_hostValuesPending.load(std::memory_order_relaxed)) [[unlikely]]
            ForgetPendingHostValuesOf(values, count);
    }
    /// Keeps the values for the start of the next block (their positions are not kept).
    void KeepHostValues(const ZeHostParameterValue* values, int32_t count) noexcept;
    /// Whether the host parameter at index is in use (a plug-in may mark parts of its list idle,
    /// such as the parameters of a band it does not use); every parameter is here.
    virtual bool IsHostParameterActive(int32_t /*index*/) const { return true; }
    /// The host parameters that follow a host value of the parameter at index: up to capacity
    /// indexes written to linked, their count returned; none here. Asked only while
    /// m_linkHostValues is set, for every host value of the plug-in's list (before it goes in), on the
    /// thread the value arrives on (the audio thread included): it must neither allocate nor
    /// wait. Each linked parameter takes the same value at the same position as a host value of
    /// its own, which links nothing further.
    virtual int32_t GetLinkedHostParameters(int32_t /*index*/, int32_t* /*linked*/, int32_t /*capacity*/) { return 0; }
    /// The most linked parameters one host value reaches.
    static constexpr int32_t kMaxLinkedHostValues = 16;
    /// Set by a plug-in that links host values (before its first one): every host value then takes
    /// the general way, which asks GetLinkedHostParameters.
    bool m_linkHostValues = false;
    void SetParameterSmoothly(int32_t index, double value);
    /// A change that glides: the parameter takes the value and announces it at once, and while audio
    /// runs its processing value ramps there over the edit ramp (a timed event of the blocks);
    /// without audio for about a second pending ramps of the parameter are dropped and the value is
    /// applied at once. An index outside the list is ignored. May wait for the process lock.
    void SetParameterInterpolated(int32_t index, double value);
    /// SetParameterInterpolated from inside block processing, which holds the process lock (the
    /// MIDI handling): allocates nothing and never waits; when every event node is taken, the
    /// value is applied at once.
    void SetParameterInterpolatedInBlock(int32_t index, double value);
    ZeAudioPluginInterface* GetHostInterface() const noexcept { return m_hostInterface; }
    void SetHostInterface(ZeAudioPluginInterface* host) noexcept { m_hostInterface = host; }
    std::atomic<int32_t> m_automationDepth{0};
    /// Whether SendAllAutomation without a host found no handler on the OnAutomate event of the
    /// first count records, for the list as it is and the handlers as they are now (then it has
    /// nothing to fire).
    bool IsAutomationQuiet(int32_t count) const noexcept;
    /// Remembers that it found none, with the handler generation read before it looked.
    void MarkAutomationQuiet(int32_t count, uint64_t handlerGeneration) noexcept;

    // ---- stores (ZeAudioPluginBase_Store.cpp) ----
    /// The whole-list store: the naming mark "#", then every Stored parameter in list order.
    virtual void Store(ZeStoreContext& context);
    /// Every Stored parameter of the list stores itself (force off), in list order.
    void StoreParameterList(ZeStoreContext& context);
    /// Stores the group parameter and the parameters of its group; false when it is not listed.
    /// Group presets come here, so an override adds what a group carries beyond its parameters.
    virtual bool StoreGroup(ZeParameter* group, ZeStoreContext& context);
    /// Resets the group parameter and the parameters of its group to their defaults
    /// (ZeParameter::ResetToDefault); false when it is not listed.
    bool ResetGroup(ZeParameter* group);
    /// The index one past the last parameter of the group that starts at index: up to the next tab,
    /// or group without kNested, that carries EndsGroup.
    size_t GetGroupEnd(size_t index) const noexcept;
    /// Sets or clears MarksOwner on every parameter of the list.
    void SetMarksOwnerOnAll(bool on);
    /// The record shared along the chain (the parent's when the plug-in shares its state).
    ZePluginSharedState& GetSharedState() noexcept { return *m_sharedState; }
    void ShareStateOf(ZeAudioPluginBase& parent) noexcept;
    /// The shared record's table of 16 tagged entries, made empty when the record has none yet
    /// (the modular plug-in asks for it before its set-up). GUI thread.
    ZeTaggedSlots<16>& EnsureSharedSlotTable();
    /// Sets a host parameter from a position; when the parameter accepts it, its processing value
    /// follows at once and the parameter announces the change. On a thread that runs no blocks it
    /// waits for the change locks (ChangeLocks), and may throw as they do.
    void SetParameterValue(int32_t index, double value);

    // ---- undo (ZeAudioPluginBase_Undo.cpp) ----
    /// Stores the present state as a settings snapshot (an unforced one equal to the last entry is
    /// dropped).
    void UndoStoreSettings(bool force);
    virtual void Undo();
    virtual void Redo();
    /// Restores an entry; a settings snapshot is loaded under the plug-in and process locks.
    /// Throws "Could not acquire lock." when one cannot be taken.
    void ApplyUndoSnapshot(ZeUndoSnapshot& entry);
    /// The undo history changed (a step recorded, undone or redone): the editor's undo and redo
    /// buttons follow it; nothing in the base.
    virtual void ActualiseUndoButtons() {}
    /// Refreshes the editor after a load; nothing here.
    virtual void RefreshAfterLoad() {}
    bool CanUndo() const noexcept;
    bool CanRedo() const noexcept;
    ZeUndoHistory& GetUndoHistory() noexcept { return *m_undoHistory; }
    /// Empties the history (entries freed, position 0).
    void ClearUndoHistory() noexcept;
    /// While above 0 nothing is stored into or applied from the history. Starts at 1; a root
    /// plug-in sets it to 0 at the end of its initial set-up.
    std::atomic<int32_t> m_undoSuspension{1};
    /// The process-wide count, raised while any plug-in applies an entry.
    static std::atomic<int32_t> s_globalUndoSuspension;

    // ---- look-up by legacy names (ZeAudioPluginBase_Find.cpp) ----
    /// The record of a name that may come from an older version: the name, then fixed rewrites,
    /// then a substring match, then the most similar id. Every translated name is logged in the
    /// replacement log and given in translatedName (when not null). -1 only for an empty list.
    int32_t FindParameter(const ZeString& name, ZeString* translatedName);
    /// The record of exactly this id; -1 when none.
    int32_t FindParameterByID(const ZeString& id);
    /// FindParameter for a name stored by a version that named the parameter otherwise: a name the
    /// table (may be null) knows becomes its new name; else the first old prefix the name starts
    /// with (without case) gives way to the replacement prefix at the same position. The name is
    /// rewritten and index takes FindParameter's answer; when nothing matched both stay as they
    /// are (plugin/core/base/ZeAudioPluginBase_Find.cpp).
    static void FindParameterWithReplacements(ZeAudioPluginBase& plugin, const ZeHashMap<ZeString, ZeString>* names,
                                              const std::vector<ZeString>& replacementPrefixes,
                                              const std::vector<ZeString>& oldPrefixes, ZeString& name, int32_t& index);

    // ---- timed events and the MIDI queue ----
    void SetParameterEdited(int32_t position, int32_t index, double value);
    void CancelParameterEvents(int32_t index);
    void ClearParameterEvents();
    /// Before a block: the timed values take their block start; the length of the first sub-block.
    int32_t InterpolationPrepare(int32_t blockLength, int32_t& updateInterval, int32_t fineInterval)
    {
        // Nothing timed and nothing to apply at once, the usual block: no lock to take.
        if (m_activeNodes.empty() && !m_applyEventsAtOnce.load(std::memory_order_relaxed))
        {
            m_remainingBlock = 0;
            m_endOfBlockPending = false;
            return std::min(blockLength, updateInterval);
        }
        return InterpolationPrepareNodes(blockLength, updateInterval, fineInterval);
    }
    /// After a sub-block of processed samples: the timed values move on to the next one; the
    /// smallest of limit and the next breakpoint.
    int32_t InterpolationProcess(int32_t processed, int32_t limit)
    {
        // Nothing timed, the usual block: only the block's remainder moves on.
        if (m_activeNodes.empty())
        {
            m_remainingBlock -= processed;
            return limit;
        }
        return InterpolationProcessNodes(processed, limit);
    }
    /// At the end of a block: the timed values reach their block end.
    void InterpolationFinish()
    {
        if (m_activeNodes.empty())
            m_remainingBlock = 0;
        else
            InterpolationFinishNodes();
    }
    int32_t GetNextEventPosition() const noexcept;
    int32_t GetActiveNodeCount() const noexcept { return static_cast<int32_t>(m_activeNodes.size()); }
    /// Queues a MIDI event for the next block, under the plug-in lock: the blocks' thread only tries
    /// it (a refused try keeps the event for the block that gets the lock), another thread waits.
    void ScheduleMIDIEvent(int32_t position, const uint8_t message[4]);

    /// Hears of what is queued for the plug-in's blocks from outside a block: a MIDI event, a
    /// message of the editor, a wake-up or a request for one. A host that lets a sleeping plug-in's
    /// blocks wait longer than a block runs the next block at once when told. Called on the thread
    /// that queued (GUI, MIDI or another host thread, never inside a block), possibly under the
    /// plug-in lock: it must return at once, without taking a lock.
    class QueuedEventListener
    {
    public:
        virtual void OnEventQueued() noexcept = 0;

    protected:
        ~QueuedEventListener() = default;
    };
    /// The listener told of queued events (not owned; null for none); it must outlive its setting.
    /// Any thread.
    void SetQueuedEventListener(QueuedEventListener* listener) noexcept
    {
        m_queuedEventListener.store(listener, std::memory_order_release);
    }
    /// Tells the listener that something was queued, unless a block of this thread queued it (that
    /// block takes it itself).
    void NotifyEventQueued() const noexcept
    {
        if (ZeAudioThreadScope::IsActive())
            return;
        if (QueuedEventListener* listener = m_queuedEventListener.load(std::memory_order_acquire))
            listener->OnEventQueued();
    }
    /// Moves the events ScheduleMIDIEvent kept while the plug-in lock was busy into the queue, in
    /// their order (the blocks' thread, under the plug-in lock, at a block's start).
    void TakeKeptMIDIEvents() noexcept
    {
        if (m_keptMIDI.HasEvents()) [[unlikely]]
            TakeKeptMIDIEventsNow();
    }
    const std::vector<ZeMIDIQueueEntry>& GetMIDIQueue() const noexcept { return m_midiQueue; }
    /// Hands a MIDI event on to the host's MIDI output ("MIDIThru"); nothing here.
    virtual void ForwardMIDIToTarget(int32_t /*position*/, const uint8_t* /*message*/) {}
    /// Applies the host values kept while the locks were busy (called at the start of a block); the
    /// usual block, with none kept, only reads the mark.
    void ApplyPendingHostValues()
    {
        if (m_hostValuesPending.load(std::memory_order_acquire))
            TakePendingHostValues();
    }

    bool m_sampleAccurateEvents = true;
    bool m_midiThru = false;
    /// Set while a render test runs: parameter modulation is then not applied, so the renderings
    /// depend on the settings, the signal and the scheduled events alone.
    bool m_testMode = false;
    int32_t m_midiQueueBlocked = 0;
    int32_t m_positionScale = 1;
    int32_t m_positionOffset = 0;

    // ---- bus configuration ----
    ZeString GetInputBusName(int32_t index) const;
    ZeString GetOutputBusName(int32_t index) const;
    int32_t GetInputBusCount() const noexcept { return m_inputBusCount; }
    int32_t GetOutputBusCount() const noexcept { return m_outputBusCount; }
    int32_t GetStride() const noexcept { return m_stride; }
    int32_t GetActiveChannelCount() const noexcept { return m_activeChannels; }
    double GetProcessingSampleRate() const noexcept { return m_processingSampleRate; }

    // ---- block toolbox ----
    static void CopyChannels(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount, int32_t n);
    static void AddChannels(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount, int32_t n);
    static void ClearChannels(float* const* channels, int32_t count, int32_t n);
    /// The dry signal into the output: each active channel's input is added to its output, except
    /// where the two are one buffer (the signal is there already). Audio thread; allocates nothing.
    void AddDryInput(const float* const* inputs, float* const* outputs, int32_t n) const noexcept;
    /// Each active channel's source copied into its destination, except where the two are one
    /// buffer (or either is missing). Audio thread; allocates nothing.
    void CopyChannelBuffers(const float* const* sources, float* const* destinations, int32_t length) const noexcept;
    static void ScaleChannels(float* const* channels, int32_t count, int32_t n, double gain);
    static void ApplyGainRampToChannels(float* const* src, float* const* dst, int32_t count, int32_t n, double start,
                                        double step);
    /// Asks the parameter for its gain ramp and applies it in place to count channels.
    static void ApplyGainSource(ZeParameter& source, float* const* channels, int32_t count, int32_t n, double gain);
    void UpdateMeterPeak(ZeDoubleParameter& meter, double level, int32_t n);
    void UpdateMeterFall(ZeDoubleParameter& meter, double level, int32_t n);
    void UpdateMeterReduction(ZeDoubleParameter& meter, double gain, int32_t n);
    /// dst = wet x dst + dry x src over the active channels; ramps when the mix value changed.
    void MixDryWet(ZeDoubleParameter& mix, double& lastMix, float* const* src, float* const* dst, int32_t n,
                   bool equalPower);
    /// dst = dst gain x dst + src gain x src with the mix m in 0..2 (full dry at 0, both at 1, full
    /// wet at 2); compensate lowers the middle by 3 dB.
    void MixSum(ZeDoubleParameter& mix, double& lastMix, float* const* src, float* const* dst, int32_t n,
                bool compensate);
    /// The make-up gain of the channel processing's stereo-width stage for a width w:
    /// 10^((0.55 w^2 - 4.85 w) / 20) for w >= 0, 10^(-2.3 w / 20) below (1 at 0, -4.3 dB at 1,
    /// +2.3 dB at -1).
    static double StereoWidthCompensation(double w) noexcept;
    /// Stereo width in place: 0 leaves the signal, -1 makes it mono, 1 widens.
    void ApplyStereoWidth(ZeDoubleParameter& width, double& lastWidth, float* const* stereo, int32_t n,
                          bool compensate);
    /// The balance kernel: b >= 0 moves the left into the right, b < 0 the right into the left.
    static void ApplyBalanceConstant(double balance, const float* srcL, const float* srcR, float* dstL, float* dstR,
                                     int32_t n, bool add);
    /// The balance from the last value to the current one (clamped to -1..1 on its way).
    void ApplyBalance(ZeDoubleParameter& balance, double& lastBalance, const float* srcL, const float* srcR,
                      float* dstL, float* dstR, int32_t n, bool add);
    /// dst[i] += gain x src[...] (the pairing of CopyChannels; skipped for the same buffer).
    static void AddChannelsScaled(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount, int32_t n,
                                  double gain);
    /// dst[i][k] += (start + k x step) x src[k], each channel from start; a flat ramp adds start x src.
    static void AddChannelsRamped(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount, int32_t n,
                                  double start, double step);
    /// dst[c] = src[c] for c from first to the active channel count - 1 where the buffers differ.
    void CopyRemainingChannels(float* const* src, float* const* dst, int32_t first, int32_t n) const;
    /// The replacing gain ramp on every active channel of busCount buses (stride addressing).
    void ApplyGainRampToBuses(float* const* src, float* const* dst, int32_t n, int32_t busCount, double start,
                              double step) const;
    /// The source's gain ramp raised to the exponent, in place on the active channels.
    void ApplyGainSourcePower(ZeParameter& source, float* const* channels, int32_t n, double gain,
                              double exponent) const;
    /// The source's gain ramp from src into dst on the active channels, added or replacing.
    void ApplyGainSourceToChannels(ZeParameter& source, float* const* src, float* const* dst, int32_t n, double gain,
                                   bool add) const;
    /// ApplyGainSourceToChannels for each of busCount buses (stride addressing).
    void ApplyGainSourceToBuses(ZeParameter& source, float* const* src, float* const* dst, int32_t n, int32_t busCount,
                                double gain, bool add) const;
    /// One buffer; start and step rounded to single precision first.
    static void ApplyGainToBuffer(const float* src, float* dst, int32_t n, double start, double step, bool add);
    static void ApplyGainSourceToBuffer(ZeParameter& source, const float* src, float* dst, int32_t n, double gain,
                                        bool add);
    /// Gain and balance on a stereo pair (other channel counts: the gain alone); the balance ramps
    /// from its last value (plus offset) when it changed.
    void ApplyGainAndBalance(ZeParameter& source, ZeDoubleParameter& balance, double& lastBalance, float* const* src,
                             float* const* dst, int32_t n, double gain, double offset, bool add);
    /// ApplyBalance with a pan law in dB (6 dB: the plain kernel).
    void ApplyBalanceWithLaw(ZeDoubleParameter& balance, double& lastBalance, double law, const float* srcL,
                             const float* srcR, float* dstL, float* dstR, int32_t n, bool add);
    /// Pans the left input by the left value and the right input by the right value (linear law);
    /// -1 and +1 leave a stereo pair as it is.
    void ApplyDualPan(ZeDoubleParameter& left, double& lastLeft, ZeDoubleParameter& right, double& lastRight,
                      float* const* src, float* const* dst, int32_t n, bool add);
    double GetMeterReleaseFactor() const noexcept { return m_meterRelease; }
    double GetMeterFallPerSample() const noexcept { return m_meterFall; }

    // ---- locks ----
    ZeLock& GetPluginLock() noexcept { return *m_pluginLock; }
    ZeLock& GetProcessLock() noexcept { return *m_processLock; }
    ZeLock& GetMeterLock() noexcept { return *m_meterLock; }
    ZeLock& GetHostParameterLock() noexcept { return m_hostParameterLock; }

    /// The locks of a short change made outside the audio thread to what the blocks read: the plug-in
    /// lock, then the process lock, both waited for. A block that meets the change then skips at its
    /// refused try of the plug-in lock instead of waiting for the process lock. A thread that holds
    /// the process lock already (the blocks themselves, processing outside the audio thread) only
    /// enters it again: taking the plug-in lock after it would turn the order round. With
    /// ChangeWait::Try neither lock is waited for. The plug-in is borrowed and must outlive the guard.
    /// Throws ZeException "Could not acquire lock." as ZeLockGuard does (holding nothing then).
    /// One thread.
    enum class ChangeWait : uint8_t
    {
        Wait,
        Try
    };
    class ChangeLocks
    {
    public:
        explicit ChangeLocks(ZeAudioPluginBase& plugin, ChangeWait wait = ChangeWait::Wait);
        ChangeLocks(const ChangeLocks&) = delete;
        ChangeLocks& operator=(const ChangeLocks&) = delete;

    private:
        ZeLockGuard m_plugin;
        ZeLockGuard m_process;
    };
    /// The change locks as one ZeLock, for the parts that guard what the blocks read with a lock
    /// handed to them (the envelope generator, the crossover analyser, the order's permutation, the
    /// effect list): Lock takes what ChangeLocks takes (the plug-in lock, then the process lock; on a
    /// thread that holds the process lock already, only that again), Unlock gives back what the
    /// matching Lock took. Lock without wait holds nothing when either lock is busy; every use is
    /// exclusive. A block that meets a GUI-side change under it skips at its try of the plug-in
    /// lock. Owned by the plug-in (GetChangeLock); any thread.
    class ChangeLock final : public ZeLock
    {
    public:
        explicit ChangeLock(ZeAudioPluginBase& plugin) noexcept
            : m_plugin(plugin)
        {
        }
        ChangeLock(const ChangeLock&) = delete;
        ChangeLock& operator=(const ChangeLock&) = delete;

        bool Lock(bool wait, int32_t exclusive, bool spinOnly) override;
        void Unlock(int32_t exclusive) override;

    private:
        ZeAudioPluginBase& m_plugin;
    };
    ZeLock& GetChangeLock() noexcept { return m_changeLock; }

    // ---- events ----
    ZeEvent<ZePluginEventArgs> OnClearParametersRequest;
    ZeEvent<ZePluginEventArgs> OnRebuildParametersRequest;
    ZeEvent<ZePluginEventArgs> OnModulationBlockSizeChanged;
    ZeEvent<ZePluginEventArgs> OnLatencyCheck;
    ZeEvent<ZePluginEventArgs> OnSetupFinished;
    ZeEvent<ZePluginEventArgs> OnParametersChanged;
    ZeEvent<ZePluginEventArgs> OnResetRequest;
    ZeEvent<ZePluginEventArgs> OnProgramChange;
    ZeEvent<ZePluginEventArgs> OnParameterLayoutChanged;
    /// Fired with every change of a parameter set up over the plug-in's own variables
    /// (ZeValueParameter::SetupBound and SetupNamesBound join it to the parameter's OnChange), so
    /// that the plug-in can follow those values in one handler.
    ZeEvent<ZeParameterEventArgs> OnBoundParameterChange;

    /// The global setting "RightClickDefault": a parameter menu needs a modifier key with the right click.
    static bool s_rightClickDefault;

    /// The millisecond timer the plug-ins read (replaceable for tests; null restores the system's).
    static uint32_t Milliseconds() noexcept;
    static void SetMillisecondClock(uint32_t (*clock)()) noexcept;

protected:
    /// The group and subgroup texts of a walk over the own parameter collection: a group parameter
    /// changes them before it is added itself, and every parameter goes in under the subgroup.
    class OwnGroupTexts
    {
    public:
        /// The group text the parameter is added with.
        const ZeString& Enter(const ZeParameter& parameter);

    private:
        ZeString m_group;
        ZeString m_subgroup;
    };
    /// AddParameter under the walk's group text, remembering the id the parameter had without it.
    Parameter* AddOwnParameter(ZeParameter* parameter, OwnGroupTexts& groups);
    /// The base set-up: time record, meter coefficients, parameter hooks, events cleared, the event
    /// nodes made (ReserveParameterEvents), mark set, OnSetupFinished posted.
    void SetupBase();
    /// The timed parameter values of as many parameters as SetupBase makes nodes for.
    static constexpr int32_t kPreparedEventNodes = 64;
    /// Makes event nodes until the plug-in holds nodes (at least), and the lists room for every
    /// parameter's node, so that timed values of up to that many parameters in one block allocate
    /// nothing. More parameters timed in one block make their nodes on the way.
    void ReserveParameterEvents(int32_t nodes);
    /// Test access for the toolbox: the number of channels the block operations walk.
    void SetActiveChannelCount(int32_t count) noexcept { m_activeChannels = count; }
    void SetProcessingSampleRate(double rate) noexcept { m_processingSampleRate = rate; }
    /// Applies a value now: ApplyNormalizedValue of the record's parameter when |applied - value| >= 1e-8.
    void ApplyValueNow(int32_t index, double value);
    /// Retires node i of the active list to the head of the free list.
    void RetireNode(size_t i);
    void KeepPendingHostValue(int32_t index, double value) noexcept;
    /// While on, ClearParameters keeps the records it takes out of the list, and AddParameter takes
    /// one up again for the same parameter and id, with its handlers, instead of making and
    /// subscribing a new one; a load rebuilds its unchanged list so. Off drops the records left.
    void KeepClearedRecords(bool keep) noexcept;
    void DropKeptRecords() noexcept;
    /// The kept record of the parameter with this id, or null.
    std::unique_ptr<Parameter> TakeKeptRecord(const ZeParameter* parameter, const std::string& id) noexcept;
    std::unique_ptr<Parameter> TakeKeptRecordAt(size_t slot) noexcept;
    /// AddParameter's common case in a rebuild: the kept record at this slot (the same parameter
    /// under the same id), appended again.
    Parameter* TakeRecordInPlace(size_t slot);
    /// AddParameter's other case: a record found by TakeKeptRecord or a new one.
    Parameter* AddNewRecord(ZeParameter* parameter, const ZeString& groupText);
    /// A kept record of the parameter under the id made of group text and name, else a new one.
    std::unique_ptr<Parameter> AddParameterRecord(ZeParameter* parameter, const ZeString& groupText,
                                                  const ZeString& name);
    /// Whether a timed change still has to take the process lock or runs under it already.
    enum class ProcessLock : uint8_t
    {
        Take,
        Held
    };
    int32_t InterpolationPrepareNodes(int32_t blockLength, int32_t& updateInterval, int32_t fineInterval);
    int32_t InterpolationProcessNodes(int32_t processed, int32_t limit);
    void InterpolationFinishNodes();
    /// The block road of ApplyHostValues, a copy per kernel tier (ZeAudioPluginBase_HostValues.cpp).
    friend struct ZeHostValueBlocks;
    /// ApplyHostValues once no first block is awaited: the lean loop in the copy of the active
    /// kernel tier (ze::detail::ActiveKernelTier, asked once per block).
    void ApplyBlockHostValues(const ZeHostParameterValue* values, int32_t count);
    /// The lean way of one host index for the block's values, made by the general way
    /// (MakeHostLane) for a record that takes it: what a value needs on that way, copied out of
    /// the parameter and its binding side by side, and the plan word that says whether it still
    /// holds. One cache line each, in host order (m_hostLanes).
    struct alignas(64) HostLane
    {
        /// The plan generation it was made in (HostPlanGeneration: the handler, parameter setup
        /// and binding law generations, read before the parameter was looked at) shifted by two,
        /// plus its kind (kLaneFast, kLaneLean, kLanePlainOnly); 0 for none. A lane of an older
        /// generation is made again the general way.
        uint64_t plan = 0;
        /// The binding's variable, its range and the span its law multiplies by (maximum -
        /// minimum, as the law works it out).
        double* target = nullptr;
        double minimum = 0.0;
        double span = 0.0;
        double maximum = 0.0;
        ZeDoubleParameter* parameter = nullptr;
        /// Where an applied value leaves the owner's mark (null: the parameter marks nobody).
        std::atomic<bool>* mark = nullptr;
        /// Someone listens to the parameter's applied value.
        bool appliedHandlers = false;
    };
    /// The fast kind: the law's span is exact (a position of 0..1 then lands inside the range, so
    /// the clamp has nothing to do), nobody listens to the applied value, the mark is this
    /// plug-in's own and the binding's variable counts as assigned already.
    static constexpr uint64_t kLaneFast = 1;
    /// Any other lean lane: the value takes the binding's own plain steps and the lane's mark.
    static constexpr uint64_t kLaneLean = 2;
    /// The binding keeps the plain law but someone listens to the change event: the block's
    /// values take the general way, a single value from the host's thread the direct steps.
    static constexpr uint64_t kLanePlainOnly = 3;
    /// Makes the lane of the record at index for the generation given (null plain: the record
    /// takes the general way; else its parameter's binding, of the plain law, listed here), once
    /// the value went into the binding.
    void MakeHostLane(size_t index, const Parameter& record, ZeValueBindingDouble* plain, uint64_t generation) noexcept;
    /// The block's values from first on that take the lean way (see HostLane; plan is the plan
    /// of a fast lane made in this generation), up to the first that does not or whose handlers
    /// ran (the list may have changed): its position.
    /// applyLeft: the value at the position was taken by its binding and changed it, but its apply
    /// is left to the caller (nothing was applied to its parameter before).
    int32_t ApplyLeanHostValues(const ZeHostParameterValue* values, int32_t first, int32_t count, bool untimed,
                                uint64_t plan, bool& applyLeft) noexcept;
    /// ApplyHostValues from the value at i on, which does not take the lean way (applyLeft: see
    /// ApplyLeanHostValues): each such value the general way, which makes its record's plan, the
    /// others the lean way.
    void ApplyHostValuesFrom(const ZeHostParameterValue* values, int32_t i, int32_t count, bool untimed,
                             bool applyLeft);
    /// SetParameterFromHost of one untimed value whose record has a lane of this generation (see
    /// HostLane), once its host-parameter and plug-in locks are held: the steps of
    /// SetParameterFromHost_Locked for it, called directly. False, and nothing done, for any other
    /// value.
    bool SetLeanValueFromHost(int32_t position, int32_t index, double value);
    /// SetLeanValueFromHost once the process lock is held as well, for a lane of the fast or lean
    /// kind only (nobody listens to its change event). False, and nothing done, for any other value.
    bool SetLeanValueBothLocked(int32_t position, int32_t index, double value);
    /// Whether an untimed value for index meets a lane of the fast or lean kind, by a look at the
    /// lane without the plug-in lock (the host-parameter lock held): a hint, which
    /// SetLeanValueBothLocked asks again under the locks.
    bool IsLeanHostValueLikely(int32_t position, int32_t index) const noexcept;
    /// SetParameterValue once the blocks cannot run meanwhile (under the change locks, or on the
    /// blocks' own thread).
    void SetParameterValueLocked(int32_t index, double value);
    /// SetParameterFromHost of each value in turn, once its host-parameter and plug-in locks are held.
    void SetParameterFromHost_Locked(const ZeHostParameterValue* values, int32_t count, ProcessLock lock);
    /// The host values linked to the source (GetLinkedHostParameters), each as the source's,
    /// under the same locks.
    void LinkHostValue(const ZeHostParameterValue& source, ProcessLock lock);
    /// While the linked values of one host value go in (under the plug-in lock).
    bool m_linkingHostValue = false;
    /// from: for a parameter with nothing applied yet, the position it held before the change, which
    /// a timed change ramps from (negative when it is not known: the change is then applied at once).
    void SetParameterEdited(int32_t position, int32_t index, double value, ProcessLock lock, double from = -1.0);
    /// SetParameterEdited once its process lock is held.
    void SetParameterEdited_Locked(int32_t position, int32_t index, double value, double from = -1.0);
    /// The timed part of SetParameterEdited: the change becomes a breakpoint of its parameter's node
    /// (a new node when it has none and the value differs from the applied one).
    void ScheduleAutomationEvent(ZeParameter& parameter, int32_t position, int32_t index, double value, double from);
    void SetParameterInterpolated(int32_t index, double value, ProcessLock lock);
    /// Whether a timed change of the parameter finds a node without making one.
    bool HasEventNodeFor(int32_t index) const noexcept;
    /// Whether a change to the position value is applied over the applied position: when they lie
    /// 1e-8 or more apart, or when nothing was applied yet (a negative applied position), since the
    /// processing has not had the value then; a value that is not a number never.
    static bool IsAppliedChange(double applied, double value) noexcept
    {
        if (applied < 0.0)
            return value == value;
        const double difference = applied - value;
        return difference >= 1e-8 || difference <= -1e-8;
    }
    /// An untimed change: applied by the rule of IsAppliedChange. Taken: the parameter's
    /// SetNormalizedValue has just taken the value.
    static void ApplyEditNow(ZeParameter& parameter, double value, bool taken = false)
    {
        if (!IsAppliedChange(parameter.HasAppliedPosition() ? parameter.GetAppliedValue() : -1.0, value))
            return;
        if (taken)
            parameter.ApplyTakenNormalizedValue(value);
        else
            parameter.ApplyNormalizedValue(value);
    }
    /// ApplyEditNow of a value just taken by a parameter of the plain floating kinds, whose applied
    /// value and apply are the base's: the same steps without the virtual calls.
    static void ApplyPlainEditNow(ZeParameter& parameter, double value)
    {
        if (!IsAppliedChange(parameter.GetAppliedPosition(), value))
            return;
        // ApplyBaseNormalizedValue, its notification taken in place: the owner's mark, then the
        // handlers when there are any.
        parameter.WriteBaseAppliedValue(value);
        ZeAudioPluginBase* owner = parameter.GetOwner();
        if (owner != nullptr && parameter.HasFlag(ZeParameterFlag::MarksOwner))
            owner->SetParametersChanged(true);
        if (parameter.OnValueApplied.HasHandlers())
            parameter.RunValueAppliedHandlers();
    }
    /// ApplyEditNow of a value that a parameter of the plain floating kinds, with a binding of the
    /// plain law, took (its variable then held taken) before its process lock was awaited: the same
    /// steps without the virtual calls. The apply's conversion writes the variable again from the
    /// value, which changes it only when another thread wrote it meanwhile.
    static void ApplyPlainEditAgain(ZeParameter& parameter, ZeValueBindingDouble& binding, double value, double taken)
    {
        if (!IsAppliedChange(parameter.GetAppliedPosition(), value))
            return;
        if (!(binding.GetValue() == taken))
            binding.SetNormalizedPlain(value);
        parameter.ApplyBaseNormalizedValue(value);
    }
    /// Inside a catch block of a change: a ZeException keeps the value for the next block, anything
    /// else is logged.
    void KeepFailedEdit(int32_t index, double value) noexcept;
    /// The kept host values, taken out of their slots and set (ApplyPendingHostValues found the mark).
    void TakePendingHostValues();
    /// Empties the slots of the kept values whose parameters the values name.
    void ForgetPendingHostValuesOf(const ZeHostParameterValue* values, int32_t count) noexcept;

    std::vector<ZeParameter*> m_parameters;
    std::vector<ZeModulatorSet*> m_modulatorSets;
    std::atomic<bool> m_parametersChanged{false};
    std::unique_ptr<ZePluginSharedState> m_ownSharedState;
    ZePluginSharedState* m_sharedState = nullptr;
    std::unique_ptr<ZeUndoHistory> m_undoHistory;
    ZeUndoSnapshot* m_openStep = nullptr;
    uint64_t m_openStepTime = 0;
    /// The word lists of the records' ids, built by the first similarity look-up.
    std::vector<std::vector<ZeString>> m_similarityCache;
    bool m_keepClearedRecords = false;
    std::vector<std::unique_ptr<Parameter>> m_keptRecords;
    std::unordered_multimap<const ZeParameter*, size_t> m_keptRecordIndex;
    /// The kept records not taken up again yet.
    size_t m_keptLeft = 0;
    /// For each place of the cleared list, the place its record took again in the list being
    /// built; m_takenInPlace counts them. Scratch of the sort otherwise.
    std::vector<uint32_t> m_formerOrder;
    size_t m_takenInPlace = 0;
    /// Moves on with every change of the records the list holds or their order; a rebuild that
    /// takes up the former records in their former order leaves it.
    uint64_t m_recordListStamp = 0;
    /// What IsAutomationQuiet compares: the list stamp, the handler generation and the count.
    struct QuietAutomation
    {
        uint64_t listStamp = 0;
        uint64_t handlerGeneration = 0;
        int32_t count = -1;
    } m_quietAutomation;
    ZeAudioPluginInterface* m_hostInterface = nullptr;
    double m_meterRelease = 0.0;
    double m_meterFall = 0.0;
    int32_t m_stride = 2;
    int32_t m_inputBusCount = 1;
    int32_t m_outputBusCount = 1;
    int32_t m_activeChannels = 1;
    ZeString m_title;
    uint8_t m_processorFlags = 0x10;
    double m_processingSampleRate = 0.0;
    bool m_isSubPlugin = false;
    ZeAudioTimeInfo m_time;

    std::vector<std::unique_ptr<Parameter>> m_records;
    /// One lane per record at the time the list was built (none while it is empty); records added
    /// later take the general way.
    std::vector<HostLane> m_hostLanes;
    int32_t m_automatableCount = 0;
    int32_t m_minimumOrderValue = 0;
    std::unordered_map<std::string, int32_t> m_idIndex;
    /// The former ids (Parameter::formerId) that are no present id, built with m_idIndex.
    std::unordered_map<std::string, int32_t> m_formerIdIndex;
    /// Rebuilds the id indexes when they do not cover the present records.
    void EnsureIdIndex();
    std::unordered_map<const ZeParameter*, int32_t> m_objectIndex;
    ZeString m_fingerprint;
    ZeCriticalSectionLock m_hostParameterLock;

    /// The plug-in lock and the process lock, the two sections of one pair: the block road takes and
    /// gives back both with one atomic operation each.
    std::unique_ptr<ZeCriticalSectionPair> m_lockPair;
    ZeCriticalSectionPair::Section* m_pluginLock = nullptr;
    ZeCriticalSectionPair::Section* m_processLock = nullptr;
    /// Reads the pair above at each use: a hosted plug-in may be given a pair of its own.
    ChangeLock m_changeLock{*this};
    std::unique_ptr<ZeLock> m_meterLock;

    std::vector<std::unique_ptr<ZeParameterEventNode>> m_nodeStore;
    std::vector<ZeParameterEventNode*> m_activeNodes;
    std::vector<ZeParameterEventNode*> m_freeNodes;
    bool m_endOfBlockPending = false;
    int32_t m_remainingBlock = 0;
    bool m_asleep = false;
    std::vector<ZeMIDIQueueEntry> m_midiQueue;
    /// The events ScheduleMIDIEvent met a busy plug-in lock with on a blocks' thread, at their
    /// positions in the coming block. Any thread that once ran blocks may write them while another
    /// runs blocks and takes them, so they go through a lock-free ring.
    ZeKeptMIDIEvents m_keptMIDI;
    std::atomic<QueuedEventListener*> m_queuedEventListener{nullptr};
    void TakeKeptMIDIEventsNow() noexcept;
    /// ScheduleMIDIEvent's work, the plug-in lock held.
    void QueueMIDIEventLocked(int32_t position, const uint8_t message[4]);
    int32_t m_subBlockOffset = 0;

    std::atomic<uint64_t> m_lastProcessTime{0};
    int32_t m_editRampLength = 0;
    std::atomic<bool> m_awaitingFirstBlock{true};

    struct PendingHostValue
    {
        std::atomic<int32_t> index{-1};
        std::atomic<double> value{0.0};
    };
    static constexpr int32_t kPendingHostSlots = 64;
    PendingHostValue m_pendingHost[kPendingHostSlots];
    std::atomic<bool> m_hostValuesPending{false};
};
