// ZeHostSync: the to-host tempo synchronisation block of periodic plug-in elements (note length,
// type, phase, count and modify, turned into cycles per whole note), and its combined-length variant.
#pragma once

#include "plugin/parameters/ZeParameter.h"

#include <atomic>
#include <cstdint>

struct ZeAudioTimeInfo;
struct ZeStoreContext;
class ZeXMLElement;

/// The shared part of both variants: the "Sync" header switch, the factor and the name suffix.
/// The owner embeds the block, sets the options and the suffix, calls Setup, then UpdateFactor.
/// Threads: ComputeRateAndPhase and UpdateFactor run on the audio thread without locks (single
/// reads of the parameter values); Setup, Store and Randomize run under the caller's locks.
class ZeHostSyncBase
{
public:
    virtual ~ZeHostSyncBase() = default;

    /// Recomputes the factor from the parameters (cycles per whole note).
    virtual void UpdateFactor() = 0;
    /// The phase offset in cycles: the Phase value when it exists, else 0.
    virtual double GetPhaseOffset() const = 0;

    /// Rate (cycles per sample) and phase (cycles, not wrapped) for a block. Nothing is written when
    /// the switch is off or the tempo is negative or not a number; the phase only while the host
    /// plays and the beat position is known.
    void ComputeRateAndPhase(const ZeAudioTimeInfo& time, double sampleRate, double& phaseOut, double& rateOut) const;
    /// Samples per cycle, truncated; 0 when the switch is off or the tempo is not above 0.
    int32_t GetCycleLengthInSamples(const ZeAudioTimeInfo& time, double sampleRate) const;

    /// The parameters whose controls the editor's "Sync" panel shows (Length, Type, Phase, Count,
    /// Modify as they exist), in panel order (at most kMaxPanelParameters); their number.
    static constexpr int32_t kMaxPanelParameters = 5;
    virtual int32_t GetPanelParameters(ZeValueParameter** out) = 0;

    bool IsOn() const noexcept { return Header.IsOn(); }
    double GetFactor() const noexcept { return LoadFactor(); }

    ZeGroupParameter Header;
    /// Cycles per whole note. UpdateFactor runs on the blocks' side and on the GUI side (an edit, a
    /// load): the factor is written and read whole, through relaxed atomic accesses.
    double Factor = -1.0;
    ZeString NameSuffix;
    /// Set once SetParameterOptions has put a group name in front of the header's name.
    bool HeaderPrefixed = false;

protected:
    double LoadFactor() const noexcept
    {
        return std::atomic_ref<double>(const_cast<double&>(Factor)).load(std::memory_order_relaxed);
    }
    void StoreFactor(double factor) noexcept
    {
        std::atomic_ref<double>(Factor).store(factor, std::memory_order_relaxed);
    }
    /// Sets up the header with its column count; registered with the owner when there is one.
    void SetupHeader(ZeAudioPluginBase* owner, int32_t columnCount);
    /// The header's "Enabled" record entry (written only when on; missing is off).
    void StoreHeader(ZeStoreContext& context);
    /// A name with the suffix appended ("base" + suffix).
    ZeString Suffixed(const char* base) const;
    /// One draw of the shared generator mapped into [0, 1).
    static double DrawUnit() noexcept;
};

/// Separate Length (15 entries) and Type (4 entries) lists, with optional Phase, Count and Modify.
class ZeHostSync : public ZeHostSyncBase
{
public:
    // Options bits, set by the owner before Setup.
    static constexpr uint8_t kPhase = 0x01;
    static constexpr uint8_t kCount = 0x02;     ///< Count with order value 110300
    static constexpr uint8_t kCountLate = 0x04; ///< Count with order value 160900 (kCount wins)
    static constexpr uint8_t kModify = 0x08;
    static constexpr uint8_t kShortLengths = 0x10; ///< Length shows the second label list

    static const char* const kLengthNames[15];
    static const char* const kShortLengthNames[15];
    static const char* const kTypeNames[4];

    void UpdateFactor() override;
    double GetPhaseOffset() const override;

    /// Sets up the header and the parameters the options ask for; without an owner they stay
    /// unregistered.
    void Setup(ZeAudioPluginBase* owner);
    /// Sets, on the header and every parameter: kept out of the editor's layout (hidden), Stored and
    /// Automatable; a non-empty prefix is put in front of the header's name.
    void SetParameterOptions(bool hidden, bool stored, bool automatable, const ZeString& prefix);
    /// Saves or loads the block's record: "Enabled", "Length" (index - 7), "Type", "Phase", "Count",
    /// "Modify", each written only when it differs from its neutral value.
    void Store(ZeStoreContext& context);
    /// Reads the length of older records ("parametersynclength": n + 4, "parametersynclength_":
    /// n + 3, the latter winning); true when either was found.
    bool LoadLegacyLength(ZeXMLElement& element);
    /// New random Length, Type and (when it exists) Phase from the shared generator.
    void Randomize();

    bool HasPhase() const noexcept { return (Options & kPhase) != 0; }
    bool HasCount() const noexcept { return (Options & (kCount | kCountLate)) != 0; }
    int32_t GetPanelParameters(ZeValueParameter** out) override;
    bool HasModify() const noexcept { return (Options & kModify) != 0; }

    ZeChoiceParameter Length;
    ZeChoiceParameter Type;
    ZeDoubleParameter Phase;
    ZeValueParameter_Int Count;
    ZeDoubleParameter Modify{ZeDoubleLaw::Plain};
    uint8_t Options = 0;
};

/// A sync block that stands for a value computed from it elsewhere (a rate or a delay time): the
/// value is read through a pointer that the owner sets (not owned).
class ZeTempoSyncValue : public ZeHostSync
{
public:
    /// The value pointed at while the "Sync" switch is on, else 0 (also without a pointer).
    double GetSyncedValue() const noexcept { return IsOn() && m_synced != nullptr ? *m_synced : 0.0; }
    void SetSyncedValue(const double* value) noexcept { m_synced = value; }

private:
    const double* m_synced = nullptr;
};

/// The sync of a rate that follows the host's tempo (cycles per sample).
class ZeTempoSyncRate final : public ZeTempoSyncValue
{
};

/// The sync of a delay time that follows the host's tempo.
class ZeTempoSyncDelay final : public ZeTempoSyncValue
{
};

/// One combined list of 60 lengths ("128", "128 tuplets", "128 dotted", "128 triplets", ...), with
/// optional Phase and Count.
class ZeHostSyncCombined : public ZeHostSyncBase
{
public:
    static constexpr uint8_t kPhase = 0x01;
    static constexpr uint8_t kCount = 0x02;

    static const char* const kCombinedNames[60];

    void UpdateFactor() override;
    double GetPhaseOffset() const override;
    void Setup(ZeAudioPluginBase* owner);
    /// "Enabled", "Length" (index - 28, always written), "Phase", "Count".
    void Store(ZeStoreContext& context);
    void Randomize();

    bool HasPhase() const noexcept { return (Options & kPhase) != 0; }
    bool HasCount() const noexcept { return (Options & kCount) != 0; }
    int32_t GetPanelParameters(ZeValueParameter** out) override;

    ZeChoiceParameter Length;
    ZeDoubleParameter Phase;
    ZeValueParameter_Int Count;
    uint8_t Options = 0;
};
