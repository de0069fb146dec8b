// Tests of the wavetable oscillators, the shaped oscillator kernels and the ramp, table, convolution
// and complex exponential kernels: worked cases, slow references, block continuation and tier
// agreement.
#include "kernels/ZeOscillatorKernels.h"

#include "kernels/ZeShapeLoops.h"
#include "kernels/ZeTransformLoops.h"
#include "tests/support/ZeKernelTiers.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Used as a sync value. NaN is not at or above zero, so it causes no restart itself, but a
// following value of zero or more does.
constexpr float kOscillatorKernelsNaN = std::numeric_limits<float>::quiet_NaN();

/// 8192 entries with their guards: entry -1 at index 0 of the storage.
struct Wavetable
{
    // Takes a function from entry number to value and calls it for 0 to 8191 only. The guards are
    // copied from the finished entries, so the table is periodic whatever the function would give
    // outside that range.
    explicit Wavetable(float (*value)(int32_t))
        : storage(8195)
    {
        for (int32_t i = 0; i < 8192; ++i)
            storage[i + 1] = value(i);
        // The guards repeat the table around its ends: entry -1 is entry 8191, and entries 8192
        // and 8193 are entries 0 and 1. A four-point read just after entry 8191 reaches up to
        // entry 8193, and one just after entry 0 reaches back to entry -1, without wrapping an
        // index.
        storage[0] = storage[8192];
        storage[8193] = storage[1];
        storage[8194] = storage[2];
        // The pointer skips the leading guard, so table[-1] is valid. It points into this object's
        // own storage: a copy of the struct would still refer to the original's vector, which is
        // why the helpers below hand out references.
        owner.table = storage.data() + 1;
    }
    std::vector<float> storage;
    WavetableOwner owner{};
};

const Wavetable& Ramp()
{
    static const Wavetable table([](int32_t i) { return static_cast<float>(i); });
    return table;
}
// One sine cycle over the table, so entry 2048 is the peak at phase 0.25. It is computed in double
// and rounded once to float.
const Wavetable& Sine()
{
    static const Wavetable table([](int32_t i) { return static_cast<float>(std::sin(i * (2 * M_PI / 8192))); });
    return table;
}

/// The table read at one phase through the plain reader.
float T(float phase, bool cubic = false)
{
    // A block of one element goes through the reader's handling of single elements. For cubic
    // reads that can differ in the last bits from the same phase inside a longer block.
    float out;
    (cubic ? readWavetableCubic : readWavetableLinear)(&Sine().owner, &out, &phase, 1);
    return out;
}

bool OscillatorKernelsSameBits(float a, float b)
{
    // Comparing the bits keeps +0 and -0 apart. Two NaNs match whatever their payload, which ==
    // would never allow.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

using ShapeKernel =
    const ZeKernel<void(const WavetableOwner*, float*, const float*, const float*, int32_t, int32_t, uint8_t)>;
// Shape() indexes this list with the enumerator's value minus one, so the order here must follow
// OscillatorShape. An entry out of place would quietly run another shape's kernel.
ShapeKernel* const kShapes[] = {&renderShapePwm,
                                &renderShapePwmSmooth,
                                &renderShapePwmPadded,
                                &renderShapeSync,
                                &renderShapeSyncHalfWindowed,
                                &renderShapeSyncWindowed,
                                &renderShapeSyncAm,
                                &renderShapeAsync,
                                &renderShapeAsyncHalfWindowed,
                                &renderShapeAsyncWindowed,
                                &renderShapeBend,
                                &renderShapePhase,
                                &renderShapeMirror,
                                &renderShapeMirrorPwm,
                                &renderShapeMirrorSmooth,
                                &renderShapeReverse,
                                &renderShapeReverseBlend,
                                &renderShapeInvert,
                                &renderShapeInvertVertical,
                                &renderShapeMaximize,
                                &renderShapeZeroUnder,
                                &renderShapePower,
                                &renderShapeQuantize,
                                &renderShapeSelfAm,
                                &renderShapeReversedAm,
                                &renderShapeRecurse1,
                                &renderShapeRecurse2,
                                &renderShapeRecurseSynced1,
                                &renderShapeRecurseSynced2};

// Sample i uses params[i >> shift], so params needs ((n - 1) >> shift) + 1 values: one per sample
// at shift 0, and a single one at shift 30 for the block sizes used here. The type's value must be
// at least 1, because the list of kernels starts there.
std::vector<float> Shape(OscillatorShape type, const std::vector<float>& phases, const std::vector<float>& params,
                         int32_t shift = 0, bool cubic = false)
{
    std::vector<float> out(phases.size());
    (*kShapes[static_cast<int>(type) - 1])(&Sine().owner, out.data(), phases.data(), params.data(), shift,
                                           static_cast<int32_t>(phases.size()), cubic);
    return out;
}

std::vector<float> Phases(int32_t n)
{
    std::vector<float> phases(n);
    // Gives multiples of 0.001 from 0 to 0.999 in scattered order: 0, 0.919, 0.838 and so on. 7919
    // and 1000 share no factor, so the first 1000 phases are all different, and the first is
    // exactly 0, the edge that several shapes treat specially.
    for (int32_t i = 0; i < n; ++i)
        phases[i] = static_cast<float>((i * 7919 % 1000) / 1000.0);
    return phases;
}
} // namespace

