// Tests of the side-chain filter, the side-chain equalizer, the biquad cascade helpers (Butterworth,
// K-weighting) and the correlator.
#include "dsp/dynamics/ZeSideChainFilter.h"

#include "core/threads/ZeLock.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/filters/ZeCorrelator.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <numbers>
#include <thread>
#include <vector>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The sanitizers keep their own allocators; the aligned forms are ZeBiquadTest's.
ZE_TEST_COUNTING_OPERATOR_NEW()
#define ZE_COUNTS_ALLOCATIONS 1
#endif

namespace
{
// Fills a buffer with repeatable pseudo-random samples, so a failing comparison can be replayed
// from its seed. The unsigned arithmetic wraps by definition, which the generator relies on.
std::vector<float> Noise(int32_t n, uint32_t seed)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 0 to 2^24 - 1, so subtracting 2^23 and dividing by it
        // gives values in [-1, 1). A 24-bit integer fits a float's mantissa, so no rounding takes
        // place: 0 becomes -1.0 and 2^23 becomes 0.0.
        x = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    return v;
}

// |H| in dB of a normalised biquad (a0 = 1) at f.
double ReferenceDb(const double b[3], const double a[3], double f, double fs)
{
    // The negative angle makes this z^-1 on the unit circle, which is why the coefficients below
    // multiply rising powers of it.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f / fs);
    const auto h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z);
    return 20 * std::log10(std::abs(h));
}
} // namespace

