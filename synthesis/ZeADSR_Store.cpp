// ZeADSR: the stored form of its settings, custom envelopes, tremolo generator and current preset.
#include "synthesis/ZeADSR.h"

#include "core/text/search/ZeKeywordSwitch.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalGenerator_Internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using ze::detail::StoreBool;
using ze::detail::StoreDouble;

namespace
{

void StoreSync(ZeXMLElement& e, bool saving, const char* key, int32_t& index, const char* const* names, int32_t count,
               int32_t (*parse)(const ZeString&))
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    if (saving)
    {
        if (index > 0 && index < count)
            e.SetAttribute(name, ZeVariant(ZeString::FromUTF8(names[index])));
        return;
    }
    index = e.HasAttribute(name) ? parse(e.GetAttribute().ToString()) : 0;
}

/// A stage value: stored as any double, loaded within the range of the editor and the owner's
/// parameters (a NaN loads as the default), since the envelope built from it would otherwise carry
/// values that are not numbers, or far beyond full scale, into every voice.
void StoreRanged(ZeXMLElement& e, bool saving, const char* key, double& value, double defaultValue, double low,
                 double high)
{
    StoreDouble(e, saving, key, value, defaultValue);
    if (!saving)
        value = std::isnan(value) ? defaultValue : std::clamp(value, low, high);
}

bool IsEmptyElement(const ZeXMLElement& element) noexcept
{
    return element.GetAttributeCount() == 0 && element.GetSubItemCount() == 0;
}

// The settings as a save reads them: the blocks may be writing them meanwhile (modulation moves
// the parameters bound to them, each value atomically), so each is read once, relaxed.
ZeADSRSettings ReadSettingsRelaxed(const ZeADSRSettings& settings) noexcept
{
    static constexpr double ZeADSRSettings::*kFields[] = {
        &ZeADSRSettings::Delay,        &ZeADSRSettings::Attack,      &ZeADSRSettings::Hold,
        &ZeADSRSettings::Decay,        &ZeADSRSettings::Release,     &ZeADSRSettings::TremoloFadeIn,
        &ZeADSRSettings::Sustain,      &ZeADSRSettings::Smoothing,   &ZeADSRSettings::HoldLevel,
        &ZeADSRSettings::Tremolo,      &ZeADSRSettings::AttackShape, &ZeADSRSettings::DecayShape,
        &ZeADSRSettings::ReleaseShape, &ZeADSRSettings::TremoloRate};
    ZeADSRSettings copy;
    for (double ZeADSRSettings::*field : kFields)
        copy.*field = std::atomic_ref<double>(const_cast<double&>(settings.*field)).load(std::memory_order_relaxed);
    return copy;
}

} // namespace

int32_t ZeADSR::ParseAdsrSync(const ZeString& text)
{
    static ZeKeywordSwitch<kAdsrSyncCount> table(kAdsrSyncNames);
    const int32_t index = text.IsEmpty() ? -1 : table.Find(text);
    return index > 0 ? index : 0;
}

int32_t ZeADSR::ParseTremoloSync(const ZeString& text)
{
    static ZeKeywordSwitch<kTremoloSyncCount> table(kTremoloSyncNames);
    const int32_t index = text.IsEmpty() ? -1 : table.Find(text);
    return index > 0 ? index : 0;
}

void ZeADSR::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    // A load writes the settings that a note-on makes current on the audio thread under a try of
    // the owner's lock: it writes them under that lock.
    const ZeLockGuard guard(saving ? nullptr : lock, true, 1);
    ZeADSRSettings read;
    if (saving)
        read = ReadSettingsRelaxed(settings);
    ZeADSRSettings& s = saving ? read : settings;
    StoreRanged(e, saving, "Attack", s.Attack, 0.01, 0.0, 10.0);
    StoreRanged(e, saving, "Release", s.Release, 0.05, 0.0, 10.0);
    StoreBool(e, saving, "CustomShape", customShape, false);
    StoreBool(e, saving, "ImmediateRelease", immediateRelease, true);
    if (customShape)
    {
        const auto storeEnvelope = [&](const char* name, ZeEnvelope& target)
        {
            ZeStoreContext sub;
            sub.flags = context.flags;
            sub.element = e.FindOrAddSubItem(ZeString::FromUTF8(name));
            target.Store(sub, false);
        };
        storeEnvelope("EnvelopeAttack", customAttack);
        storeEnvelope("EnvelopeRelease", customRelease);
    }
    else
    {
        StoreRanged(e, saving, "Delay", s.Delay, 0.0, 0.0, 10.0);
        StoreRanged(e, saving, "Hold", s.Hold, 0.0, 0.0, 10.0);
        StoreRanged(e, saving, "HoldLevel", s.HoldLevel, 1.0, 0.0, 1.0);
        StoreRanged(e, saving, "Decay", s.Decay, 0.01, 0.0, 10.0);
        StoreRanged(e, saving, "AttackShape", s.AttackShape, 0.0, -1.0, 1.0);
        StoreRanged(e, saving, "DecayShape", s.DecayShape, 0.0, -1.0, 1.0);
        StoreRanged(e, saving, "ReleaseShape", s.ReleaseShape, 0.0, -1.0, 1.0);
        StoreRanged(e, saving, "Sustain", s.Sustain, 0.5, 0.0, 1.0);
        StoreRanged(e, saving, "Smoothing", s.Smoothing, 0.0, 0.0, 1.0);
        if (!saving)
            ResetCustomEnvelopes();
    }
    StoreRanged(e, saving, "Tremolo", s.Tremolo, 0.0, 0.0, 1.0);
    StoreRanged(e, saving, "TremoloRate", s.TremoloRate, 0.7781512503836436, -2.0, 2.0);
    StoreRanged(e, saving, "TremoloFadeIn", s.TremoloFadeIn, 0.0, 0.0, 10.0);
    StoreBool(e, saving, "TremoloInDecayStage", tremoloInDecayStage, false);
    StoreBool(e, saving, "TremoloInReleaseStage", tremoloInReleaseStage, false);
    StoreBool(e, saving, "TremoloRandomPhase", tremoloRandomPhase, false);
    StoreBool(e, saving, "TremoloBySustain", tremoloBySustain, false);
    StoreSync(e, saving, "TempoSync", tremoloSync, kTremoloSyncNames, kTremoloSyncCount, &ParseTremoloSync);
    StoreSync(e, saving, "ADSRTempoSync", adsrTempoSync, kAdsrSyncNames, kAdsrSyncCount, &ParseAdsrSync);

    // The tremolo generator's settings, in a sub-item that is dropped again when it stays empty. A
    // save of an envelope generator that has none yet writes a default one's without making it:
    // the voices read the pointer meanwhile.
    ZeXMLElement* item = e.FindOrAddSubItem(ZeString::FromUTF8("TremoloShape"));
    ZeStoreContext sub;
    sub.flags = context.flags;
    sub.element = item;
    if (saving && !tremoloShape)
        ZeSignalGenerator().Store(sub);
    else
        EnsureSignalGenerator().Store(sub);
    if (IsEmptyElement(*item))
        e.RemoveSubItem(item);

    ze::detail::StoreCurrentPreset(context, presets);
    if (!saving)
    {
        // A save only reads: a note-on reads the effective settings meanwhile.
        effective = settings;
        dirty = true;
        Update();
    }
}
