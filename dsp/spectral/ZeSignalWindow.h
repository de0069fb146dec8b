// Window functions for block analysis and resynthesis: a table of values with its sum and energy.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// I0(x), the zeroth-order modified Bessel function of the first kind, by its power series in double
/// precision: terms ((x/2)^k / k!)^2 are added until one falls below 1e-8 of the running sum, at
/// most 25 of them.
double BesselI0(double x) noexcept;

/// w[k] = 0.5 - 0.5 cos(2 pi (k + 1) / N), k = 0 .. N - 1: a periodic Hann window whose first value is
/// above 0 and whose last is 0 (computed in double).
void FillHannWindow(float* w, int32_t n) noexcept;

/// The table of one of nine window types (0 rectangular, 1 Hamming, 2 Hann, 3 Blackman, 4 sine,
/// 5 sinc, 6 Bartlett, 7 Gaussian, 8 Kaiser), optionally complemented so that two windows half a
/// table apart add up to one. Keeps the sum and the sum of squares of its values. The table is
/// 32-byte aligned. One thread at a time; Build throws ZeException for an unknown type.
class ZeSignalWindow
{
public:
    ZeSignalWindow() noexcept = default;

    /// Build, but only when the size or the type differs from the stored ones (the complement flag
    /// alone never rebuilds).
    void Set(int32_t size, int32_t type, bool complement);
    /// Rebuilds the table. A type above 8 raises "Unknown signal window type." once the table has
    /// been resized; the type and size then hold the rejected values.
    void Build(int32_t size, int32_t type, bool complement);

    const float* GetTable() const noexcept { return m_table.Items(); }
    int32_t GetType() const noexcept { return m_type; }
    int32_t GetSize() const noexcept { return m_size; }
    float GetSum() const noexcept { return m_sum; }
    float GetSumOfSquares() const noexcept { return m_sumOfSquares; }
    /// Stop-band attenuation of the Kaiser window in dB; beta = 0.1102 (A - 8.7) from 20 dB up.
    double GetKaiserAttenuation() const noexcept { return m_kaiserAttenuation; }
    void SetKaiserAttenuation(double decibels) noexcept { m_kaiserAttenuation = decibels; }

private:
    ZeAlignedArray<float> m_table;
    int32_t m_type = 0;
    int32_t m_size = 0;
    float m_sum = 0.0f;
    float m_sumOfSquares = 0.0f;
    double m_kaiserAttenuation = 170.0;
};
