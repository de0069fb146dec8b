// ZeGlyphMask: the coverage plane of one rendered glyph (one byte per pixel).
#pragma once

#include "core/ZeAssert.h"

#include <cstdint>
#include <cstring>
#include <memory>

/// A width x height plane of coverage bytes (0 none, 255 full), rows top-down without padding.
/// Glyph images of the font cache and the output of vertical text use it. A value type that owns
/// its bytes; one thread at a time. Construction throws only std::bad_alloc.
class ZeGlyphMask
{
public:
    ZeGlyphMask() noexcept = default;
    /// A zeroed plane; a non-positive dimension gives the empty plane.
    ZeGlyphMask(int32_t width, int32_t height) { SetSize(width, height); }
    ZeGlyphMask(ZeGlyphMask&&) noexcept = default;
    ZeGlyphMask& operator=(ZeGlyphMask&&) noexcept = default;
    ZeGlyphMask(const ZeGlyphMask&) = delete;
    ZeGlyphMask& operator=(const ZeGlyphMask&) = delete;

    /// Resizes to a zeroed plane (empty for a non-positive dimension).
    void SetSize(int32_t width, int32_t height)
    {
        if (width <= 0 || height <= 0)
        {
            m_bytes.reset();
            m_width = m_height = 0;
            return;
        }
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        m_bytes = std::make_unique<uint8_t[]>(count);
        std::memset(m_bytes.get(), 0, count);
        m_width = width;
        m_height = height;
    }

    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    bool IsEmpty() const noexcept { return m_width == 0; }
    uint8_t* GetBytes() noexcept { return m_bytes.get(); }
    const uint8_t* GetBytes() const noexcept { return m_bytes.get(); }
    uint8_t* GetRow(int32_t y) noexcept { return m_bytes.get() + static_cast<int64_t>(y) * m_width; }
    const uint8_t* GetRow(int32_t y) const noexcept { return m_bytes.get() + static_cast<int64_t>(y) * m_width; }
    uint8_t GetValue(int32_t x, int32_t y) const noexcept
    {
        ZE_ASSERT(x >= 0 && x < m_width && y >= 0 && y < m_height && "pixel outside the plane");
        return GetRow(y)[x];
    }

    /// Adds source x level / 255 into this plane with its top left at (x, y), saturating at 255;
    /// the parts outside this plane are cut off.
    void AddMask(const ZeGlyphMask& source, int32_t x, int32_t y, uint8_t level) noexcept
    {
        for (int32_t sy = 0; sy < source.m_height; ++sy)
        {
            const int64_t ty = static_cast<int64_t>(y) + sy;
            if (ty < 0 || ty >= m_height)
                continue;
            const uint8_t* from = source.GetRow(sy);
            uint8_t* to = GetRow(static_cast<int32_t>(ty));
            for (int32_t sx = 0; sx < source.m_width; ++sx)
            {
                const int64_t tx = static_cast<int64_t>(x) + sx;
                if (tx < 0 || tx >= m_width)
                    continue;
                const int32_t add = level == 255 ? from[sx] : (from[sx] * level) / 255;
                const int32_t sum = to[tx] + add;
                to[tx] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
            }
        }
    }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
