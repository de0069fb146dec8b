// ZeEnvelopeParameterBlock: naming, ranges and defaults of an envelope's parameters, placeholders of
// older layouts, and the modulation of a source's envelope.
#include "modulation/ZeEnvelopeParameterBlock.h"

#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <iterator>

namespace
{
struct Member
{
    int32_t index;
    const char* name;
    const char* id;
    ZeDoubleLaw law;
    double minimum;
    double maximum;
    double ZeADSRSettings::*value;
    bool tremolo; ///< exists only with the tremolo members
};

// In the order the members are made; times in seconds (shown in milliseconds), shapes -1 .. 1 (shown
// in percent), the tremolo rate as log10 of hertz (0.01 Hz to 100 Hz, shown in hertz). Every law is
// linear over its range, so the host's and the modulation's positions are the plain ones.
const Member kMembers[] = {
    {ZeADSRParameters::Delay, "Delay", "Delay", ZeDoubleLaw::LinearTime, 0.0, 10.0, &ZeADSRSettings::Delay, false},
    {ZeADSRParameters::Attack, "Attack", "Attack", ZeDoubleLaw::LinearTime, 0.0, 10.0, &ZeADSRSettings::Attack, false},
    {ZeADSRParameters::Hold, "Hold", "Hold", ZeDoubleLaw::LinearTime, 0.0, 10.0, &ZeADSRSettings::Hold, false},
    {ZeADSRParameters::Decay, "Decay", "Decay", ZeDoubleLaw::LinearTime, 0.0, 10.0, &ZeADSRSettings::Decay, false},
    {ZeADSRParameters::Release, "Release", "Release", ZeDoubleLaw::LinearTime, 0.0, 10.0, &ZeADSRSettings::Release,
     false},
    {ZeADSRParameters::TremoloFadeIn, "Tremolo fade-in", "TremoloFadeIn", ZeDoubleLaw::LinearTime, 0.0, 10.0,
     &ZeADSRSettings::TremoloFadeIn, true},
    {ZeADSRParameters::Sustain, "Sustain", "Sustain", ZeDoubleLaw::Percent, 0.0, 1.0, &ZeADSRSettings::Sustain, false},
    {ZeADSRParameters::Smoothing, "Smoothing", "Smoothing", ZeDoubleLaw::Percent, 0.0, 1.0, &ZeADSRSettings::Smoothing,
     false},
    {ZeADSRParameters::HoldLevel, "Hold level", "HoldLevel", ZeDoubleLaw::Percent, 0.0, 1.0, &ZeADSRSettings::HoldLevel,
     true},
    {ZeADSRParameters::Tremolo, "Tremolo", "Tremolo", ZeDoubleLaw::Percent, 0.0, 1.0, &ZeADSRSettings::Tremolo, true},
    {ZeADSRParameters::AttackShape, "Attack shape", "AttackShape", ZeDoubleLaw::Percent, -1.0, 1.0,
     &ZeADSRSettings::AttackShape, false},
    {ZeADSRParameters::DecayShape, "Decay shape", "DecayShape", ZeDoubleLaw::Percent, -1.0, 1.0,
     &ZeADSRSettings::DecayShape, false},
    {ZeADSRParameters::ReleaseShape, "Release shape", "ReleaseShape", ZeDoubleLaw::Percent, -1.0, 1.0,
     &ZeADSRSettings::ReleaseShape, false},
    {ZeADSRParameters::TremoloRate, "Tremolo rate", "TremoloRate", ZeDoubleLaw::Frequency, -2.0, 2.0,
     &ZeADSRSettings::TremoloRate, true},
};

// The order in which a source's members become modulatable.
const int32_t kModulationOrder[] = {
    ZeADSRParameters::Delay,      ZeADSRParameters::Attack,       ZeADSRParameters::Hold,
    ZeADSRParameters::Decay,      ZeADSRParameters::Release,      ZeADSRParameters::Sustain,
    ZeADSRParameters::Smoothing,  ZeADSRParameters::HoldLevel,    ZeADSRParameters::AttackShape,
    ZeADSRParameters::DecayShape, ZeADSRParameters::ReleaseShape, ZeADSRParameters::TremoloFadeIn,
    ZeADSRParameters::Tremolo,    ZeADSRParameters::TremoloRate};

const char* const kTremoloPlaceholders[] = {"Reserved 6",  "Reserved 11", "Reserved 12", "Reserved 16",
                                            "Reserved 17", "Reserved 19", "Reserved 20"};
} // namespace

