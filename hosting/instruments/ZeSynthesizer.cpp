// ZeSynthesizer: construction, the voice sources' catalogue, the globals and the stored state.
//
// [SECTION] helpers
// [SECTION] the voice record
// [SECTION] construction and set-up
// [SECTION] workers, generators and voice states
// [SECTION] stored state
#include "hosting/instruments/ZeSynthesizer.h"

#include "core/ZeAssert.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "hosting/instruments/ZeSynthesizer_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeVoiceState.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

// [SECTION] helpers

namespace
{
// The voicingMode row gives its default as an index into this array, so the order matters: index 0
// starts the instrument in "Polyphonic (1 per note)". An item put in front of the others would
// shift the meaning of that default and of each index that code compares with.
const char* const kVoicingModes[] = {"Polyphonic (1 per note)", "Polyphonic", "Monophonic", "Trigger"};
// Both the quality and the qualityRendering row take this one list, so an index means the same
// grade in either and the two can be compared as numbers. Both rows start at index 2, "High".
const char* const kQualities[] = {"Low",        "Medium",      "High",        "Highest",    "Extreme",
                                  "Extreme 8x", "Extreme 16x", "Extreme 32x", "Extreme 64x"};
const char* const kRestartModes[] = {"None", "Smooth", "Smooth (even off)", "Brutal", "Restart", "Restart (brutal)"};
const char* const kVoicesToKill[] = {"Last", "Last (same key)", "Lowest", "Highest"};
// The chosen index is not the voice count itself: index 4 reads "6", index 10 reads "128", and
// index 12 has no number at all. Code that needs the limit has to translate the index, and a new
// item here has to be added to that translation too.
const char* const kMaxVoiceItems[] = {"1", "2", "3", "4", "6", "8", "12", "16", "32", "64", "128", "256", "Unlimited"};
const char* const kADSRUses[] = {"Off", "Volume", "Volume squared"};

// The steady clock counts from an arbitrary start and never runs backwards, so the result is no
// time of day. The constructor uses it to give the random generators a different start from one
// run to the next.
uint64_t MillisecondClock() noexcept
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The prefix is joined to the number as it stands, so a caption brings its own space and a stored
// key has none: Numbered("Main ", 3) gives "Main 3", Numbered("SmoothMain", 3) gives
// "SmoothMain3". The keys identify parameters, so neither the prefixes nor the counting from 1 may
// change lightly.
ZeString Numbered(const char* prefix, int32_t n)
{
    ZeString text = ZeString::FromLatin1(prefix);
    text.Append(ZeString::FromInteger(n));
    return text;
}

// The id becomes the parameter's short name, the caption its visible name. SetupSmoothingTimes
// reads both for the first ten smoothing times and builds the names of the other sixteen by
// number.
struct SmoothingEntry
{
    const char* id;
    const char* caption;
};
// The position is the link to the rest of the code: entry i goes with smoothing[i] and with
// bound[i] in SetupSmoothingTimes, and SetupGlobals addresses smoothing[3] and smoothing[7] by
// number. Moving an entry means moving its partner in each of these places.
const SmoothingEntry kSmoothing[10] = {
    {"SmoothPressure", "Pressure"},           {"SmoothTimbre", "Timbre CC#74"},
    {"SmoothPitchBend", "Pitch-bend"},        {"SmoothPitchBendForPitch", "Pitch-bend for pitch"},
    {"SmoothModWheel", "Modulation wheel"},   {"SmoothBreath", "Breath CC#2"},
    {"SmoothExpression", "Expression CC#11"}, {"SmoothSustain", "Sustain"},
    {"SmoothFrequency", "Frequency"},         {"SmoothVelocityOff", "Velocity off"},
};
// Default distances in semitones for the virtual notes: a fourth, a fifth, an octave, an octave
// and a fifth, two octaves, and two octaves and a fourth. SetupHarmonyNotes indexes this with its
// note counter, so kHarmonyNotes may not grow beyond six without more entries here.
constexpr int32_t kHarmonyOffsets[6] = {5, 7, 12, 19, 24, 29};

/// The kinds of rows of the globals' table: a parameter of one of the set-up forms, or a block of
/// numbered parameters that code sets up at the row's place in the order.
enum class GlobalKind : uint8_t
{
    // The kinds from here to Tab each select a branch in SetupGlobals, where Tab is the final
    // else. A new parameter kind therefore needs a branch of its own before that else, or its
    // member would be cast to ZeTabParameter.
    Switch,
    Number,
    Integer,
    Choice,
    Group,
    Tab,
    /// The 26 controller smoothing times (SetupSmoothingTimes).
    SmoothingTimes,
    /// The harmony's virtual notes (SetupHarmonyNotes).
    HarmonyNotes,
};

/// What a row asks beyond its set-up.
enum class RowExtra : uint8_t
{
    // Only SwitchRow and NumberRow let a row pass one of these; the other builders fix it to None.
    // Modulatable belongs on number rows alone: SetupGlobals casts such a row's parameter to
    // ZeDoubleParameter, and the builder's class check for a switch row would not stop a wrong
    // use.
    None,
    /// Only when the plug-in offers the "Trigger" switch.
    IfTriggerSwitch,
    /// Kept out of the stored state.
    NotStored,
    /// Modulated per voice by the instrument's modulators.
    Modulatable,
};

/// One instrument-wide parameter: the member, its set-up form, its short name (the stored key;
/// null: "~"), its name, range and default (a switch's default on as 1, a choice's index, a tab's
/// font), a choice's items, its help (null: none) and what else it asks.
struct GlobalRow
{
    GlobalKind kind;
    // A function rather than a member pointer, because the members have different classes and so
    // different member pointer types. Each instantiation of MemberOf has this one signature, which
    // lets a single table hold them all. Null marks a row that is a block and has no member.
    ZeParameter& (*member)(ZeSynthesizer&);
    const char* id;
    const char* caption;
    // The range and the default are doubles for all kinds of row, so that one struct serves them
    // all. Integers, choice indices and fonts are converted on the way in and cast back in
    // SetupGlobals; a 32-bit integer survives that trip exactly.
    double minimum;
    double maximum;
    double initial;
    const char* const* items;
    int32_t itemCount;
    const char* help;
    RowExtra extra;
};

// The member is a template argument, so each parameter gets a small function of its own that
// returns it as its base class. SetupGlobals calls it with the instrument being set up, which is
// how one constant table serves each instance.
template <auto Member> ZeParameter& MemberOf(ZeSynthesizer& synth)
{
    return synth.*Member;
}

/// A row for the member, which must be of the class that the row's set-up form takes.
template <auto Member, class Form>
constexpr GlobalRow FormRow(GlobalKind kind, const char* id, const char* caption, double minimum, double maximum,
                            double initial, const char* help, RowExtra extra, const char* const* items = nullptr,
                            int32_t itemCount = 0)
{
    using Type = std::remove_reference_t<decltype(std::declval<ZeSynthesizer&>().*Member)>;
    // This check at compile time is what permits the unchecked static_cast in SetupGlobals. A
    // NumberRow that names a switch member stops the build here instead of writing through a wrong
    // type at run time. A member of exactly the class Form passes too, since a class counts as its
    // own base in this test.
    static_assert(std::is_base_of_v<Form, Type>, "the member is not of the row's parameter class");
    return {kind, &MemberOf<Member>, id, caption, minimum, maximum, initial, items, itemCount, help, extra};
}

// The on state travels as 1.0 or 0.0 in the row's initial field, and SetupGlobals turns it back
// with a comparison against 0.0.
template <auto Member>
constexpr GlobalRow SwitchRow(const char* id, const char* caption, bool on, const char* help,
                              RowExtra extra = RowExtra::None)
{
    return FormRow<Member, ZeSwitchParameter>(GlobalKind::Switch, id, caption, 0.0, 1.0, on ? 1.0 : 0.0, help, extra);
}

template <auto Member>
constexpr GlobalRow NumberRow(const char* id, const char* caption, double minimum, double maximum, double initial,
                              const char* help, RowExtra extra = RowExtra::None)
{
    return FormRow<Member, ZeDoubleParameter>(GlobalKind::Number, id, caption, minimum, maximum, initial, help, extra);
}

template <auto Member>
constexpr GlobalRow IntegerRow(const char* id, const char* caption, int32_t minimum, int32_t maximum, int32_t initial,
                               const char* help)
{
    return FormRow<Member, ZeValueParameter_Int>(GlobalKind::Integer, id, caption, minimum, maximum, initial, help,
                                                 RowExtra::None);
}

// The number of items is deduced from the array, so the row cannot disagree with its list. For
// kADSRUses N is 3: the maximum becomes 2.0, the last valid index, and the item count 3. Passing a
// plain pointer instead of an array does not compile.
template <auto Member, size_t N>
constexpr GlobalRow ChoiceRow(const char* id, const char* caption, const char* const (&items)[N], int32_t initial,
                              const char* help)
{
    return FormRow<Member, ZeChoiceParameter>(GlobalKind::Choice, id, caption, 0.0, N - 1.0, initial, help,
                                              RowExtra::None, items, static_cast<int32_t>(N));
}

// The range and default given here are placeholders: for a group SetupGlobals passes a fixed false
// and does not read them. A null id is allowed and becomes "~" there.
template <auto Member> constexpr GlobalRow GroupRow(const char* id, const char* caption, const char* help)
{
    return FormRow<Member, ZeGroupParameter>(GlobalKind::Group, id, caption, 0.0, 1.0, 0.0, help, RowExtra::None);
}

// The font has no field of its own and rides in initial: font 4 is kept as 4.0 and cast back to 4
// when the tab is set up.
template <auto Member>
constexpr GlobalRow TabRow(const char* id, const char* caption, int32_t font, const char* help = nullptr)
{
    return FormRow<Member, ZeTabParameter>(GlobalKind::Tab, id, caption, 0.0, 0.0, font, help, RowExtra::None);
}

// The null member is what makes the row a block: SetupGlobals runs the block's method and then
// skips the rest of the loop body, so none of the other empty fields is read. The row's place in
// the table decides where the block's parameters fall in the list.
constexpr GlobalRow BlockRow(GlobalKind kind)
{
    return {kind, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0, nullptr, 0, nullptr, RowExtra::None};
}

/// The instrument-wide parameters in their order, which is the parameter list's and the stored
/// state's.
constexpr GlobalRow kGlobalRows[] = {
    SwitchRow<&ZeSynthesizer::trigger>("Trigger", "Trigger", false, nullptr, RowExtra::IfTriggerSwitch),
    TabRow<&ZeSynthesizer::tabGlobals>("Globals", "Globals", 0),
    GroupRow<&ZeSynthesizer::panelGlobals>(
        "Globals", "Globals",
        "<name>Globals panel</name> contains some basic global settings, such as output volume or panorama"),
    NumberRow<&ZeSynthesizer::gainOut>(
        "GainOut", "Gain", -48.0, 48.0, 0.0,
        "<name>Gain</name> defines the output gain. It is applied after all the generators and "
        "effects are processed."),
    NumberRow<&ZeSynthesizer::volume>(
        "Volume", "Volume", 0.0, 1.0, 1.0,
        "<name>Volume</name> defines the output volume adjustment, which is basically an alternative to gain with a "
        "different range. It is applied after all the generators and effects are processed."),
    NumberRow<&ZeSynthesizer::panorama>(
        "Panorama", "Panorama", -1.0, 1.0, 0.0,
        "<name>Panorama</name> defines the output panorama. It is applied after all the generators and effects are "
        "processed."),
    NumberRow<&ZeSynthesizer::notePanorama>(
        "NotePanorama", "Note panorama", -1.0, 1.0, 0.0,
        "<name>Note panorama</name> defines the panorama-per-note. It is applied after all the generators and effects "
        "are performed, but unlike global <reference>Panorama</reference>, this may be different for each note. The "
        "value is assigned at the moment the note is pressed and isn't changed later."),
    ChoiceRow<&ZeSynthesizer::voicingMode>(
        "VoicingMode", "Voicing mode", kVoicingModes, 0,
        "<name>Voicing mode</name> defines the way in which the instrument works when multiple notes are played."
        "<p><value>Polyphonic</value> mode is the default mode, which enables the instrument to create as many "
        "simultaneous voices as necessary, up to a limit of 256, after that the earliest voice is dropped."
        "<p><value>Polyphonic (single voice per note)</value> is similar to polyphonic, but ensures that only one "
        "voice "
        "will be created at any time for each MIDI key played. A second note of the same key terminates the previous "
        "voice as a release would, so voices do not stack up while the sustain pedal is held."
        "<p><value>Monophonic</value> mode makes the instrument play only one note at a time. A new note changes the "
        "pitch of the existing voice, possibly gliding, without restarting it."
        "<p><value>Trigger</value> mode makes the instrument completely ignore note release events (Note Offs) and "
        "makes the notes be triggered on and off immediately providing a sort of staccato behaviour. The main ADSR "
        "then runs through without holding at its sustain stage."),
    ChoiceRow<&ZeSynthesizer::quality>(
        "Quality", "Quality", kQualities, 2,
        "<name>Quality</name> controls the ratio between audio quality and CPU requirements used "
        "by the signal generator.<p><value>Low</value> quality requires the least amount of CPU time, but you can "
        "experience aliasing (which may be used creatively of course).<p><value>Medium</value> activates an advanced "
        "generator, which requires slightly more CPU and memory resources, but minimizes "
        "aliasing.<p><value>High</value> "
        "improves the quality using more advanced interpolation.<p><value>Highest</value> activates oversampling to at "
        "least 80kHz.<p><value>Extreme</value> additionally uses extremely steep filters for the oversampling to "
        "minimize aliasing way below the limits of human hearing.<p><value>Extreme 8x</value> to <value>Extreme "
        "64x</value> raise the oversampling factor further. The quality is set per voice: the filters and the effects "
        "section are not oversampled."),
    ChoiceRow<&ZeSynthesizer::qualityRendering>(
        "QualityRendering", "Rendering quality", kQualities, 2,
        "<name>Rendering</name> controls the quality for rendering. If it is better than the "
        "<reference>Quality</reference> parameter, it will be used when rendering your project offline (if your "
        "host informs the plugin about it). So you can save CPU power while playing and still render at the best "
        "quality. Please note that the sound may then differ slightly between playing and rendering."),
    SwitchRow<&ZeSynthesizer::randomNotePanorama>(
        "RandomNotePanorama", "Random note panorama", false,
        "<name>Random note panorama</name> switch changes the behaviour of <reference>Note panorama</reference>. "
        "Normally that parameter sets the panorama directly for each note, so you can for example use a modulator to "
        "control it. When this switch is enabled, Note panorama is merely a range and the initial panorama of each "
        "note "
        "will be randomly selected from the range -Note panorama to +Note panorama. The sign of Note panorama does not "
        "matter then. The global <reference>Panorama</reference> is still applied on top of it."),
    SwitchRow<&ZeSynthesizer::processNotes>("ProcessNotes", "Process notes", true,
                                            "<name>Process notes</name> activates processing MIDI note-on messages. "
                                            "Use it to switch between articulation modules: a module switched off "
                                            "keeps playing its voices and reacts to note-offs, but starts no new "
                                            "voices."),
    GroupRow<&ZeSynthesizer::panelGlobalPitch>(
        "GlobalPitch", "Global pitch",
        "<name>Global pitch panel</name> lets you shift all generators and filters upwards or downwards."),
    IntegerRow<&ZeSynthesizer::globalOctaves>("GlobalOctaves", "Octaves", -8, 8, 0,
                                              "<name>Octaves</name> defines the global pitch change in octaves."),
    NumberRow<&ZeSynthesizer::globalSemitones>("GlobalSemitones", "Semitones", -24.0, 24.0, 0.0,
                                               "<name>Semitones</name> defines the global pitch change in semitones."),
    NumberRow<&ZeSynthesizer::tuning>(
        "Tuning", "Tuning", 400.0, 480.0, 440.0,
        "<name>Tuning</name> defines the frequency of the A4 note, the reference of the whole tuning."),
    NumberRow<&ZeSynthesizer::pitchBendRange>(
        "PitchBendRange", "Pitch-bend range", 0.0, 48.0, 48.0,
        "<name>Pitch-bend range</name> defines how many semitones the pitch-bend wheel moves the pitch at its ends."),
    SwitchRow<&ZeSynthesizer::lockMicrotuning>("LockMicrotuning", "Lock microtuning", false, nullptr,
                                               RowExtra::NotStored),
    GroupRow<&ZeSynthesizer::analogDrift>(
        "AnalogDrift", "Analog",
        "<name>Analog panel</name> controls parameters for simulating inaccuracies found in analog devices."
        "<p>Analog devices show nonlinearities, noise and parameters that slowly drift. Every modulatable parameter "
        "has "
        "its own analog drift amount in its modulation matrix; this panel is the master control of them all."),
    NumberRow<&ZeSynthesizer::driftDepth>(
        "ADDepth", "Depth", 0.0, 1.0, 0.1,
        "<name>Depth</name> controls the total amount of analog drifting for all affected parameters. Note that we "
        "intentionally made the range very high, from no drifting at all to extreme movement useful for sound "
        "effects and experiments."),
    NumberRow<&ZeSynthesizer::driftSpeed>(
        "ADSpeed", "Speed", -1.0, 1.0, 0.0,
        "<name>Speed</name> controls the speed of the analog drift, hence how quickly are the parameters randomly "
        "changing."),
    TabRow<&ZeSynthesizer::tabVoicing>("Voicing", "Voicing", 4),
    GroupRow<&ZeSynthesizer::panelVoicing>(
        "Voicing", "Voicing",
        "<name>Voicing panel</name> contains some global settings controlling how new voices are created."),
    ChoiceRow<&ZeSynthesizer::restartMode>(
        "VoiceRestartMode", "Voice restart mode", kRestartModes, 1,
        "<name>Voice restart mode</name> is useful in monophonic modes and how the new notes are replacing the old "
        "ones.<p><value>None</value> means that the pitch is change, but nothing else happens.<p><value>Smooth</value> "
        "makes all envelopes restarted into the attack stage smoothly connecting them, hence avoiding abrupt changes "
        "resulting in clicks.<p><value>Smooth even off</value> is similar, but the envelopes are restarted into the "
        "attack stage even when jumping back from notes being released as a result of <reference>Mono "
        "toggle</reference><p><value>Brutal</value> makes all envelopes restarted the initial position, hence causing "
        "abrupt changes, which may however be desired for certain sounds.<p><value>Restart</value> mode creates new "
        "voices instead of changing the existing ones. The previous voices go on into their release, so the releases "
        "overlap the new notes. This sounds the most natural for many instruments, but needs more voices."
        "<p><value>Restart (brutal)</value> is similar to Restart, but existing voice(s) are immedietally brutally "
        "stopped."),
    ChoiceRow<&ZeSynthesizer::voiceToKill>(
        "VoiceKillPriority", "Voice to kill", kVoicesToKill, 0,
        "<name>Voice to kill</name> defines which voice is removed, when the number of voices exceeds the limit "
        "controlled by <reference>Max voices</reference> parameter."),
    ChoiceRow<&ZeSynthesizer::maxVoices>(
        "MaxVoices", "Max voices", kMaxVoiceItems, 10,
        "<name>Max voices</name> controls the maximum number of voices that can play at any moment. You can use "
        "this to avoid overloading your CPU when too many voices are played. By default the plugin provides "
        "unlimited number of voices."),
    IntegerRow<&ZeSynthesizer::maxVoicesPerNote>(
        "MaxVoicesPerNote", "Max voices per note", 1, 20, 1,
        "<name>Max voices per note</name> controls the maximum number of voices on the same note and channel, "
        "that can play at any moment in <reference>Polyphonice (single)</reference> voicing mode. More voices cost "
        "more CPU, but let repeated notes ring on, as the strings of acoustic instruments such as piano do."),
    NumberRow<&ZeSynthesizer::filterFollowMono>(
        "FilterFollowMono", "Filter follow mono", 0.0, 10.0, 0.01,
        "<name>Filter follow mono</name> controls the time it takes for the filter to follow note changes in "
        "monophonic modes. Use 0ms to make the filter follow instantly, which can cause short glitches. Higher times "
        "may provide additional expression, because the filter frequency will highly depend on the first note "
        "played."),
    NumberRow<&ZeSynthesizer::stopWhenSilent>(
        "StopVoicesWhenSilent", "Stop voices when silent", 0.0, 10.0, 0.0,
        "<name>Stop voices when silent</name> provides an alternative to the default stopping the voice based on the "
        "global ADSR. Normally each voice is stopped when the global ADSR ends, whether it is used to actually control "
        "the volume or not. When you enable this however, the voices will be terminated after a specified period of "
        "silence. So every time the voice is rendered, the output level is measured and when it is silent (below "
        "-120dB), a time measurement is performed and once the time reaches your requrested value, the voice will be "
        "terminated."),
    IntegerRow<&ZeSynthesizer::noteMin>(
        "NoteMin", "Lowest note", 0, 127, 0,
        "<name>Lowest note</name> controls the lowest note that will actually be played. This can be used to "
        "make the instrument ignore some notes, so that you can use them to control some features for example."),
    IntegerRow<&ZeSynthesizer::noteMax>(
        "NoteMax", "Highest note", 0, 127, 127,
        "<name>Highest note</name> controls the highest note that will actually be played. This can be used to "
        "make the instrument ignore some notes, so that you can use them to control some features for example."),
    ChoiceRow<&ZeSynthesizer::globalADSRUse>(
        "GlobalADSRUse", "Global ADSR use", kADSRUses, 1,
        "<name>Global ADSR use</name> controls how is the global ADSR applied. Note that it is always used to "
        "determine the end of each voice, no matter what this mode is set to.<p><value>Off</value> makes the engine "
        "use "
        "it only to detect the end of each note. You can use it manually for modulation "
        "however.<p><value>Volume</value> "
        "is the default mode, which makes the engine apply it as volume level on each output of the generator."
        "<p><value>Volume squared</value> is similar, but makes the volume curve more drastic."),
    NumberRow<&ZeSynthesizer::sustainMinimum>(
        "SustainMinimum", "Sustain minimum", 0.0, 1.0, 0.5,
        "<name>Sustain minimum</name> controls the minimum value of the sustain pedal MIDI controller to be "
        "considered 'open'. Above this value all notes being pressed are held until the sustain pedal is released. In "
        "some cases, such as simulating an actual piano, you may want to lower this value to simulate partial "
        "sustain."),
    SwitchRow<&ZeSynthesizer::monoToggle>(
        "MonoToggle", "Mono toggle", true,
        "<name>Mono toggle</name> switch is useful in monophonic modes and if enabled, releasing a new note while "
        "holding the previous one makes the pitch of the voice changed back to the note you are holding."),
    SwitchRow<&ZeSynthesizer::allowMultiMono>(
        "AllowMultiMono", "Allow multiple monophonic voices", false,
        "<name>Allow multiple monophonic voices</name> switch is useful in monophonic modes and if enabled, multiple "
        "voices can actually occur at the same time. When you press a key while the previous voice is only releasing, "
        "a new voice is created instead of changing the pitch of the releasing one."),
    SwitchRow<&ZeSynthesizer::enableSustain>(
        "EnableSustain", "Enable sustain pedal", true,
        "<name>Enable sustain pedal</name> makes the instrument listen to the sustain pedal when processing notes. If "
        "this is disabled, the instrument ignores the sustain pedal when processing notes."),
    SwitchRow<&ZeSynthesizer::enableSostenuto>(
        "EnableSostenuto", "Enable sostenuto pedal", true,
        "<name>Enable sostenuto pedal</name> makes the instrument listen to the sostenuto pedal when processing notes. "
        "If this is disabled, the instrument ignores the sostenuto pedal when processing notes."),
    SwitchRow<&ZeSynthesizer::volumeMIDI>(
        "VolumeMIDI", "Enable volume MIDI controller", false,
        "<name>Enable volume MIDI controller</name> makes the plugin automatically follow the volume MIDI messages. It "
        "is disabled by default, since it should be handled manually using global MIDI settings, which let you attach "
        "it to the easy screen multiparameters."),
    SwitchRow<&ZeSynthesizer::panoramaMIDI>(
        "PanoramaMIDI", "Enable panorama MIDI controller", true,
        "<name>Enable panorama MIDI controller</name> makes the plugin automatically follow the panorama MIDI "
        "messages. You may want to disable it if your MIDI controller malfunctions for example."),
    SwitchRow<&ZeSynthesizer::pitchBendInRelease>(
        "PiptchBendInRelease", "Follow pitchbend after note-off", false,
        "<name>Follow pitchbend after note-off</name> makes the plugin follow any changes to the pitchbend even after "
        "the key has been released and the voice is decaying in the release stage. Normally this is disabled, which "
        "is necessary for MPE to work properly."),
    SwitchRow<&ZeSynthesizer::equalRandom>(
        "EqualRandomEveryTime", "Equal random every time", true,
        "<name>Equal random every time</name> controls the way the many random things used in the plugin are "
        "initialized when rendering. By keeping this enabled you will get identical (in most cases) performance every "
        "time. By disabling this, the plugin will work the same way as most other plugins and hardware, which will "
        "sound slightly differently every time."),
    GroupRow<&ZeSynthesizer::glide>(
        "GlideEnabled", "Glide",
        "<name>Glide panel</name> contains parameters of the glide feature, which lets new notes glide from previous "
        "ones."),
    NumberRow<&ZeSynthesizer::glideTime>(
        "GlideTime", "Glide time", 0.001, 10.0, 0.1,
        "<name>Glide time</name> defines the time the pitch takes to glide from the previous note to the new one.",
        RowExtra::Modulatable),
    SwitchRow<&ZeSynthesizer::glideAlways>(
        "GlideAlways", "Always", false,
        "<name>Always</name> makes every new note glide, also when no other key is held."),
    SwitchRow<&ZeSynthesizer::glideTrackFrequency>(
        "GlideTrackFrequency", "Track frequency", true,
        "<name>Track frequency</name> overrides the behaviour when the notes are followed by the glide and instead it "
        "keeps track of the current frequency, so it 'starts where the last one ended'. This matters for long glides "
        "and for polyphonic glides, when a new note comes before the previous glide ended. For example, when the glide "
        "from C to G has only reached E and you press A, the new glide starts at E."),
    SwitchRow<&ZeSynthesizer::glideFromLastPressed>(
        "GlideFromLastPressed", "From last pressed", false,
        "<name>From last pressed</name> makes the glide start from the last key pressed, which may actually not be "
        "the one you are holding right now. For example, hold C, press E and release it, then press G: the glide goes "
        "from E to G, not from C."),
    SwitchRow<&ZeSynthesizer::glidePerOctave>(
        "GlidePerOctave", "Time per octave", true,
        "<name>Time per octave</name> makes the glide time depend on the pitch distance (interval) between the 2 "
        "notes. When enabled, the glide time specifies the time needed to glide across one octave. If not enabled, the "
        "glide time is the total time to get from the initial note to the target. So the pitch moves at the same speed "
        "whatever the interval is."),
    SwitchRow<&ZeSynthesizer::glideFilterFollows>(
        "GlideFilterFollows", "Filter follows", true,
        "<name>FromFilter follows</name> makes the filters follow the glide pitch. If this is disabled, the filters "
        "use the frequencies of the target notes and ignore the glide, which can be useful for example when you want "
        "the note to glide towards the target note, which will resonate using the filter."),
    // The velocity-shape, controllers and harmony tabs.
    TabRow<&ZeSynthesizer::tabVelocity>(
        "VelocityShape", "Velocity shape", 4,
        "<name>Velocity shape tab</name> contains the velocity shape graph, where you can adjust how the note velocity "
        "controls the volume of the generated sounds."),
    GroupRow<&ZeSynthesizer::panelVolume>(
        nullptr, "Volume control",
        "<name>Volume control panel</name> contains controls defining how voice volume is calculated."),
    GroupRow<&ZeSynthesizer::columnLeft>(nullptr, "Left", nullptr),
    NumberRow<&ZeSynthesizer::velocityRange>("VelocityRange", "Range", -60.0, 0.0, -30.0, nullptr),
    NumberRow<&ZeSynthesizer::volumeFadeTime>(
        "VolumeFadeTime", "Fade time", 0.0, 10.0, 0.01,
        "<name>Fade time</name> controls the time the engine takes to switch from one volume to another in "
        "monophonic modes."),
    GroupRow<&ZeSynthesizer::columnRight>(nullptr, "Right", nullptr),
    SwitchRow<&ZeSynthesizer::volumeByVelocityMaster>(
        "VolumeByVelocityMaster", "Volume by velocity", true,
        "<name>Volume by velocity</name> makes the volume of the notes be affected by velocity by the main engine. "
        "This is usually desired, but you may want to disable this in sampler legato for example. A sampler that "
        "crossfades its samples by velocity already follows the velocity itself, and then the engine should do no "
        "volume processing of its own on top of it."),
    SwitchRow<&ZeSynthesizer::velocityInterpolation>(
        "VelocityInterpolation", "Velocity interpolation", true,
        "<name>Velocity interpolation</name> activates velocity interpolation for monophonic modes. When this is "
        "disabled, only the first note's velocity is relevant and the remaining notes will have the same velocity. If "
        "this is enabled however, the velocities of all notes are relevant and a quick transition between them will "
        "occur."),
    SwitchRow<&ZeSynthesizer::volumeByVelocity>(
        "VolumeByVelocity", "Follow velocity", true,
        "<name>Follow velocity</name> switch makes the plugin initialize the volume of each voice according to the "
        "velocity. This is desired on most controllers, but may not be working well with certain types of expression "
        "on "
        "3D MPE controllers. It is then useful to disable this option and enable Follow aftertouch instead, which will "
        "make the instrument initialize a very small velocity and wait for aftertouch messages."),
    SwitchRow<&ZeSynthesizer::volumeByVelocityOff>(
        "VolumeByVelocityOff", "Follow velocity off", false,
        "<name>Follow velocity off</name> switch makes the plugin change the volume of voices when a note off with a "
        "velocity specified. Some MIDI controllers (especially MPE controlles) send this value as a signal of 'how "
        "quickly the user released the key'. In many cases this is not desired though, so it is disabled by default."),
    SwitchRow<&ZeSynthesizer::volumeByAftertouch>(
        "VolumeByAftertouch", "Follow aftertouch", false,
        "<name>Follow aftertouch</name> switch makes the plugin listen to aftertouch MIDI messages and adjust the "
        "volume/velocity of each voice accordingly. Usually this is disabled and the aftertouch is only used to "
        "modulated some parameters providing the additional feel when playing the instrument."),
    TabRow<&ZeSynthesizer::tabControllers>(
        "Controllers", "Controllers", 4,
        "<name>Controllers tab</name> contains transformations for various input MIDI controllers, which lets you "
        "somehow modify the response of the instrument to them. It is especially useful with various 3D controllers. "
        "It is applied on per-voice modulation only."),
    SwitchRow<&ZeSynthesizer::modWheelIsTimbre>(
        "ModWheelIsTimbre", "Modulation wheel is timbre", false,
        "<name>Modulation wheel is timbre</name> switch makes the modulation wheel change the timbre controller as "
        "well. Some 3D controllers send the vertical movement on the key as the modulation wheel instead of the "
        "timbre controller, and this switch lets the instrument use them as intended."),
    SwitchRow<&ZeSynthesizer::timbreBipolar>(
        "TimbreBipolar", "Timbre is bipolar", true,
        "<name>Timbre is bipolar</name> switch makes the timbre controller bipolar meaning that per-voice modulation "
        "will produce values from -100% to +100% as opposed to other controllers, which produce 0% to 100% (hence "
        "always in the modulation direction). This suits controllers whose timbre rests in the middle and moves both "
        "ways from there."),
    SwitchRow<&ZeSynthesizer::timbreDefaultMin>(
        "TimbreDefaultMin", "Timbre defaults to minimum", false,
        "<name>Timbre defaults to minimum</name> switch makes the timbre controller default value minimum as opposed "
        "to typical middle value. Use it with controllers that send no timbre at all, so that the sound starts from "
        "the minimum of the timbre range instead of from its middle."),
    SwitchRow<&ZeSynthesizer::pitchBendBipolar>(
        "PitchBendBipolar", "Pitch-bend is bipolar", true,
        "<name>Pitch-bend is bipolar</name> switch makes the pitch-bend controller bipolar meaning that per-voice "
        "modulation will produce values from -100% to +100% as opposed to other controllers, which produce 0% to 100% "
        "(hence always in the modulation direction). This suits controllers whose timbre rests in the middle and "
        "moves both ways from there."),
    SwitchRow<&ZeSynthesizer::linearSmoothing>(
        "LinearSmoothing", "Linear smoothing", false,
        "<name>Linear smoothing</name> activates the linear smoothing, which provides more accurate controller values, "
        "however since it produces equal smoothing speed for any change of the controllers, it requires higher "
        "smoothing times than the default exponential smoothing."),
    SwitchRow<&ZeSynthesizer::timbreInitial64>(
        "TimbreInitial64", "Timbre uses initial-64 mode", true,
        "<name>Timbre uses initial-64 mode</name> switches on the MPE initial-64 mode for the timbre "
        "controller.Enabling "
        "this option means the timbre control is always set to value 64 at the note-on, and all subsequent changesof "
        "the timbre control relative to its actual initial value are added to that initial value of 64 to produce "
        "the actual timbre control value used by the plugin."),
    GroupRow<&ZeSynthesizer::panelSmoothing>(
        "ControllerSmoothing", "Controller smoothing",
        "<name>Controller smoothing panel</name> controls smoothing for various MIDI controllers. It avoids abrupt "
        "changes caused by low resolution of the MIDI standard and the MIDI controllers themselves. Smoothing is "
        "always represented as minimum time it gets for the controller to go from minimum to maximum value."),
    BlockRow(GlobalKind::SmoothingTimes),
    TabRow<&ZeSynthesizer::tabHarmony>(nullptr, "Harmony", 4),
    GroupRow<&ZeSynthesizer::panelHarmony>(
        "Harmony", "Harmony",
        "<name>Harmony panel</name> controls additional voices created virtually by the instrument. When you press a "
        "note, the plugin may behave as if you had pressed additional notes with different velocities, tuning, "
        "delays etc."),
    SwitchRow<&ZeSynthesizer::harmonyLearn>(
        "HarmonyLearn", "Learn", false,
        "<name>Learn</name> button lets you learn the whole harmony by playing it. Enable the button, then press a "
        "chord on your keyboard and the plugin will configure the harmony settings so that the plugin will play the "
        "chord when one key is pressed."),
    BlockRow(GlobalKind::HarmonyNotes),
};
} // namespace

