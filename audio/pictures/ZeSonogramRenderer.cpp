// ZeSonogramRenderer: the split over worker tasks and the per-column spectra and colours.
#include "audio/pictures/ZeSonogramRenderer.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "core/system/ZeKernelTier.h"
#include "core/system/ZeSystem.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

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

// The per-column loops over the transform, four values at a time where SSE2 is there. Each lane
// does the very operations of the plain loop (products, sums, square roots are exactly rounded), so
// the values are the same either way.

// out[k] = a[k] * b[k]
void MultiplyInto(const float* a, const float* b, float* out, int32_t n) noexcept
{
    int32_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps(out + k, _mm_mul_ps(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k)));
#endif
    for (; k < n; ++k)
        out[k] = a[k] * b[k];
}

// |(re, im)| of the interleaved pair k, times factor when scaled.
[[gnu::always_inline]] inline float PairMagnitude(const float* pairs, int32_t k, bool scaled, float factor) noexcept
{
    const float re = pairs[2 * k];
    const float im = pairs[2 * k + 1];
    const float sum = re * re;
    const float magnitude = std::sqrt(sum + im * im);
    return scaled ? magnitude * factor : magnitude;
}

// out[k] = |(re, im)| of the interleaved pairs k = 1 .. half - 1, times factor when scaled.
void PairMagnitudes(const float* pairs, float* out, int32_t half, bool scaled, float factor) noexcept
{
    int32_t k = 1;
#if defined(__SSE2__)
    const __m128 f = _mm_set1_ps(factor);
    for (; k + 4 <= half; k += 4)
    {
        const __m128 p = _mm_loadu_ps(pairs + 2 * k);
        const __m128 q = _mm_loadu_ps(pairs + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 magnitude = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
        _mm_storeu_ps(out + k, scaled ? _mm_mul_ps(magnitude, f) : magnitude);
    }
#endif
    for (; k < half; ++k)
        out[k] = PairMagnitude(pairs, k, scaled, factor);
}

/// PairMagnitudes eight pairs a step with AVX2 (the same exactly rounded operations).
[[gnu::target("avx2"), gnu::noinline]] void PairMagnitudesWide(const float* pairs, float* out, int32_t half,
                                                               bool scaled, float factor) noexcept
{
    int32_t k = 1;
    const __m256 f = _mm256_set1_ps(factor);
    for (; k + 8 <= half; k += 8)
    {
        const __m256 p = _mm256_loadu_ps(pairs + 2 * k);
        const __m256 q = _mm256_loadu_ps(pairs + 2 * k + 8);
        // Pairs 0 1 4 5 | 2 3 6 7 of the eight: put in order once the magnitudes are made.
        const __m256 re = _mm256_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 im = _mm256_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1));
        __m256 magnitude = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im)));
        if (scaled)
            magnitude = _mm256_mul_ps(magnitude, f);
        _mm256_storeu_ps(out + k,
                         _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(magnitude), _MM_SHUFFLE(3, 1, 2, 0))));
    }
    for (; k < half; ++k)
        out[k] = PairMagnitude(pairs, k, scaled, factor);
}

/// The levels of the points read[first .. count - 1] in place, from magnitudes to the 0..1 range
/// between the floor and the top (decibels of the magnitude held to low .. high).
void LevelsPlain(float* points, const int32_t* read, int32_t first, int32_t count, float low, float high,
                 double minLevel, double range) noexcept
{
    for (int32_t i = first; i < count; ++i)
    {
        const int32_t k = read[i];
        const float v = std::max(std::clamp(points[k], low, high), 1e-15f);
        points[k] = static_cast<float>((std::log(v) * 8.685889 - minLevel) / range);
    }
}

/// LevelsPlain with the logarithms one by one into logs (as many as read) and the rest four points
/// a step with AVX2: the same operations, exactly rounded, in the same order.
[[gnu::target("avx2"), gnu::noinline]] void LevelsWide(float* points, const int32_t* read, int32_t count, float low,
                                                       float high, double minLevel, double range, float* logs) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        logs[i] = std::log(std::max(std::clamp(points[read[i]], low, high), 1e-15f));
    const __m256d decibels = _mm256_set1_pd(8.685889);
    const __m256d floor = _mm256_set1_pd(minLevel);
    const __m256d span = _mm256_set1_pd(range);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d l = _mm256_cvtps_pd(_mm_loadu_ps(logs + i));
        const __m128 level = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(l, decibels), floor), span));
        alignas(16) float out[4];
        _mm_store_ps(out, level);
        points[read[i]] = out[0];
        points[read[i + 1]] = out[1];
        points[read[i + 2]] = out[2];
        points[read[i + 3]] = out[3];
    }
    for (; i < count; ++i)
        points[read[i]] = static_cast<float>((logs[i] * 8.685889 - minLevel) / range);
}

