// ZeAudioPluginModular: a plug-in whose modules sit on a grid of lanes (columns) and rows, wired by
// the grid; the network is turned into a processing plan with lane routing, latency compensation
// and feedback sends.
#pragma once

#include "core/threads/ZeLock.h"
#include "hosting/ZeAudioPluginProcessorHost.h"
#include "hosting/ZeLaneBufferGrid.h"
#include "hosting/ZeOwnedNodeArray.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/// The modular plug-in. The signal runs from the top row to the bottom row inside the lanes; a
/// module reads any lanes, writes its own lane and those to its right, and may take a lane away
/// from the rows below. Every change of the network (place, delete, enable, a lane output) builds
/// the plan again under both set-up locks; structural edits also take the root's state lock first
/// and store one undo step. The audio thread follows the plan's prepared pointers and never
/// allocates; a block that meets a build is passed through by the plug-in base.
/// Owns its modules (through the hosting base), the plan and the lane buffers. GUI thread, but for
/// processing (audio thread).
class ZeAudioPluginModular : public ZeAudioPluginProcessorHost
{
    friend class ZeAudioPluginModularEditor;

public:
    static constexpr int32_t kMaxLanes = 64;
    static constexpr int32_t kMaxRows = 16;
    static constexpr int32_t kFeedbackChannels = 16;

    /// A note event as the trigger filter sees it.
    struct NoteEvent
    {
        int32_t position = 0;
        double time = 0.0;
        uint8_t channel = 0;
        uint8_t note = 0;
        bool on = false;
        double velocity = 0.0;
    };

    /// One module of the grid: its lanes, MIDI filter and triggering, banks and feedback send.
    class Module : public SubPlugin
    {
    public:
        /// One bank of stored settings of the hosted plug-in.
        struct Bank
        {
            ZeXMLElement element{ZeString("Bank")};
            ZeString name;
        };

        /// The "Bank" host parameter: its value text names the bank that its value selects
        /// (GetBankText of the rounded value, at most 24 characters). A typed text gives the bank
        /// by its number as shown, counted from 1 (the leading decimal integer of the text, so
        /// "3" and "3 : Lead" both select the third bank, index 2).
        class BankSelector final : public ZeDoubleParameter
        {
        public:
            static constexpr int32_t kTextLength = 24;
            explicit BankSelector(const Module& module);
            ZeString GetValueText() override;
            ZeString GetValueTextAt(double position) override;

        private:
            ZeString TextOf(double value) const;
            const Module& m_module;
        };

        Module(ZeAudioPluginModular& owner, const ZeProcessorType& type, const ZeString& name);
        ~Module() override;

        void RegisterMeters(ZeAudioPluginWithFX& target, const ZeString& prefix) override;
        bool IsActive() const override;
        /// Switched on, and no instrument.
        bool IsActiveEffect() const override;

        /// Works out the lanes read and written from the column (firstLane).
        void AssignLanes(int32_t firstLane);
        void UpdateBankCount(bool truncate);
        /// Loads the current bank into the hosted plug-in, then applies again the current values of
        /// the multiparameters that BankUpdateMP names (numbers from 1, comma-separated; numbers
        /// outside the holder's list and empty slots skipped), held BankUpdateLevel plug-ins up.
        void LoadCurrentBank();
        void ReapplyBankMultiParameters();
        void SaveCurrentBank();
        void SyncBankFromParameter();
        /// The Bank parameter moved: with two banks or more, its bank becomes current and is loaded.
        void OnBankParameterChanged();
        /// "{0} : {1}" with the bank number and name ("undefined" for a missing or empty name).
        ZeString GetBankText(int32_t index) const;
        /// Saves or loads the module's own keys, its banks and trigger keys (by the plug-in's mode),
        /// then the record's (SubPlugin::Store) and, on load, "Bypass".
        void Store(ZeStoreContext& context);

        /// The trigger filter: whether the hosted plug-in handles the note event as it is.
        bool FilterNote(const NoteEvent& event);
        bool FilterController(int32_t position, double time, int32_t channel, int32_t controller, double value);
        bool FilterSustain(int32_t position, double time, int32_t channel, bool down);

        const ZeProcessorType& GetType() const noexcept { return *m_type; }
        ZeAudioPluginModular& GetModular() const noexcept { return *m_modular; }

