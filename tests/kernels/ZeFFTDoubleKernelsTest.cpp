// Tests of the double FFT kernels: the radix-4 stages (at every size from 1 to 32,768 points) and the
// join and split of the real spectra, every tier bit for bit against the plain loops.
#include "kernels/ZeFFTDoubleKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
/// The twiddles of the m-point stages for one sign, laid out as the kernel reads them.
void StageTwiddles(int32_t m, int32_t sign, std::vector<double>& cos, std::vector<double>& sin)
{
    cos.assign(static_cast<size_t>(m), 0.0);
    sin.assign(static_cast<size_t>(m), 0.0);
    const auto put = [&](int32_t at, int32_t k, int32_t of)
    {
        const double a = 6.283185307179586476925286766559 * k / of;
        cos[static_cast<size_t>(at)] = std::cos(a);
        sin[static_cast<size_t>(at)] = sign * std::sin(a);
    };
    int32_t h = 1;
    for (; 4 * h <= m; h *= 4)
        for (int32_t j = 0; j < h; ++j)
        {
            put(h - 1 + j, 2 * j, 4 * h);
            put(2 * h - 1 + j, j, 4 * h);
            put(3 * h - 1 + j, 3 * j, 4 * h);
        }
    if (h < m)
        for (int32_t j = 0; j < h; ++j)
            put(h - 1 + j, j, 2 * h);
}

/// The table t mirrored as the joins read it: index i holds t[m - i] (index 0 unread, NaN).
std::vector<double> Mirrored(const std::vector<double>& t)
{
    std::vector<double> mirrored(t.size(), std::nan(""));
    for (size_t i = 1; i < t.size(); ++i)
        mirrored[i] = t[t.size() - i];
    return mirrored;
}

/// The stage twiddles t in the inverse's order: each run of four from index 3 on as 0, 2, 1, 3.
std::vector<double> InRunsOf0213(std::vector<double> t)
{
    for (size_t at = 3; at + 3 < t.size(); at += 4)
        std::swap(t[at + 1], t[at + 2]);
    return t;
}

/// Each value of v times scale.
std::vector<double> Times(std::vector<double> v, double scale)
{
    for (double& x : v)
        x *= scale;
    return v;
}

/// The stages as the kernel's contract states them, one point at a time.
void PlainStages(double* re, double* im, int32_t m, const double* cos, const double* sin, int32_t sign)
{
    const auto times = [](double& br, double& bi, double wr, double wi)
    {
        const double tr = std::fma(br, wr, -(bi * wi)), ti = std::fma(br, wi, bi * wr);
        br = tr, bi = ti;
    };
    int32_t h = 1;
    for (; 4 * h <= m; h *= 4)
        for (int32_t start = 0; start < m; start += 4 * h)
            for (int32_t j = 0; j < h; ++j)
            {
                double* r = re + start + j;
                double* i = im + start + j;
                double r1 = r[h], i1 = i[h], r2 = r[2 * h], i2 = i[2 * h], r3 = r[3 * h], i3 = i[3 * h];
                if (j != 0)
                {
                    times(r1, i1, cos[h - 1 + j], sin[h - 1 + j]);
                    times(r2, i2, cos[2 * h - 1 + j], sin[2 * h - 1 + j]);
                    times(r3, i3, cos[3 * h - 1 + j], sin[3 * h - 1 + j]);
                }
                const double sr = r[0] + r1, si = i[0] + i1, dr = r[0] - r1, di = i[0] - i1;
                const double tr = r2 + r3, ti = i2 + i3, vr = r2 - r3, vi = i2 - i3;
                const double ur = -sign * vi, ui = sign * vr; // sign·i·v
                r[0] = sr + tr, i[0] = si + ti;
                r[2 * h] = sr - tr, i[2 * h] = si - ti;
                r[h] = dr + ur, i[h] = di + ui;
                r[3 * h] = dr - ur, i[3 * h] = di - ui;
            }
    if (h < m)
        for (int32_t j = 0; j < h; ++j)
        {
            double br = re[j + h], bi = im[j + h];
            if (j != 0)
                times(br, bi, cos[h - 1 + j], sin[h - 1 + j]);
            re[j + h] = re[j] - br, im[j + h] = im[j] - bi;
            re[j] = re[j] + br, im[j] = im[j] + bi;
        }
}

