#include "dsp/spectral/ZeMinimumPhase.h"

#include "core/ZeException.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The spectrum of a real response is conjugate-symmetric, so the whole method runs on the real
// transform's packed half spectrum: the log magnitude is real and even, its inverse (the real
// cepstrum) is real, and so is the folded cepstrum whose exponentiated spectrum gives the result.

void ZeMinimumPhase::Convert(const float* source, int32_t sourceLength, float* destination, int32_t destinationLength)
{
    if (sourceLength <= 0 || destinationLength < sourceLength)
        return;
    if (destinationLength > kMaxLength)
        throw ZeException(ZeString(), ZeString("Impulse response is too long to process."));
    // Twice the destination would hold the response, but the cepstrum of a response with deep
    // spectral dips is long and folds back onto itself: the transform is made eight times the
    // destination (at most 2^24 points) so that the magnitude is kept to about 1e-6 of its peak.
    int32_t n = 2;
    while (n < 2 * destinationLength)
        n *= 2;
    while (n < 8 * destinationLength && n < (1 << 24))
        n *= 2;
    m_work.resize(static_cast<size_t>(n));
    double* c = m_work.data();
    std::fill(c, c + n, 0.0);
    convertScaleFloatToDouble(c, source, sourceLength, 1.0);
    m_fft.SetDivideInverse(true);
    m_fft.SetSize(n);
    m_fft.ForwardInPlace(c);

    // Log magnitude, floored at 1e-10 (a spectral zero does not fail), into r[0..h]: DC first, the
    // complex bins 1..h-1 by their magnitudes, Nyquist last. Then back into the packed layout, the
    // imaginary parts zero.
    const int32_t h = n / 2;
    m_magnitudes.resize(static_cast<size_t>(h) + 1);
    double* r = m_magnitudes.data();
    r[0] = std::fabs(c[0]);
    r[h] = std::fabs(c[1]);
    magnitudesOfPairsDouble(r + 1, c + 2, h - 1);
    clampDouble(r, r, h + 1, 1e-10, std::numeric_limits<double>::infinity());
    logDouble(r, r, h + 1);
    c[0] = r[0];
    c[1] = r[h];
    for (int32_t k = 1; k < h; ++k)
    {
        c[2 * k] = r[k];
        c[2 * k + 1] = 0.0;
    }
    m_fft.InverseInPlace(c);

    // Fold the cepstrum onto the positive quefrencies.
    scaleConvertDoubleToDouble(c + 1, c + 1, h - 1, 2.0);
    std::fill(c + n / 2, c + n, 0.0);
    m_fft.ForwardInPlace(c);

    c[0] = std::exp(c[0]);
    c[1] = std::exp(c[1]);
    for (int32_t k = 2; k < n; k += 2)
    {
        const double m = std::exp(c[k]);
        const double phase = c[k + 1];
        c[k] = m * std::cos(phase);
        c[k + 1] = m * std::sin(phase);
    }
    m_fft.InverseInPlace(c);
    scaleConvertDoubleToFloat(destination, c, destinationLength, 1.0);
}