TEST(ZeSideChainFilterTest, StoreWritesChangesAndKeepsTheEqualizerElement)
{
    // A filter with its initial settings saves neither attributes nor sub-items, so defaults cost
    // nothing in the stored document.
    ZeSideChainFilter f;
    f.Initialize(nullptr);
    {
        ZeXMLElement e(ZeString("S"));
        ZeStoreContext save{ZeStoreContext::kSaving, &e};
        f.Store(save, true);
        EXPECT_EQ(e.GetAttributeCount(), 0);
        EXPECT_EQ(e.GetSubItemCount(), 0);
    }
    // A stored equalizer element comes back unchanged; it is written only while enabled.
    ZeXMLElement in(ZeString("S"));
    in.SetAttribute(ZeHashedString("SideChainEqEnabled"), ZeVariant(true));
    in.SetAttribute(ZeHashedString("SideChainMaxF"), ZeVariant(8000.0));
    ZeXMLElement* eq = in.AddSubItem(ZeString("SideChainEq"));
    eq->SetAttribute(ZeHashedString("Bands"), ZeVariant(int32_t(6)));
    eq->AddSubItem(ZeString("Band"))->SetAttribute(ZeHashedString("type"), ZeVariant(ZeString("Peak")));
    ZeStoreContext load{0, &in};
    // The element has no gain attribute, so the load must overwrite this 3 with the default 1.0
    // rather than leave the previous value standing.
    f.gain = 3;
    f.Store(load, true);
    EXPECT_TRUE(f.equalizerEnabled);
    EXPECT_DOUBLE_EQ(f.maximumFrequency, 8000);
    EXPECT_DOUBLE_EQ(f.gain, 1.0);

    ZeXMLElement out(ZeString("S"));
    ZeStoreContext save{ZeStoreContext::kSaving, &out};
    // With false as the second argument the frequency limit stays out of the element although it
    // is 8000 and not the default, yet the equalizer element is still written.
    f.Store(save, false);
    EXPECT_FALSE(out.HasAttribute(ZeHashedString("SideChainMaxF")));
    ZeXMLElement* saved = out.FindSubItem(ZeString("SideChainEq"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Compare(*eq), 0);

    // Switching the equalizer off is enough to keep its element out of the next save, even with
    // the second argument true.
    f.equalizerEnabled = false;
    ZeXMLElement off(ZeString("S"));
    ZeStoreContext save2{ZeStoreContext::kSaving, &off};
    f.Store(save2, true);
    EXPECT_EQ(off.FindSubItem(ZeString("SideChainEq")), nullptr);

    // Loading an empty element restores every default and disables the equalizer.
    ZeXMLElement empty(ZeString("S"));
    ZeStoreContext load2{0, &empty};
    // These two are set away from their defaults first; otherwise a load that ignored absent
    // attributes would pass the checks below.
    f.equalizerEnabled = true;
    f.threePhase = true;
    f.Store(load2, true);
    EXPECT_FALSE(f.equalizerEnabled);
    EXPECT_FALSE(f.threePhase);
    EXPECT_DOUBLE_EQ(f.maximumFrequency, 20000);
}

TEST(ZeSideChainFilterTest, BandLimits)
{
    struct Case
    {
        const char* name;
        bool enabled;
        // A limit switches its filter on only when it departs from the default band and stays
        // under the guard of 0.499 fs. At 44100 Hz the guard is 22005.9 Hz, so a maximum of 22050
        // adds no low-pass; at 48000 Hz it is 23952 Hz, so a minimum of 30000 adds no high-pass.
        double minF, maxF, fs;
        bool low, high;
    } cases[] = {
        {"default band filters nothing", true, 20, 20000, 44100, false, false},
        {"within 1 Hz of 20 kHz", true, 20, 19999.5, 44100, false, false},
        {"above 0.499 fs", true, 20, 22050, 44100, false, false},
        {"low-pass", true, 20, 10000, 44100, true, false},
        {"high-pass", true, 120, 20000, 44100, false, true},
        {"disabled", false, 120, 10000, 44100, false, false},
        {"high-pass above the guard", true, 30000, 20000, 48000, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSideChainFilter f;
        f.Initialize(nullptr);
        f.enabled = c.enabled;
        f.minimumFrequency = c.minF;
        f.maximumFrequency = c.maxF;
        // The limits are set before this call, and the two active flags are read after it.
        f.SetSampleRate(c.fs);
        EXPECT_EQ(f.lowPassActive, c.low);
        EXPECT_EQ(f.highPassActive, c.high);
        EXPECT_EQ(f.IsActive(), c.low || c.high);
    }
}

TEST(ZeSideChainFilterTest, ProcessingStages)
{
    const std::vector<float> in = Noise(1500, 3);
    ZeSideChainFilter f;
    f.Initialize(nullptr);
    f.SetSampleRate(48000);
    ZeSideChainChannel ch;
    std::vector<float> out(in.size());
    f.Process(ch, in.data(), out.data(), 1500, true);
    // With no stage active the block is a bit-for-bit copy, so exact comparison is right here.
    EXPECT_EQ(out, in);
    // A gain of 0 is a stage too: the detector then hears silence, not the unfiltered signal.
    f.gain = 0;
    EXPECT_TRUE(f.IsActive());
    f.Process(ch, in.data(), out.data(), 1500, true);
    EXPECT_EQ(out, std::vector<float>(in.size(), 0.0f));
    // Negating a float is exact, which lets the loop below compare without a tolerance. A negative
    // gain has to count as an active stage although its magnitude is 1.
    f.gain = -1;
    EXPECT_TRUE(f.IsActive());
    f.Process(ch, in.data(), out.data(), 1500, true);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], -in[i]);

    // Three-phase detection gives magnitudes (blocks above the stack size too); not when not allowed.
    f.gain = 1;
    f.threePhase = true;
    f.Process(ch, in.data(), out.data(), 1500, true);
    for (float v : out)
        ASSERT_GE(v, 0.0f);
    // The same buffer serves as input and output. With the last argument false, threePhase is
    // ignored although it is still set, and the signal comes back untouched.
    std::vector<float> same = in;
    f.Process(ch, same.data(), same.data(), 1500, false);
    EXPECT_EQ(same, in);

    // One state per channel: two channels with equal input give equal output.
    f.threePhase = false;
    f.psychoAcoustic = true;
    f.itu1770 = true;
    ZeSideChainChannel a, b;
    std::vector<float> oa(in.size()), ob(in.size());
    f.Process(a, in.data(), oa.data(), 1500, true);
    f.Process(b, in.data(), ob.data(), 700, true);
    // The second channel gets the same 1500 samples as 700 + 800. Exact equality with the single
    // call holds only if the filter memory in the channel carries over the block boundary without
    // loss.
    f.Process(b, in.data() + 700, ob.data() + 700, 800, true);
    EXPECT_EQ(oa, ob);
    // Guards the comparison above, which would also hold if neither weighting stage had run.
    EXPECT_NE(oa, in);
}