TEST(ZeOscillatorKernelsTest, PhaseGeneratorCases)
{
    std::vector<float> out(4);
    const double next = generatePhase(out.data(), 0, 0.25, 4);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    // Four steps of 0.25 end at 1.0, which is returned as it is and not as 0. The next call then
    // has to read that start as phase 0.
    EXPECT_EQ(next, 1.0);
    float first;
    generatePhase(&first, next, 0.25, 1);
    EXPECT_EQ(first, 0.0f);
    // Whole cycles drop out of both the start and the increment: 1.75 begins at 0.75, and 1.25
    // steps by 0.25.
    generatePhase(out.data(), 1.75, 1.25, 2);
    EXPECT_EQ(out[0], 0.75f);
    EXPECT_EQ(out[1], 1.0f); // 0.75 + 0.25: the accumulator lands one unit short of 2^32, which reads as 1
    // A negative start wraps upwards, so -0.25 means 0.75.
    generatePhase(out.data(), -0.25, 0, 1);
    EXPECT_NEAR(out[0], 0.75f, 1e-6f);
    // With a count of zero the start comes back unchanged and the null output is not touched.
    EXPECT_EQ(generatePhase(nullptr, 0.5, 0.1, 0), 0.5);
    // The increment 1/8192 becomes 524287.
    std::vector<float> two(2);
    generatePhase(two.data(), 0, 1.0 / 8192, 2);
    // Phases count in whole units of about 2.328e-10 cycles. 524287 of them make a step just under
    // 1/8192, and the exact comparison pins that down.
    EXPECT_EQ(two[1], static_cast<float>(524287 * 2.3283064370807974e-10));
}

// These cases fit one rule: the phase restarts at 0 when the sync value is at or above zero and
// the one before it was not. The variable last carries the previous value from one call to the
// next.
TEST(ZeOscillatorKernelsTest, SyncedPhaseCases)
{
    const double inc = 0.125;
    std::vector<float> sync{1, 1, 1, 1, 1, 1}, out(6);
    float last = -1;
    // The stored -1 followed by 1 is a rise, so the first sample restarts and the start phase 0.5
    // is never heard. The sync stays positive after that, so the phase just runs on.
    generatePhaseSynced(out.data(), sync.data(), &last, 0.5, inc, 6, 1, 0);
    EXPECT_EQ(out, (std::vector<float>{0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f}));
    EXPECT_EQ(last, 1.0f);
    std::vector<float> nanThenZero{kOscillatorKernelsNaN, 0, 0.5f, -1, 2, 3};
    last = 0.5f;
    // NaN after 0.5 keeps the start, 0.5. The 0 after NaN restarts, 0.5 and -1 run on to 0.125 and
    // 0.25, the 2 after -1 restarts again, and 3 runs on to 0.125.
    generatePhaseSynced(out.data(), nanThenZero.data(), &last, 0.5, inc, 6, 1, 0);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0, 0.125f, 0.25f, 0, 0.125f}));
    EXPECT_EQ(last, 3.0f);
    // Per block of 2 with one sync value per block (shift 1).
    std::vector<float> perBlock{-1, 1, 1}, blocks(6);
    last = 0;
    // Samples 0 and 1 share the value -1 and run on from 0.5. The 1 that follows restarts the
    // phase at sample 2. The third value is no new rise, so samples 4 and 5 go on to 0.25 and
    // 0.375.
    generatePhaseSynced(blocks.data(), perBlock.data(), &last, 0.5, inc, 6, 2, 1);
    EXPECT_EQ(blocks, (std::vector<float>{0.5f, 0.625f, 0, 0.125f, 0.25f, 0.375f}));
    EXPECT_EQ(last, 1.0f);
    last = -7;
    // An empty call must leave last alone, or the next block would compare its first sync value
    // with the wrong one.
    generatePhaseSynced(blocks.data(), perBlock.data(), &last, 0.5, inc, 0, 1, 0);
    EXPECT_EQ(last, -7.0f);
}

