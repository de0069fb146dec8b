// Tests of ZeOversampler and the rate-change helpers: designs, latency and tail, round trips, image
// rejection, zero-stuffing, the linear upsampler and the IIR decimator's index arithmetic.
#include "dsp/ZeOversampler.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "kernels/ZeBiquadKernels.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr double kOversamplerPi = 3.14159265358979323846;

// Level in dB (relative to amplitude 1) of the component at frequency f over a whole number of cycles.
double ToneLevelDb(const std::vector<float>& x, size_t start, size_t count, double f, double rate)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // A Hann window keeps the leakage of the strong tone away from the images.
        const double w = 0.5 - 0.5 * std::cos(2 * kOversamplerPi * (i + 0.5) / count);
        re += w * x[start + i] * std::cos(2 * kOversamplerPi * f * i / rate);
        im += w * x[start + i] * std::sin(2 * kOversamplerPi * f * i / rate);
    }
    // The window averages 0.5, so a tone of amplitude A correlates to A * 0.5 * count / 2, and
    // this scaling gives A back. The hypotenuse drops the phase, so it doesn't matter that the
    // reference waves start at 0 rather than at start.
    const double amplitude = 2 * std::hypot(re, im) / (0.5 * count);
    // The floor keeps the logarithm finite for silence, which reads as -600 dB.
    return 20 * std::log10(std::max(amplitude, 1e-30));
}

std::vector<float> OversamplerSine(int32_t n, double f, double rate, double amplitude)
{
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * kOversamplerPi * f * i / rate));
    return x;
}

// Up, then straight down again, in blocks of 256 host samples.
std::vector<float> RoundTrip(ZeOversampler& o, const std::vector<float>& in)
{
    // One state serves all blocks of the run, because the filters' memories must carry over from
    // block to block.
    ZeOversamplerState state;
    o.ResetState(state);
    std::vector<float> out(in.size());
    for (size_t start = 0; start < in.size(); start += 256)
    {
        // The last block is shorter when the input isn't a multiple of 256 samples.
        const int32_t n = static_cast<int32_t>(std::min<size_t>(256, in.size() - start));
        o.Upsample(state, in.data() + start, n);
        // Upsample leaves its result in upsampled while Downsample reads processing. This copy
        // stands where an effect would work at the high rate.
        state.processing = state.upsampled;
        o.Downsample(state, out.data() + start, n, false);
    }
    return out;
}

} // namespace

TEST(ZeOversamplerTest, FactorOneIsOffAndSetRateReportsChanges)
{
    ZeOversampler o;
    EXPECT_EQ(o.bank.count, 10);
    EXPECT_EQ(o.fir.designValue, 170.0);
    // The first call reports a change even at factor 1, and repeating the same settings reports
    // none.
    EXPECT_TRUE(o.SetRate(48000, 1, true));
    EXPECT_FALSE(o.SetRate(48000, 1, true));
    EXPECT_TRUE(o.fir.Kernel().empty());
    EXPECT_EQ(o.GetLatency(), 0);
    EXPECT_EQ(o.GetTail(), 0);
    // The filter kind counts as a change of its own, even while factor 1 leaves nothing to filter.
    EXPECT_TRUE(o.SetRate(48000, 1, false));
    EXPECT_TRUE(o.SetRate(48000, 2, false));
}

TEST(ZeOversamplerTest, DesignsLatencyAndTailPerFactor)
{
    for (int32_t factor = 2; factor <= 8; ++factor)
    {
        SCOPED_TRACE(factor);
        ZeOversampler o;
        o.SetRate(48000, factor, true);
        const int32_t kernel = static_cast<int32_t>(o.fir.Kernel().size());
        // Setting the lowest bit makes the length odd, so the symmetric kernel has a centre sample
        // and delays by a whole number of high-rate samples.
        EXPECT_EQ(kernel, ScaleBlockSizeToSampleRate(256, 48000.0 * factor) | 1);
        // Each direction delays by half the kernel plus half the transform length, in high-rate
        // samples. At factor 4 that is (1025 + 2048) / 2 = 1536, and twice that over 4 gives the
        // 768 host samples checked below.
        EXPECT_EQ(o.GetLatency(), 2 * ((kernel + o.fir.GetFFTLength()) / 2) / factor);
        EXPECT_EQ(o.GetTail(), kernel / factor);

        ZeOversampler iir;
        iir.SetRate(48000, factor, false);
        EXPECT_EQ(iir.GetLatency(), 0);
        // The recursive filters have no fixed length to derive a tail from; the same 1024 is
        // reported at every factor tried here.
        EXPECT_EQ(iir.GetTail(), 1024);
        EXPECT_EQ(iir.bank.count, 10);
        EXPECT_EQ(iir.bank.sections[0].pairwise, 1);
        // The corner follows the host rate and not the high rate, so it stays near 21.8 kHz for
        // each factor.
        EXPECT_NEAR(iir.bank.sections[0].frequency, 0.45351473922902497 * 48000, 1e-9);
    }
    ZeOversampler o;
    o.SetRate(48000, 4, true);
    EXPECT_EQ(o.fir.Kernel().size(), 1025u);
    EXPECT_EQ(o.fir.GetFFTLength(), 2048);
    EXPECT_EQ(o.GetLatency(), 768);
}

