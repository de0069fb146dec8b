// The modulation, pitch, frequency-shift, spectral, transient and noise leaves, and the random
// network generator.
#include "networks/algorithms/ZeAlgorithmPitch.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmParser.h"
#include "networks/algorithms/ZeAlgorithmTremolo.h"
#include "tests/support/ZeSpectralEnvelopeCheck.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

constexpr double kTwoPi = 6.283185307179586;

ZeAlgorithmNetworkSettings AlgorithmPitchSettings(double rate, int32_t channels = 1)
{
    ZeAlgorithmNetworkSettings s;
    s.channels = channels;
    s.sampleRate = rate;
    s.seed = 3;
    return s;
}

std::vector<float> Sine(double frequency, double rate, int32_t samples)
{
    std::vector<float> x(static_cast<size_t>(samples));
    for (int32_t k = 0; k < samples; ++k)
        x[static_cast<size_t>(k)] = static_cast<float>(0.5 * std::sin(kTwoPi * frequency * k / rate));
    return x;
}

std::vector<float> AlgorithmPitchRunText(const char* text, std::vector<float> x, double rate, int32_t block = 512)
{
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8(text), AlgorithmPitchSettings(rate));
    for (size_t done = 0; done < x.size(); done += static_cast<size_t>(block))
    {
        float* io[1] = {x.data() + done};
        network.Process(io, io, static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), x.size() - done)));
    }
    return x;
}

// The power of the last 8192 samples, Hann-windowed, at one frequency.
double PowerAt(const std::vector<float>& y, double rate, double f)
{
    const size_t n = 8192;
    const size_t start = y.size() - n;
    double re = 0.0, im = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * k / n);
        const double phase = kTwoPi * f * k / rate;
        re += w * y[start + k] * std::cos(phase);
        im += w * y[start + k] * std::sin(phase);
    }
    return re * re + im * im;
}

// The frequency (on a 1 Hz grid from low to high) of the strongest component of the last 8192
// samples, Hann-windowed.
double StrongestFrequency(const std::vector<float>& y, double rate, double low, double high)
{
    double best = 0.0;
    double bestFrequency = 0.0;
    for (double f = low; f <= high; f += 1.0)
    {
        const double power = PowerAt(y, rate, f);
        if (power > best)
        {
            best = power;
            bestFrequency = f;
        }
    }
    return bestFrequency;
}

} // namespace

TEST(ZeAlgorithmFreqShift, MovesASineByTheShift)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"freqshift(1000;100)", 1100.0}, {"freqshift(1000;-300)", 700.0}, {"freqshift(200;0;2)", 1400.0}};
    const double rate = 44100.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto y = AlgorithmPitchRunText(c.text, Sine(1000.0, rate, 20000), rate);
        EXPECT_NEAR(StrongestFrequency(y, rate, 500.0, 2000.0), c.expected, 2.0);
    }
    // The pre-filter runs only above 20 Hz; a negative shift wraps the increment into 0 .. 2 pi.
    for (const double shift : {20.0, 20.5, -100.0})
    {
        ZeAlgorithmNetwork network;
        const std::string text = "freqshift(0;" + std::to_string(shift) + ")";
        network.Build(ZeString::FromUTF8(text.c_str()), AlgorithmPitchSettings(rate));
        auto* node = dynamic_cast<ZeAlgorithmFreqShift*>(network.GetRoot());
        EXPECT_EQ(node->IsPreFilterActive(0), std::fabs(shift) > 20.0);
        if (shift < 0)
        {
            EXPECT_NEAR(node->GetIncrement(0), kTwoPi - 100.0 * kTwoPi / rate, 1e-12);
        }
    }
}

TEST(ZeAlgorithmFreqShift, AScaledRangeIsAShiftWithinTheShiftsRange)
{
    // The scale has no range of its own: -1e300 times the range gave an increment of about -1e299,
    // to which adding 2 pi changes nothing, and building the network never ended.
    struct Case
    {
        const char* text;
        double shift;
    };
    const Case cases[] = {
        {"freqshift(1000;0;-1e300)", -10000.0}, {"freqshift(-10000;0;1e300)", -10000.0},
        {"freqshift(1000;0;1e300)", 10000.0},   {"freqshift(10000;0;1e305)", 10000.0},
        {"freqshift(1000;0;nan)", 0.0},         {"freqshift(1000;0;-inf)", 0.0},
        {"freqshift(200;0;-2)", -400.0},
    };
    const double rate = 44100.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(c.text), AlgorithmPitchSettings(rate));
        auto* node = dynamic_cast<ZeAlgorithmFreqShift*>(network.GetRoot());
        ASSERT_NE(node, nullptr);
        const double wrapped = c.shift < 0 ? kTwoPi + c.shift * kTwoPi / rate : c.shift * kTwoPi / rate;
        EXPECT_NEAR(node->GetIncrement(0), wrapped, 1e-9);
        EXPECT_GE(node->GetIncrement(0), 0.0);
    }
}