TEST(ZeSideChainFilterTest, SideChainEqualizer)
{
    const std::vector<float> in = Noise(64, 9);
    ZeSideChainSections eq;
    ZeSideChainSectionsState state;
    std::vector<float> out(64);
    // The sections have not been enabled yet, so the signal is copied through whatever the channel
    // index.
    ZeLevelDetector::ProcessSideChain(eq, 0, state, in.data(), out.data(), 64);
    EXPECT_EQ(out, in);

    eq.enabled = true;
    eq.SetBandCount(2);
    eq.bands[0]->section.Setup(ZeBiquad::LowPass, 0, 1000, 48000, 0.7);
    eq.bands[1]->section.Setup(ZeBiquad::HighPass, 0, 3000, 48000, 0.7);
    std::vector<float> low(64), high(64);
    {
        // Builds the two bands' separate outputs as a reference, with a state of its own for each
        // filter so that neither sees the other's history. Process takes its state as an array of
        // doubles, so the cast depends on the layout of the state struct matching that array.
        ZeBiquadSectionState s0, s1;
        ZeBiquad lp, hp;
        lp.Setup(ZeBiquad::LowPass, 0, 1000, 48000, 0.7);
        hp.Setup(ZeBiquad::HighPass, 0, 3000, 48000, 0.7);
        lp.Process(reinterpret_cast<double*>(&s0), in.data(), low.data(), 64);
        hp.Process(reinterpret_cast<double*>(&s1), in.data(), high.data(), 64);
    }
    struct Case
    {
        int32_t mode;
        // Parallel bands both read the input and their outputs are combined: mode 1 gives the mean
        // of these two bands, mode 2 the plain sum. Band outputs of 0.2 and 0.4 give 0.3 in mode 1
        // and 0.6 in mode 2.
        float scale;
    } cases[] = {{1, 0.5f}, {2, 1.0f}};
    for (const Case& c : cases)
    {
        eq.parallel = true;
        eq.mode = c.mode;
        // A fresh state per mode starts from zero like the reference filters; a state left over
        // from the first mode would shift the opening samples of the second.
        ZeSideChainSectionsState s;
        ZeLevelDetector::ProcessSideChain(eq, 0, s, in.data(), out.data(), 64);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_NEAR(out[i], (low[i] + high[i]) * c.scale, 1e-5) << c.mode << " " << i;
    }
    // A section for even channels only: channel 1 passes unchanged.
    eq.parallel = false;
    eq.bands[0]->oddChannels = false;
    eq.bands[1]->oddChannels = false;
    ZeSideChainSectionsState s1;
    ZeLevelDetector::ProcessSideChain(eq, 1, s1, in.data(), out.data(), 64);
    EXPECT_EQ(out, in);
    // Channel 2 is even, so the same sections now do filter. This shows that the channel index is
    // tested for parity and not just against 0.
    ZeLevelDetector::ProcessSideChain(eq, 2, s1, in.data(), out.data(), 64);
    EXPECT_NE(out, in);
}

