/*
 * Loads and saves the tuners' settings and turns a detected frequency into a note name with its
 * deviation. The detector works from a settings record it points to, its own or an assigned one.
 * Changing the record does not reach the pitch detection by itself: ApplySettings copies range,
 * stabilisation and mode, and Refresh rebuilds for the accuracy. Audio enters through Feed, and
 * GetNote reads the resulting frequency under the same lock before FrequencyToNote names it
 * against the record's base frequency.
 */
#include "graphs/tuner/ZeTuningPitchDetector.h"

#include "io/xml/ZeXMLElement.h"

#include <cmath>

namespace
{
const char* const kModeNames[3] = {"Robust", "Spectrum", "Loudest frequency"};
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

/// One routine for both directions of a double: written when it differs from the default by 1e-10
/// or more; a missing attribute loads the default.
void StoreDouble(ZeStoreContext& context, const ZeHashedString& key, double& value, double defaultValue)
{
    // HasAttribute has to come directly before GetAttribute, which takes no key and reads the
    // attribute just found.
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (std::fabs(value - defaultValue) >= 1e-10)
            element.SetAttribute(key, ZeVariant(value));
    }
    else
        value = element.HasAttribute(key) ? element.GetAttribute().ToDouble() : defaultValue;
}

void StoreInt(ZeStoreContext& context, const ZeHashedString& key, int32_t& value, int32_t defaultValue)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (value != defaultValue)
            element.SetAttribute(key, ZeVariant(value));
    }
    else
        value = element.HasAttribute(key) ? element.GetAttribute().ToInt() : defaultValue;
}

/// A switch that is on by default: written (as false) only when off.
void StoreOnSwitch(ZeStoreContext& context, const ZeHashedString& key, bool& value)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (!value)
            element.SetAttribute(key, ZeVariant(false));
    }
    else
        value = element.HasAttribute(key) ? element.GetAttribute().ToBool() : true;
}
} // namespace

const char* ZeTuningSettings::ModeName(int32_t mode) noexcept
{
    // Out-of-range modes map to the first name, so Store can write a damaged mode value without
    // reading past the table.
    return mode >= 0 && mode < 3 ? kModeNames[mode] : kModeNames[0];
}

void ZeTuningSettings::Store(ZeStoreContext& context)
{
    static const ZeTuningSettings defaults;
    ZeXMLElement& element = *context.element;
    const bool saving = context.IsSaving();

    StoreDouble(context, ZeHashedString("BaseFrequency"), baseFrequency, defaults.baseFrequency);
    // The block length is kept only when high: a record without it is a coarse one.
    if (saving)
    {
        // The member default is true but a missing attribute loads false, so this switch cannot go
        // through StoreOnSwitch or be left out as a default.
        if (highAccuracy)
            element.SetAttribute(ZeHashedString("HighAccuracy"), ZeVariant(true));
    }
    else
        highAccuracy = element.HasAttribute(ZeHashedString("HighAccuracy")) && element.GetAttribute().ToBool();
    StoreDouble(context, ZeHashedString("MinFrequency"), minFrequency, defaults.minFrequency);
    StoreDouble(context, ZeHashedString("MaxFrequency"), maxFrequency, defaults.maxFrequency);
    StoreDouble(context, ZeHashedString("Stabilization"), stabilization, defaults.stabilization);
    // The mode is written even at its default, and by name, so renaming an entry of kModeNames
    // makes older records fall back to mode 0.
    if (saving)
        element.SetAttribute(ZeHashedString("PitchDetectionMode"),
                             ZeVariant(ZeString::FromLatin1(ModeName(pitchDetectionMode))));
    else
    {
        // Set first, so that a missing or unknown name loads as "Robust" and does not keep the
        // previous mode.
        pitchDetectionMode = 0;
        if (element.HasAttribute(ZeHashedString("PitchDetectionMode")))
        {
            const ZeString text = element.GetAttribute().ToString();
            for (int32_t m = 0; m < 3; ++m)
                if (text == ZeString::FromLatin1(kModeNames[m]))
                    pitchDetectionMode = m;
        }
    }
    // Keys count from 0, "Note0" to "Note7". An emptied slot whose default is a note is written as
    // -1, otherwise loading would bring the default note back.
    for (int32_t i = 0; i < kNoteSlots; ++i)
    {
        ZeString key("Note");
        key.Append(ZeString::FromInteger(i));
        StoreInt(context, ZeHashedString(key), notes[i], defaults.notes[i]);
    }
    StoreDouble(context, ZeHashedString("LevelThreshold"), levelThreshold, defaults.levelThreshold);
    StoreDouble(context, ZeHashedString("MinAverageLevel"), minAverageLevel, defaults.minAverageLevel);
    StoreInt(context, ZeHashedString("HarmonicCount"), harmonicCount, defaults.harmonicCount);
    StoreDouble(context, ZeHashedString("MaxHarmonicDeviation"), maxHarmonicDeviation, defaults.maxHarmonicDeviation);
    StoreOnSwitch(context, ZeHashedString("TunerEnabled"), tunerEnabled);
    StoreOnSwitch(context, ZeHashedString("PolyTunerEnabled"), polyTunerEnabled);
}