// Releasing a shifter drops its oscillator with its filter history; the next set-up of the
// channel gives it back.
TEST(ZeAlgorithmFreqShift, ReleaseDropsTheOscillatorUntilTheNextSetUp)
{
    const double rate = 44100.0;
    ZeAlgorithmNetwork network;
    network.Build(ZeString("freqshift(0;100)"), AlgorithmPitchSettings(rate));
    auto* node = dynamic_cast<ZeAlgorithmFreqShift*>(network.GetRoot());
    ASSERT_NE(node, nullptr);
    const double increment = 100.0 * kTwoPi / rate;
    EXPECT_NEAR(node->GetIncrement(0), increment, 1e-12);
    node->Release();
    EXPECT_EQ(node->GetIncrement(0), 0.0);
    node->Initialize(0, network.GetContext());
    EXPECT_NEAR(node->GetIncrement(0), increment, 1e-12);
}

TEST(ZeAlgorithmPitch, ARatioOfTwoMovesASineAnOctaveUp)
{
    const double rate = 48000.0;
    // With the envelope scaled by one half each moved bin reads the envelope where it came from, so
    // the tone itself moves rather than being held under its old envelope.
    for (const double frequency : {440.0, 700.0})
    {
        SCOPED_TRACE(frequency);
        const auto y = AlgorithmPitchRunText("pitch(2048;12;0;0.5)", Sine(frequency, rate, 48000), rate);
        EXPECT_NEAR(StrongestFrequency(y, rate, 200.0, 3000.0), 2.0 * frequency, 2.0 * frequency * 0.01);
    }
    // Block sizes, the default shift marker and the spread.
    struct Case
    {
        const char* text;
        int32_t block;
        bool shiftGiven;
    };
    for (const Case& c :
         {Case{"pitch(100)", 128, false}, Case{"pitch(20000)", 16384, false}, Case{"pitch(2)", 64, false},
          Case{"pitch(3000;c;2)", 4096, false}, Case{"pitch(1024;-30)", 1024, true}})
    {
        auto root = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8(c.text), 1));
        auto* pitch = static_cast<ZeAlgorithmPitch*>(root.get());
        EXPECT_EQ(pitch->GetBlockSize(), c.block) << c.text;
        EXPECT_EQ(pitch->IsShiftGiven(), c.shiftGiven) << c.text;
    }
    ZeAlgorithmNetworkSettings s = AlgorithmPitchSettings(48000.0);
    s.defaultPitchShift = 12.0;
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("pitch(1024;c;0)"), s);
    auto* pitch = dynamic_cast<ZeAlgorithmPitch*>(network.GetRoot());
    EXPECT_NEAR(pitch->GetShifter(0).m_pitchRatio, 2.0, 1e-12);
    EXPECT_NEAR(pitch->GetShifter(0).m_secondRatio, 1.0, 1e-12);
}

// The second ratio is how far a moved bin follows the spectral envelope to its new place: with no
// spread (ratio 1) the formants stay where they were. The mix scales the envelope rather than
// blending in the dry signal, so nothing of the unshifted tone is left.
TEST(ZeAlgorithmPitch, NoSpreadKeepsTheFormantsAndTheMixScalesTheEnvelope)
{
    const double rate = 48000.0;
    // Harmonics of 150 Hz under one formant around 1200 Hz.
    std::vector<float> voice(48000, 0.0f);
    for (int32_t h = 1; h * 150.0 < 6000.0; ++h)
    {
        const double f = h * 150.0;
        const double a = 0.1 * std::exp(-0.5 * std::pow((f - 1200.0) / 200.0, 2.0)) + 0.002;
        for (size_t k = 0; k < voice.size(); ++k)
            voice[k] += static_cast<float>(a * std::sin(kTwoPi * f * static_cast<double>(k) / rate));
    }
    const auto up = AlgorithmPitchRunText("pitch(2048;12;0;1)", voice, rate);
    EXPECT_NEAR(StrongestFrequency(up, rate, 300.0, 5000.0), 1200.0, 150.0);

    // An octave up with the envelope scaled by one half reads each moved bin's envelope where it came
    // from: the tone keeps its level an octave up, and no dry tone is left at its old pitch.
    const std::vector<float> tone = Sine(440.0, rate, 48000);
    const auto y = AlgorithmPitchRunText("pitch(2048;12;0;0.5)", tone, rate);
    const double moved = PowerAt(y, rate, 880.0);
    EXPECT_NEAR(moved / PowerAt(tone, rate, 440.0), 1.0, 0.5);
    EXPECT_LT(PowerAt(y, rate, 440.0), 1e-3 * moved);
}

