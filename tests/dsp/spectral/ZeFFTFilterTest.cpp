// Tests of the double FFT against a direct DFT, the linear-phase conversion, the sample queue and the
// FFT filter against direct convolution.
#include "dsp/spectral/ZeFFTFilter.h"

#include "dsp/spectral/ZeFFTFilterBank.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

constexpr double kFFTFilterPi = 3.14159265358979323846;

// The seed fixes the sequence, so a failure can be repeated. Values are drawn as double and then
// narrowed, so the float and double versions of one seed hold the same signal up to rounding.
template <class T> std::vector<T> FFTFilterNoise(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<T> v(static_cast<size_t>(n));
    for (T& x : v)
        x = static_cast<T>(value(random));
    return v;
}

// Packed spectrum of a real signal by direct summation in long double.
std::vector<double> DirectPacked(const std::vector<double>& x)
{
    const int32_t n = static_cast<int32_t>(x.size());
    std::vector<double> out(n);
    for (int32_t k = 0; k <= n / 2; ++k)
    {
        long double re = 0, im = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // Reducing i * k modulo n keeps the angle within one turn, where sine and cosine lose
            // least. For n = 8, i = 7 and k = 3 the product 21 becomes 5, which is the same angle.
            const long double a = -2.0L * kFFTFilterPi * static_cast<long double>((int64_t(i) * k) % n) / n;
            re += x[i] * std::cos(a);
            im += x[i] * std::sin(a);
        }
        // Bins 0 and n / 2 of a real signal have no imaginary part, so their real parts share the
        // first two slots. For n = 8, out[0] is bin 0, out[1] is bin 4, and bins 1 to 3 fill slots
        // 2 to 7 as real and imaginary pairs.
        if (k == 0)
            out[0] = static_cast<double>(re);
        else if (k == n / 2)
            out[n == 1 ? 0 : 1] = static_cast<double>(re);
        else
        {
            out[2 * k] = static_cast<double>(re);
            out[2 * k + 1] = static_cast<double>(im);
        }
    }
    return out;
}

double RelativeRms(const std::vector<double>& got, const std::vector<double>& want)
{
    double e = 0, r = 0;
    for (size_t i = 0; i < got.size(); ++i)
    {
        e += (got[i] - want[i]) * (got[i] - want[i]);
        r += want[i] * want[i];
    }
    // The floor keeps an all-zero reference from dividing by zero; any error then gives a huge
    // ratio instead.
    return std::sqrt(e / std::max(r, 1e-300));
}

// Causal convolution cut to the length of x: samples before the start count as zero and the tail
// after the end is dropped. The sum runs in double even for float data, so the reference adds
// little rounding of its own.
template <class T> std::vector<T> FFTFilterConvolve(const std::vector<T>& x, const std::vector<T>& h)
{
    std::vector<T> y(x.size(), T(0));
    for (size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0;
        for (size_t k = 0; k < h.size() && k <= i; ++k)
            sum += static_cast<double>(h[k]) * x[i - k];
        y[i] = static_cast<T>(sum);
    }
    return y;
}

} // namespace

TEST(ZeFFTDoubleTest, ForwardMatchesDirectDftAndInverseRestores)
{
    for (int32_t n = 2; n <= 2048; n *= 2)
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = FFTFilterNoise<double>(n, 17u + n);
        ZeFFTDouble fft;
        fft.SetSize(n);
        std::vector<double> spectrum(n);
        fft.Forward(x.data(), spectrum.data());
        EXPECT_LT(RelativeRms(spectrum, DirectPacked(x)), 1e-13);
        std::vector<double> back(n);
        fft.Inverse(spectrum.data(), back.data());
        EXPECT_LT(RelativeRms(back, x), 1e-14);
        fft.InverseInPlace(spectrum.data()); // in place gives the same
        // Exact equality, because both routes must do the same arithmetic and not merely come
        // close.
        EXPECT_EQ(spectrum, back);
    }
    // Larger sizes (an even and an odd power of two pairs, beyond the direct transform's reach)
    // restore their samples too, out of place and in place alike.
    for (int32_t n : {8192, 16384})
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = FFTFilterNoise<double>(n, 17u + n);
        ZeFFTDouble fft;
        fft.SetSize(n);
        std::vector<double> spectrum(n), back(n);
        fft.Forward(x.data(), spectrum.data());
        fft.Inverse(spectrum.data(), back.data());
        EXPECT_LT(RelativeRms(back, x), 1e-14);
        fft.InverseInPlace(spectrum.data());
        EXPECT_EQ(spectrum, back);
    }
}