ZeTuningPitchDetector::ZeTuningPitchDetector()
{
    // The overlap stage and the detector hold the same ratio in separate members; change the two
    // together.
    m_overlap.m_overlapRatio = 0.8;
    m_detector.m_overlap = 0.8;
    m_detector.m_stabilisationTime = 0.1;
    m_detector.UpdateStabilisation();
    m_detector.m_smoothing = 0.75;
    m_detector.UpdateSmoothing();
    m_detector.m_minimumLevel = 0.001;
    m_detector.m_harmonics = 8;
}

void ZeTuningPitchDetector::AssignSettings(ZeTuningSettings* settings) noexcept
{
    // Only the pointer is exchanged here; the new record's values reach the detector through
    // ApplySettings and Refresh.
    m_settingsInUse = settings ? settings : &m_settings;
    m_assigned = settings != nullptr;
}

void ZeTuningPitchDetector::SetSampleRate(double rate)
{
    ZeLockGuard guard(m_lock, true, 1);
    // The qualified name calls the base version; unqualified, this would call itself.
    ZePitchDetectorProcessor::SetSampleRate(rate, m_settingsInUse->highAccuracy ? 4096 : 16384);
}

void ZeTuningPitchDetector::Refresh()
{
    SetSampleRate(m_detector.m_sampleRate);
}

void ZeTuningPitchDetector::Feed(const float* samples, int32_t count) noexcept
{
    if (!m_lock.TryLockInline())
        return;
    // The lock is released by hand, so a return added between these two calls would have to unlock
    // first.
    Process(samples, count);
    m_lock.UnlockInline();
}

void ZeTuningPitchDetector::ApplySettings()
{
    const ZeTuningSettings& s = *m_settingsInUse;
    m_detector.m_minimumFrequency = s.minFrequency;
    m_detector.m_maximumFrequency = s.maxFrequency;
    m_detector.UpdateBinRange();
    // The constructor presets the same 0.1 as the settings default, so applying a default record
    // skips this update.
    if (std::fabs(m_detector.m_stabilisationTime - s.stabilization) >= 1e-10)
    {
        m_detector.m_stabilisationTime = s.stabilization;
        m_detector.UpdateStabilisation();
    }
    m_detector.m_mode = s.pitchDetectionMode;
}

bool ZeTuningPitchDetector::FrequencyToNote(double f, double baseFrequency, double& deviation, ZeString& text)
{
    // 1269 is MIDI note 69 plus 1200: it keeps c positive for the integer division below.
    const double c = f < 1.0 ? 1199.0 : 1269.0 + 12.0 * std::log(f / baseFrequency) / std::log(2.0);
    // A base frequency of 0, below 0 or no number (damaged stored settings) names no note.
    if (!std::isfinite(c))
    {
        deviation = 0.0;
        text = ZeString();
        return false;
    }
    // For f equal to the base frequency c is 1269: the octave is 105, the note class 1269 - 1260 =
    // 9, and the text "A4" since 105 - 101 = 4. With a base of 440, 450 Hz gives c of about
    // 1269.39, still "A4" with a deviation of 0.39.
    const double d = std::nearbyint(c);
    deviation = c - d;
    // A base frequency far outside the audible range could carry c below 0: fold the note class
    // and round the octave down so the name stays a note.
    const int64_t note = static_cast<int64_t>(d);
    // Plain integer division rounds towards zero, which would give a negative note class below 0.
    // Here note -1 gives octave -1 and class 11, and -13 gives octave -2 and class 11.
    const int64_t octave = note >= 0 ? note / 12 : -((11 - note) / 12);
    text = ZeString::FromLatin1(kNoteNames[note - octave * 12]);
    text.Append(ZeString::FromInteger(octave - 101));
    return true;
}

bool ZeTuningPitchDetector::GetNote(double& frequency, double& deviation, ZeString& text)
{
    ZeLockGuard guard(m_lock, true, 1);
    const double f = m_detector.m_detectedFrequency;
    // The value is copied, so the lock is dropped before the logarithm and the string work; Feed
    // passes over blocks while it is held.
    guard.Release();
    frequency = f;
    // Written as a negated test so that a NaN also counts as nothing detected. The frequency has
    // been handed out even then.
    if (!(f > 0.0))
        return false;
    return FrequencyToNote(f, m_settingsInUse->baseFrequency, deviation, text);
}
