// ZeLFO: the stored form of a modulator's settings and of its target list, with the
// conversions of older states.
#include "modulation/ZeLFO.h"

#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorDetectors.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
void StoreDouble(ZeStoreContext& context, const char* key, ZeDoubleParameter& parameter, double defaultValue)
{
    // Loaded values are clamped to the parameter's range, so a damaged state cannot drive the
    // modulator outside it.
    parameter.StoreValue(context, ZeString::FromUTF8(key), defaultValue);
}

void StoreFlag(ZeStoreContext& context, const char* key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromUTF8(key), value, defaultValue);
}

void StoreInt(ZeStoreContext& context, const char* key, int32_t& value, int32_t defaultValue, int32_t minimum,
              int32_t maximum)
{
    ZeValueParameter::StoreAttribute_Int(context, ZeString::FromUTF8(key), value, defaultValue);
    if (!context.IsSaving())
        value = std::clamp(value, minimum, maximum);
}

// A setting stored by the name of its value: always written.
void StoreName(ZeStoreContext& context, const char* key, int32_t& value, const char* const* names, int32_t count,
               int32_t (*parse)(const ZeString&), int32_t defaultValue)
{
    const ZeHashedString name(ZeString::FromUTF8(key));
    if (context.IsSaving())
    {
        context.element->SetAttribute(name, ZeVariant(ZeString::FromUTF8(names[std::clamp(value, 0, count - 1)])));
        return;
    }
    // A missing setting keeps its own default; a stored name is read through its list's table, so
    // an empty or unknown name gives the list's fallback.
    value = context.element->HasAttribute(name) ? parse(context.element->GetAttribute().ToString()) : defaultValue;
}

// The keys of "MIDIEnvelope" in the form that held a two-stage envelope of its own: "Attack" and
// "Release" in seconds (defaults 0.02 and 1.0) beside the trigger's keys, nothing else.
const char* const kLinearEnvelopeKeys[] = {"Attack",      "Release",     "ActionOn",   "ActionOff",
                                           "MIDIChannel", "MIDINoteMin", "MIDINoteMax"};

// Whether the element holds that form: the trigger's action (always written) and no key of the
// envelope generator beyond its attack and release times.
bool IsLinearEnvelopeForm(ZeXMLElement& element)
{
    if (element.GetSubItemCount() != 0 || !element.HasAttribute(ZeHashedString("ActionOn")))
        return false;
    int32_t known = 0;
    for (const char* key : kLinearEnvelopeKeys)
        if (element.HasAttribute(ZeHashedString(ZeString::FromUTF8(key))))
            ++known;
    return known == element.GetAttributeCount();
}

// The two-stage envelope in the generator, which has read the times that were stored: a linear
// attack to full level, held while triggered, then a linear release from the level reached at
// once; a missing time is that form's default.
void LoadLinearEnvelope(ZeXMLElement& element, ZeADSR& adsr)
{
    ZeADSRSettings& s = adsr.settings;
    if (!element.HasAttribute(ZeHashedString("Attack")))
        s.Attack = 0.02;
    if (!element.HasAttribute(ZeHashedString("Release")))
        s.Release = 1.0;
    s.Attack = std::clamp(s.Attack, 0.0, 10.0);
    s.Release = std::clamp(s.Release, 0.0, 10.0);
    s.Sustain = 1.0;
    adsr.immediateRelease = true;
    adsr.effective = s;
    adsr.dirty = true;
    adsr.Update();
}

ZeStoreContext SubElement(ZeStoreContext& context, const char* name)
{
    return context.Sub(context.element->FindOrAddSubItem(ZeString::FromUTF8(name)));
}

// A meters panel's settings in the child "Meters2"; a state without it loads the panel's defaults.
void StoreMeterPanel(ZeStoreContext& context, ZeLFOMeterFeed& meters)
{
    if (context.IsSaving())
    {
        ZeStoreContext sub = SubElement(context, "Meters2");
        meters.Store(sub);
        return;
    }
    ZeXMLElement empty(ZeString("Meters2"));
    ZeXMLElement* item = context.element->FindSubItem(ZeString("Meters2"));
    ZeStoreContext sub = context.Sub(item != nullptr ? item : &empty);
    meters.Store(sub);
}