/// The join of the real spectrum as its contract states it, one bin at a time.
std::vector<double> PlainJoin(const std::vector<double>& re, const std::vector<double>& im,
                              const std::vector<double>& cos, const std::vector<double>& sin)
{
    const size_t n = re.size();
    std::vector<double> joined(2 * n);
    joined[0] = re[0] + im[0];
    joined[1] = re[0] - im[0];
    for (size_t k = 1; k < n; ++k)
    {
        const double zr = re[k], zi = im[k], yr = re[n - k], yi = im[n - k];
        const double a = zr + yr, b = zi - yi, c = zi + yi, d = zr - yr;
        const double wr = cos[k], s = sin[k];
        joined[2 * k] = 0.5 * std::fma(wr, c, std::fma(-s, d, a));
        joined[2 * k + 1] = 0.5 * std::fma(-wr, d, std::fma(-s, c, b));
    }
    return joined;
}

int32_t Reversed(int32_t i, int32_t m)
{
    int32_t r = 0;
    for (int32_t b = 1; b < m; b *= 2, i >>= 1)
        r = (r << 1) | (i & 1);
    return r;
}
} // namespace

// Every tier bit for bit the stages written one point at a time, at every size from 1 to 32,768
// points (the groups larger than the first-level cache blocks among them) and both signs, gathering from pairs in
// natural order or not, and those the discrete Fourier transform of the values in natural order.
TEST(ZeFFTDoubleKernelsTest, StagesMatchThePlainStagesOnEveryTierAndTheDirectTransform)
{
    std::mt19937 rng(0xFF7Du);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int32_t m = 1; m <= 32768; m *= 2)
        for (int32_t sign : {-1, 1})
        {
            SCOPED_TRACE(testing::Message() << m << " points, sign " << sign);
            std::vector<double> re(static_cast<size_t>(m)), im(static_cast<size_t>(m)), cos, sin;
            for (auto* v : {&re, &im})
                for (double& x : *v)
                    x = any(rng);
            StageTwiddles(m, sign, cos, sin);
            std::vector<double> expectedRe = re, expectedIm = im;
            PlainStages(expectedRe.data(), expectedIm.data(), m, cos.data(), sin.data(), sign);
            if (m <= 512)
            {
                // re and im hold the input in bit-reversed order.
                double error = 0.0, norm = 0.0;
                for (int32_t k = 0; k < m; ++k)
                {
                    long double sr = 0, si = 0;
                    for (int32_t t = 0; t < m; ++t)
                    {
                        const int32_t at = Reversed(t, m);
                        const long double a = 6.283185307179586476925286766559L * ((int64_t(k) * t) % m) / m;
                        const long double c = std::cos(a), s = sign * std::sin(a);
                        sr += re[at] * c - im[at] * s;
                        si += re[at] * s + im[at] * c;
                    }
                    error += std::pow(static_cast<double>(sr) - expectedRe[k], 2) +
                             std::pow(static_cast<double>(si) - expectedIm[k], 2);
                    norm += static_cast<double>(sr * sr + si * si);
                }
                EXPECT_LT(std::sqrt(error / std::max(norm, 1e-300)), 1e-15);
            }
            // The same values as pairs in natural order, for the stages that gather as they read.
            std::vector<double> pairs(2 * static_cast<size_t>(m));
            std::vector<int32_t> reverse(static_cast<size_t>(m));
            for (int32_t t = 0; t < m; ++t)
            {
                reverse[static_cast<size_t>(t)] = Reversed(t, m);
                pairs[2 * static_cast<size_t>(reverse[t])] = re[static_cast<size_t>(t)];
                pairs[2 * static_cast<size_t>(reverse[t]) + 1] = im[static_cast<size_t>(t)];
            }
            for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
            {
                if (!ZeTierRuns(tier))
                    continue;
                // The gathering stages with a scale (a power of two) give the results times the scale,
                // bit for bit, wherever they apply it.
                for (double scale : {1.0, 0.5, 0.125, 4.0})
                {
                    std::vector<double> gr(static_cast<size_t>(m) + 1, 7.0), gi(static_cast<size_t>(m) + 1, 7.0);
                    complexFFTFromPairsDouble.TierEntry(tier)(gr.data(), gi.data(), pairs.data(), reverse.data(), m,
                                                              cos.data(), sin.data(), sign, scale);
                    EXPECT_EQ(gr.back(), 7.0);
                    EXPECT_EQ(gi.back(), 7.0);
                    const std::vector<double> scaledRe = Times(expectedRe, scale), scaledIm = Times(expectedIm, scale);
                    EXPECT_EQ(std::memcmp(gr.data(), scaledRe.data(), sizeof(double) * scaledRe.size()), 0)
                        << "gathering, scale " << scale << ", tier " << static_cast<int>(tier);
                    EXPECT_EQ(std::memcmp(gi.data(), scaledIm.data(), sizeof(double) * scaledIm.size()), 0)
                        << "gathering, scale " << scale << ", tier " << static_cast<int>(tier);
                }
                std::vector<double> r = re, i = im;
                r.push_back(7.0);
                i.push_back(7.0);
                complexFFTPassesDouble.TierEntry(tier)(r.data(), i.data(), m, cos.data(), sin.data(), sign);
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
        const std::vector<double> joined = PlainJoin(re, im, cos, sin);
        std::vector<double> splitRe(n), splitIm(n);
        splitRe[0] = src[0] + src[1];
        splitIm[0] = src[0] - src[1];
        for (size_t k = 1; k < n; ++k)
        {
            const double xr = src[2 * k], xi = src[2 * k + 1], mr = src[2 * (n - k)], mi = -src[2 * (n - k) + 1];
            const double dr = xr - mr, di = xi - mi;
            splitRe[k] = (xr + mr) - std::fma(dr, sin[k], di * cos[k]);
            splitIm[k] = (xi + mi) + std::fma(dr, cos[k], -(di * sin[k]));
        }
        for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<double> out(2 * n + 1, 7.0), outPairs(2 * n + 1, 7.0);
            // The join takes halves of the complex transform.
            joinRealSpectrumDouble.TierEntry(tier)(out.data(), Times(re, 0.5).data(), Times(im, 0.5).data(), m,
                                                   cos.data(), sin.data(), Mirrored(cos).data(), Mirrored(sin).data());
            splitRealSpectrumDouble.TierEntry(tier)(outPairs.data(), src.data(), m, cos.data(), sin.data());
            EXPECT_EQ(out.back(), 7.0);
            EXPECT_EQ(outPairs.back(), 7.0);
            EXPECT_EQ(std::memcmp(out.data(), joined.data(), sizeof(double) * joined.size()), 0)
                << "tier " << static_cast<int>(tier);
            // The split spectrum as pairs with swapped parts.
            for (size_t k = 0; k < n; ++k)
            {
                EXPECT_EQ(std::memcmp(&outPairs[2 * k], &splitIm[k], sizeof(double)), 0)
                    << "bin " << k << ", tier " << static_cast<int>(tier);
                EXPECT_EQ(std::memcmp(&outPairs[2 * k + 1], &splitRe[k], sizeof(double)), 0)
                    << "bin " << k << ", tier " << static_cast<int>(tier);
            }
        }
    }
}

