// ZeMIDIController and ZeMIDINoteController: construction, value mapping, note evaluation and the
// stored forms.
#include "modulation/midi/ZeMIDIController.h"

#include "modulation/ZeParameterLink.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
// The control-change rows: the group of each number and the names some of them carry.
const char* GroupOf(int32_t n) noexcept
{
    // The limits rise, so each test needs only its upper end: 64 fails the first three and is
    // "Pedals". NameOf splits the numbers at the same limits.
    if (n <= 13)
        return "Global";
    if (n <= 31)
        return "User";
    if (n <= 63)
        return "X";
    if (n <= 69)
        return "Pedals";
    if (n <= 90)
        return "Synth";
    if (n <= 95)
        return "Effects";
    if (n <= 119)
        return "Utility";
    return "Action";
}

// Returns null for a number without a name. Each table starts at the first number of its group, so
// that number is subtracted: 74 - 70 = 4 is "Cut-off". n must be 0 to 127, as nothing here checks
// it.
const char* NameOf(int32_t n) noexcept
{
    static const char* const kGlobal[14] = {
        "Bank select", "Modulation wheel", "Breath controller", nullptr, "Foot controller", "Glide time",
        "Data entry",  "Volume",           "Balance",           nullptr, "Panorama",        "Expression",
        "Effect 1",    "Effect 2"};
    static const char* const kUser[18] = {nullptr,  nullptr,  "Knob 1", "Knob 2", "Knob 3", "Knob 4",
                                          "Knob 5", "Knob 6", "Ctrl 1", "Ctrl 2", "Ctrl 3", "Ctrl 4",
                                          "Ctrl 5", "Ctrl 6", "Ctrl 7", "Ctrl 8", "Ctrl 9", "Ctrl 10"};
    static const char* const kPedals[6] = {"Sustain", "Portamento", "Sostenuto", "Soft pedal", "Legato", "Hold 2"};
    static const char* const kSynth[21] = {
        "Sound variation", "Resonance", "Release time", "Attack time", "Cut-off", "Control 1", "Control 2",
        "Control 3",       "Control 4", "Control 5",    "Tone 1",      "Tone 2",  "Tone 3",    "Tone 4",
        "Tone 5",          "Tone 6",    "Tone 7",       "Tone 8",      "Tone 9",  "Tone 10",   "Tone 11"};
    static const char* const kEffects[5] = {"Reverb", "Tremolo", "Chorus", "Detune", "Phaser"};
    static const char* const kAction[8] = {
        "All sound off", "All controllers off", "Local control", "All notes off", "off", "on", "Mono on", "Poly on"};
    if (n <= 13)
        return kGlobal[n];
    if (n <= 31)
        return kUser[n - 14];
    if (n <= 63)
        return nullptr;
    if (n <= 69)
        return kPedals[n - 64];
    if (n <= 90)
        return kSynth[n - 70];
    if (n <= 95)
        return kEffects[n - 91];
    if (n <= 119)
        return nullptr;
    return kAction[n - 120];
}

// The texts of all controller sources in index order: 0 to 127 the control changes, 128 to 134 the
// special sources, 135 to 150 the main rows. The pointers lead into the table's own strings, so a
// copy of the table would still point into the first one.
struct SourceTable
{
    std::array<std::string, ZeMIDISource::kCount> texts;
    std::array<const char*, ZeMIDISource::kCount> pointers{};

