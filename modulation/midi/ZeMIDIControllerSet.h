// ZeMIDIControllerSet: a plug-in's MIDI controllers and note controllers, the plug-in's handling of
// incoming MIDI that drives them, their stored lists and host parameters, and assignment by name.
#pragma once

#include "core/ZeEvent.h"
#include "modulation/ZeMappingHandOver.h"
#include "modulation/midi/ZeMIDIController.h"
#include "plugin/core/ZePluginPart.h"
#include "presets/ZeCurrentPreset.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZeAudioPlugin;

/// What the plug-in's MIDI activity event carries: (source id << 32) | (channel + 1).
struct ZeMIDIActivityArgs
{
    ZeAudioPlugin* plugin = nullptr;
    int64_t value = 0;
};

/// Owned by its plug-in (ZeAudioPlugin::CreateMIDIControllers), which outlives it. The plug-in hands
/// every queued MIDI message to ProcessMIDIMessage on the audio thread, under its processing lock;
/// nothing there allocates or waits: target changes are reported to the host and the undo history,
/// and activity is announced, from ProcessIdle on the GUI thread. Store, assignment and the lists'
/// growth run on the GUI thread under the plug-in's locks.
class ZeMIDIControllerSet final : public ZePluginPart
{
public:
    explicit ZeMIDIControllerSet(ZeAudioPlugin* plugin);
    ~ZeMIDIControllerSet() override;
    ZeMIDIControllerSet(const ZeMIDIControllerSet&) = delete;
    ZeMIDIControllerSet& operator=(const ZeMIDIControllerSet&) = delete;

    /// Appends controllers and note controllers, numbered on from the lists' lengths.
    void Append(int32_t controllers, int32_t noteControllers);
    int32_t GetControllerCount() const noexcept { return static_cast<int32_t>(m_controllers.size()); }
    int32_t GetNoteControllerCount() const noexcept { return static_cast<int32_t>(m_noteControllers.size()); }
    ZeMIDIController& GetController(int32_t i) noexcept { return *m_controllers[static_cast<size_t>(i)]; }
    ZeMIDINoteController& GetNoteController(int32_t i) noexcept { return *m_noteControllers[static_cast<size_t>(i)]; }

    /// Leaves room in the plug-in's MIDI queue for the controllers' follow-up messages.
    void Prepare() override;
    /// One raw message of the block (audio thread).
    void ProcessMIDIMessage(const uint8_t* message) noexcept override;
    /// "NoteControllersEnabled", "ControllersEnabled", "Controllers" and "NoteControllers" on the
    /// plug-in's element (or a preset's); a load resets every controller it does not find.
    void Store(ZeStoreContext& context) override;
    /// The first 32 controllers' and note controllers' parameters as host parameters.
    void RegisterParameters() override;
    /// Reports the targets moved since the last call and posts the MIDI activity (GUI thread).
    void ProcessIdle() override;
    /// Whether an assigned controller or note controller drives the host parameter at index.
    bool TargetsParameter(int32_t index) const noexcept override;
    /// Whether a controller assigned to a parameter listens to the controller number (its
    /// Controller row), read under the set's lock.
    bool AssignsControllerNumber(int32_t controller) override;
    /// Every controller (list 0) and then every note controller (list 1) whose parameter name
    /// equals name (ignoring case), link 0.
    void FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const override;
    /// List 0: the controllers, list 1: the note controllers.
    int32_t GetListCount(int32_t list) const override
    {
        return list == 0 ? GetControllerCount() : list == 1 ? GetNoteControllerCount() : 0;
    }

    /// The controller for the parameter: the one that targets it already, else the first free one
    /// set up for it (modulation wheel, the full range). Its index, or -1 without controllers. Opens
    /// the plug-in's MIDI settings learning on it. Throws "Sorry, all controllers are already in
    /// use." when none is free (only the switches have then changed).
    int32_t AssignParameterToController(const ZeString& name) override;
    /// The plug-in that owns the set.
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    /// Finds every assigned target again by name.
    void ResolveTargets();
    /// The links' upkeep: ResolveTargets (an empty name keeps index -1).
    void ResolveLinks() override { ResolveTargets(); }
    /// The decoder's MPE zones (ZeAudioPlugin::ApplyMPEZones).
    void SetMPEZones(int32_t lowerMembers, int32_t upperMembers) override;
    /// The decoder's member channels of the lower and the upper MPE zone.
    int32_t GetMPEZoneMembers(bool upper) const noexcept;
    /// Hands the controllers' settings to the MIDI handling when they changed (GUI thread, also
    /// from ProcessIdle, Store and assignment). Until then a message reads the controllers
    /// themselves only while the set grew or a controller's host parameter was applied. True when
    /// it handed them over.
    bool RefreshMappings();

    // Helpers of the MIDI handling, public for the tests' tables.
    /// Applies a source value x (0..1) of the channel to the controller's target.
    void ApplyMIDIController(ZeMIDIController& controller, double x, int32_t channel, int32_t source) noexcept;
    void ApplyMIDIController(const ZeMIDIControllerMapping& controller, double x, int32_t channel,
                             int32_t source) noexcept;
    /// Every enabled controller of the source that accepts the channel.
    void DispatchControllerValue(int32_t channel, int32_t source, double x) noexcept;
    /// The value a note source takes from a note; false when the source ignores the note.
    static bool GetNoteSourceValue(int32_t source, int32_t note, bool on, double velocity, double& value) noexcept;