// The last radix-2 stage folded into the join and into the inverse's samples: on every tier the same
// bits as the whole plain stages followed by the plain join or the scaled swapped pairs (the scale,
// a power of two as the inverse's 1 / N, made by the stages before), at the odd powers of two (the
// vectors of four points, their mirrors and the middle point among them).
TEST(ZeFFTDoubleKernelsTest, LastStageFoldedIntoTheNextPassGivesTheSameBitsOnEveryTier)
{
    std::mt19937 rng(0x2AD1u);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int32_t m : {32, 128, 512, 2048, 32768})
    {
        SCOPED_TRACE(testing::Message() << m << " points");
        const size_t n = static_cast<size_t>(m);
        std::vector<double> re(n), im(n), cos(n), sin(n), stageCos, stageSin;
        for (auto* v : {&re, &im, &cos, &sin})
            for (double& x : *v)
                x = any(rng);
        StageTwiddles(m, -1, stageCos, stageSin);
        std::vector<double> pairs(2 * n), expectedRe = re, expectedIm = im;
        std::vector<int32_t> reverse(n);
        for (int32_t t = 0; t < m; ++t)
        {
            reverse[static_cast<size_t>(t)] = Reversed(t, m);
            pairs[2 * static_cast<size_t>(reverse[t])] = re[static_cast<size_t>(t)];
            pairs[2 * static_cast<size_t>(reverse[t]) + 1] = im[static_cast<size_t>(t)];
        }
        PlainStages(expectedRe.data(), expectedIm.data(), m, stageCos.data(), stageSin.data(), -1);
        const std::vector<double> joined = PlainJoin(expectedRe, expectedIm, cos, sin);
        const double scale = 1.0 / 1024.0;
        std::vector<double> samples(2 * n);
        for (size_t k = 0; k < n; ++k)
            samples[2 * k] = expectedIm[k] * scale, samples[2 * k + 1] = expectedRe[k] * scale;
        for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<double> r(n), i(n), halfRe(n), halfIm(n), out(2 * n + 1, 7.0), outSamples(2 * n + 1, 7.0);
            complexFFTRadix4FromPairsDouble.TierEntry(tier)(r.data(), i.data(), pairs.data(), reverse.data(), m,
                                                            stageCos.data(), stageSin.data(), -1, scale);
            // The join takes halves, as the stages make them with the scale 0.5.
            complexFFTRadix4FromPairsDouble.TierEntry(tier)(halfRe.data(), halfIm.data(), pairs.data(), reverse.data(),
                                                            m, stageCos.data(), stageSin.data(), -1, 0.5);
            joinRealSpectrumRadix2Double.TierEntry(tier)(out.data(), halfRe.data(), halfIm.data(), m, stageCos.data(),
                                                         stageSin.data(), cos.data(), sin.data(), Mirrored(cos).data(),
                                                         Mirrored(sin).data());
            radix2ToSamplesDouble.TierEntry(tier)(outSamples.data(), r.data(), i.data(), m, stageCos.data(),
                                                  stageSin.data());
            EXPECT_EQ(out.back(), 7.0);
            EXPECT_EQ(outSamples.back(), 7.0);
            EXPECT_EQ(std::memcmp(out.data(), joined.data(), sizeof(double) * joined.size()), 0)
                << "join, tier " << static_cast<int>(tier);
            EXPECT_EQ(std::memcmp(outSamples.data(), samples.data(), sizeof(double) * samples.size()), 0)
                << "samples, tier " << static_cast<int>(tier);
        }
    }
}