TEST(ZeFFTDoubleTest, TransformsKeepTheirBitsAtEverySize)
{
    // Checksums of the exact bits of forward and inverse transforms of seeded data, so that a
    // faster transform must give the same numbers, not merely close ones.
    const struct
    {
        int32_t size;
        uint64_t forward;
        uint64_t inverse;
    } cases[] = {
        {2, 0x9f137ef376afa628ull, 0xf10c380bd6ca46bbull},    {4, 0x68130fb0f152758cull, 0x66923816a7788293ull},
        {8, 0x06f310a4a6096aa7ull, 0x657b7c548df24043ull},    {16, 0x92a1cb75e69ec5f6ull, 0x02f6b185213d8c21ull},
        {32, 0xac72991f00f0f1a7ull, 0x0ab45db55fe1ca76ull},   {64, 0x9c085be6603711caull, 0x87b8f16bdd09a2f6ull},
        {256, 0x625862c7024fc4cfull, 0x1f007aa25cae550dull},  {1024, 0x25ff3a44a793f3feull, 0x39989ea6d316bf18ull},
        {2048, 0xab19a4a620c5d101ull, 0x79271d9ec092d65eull}, {8192, 0x4c11d2944da37756ull, 0x89998669147caebeull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::vector<double> data(static_cast<size_t>(c.size));
        uint32_t seed = 99;
        for (double& v : data)
        {
            // Unsigned arithmetic wraps modulo 2^32 by definition, and dividing the signed reading
            // by 2^31 gives values from -1 up to but not including 1. The standard leaves the
            // algorithm of its random distributions open, so using one here could tie the stored
            // checksums to one library.
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<double>(static_cast<int32_t>(seed)) / 2147483648.0;
        }
        const auto checksum = [](const std::vector<double>& v)
        {
            uint64_t h = 1469598103934665603ull;
            for (const double d : v)
            {
                uint64_t bits = 0;
                // Hashing the bits tells 0.0 from -0.0, which a comparison of values would not.
                // The bytes are taken from the integer by shifts, lowest first, so the order does
                // not depend on the machine's byte order.
                std::memcpy(&bits, &d, sizeof(bits));
                for (int32_t b = 0; b < 64; b += 8)
                    h = (h ^ ((bits >> b) & 0xFF)) * 1099511628211ull;
            }
            return h;
        };
        ZeFFTDouble fft;
        fft.SetSize(c.size);
        std::vector<double> spectrum(data.size());
        fft.Forward(data.data(), spectrum.data());
        std::vector<double> back(data.size());
        // The inverse runs on the spectrum just computed, so a changed bit in the forward
        // transform can upset both checksums. Look at the forward one first.
        fft.Inverse(spectrum.data(), back.data());
        EXPECT_EQ(checksum(spectrum), c.forward);
        EXPECT_EQ(checksum(back), c.inverse);
    }
}

namespace
{
/// The complex DFT of (re, im) in place, in long double: an iterative radix-2 transform whose
/// twiddles are each computed directly (no recurrence), sign -1 forward, +1 inverse, unnormalised.
void LongDoubleFFT(std::vector<long double>& re, std::vector<long double>& im, int sign)
{
    const size_t n = re.size();
    // Reorders the input by bit-reversed index. j counts with its carry running from the top bit
    // downwards: for n = 8 it goes 4, 2, 6, 1 while i goes 1, 2, 3, 4. Swapping only when i < j
    // exchanges each pair once; without that test the second visit would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(re[i], re[j]), std::swap(im[i], im[j]);
    }
    const long double twoPi = 6.283185307179586476925286766559005768L;
    // Each stage joins transforms of length half into transforms of twice that length, until one
    // covers all n points. Having k outside the loop over start lets every group of the stage
    // share one computed twiddle.
    for (size_t half = 1; half < n; half *= 2)
        for (size_t k = 0; k < half; ++k)
        {
            const long double a = sign * twoPi * static_cast<long double>(k) / static_cast<long double>(2 * half);
            const long double wr = std::cos(a), wi = std::sin(a);
            for (size_t start = 0; start < n; start += 2 * half)
            {
                const size_t p = start + k, q = p + half;
                const long double tr = re[q] * wr - im[q] * wi, ti = re[q] * wi + im[q] * wr;
                // The entry at q is written first because it needs the old value at p, which the
                // next line overwrites.
                re[q] = re[p] - tr, im[q] = im[p] - ti;
                re[p] += tr, im[p] += ti;
            }
        }
}

/// The largest difference of got from want, as a share of want's largest magnitude.
double ShareOfPeak(const std::vector<double>& got, const std::vector<long double>& want)
{
    // The error is measured against the peak of the whole array and not value by value, since a
    // bin that nearly cancels has no useful relative error. want must hold at least one non-zero
    // value, as the peak is the divisor.
    long double peak = 0, worst = 0;
    for (size_t i = 0; i < want.size(); ++i)
    {
        peak = std::max(peak, std::fabs(want[i]));
        worst = std::max(worst, std::fabs(static_cast<long double>(got[i]) - want[i]));
    }
    return static_cast<double>(worst / peak);
}
} // namespace