TEST(ZeSideChainFilterTest, KWeightingMatchesTheStandardCurve)
{
    // The published 48 kHz coefficients of the two stages.
    const double b1[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    const double a1[3] = {1.0, -1.69065929318241, 0.73248077421585};
    // These coefficients sum to 1 - 2 + 1 = 0, so the second stage blocks a constant signal: it is
    // the high-pass of the pair.
    const double b2[3] = {1.0, -2.0, 1.0};
    const double a2[3] = {1.0, -1.99004745483398, 0.99007225036621};
    ZeKWeightingFilter k;
    k.Setup(48000);
    for (double f : {1000.0, 10000.0, 100.0})
    {
        // Stages in series multiply their magnitudes, so their decibel values add. The next line
        // does the same on the linear side, multiplying first and taking the logarithm once.
        const double reference = ReferenceDb(b1, a1, f, 48000) + ReferenceDb(b2, a2, f, 48000);
        const double ours = 20 * std::log10(k.sections[0].GetMagnitude(f) * k.sections[1].GetMagnitude(f));
        EXPECT_NEAR(ours, reference, 0.05) << f;
    }
}

TEST(ZeSideChainFilterTest, ButterworthCascades)
{
    // The first argument is the number of second-order sections and the second a section index
    // that starts at 1. The values follow 1 / (2 sin((2i - 1)π / 4n)): for n = 1 that is 1 / (2
    // sin 45°) = 0.7071.
    EXPECT_NEAR(ZeBiquadCascade::ButterworthQ(1, 1), 0.7071067811865476, 1e-12);
    // For two sections the angles are 22.5° and 67.5°, giving 1 / (2 · 0.382683) = 1.306563 and 1
    // / (2 · 0.923880) = 0.541196. The sharpest section comes first.
    const double row2[] = {1.306563, 0.541196};
    const double row3[] = {1.931852, 0.707107, 0.517638};
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NEAR(ZeBiquadCascade::ButterworthQ(2, i + 1), row2[i], 1e-6);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(ZeBiquadCascade::ButterworthQ(3, i + 1), row3[i], 1e-6);

    ZeBiquadCascade c;
    struct Case
    {
        // Order 1 gives a single LowPass6 section; from order 2 on there are order - 1 LowPass
        // sections, capped at 10, so orders 11 and 40 build the same count. The type of the empty
        // cascade is not checked, so its -1 is just a filler.
        int32_t order, sections, type;
    } cases[] = {{0, 0, -1},
                 {1, 1, ZeBiquad::LowPass6},
                 {2, 1, ZeBiquad::LowPass},
                 {3, 2, ZeBiquad::LowPass},
                 {11, 10, ZeBiquad::LowPass},
                 {40, 10, ZeBiquad::LowPass}};
    for (const Case& k : cases)
    {
        c.SetupLowpass(1000, 48000, k.order);
        EXPECT_EQ(c.count, k.sections) << k.order;
        if (k.sections > 0)
        {
            EXPECT_EQ(c.sections[0].type, k.type);
        }
    }
    // Order 3 falls 24 dB per octave far above the corner.
    c.SetupLowpass(100, 48000, 3);
    // 1600 and 3200 Hz lie one octave apart, so the ratio of the two magnitudes is the slope per
    // octave. Two second-order sections contribute 12 dB each.
    const double m1 = c.sections[0].GetMagnitude(1600) * c.sections[1].GetMagnitude(1600);
    const double m2 = c.sections[0].GetMagnitude(3200) * c.sections[1].GetMagnitude(3200);
    EXPECT_NEAR(20 * std::log10(m1 / m2), 24, 1.0);
    // At the corner a second-order low-pass has a gain equal to its Q, so the cascade gives
    // 1.306563 · 0.541196 = 0.7071, which is -3.01 dB. Equal Q values of 0.7071 would give -6.02
    // dB instead.
    EXPECT_NEAR(20 * std::log10(c.sections[0].GetMagnitude(100) * c.sections[1].GetMagnitude(100)), -3.01, 0.05);
    ZeBiquadState s;
    // The mark goes into the fourth section, so a Clear that stopped after the first few would be
    // noticed.
    s.sections[3].y1 = 5;
    s.Clear();
    EXPECT_EQ(s.sections[3].y1, 0.0);
}

TEST(ZeSideChainFilterTest, CorrelatorFindsTheLag)
{
    const std::vector<float> x = Noise(1000, 11);
    ZeCorrelator c;
    float peak = 0;
    // A signal matches itself best without a shift, and the peak there is a sum over squares,
    // hence positive.
    EXPECT_EQ(c.FindLag(x.data(), 1000, x.data(), 1000, &peak, 20), 0);
    EXPECT_GT(peak, 0.0f);
    for (int32_t delay : {1, 5, 17})
    {
        std::vector<float> y(1000, 0.0f);
        for (int32_t i = delay; i < 1000; ++i)
            y[i] = x[i - delay];
        // The lag is negative when the second signal is the late one: with a delay of 5, y[5]
        // equals x[0] and the result is -5. Swapping the arguments flips the sign. The peak
        // pointer may be null.
        EXPECT_EQ(c.FindLag(x.data(), 1000, y.data(), 1000, nullptr, 20), -delay);
        EXPECT_EQ(c.FindLag(y.data(), 1000, x.data(), 1000, nullptr, 20), delay);
    }
}

TEST(ZeSideChainFilterTest, CorrelatorPeaksKeepTheirBits)
{
    // Seeded pairs, an inverted copy among them so that the deepest trough wins over the highest
    // peak; the found lag and the peak value are pinned bit for bit.
    struct Case
    {
        const char* name;
        int32_t delay;
        float sign;
        // The search stays within this many samples either way. The last case has its true match
        // 30 samples away and a window of 5, so the result is the best chance match inside the
        // window, at lag 4 and with a far smaller peak.
        int32_t maxLag;
        int32_t lag;
        uint32_t peakBits;
    };
    const Case cases[] = {
        {"same", 0, 1.0f, 20, 0, 0x43256dddu},
        {"delayed", 7, 1.0f, 20, -7, 0x43236ffau},
        {"inverted", 3, -1.0f, 20, -3, 0xc3251f56u},
        {"outside the window", 30, 1.0f, 5, 4, 0x411ec1feu},
    };
    const std::vector<float> x = Noise(777, 21);
    ZeCorrelator c;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::vector<float> y(777, 0.0f);
        for (int32_t i = k.delay; i < 777; ++i)
            y[i] = k.sign * x[i - k.delay];
        float peak = 0;
        const int32_t lag = c.FindLag(x.data(), 777, y.data(), 777, &peak, k.maxLag);
        uint32_t bits = 0;
        // Copying the bytes reads the float's bit pattern without breaking the aliasing rules.
        // Comparing the patterns admits no rounding difference at all, so any change to the order
        // of the summation can show up here.
        std::memcpy(&bits, &peak, sizeof bits);
        EXPECT_EQ(lag, k.lag);
        EXPECT_EQ(bits, k.peakBits);
    }
}