/// Rows first .. rows - 1 of one column of the picture, pixel at row 0 and pixelStep between rows:
/// each row's level lies between its point and the next by its fraction, scaled onto the four
/// palette steps (below the floor, and a level that is not a number, paint the first colour).
void PaintColumnPlain(const float* points, const int32_t* rowPoint, const double* rowFraction, int32_t first,
                      int32_t rows, const uint32_t* colours, uint32_t* pixel, int64_t pixelStep) noexcept
{
    pixel += first * pixelStep;
    for (int32_t j = first; j < rows; ++j, pixel += pixelStep)
    {
        const int32_t k = rowPoint[j];
        const double level = points[k] + rowFraction[j] * (static_cast<double>(points[k + 1]) - points[k]);
        double x = std::min(level * 5.0, 4.0);
        if (!(x >= 0.0))
            x = 0.0;
        const int32_t b = std::min(static_cast<int32_t>(x), 3);
        // Rounded half away from zero as lround does (the value is never negative).
        const double scaled = (x - b) * 255.0;
        int32_t w = static_cast<int32_t>(scaled);
        if (scaled - w >= 0.5)
            ++w;
        *pixel = colours[b * 256 + w];
    }
}

/// PaintColumnPlain four rows a step with AVX2: every lane does the plain loop's operations in
/// the same order (products, sums, truncations and comparisons are exact), so the pixels are the same.
[[gnu::target("avx2"), gnu::noinline]] void PaintColumnWide(const float* points, const int32_t* rowPoint,
                                                            const double* rowFraction, int32_t rows,
                                                            const uint32_t* colours, uint32_t* pixel,
                                                            int64_t pixelStep) noexcept
{
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d five = _mm256_set1_pd(5.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d full = _mm256_set1_pd(255.0);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m128i three = _mm_set1_epi32(3);
    const __m256i lows = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    int32_t j = 0;
    for (; j + 4 <= rows; j += 4)
    {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowPoint + j));
        const __m256d a = _mm256_cvtps_pd(_mm_i32gather_ps(points, k, 4));
        const __m256d next = _mm256_cvtps_pd(_mm_i32gather_ps(points + 1, k, 4));
        const __m256d level = _mm256_add_pd(a, _mm256_mul_pd(_mm256_loadu_pd(rowFraction + j), _mm256_sub_pd(next, a)));
        // std::min(level * 5, 4): 4 where 4 < level * 5, else level * 5 (a NaN stays).
        __m256d x = _mm256_min_pd(four, _mm256_mul_pd(level, five));
        x = _mm256_and_pd(x, _mm256_cmp_pd(x, zero, _CMP_GE_OQ));
        const __m128i b = _mm_min_epi32(_mm256_cvttpd_epi32(x), three);
        const __m256d scaled = _mm256_mul_pd(_mm256_sub_pd(x, _mm256_cvtepi32_pd(b)), full);
        const __m128i w = _mm256_cvttpd_epi32(scaled);
        const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(scaled, _mm256_cvtepi32_pd(w)), half, _CMP_GE_OQ);
        const __m128i up32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(up), lows));
        const __m128i index = _mm_add_epi32(_mm_slli_epi32(b, 8), _mm_sub_epi32(w, up32));
        const __m128i colour = _mm_i32gather_epi32(reinterpret_cast<const int*>(colours), index, 4);
        pixel[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(colour));
        pixel[pixelStep] = static_cast<uint32_t>(_mm_extract_epi32(colour, 1));
        pixel[2 * pixelStep] = static_cast<uint32_t>(_mm_extract_epi32(colour, 2));
        pixel[3 * pixelStep] = static_cast<uint32_t>(_mm_extract_epi32(colour, 3));
        pixel += 4 * pixelStep;
    }
    PaintColumnPlain(points, rowPoint, rowFraction, j, rows, colours, pixel - j * pixelStep, pixelStep);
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
        pool.StartWorkersIfNone();
        int32_t count = taskCount;
        if (count <= 0)
            count = std::max(static_cast<int32_t>(ZeSystem::GetProcessorCount()) - 1, 1);
        for (int32_t i = 0; i < count; ++i)
            m_tasks.Add(std::make_unique<ZeSonogramTask>(this));
    }
    const int32_t columns = vertical ? bitmap.GetHeight() : bitmap.GetWidth();
    PrepareColumns(buffer, columns);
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
    FinishColumns();
}

void ZeSonogramRenderer::ClearColumnCache() noexcept
{
    m_slots.clear();
    m_slotCentre.clear();
    m_slotPinned.clear();
    m_index.clear();
    m_nextSlot = 0;
    m_cachedSamples = nullptr;
    m_cachedLength = 0;
    m_cachedRate = 0.0;
}