// Forward and inverse against a long-double transform at every power of two from 64 to 65,536, on
// random signals and on extreme ones (near the largest and smallest normal magnitudes, an impulse,
// the highest frequency, a constant, one spike over a faint noise): every value within 1e-13 of the
// peak (double rounding gives about 1e-15; a single-precision twiddle or a wrong index is far
// beyond it).
TEST(ZeFFTDoubleTest, ForwardAndInverseAgreeWithALongDoubleTransformAtEverySize)
{
    constexpr double kShareOfPeak = 1e-13;
    const auto signal = [](int kind, int32_t n)
    {
        std::vector<double> x = FFTFilterNoise<double>(n, 1234u + static_cast<uint32_t>(n) + kind);
        for (int32_t i = 0; i < n; ++i)
        {
            // The scales leave room for the sums: 65,536 values of at most 1e300 add up to less
            // than 6.6e304, still below the double limit of about 1.8e308. The impulse sits at
            // sample 1 because at sample 0 its spectrum would be constant and would show no
            // twiddle errors. Kind 6 puts a spike of 1e6 over noise of at most 1e-6, a span of
            // twelve decades.
            double& v = x[static_cast<size_t>(i)];
            if (kind == 1)
                v *= 1e300;
            else if (kind == 2)
                v *= 1e-300;
            else if (kind == 3)
                v = i == 1 ? 1.0 : 0.0;
            else if (kind == 4)
                v = (i & 1) ? -1.0 : 1.0;
            else if (kind == 5)
                v = 0.75;
            else if (kind == 6)
                v = i == n / 3 ? 1e6 : v * 1e-6;
        }
        return x;
    };
    for (int32_t n = 64; n <= 65536; n *= 2)
    {
        ZeFFTDouble fft;
        fft.SetSize(n);
        const size_t size = static_cast<size_t>(n);
        for (int kind = 0; kind <= 6; ++kind)
        {
            SCOPED_TRACE(testing::Message() << n << " points, signal " << kind);
            const std::vector<double> x = signal(kind, n);
            // Forward: the packed spectrum of the long-double transform.
            std::vector<long double> re(x.begin(), x.end()), im(size, 0.0L);
            LongDoubleFFT(re, im, -1);
            std::vector<long double> packed(size);
            packed[0] = re[0];
            packed[1] = re[size / 2];
            // Bins above size / 2 are not copied; for real input they are the conjugates of those
            // below and carry nothing new.
            for (size_t k = 1; k < size / 2; ++k)
                packed[2 * k] = re[k], packed[2 * k + 1] = im[k];
            std::vector<double> spectrum(size);
            fft.Forward(x.data(), spectrum.data());
            EXPECT_LE(ShareOfPeak(spectrum, packed), kShareOfPeak) << "forward";
            // Inverse of a spectrum made of the same values (any packed spectrum is a real
            // signal's): the long-double inverse of its Hermitian whole, divided by N.
            std::vector<long double> fullRe(size), fullIm(size);
            fullRe[0] = x[0], fullIm[0] = 0;
            fullRe[size / 2] = x[1], fullIm[size / 2] = 0;
            for (size_t k = 1; k < size / 2; ++k)
            {
                fullRe[k] = x[2 * k], fullIm[k] = x[2 * k + 1];
                // Bin size - k gets the conjugate of bin k, which makes the inverse real. That is
                // why only fullRe is compared with the samples afterwards.
                fullRe[size - k] = x[2 * k], fullIm[size - k] = -static_cast<long double>(x[2 * k + 1]);
            }
            LongDoubleFFT(fullRe, fullIm, +1);
            for (long double& v : fullRe)
                v /= static_cast<long double>(n);
            std::vector<double> samples(size);
            // The inverse is fed x itself and not the output of Forward, so an error in one
            // direction cannot be cancelled by a matching error in the other.
            fft.Inverse(x.data(), samples.data());
            EXPECT_LE(ShareOfPeak(samples, fullRe), kShareOfPeak) << "inverse";
        }
    }
}