TEST(ZeOversamplerTest, LinearPhaseRoundTripReturnsTheInputAfterTheLatency)
{
    // Two tones well inside the band; the output is the input delayed by the round trip's delay,
    // which for factors 5 and 7 is not a whole number of host samples (the reported latency
    // is its integer part).
    for (int32_t factor = 2; factor <= 8; ++factor)
    {
        SCOPED_TRACE(factor);
        ZeOversampler o;
        o.SetRate(48000, factor, true);
        const int32_t n = 8192;
        std::vector<float> in(n);
        for (int32_t i = 0; i < n; ++i)
            in[i] = static_cast<float>(0.5 * std::sin(2 * kOversamplerPi * 1000 * i / 48000) +
                                       0.3 * std::sin(2 * kOversamplerPi * 7000 * i / 48000 + 1));
        const std::vector<float> out = RoundTrip(o, in);
        const int32_t kernel = static_cast<int32_t>(o.fir.Kernel().size());
        // Divides in floating point, so the fraction that GetLatency drops is kept for the
        // comparison below.
        const double delay = 2.0 * ((kernel + o.fir.GetFFTLength()) / 2) / factor;
        EXPECT_EQ(o.GetLatency(), static_cast<int32_t>(delay));
        double worst = 0;
        // Skips the filters' start-up. The kernel length counts high-rate samples but is used here
        // as host samples, which leaves a generous margin.
        for (int32_t i = o.GetLatency() + kernel; i < n; ++i)
        {
            // The expected tones are computed at a fractional time. Comparing against in[i -
            // latency] would show a phase error wherever the delay isn't whole.
            const double t = i - delay;
            const double expected = 0.5 * std::sin(2 * kOversamplerPi * 1000 * t / 48000) +
                                    0.3 * std::sin(2 * kOversamplerPi * 7000 * t / 48000 + 1);
            worst = std::max(worst, std::abs(out[i] - expected));
        }
        EXPECT_LT(worst, 2e-4);
    }
}

TEST(ZeOversamplerTest, IIRRoundTripKeepsTheLevelOfTonesInTheBand)
{
    for (int32_t factor : {2, 4, 8})
    {
        SCOPED_TRACE(factor);
        ZeOversampler o;
        o.SetRate(48000, factor, false);
        const std::vector<float> in = OversamplerSine(48000, 1000, 48000, 0.5);
        const std::vector<float> out = RoundTrip(o, in);
        // Levels are compared instead of samples because the recursive filters shift the phase.
        // The second half of the run leaves out the start-up and holds 500 whole cycles of the
        // tone.
        EXPECT_NEAR(ToneLevelDb(out, 24000, 24000, 1000, 48000), ToneLevelDb(in, 24000, 24000, 1000, 48000), 0.01);
    }
}

TEST(ZeOversamplerTest, ImagesOfAToneAtFourTimesStayFarBelowIt)
{
    for (bool linearPhase : {true, false})
    {
        SCOPED_TRACE(linearPhase);
        ZeOversampler o;
        o.SetRate(48000, 4, linearPhase);
        ZeOversamplerState state;
        const std::vector<float> in = OversamplerSine(24000, 1000, 48000, 0.5);
        std::vector<float> up;
        for (size_t start = 0; start < in.size(); start += 512)
        {
            o.Upsample(state, in.data() + start, static_cast<int32_t>(std::min<size_t>(512, in.size() - start)));
            // Each call replaces upsampled with the block just made, so the blocks are gathered
            // here into one continuous signal.
            up.insert(up.end(), state.upsampled.begin(), state.upsampled.end());
        }
        // Both counts are high-rate samples: a quarter of a second is skipped, then 0.2 s is
        // measured, which holds whole cycles of each frequency asked for.
        const size_t from = 48000, count = 19200 * 2;
        EXPECT_NEAR(ToneLevelDb(up, from, count, 1000, 192000), 20 * std::log10(0.5), 0.01);
        // Zero-stuffing repeats the spectrum around multiples of the 48 kHz host rate, so the 1
        // kHz tone shows up at 48 - 1 = 47, 48 + 1 = 49 and 96 - 1 = 95 kHz unless the filter
        // removes it.
        for (double image : {47000.0, 49000.0, 95000.0, 97000.0})
            EXPECT_LT(ToneLevelDb(up, from, count, image, 192000), -110.0) << image;
    }
}