void ZeSonogramRenderer::PrepareColumns(const ZeSampleBuffer& buffer, int32_t columns)
{
    m_columnSource.clear();
    m_columnStore.clear();
    m_columnCentre.clear();
    if (!cacheColumns)
        return;
    if (buffer.GetChannel(0) != m_cachedSamples || buffer.GetLength() != m_cachedLength ||
        buffer.GetSampleRate() != m_cachedRate)
    {
        ClearColumnCache();
        m_cachedSamples = buffer.GetChannel(0);
        m_cachedLength = buffer.GetLength();
        m_cachedRate = buffer.GetSampleRate();
    }
    // Room for the spectra of four pictures of this size, so that zooming back finds them.
    const size_t capacity = static_cast<size_t>(std::min<int64_t>(4 * static_cast<int64_t>(columns), 16384));
    if (m_slotCentre.size() < capacity)
    {
        m_slots.resize(capacity * kPoints);
        m_slotCentre.resize(capacity, INT64_MIN);
        m_slotPinned.resize(capacity, 0);
    }
    if (2 * static_cast<size_t>(columns) > m_slotCentre.size())
        return;
    m_columnSource.assign(static_cast<size_t>(columns), nullptr);
    m_columnStore.assign(static_cast<size_t>(columns), nullptr);
    m_columnCentre.resize(static_cast<size_t>(columns));
    std::fill(m_slotPinned.begin(), m_slotPinned.end(), 0);
    const int32_t timeColumns = columns;
    const double step =
        timeColumns > 1 ? static_cast<double>(endSample - static_cast<double>(startSample)) / (timeColumns - 1) : 0.0;
    // First the columns already kept (their slots stay untouched), then slots for the others.
    for (int32_t i = 0; i < columns; ++i)
    {
        const int64_t centre = startSample + std::llround(i * step);
        m_columnCentre[static_cast<size_t>(i)] = centre;
        const auto found = std::lower_bound(m_index.begin(), m_index.end(), std::make_pair(centre, INT32_MIN));
        if (found != m_index.end() && found->first == centre)
        {
            m_columnSource[static_cast<size_t>(i)] = m_slots.data() + static_cast<size_t>(found->second) * kPoints;
            m_slotPinned[static_cast<size_t>(found->second)] = 1;
        }
    }
    const int32_t slotCount = static_cast<int32_t>(m_slotCentre.size());
    for (int32_t i = 0; i < columns; ++i)
    {
        if (m_columnSource[static_cast<size_t>(i)])
            continue;
        // Columns closer together than a sample share their centre: the first one keeps it.
        if (i > 0 && m_columnCentre[static_cast<size_t>(i)] == m_columnCentre[static_cast<size_t>(i) - 1])
            continue;
        while (m_slotPinned[static_cast<size_t>(m_nextSlot)])
            m_nextSlot = (m_nextSlot + 1) % slotCount;
        const size_t slot = static_cast<size_t>(m_nextSlot);
        m_slotPinned[slot] = 1;
        m_slotCentre[slot] = INT64_MIN;
        m_columnStore[static_cast<size_t>(i)] = m_slots.data() + slot * kPoints;
        m_nextSlot = (m_nextSlot + 1) % slotCount;
    }
}