    SourceTable()
    {
        static const char* const kSpecial[7] = {
            "Special Aftertouch",  "Special Pitch-bend", "Special Velocity (on & off)", "Special Velocity (on)",
            "Special Note on/off", "Special Note index", "Special Note index (on)"};
        char buffer[64];
        for (int32_t n = 0; n < 128; ++n)
        {
            const char* name = NameOf(n);
            // A number without a name uses the shorter format, which ignores the last argument: 64
            // gives "Pedals 064 Sustain" and 40 gives "X 040".
            std::snprintf(buffer, sizeof buffer, name != nullptr ? "%s %03d %s" : "%s %03d", GroupOf(n), n,
                          name != nullptr ? name : "");
            texts[static_cast<size_t>(n)] = buffer;
        }
        for (int32_t i = 0; i < 7; ++i)
            texts[static_cast<size_t>(128 + i)] = kSpecial[i];
        for (int32_t i = 0; i < 16; ++i)
            texts[static_cast<size_t>(135 + i)] = "Main " + std::to_string(i + 1);
        // Taken last, since assigning to a text could move its characters and leave an earlier
        // pointer dangling.
        for (size_t i = 0; i < texts.size(); ++i)
            pointers[i] = texts[i].c_str();
    }
};

// Turns a zero-based index into a one-based name; the suffix brings its own space, so index 0 with
// " Enabled" gives "1 Enabled".
ZeString Numbered(int32_t index, const char* suffix)
{
    ZeString name = ZeString::FromInteger(index + 1);
    name.Append(ZeString::FromUTF8(suffix));
    return name;
}

void StoreBool(ZeStoreContext& context, const char* key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromUTF8(key), value, defaultValue);
}

void StoreInt(ZeStoreContext& context, const char* key, int32_t& value, int32_t defaultValue)
{
    ZeValueParameter::StoreAttribute_Int(context, ZeString::FromUTF8(key), value, defaultValue);
}

// The store helper works on a plain bool, so the switch goes through a local copy and is set from
// it only when loading.
void StoreSwitch(ZeStoreContext& context, const char* key, ZeSwitchParameter& parameter)
{
    bool on = parameter.IsOn();
    StoreBool(context, key, on, parameter.IsDefaultOn());
    if (!context.IsSaving())
        parameter.SetOn(on);
}

/// Writes a range value and makes it the processing value too (the parameters may be host
/// parameters, whose processing would otherwise glide from the old value).
void SetDouble(ZeDoubleParameter& parameter, double value)
{
    parameter.SetValue(std::clamp(value, parameter.GetMinimum(), parameter.GetMaximum()));
    parameter.Snapshot();
}

void StoreValue(ZeStoreContext& context, const char* key, ZeDoubleParameter& parameter)
{
    // Written when it differs from the default; a loaded value is clamped into the limits.
    double value = parameter.GetValue();
    ZeValueParameter::StoreAttribute_Double(context, ZeString::FromUTF8(key), value, parameter.GetDefault(),
                                            parameter.GetMinimum(), parameter.GetMaximum());
    if (!context.IsSaving())
        SetDouble(parameter, value);
}

void StoreName(ZeStoreContext& context, ZeString& name)
{
    // An empty name is not written, and a missing attribute loads as an empty name, so an earlier
    // assignment does not survive a load. GetAttribute takes no key: it relies on the HasAttribute
    // call right before it.
    const ZeHashedString key(ZeString("ParameterName"));
    if (context.IsSaving())
    {
        if (!name.IsEmpty())
            context.element->SetAttribute(key, ZeVariant(name));
        return;
    }
    name = context.element->HasAttribute(key) ? context.element->GetAttribute().ToString() : ZeString();
}

void ResetDouble(ZeDoubleParameter& parameter)
{
    SetDouble(parameter, parameter.GetDefault());
}
} // namespace

// The table is built on the first call and lives until the program ends, so the pointers handed
// out stay valid.
const char* const* ZeMIDISource::GetNames() noexcept
{
    static const SourceTable kTable;
    return kTable.pointers.data();
}

// Gives the index of the named parameter, or -1 when the name is empty or matches nothing. The
// name as given wins; a translation is tried only after it fails.
int32_t ZeFindControllerTarget(ZeAudioPlugin& plugin, const ZeString& name)
{
    if (name.IsEmpty())
        return -1;
    const int32_t index = plugin.FindParameterIndex(name);
    if (index >= 0)
        return index;
    // TranslateParameterID works on a copy, so the caller's stored name keeps its old spelling
    // even when the target is found under another.
    ZeString translated(name);
    return plugin.TranslateParameterID(translated) ? plugin.FindParameterIndex(translated) : -1;
}