TEST(ZeOversamplerTest, UpsampleWithoutSourceGivesZerosAndPrepareBufferSizes)
{
    std::vector<float> d(12, 5.0f);
    // The buffer starts at 5 to show that a null source writes zeros to all 3 * 4 outputs instead
    // of leaving them alone.
    UpsampleZeroStuff(nullptr, 3, d.data(), 4);
    for (float v : d)
        EXPECT_EQ(v, 0.0f);
    const float s[2] = {1.0f, -2.0f};
    UpsampleZeroStuff(s, 2, d.data(), 3);
    // Each sample is multiplied by the factor, 1 to 3 and -2 to -6, which makes up for the level
    // lost to the zeros between samples.
    EXPECT_EQ(std::vector<float>(d.begin(), d.begin() + 6), (std::vector<float>{3, 0, 0, -6, 0, 0}));

    ZeOversampler o;
    o.SetRate(44100, 4, false);
    ZeOversamplerState state;
    state.processing.assign(3, 1.0f);
    // Takes host samples and sizes the block for the high rate, 5 * 4 = 20. The three ones put in
    // before must not survive.
    o.PrepareBuffer(state, 5);
    EXPECT_EQ(state.processing, std::vector<float>(20, 0.0f));
    o.Upsample(state, nullptr, 2);
    EXPECT_EQ(state.upsampled, std::vector<float>(8, 0.0f));
}

TEST(ZeOversamplerTest, DownsampleAddsWhenAsked)
{
    ZeOversampler o;
    o.SetRate(48000, 2, false);
    ZeOversamplerState state;
    // Gives Downsample a silent high-rate block, so adding leaves the destination as it was and
    // replacing clears it.
    o.PrepareBuffer(state, 4);
    float d[4] = {1, 2, 3, 4};
    o.Downsample(state, d, 4, true);
    EXPECT_EQ(d[3], 4.0f);
    o.Downsample(state, d, 4, false);
    EXPECT_EQ(d[3], 0.0f);
}

TEST(ZeOversamplerTest, LinearUpsamplerRampsFromTheLastSample)
{
    ZeLinearUpsampler u;
    u.SetFactor(2);
    const float s[2] = {2, 4};
    float d[4];
    u.Process(s, d, 2);
    // Each group of outputs ends on its input sample and starts from the one before, which is 0 at
    // first: 0 to 2 gives 1, 2 and 2 to 4 gives 3, 4.
    EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(u.last, 4.0f);
    const float t[1] = {8};
    u.Process(t, d, 1);
    // The ramp goes on from the 4 kept from the previous call: (4 + 8) / 2 = 6. Without that
    // memory every block would start with a step.
    EXPECT_EQ(d[0], 6.0f);
    EXPECT_EQ(d[1], 8.0f);
    u.SetFactor(1);
    u.Process(s, d, 2);
    // Factor 1 passes samples straight through, without ramping from the 8 that ended the last
    // call.
    EXPECT_EQ(d[1], 4.0f);
}

TEST(ZeOversamplerTest, IIRDecimatorKeepsTheLastOfEachGroup)
{
    ZeIIRDecimator d;
    // Factor 1 returns false, meaning there is nothing to filter, and Process then hands the
    // samples through.
    EXPECT_FALSE(d.Setup(48000, 1, 4));
    std::vector<float> x = {1, 2, 3};
    float out[3];
    ZeBiquadState state;
    d.Process(state, x.data(), out, 3);
    EXPECT_EQ(out[2], 3.0f);

    EXPECT_TRUE(d.Setup(48000, 2, 4));
    EXPECT_EQ(d.bank.count, 3);
    // A constant settles at the low-pass's unit gain; the kept sample is the second of each pair.
    std::vector<float> ones(4000, 1.0f);
    std::vector<float> kept(2000);
    // The count is in output samples, so this call reads 2000 * 2 = 4000 inputs.
    d.Process(state, ones.data(), kept.data(), 2000);
    EXPECT_NEAR(kept[1999], 1.0f, 1e-4);
}

