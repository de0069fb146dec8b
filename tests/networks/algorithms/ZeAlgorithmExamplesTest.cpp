// Example networks of each family: their impulse responses against stored samples, their decay
// times measured from the energy decay curve, and WAVE files and plots for listening and looking.
#include "graphics/ZeBitmap.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
// 3 s at 48000 samples per second. A response set to decay 60 dB in 1 s has long faded by then, so
// cutting it off here barely bends the part of the decay curve that is measured.
constexpr int32_t kLength = 144000; // three seconds

// An empty ZE_TEST_OUTPUT counts as unset. Without it, "schroeder.wav" becomes
// "test-output/networks/schroeder.wav", relative to the working directory. The folder is created
// on each call, which does nothing when it already exists.
std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    std::string path = std::string(folder != nullptr && *folder != 0 ? folder : "test-output") + "/networks";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

// Writes one channel of 32-bit floats behind a 44-byte header. The integers go out in the host's
// byte order, which is the one the format wants on a little-endian machine.
void WriteWave(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 4);
    file.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes of "WAVE", 8 + 16 of the format chunk and 8
    // of the data chunk's header make 36, plus the samples. For 144000 samples that is 36 +
    // 576000.
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(1);
    u32(static_cast<uint32_t>(kRate));
    u32(static_cast<uint32_t>(kRate) * 4);
    u16(4);
    u16(32);
    file.write("data", 4);
    u32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(bytes));
}

// The energy decay curve in dB (Schroeder's backward integration), 0 dB at the start.
std::vector<double> DecayCurve(const std::vector<float>& h)
{
    // The response must hold at least one non-zero sample, as the total energy is the divisor
    // below.
    std::vector<double> curve(h.size());
    double sum = 0.0;
    // The index is unsigned, so it is tested before it is decremented: the body still runs for 0
    // and the loop then ends.
    for (size_t i = h.size(); i-- > 0;)
    {
        sum += static_cast<double>(h[i]) * h[i];
        curve[i] = sum;
    }
    // Taken as a copy, because the loop below overwrites curve[0] with its value in dB.
    const double total = curve[0];
    // The floor of 1e-30 turns a response that ends in zeros into -300 dB instead of the logarithm
    // of zero.
    for (double& v : curve)
        v = 10.0 * std::log10(std::max(v / total, 1e-30));
    return curve;
}

// The decay time from the slope of the curve between -5 and -35 dB (least squares), scaled to 60 dB.
double MeasureT60(const std::vector<double>& curve)
{
    // The line is fitted through time in seconds and level in dB, so the slope is in dB per
    // second: a slope of -60 gives 1.0 s, one of -30 gives 2.0 s.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int32_t n = 0;
    for (size_t i = 0; i < curve.size(); ++i)
        if (curve[i] <= -5.0 && curve[i] >= -35.0)
        {
            const double t = static_cast<double>(i) / kRate;
            sx += t;
            sy += curve[i];
            sxx += t * t;
            sxy += t * curve[i];
            ++n;
        }
    // Fewer than two points define no slope. The 0.0 returned fails both kinds of decay check in
    // the test below.
    if (n < 2)
        return 0.0;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return -60.0 / slope;
}

// A plot of the response (grey) and its decay curve (red, 0 to -80 dB) for a look by eye.
void WritePlot(const std::string& path, const std::vector<float>& h, const std::vector<double>& curve)
{
    const int32_t width = 600, height = 240;
    ZeBitmap bitmap(width, height);
    uint32_t* pixels = bitmap.GetPixels();
    std::fill(pixels, pixels + width * height, 0xFFFFFFFFu);
    // Starting just above zero keeps the division by the peak defined for a silent response.
    float peak = 1e-9f;
    for (float v : h)
        peak = std::max(peak, std::fabs(v));
    // 144000 samples over 600 columns give 240 samples, or 5 ms, per column. A remainder at the
    // end would not be drawn.
    const size_t perColumn = h.size() / width;
    for (int32_t x = 0; x < width; ++x)
    {
        float top = 0.0f;
        for (size_t i = 0; i < perColumn; ++i)
            top = std::max(top, std::fabs(h[static_cast<size_t>(x) * perColumn + i]));
        // The tallest bar is 119 rows either way from row 120, so it covers rows 1 to 239 and
        // stays inside the bitmap.
        const int32_t bar = static_cast<int32_t>(top / peak * (height / 2 - 1));
        for (int32_t y = height / 2 - bar; y <= height / 2 + bar; ++y)
            pixels[y * width + x] = 0xFFB0B0B0u;
        const double db = curve[static_cast<size_t>(x) * perColumn];
        // 0 dB is the top row; -40 dB gives 0.5 * 239, cut to row 119; anything below -80 dB is
        // held at the bottom row. The curve is drawn after the bar so that it stays visible on
        // top.
        const int32_t y = std::clamp(static_cast<int32_t>(-db / 80.0 * (height - 1)), 0, height - 1);
        for (int32_t dy = 0; dy < 2 && y + dy < height; ++dy)
            pixels[(y + dy) * width + x] = 0xFFD02020u;
    }
    bitmap.SavePNGFile(ZeString::FromUTF8(path));
}