namespace
{
int32_t FindTarget(ZeAudioPlugin* plugin, const ZeString& name)
{
    return plugin != nullptr ? ZeFindControllerTarget(*plugin, name) : -1;
}

/// The part both controllers' stored forms begin with: "Enabled", "ParameterName" (the target found
/// again by it after a load), "Value" and "MaxValue". False for an unassigned controller, of which
/// nothing more is written (a load resets it).
bool StoreAssignment(ZeStoreContext& context, ZeAudioPlugin* plugin, ZeSwitchParameter& enabled, ZeString& name,
                     int32_t& targetIndex, ZeTargetRangeParameter& value, ZeTargetRangeParameter& maxValue)
{
    StoreSwitch(context, "Enabled", enabled);
    StoreName(context, name);
    if (name.IsEmpty())
        return false;
    // Value and MaxValue are linked to the target index, so it is found before they are read;
    // otherwise they would load while linked to the previous target. A name that is not found
    // gives -1, yet the rest still loads and the assignment is kept.
    if (!context.IsSaving())
        targetIndex = FindTarget(plugin, name);
    for (auto [key, parameter] : {std::pair{"Value", &value}, std::pair{"MaxValue", &maxValue}})
    {
        parameter->StoreNamed(context, ZeString::FromUTF8(key));
        // A loaded end is the processing value at once (the ends may be host parameters, which
        // would otherwise glide from the old value).
        if (!context.IsSaving())
            parameter->Snapshot();
    }
    return true;
}
} // namespace

// ---- ZeMIDIController ----

ZeMIDIController::ZeMIDIController(ZeAudioPlugin* plugin, int32_t index)
    : m_plugin(plugin)
{
    const ZeString noText;
    Enabled.SetupSwitchOff(nullptr, Numbered(index, " Enabled"), noText, noText, 0);
    Invert.SetupSwitchOff(nullptr, Numbered(index, " Invert"), noText, noText, 0);
    Value.SetupRange(nullptr, Numbered(index, " Value"), noText, noText, 0.0, 1.0, 0.0);
    MaxValue.SetupRange(nullptr, Numbered(index, " MaxValue"), noText, noText, 0.0, 1.0, 1.0);
    // The link takes the address of targetIndex, not its number, so a later change of target needs
    // no new link. The controller must therefore stay at its address while the links are in use.
    Value.SetLink(plugin, &targetIndex);
    MaxValue.SetLink(plugin, &targetIndex);
    Range.SetupRange(nullptr, Numbered(index, " Range"), noText, noText, 0.0, 1.0, 1.0);
    // The default source is index 1, "Global 001 Modulation wheel".
    Controller.SetupChoice(nullptr, Numbered(index, " Controller"), noText, noText, ZeMIDISource::GetNames(),
                           ZeMIDISource::kCount, 1);
}

ZeMIDIController::~ZeMIDIController() = default;

// Returns to the unassigned state. The values match the defaults that Store passes for the same
// settings, so the two must change together. It posts no change events itself, unlike Assign.
void ZeMIDIController::Reset()
{
    targetIndex = -1;
    ParameterName = ZeString();
    Enabled.SetOn(Enabled.IsDefaultOn());
    Invert.SetOn(Invert.IsDefaultOn());
    ResetDouble(Value);
    ResetDouble(MaxValue);
    ResetDouble(Range);
    Controller.SetIndex(Controller.GetDefaultIndex());
    FullRange = 4;
    Interpolated = true;
    Trigger = false;
    Toggle = false;
    toggleState = false;
    Channel = 0;
}

