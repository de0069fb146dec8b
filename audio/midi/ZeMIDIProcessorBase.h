// ZeMIDIProcessorBase: the base of every MIDI consumer (note tables, pedals, controllers, MPE zones,
// listeners), its note record, its listener filter and the MIDI message senders.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeLock;

/// One note event: a note-on, a note-off or an aftertouch (polyphonic or, with note 255, channel
/// pressure). The counts and the held flag are filled by ZeMIDIProcessorBase::ProcessNotePerformCore.
struct ZeMIDINoteEvent
{
    static constexpr uint8_t kNoteOff = 0;
    static constexpr uint8_t kNoteOn = 1;
    static constexpr uint8_t kAftertouch = 2;
    static constexpr uint8_t kChannelPressure = 255;

    uint32_t offset = 0;      ///< sample offset inside the current block
    double time = 0.0;        ///< position in beats
    uint8_t channel = 0;      ///< 0 to 15
    uint8_t note = 0;         ///< 0 to 127; 255 for channel pressure
    uint8_t kind = 0;         ///< kNoteOff, kNoteOn or kAftertouch
    double value = 0.0;       ///< velocity or pressure, 0 to 1
    int32_t noteCount = 0;    ///< held instances of this note on this channel after the event
    int32_t channelCount = 0; ///< held notes on this channel after the event
    bool held = false;        ///< the note-off was absorbed by a pedal, or no note was down to end
};

/// A raw MIDI message: status, two data bytes and a fourth byte that is passed along unread.
struct ZeMIDIMessage
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t extra = 0;
};

/// The registered-parameter bytes of a controller stream: CC 101 and 100 select a number, CC 6 and
/// 38 carry the value's MSB and LSB. The number and value of a completed message stay readable
/// until the next byte.
struct ZeRegisteredParameterDecoder
{
    enum Result : uint8_t
    {
        kNotRegistered, ///< not one of the four controllers (the selection is dropped)
        kPending,       ///< taken, the message is not complete yet
        kComplete,      ///< number and value hold a complete message
    };

    /// Feeds one controller byte pair. A message completes with both value bytes, or with the MSB
    /// alone for number 6 (the MPE configuration); 16383 (the null number) deselects.
    Result Feed(uint8_t controller, uint8_t data) noexcept;
    void Clear() noexcept { state = 0, pendingNumber = 0, pendingValue = 0; }

    uint16_t number = 0;
    uint16_t value = 0;
    uint16_t pendingNumber = 0;
    uint16_t pendingValue = 0;
    uint8_t state = 0;
};

/// The filter of a listener: each test returns true to let one kind of event reach the listener that
/// owns the filter. The default lets everything through.
class ZeMIDIFilter
{
public:
    virtual ~ZeMIDIFilter() = default;
    virtual bool AcceptNote(const ZeMIDINoteEvent& event);
    virtual bool AcceptController(uint32_t offset, double time, uint8_t channel, uint8_t controller, double value);
    virtual bool AcceptSustain(uint32_t offset, double time, uint8_t channel, bool pressed, double value);
    virtual bool AcceptSostenuto(uint32_t offset, double time, uint8_t channel, bool pressed, double value);
    virtual bool AcceptMonoMode(uint32_t offset, double time, uint8_t channel);
    virtual bool AcceptAftertouch(const ZeMIDINoteEvent& event);
    virtual bool AcceptProgramChange(uint32_t offset, double time, uint8_t channel, uint8_t program);
    virtual bool AcceptVolume(uint32_t offset, double time, uint8_t channel, double value);
    virtual bool AcceptPan(uint32_t offset, double time, uint8_t channel, double value);
    virtual bool AcceptPitchBend(uint32_t offset, double time, uint8_t channel, double value);
};

/// Anything that MIDI messages can be sent to, with the helpers that build the messages from
/// normalised values.
class ZeMIDIOutput
{
public:
    virtual ~ZeMIDIOutput() = default;
    /// Receives one message; the fourth byte of the messages built below is 1.
    virtual void SendMIDIEvent(uint32_t offset, const ZeMIDIMessage& message) = 0;

    /// Velocity 0 to 1 becomes velocity x 127 rounded.
    void SendNoteMessage(uint32_t offset, uint8_t channel, uint8_t note, double velocity, bool on);
    /// Value 0 to 1 becomes value x 127 rounded, at most 127.
    void SendControllerMessage(uint32_t offset, uint8_t channel, uint8_t controller, double value);
    void SendControllerValueMessage(uint32_t offset, uint8_t channel, uint8_t controller, uint8_t rawValue);
    void SendChannelPressureMessage(uint32_t offset, uint8_t channel, double value);
    /// Bend -1 to 1 becomes b = bend x 8191.5 + 8191.5 rounded, sent as its low and high 7 bits.
    void SendPitchBendMessage(uint32_t offset, uint8_t channel, double bend);
    void SendPitchBendValueMessage(uint32_t offset, uint8_t channel, uint16_t rawValue);
};