// [SECTION] the voice record

ZeSynthesizerVoice::ZeSynthesizerVoice()
    : render(std::make_unique<float[]>((kMaxBuses * kMaxChannels + 1) * kMaxBlock))
    , glide(std::make_unique<double[]>(kMaxBlock))
{
    // The two buffers exist by now, made in the initialiser list. The reset leaves them alone, so
    // the same method can put a used record back without allocating.
    ResetRecord();
}

// Defined here, where ZeVoiceState.h is included: destroying the generator's record through its
// owning pointer needs the complete type.
ZeSynthesizerVoice::~ZeSynthesizerVoice() = default;

// Puts the playing state back to that of a voice which sounds no note. It assigns plain values
// only, hence noexcept, and leaves the render buffers, the generator's record and the modulation
// context as they are, since these belong to the record for its whole life and not to one note.
void ZeSynthesizerVoice::ResetRecord() noexcept
{
    startOffset = 0;
    channel = 0;
    silentSamples = 0;
    position = 0.0;
    // No MIDI note is negative, so -1 cannot be mistaken for a real key; note 0 is a valid one.
    note = -1;
    // Factors and gains start at 1, the value that changes nothing when multiplied, while amounts
    // that are added or read as controllers start at 0.
    pitchFactor = basePitchFactor = 1.0;
    velocity = noteOnVelocity = 1.0;
    releaseVelocity = 0.0;
    pressure = 0.0;
    // The counterpart of pressure for the source that defaults to 1: until a pressure message
    // arrives, one reads 0 and the other 1. Setting both to the same value would close the sounds
    // that are opened by that source.
    pressureFromOne = 1.0;
    velocityGain = volume = 1.0;
    panorama = 0.0f;
    std::fill(std::begin(gains), std::end(gains), 1.0);
    std::fill(std::begin(controllerState), std::end(controllerState), 0.0);
    // A reset record counts as released with its key up, so that a search for held notes does not
    // find it. The start of a note has to clear these flags itself.
    released = keyReleased = referenceVoice = true;
    pitchFactorSet = false;
    frequency = logFrequency = glideFrequency = glideLogFrequency = 0.0;
    // Only the pointer is cleared; the array that glide owns stays allocated for the next note.
    glideBuffer = nullptr;
    // The value -1 stands for no index, because 0 would be a valid one.
    std::fill(std::begin(indices), std::end(indices), -1);
}