// One custom shape of the detector in its sub-item; a shape that is not stored loads as the flat
// default (the caller reset both first).
void StoreShape(ZeStoreContext& context, const char* name, ZeEnvelope& shape)
{
    ZeXMLElement* item = context.IsSaving() ? context.element->FindOrAddSubItem(ZeString::FromUTF8(name))
                                            : context.element->FindSubItem(ZeString::FromUTF8(name));
    if (item == nullptr)
        return;
    ZeStoreContext sub = context.Sub(item);
    shape.Store(sub, false);
}

// "Advanced" of the follower's element: the settings of the "Advanced settings" window (the
// detector's own settings, its custom shapes while a mode uses them, the side-chain filter
// without its band, which the modulator's band-pass parameters give). Saving always writes it;
// loading without it resets the detector to its defaults.
void StoreAdvancedDetector(ZeStoreContext& envelope, ZeModulatorDetectors& detectors)
{
    const bool saving = envelope.IsSaving();
    ZeXMLElement* item = saving ? envelope.element->FindOrAddSubItem(ZeString("Advanced"))
                                : envelope.element->FindSubItem(ZeString("Advanced"));
    if (item == nullptr)
    {
        detectors.ResetLevelDefaults();
        return;
    }
    ZeStoreContext advanced = envelope.Sub(item);
    ZeLevelDetectorSettings& settings = detectors.GetAdvancedSettings();
    ZeLevelDetector& level = detectors.GetLevelDetector();
    if (!saving)
    {
        settings.SetDefaults();
        level.ResetShapes();
        detectors.GetFilter().ResetSettings();
    }
    settings.Store(advanced);
    if (settings.attackMode >= 6)
        StoreShape(advanced, "CustomAttackShape", level.attackShape);
    if (settings.releaseMode >= 6)
        StoreShape(advanced, "CustomReleaseShape", level.releaseShape);
    detectors.GetFilter().Store(advanced, false);
    if (!saving)
        detectors.InvalidateLevel();
}
} // namespace

void ZeLFO::Store(ZeStoreContext& context)
{
    const bool saving = context.IsSaving();
    // A stored "Frequency" outside its range is clamped like every other value.
    StoreDouble(context, "Frequency", Frequency, 0.1);
    // States written before version 711 kept fast modulators as a tenth of their rate and the mark
    // "HiSpeed"; later states hold the rate itself.
    if (!saving && m_owner->GetSharedState().storedVersion < 711)
    {
        int32_t hiSpeed = 0;
        ZeValueParameter::StoreAttribute_Int(context, ZeString("HiSpeed"), hiSpeed, 0);
        if (hiSpeed != 0)
            Frequency.SetValue(Frequency.GetValue() * 10.0);
    }
    StoreFlag(context, "RestoreWhenDisabled", RestoreWhenDisabled, false);
    StoreInt(context, "PhaseSyncGroup", PhaseSyncGroup, 0, 0, 4);
    StoreName(context, "Mode", Mode, kModulatorModeNames, 5, ParseModulatorMode, 0);
    if (m_owner->GetInputBusCount() > 1)
    {
        bool on = SideChain.IsOn();
        StoreFlag(context, "SideChain", on, false);
        SideChain.SetOn(on);
    }
    StoreFlag(context, "AutomationR", AutomationR, false);
    StoreFlag(context, "AutomationW", AutomationW, false);
    // The "ZeModulator" preset loaded last.
    CurrentPreset.Store(context);
    {
        ZeStoreContext reset = SubElement(context, "MIDIReset");
        MIDIReset.Store(reset);
        if (m_owner->HasArpeggiator())
            StoreFlag(reset, "ArpReset", ArpReset, false);
    }
    if (HasAudioInput())
    {
        ZeStoreContext envelope = SubElement(context, "Envelope");
        if (!saving && envelope.element->HasAttribute(ZeHashedString("Enabled")))
            Mode = envelope.element->GetAttribute().ToBool() ? 1 : 0;
        StoreFollower(envelope);
        if (Mode == 1 || Mode == 2)
        {
            StoreDouble(context, "PitchModulation", PitchModulation, 0.0);
            StoreDouble(context, "TransientModulation", TransientModulation, 0.0);
            StoreName(context, "TransientMode", TransientMode, kTransientModeNames, 4, ParseTransientMode, 0);
            ZeModulatorDetectors& detectors = EnsureLevelDetector();
            {
                // The custom shapes and the filter are the audio thread's too.
                ZeLockGuard guard(m_lock, true, 1);
                StoreAdvancedDetector(envelope, detectors);
            }
            if (!saving)
                ConfigureDetectors();
        }
        else if (!saving)
        {
            PitchModulation.SetValue(PitchModulation.GetDefault());
            TransientModulation.SetValue(TransientModulation.GetDefault());
            TransientMode = 0;
            if (Mode == 4)
                FeedbackChannel = 0;
            if (m_detectors != nullptr)
            {
                ZeLockGuard guard(m_lock, true, 1);
                m_detectors->ResetLevelDefaults();
            }
        }
    }
    StoreEnvelope(context);
    StoreRandom(context);
    if (HasAudioInput())
        StorePitch(context);
    {
        ZeStoreContext signal = SubElement(context, "Signal");
        m_generator.Store(signal);
    }
    {
        ZeStoreContext sync = SubElement(context, "Sync");
        Sync.Store(sync);
        Sync.UpdateFactor();
    }
    if (!saving)
        m_learning = false;
    m_editingSuspended = false;
    StoreFlag(context, "ParameterRangesEnabled", ParameterRangesEnabled, true);
    if (!saving && ParameterRangesEnabled && context.element->FindSubItem(ZeString("Parameter")) == nullptr)
        ParameterRangesEnabled = false;
}