TEST(ZeOversamplerTest, RateConverterDecimatesFromThePhase)
{
    ZeIIRRateConverter c;
    // Factor 1 on a new converter is no change here, whereas the first SetRate of ZeOversampler
    // reports one.
    EXPECT_FALSE(c.SetRate(48000, 1));
    EXPECT_TRUE(c.SetRate(48000, 4));
    EXPECT_FALSE(c.SetRate(48000, 4));
    // The gain that makes up for zero-stuffing sits in the first section of the up bank, so
    // Upsample can place its inputs on the grid unscaled.
    EXPECT_NEAR(c.upBank.sections[0].b0, 4 * c.downBank.sections[0].b0, 1e-15);

    // The filtered block is reproduced by a second converter, so the kept samples can be checked
    // against it by index: 1, 5 and 9.
    std::vector<float> src(10);
    for (int32_t i = 0; i < 10; ++i)
        src[i] = static_cast<float>(i + 1);
    ZeIIRRateConverterState reference;
    std::vector<float> filtered(10);
    c.downBank.Process(reference.downBank, src.data(), filtered.data(), 10);
    ZeIIRRateConverterState state;
    // The phase is the index of the first sample to keep in the coming block.
    state.downPhase = 1;
    std::vector<float> dst(10);
    EXPECT_EQ(c.Decimate(state, src.data(), dst.data(), 10), 3);
    EXPECT_EQ(dst[0], filtered[1]);
    EXPECT_EQ(dst[1], filtered[5]);
    EXPECT_EQ(dst[2], filtered[9]);
    // The next sample on the grid would be 9 + 4 = 13, which is index 13 - 10 = 3 of the following
    // block.
    EXPECT_EQ(state.downPhase, 3);
}

TEST(ZeOversamplerTest, RateConverterUpsamplesOnTheGrid)
{
    ZeIIRRateConverter c;
    c.SetRate(48000, 2);
    ZeIIRRateConverterState state;
    state.upPhase = 1;
    // Inputs 1, 2, 3 land at 1, 3 and 5 of a 6-sample block; an impulse response check: with the
    // filter as reference, the block equals the filtered grid.
    std::vector<float> buffer = {1, 2, 3, 9, 9, 9};
    std::vector<float> grid = {0, 1, 0, 2, 0, 3};
    ZeBiquadState reference;
    c.upBank.Process(reference, grid.data(), grid.data(), 6);
    c.Upsample(state, buffer.data(), 6, 3);
    EXPECT_EQ(buffer, grid);
    // The next input would land at 1 + 2 * 3 = 7, which is index 1 of the next 6-sample block.
    EXPECT_EQ(state.upPhase, 2 * 3 - 6 + 1);
}

