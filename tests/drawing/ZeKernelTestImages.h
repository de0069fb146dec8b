// Test images for the blit kernels: targets and sources framed by guard pixels, and pixel printing.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeKernelSource.h"
#include "drawing/kernels/ZeKernelTarget.h"
#include "graphics/ZeBitmap.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ze::test
{
inline constexpr uint32_t kBackground = 0x80402010u; // (B 16, G 32, R 64, A 128)
inline constexpr uint32_t kGuard = 0xDEADBEEFu;

inline ZeColor Colour(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    ZeColor c;
    c.b = b, c.g = g, c.r = r, c.a = a;
    return c;
}

inline std::string Bytes(uint32_t p)
{
    char text[48];
    std::snprintf(text, sizeof text, "(B %u, G %u, R %u, A %u)", p & 255, (p >> 8) & 255, (p >> 16) & 255, p >> 24);
    return text;
}

/// A target of w x h pixels inside a one-pixel guard frame that no kernel may touch (the view's
/// stride is two pixels wider than its width).
struct GuardedTarget
{
    int32_t width;
    int32_t height;
    std::vector<uint32_t> store;
    ZeKernelTarget target;

    GuardedTarget(int32_t w, int32_t h, uint32_t fill = kBackground)
        : width(w)
        , height(h)
        , store(static_cast<size_t>((w + 2) * (h + 2)), kGuard)
    {
        target.pixels = store.data() + (w + 2) + 1;
        target.stride = w + 2;
        target.width = w;
        target.height = h;
        target.clip = ZeRect{0, 0, w - 1, h - 1};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                target.At(x, y) = fill;
    }

    uint32_t At(int32_t x, int32_t y) const { return target.At(x, y); }
    uint32_t& At(int32_t x, int32_t y) { return target.At(x, y); }

    /// Empty while the guard frame is intact; otherwise where the first written guard pixel is.
    std::string GuardDamage() const
    {
        for (int32_t y = -1; y <= height; ++y)
            for (int32_t x = -1; x <= width; ++x)
                if ((x < 0 || y < 0 || x >= width || y >= height) &&
                    store[static_cast<size_t>((y + 1) * (width + 2) + x + 1)] != kGuard)
                    return "guard pixel written at " + std::to_string(x) + "," + std::to_string(y);
        return std::string();
    }

    bool GuardIntact() const { return GuardDamage().empty(); }

    /// The image as rows of '.' (still fill) and '#' (changed).
    std::string Map(uint32_t fill = kBackground) const
    {
        std::string map;
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
                map += At(x, y) == fill ? '.' : '#';
            map += '\n';
        }
        return map;
    }
};

/// A source of w x h pixels, as a raw view framed by guard pixels of a colour no test uses, and as
/// a ZeBitmap with the same pixels for the reference samplers.
struct GuardedSource
{
    static constexpr uint32_t kSourceGuard = 0xFF00FF00u;
    int32_t width;
    int32_t height;
    std::vector<uint32_t> store;
    ZeKernelSource view;
    ZeBitmap bitmap;

    GuardedSource(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , store(static_cast<size_t>((w + 2) * (h + 2)), kSourceGuard)
        , bitmap(w, h)
    {
        view.pixels = store.data() + (w + 2) + 1;
        view.stride = w + 2;
        view.width = w;
        view.height = h;
    }

    void Set(int32_t x, int32_t y, uint32_t p)
    {
        store[static_cast<size_t>((y + 1) * (width + 2) + x + 1)] = p;
        bitmap.GetPixels()[y * width + x] = p;
    }
    uint32_t At(int32_t x, int32_t y) const { return bitmap.GetPixels()[y * width + x]; }

    void Randomise(std::mt19937& random)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                uint32_t p = static_cast<uint32_t>(random());
                switch (random() % 4) // plenty of fully opaque and fully transparent pixels
                {
                case 0: p |= 0xFF000000u; break;
                case 1: p &= 0x00FFFFFFu; break;
                default: break;
                }
                Set(x, y, p);
            }
    }
};
/// A random integer in [lo, hi].
inline int32_t RandomIn(std::mt19937& random, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(random);
}

/// Gives two targets of one size the same random pixels (about a quarter of them with alpha 0) and
/// the same random clip rectangle (empty at times); returns the clip rectangle.
inline ZeRect RandomiseAlike(GuardedTarget& fast, GuardedTarget& slow, std::mt19937& random)
{
    const int32_t w = fast.width, h = fast.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            fast.At(x, y) = slow.At(x, y) =
                static_cast<uint32_t>(random()) & (RandomIn(random, 0, 3) ? ~0u : 0xFFFFFFu);
    const ZeRect clip{RandomIn(random, 0, w - 1), RandomIn(random, 0, h - 1), RandomIn(random, -1, w - 1),
                      RandomIn(random, -1, h - 1)};
    fast.target.clip = slow.target.clip = clip;
    return clip;
}

/// A random colour whose alpha is 0, 255 or a random value between.
inline ZeColor RandomColour(std::mt19937& random)
{
    const uint8_t alphas[] = {0, 255, static_cast<uint8_t>(RandomIn(random, 1, 254))};
    ZeColor colour = ZeColor::FromUInt32(static_cast<uint32_t>(random()));
    colour.a = alphas[RandomIn(random, 0, 2)];
    return colour;
}
} // namespace ze::test