void ZeLFO::StoreFollower(ZeStoreContext& context)
{
    Follower& f = m_follower;
    if (Mode == 1)
    {
        StoreDouble(context, "LFOModulation", f.LFOModulation, 0.0);
        StoreDouble(context, "Attack", f.Attack, 0.01);
        StoreDouble(context, "Release", f.Release, 0.1);
        StoreName(context, "ReleaseTimeMode", f.ReleaseTimeMode, kReleaseModeNames, 6, ParseReleaseMode, 0);
        StoreDouble(context, "Hold", f.Hold, 0.0);
        StoreDouble(context, "RMSLength", f.RMSLength, 0.01);
        StoreDouble(context, "Delay", f.Delay, 0.0);
        StoreFlag(context, "Project", f.Project, true);
        StoreDouble(context, "PhaseShift", f.Phase, 0.75);
        StoreDouble(context, "IntervalSize", f.IntervalSize, 0.5);
        StoreFlag(context, "Maximize", f.Maximize, false);
        StoreName(context, "FollowerMode", f.FollowerMode, kFollowerModeNames, 4, ParseFollowerMode, 0);
        StoreDouble(context, "LevelMin", f.LevelMin, -50.0);
        StoreDouble(context, "LevelMax", f.LevelMax, 0.0);
        StoreDouble(context, "Threshold", f.Threshold, 0.025);
        StoreMeterPanel(context, m_meters[0]);
        f.BandpassMin.StoreNamed_Frequency(context, ZeString("BandPassMin"));
        f.BandpassMax.StoreNamed_Frequency(context, ZeString("BandPassMax"));
        StoreDouble(context, "BandPassQ", f.BandpassQ, 0.7071067811865476);
    }
    else if (!context.IsSaving())
    {
        ResetFollower();
    }
    // Any kind keeps its feedback channel, in a plug-in that reaches feedback channels.
    if (m_owner->HasFeedbackChannels())
        StoreInt(context, "FeedbackChannel", FeedbackChannel, 0, 0, ZeAudioPlugin::kFeedbackChannelCount);
}