TEST(ZeOscillatorKernelsTest, RendererCases)
{
    std::vector<float> out(8192);
    // The increment is 524287 units where one table step is 524288, so sample k lags k / 524288
    // behind entry k. On the identity table that lag can be read directly: k = 1000 gives about
    // 999.998.
    const double next = renderWavetableLinear(&Ramp().owner, out.data(), 0, 1.0 / 8192, 8192);
    for (int k : {0, 1, 2, 1000, 8190})
        EXPECT_EQ(out[k], static_cast<float>(k - k / 524288.0)) << k;
    EXPECT_LT(out[8191], 8191.0f); // towards the guard entry, 0
    EXPECT_GT(out[8191], 0.0f);
    // The returned phase comes back as the same accumulator, within one unit.
    std::vector<float> a(3), b(3);
    // The phase passes through a double between the two calls and may come back one unit off, so
    // the continued sample is compared within a tolerance.
    const double p = renderWavetableLinear(&Sine().owner, a.data(), 0.3, 0.01, 3);
    renderWavetableLinear(&Sine().owner, b.data(), p, 0.01, 3);
    std::vector<float> whole(6);
    renderWavetableLinear(&Sine().owner, whole.data(), 0.3, 0.01, 6);
    EXPECT_NEAR(b[0], whole[3], 1e-6f);
    EXPECT_NEAR(next, std::fmod(8192 * (524287 * 2.3283064370807974e-10), 1.0), 1e-6);
    // The chunked renderer equals its continued pieces.
    std::vector<double> one(1000), pieces(1000);
    const double end = renderWavetableCubicToDouble(&Sine().owner, one.data(), 0.1, 0.0123, 1000);
    double phase = 0.1;
    int at = 0;
    // The pieces add up to 1000 and are cut at multiples of 256, each starting from the phase the
    // last one returned. The samples and the final phase must match the single call exactly.
    for (int n : {256, 256, 256, 232})
    {
        phase = renderWavetableCubicToDouble(&Sine().owner, pieces.data() + at, phase, 0.0123, n);
        at += n;
    }
    EXPECT_EQ(one, pieces);
    EXPECT_EQ(end, phase);
    EXPECT_EQ(renderWavetableLinearToDouble(&Sine().owner, nullptr, 0.7, 0.1, 0), 0.7);
    // The cubic renderer follows the sine closely.
    renderWavetableCubic(&Sine().owner, out.data(), 0, 1.0 / 100, 100);
    // Sample k lies at table position 81.92 * k. It falls on an entry only when k is a multiple of
    // 25, so nearly all of these reads depend on the interpolation.
    for (int k = 0; k < 100; ++k)
        EXPECT_NEAR(out[k], std::sin(2 * M_PI * k / 100), 1e-6);
}

TEST(ZeOscillatorKernelsTest, ReaderCases)
{
    std::vector<float> out(5);
    // The phase climbs by 0.05 from 0.9 and is held at the limit: 0.9, 0.95, 1.0, 1.0, 1.0. The
    // value returned is the held phase, so a later call would stay there.
    EXPECT_EQ(readWavetableRampLinear(&Ramp().owner, out.data(), 0.9, 0.05, 5, 1.0), 1.0);
    EXPECT_NEAR(out[0], 0.9f * 8192, 1e-3f); // the identity table read at 0.9
    EXPECT_NEAR(out[1], 0.95f * 8192, 1e-3f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[4], 0.0f); // held at the limit, 1.0 reads entry 0
    // A start beyond the limit is pulled down to it at once, so even the first output reads phase
    // 1.0, which is entry 0.
    EXPECT_EQ(readWavetableRampLinear(&Ramp().owner, out.data(), 2, 0.05, 5, 1.0), 1.0);
    EXPECT_EQ(out, std::vector<float>(5, 0.0f));
    std::vector<double> dout(3);
    // A zero step holds the phase, and 0.25 * 8192 = 2048 lands exactly on an entry, so no
    // tolerance is needed.
    EXPECT_EQ(readWavetableRampLinearToDouble(&Ramp().owner, dout.data(), 0.25, 0, 3, 1.0), 0.25);
    EXPECT_EQ(dout, std::vector<double>(3, 2048.0));
    std::vector<float> inPlace{0.25f, 0.5f};
    // Phases and output share one array, so each phase must be read before its sample is stored.
    readWavetableLinear(&Ramp().owner, inPlace.data(), inPlace.data(), 2);
    EXPECT_EQ(inPlace, (std::vector<float>{2048, 4096}));
}

