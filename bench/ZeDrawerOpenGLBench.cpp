// Frame time of the drawer test card through the OpenGL drawer (Mesa's llvmpipe under Xvfb when no display is
// set) beside the same card through the software drawer, in the same run. The OpenGL frame includes the swap.
#include "tests/drawing/gl/ZeGLTestSupport.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
gltest::CardImages& Assets()
{
    static gltest::CardImages images;
    static ZeFont font;
    static const bool loaded = (ZeFont::InitializeLibrary(), ze::test::LoadDejaVuSans(font, 14));
    images.font = loaded ? &font : nullptr;
    return images;
}

void BM_TestCardFrame_OpenGL(benchmark::State& state)
{
    static std::unique_ptr<gltest::Window> window =
        std::make_unique<gltest::Window>(gltest::kCardWidth, gltest::kCardHeight, state.range(0) != 0);
    if (!window->ready)
    {
        state.SkipWithError(window->why.c_str());
        return;
    }
    gltest::CardImages& assets = Assets();
    for (auto _ : state)
    {
        window->drawer.BeginFrame(gltest::kCardWidth, gltest::kCardHeight, 1.0, 1.0);
        gltest::PaintCard(window->drawer, assets);
        window->drawer.EndFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
// 1: with a frame buffer; one window per process, so the basic mode is not measured here.
BENCHMARK(BM_TestCardFrame_OpenGL)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TestCardFrame_Software(benchmark::State& state)
{
    gltest::CardImages& assets = Assets();
    ZeBitmap card(gltest::kCardWidth, gltest::kCardHeight);
    ZeDrawerToZeBitmap drawer(&card);
    for (auto _ : state)
    {
        gltest::PaintCard(drawer, assets);
        benchmark::DoNotOptimize(card.GetPixels());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TestCardFrame_Software)->Unit(benchmark::kMillisecond);
} // namespace