void ZeLFO::StoreEnvelope(ZeStoreContext& context)
{
    Envelope& e = m_envelope;
    if (Mode != 2)
    {
        if (!context.IsSaving())
            ResetEnvelope(true);
        return;
    }
    {
        ZeStoreContext midi = SubElement(context, "MIDIEnvelope");
        const bool linear = !midi.IsSaving() && IsLinearEnvelopeForm(*midi.element);
        {
            // The generator's settings are the audio thread's too (it takes them at each start).
            ZeADSR& adsr = e.adsr;
            std::optional<ZeLockGuard> guard;
            if (adsr.lock != nullptr)
                guard.emplace(*adsr.lock, true, 1);
            adsr.Store(midi);
            if (linear)
                LoadLinearEnvelope(*midi.element, adsr);
        }
        StoreName(midi, "ActionOn", e.ActionOn, kMIDIActionNames, 7, ParseMIDIAction, 0);
        StoreName(midi, "ActionOff", e.ActionOff, kMIDIActionNames, 7, ParseMIDIAction, 4);
        StoreInt(midi, "MIDIChannel", e.MIDIChannel, 0, 0, 16);
        StoreInt(midi, "MIDINoteMin", e.MIDINoteMin, 0, 0, 127);
        StoreInt(midi, "MIDINoteMax", e.MIDINoteMax, 127, 0, 127);
    }
    ZeStoreContext audio = SubElement(context, "AudioEnvelope");
    StoreDouble(audio, "LFOModulation", e.LFOModulation, 0.0);
    bool trigger = e.Trigger.IsOn();
    StoreFlag(audio, "Trigger", trigger, false);
    e.Trigger.SetOn(trigger);
    if (HasAudioInput())
    {
        StoreName(audio, "Threshold", e.AudioTrigger, kEnvelopeModeNames, 2, ParseEnvelopeMode, 1);
        StoreDouble(audio, "ThresholdOn", e.ThresholdOn, e.ThresholdOn.GetDefault());
        StoreDouble(audio, "ThresholdOff", e.ThresholdOff, e.ThresholdOff.GetDefault());
        StoreDouble(audio, "Attack", e.DetectorAttack, e.DetectorAttack.GetDefault());
        StoreDouble(audio, "Release", e.DetectorRelease, e.DetectorRelease.GetDefault());
        StoreName(audio, "ReleaseTimeMode", e.ReleaseTimeMode, kReleaseModeNames, 6, ParseReleaseMode, 0);
        StoreDouble(audio, "Hold", e.DetectorHold, e.DetectorHold.GetDefault());
        StoreDouble(audio, "RMSLength", e.RMSLength, e.RMSLength.GetDefault());
        e.BandpassMin.StoreNamed_Frequency(audio, ZeString("BandPassMin"));
        e.BandpassMax.StoreNamed_Frequency(audio, ZeString("BandPassMax"));
        StoreDouble(audio, "BandPassQ", e.BandpassQ, 0.7071067811865476);
    }
    StoreFlag(audio, "Project", e.Project, true);
    StoreDouble(audio, "PhaseShift", e.Phase, 0.75);
    StoreDouble(audio, "IntervalSize", e.IntervalSize, 0.5);
    StoreMeterPanel(audio, m_meters[1]);
}

void ZeLFO::StoreRandom(ZeStoreContext& context)
{
    Random& r = m_random;
    if (Mode != 3)
    {
        if (!context.IsSaving())
            ResetRandom();
        return;
    }
    ZeStoreContext random = SubElement(context, "Random");
    StoreDouble(random, "LFOModulation", r.LFOModulation, 0.0);
    StoreDouble(random, "Speed", r.Speed, 0.0);
    StoreDouble(random, "Smoothness", r.Smoothness, 1.0);
    StoreName(random, "Mode", r.Mode, kModulatorRandomModeNames, 3, ParseModulatorRandomMode, 0);
    StoreFlag(random, "SyncToLFO", r.SyncToLFO, false);
    StoreFlag(random, "EachTargetDifferent", r.EachTargetDifferent, false);
    StoreFlag(random, "Project", r.Project, true);
    StoreDouble(random, "PhaseShift", r.Phase, 0.75);
    StoreDouble(random, "IntervalSize", r.IntervalSize, 0.5);
    StoreFlag(random, "TrueRandom", r.TrueRandom, false);
}