// [SECTION] construction and set-up

ZeVelocityRangeParameter::ZeVelocityRangeParameter()
{
    // The binding works on the parameter's own storage through a reference, so it must not outlive
    // the parameter and the parameter must stay where it is. The ends -60 and 0 are those of the
    // velocityRange row in the table; a change to one has to be made in the other.
    SetBinding(std::make_unique<ZeValueBinding_GainOffAtMin>(ZeValueRef<double>(&Bound()), -60.0, 0.0));
}

// Builds whatever the audio side needs later at its full size: voices, event queue, held notes,
// counters and mix buffers. The instrument-wide parameters are not set up here but in
// SetupGlobals, and the tasks are made in SetupProduct.
ZeSynthesizer::ZeSynthesizer()
    : m_velocityShape(0.0, 1.0)
    , m_glideShape(0.0, 1.0)
{
    SetBusCounts(0, 1);
    m_takesMIDI = true;
    // An instrument's banks take plain random values rather than its whole random action.
    m_plainRandomization = true;
    // The shape must have its points before anything reads it. This fills and caches them but does
    // not rebuild the shape, as StoreGroup does after its own call.
    ResetGlideShape();
    // The records exist from construction on and are never reallocated; a failure while they are
    // built destroys those built so far (the vector's elements, last first).
    m_voices.reserve(kVoiceCount);
    // Each record is allocated on its own and held by pointer, so its address stays fixed.
    // SetupProduct relies on that when it stores a record's address inside the record's own
    // context.
    for (int32_t i = 0; i < kVoiceCount; ++i)
        m_voices.push_back(std::make_unique<ZeSynthesizerVoice>());
    // One round for each of the 16 MIDI channels. Both controllers run from 0 to 1 and rest in the
    // middle, so a channel that has sent nothing yet reads as a centred wheel; 0 would read as
    // bent fully down.
    for (int32_t c = 0; c < 16; ++c)
    {
        bendSource[c] = 0.5;
        timbreInitial[c] = 0.5;
    }
    ResetTuning();
    // The mask keeps the seed within the bits that the generator's state uses. Without it a large
    // clock value would start the generator outside its range.
    m_random = MillisecondClock() & ZeRandom::kMask;
    srcRandomOnNote.generator = MillisecondClock() & ZeRandom::kMask;
    // Reserving here means that filling the queue up to kEventCapacity allocates nothing, which
    // matters when notes arrive in the audio callback. The held notes get one place more than the
    // queue has.
    m_queue.reserve(kEventCapacity);
    m_heldNotes.reserve(kEventCapacity + 1);
    // One counter for each key of each channel, 16 by 128, which makes 2048 counters, all starting
    // at zero. The empty braces are what zeroes them.
    m_expectedNoteOffs.assign(16, std::array<int16_t, 128>{});
    m_rendering.Reserve(kVoiceCount);
    m_rendering.AddCopies(kVoiceCount, nullptr);
    // Only the room is reserved; the tasks themselves are made in SetupProduct. Until then the
    // vector is empty and the destructor's loop has nothing to wait for.
    m_tasks.reserve(kVoiceCount);
    m_rendered = std::make_unique<RenderCounter[]>(kVoiceCount);
    // Each partial mix starts on a cache line of its own: the threads that write neighbouring
    // batches share none.
    m_partialStore.assign(static_cast<size_t>(kMixBatches * kPartialChannels * ZeSynthesizerVoice::kMaxBlock + 16),
                          0.0f);
    // This points into m_partialStore and owns nothing, so the store may not be resized or
    // reassigned afterwards without finding the aligned start again.
    m_partials = m_partialStore.data();
    // Steps one float at a time to the next address that is a multiple of 64. Floats lie on
    // multiples of 4, so at most 15 steps are needed, and the 16 floats added to the store's size
    // cover them. An address 16 bytes past a line moves 12 floats, or 48 bytes, to the next one.
    while (reinterpret_cast<uintptr_t>(m_partials) % 64 != 0)
        ++m_partials;
    for (auto& voice : m_voices)
        LinkVoice(*voice, false, false);
    // The shared worker pool runs with its default workers.
    ZeThreadPool& pool = ZeFrameworkGlobals::Get().GetWorkerPool(0);
    // The workers have to be running before the pool is handed over: SetWorkerPool copies the
    // worker count once. In the other order it could keep a count of 0 although workers start a
    // moment later.
    pool.StartWorkersIfNone();
    SetWorkerPool(&pool);
    SetupSources();
}