// Points the controller at a parameter and switches it on. Invert, Range, Channel, Trigger, Toggle
// and Interpolated keep their settings; only FullRange goes back to its default.
void ZeMIDIController::Assign(int32_t source, const ZeString& parameterName, double value, double maxValue)
{
    // Each parameter that changed posts its change, so that the controls showing the controller
    // follow; the Controller's controls refresh either way.
    if (Enabled.SetOn(true))
        Enabled.PostChangeEvent();
    Controller.SetIndex(source);
    Controller.PostChangeEvent();
    ParameterName = parameterName;
    // An unknown name leaves -1 here but stays in ParameterName, so ResolveTarget can look for it
    // again.
    targetIndex = m_plugin != nullptr ? ZeFindControllerTarget(*m_plugin, parameterName) : -1;
    for (auto [parameter, wanted] : {std::pair{&Value, value}, std::pair{&MaxValue, maxValue}})
    {
        // The old value is compared with the clamped result, not with the wanted one: asking for
        // 1.5 at a maximum of 1.0 that is already set posts nothing.
        const double before = parameter->GetValue();
        SetDouble(*parameter, wanted);
        if (parameter->GetValue() != before)
            parameter->PostChangeEvent();
    }
    FullRange = 4;
}

namespace
{
// Shared by the controller and its mapping, so both give the same result for equal settings. The
// position 0 to 1 is first spread over -1 to 1: 0.25 becomes -0.5, and the centre 0.5 becomes 0.
double MapControllerValue(double x, double value, double maxValue, double range, int32_t mode, bool invert) noexcept
{
    return ApplyRangeMode(2.0 * x - 1.0, value, maxValue, range, mode, invert ? 1 : 0);
}

} // namespace

// Reads the parameters as they are now, while the mapping's MapValue uses the numbers taken by
// From.
double ZeMIDIController::MapValue(double x) const noexcept
{
    return MapControllerValue(x, Value.GetValue(), MaxValue.GetValue(), Range.GetValue(), FullRange, Invert.IsOn());
}

int32_t ZeMIDIController::GetEffectiveSource(const int32_t (&mainSources)[16]) const noexcept
{
    // A main row stands for its table entry, resolved once.
    ZeMIDIControllerMapping mapping;
    // Only the source matters for this lookup, so the other fields of the temporary mapping keep
    // their initial values.
    mapping.source = Controller.GetIndex();
    return mapping.GetEffectiveSource(mainSources);
}

// Takes a copy of the settings as plain numbers; later edits of the controller are not seen until
// From is called again. The name and toggleState are not copied, and the pointer back needs the
// controller to outlive its use.
ZeMIDIControllerMapping ZeMIDIControllerMapping::From(ZeMIDIController& c) noexcept
{
    ZeMIDIControllerMapping mapping;
    mapping.controller = &c;
    mapping.source = c.Controller.GetIndex();
    mapping.channel = c.Channel;
    mapping.targetIndex = c.targetIndex;
    mapping.fullRange = c.FullRange;
    mapping.value = c.Value.GetValue();
    mapping.maxValue = c.MaxValue.GetValue();
    mapping.range = c.Range.GetValue();
    mapping.enabled = c.Enabled.IsOn();
    mapping.invert = c.Invert.IsOn();
    mapping.toggle = c.Toggle;
    mapping.trigger = c.Trigger;
    mapping.interpolated = c.Interpolated;
    return mapping;
}

double ZeMIDIControllerMapping::MapValue(double x) const noexcept
{
    return MapControllerValue(x, value, maxValue, range, fullRange, invert);
}

