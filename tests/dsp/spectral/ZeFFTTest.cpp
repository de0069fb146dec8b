// Tests of the real FFT: accuracy against a double-precision reference, Perm layout, inverse scaling
// and tier agreement.
#include "dsp/spectral/ZeFFT.h"

#include "kernels/ZeFFTKernels.h"
#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using Complex = std::complex<double>;

/// The DFT of real x in double precision: direct for small sizes, recursive radix-2 with exactly
/// computed twiddles above (both accurate to about 1e-15 relative).
std::vector<Complex> ReferenceDFT(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<Complex> out(n);
    if (n <= 64)
    {
        for (size_t k = 0; k < n; ++k)
        {
            Complex sum = 0;
            for (size_t j = 0; j < n; ++j)
                sum += x[j] * std::polar(1.0, -2.0 * M_PI * static_cast<double>((j * k) % n) / static_cast<double>(n));
            out[k] = sum;
        }
        return out;
    }
    std::vector<double> even(n / 2), odd(n / 2);
    for (size_t j = 0; j < n / 2; ++j)
    {
        even[j] = x[2 * j];
        odd[j] = x[2 * j + 1];
    }
    const std::vector<Complex> e = ReferenceDFT(even);
    const std::vector<Complex> o = ReferenceDFT(odd);
    for (size_t k = 0; k < n / 2; ++k)
    {
        const Complex t = std::polar(1.0, -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n)) * o[k];
        out[k] = e[k] + t;
        out[k + n / 2] = e[k] - t;
    }
    return out;
}

/// The Perm packing of a real signal's spectrum.
std::vector<double> ToPerm(const std::vector<Complex>& spectrum)
{
    const size_t n = spectrum.size();
    std::vector<double> perm(n);
    perm[0] = spectrum[0].real();
    perm[1] = spectrum[n / 2].real();
    for (size_t k = 1; k < n / 2; ++k)
    {
        perm[2 * k] = spectrum[k].real();
        perm[2 * k + 1] = spectrum[k].imag();
    }
    return perm;
}

double FFTRelativeRms(const std::vector<float>& got, const std::vector<double>& want)
{
    double err = 0, ref = 0;
    for (size_t i = 0; i < want.size(); ++i)
    {
        err += (got[i] - want[i]) * (got[i] - want[i]);
        ref += want[i] * want[i];
    }
    return std::sqrt(err / ref);
}

std::vector<float> RandomSignal(uint32_t seed, int32_t n)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = uniform(rng);
    return x;
}
/// FNV-1a over the bits of the forward transform, the dividing inverse of the spectrum and the
/// non-dividing inverse of the signal (read as a Perm spectrum), at every size from 2 to 65,536.
uint64_t TransformChecksum()
{
    uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash](const std::vector<float>& v)
    {
        for (float f : v)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof(bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
    };
    for (int32_t order = 1; order <= 16; ++order)
    {
        const int32_t n = 1 << order;
        std::vector<float> x(static_cast<size_t>(n));
        uint32_t state = 12345u + static_cast<uint32_t>(order);
        for (float& v : x)
        {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
        }
        ZeFFT fft;
        fft.SetSize(n);
        ZeFFT raw;
        raw.SetDivideInverse(false);
        raw.SetSize(n);
        std::vector<float> spectrum(x.size()), back(x.size());
        fft.Forward(x.data(), spectrum.data());
        add(spectrum);
        fft.Inverse(spectrum.data(), back.data());
        add(back);
        raw.Inverse(x.data(), back.data());
        add(back);
    }
    return hash;
}
} // namespace

TEST(ZeFFTTest, ForwardMatchesDoublePrecisionReferenceAtEverySize)
{
    for (int32_t order = 1; order <= 16; ++order)
    {
        const int32_t n = 1 << order;
        SCOPED_TRACE(n);
        const std::vector<float> x = RandomSignal(1000u + static_cast<uint32_t>(order), n);
        const std::vector<double> want = ToPerm(ReferenceDFT(std::vector<double>(x.begin(), x.end())));

        ZeFFT fft;
        fft.SetSize(n);
        EXPECT_EQ(fft.GetOrder(), order);
        std::vector<float> spectrum(x.size());
        fft.Forward(x.data(), spectrum.data());
        EXPECT_LT(FFTRelativeRms(spectrum, want), 1e-6);

        // In place gives the same bits.
        std::vector<float> inPlace = x;
        fft.ForwardInPlace(inPlace.data());
        EXPECT_EQ(inPlace, spectrum);

        // The inverse divided by N returns the input.
        fft.InverseInPlace(inPlace.data());
        EXPECT_LT(FFTRelativeRms(inPlace, std::vector<double>(x.begin(), x.end())), 1e-6);
    }
}