TEST(ZeOscillatorKernelsTest, ShapeCases)
{
    const std::vector<float> x = Phases(64);
    std::vector<float> plain(64);
    readWavetableLinear(&Sine().owner, plain.data(), x.data(), 64);
    const auto all = [](float p) { return std::vector<float>(64, p); };
    // Each of these amounts is the shape's neutral setting, which must give the plain table read
    // exactly. The neutral value differs by shape: for Sync it is 0, for Invert 1 and for Power
    // 0.5.
    EXPECT_EQ(Shape(OscillatorShape::PwmPadded, x, all(1)), plain);
    EXPECT_EQ(Shape(OscillatorShape::Sync, x, all(0)), plain);
    EXPECT_EQ(Shape(OscillatorShape::Invert, x, all(1)), plain);
    EXPECT_EQ(Shape(OscillatorShape::ZeroUnder, x, all(0)), plain);
    EXPECT_EQ(Shape(OscillatorShape::Power, x, all(0.5f)), plain);
    EXPECT_EQ(Shape(OscillatorShape::Recurse1, x, all(0)), plain);
    // The amount 0.5 is neutral for Pwm too, but its phase arithmetic rounds on the way, so the
    // result is only close to the plain read.
    const std::vector<float> pwm = Shape(OscillatorShape::Pwm, x, all(0.5f));
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(pwm[i], plain[i], 2e-6f);
    // The shifted phase goes past 1 for any x above 0.75. The reference passes the same sum to the
    // reader, so both sides wrap alike.
    const std::vector<float> shifted = Shape(OscillatorShape::Phase, x, all(0.25f));
    const std::vector<float> reversed = Shape(OscillatorShape::Reverse, x, all(0));
    const std::vector<float> inverted = Shape(OscillatorShape::Invert, x, all(0));
    const std::vector<float> quantized = Shape(OscillatorShape::Quantize, x, all(0));
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(shifted[i], T(x[i] + 0.25f));
        EXPECT_EQ(reversed[i], T(std::fmax(0.0f, 1 - x[i])));
        // The sample at phase 0 keeps its sign while all later phases are negated. The table is
        // zero there, so only a comparison of the bits can tell the two apart.
        EXPECT_TRUE(OscillatorKernelsSameBits(inverted[i], x[i] > 0 ? -plain[i] : plain[i]));
        // At amount 0 just two steps per cycle remain, so the only phases read are 0 and 0.5.
        EXPECT_TRUE(quantized[i] == T(0) || quantized[i] == T(0.5f));
    }
    // Sync with p = 1 reads the table 16 times per cycle.
    const std::vector<float> sync = Shape(OscillatorShape::Sync, {0.25f / 16}, {1});
    // The phase 0.25 / 16 times 16 is 0.25, the sine's peak.
    EXPECT_NEAR(sync[0], 1.0f, 1e-6f);
    // The windows: zero at the cycle's start, untouched in the middle of the half window.
    const std::vector<float> windowed = Shape(OscillatorShape::SyncHalfWindowed, {0, 0.5f}, {0.2f, 0.2f});
    EXPECT_EQ(windowed[0], 0.0f);
    // The factor 1 + 15 * 0.2 is 4, so phase 0.5 reads the table at about 2. The window must leave
    // that value exactly as it is.
    EXPECT_EQ(windowed[1], T(0.5f * (1 + 15 * 0.2f)));
    // Shift 30 with one amount equals one amount per sample.
    std::vector<float> many(64);
    for (int i = 0; i < 64; ++i)
        many[i] = static_cast<float>(i) / 64;
    const std::vector<float> blockAmount = Shape(OscillatorShape::Bend, x, {0.3f}, 30);
    EXPECT_EQ(blockAmount, Shape(OscillatorShape::Bend, x, all(0.3f)));
    // Shift 3 gives eight samples in a row the same amount, so 64 samples use just the first eight
    // values, 0 to 7/64. Each result is checked against a call with that one sample and amount.
    const std::vector<float> stepped = Shape(OscillatorShape::Mirror, x, many, 3);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(stepped[i], Shape(OscillatorShape::Mirror, {x[i]}, {many[i >> 3]})[0]);
}

