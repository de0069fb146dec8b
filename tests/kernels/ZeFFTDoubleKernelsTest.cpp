// Tests of the double complex FFT's butterfly passes: every tier bit for bit against the passes run
// one butterfly at a time, at every size from 1 to 8,192 points.
#include "kernels/ZeFFTDoubleKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
/// The passes as the plain radix-2 transform runs them, one after another.
void PlainPasses(double* re, double* im, int32_t m, const double* cos, const double* sin)
{
    for (int32_t h = 1; h < m; h *= 2)
        for (int32_t start = 0; start < m; start += 2 * h)
            for (int32_t j = 0; j < h; ++j)
            {
                double& ar = re[start + j];
                double& ai = im[start + j];
                double& br = re[start + j + h];
                double& bi = im[start + j + h];
                const double wr = cos[h - 1 + j], wi = sin[h - 1 + j];
                const double tr = br * wr - bi * wi;
                const double ti = br * wi + bi * wr;
                br = ar - tr;
                bi = ai - ti;
                ar = ar + tr;
                ai = ai + ti;
            }
}
} // namespace

TEST(ZeFFTDoubleKernelsTest, PassesMatchThePlainButterfliesOnEveryTier)
{
    std::mt19937 rng(0xFF7Du);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int32_t m = 1; m <= 8192; m *= 2)
    {
        SCOPED_TRACE(testing::Message() << m << " points");
        std::vector<double> re(static_cast<size_t>(m)), im(static_cast<size_t>(m));
        std::vector<double> cos(static_cast<size_t>(m)), sin(static_cast<size_t>(m));
        for (auto* v : {&re, &im, &cos, &sin})
            for (double& x : *v)
                x = any(rng);
        std::vector<double> expectedRe = re, expectedIm = im;
        PlainPasses(expectedRe.data(), expectedIm.data(), m, cos.data(), sin.data());
        for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<double> r = re, i = im;
            r.push_back(7.0);
            i.push_back(7.0);
            complexFFTPassesDouble.TierEntry(tier)(r.data(), i.data(), m, cos.data(), sin.data());
            EXPECT_EQ(r.back(), 7.0);
            EXPECT_EQ(i.back(), 7.0);
            r.pop_back();
            i.pop_back();
            EXPECT_EQ(std::memcmp(r.data(), expectedRe.data(), sizeof(double) * r.size()), 0)
                << "tier " << static_cast<int>(tier);
            EXPECT_EQ(std::memcmp(i.data(), expectedIm.data(), sizeof(double) * i.size()), 0)
                << "tier " << static_cast<int>(tier);
        }
    }
}
