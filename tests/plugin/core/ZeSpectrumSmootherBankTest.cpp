// Tests of the spectrum smoother bank (strength varying along the array) and the spectral array
// helpers, against direct references.
#include "plugin/core/ZeSpectrumSmootherBank.h"

#include "core/containers/ZeBufferPool.h"
#include "dsp/ZeGaussianSmoother.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Checks a bank that smooths a spectrum with one or two of several Gaussian smoothers, chosen by a
// strength envelope, along with the array helpers for resampling, products and distance. The
// fixture keeps the smoothers alive and passes raw pointers to the bank, so a test can run the
// same smoothers one by one and blend their outputs into an expected result. The direct form is
// checked against that blend and then becomes the reference for the Gaussian form. The remaining
// checks use values worked out by hand.
std::vector<float> Spectrum(int32_t n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(1.0 + std::sin(i * 0.37) + 0.5 * std::cos(i * 1.9));
    return v;
}

/// Three smoothers of growing width and a bank whose shape is flat at the given level.
struct BankFixture
{
    explicit BankFixture(double level)
    {
        for (double width : {1.0, 4.0, 16.0})
        {
            owned.push_back(std::make_unique<ZeGaussianSmoother>());
            owned.back()->SetWidth(width, 0.0);
            // The raw pointer stays valid while owned grows, because moving a unique_ptr leaves
            // the smoother where it is.
            smoothers.push_back(owned.back().get());
        }
        // Two points of equal level make the strength the same for every bin. The cache is rebuilt
        // last so that it covers both points.
        bank.shape.DeleteAllPoints();
        bank.shape.AddPoint(ZeEnvelopePoint(0.0, level, 0.0));
        bank.shape.AddPoint(ZeEnvelopePoint(1.0, level, 0.0));
        bank.shape.UpdatePointCache();
    }
    // Runs one smoother alone over the whole input; level is its index in owned, from 0 for the
    // narrowest to 2 for the widest.
    std::vector<float> Reference(const std::vector<float>& in, int32_t level)
    {
        std::vector<float> out(in.size());
        owned[static_cast<size_t>(level)]->Process(in.data(), out.data(), static_cast<int32_t>(in.size()), false);
        return out;
    }
    std::vector<std::unique_ptr<ZeGaussianSmoother>> owned;
    std::vector<ZeGaussianSmoother*> smoothers;
    ZeSpectrumSmootherBank bank;
};
} // namespace

TEST(ZeSpectrumSmootherBankTest, InterpolatesBetweenStrengthLevels)
{
    struct Case
    {
        const char* name;
        // The cases fix three points of the mapping from shape to level position: 0 gives 0, 0.5
        // gives 0.5 and 1 gives 2. It is not linear, since a linear one would put 0.5 exactly on
        // level 1.
        double shape;
        int32_t bins;
        int32_t low;
        int32_t high;
        float weight;
    } cases[] = {
        {"flat 0.5: halfway between the two weakest", 0.5, 256, 0, 1, 0.5f},
        {"flat 1: the strongest", 1.0, 256, 2, 2, 0.0f},
        {"flat 0: the weakest", 0.0, 300, 0, 0, 0.0f},
        {"2048 bins from the pool", 0.5, 2048, 0, 1, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BankFixture f(c.shape);
        const std::vector<float> in = Spectrum(c.bins);
        std::vector<float> out(in.size());
        ZeSpectrumSmootherBank::Arguments arguments;
        arguments.smoothers = &f.smoothers;
        f.bank.ProcessDirect(in.data(), out.data(), c.bins, arguments);
        const std::vector<float> low = f.Reference(in, c.low);
        const std::vector<float> high = f.Reference(in, c.high);
        for (int32_t i = 0; i < c.bins; ++i)
        {
            const float expected =
                low[static_cast<size_t>(i)] + (high[static_cast<size_t>(i)] - low[static_cast<size_t>(i)]) * c.weight;
            ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 1e-5f) << i;
        }
        // The Gaussian form in place gives the same within the FFT's rounding.
        std::vector<float> inPlace = in;
        // Source and destination are one array here, so this also fails if a level reads bins that
        // an earlier level has already overwritten.
        f.bank.ProcessGaussian(inPlace.data(), inPlace.data(), c.bins, arguments);
        for (int32_t i = 0; i < c.bins; ++i)
            ASSERT_NEAR(inPlace[static_cast<size_t>(i)], out[static_cast<size_t>(i)], 1e-4f) << i;
    }

    // Above 1024 bins the level buffers come from the pool and go back to it after every call.
    {
        BankFixture f(0.5);
        const std::vector<float> in = Spectrum(2048);
        std::vector<float> out(in.size());
        ZeSpectrumSmootherBank::Arguments arguments;
        arguments.smoothers = &f.smoothers;
        // Three levels of 2048 floats make 24576 bytes, taken as one buffer.
        const int32_t sizeClass = ZeBufferPool::SizeClassFor(2048 * 3 * static_cast<int32_t>(sizeof(float)));
        f.bank.ProcessDirect(in.data(), out.data(), 2048, arguments);
        // The first call may have to allocate the buffer, so the count is taken after it. The
        // second call must find that buffer and give it back; one that was kept would leave the
        // count lower.
        const int32_t listed = ZeBufferPool::Shared().GetListedCount(sizeClass);
        EXPECT_GE(listed, 1);
        f.bank.ProcessDirect(in.data(), out.data(), 2048, arguments);
        EXPECT_EQ(ZeBufferPool::Shared().GetListedCount(sizeClass), listed) << "the same buffer, taken and returned";
    }

    // No smoother copies; one smoother is used alone.
    BankFixture f(0.5);
    const std::vector<float> in = Spectrum(16);
    std::vector<float> out(16, 0.0f);
    std::vector<ZeGaussianSmoother*> none;
    ZeSpectrumSmootherBank::Arguments arguments;
    arguments.smoothers = &none;
    f.bank.ProcessDirect(in.data(), out.data(), 16, arguments);
    EXPECT_EQ(out, in);
    std::vector<ZeGaussianSmoother*> one = {f.smoothers[2]};
    arguments.smoothers = &one;
    f.bank.ProcessDirect(in.data(), out.data(), 16, arguments);
    // The shape is still 0.5, but with a single level there is nothing to blend, so the result
    // equals that smoother's output exactly.
    EXPECT_EQ(out, f.Reference(in, 2));
}