// After SetSize the transforms allocate nothing, in place and out of place, at the sizes of every
// route (the small ones, the even powers of four and those with a radix-2 stage left over).
TEST(ZeFFTDoubleTest, TransformsAllocateNothingAfterSetSize)
{
    for (int32_t size : {8, 64, 256, 512, 8192, 16384})
    {
        SCOPED_TRACE(size);
        ZeFFTDouble fft;
        fft.SetSize(size);
        std::vector<double> a(static_cast<size_t>(size), 0.25), b(static_cast<size_t>(size));
        // Created after SetSize and after both vectors, so that their allocations stay out of the
        // count and only the four transforms are measured.
        ZeAllocationCount count;
        fft.Forward(a.data(), b.data());
        fft.Inverse(b.data(), a.data());
        fft.ForwardInPlace(a.data());
        fft.InverseInPlace(a.data());
        EXPECT_EQ(count.Count(), 0);
    }
}

TEST(ZeFFTDoubleTest, InverseWithoutDivisionIsScaledByN)
{
    ZeFFTDouble fft;
    fft.SetDivideInverse(false);
    fft.SetSize(64);
    std::vector<double> x = FFTFilterNoise<double>(64, 3), y(64);
    fft.Forward(x.data(), y.data());
    // With no division, a forward and inverse pair multiplies every sample by the number of
    // points, here 64.
    fft.InverseInPlace(y.data());
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_NEAR(y[i], 64.0 * x[i], 1e-11);
}

// A copy (or a copy assigned over another size) keeps its own tables where the kernels look for
// them: the same bits as the transform it was copied from.
TEST(ZeFFTDoubleTest, CopiesGiveTheSameBits)
{
    for (int32_t size : {32, 4096})
    {
        SCOPED_TRACE(size);
        ZeFFTDouble fft;
        fft.SetSize(size);
        std::vector<ZeFFTDouble> copies(3, fft);
        ZeFFTDouble assigned;
        // The target already has tables for 512 points, so the assignment has to replace them with
        // smaller ones for 32 points and larger ones for 4096.
        assigned.SetSize(512);
        assigned = copies[1];
        const std::vector<double> x = FFTFilterNoise<double>(size, 17);
        std::vector<double> expected(x.size()), back(x.size()), y(x.size());
        fft.Forward(x.data(), expected.data());
        fft.Inverse(expected.data(), back.data());
        for (ZeFFTDouble* other : {&copies[2], &assigned})
        {
            other->Forward(x.data(), y.data());
            // Comparing memory is stricter than comparing values, because it also separates 0.0
            // from -0.0.
            EXPECT_EQ(std::memcmp(y.data(), expected.data(), sizeof(double) * y.size()), 0);
            other->InverseInPlace(y.data());
            EXPECT_EQ(std::memcmp(y.data(), back.data(), sizeof(double) * y.size()), 0);
        }
    }
}

TEST(ZeFFTDoubleTest, SizeRoundsDownToPowerOfTwo)
{
    ZeFFTDouble fft;
    fft.SetSize(100);
    // 100 lies between 64 and 128, so the transform uses 64 = 2^6 points. GetSize still returns
    // the 100 that was asked for, so it must not be taken for the transform length.
    EXPECT_EQ(fft.GetOrder(), 6);
    EXPECT_EQ(fft.GetSize(), 100);
}

TEST(ZeFFTDoubleTest, LinearPhaseOfImpulseIsImpulseAtCentre)
{
    ZeFFTDouble fft;
    std::vector<double> v(4, 0.0);
    v[0] = 1.0;
    // The output starts at 7.0 so that any sample the call fails to write shows up. The 4 input
    // samples count as followed by zeros up to 32, and the flat magnitude of an impulse gives an
    // impulse again, placed at 32 / 2 = 16.
    std::vector<double> out(32, 7.0);
    fft.MakeLinearPhase(v.data(), 4, out.data(), 32);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(out[i], i == 16 ? 1.0 : 0.0, 1e-15) << i;
}

