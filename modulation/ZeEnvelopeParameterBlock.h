// ZeEnvelopeParameterBlock: the parameter set of an envelope generator, as the modulator's envelope
// kind and the envelope modulation source give it to the user and the host.
#pragma once

#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeADSRParameters.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPluginBase;
class ZeModulatorSet;
class ZeParameterModulation;

/// The block owns one parameter per envelope value (Delay, Attack, Hold, Decay, Release and, with
/// the tremolo members, "Tremolo fade-in"; Sustain, Smoothing, "Hold level", Tremolo, the three
/// shapes and "Tremolo rate") and the "Reserved" placeholders that older automation layouts kept.
/// Installed as the envelope's parameters, the voices read the parameters (with their modulation)
/// instead of the envelope's own values. Setup on the GUI thread, before the plug-in registers
/// its host parameters; the envelope must outlive the block.
class ZeEnvelopeParameterBlock
{
public:
    /// Flag bits: the tremolo members exist; the reserved placeholders exist.
    static constexpr uint8_t kTremoloMembers = 0x01;
    static constexpr uint8_t kReservedPlaceholders = 0x02;

    /// shared: the block of a modulator (its members carry the shared flag and may have
    /// placeholders), else the block of a modulation source.
    ZeEnvelopeParameterBlock(ZeADSR& envelope, bool shared);
    ~ZeEnvelopeParameterBlock();
    ZeEnvelopeParameterBlock(const ZeEnvelopeParameterBlock&) = delete;
    ZeEnvelopeParameterBlock& operator=(const ZeEnvelopeParameterBlock&) = delete;

    /// Names every member after its envelope value, gives it its range, binds it to that value
    /// (edited: the envelope's settings; read by the voices: its effective copy) and makes the
    /// envelope's current value its value and default; registers the members with the plug-in
    /// when asked; with a modulator set (a modulation source's block) makes every member
    /// modulatable in the envelope's order, gives the times, the sustain and the shapes an analog
    /// drift of 0.1, lets Release and Release shape take sources known at note off, and marks
    /// every modulation as read at note start. Placeholders exist for a shared block whose plug-in keeps a layout older
    /// than 120000 under the automation compatibility mode. Installs the block in the envelope.
    void Setup(ZeAudioPluginBase* plugin, const ZeString& name, bool registerWithPlugin, ZeModulatorSet* set);

    /// Adds the members that exist to the plug-in's host list under the prefix, each with its
    /// modulation's parameters when it has a modulation, and the placeholders alone, in the order
    /// that fixes the host numbering: Delay, Attack, Hold, Decay, Release, ["Tremolo fade-in",
    /// "Reserved 6"], Sustain, Smoothing, ["Hold level", Tremolo, "Reserved 11", "Reserved 12"],
    /// the three shapes, ["Reserved 16", "Reserved 17", "Tremolo rate", "Reserved 19",
    /// "Reserved 20"], then the lone "Reserved" of a layout without the tremolo members (bracketed
    /// ones only where they exist). Every one takes at least orderValue as its order value. GUI
    /// thread, while the plug-in builds its list.
    void RegisterParameters(ZeAudioPluginBase* plugin, const ZeString& prefix, int32_t orderValue);

    /// Marks the modulation of every member as read only when a note starts (on), so that the
    /// source selector offers only the sources known then, or as read continuously (off).
    void SetReadAtNoteStart(bool on) noexcept;

    /// The member at a ZeADSRParameters index, or null when it does not exist.
    ZeDoubleParameter* GetMember(int32_t index) const noexcept;
    const std::vector<std::unique_ptr<ZeDoubleParameter>>& GetPlaceholders() const noexcept { return m_placeholders; }
    ZeADSRParameters& GetVoiceValues() noexcept { return m_voiceValues; }
    const ZeString& GetName() const noexcept { return m_name; }

    /// A block starts with the tremolo members and without placeholders.
    uint8_t flags = kTremoloMembers;
    const bool shared;

private:
    ZeParameterModulation* ModulationOf(int32_t index) const noexcept;

    ZeADSR& m_envelope;
    ZeADSRParameters m_voiceValues;
    std::array<std::unique_ptr<ZeDoubleParameter>, ZeADSRParameterBlock::kCount> m_members{};
    std::vector<std::unique_ptr<ZeDoubleParameter>> m_placeholders;
    ZeString m_name;
    ZeModulatorSet* m_set = nullptr;
};