void ZeLFO::StorePitch(ZeStoreContext& context)
{
    ZePitchDetectorParameters& p = m_pitch;
    if (Mode != 4)
    {
        if (!context.IsSaving())
        {
            // Every pitch setting but "FFT size" goes back to its default.
            const int32_t size = p.FFTSize.GetValue();
            ResetPitch();
            p.FFTSize.SetValue(size);
        }
        return;
    }
    ZeStoreContext pitch = SubElement(context, "Pitch");
    StoreDouble(pitch, "LFOModulation", p.LFOModulation, 0.0);
    int32_t octaves = p.ShiftOctaves.GetValue();
    StoreInt(pitch, "ShiftOctaves", octaves, 0, -10, 10);
    p.ShiftOctaves.SetValue(octaves);
    int32_t semitones = p.ShiftSemitones.GetValue();
    StoreInt(pitch, "ShiftSemitones", semitones, 0, -24, 24);
    p.ShiftSemitones.SetValue(semitones);
    StoreDouble(pitch, "ShiftCents", p.ShiftCents, 0.0);
    StoreDouble(pitch, "MinFrequency", p.MinFrequency, 1.3010299956639813);
    StoreDouble(pitch, "MaxFrequency", p.MaxFrequency, 4.301029995663981);
    StoreDouble(pitch, "MinFrequencyRec", p.MinRecognized, 1.6989700043360187);
    StoreDouble(pitch, "MaxFrequencyRec", p.MaxRecognized, 4.301029995663981);
    const ZeHashedString modeKey("PitchDetectionMode");
    if (pitch.IsSaving())
    {
        if (p.DetectionMode.GetIndex() != 0)
            pitch.element->SetAttribute(modeKey,
                                        ZeVariant(ZeString::FromUTF8(kPitchModeNames[p.DetectionMode.GetIndex()])));
    }
    else
    {
        // An unknown text loads as the first item, never as no item at all.
        int32_t index = 0;
        if (pitch.element->HasAttribute(modeKey))
            index = std::max(p.DetectionMode.IndexOfItem(pitch.element->GetAttribute().ToString()), 0);
        p.DetectionMode.SetIndex(index);
    }
    StoreDouble(pitch, "Stabilization", p.Stabilization, 0.0);
    StoreDouble(pitch, "Speed", p.Speed, 1.0);
    StoreDouble(pitch, "Threshold", p.Threshold, 0.0);
    StoreDouble(pitch, "Accuracy", p.Accuracy, 0.8);
    int32_t size = p.FFTSize.GetValue();
    StoreInt(pitch, "FFTSize", size, 12, 8, 14);
    p.FFTSize.SetValue(size);
    StoreFlag(pitch, "AutoTuneEnable", p.AutoTuneEnable, false);
    StoreDouble(pitch, "AutoTuneSpeed", p.AutoTuneSpeed, 0.5);
    StoreDouble(pitch, "AutoTuneDepth", p.AutoTuneDepth, 0.5);
}

void ZeLFO::StoreTargetList(ZeStoreContext& context)
{
    // The record only when a target-list preset was loaded or saved: older states stay as they were.
    const ZeString recordName("ParameterListPreset");
    ZeXMLElement* record = nullptr;
    if (!context.IsSaving())
        record = context.element->FindSubItem(recordName);
    else if (!TargetListPreset.id.IsEmpty())
        record = context.element->FindOrAddSubItem(recordName);
    if (record != nullptr)
    {
        ZeStoreContext sub = context.Sub(record);
        TargetListPreset.Store(sub);
    }
    else if (!context.IsSaving())
        TargetListPreset = ZeCurrentPreset{};
    // The links are parsed whole before "Enabled" changes, so a damaged list changes nothing.
    if (context.IsSaving())
    {
        if (Enabled.IsOn())
            context.element->SetAttribute(ZeHashedString("Enabled"), ZeVariant(true));
        StoreLinks(context);
        return;
    }
    StoreLinks(context);
    const ZeHashedString key("Enabled");
    Enabled.SetOn(context.element->HasAttribute(key) && context.element->GetAttribute().ToBool());
    m_enabledPrevious = Enabled.IsOn();
}

bool ZeLFO::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                       const ZeString& proposedName)
{
    ZePresetObject header;
    if (!header.SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    // The settings only: a preset never changes the set of targets.
    ZeStoreContext context{ZeStoreContext::kSaving, &preset};
    Store(context);
    return true;
}

bool ZeLFO::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    {
        ZeUndoStoreGuard undo(m_owner);
        ZeAudioPluginBase::ChangeLocks locks(*m_owner);
        ZeStoreContext context{0, &preset};
        Store(context);
    }
    m_owner->FlushParameterReplacementLog(false, ZeString());
    return true;
}
