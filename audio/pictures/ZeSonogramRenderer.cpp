// ZeSonogramRenderer: the split over worker tasks and the per-column spectra and colours.
#include "audio/pictures/ZeSonogramRenderer.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/ZeFrameworkGlobals.h"
#include "core/ZeNumericHelpers.h"
#include "core/ZeSystem.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kPoints = 1024;
constexpr int32_t kHannWindow = 2;

uint32_t BlendColours(uint32_t c0, uint32_t c1, int32_t w) noexcept
{
    if (w <= 0)
        return c0;
    if (w >= 255)
        return c1;
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
    {
        const uint32_t a = (c0 >> shift) & 0xFF;
        const uint32_t b = (c1 >> shift) & 0xFF;
        result |= (((a * static_cast<uint32_t>(255 - w) + b * static_cast<uint32_t>(w)) >> 8) & 0xFF) << shift;
    }
    return result;
}

} // namespace

ZeSonogramRenderer::ZeSonogramRenderer() = default;

ZeSonogramRenderer::~ZeSonogramRenderer()
{
    for (std::unique_ptr<ZeSonogramTask>& task : m_tasks)
        task->Wait(false);
}

void ZeSonogramRenderer::Render(const ZeSampleBuffer& buffer, ZeBitmap& bitmap)
{
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || bitmap.GetPixels() == nullptr)
        throw ZeException("", "Bitmap is not initialized.");
    if (buffer.GetLength() < 1)
    {
        bitmap.Fill(ZeColor{});
        return;
    }
    ZeThreadPool& pool = ZeFrameworkGlobals::Get().GetWorkerPool(0);
    if (m_tasks.IsEmpty())
    {
        pool.SetWorkerCount(false, -1);
        int32_t count = taskCount;
        if (count <= 0)
            count = std::max(static_cast<int32_t>(ZeSystem::GetProcessorCount()) - 1, 1);
        for (int32_t i = 0; i < count; ++i)
            m_tasks.Add(std::make_unique<ZeSonogramTask>(this));
    }
    const int32_t columns = vertical ? bitmap.GetHeight() : bitmap.GetWidth();
    const int32_t n = std::min(m_tasks.Count(), columns);
    for (int32_t i = 0; i < n; ++i)
    {
        ZeSonogramTask& task = *m_tasks[i];
        task.m_buffer = &buffer;
        task.m_bitmap = &bitmap;
        task.m_firstColumn = static_cast<int32_t>(static_cast<int64_t>(columns) * i / n);
        task.m_endColumn = static_cast<int32_t>(static_cast<int64_t>(columns) * (i + 1) / n);
        pool.AddTask(&task, 2, false);
    }
    for (int32_t i = 0; i < n; ++i)
        m_tasks[i]->Wait(false);
}

void ZeSonogramTask::Execute(ZeThreadPool*, ZeThreadPool::Worker*)
{
    RenderColumns();
}

void ZeSonogramTask::RenderColumns()
{
    const ZeSonogramRenderer& s = *m_settings;
    const ZeSampleBuffer& buffer = *m_buffer;
    ZeBitmap& bitmap = *m_bitmap;
    const double rate = buffer.GetSampleRate();
    const int32_t n = std::max(ScaleBlockSizeToSampleRate(4096, rate), 4);
    const int32_t half = n / 2;
    m_mapper.SetRange(n, kPoints, rate, 20.0, 20000.0);
    m_window.Set(n, kHannWindow, false);
    m_fft.SetSize(n);

    const int32_t width = bitmap.GetWidth();
    const int32_t rows = s.vertical ? width : bitmap.GetHeight();
    const int32_t timeColumns = s.vertical ? bitmap.GetHeight() : width;
    const double step = timeColumns > 1 ? static_cast<double>(s.endSample - static_cast<double>(s.startSample)) / (timeColumns - 1) : 0.0;
    const double f = (s.frequencyTo - s.frequencyFrom) * kPoints / rows;
    const double g = kPoints * s.frequencyFrom;
    const double top = std::max(s.minLevel + 1.0, s.maxLevel);
    const float low = static_cast<float>(std::pow(10.0, s.minLevel / 20.0));
    const float high = static_cast<float>(std::pow(10.0, top / 20.0));
    const double range = top - s.minLevel;
    // A full-scale sine reads 0 dB: the Hann window's coherent gain is its sum over two.
    const float windowGain = m_window.GetSum() * 0.5f;

    const int32_t needed = n + half + kPoints + 1;
    if (m_work.Count() < needed)
    {
        m_work.Reserve(needed);
        m_work.AddCopies(needed - m_work.Count(), 0.0f);
    }
    float* block = m_work.Items();
    float* magnitudes = block + n;
    float* points = magnitudes + half;
    const float* samples = buffer.GetChannel(0);
    const int64_t length = buffer.GetLength();
    uint32_t* pixels = bitmap.GetPixels();

    for (int32_t i = m_firstColumn; i < m_endColumn; ++i)
    {
        std::fill(block, block + n, 0.0f);
        const int64_t centre = s.startSample + std::llround(i * step);
        const int64_t start = centre - half;
        const int64_t from = std::max<int64_t>(start, 0);
        const int64_t to = std::min<int64_t>(start + n, length);
        if (from < to)
            std::memcpy(block + (from - start), samples + from, static_cast<size_t>(to - from) * sizeof(float));
        const float* window = m_window.GetTable();
        for (int32_t k = 0; k < n; ++k)
            block[k] *= window[k];
        m_fft.ForwardInPlace(block);
        magnitudes[0] = std::fabs(block[0]);
        for (int32_t k = 1; k < half; ++k)
            magnitudes[k] = std::sqrt(block[2 * k] * block[2 * k] + block[2 * k + 1] * block[2 * k + 1]);
        if (windowGain != 1.0f && windowGain > 0.0f)
        {
            const float inverse = 1.0f / windowGain;
            for (int32_t k = 0; k < half; ++k)
                magnitudes[k] *= inverse;
        }
        m_mapper.Process(magnitudes, points, true, false);
        for (int32_t k = 0; k < kPoints; ++k)
        {
            const float v = std::max(std::clamp(points[k], low, high), 1e-15f);
            points[k] = static_cast<float>((std::log(v) * 8.685889 - s.minLevel) / range);
        }
        points[kPoints] = points[kPoints - 1];
        for (int32_t j = 0; j < rows; ++j)
        {
            const double v = std::clamp(f * j + g, 0.0, static_cast<double>(kPoints - 1));
            const int32_t k = static_cast<int32_t>(v);
            const double level = points[k] + (v - k) * (static_cast<double>(points[k + 1]) - points[k]);
            double x = std::min(level * 5.0, 4.0);
            if (x < 0.0)
                x = 0.0;
            const int32_t b = std::min(static_cast<int32_t>(x), 3);
            const int32_t w = static_cast<int32_t>(std::lround((x - b) * 255.0));
            const uint32_t colour = BlendColours(s.palette[b], s.palette[b + 1], w);
            const int32_t px = s.vertical ? j : i;
            const int32_t py = s.vertical ? timeColumns - 1 - i : rows - 1 - j;
            pixels[static_cast<int64_t>(py) * width + px] = colour;
        }
    }
}
