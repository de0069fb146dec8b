// Bindings of the editors' item panels and settings windows: seconds and decibels with fixed
// formats, and the drawer's pixel operations.
#pragma once

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"

/// Seconds on the square-law curve, shown with the format "{0.03}s".
class ZeValueBinding_Seconds final : public ZeSquareLawBinding<ZeValueBindingDouble>
{
public:
    ZeValueBinding_Seconds(const ZeValueRef<double>& ref, double minimum, double maximum);
};

/// A plain value in decibels, shown with the format "{+0.2} dB".
class ZeValueBinding_Decibels final : public ZeValueBindingDouble
{
public:
    ZeValueBinding_Decibels(const ZeValueRef<double>& ref, double minimum, double maximum);
};

/// One of the drawer's 27 pixel operations ("None", "AlphaBlend" ... "DarkenByContrast"), default
/// "AlphaBlend" (1) or the caller's. A layout's "default" is read as a number (clamped into the
/// list); "value" as a name.
class ZeValueBinding_PixelOperation : public ZeValueBindingEnum
{
public:
    explicit ZeValueBinding_PixelOperation(const ZeValueRef<int32_t>& ref);
    void Load(ZeXMLElement& element) override;

protected:
    ZeValueBinding_PixelOperation(const ZeValueRef<int32_t>& ref, int32_t defaultValue);
};

/// ZeValueBinding_PixelOperation with a default of the caller's.
class ZeValueBinding_PixelOperation_WithDefault final : public ZeValueBinding_PixelOperation
{
public:
    ZeValueBinding_PixelOperation_WithDefault(const ZeValueRef<int32_t>& ref, int32_t defaultValue)
        : ZeValueBinding_PixelOperation(ref, defaultValue)
    {
    }
};