ZeEnvelopeParameterBlock::ZeEnvelopeParameterBlock(ZeADSR& envelope, bool isShared)
    : shared(isShared)
    , m_envelope(envelope)
    , m_voiceValues(envelope)
{
}

ZeEnvelopeParameterBlock::~ZeEnvelopeParameterBlock()
{
    if (m_envelope.parameters == &m_voiceValues)
        m_envelope.parameters = nullptr;
}

ZeDoubleParameter* ZeEnvelopeParameterBlock::GetMember(int32_t index) const noexcept
{
    if (index < 0 || index >= ZeADSRParameterBlock::kCount)
        return nullptr;
    return m_members[static_cast<size_t>(index)].get();
}

void ZeEnvelopeParameterBlock::Setup(ZeAudioPluginBase* plugin, const ZeString& name, bool registerWithPlugin,
                                     ZeModulatorSet* set)
{
    m_name = name;
    m_set = set;
    ZeAudioPluginBase* owner = registerWithPlugin ? plugin : nullptr;
    // Older automation layouts kept placeholders in the shared block only.
    const auto* audioPlugin = dynamic_cast<const ZeAudioPlugin*>(plugin);
    if (audioPlugin && audioPlugin->GetAutomationCompatibilityV10() &&
        audioPlugin->GetParameterLayoutVersion() < 120000)
        flags |= kReservedPlaceholders;
    if (!shared)
        flags = static_cast<uint8_t>(flags & ~kReservedPlaceholders);

    for (size_t row = 0; row < std::size(kMembers); ++row)
    {
        const Member& member = kMembers[row];
        std::unique_ptr<ZeDoubleParameter>& slot = m_members[static_cast<size_t>(member.index)];
        slot.reset();
        m_voiceValues.SetParameter(member.index, nullptr);
        if (member.tremolo && (flags & kTremoloMembers) == 0)
            continue;
        auto parameter = std::make_unique<ZeDoubleParameter>(member.law);
        // The member edits the envelope's value itself (editors, presets and the envelope's own
        // stored form all see one value); what the voices read is the envelope's current copy,
        // which a note start takes from the edited one. The envelope's value when the plug-in was
        // built is the member's default.
        double& edited = m_envelope.settings.*member.value;
        edited = std::clamp(edited, member.minimum, member.maximum);
        parameter->SetupBound(owner, ZeString::FromUTF8(member.name), ZeString::FromUTF8(member.id), member.minimum,
                              member.maximum, &edited, &(m_envelope.effective.*member.value), {});
        // A modulator's block goes through the generic stores; a source stores its own.
        parameter->SetFlag(ZeParameterFlag::Stored, shared);
        m_voiceValues.SetParameter(member.index, parameter.get());
        // An edit of the value in the envelope's own editor (its change event, in the table's order)
        // is announced as the member's change, as a turn of the member's own control is.
        ZeDoubleParameter* announced = parameter.get();
        m_envelope.changed[row].AddHandler(announced,
                                           [announced](ZeADSR*&) { announced->NotifyChange(true, false, true); });
        slot = std::move(parameter);
    }

    m_placeholders.clear();
    if ((flags & kReservedPlaceholders) != 0)
    {
        const bool tremolo = (flags & kTremoloMembers) != 0;
        const int32_t count = tremolo ? 7 : 1;
        for (int32_t i = 0; i < count; ++i)
        {
            auto placeholder = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Plain);
            // A placeholder has only its name (0..1 at 0): no id of its own and no envelope value.
            placeholder->SetupHidden(owner, ZeString::FromUTF8(tremolo ? kTremoloPlaceholders[i] : "Reserved"), 0);
            placeholder->SetFlag(ZeParameterFlag::Stored, shared);
            m_placeholders.push_back(std::move(placeholder));
        }
    }

    if (set != nullptr)
    {
        for (const int32_t index : kModulationOrder)
            if (ZeDoubleParameter* member = GetMember(index))
                member->SetModulatable(set, true);
        // The times, the sustain and the shapes drift a little per voice, as analog envelopes do.
        for (const int32_t index : {ZeADSRParameters::Attack, ZeADSRParameters::Hold, ZeADSRParameters::Decay,
                                    ZeADSRParameters::Release, ZeADSRParameters::Sustain, ZeADSRParameters::AttackShape,
                                    ZeADSRParameters::DecayShape, ZeADSRParameters::ReleaseShape})
            if (ZeParameterModulation* modulation = ModulationOf(index))
                modulation->SetDriftDepth(0.1);
        // The release is read when the note ends, so a source known at note off may drive it.
        for (const int32_t index : {ZeADSRParameters::Release, ZeADSRParameters::ReleaseShape})
            if (ZeParameterModulation* modulation = ModulationOf(index))
                modulation->readAtNoteStartAllowsNoteOff = true;
        SetReadAtNoteStart(true);
    }
    m_envelope.parameters = &m_voiceValues;
}