namespace
{
// The list text of a controller's target: the stored name, and the target's current display name
// in parentheses when that differs without case (a renamed parameter shows both). A target that
// is gone has an empty display name, so its controller shows the stored name and " ()". An
// unassigned controller (no stored name) shows nothing.
ZeString TargetListText(ZeAudioPlugin* plugin, const ZeString& name, int32_t target)
{
    if (name.IsEmpty())
        return ZeString();
    ZeString text = name;
    // The index may be -1 or past the end, so it is checked before the plug-in is asked for a
    // name.
    const ZeString display = plugin != nullptr && target >= 0 && target < plugin->GetParameterCount()
                                 ? plugin->GetParameterName(target, true)
                                 : ZeString();
    // A stored "Cutoff" whose target now shows "Filter Cutoff" reads "Cutoff (Filter Cutoff)"; a
    // display name of "CUTOFF" adds nothing.
    if (!display.EqualsNoCase(name))
    {
        text.Append(ZeString(" ("));
        text.Append(display);
        text.Append(ZeString(")"));
    }
    return text;
}
} // namespace

// Repeats the lookup by the stored name, which itself stays as it is. Without a plug-in or a match
// the index becomes -1.
void ZeMIDIController::ResolveTarget()
{
    targetIndex = FindTarget(m_plugin, ParameterName);
}

// Uses the index as last resolved and does no lookup of its own.
ZeString ZeMIDIController::GetListText() const
{
    return TargetListText(m_plugin, ParameterName, targetIndex);
}

void ZeMIDIController::Store(ZeStoreContext& context)
{
    if (!StoreAssignment(context, m_plugin, Enabled, ParameterName, targetIndex, Value, MaxValue))
    {
        // Only a load resets; saving an unassigned controller must leave its live settings alone.
        if (!context.IsSaving())
            Reset();
        return;
    }
    const bool saving = context.IsSaving();
    StoreValue(context, "Range", Range);
    StoreSwitch(context, "Invert", Invert);
    StoreInt(context, "Channel", Channel, 0);
    // The index passes through a local, so that a loaded number reaches the parameter only through
    // SetIndex below.
    int32_t source = Controller.GetIndex();
    StoreInt(context, "Controller", source, 1);
    StoreInt(context, "FullRange", FullRange, 4);
    StoreBool(context, "Interpolated", Interpolated, true);
    StoreBool(context, "Trigger", Trigger, false);
    StoreBool(context, "Toggle", Toggle, false);
    if (saving)
        return;
    // Damaged numbers come back inside their ranges.
    Controller.SetIndex(source);
    Channel = std::clamp(Channel, 0, 16);
    // The toggle's state is not part of the stored form, so a loaded controller starts with it
    // off.
    toggleState = false;
}

// ---- ZeMIDINoteController ----

const char* const* const ZeMIDINoteController::kModeNames = kNoteControllerModeNames;

ZeMIDINoteController::ZeMIDINoteController(ZeAudioPlugin* plugin, int32_t index)
    : m_plugin(plugin)
{
    const ZeString noText;
    Enabled.SetupSwitchOff(nullptr, Numbered(index, " Enabled"), noText, noText, 0);
    Value.SetupRange(nullptr, Numbered(index, " Value"), noText, noText, 0.0, 1.0, 0.0);
    MaxValue.SetupRange(nullptr, Numbered(index, " MaxValue"), noText, noText, 0.0, 1.0, 1.0);
    Value.SetLink(plugin, &targetIndex);
    MaxValue.SetLink(plugin, &targetIndex);
    // Up to four octaves either way, in semitones; ComputeKeyValue adds it to the note.
    Shift.SetupRange_Int(nullptr, Numbered(index, " Shift"), noText, noText, -48, 48, 0);
}

ZeMIDINoteController::~ZeMIDINoteController() = default;

// Mode 3, note 48 and the range 0 to 127 are also what Store assumes for missing attributes, so
// the two must stay in step.
void ZeMIDINoteController::Reset()
{
    targetIndex = -1;
    ParameterName = ZeString();
    Enabled.SetOn(Enabled.IsDefaultOn());
    ResetDouble(Value);
    ResetDouble(MaxValue);
    Shift.SetValue(std::clamp(Shift.GetDefault(), -48, 48));
    Mode = 3;
    Channel = 0;
    Note = 48;
    NoteMin = 0;
    NoteMax = 127;
    FONR = false;
}

