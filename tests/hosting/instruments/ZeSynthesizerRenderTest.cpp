// Reference renders of the instrument twin of "SineTest": scripted note sequences measured without
// ears (note onsets, pitch by zero crossings, levels) and compared with the measures of the first
// run, stored under tests/data/hosting/synth/.
#include "hosting/instruments/ZeSynthesizer.h"
#include "tests/hosting/ZeHostingTestPlugins.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace synth_render_test
{
constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 256;
constexpr int32_t kSegment = 2400; // 50 ms

struct ScriptedEvent
{
    int32_t sample;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

struct Script
{
    const char* name;
    std::function<void(ZeSynthesizer&)> configure;
    std::vector<ScriptedEvent> events;
};

/// Renders one second, the events placed at their samples.
std::vector<float> RenderScript(const Script& script)
{
    auto* plugin = new ZeSineSynthTestPlugin();
    ZeTestHost host(plugin, kRate, 2);
    plugin->SetRandomState(1);
    plugin->maxVoices.SetIndex(12);
    script.configure(*plugin);
    plugin->Setup();
    std::vector<float> out;
    for (int32_t start = 0; start < kRate; start += kBlock)
    {
        for (const ScriptedEvent& e : script.events)
            if (e.sample >= start && e.sample < start + kBlock)
            {
                const uint8_t m[4] = {e.status, e.data1, e.data2, 0};
                plugin->ScheduleMIDIEvent(e.sample - start, m);
            }
        host.Process(kBlock);
        out.insert(out.end(), host.outputs[0].begin(), host.outputs[0].end());
    }
    return out;
}

/// Per 50 ms segment: the RMS level and the pitch from the rising zero crossings (0 for silence).
struct Measures
{
    std::vector<double> levels;
    std::vector<double> pitches;
    std::vector<int32_t> onsets;
};

Measures Measure(const std::vector<float>& x)
{
    Measures m;
    for (size_t s = 0; s + kSegment <= x.size(); s += kSegment)
    {
        double sum = 0.0;
        int32_t first = -1;
        int32_t last = -1;
        int32_t crossings = 0;
        for (size_t i = s; i < s + kSegment; ++i)
        {
            sum += static_cast<double>(x[i]) * x[i];
            if (i > s && x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                if (first < 0)
                    first = static_cast<int32_t>(i);
                last = static_cast<int32_t>(i);
                ++crossings;
            }
        }
        const double rms = std::sqrt(sum / kSegment);
        m.levels.push_back(rms);
        m.pitches.push_back(rms > 1e-3 && crossings > 1 ? (crossings - 1) * double(kRate) / (last - first) : 0.0);
    }
    // Onsets: a sample above -60 dB after at least 10 ms below it.
    int32_t quiet = 480;
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (std::fabs(x[i]) > 1e-3f)
        {
            if (quiet >= 480)
                m.onsets.push_back(static_cast<int32_t>(i));
            quiet = 0;
        }
        else
            ++quiet;
    }
    return m;
}

std::string Format(const Measures& m)
{
    std::ostringstream out;
    out.precision(6);
    out << "onsets";
    for (int32_t o : m.onsets)
        out << ' ' << o;
    out << '\n';
    for (size_t i = 0; i < m.levels.size(); ++i)
        out << i << ' ' << std::fixed << m.levels[i] << ' ' << m.pitches[i] << '\n';
    return out.str();
}

Measures Parse(const std::string& text)
{
    Measures m;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::istringstream onsets(line.substr(6));
    for (int32_t o; onsets >> o;)
        m.onsets.push_back(o);
    for (int32_t i; in >> i;)
    {
        double level = 0.0;
        double pitch = 0.0;
        in >> level >> pitch;
        m.levels.push_back(level);
        m.pitches.push_back(pitch);
    }
    return m;
}

std::string ReferencePath(const char* name)
{
    return std::string(ZE_TEST_DATA_DIR) + "/hosting/synth/" + name + ".txt";
}

const std::vector<Script>& Scripts()
{
    static const std::vector<Script> scripts = {
        {"chord",
         [](ZeSynthesizer& s) { s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic); },
         {{0, 0x90, 60, 127},
          {0, 0x90, 64, 127},
          {0, 0x90, 67, 127},
          {24000, 0x80, 60, 0},
          {24000, 0x80, 64, 0},
          {24000, 0x80, 67, 0}}},
        {"legato",
         [](ZeSynthesizer& s)
         {
             s.voicingMode.SetIndex(ZeSynthesizer::kMonophonic);
             s.restartMode.SetIndex(ZeSynthesizer::kRestartNone);
         },
         {{0, 0x90, 57, 127}, {12000, 0x90, 69, 127}, {24000, 0x80, 69, 0}, {36000, 0x80, 57, 0}}},
        {"glide",
         [](ZeSynthesizer& s)
         {
             s.voicingMode.SetIndex(ZeSynthesizer::kMonophonic);
             s.glide.SetOn(true);
             s.glideTime.SetValue(0.1);
             s.glidePerOctave.SetOn(false);
         },
         {{0, 0x90, 57, 127}, {12000, 0x90, 69, 127}, {36000, 0x80, 69, 0}, {36000, 0x80, 57, 0}}},
        {"pitchbend",
         [](ZeSynthesizer& s)
         {
             s.pitchBendRange.SetValue(2.0);
             s.smoothing[3].SetValue(0.0);
         },
         {{0, 0x90, 69, 127}, {12000, 0xE0, 0x7F, 0x7F}, {24000, 0xE0, 0x00, 0x40}, {36000, 0x80, 69, 0}}},
        {"stealing",
         [](ZeSynthesizer& s)
         {
             s.voicingMode.SetIndex(ZeSynthesizer::kPolyphonic);
             s.maxVoices.SetIndex(1); // two voices
         },
         {{0, 0x90, 69, 127},
          {6000, 0x90, 76, 127},
          {12000, 0x90, 81, 127},
          {36000, 0x80, 76, 0},
          {36000, 0x80, 81, 0}}},
    };
    return scripts;
}

