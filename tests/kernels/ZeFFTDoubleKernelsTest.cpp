// Tests of the double FFT kernels: the butterfly passes (at every size from 1 to 8,192 points) and the
// join and split of the real spectra, every tier bit for bit against the plain loops.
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

// The real transform's join (forward) and split (inverse) of the spectra on every tier, bit for bit
// against the loops written one bin at a time, at every size (the vectors of four bins, their
// mirrors and the tail).
TEST(ZeFFTDoubleKernelsTest, SpectrumJoinAndSplitMatchThePlainLoopsOnEveryTier)
{
    std::mt19937 rng(0x5B17u);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int32_t m : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 64, 2048})
    {
        SCOPED_TRACE(testing::Message() << m << " bins");
        const size_t n = static_cast<size_t>(m);
        std::vector<double> re(n), im(n), cos(n), sin(n), src(2 * n);
        for (auto* v : {&re, &im, &cos, &sin, &src})
            for (double& x : *v)
                x = any(rng);
        std::vector<double> joined(2 * n), splitRe(n), splitIm(n);
        joined[0] = re[0] + im[0];
        joined[1] = re[0] - im[0];
        splitRe[0] = src[0] + src[1];
        splitIm[0] = src[0] - src[1];
        for (size_t k = 1; k < n; ++k)
        {
            const double zr = re[k], zi = im[k], cr = re[n - k], ci = -im[n - k];
            const double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
            const double orr = 0.5 * (zi - ci), oi = -0.5 * (zr - cr);
            const double wr = cos[k], wi = -sin[k];
            joined[2 * k] = er + wr * orr - wi * oi;
            joined[2 * k + 1] = ei + wr * oi + wi * orr;
            const double xr = src[2 * k], xi = src[2 * k + 1], mr = src[2 * (n - k)], mi = -src[2 * (n - k) + 1];
            const double dr = xr - mr, di = xi - mi;
            splitRe[k] = (xr + mr) - (dr * sin[k] + di * cos[k]);
            splitIm[k] = (xi + mi) + (dr * cos[k] - di * sin[k]);
        }
        for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<double> out(2 * n + 1, 7.0), outRe(n + 1, 7.0), outIm(n + 1, 7.0);
            joinRealSpectrumDouble.TierEntry(tier)(out.data(), re.data(), im.data(), m, cos.data(), sin.data());
            splitRealSpectrumDouble.TierEntry(tier)(outRe.data(), outIm.data(), src.data(), m, cos.data(), sin.data());
            EXPECT_EQ(out.back(), 7.0);
            EXPECT_EQ(outRe.back(), 7.0);
            EXPECT_EQ(outIm.back(), 7.0);
            EXPECT_EQ(std::memcmp(out.data(), joined.data(), sizeof(double) * joined.size()), 0)
                << "tier " << static_cast<int>(tier);
            EXPECT_EQ(std::memcmp(outRe.data(), splitRe.data(), sizeof(double) * n), 0)
                << "tier " << static_cast<int>(tier);
            EXPECT_EQ(std::memcmp(outIm.data(), splitIm.data(), sizeof(double) * n), 0)
                << "tier " << static_cast<int>(tier);
        }
    }
}