namespace
{
/// A pitch shifter whose spectrum hooks are counted; silent leaves the cleared spectrum as it is.
class ObservedShifter : public ZeSpectralPitchShifter
{
public:
    int32_t clears = 0;
    int32_t shifts = 0;
    bool silent = false;

protected:
    void ClearSpectrum(int32_t count, float* spectrum) override
    {
        ++clears;
        ZeSpectralPitchShifter::ClearSpectrum(count, spectrum);
    }
    void ShiftSpectrum(int32_t count, float* spectrum) override
    {
        ++shifts;
        if (!silent)
            ZeSpectralPitchShifter::ShiftSpectrum(count, spectrum);
    }
};
} // namespace

TEST(ZeSpectralPitchShifter, SampleRateSetsUpTheAnalysisAndTheHooksRunPerFrame)
{
    ObservedShifter shifter;
    shifter.SetBlockSize(2048, 48000.0);
    const ZePitchDetector& d = shifter.GetDetector();
    EXPECT_EQ(d.m_blockSize, 2048);
    EXPECT_EQ(d.m_overlapSamples, 1536); // frames overlap by three quarters
    EXPECT_DOUBLE_EQ(d.m_binWidth, 23.4375);
    EXPECT_EQ(d.m_magnitudes.size(), 1024u);

    // A new rate keeps the block size and sets the analysis up for the rate.
    shifter.SetSampleRate(44100.0);
    EXPECT_EQ(shifter.GetBlockSize(), 2048);
    EXPECT_DOUBLE_EQ(d.m_sampleRate, 44100.0);
    EXPECT_DOUBLE_EQ(d.m_binWidth, 44100.0 / 2048.0);

    // The analysis set-up serves any detector.
    ZePitchDetector other;
    shifter.SetupAnalysis(other, 0.5, 32000.0, 512);
    EXPECT_EQ(other.m_overlapSamples, 256);
    EXPECT_EQ(other.m_magnitudes.size(), 256u);
    EXPECT_DOUBLE_EQ(other.m_binWidth, 62.5);

    // Ratio 1 gives the tone back; every frame clears the spectrum and then shifts into it.
    shifter.SetSampleRate(48000.0);
    const std::vector<float> tone = Sine(440.0, 48000.0, 24000);
    std::vector<float> out(tone.size());
    shifter.Process(tone.data(), out.data(), static_cast<int32_t>(tone.size()));
    EXPECT_EQ(shifter.clears, shifter.shifts);
    EXPECT_GE(shifter.shifts, 24000 / 512 - 4);
    EXPECT_NEAR(StrongestFrequency(out, 48000.0, 200.0, 1000.0), 440.0, 2.0);
    double power = 0.0;
    for (size_t i = out.size() - 8192; i < out.size(); ++i)
        power += static_cast<double>(out[i]) * out[i];
    EXPECT_NEAR(std::sqrt(power / 8192.0), 0.5 / std::sqrt(2.0), 0.05);

    // A shift step that writes nothing leaves the cleared spectrum: silence.
    shifter.silent = true;
    shifter.Reset();
    shifter.Process(tone.data(), out.data(), static_cast<int32_t>(tone.size()));
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

// The envelope the formant shift reads: the frame's magnitudes smoothed three times with the factors
// 0.7^x, 0.5^x and 0.3^x, x = rate / (N / 2) x 0.021333..., for several sizes and rates.
TEST(ZeSpectralPitchShifter, TheEnvelopeIsSmoothedWithTheFactorsOfTheRateAndBinCount)
{
    struct Case
    {
        const char* name;
        int32_t blockSize;
        double rate;
    };
    const Case cases[] = {
        {"2048 at 48 kHz", 2048, 48000.0}, {"512 at 44.1 kHz", 512, 44100.0}, {"1024 at 96 kHz", 1024, 96000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralPitchShifter shifter;
        shifter.SetBlockSize(c.blockSize, c.rate);
        shifter.m_secondRatio = 1.5;
        const std::vector<float> tone = Sine(330.0, c.rate, 4 * c.blockSize);
        std::vector<float> out(tone.size());
        shifter.Process(tone.data(), out.data(), static_cast<int32_t>(tone.size()));

        ExpectEnvelopeOfRate(shifter.GetDetector(), c.blockSize, c.rate);
    }
}

TEST(ZeAlgorithmModulation, TremoloAndVibratoBounds)
{
    const double rate = 48000.0;
    const std::vector<float> ones(4800, 1.0f);
    EXPECT_EQ(AlgorithmPitchRunText("tremolo(0;3)", ones, rate), ones);
    const auto full = AlgorithmPitchRunText("tremolo(1;5)", ones, rate);
    for (float v : full)
    {
        EXPECT_GE(v, -1e-6f);
        EXPECT_LE(v, 1.0f + 1e-6f);
    }
    // D = 1 at 48 kHz for 1e-5 s: a delay between 3 and 5 samples. D = 48 uses 128 samples.
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("v(0.01;100);v(1)"), AlgorithmPitchSettings(rate));
    std::vector<float> x(100, 0.0f);
    x[0] = 1.0f;
    float* io[1] = {x.data()};
    network.Process(io, io, 100);
    auto* serial = network.GetRoot();
    EXPECT_EQ(serial->GetDelay(0), 1 + 48);
    ZeAlgorithmNetwork one;
    one.Build(ZeString::FromUTF8("v(0.01;100)"), AlgorithmPitchSettings(rate));
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    float* io1[1] = {impulse.data()};
    one.Process(io1, io1, 64);
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < impulse.size(); ++k)
    {
        weighted += k * impulse[k];
        total += impulse[k];
    }
    EXPECT_NEAR(total, 1.0, 0.05);
    EXPECT_GE(weighted / total, 3.0 - 0.5);
    EXPECT_LE(weighted / total, 5.0 + 0.5);
    auto* vibrato = dynamic_cast<ZeAlgorithmVibrato*>(ZeAlgorithmParser::Parse(ZeString::FromUTF8("v(1)"), 1));
    std::unique_ptr<ZeAlgorithmNode> owner(vibrato);
    ZeAlgorithmContext context;
    context.Generate(AlgorithmPitchSettings(rate), vibrato, 0, nullptr);
    vibrato->Initialize(0, context);
    EXPECT_EQ(vibrato->GetBufferSize(0), 128);
}