namespace
{
/// A content that remembers one attribute and gives the equalizer that many pass-through bands.
class CountingContent : public ZeSideChainEqualizerContent
{
public:
    void Store(ZeStoreContext& context) override
    {
        const ZeHashedString key("Bands");
        // GetAttribute takes no name: it returns the attribute that the preceding HasAttribute
        // found, so the two calls must stay together and in this order. Without the attribute the
        // count falls back to 0.
        if (context.IsSaving())
            context.element->SetAttribute(key, ZeVariant(bands));
        else
            bands = context.element->HasAttribute(key) ? context.element->GetAttribute().ToInt() : 0;
    }
    void ApplyTo(ZeSideChainSections& equalizer, double sampleRate) const override
    {
        equalizer.SetBandCount(bands);
        appliedRate = sampleRate;
    }
    int32_t bands = 0;
    // Mutable because ApplyTo is const. The starting -1 is not a possible sample rate, so a
    // missing call cannot look like a real one.
    mutable double appliedRate = -1;
};
} // namespace

TEST(ZeSideChainFilterTest, AnInstalledContentStoresTheEqualizer)
{
    // The factory is shared by the whole class and is consulted in Initialize. It is taken out
    // again straight after that call, before any assertion can leave the test, so that filters in
    // other tests do not pick it up.
    ZeSideChainFilter::SetContentFactory([]() -> std::unique_ptr<ZeSideChainEqualizerContent>
                                         { return std::make_unique<CountingContent>(); });
    ZeSideChainFilter f;
    f.Initialize(nullptr);
    ZeSideChainFilter::SetContentFactory(nullptr);
    auto* content = dynamic_cast<CountingContent*>(f.content.get());
    ASSERT_NE(content, nullptr);

    ZeXMLElement in(ZeString("S"));
    in.SetAttribute(ZeHashedString("SideChainEqEnabled"), ZeVariant(true));
    in.AddSubItem(ZeString("SideChainEq"))->SetAttribute(ZeHashedString("Bands"), ZeVariant(int32_t(3)));
    ZeStoreContext load{0, &in};
    f.Store(load, true);
    EXPECT_EQ(content->bands, 3);
    // Nothing here calls ApplyTo directly: loading passes the element to the content and then lets
    // the content set up the sections, so 3 bands arrive in both places.
    EXPECT_EQ(f.equalizer.GetBandCount(), 3) << "the sections follow the loaded content";
    EXPECT_TRUE(f.equalizerChanged);
    // With a content installed, the settings live there, and no raw copy of the element is kept
    // beside it.
    EXPECT_EQ(f.storedEqualizer, nullptr);

    f.SetSampleRate(44100.0);
    EXPECT_EQ(content->appliedRate, 44100.0);

    // This changes the content alone, while the sections still have 3 bands. The 5 found in the
    // saved element therefore proves that saving asks the content and does not count the sections.
    content->bands = 5;
    ZeXMLElement out(ZeString("S"));
    ZeStoreContext save{ZeStoreContext::kSaving, &out};
    f.Store(save, false);
    ZeXMLElement* eq = out.FindSubItem(ZeString("SideChainEq"));
    ASSERT_NE(eq, nullptr);
    ASSERT_TRUE(eq->HasAttribute(ZeHashedString("Bands")));
    EXPECT_EQ(eq->GetAttribute().ToInt(), 5);

    // Filters initialised without a factory keep the element as read.
    ZeSideChainFilter plain;
    plain.Initialize(nullptr);
    EXPECT_EQ(plain.content, nullptr);
}