// The multi-read shapes over 600 samples against their formulas one sample at a time: the chunks of
// 256 leave no trace. The cubic reader groups its blocks and its last elements differently in the
// last bits, so the cubic reads are compared within a few units in the last place.
TEST(ZeOscillatorKernelsTest, MultiReadShapesMatchSlowReference)
{
    const std::vector<float> x = Phases(600);
    // With shift 2 the last sample uses index 599 >> 2 = 149, the last of these 150 amounts. They
    // cycle through 0, 0.1 and so on to 1, so both ends of the range occur.
    std::vector<float> params(600 >> 2);
    for (size_t i = 0; i < params.size(); ++i)
        params[i] = static_cast<float>(i % 11) / 10;
    const auto clamp = [](float v, float lo, float hi) { return std::fmax(lo, std::fmin(hi, v)); };
    for (bool cubic : {false, true})
    {
        // This hides the file's function of the same name: linear reads still go to that one,
        // while cubic reads are allowed 1e-5.
        const auto OscillatorKernelsSameBits = [cubic](float a, float b)
        { return cubic ? std::fabs(a - b) <= 1e-5f : ::OscillatorKernelsSameBits(a, b); };
        SCOPED_TRACE(cubic);
        const auto blend = Shape(OscillatorShape::ReverseBlend, x, params, 2, cubic);
        const auto selfAm = Shape(OscillatorShape::SelfAm, x, params, 2, cubic);
        const auto reversedAm = Shape(OscillatorShape::ReversedAm, x, params, 2, cubic);
        const auto recurse2 = Shape(OscillatorShape::Recurse2, x, params, 2, cubic);
        const auto synced2 = Shape(OscillatorShape::RecurseSynced2, x, params, 2, cubic);
        for (int i = 0; i < 600; ++i)
        {
            // T reads one phase at a time and so knows nothing of chunks. A fault where one chunk
            // of 256 meets the next would show as a mismatch at that index.
            const float p = params[i >> 2], a = T(x[i], cubic), b = T(std::fmax(0.0f, 1 - x[i]), cubic);
            EXPECT_TRUE(OscillatorKernelsSameBits(blend[i], std::fma(p, b - a, a))) << i;
            EXPECT_TRUE(OscillatorKernelsSameBits(selfAm[i], a * T(x[i] + p, cubic))) << i;
            // The inner fused step forms a * b - a with one rounding. The outer one blends it in,
            // from a at p = 0 to about a * b at p = 1.
            EXPECT_TRUE(OscillatorKernelsSameBits(reversedAm[i], std::fma(p, std::fma(a, b, -a), a))) << i;
            // Each pass turns a sample into the next phase: -1..1 becomes 0..1, so a = 0 reads
            // phase 0.5. The clamp catches interpolated values just outside that range. The amount
            // acts only afterwards, as a blend with the first read.
            const float b1 = T(clamp(std::fma(0.5f, a, 0.5f), 0, 1), cubic);
            const float b2 = T(clamp(std::fma(0.5f, b1, 0.5f), 0, 1), cubic);
            EXPECT_TRUE(OscillatorKernelsSameBits(recurse2[i], std::fma(p, b2 - a, a))) << i;
            // The gain runs from 0.5 at p = 0 to 2.5 at p = 1. With a clamped sample plus 1
            // between 0 and 2, the next phase covers one cycle at p = 0 and five at p = 1.
            const float g = std::fma(2.0f, p * p, 0.5f);
            const float s1 = T(g * (clamp(a, -1, 1) + 1), cubic);
            EXPECT_TRUE(OscillatorKernelsSameBits(synced2[i], T(g * (clamp(s1, -1, 1) + 1), cubic))) << i;
        }
    }
}

