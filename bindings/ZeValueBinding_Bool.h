// ZeValueBinding_Bool and ZeValueBinding_StdFont: a check box's on/off state and a standard font index
// as named values, written under their keys only when they differ from their defaults.
#pragma once

#include "bindings/ZeValueBindingEnum.h"

#include <cstdint>

/// An on/off value named "value" over a check box's state byte (0 off, anything else on) or its own
/// byte, with a default. Text form "0" / "1"; a text reads as on when it is not empty and does not
/// start with '0'. Two positions (off 0, on 1).
///
/// The outside byte belongs to the caller and must outlive the binding. GUI thread.
class ZeValueBinding_Bool : public ZeValueBinding
{
public:
    /// Own storage holding the default.
    explicit ZeValueBinding_Bool(bool defaultValue);
    /// The caller's byte (null: own storage holding the default); the byte keeps its value.
    ZeValueBinding_Bool(uint8_t* outside, bool defaultValue);

    /// The byte a check box binds (ZeCheckStateReference::Outside).
    uint8_t* GetTarget() const noexcept { return m_target; }
    bool GetValue() const noexcept { return *m_target != 0; }
    /// Writes the value as 0 or 1; true when it changed.
    bool SetValue(bool value) noexcept;
    bool GetDefault() const noexcept { return m_default; }
    void SetDefault(bool value) noexcept { m_default = value; }

    ZeString GetValueString() override;
    void SetValueString(const ZeString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() override;
    ZeString GetValueText() override;
    bool SetText(const ZeString& text) override;
    /// A state byte other than 0 and 1 (a third check state) counts as on: it becomes 1 and the
    /// binding is marked changed.
    void Validate() override;
    /// Set by a Validate that rewrote the byte; the owner clears it once it has taken the change.
    bool changed = false;
    double GetNormalized() override;
    bool SetNormalized(double position) override;
    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;
    int32_t GetCount() override { return 2; }

private:
    uint8_t m_own = 0;
    uint8_t* m_target = &m_own;
    bool m_default;
};

/// A standard font index 0 to 7 shown, typed and stored as its keyword ("normal", "bold", "italic",
/// "small", "large1" ... "large4"), with a default of its own.
class ZeValueBinding_StdFont final : public ZeValueBindingEnum
{
public:
    /// The variable (or own storage) keeps its value, validated into 0 to 7.
    ZeValueBinding_StdFont(const ZeValueRef<int32_t>& ref, int32_t defaultIndex);
    /// The index clamped to 0 to 7; the value stays.
    void SetDefault(int32_t index) noexcept;
};
