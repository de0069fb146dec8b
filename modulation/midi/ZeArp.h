// ZeArp: the arpeggiator of a plug-in: its parameters and switches, the held keys, the step
// sequencer that turns them into timed notes per block, its banks of step matrices and its store.
#pragma once

#include "core/ZeEvent.h"
#include "modulation/midi/ZeArpMatrixSet.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "presets/ZeCurrentPreset.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeArp;
class ZeControl;
class ZePresetManager;
class ZePresetObject;
class ZeXMLElement;

/// The record of the arpeggiator's step event.
struct ZeArpStepArgs
{
    ZeArp* arp = nullptr;
};

/// One note the arpeggiator plays or still has to end: its sample offset (from the start of the
/// current block, or of the next one while it waits), its position in quarter notes, and the note.
struct ZeArpNoteEvent
{
    int32_t offset = 0;
    double position = 0.0;
    uint8_t channel = 0;
    uint8_t note = 0;
    bool on = false;
    double velocity = 0.0;
};

/// The arpeggiator's own tempo, 10 to 3200 bpm shown as "{0} bpm", and "Off" at the minimum (the
/// host's tempo is followed then); its controls move along a fourth-power curve, so that the usual
/// tempos get most of the travel.
class ZeArpTempoParameter final : public ZeDoubleParameter
{
public:
    ZeArpTempoParameter();
};

/// Owned by its plug-in (ZeAudioPlugin::CreateArp), which outlives it. ProcessBlock runs on the
/// audio thread at the start of every block, before the block's MIDI is performed: it takes the
/// block's played notes (they reach only the arpeggiator while its Channel is Off) and queues its
/// own notes at their sample offsets, where the plug-in, its parts and its MIDI output get them.
/// It never allocates or waits there: what cannot be queued waits for the next block. Everything
/// else runs on the GUI thread under the plug-in's locks. The matrices, parameters and switches are
/// plain values that the audio thread reads without a lock.
class ZeArp final : public ZePluginPart
{
public:
    static constexpr int32_t kBanks = 64;
    static constexpr uint64_t kSeed = 235342;
    static constexpr int32_t kMaxStepsPerBlock = 1000;

    explicit ZeArp(ZeAudioPlugin* plugin);
    ~ZeArp() override;
    ZeArp(const ZeArp&) = delete;
    ZeArp& operator=(const ZeArp&) = delete;

    /// The sequencer and the held keys from the start (seed 235342); the pending notes are ended
    /// at the next block, so nothing hangs. Matrices, parameters and switches stay.
    void Reset() noexcept;
    /// The step index and the six generator counters to 0.
    void ResetSequence() noexcept;
    /// The set of the current Bank, made with defaults on first use (GUI thread).
    ZeArpMatrixSet& GetMatrixSet();
    /// The set of bank b (1 to 64), or null while it is empty.
    ZeArpMatrixSet* GetBank(int32_t bank) const noexcept;
    void RandomizeMatrices();
    /// The arpeggiator's presets ("ZeArp"; the manager's owner is the arpeggiator, no window
    /// until the editor gives one).
    ZePresetManager& GetPresets() noexcept { return *m_presets; }
    /// A preset of the arpeggiator: named (the base's dialog), then its settings without Enabled.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName);
    /// Loads a preset's settings without Enabled, one undo step of the root plug-in, under the
    /// plug-in lock ("Could not acquire lock."). True.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window);
    /// After the preset randomizer merged a preset: RandomizeMatrices.
    void PostProcess() { RandomizeMatrices(); }
    /// The preset randomizer of the arpeggiator's presets under the plug-in lock ("Could not
    /// acquire lock."); a merged preset is followed by RandomizeMatrices.
    void RunPresetRandomizer();
    /// The plug-in's full random: the preset randomizer while the arpeggiator is enabled.
    void RandomizeWithPlugin() override;
    /// The arpeggiator's window is the editor's (ZeArpEditor: ToggleEditor, OnEditorClosed and
    /// ApplyEnableSwitch, the Enable switches' click).

    /// The plug-in that owns the arpeggiator.
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    /// Enabled changed (from the host, a control or a load; the posted change, GUI thread): the
    /// plug-in's editor hears it (its open arpeggiator window repaints) and the host is asked to show
    /// the plug-in's parameters again. The plug-in's notes end at the next block (ProcessBlock), on
    /// the audio thread that plays them.
    void OnEnabledChangedRefresh();

