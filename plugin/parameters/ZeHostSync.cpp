/*
 * Turns a note length, a note type and optional count, modify and phase settings into the rate and
 * phase of a cycle locked to the host's tempo. The two variants differ in how length and type are
 * chosen: by two parameters, or by one combined list. In both, UpdateFactor condenses the settings
 * into a single number, cycles per whole note, and hands it to StoreFactor; the shared timing
 * methods read it back through LoadFactor and never touch the length or type parameters. A changed
 * setting therefore reaches the timing only after UpdateFactor has run, which is why Store (when
 * loading) and Randomize end with it.
 */
#include "plugin/parameters/ZeHostSync.h"

#include "core/ZeVariant.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioTimeInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cycles per whole note of each length index: 2^(index - 7), the same for both label lists.
constexpr double kLengthFactors[15] = {1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1.0,
                                       2.0,       4.0,      8.0,      16.0,     32.0,    64.0,    128.0};
// A triplet note lasts 2/3 as long, so 3/2 as many cycles fit: a 1/4 triplet has the factor 4 *
// 1.5 = 6.
constexpr double kTriplets = 1.5;
// A dotted note lasts 3/2 as long, so it runs 2/3 as many cycles; the block has always used 4/3 here
// and stored records depend on it.
constexpr double kDotted = 1.3333333333333333;
// With a 1/4 note this gives the factor 4 * 1.25 = 5, a cycle of 240 / (120 * 5) = 0.4 s at 120
// bpm.
constexpr double kTuplets = 1.25;
// By Type: "Straight", "Triplets", "Dotted", "Tuplets".
constexpr double kTypeFactors[4] = {1.0, kTriplets, kDotted, kTuplets};
// By combined index modulo 4: plain, "tuplets", "dotted", "triplets".
constexpr double kCombinedFactors[4] = {1.0, kTuplets, kDotted, kTriplets};

const char* const kHeaderHelp =
    "<name>Synchronization panel</name> contains parameters for the to-host synchronization.";
const char* const kLengthHelp = "<name>Length</name> defines the note length to be used.";
const char* const kTypeHelp =
    "<name>Type</name> defines the note type, such as straight notes or triplets, to be used. Together the "
    "<reference>Length</reference> and <reference>Type</reference> determine the actual time/delay. "
    "<p><example>Example: '1/4 Straight' at 120 bpm = a delay of 500 ms, '1/4 Triplet' at 160 bpm = a delay of "
    "281.25 ms.</example>";
const char* const kPhaseHelp = "<name>Phase</name> defines the phase offset of the to-host synchronization.";
const char* const kCountHelp =
    "<name>Count</name> defines the number of the units, hence multiplies of the sync length.";
const char* const kModifyHelp =
    "<name>Modify</name> lets you change the sync time, so that it may not be accurate anymore. This can be very "
    "musical, since a little inaccuracy is generally quite natural.";
const char* const kCombinedHelp =
    "<name>Length</name> defines the note length to be used including the note type, such as straight notes or "
    "triplets and this determines the actual time/delay. <p><example>Example: '1/4 Straight' at 120 bpm = 500 ms, "
    "'1/4 Triplet' at 160 bpm = 281.25 ms.</example>";

ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

ZeString Join(ZeString first, const ZeString& second)
{
    // The first string is taken by value, so appending never alters the caller's string;
    // NameSuffix can be passed again and again.
    first.Append(second);
    return first;
}

bool ReadInt(ZeXMLElement& element, const char* key, int32_t& out)
{
    // The lookup comes first because GetAttribute takes no key and reads the attribute found here.
    // When it is missing, out keeps its value, so callers put their default in it beforehand.
    if (!element.HasAttribute(ZeHashedString(Text(key))))
        return false;
    out = element.GetAttribute().ToInt();
    return true;
}

void WriteInt(ZeXMLElement& element, const char* key, int32_t value)
{
    element.SetAttribute(ZeHashedString(Text(key)), ZeVariant(value));
}

// Choice index through the parameter, so its listeners follow.
void LoadIndex(ZeChoiceParameter& parameter, int32_t index)
{
    // The setter's result decides about the event: listeners hear of a load only when SetIndex
    // returns true. LoadDouble and LoadCount follow the same pattern.
    if (parameter.SetIndex(index))
        parameter.PostChangeEvent();
}

void LoadDouble(ZeDoubleParameter& parameter, double value)
{
    if (parameter.SetValue(value))
        parameter.PostChangeEvent();
}

