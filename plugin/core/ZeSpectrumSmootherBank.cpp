// ZeSpectrumSmootherBank and the spectral array helpers.
#include "plugin/core/ZeSpectrumSmootherBank.h"

#include "core/containers/ZeBufferPool.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/ZeGaussianSmoother.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Together with kStackLevels this sets the stack block in Process to 1024 x 11 floats, 45056
// bytes, so raising either constant raises the stack need of the threads that call it.
constexpr int32_t kStackBins = 1024;
// SetWidths makes at most 11 levels (widths of 1 to 1024 bins give e <= 10): every bank of its
// own keeps its level outputs on the stack; a longer list of the caller's takes the pool.
constexpr int32_t kStackLevels = 11;
} // namespace

ZeSpectrumSmootherBank::ZeSpectrumSmootherBank() = default;
ZeSpectrumSmootherBank::~ZeSpectrumSmootherBank() = default;

void ZeSpectrumSmootherBank::SetWidths(double minimum, double maximum)
{
    const double m = std::max(minimum, 1.0);
    const double top = std::max(m, maximum);
    // Both widths start at -1 while m is at least 1, so the first call never matches and gets past
    // this test.
    if (std::fabs(m - m_minimumWidth) < 1e-10 && std::fabs(top - m_maximumWidth) < 1e-10)
        return;
    ZeLockGuard guard(m_lock, true, 1);
    m_minimumWidth = m;
    m_maximumWidth = top;
    // For widths 1 to 3, log2(3) = 1.58 gives e = 2 and three levels of width 1, 1.5 and 3: the
    // steps grow with the square of g, and the last level lands on top.
    const auto e = static_cast<int32_t>(std::ceil(std::log2(top / m)));
    const int32_t levels = e > 0 ? e + 1 : (m > 1.0 ? 1 : 0);
    // The pointer list borrows from m_levels, so both are emptied together; a smoother pointer
    // copied out of GetSmoothers earlier dangles from here on.
    m_levels.clear();
    m_levelPointers.clear();
    for (int32_t g = 0; g < levels; ++g)
    {
        auto& level = m_levels.emplace_back(std::make_unique<ZeGaussianSmoother>());
        level->SetWidth(e > 0 ? m + double(g) * g * (top - m) / (double(e) * e) : m, 0.0);
        m_levelPointers.push_back(level.get());
    }
    // The positions are made again for the new level count.
    m_positions.Truncate(0, false);
}

void ZeSpectrumSmootherBank::ProcessGaussian(const float* input, float* output, int32_t count,
                                             const Arguments& arguments)
{
    Process(input, output, count, arguments, arguments.allowFFT);
}

void ZeSpectrumSmootherBank::ProcessDirect(const float* input, float* output, int32_t count, const Arguments& arguments)
{
    Process(input, output, count, arguments, false);
}