TEST(ZeAlgorithmSpectral, BinTableAndDiffuseDecay)
{
    ZeAlgorithmNetworkSettings s = AlgorithmPitchSettings(48000.0);
    s.reverbTime = 0.5;
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("spectral(1024;0;0)"), s);
    auto* spectral = dynamic_cast<ZeAlgorithmSpectral*>(network.GetRoot());
    ASSERT_NE(spectral, nullptr);
    const auto& bins = spectral->GetBinTable();
    ASSERT_EQ(bins.size(), 512u);
    // 187.5 frames per second: the fall takes 60 dB over 0.5 s; attack and hold 0 give 0.
    EXPECT_NEAR(bins[10].fall, std::exp(-6.907755278982137 / (0.5 * 187.5)), 1e-12);
    EXPECT_EQ(bins[10].rise, 0.0);
    EXPECT_EQ(bins[10].hold, 0.0);
    // A burst followed by silence rings on and dies away.
    std::vector<float> x(48000, 0.0f);
    for (size_t k = 0; k < 4800; ++k)
        x[k] = static_cast<float>(std::sin(0.1 * k));
    ZeGlobalRandom::SetState(7);
    float* io[1] = {x.data()};
    network.Process(io, io, 48000);
    auto energy = [&x](size_t from, size_t to)
    {
        double e = 0.0;
        for (size_t k = from; k < to; ++k)
            e += static_cast<double>(x[k]) * x[k];
        return e;
    };
    EXPECT_GT(energy(6000, 10000), 0.0);
    EXPECT_LT(energy(40000, 48000), energy(6000, 14000) * 1e-3);
}

