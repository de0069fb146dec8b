// Tests of ZePaddedBlockProcessor: no padding, short blocks, the delayed identity, resets on a change
// of padding and equality of split and whole processing.
#include "dsp/spectral/ZePaddedBlockProcessor.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

class Identity : public ZePaddedBlockProcessor
{
protected:
    void ProcessBlock(float*, int32_t) override {}
};

// A five-tap smoother that looks two samples ahead and two back (in place, from a copy).
class Smoother : public ZePaddedBlockProcessor
{
protected:
    void ProcessBlock(float* x, int32_t n) override
    {
        const std::vector<float> c(x, x + n);
        for (int32_t i = 0; i < n; ++i)
        {
            float sum = 0;
            for (int32_t k = -2; k <= 2; ++k)
                if (i + k >= 0 && i + k < n)
                    sum += (3 - std::abs(k)) * c[i + k];
            x[i] = sum;
        }
    }
};

} // namespace

TEST(ZePaddedBlockProcessorTest, NoPaddingProcessesTheSource)
{
    Identity p;
    const float s[3] = {1, 2, 3};
    float d[3];
    p.Process(d, s, 3);
    EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{1, 2, 3}));
}

TEST(ZePaddedBlockProcessorTest, IdentityWithFrontPaddingDelays)
{
    Identity p;
    p.pre = 2;
    const float a[4] = {1, 2, 3, 4}, b[3] = {5, 6, 7};
    float d[4];
    p.Process(d, a, 4);
    EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{0, 0, 1, 2}));
    p.Process(d, b, 3);
    EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{3, 4, 5}));
    // A block shorter than the padding gives zeros and keeps the tail.
    p.Process(d, b, 1);
    EXPECT_EQ(d[0], 0.0f);
    p.Process(d, a, 2);
    EXPECT_EQ(std::vector<float>(d, d + 2), (std::vector<float>{6, 7}));
    // A new padding starts from a zero tail.
    p.pre = 1;
    p.Process(d, a, 2);
    EXPECT_EQ(std::vector<float>(d, d + 2), (std::vector<float>{0, 1}));
}

TEST(ZePaddedBlockProcessorTest, PastInputPaddingFeedsTheHistory)
{
    Identity p;
    p.pre = 2;
    p.zeroPre = false;
    p.addPre = false;
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    float d[3];
    p.Process(d, a, 3);
    // work = history (0, 0), then the block; the output keeps the tail first.
    EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{0, 0, 1}));
    p.Process(d, b, 3);
    EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{2, 3, 4}));
}

TEST(ZePaddedBlockProcessorTest, SplitCallsEqualOneCall)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> x(1000);
    for (float& v : x)
        v = value(random);
    Smoother whole;
    whole.pre = 2;
    whole.post = 2;
    std::vector<float> expected(x.size());
    whole.Process(expected.data(), x.data(), static_cast<int32_t>(x.size()));

    Smoother split;
    split.pre = 2;
    split.post = 2;
    std::vector<float> got(x.size());
    std::uniform_int_distribution<int32_t> size(4, 97);
    for (size_t start = 0; start < x.size();)
    {
        const int32_t n = std::min<int32_t>(size(random), static_cast<int32_t>(x.size() - start));
        if (n < 4)
            break;
        split.Process(got.data() + start, x.data() + start, n);
        start += n;
    }
    for (size_t i = 0; i + 8 < x.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 1e-5) << i;
}