void ZeSpectrumSmootherBank::Process(const float* input, float* output, int32_t count, const Arguments& arguments,
                                     bool allowFFT)
{
    if (count <= 0)
        return;
    static const std::vector<ZeGaussianSmoother*> kNone;
    // A null list counts as an empty one. The bank's own levels are used only when the caller
    // passes GetSmoothers() in the arguments.
    const std::vector<ZeGaussianSmoother*>& smoothers = arguments.smoothers != nullptr ? *arguments.smoothers : kNone;
    const int32_t levels = static_cast<int32_t>(smoothers.size());
    if (levels < 1)
    {
        // With no level the spectrum passes through unchanged, as after SetWidths(1, 1); memmove
        // allows the two ranges to overlap.
        if (input != output)
            std::memmove(output, input, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    if (levels == 1)
    {
        // A single level leaves nothing to interpolate, so the shape has no influence and the
        // smoother writes straight to the output.
        smoothers[0]->Process(input, output, count, allowFFT);
        return;
    }

    // Held until the end, through the smoothers' work as well, because m_positions and
    // m_shapeFunction belong to the bank and not to the call.
    ZeLockGuard guard(m_lock, true, 1);
    const int32_t previousCount = m_positions.Count();
    if (previousCount < count)
    {
        m_positions.Reserve(count);
        m_positions.AddCopies(count - previousCount, 0.0f);
    }

    // Up to 1024 bins and 11 levels on the stack, else one pooled block.
    ZePooledBuffer* pooled = nullptr;
    alignas(32) float local[kStackBins * kStackLevels];
    float* block = local;
    // Each limit is tested by itself because the block is laid out by count and levels: 2048 bins
    // with 2 levels go to the pool although their 4096 floats would fit.
    if (count > kStackBins || levels > kStackLevels)
    {
        pooled = ZeBufferPool::Shared().Allocate(static_cast<int32_t>(sizeof(float)) * count * levels);
        block = static_cast<float*>(pooled->GetData());
    }
    // Level l's output: count floats of the block.
    const auto outputs = [block, count](int32_t l)
    { return block + static_cast<size_t>(l) * static_cast<size_t>(count); };

    try
    {
        // Build stands first so that it runs on every call; behind the count test it would be
        // skipped whenever the count differs, and Render would work from an outdated shape.
        if (m_shapeFunction.Build(shape, false, false) || count != previousCount)
        {
            float* positions = m_positions.Items();
            // The step of 1 / (count - 1) puts the last bin at x = 1; a single bin takes 1.0 to
            // avoid dividing by zero.
            m_shapeFunction.Render(positions, 0.0, count > 1 ? 1.0 / (count - 1) : 1.0, count);
            const float scale = static_cast<float>(levels - 1);
            for (int32_t i = 0; i < count; ++i)
                positions[i] = positions[i] * positions[i] * scale;
        }
        // Every level is finished before the first write to output, since output may be the input
        // that the next level still has to read.
        for (int32_t l = 0; l < levels; ++l)
            smoothers[static_cast<size_t>(l)]->Process(input, outputs(l), count, allowFFT);
        const float* positions = m_positions.Items();
        for (int32_t i = 0; i < count; ++i)
        {
            const float p = positions[i];
            // With 4 levels a shape value of 0.5 gives p = 0.25 x 3 = 0.75, so k = 0 and the bin
            // lies three quarters of the way from level 0 to level 1. At p = 3 the last branch
            // keeps k + 1 from going past the last level.
            const int32_t k = static_cast<int32_t>(p);
            float v;
            if (p < 0.0f)
                v = outputs(0)[i];
            else if (k < levels - 1)
                v = outputs(k)[i] + (outputs(k + 1)[i] - outputs(k)[i]) * (p - static_cast<float>(k));
            else
                v = outputs(levels - 1)[i];
            output[i] = v;
        }
    }
    catch (...)
    {
        // A pooled block has to go back before the exception leaves; pooled is null here when the
        // stack block served.
        ZeBufferPool::Shared().Release(pooled);
        throw;
    }
    ZeBufferPool::Shared().Release(pooled);
}

void ResampleLinear(const float* source, int32_t sourceCount, float* target, int32_t targetCount)
{
    if (sourceCount <= 0 || targetCount <= 0)
        return;
    if (source == target)
    {
        ResampleLinearInPlace(target, sourceCount, targetCount);
        return;
    }
    // The in-place helper starts from sourceCount values, more than target may hold when
    // shrinking, hence the separate copy. When growing, target has the room and is stretched in
    // place without an allocation.
    if (sourceCount >= targetCount)
    {
        // Shrunk in a copy of the source, so that the caller's source stays as it is.
        std::vector<float> work(source, source + sourceCount);
        ResampleLinearInPlace(work.data(), sourceCount, targetCount);
        std::memcpy(target, work.data(), sizeof(float) * static_cast<size_t>(targetCount));
        return;
    }
    std::memcpy(target, source, sizeof(float) * static_cast<size_t>(sourceCount));
    ResampleLinearInPlace(target, sourceCount, targetCount);
}

double SumOfProducts(const float* a, const float* b, int32_t count) noexcept
{
    double sum = 0.0;
    // The cast stands outside the product on purpose: widening a factor instead would change the
    // rounding of each term.
    for (int32_t i = 0; i < count; ++i)
        sum += static_cast<double>(a[i] * b[i]);
    return sum;
}

float LogSpectralDistance(const float* a, const float* b, int32_t count, double exponent, double floor,
                          double curveExponent) noexcept
{
    double sum = 0.0;
    if (std::fabs(curveExponent - 1.0) >= 1e-10)
    {
        const double lnFloor = std::log(floor);
        // Needs a floor between 0 and 1, both excluded, as -lnFloor is the divisor. With floor
        // 0.01, x = 0.1 gives s = 0.5, and a curve exponent of 2 makes it 0.25; magnitudes above 1
        // are clamped to 1.
        auto scale = [&](float x)
        {
            const double s = (std::log(std::max(floor, static_cast<double>(std::fabs(x)))) - lnFloor) / -lnFloor;
            return std::pow(std::clamp(s, 0.0, 1.0), curveExponent);
        };
        for (int32_t i = 0; i < count; ++i)
            sum += std::pow(std::fabs(scale(a[i]) - scale(b[i])), exponent);
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // The floor must be above 0 here, or a silent bin would bring a zero into the quotient
            // or its logarithm.
            const double x = std::max(floor, static_cast<double>(std::fabs(a[i])));
            const double y = std::max(floor, static_cast<double>(std::fabs(b[i])));
            sum += std::pow(std::fabs(std::log(x / y)), exponent);
        }
    }
    return static_cast<float>(sum);
}