TEST(ZeAlgorithmTransient, BoostSettlesAndLinkedChannelsShareTheCurve)
{
    EXPECT_NEAR(ZeTransientDetector::MaximumBoost(0.05), 0.0039149, 5e-7);
    EXPECT_NEAR(ZeTransientDetector::MaximumBoost(0.01), 0.0076461, 5e-7);
    auto root = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8("transient(;;;0)"), 1));
    auto* t = static_cast<ZeAlgorithmTransient*>(root.get());
    EXPECT_EQ(t->GetGain(), 0.0);
    EXPECT_EQ(t->GetWindowTime(), 0.001);
    EXPECT_FALSE(t->IsLinked());

    // A constant input settles to gain 1; a linked stereo pair gets channel 0's gains.
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("transient(0.6;0.05;0.01)"), AlgorithmPitchSettings(48000.0, 2));
    std::vector<float> left(48000, 0.0f), right(48000, 0.0f);
    for (size_t k = 0; k < left.size(); ++k)
    {
        left[k] = k >= 100 ? 0.5f : 0.0f;
        right[k] = 0.25f;
    }
    float* io[2] = {left.data(), right.data()};
    network.Process(io, io, 48000);
    EXPECT_GT(left[150], 0.5f);
    EXPECT_NEAR(left.back(), 0.5f, 1e-5f);
    for (size_t k = 0; k < left.size(); ++k)
    {
        if (k >= 100)
        {
            ASSERT_FLOAT_EQ(right[k] / 0.25f, left[k] / 0.5f) << k;
        }
    }
}

TEST(ZeAlgorithmTransient, LinkedGainsHoldInsideGroupsForLongCalls)
{
    // A group that works in chunks hands a linked transient its channels chunk by chunk; in calls
    // far longer than a chunk the second channel still gets the first one's gains of the same
    // samples, so a group around the node only scales what the bare node gives.
    const auto run = [](const char* text)
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(text), AlgorithmPitchSettings(48000.0, 2));
        std::vector<float> left(12000), right(12000);
        for (size_t k = 0; k < left.size(); ++k)
        {
            left[k] = (k / 700) % 2 == 0 ? 0.5f : 0.05f;
            right[k] = 0.25f;
        }
        float* io[2] = {left.data(), right.data()};
        network.Process(io, io, 12000);
        return std::vector<std::vector<float>>{left, right};
    };
    const auto bare = run("transient(0.6;0.05;0.01)");
    for (const char* group : {"p[transient(0.6;0.05;0.01)]", "st[transient(0.6;0.05;0.01)]"})
    {
        SCOPED_TRACE(group);
        const auto grouped = run(group);
        for (size_t c = 0; c < 2; ++c)
        {
            const double scale = grouped[c][0] / bare[c][0];
            for (size_t k = 0; k < bare[c].size(); ++k)
                ASSERT_NEAR(grouped[c][k], bare[c][k] * scale, 1e-6) << "channel " << c << ", sample " << k;
        }
    }
}

TEST(ZeAlgorithmNoise, UniformFromZeroBelowOne)
{
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("noise"), AlgorithmPitchSettings(48000.0, 2));
    std::vector<float> a(20000, 5.0f), b(20000, 5.0f);
    float* io[2] = {a.data(), b.data()};
    network.Process(io, io, 20000);
    double sum = 0.0;
    for (float v : a)
    {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / a.size(), 0.5, 0.02);
    EXPECT_NE(a, b);
}

TEST(ZeAlgorithmGenerator, RepeatableBoundedAndAlwaysParses)
{
    for (uint64_t seed = 1; seed <= 1000; ++seed)
    {
        SCOPED_TRACE(seed);
        ZeGlobalRandom::SetState(seed * 2654435761u);
        int32_t counter = 0;
        const ZeString text = ZeAlgorithmParser::GenerateRandom(0, seed % 2 == 0, &counter);
        ZeGlobalRandom::SetState(seed * 2654435761u);
        int32_t again = 0;
        ASSERT_EQ(ZeAlgorithmParser::GenerateRandom(0, seed % 2 == 0, &again), text);
        // 20 items at most; each of up to three nested groups counts once more as its parent's item.
        EXPECT_LE(counter, 23);
        // Nesting: at most three levels of generated groups below the top.
        const std::string utf8 = text.ToUTF8();
        int32_t depth = 0, deepest = 0;
        for (char c : utf8)
        {
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            deepest = std::max(deepest, depth);
        }
        // The top group, three nested levels, a pattern's own two brackets and one wrapping group.
        EXPECT_LE(deepest, 7);
        std::unique_ptr<ZeAlgorithmNode> root;
        ASSERT_NO_THROW(root.reset(ZeAlgorithmParser::Parse(text, 2))) << utf8;
    }
}
