// Tests of ZeGaussianSmoother: the kernel for a width and blend, and the edge-extended smoothing.
#include "dsp/ZeGaussianSmoother.h"

#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePowerKernels.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

// Checks the smoother against formulas and sums worked out in the tests themselves. SetWidth
// builds a symmetric kernel of 2n + 1 taps with its centre at index n, and Process or
// ProcessPeriodic then applies it, directly or by FFT as the last argument says. The plain form
// repeats the end samples beyond the edges, the periodic form wraps around. Both are held to a
// tolerance against a plain double sum, while the taps and the seeded outputs must match bit for
// bit, so even a reordering of float operations can fail here.
TEST(ZeGaussianSmootherTest, KernelShapes)
{
    struct Case
    {
        const char* name;
        double width, blend;
        int32_t n;
    };
    // In these cases n is the width rounded up, so 2.5 gives 3. A blend of 1 replaces the bell by
    // a constant, which for n = 3 means seven taps of 1/7 each.
    const Case cases[] = {
        {"width 2", 2.0, 0.0, 2}, {"width 2.5", 2.5, 0.0, 3}, {"box", 3.0, 1.0, 3}, {"wide", 40.0, 0.3, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGaussianSmoother s;
        s.SetWidth(c.width, c.blend);
        ASSERT_EQ(s.GetHalfWidth(), c.n);
        const float* taps = s.GetTaps();
        double sum = 0.0;
        for (int32_t i = 0; i <= 2 * c.n; ++i)
            sum += taps[i];
        EXPECT_NEAR(sum, 1.0, 1e-6);
        for (int32_t k = 1; k <= c.n; ++k)
        {
            EXPECT_EQ(taps[c.n - k], taps[c.n + k]);
            // Dividing by the centre tap takes the normalisation out, leaving the shape alone. For
            // width 2.5 and k = 3 the exponent is -(6 / 2.5)^2 = -5.76, a bell of about 0.003; a
            // blend of 0.3 would lift that to about 0.302.
            const double bell = std::exp(-std::pow(2.0 * k / c.width, 2.0));
            const double shaped = bell * (1.0 - c.blend) + c.blend;
            EXPECT_NEAR(taps[c.n + k] / taps[c.n], shaped, 1e-5) << k;
        }
    }

    // Width 2 before normalisation: exp(-1) and exp(-4) beside the centre.
    ZeGaussianSmoother s;
    s.SetWidth(2.0, 0.0);
    // The sum is taken before scaling: 1 + 2 · (0.3679 + 0.0183) is about 1.7724, which leaves a
    // centre tap near 0.564 at index 2.
    EXPECT_NEAR(s.GetKernelSum(), 1.0 + 2.0 * (std::exp(-1.0) + std::exp(-4.0)), 1e-6);
    // SetWidth alone does not prepare the FFT kernel; the edge test below finds it ready after a
    // call that asks for the FFT.
    EXPECT_FALSE(s.IsFFTKernelReady());

    // Width 0 or below keeps the old taps.
    const float centre = s.GetTaps()[2];
    s.SetWidth(-1.0, 0.0);
    EXPECT_LE(s.GetHalfWidth(), 0);
    EXPECT_EQ(s.GetTaps()[2], centre);
}

TEST(ZeGaussianSmootherTest, EdgeExtendedSmoothing)
{
    // A constant stays constant however long the kernel; n = 1 passes the input unchanged.
    for (double width : {1.0, 3.0, 31.0, 100.0})
        for (bool fft : {false, true})
        {
            SCOPED_TRACE(testing::Message() << width << " " << fft);
            ZeGaussianSmoother s;
            s.SetWidth(width, 0.0);
            // Input and output are the same buffer, so this also covers smoothing in place. With
            // zeros beyond the ends instead of repeated samples, the values near both ends would
            // sink well below 0.75.
            std::vector<float> values(257, 0.75f);
            s.Process(values.data(), values.data(), 257, fft);
            for (float v : values)
                ASSERT_NEAR(v, 0.75f, 2e-6);
        }
    ZeGaussianSmoother one;
    one.SetWidth(1.0, 0.0);
    std::vector<float> ramp(50);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    std::vector<float> out(50);
    // The comparison is exact, so rounding from an FFT would show. The ends of the ramp matter
    // too: a real kernel of width 1 would mix sample 1 into sample 0 and give about 0.018 instead
    // of 0.
    one.Process(ramp.data(), out.data(), 50, true);
    EXPECT_EQ(out, ramp);

    // Direct and FFT forms agree, and both match the plain sum with extended edges.
    ZeGaussianSmoother s;
    s.SetWidth(31.0, 0.2);
    std::vector<float> in(300);
    // The spike at index 0 sits on the edge itself, so its value is repeated for all positions
    // before the block and a wrong extension shows up clearly.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) + (i % 7 == 0 ? 1.0 : 0.0));
    std::vector<float> direct(300), viaFFT(300);
    s.Process(in.data(), direct.data(), 300, false);
    s.Process(in.data(), viaFFT.data(), 300, true);
    EXPECT_TRUE(s.IsFFTKernelReady());
    const int32_t n = s.GetHalfWidth();
    for (int32_t j = 0; j < 300; ++j)
    {
        double plain = 0.0;
        // Clamping the index is the edge extension: for j = 0 and i = -31 it reads in[0].
        for (int32_t i = -n; i <= n; ++i)
            plain += s.GetTaps()[i + n] * in[static_cast<size_t>(std::clamp(j + i, 0, 299))];
        ASSERT_NEAR(direct[j], plain, 1e-5) << j;
        ASSERT_NEAR(viaFFT[j], plain, 1e-5) << j;
    }
}

TEST(ZeGaussianSmootherTest, PeriodicSmoothingWrapsAroundThePeriod)
{
    // A period shorter than the kernel: neighbours come from the other end, any number of times.
    for (const int32_t count : {40, 300})
    {
        SCOPED_TRACE(count);
        ZeGaussianSmoother s;
        s.SetWidth(31.0, 0.0);
        std::vector<float> in(static_cast<size_t>(count));
        // Three whole cycles join smoothly at the wrap, while the single spike at 5 marks a
        // position: with 300 samples, output 299 must pick it up through i = 6, since 305 wraps to
        // 5.
        for (int32_t i = 0; i < count; ++i)
            in[static_cast<size_t>(i)] =
                static_cast<float>(std::sin(6.283185307179586 * 3 * i / count) + (i == 5 ? 1.0 : 0.0));
        std::vector<float> direct(in.size()), viaFFT(in.size());
        s.ProcessPeriodic(in.data(), direct.data(), count, false);
        s.ProcessPeriodic(in.data(), viaFFT.data(), count, true);
        const int32_t n = s.GetHalfWidth();
        for (int32_t j = 0; j < count; ++j)
        {
            double plain = 0.0;
            // The count is added before the second remainder because % keeps the sign in C++: for
            // 40 samples, j = 0 and i = -31 give -31, then 9.
            for (int32_t i = -n; i <= n; ++i)
                plain += s.GetTaps()[i + n] * in[static_cast<size_t>(((j + i) % count + count) % count)];
            ASSERT_NEAR(direct[static_cast<size_t>(j)], plain, 1e-5) << j;
            ASSERT_NEAR(viaFFT[static_cast<size_t>(j)], plain, 1e-5) << j;
        }
    }
}

TEST(ZeGaussianSmootherTest, TheBellComesFromTheVectorExponential)
{
    // The side taps are e^-(2k/width)^2 as the vector exponential gives them (every processor the
    // same bits), blended and normalised in float.
    struct Case
    {
        double width, blend;
    };
    const Case cases[] = {{2.0, 0.0}, {2.5, 0.0}, {7.3, 0.3}, {40.0, 0.0}, {333.3, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        ZeGaussianSmoother s;
        s.SetWidth(c.width, c.blend);
        const int32_t n = s.GetHalfWidth();
        std::vector<float> side(static_cast<size_t>(n));
        // The distance is accumulated in double by repeated addition and narrowed only after
        // squaring. Computing k * step instead could round differently and break the exact
        // comparisons below.
        const double step = 2.0 / c.width;
        double d = step;
        // The side is stored from the outermost tap inwards, as the left half of the kernel: k = n
        // goes to index 0 and k = 1 to index n - 1.
        for (int32_t k = 1; k <= n; ++k, d += step)
            side[static_cast<size_t>(n - k)] = -static_cast<float>(d * d);
        exponentialFloat(side.data(), side.data(), n);
        if (c.blend != 0.0)
            scaleOffsetFloat(side.data(), side.data(), n, static_cast<float>(1.0 - c.blend),
                             static_cast<float>(c.blend));
        // One side is summed and doubled, and the centre adds exactly 1, since the bell is 1 there
        // and blending 1 with 1 changes nothing.
        const double sum = 2.0 * sumFloat(side.data(), n) + 1.0;
        EXPECT_EQ(s.GetKernelSum(), sum);
        // The reciprocal is narrowed to float once and then multiplied in; dividing each tap by
        // the sum could differ in the last bit.
        const float scale = static_cast<float>(1.0 / sum);
        const float* taps = s.GetTaps();
        EXPECT_EQ(taps[n], scale);
        for (int32_t k = 1; k <= n; ++k)
        {
            ASSERT_EQ(taps[n - k], side[static_cast<size_t>(n - k)] * scale) << k;
            ASSERT_EQ(taps[n + k], taps[n - k]) << k;
        }
    }
}

TEST(ZeGaussianSmootherTest, SeededSmoothingKeepsItsBits)
{
    // A seeded signal through both paths, plain and periodic: the outputs are pinned bit for bit.
    struct Case
    {
        const char* name;
        bool fft;
        bool periodic;
        const char* digest;
    };
    // The direct and FFT digests differ because the two paths round differently, even though their
    // results agree within a tolerance.
    const Case cases[] = {
        {"direct", false, false, "206fe501b3b89ad3"},
        {"fft", true, false, "9de8c2dcf298838f"},
        {"fft periodic", true, true, "f0db1849a8d987d5"},
    };
    std::vector<float> in(700);
    uint32_t state = 77;
    for (float& v : in)
    {
        // The top 24 bits, less 2^23, run from -8388608 to 8388607, and the scale maps them to
        // [-1, 1). Each such integer fits a float exactly, so the input itself carries no
        // rounding.
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) * 0x1p-23f;
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGaussianSmoother s;
        s.SetWidth(45.0, 0.3);
        std::vector<float> out(in.size());
        if (c.periodic)
            s.ProcessPeriodic(in.data(), out.data(), static_cast<int32_t>(in.size()), c.fft);
        else
            s.Process(in.data(), out.data(), static_cast<int32_t>(in.size()), c.fft);
        EXPECT_EQ(ZeTestFloatDigest(out.data(), out.size()), c.digest);
    }
}