TEST(ZeFFTDoubleTest, LinearPhaseKeepsMagnitudeAndIsSymmetric)
{
    // A decaying two-pole response (not symmetric), made linear-phase in place.
    const int32_t n = 256;
    std::vector<double> h(n, 0.0);
    for (int32_t i = 0; i < 64; ++i)
        h[i] = std::pow(0.8, i) * std::cos(0.7 * i);
    const std::vector<double> before = DirectPacked(h);
    ZeFFTDouble fft;
    // Source and destination are the same array, so the call has to take in all 64 samples before
    // it overwrites them. No SetSize comes first: the length is passed in the call.
    fft.MakeLinearPhase(h.data(), 64, h.data(), n);
    // Sample 0 is left out because its mirror image would be sample 256, past the end.
    for (int32_t i = 1; i < n / 2; ++i)
        EXPECT_NEAR(h[n / 2 + i], h[n / 2 - i], 1e-13) << i;
    const std::vector<double> after = DirectPacked(h);
    // Starts at bin 1 because slots 0 and 1 hold two separate real bins and not one complex value.
    // hypot drops the phase, which the conversion is meant to change.
    for (int32_t k = 1; k < n / 2; ++k)
        EXPECT_NEAR(std::hypot(after[2 * k], after[2 * k + 1]), std::hypot(before[2 * k], before[2 * k + 1]), 1e-12)
            << k;
}

TEST(ZeSampleFifoTest, KeepsOrderAcrossWrapAndGrowth)
{
    ZeSampleFifo<float> fifo;
    // A plain vector acts as the model of the queue: everything pushed is appended to it,
    // everything read is erased from its front, and the two must agree after every round.
    std::vector<float> expected;
    float next = 0, want = 0;
    std::mt19937 random(5);
    for (int32_t round = 0; round < 300; ++round)
    {
        const int32_t push = static_cast<int32_t>(random() % 23);
        std::vector<float> block(push);
        for (float& v : block)
            v = next++;
        // Rounds 3, 10, 17 and so on queue a repeated value ahead of the block. -1 cannot be
        // confused with the counter, which starts at 0 and only rises. The model must append in
        // the same order.
        if (round % 7 == 3)
        {
            fifo.PushValue(-1.0f, 2);
            expected.push_back(-1.0f);
            expected.push_back(-1.0f);
        }
        fifo.Push(block.data(), push);
        expected.insert(expected.end(), block.begin(), block.end());
        const int32_t pop = static_cast<int32_t>(random() % 25);
        std::vector<float> got(pop);
        const int32_t n = fifo.Read(got.data(), pop);
        // Up to 24 samples are asked for but at most 22 are pushed by value in a block, so some
        // reads want more than is queued. Read must then return the smaller count and not wait or
        // pad.
        ASSERT_EQ(n, std::min<int32_t>(pop, static_cast<int32_t>(expected.size())));
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(got[i], expected[i]) << "round " << round;
        expected.erase(expected.begin(), expected.begin() + n);
        ASSERT_EQ(fifo.Count(), static_cast<int32_t>(expected.size()));
        // Compacting must not lose or reorder what is queued; the reads of the following rounds
        // would show it.
        if (round % 50 == 49)
            fifo.Compact();
    }
    (void)want;
}

TEST(ZeFFTFilterTest, ThreeTapKernelDelaysByTwo)
{
    ZeFFTFilter filter;
    // A single 1 at tap 0 leaves the signal as it is, so the shift of two samples seen below is
    // purely the latency of the filter.
    filter.Kernel() = {1.0f, 0.0f, 0.0f};
    filter.Prepare();
    EXPECT_EQ(filter.GetFFTLength(), 4);
    ZeFFTFilterState state;
    std::vector<float> x = FFTFilterNoise<float>(50, 9), y(50);
    filter.Process(state, x.data(), y.data(), 50);
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(y[1], 0.0f);
    for (int32_t i = 2; i < 50; ++i)
        EXPECT_NEAR(y[i], x[i - 2], 1e-6f) << i;
}