namespace
{
/// A lock that records how it is taken and can refuse tries, to watch the hand-over of the
/// equalizer's sections.
class RecordingLock final : public ZeLock
{
public:
    // Counts the request before deciding on it, so a refused try still shows in tries but never in
    // held. Waiting requests are granted even while tries are refused. The counters are plain
    // integers, so this lock suits tests that stay on one thread.
    bool Lock(bool wait, int32_t, bool) override
    {
        (wait ? waits : tries)++;
        if (!wait && refuseTries)
            return false;
        ++held;
        return true;
    }
    void Unlock(int32_t) override { --held; }
    int32_t waits = 0;
    int32_t tries = 0;
    int32_t held = 0;
    bool refuseTries = false;
};

/// A content that notes whether the sections' lock was held while it set them up.
class LockCheckingContent : public ZeSideChainEqualizerContent
{
public:
    explicit LockCheckingContent(RecordingLock& lock)
        : m_lock(lock)
    {
    }
    void Store(ZeStoreContext&) override {}
    void ApplyTo(ZeSideChainSections& equalizer, double sampleRate) const override
    {
        // Overwritten at each call, so it describes the latest set-up only.
        heldWhileApplying = m_lock.held > 0;
        equalizer.SetBandCount(1);
        equalizer.bands[0]->section.Setup(ZeBiquad::LowPass, 0, 500, sampleRate, 0.7);
    }
    mutable bool heldWhileApplying = false;

private:
    RecordingLock& m_lock;
};
} // namespace

