// Benchmarks of the meters panel and the audio graph editor against the 25 ms frame budget: one
// display update and repaint of a panel with 16 two-channel level meters, the same panel showing
// its time graph at 1,000 px, and a repaint of the audio graph editor on a 10-minute recording
// after a zoom (waveform, level and sonogram rendered anew for the new view), back and forth
// between two views and to a view never shown before.
#include "audio/buffer/ZeSampleBuffer.h"
#include "bench/ZeStyledBenchSupport.h"
#include "controls/panels/ZePanel.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/audio/ZeAudioGraphEditor.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeterSource.h"
#include "graphs/meters/ZeMeters.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int32_t kMeters = 16;

// A source that keeps the RMS and the peak of the last block per channel.
class BenchLevelSource final : public ZeMeterSource
{
public:
    void Feed(const float* const* inputs, int32_t length, int32_t channels) override
    {
        for (int32_t c = 0; c < std::min(channels, 2); ++c)
        {
            double sum = 0.0, peak = 0.0;
            for (int32_t i = 0; i < length; ++i)
            {
                sum += double(inputs[c][i]) * inputs[c][i];
                peak = std::max(peak, double(std::fabs(inputs[c][i])));
            }
            m_level[c] = length > 0 ? std::sqrt(sum / length) : 0.0;
            m_peak[c] = std::max(m_peak[c], peak);
        }
    }
    void SetChannels(int32_t, double) override {}
    void Reset() override { m_level[0] = m_level[1] = m_peak[0] = m_peak[1] = 0.0; }
    int32_t GetChannelCount() const override { return 2; }
    void FormatValue(ZeString& out, double value, bool) const override
    {
        char text[24];
        std::snprintf(text, sizeof text, "%.1f dB", 20.0 * std::log10(std::max(value, 1e-20)));
        out = ZeString::FromUTF8(text);
    }
    double TransformValue(double value) const override { return TransformLevel(value); }
    double GetValue() const override { return m_level[0]; }
    double GetPeak() const override { return m_peak[0]; }
    double GetDisplayValue() const override { return m_level[0]; }
    double GetMaximum() const override { return m_peak[0]; }
    double GetValue(int32_t c) const override { return m_level[c & 1]; }
    double GetPeak(int32_t c) const override { return m_peak[c & 1]; }
    double GetDisplayValue(int32_t c) const override { return m_level[c & 1]; }
    double GetMaximum(int32_t c) const override { return m_peak[c & 1]; }

private:
    double m_level[2] = {};
    double m_peak[2] = {};
};

struct MetersWorld
{
    zebench::StyledWorld world;
    ZeMeters meters;
    std::vector<BenchLevelSource*> sources;

    explicit MetersWorld(bool timeGraph)
    {
        world.window->minimalClientSize = ZeSize{1100, 360};
        auto* host = new ZePanel(world.window.get(), ZeString("Host"), false);
        world.window->SetOverlayControl(host);
        meters.SetMode(timeGraph);
        meters.Build(host, 1);
        meters.SetTimeResolution(2, 48000.0);
        for (int32_t i = 0; i < kMeters; ++i)
        {
            auto* source = new BenchLevelSource;
            meters.AddSource(source);
            sources.push_back(source);
            auto* display = new ZeChannelMeterSettings(ZeString::FromUTF8("Meter " + std::to_string(i)));
            display->source = source;
            meters.AddMeter(display);
        }
        meters.FinishBuild();
        world.window->LayoutWindow();
        meters.UpdateDisplay();
    }
    ~MetersWorld() { meters.DestroyGUI(); }

    void Feed(int32_t block)
    {
        std::vector<float> left(512), right(512);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = static_cast<float>(0.5 * std::sin(0.01 * double(block * 512 + int(i))));
            right[i] = 0.5f * left[i];
        }
        const float* inputs[2] = {left.data(), right.data()};
        for (BenchLevelSource* s : sources)
            s->Feed(inputs, 512, 2);
    }
};

void ZeMetersDisplayUpdate16Stereo(benchmark::State& state)
{
    MetersWorld w(false);
    int32_t block = 0;
    for (auto _ : state)
    {
        w.Feed(++block);
        w.meters.UpdateDisplay();
        w.world.system.Frame(w.world.window.get());
    }
    state.counters["budget_ms"] = 25;
}
BENCHMARK(ZeMetersDisplayUpdate16Stereo)->Unit(benchmark::kMillisecond);

void ZeMetersTimeGraph1000px(benchmark::State& state)
{
    MetersWorld w(true);
    int32_t block = 0;
    for (auto _ : state)
    {
        w.Feed(++block);
        w.meters.UpdateDisplay();
        w.meters.PrepareTimeGraphs(1000);
        w.meters.timeGraphEditor->Invalidate();
        w.world.system.Frame(w.world.window.get());
    }
    state.counters["budget_ms"] = 25;
}
BENCHMARK(ZeMetersTimeGraph1000px)->Unit(benchmark::kMillisecond);

// Repaints of the audio graph editor on a 10-minute recording, each after a change of view to the
// tenth of the file that view(step) starts at; by wall clock, since the sonogram's columns are
// computed on worker threads.
template <typename View> void AudioGraphEditorRepaints(benchmark::State& state, View view)
{
    zebench::StyledWorld world;
    world.window->minimalClientSize = ZeSize{1000, 400};
    auto* editor = new ZeAudioGraphEditor(world.window.get(), ZeString("Audio"), nullptr, false);
    editor->settings->showLevel = true;
    world.window->SetOverlayControl(editor);
    world.window->LayoutWindow();
    ZeSampleBuffer buffer;
    const int32_t length = 48000 * 600;
    buffer.SetFormat(1, 48000.0, length, true);
    float* s = buffer.GetChannel(0);
    uint32_t seed = 1;
    for (int32_t i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<float>(0.3 * std::sin(i * 0.0575) + ((seed >> 9) / double(1 << 23) - 0.5) * 0.05);
    }
    editor->SetData(&buffer, ZeBitmapHolder(), true);
    world.system.Frame(world.window.get());
    int32_t step = 0;
    for (auto _ : state)
    {
        const double start = view(step++);
        editor->SetViewX(start, start + 0.1);
        world.system.Frame(world.window.get());
    }
    editor->SetData(nullptr, ZeBitmapHolder(), true);
    state.counters["budget_ms"] = 25;
}

// Zooming back and forth between two views of a tenth of the file.
void ZeAudioGraphEditorZoomRepaint10Minutes(benchmark::State& state)
{
    AudioGraphEditorRepaints(state, [](int32_t step) { return (step % 2) * 0.45; });
}
BENCHMARK(ZeAudioGraphEditorZoomRepaint10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A view never shown before at every repaint: no column of the sonogram was transformed yet.
void ZeAudioGraphEditorNewViewRepaint10Minutes(benchmark::State& state)
{
    AudioGraphEditorRepaints(state,
                             [](int32_t step)
                             {
                                 const double golden = (step + 1) * 0.6180339887498949;
                                 return 0.85 * (golden - std::floor(golden));
                             });
}
BENCHMARK(ZeAudioGraphEditorNewViewRepaint10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