TEST(ZeSynthesizerRenderTest, ScriptedSequencesMatchTheirReferenceMeasures)
{
    for (const Script& script : Scripts())
    {
        SCOPED_TRACE(script.name);
        const Measures now = Measure(RenderScript(script));
        const std::string path = ReferencePath(script.name);
        std::ifstream file(path);
        if (!file || std::getenv("ZE_UPDATE_REFERENCES") != nullptr)
        {
            // The first run writes the reference (a change of it comes with a note saying why).
            file.close();
            std::ofstream(path) << Format(now);
            ADD_FAILURE() << "wrote the reference " << path;
            continue;
        }
        std::stringstream text;
        text << file.rdbuf();
        const Measures ref = Parse(text.str());
        EXPECT_EQ(now.onsets, ref.onsets);
        ASSERT_EQ(now.levels.size(), ref.levels.size());
        for (size_t i = 0; i < ref.levels.size(); ++i)
        {
            EXPECT_NEAR(now.levels[i], ref.levels[i], 1e-4) << "segment " << i;
            EXPECT_NEAR(now.pitches[i], ref.pitches[i], 0.5) << "segment " << i;
        }
    }
}

TEST(ZeSynthesizerRenderTest, MeasuresShowThePlayedPitchesAndLevels)
{
    // What the references must say, whatever the first run wrote.
    const std::vector<Script>& scripts = Scripts();
    const Measures chord = Measure(RenderScript(scripts[0]));
    ASSERT_FALSE(chord.onsets.empty());
    EXPECT_LT(chord.onsets[0], 48);    // within the first millisecond of the 5 ms attack
    EXPECT_GT(chord.levels[2], 0.5);   // three sines of 0.5, velocity 127
    EXPECT_LT(chord.levels[12], 1e-3); // released at 0.5 s with a 50 ms release: silent by 0.6 s
    const Measures legato = Measure(RenderScript(scripts[1]));
    EXPECT_NEAR(legato.pitches[2], 220.0, 1.0);
    EXPECT_NEAR(legato.pitches[7], 440.0, 1.0);
    EXPECT_NEAR(legato.pitches[12], 220.0, 1.0); // mono toggle: back to the held note
    EXPECT_EQ(legato.onsets.size(), 1u);         // one voice, no new attack
    const Measures glide = Measure(RenderScript(scripts[2]));
    EXPECT_NEAR(glide.pitches[4], 220.0, 1.0);
    EXPECT_GT(glide.pitches[5], 225.0); // gliding up during 250..350 ms
    EXPECT_LT(glide.pitches[5], 435.0);
    EXPECT_NEAR(glide.pitches[8], 440.0, 1.0);
    const Measures bend = Measure(RenderScript(scripts[3]));
    EXPECT_NEAR(bend.pitches[2], 440.0, 1.0);
    EXPECT_NEAR(bend.pitches[7], 440.0 * std::pow(2.0, 2.0 / 12.0), 1.0);
    EXPECT_NEAR(bend.pitches[12], 440.0, 1.0);
    const Measures steal = Measure(RenderScript(scripts[4]));
    // Two voices at most: after the third note the first fades within 100 ms, leaving two sines.
    EXPECT_GT(steal.levels[8], 0.3);
    EXPECT_LT(steal.levels[8], 0.75);
}
} // namespace synth_render_test