    void Prepare() override;
    void ProcessBlock(float** inputs, int32_t n) override;
    /// A played note (audio thread).
    void ProcessNote(int32_t note, bool on, double velocity) noexcept;
    /// The sustain pedal: while it is down, released keys stay held until it comes up (audio thread).
    void ProcessSustain(bool down) noexcept;
    /// The sequencer over one block of len samples (audio thread).
    void Process(int32_t len) noexcept;
    void RegisterParameters() override;
    void ProcessIdle() override;
    /// Held keys or notes still to end keep the plug-in awake.
    bool KeepsAwake() const noexcept override;
    /// The part in the plug-in's state ("Arp"): with Enabled.
    void Store(ZeStoreContext& context) override { Store(context, true); }
    /// Every setting, the switches and the 64 banks; loading never fails on content.
    void Store(ZeStoreContext& context, bool withEnabled);

    int32_t GetHeldCount(int32_t note) const noexcept { return m_held[note & 127]; }
    int32_t GetStepIndex() const noexcept { return m_stepIndex; }
    int32_t GetPendingCount() const noexcept { return static_cast<int32_t>(m_pending.size()); }
    uint64_t GetSeed() const noexcept { return m_seed; }
    /// Steps per quarter note of a Rate index: 2^(i div 2), times 1.5 for odd i.
    static double StepsPerQuarter(int32_t rate) noexcept;

    ZeSwitchParameter Enabled;
    ZeValueParameter_Int Steps;
    ZeChoiceParameter Rate;
    ZeValueParameter_Int Octaves;
    ZeDoubleParameter NoteLength{ZeDoubleLaw::Percent};
    ZeDoubleParameter Shuffle{ZeDoubleLaw::Percent};
    ZeValueParameter_Int SequenceLength;
    /// 0 ("Off": the played notes pass through) or the channel 1..16 the arpeggiator plays on.
    ZeValueParameter_IntOff Channel;
    ZeValueParameter_Int Bank;
    ZeArpTempoParameter Tempo;
    ZeSwitchParameter Hold;
    bool Monophonic = false;
    bool IgnoreVelocity = true;
    bool NoteLength8 = false;
    bool AutoReset = true;

    /// The matrix preset last loaded (the arpeggiator's own preset is its manager's record).
    ZeCurrentPreset m_matrixPreset;
    /// The receiver of the Enabled subscription (declared after Enabled: it goes first).
    ZeEventReceiver m_enabledReceiver;

    /// Posted (from ProcessIdle) after blocks that played at least one step.
    ZeEvent<ZeArpStepArgs> OnStep;

private:
    enum Counter
    {
        kUp,
        kUpBy2,
        kDown,
        kDownBy2,
        kUpDown,
        kUpDown2,
        kCounters
    };

    uint32_t Draw() noexcept;
    /// Queues one event of the block; false when the queue has no room left.
    bool Output(const ZeArpNoteEvent& event) noexcept;
    /// A note-off to send later; full, it is sent now (shortened, never lost).
    void AddPending(const ZeArpNoteEvent& event) noexcept;
    void SortPendingNoteOffs() noexcept;
    /// Sends every pending note at offset 0 (switched off, bypassed, reset).
    void FlushPending() noexcept;
    /// All notes off on every channel, ahead of the block's MIDI; false when the queue has no room.
    bool EndPluginNotes() noexcept;
    void TakeBlockNotes(int32_t n) noexcept;
    void PlayStep(int32_t step, double w, double following, int32_t x, int32_t len, double j) noexcept;

    ZeAudioPlugin* m_plugin;
    std::unique_ptr<ZePresetObject> m_presetObject;
    std::unique_ptr<ZePresetManager> m_presets;
    double m_position = -10.0;
    double m_nextStepTime = -10.0;
    int32_t m_stepIndex = 0;
    int32_t m_counters[kCounters] = {};
    bool m_notesChanged = false;
    bool m_wasEnabled = false;
    /// Enabled as the last block saw it.
    bool m_wasSwitchedOn = false;
    std::atomic<bool> m_flushRequested{false};
    std::atomic<bool> m_stepPlayed{false};
    std::vector<ZeArpNoteEvent> m_pending;
    std::unique_ptr<ZeArpMatrixSet> m_banks[kBanks];
    int32_t m_held[128] = {};
    /// Releases the pedal holds back, per note.
    int32_t m_sustained[128] = {};
    bool m_sustainDown = false;
    double m_velocities[128] = {};
    uint8_t m_heldList[128] = {};
    int32_t m_heldCount = 0;
    // Read once per block.
    int32_t m_octaves = 1;
    int32_t m_sequenceLength = 32;
    double m_lengthFactor = 1.0;
    uint64_t m_seed = kSeed;
};

/// The part maker's step: makes the arpeggiator and gives it to the plug-in.
void ZeMakeArp(ZeAudioPlugin& plugin);
