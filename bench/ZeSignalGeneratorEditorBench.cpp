// The signal generator editor after one knob step: the shape knob moves by its fine step, the
// generator re-renders its table and the editor's window repaints, against the 25 ms frame budget.
#include "ZeStyledBenchSupport.h"
#include "controls/values/ZeKnob.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <benchmark/benchmark.h>

namespace
{
// One knob step as the user makes it (the wheel: StepBy and the change event), then the frame that
// repaints what the step invalidated: the editor, which fills its window (800 x 600 asked; the
// editor's minimal width makes it a little wider).
void BM_SignalGeneratorEditorKnobStep(benchmark::State& state)
{
    ZeSignalShapeTables::Build();
    zebench::StyledWorld world;
    auto* editor = new ZeSignalGeneratorEditor(world.window.get(), ZeString("Editor"));
    world.window->SetOverlayControl(editor);
    world.window->SetWindowRect(ZeRect{0, 0, 799, 599});
    world.window->LayoutWindow();
    world.system.Frame(world.window.get());
    // A blend between two shapes with the step sequencer and smoothing on: the costly render.
    editor->generator->edited.value = 6.5;
    editor->generator->edited.StepDepth = 0.5;
    editor->generator->edited.Smoothness = 0.3;
    int32_t direction = 1;
    for (auto _ : state)
    {
        if (!editor->shapeKnob->binding->StepBy(direction, 0))
            direction = -direction;
        editor->shapeKnob->FireChangeEvent();
        world.system.Frame(world.window.get());
    }
    state.counters["budget_ms"] = 25;
    state.counters["width"] = world.window->size.width;
    state.counters["viewer_width"] = editor->viewer->size.width;
}
BENCHMARK(BM_SignalGeneratorEditorKnobStep)->Unit(benchmark::kMillisecond);

// The re-render alone, for comparison: ApplySettings and Update of the same settings.
void BM_SignalGeneratorRenderAfterStep(benchmark::State& state)
{
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    generator.edited.value = 6.5;
    generator.edited.StepDepth = 0.5;
    generator.edited.Smoothness = 0.3;
    for (auto _ : state)
    {
        generator.edited.value = generator.edited.value > 7 ? 6.5 : generator.edited.value + 0.01;
        generator.ApplySettings();
        generator.Update();
        benchmark::DoNotOptimize(generator.GetTable()[100]);
    }
}
BENCHMARK(BM_SignalGeneratorRenderAfterStep)->Unit(benchmark::kMillisecond);
} // namespace