// The inverse's split into two arrays, each bin beyond the middle made beside its mirror: on every
// tier bit for bit the loop written one bin at a time (the runs of four, the bins near the middle and
// the middle one among them, the table read only up to it), the gather from those arrays the same
// bits as the gather from the same values as pairs, and the whole transform that ends in the scaled
// swapped pairs (its values and twiddles in runs ordered 0, 2, 1, 3) the same bits as those stages
// followed by the pairs (at the odd powers of two, by the last radix-2 stage written as the pairs).
TEST(ZeFFTDoubleKernelsTest, PlanarSplitAndItsGatherMatchThePlainLoopAndThePairsOnEveryTier)
{
    std::mt19937 rng(0x9A11u);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int32_t m : {2, 4, 8, 12, 16, 64, 128, 256, 1024, 2048, 4096, 8192, 16384})
    {
        SCOPED_TRACE(testing::Message() << m << " points");
        const size_t n = static_cast<size_t>(m);
        std::vector<double> src(2 * n), cos(n), sin(n), stageCos, stageSin;
        for (auto* v : {&src, &cos, &sin})
            for (double& x : *v)
                x = any(rng);
        // Past the middle the table is not read: poison it.
        for (size_t k = n / 2 + 1; k < n; ++k)
            cos[k] = sin[k] = std::nan("");
        std::vector<double> expectedRe(n), expectedIm(n);
        expectedRe[0] = src[0] - src[1];
        expectedIm[0] = src[0] + src[1];
        for (size_t k = 1; 2 * k <= n; ++k)
        {
            const double xr = src[2 * k], xi = src[2 * k + 1], cr = src[2 * (n - k)], mi = src[2 * (n - k) + 1];
            const double er = xr + cr, ei = xi - mi, dr = xr - cr, di = xi + mi;
            const double orr = std::fma(dr, cos[k], -(di * sin[k])), oi = std::fma(dr, sin[k], di * cos[k]);
            expectedRe[k] = ei + orr, expectedIm[k] = er - oi;
            if (2 * k != n)
                expectedRe[n - k] = orr - ei, expectedIm[n - k] = er + oi;
        }
        std::vector<int32_t> reverse(n);
        for (int32_t t = 0; t < m; ++t)
            reverse[static_cast<size_t>(t)] = Reversed(t, m);
        StageTwiddles(m, -1, stageCos, stageSin);
        for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<double> re(n + 1, 7.0), im(n + 1, 7.0);
            splitRealSpectrumPlanarDouble.TierEntry(tier)(re.data(), im.data(), src.data(), m, cos.data(), sin.data());
            EXPECT_EQ(re.back(), 7.0);
            EXPECT_EQ(im.back(), 7.0);
            EXPECT_EQ(std::memcmp(re.data(), expectedRe.data(), sizeof(double) * n), 0)
                << "tier " << static_cast<int>(tier);
            EXPECT_EQ(std::memcmp(im.data(), expectedIm.data(), sizeof(double) * n), 0)
                << "tier " << static_cast<int>(tier);
            if (m < 64)
                continue;
            std::vector<double> pairs(2 * n), fromPairsRe(n), fromPairsIm(n), r(n), i(n);
            for (size_t k = 0; k < n; ++k)
                pairs[2 * k] = re[k], pairs[2 * k + 1] = im[k];
            complexFFTRadix4FromPairsDouble.TierEntry(tier)(fromPairsRe.data(), fromPairsIm.data(), pairs.data(),
                                                            reverse.data(), m, stageCos.data(), stageSin.data(), -1,
                                                            1.0);
            complexFFTRadix4FromPlanarDouble.TierEntry(tier)(r.data(), i.data(), re.data(), im.data(), reverse.data(),
                                                             m, stageCos.data(), stageSin.data(), 1.0);
            EXPECT_EQ(std::memcmp(r.data(), fromPairsRe.data(), sizeof(double) * n), 0)
                << "gather, tier " << static_cast<int>(tier);
            EXPECT_EQ(std::memcmp(i.data(), fromPairsIm.data(), sizeof(double) * n), 0)
                << "gather, tier " << static_cast<int>(tier);
            // With the inverse's scale, 1 / N: the results times it, bit for bit.
            {
                const double inverseScale = 0.5 / static_cast<double>(m);
                std::vector<double> scaledRe(n), scaledIm(n);
                complexFFTRadix4FromPlanarDouble.TierEntry(tier)(scaledRe.data(), scaledIm.data(), re.data(), im.data(),
                                                                 reverse.data(), m, stageCos.data(), stageSin.data(),
                                                                 inverseScale);
                EXPECT_EQ(scaledRe, Times(r, inverseScale)) << "scaled gather, tier " << static_cast<int>(tier);
                EXPECT_EQ(scaledIm, Times(i, inverseScale)) << "scaled gather, tier " << static_cast<int>(tier);
            }
            // The inverse's whole transform (the scale a power of two, as the inverse's 1 / N).
            const double scale = 0.5 / static_cast<double>(m);
            std::vector<double> samples(2 * n), out(2 * n + 1, 7.0), workRe(n), workIm(n);
            if ((m & 0x55555555) == 0)
            {
                std::vector<double> scaledRe(n), scaledIm(n);
                complexFFTRadix4FromPlanarDouble.TierEntry(tier)(scaledRe.data(), scaledIm.data(), re.data(), im.data(),
                                                                 reverse.data(), m, stageCos.data(), stageSin.data(),
                                                                 scale);
                radix2ToSamplesDouble.TierEntry(tier)(samples.data(), scaledRe.data(), scaledIm.data(), m,
                                                      stageCos.data(), stageSin.data());
            }
            else
                for (size_t k = 0; k < n; ++k)
                    samples[2 * k] = i[k] * scale, samples[2 * k + 1] = r[k] * scale;
            complexFFTFromPlanarToSamplesDouble.TierEntry(tier)(
                out.data(), workRe.data(), workIm.data(), re.data(), im.data(), reverse.data(), m,
                InRunsOf0213(stageCos).data(), InRunsOf0213(stageSin).data(), scale);
            EXPECT_EQ(out.back(), 7.0);
            EXPECT_EQ(std::memcmp(out.data(), samples.data(), sizeof(double) * samples.size()), 0)
                << "samples, tier " << static_cast<int>(tier);
        }
    }
}

