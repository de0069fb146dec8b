// Raw sample conversions and byte-order swaps.
#include "audio/files/ZeSampleConversions.h"

#include <cmath>
#include <limits>

double ExtendedToDouble(const uint8_t* p) noexcept
{
    const bool negative = (p[0] & 0x80) != 0;
    const int32_t exponent = ((p[0] & 0x7F) << 8) | p[1];
    // Each byte is widened to unsigned before its shift, since a promoted int shifted by 24 could
    // reach the sign bit.
    const uint32_t hi = (uint32_t{p[2]} << 24) | (uint32_t{p[3]} << 16) | (uint32_t{p[4]} << 8) | p[5];
    const uint32_t lo = (uint32_t{p[6]} << 24) | (uint32_t{p[7]} << 16) | (uint32_t{p[8]} << 8) | p[9];
    if (exponent == 0 && hi == 0 && lo == 0)
        return negative ? -0.0 : 0.0;
    if (exponent == 0x7FFF)
        return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    // The mantissa has an explicit integer bit, so hi weighs 2^(exponent - 16383 - 31) and lo 32
    // binary places less. For 44100, exponent 16398 and hi 0xAC440000 give hi * 2^-16 = 44100.
    const double value =
        std::ldexp(static_cast<double>(hi), exponent - 16414) + std::ldexp(static_cast<double>(lo), exponent - 16446);
    return negative ? -value : value;
}

void Int16ToFloatArray(float* dst, const int16_t* src, int32_t count) noexcept
{
    // A float holds every 16-bit integer exactly, so results stay whole numbers from -32768 to
    // 32767.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i]);
}

void IntToDoubleArray(double* dst, const int32_t* src, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<double>(src[i]);
}

void SwapBytes16(uint16_t* values, int32_t count) noexcept
{
    // The shifts work on int, so the cast must drop the high bits: 0x1234 gives 0x123412, then
    // 0x3412.
    for (int32_t i = 0; i < count; ++i)
        values[i] = static_cast<uint16_t>((values[i] >> 8) | (values[i] << 8));
}

void SwapBytes32(uint32_t* values, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = __builtin_bswap32(values[i]);
}