TEST(ZeOversamplerTest, PowerOfTwoFactorsMatchTheFFTFilterPath)
{
    // The linear-phase filter as the plain FFT filter over zero-stuffed blocks is the reference.
    for (int32_t factor : {2, 4, 8})
    {
        SCOPED_TRACE(factor);
        ZeOversampler o;
        o.SetRate(44100, factor, true);
        ZeOversamplerState state;
        // The two directions need a filter memory each, since they run over different signals in
        // turns.
        ZeFFTFilterState upReference, downReference;
        std::vector<float> x(5000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(std::sin(0.05 * i) * std::cos(0.0037 * i) + 0.1 * std::sin(1.3 * i));
        double worstUp = 0, worstDown = 0;
        std::vector<float> out(x.size()), expectedUp, expectedDown(x.size());
        for (int32_t start = 0; start < 5000; start += 250)
        {
            o.Upsample(state, x.data() + start, 250);
            expectedUp.assign(250 * factor, 0.0f);
            UpsampleZeroStuff(x.data() + start, 250, expectedUp.data(), factor);
            o.fir.Process(upReference, expectedUp.data(), expectedUp.data(), 250 * factor);
            for (int32_t i = 0; i < 250 * factor; ++i)
                worstUp = std::max(worstUp, static_cast<double>(std::abs(state.upsampled[i] - expectedUp[i])));
            // The processing block is the upsampled one; its decimation must equal the filtered
            // block's every factor-th sample.
            state.processing = state.upsampled;
            // The reference starts from the same upsampled block as Downsample, so a small
            // difference on the way up can't show up as one on the way down.
            std::vector<float> filtered = state.upsampled;
            o.fir.Process(downReference, filtered.data(), filtered.data(), 250 * factor);
            o.Downsample(state, out.data() + start, 250, false);
            for (int32_t i = 0; i < 250; ++i)
                worstDown = std::max(worstDown, static_cast<double>(std::abs(out[start + i] - filtered[i * factor])));
        }
        EXPECT_LT(worstUp, 1e-5);
        EXPECT_LT(worstDown, 1e-5);
        // Adding puts the same samples on top of what is there, whether blocks line up with the
        // transforms' (256 and 1024 host samples here) or not.
        for (int32_t block : {250, 256, 1024})
        {
            SCOPED_TRACE(block);
            ZeOversamplerState plain, adding;
            // Only whole blocks are run: with 1024 the loop makes two passes and stops at 2048, as
            // a third would pass 3000.
            for (int32_t start = 0; start + block <= 3000; start += block)
            {
                // Starting at 1 tells adding apart from replacing. Both states get the same input,
                // so only the flag differs between them.
                std::vector<float> written(block), added(block, 1.0f);
                for (ZeOversamplerState* s : {&plain, &adding})
                {
                    o.Upsample(*s, x.data() + start, block);
                    s->processing = s->upsampled;
                }
                o.Downsample(plain, written.data(), block, false);
                o.Downsample(adding, added.data(), block, true);
                for (int32_t i = 0; i < block; ++i)
                    ASSERT_FLOAT_EQ(added[i], 1.0f + written[i]);
            }
        }
    }
}

TEST(ZeOversamplerTest, ChannelsSharingOneWorkBlockMatchChannelsWithTheirOwn)
{
    // Two channels of different signals through one work block, taken in turns block by block (up,
    // then down, adding on the second), against the same channels with their own: equal to the bit,
    // over block lengths that line up with the transforms and ones that do not.
    for (int32_t factor : {2, 4, 8})
        for (bool linearPhase : {true, false})
        {
            SCOPED_TRACE(std::to_string(factor) + (linearPhase ? " linear phase" : " Butterworth"));
            ZeOversampler o;
            o.SetRate(48000, factor, linearPhase);
            ZeOversamplerState own[2], shared[2];
            std::vector<float> work;
            int32_t position = 0;
            for (int32_t n : {250, 256, 1, 1024, 77, 64})
            {
                for (int32_t c = 0; c < 2; ++c)
                {
                    std::vector<float> x(static_cast<size_t>(n));
                    // The second channel runs at twice the frequency, so any mix-up between
                    // channels changes the samples.
                    for (int32_t i = 0; i < n; ++i)
                        x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.03 * (position + i) * (c + 1)));
                    o.Upsample(own[c], x.data(), n);
                    // The work block still holds what the previous channel left in it. Anything a
                    // filter must remember has to live in the state, or the channels would disturb
                    // each other here.
                    o.Upsample(shared[c], x.data(), n, work);
                    ASSERT_EQ(own[c].upsampled, shared[c].upsampled);
                }
                // The way down starts after both channels have gone up, so each direction finds
                // the block last used by the other channel.
                for (int32_t c = 0; c < 2; ++c)
                {
                    for (ZeOversamplerState* s : {&own[c], &shared[c]})
                        for (size_t i = 0; i < s->processing.size(); ++i)
                            s->processing[i] = s->upsampled[i] * 0.5f;
                    const bool add = c == 1;
                    // Both destinations start at 0.25, so the second channel, which adds, has
                    // something to add to.
                    std::vector<float> expected(static_cast<size_t>(n), 0.25f), out(static_cast<size_t>(n), 0.25f);
                    o.Downsample(own[c], expected.data(), n, add);
                    o.Downsample(shared[c], out.data(), n, add, work);
                    ASSERT_EQ(out, expected) << "block of " << n << ", channel " << c;
                }
                // Moves the signal's time on, so it continues without a jump from one block length
                // to the next.
                position += n;
            }
            EXPECT_TRUE(shared[0].scratch.empty() && shared[1].scratch.empty()) << "the states' own stay unused";
        }
}

namespace
{

// The Butterworth kind as the bank itself runs at the high rate: the reference for its polyphase form.
struct CascadeReference
{
    // Up and down keep separate memories that last across calls, as the blocks of one run form a
    // continuous signal.
    ZeBiquadState up, down;