// The wait belongs in the body, which runs before a member is destroyed: a task holds a reference
// to this instrument, and the voices and mix buffers it may still be using exist until the loop
// has ended.
ZeSynthesizer::~ZeSynthesizer()
{
    // No task may outlive its record in the pool's queues.
    for (auto& task : m_tasks)
        task->Wait(false);
}

// Fills the modulator set with the sources in a fixed order: the global envelope, the controllers,
// the sixteen main controllers, the note and special sources, the two press and release timers,
// the custom sources and Process. The set is given pointers to members of this instrument, so the
// sources live as long as the instrument does. Each source's flags and description are settled
// before it is added, except for Process, which is set up afterwards.
void ZeSynthesizer::SetupSources()
{
    // The instrument's sources are its modulator set: known before the global envelope is set up,
    // whose parameters (its output and its shape) the set's sources modulate per voice.
    m_modulators.BindEngine(this);
    // Set up before it is added, so that the description read on the next line is that of a
    // finished envelope. It gets the instrument as owner, which Process below does not.
    m_globalEnvelope.Setup(this, ZeString("Global Env"));
    m_modulators.Add(&m_globalEnvelope, ZeString("Global Env"), m_globalEnvelope.GetDescription(),
                     ZeString("Envelope"));
    // The envelope decides when a voice ends even if it modulates nothing, so it may not be
    // treated as unused. The flag is added to those already there; the cast is needed because
    // joining two small integers with the or operator yields an int.
    m_globalEnvelope.SetFlags(static_cast<uint8_t>(m_globalEnvelope.GetFlags() | kModulationSourceAlwaysActive));
    // These sources are given the address of a whole array, one value for each channel, and so can
    // follow a controller separately for each channel. A message only has to write the array, and
    // the sources see the new value on their next read.
    srcPitchBend.channelValues = bendSource;
    srcModWheel.channelValues = modWheel;
    srcTimbre.channelValues = timbre;
    // Breath, expression and sustain point to one single number each instead of an array by
    // channel, so all channels share the value.
    srcBreath.valueSource = &breath;
    srcExpression.valueSource = &expression;
    srcSustain.valueSource = &sustain;
    // The first index is the controller and the second the channel, so source j receives the
    // sixteen channel values of main controller j.
    for (int32_t j = 0; j < 16; ++j)
        srcMain[static_cast<size_t>(j)].channelValues = mainControllers[j];
    // The polyphony sources look at the instrument's own list of notes through this pointer, so
    // they see the current count without being told of each key.
    for (ZeNoteRandomSource* s : {&srcPolyphony2, &srcPolyphony4, &srcPolyphony8})
        s->notes = &m_notes;
    // The timers read the instrument's clock through a pointer, so advancing m_now is enough to
    // move both on.
    for (ZeNoteRandomSource* s : {&srcTimeFromPress, &srcTimeFromRelease})
        s->now = &m_now;
    // Each source keeps the number of the custom slot it reads, 0 to 7; the visible names count
    // from 1, so slot 0 is "Custom 1".
    for (int32_t k = 0; k < 8; ++k)
        srcCustom[static_cast<size_t>(k)].channel = k;

    struct Entry
    {
        ZeModulationSource* source;
        const char* name;
        const char* group;
        uint8_t flags;
        // May be null in the second table only: its loop then leaves the source's own description
        // in place, as it does for Time. The loop over the first table converts this text without
        // a test, so an entry there needs one.
        const char* description;
        /// A last sentence that several entries share, or null.
        const char* tail = nullptr;
    };
    const char* controllers = "Controllers";
    const char* note = "Note";
    const char* special = "Special";
    // The three controllers that MIDI sends once for the whole channel end on the same sentence.
    const char* notPerVoice = " It is not a per-voice MPE controller, so it has the same value for every note being "
                              "held, but it is offered here so that you can use it in the modulation matrix like any "
                              "other source.";
    // The order of the entries is the order in which the sources join the set. The loop after this
    // table is the one that handles the tail; an entry in the second table would lose it.
    const Entry catalogue[] = {
        {&srcPressure, "Aftertouch & Pressure", controllers, 17,
         "<name>Aftertouch & Pressure</name> source follows the value of the aftertouch / pressure MIDI controllers "
         "available in some more advanced and MPE keyboards. Unlike velocity, which is known only at the moment "
         "the key is pressed, pressure keeps following how hard the key is held down for as long as the note "
         "sounds. It is the most natural per-note expression of MPE controllers, so it should be used in all MPE "
         "instruments."},
        {&srcPressureOne, "Aftertouch & Pressure def 1", controllers, 17,
         "<name>Aftertouch & Pressure def 1</name> is similar to <reference>Aftertouch & Pressure</reference>, but "
         "it defaults to 1. Use it where the pressure opens the sound, for example as the volume of the voice: a "
         "controller that sends no pressure at all would otherwise leave it at 0 and the sound would never open, "
         "while with this source it stays fully open until pressure messages arrive."},
        {&srcPitchBend, "Pitch-bend", controllers, 21,
         "<name>Pitch-bend</name> source follows the value of the pitch-bend MIDI controller available in most "
         "keyboards. The pitch-bend is automatically handled to change the pitch, but you can follow it different "
         "way as well and/or disable the default handling. Note that pitch-bend can be polyphonic (MPE), hence it "
         "can be different for each note being held, if the controller and DAW support it."},
        {&srcModWheel, "Modulation wheel CC#1", controllers, 21,
         "<name>Modulation wheel CC#1</name> source follows the value of the modulation wheel MIDI controller "
         "available in most keyboards.",
         notPerVoice},
        {&srcTimbre, "Timbre CC#74", controllers, 21,
         "<name>Timbre CC#74</name> source follows the value of the timbre MIDI controllers defined by MPE standard "
         "as the vertical movement on the key being held. It is an important part of polyphonic expression and "
         "should be used in all MPE instruments."},
        {&srcBreath, "Breath CC#2", controllers, 21,
         "<name>Breath CC#2</name> source follows the value of the breath MIDI controller, usually connected to some "
         "sort of mouth interface to which the player is breathing.",
         notPerVoice},
        {&srcExpression, "Expression CC#11", controllers, 21,
         "<name>Expression CC#11</name> source follows the value of the expression pedal MIDI controller, usually "
         "available via some external pedal and often simply controlling volume.",
         notPerVoice},
        {&srcSustain, "Sustain", controllers, 21,
         "<name>Sustain</name> source follows the value of the sustain pedal MIDI controller. It is naturally used "
         "for sustaining sounds, but you can use it for other things as well and mainly you can use the full range "
         "of it, not just on/off."},
    };
    for (const Entry& e : catalogue)
    {
        e.source->SetFlags(e.flags);
        ZeString description = ZeString::FromLatin1(e.description);
        // The tail is a separate string so that the three entries share one wording; it starts
        // with its own space because it is appended directly to the description.
        if (e.tail != nullptr)
            description.Append(ZeString::FromLatin1(e.tail));
        e.source->SetDescription(description);
        m_modulators.Add(e.source, ZeString::FromLatin1(e.name), e.source->GetDescription(),
                         ZeString::FromLatin1(e.group));
    }
    for (int32_t j = 0; j < 16; ++j)
    {
        // Source j is shown as "Main 1" to "Main 16" and uses the same numbering as its smoothing
        // time, "SmoothMain1" to "SmoothMain16", set up in SetupSmoothingTimes.
        ZeChannelControllerSource& s = srcMain[static_cast<size_t>(j)];
        s.SetFlags(21);
        // Only the first of the family gets the text written here; the other fifteen are added
        // with whatever description they already have.
        if (j == 0)
            s.SetDescription(ZeString(
                "<name>Main controllers</name> provide access to the 16 custom controllers the user can select in MIDI "
                "settings. These can be associated to any of the existing MIDI controllers, so these can be used to "
                "provide custom controls without knowing the actual MIDI controller that will be used, since the user "
                "can map them any way he wants."));
        m_modulators.Add(&s, Numbered("Main ", j + 1), s.GetDescription(), ZeString("Main controllers"));
    }
    const char* noteRandom = "<name>Note random</name> source produces a different random value for every note. This "
                             "value is shared between all parameters you modulate using this source.";
    const char* everyX = "<name>Random every X</name> source produces a random value for every note, but for each X "
                         "consecutive notes the value is the same.";
    const char* sequence = "<name>Sequence</name> source produces an exact same pseudorandom sequence of values for "
                           "every note. It is mainly useful for modular unison processing: each parameter you "
                           "modulate with it gets a different value, so the unison voices differ from each other. "
                           "And since the sequence starts again with every note, the voices differ the same way on "
                           "every note. Unlike <reference>Note true random</reference>, which draws new values for "
                           "every note, the result is therefore the same each time you play.";
    const char* noise = "<name>Noise</name> source produces a noise-like signal, hence it is mainly useful for some "
                        "creative sound design. The value is shared between all parameters you modulate using this "
                        "source.";
    const char* flipFlop = "<name>Flip-flop N</name> source produces 0 for the first N voices, 1 for the next N "
                           "voices, 0 for the 3rd N voices etc.";
    const char* counter = "<name>Counter N</name> source produces increasing sequence of that length. For example, "
                          "Counter 4 produces 0% first note, then 33%, 66%, 100% and back to 0%.";
    const char* polyphony =
        "<name>Polyphony N</name> produces a value based on how many notes are held. If for example the N is 2, then "
        "it produces 0 if just a single note is held, 1 if 2 or more notes are held. If the value is say 4, it "
        "produces 0 for one note, 0.3333 for 2 notes, 0.6666 for 3 notes and 1 for 4 or more notes being held.";
    // Shared by the two timer sources. These are added by hand after the second table, because
    // their texts are put together from two parts and that table's loop takes a single string.
    const char* timeTail =
        " If the time is nearly zero (2 presses nearly instant from each other), it returns 0%. The higher the time "
        "is, the higher the modulation value is. Since the required time range may be vastly different depending on "
        "the instrument, the modulation value is saturated, meaning that initially the value increases normally, but "
        "the higher it is, the slower it raises and never reaches true 100%.";
    // Built from the text's own beginning and the shared tail; the result is used twice below,
    // once as the source's description and once for its entry in the set.
    ZeString pressText("<name>Time from previous press</name> measures time since the previous note press.");
    pressText.Append(ZeString::FromLatin1(timeTail));
    ZeString releaseText("<name>Time from previous release</name> measures time since the previous note release.");
    releaseText.Append(ZeString::FromLatin1(timeTail));
    const Entry rest[] = {
        {&srcKey, "Key", note, 23,
         "<name>Key</name> source follows the note of the key being pressed. Lowest of the 128 MIDI notes produces "
         "0%, highest produces 100%."},
        {&srcFrequency, "Frequency", note, 21,
         "<name>Frequency</name> source follows the frequency of the key being pressed distributed logarithmically to "
         "20Hz to 20000Hz. Therefore 20Hz produces 0% and 20000Hz produces 100% and the source is compatible with all "
         "frequency parameters, hence it can be useful to make a comb filter follow the frequency of the note for "
         "example."},
        {&srcVelocity, "Velocity", note, 23,
         "<name>Velocity</name> source follows the velocity of the key being held. Velocity is generally defined as "
         "'how quickly the key is pressed'. Minimum velocity produces 0%, maximum produces 100%. In monophonic mode "
         "this only follows the first note being pressed."},
        {&srcVelocityMono, "Velocity (follows mono)", note, 23,
         "<name>Velocity (follow mono)</name> source follows the velocity of the key being held. Velocity is "
         "generally defined as 'how quickly the key is pressed'. Minimum velocity produces 0%, maximum produces 100%. "
         "In monophonic mode it follows the velocity of the last note being pressed."},
        {&srcVelocityOff, "Velocity off", note, 25,
         "<name>Velocity Off</name> source follows the velocity of the key after it is released. Velocity off is "
         "generally defined as 'how quickly the key is released'. The value is 100% until the moment the key is "
         "released, then the minimum velocity produces 0%, maximum produces 100%."},
        {&srcNoteRandom1, "Note random 1", note, 23, noteRandom},
        {&srcNoteRandom2, "Note random 2", note, 22, noteRandom},
        {&srcNoteRandomPos, "Note random by pos", note, 23,
         "<name>Note random by pos</name> source produces a different random value for every note, but inlike normal "
         "<reference>Note random</reference> this one always produces identical results for notes at the same "
         "position. Therefore the notes will always sound the same if you play the identical sequence multiple "
         "times. This value is shared between all parameters you modulate using this source."},
        {&srcRandomEvery4, "Random every 4", note, 23, everyX},
        {&srcRandomEvery16, "Random every 16", note, 22, everyX},
        {&srcTrueRandom, "True random", note, 23,
         "<name>True random</name> source produces a different random value for every note. Unlike <reference>Note "
         "random</reference> the value is NOT shared between all parameters, you modulate using this source. Hence it "
         "produces a different value for each parameter and also for each voice. This is especially useful for "
         "modular unison processing, where you want each unison voice to be different, so you can simply attach this "
         "modulation source to all of the parameters, that should differentiate the voices."},
        {&srcTime, "Time", note, 17, nullptr},
        {&srcSequence1, "Sequence 1", note, 23, sequence},
        {&srcSequence2, "Sequence 2", note, 22, sequence},
        {&srcConstant, "Constant", special, 23,
         "<name>Constant</name> source produces 100% at all times. While it isn't useful on its own, it can be used "
         "as an utility when you are using several other sources as well."},
        {&srcNoise1, "Noise 1", special, 17, noise},
        {&srcNoise2, "Noise 2", special, 16, noise},
        {&srcTrueNoise, "True noise", special, 17,
         "<name>True noise</name> source produces a noise-like signal, hence it is mainly useful for some creative "
         "sound design. Unlike <reference>Noise</reference> the value is NOT shared between all parameters, you "
         "modulate using this source. Hence it produces a different value for each parameter and also for each "
         "voice."},
        {&srcGate, "Gate", special, 17,
         "<name>Gate</name> source produces 100% while the key is held and 0% after it is released. It also follows "
         "the sustain pedal."},
        {&srcGateNoSustain, "Gate no sustain", special, 17,
         "<name>Gate no sustain</name> source produces 100% while the key is held and 0% after it is released. It "
         "ignores the sustain pedal."},
        {&srcFlipFlop1, "Flip-flop 1", special, 23, flipFlop},
        {&srcFlipFlop2, "Flip-flop 2", special, 22, flipFlop},
        {&srcFlipFlop4, "Flip-flop 4", special, 22, flipFlop},
        {&srcCounter4, "Counter 4", special, 23, counter},
        {&srcCounter8, "Counter 8", special, 22, counter},
        {&srcCounter16, "Counter 16", special, 22, counter},
        {&srcPolyphony2, "Polyphony 2", special, 23, polyphony},
        {&srcPolyphony4, "Polyphony 4", special, 22, polyphony},
        {&srcPolyphony8, "Polyphony 8", special, 22, polyphony},
        {&srcRandomOnNote, "Random on note", special, 23,
         "<name>Random on note</name> source is a global modulation source (shared between all voices) which changes "
         "a value to a new random value every time a key is pressed."},
    };
    for (const Entry& e : rest)
    {
        e.source->SetFlags(e.flags);
        // The test protects Time, whose entry has no text: its description is left alone, and the
        // line after this one passes on whatever the source itself returns.
        if (e.description != nullptr)
            e.source->SetDescription(ZeString::FromLatin1(e.description));
        m_modulators.Add(e.source, ZeString::FromLatin1(e.name), e.source->GetDescription(),
                         ZeString::FromLatin1(e.group));
    }
    srcTimeFromPress.SetFlags(23);
    srcTimeFromPress.SetDescription(pressText);
    m_modulators.Add(&srcTimeFromPress, ZeString("Time from previous press"), pressText, ZeString::FromLatin1(special));
    srcTimeFromRelease.SetFlags(23);
    srcTimeFromRelease.SetDescription(releaseText);
    m_modulators.Add(&srcTimeFromRelease, ZeString("Time from previous release"), releaseText,
                     ZeString::FromLatin1(special));
    const ZeString custom("<name>Custom</name> source produces a custom modulation produced by module "
                          "GenerateCustomMod. Note that in order to use this modulation, the GenerateCustomMod "
                          "instances must already be processed, hence it needs to be above the module being "
                          "modulated.");
    // All eight sources carry the same text, so it is converted once before the loop. The first
    // gets a different flag value from the seven that follow it.
    for (int32_t k = 0; k < 8; ++k)
    {
        ZeCustomModulationSource& s = srcCustom[static_cast<size_t>(k)];
        s.SetFlags(k == 0 ? 17 : 16);
        s.SetDescription(custom);
        m_modulators.Add(&s, Numbered("Custom ", k + 1), custom, ZeString("Custom"));
    }
    // Its Input is modulated per voice by the set's sources. Its parameters stay out of the
    // instrument's parameter list (they travel with the source's settings), so that the host's
    // indices of the instrument's parameters stay as they were.
    srcProcess.SetFlags(kModulationSourceFirstOfFamily);
    m_modulators.Add(&srcProcess, ZeString("Process"), srcProcess.GetDescription());
    // A null owner and an empty name, where the global envelope was given the instrument and a
    // caption: this is how the parameters of Process stay apart from the instrument's list.
    srcProcess.Setup(nullptr, ZeString());
    // Has to follow the last Add, because the index covers the sources present at this moment.
    // SetupProduct builds it again, which takes in sources that were added in between.
    m_modulators.RebuildNameIndex();
}

