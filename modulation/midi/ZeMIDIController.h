// ZeMIDIController and ZeMIDINoteController: one MIDI source, or the notes played, driving one host
// parameter of a plug-in through a range; the controller source table.
#pragma once

#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"

#include <cstdint>

class ZeAudioPlugin;

/// Source ids of the controllers: 0 to 127 control changes, then the special sources and the
/// sixteen main controllers, which stand for an entry of the plug-in's main-controller table.
namespace ZeMIDISource
{
constexpr int32_t kAftertouch = 128;
constexpr int32_t kPitchBend = 129;
constexpr int32_t kVelocity = 130;
constexpr int32_t kVelocityOn = 131;
constexpr int32_t kNoteOnOff = 132;
constexpr int32_t kNoteIndex = 133;
constexpr int32_t kNoteIndexOn = 134;
constexpr int32_t kMain1 = 135;
constexpr int32_t kCount = 151;
/// The 151 row names ("Global 000 Bank select" ... "Main 16"), built once.
const char* const* GetNames() noexcept;
} // namespace ZeMIDISource

/// The plug-in's target of a stored name: its exact id, else the id the plug-in translates the name
/// to; -1 when the parameter no longer exists (no similar name is taken in its place).
int32_t ZeFindControllerTarget(ZeAudioPlugin& plugin, const ZeString& name);

/// One MIDI controller of a plug-in (owned by its ZeMIDIControllerSet, which the plug-in owns). Its
/// parameters have no owner: the set registers the first 32 controllers' as host parameters.
/// Source values arrive on the audio thread (ZeMIDIControllerSet); editing and Store run on the GUI
/// thread; the fields are plain values read without a lock.
class ZeMIDIController final : public ZeIndexedStoreItem
{
public:
    ZeMIDIController(ZeAudioPlugin* plugin, int32_t index);
    ~ZeMIDIController() override;
    ZeMIDIController(const ZeMIDIController&) = delete;
    ZeMIDIController& operator=(const ZeMIDIController&) = delete;

    /// Unassigned, every setting at its default, without notifications.
    void Reset();
    /// Turns the controller on for the source and the named parameter with the interval value to
    /// maxValue (clamped); Enabled, Controller, Value and MaxValue announce what changed (Controller's
    /// controls refresh either way).
    void Assign(int32_t source, const ZeString& parameterName, double value, double maxValue);
    /// The target's normalised value for a source value x in 0..1 (range mode, inversion).
    double MapValue(double x) const noexcept;
    /// The source id the controller reacts to: its Controller, or a main controller's entry.
    int32_t GetEffectiveSource(const int32_t (&mainSources)[16]) const noexcept;
    void Store(ZeStoreContext& context);
    /// Finds the target again by its stored name.
    void ResolveTarget();
    /// The target as the controller lists show it: the stored name, then " (" + the target's
    /// current display name + ")" when that differs ignoring case; empty while unassigned.
    ZeString GetListText() const;

    bool IsStoredItem() const override { return !ParameterName.IsEmpty(); }
    void StoreItem(ZeStoreContext& context) override { Store(context); }
    void ResetItem() override { Reset(); }

    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }

    ZeSwitchParameter Enabled;
    ZeSwitchParameter Invert;
    /// The range ends, shown in the texts of the target parameter.
    ZeTargetRangeParameter Value;
    ZeTargetRangeParameter MaxValue;
    ZeDoubleParameter Range{ZeDoubleLaw::Percent};
    int32_t targetIndex = -1;
    ZeString ParameterName;
    int32_t FullRange = 4;
    bool Interpolated = true;
    bool Trigger = false;
    bool Toggle = false;
    /// Run time only: the last level seen in Toggle mode was high.
    bool toggleState = false;
    int32_t Channel = 0;
    ZeChoiceParameter Controller;

private:
    ZeAudioPlugin* m_plugin;
};

/// What the MIDI handling reads of one controller for every message: a few words copied from the
/// controller (a large object) on the GUI thread, handed to the audio thread by its set.
struct ZeMIDIControllerMapping
{
    /// The controller itself, for its toggle state.
    ZeMIDIController* controller = nullptr;
    int32_t source = 0;
    int32_t channel = 0;
    int32_t targetIndex = -1;
    int32_t fullRange = 4;
    double value = 0.0;
    double maxValue = 1.0;
    double range = 1.0;
    bool enabled = false;
    bool invert = false;
    bool toggle = false;
    bool trigger = false;
    bool interpolated = true;

    bool operator==(const ZeMIDIControllerMapping&) const = default;

    /// The controller's settings as they stand.
    static ZeMIDIControllerMapping From(ZeMIDIController& controller) noexcept;
    /// ZeMIDIController::MapValue and GetEffectiveSource on the copy.
    double MapValue(double x) const noexcept;
    int32_t GetEffectiveSource(const int32_t (&mainSources)[16]) const noexcept
    {
        return source >= ZeMIDISource::kMain1 && source < ZeMIDISource::kCount
                   ? mainSources[source - ZeMIDISource::kMain1]
                   : source;
    }
};

/// One MIDI note controller of a plug-in (owned as ZeMIDIController is): the notes played drive the
/// target by key position, key frequency, a key as button or switch, or the velocity.
class ZeMIDINoteController final : public ZeIndexedStoreItem
{
public:
    static constexpr int32_t kModeCount = 11;
    /// The stored names of the modes, by number (the note-controller mode list of ZeNamedChoices).
    static const char* const* const kModeNames;

    ZeMIDINoteController(ZeAudioPlugin* plugin, int32_t index);
    ~ZeMIDINoteController() override;
    ZeMIDINoteController(const ZeMIDINoteController&) = delete;
    ZeMIDINoteController& operator=(const ZeMIDINoteController&) = delete;

    void Reset();
    /// The key modes' value for note n and pitch bend b (-1..1); false when the note is ignored.
    bool ComputeKeyValue(int32_t note, double bend, double& value) const noexcept;
    /// A note event's new target value in value (lastNote takes the note in the key modes; current
    /// is the target's normalised value); false when the event sets nothing.
    bool EvaluateNote(int32_t note, bool on, double velocity, double bend, double current, uint8_t& lastNote,
                      double& value) const noexcept;
    bool IsKeyMode() const noexcept { return Mode >= 0 && Mode <= 3; }
    void Store(ZeStoreContext& context);
    void ResolveTarget();
    /// The target's list text, as ZeMIDIController::GetListText.
    ZeString GetListText() const;

    bool IsStoredItem() const override { return !ParameterName.IsEmpty(); }
    void StoreItem(ZeStoreContext& context) override { Store(context); }
    void ResetItem() override { Reset(); }

    ZeSwitchParameter Enabled;
    /// The range ends, shown in the texts of the target parameter.
    ZeTargetRangeParameter Value;
    ZeTargetRangeParameter MaxValue;
    ZeValueParameter_Int Shift;
    int32_t targetIndex = -1;
    ZeString ParameterName;
    int32_t Mode = 3;
    int32_t Channel = 0;
    int32_t Note = 48;
    int32_t NoteMin = 0;
    int32_t NoteMax = 127;
    bool FONR = false;

private:
    ZeAudioPlugin* m_plugin;
};