TEST(ZeFFTTest, PermOrderOfAKnownSpectrum)
{
    // x = delta at 1 plus a constant 0.5: X[k] = 0.5·N·[k == 0] + exp(-2πik/8).
    std::vector<float> x = {0.5f, 1.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    ZeFFT fft;
    fft.SetSize(8);
    fft.ForwardInPlace(x.data());
    const double h = std::sqrt(0.5);
    const double want[] = {5.0, -1.0, h, -h, 0.0, -1.0, -h, -h};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(x[i], want[i], 1e-6) << i;

    ZeFFT two;
    two.SetSize(2);
    float pair[] = {3.0f, 1.0f};
    two.ForwardInPlace(pair);
    EXPECT_EQ(pair[0], 4.0f);
    EXPECT_EQ(pair[1], 2.0f);
    two.InverseInPlace(pair);
    EXPECT_EQ(pair[0], 3.0f);
    EXPECT_EQ(pair[1], 1.0f);
}

TEST(ZeFFTTest, DivideFlagTakesEffectWhenTheSizeChanges)
{
    const std::vector<float> x = RandomSignal(7, 64);
    ZeFFT fft;
    fft.SetDivideInverse(false);
    fft.SetSize(64);
    std::vector<float> y(64);
    fft.Forward(x.data(), y.data());
    fft.InverseInPlace(y.data());
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(y[i], 64.0f * x[i], 1e-4) << i;

    // Setting the flag alone changes nothing until SetSize rebuilds the transform.
    fft.SetDivideInverse(true);
    fft.SetSize(64);
    fft.Forward(x.data(), y.data());
    fft.InverseInPlace(y.data());
    EXPECT_NEAR(y[5], 64.0f * x[5], 1e-4);
    fft.SetSize(0);
    EXPECT_EQ(fft.GetWorkBufferSize(), 0);
    fft.SetSize(64);
    fft.Forward(x.data(), y.data());
    fft.InverseInPlace(y.data());
    EXPECT_NEAR(y[5], x[5], 1e-6);
}

TEST(ZeFFTTest, SizesBetweenPowersOfTwoUseTheLowerOne)
{
    ZeFFT fft;
    fft.SetSize(1000);
    EXPECT_EQ(fft.GetSize(), 1000);
    EXPECT_EQ(fft.GetOrder(), 9);
    // 512 points are transformed; the rest of the array is left alone.
    std::vector<float> x = RandomSignal(3, 1000);
    const std::vector<float> before = x;
    fft.ForwardInPlace(x.data());
    EXPECT_TRUE(std::equal(x.begin() + 512, x.end(), before.begin() + 512));
    const std::vector<double> want = ToPerm(ReferenceDFT(std::vector<double>(before.begin(), before.begin() + 512)));
    EXPECT_LT(FFTRelativeRms(std::vector<float>(x.begin(), x.begin() + 512), want), 1e-6);

    // A transform of size 0 does nothing.
    ZeFFT none;
    none.SetSize(0);
    float one = 2.0f;
    none.ForwardInPlace(&one);
    EXPECT_EQ(one, 2.0f);
}

TEST(ZeFFTTest, TiersAgree)
{
    // The count picks the half size; every tier transforms the same seeded data (specials included).
    const auto run = [](auto call)
    {
        return [call](auto entry, std::mt19937& rng, int32_t count)
        {
            const int32_t half = 1 << ((count < 0 ? -count : count) % 13);
            std::vector<float> tables(static_cast<size_t>(ZeFFTTableFloats(half)));
            ZeFFTBuildTables(tables.data(), half);
            std::vector<float> data = ZeKernelBuffer<float>(rng, 2 * half);
            std::vector<float> work(static_cast<size_t>(ZeFFTWorkFloats(half)));
            call(entry, data.data(), half, tables.data(), work.data());
            ZeKernelBytes bytes;
            bytes.Add(data);
            return bytes;
        };
    };
    ZeExpectSameOnEveryTier(realFFTForwardPerm, run([](auto entry, float* d, int32_t h, const float* t, float* w)
                                                    { entry(d, d, h, t, w); }));
    ZeExpectSameOnEveryTier(realFFTInversePerm, run([](auto entry, float* d, int32_t h, const float* t, float* w)
                                                    { entry(d, d, h, t, w, 0.25f); }));
}

TEST(ZeFFTTest, TablesFillExactlyTheirSize)
{
    // Every float of the tables is written, none beyond; the inverse's blocks of cosines and sines
    // hold the very values of the two arrays at the start, from the smallest size that has them.
    const uint32_t unwritten = 0x7fc0a5a5u;
    for (int32_t half = 1; half <= 8192; half *= 2)
    {
        SCOPED_TRACE(half);
        const size_t count = static_cast<size_t>(ZeFFTTableFloats(half));
        std::vector<uint32_t> bits(count + 8, unwritten);
        ZeFFTBuildTables(reinterpret_cast<float*>(bits.data()), half);
        size_t left = 0;
        for (size_t i = 0; i < count; ++i)
            left += bits[i] == unwritten;
        EXPECT_EQ(left, 0u);
        for (size_t i = count; i < bits.size(); ++i)
            EXPECT_EQ(bits[i], unwritten);
        const int64_t blocks = ZeFFTInverseBlocks(half);
        EXPECT_EQ(blocks >= 0, half >= 32);
        if (blocks < 0)
            continue;
        const int32_t q = half / 4;
        for (int32_t k = 0; k < half; k += 7)
        {
            const int32_t p = k % q;
            const size_t at = static_cast<size_t>(blocks + 64 * (p / 8) + 16 * (k / q) + p % 8);
            EXPECT_EQ(bits[at], bits[static_cast<size_t>(k)]);
            EXPECT_EQ(bits[at + 8], bits[static_cast<size_t>(half + k)]);
        }
    }
}

TEST(ZeFFTTest, ResultsKeepTheirBits)
{
    // The transforms' results are part of what callers store and compare: a faster schedule of the
    // same butterflies must give the very same bits (every tier alike, see TiersAgree).
    EXPECT_EQ(TransformChecksum(), 0xd4489d55023a1c8full);
}

TEST(ZeFFTTest, LinearPhaseKernelOfAUnitImpulseIsACentredImpulse)
{
    ZeFFT fft;
    std::vector<float> kernel(64, 0.0f);
    kernel[0] = 1.0f;
    fft.MakeLinearPhaseKernel(kernel.data(), 64, kernel.data(), 64);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_NEAR(kernel[static_cast<size_t>(i)], i == 32 ? 1.0f : 0.0f, 1e-6f) << i;
}

TEST(ZeFFTTest, LinearPhaseKernelKeepsMagnitudesAndTheSignOfDC)
{
    // A negative DC keeps its sign in bin 0: the kernel sums to the response's sum.
    ZeFFT fft;
    const std::vector<float> response = {-0.5f, -0.25f, -0.125f};
    std::vector<float> kernel(16, 7.0f);
    fft.MakeLinearPhaseKernel(response.data(), 3, kernel.data(), 16);
    double sum = 0.0;
    for (float v : kernel)
        sum += v;
    EXPECT_NEAR(sum, -0.875, 1e-5);
    // Symmetric around sample 8, and its spectrum's magnitudes are the response's (missing samples
    // count as zeros).
    for (int32_t i = 1; i < 8; ++i)
        EXPECT_NEAR(kernel[static_cast<size_t>(8 + i)], kernel[static_cast<size_t>(8 - i)], 1e-6f);
    std::vector<float> a(kernel), b(16, 0.0f);
    std::copy(response.begin(), response.end(), b.begin());
    ZeFFT check;
    check.SetSize(16);
    check.ForwardInPlace(a.data());
    check.ForwardInPlace(b.data());
    for (int32_t k = 1; k < 8; ++k)
        EXPECT_NEAR(std::hypot(a[2 * k], a[2 * k + 1]), std::hypot(b[2 * k], b[2 * k + 1]), 1e-5) << k;
}