void LoadCount(ZeValueParameter_Int& parameter, int32_t value)
{
    if (parameter.SetValue(value))
        parameter.PostChangeEvent();
}

// The Count record entry: written when not 1, missing is 1.
void StoreCount(ZeStoreContext& context, ZeValueParameter_Int& count)
{
    if (context.IsSaving())
    {
        if (count.GetValue() != 1)
            WriteInt(*context.element, "Count", count.GetValue());
        return;
    }
    // The default must be set before reading, since ReadInt leaves it alone when the entry is
    // missing. A record without Count thus resets the parameter to 1 instead of keeping the
    // current value.
    int32_t value = 1;
    ReadInt(*context.element, "Count", value);
    LoadCount(count, value);
}

// The Phase record entry: written when it differs from 0.25 by 1e-10 or more, missing is 0.25.
void StorePhase(ZeStoreContext& context, ZeDoubleParameter& phase)
{
    // A local copy serves both directions: saving writes it, loading replaces it, and only after a
    // load does it go back into the parameter.
    double value = phase.GetValue();
    ZeValueParameter::StoreAttribute_Double(context, Text("Phase"), value, 0.25, 0.0, 1.0);
    if (!context.IsSaving())
        LoadDouble(phase, value);
}

void SetupPhase(ZeAudioPluginBase* owner, ZeDoubleParameter& phase, const ZeString& suffix)
{
    phase.SetupRange_2(owner, Text("Phase"), Join(Text("syncphase"), suffix), Text(kPhaseHelp), 0.0, 1.0, 0.25);
}

void SetupCount(ZeAudioPluginBase* owner, ZeValueParameter_Int& count, const ZeString& suffix, int32_t order)
{
    // The minimum of 1 matters beyond the panel: both UpdateFactor methods divide by this value.
    count.SetupRange_Int(owner, Text("Count"), Join(Text("synccount"), suffix), Text(kCountHelp), 1, 64, 1);
    count.SetOrderValue(order);
}
} // namespace

// ================================================================================================
// Shared part
// ================================================================================================

void ZeHostSyncBase::ComputeRateAndPhase(const ZeAudioTimeInfo& time, double sampleRate, double& phaseOut,
                                         double& rateOut) const
{
    // On this return neither output is written, so the caller's own rate and phase stay in force.
    // The negated comparison also turns away a NaN tempo; a tempo of exactly 0 passes and gives a
    // rate of 0.
    if (!Header.IsOn() || !(time.tempo >= 0.0))
        return;
    // A quarter note (factor 4) at 120 bpm is 2 cycles per second.
    const double factor = LoadFactor();
    // The result is in cycles per sample. 240 is the seconds per minute times the four quarter
    // notes of a whole note: 120 * 4 / 240 gives 2 cycles per second, divided by 48000 about
    // 0.0000417.
    rateOut = time.tempo * factor / (240.0 * sampleRate);
    // The phase is written only while the host plays from a non-negative position; otherwise the
    // caller's phase runs on. The factor counts per whole note and the position in quarter notes,
    // hence 0.25: beat 6 with factor 4 and offset 0.25 gives 6.25. The whole cycles are not
    // removed here.
    if ((time.flags & ZeAudioTimeInfo::kPlaying) != 0 && time.beatPosition >= 0.0)
        phaseOut = time.beatPosition * factor * 0.25 + GetPhaseOffset();
}

int32_t ZeHostSyncBase::GetCycleLengthInSamples(const ZeAudioTimeInfo& time, double sampleRate) const
{
    // A tempo of 0 (or a factor that is not above 0) has no finite cycle.
    const double factor = LoadFactor();
    // Returns 0 for "no synchronized cycle", so a caller must check for it before dividing by the
    // length. The factor was read once above, so the value tested is the value divided by.
    if (!Header.IsOn() || !(time.tempo > 0.0) || !(factor > 0.0))
        return 0;
    // A 1/4 note (factor 4) at 120 bpm and 48000 Hz gives 48000 * 240 / 480 = 24000 samples.
    const double samples = sampleRate * 240.0 / (time.tempo * factor);
    // Converting a double beyond the int32_t range is undefined, so very slow tempos stop at the
    // largest value. The negated test catches infinity and NaN as well.
    if (!(samples < 2147483647.0))
        return 2147483647;
    return static_cast<int32_t>(samples);
}