/// The base of every object that consumes MIDI. It keeps, per channel and note, how many instances of
/// a note are held, deferred by the sustain pedal or captured by the sostenuto pedal; turns pedal
/// releases, all-notes-off and mono-mode messages into note-offs; keeps the last volume, pan and pitch
/// bend; tracks MPE zones; and offers every event to its listeners (not owned), each of which accepts
/// by its enabled flag, channel mask, MPE mask, note range and optional filter (not owned).
///
/// Thread: driven from one thread at a time. An owner that shares it between threads attaches a
/// recursive lock (SetLock); every virtual operation then runs under it, listeners included, and a
/// lock that cannot be taken raises ZeException "Could not acquire lock.". An exception from a
/// listener releases the lock and reaches the caller; later listeners do not get the event.
/// On the audio thread (inside a ZeAudioThreadScope) the lock is only tried: a call that finds it
/// busy is kept, in order, in room made at construction, and runs before the next call that gets the
/// lock there, or at ProcessDeferredEvents; nothing waits, throws or allocates, and no event is lost
/// (should more calls wait than the room holds, the surplus becomes an all-notes-off when they run,
/// so that no note is left hanging).
class ZeMIDIProcessorBase
{
public:
    ZeMIDIProcessorBase();
    ZeMIDIProcessorBase(const ZeMIDIProcessorBase&) = delete;
    ZeMIDIProcessorBase& operator=(const ZeMIDIProcessorBase&) = delete;
    virtual ~ZeMIDIProcessorBase();

    /// Resets every enabled listener, releases the pedals and frees the note tables.
    virtual void Reset();
    /// The processor's own reaction to a performed note; the base only takes and releases the lock.
    virtual void ProcessNote(const ZeMIDINoteEvent& event);
    /// ProcessNote under the lock: the note-offs that pedals and all-notes-off make arrive here.
    virtual void ProcessNoteDirect(const ZeMIDINoteEvent& event);
    /// A note from outside: offered to the accepting listeners, then counted (and performed when
    /// perform is set) by ProcessNotePerformCore.
    virtual void ProcessNoteEvent(ZeMIDINoteEvent& event, bool perform);
    virtual void ProcessAllNotesOff(uint32_t offset, double time);
    virtual void ProcessSustainPedal(uint32_t offset, double time, uint8_t channel, bool pressed, double value);
    virtual void ProcessSostenutoPedal(uint32_t offset, double time, uint8_t channel, bool pressed, double value);
    /// Resets every enabled listener (whatever its channel) and then this processor.
    virtual void ProcessResetAll();
    virtual void ProcessMonoMode(uint32_t offset, double time, uint8_t channel);
    virtual void ProcessAftertouch(const ZeMIDINoteEvent& event);
    virtual void ProcessProgramChange(uint32_t offset, double time, uint8_t channel, uint8_t program);
    virtual void ProcessVolume(uint32_t offset, double time, uint8_t channel, double value);
    virtual void ProcessPan(uint32_t offset, double time, uint8_t channel, double value);
    virtual void ProcessPitchBend(uint32_t offset, double time, uint8_t channel, double value);
    /// True when a listener or this processor handled the controller.
    virtual bool ProcessMIDIController(uint32_t offset, double time, uint8_t channel, uint8_t controller, double value);
    /// Handles parameter 6 (MPE configuration) unless the configuration is locked.
    virtual bool ProcessMIDIRegisteredParameter(uint32_t offset, uint8_t channel, uint16_t parameter, uint16_t value);

    /// Audio thread, at the start of a block: runs the calls kept while the lock was busy (at offset 0
    /// of this block), when the lock is free now, then the listeners' own. Elsewhere it does nothing.
    void ProcessDeferredEvents();
    /// Calls kept for later on the audio thread, this processor's own (not its listeners').
    int32_t GetDeferredEventCount() const noexcept { return m_pendingCount; }
    static constexpr int32_t kDeferredEventRoom = 256;