// Asks the editor to show the parameters anew, by a posted event and not at once. Requests are
// merged: if two switches change before the first event has been delivered, one event is posted
// and both changes are seen when it is handled.
void ZeSynthesizer::PostLayoutChange()
{
    // Held across the test and the post, so that two threads cannot both find nothing pending and
    // both post.
    ZeGlobalEventLock lock;
    if (OnParameterLayoutChanged.GetPendingCount() == 0)
        OnParameterLayoutChanged.Post(ZePluginEventArgs{this, 0});
}

// Walks the table once to set up the parameters, then goes over groups of them for what the table
// does not express: flags, host order, colours, change handlers, formats, presets and shape
// points. These passes come after the walk and address parameters already set up. hasTriggerSwitch
// and the global envelope's values have to be final before this is called, since both are read
// here.
void ZeSynthesizer::SetupGlobals()
{
    // The table may hold null for a missing help text, and FromLatin1 is called only for a real
    // string; null becomes an empty one.
    const auto text = [](const char* latin1) { return latin1 != nullptr ? ZeString::FromLatin1(latin1) : ZeString(); };
    for (const GlobalRow& row : kGlobalRows)
    {
        // A block is set up at its row's turn, in the middle of the walk, which puts its
        // parameters between those of the rows around it. Control then falls to the test below,
        // which leaves the loop body because a block row has no member.
        if (row.kind == GlobalKind::SmoothingTimes)
            SetupSmoothingTimes();
        else if (row.kind == GlobalKind::HarmonyNotes)
            SetupHarmonyNotes();
        // A product that does not offer the Trigger switch passes over the first row altogether:
        // the member still exists, but it is neither named nor registered with the plug-in.
        if (row.member == nullptr || (row.extra == RowExtra::IfTriggerSwitch && !hasTriggerSwitch))
            continue;
        ZeParameter& p = row.member(*this);
        const ZeString caption = text(row.caption);
        // Four rows have no id: the volume control panel, its two columns and the harmony tab.
        // They all get the same "~", so this short name does not identify one parameter and must
        // not be used to look one up.
        const ZeString id = ZeString::FromLatin1(row.id != nullptr ? row.id : "~");
        const ZeString help = text(row.help);
        // The row's builder checked that the member is of the class its form takes.
        if (row.kind == GlobalKind::Switch)
            static_cast<ZeSwitchParameter&>(p).SetupSwitch(this, caption, id, help, row.initial != 0.0);
        else if (row.kind == GlobalKind::Number)
            static_cast<ZeDoubleParameter&>(p).SetupRange(this, caption, id, help, row.minimum, row.maximum,
                                                          row.initial);
        else if (row.kind == GlobalKind::Integer)
            static_cast<ZeValueParameter_Int&>(p).SetupRange_Int(
                this, caption, id, help, static_cast<int32_t>(row.minimum), static_cast<int32_t>(row.maximum),
                static_cast<int32_t>(row.initial));
        else if (row.kind == GlobalKind::Choice)
            static_cast<ZeChoiceParameter&>(p).SetupChoice(this, caption, id, help, row.items, row.itemCount,
                                                           static_cast<int32_t>(row.initial));
        else if (row.kind == GlobalKind::Group)
            static_cast<ZeGroupParameter&>(p).Setup(this, caption, id, help, false);
        else
            static_cast<ZeTabParameter&>(p).Setup(this, caption, id, help, static_cast<int32_t>(row.initial));
        // Applies to the microtuning lock, which StoreTuning writes itself inside the tuning
        // element. With the flag left on, the parameter list would store it a second time, and a
        // load could change it even when the lock is meant to keep the tuning.
        if (row.extra == RowExtra::NotStored)
            p.SetFlag(ZeParameterFlag::Stored, false);
        else if (row.extra == RowExtra::Modulatable)
            static_cast<ZeDoubleParameter&>(p).SetModulatable(&m_modulators, true);
    }
    // The output level, panorama and pitch stay where the user put them when the settings are
    // randomised.
    for (ZeParameter* p : std::initializer_list<ZeParameter*>{&gainOut, &volume, &panorama, &notePanorama,
                                                              &globalOctaves, &globalSemitones, &tuning})
        p->SetFlag(ZeParameterFlag::Randomizable, false);
    // "Gain" is the output gain that the automatic gain tools correct.
    gainOut.SetFlag(ZeParameterFlag::OutputGain, true);
    // The globals that the blocks read as they go: a change does not mark the set-up as pending.
    for (ZeParameter* p : std::initializer_list<ZeParameter*>{&gainOut,
                                                              &volume,
                                                              &panorama,
                                                              &notePanorama,
                                                              &pitchBendRange,
                                                              &analogDrift,
                                                              &driftDepth,
                                                              &driftSpeed,
                                                              &maxVoices,
                                                              &maxVoicesPerNote,
                                                              &noteMin,
                                                              &noteMax,
                                                              &globalADSRUse,
                                                              &monoToggle,
                                                              &allowMultiMono,
                                                              &volumeMIDI,
                                                              &panoramaMIDI,
                                                              &pitchBendInRelease,
                                                              &equalRandom,
                                                              &glideTime,
                                                              &glideAlways,
                                                              &glideTrackFrequency,
                                                              &glideFromLastPressed,
                                                              &glidePerOctave,
                                                              &glideFilterFollows})
        p->SetFlag(ZeParameterFlag::MarksOwner, false);
    // Settings of the engine's behaviour, no host automation.
    for (ZeParameter* p :
         std::initializer_list<ZeParameter*>{&lockMicrotuning, &maxVoicesPerNote, &globalADSRUse, &sustainMinimum,
                                             &enableSostenuto, &pitchBendInRelease, &equalRandom})
        p->SetFlag(ZeParameterFlag::Automatable, false);
    // An explicit order value places a parameter in the host's list apart from its row. Moving a
    // row in the table therefore does not move these parameters for the host, and giving one a new
    // value does not touch the order of the stored state.
    processNotes.SetOrderValue(161000);
    for (ZeParameter* p : std::initializer_list<ZeParameter*>{&analogDrift, &driftDepth, &driftSpeed})
        p->SetOrderValue(140300);
    stopWhenSilent.SetOrderValue(141000);
    allowMultiMono.SetOrderValue(140000);
    // The panorama knobs in their own colour, the pitch panel in the instrument's.
    panorama.editorHints.colour = ZeColor::FromRGBA(0x00, 0x7F, 0x7D, 0xFF);
    notePanorama.editorHints.colour = ZeColor::FromRGBA(0x00, 0x7F, 0x7D, 0xFF);
    panelGlobalPitch.editorHints.colour = ZeColor::FromRGBA(0x7F, 0x00, 0x32, 0xFF);
    // These switches sit on their panel's caption as caption buttons.
    for (ZeSwitchParameter* p : {&randomNotePanorama, &processNotes, &monoToggle, &allowMultiMono, &harmonyLearn})
        p->SetDisplayStyle(1);
    // The voicing and the restart mode decide how voices are made: a change sets the plug-in up again.
    voicingMode.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Setup(); });
    // Calls the full set-up directly from the change, so code that sets this parameter has to
    // expect the set-up to run before the assignment returns, if the event is raised at once.
    restartMode.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Setup(); });
    // The analog switch decides which drift settings the editor shows: it shows them anew.
    analogDrift.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { PostLayoutChange(); });
    // The volume, controller and smoothing settings take effect by themselves: a change does not
    // mark the plug-in's set-up as pending. The switches that shape how controllers read and the
    // pitch's own smoothing are no host automation.
    ZeParameter* const selfApplying[] = {
        &velocityRange,       &volumeFadeTime,     &volumeByVelocityMaster, &velocityInterpolation, &volumeByVelocity,
        &volumeByVelocityOff, &volumeByAftertouch, &modWheelIsTimbre,       &timbreBipolar,         &timbreDefaultMin,
        &pitchBendBipolar,    &linearSmoothing,    &timbreInitial64};
    for (ZeParameter* p : selfApplying)
        p->SetFlag(ZeParameterFlag::MarksOwner, false);
    // Covers all 26 times, those of the main controllers included. The sources read their working
    // value themselves, so a new time is used without another set-up.
    for (SmoothingTime& time : smoothing)
        time.SetFlag(ZeParameterFlag::MarksOwner, false);
    // smoothing[3] is "Pitch-bend for pitch", the one time that is not bound to a modulation
    // source. The remaining smoothing times stay automatable.
    ZeParameter* const notAutomated[] = {&volumeFadeTime,  &timbreBipolar,   &timbreDefaultMin, &pitchBendBipolar,
                                         &linearSmoothing, &timbreInitial64, &smoothing[3]};
    for (ZeParameter* p : notAutomated)
        p->SetFlag(ZeParameterFlag::Automatable, false);
    // Their places in the host's list.
    volumeByVelocityMaster.SetOrderValue(161100);
    volumeByVelocityOff.SetOrderValue(150000);
    // Index 7 is the sustain pedal's smoothing time, by the order of kSmoothing.
    smoothing[7].SetOrderValue(130600);
    // The first ten times belong to the named controllers; those from index 10 on belong to the
    // main controllers and share one order value.
    for (size_t i = 10; i < smoothing.size(); ++i)
        smoothing[i].SetOrderValue(140000);
    panelHarmony.editorHints.colour = ZeColor::FromRGBA(0x7F, 0x00, 0x32, 0xFF);
    // A virtual note switched or moved sets the plug-in up again.
    for (HarmonyNote& h : harmony)
    {
        // Only the switch and the offset lead to a new set-up. Detune, velocity and delay get no
        // handler here, so turning those knobs does not set the plug-in up each time.
        h.enabled.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Setup(); });
        h.offset.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Setup(); });
    }
    // Plain numbers read with two decimals, the tuning in hertz.
    for (ZeDoubleParameter* plain : {&volume, &pitchBendRange, &driftSpeed, &sustainMinimum})
        plain->SetFormat(ZeString("{0.2}"));
    tuning.SetFormat(ZeString("{0.2} Hz"));
    // "Linear smoothing" keeps its value in the byte that the controller sources read (the switch
    // and the byte are both off until then, and no row reads the switch).
    linearSmoothing.BindExternal(&m_linearSmoothing);
    // The glide, controller smoothing and harmony panels keep presets of their own.
    ZePresetManagerPluginGroupBase::Create(glide, ZeString("ZeSynthesizerGlide"), 7);
    ZePresetManagerPluginGroupBase::Create(panelSmoothing, ZeString("ZeQuillonControllerSmoothing"), 7);
    ZePresetManagerPluginGroupBase::Create(panelHarmony, ZeString("ZeSynthesizerHarmony"), 7);
    // The product has given the global envelope its values by now: they are the defaults of its
    // shape parameters, so that a reset restores the envelope the instrument was built with.
    for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
        if (ZeDoubleParameter* member = m_globalEnvelope.shapeParameters.GetMember(i))
            member->SetDefault(member->GetValue());
    // "Volume by velocity" enables the two settings of the velocity's volume ramp: its change
    // has the editor show their controls anew.
    volumeByVelocityMaster.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { PostLayoutChange(); });
    // Last, the shapes' points (32 of each, four parameters a point) for the host while a shape is
    // assignable: the list build adds them after the plug-in's own (CreateParameters).
    for (int32_t i = 0; i < kPointShapeCount; ++i)
        GetPointShape(i).AttachPoints(this, GetPointShapeName(i));
}