TEST(ZeFFTFilterTest, MatchesDirectConvolutionForAnyBlocking)
{
    struct Case
    {
        const char* name;
        int32_t taps;
        int32_t block;
    };
    // The cases put the block on both sides of the kernel length: single samples and blocks of 7
    // or 64 are shorter than their kernels, and blocks of 100 are longer than 64 taps. The history
    // kept in the state must hide these cuts from the output.
    const Case cases[] = {{"3 taps, blocks of 1", 3, 1},
                          {"31 taps, blocks of 7", 31, 7},
                          {"64 taps, blocks of 100", 64, 100},
                          {"257 taps, blocks of 64", 257, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFFTFilter filter;
        filter.Kernel() = FFTFilterNoise<float>(c.taps, 1u + c.taps);
        filter.Prepare();
        const int32_t latency = filter.GetLatency();
        const int32_t total = 2000;
        std::vector<float> x = FFTFilterNoise<float>(total, 2), y(total);
        ZeFFTFilterState state;
        for (int32_t at = 0; at < total; at += c.block)
        {
            const int32_t n = std::min(c.block, total - at);
            std::vector<float> block(x.begin() + at, x.begin() + at + n);
            filter.Process(state, block.data(), block.data(), n); // in place
            std::copy(block.begin(), block.end(), y.begin() + at);
        }
        const std::vector<float> want = FFTFilterConvolve(x, filter.Kernel());
        for (int32_t i = 0; i < latency; ++i)
            ASSERT_EQ(y[i], 0.0f) << i;
        // Rounding errors of independent terms grow roughly with the square root of their number,
        // so the tolerance does too: about 3.5e-5 for 3 taps and 3.2e-4 for 257.
        for (int32_t i = latency; i < total; ++i)
            ASSERT_NEAR(y[i], want[i - latency], 2e-5f * std::sqrt(float(c.taps))) << i;
    }
}

TEST(ZeFFTFilterTest, DoubleFilterMatchesConvolutionAndResetRestarts)
{
    ZeFFTFilter64 filter;
    filter.Kernel() = FFTFilterNoise<double>(100, 4);
    filter.Prepare();
    EXPECT_EQ(filter.GetFFTLength(), 256);
    std::vector<double> x = FFTFilterNoise<double>(1000, 8), y(1000);
    ZeFFTFilterState64 state;
    filter.Process(state, x.data(), y.data(), 1000);
    const std::vector<double> want = FFTFilterConvolve(x, filter.Kernel());
    // The output is 128 samples late, half the FFT length of 256, so the comparison starts there.
    for (int32_t i = 128; i < 1000; ++i)
        ASSERT_NEAR(y[i], want[i - 128], 1e-12) << i;
    state.Reset();
    std::vector<double> again(1000);
    filter.Process(state, x.data(), again.data(), 1000);
    // The first run leaves the end of x in the state. Only a reset that removes all of it can
    // repeat the run bit for bit, including the silent start.
    EXPECT_EQ(again, y);
}

TEST(ZeFFTFilterTest, LowPassDesignPassesLowAndStopsHigh)
{
    ZeFFTFilter filter;
    const double rate = 96000;
    // The cutoff is 23,520 Hz at a rate of 96,000 Hz, so the probes at 1,000 and 10,000 Hz lie in
    // the pass band and those at 30,000 and 47,000 Hz in the stop band. A length of 256 gives 257
    // taps, an odd number with a tap at the centre.
    filter.DesignLowpass(0.49 * 48000, rate, 256, -1.0, true);
    ASSERT_EQ(filter.Kernel().size(), 257u);
    // Symmetric about the centre tap up to the window's rounding.
    auto response = [&](double f)
    {
        double re = 0, im = 0;
        for (size_t i = 0; i < filter.Kernel().size(); ++i)
        {
            re += filter.Kernel()[i] * std::cos(2 * kFFTFilterPi * f / rate * i);
            im -= filter.Kernel()[i] * std::sin(2 * kFFTFilterPi * f / rate * i);
        }
        return std::hypot(re, im);
    };
    EXPECT_NEAR(response(1000), 1.0, 1e-3);
    EXPECT_NEAR(response(10000), 1.0, 1e-3);
    // A gain of 1e-4 is 80 dB below the pass band.
    EXPECT_LT(response(30000), 1e-4);
    EXPECT_LT(response(47000), 1e-4);
}

TEST(ZeFFTFilterTest, TransitionWidthLimitsTapsInUse)
{
    ZeFFTFilter filter;
    // trunc(12.537369696516919 * 48000 / 6000) | 1 = 101 taps in use out of 201.
    filter.DesignLowpass(5000, 48000, 200, 6000, false);
    const std::vector<float>& h = filter.Kernel();
    ASSERT_EQ(h.size(), 201u);
    // 101 taps centred on tap 100 cover taps 50 to 150, so 49 and 151 are the first that must be
    // zero.
    EXPECT_EQ(h[100 - 51], 0.0f);
    EXPECT_EQ(h[100 + 51], 0.0f);
    EXPECT_NE(h[100 - 50], 0.0f);
    EXPECT_NE(h[100 + 50], 0.0f);
    // The centre of an ideal low-pass is twice the cutoff over the rate, here about 0.2083.
    EXPECT_FLOAT_EQ(h[100], static_cast<float>(2.0 * 5000 / 48000));
}

TEST(ZeFFTFilterTest, TransitionWidthOfAnySizeGivesTapsWithinTheDesign)
{
    // A transition so narrow that its tap count passes any integer still uses the whole design; a
    // transition wider than the rate keeps the centre tap alone.
    struct Case
    {
        const char* name;
        double width;
        int32_t taps;
    };
    // The count before clamping is 12.537369696516919 * 48000 / width. A width of 1e-9 gives about
    // 6e14, too much for 32 bits, and 1e-300 gives about 6e305, too much for 64 bits as well, so
    // the limit of 201 has to apply before the conversion to an integer. A width of 1e12 gives 0,
    // which the | 1 turns into 1.
    const Case cases[] = {
        {"narrow", 1e-9, 201},
        {"narrower than one tap of the count", 1e-300, 201},
        {"ordinary", 6000, 101},
        {"wide", 1e12, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFFTFilter filter;
        filter.DesignLowpass(5000, 48000, 200, c.width, false);
        EXPECT_EQ(filter.GetTapsInUse(), c.taps);
        const std::vector<float>& h = filter.Kernel();
        ASSERT_EQ(h.size(), 201u);
        // With one tap in use the offset taps / 2 is 0 and both checks would only read the centre.
        // For 201 taps the offset is 100, so they read the two ends of the array.
        if (c.taps > 1)
        {
            EXPECT_NE(h[100 - c.taps / 2], 0.0f);
            EXPECT_NE(h[100 + c.taps / 2], 0.0f);
        }
    }
}

TEST(ZeFFTFilterTest, BlockSizeSetsTheFFTLengthAndKeepsTheFilterExact)
{
    ZeFFTFilter filter;
    filter.Kernel() = FFTFilterNoise<float>(9, 4); // 2h + 1 taps, h = 4
    filter.Prepare();
    EXPECT_EQ(filter.GetFFTLength(), 16);
    filter.SetBlockSize(100, false); // only the work array: 100 + 8
    EXPECT_EQ(filter.GetWorkLength(), 108);
    EXPECT_EQ(filter.GetFFTLength(), 16);
    filter.SetBlockSize(100, true); // 108 rounded up
    EXPECT_EQ(filter.GetFFTLength(), 128);
    EXPECT_EQ(filter.GetWorkLength(), 128);
    filter.SetBlockSize(2, true); // 10 rounds to 16, the least Process allows
    EXPECT_EQ(filter.GetFFTLength(), 16);
    // 120 + 8 = 128 is already a power of two, so nothing is added by rounding.
    filter.SetBlockSize(120, true);
    // Read after the last SetBlockSize, so that the comparison uses the delay of the configuration
    // that actually runs.
    const int32_t latency = filter.GetLatency();
    const int32_t total = 1000;
    std::vector<float> x = FFTFilterNoise<float>(total, 8), y(total);
    ZeFFTFilterState state;
    // Blocks of 37 are smaller than the 120 announced, and 27 of them make 999, so the last call
    // passes a single sample.
    for (int32_t at = 0; at < total; at += 37)
    {
        const int32_t n = std::min(37, total - at);
        filter.Process(state, x.data() + at, y.data() + at, n);
    }
    const std::vector<float> want = FFTFilterConvolve(x, filter.Kernel());
    for (int32_t i = latency; i < total; ++i)
        ASSERT_NEAR(y[i], want[i - latency], 1e-5f) << i;
}

TEST(ZeFFTFilterTest, BankFiltersEachChannelThroughItsOwnKernelAndState)
{
    ZeFFTFilterBank64 bank;
    bank.SetChannelCount(2);
    bank.GetFilter(0).Kernel() = {1.0, 0.0, 0.0}; // a delay by the latency only
    bank.GetFilter(1).Kernel() = FFTFilterNoise<double>(33, 6);
    bank.GetFilter(0).Prepare();
    bank.GetFilter(1).Prepare();
    // All five entries start as null pointers, so the bank has to create the states it uses as
    // well as drop the three it does not need.
    std::vector<std::unique_ptr<ZeFFTFilterState64>> states(5); // surplus states are deleted
    const std::vector<double> x = FFTFilterNoise<double>(600, 7);
    std::vector<double> y0(600), y1(600);
    for (int32_t at = 0; at < 600; at += 50)
    {
        // The channels take turns on the same input, so a history shared between them would spoil
        // both outputs from the second round on.
        bank.ProcessChannel(states, 0, x.data() + at, y0.data() + at, 50);
        bank.ProcessChannel(states, 1, x.data() + at, y1.data() + at, 50);
    }
    ASSERT_EQ(states.size(), 2u);
    const int32_t latency0 = bank.GetFilter(0).GetLatency();
    for (int32_t i = latency0; i < 600; ++i)
        ASSERT_NEAR(y0[i], x[i - latency0], 1e-12) << i;
    const int32_t latency1 = bank.GetFilter(1).GetLatency();
    const std::vector<double> want = FFTFilterConvolve(x, bank.GetFilter(1).Kernel());
    for (int32_t i = latency1; i < 600; ++i)
        ASSERT_NEAR(y1[i], want[i - latency1], 1e-12) << i;
    // A channel outside the bank passes its input through.
    std::vector<double> z(600);
    bank.ProcessChannel(states, 7, x.data(), z.data(), 600);
    // Exact equality also shows that the pass-through adds no latency.
    EXPECT_EQ(z, x);
}

TEST(ZeFFTFilterTest, ComplementOfALowPass)
{
    ZeFFTFilter filter;
    filter.Kernel() = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
    // Every tap is negated and 1 is added to the centre: 1 - 0.4 = 0.6, which is also the value
    // returned. The low-pass taps sum to 1, so the complement sums to 0 and blocks a constant
    // signal.
    EXPECT_NEAR(filter.Complement(), 0.6f, 1e-7f);
    const std::vector<float> expected = {-0.1f, -0.2f, 0.6f, -0.2f, -0.1f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(filter.Kernel()[i], expected[i], 1e-7f) << i;
}

TEST(ZeFFTFilterTest, ComplementChangesOnlyTheTapsInUse)
{
    // A design of 7 taps with 3 in use: only taps 2, 3 and 4 change sign, then the centre gets 1.
    ZeFFTFilter filter;
    // The width is chosen so that the count works out at 3. Should rounding leave it just below,
    // truncation gives 2 and the | 1 makes it 3 again.
    filter.DesignLowpass(1000.0, 48000.0, 7, 48000.0 * 12.537369696516919 / 3.0, false);
    ASSERT_EQ(filter.GetTapsInUse(), 3);
    // Replacing the values leaves the number of taps in use at 3, which Complement relies on. At
    // the centre, 4 becomes -4 + 1 = -3.
    filter.Kernel() = {1, 2, 3, 4, 5, 6, 7};
    filter.Complement();
    EXPECT_EQ(filter.Kernel(), (std::vector<float>{1, 2, -3, -3, -5, 6, 7}));
}

TEST(ZeFFTFilterTest, SetLengthAndListResize)
{
    ZeFFTFilter filter;
    filter.Kernel() = {1, 2, 3};
    // Growing adds zeros at the end and shrinking cuts from the end, so the first taps keep their
    // places.
    filter.SetLength(5);
    EXPECT_EQ(filter.Kernel(), (std::vector<float>{1, 2, 3, 0, 0}));
    filter.SetLength(2);
    EXPECT_EQ(filter.Kernel(), (std::vector<float>{1, 2}));
    ZeFFTFilterList list;
    list.Resize(3, false);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].designValue, 170.0);
    list.Resize(1, false);
    EXPECT_EQ(list.Count(), 3) << "without shrinking every filter stays";
    list.Resize(1, true);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ZeFFTFilterTest, MultiplyByComplementOfAZeroKernelIsADelay)
{
    // The complement of an all-zero kernel of 9 taps is an impulse at tap 4: the filter's output
    // comes 4 samples later than without it.
    ZeFFTFilter plain, delayed, lower;
    plain.Kernel() = {0.5f, 0.25f};
    delayed.Kernel() = {0.5f, 0.25f};
    // The kernels are padded to the 9 taps of lower, so both filters have the same latency and
    // only the extra delay shows. The product of the two taps with an impulse at tap 4 ends at tap
    // 5, well inside that length.
    delayed.SetLength(9);
    plain.SetLength(9);
    lower.Kernel().assign(9, 0.0f);
    plain.Prepare();
    delayed.Prepare();
    // Comes after delayed.Prepare, and the filter is not prepared again before it runs, so the
    // product has to act on the prepared state.
    delayed.MultiplyByComplementOf(lower);
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> a(64), b(64);
    ZeFFTFilterState sa, sb;
    plain.Process(sa, impulse.data(), a.data(), 64);
    delayed.Process(sb, impulse.data(), b.data(), 64);
    // Starts at 4, the first index for which a[k - 4] exists.
    for (int32_t k = 4; k < 64; ++k)
        EXPECT_NEAR(b[static_cast<size_t>(k)], a[static_cast<size_t>(k - 4)], 1e-6f) << k;
}
