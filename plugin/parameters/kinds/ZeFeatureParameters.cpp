/*
 * Sets up value parameters by giving each a binding that fixes its range, position curve and text.
 * The quartic binding converts between normalised values and control positions, with bulk versions
 * for whole buffers. Most bindings refer to the parameter's own m_value, so they are installed in
 * the constructor body, once that member exists.
 */
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "kernels/ZePowerKernels.h"
#include "plugin/parameters/bindings/ZeIntegerBindings.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZeValueBinding_Quartic::ZeValueBinding_Quartic(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
    m_format = "{0.4}";
}

double ZeValueBinding_Quartic::WarpPosition(double position)
{
    // Two square roots give the fourth root, so 0.0625 maps to 0.5. Negative input, and NaN too,
    // becomes 0 first, as the root of a negative number is NaN.
    return std::sqrt(std::sqrt(position > 0.0 ? position : 0.0));
}

double ZeValueBinding_Quartic::UnwarpPosition(double position)
{
    return Fourth(position);
}

void ZeValueBinding_Quartic::UnwarpPositions(double* positions, int32_t count)
{
    // Source and destination are the same buffer, so the positions are overwritten.
    raiseToFourthDouble(positions, positions, count);
}

void ZeValueBinding_Quartic::UnwarpPositions(float* positions, int32_t count)
{
    raiseToFourthFloat(positions, positions, count);
}

ZeValueParameter_Quartic::ZeValueParameter_Quartic()
{
    SetBinding(std::make_unique<ZeValueBinding_Quartic>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeValueParameter_SquareTime::ZeValueParameter_SquareTime()
{
    SetBinding(std::make_unique<ZeValueBinding_MillisecondsSqrt>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeValueParameter_Panning::ZeValueParameter_Panning()
{
    SetBinding(std::make_unique<ZeValueBindingPanorama>(ZeValueRef<double>(&m_value), -1.0, 1.0));
}

ZeValueParameter_PlusMinus12::ZeValueParameter_PlusMinus12()
{
    SetBinding(std::make_unique<ZeValueBindingPitch>(ZeValueRef<double>(&m_value), -12.0, 12.0));
}

ZeValueParameter_Decibel2::ZeValueParameter_Decibel2()
{
    SetReferencePosition(0.0);
}

ZeValueParameter_IntOff::ZeValueParameter_IntOff()
{
    SetIntBinding(
        std::make_unique<ZeValueBinding_IntMinimumText>(ZeValueRef<int32_t>(nullptr), 0, 1, ZeString("Off"), false),
        true);
}

// The entry's place is the index it stands for, so the order matters, and the length must match
// the 17 passed to the base class below.
const char* const ZeValueBinding_MIDIChannel::kChannelNames[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                                   "9",   "10", "11", "12", "13", "14", "15", "16"};

ZeValueBinding_MIDIChannel::ZeValueBinding_MIDIChannel(const ZeValueRef<int32_t>& ref)
    : ZeValueBinding_NameList(ref, kChannelNames, 17)
{
}