namespace
{
/// The instrument's shapes with points for the host, in set-up order. The transforms are kept as
/// pressure, pitch-bend, wheel, timbre, breath, expression, note-off, sustain; the sets go sustain
/// before note-off.
struct PointShapeRow
{
    // Otherwise an index into m_transforms. The two negative values stand for shapes that are
    // members of their own and not part of that array, and GetPointShape tests for them before it
    // indexes.
    int32_t transform; // -1 velocity shape, -2 glide shape
    const char* name;
};
// The array has the size kPointShapeCount, not that of its list: if the count is raised without a
// new row, the last row is filled with transform 0 and a null name. The position in this table is
// the shape number that GetPointShape, GetPointShapeName and the loops over the shapes use.
constexpr PointShapeRow kPointShapes[ZeSynthesizer::kPointShapeCount] = {
    {-1, "Velocity shape"},
    {-2, "Glide shape"},
    {ZeSynthesizer::kTransformPressure, "Controller transform - Pressure"},
    {ZeSynthesizer::kTransformPitchBend, "Controller transform - Pitch-bend"},
    {ZeSynthesizer::kTransformModWheel, "Controller transform - Modulation wheel"},
    {ZeSynthesizer::kTransformTimbre, "Controller transform - Timbre CC#74"},
    {ZeSynthesizer::kTransformBreath, "Controller transform - Breath CC#02"},
    {ZeSynthesizer::kTransformExpression, "Controller transform - Expression CC#11"},
    {ZeSynthesizer::kTransformSustain, "Controller transform - Sustain"},
    {ZeSynthesizer::kTransformNoteOff, "Controller transform - Note-off"},
};
} // namespace

