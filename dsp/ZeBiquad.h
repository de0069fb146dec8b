// ZeBiquad: the filter section of at most second order, its types, names and descriptions; the
// state-variable filter's coefficients.
#pragma once

#include "core/ZeString.h"

#include <cstdint>
#include <memory>

/// One recursive filter section, y = b0 x + b1 x1 + b2 x2 + c1 y1 + c2 y2, with coefficients from a
/// type, a gain in dB, a frequency, a sample rate and a quality factor. Setup throws
/// "Invalid filter type." (code 2) for a type outside 0 to 15. No lock: callers sharing a section
/// with another thread hold their own. Owns its cascade record.
struct ZeBiquad
{
    enum Type : int32_t
    {
        Peak,
        PeakAnalog,
        LowShelf,
        HighShelf,
        LowPass,
        HighPass,
        LowPass6,
        HighPass6,
        BandPass,
        Notch,
        AllPass,
        AllPass6,
        LowPass6Zero,
        HighPass6Zero,
        LowPass6Bilinear,
        HighPass6Bilinear,
    };

    double gain = 0;
    double frequency = 0;
    double sampleRate = 0;
    double q = 0;
    double b0 = 0;
    double c1 = 0;
    double b1 = 0;
    double c2 = 0;
    double b2 = 0;
    uint8_t changed = 0;
    uint8_t pairwise = 0;
    int32_t type = 0;
    double cosW = 0;
    double alpha = 0;
    double w = 0;
    /// Room for the prepared 24-double block matrix (filled by the block kernels).
    alignas(32) double blockMatrixStorage[24] = {};
    double* blockMatrix = nullptr;
    /// The fourth-order record of this section followed by another (GetCascade); owned.
    std::unique_ptr<double[]> cascade;

    void Setup(int32_t type, double gainDb, double frequency, double sampleRate, double q);
    /// The second-order half of Setup, given A = 10^(gain / 40).
    void SetupSecondOrder(double A);
    /// The complex response at the angular frequency omega (radians per sample).
    void GetResponse(double omega, double& re, double& im) const noexcept;
    /// The magnitude of the response at a frequency in Hz.
    double GetMagnitude(double frequencyHz) const noexcept;
    /// Runs the section over a block with a four-double state (x1, x2, y1, y2), in double precision.
    void Process(double state[4], const float* in, float* out, int32_t n) const noexcept;
    void ProcessDouble(double state[4], const double* in, double* out, int32_t n) const noexcept;
};

/// Two fitted curves mapping a double to 1..32 (kept as plain functions).
double ClampedPolynomial6(double x) noexcept;
double ClampedPolynomial5(double x) noexcept;

/// The display name of section types 0 to 11; empty outside.
const char* GetFilterTypeName(int32_t type) noexcept;
/// The icon key of section types 0 to 11 ("peak", "lowpass", ...); empty outside.
const char* GetFilterTypeIconKey(int32_t type) noexcept;
/// "Low-pass{separator}(24 dB/oct)" for n cascaded sections; the name alone for types without slope.
ZeString FilterTypeDescription(int32_t type, int32_t n, const ZeString& separator);
/// The same over the 18-entry extended table with its modifiers.
ZeString ExtendedFilterTypeDescription(int32_t index, int32_t n, const ZeString& separator);

/// Coefficients of the trapezoidal state-variable filter: integrator gains a1..a3 and the output mix
/// m0..m2 of input, band-pass and low-pass. Types: 0 bell, 1 low-pass, 2 high-pass, 3 band-pass,
/// 4 notch; any other passes the input.
struct ZeStateVariableFilter
{
    double a1 = 0, a2 = 0, a3 = 0;
    double m0 = 1, m1 = 0, m2 = 0;

    static void Setup(ZeStateVariableFilter& coefficients, int32_t type, double gainDb, double frequency,
                      double sampleRate, double q) noexcept;
    /// One sample through the filter with the two states.
    double Tick(double x, double& s1, double& s2) const noexcept;
};
