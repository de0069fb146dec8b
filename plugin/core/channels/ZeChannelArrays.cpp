// ZeChannelBlock, ZeChannelValues, the resize helpers and the harmonic emphasis of a spectrum.
#include "plugin/core/channels/ZeChannelArrays.h"

#include "dsp/ZeGaussianSmoother.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Holds the per-channel memory that processing works on and reweights a spectrum by its harmonics.
// A block is one allocation that Setup cuts into stretches, reached through a pointer table
// rebuilt for each new shape; this deleter pairs free with the aligned_alloc used there. The
// exported list helpers share one template and differ only in the entry they make. The base curve
// source computes nothing and copies out a curve only once it is marked valid.
void ZeChannelBlock::AlignedFree::operator()(float* p) const noexcept
{
    std::free(p);
}

void ZeChannelBlock::Setup(int32_t groups, int32_t channels, int32_t slots, int32_t length)
{
    groups = std::max(groups, 0);
    channels = std::max(channels, 0);
    slots = std::max(slots, channels);
    length = std::max(length, 0);
    const int32_t total = groups * channels;
    if (total == m_total && groups == m_groups && channels == m_channels && slots == m_slots && length == m_length)
        return;
    // The reserved length counts floats per stretch, so it only holds for the same total. With 4
    // stretches reserved at 1024, a call for 512 keeps the block and a later one for 1024 fits
    // without allocating. A kept block is not cleared.
    if (total != m_total || m_reserved < length)
    {
        m_data.reset();
        m_reserved = 0;
        const size_t count = static_cast<size_t>(total) * static_cast<size_t>(length);
        if (count > 0)
        {
            // aligned_alloc wants a size that is a multiple of the alignment.
            const size_t bytes = (count * sizeof(float) + 31) / 32 * 32;
            m_data.reset(static_cast<float*>(std::aligned_alloc(32, bytes)));
            std::memset(m_data.get(), 0, bytes);
            m_reserved = length;
        }
    }
    m_groups = groups;
    m_channels = channels;
    m_slots = slots;
    m_length = length;
    m_total = total;
    // Slots past the channels stay null. With 2 groups, 2 channels, 4 slots and length 512, entry
    // 4 points at float 1024 and entries 6 and 7 are null.
    m_pointers.assign(static_cast<size_t>(groups) * static_cast<size_t>(slots), nullptr);
    if (!m_data)
        return;
    // Stretches of length floats follow each other; a block reserved for a longer length is kept
    // and only its start is used.
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t c = 0; c < channels; ++c)
            m_pointers[static_cast<size_t>(g) * slots + c] =
                m_data.get() + (static_cast<size_t>(g) * channels + c) * static_cast<size_t>(length);
}

bool ZeChannelValues::Resize(int32_t channels, double value)
{
    bool resized = false;
    if (channels != m_channels)
    {
        const size_t c = channels < 2 ? 1 : static_cast<size_t>(channels);
        if (c > m_values.size())
        {
            size_t capacity = 1;
            while (capacity < c)
                capacity *= 2;
            m_values.reserve(capacity);
            m_values.resize(c, 0.0f);
        }
        else
        {
            m_values.resize(c);
            m_values.shrink_to_fit();
        }
        // The count kept is the array's, so asking again for fewer than two channels resizes again.
        m_channels = static_cast<int32_t>(c);
        m_counter = 0;
        // A call that resizes ignores the caller's value and zeroes the channels instead.
        value = 0.0;
        resized = true;
    }
    const int32_t set = std::min(std::max(channels, 0), static_cast<int32_t>(m_values.size()));
    std::fill(m_values.begin(), m_values.begin() + set, static_cast<float>(value));
    return resized;
}

void EmphasizeHarmonics(float* p, int32_t n, double strength)
{
    if (strength <= 1e-10 || n <= 0)
        return;
    const float m0 = *std::max_element(p, p + n);
    if (m0 <= 1e-5f)
        return;
    constexpr int32_t kStack = 1024;
    float stack[kStack];
    std::vector<float> heap;
    float* t = stack;
    if (n > kStack)
    {
        heap.resize(static_cast<size_t>(n));
        t = heap.data();
    }
    std::memcpy(t, p, static_cast<size_t>(n) * sizeof(float));
    const float g = static_cast<float>(std::pow(static_cast<float>(1.0 - strength), 16.0f));
    // Both passes read their windows from the untouched copy in t but multiply into p, so the
    // weights combine: a bin that neither pass reaches ends at g squared before the rescaling.
    for (const int32_t w : {2, 3})
    {
        int32_t j = 1;
        // The step uses j before it is raised, so bin j pairs with the window starting at 1 + (j -
        // 1) * w. For n = 8 and w = 3 the windows start at 1, 4 and 7, the last cut to one bin,
        // and j ends at 4.
        for (int32_t i = 1; i < n; i = 1 + j * w, ++j)
        {
            float a = 0.0f;
            for (int32_t k = i; k < std::min(i + w, n); ++k)
                a += t[k];
            p[j] *= g + (1.0f - g) * a;
        }
        // Bin 0 and every bin no window reached keep only the floor.
        p[0] *= g;
        for (int32_t k = j; k < n; ++k)
            p[k] *= g;
    }
    const float m1 = *std::max_element(p, p + n);
    // At strength 1 the floor g is 0 and the whole spectrum can end at 0; the check then skips the
    // division.
    if (m1 > 1e-20f)
    {
        const float scale = m0 / m1;
        for (int32_t k = 0; k < n; ++k)
            p[k] *= scale;
    }
}

ZeSmootherState::ZeSmootherState()
    : smoother(std::make_unique<ZeGaussianSmoother>())
{
    smoother->SetWidth(1.0, 0.0);
}

// Defined here because the header only declares ZeGaussianSmoother, and the unique_ptr needs the
// complete type to delete it.
ZeSmootherState::~ZeSmootherState() = default;

namespace
{
// Entries that remain keep their state; without shrink, a list longer than n is left alone.
template <class T, class Make>
void ResizeOwned(std::vector<std::unique_ptr<T>>& list, int32_t n, bool shrink, Make make)
{
    const size_t count = static_cast<size_t>(std::max(n, 0));
    while (list.size() < count)
        list.push_back(make());
    if (shrink && list.size() > count)
    {
        list.resize(count);
        list.shrink_to_fit();
    }
}
} // namespace

void ZeResizeSmootherStates(std::vector<std::unique_ptr<ZeSmootherState>>& list, int32_t n, bool shrink)
{
    ResizeOwned(list, n, shrink, [] { return std::make_unique<ZeSmootherState>(); });
}

void ZeResizeBitmaps(std::vector<std::unique_ptr<ZeBitmap>>& list, int32_t n, bool shrink)
{
    ResizeOwned(list, n, shrink, [] { return std::make_unique<ZeBitmap>(); });
}

void ZeResizeFilterStates(std::vector<std::unique_ptr<ZeChannelFilterState>>& list, int32_t n, bool shrink)
{
    ResizeOwned(list, n, shrink, [] { return std::make_unique<ZeChannelFilterState>(); });
}

ZeSpectrumCurveSource::~ZeSpectrumCurveSource() = default;

bool ZeSpectrumCurveSource::Update()
{
    return false;
}

void ZeSpectrumCurveSource::CopyCurve(float* out) const
{
    if ((displayOptions[0] || displayOptions[1]) && curveValid && out != nullptr)
        std::copy(curve, curve + kCurvePoints, out);
}