// Gives one numbering to shapes that are kept in different places. Set-up, list building and reset
// all go through it, so they treat the same shapes in the same order. The reference is to a member
// and stays valid as long as the instrument exists.
ZeModulationShape& ZeSynthesizer::GetPointShape(int32_t i) noexcept
{
    // The caller must stay within the count; an index outside would read past the table, so this
    // states a precondition and is no error handling.
    ZE_ASSERT(i >= 0 && i < kPointShapeCount && "shape index out of range");
    const int32_t transform = kPointShapes[static_cast<size_t>(i)].transform;
    if (transform == -1)
        return m_velocityShape;
    if (transform == -2)
        return m_glideShape;
    // Reached only for values from 0 up, since both negative markers have returned above. Without
    // those tests the cast would turn -1 into a huge index.
    return m_transforms[static_cast<size_t>(transform)];
}

// Takes the same indices as GetPointShape. The name is asked for twice, when the points are
// attached and again when they are registered, and coming from one table it is the same in both.
ZeString ZeSynthesizer::GetPointShapeName(int32_t i)
{
    return ZeString::FromLatin1(kPointShapes[static_cast<size_t>(i)].name);
}

// The base builds the list first and the points are appended, so the numbers of the instrument's
// own parameters do not depend on the shapes. With 32 points of four parameters a shape can
// account for 128 entries, which would push everything behind them if they came earlier.
void ZeSynthesizer::CreateParameters()
{
    ZeAudioPluginWithFX::CreateParameters();
    for (int32_t i = 0; i < kPointShapeCount; ++i)
        GetPointShape(i).RegisterPoints(this, GetPointShapeName(i));
}

// Follows the "Volume by velocity" switch, whose change posts the layout event. The two settings
// are disabled and keep their values, so they come back unchanged when the switch is turned on
// again. The flags are set before the base runs, so its pass already finds the new state, and the
// result is the base's.
bool ZeSynthesizer::UpdateParameterControls()
{
    const bool byVelocity = volumeByVelocityMaster.IsOn();
    velocityInterpolation.SetFlag(ZeParameterFlag::Enabled, byVelocity);
    volumeFadeTime.SetFlag(ZeParameterFlag::Enabled, byVelocity);
    return ZeAudioPluginWithFX::UpdateParameterControls();
}

void ZeSynthesizer::PrepareEditor(ZeControl*)
{
    // Added to the options that are already set, so those of a derived product or of the base are
    // kept.
    editorOptions |= kEditorFill;
    // The parameters per row of the grids the editor makes for these items.
    const std::pair<ZeValueParameter*, int8_t> columns[] = {
        {&panelGlobals, 4}, {&voicingMode, 2},    {&panelGlobalPitch, 1}, {&enableSustain, 3}, {&analogDrift, 1},
        {&panelVoicing, 2}, {&glide, 1},          {&glideAlways, 5},      {&panelVolume, 5},   {&velocityRange, 2},
        {&columnRight, 2},  {&panelSmoothing, 2}, {&smoothing[10], 4},
    };
    // The entries that are not panels, such as voicingMode or smoothing[10], start a grid in the
    // middle of one. Controller smoothing shows its first ten times in two columns, which makes
    // five rows; from "Main 1" on, the sixteen main controllers come in four columns and four
    // rows.
    for (const auto& [parameter, count] : columns)
        parameter->editorHints.columnCount = count;
    // The voicing mode follows the two quality selectors, in a row of its own.
    voicingMode.editorHints.moveBy = 2;
}

// Resets the parameters through the base and then has each shape bring its points up to date. The
// result says whether anything at all has changed, in the base or in a shape.
bool ZeSynthesizer::ResetParameters()
{
    // Every shape is asked, whatever the base and the others answered.
    bool changed = ZeAudioPluginWithFX::ResetParameters();
    // The call stands on the left of the or on purpose. Written the other way round, the first
    // change would end the evaluation early, and the shapes after it would no longer be updated.
    for (int32_t i = 0; i < kPointShapeCount; ++i)
        changed = GetPointShape(i).UpdatePoints() || changed;
    return changed;
}

// Sets up ten named smoothing times and sixteen numbered ones, 26 in all. Where a modulation
// source exists, the parameter is bound to the source's own field, so the knob and the processing
// share one number and nothing has to be copied between them.
void ZeSynthesizer::SetupSmoothingTimes()
{
    // In step with kSmoothing, entry by entry. The null at index 3 is "Pitch-bend for pitch",
    // which serves the pitch itself and has no source to bind to.
    ZeControllerSource* bound[10] = {&srcPressure, &srcTimbre,     &srcPitchBend, nullptr,       &srcModWheel,
                                     &srcBreath,   &srcExpression, &srcSustain,   &srcFrequency, &srcVelocityOff};
    for (int32_t i = 0; i < 26; ++i)
    {
        ZeDoubleParameter& p = smoothing[static_cast<size_t>(i)];
        // Indices from 10 on belong to the main controllers: i = 12 takes srcMain[2], and the
        // lines below name it "Main 3" and "SmoothMain3", because i - 9 counts from 1.
        ZeControllerSource* source = i < 10 ? bound[i] : &srcMain[static_cast<size_t>(i - 10)];
        const ZeString name = i < 10 ? ZeString::FromLatin1(kSmoothing[i].caption) : Numbered("Main ", i - 9);
        const ZeString id = i < 10 ? ZeString::FromLatin1(kSmoothing[i].id) : Numbered("SmoothMain", i - 9);
        // Without a source the parameter keeps its value in its own storage. Its range and default
        // are the same as those of the bound ones, and the continue avoids using the null pointer
        // below.
        if (source == nullptr)
        {
            p.SetupRange(this, name, id, ZeString(), 0.0, 10.0, 0.01);
            continue;
        }
        // The range is the parameter's own; its working value lives in the source, which reads it.
        source->smoothingTime = 0.01;
        // Range and default are given separately because SetupNamesBound takes neither. The
        // source's field was set to the same 0.01 just before, so the bound parameter starts at
        // its default.
        p.SetRange(0.0, 10.0);
        p.SetDefault(0.01);
        // From here on the source must stay at its address, because the parameter keeps a pointer
        // into it. Both are members of the instrument and live equally long.
        p.SetupNamesBound(this, name, id, nullptr, &source->smoothingTime, ZeParameterListener{});
        // All sources are handed the address of one byte, so a single switch changes the smoothing
        // of all of them at once. SetupGlobals binds that byte to the "Linear smoothing" switch
        // after the walk through the table.
        source->linearMode = &m_linearSmoothing;
    }
    // This source has no smoothing time in the list above, so the loop did not reach it, but it
    // needs the same mode byte as its twin srcPressure.
    srcPressureOne.linearMode = &m_linearSmoothing;
}

// Creates a switchable panel and four settings for each virtual note, all at the place of the
// table's last row. The stored names count from 1: the first note uses EnabledHarmony1, Offset1,
// Detune1, Velocity1 and Delay1. The panel comes first in each round, ahead of the settings that
// belong to it.
void ZeSynthesizer::SetupHarmonyNotes()
{
    for (int32_t k = 0; k < kHarmonyNotes; ++k)
    {
        HarmonyNote& h = harmony[static_cast<size_t>(k)];
        h.enabled.Setup(
            this, Numbered("Note ", k + 1), Numbered("EnabledHarmony", k + 1),
            ZeString("<name>Note panel</name> contains parameters of a virtual note. If you enable the "
                     "note and press a key, the instrument will behave as if you had pressed another key at "
                     "the same time, with different velocity, tuning, delay etc. A virtual note that falls on a "
                     "key which already sounds is ignored, while the other virtual notes still sound."),
            false);
        // Whole semitones, four octaves either way, with the default from kHarmonyOffsets. The
        // note panels are off at first, so these defaults are not heard until the user enables
        // one.
        h.offset.SetupRange_Int(this, ZeString("Offset"), Numbered("Offset", k + 1),
                                ZeString("<name>Offset</name> controls the offset of the virtual note from the "
                                         "original one in semitones."),
                                -48, 48, kHarmonyOffsets[k]);
        // In cents, a hundred to the semitone, and added to the offset: an offset of 7 with a
        // detune of 50 lies seven and a half semitones above the key.
        h.detune.SetupRange(this, ZeString("Detune"), Numbered("Detune", k + 1),
                            ZeString("<name>Detune</name> controls the detuning of the virtual note in cents. The "
                                     "actual pitch difference is the sum of these two control values."),
                            -100.0, 100.0, 0.0);
        // A difference and not a level: 0 leaves the virtual note at the velocity of the played
        // one, and the range reaches a full scale in both directions.
        h.velocity.SetupRange(this, ZeString("Velocity"), Numbered("Velocity", k + 1),
                              ZeString("<name>Velocity</name> controls the difference in velocity of the virtual note "
                                       "from the original one."),
                              -1.0, 1.0, 0.0);
        h.delay.SetupRange(
            this, ZeString("Delay"), Numbered("Delay", k + 1),
            ZeString("<name>Delay</name> makes the virtual note delayed from the original one and can be "
                     "used for strumming effects for example."),
            0.0, 1.0, 0.0);
        h.velocity.SetFormat(ZeString("{0.2}"));
        h.delay.SetFormat(ZeString("{0.2}"));
    }
}

// Finishes the modulators, tasks and voice buffers once the base has set up its part. The steps
// depend on each other: the block capacity is given before the voices' modulation states are
// allocated, and the handler is added last, when those states exist.
void ZeSynthesizer::SetupProduct()
{
    ZeAudioPluginWithFX::SetupProduct();
    // The constructor built this index already; it is built anew to take in sources added since
    // then.
    m_modulators.RebuildNameIndex();
    m_modulators.BindEngine(this);
    m_globalEnvelopeIndex = -1;
    // Looks for the envelope by its address, so its name and place in the set do not matter. The
    // loop ends as soon as the index is found, and -1 remains if the set does not contain it.
    for (int32_t i = 0; i < m_modulators.GetCount() && m_globalEnvelopeIndex < 0; ++i)
        if (m_modulators.GetSource(i) == &m_globalEnvelope)
            m_globalEnvelopeIndex = i;
    // Fills up to 64 and no further, so running the set-up again keeps the tasks that are there.
    // Each is made with a reference to this instrument and kept by pointer, so its address does
    // not change as the vector fills.
    while (m_tasks.size() < 64)
        m_tasks.push_back(std::make_unique<RenderTask>(*this));
    // The voices render sub-blocks of at most their own limit (set-up may shorten it further).
    m_modulators.SetBlockCapacity(ZeSynthesizerVoice::kMaxBlock);
    for (auto& voice : m_voices)
    {
        // Each record receives its own modulation state, which is what lets several voices be
        // rendered at the same time without sharing the sources' buffers.
        m_modulators.AllocateVoiceState(*voice);
        // The record is itself the voice's modulation state, and the context points back to it.
        // This holds only because the records are never copied or moved after the constructor has
        // made them.
        voice->context.modulation = voice.get();
    }
    // A source taken into use between two set-ups needs its voice buffers too: made as soon as the
    // set reports the change.
    m_modulators.OnActiveChanged.AddHandler(this, [this](ZeModulatorSetEventArgs&) { OnModulatorUsesChanged(); });
}