// The phase and sample steps of the shapes are the waveform transformation loops, and the windowed
// shapes take the window loops: each shape equals its transformation run over the block with every
// sample's amount, then the table read (and the window of the unshaped phase), bit for bit. 13
// samples reach the 8- and 4-sample blocks and the last sample, 600 the chunks of the two-read shapes;
// shift 2 takes the held-amount loops and the samples they leave.
TEST(ZeOscillatorKernelsTest, ShapesRunTheTransformationLoops)
{
    using Loop = ZeKernel<void(float*, const float*, const float*, int32_t)>;
    using Window = ZeKernel<void(float*, const float*, int32_t)>;
    // The loops have one signature but take different data, so the stage says what goes into the
    // first two arguments and whether the table is read before or after the loop.
    enum class Stage
    {
        Phase,    // the loop on the phases, then the table at the result
        Samples,  // the table at the phases, then the loop on the samples (the phases as its input)
        Reversed, // A = T(x), B = T(max(0, 1 - x)), then the loop on A with B as its input
        Product,  // the loop on the phases, then T(x)·T(result)
    };
    // A null window means that the shape has none. The loop and window are pointers to kernel
    // objects, so the calls below dereference them first.
    struct Case
    {
        OscillatorShape type;
        const Loop* loop;
        Stage stage;
        const Window* window;
    };
    // Sync and its two windowed forms share transformSync and differ only in the window, and the
    // Async group is built the same way. SelfAm uses transformPhase because its second read is at
    // the phase plus the amount.
    const Case cases[] = {
        {OscillatorShape::Pwm, &transformPWM, Stage::Phase, nullptr},
        {OscillatorShape::PwmSmooth, &transformPWMSmooth, Stage::Phase, nullptr},
        {OscillatorShape::PwmPadded, &transformPWMPadded, Stage::Phase, nullptr},
        {OscillatorShape::Sync, &transformSync, Stage::Phase, nullptr},
        {OscillatorShape::SyncHalfWindowed, &transformSync, Stage::Phase, &applyTaperWindow},
        {OscillatorShape::SyncWindowed, &transformSync, Stage::Phase, &applyHannWindow},
        {OscillatorShape::SyncAm, &transformSyncAM, Stage::Samples, nullptr},
        {OscillatorShape::Async, &transformASync, Stage::Phase, nullptr},
        {OscillatorShape::AsyncHalfWindowed, &transformASync, Stage::Phase, &applyTaperWindow},
        {OscillatorShape::AsyncWindowed, &transformASync, Stage::Phase, &applyHannWindow},
        {OscillatorShape::Bend, &transformBend, Stage::Phase, nullptr},
        {OscillatorShape::Phase, &transformPhase, Stage::Phase, nullptr},
        {OscillatorShape::Mirror, &transformMirror, Stage::Phase, nullptr},
        {OscillatorShape::MirrorPwm, &transformMirrorPWM, Stage::Phase, nullptr},
        {OscillatorShape::MirrorSmooth, &transformMirrorSmooth, Stage::Phase, nullptr},
        {OscillatorShape::Reverse, &transformReverse, Stage::Phase, nullptr},
        {OscillatorShape::ReverseBlend, &transformReverseBlend, Stage::Reversed, nullptr},
        {OscillatorShape::InvertVertical, &transformInvertVertical, Stage::Samples, nullptr},
        {OscillatorShape::Power, &transformPower, Stage::Samples, nullptr},
        {OscillatorShape::Quantize, &transformQuantize, Stage::Phase, nullptr},
        {OscillatorShape::SelfAm, &transformPhase, Stage::Product, nullptr},
        {OscillatorShape::ReversedAm, &transformReversedAM, Stage::Reversed, nullptr},
    };
    for (int32_t n : {13, 600})
        for (int32_t shift : {0, 2})
            for (bool cubic : {false, true})
            {
                const std::vector<float> x = Phases(n);
                // For 13 samples at shift 2 this makes 13 / 4 rounded down plus 1 = 4 amounts,
                // enough for the last index, 12 >> 2 = 3. Without the extra one the last sample
                // would read past the end.
                std::vector<float> params((n >> shift) + 1), amount(n);
                // Steps through hundredths from 0 to 1 in scattered order: 0, 0.37, 0.74, 0.10.
                // Neighbouring groups thus get clearly different amounts, and one taken from the
                // wrong group shows.
                for (size_t i = 0; i < params.size(); ++i)
                    params[i] = static_cast<float>((i * 37) % 101) / 100;
                // The reference loops take an amount for every sample, so the shared ones are
                // spread out here. The shape kernel gets the short list and the shift instead.
                for (int32_t i = 0; i < n; ++i)
                    amount[i] = params[i >> shift];
                // Reads the whole block in one call, unlike T, so that cubic results can be
                // compared bit for bit. It uses n from outside, so the vector passed in must hold
                // n phases.
                const auto read = [&](std::vector<float> phases)
                {
                    std::vector<float> out(phases.size());
                    (cubic ? readWavetableCubic : readWavetableLinear)(&Sine().owner, out.data(), phases.data(), n);
                    return out;
                };
                for (const Case& c : cases)
                {
                    SCOPED_TRACE(testing::Message()
                                 << static_cast<int>(c.type) << " n " << n << " shift " << shift << " cubic " << cubic);
                    std::vector<float> want(n);
                    if (c.stage == Stage::Samples)
                    {
                        // The loop changes these samples in place. The phases go in as its second
                        // argument, so want has to be filled before the call.
                        want = read(x);
                        (*c.loop)(want.data(), x.data(), amount.data(), n);
                    }
                    else if (c.stage == Stage::Reversed)
                    {
                        // The reversed phases are read into a block of their own before the loop
                        // runs, because it needs both reads of a sample at once: A in place and B
                        // as its input.
                        std::vector<float> reversed(n);
                        for (int32_t i = 0; i < n; ++i)
                            reversed[i] = std::fmax(0.0f, 1 - x[i]);
                        want = read(x);
                        const std::vector<float> b = read(reversed);
                        (*c.loop)(want.data(), b.data(), amount.data(), n);
                    }
                    else
                    {
                        std::vector<float> shaped(n);
                        (*c.loop)(shaped.data(), x.data(), amount.data(), n);
                        want = read(shaped);
                        if (c.stage == Stage::Product)
                        {
                            // The product needs the unshaped read as well, so x is read again here
                            // while want already holds the read at the shaped phases.
                            const std::vector<float> a = read(x);
                            for (int32_t i = 0; i < n; ++i)
                                want[i] = a[i] * want[i];
                        }
                    }
                    // The window comes last and works on finished samples. It takes x and not the
                    // shaped phase, so it follows the original cycle even where Sync repeats the
                    // table within it.
                    if (c.window)
                        (*c.window)(want.data(), x.data(), n);
                    const std::vector<float> got = Shape(c.type, x, params, shift, cubic);
                    // Counting the differences gives one failure per case, not up to 600.
                    int32_t differing = 0;
                    for (int32_t i = 0; i < n; ++i)
                        differing += OscillatorKernelsSameBits(got[i], want[i]) ? 0 : 1;
                    EXPECT_EQ(differing, 0);
                }
            }
}