ZeParameterModulation* ZeEnvelopeParameterBlock::ModulationOf(int32_t index) const noexcept
{
    ZeDoubleParameter* member = GetMember(index);
    return member != nullptr ? member->GetModulation() : nullptr;
}

void ZeEnvelopeParameterBlock::SetReadAtNoteStart(bool on) noexcept
{
    for (int32_t index = 0; index < ZeADSRParameterBlock::kCount; ++index)
        if (ZeParameterModulation* modulation = ModulationOf(index))
            modulation->readAtNoteStart = on;
}

void ZeEnvelopeParameterBlock::RegisterParameters(ZeAudioPluginBase* plugin, const ZeString& prefix, int32_t orderValue)
{
    if (plugin == nullptr)
        return;
    const auto add = [&](ZeParameter* parameter)
    {
        if (parameter != nullptr)
            plugin->RegisterParameter(parameter, prefix, orderValue, -1, true);
    };
    // A member is followed by its modulation's own parameters (Depth, Analog drift, then the
    // amounts A1 .. D4); members that do not exist are passed over.
    const auto member = [&](int32_t index)
    {
        add(GetMember(index));
        if (ZeParameterModulation* modulation = ModulationOf(index))
        {
            add(modulation->GetDepth());
            add(modulation->GetAnalogDrift());
            for (int32_t slot = 0; slot < ZeParameterModulation::kSlotCount; ++slot)
                for (int32_t source = 0; source < ZeParameterModulation::kSourcesPerSlot; ++source)
                    add(modulation->GetSource(slot, source).amount.get());
        }
    };
    // The placeholders of the tremolo layout stand where older layouts had parameters, so that
    // with all of them the host numbers 0 to 20 are those their names count ("Reserved 6" is the
    // seventh). The lone placeholder of a layout without the tremolo members comes last.
    const bool interleaved = m_placeholders.size() == std::size(kTremoloPlaceholders);
    const auto placeholder = [&](size_t slot)
    {
        if (interleaved)
            add(m_placeholders[slot].get());
    };
    for (const int32_t index : {ZeADSRParameters::Delay, ZeADSRParameters::Attack, ZeADSRParameters::Hold,
                                ZeADSRParameters::Decay, ZeADSRParameters::Release, ZeADSRParameters::TremoloFadeIn})
        member(index);
    placeholder(0);
    member(ZeADSRParameters::Sustain);
    member(ZeADSRParameters::Smoothing);
    member(ZeADSRParameters::HoldLevel);
    member(ZeADSRParameters::Tremolo);
    placeholder(1);
    placeholder(2);
    for (const int32_t index :
         {ZeADSRParameters::AttackShape, ZeADSRParameters::DecayShape, ZeADSRParameters::ReleaseShape})
        member(index);
    placeholder(3);
    placeholder(4);
    member(ZeADSRParameters::TremoloRate);
    placeholder(5);
    placeholder(6);
    if (!interleaved)
        for (const std::unique_ptr<ZeDoubleParameter>& lone : m_placeholders)
            add(lone.get());
}
