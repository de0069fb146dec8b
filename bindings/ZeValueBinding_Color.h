// ZeValueBinding_Color: the binding of a 32-bit colour, stored as its hexadecimal text RRGGBBAA.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "core/ZeColor.h"

/// A colour binding named "value": its own colour, or an outside colour it was moved to, with a
/// default of opaque white (all four bytes 255). Always saved, as the colour's text RRGGBBAA: it is
/// never at its default, and its reset always reports a change. A typed or stored text is read as
/// ZeColor::FromHexString reads it; a missing one on loading resets the colour to the default.
/// The colour has no position scale: it is edited through colour-select buttons on its storage.
///
/// The outside colour belongs to the caller and must outlive the binding. GUI thread.
class ZeValueBinding_Color : public ZeValueBinding
{
public:
    /// Own storage: value and default opaque white.
    ZeValueBinding_Color();

    /// Moves the binding onto the caller's colour (null: back to its own); the default stays.
    void SetTarget(ZeColor* color) noexcept;
    ZeColor* GetTarget() const noexcept { return m_target; }
    ZeColor GetValue() const noexcept { return *m_target; }
    /// Writes the colour; true when it changed.
    bool SetValue(ZeColor color) noexcept;
    ZeColor GetDefault() const noexcept { return m_default; }
    void SetDefault(ZeColor color) noexcept { m_default = color; }

    ZeString GetValueString() override;
    void SetValueString(const ZeString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() override;
    ZeString GetValueText() override;
    /// Reads RRGGBBAA or RRGGBB (opaque), with or without a leading '#'.
    bool SetText(const ZeString& text) override;
    void Validate() override {}
    double GetNormalized() override { return 0.0; }
    bool SetNormalized(double position) override;
    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;

private:
    ZeColor m_own;
    ZeColor* m_target = &m_own;
    ZeColor m_default;
};