ZeString ZeHostSyncBase::Suffixed(const char* base) const
{
    // The suffix keeps the short names of several blocks in one plug-in apart: with the suffix
    // "2", "sync" becomes "sync2".
    return Join(Text(base), NameSuffix);
}

void ZeHostSyncBase::SetupHeader(ZeAudioPluginBase* owner, int32_t columnCount)
{
    const ZeString name = NameSuffix.IsEmpty() ? Text("Synchronization") : Join(Text("Synchronization "), NameSuffix);
    Header.Setup(owner, name, Suffixed("sync"), Text(kHeaderHelp), false);
    // The enable button is added to the flags the header already has, so those set by Header.Setup
    // survive.
    Header.SetLayoutFlags(static_cast<uint8_t>(Header.GetLayoutFlags() | ZeGroupParameter::kEnableButton));
    Header.SetCollapsed(false);
    Header.SetColumnCount(static_cast<int8_t>(columnCount));
    Header.SetCaption(Text("Sync"));
    Header.editorHints.colour = ZeColor::FromRGBA(0x4f, 0x6c, 0x7f, 0xff);
}

void ZeHostSyncBase::StoreHeader(ZeStoreContext& context)
{
    bool on = Header.IsOn();
    ZeValueParameter::StoreAttribute_Bool(context, Text("Enabled"), on, false);
    if (!context.IsSaving())
    {
        // The comparison has to come before SetOn; afterwards both sides would be equal and the
        // change event would never be posted.
        const bool changed = on != Header.IsOn();
        Header.SetOn(on);
        if (changed)
            Header.PostChangeEvent();
    }
}

double ZeHostSyncBase::DrawUnit() noexcept
{
    // The remainder lies in 0..4294967294, so the quotient reaches 0 but stays below 1. The one
    // draw of 4294967295 wraps to 0.
    const uint32_t x = ZeGlobalRandom::Next();
    return static_cast<double>(x % 4294967295u) / 4294967295.0;
}

// ================================================================================================
// ZeHostSync
// ================================================================================================

const char* const ZeHostSync::kLengthNames[15] = {
    "128", "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128"};