        bool valid = false;
        int32_t latency = 0;
        int32_t InputCount = 1;
        int32_t inputsUsed = 1;
        int32_t InputIndex[kMaxLanes];
        bool InputSteal[kMaxLanes];
        uint64_t MaskIn = 0;
        uint64_t MaskInSteal = 0;
        int32_t OutputCount = 1;
        int32_t outputsUsed = 1;
        int32_t OutputIndex[kMaxLanes];
        uint64_t MaskOut = 0;
        int32_t FeedbackChannel = -1;
        double FeedbackGain = 1.0;
        bool Mute = false;
        bool DWB = false;
        bool EnableMIDIInput = false;
        int32_t MIDIChannel = 0;
        int32_t NoteMin = 0;
        int32_t NoteMax = 127;
        bool TNoteOn = true;
        bool TNoteOff = false;
        bool TSustainOn = false;
        bool TSustainOff = false;
        bool TCCOn = false;
        bool TCCOff = false;
        int32_t TCC = 66;
        double TProbability = 1.0;
        int32_t TVOBy = 0;
        bool TVOOverride = false;
        double TVOIncPerSec = -0.1;
        bool VoiceSustainOn = true;
        bool VoiceSustainOff = true;
        int32_t TVelocityOn = 0;
        int32_t TVelocityMax = 127;
        ZeString Notes;
        int32_t BankCount = 1;
        int32_t CurrentBank = 0;
        std::vector<std::unique_ptr<Bank>> Banks;
        ZeString BankUpdateMP;
        int32_t BankUpdateLevel = 0;
        BankSelector BankParameter{*this};
        uint8_t lastSustain = 0;
        uint8_t lastController = 0;

    private:
        /// Plays a note on the hosted plug-in at once (its next block).
        void PlayNote(int32_t position, int32_t channel, int32_t note, bool on, double velocity, uint8_t tag = 0);

        ZeAudioPluginModular* m_modular;
        const ZeProcessorType* m_type;
    };

    /// One step of the plan: a module with its prepared input and output pointers.
    struct Processor;
    /// Deletes a planned step where its type is complete, so that the plug-in's constructor and
    /// destructor (in another file) destroy the plan without seeing the type.
    struct ProcessorDelete
    {
        void operator()(Processor* processor) const noexcept;
    };
    /// The latency compensation of one row, attached to the row's last step.
    struct LaneDelay;

    /// A drawing record of the designer.
    struct Connection
    {
        int32_t sourceLane = 0;
        int32_t sourceRow = 0;
        int32_t targetLane = 0;
        int32_t targetRow = 0;
        double targetPosition = 0.5;
        double sourcePosition = 0.5;
        int8_t kind = 0;
    };

    /// A lane buffer added into an output bus after all steps ran.
    struct OutputSum
    {
        int32_t lane = 0;
        int32_t parity = 0;
        int32_t bus = 0;
    };

    /// A feedback send channel: what the last block wrote, for the modulators to read.
    struct FeedbackRecord
    {
        int32_t length = 0;
        int32_t channels = 0;
        ZeAlignedArray<float> samples[2];
    };

    /// The voice state of the voiced mode: the processor host's block over the plan's steps, and
    /// the voice's own lane buffers, sized with the block so that a voice never allocates.
    class VoiceState : public ZeProcessorStateBlock
    {
    public:
        VoiceState(ZeAudioPluginModular& owner, int32_t stamp);
        ZeLaneBufferGrid lanes;
    };

    ZeAudioPluginModular();
    ~ZeAudioPluginModular() override;

