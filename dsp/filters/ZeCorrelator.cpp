// ZeCorrelator: FFT cross-correlation and the peak search.
#include "dsp/filters/ZeCorrelator.h"

#include "core/numeric/ZeBits.h"
#include "dsp/ZeBlockVectors.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t ZeCorrelator::FindLag(const float* signal1, int32_t length1, const float* signal2, int32_t length2, float* peak,
                              int32_t maxLag)
{
    int32_t L = std::min(length1, length2);
    if (L < 1)
        return 0;
    if (L >= 3)
        L = static_cast<int32_t>(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(L)));
    fftLength = L;
    fft.SetSize(L);
    ze::detail::GrowFloats(workA, L);
    ze::detail::GrowFloats(workB, L);
    float* a = workA.Items();
    float* b = workB.Items();
    const int32_t half = L / 2;

    std::memset(a, 0, sizeof(float) * static_cast<size_t>(L));
    std::memcpy(a, signal1, sizeof(float) * static_cast<size_t>(std::min(half, length1)));
    std::reverse(a, a + half);
    fft.ForwardInPlace(a);

    std::memset(b, 0, sizeof(float) * static_cast<size_t>(L));
    std::memcpy(b, signal2, sizeof(float) * static_cast<size_t>(std::min(half, length2)));
    fft.ForwardInPlace(b);

    // Perm order: the two real end bins first, then the complex bins.
    a[0] *= b[0];
    if (L > 1)
        a[1] *= b[1];
    multiplyComplexFloat(a + 2, a + 2, b + 2, L / 2 - 1);
    fft.InverseInPlace(a);
    if (std::abs(scale - 1.0f) >= 1e-10f)
        convertScaleFloatToFloat(a, a, L, scale);

    const int32_t start = std::max(0, half - maxLag);
    const int32_t count = std::min(2 * maxLag + 1, L - start);
    int32_t index = -1;
    if (count > 0)
    {
        const float* window = a + start;
        // The first place of each extreme; a window of nothing but NaNs has neither, and takes its
        // first place.
        int32_t minIndex = 0, maxIndex = 0;
        minMaxIndexFloat(window, count, &minIndex, &maxIndex);
        index = std::abs(window[maxIndex]) > std::abs(window[minIndex]) ? maxIndex : minIndex;
    }
    if (peak)
        *peak = index >= 0 ? a[start + index] : 0.0f;
    return half - (start + index) - 1;
}

float* ZeFFTCorrelator::CorrelateValid(const float* x, int32_t nx, const float* y, int32_t ny, int32_t* count)
{
    *count = 0;
    if (nx < 1 || ny < 1 || ny > nx)
        return nullptr;
    int32_t m = nx + ny;
    if (m > 2)
        m = static_cast<int32_t>(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(m)));
    ze::detail::GrowFloats(work, 2 * m);
    float* a = work.Items();
    float* b = a + m;
    std::memset(a, 0, sizeof(float) * static_cast<size_t>(2 * m));
    std::memcpy(b + m - ny, y, sizeof(float) * static_cast<size_t>(ny));
    std::memcpy(a, x, sizeof(float) * static_cast<size_t>(nx));
    fft.SetSize(m);
    fft.ForwardInPlace(a);
    fft.ForwardInPlace(b);
    CorrelateSpectra(fft, a, b, m);
    // With y ending at 2M - 1, lag j of the valid correlation sits at M - ny - j (cyclically).
    *count = nx - ny + 1;
    float* result = b + m - nx;
    std::reverse(result, result + *count);
    return result;
}

void CorrelateSpectra(ZeFFT& fft, const float* conjugated, float* plain, int32_t m)
{
    // Perm order: the two real end bins first, then the complex bins.
    plain[0] *= conjugated[0];
    if (m > 1)
        plain[1] *= conjugated[1];
    multiplyConjugateComplexFloat(plain + 2, plain + 2, conjugated + 2, m / 2 - 1);
    fft.InverseInPlace(plain);
    const float scale = fft.GetInverseScale();
    if (std::abs(scale - 1.0f) >= 1e-10f)
        convertScaleFloatToFloat(plain, plain, m, scale);
}