void ZeSonogramRenderer::FinishColumns()
{
    if (m_columnStore.empty())
        return;
    for (size_t i = 0; i < m_columnStore.size(); ++i)
        if (m_columnStore[i])
            m_slotCentre[static_cast<size_t>(m_columnStore[i] - m_slots.data()) / kPoints] = m_columnCentre[i];
    m_index.clear();
    for (size_t slot = 0; slot < m_slotCentre.size(); ++slot)
        if (m_slotCentre[slot] != INT64_MIN)
            m_index.emplace_back(m_slotCentre[slot], static_cast<int32_t>(slot));
    std::sort(m_index.begin(), m_index.end());
    m_columnSource.clear();
    m_columnStore.clear();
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
    const double step = timeColumns > 1
                            ? static_cast<double>(s.endSample - static_cast<double>(s.startSample)) / (timeColumns - 1)
                            : 0.0;
    const double f = (s.frequencyTo - s.frequencyFrom) * kPoints / rows;
    const double g = kPoints * s.frequencyFrom;
    const double top = std::max(s.minLevel + 1.0, s.maxLevel);
    const float low = static_cast<float>(std::pow(10.0, s.minLevel / 20.0));
    const float high = static_cast<float>(std::pow(10.0, top / 20.0));
    const double range = top - s.minLevel;
    // A full-scale sine reads 0 dB: the Hann window's coherent gain is its sum over two.
    const float windowGain = m_window.GetSum() * 0.5f;

    const int32_t needed = n + half + 2 * kPoints + 1;
    if (m_work.Count() < needed)
    {
        m_work.Reserve(needed);
        m_work.AddCopies(needed - m_work.Count(), 0.0f);
    }
    float* block = m_work.Items();
    float* magnitudes = block + n;
    float* points = magnitudes + half;
    float* levels = points + kPoints + 1;
    const float* samples = buffer.GetChannel(0);
    const int64_t length = buffer.GetLength();
    uint32_t* pixels = bitmap.GetPixels();
    // Every colour a level can take: palette entry b blended toward b + 1 by w, at b x 256 + w.
    uint32_t colours[4 * 256];
    for (int32_t b = 0; b < 4; ++b)
        for (int32_t w = 0; w < 256; ++w)
            colours[b * 256 + w] = BlendColours(s.palette[b], s.palette[b + 1], w);

    // Every column maps its rows onto the display points alike: each row's point and fraction, and
    // the points that any row reads (only those need their level), are found once per render.
    m_rowPoint.resize(static_cast<size_t>(rows));
    m_rowFraction.resize(static_cast<size_t>(rows));
    m_pointRead.assign(kPoints, 0);
    for (int32_t j = 0; j < rows; ++j)
    {
        const double v = std::clamp(f * j + g, 0.0, static_cast<double>(kPoints - 1));
        const int32_t k = static_cast<int32_t>(v);
        m_rowPoint[static_cast<size_t>(j)] = k;
        m_rowFraction[static_cast<size_t>(j)] = v - k;
        m_pointRead[static_cast<size_t>(k)] = 1;
        m_pointRead[static_cast<size_t>(std::min(k + 1, kPoints - 1))] = 1;
    }
    m_readPoints.clear();
    for (int32_t k = 0; k < kPoints; ++k)
        if (m_pointRead[static_cast<size_t>(k)])
            m_readPoints.push_back(k);
    const int32_t* rowPoint = m_rowPoint.data();
    const double* rowFraction = m_rowFraction.data();
    // Horizontal: a column runs up from the bottom row; vertical: a row of the picture runs right.
    const int64_t pixelStep = s.vertical ? 1 : -static_cast<int64_t>(width);
    const bool wide = ze::detail::ActiveKernelTier() >= KernelTier::AVX2;

    for (int32_t i = m_firstColumn; i < m_endColumn; ++i)
    {
        const float* kept = s.m_columnSource.empty() ? nullptr : s.m_columnSource[static_cast<size_t>(i)];
        if (kept)
            std::memcpy(points, kept, kPoints * sizeof(float));
        else
        {
            const int64_t centre = s.startSample + std::llround(i * step);
            const int64_t start = centre - half;
            const int64_t from = std::max<int64_t>(start, 0);
            const int64_t to = std::min<int64_t>(start + n, length);
            // The window's samples, zeros where it reaches past either end of the buffer.
            // The window's samples times the window, zeros where it reaches past either end of the
            // buffer (a zero times the window, which is finite, is zero).
            const float* window = m_window.GetTable();
            if (from < to)
            {
                std::fill(block, block + (from - start), 0.0f);
                MultiplyInto(samples + from, window + (from - start), block + (from - start),
                             static_cast<int32_t>(to - from));
                std::fill(block + (to - start), block + n, 0.0f);
            }
            else
                std::fill(block, block + n, 0.0f);
            m_fft.ForwardInPlace(block);
            const bool scaled = windowGain != 1.0f && windowGain > 0.0f;
            const float factor = scaled ? 1.0f / windowGain : 1.0f;
            magnitudes[0] = scaled ? std::fabs(block[0]) * factor : std::fabs(block[0]);
            if (wide)
                PairMagnitudesWide(block, magnitudes, half, scaled, factor);
            else
                PairMagnitudes(block, magnitudes, half, scaled, factor);
            m_mapper.Process(magnitudes, points, true, false);
            if (float* store = s.m_columnStore.empty() ? nullptr : s.m_columnStore[static_cast<size_t>(i)])
                std::memcpy(store, points, kPoints * sizeof(float));
        }
        if (wide)
            LevelsWide(points, m_readPoints.data(), static_cast<int32_t>(m_readPoints.size()), low, high, s.minLevel,
                       range, levels);
        else
            LevelsPlain(points, m_readPoints.data(), 0, static_cast<int32_t>(m_readPoints.size()), low, high,
                        s.minLevel, range);
        points[kPoints] = points[kPoints - 1];
        uint32_t* pixel = s.vertical ? pixels + static_cast<int64_t>(timeColumns - 1 - i) * width
                                     : pixels + static_cast<int64_t>(rows - 1) * width + i;
        if (wide)
            PaintColumnWide(points, rowPoint, rowFraction, rows, colours, pixel, pixelStep);
        else
            PaintColumnPlain(points, rowPoint, rowFraction, 0, rows, colours, pixel, pixelStep);
    }
}
