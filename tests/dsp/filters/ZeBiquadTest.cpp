// Tests of ZeBiquad coefficients against analytic responses, type names and descriptions, and the
// state-variable filter's coefficients.
#include "dsp/filters/ZeBiquad.h"

#include "core/ZeException.h"
#include "kernels/ZeBiquadKernels.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The pair records are over-aligned: their allocations come through the aligned forms of operator
// new, which this test binary replaces so that a test can make exactly those allocations fail.
namespace
{
// Read by both aligned forms of operator new below. It is set for a single kernel call and cleared
// straight after it; left set, it would make later pair allocations in this binary fail too.
std::atomic<bool> g_failPairAllocations{false};

// Shared by both operators: null means failure, and each caller turns that into the result its own
// form of new has to give.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    // Matching the exact record size keeps other over-aligned requests working while the flag is
    // set. An array of two pairs, for instance, has another size and would still be served.
    if (g_failPairAllocations.load() && size == sizeof(ZeBiquadPair))
        return nullptr;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
    // 72 bytes at alignment 32 become (72 + 31) / 32 * 32 = 96.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
} // namespace

// The throwing form must not return null, because a plain new expression would construct its
// object there without checking.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

// The nothrow form passes the null on, and the new expression then yields null without running a
// constructor.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
// Defined only when the replacements above are compiled in; the last test skips itself without it.
#define ZE_CAN_FAIL_PAIR_ALLOCATIONS 1
#endif

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000;

// The bilinear transform's warped frequency ratio of f against the corner f0.
double Warped(double f, double f0)
{
    // Gives 1 at the corner and grows without bound towards Nyquist: f = 21000 against f0 = 1000
    // gives 5.027 / 0.0655, about 76.7. f has to stay below kRate / 2, where the tangent has its
    // pole.
    return std::tan(kPi * f / kRate) / std::tan(kPi * f0 / kRate);
}

} // namespace