    /// Counts the note in the tables, fills its counts and held flag, and performs it when asked.
    void ProcessNotePerformCore(ZeMIDINoteEvent& event, bool perform);
    void ProcessSustain(uint32_t offset, double time, uint8_t channel, bool pressed, double value);
    void ProcessSostenuto(uint32_t offset, double time, uint8_t channel, bool pressed, double value);
    void UpdateNoteSums(uint8_t note);
    void EnsureChannelTables(uint8_t channel);
    /// Member counts of the lower zone (channels 0 up) and the upper zone (channel 15 down).
    void SetMPEZones(int32_t lowerMembers, int32_t upperMembers);

    // Listeners and acceptance.
    void AddListener(ZeMIDIProcessorBase* listener) { m_listeners.Add(listener); }
    void RemoveListener(ZeMIDIProcessorBase* listener);
    ZeArray<ZeMIDIProcessorBase*>& GetListeners() noexcept { return m_listeners; }
    /// True when this processor, as a listener, takes events on the channel (the enabled flag, the
    /// channel mask and, with a zone configured, the MPE mask).
    bool AcceptsChannel(uint8_t channel) const noexcept;
    bool AcceptsNote(uint8_t note) const noexcept { return note >= m_lowestNote && note <= m_highestNote; }

    // Settings an owner makes.
    bool IsEnabled() const noexcept { return *m_enabled != 0; }
    /// Points the enabled test at a flag of the owner's (null: this processor's own value).
    void SetEnabledFlag(const uint8_t* flag) noexcept { m_enabled = flag ? flag : &m_enabledValue; }
    void SetEnabled(bool enabled) noexcept { m_enabledValue = enabled ? 1 : 0; }
    void SetLock(ZeLock* lock) noexcept { m_lock = lock; }
    ZeLock* GetLock() const noexcept { return m_lock; }
    void SetFilter(ZeMIDIFilter* filter) noexcept { m_filter = filter; }
    ZeMIDIFilter* GetFilter() const noexcept { return m_filter; }
    void SetChannelMask(int32_t mask) noexcept { m_channelMask = mask; }
    int32_t GetChannelMask() const noexcept { return m_channelMask; }
    int32_t GetMPEMask() const noexcept { return m_mpeMask; }
    int8_t GetLowerZoneMembers() const noexcept { return m_lowerZoneMembers; }
    int8_t GetUpperZoneMembers() const noexcept { return m_upperZoneMembers; }
    void SetMPEConfigurationLocked(bool locked) noexcept { m_mpeConfigurationLocked = locked; }
    void SetNoteRange(uint8_t lowest, uint8_t highest) noexcept
    {
        m_lowestNote = lowest;
        m_highestNote = highest;
    }
    void SetSustainEnabled(bool enabled) noexcept { m_sustainEnabled = enabled; }
    void SetSostenutoEnabled(bool enabled) noexcept { m_sostenutoEnabled = enabled; }
    void SetPedalThreshold(double threshold) noexcept { m_pedalThreshold = threshold; }
    const ZeString& GetName() const noexcept { return m_name; }
    void SetName(const ZeString& name) { m_name = name; }

    // State.
    double GetVolume() const noexcept { return m_volume; }
    double GetPan() const noexcept { return m_pan; }
    double GetPitchBend() const noexcept { return m_pitchBend; }
    bool IsSustainDown() const noexcept { return m_sustainDown; }
    bool IsSostenutoDown() const noexcept { return m_sostenutoDown; }
    bool HasChannelTables(uint8_t channel) const noexcept { return !m_held[channel & 15].IsEmpty(); }
    /// Entries of the note tables; 0 for a channel without tables.
    int32_t GetHeldCount(uint8_t channel, uint8_t note) const noexcept;
    int32_t GetDeferredCount(uint8_t channel, uint8_t note) const noexcept;
    int32_t GetSostenutoCount(uint8_t channel, uint8_t note) const noexcept;
    int32_t GetHeldSum(uint8_t note) const noexcept { return m_heldSums[note & 127]; }
    int32_t GetDeferredSum(uint8_t note) const noexcept { return m_deferredSums[note & 127]; }
    int32_t GetChannelTotal(uint8_t channel) const noexcept { return m_channelTotals[channel & 15]; }
    int32_t GetGrandTotal() const noexcept { return m_grandTotal; }
    int32_t GetBank(uint8_t channel) const noexcept { return m_banks[channel & 15]; }

protected:
    /// Takes the processor's lock for a scope when it has one: off the audio thread it waits (and
    /// raises "Could not acquire lock." on failure); on the audio thread it only tries, and having
    /// the lock it first runs the calls kept before.
    class Hold
    {
    public:
        explicit Hold(ZeMIDIProcessorBase& processor);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        /// False only on the audio thread while another thread holds the lock: the caller keeps its
        /// call for later (Defer) instead of running it.
        bool IsTaken() const noexcept { return !m_refused; }

