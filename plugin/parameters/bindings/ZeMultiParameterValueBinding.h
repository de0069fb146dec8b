// ZeMultiParameterValueBinding: the value binding of a multiparameter, whose typed texts follow the
// multiparameter's value mode.
#pragma once

#include "bindings/ZeValueBinding.h"

/// A floating binding over a multiparameter's value whose text conversion is the multiparameter's
/// own (its value mode decides what a typed text means). The multiparameter holds one for its
/// controls and its editor builds another; both reach the conversion through the owner interface,
/// which the multiparameter implements. The owner is not owned and must outlive the binding.
class ZeMultiParameterValueBinding : public ZeValueBindingDouble
{
public:
    /// What the binding asks of its multiparameter.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /// The value a typed text stands for in the multiparameter's value mode.
        virtual double TextToValue(const ZeString& text) = 0;
        /// The text of a value in the multiparameter's value mode; empty: the plain number.
        virtual ZeString ValueToText(double /*value*/) { return ZeString(); }
        /// Adds the unit's helper panel to the value's entry dialog (the dialog owns it); nothing here.
        virtual void AddValueEntryHelper(ZeControl& /*dialog*/) {}
    };

    ZeMultiParameterValueBinding(const ZeValueRef<double>& ref, double minimum, double maximum, double defaultValue,
                                 Owner* owner);

    /// The owner's conversion of the text (0 without an owner).
    double TextToValue(const ZeString& text);
    /// Takes the text's value unless it is not a number or lies within 1e-10 of the bound value
    /// (false, nothing changed); a value outside the range is stored as the range end. True when
    /// stored.
    bool SetText(const ZeString& text) override;
    double TextToNormalized(const ZeString& text) override;
    /// The owner's text of the value (the plain number when it has none).
    ZeString FormatValue(double value) override;
    /// The owner's helper panel for the unit of its value text.
    void PrepareEditDialog(ZeControl& dialog) override;

    Owner* GetOwner() const noexcept { return m_owner; }

private:
    Owner* m_owner;
};