TEST(ZeSideChainFilterTest, TheEqualizerSectionsChangeUnderTheLockThatTheBlockOnlyTries)
{
    const std::vector<float> in = Noise(64, 5);
    struct Case
    {
        const char* name;
        bool refuse;
        bool filtered;
    } cases[] = {{"a free lock: the block is filtered", false, true},
                 {"a lock held elsewhere: the block passes unfiltered", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingLock lock;
        ZeSideChainFilter f;
        f.Initialize(nullptr);
        f.equalizer.lock = &lock;
        auto content = std::make_unique<LockCheckingContent>(lock);
        // The raw pointer is taken before ownership moves into the filter; it stays valid as long
        // as the filter keeps this content.
        LockCheckingContent* applied = content.get();
        f.content = std::move(content);
        // Both switches are needed: this one belongs to the filter, the next one to its sections.
        // Here they are set by hand because nothing is loaded through Store.
        f.equalizerEnabled = true;
        f.equalizer.enabled = true;
        // The new rate makes the filter apply its content, which is the hand-over under test. The
        // lock has to be installed by now for its counters to see it.
        f.SetSampleRate(48000.0);
        EXPECT_TRUE(applied->heldWhileApplying) << "the sections are replaced under the lock";
        EXPECT_GE(lock.waits, 1);
        EXPECT_EQ(lock.held, 0);

        lock.refuseTries = c.refuse;
        ZeSideChainChannel channel;
        std::vector<float> out(64);
        const int32_t waitsBefore = lock.waits;
        f.Process(channel, in.data(), out.data(), 64, false);
        EXPECT_EQ(lock.waits, waitsBefore) << "the block never waits";
        // Exactly one try is expected in both cases, since a refused one is counted too; a block
        // that retried would give 2.
        EXPECT_EQ(lock.tries, 1);
        EXPECT_EQ(lock.held, 0);
        EXPECT_EQ(out != in, c.filtered);
    }
}

TEST(ZeSideChainFilterTest, ABlockOnAnotherThreadPassesWhileAnEditorHoldsTheSections)
{
    ZeCriticalSectionLock lock;
    ZeSideChainFilter f;
    f.Initialize(nullptr);
    f.equalizer.lock = &lock;
    f.equalizerEnabled = true;
    f.equalizer.enabled = true;
    f.equalizer.SetBandCount(1);
    f.equalizer.bands[0]->section.Setup(ZeBiquad::LowPass, 0, 500, 48000, 0.7);
    const std::vector<float> in = Noise(64, 11);
    std::vector<float> out(64);
    ZeSideChainChannel channel;
    {
        // The editor's thread holds the lock for the whole block on the other thread.
        ZeLockGuard editor(lock, true, 1);
        std::thread audio([&] { f.Process(channel, in.data(), out.data(), 64, false); });
        // The join happens while this thread still holds the lock. A block that waited for the
        // lock would never finish and the test would hang here, so reaching the next check already
        // shows that it only tried.
        audio.join();
    }
    EXPECT_EQ(out, in);
    f.Process(channel, in.data(), out.data(), 64, false);
    EXPECT_NE(out, in) << "once free, the sections filter again";
}

TEST(ZeSideChainFilterTest, SteadyBlocksAllocateNothingAcrossAHandOver)
{
#if !defined(ZE_COUNTS_ALLOCATIONS)
    GTEST_SKIP() << "the sanitizers keep their own allocators";
#else
    RecordingLock lock;
    ZeSideChainFilter f;
    f.Initialize(nullptr);
    f.equalizer.lock = &lock;
    f.content = std::make_unique<LockCheckingContent>(lock);
    f.equalizerEnabled = true;
    f.equalizer.enabled = true;
    f.SetSampleRate(48000.0);
    const std::vector<float> in = Noise(256, 3);
    std::vector<float> out(256);
    ZeSideChainChannel channel;
    // Run outside the count, so the loop below measures the steady state alone.
    f.Process(channel, in.data(), out.data(), 256, true); // the channel's first block
    int32_t allocations = 0;
    for (bool refuse : {false, true, false})
    {
        lock.refuseTries = refuse;
        {
            // The inner scope limits the count to the block itself; the hand-over after it belongs
            // to the set-up side and may allocate. The three rounds cover a filtered block, one
            // that finds the lock taken, and the return to filtering.
            const ZeAllocationCount count;
            f.Process(channel, in.data(), out.data(), 256, true);
            allocations += count.Count();
        }
        f.ApplyContent(); // the same band count handed over again between blocks
    }
    EXPECT_EQ(allocations, 0);
#endif
}

// Blocks longer than the stack scratch go through the three-phase detection and the parallel
// equalizer in pieces: blocks of 17, 1024 and 3000 samples allocate nothing and give what calls of
// at most 1000 samples give.
TEST(ZeSideChainFilterTest, LongBlocksAllocateNothingAndMatchShortCalls)
{
    const int32_t lengths[] = {17, 1024, 3000, 3000, 1024};
    int32_t total = 0;
    for (int32_t n : lengths)
        total += n;
    const std::vector<float> in = Noise(total, 12);
    // Runs the stage over the lengths in calls of at most longestCall; returns the allocations.
    auto run = [&](const std::function<void(const float*, float*, int32_t)>& stage, std::vector<float>& out,
                   int32_t longestCall)
    {
        // The stage then works in place on this copy. The copy is made before any count begins, so
        // its own allocation does not disturb the result.
        out = in;
        int32_t at = 0, allocations = 0;
        for (int32_t n : lengths)
            for (int32_t done = 0; done < n;)
            {
                // Splits one length into calls: with a limit of 1000, a block of 3000 becomes
                // three calls and one of 1024 becomes 1000 + 24. With 4096 every length here goes
                // through in a single call.
                const int32_t m = std::min(longestCall, n - done);
                const ZeAllocationCount count;
                stage(out.data() + at, out.data() + at, m);
                allocations += count.Count();
                done += m;
                at += m;
            }
        return allocations;
    };

    {
        SCOPED_TRACE("three-phase detection");
        ZeSideChainFilter f;
        f.Initialize(nullptr);
        f.SetSampleRate(48000);
        f.threePhase = true;
        ZeSideChainChannel whole, pieces;
        std::vector<float> a, b;
        EXPECT_EQ(run([&](const float* x, float* y, int32_t n) { f.Process(whole, x, y, n, true); }, a, 4096), 0);
        run([&](const float* x, float* y, int32_t n) { f.Process(pieces, x, y, n, true); }, b, 1000);
        // Exact equality: where a block is cut must not alter a single bit. The check after it
        // rules out that both runs merely passed the input on.
        EXPECT_TRUE(a == b);
        EXPECT_FALSE(a == in);
    }
    ZeSideChainSections eq;
    eq.enabled = true;
    eq.SetBandCount(2);
    eq.bands[0]->section.Setup(ZeBiquad::LowPass, 0, 1000, 48000, 0.7);
    eq.bands[1]->section.Setup(ZeBiquad::HighPass, 0, 3000, 48000, 0.7);
    eq.parallel = true;
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        eq.mode = mode;
        ZeSideChainSectionsState whole, pieces;
        // Room for both bands is made up front, as the owner of a state would do, so the counted
        // calls have nothing left to grow.
        whole.sections.resize(2);
        pieces.sections.resize(2);
        std::vector<float> a, b;
        EXPECT_EQ(run([&](const float* x, float* y, int32_t n)
                      { ZeLevelDetector::ProcessSideChain(eq, 0, whole, x, y, n); },
                      a, 4096),
                  0);
        run([&](const float* x, float* y, int32_t n) { ZeLevelDetector::ProcessSideChain(eq, 0, pieces, x, y, n); }, b,
            1000);
        EXPECT_TRUE(a == b);
        EXPECT_FALSE(a == in);
    }
}