struct Example
{
    const char* name;
    const char* text;
    int32_t size;
    // The decay time the measure must find within 10 %; 0 where loops hold allpasses whose delay
    // the decay law does not count, so that the response rings longer than set.
    double decayTime;
    // The energy of the response in the windows between kEdges and the sample at 30011, rendered
    // once and stored.
    double reference[6];
};

const Example kExamples[] = {
    {"schroeder",
     "p[4comb];allpass(0.6;5);allpass(-0.6;1.7)",
     1,
     1.0,
     {0.22528668, 0.712632159, 0.0618156578, 0.000265470972, 6.47884823e-08, 9.58593827e-09}},
    {"nested",
     "p[cn(0.9)[allpass;allpass];cnb[allpass];xn];an[allpass]",
     1,
     0.0,
     {0.000121271304, 0.413857362, 0.218279264, 0.0584781524, 0.0140721144, 0}},
    {"fdn4d", "fdn4d", 1, 1.0, {0.351413299, 0.553147871, 0.0374365563, 0.00022110845, 3.91061266e-08, 0}},
    {"reverb",
     "reverb",
     4,
     1.0,
     {0.282065394, 0.721085213, 0.0537181772, 0.000368232949, 6.38378569e-08, -2.10139406e-05}},
    {"reverbpd",
     "rpd[allpass;allpass;allpass;allpass]",
     3,
     0.0,
     {0.19023852, 0.536699009, 0.11898385, 0.00358615887, 1.34178895e-05, 0.000724101788}},
};

// Five windows in samples, ending at 62.5 ms, 250 ms, 625 ms, 1.25 s and 3 s. Changing an edge
// makes the stored energies of all examples invalid.
constexpr int32_t kEdges[6] = {0, 3000, 12000, 30000, 60000, kLength};

} // namespace

TEST(ZeAlgorithmExamples, ImpulseResponsesDecayAsSetAndMatchStoredSamples)
{
    // With the variable set to any value, even an empty one, the test prints new reference rows
    // and compares nothing; the WAVE files and plots are still written.
    const bool print = std::getenv("ZE_NETWORK_REFERENCE") != nullptr;
    for (const Example& example : kExamples)
    {
        SCOPED_TRACE(example.name);
        ZeAlgorithmNetworkSettings settings;
        settings.channels = 1;
        settings.sampleRate = kRate;
        settings.reverbTime = 1.0;
        settings.size = example.size;
        // The stored samples belong to this seed and the settings around it; another value gives
        // different random choices and so different references.
        settings.seed = 2024;
        settings.shortestDelay = 0.1;
        settings.longestDelay = 0.5;
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(example.text), settings);
        std::vector<float> h(kLength, 0.0f);
        h[0] = 1.0f;
        // The impulse in h is replaced by the response in place, block by block. 144000 / 128 is
        // exactly 1125 blocks, so the minimum shortens nothing until one of the two numbers
        // changes.
        for (int32_t done = 0; done < kLength; done += 128)
        {
            float* block[1] = {h.data() + done};
            network.Process(block, block, std::min(128, kLength - done));
        }
        const std::vector<double> curve = DecayCurve(h);
        const double t60 = MeasureT60(curve);
        // The files are written before the checks, so a response that fails can still be heard and
        // seen.
        WriteWave(OutputPath(std::string(example.name) + ".wav"), h);
        WritePlot(OutputPath(std::string(example.name) + ".png"), h, curve);
        double values[6] = {};
        for (int32_t w = 0; w < 5; ++w)
            for (int32_t i = kEdges[w]; i < kEdges[w + 1]; ++i)
                values[w] += static_cast<double>(h[static_cast<size_t>(i)]) * h[static_cast<size_t>(i)];
        // One single sample beside the five energies also catches a change of sign or timing that
        // leaves the energies alike.
        values[5] = h[30011];
        if (print)
        {
            // The braces match the initialiser in kExamples, so a printed row can be pasted there.
            std::printf("%s T60 %.3f {%.9g, %.9g, %.9g, %.9g, %.9g, %.9g}\n", example.name, t60, values[0], values[1],
                        values[2], values[3], values[4], values[5]);
            continue;
        }
        if (example.decayTime > 0)
        {
            EXPECT_NEAR(t60, example.decayTime, 0.1 * example.decayTime);
        }
        else
        {
            // No exact time is known for these networks, so the bounds catch just a response that
            // dies at once or hardly decays.
            EXPECT_GT(t60, 0.5);
            EXPECT_LT(t60, 10.0);
        }
        // The tolerance is relative with a small absolute part: a reference of 0.5 allows about
        // 5e-6, while a reference of 0 still allows 1e-9.
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_NEAR(values[i], example.reference[i], 1e-9 + 1e-5 * std::fabs(example.reference[i])) << i;
    }
}