TEST(ZeBiquadTest, MagnitudesMatchTheAnalogPrototypes)
{
    // Every second-order row is the bilinear image of its analogue prototype, so the magnitude at f
    // is the prototype's at the warped frequency; checked to 1e-9.
    const double f0 = 1000, q = 0.8, gainDb = 6;
    // The square root of the linear gain: 6 dB gives A = 1.4125. The peak prototype at W = 1
    // reduces to (A / q) / (1 / (A q)) = A * A, about 1.995, which is the full 6 dB.
    const double A = std::pow(10, gainDb / 40);
    struct Case
    {
        const char* name;
        int32_t type;
        // A plain function pointer, so the lambdas cannot capture and get q and A as arguments. At
        // W = 1 the low-pass formula gives q itself, 0.8 here.
        double (*expected)(double W, double q, double A);
    } cases[] = {
        {"low-pass", ZeBiquad::LowPass, [](double W, double q, double) { return 1 / std::hypot(1 - W * W, W / q); }},
        {"high-pass", ZeBiquad::HighPass,
         [](double W, double q, double) { return W * W / std::hypot(1 - W * W, W / q); }},
        {"band-pass", ZeBiquad::BandPass,
         [](double W, double q, double) { return (W / q) / std::hypot(1 - W * W, W / q); }},
        {"notch", ZeBiquad::Notch,
         [](double W, double q, double) { return std::abs(1 - W * W) / std::hypot(1 - W * W, W / q); }},
        {"all-pass", ZeBiquad::AllPass, [](double, double, double) { return 1.0; }},
        {"peak", ZeBiquad::Peak,
         [](double W, double q, double A)
         { return std::hypot(1 - W * W, W * A / q) / std::hypot(1 - W * W, W / (A * q)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBiquad s;
        s.Setup(c.type, gainDb, f0, kRate, q);
        EXPECT_EQ(s.changed, 1);
        // Covers both sides of the corner, the corner itself (where the notch must reach 0) and 21
        // kHz, where the warping is strong.
        for (double f : {20.0, 300.0, 999.0, 1000.0, 1500.0, 8000.0, 21000.0})
            EXPECT_NEAR(s.GetMagnitude(f), c.expected(Warped(f, f0), q, A), 1e-9) << f;
    }
}

TEST(ZeBiquadTest, ShelvesAndFirstOrderTypes)
{
    const double gainDb = -9;
    // -9 dB gives G = 0.3548, and its square root 0.5957 is the -4.5 dB expected at the corner.
    const double G = std::pow(10, gainDb / 20);
    ZeBiquad low, high;
    low.Setup(ZeBiquad::LowShelf, gainDb, 500, kRate, 0.7071);
    high.Setup(ZeBiquad::HighShelf, gainDb, 500, kRate, 0.7071);
    EXPECT_NEAR(low.GetMagnitude(0), G, 1e-12);
    // The bilinear transform maps Nyquist to infinite analogue frequency, so a shelf reaches its
    // end value there and the tolerance can be tight.
    EXPECT_NEAR(low.GetMagnitude(kRate / 2), 1, 1e-12);
    EXPECT_NEAR(high.GetMagnitude(0), 1, 1e-12);
    EXPECT_NEAR(high.GetMagnitude(kRate / 2), G, 1e-12);
    EXPECT_NEAR(low.GetMagnitude(500), std::sqrt(G), 1e-9); // half the gain in dB at the corner

    struct Case
    {
        const char* name;
        int32_t type;
        double f;
        double expected;
    } cases[] = {
        {"low-pass 6 at 0 Hz", ZeBiquad::LowPass6, 0, 1},
        {"high-pass 6 at 0 Hz", ZeBiquad::HighPass6, 0, 0},
        {"high-pass 6 at Nyquist", ZeBiquad::HighPass6, kRate / 2, 1},
        {"all-pass 6", ZeBiquad::AllPass6, 3000, 1},
        {"zero low-pass at 0 Hz", ZeBiquad::LowPass6Zero, 0, 1},
        {"zero high-pass at 0 Hz", ZeBiquad::HighPass6Zero, 0, 0},
        {"bilinear low-pass at the corner", ZeBiquad::LowPass6Bilinear, 2000, std::sqrt(0.5)},
        {"bilinear high-pass at the corner", ZeBiquad::HighPass6Bilinear, 2000, std::sqrt(0.5)},
        {"bilinear low-pass at Nyquist", ZeBiquad::LowPass6Bilinear, kRate / 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBiquad s;
        // The 3 dB gain goes to every row, yet the expected values are those of filters without
        // gain, so a row also fails if the gain leaks into its coefficients.
        s.Setup(c.type, 3, 2000, kRate, 1);
        EXPECT_NEAR(s.GetMagnitude(c.f), c.expected, 1e-9);
    }

    // The zero low-pass and its complement add up to the identity at every frequency.
    ZeBiquad lp, hp;
    lp.Setup(ZeBiquad::LowPass6Zero, 0, 700, kRate, 1);
    hp.Setup(ZeBiquad::HighPass6Zero, 0, 700, kRate, 1);
    // Real and imaginary parts are summed separately because magnitudes alone would not show that
    // the two phases cancel.
    for (double omega : {0.1, 1.0, 3.0})
    {
        double r1, i1, r2, i2;
        lp.GetResponse(omega, r1, i1);
        hp.GetResponse(omega, r2, i2);
        EXPECT_NEAR(r1 + r2, 1, 1e-12);
        EXPECT_NEAR(i1 + i2, 0, 1e-12);
    }
}

TEST(ZeBiquadTest, FirstOrderLeavesTheSecondOrderFieldsAlone)
{
    ZeBiquad s;
    s.Setup(ZeBiquad::Peak, 4, 1000, kRate, 2);
    const double gain = s.gain, cosW = s.cosW, alpha = s.alpha;
    // The same object is set up again without a reset, so b1, b2 and c2 still hold the peak's
    // values and must be overwritten with 0; otherwise the first-order section would keep
    // second-order terms.
    s.Setup(ZeBiquad::LowPass6, -3, 2000, kRate, 1);
    EXPECT_EQ(s.gain, gain);
    EXPECT_EQ(s.cosW, cosW);
    EXPECT_EQ(s.alpha, alpha);
    // About 0.7697, so b0 is 0.2303 and the gain at 0 Hz is b0 / (1 - c1) = 1. The checks below
    // are exact: regrouping this product could change its last bit and fail them.
    const double x = std::exp(-2000 * 6.283185307179586 / kRate);
    EXPECT_EQ(s.b0, 1 - x);
    EXPECT_EQ(s.c1, x);
    EXPECT_EQ(s.b1, 0);
    EXPECT_EQ(s.b2, 0);
    EXPECT_EQ(s.c2, 0);
}

TEST(ZeBiquadTest, PeaksAtZeroGainAndTheAnalogPeak)
{
    // The analogue-matched type must give bit-equal coefficients to the plain peak not only at
    // exactly 0 dB but also at a gain this close to it.
    for (double gainDb : {0.0, 0.0001})
    {
        ZeBiquad a, b;
        a.Setup(ZeBiquad::Peak, gainDb, 1000, kRate, 1);
        b.Setup(ZeBiquad::PeakAnalog, gainDb, 1000, kRate, 1);
        EXPECT_EQ(a.b0, b.b0);
        EXPECT_EQ(a.b1, b.b1);
        EXPECT_EQ(a.b2, b.b2);
        EXPECT_EQ(a.c1, b.c1);
        EXPECT_EQ(a.c2, b.c2);
    }
    ZeBiquad flat;
    flat.Setup(ZeBiquad::Peak, 0, 1000, kRate, 1);
    // With no gain the numerator equals the denominator. The signs differ because c1 and c2 are
    // added as feedback, so the denominator is 1 - c1 z^-1 - c2 z^-2.
    EXPECT_DOUBLE_EQ(flat.b0, 1);
    EXPECT_DOUBLE_EQ(flat.b1, -flat.c1);
    EXPECT_DOUBLE_EQ(flat.b2, -flat.c2);

    // The analogue-matched peak reaches its gain at the centre and the prototype's gain at Nyquist.
    for (double f0 : {1000.0, 12000.0})
    {
        SCOPED_TRACE(f0);
        ZeBiquad s;
        const double gainDb = 9, q = 1.5;
        s.Setup(ZeBiquad::PeakAnalog, gainDb, f0, kRate, q);
        const double G = std::pow(10, gainDb / 20);
        EXPECT_NEAR(s.GetMagnitude(f0), G, 1e-6 * G);
        const double w = 2 * kPi * f0 / kRate, P = kPi * kPi, w2 = w * w;
        // The analogue peak's magnitude at w = pi, without warping. For f0 = 12000 it is about
        // 1.206, where a bilinear peak would have fallen back to 1.
        const double G1 =
            std::sqrt(((w2 - P) * (w2 - P) + G * P * w2 / (q * q)) / ((w2 - P) * (w2 - P) + P * w2 / (q * q * G)));
        EXPECT_NEAR(s.GetMagnitude(kRate / 2), G1, 1e-6);
    }
}

TEST(ZeBiquadTest, InvalidTypesRaiseCodeTwo)
{
    for (int32_t type : {16, -1})
    {
        ZeBiquad s;
        try
        {
            s.Setup(type, 0, 1000, kRate, 1);
            FAIL();
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage(), ZeString("Invalid filter type."));
            EXPECT_EQ(error.GetCode(), 2);
        }
        // The parameters are stored before the type is rejected, so after the exception the object
        // holds the new frequency and is marked as changed.
        EXPECT_EQ(s.changed, 1);
        EXPECT_EQ(s.frequency, 1000);
    }
}

TEST(ZeBiquadTest, ProcessFollowsTheDifferenceEquation)
{
    ZeBiquad s;
    s.Setup(ZeBiquad::LowPass, 0, 100, kRate, 0.7071);
    std::vector<float> in(20000, 1.0f), out(20000);
    double state[4] = {};
    // 20000 samples are over 0.4 s, many time constants of a 100 Hz low-pass, so the start-up from
    // the zero state has died away by the last sample.
    s.Process(state, in.data(), out.data(), 20000);
    EXPECT_NEAR(out.back(), 1.0, 1e-6); // unity at 0 Hz
}

TEST(ZeBiquadTest, Descriptions)
{
    // The count multiplies the slope of one stage: 3 * 6 = 18 here and 2 * 12 = 24 in the next
    // line. The separator goes in unchanged, markup included; types shown without a slope ignore
    // the count.
    EXPECT_EQ(FilterTypeDescription(6, 3, ZeString(" ")), ZeString("Low-pass 6 (18 dB/oct)"));
    EXPECT_EQ(FilterTypeDescription(4, 2, ZeString("<p><i>")), ZeString("Low-pass<p><i>(24 dB/oct)"));
    EXPECT_EQ(FilterTypeDescription(0, 5, ZeString("x")), ZeString("Peak"));
    EXPECT_EQ(ExtendedFilterTypeDescription(13, 2, ZeString(" ")), ZeString("Low-pass (resonant, 24 dB/oct)"));
    EXPECT_EQ(ExtendedFilterTypeDescription(12, 2, ZeString(" ")), ZeString("High-shelf (resonant)"));
    EXPECT_EQ(ExtendedFilterTypeDescription(2, 2, ZeString(" ")), ZeString("Band-shelf A"));
    EXPECT_EQ(ExtendedFilterTypeDescription(10, 1, ZeString(" ")), ZeString("Band-pass (12 dB/oct)"));
    EXPECT_STREQ(GetFilterTypeIconKey(3), "highshelf");
    EXPECT_STREQ(GetFilterTypeName(11), "All-pass");
}

TEST(ZeBiquadTest, StateVariableFilter)
{
    ZeStateVariableFilter bell;
    ZeStateVariableFilter::Setup(bell, 0, 0, 1000, kRate, 2);
    EXPECT_EQ(bell.m1, 0);
    ZeStateVariableFilter::Setup(bell, 0, 6, 1000, kRate, 2);
    // About 0.4976, which is (gain - 1) / q. The band-pass output reaches q = 2 at the cutoff, so
    // adding it to the input gives 1 + 2 * 0.4976 = 1.995, the requested 6 dB.
    EXPECT_NEAR(bell.m1, 0.5 * (std::pow(10, 6.0 / 20) - 1), 1e-12);

    // Steady-state amplitude of a sine at the cutoff: q for the low-, high- and (unnormalised)
    // band-pass outputs, 0 for the notch, 1 for a type that passes the input.
    struct Case
    {
        int32_t type;
        double expected;
    } cases[] = {{1, 2.0}, {2, 2.0}, {3, 2.0}, {4, 0.0}, {9, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ZeStateVariableFilter f;
        ZeStateVariableFilter::Setup(f, c.type, 0, 1000, kRate, 2);
        // The two state values belong to the caller, not to the filter, and must start at zero for
        // each case.
        double s1 = 0, s2 = 0, peak = 0;
        for (int32_t i = 0; i < 48000; ++i)
        {
            const double y = f.Tick(std::sin(2 * kPi * 1000 * i / kRate), s1, s2);
            // Only the last 1000 samples count, after the transient. At 48 samples per cycle, a
            // shift of a quarter cycle still puts a sample right on the crest, so the peak is not
            // underestimated.
            if (i >= 47000)
                peak = std::max(peak, std::abs(y));
        }
        EXPECT_NEAR(peak, c.expected, 2e-3);
    }
}

TEST(ZeBiquadTest, ClampedPolynomials)
{
    EXPECT_DOUBLE_EQ(ClampedPolynomial6(0), 1.50542227618);
    EXPECT_DOUBLE_EQ(ClampedPolynomial5(0), 1.58441261057);
    // Far-off arguments must land exactly on the limits 1 and 32 instead of following the
    // polynomial.
    EXPECT_EQ(ClampedPolynomial6(-100), 1);
    EXPECT_EQ(ClampedPolynomial5(200), 32);
}

// The fourth-order pair of two sections must follow their coefficients even when a section's change
// flag was cleared elsewhere (running it alone rebuilds its own lane table and clears the flag), and
// must not be reused for another partner.
TEST(ZeBiquadTest, CascadePairFollowsItsSectionsAndItsPartner)
{
    ZeBiquad a, b, c;
    a.Setup(ZeBiquad::LowPass, 0, 1000, 48000, 0.7);
    b.Setup(ZeBiquad::HighPass, 0, 200, 48000, 0.7);
    c.Setup(ZeBiquad::Peak, 6, 3000, 48000, 1.5);
    // Builds a reference pair directly from the sections' present coefficients and compares all
    // nine values exactly: the product of two second-order sections has five numerator terms and
    // four feedback terms.
    auto expectCombined = [](const ZeBiquadPair* pair, ZeBiquad& first, ZeBiquad& second)
    {
        ZeBiquadPair fresh;
        combineBiquadPair(&fresh, &first, &second);
        const double got[9] = {pair->B0, pair->B1, pair->B2, pair->B3, pair->B4,
                               pair->A1, pair->A2, pair->A3, pair->A4};
        const double want[9] = {fresh.B0, fresh.B1, fresh.B2, fresh.B3, fresh.B4,
                                fresh.A1, fresh.A2, fresh.A3, fresh.A4};
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], want[i]) << i;
    };
    expectCombined(a.GetCascade(&b, nullptr, nullptr), a, b);

    a.Setup(ZeBiquad::LowPass, 0, 3000, 48000, 0.7);
    ZeBiquadSectionState state{};
    float block[16] = {1};
    filterBiquadFloat(&a, &state, block, block, 16);
    // Guards the premise: the flag is now clear although the cached pair still dates from the 1000
    // Hz design, so a check of the flag alone would return stale coefficients.
    ASSERT_EQ(a.changed, 0);
    expectCombined(a.GetCascade(&b, nullptr, nullptr), a, b);
    expectCombined(a.GetCascade(&c, nullptr, nullptr), a, c);
    // Unchanged sections keep the very same record.
    const ZeBiquadPair* kept = a.GetCascade(&c, nullptr, nullptr);
    // Compares addresses, since equal coefficients would not show that the record was kept.
    EXPECT_EQ(a.GetCascade(&c, nullptr, nullptr), kept);
}

// A cascade run in pairs whose pair record cannot be allocated (inside the noexcept kernel) runs its
// sections one by one instead, with the same result, and makes the pair on a later call.
TEST(ZeBiquadTest, APairThatCannotBeAllocatedRunsItsSectionsSingly)
{
#if !defined(ZE_CAN_FAIL_PAIR_ALLOCATIONS)
    GTEST_SKIP() << "allocation failures are not simulated under the sanitizers";
#else
    auto makeSections = [](ZeBiquad(&s)[2])
    {
        s[0].Setup(ZeBiquad::LowPass, 0, 1000, kRate, 0.7);
        s[1].Setup(ZeBiquad::Peak, 6, 3000, kRate, 1.5);
        s[0].pairwise = 1;
    };
    std::vector<double> input(64);
    // The extra 1 on the first sample excites all frequencies, and the sine keeps the input busy
    // afterwards.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.3 * static_cast<double>(i)) + (i == 0 ? 1.0 : 0.0);
    // An odd, very short block and a longer one, so that leftover samples are covered too.
    for (int32_t count : {5, 64})
    {
        SCOPED_TRACE(count);
        ZeBiquad singles[2], paired[2];
        makeSections(singles);
        makeSections(paired);
        ZeBiquadSectionState singleStates[2] = {}, pairedStates[2] = {};
        std::vector<double> expected(input.begin(), input.begin() + count), got(static_cast<size_t>(count));
        // The reference runs in place on a copy of the input, with the last argument 0 and its own
        // sections and states.
        filterBiquadCascadeDouble(singles, singleStates, 2, expected.data(), expected.data(), count, 0);
        g_failPairAllocations = true;
        filterBiquadCascadeDouble(paired, pairedStates, 2, input.data(), got.data(), count, 1);
        g_failPairAllocations = false;
        // Shows that the failure took effect; without this check, a pair made after all would also
        // pass the comparison below.
        EXPECT_EQ(paired[0].cascade, nullptr);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(got[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-12) << i;
        // Carries on from the states of the first call, so its output is not compared; only the
        // creation of the pair matters.
        filterBiquadCascadeDouble(paired, pairedStates, 2, input.data(), got.data(), count, 1);
        EXPECT_NE(paired[0].cascade, nullptr);
    }
#endif
}