    /// The current preset of the MIDI settings' presets (stored on "Controllers").
    ZeCurrentPreset m_currentPreset;

    int32_t GetLastNoteOnChannel() const noexcept { return m_lastNoteOnChannel; }
    int32_t GetHeldNoteCount() const noexcept { return m_heldNotes; }
    double GetLastPitchBend() const noexcept { return m_lastPitchBend; }

    /// Every MIDI message, posted from ProcessIdle (the latest of those that came since).
    ZeEvent<ZeMIDIActivityArgs> OnMIDIActivity;
    /// Note-ons: (note << 32) | (channel + 1).
    ZeEvent<ZeMIDIActivityArgs> OnNoteOn;

private:
    class Decoder;
    friend class Decoder;

    void HandleController(int32_t channel, int32_t number, double x) noexcept;
    void HandleAftertouch(int32_t channel, double x) noexcept;
    void HandlePitchBend(int32_t channel, double bend) noexcept;
    void HandleNote(int32_t channel, int32_t note, bool on, double velocity) noexcept;
    void HandleRegisteredParameter() noexcept;
    /// Steps the presets when the trigger's source crosses a third downwards or two thirds upwards
    /// (control changes, aftertouch and pitch bend).
    void ProcessPresetSwitchTrigger(int32_t channel, int32_t source, double x) noexcept;
    /// The program change simulation's part on the audio thread: an accepted value waits for
    /// ProcessIdle, which runs the plug-in's simulation with it.
    void ProcessProgramChangeTrigger(int32_t channel, int32_t source, double x) noexcept;
    /// Whether the program change simulation is on for the channel.
    bool SimulatesProgramChange(int32_t channel) const noexcept;
    /// How a target takes a new value: at once, or gliding there over the next blocks.
    enum class TargetChange : uint8_t
    {
        AtOnce,
        Interpolated
    };
    /// Sets a target on the audio thread and leaves its report to ProcessIdle.
    void SetTarget(int32_t index, double value, TargetChange change = TargetChange::AtOnce) noexcept;
    void Announce(std::atomic<int64_t>& slot, int64_t value) noexcept { slot.store(value, std::memory_order_release); }

    ZeAudioPlugin* m_plugin;
    std::unique_ptr<Decoder> m_decoder;
    std::vector<std::unique_ptr<ZeMIDIController>> m_controllers;
    std::vector<std::unique_ptr<ZeMIDINoteController>> m_noteControllers;
    int32_t m_lastNoteOnChannel = -1;
    int32_t m_heldNotes = 0;
    uint8_t m_lastNote = 0;
    double m_lastPitchBend = 0.0;
    double m_presetTriggerLast = 0.5;

    // The audio thread's reports: a ring with one writer (the audio thread) and one reader (the GUI
    // thread). A target of an index below kReportSlots has one report at a time: while it waits in
    // the ring, later changes only replace the value in the target's slot, and the report hands the
    // host the latest value. So a block that moves 128 targets five times queues 128 reports, not
    // 640. A full ring drops a report's host notice, never the value itself.
    struct Change
    {
        int32_t index;
        double value;
        /// The value is the slot's (read when the report is made).
        bool fromSlot;
    };
    struct ReportSlot
    {
        std::atomic<double> value{0.0};
        std::atomic<bool> pending{false};
    };
    static constexpr uint32_t kRingSize = 256;
    static constexpr int32_t kReportSlots = 2048;
    /// Queues a report; false when the ring is full.
    bool PushReport(const Change& change) noexcept;
    Change m_ring[kRingSize] = {};
    std::unique_ptr<ReportSlot[]> m_reportSlots;
    std::atomic<uint32_t> m_ringWrite{0};
    std::atomic<uint32_t> m_ringRead{0};
    std::atomic<int64_t> m_activity{0};
    std::atomic<int64_t> m_noteOn{0};
    // The latest program change simulation value (0..1), or a negative value when none waits.
    std::atomic<double> m_programValue{-1.0};
    // The controllers' settings as the MIDI handling reads them (a controller is a large object, its
    // copy a few words); stale when a host parameter of a controller was applied since.
    ZeMappingHandOver<ZeMIDIControllerMapping> m_mappings;
    std::vector<ZeMIDIControllerMapping> m_mappingScratch;
    std::atomic<bool> m_mappingsStale{true};
    std::mutex m_publishLock;
    /// The receiver of the controllers' parameter events that mark the copy old.
    ZeEventReceiver m_parameterReceiver;
    /// Calls visit with every controller's settings in order (audio thread).
    template <class Visit> void VisitControllers(const Visit& visit) noexcept;
};

/// The part maker's step: appends to the plug-in's set, made and adopted when it has none.
void ZeMakeMIDIControllers(ZeAudioPlugin& plugin, int32_t controllers, int32_t noteControllers);