TEST(ZeOscillatorKernelsTest, BesideTheOscillatorCases)
{
    std::vector<float> ramp(10);
    double v = 0;
    for (int i = 0; i < 10; ++i)
        v += 0.1;
    // The end value must come from repeated addition. Ten additions of 0.1 give slightly less than
    // 1 in double, which a single multiplication by 10 would miss.
    EXPECT_EQ(generateRamp(ramp.data(), 0, 0.1, 10), v);
    EXPECT_EQ(ramp[3], static_cast<float>(0.1 + 0.1 + 0.1));
    // A negative count acts like an empty one: the start is returned and the null output stays
    // unused.
    EXPECT_EQ(generateRamp(nullptr, 2.5, 1, -1), 2.5);
    const float entries[] = {10, 20, 30, 40};
    // This table has no guard entries, so its readers have to wrap the index themselves. Phase
    // 0.875 is position 3.5, halfway between the last entry, 40, and the first, 10, which gives
    // 25.
    const PowerOfTwoTable table{4, entries};
    float out;
    const float at = 0.875f, zero = 0;
    readTableLinear(&table, &out, &at, 1);
    EXPECT_EQ(out, 25.0f);
    readTableCubic(&table, &out, &zero, 1);
    EXPECT_EQ(out, 10.0f);
    double wide;
    readTableLinearToDouble(&table, &wide, &at, 1);
    EXPECT_EQ(wide, 25.0);
    // Convolution: history before the block, full sums for every output.
    std::vector<float> buffer(16 + 29);
    // The block starts 16 values into the buffer, so in[j - t] stays inside it for up to 16 taps
    // even at j = 0. The values are whole numbers from -2 to 2, which keeps the one-tap cases
    // below exact.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<float>(i % 5) - 2;
    const float* in = buffer.data() + 16;
    std::vector<float> c(16, 0.0f);
    c[0] = 1;
    std::vector<float> acc(16, 1.0f);
    convolveAccumulate(in, acc.data(), 16, c.data(), 8);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(acc[j], 1 + in[j]);
    // A single 1 at tap 7 delays the input by seven samples, so outputs 0 to 6 come entirely from
    // the history before the block.
    c[0] = 0, c[7] = 1;
    acc.assign(16, 0.0f);
    convolveAccumulate(in, acc.data(), 16, c.data(), 8);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(acc[j], in[j - 7]);
    // Most of these taps are not exact in float, so the order of the additions now shows in the
    // last bits.
    for (int t = 0; t < 16; ++t)
        c[t] = 1.0f / (t + 1);
    // 21 outputs are 16 + 4 + 1, so one call takes all three of the summing orders checked below.
    // The start value 0.5 must be part of every sum.
    acc.assign(21, 0.5f);
    convolveAccumulate(in, acc.data(), 21, c.data(), 16);
    for (int j = 0; j < 21; ++j)
    {
        double sum = 0.5;
        for (int t = 0; t < 16; ++t)
            sum += double(c[t]) * in[j - t];
        EXPECT_NEAR(acc[j], sum, 1e-5) << j;
    }
    // Every output in its group's order: eight-tap sums for outputs 0-15 (two groups of lanes, each
    // taking the tap groups in order), four-tap sums for 16-19, single fused taps for 20, whatever the
    // lanes.
    for (int j = 0; j < 21; ++j)
    {
        float r = 0.5f;
        if (j < 16)
            for (int t = 0; t < 16; t += 8)
            {
                float p[8];
                for (int k = 0; k < 8; ++k)
                    p[k] = c[t + k] * in[j - t - k];
                // The eight products are added pairwise, then in fours, and only their total goes
                // to the running value. Adding them to r one by one would round differently and
                // fail the exact comparison.
                r += ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]));
            }
        else if (j < 20)
            for (int t = 0; t < 16; t += 4)
                r += (c[t] * in[j - t] + c[t + 1] * in[j - t - 1]) +
                     (c[t + 2] * in[j - t - 2] + c[t + 3] * in[j - t - 3]);
        else
            for (int t = 0; t < 16; ++t)
                r = std::fma(c[t], in[j - t], r);
        EXPECT_EQ(acc[j], r) << j;
    }
    acc.assign(4, 3.0f);
    // With no taps nothing is added, and the accumulator keeps its 3.0f.
    convolveAccumulate(in, acc.data(), 4, c.data(), 0);
    EXPECT_EQ(acc, std::vector<float>(4, 3.0f));
    // The values are pairs of real and imaginary part: i * pi and 1 + 0i. The result is written
    // over the input, so both parts of a pair must be read before either is stored.
    std::vector<float> z{0, static_cast<float>(M_PI), 1, 0};
    exponentiateComplexFloat(z.data(), z.data(), 2);
    EXPECT_EQ(z[0], -1.0f);
    // The float nearest to pi is about 8.7e-8 too large, so its sine is a tiny negative number and
    // not 0.
    EXPECT_NEAR(z[1], -8.7e-8f, 1e-9f);
    EXPECT_EQ(z[2], std::exp(1.0f));
    EXPECT_EQ(z[3], 0.0f);
}

