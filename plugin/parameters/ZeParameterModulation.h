// ZeParameterModulation: a parameter's additive modulation slots and their block forms.
#pragma once

#include "synthesis/ZeVoiceContext.h"

#include <cstdint>
#include <vector>

class ZeControl;
class ZeModulationButton;
class ZeModulationMeterButton;
class ZeValueParameter;
struct ZeStoreContext;

/// A source of modulation for one voice over a block: writes n values (unit amounts, typically
/// -1..1) into out. Implemented by modulators and by tests; not owned by the slots that use it.
class ZeModulationSource
{
public:
    virtual ~ZeModulationSource() = default;
    virtual void Render(const ZeVoiceContext* context, float* out, int32_t n) noexcept = 0;
};

/// The modulation of one parameter: an enable flag, additive slots (a source scaled by an amount),
/// a circular mode that wraps into 0..1 instead of clamping, and a domain (1: frequency on the
/// logarithmic 20 Hz .. 20 kHz axis, where one unit moves the frequency by 10 kHz; otherwise
/// linear). Owned by its parameter. The block forms run on the audio thread, take no lock and
/// allocate nothing (the summed modulation lives on the stack, 1024 samples at a time).
/// The editor's "Modulation" buttons (GUI thread) belong to their parents; the modulation only
/// points at them, each button clears its pointer when destroyed, and a modulation destroyed first
/// makes its buttons forget it.
class ZeParameterModulation
{
public:
    ZeParameterModulation() = default;
    ZeParameterModulation(const ZeParameterModulation&) = delete;
    ZeParameterModulation& operator=(const ZeParameterModulation&) = delete;
    virtual ~ZeParameterModulation();

    struct Slot
    {
        ZeModulationSource* source = nullptr; ///< not owned
        float amount = 0.0f;
    };

    static constexpr int32_t kFrequencyDomain = 1;

    /// The summed modulation of the voice for a block: out[i] = sum of amount x source over the
    /// slots in use (0 without any).
    void ComputeModulationBuffer(const ZeVoiceContext* context, float* out, int32_t n) const noexcept;
    /// True while analog drift moves the value besides the slots (the drift of the owner's engine:
    /// on, not suspended, and an amount above 1e-8); this class has no drift of its own.
    virtual bool IsDriftActive() const noexcept { return false; }
    /// Whether the block forms would change anything: enabled, and a slot in use or active drift.
    bool IsActive() const noexcept { return enabled && (count >= 1 || IsDriftActive()); }
    /// Adds the voice's modulation to a block of normalised values in place (see the domains), then
    /// wraps (circular) or clamps them into 0..1. Nothing when not active.
    void ProcessBuffer(const ZeVoiceContext* context, float* values, int32_t n) const noexcept;
    /// ProcessBuffer over double-precision values.
    void ProcessBufferDouble(const ZeVoiceContext* context, double* values, int32_t n) const noexcept;
    /// One normalised value moved by the voice's modulation now (the sources' first value of a
    /// block), with the block form's domains, wrap and clamp; x itself when not active.
    double ApplyToValue(double x, const ZeVoiceContext* context) const noexcept;

    /// Saves or loads the settings on the context's element (the parameter's "MOD" sub-element):
    /// "Enabled" (written when off; on when missing), "Circular" (written when on) and "Domain" (its
    /// name, written when not 0; a name not found reads as 0). Nothing is reported.
    void Store(ZeStoreContext& context);

    // ---- editor buttons (ZeParameterModulation_Buttons.cpp) ----
    /// The small "Modulation" button of the parameter under the parent (owned by the parent), kept as
    /// the small button. compact asks for the small form of its depth display.
    ZeModulationButton* CreateButton(ZeControl* parent, ZeValueParameter* parameter, bool compact);
    /// The large "Modulation" button, drawn over a value display, kept as the large button.
    ZeModulationMeterButton* CreateLargeButton(ZeControl* parent, ZeValueParameter* parameter, bool compact);
    /// Forgets both buttons (they were destroyed elsewhere).
    void ForgetButtons() noexcept;
    /// Forgets the control when it is one of the two buttons.
    void ForgetButton(const ZeControl* button) noexcept;
    ZeModulationButton* GetButton() const noexcept { return m_button; }
    ZeModulationMeterButton* GetLargeButton() const noexcept { return m_largeButton; }

    bool enabled = false;
    bool circular = false;
    /// The number of slots in use (the first count entries of slots).
    int32_t count = 0;
    int32_t domain = 0;
    std::vector<Slot> slots;

private:
    ZeModulationButton* m_button = nullptr;
    ZeModulationMeterButton* m_largeButton = nullptr;
};