    // ---- the voiced mode: played only through the voices of a parent instrument ----
    /// Switches the voiced mode (the plug-in base's inactive-instance flag, which the modules'
    /// plug-ins take too); GUI thread, before the voices' states are built and best before the
    /// modules are placed (their parameters follow the flag they had when made). instrument: the
    /// plug-in whose voices play this one when it is not this plug-in's parent (not owned; null for
    /// none).
    void SetVoicedMode(bool voiced, ZeAudioPlugin* instrument = nullptr);
    /// Passed on to the parent, or else to the instrument of the voiced mode.
    void RebuildVoiceStates() override;
    bool IsVoicedMode() const noexcept { return m_inactiveInstance; }
    /// The voice targets are the plan's steps, in plan order.
    int32_t GetVoiceTargetCount() const override;
    SubPlugin& GetVoiceTarget(int32_t position) const override;
    /// The voiced mode's note test of the step's module: its MIDI channel and note range, the
    /// sustain rule (TSustainOn while the pedal is down, TSustainOff while it is up), its velocity
    /// range on the 0..127 scale, and its plug-in not bypassed.
    bool AcceptsVoiceNote(int32_t position, const ZeVoiceNote& voice, ZeProcessorStateBlock& state) override;
    std::unique_ptr<ZeProcessorStateBlock> NewStateBlock(int32_t stamp) override;
    /// Runs the plan for one voice: each step with its module's sub-voice. With ownLanes the voice's
    /// own lane buffers carry the lanes (voices may then render at once on different threads), else
    /// the plug-in's. 3 when the state was built for another plan (the voice ends), else 0.
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs, int32_t n,
                         bool ownLanes) override;
    /// Sizes a lane buffer set as the set-up sizes the plug-in's own.
    void SizeLaneBuffers(ZeLaneBufferGrid& set) const;

    // ---- network edits (GUI thread) ----
    /// Creates a module of the type in the cell, replacing what was there. With notify: one undo
    /// step, the change events, a rebuild and the new module selected.
    Module* PlaceModule(int32_t lane, int32_t row, const ZeProcessorType& type, bool notify);
    void DeleteModule(int32_t lane, int32_t row, bool notify);
    /// Moves the module of a cell to an empty cell (one undo step).
    void MoveModule(int32_t lane, int32_t row, int32_t toLane, int32_t toRow);
    /// Renames a module (one undo step); its host parameters follow the new name.
    void RenameModule(Module& module, const ZeString& name);
    void NotifyNetworkChanged(int32_t lane, int32_t row);
    /// Builds the plan again (with the modules' set-up) under both set-up locks; fires the
    /// latency-changed event when the network latency changed.
    void RebuildLocked();
    /// RebuildLocked without waiting: false when the first set-up lock is busy (or on any failure).
    bool TryRebuild();
    /// The module of that name (case ignored); throws "Module with id {0} has not been found.".
    Module& FindModule(const ZeString& name);
    void ToggleSolo(Module& module);
    /// Deletes the plan and every module, without locks or events.
    void ClearNetwork() noexcept;
    Module* GetModuleAt(int32_t lane, int32_t row) const noexcept;
    Module& GetModule(int32_t index) const noexcept { return static_cast<Module&>(GetSubPlugin(index)); }
    int32_t GetModuleCount() const noexcept { return GetSubPluginCount(); }
    void SetLaneOutputEnabled(int32_t lane, bool on);

    /// The "Enabled" attribute of an output lane's element: saving writes false only for an off
    /// lane (nothing for an on one); loading reads it, on when it is missing.
    static void StoreEnabledFlag(uint8_t& flag, ZeStoreContext& context);
    /// 255 when the root of the element's tree carries its mark bit (0x02 of its flags), else 0.
    /// A load of a marked tree (the preset randomizer's) makes its modules without their types'
    /// initial presets: the stored settings alone make the module.
    static uint8_t IsRootMarked(const ZeXMLElement& element) noexcept;

    // ---- the plan ----
    /// Turns the grid into the plan under both set-up locks (waiting; in the voiced mode those of
    /// the plug-in at the top first); with reset the taking-part modules and the plug-in are set up
    /// again. In the voiced mode the voices' states are then built again. Returns at once when
    /// another build runs.
    void BuildPlan(bool reset);
    int32_t GetPlanStepCount() const noexcept { return static_cast<int32_t>(m_plan.size()); }
    const Module& GetPlanModule(int32_t step) const noexcept;
    const std::vector<Connection>& GetConnections() const noexcept { return m_connections; }
    /// A copy of the connections as the last plan change handed them over: what the grid paints,
    /// read without the process lock (the plan's own list is read under it). Any thread.
    std::vector<Connection> CopyPaintedConnections() const;
    const std::vector<OutputSum>& GetOutputSums() const noexcept { return m_outputSums; }
    int32_t GetNetworkLatency() const noexcept { return m_networkLatency; }
    uint64_t GetLiveLanes(int32_t row) const noexcept { return m_liveLanes[row]; }
    const FeedbackRecord& GetFeedback(int32_t channel) const noexcept { return m_feedback[channel]; }
    /// The modules' plug-ins read the feedback sends through these (their modulators' input).
    bool HasFeedbackChannels() const noexcept override { return true; }
    int32_t TakeFeedbackChannel(int32_t index, const float** channels, int32_t& channelCount) noexcept override;

    // ---- what the editor is told ----
    /// The plug-in's own update, then only the selected module's, then the editor's (the modules
    /// shown in external windows; emptied windows are deleted there).
    void ProcessUpdate() override;
    /// The modules' refresh, the plug-in's own, then the editor shows the selected module's editor.
    void RefreshAfterLoad() override;
    /// A module's plug-in was bypassed or un-bypassed: the editor repaints.
    void OnPluginBypassChanged();

    // ---- plug-in operations ----
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    void ProcessMIDIEvent(const uint8_t* message) override;
    int32_t GetProcessingLatency() override { return m_networkLatency; }
    void Store(ZeStoreContext& context) override;
    void Teardown() override;
    /// The value passed on to the plug-in of every step of the plan, with the step's module.
    void NotifySubPlugins(intptr_t value, ZeEventReceiver* record) override;
    ZeString GetModuleBaseName(int32_t index) const override { return GetModule(index).GetType().baseName; }
    /// Adds the Enabled switch and the Bank parameter of every module beside its meters.
    void CreateParameters() override;

    int32_t LaneCount = 6;
    int32_t RowCount = 16;
    std::vector<uint8_t> LaneOutputEnabled;
    int32_t SelectedLane = 0;
    int32_t SelectedRow = 0;
    bool ModularCollapsed = false;
    std::vector<ZeString> NetworkInputs;
    float NoteOnVelocity[128] = {};
    uint32_t NoteOnTime[128] = {};
    /// The state of the sustain pedal as the MIDI input left it.
    bool m_sustainDown = false;

