// ZeKernelSource, ZeKernelMask: the read-only raw views of the images that blit and mask kernels read.
#pragma once

#include <cstdint>

class ZeAlphaMask;
class ZeBitmap;

/// What a blit kernel reads of a 32-bit source image: the pixel address, the row stride in pixels,
/// and the size. Pixels are B, G, R, A bytes in memory, not premultiplied. The view owns nothing and
/// is valid as long as the pixels are; kernels never write through it. An empty view (width or
/// height 0) makes every blit draw nothing.
struct ZeKernelSource
{
    const uint32_t* pixels = nullptr;
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;

    /// A view of a whole image whose rows are width pixels apart.
    static ZeKernelSource Whole(const uint32_t* pixels, int32_t width, int32_t height) noexcept
    {
        return width > 0 && height > 0 ? ZeKernelSource{pixels, width, width, height} : ZeKernelSource{};
    }

    /// A view of a true-colour bitmap; the empty view for an empty or palette-mode bitmap.
    static ZeKernelSource Of(const ZeBitmap& bitmap) noexcept;

    bool IsEmpty() const noexcept { return width <= 0 || height <= 0; }

    /// The first pixel of row y (0 <= y < height).
    const uint32_t* Row(int32_t y) const noexcept { return pixels + static_cast<intptr_t>(y) * stride; }

    /// Pixel (x, y), inside the image.
    uint32_t At(int32_t x, int32_t y) const noexcept { return Row(y)[x]; }
};

/// What a mask kernel reads of a coverage mask: one byte per pixel (0 none, 255 full), rows stride
/// bytes apart, width x height bytes in use. The view owns nothing; an empty view draws nothing.
struct ZeKernelMask
{
    const uint8_t* bytes = nullptr;
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;

    /// A view of a whole mask whose rows are width bytes apart.
    static ZeKernelMask Whole(const uint8_t* bytes, int32_t width, int32_t height) noexcept
    {
        return width > 0 && height > 0 ? ZeKernelMask{bytes, width, width, height} : ZeKernelMask{};
    }

    /// A view of a whole alpha mask (empty for an empty mask).
    static ZeKernelMask Of(const ZeAlphaMask& mask) noexcept;

    bool IsEmpty() const noexcept { return width <= 0 || height <= 0; }

    /// The first byte of row y (0 <= y < height).
    const uint8_t* Row(int32_t y) const noexcept { return bytes + static_cast<intptr_t>(y) * stride; }
};