// The whole real transforms of 2 to 64 points (in registers from 16 on): on every tier bit for bit
// the general path's kernels on the same tier (the gather and stages, then the join; the split, the
// same stages and the scaled swapped pairs), forward and inverse, out of place and in place, on
// random values, on exact small integers and on zeros of either sign (the real parts all -0, whose
// sums stay -0 where a product by a twiddle of 1, which the general path skips in places, would
// make them +0); other sizes leave dst alone.
TEST(ZeFFTDoubleKernelsTest, SmallTransformsInRegistersMatchTheGeneralPathOnEveryTier)
{
    std::mt19937 rng(0x5A11u);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> small(-2, 2);
    enum class Values
    {
        Random,
        SmallIntegers,
        SignedZeros
    };
    const auto value = [&](Values kind, size_t index)
    {
        if (kind == Values::Random)
            return any(rng);
        if (kind == Values::SmallIntegers)
            return static_cast<double>(small(rng));
        return index % 2 == 0 || any(rng) < 0 ? -0.0 : 0.0;
    };
    for (int32_t m : {1, 2, 4, 8, 16, 32})
        for (Values kind : {Values::Random, Values::SmallIntegers, Values::SignedZeros})
        {
            SCOPED_TRACE(testing::Message() << 2 * m << " points, values " << static_cast<int>(kind));
            const size_t n = 2 * static_cast<size_t>(m);
            std::vector<double> samples(n), spectrum(n);
            for (auto* v : {&samples, &spectrum})
                for (size_t i = 0; i < n; ++i)
                    (*v)[i] = value(kind, i);
            std::vector<double> stageCos, stageSin, cos(static_cast<size_t>(m)), sin(static_cast<size_t>(m));
            StageTwiddles(m, -1, stageCos, stageSin);
            for (int32_t k = 0; k < m; ++k)
            {
                cos[static_cast<size_t>(k)] = std::cos(6.283185307179586476925286766559 * k / static_cast<double>(n));
                sin[static_cast<size_t>(k)] = std::sin(6.283185307179586476925286766559 * k / static_cast<double>(n));
            }
            std::vector<int32_t> reverse(static_cast<size_t>(m));
            for (int32_t t = 0; t < m; ++t)
                reverse[static_cast<size_t>(t)] = Reversed(t, m);
            const double scale = 1.0 / static_cast<double>(n);
            for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
            {
                if (!ZeTierRuns(tier))
                    continue;
                SCOPED_TRACE(testing::Message() << "tier " << static_cast<int>(tier));
                std::vector<double> re(static_cast<size_t>(m)), im(static_cast<size_t>(m)), expected(n), pairs(n);
                complexFFTFromPairsDouble.TierEntry(tier)(re.data(), im.data(), samples.data(), reverse.data(), m,
                                                          stageCos.data(), stageSin.data(), -1, 0.5);
                joinRealSpectrumDouble.TierEntry(tier)(expected.data(), re.data(), im.data(), m, cos.data(), sin.data(),
                                                       Mirrored(cos).data(), Mirrored(sin).data());
                std::vector<double> out(n + 1, 7.0), inPlace = samples;
                realFFTSmallForwardDouble.TierEntry(tier)(out.data(), samples.data(), m, stageCos.data(),
                                                          stageSin.data(), cos.data(), sin.data());
                realFFTSmallForwardDouble.TierEntry(tier)(inPlace.data(), inPlace.data(), m, stageCos.data(),
                                                          stageSin.data(), cos.data(), sin.data());
                EXPECT_EQ(out.back(), 7.0);
                EXPECT_EQ(std::memcmp(out.data(), expected.data(), sizeof(double) * n), 0) << "forward";
                EXPECT_EQ(std::memcmp(inPlace.data(), expected.data(), sizeof(double) * n), 0) << "forward in place";

                splitRealSpectrumDouble.TierEntry(tier)(pairs.data(), spectrum.data(), m, cos.data(), sin.data());
                complexFFTFromPairsDouble.TierEntry(tier)(re.data(), im.data(), pairs.data(), reverse.data(), m,
                                                          stageCos.data(), stageSin.data(), -1, 1.0);
                for (size_t k = 0; k < static_cast<size_t>(m); ++k)
                    expected[2 * k] = im[k] * scale, expected[2 * k + 1] = re[k] * scale;
                std::fill(out.begin(), out.end(), 7.0);
                inPlace = spectrum;
                realFFTSmallInverseDouble.TierEntry(tier)(out.data(), spectrum.data(), m, stageCos.data(),
                                                          stageSin.data(), cos.data(), sin.data(), scale);
                realFFTSmallInverseDouble.TierEntry(tier)(inPlace.data(), inPlace.data(), m, stageCos.data(),
                                                          stageSin.data(), cos.data(), sin.data(), scale);
                EXPECT_EQ(out.back(), 7.0);
                EXPECT_EQ(std::memcmp(out.data(), expected.data(), sizeof(double) * n), 0) << "inverse";
                EXPECT_EQ(std::memcmp(inPlace.data(), expected.data(), sizeof(double) * n), 0) << "inverse in place";
            }
        }
    // The sizes the general path keeps are left alone.
    for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        if (!ZeTierRuns(tier))
            continue;
        std::vector<double> src(128, 0.5), twiddles(64, 0.25), dst(128, 7.0);
        for (int32_t m : {64, 128})
        {
            realFFTSmallForwardDouble.TierEntry(tier)(dst.data(), src.data(), m, twiddles.data(), twiddles.data(),
                                                      twiddles.data(), twiddles.data());
            realFFTSmallInverseDouble.TierEntry(tier)(dst.data(), src.data(), m, twiddles.data(), twiddles.data(),
                                                      twiddles.data(), twiddles.data(), 1.0);
        }
        EXPECT_EQ(dst, std::vector<double>(128, 7.0)) << "tier " << static_cast<int>(tier);
    }
}