private:
    friend class Module;
    struct LaneState;

    /// Sizes the grid and the lane outputs to LaneCount x RowCount.
    void SizeGrid();
    /// Loads the modules of a state element in place of the present ones; throws on a damaged
    /// element before anything changed.
    void LoadNetwork(ZeXMLElement& element);
    void SaveNetwork(ZeStoreContext& context);
    /// The state of another product (or one without a network): one module of the product's type
    /// at column 0, row 1, loaded with that state.
    void ImportForeignState(ZeStoreContext& context, ZeXMLElement& element);
    void DeletePlan() noexcept;
    /// In the voiced mode, has every voice's state built again when the plan's stamp moved on since
    /// the last time.
    void RebuildStaleVoiceStates();
    /// The input bus of a lane carrying the network input with input lane number u.
    int32_t InputBusOfLane(int32_t u) const noexcept;
    /// The trigger filter's draw: r in 0..1 from the framework's one shared generator.
    static double DrawTrigger() noexcept;

    std::vector<Module*> m_grid;
    /// Whether a new module loads its type's initial preset (off while a marked tree loads).
    bool m_prepareModules = true;
    ZeOwnedNodeArray<Processor, ProcessorDelete> m_plan;
    ZeLaneBufferGrid m_laneBuffers;
    uint64_t m_liveLanes[kMaxRows + 1] = {};
    uint64_t m_stolenLanes[kMaxRows + 1] = {};
    uint64_t m_writtenLanes[kMaxRows + 1] = {};
    std::vector<OutputSum> m_outputSums;
    std::vector<uint8_t> m_lanePassThrough;
    std::vector<Connection> m_connections;
    /// The connections handed over to painting when the plan changes (PublishConnections), and the
    /// lock between the hand-over and the copy; no block takes it, so a paint never holds one up.
    std::vector<Connection> m_paintedConnections;
    mutable ZeCriticalSectionLock m_paintedConnectionsLock;
    void PublishConnections();
    int32_t m_networkLatency = 0;
    bool m_hasLatency = false;
    std::atomic<int32_t> m_rebuildGuard{0};
    FeedbackRecord m_feedback[kFeedbackChannels];
    ZeAlignedArray<float> m_monoScratch;
    ZeAudioPlugin* m_voiceInstrument = nullptr;
    /// The plan stamp the voices' states were last built again for.
    int32_t m_voiceStatesStamp = 0;
};