// Turns a key into a value between Value and MaxValue. Mode 0 measures the place within the note
// range, 1 the pitch class, 3 the frequency on a logarithmic scale, and any other mode the
// frequency on a linear one.
bool ZeMIDINoteController::ComputeKeyValue(int32_t n, double b, double& out) const noexcept
{
    // FONR lets notes outside the range through. When a note is refused, out is not written.
    if (!FONR && (n < NoteMin || n > NoteMax))
        return false;
    double e = 0.0;
    if (Mode == 0)
    {
        // An empty range (NoteMin = NoteMax) puts every note at the low end.
        const double width = NoteMax - NoteMin;
        // With a range of 36 to 84, note 60 gives 24 / 48 = 0.5. The width is a double, so the
        // division keeps its fraction. At width 0 nothing is divided; a note above NoteMin, which
        // gets here only with FONR on, then gives 1.
        e = width != 0.0 ? std::clamp((n - NoteMin) / width, 0.0, 1.0) : (n > NoteMin ? 1.0 : 0.0);
    }
    else if (Mode == 1)
    {
        // C gives 0 and B gives 1, whatever the octave: note 69 is 9 / 11, about 0.82. The second
        // remainder keeps a negative note within 0 to 11.
        e = (((n % 12) + 12) % 12) * (1.0 / 11.0);
    }
    else
    {
        // Equal temperament with note 69 at 440 Hz; 12 notes more double it.
        const auto frequency = [](double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); };
        // Shift and bend move only the played note, not the limits. The range test above has
        // already been made with the unshifted note, so the result can lie outside the range here.
        const double f = frequency(n + Shift.GetValue() + b);
        if (NoteMin != 0 || NoteMax != 127)
        {
            // A narrowed range supplies its own ends. For 48 to 72 with no shift or bend, note 60
            // gives 0.5 in mode 3, halfway in pitch, but 1/3 in mode 2, because the frequencies
            // stand as 1 : 2 : 4.
            const double fmin = frequency(NoteMin);
            const double fmax = frequency(NoteMax);
            // Equal ends would make either scale divide by zero.
            if (fmax == fmin)
                e = f > fmin ? 1.0 : 0.0;
            else if (Mode == 3)
                e = std::clamp((std::log(f) - std::log(fmin)) / (std::log(fmax) - std::log(fmin)), 0.0, 1.0);
            else
                e = std::clamp((f - fmin) / (fmax - fmin), 0.0, 1.0);
        }
        else if (Mode == 3)
        {
            // The full range is measured from 20 Hz to 20 kHz, a factor of 1000 and so three
            // decades: 440 Hz gives about 0.45.
            e = (std::log10(f) - std::log10(20.0)) / 3.0;
        }
        else
        {
            // The same span on a linear scale, 20000 - 20 = 19980 Hz wide: 440 Hz gives about
            // 0.02, so low keys lie close together.
            e = (f - 20.0) / 19980.0;
        }
    }
    // Value may be above MaxValue, which turns the direction round: from 0.8 to 0.2, e = 0.25
    // gives 0.65.
    const double low = Value.GetValue();
    out = std::clamp(low + e * (MaxValue.GetValue() - low), 0.0, 1.0);
    return true;
}