// Each label here is half the note of the same index in kLengthNames: index 9 reads "1 / 8"
// instead of "1 / 4". Only the text differs; the factor at index 9 is 4 with either list, as are
// the stored numbers.
const char* const ZeHostSync::kShortLengthNames[15] = {"64",     "32",     "16",     "8",       "4",
                                                       "2",      "1",      "1 / 2",  "1 / 4",   "1 / 8",
                                                       "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};
const char* const ZeHostSync::kTypeNames[4] = {"Straight", "Triplets", "Dotted", "Tuplets"};

// Count and Modify stretch the cycle, so they divide the cycles per whole note. Length index 9
// with triplets and a count of 2 gives 4 * 1.5 / 2 = 3, or 1.5 cycles per second at 120 bpm. The
// clamps keep the table reads in bounds whatever the parameters return.
void ZeHostSync::UpdateFactor()
{
    double f = kLengthFactors[std::clamp(Length.GetIndex(), 0, 14)] * kTypeFactors[std::clamp(Type.GetIndex(), 0, 3)];
    if (HasCount())
        f /= Count.GetValue();
    if (HasModify())
        f /= Modify.GetValue();
    StoreFactor(f);
}

double ZeHostSync::GetPhaseOffset() const
{
    // Without the phase option the parameter is not set up, so its value must not leak into the
    // timing.
    return HasPhase() ? Phase.GetValue() : 0.0;
}

void ZeHostSync::Setup(ZeAudioPluginBase* owner)
{
    // Counts the optional controls beside Length and Type. One or three of them make 3 or 5
    // controls, laid out in three columns; none or two make 2 or 4, which fill two columns.
    const int32_t k = (HasCount() ? 1 : 0) + (HasModify() ? 1 : 0) + (HasPhase() ? 1 : 0);
    SetupHeader(owner, k == 1 || k == 3 ? 3 : 2);
    Length.SetupChoice(owner, Text("Length"), Suffixed("synclength__"), Text(kLengthHelp),
                       (Options & kShortLengths) != 0 ? kShortLengthNames : kLengthNames, 15, 9);
    Type.SetupChoice(owner, Text("Type"), Suffixed("synctype"), Text(kTypeHelp), kTypeNames, 4, 0);
    if (HasPhase())
        SetupPhase(owner, Phase, NameSuffix);
    if (HasModify())
    {
        // Modify scales the length of the cycle, so a 500 ms note can be moved between 250 and 750
        // ms. The lower bound also keeps the divisor in UpdateFactor above zero.
        Modify.SetRange(0.5, 1.5);
        Modify.SetReferencePosition(0.5);
        Modify.SetupDefault(owner, Text("Modify"), Suffixed("syncmodify"), Text(kModifyHelp), 1.0);
        Modify.SetOrderValue(110300);
    }
    if (HasCount())
        SetupCount(owner, Count, NameSuffix, (Options & kCount) != 0 ? 110300 : 160900);
}

void ZeHostSync::SetParameterOptions(bool hidden, bool stored, bool automatable, const ZeString& prefix)
{
    // All six are listed whatever the options are, including the ones Setup skips.
    ZeValueParameter* const parameters[] = {&Header, &Length, &Type, &Phase, &Count, &Modify};
    for (ZeValueParameter* parameter : parameters)
    {
        // Kept out of the generic editor's layout; the block's own panel still shows them.
        parameter->editorHints.hiddenInEditor = hidden;
        parameter->SetFlag(ZeParameterFlag::Stored, stored);
        parameter->SetFlag(ZeParameterFlag::Automatable, automatable);
    }
    if (!prefix.IsEmpty())
    {
        // The short name (the stored id) stays; only the shown name gains the group in front.
        Header.PrefixName(prefix);
        HeaderPrefixed = true;
    }
}

void ZeHostSync::Store(ZeStoreContext& context)
{
    StoreHeader(context);
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        // The stored length counts from the whole note at index 7: "1 / 4" (index 9) is saved as
        // 2. Index 7 is left out because a missing entry loads as 0 and lands there again. The
        // starting choice of Setup is 9, so an untouched block does write its length.
        if (Length.GetIndex() != 7)
            WriteInt(element, "Length", Length.GetIndex() - 7);
        if (Type.GetIndex() != 0)
            WriteInt(element, "Type", Type.GetIndex());
    }
    else
    {
        int32_t length = 0;
        ReadInt(element, "Length", length);
        // Clamping before adding 7 keeps the index in 0..14: a stored 20 becomes 7 and selects
        // index 14.
        LoadIndex(Length, std::clamp(length, -7, 7) + 7);
        int32_t type = 0;
        ReadInt(element, "Type", type);
        LoadIndex(Type, type);
    }
    if (HasPhase())
        StorePhase(context, Phase);
    if (HasCount())
        StoreCount(context, Count);
    if (HasModify())
    {
        double modify = Modify.GetValue();
        ZeValueParameter::StoreAttribute_Double(context, Text("Modify"), modify, 1.0, 0.5, 1.5);
        if (!context.IsSaving())
            LoadDouble(Modify, modify);
    }
    // Comes last so that the factor is computed once from the complete set of loaded values;
    // saving changes nothing and needs no update.
    if (!context.IsSaving())
        UpdateFactor();
}

bool ZeHostSync::LoadLegacyLength(ZeXMLElement& element)
{
    // Reads the length from two other attribute names, each with its own offset to the index: a
    // value of 5 gives index 9 under the first and 8 under the second. If both are present, the
    // second wins. The result tells whether either was found; UpdateFactor is not called here.
    bool found = false;
    int32_t n = 0;
    if (ReadInt(element, "parametersynclength", n))
    {
        LoadIndex(Length, n + 4);
        found = true;
    }
    if (ReadInt(element, "parametersynclength_", n))
    {
        LoadIndex(Length, n + 3);
        found = true;
    }
    return found;
}

void ZeHostSync::Randomize()
{
    // The moduli match the entry counts of the Length and Type lists. The switch, Count and Modify
    // keep their values, yet the factor still includes the latter two.
    LoadIndex(Length, static_cast<int32_t>(ZeGlobalRandom::Next() % 15u));
    LoadIndex(Type, static_cast<int32_t>(ZeGlobalRandom::Next() % 4u));
    if (HasPhase())
        LoadDouble(Phase, DrawUnit());
    UpdateFactor();
}

// ================================================================================================
// ZeHostSyncCombined
// ================================================================================================

