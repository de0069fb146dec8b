// ZeSpectrumSmootherBank: spectrum smoothing whose strength varies along the array, and the array
// helpers of the analyzer and the spectrum comparison (linear resampling, sum of products, log
// spectral distance).
#pragma once

#include "core/containers/ZeArray.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeGaussianSmoother;

/// Smooths a spectrum with a strength that follows a shape across the array: each bin interpolates
/// between the outputs of the smoothers of the two strength levels around its position (the
/// shape's value at the bin, squared, times the level count - 1). The smoothers (weakest first)
/// are the caller's and are not owned. Calls may come from any thread; the positions are only read
/// or changed under the bank's lock ("Could not acquire lock." when it cannot be taken).
class ZeSpectrumSmootherBank
{
public:
    struct Arguments
    {
        const std::vector<ZeGaussianSmoother*>* smoothers = nullptr;
        const float* input = nullptr;
        int32_t count = 0;
        bool allowFFT = true;
    };

    ZeSpectrumSmootherBank();
    ~ZeSpectrumSmootherBank();
    ZeSpectrumSmootherBank(const ZeSpectrumSmootherBank&) = delete;
    ZeSpectrumSmootherBank& operator=(const ZeSpectrumSmootherBank&) = delete;

    /// Gives the bank its own strength levels between the narrowest and widest Gaussian widths (in
    /// bins): m = max(minimum, 1), M = max(m, maximum), e = ceil(log2(M / m)); with e above 0 there
    /// are e + 1 levels of width m + g^2 (M - m) / e^2 (g = 0 .. e), with e = 0 and m above 1 one level
    /// of width m, else none. Nothing when both widths are unchanged within 1e-10.
    void SetWidths(double minimum, double maximum);
    /// The levels SetWidths made (weakest first), for the arguments' smoother list.
    const std::vector<ZeGaussianSmoother*>& GetSmoothers() const noexcept { return m_levelPointers; }

    /// Smooths count bins of input into output (which may be the input).
    void ProcessGaussian(const float* input, float* output, int32_t count, const Arguments& arguments);
    /// The same without the FFT path of the smoothers.
    void ProcessDirect(const float* input, float* output, int32_t count, const Arguments& arguments);

    /// The strength across the array: x and y in 0..1.
    ZeEnvelope shape;

private:
    void Process(const float* input, float* output, int32_t count, const Arguments& arguments, bool allowFFT);

    ZeEnvelopeFunction m_shapeFunction;
    /// Per bin the fractional level; its count is the bin count last prepared.
    ZeAlignedArray<float> m_positions;
    std::vector<std::unique_ptr<ZeGaussianSmoother>> m_levels;
    std::vector<ZeGaussianSmoother*> m_levelPointers;
    double m_minimumWidth = -1.0;
    double m_maximumWidth = -1.0;
    ZeCriticalSectionLock m_lock;
};

/// Copies sourceCount values into targetCount values by linear interpolation (the arrays may be
/// the same; it then holds max of the two counts).
void ResampleLinear(const float* source, int32_t sourceCount, float* target, int32_t targetCount);
/// The sum of a[i] x b[i], each product in single precision, summed in double precision.
double SumOfProducts(const float* a, const float* b, int32_t count) noexcept;
/// The distance of two magnitude spectra: with a curve exponent g other than 1, the sum of
/// |s(a)^g - s(b)^g|^p over a log scale s from the floor (0) to 1; otherwise the sum of
/// |ln(max(floor, |a|) / max(floor, |b|))|^p.
float LogSpectralDistance(const float* a, const float* b, int32_t count, double exponent, double floor,
                          double curveExponent) noexcept;