// Returns true when the note yields a new value. Modes 0 to 3 follow the key, 4 and 5 follow press
// and release, 6 and 7 flip at each press, and 8 to 10 follow velocity. Enabled and Channel are
// not consulted here, and only modes 0 to 3 write lastNote.
bool ZeMIDINoteController::EvaluateNote(int32_t note, bool on, double velocity, double bend, double current,
                                        uint8_t& lastNote, double& value) const noexcept
{
    // A difference of whole octaves leaves remainder 0 in either direction, so notes 36 and 60
    // both match a Note of 48.
    const bool samePitchClass = ((note - Note) % 12) == 0;
    const double low = Value.GetValue();
    const double high = MaxValue.GetValue();
    switch (Mode)
    {
    case 4:
    case 5:
        // Mode 4 wants exactly Note, mode 5 takes it in any octave.
        if (!(Mode == 4 ? note == Note : samePitchClass))
            return false;
        value = on ? high : low;
        break;
    case 6:
    case 7:
        // Releases are ignored, so the value stays after the key is let go and changes at the next
        // press.
        if (!on || !(Mode == 6 ? note == Note : samePitchClass))
            return false;
        // The flip is decided by the current value the caller passes, not by a remembered state:
        // 0.7 goes to Value, 0.2 to MaxValue.
        value = current >= 0.5 ? low : high;
        break;
    case 8:
    case 9:
    case 10:
        // Mode 8 takes presses and releases, 9 presses only, 10 releases only, all within the note
        // range.
        if (note < NoteMin || note > NoteMax || (Mode == 9 && !on) || (Mode == 10 && on))
            return false;
        // With ends 0.2 and 1.0, a velocity of 0.5 gives 0.6.
        value = low + (high - low) * velocity;
        break;
    case 0:
    case 1:
    case 2:
    case 3:
    {
        // A release changes nothing, so the value of the last accepted key holds.
        if (!on)
            return false;
        const bool taken = ComputeKeyValue(note, bend, value);
        // Recorded before the result is tested, so lastNote follows every pressed key, even one
        // the range refuses.
        lastNote = static_cast<uint8_t>(note);
        if (!taken)
            return false;
        break;
    }
    // An unknown mode takes no note and leaves value as it was.
    default: return false;
    }
    return true;
}

void ZeMIDINoteController::ResolveTarget()
{
    targetIndex = FindTarget(m_plugin, ParameterName);
}

ZeString ZeMIDINoteController::GetListText() const
{
    return TargetListText(m_plugin, ParameterName, targetIndex);
}

void ZeMIDINoteController::Store(ZeStoreContext& context)
{
    if (!StoreAssignment(context, m_plugin, Enabled, ParameterName, targetIndex, Value, MaxValue))
    {
        if (!context.IsSaving())
            Reset();
        return;
    }
    const bool saving = context.IsSaving();
    int32_t shift = Shift.GetValue();
    StoreInt(context, "Shift", shift, 0);
    const ZeHashedString modeKey(ZeString("Mode"));
    const ZeHashedString logarithmicKey(ZeString("Logarithmic"));
    if (saving)
    {
        // The mode is stored by name and written even at its default. The clamp keeps the index
        // inside the name table.
        context.element->SetAttribute(modeKey,
                                      ZeVariant(ZeString::FromUTF8(kModeNames[std::clamp(Mode, 0, kModeCount - 1)])));
    }
    else
    {
        Shift.SetValue(shift);
        // Set first, so that an element with neither attribute loads as mode 3. "Logarithmic" is
        // read after "Mode" and wins when both are there.
        Mode = 3;
        // An empty or unknown name is "Key".
        if (context.element->HasAttribute(modeKey))
            Mode = ParseNoteControllerMode(context.element->GetAttribute().ToString());
        // Older elements name the frequency scale by a switch.
        if (context.element->HasAttribute(logarithmicKey))
            Mode = context.element->GetAttribute().ToBool() ? 3 : 2;
    }
    StoreInt(context, "Channel", Channel, 0);
    StoreInt(context, "Note", Note, 48);
    StoreInt(context, "NoteMin", NoteMin, 0);
    StoreInt(context, "NoteMax", NoteMax, 127);
    StoreBool(context, "FONR", FONR, false);
    if (saving)
        return;
    // Each number is limited on its own, so NoteMin may stay above NoteMax. ComputeKeyValue then
    // refuses every note unless FONR is on, and modes 8 to 10 take none.
    Channel = std::clamp(Channel, 0, 16);
    Note = std::clamp(Note, 0, 127);
    NoteMin = std::clamp(NoteMin, 0, 127);
    NoteMax = std::clamp(NoteMax, 0, 127);
}