TEST(ZeOscillatorKernelsTest, EveryTierComputesTheSameBits)
{
    // Shift 0 gives each sample its own amount and shift 30 one amount for the block. Both run
    // with the linear and the cubic reader.
    for (ShapeKernel* shape : kShapes)
        for (int32_t shift : {0, 30})
            for (uint8_t cubic : {0, 1})
                ZeExpectSameOnEveryTier(
                    *shape,
                    [=](auto e, std::mt19937& r, int32_t n)
                    {
                        std::vector<float> phases = ZeKernelBuffer<float>(r, n), params = ZeKernelBuffer<float>(r, n),
                                           out = ZeKernelBuffer<float>(r, n);
                        // Generated values may be NaN, infinite or far out of range. Here they
                        // become phases from 0 to just under 1: -2.25 turns into 0.25, and
                        // anything not finite into 0.5.
                        for (float& x : phases)
                            x = std::isfinite(x) ? std::fabs(std::fmod(x, 1.0f)) : 0.5f;
                        // The amounts get the same treatment, with 0 in place of values that are
                        // not finite.
                        for (float& p : params)
                            p = std::isfinite(p) ? std::fabs(std::fmod(p, 1.0f)) : 0.0f;
                        e(&Sine().owner, out.data(), phases.data(), params.data(), shift, n, cubic);
                        ZeKernelBytes bytes;
                        bytes.Add(out);
                        return bytes;
                    },
                    1);
    ZeExpectSameOnEveryTier(generatePhaseSynced,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto sync = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                float last = -1;
                                ZeKernelBytes bytes;
                                // The returned phase and the stored sync value are compared along
                                // with the samples, since both carry over into the next block.
                                bytes.Add(e(out.data(), sync.data(), &last, 0.3, 0.0371, n, 1, 0));
                                bytes.Add(out);
                                bytes.Add(last);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(renderWavetableCubic,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto out = ZeKernelBuffer<float>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(&Sine().owner, out.data(), 0.3, 0.0371, n));
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(renderWavetableLinearToDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto out = ZeKernelBuffer<double>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(&Sine().owner, out.data(), 0.3, 0.0371, n));
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(readWavetableRampLinear,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto out = ZeKernelBuffer<float>(r, n);
                                ZeKernelBytes bytes;
                                // The phase reaches the limit 0.9 after 62 steps, as 0.8 / 0.013
                                // is about 61.5. Longer blocks therefore cover both the climbing
                                // and the held part.
                                bytes.Add(e(&Sine().owner, out.data(), 0.1, 0.013, n, 0.9));
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(convolveAccumulate,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto buffer = ZeKernelBuffer<float>(r, n + 24), c = ZeKernelBuffer<float>(r, 24),
                                     out = ZeKernelBuffer<float>(r, n);
                                // With 24 taps the first output reaches back 23 samples, so the
                                // input starts at index 23 and its oldest value is the buffer's
                                // first.
                                e(buffer.data() + 23, out.data(), n, c.data(), 24);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(exponentiateComplexFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // Each complex number takes two floats, hence 2 * n. A negative n
                                // is raised to zero before the doubling, while the kernel still
                                // gets n as it is.
                                auto in = ZeKernelBuffer<float>(r, 2 * std::max(n, 0)),
                                     out = ZeKernelBuffer<float>(r, 2 * std::max(n, 0));
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}
