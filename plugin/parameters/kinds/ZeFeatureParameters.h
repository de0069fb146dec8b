// The value parameters that the feature objects embed (multiparameters, links, MIDI controllers,
// the arpeggiator, modulators, voice sources): quartic, square-law time, panning, +/-12, decibel
// levels and integer-with-"Off" kinds, and the MIDI channel binding. The filter frequencies are
// ZeFrequencyParameter's; the range ends that follow a target are ZeTargetRangeParameter's.
#pragma once

#include "bindings/ZeValueBindingEnum.h"
#include "plugin/parameters/ZeParameter.h"

#include <cstdint>

/// A range on the fourth-root position curve: position p stands for minimum + range x p^4, so that
/// the bottom of the range gets most of a control's travel. Shown through "{0.4}".
class ZeValueBinding_Quartic : public ZeValueBindingDouble
{
public:
    ZeValueBinding_Quartic(const ZeValueRef<double>& ref, double minimum, double maximum);
    double WarpPosition(double position) override;
    double UnwarpPosition(double position) override;
    void UnwarpPositions(double* positions, int32_t count) override;
    void UnwarpPositions(float* positions, int32_t count) override;

private:
    static double Fourth(double x) noexcept { return (x * x) * (x * x); }
};

/// 0..1 on a fourth-root position curve (position p = n^(1/4)), shown through "{0.4}".
class ZeValueParameter_Quartic : public ZeDoubleParameter
{
public:
    ZeValueParameter_Quartic();
};

/// Seconds 0..1 on a square-root position curve, shown and typed in milliseconds, with the time
/// bindings' edit panel.
class ZeValueParameter_SquareTime : public ZeDoubleParameter
{
public:
    ZeValueParameter_SquareTime();
};

/// -1 (left) .. 1 (right), typed in percent; the knob's arc starts in the middle.
class ZeValueParameter_Panning : public ZeDoubleParameter
{
public:
    ZeValueParameter_Panning();
};

/// -12..12 with a forced sign and two decimals ("{0;+.02}"); magnitudes below 1e-10 read "0". The
/// knob's arc starts in the middle.
class ZeValueParameter_PlusMinus12 : public ZeDoubleParameter
{
public:
    ZeValueParameter_PlusMinus12();
};

/// The decibel parameter (-24..24 dB, "{+0.2} dB", the decibel gain ramp) whose knob draws its arc
/// from the left end: for level ranges such as a follower's minimum and maximum.
class ZeValueParameter_Decibel2 : public ZeDecibelParameter
{
public:
    ZeValueParameter_Decibel2();
};

/// An integer range whose minimum reads "Off" (0..1 at first, default 0).
class ZeValueParameter_IntOff : public ZeValueParameter_Int
{
public:
    ZeValueParameter_IntOff();
};

/// The MIDI channel choice: 17 entries "All", "1" .. "16" over an outside index (0 all, else the
/// channel + 1). The index belongs to the caller and must outlive the binding.
class ZeValueBinding_MIDIChannel : public ZeValueBinding_NameList
{
public:
    explicit ZeValueBinding_MIDIChannel(const ZeValueRef<int32_t>& ref);
    static const char* const kChannelNames[17];
};
