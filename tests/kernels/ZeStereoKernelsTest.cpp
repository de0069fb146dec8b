// Tests of the stereo pan and width kernels: worked cases, a slow reference on seeded random inputs,
// in-place calls, and tier agreement.
#include "kernels/ZeStereoKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
struct Pair
{
    std::vector<float> left, right;
};

// Calls the kernel with accumulation off and no envelope. The count comes from in1, so in2 must
// hold at least as many elements.
Pair Pan(float gain, float pan, const std::vector<float>& in1, const std::vector<float>& in2)
{
    Pair out{std::vector<float>(in1.size()), std::vector<float>(in1.size())};
    panStereoFloat(out.left.data(), out.right.data(), in1.data(), in2.data(), static_cast<int32_t>(in1.size()), gain,
                   pan, 0, nullptr);
    return out;
}
} // namespace

TEST(ZeStereoKernelsTest, PanCases)
{
    const std::vector<float> l{1, -2, 0.5f}, r{0.25f, 4, -1}, silent(3, 0.0f);
    // Centre pan with gain 1 leaves both channels as they were, bit for bit.
    Pair p = Pan(1, 0, l, r);
    EXPECT_EQ(p.left, l);
    EXPECT_EQ(p.right, r);
    std::vector<float> a1 = l, a2 = r;
    // The flag after the pan makes the kernel add to its outputs. They already hold the inputs, so
    // each channel comes out doubled.
    panStereoFloat(a1.data(), a2.data(), l.data(), r.data(), 3, 1, 0, 1, nullptr);
    EXPECT_EQ(a1, (std::vector<float>{2, -4, 1}));
    EXPECT_EQ(a2, (std::vector<float>{0.5f, 8, -2}));
    // A pan of 1 moves the left input over to the right output, where the two are summed before
    // the gain: 2 * (1 + 0.25) = 2.5 for the first element. A pan of -1 mirrors this.
    p = Pan(2, 1, l, r);
    EXPECT_EQ(p.left, silent);
    EXPECT_EQ(p.right, (std::vector<float>{2.5f, 4, -1}));
    p = Pan(2, -1, l, r);
    EXPECT_EQ(p.left, (std::vector<float>{2.5f, 4, -1}));
    EXPECT_EQ(p.right, silent);
    // Halfway right, the left input keeps 1 - 0.5 of itself and sends 0.5 across, so with a silent
    // right input the two outputs are equal.
    p = Pan(1, 0.5f, l, silent);
    EXPECT_EQ(p.left, (std::vector<float>{0.5f, -1, 0.25f}));
    EXPECT_EQ(p.right, p.left);
    // A mono source as both inputs with gain 0.5.
    p = Pan(0.5f, 0.25f, l, l);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(p.left[i], 0.5f * 0.75f * l[i]);
        // The right output gets the whole right input plus a quarter of the left one, and both are
        // the same mono signal: 1 + 0.25 = 1.25.
        EXPECT_EQ(p.right[i], 0.5f * 1.25f * l[i]);
    }
    // In place gives what separate arrays give.
    std::vector<float> in1 = l, in2 = r;
    const Pair separate = Pan(0.8f, -0.3f, l, r);
    // Each output element depends on both inputs, so the kernel has to read the pair before it
    // writes either channel.
    panStereoFloat(in1.data(), in2.data(), in1.data(), in2.data(), 3, 0.8f, -0.3f, 0, nullptr);
    EXPECT_EQ(in1, separate.left);
    EXPECT_EQ(in2, separate.right);
    // Envelope multiplies both inputs.
    const std::vector<float> env{2, 0, 0.5f};
    std::vector<float> e1(3), e2(3);
    panStereoFloat(e1.data(), e2.data(), l.data(), r.data(), 3, 1, 0, 0, env.data());
    EXPECT_EQ(e1, (std::vector<float>{2, 0, 0.25f}));
    EXPECT_EQ(e2, (std::vector<float>{0.5f, 0, -0.5f}));
}

