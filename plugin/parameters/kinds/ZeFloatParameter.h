// ZeValueParameter_Float: a floating parameter kept in single precision (the harmonics and other
// large blocks of values), stored and compared in double precision.
#pragma once

#include "plugin/parameters/ZeParameter.h"

#include <memory>

/// A floating parameter whose control value (in the binding) and processing value are floats, on
/// its own storage or on outside variables (the caller's, which must outlive it). Stored like the
/// double kind: written when it differs from the default by 1e-10 or more, loaded clamped (upper
/// bound first). Threads: as every parameter.
class ZeValueParameter_Float : public ZeValueParameter
{
public:
    ZeValueParameter_Float();
    ~ZeValueParameter_Float() override;

    int32_t GetKind() const override { return 1; }
    ZeValueBinding* GetBinding() override;
    void ApplyNormalizedValue(double position) override;
    bool SetNormalizedValue(double position) override;
    double GetNormalisedProcessingValue() override;
    double GetNormalisedValue() override;
    void Snapshot() override;
    double GetNormalisedDefault() override;
    void Refresh() override;
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;
    void Store(ZeStoreContext& context, bool force) override;

    /// Names the parameter, sets the range (the smaller end first) and the default (value = default).
    void SetupRange_Float(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                          const ZeString& help, float minimum, float maximum, float defaultValue);
    /// A parameter kept out of every store over outside variables (null: its own); the order value
    /// becomes the larger of the given one and the owner's; the listener and the event, when given,
    /// follow every change; counted: whether the host-parameter list counts it (the Automatable flag).
    void SetupHidden_Float(ZeAudioPluginBase* owner, const ZeString& name, float* bound, float* value,
                           const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event, bool counted,
                           int32_t order);
    /// Binds the control value and the processing value to outside variables (null: its own).
    void BindStorage(float* bound, float* value) noexcept;

    float GetValue() const noexcept { return *m_binding->GetTarget(); }
    float GetProcessingValue() const noexcept { return *m_working; }
    float GetMinimum() const noexcept { return m_binding->GetMinimum(); }
    float GetMaximum() const noexcept { return m_binding->GetMaximum(); }
    float GetDefault() const noexcept { return m_binding->GetDefault(); }
    /// Writes the control value (clamped by the binding); true when it changed.
    bool SetValue(float value) { return m_binding->SetValue(value); }

private:
    float m_value = 0.0f;
    float m_processingValue = 0.0f;
    float* m_working = &m_processingValue;
    std::unique_ptr<ZeValueBindingFloat> m_binding;
};