// [SECTION] workers, generators and voice states

void ZeSynthesizer::OnModulatorUsesChanged()
{
    // The blocks use the buffers under the plug-in's locks, so they are held off while the buffers
    // change (the GUI side waits for the locks; the blocks only try them).
    ZeLockGuard plugin(GetPluginLock(), true, 1);
    // Taken second, after the plug-in lock, as in RebuildVoiceStates. Code that took the two in
    // the opposite order could block against this method for good. Both are let go in reverse
    // order when the method ends.
    ZeLockGuard process(GetProcessLock(), true, 1);
    ReserveVoiceBuffers();
}

void ZeSynthesizer::Teardown()
{
    // Runs while the generator is still known, before the pointers are cleared below; the base is
    // torn down last, after this class has let go of what it added.
    ResetProcessing();
    m_generator = nullptr;
    m_generatorPlugin = nullptr;
    m_gatherCount = 0;
    ZeAudioPluginWithFX::Teardown();
}

// Takes the pool without owning it; null is allowed and gives a worker count of 0. The count is a
// copy, so a pool that later gets more or fewer workers has to be set again for the instrument to
// notice.
void ZeSynthesizer::SetWorkerPool(ZeThreadPool* pool)
{
    // Asked here, on the GUI thread: the pool reads its worker count under its lock.
    m_pool = pool;
    m_poolWorkers = pool != nullptr ? pool->GetWorkerCount() : 0;
    // These may refer to threads of the former pool, so they are emptied whenever the pool is set.
    // Each is cleared by an atomic store, and a null entry simply has no home yet.
    for (auto& home : m_homes)
        home.store(nullptr);
}

// Takes the generator and the plug-in behind it as two pointers, because they answer different
// questions: the generator makes the records of this instrument's voices, while the plug-in is
// asked in ForwardCreateVoiceState when someone else wants a state. Neither is owned.
void ZeSynthesizer::SetGenerator(ZeAudioPlugin* plugin, ZeSynthesizerGenerator* generator)
{
    m_generatorPlugin = plugin;
    m_generator = generator;
    // The parameters to gather were the former generator's; the next set-up asks this one.
    m_gatherCount = 0;
    // Assigning the new record destroys the former generator's one, which the new generator could
    // not read. Each voice gets a record of its own; with a null generator all of them end up
    // empty.
    for (auto& voice : m_voices)
        voice->generatorVoice = generator != nullptr ? generator->CreateGeneratorVoice() : nullptr;
}

// An instrument has no voice state of its own to give; the caller receives the one of the
// generator's plug-in.
std::unique_ptr<ZeVoiceState> ZeSynthesizer::CreateVoiceState()
{
    return ForwardCreateVoiceState();
}

std::unique_ptr<ZeVoiceState> ZeSynthesizer::ForwardCreateVoiceState()
{
    // Null is a regular answer here and means that no generator plug-in is set, so callers have to
    // allow for it.
    return m_generatorPlugin != nullptr ? m_generatorPlugin->CreateVoiceState() : nullptr;
}

// Lets the base rebuild the states and then resets the voices, so that no note goes on playing
// with a record of the former layout. A modular generator checks its state against its current
// plan, which is why the two must change together.
void ZeSynthesizer::RebuildVoiceStates()
{
    ZeAudioPluginWithFX::RebuildVoiceStates();
    // The locks are those of the outermost plug-in and not this one's: an instrument nested in
    // another plug-in is processed within the root's block, and its own locks would not keep that
    // block out.
    ZeAudioPlugin& root = GetRoot();
    const ZeLockGuard first(root.GetPluginLock(), true, 1);
    const ZeLockGuard second(root.GetProcessLock(), true, 1);
    ResetVoices();
}

// ---- [SECTION] stored state ---------------------------------------------------------------------------

void ZeSynthesizer::StoreTuning(ZeStoreContext& context)
{
    // A state without the element loads as an empty one: the default tuning, not locked.
    ZeXMLElement missing;
    // Saving creates the element if needed, loading only looks for it. A load must not add
    // elements to the state it reads, so a missing one stays null here and is replaced by the
    // empty local element below.
    ZeXMLElement* item = context.IsSaving() ? context.element->FindOrAddSubItem(ZeString("Tuning"))
                                            : context.element->FindSubItem(ZeString("Tuning"));
    if (item == nullptr)
        item = &missing;
    // From here on both directions use the same sub-context. On a load without the element it
    // refers to the local one, which is declared at the top of the function so that it lives until
    // the end.
    ZeStoreContext sub = context.Sub(item);
    if (context.IsSaving())
    {
        // A copy, because StoreAttribute_Bool works both ways through a reference: it reads the
        // variable when saving and fills it when loading.
        bool custom = m_tuningCustom;
        ZeValueParameter::StoreAttribute_Bool(sub, ZeString("Custom"), custom, false);
        // The table is written only for a custom tuning, as 128 doubles, which are 1024 bytes.
        // With the default tuning the element carries just its attributes.
        if (custom)
            item->SetBuffer(m_tuning.data(), sizeof(double) * 128, true);
    }
    else
    {
        bool custom = false;
        ZeValueParameter::StoreAttribute_Bool(sub, ZeString("Custom"), custom, false);
        // Cleared at each load, so that a sound state does not inherit the mark of a damaged one
        // that was loaded before.
        m_tuningDamaged = false;
        if (custom)
        {
            // A damaged buffer (short, not inflatable or not finite) keeps the default tuning and is
            // reported; the reader never goes past the 1024 bytes it asks for.
            std::array<double, 128> table{};
            int64_t got = 0;
            try
            {
                // Reads into a local table, so the tuning in use is not touched until the data has
                // been checked. The count returned decides below whether the buffer was complete.
                got = item->GetBuffer(table.data(), sizeof(double) * 128, true, 2);
            }
            catch (const ZeException&)
            {
                // An exception is turned into a length of 0, which fails the test below. A damaged
                // tuning thus takes the same path as a short one, and the rest of the state still
                // loads.
                got = 0;
            }
            // The length has to match exactly: a buffer of 512 bytes, half the table, is refused
            // as a whole and not mixed with default values.
            bool valid = got == static_cast<int64_t>(sizeof(double) * 128);
            // Zero, negative, infinite and undefined entries each make the whole table invalid.
            // The table starts zeroed, so an entry that was never filled fails this test as well.
            for (double f : table)
                valid = valid && std::isfinite(f) && f > 0.0;
            if (valid)
                SetCustomTuning(table.data());
            else
            {
                ResetTuning();
                m_tuningDamaged = true;
                AddLoadError(ZeString("The custom tuning is damaged; the default tuning is used."), ZeString("Tuning"));
            }
        }
        else
            ResetTuning();
    }
    // Starts from the current state for saving. On a load the attribute replaces it, and an absent
    // attribute gives false, so a state that does not mention the lock turns it off.
    bool locked = lockMicrotuning.IsOn();
    ZeValueParameter::StoreAttribute_Bool(sub, ZeString("LockMicrotuning"), locked, false);
    // Sets the switch only after the tuning has been dealt with. StoreInstrument has already
    // decided, by the lock's former state, whether this method runs at all.
    if (!context.IsSaving())
        lockMicrotuning.SetOn(locked);
}

// Saves or loads what is not an ordinary parameter: modulators, tuning, shapes and the envelope
// switch. One sequence of calls serves both directions, so an item added here is written and read
// under the same name.
void ZeSynthesizer::StoreInstrument(ZeStoreContext& context)
{
    m_modulators.Store(context);
    ZeXMLElement* root = context.element;
    // Climbs to the topmost element, since the instrument's data may lie deep inside the state of
    // another plug-in and the flag tested next sits on the root. A null element ends the loop at
    // once and leaves the root null.
    while (root != nullptr && root->GetParent() != nullptr)
        root = root->GetParent();
    // With the lock on, loading from a document whose root carries the flag keeps the tuning in
    // use. A load without that flag, or with the lock off, replaces the tuning. Saving always
    // includes it.
    const bool presetLoad = !context.IsSaving() && lockMicrotuning.IsOn() && root != nullptr &&
                            (root->GetFlags() & ZeXMLElement::kRootFlag) != 0;
    // The skip covers the lock's own attribute too. Were StoreTuning called for such a load, a
    // document saved without the lock would switch it off, and the next one would then replace the
    // tuning.
    if (!presetLoad)
        StoreTuning(context);
    m_velocityShape.Store(context, ZeString("Velocity"));
    static const char* const kTransformNames[kTransformCount] = {
        "TransformPressure", "TransformPitchBendX",   "TransformModWheel", "TransformTimbre74",
        "TransformBreath02", "TransformExpression11", "TransformSustain",  "TransformNoteOff"};
    // Pairs each name with its index in m_transforms. The pairing is needed at the end, where the
    // names run sustain, then note-off, while the array keeps them the other way round; using i
    // for both would exchange these two curves. A new transform needs an entry in both lists at
    // the same position.
    static const int32_t kTransformOrder[kTransformCount] = {
        kTransformPressure, kTransformPitchBend,  kTransformModWheel, kTransformTimbre,
        kTransformBreath,   kTransformExpression, kTransformSustain,  kTransformNoteOff};
    for (int32_t i = 0; i < kTransformCount; ++i)
        m_transforms[static_cast<size_t>(kTransformOrder[i])].Store(context, ZeString::FromLatin1(kTransformNames[i]));
    m_glideShape.Store(context, ZeString("GlideShape"));
    // The default of true applies when the attribute is absent, so a state that does not mention
    // it loads with the envelope applied.
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("ApplyADSR"), applyADSR, true);
}

// Handles the instrument's own part first and the base's second, for saving and loading alike.
void ZeSynthesizer::Store(ZeStoreContext& context)
{
    StoreInstrument(context);
    ZeAudioPluginWithFX::Store(context);
}

// Extends the presets of a single group, that of the glide panel; the other groups are left to the
// base. If the base refuses the group, the shape is not touched and the refusal is passed on.
bool ZeSynthesizer::StoreGroup(ZeParameter* group, ZeStoreContext& context)
{
    if (!ZeAudioPluginWithFX::StoreGroup(group, context))
        return false;
    if (group != &glide)
        return true;
    // The glide panel's presets carry the glide shape with the group's parameters.
    m_glideShape.Store(context, ZeString("GlideShape"));
    ZeEnvelope& e = m_glideShape.GetEnvelope();
    // A loaded glide shape needs at least two points, the first at position 0. A first point at
    // 0.2 would leave the start of the glide undefined and is replaced, while a rounding error
    // such as 1e-12 passes. The count is tested first, so an empty envelope is never asked for its
    // first point.
    if (!context.IsSaving() && (e.GetPointCount() < 2 || std::fabs(e.GetPoint(0).x) >= 1e-10))
    {
        // Puts the default shape in place of the unusable one; the preset's other glide settings
        // stay as loaded and the method still reports success.
        ResetGlideShape();
        // ResetGlideShape changes the envelope's points and their cache only, so the shape built
        // on them has to follow here.
        m_glideShape.Rebuild();
    }
    return true;
}

// Restores the default envelope between 0 and 1. The constructor uses it for the first shape and
// StoreGroup for one that cannot be used.
void ZeSynthesizer::ResetGlideShape()
{
    ZeEnvelope& e = m_glideShape.GetEnvelope();
    e.Reset(0.0, 1.0);
    // Marks each point that the reset has left, without clearing its other flags. The number of
    // points is taken from the envelope, so the code does not depend on how many the default has.
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
        e.GetPoint(i).flags |= ZeEnvelopePoint::permanent;
    // Comes last, after the points and their flags are final, so that the cache is not built from
    // a state that changes again.
    e.UpdatePointCache();
}