namespace
{
// The bands of eq run in series over in by plain biquads, each from a zero state.
std::vector<float> SeriesReference(ZeSideChainSections& eq, const std::vector<float>& in, int32_t bands)
{
    std::vector<float> out = in;
    for (int32_t i = 0; i < bands; ++i)
    {
        ZeBiquadSectionState s;
        eq.bands[static_cast<size_t>(i)]->section.Process(reinterpret_cast<double*>(&s), out.data(), out.data(),
                                                          static_cast<int32_t>(out.size()));
    }
    return out;
}

void SetupBands(ZeSideChainSections& eq, int32_t count)
{
    eq.enabled = true;
    eq.SetBandCount(count);
    for (int32_t i = 0; i < count; ++i)
        eq.bands[static_cast<size_t>(i)]->section.Setup(ZeBiquad::Peak, 1.0 + 0.05 * i, 200.0 * (i + 1), 48000, 1.0);
}

// Filters one block of the channel; what it allocated.
int32_t CountedProcess(ZeSideChainFilter& f, ZeSideChainChannel& channel, const std::vector<float>& in,
                       std::vector<float>& out)
{
    const ZeAllocationCount count;
    f.Process(channel, in.data(), out.data(), static_cast<int32_t>(in.size()), false);
    return count.Count();
}
} // namespace

// An editor that switches on more bands between blocks gives the block more sections than before:
// the block fills the state made on the set-up side and filters as plain biquads do; bands beyond
// the state's room pass through that block, and the owner's set-up makes room for them.
TEST(ZeSideChainFilterTest, MoreEqualizerBandsBetweenBlocksAllocateNothing)
{
    const std::vector<float> in = Noise(256, 21);
    std::vector<float> out(in.size());
    const int32_t n = static_cast<int32_t>(in.size());
    int32_t allocations = 0;
    for (int32_t bands = 1; bands <= ZeSideChainFilter::kEqualizerBands; ++bands)
    {
        SCOPED_TRACE(bands);
        ZeSideChainSections eq;
        SetupBands(eq, bands);
        // A newly constructed state for every band count, so each round tests a first block and
        // not one that profits from an earlier, smaller set-up.
        ZeSideChainSectionsState state;
        {
            const ZeAllocationCount count;
            ZeLevelDetector::ProcessSideChain(eq, 0, state, in.data(), out.data(), n);
            allocations += count.Count();
        }
        const std::vector<float> expected = SeriesReference(eq, in, bands);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-4) << i;
    }
#if defined(ZE_COUNTS_ALLOCATIONS)
    EXPECT_EQ(allocations, 0);
#endif

    struct Case
    {
        const char* name;
        bool prepared;
        // The number of leading bands that should take effect. With room for 2 of the 40 and no
        // preparation, the reference runs 2 bands; after PrepareChannel it runs all 40.
        int32_t filtered;
    } cases[] = {{"more bands than the state has room for: those pass through", false, 2},
                 {"the owner's set-up makes room for them", true, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSideChainFilter f;
        f.Initialize(nullptr);
        f.equalizerEnabled = true;
        SetupBands(f.equalizer, 40);
        ZeSideChainChannel channel;
        channel.equalizer = std::make_unique<ZeSideChainSectionsState>();
        channel.equalizer->sections.resize(2);
        if (c.prepared)
            f.PrepareChannel(channel);
        // The value is read only where allocations are counted; the attribute keeps the other
        // builds free of an unused-variable warning.
        [[maybe_unused]] const int32_t blockAllocations = CountedProcess(f, channel, in, out);
#if defined(ZE_COUNTS_ALLOCATIONS)
        EXPECT_EQ(blockAllocations, 0);
#endif
        const std::vector<float> expected = SeriesReference(f.equalizer, in, c.filtered);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-3) << i;
    }
}

// A channel's first block with the equalizer on (switched on in the editor, or loaded) finds its
// equalizer state made with the channel and fills it.
TEST(ZeSideChainFilterTest, TheFirstEqualizerBlockOfAChannelAllocatesNothing)
{
    const std::vector<float> in = Noise(256, 22);
    std::vector<float> out(in.size());
    const int32_t n = static_cast<int32_t>(in.size());
    ZeSideChainFilter f;
    f.Initialize(nullptr);
    f.equalizerEnabled = true;
    SetupBands(f.equalizer, ZeSideChainFilter::kEqualizerBands);
    ZeSideChainChannel channel;
    [[maybe_unused]] const int32_t allocations = CountedProcess(f, channel, in, out);
#if defined(ZE_COUNTS_ALLOCATIONS)
    EXPECT_EQ(allocations, 0);
#endif
    const std::vector<float> expected = SeriesReference(f.equalizer, in, ZeSideChainFilter::kEqualizerBands);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-4) << i;

    // A channel without a state (its owner dropped it) passes the equalizer through.
    channel.equalizer.reset();
    f.Process(channel, in.data(), out.data(), n, false);
    EXPECT_EQ(out, in);
}