    private:
        ZeLock* m_lock;
        bool m_refused = false;
    };

    /// The calls that can wait for the lock on the audio thread.
    enum class PendingCall : uint8_t
    {
        Reset,
        NoteDirect,
        NoteEvent,
        NotePerformCore,
        NoteSums,
        AllNotesOff,
        SustainPedal,
        SostenutoPedal,
        ResetAll,
        MonoMode,
        Aftertouch,
        ProgramChange,
        Volume,
        Pan,
        PitchBend,
        Controller,
        RegisteredParameter,
        Message,
    };
    /// One kept call with its arguments (offset, time, channel, note and value travel in the note).
    struct Pending
    {
        PendingCall call = PendingCall::Reset;
        bool flag = false;  ///< perform, or pedal pressed
        uint8_t number = 0; ///< controller or program
        uint16_t parameter = 0;
        uint16_t parameterValue = 0;
        ZeMIDIMessage message;
        ZeMIDINoteEvent event;
    };
    /// Keeps a call refused by a busy lock on the audio thread (see the class comment).
    void Defer(const Pending& pending) noexcept;
    void DeferCall(PendingCall call, uint32_t offset, double time, uint8_t channel, double value = 0.0,
                   uint8_t number = 0, bool flag = false) noexcept;
    void DeferNote(PendingCall call, const ZeMIDINoteEvent& event, bool flag = false) noexcept;
    /// Runs a kept raw message (ZeMIDIProcessor decodes it); the base has none.
    virtual void ProcessDeferredMessage(uint32_t offset, const ZeMIDIMessage& message);

    /// Offers the note to each accepting listener's ProcessNoteEvent.
    void ForwardNoteEvent(const ZeMIDINoteEvent& event);
    /// Sends one note-off made by a pedal or all-notes-off through ProcessNoteDirect.
    void SendGeneratedNoteOff(uint32_t offset, double time, uint8_t channel, uint8_t note, int32_t noteCount,
                              int32_t channelCount);

    // Controller decoding state of ZeMIDIProcessor.
    uint8_t m_lastMSBController = 255;
    uint8_t m_lastMSBValue = 0;
    ZeRegisteredParameterDecoder m_rpn;
    int32_t m_banks[16] = {};

private:
    template <class Test, class Call> void Deliver(uint8_t channel, Test test, Call call);
    /// Runs the kept calls in order under the lock this thread holds; atBlockStart moves them to
    /// offset 0. The surplus of a full room ends as an all-notes-off.
    void ReplayDeferred(bool atBlockStart);
    void Replay(Pending& pending);
    /// Ends the instances one pedal held back, keeping those the other pedal still holds.
    void ReleasePedal(ZeArray<int32_t> (&released)[16], ZeArray<int32_t> (&kept)[16], uint32_t offset, double time);

    uint8_t m_enabledValue = 1;
    const uint8_t* m_enabled = &m_enabledValue;
    ZeString m_name;
    double m_volume = 0.5;
    double m_pan = 0.0;
    double m_pitchBend = 0.0;
    ZeArray<ZeMIDIProcessorBase*> m_listeners;
    int32_t m_channelMask = -1;
    int32_t m_mpeMask = -1;
    uint8_t m_lowestNote = 0;
    uint8_t m_highestNote = 127;
    bool m_sustainEnabled = true;
    bool m_sostenutoEnabled = true;
    double m_pedalThreshold = 0.5;
    bool m_sustainDown = false;
    bool m_sostenutoDown = false;
    ZeArray<int32_t> m_deferred[16];
    ZeArray<int32_t> m_sostenuto[16];
    ZeArray<int32_t> m_held[16];
    int32_t m_deferredSums[128] = {};
    int32_t m_heldSums[128] = {};
    int32_t m_channelTotals[16] = {};
    int32_t m_grandTotal = 0;
    bool m_mpeConfigurationLocked = false;
    int8_t m_lowerZoneMembers = 0;
    int8_t m_upperZoneMembers = 0;
    ZeMIDIFilter* m_filter = nullptr;
    ZeLock* m_lock = nullptr;
    /// The calls kept on the audio thread (only that thread touches them).
    std::unique_ptr<Pending[]> m_pending;
    int32_t m_pendingCount = 0;
    bool m_pendingOverflow = false;
    bool m_replaying = false;
    uint32_t m_overflowOffset = 0;
    double m_overflowTime = 0.0;
};