    void Upsample(ZeOversampler& o, const float* x, int32_t n, std::vector<float>& out)
    {
        out.assign(static_cast<size_t>(n) * o.factor, 0.0f);
        UpsampleZeroStuff(x, n, out.data(), o.factor);
        filterBiquadCascadeFloat(o.bank.sections, up.sections, o.bank.count, out.data(), out.data(), n * o.factor, 1);
    }
    // The block comes by value because the filter overwrites it in place.
    void Downsample(ZeOversampler& o, std::vector<float> block, int32_t n, float* out)
    {
        filterBiquadCascadeFloat(o.bank.sections, down.sections, o.bank.count, block.data(), block.data(), n * o.factor,
                                 1);
        // Keeps the first sample of each group, at 0, factor, 2 * factor and so on, whereas
        // ZeIIRDecimator keeps the last.
        for (int32_t i = 0; i < n; ++i)
            out[i] = block[static_cast<size_t>(i) * o.factor];
    }
};

} // namespace

TEST(ZeOversamplerTest, ButterworthMatchesItsBankAtTheHighRate)
{
    // Blocks of awkward lengths carry the filters' memories across calls; the high-rate signal on the
    // way down is independent of the upsampled one and reaches up to its Nyquist frequency.
    const int32_t blocks[] = {1, 3, 250, 7, 512, 64, 2, 129};
    // Includes factors that aren't powers of two, and 16 as one beyond the range of 2 to 8 used by
    // the tests above.
    for (int32_t factor : {2, 3, 4, 5, 6, 7, 8, 16})
    {
        SCOPED_TRACE(factor);
        ZeOversampler o;
        o.SetRate(44100, factor, false);
        ZeOversamplerState state;
        o.ResetState(state);
        CascadeReference reference;
        uint32_t seed = 17;
        double worstUp = 0, worstDown = 0;
        int32_t at = 0;
        // Repeating the list also covers the step from its last block of 129 samples back to a
        // block of one.
        for (int32_t round = 0; round < 3; ++round)
            for (int32_t n : blocks)
            {
                std::vector<float> x(n), high(static_cast<size_t>(n) * factor);
                for (int32_t i = 0; i < n; ++i, ++at)
                    x[i] = static_cast<float>(0.7 * std::sin(0.05 * at) + 0.2 * std::sin(1.9 * at));
                for (float& v : high)
                {
                    // A fixed-seed generator gives the same noise in each run. The unsigned
                    // product wraps modulo 2^32, which is well defined.
                    seed = seed * 214013 + 2531011;
                    // Fifteen bits, 0 to 32767, map to the range from -1 up to just below 1.
                    v = static_cast<float>((seed >> 16) & 32767) / 16384.0f - 1.0f;
                }
                std::vector<float> expectedUp, expectedDown(n), down(n);
                reference.Upsample(o, x.data(), n, expectedUp);
                o.Upsample(state, x.data(), n);
                for (size_t i = 0; i < expectedUp.size(); ++i)
                    worstUp = std::max(worstUp, static_cast<double>(std::abs(state.upsampled[i] - expectedUp[i])));
                // Replaces the upsampled signal with the noise, so the way down is tested on
                // content the up filter would have removed.
                state.processing = high;
                reference.Downsample(o, high, n, expectedDown.data());
                o.Downsample(state, down.data(), n, false);
                for (int32_t i = 0; i < n; ++i)
                    worstDown = std::max(worstDown, static_cast<double>(std::abs(down[i] - expectedDown[i])));
            }
        EXPECT_LT(worstUp, 1e-6);
        EXPECT_LT(worstDown, 1e-6);
    }
}

TEST(ZeOversamplerTest, AButterworthBankChangedAfterTheDesignRunsAsChanged)
{
    ZeOversampler o;
    o.SetRate(48000, 4, false);
    // Overwrites one section after SetRate has finished the design. The output must follow the
    // bank as it stands at the call, not anything derived from it earlier.
    o.bank.sections[3].SetCoefficients(0.5, 0.0, 0.0, 0.0, 0.0);
    ZeOversamplerState state;
    CascadeReference reference;
    std::vector<float> x(300), expected;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::sin(0.1 * i));
    o.Upsample(state, x.data(), 300);
    reference.Upsample(o, x.data(), 300, expected);
    // Asks for equality to the bit, where the test before allows 1e-6, so the changed bank has to
    // give just what the plain cascade gives.
    EXPECT_EQ(state.upsampled, expected);
}