TEST(ZeStereoKernelsTest, LawAndWidthCases)
{
    std::mt19937 rng(2);
    // Thirteen elements leave a remainder after the blocks, so the comparisons below cover both
    // paths.
    const std::vector<float> l = ZeRandomValues<float>(rng, 13), r = ZeRandomValues<float>(rng, 13);
    const Pair plain = Pan(0.7f, 0.4f, l, r);
    std::vector<float> o1(13), o2(13);
    // Compares bytes instead of values: a NaN matches an identical NaN, and 0 is kept apart from
    // -0.
    const auto same = [](const std::vector<float>& a, const std::vector<float>& b)
    {
        ZeKernelBytes x, y;
        x.Add(a), y.Add(b);
        return x.Bytes() == y.Bytes();
    };
    // The law scales the coefficients by |pan| * (law - 1) + 1, which is 1 for a law of 1, so the
    // result must be the plain pan's to the bit. A width of 1 has to be just as neutral.
    panStereoLawFloat(o1.data(), o2.data(), l.data(), r.data(), 13, 0.7f, 0.4f, 1.0f, 0, nullptr);
    EXPECT_TRUE(same(o1, plain.left));
    EXPECT_TRUE(same(o2, plain.right));
    panStereoWidthFloat(o1.data(), o2.data(), l.data(), r.data(), 13, 0.7f, 0.4f, 1.0f, 0, nullptr);
    EXPECT_TRUE(same(o1, plain.left));
    EXPECT_TRUE(same(o2, plain.right));
    const std::vector<float> a{1, 2}, b{3, -5};
    // At full right pan the law factor is 1 * (0.5 - 1) + 1 = 0.5, which cancels the gain of 2 and
    // leaves the plain sums 1 + 3 = 4 and 2 - 5 = -3. Just the first two of the 13 output elements
    // are rewritten.
    panStereoLawFloat(o1.data(), o2.data(), a.data(), b.data(), 2, 2.0f, 1.0f, 0.5f, 0, nullptr);
    EXPECT_EQ(o2[0], 4.0f);
    EXPECT_EQ(o2[1], -3.0f);
    EXPECT_EQ(o1[0], 0.0f);
    // A width of -1 swaps the channels.
    panStereoWidthFloat(o1.data(), o2.data(), a.data(), b.data(), 2, 1.0f, 0.0f, -1.0f, 0, nullptr);
    EXPECT_EQ(o1[0], 3.0f);
    EXPECT_EQ(o2[0], 1.0f);
    // Width 0 sends the same mix to both sides, weighted by sqrt(0.5) and not by a half: (1 + 3) *
    // sqrt(0.5) on the left.
    panStereoWidthFloat(o1.data(), o2.data(), a.data(), b.data(), 2, 1.0f, 0.0f, 0.0f, 0, nullptr);
    EXPECT_NEAR(o1[0], 4 * std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(o2[1], -3 * std::sqrt(0.5f), 1e-6f);
}

// The ramp kernel against the documented fused and unfused forms, element by element.
TEST(ZeStereoKernelsTest, PanRampMatchesSlowReference)
{
    std::mt19937 rng(6);
    // 1 and 3 run in the remainder alone, 4 and 64 in whole blocks alone, and 11 in both.
    for (int32_t count : {1, 3, 4, 11, 64})
    {
        SCOPED_TRACE(count);
        const std::vector<double> l = ZeRandomValues<double>(rng, count), r = ZeRandomValues<double>(rng, count),
                                  env = ZeRandomValues<double>(rng, count);
        // The outputs start at different non-zero values because the call accumulates; 0.5 and
        // -0.5 come back in the expected sums.
        std::vector<double> o1(count, 0.5), o2(count, -0.5);
        panStereoLawRampDouble(o1.data(), o2.data(), l.data(), r.data(), count, 0.9, -0.01, -0.25, 0.1, 0.6, 0.01, 1,
                               env.data());
        // Pan starts at -0.25 and rises by 0.1, so it turns positive at element 3, inside the
        // first block, and a count of 4 already needs both coefficient branches. Nothing limits it
        // to 1 in the longer runs.
        double g = 0.9, p = -0.25, k = 0.6;
        for (int32_t i = 0; i < count; ++i)
        {
            // Whole blocks of four use fused multiply-adds and the remainder rounds each product.
            // With a count of 11, elements 0 to 7 are fused and 8 to 10 are not.
            const bool fused = i < count / 4 * 4;
            double a11, a12, a21, a22;
            if (p >= 0)
                a11 = fused ? std::fma(-g, p, g) : (1 - p) * g, a12 = 0, a21 = g * p, a22 = g;
            else
                a11 = g, a12 = -(g * p), a21 = 0, a22 = fused ? std::fma(g, p, g) : (p + 1) * g;
            // The coefficients are narrowed to float before the law is applied, although the
            // samples are double. Narrowing later would round differently and break the exact
            // comparison.
            float c[4] = {float(a11), float(a12), float(a21), float(a22)};
            const float ap = float(std::fabs(p)), kf = float(k);
            // Both forms multiply by 1 + |pan| * (law - 1): for pan -0.25 and law 0.6 that is
            // about 0.9. They differ in where they round.
            for (float& x : c)
                x = fused ? std::fma(x, std::fma(ap, kf, -ap), x) : (ap * (kf - 1.0f) + 1.0f) * x;
            const double x1 = env[i] * l[i], x2 = env[i] * r[i];
            // The fused form still rounds the first product by itself; just the second goes into
            // the fused addition, so swapping the two terms could change the last bit.
            const double y1 =
                fused ? std::fma(double(c[1]), x2, double(c[0]) * x1) : double(c[0]) * x1 + double(c[1]) * x2;
            const double y2 =
                fused ? std::fma(double(c[3]), x2, double(c[2]) * x1) : double(c[2]) * x1 + double(c[3]) * x2;
            const double e1 = y1 + 0.5, e2 = y2 - 0.5;
            // NaN is unequal to itself, so a pair of NaNs has to be accepted explicitly.
            EXPECT_TRUE(o1[i] == e1 || (std::isnan(o1[i]) && std::isnan(e1))) << i;
            EXPECT_TRUE(o2[i] == e2 || (std::isnan(o2[i]) && std::isnan(e2))) << i;
            // The ramps advance by repeated addition after each element. Computing start + i *
            // step would collect different rounding errors.
            g += -0.01, p += 0.1, k += 0.01;
        }
    }
}

TEST(ZeStereoKernelsTest, WidthCases)
{
    const std::vector<float> a{1, 2, -3}, b{5, -1, 0.5f};
    std::vector<float> o1(3, 9), o2(3, 9);
    widenStereoFloat(o1.data(), o2.data(), a.data(), b.data(), 3, 1.0f, 1);
    EXPECT_EQ(o1, a);
    EXPECT_EQ(o2, b);
    std::vector<float> s1 = a, s2 = b;
    // 1e-11 is far below the float spacing at 1, so the sum rounds back to 1 and this is the
    // neutral width again, now in place.
    widenStereoFloat(s1.data(), s2.data(), s1.data(), s2.data(), 3, 1.0f + 1e-11f, 0);
    EXPECT_EQ(s1, a);
    // With the last argument 0, width 0 gives the plain average: (1 + 5) / 2 = 3. With 1 the sum
    // is weighted by sqrt(0.5) instead.
    widenStereoFloat(o1.data(), o2.data(), a.data(), b.data(), 3, 0.0f, 0);
    EXPECT_EQ(o1, (std::vector<float>{3, 0.5f, -1.25f}));
    EXPECT_EQ(o2, o1);
    widenStereoFloat(o1.data(), o2.data(), a.data(), b.data(), 3, 0.0f, 1);
    EXPECT_NEAR(o1[0], 6 * std::sqrt(0.5f), 1e-6f);
    // A width of -1 is an exact swap under either power setting.
    for (uint8_t power : {0, 1})
    {
        widenStereoFloat(o1.data(), o2.data(), a.data(), b.data(), 3, -1.0f, power);
        EXPECT_EQ(o1, b);
        EXPECT_EQ(o2, a);
    }
    widenStereoFloat(o1.data(), o2.data(), a.data(), b.data(), 3, 2.0f, 0);
    // Each output keeps (width + 1) / 2 of its own channel and takes (1 - width) / 2 of the other:
    // for width 2 these are 1.5 and -0.5.
    EXPECT_EQ(o1[0], 1.5f * 1 - 0.5f * 5);
    std::vector<double> r1(3), r2(3);
    const std::vector<double> ad{1, 2, -3}, bd{5, -1, 0.5};
    for (uint8_t power : {0, 1})
    {
        widenStereoRampDouble(r1.data(), r2.data(), ad.data(), bd.data(), 3, 1.0, 0.0, power);
        EXPECT_EQ(r1, ad);
        EXPECT_EQ(r2, bd);
    }
    // Element i uses the width after i additions of the step.
    std::vector<float> f1(6), f2(6);
    // Inputs of 1 and 0 make the first output equal to its own-channel coefficient, so the ramp
    // can be read off directly.
    const std::vector<float> fa(6, 1.0f), fb(6, 0.0f);
    widenStereoRampFloat(f1.data(), f2.data(), fa.data(), fb.data(), 6, 0.0, 0.1, 0);
    double w = 0;
    for (int i = 0; i < 6; ++i)
    {
        // Four of the six elements form a block and fuse (w + 1) / 2; the last two round the sum
        // first.
        const float d = i < 4 ? float(std::fma(w, 0.5, 0.5)) : float((w + 1) * 0.5);
        EXPECT_EQ(f1[i], d) << i;
        w += 0.1;
    }
    widenStereoFloat(o1.data(), o2.data(), a.data(), b.data(), 0, 3.0f, 0);
}

TEST(ZeStereoKernelsTest, EveryTierComputesTheSameBits)
{
// Runs a kernel into separate outputs and then in place; the in-place call comes second because it
// overwrites the inputs. The trailing arguments are pasted inside the lambda, so env.data() there
// names the lambda's own buffer. The lambda captures nothing, so they must be constants or its
// locals. The cast to void is for the uses that pass nullptr.
#define ZE_STEREO(kernel, T, ...)                                                                                      \
    ZeExpectSameOnEveryTier(kernel,                                                                                    \
                            [](auto e, std::mt19937& r, int32_t n)                                                     \
                            {                                                                                          \
                                auto in1 = ZeKernelBuffer<T>(r, n), in2 = ZeKernelBuffer<T>(r, n),                     \
                                     env = ZeKernelBuffer<T>(r, n), out1 = ZeKernelBuffer<T>(r, n),                    \
                                     out2 = ZeKernelBuffer<T>(r, n);                                                   \
                                (void)env;                                                                             \
                                e(out1.data(), out2.data(), in1.data(), in2.data(), n, __VA_ARGS__);                   \
                                e(in1.data(), in2.data(), in1.data(), in2.data(), n, __VA_ARGS__);                     \
                                ZeKernelBytes bytes;                                                                   \
                                bytes.Add(out1);                                                                       \
                                bytes.Add(out2);                                                                       \
                                bytes.Add(in1);                                                                        \
                                bytes.Add(in2);                                                                        \
                                return bytes;                                                                          \
                            })
    ZE_STEREO(panStereoFloat, float, 0.8f, 0.3f, 0, nullptr);
    ZE_STEREO(panStereoDouble, double, 0.8, -0.3, 1, env.data());
    // Pan climbs from -0.3 by 0.02 and reaches zero after about 15 steps, so longer runs go
    // through both pan signs.
    ZE_STEREO(panStereoRampFloat, float, 0.8f, 0.01f, -0.3f, 0.02f, 1, env.data());
    ZE_STEREO(panStereoRampDouble, double, 0.8, 0.01, -0.3, 0.02, 0, nullptr);
    ZE_STEREO(panStereoLawFloat, float, 0.8f, -0.6f, 0.5f, 0, env.data());
    ZE_STEREO(panStereoLawRampFloat, float, 0.8f, 0.01f, -0.3f, 0.02f, 0.5f, 0.01f, 1, nullptr);
    ZE_STEREO(panStereoLawRampDouble, double, 0.8, 0.01, -0.3, 0.02, 0.5, 0.01, 1, env.data());
    ZE_STEREO(panStereoWidthFloat, float, 0.8f, 0.3f, 1.7f, 1, nullptr);
    ZE_STEREO(panStereoWidthDouble, double, 0.8, -0.3, 0.4, 0, env.data());
    ZE_STEREO(widenStereoFloat, float, 1.7f, 1);
    ZE_STEREO(widenStereoDouble, double, 0.3, 0);
    ZE_STEREO(widenStereoRampFloat, float, 0.2, 0.03, 1);
    ZE_STEREO(widenStereoRampFloat, float, 0.2, 0.03, 0);
    // The width falls from 1.2 through 1 after about seven elements, which puts widening and
    // narrowing in one run.
    ZE_STEREO(widenStereoRampDouble, double, 1.2, -0.03, 1);
#undef ZE_STEREO
}