const char* const ZeHostSyncCombined::kCombinedNames[60] = {
    "128",     "128 tuplets",     "128 dotted",     "128 triplets",
    "64",      "64 tuplets",      "64 dotted",      "64 triplets",
    "32",      "32 tuplets",      "32 dotted",      "32 triplets",
    "16",      "16 tuplets",      "16 dotted",      "16 triplets",
    "8",       "8 tuplets",       "8 dotted",       "8 triplets",
    "4",       "4 tuplets",       "4 dotted",       "4 triplets",
    "2",       "2 tuplets",       "2 dotted",       "2 triplets",
    "1",       "1 tuplets",       "1 dotted",       "1 triplets",
    "1 / 2",   "1 / 2 tuplets",   "1 / 2 dotted",   "1 / 2 triplets",
    "1 / 4",   "1 / 4 tuplets",   "1 / 4 dotted",   "1 / 4 triplets",
    "1 / 8",   "1 / 8 tuplets",   "1 / 8 dotted",   "1 / 8 triplets",
    "1 / 16",  "1 / 16 tuplets",  "1 / 16 dotted",  "1 / 16 triplets",
    "1 / 32",  "1 / 32 tuplets",  "1 / 32 dotted",  "1 / 32 triplets",
    "1 / 64",  "1 / 64 tuplets",  "1 / 64 dotted",  "1 / 64 triplets",
    "1 / 128", "1 / 128 tuplets", "1 / 128 dotted", "1 / 128 triplets"};

void ZeHostSyncCombined::UpdateFactor()
{
    const int32_t index = std::clamp(Length.GetIndex(), 0, 59);
    // Four entries share one length: index 39 is length 39 / 4 = 9 and type 39 % 4 = 3, so 4 * 1.5
    // = 6 for "1 / 4 triplets". The types are ordered differently from ZeHostSync's Type list, so
    // the two factor tables cannot be exchanged.
    double f = kLengthFactors[index / 4] * kCombinedFactors[index % 4];
    if (HasCount())
        f /= Count.GetValue();
    StoreFactor(f);
}

double ZeHostSyncCombined::GetPhaseOffset() const
{
    return HasPhase() ? Phase.GetValue() : 0.0;
}

void ZeHostSyncCombined::Setup(ZeAudioPluginBase* owner)
{
    SetupHeader(owner, HasPhase() || HasCount() ? 2 : 1);
    Length.SetupChoice(owner, Text("Length"), Suffixed("synclength__"), Text(kCombinedHelp), kCombinedNames, 60, 36);
    if (HasPhase())
        SetupPhase(owner, Phase, NameSuffix);
    if (HasCount())
        SetupCount(owner, Count, NameSuffix, 160900);
}

void ZeHostSyncCombined::Store(ZeStoreContext& context)
{
    StoreHeader(context);
    if (context.IsSaving())
    {
        // Counts from "1" at index 28 and is written even when 0. The scale is not that of
        // ZeHostSync: a stored 2 means "1 dotted" here but "1 / 4" there, so their records are not
        // interchangeable.
        WriteInt(*context.element, "Length", Length.GetIndex() - 28);
    }
    else
    {
        int32_t length = 0;
        ReadInt(*context.element, "Length", length);
        // The limits are the ends of the 60 entries: -28 gives index 0 and 31 gives 59. A missing
        // entry selects 28, not the 36 that Setup starts with.
        LoadIndex(Length, std::clamp(length, -28, 31) + 28);
    }
    if (HasPhase())
        StorePhase(context, Phase);
    if (HasCount())
        StoreCount(context, Count);
    if (!context.IsSaving())
        UpdateFactor();
}

void ZeHostSyncCombined::Randomize()
{
    LoadIndex(Length, static_cast<int32_t>(ZeGlobalRandom::Next() % 60u));
    // DrawUnit's 0..1 matches the range of Phase, so the draw needs no scaling. Count is left as
    // it is.
    if (HasPhase())
        LoadDouble(Phase, DrawUnit());
    UpdateFactor();
}

int32_t ZeHostSync::GetPanelParameters(ZeValueParameter** out)
{
    // Fills the caller's array, which needs room for five pointers, and returns how many were
    // written. The pointers refer to members of this block and are valid only as long as it lives.
    // The header is not among them.
    int32_t count = 0;
    out[count++] = &Length;
    out[count++] = &Type;
    if (HasPhase())
        out[count++] = &Phase;
    if (HasCount())
        out[count++] = &Count;
    if (HasModify())
        out[count++] = &Modify;
    return count;
}

int32_t ZeHostSyncCombined::GetPanelParameters(ZeValueParameter** out)
{
    // Three pointers at most; the type has no entry of its own because Length includes it.
    int32_t count = 0;
    out[count++] = &Length;
    if (HasPhase())
        out[count++] = &Phase;
    if (HasCount())
        out[count++] = &Count;
    return count;
}