TEST(ZeSpectrumSmootherBankTest, ResampleSumAndDistance)
{
    const std::vector<float> source = Spectrum(1024);
    std::vector<float> copy(1024);
    ResampleLinear(source.data(), 1024, copy.data(), 1024);
    EXPECT_EQ(copy, source) << "equal lengths copy";

    const float ramp[5] = {0, 1, 2, 3, 4};
    float stretched[9];
    // The first and last samples map onto each other, so the step through the source is (5 - 1) /
    // (9 - 1) = 0.5 and stretched[3] is 1.5.
    ResampleLinear(ramp, 5, stretched, 9);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NEAR(stretched[i], 0.5f * i, 1e-6f) << i;
    float shrunk[3];
    // Here the step is (5 - 1) / (3 - 1) = 2, which picks 0, 2 and 4.
    ResampleLinear(ramp, 5, shrunk, 3);
    EXPECT_NEAR(shrunk[0], 0.0f, 1e-6f);
    EXPECT_NEAR(shrunk[1], 2.0f, 1e-6f);
    EXPECT_NEAR(shrunk[2], 4.0f, 1e-6f);
    EXPECT_EQ(ramp[4], 4.0f) << "the source is left as it is";

    double energy = 0.0;
    // Each product is rounded to float before it is widened and added, so the reference rounds at
    // the same place as the function.
    for (float v : source)
        energy += static_cast<double>(v * v);
    EXPECT_DOUBLE_EQ(SumOfProducts(source.data(), source.data(), 1024), energy);

    const float a[3] = {1.0f, 0.1f, 0.0f};
    const float b[3] = {0.1f, 0.1f, -1.0f};
    // Plain log form: |ln 10|^2 + 0 + |ln(1e-3 / 1)|^2 with the floor 1e-3.
    const double plain = std::pow(std::log(10.0), 2.0) + std::pow(std::log(1e-3), 2.0);
    EXPECT_NEAR(LogSpectralDistance(a, b, 3, 2.0, 1e-3, 1.0), plain, 1e-4);
    // Curve form: s(x) = (ln max(f, |x|) - ln f) / -ln f, to the power g.
    auto s = [](double x)
    { return std::pow((std::log(std::max(1e-3, std::fabs(x))) - std::log(1e-3)) / -std::log(1e-3), 2.0); };
    // With floor 1e-3 and power 2, s(1) is 1, s(0.1) is (2/3)^2 = 0.444 and s(0) is 0, so the sum
    // is 0.556 + 1 = 1.556.
    const double curved = std::fabs(s(1.0) - s(0.1)) + 0.0 + std::fabs(s(0.0) - s(1.0));
    EXPECT_NEAR(LogSpectralDistance(a, b, 3, 1.0, 1e-3, 2.0), curved, 1e-6);
}

TEST(ZeSpectrumSmootherBankTest, SetWidthsMakesLevelsOnASquareLaw)
{
    struct Case
    {
        const char* name;
        double minimum, maximum;
        std::vector<double> widths;
    };
    // The middle level sits a quarter of the way up, the square of one half: 4 + 12 * 0.25 = 7 and
    // 1 + 2 * 0.25 = 1.5. Equal limits or a maximum below the minimum leave one level at the
    // minimum, and widths below one bin leave none.
    const Case cases[] = {
        {"4 to 16", 4.0, 16.0, {4.0, 7.0, 16.0}}, {"one width above 1", 5.0, 5.0, {5.0}},
        {"narrower than one bin", 0.2, 0.5, {}},  {"a maximum below the minimum", 6.0, 2.0, {6.0}},
        {"1 to 3", 1.0, 3.0, {1.0, 1.5, 3.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectrumSmootherBank bank;
        bank.SetWidths(c.minimum, c.maximum);
        std::vector<double> widths;
        for (const ZeGaussianSmoother* level : bank.GetSmoothers())
            widths.push_back(level->GetWidth());
        EXPECT_EQ(widths, c.widths);
    }
    // The bank smooths with its own levels: a spike spreads.
    ZeSpectrumSmootherBank bank;
    bank.SetWidths(4.0, 16.0);
    std::vector<float> v(64, 0.0f);
    v[32] = 1.0f;
    ZeSpectrumSmootherBank::Arguments arguments;
    // The bank's own list goes in by address, so SetWidths has to run before the call.
    arguments.smoothers = &bank.GetSmoothers();
    bank.ProcessGaussian(v.data(), v.data(), 64, arguments);
    EXPECT_LT(v[32], 1.0f);
    EXPECT_GT(v[30], 0.0f);
}
