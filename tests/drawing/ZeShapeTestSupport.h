// Shared helpers of the shape-kernel tests: a recording plotter, random canvases and a replay of visits.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBlendModes.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "drawing/kernels/ZeKernelTarget.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace shapetest
{
/// One pixel handed to the blend operation, with its coverage byte, in visiting order.
struct Visit
{
    int32_t x;
    int32_t y;
    int32_t c;
    bool operator==(const Visit&) const = default;
};

inline std::string ToString(const std::vector<Visit>& visits)
{
    std::string text;
    for (const Visit& v : visits)
        text += "(" + std::to_string(v.x) + "," + std::to_string(v.y) + ")" + std::to_string(v.c) + " ";
    return text;
}

/// A plotter that records every pixel in order; full-coverage runs become visits of 255.
struct Recorder
{
    std::vector<Visit> visits;
    void Put(int32_t x, int32_t y, int32_t c) { visits.push_back({x, y, c & 255}); }
    void Run(int32_t y, int32_t x1, int32_t x2)
    {
        for (int32_t x = x1; x <= x2; ++x)
            visits.push_back({x, y, 255});
    }
    void Column(int32_t x, int32_t y1, int32_t y2)
    {
        for (int32_t y = y1; y <= y2; ++y)
            visits.push_back({x, y, 255});
    }
};

/// The coverage grid of rows y0..y1, columns x0..x1: "-" for an untouched pixel, else its byte
/// (the last one when visited twice); rows separated by " / ".
inline std::string Grid(const std::vector<Visit>& visits, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::map<std::pair<int32_t, int32_t>, int32_t> at;
    for (const Visit& v : visits)
        at[{v.x, v.y}] = v.c;
    std::string text;
    for (int32_t y = y0; y <= y1; ++y)
    {
        if (y != y0)
            text += " / ";
        for (int32_t x = x0; x <= x1; ++x)
        {
            if (x != x0)
                text += ' ';
            auto it = at.find({x, y});
            text += it == at.end() ? std::string("-") : std::to_string(it->second);
        }
    }
    return text;
}

/// An image of random pixels (alpha 0 included now and then) with a clip rectangle.
struct Canvas
{
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
    ZeKernelTarget target;

    Canvas(int32_t w, int32_t h, std::mt19937& random)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w) * static_cast<size_t>(h))
    {
        for (uint32_t& p : pixels)
        {
            p = random();
            if (random() % 8 == 0)
                p &= 0x00FFFFFFu;
        }
        target = ZeKernelTarget::Whole(pixels.data(), w, h);
    }
    Canvas(int32_t w, int32_t h, uint32_t fill)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill)
    {
        target = ZeKernelTarget::Whole(pixels.data(), w, h);
    }
};

/// Replays visits on a copy of the pixels as the reference does: clip test, then the mode's
/// operation with the effective alpha of the coverage byte.
inline void Replay(int32_t mode, std::vector<uint32_t>& pixels, int32_t width, const ZeRect& clip,
                   const std::vector<Visit>& visits, const ZeColor& colour)
{
    for (const Visit& v : visits)
    {
        if (v.x < clip.x1 || v.x > clip.x2 || v.y < clip.y1 || v.y > clip.y2)
            continue;
        uint32_t& p = pixels[static_cast<size_t>(v.y) * static_cast<size_t>(width) + static_cast<size_t>(v.x)];
        p = ZeApplyBlendOp(mode, p, colour.ToUInt32(), ZeCoverageAlpha(colour.a, v.c));
    }
}

/// "" when equal, else the first differing pixel with both values.
inline std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int32_t width)
{
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
        {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d): got %08X, want %08X", static_cast<int>(i % width),
                          static_cast<int>(i / width), got[i], want[i]);
            return text;
        }
    return "";
}

inline ZeColor RandomColour(std::mt19937& random)
{
    ZeColor c = ZeColor::FromUInt32(random());
    const uint32_t pick = random() % 4;
    if (pick == 0)
        c.a = 255;
    else if (pick == 1)
        c.a = 0;
    return c;
}

inline ZeRect RandomClip(std::mt19937& random, int32_t w, int32_t h)
{
    ZeRect clip{static_cast<int32_t>(random() % w), static_cast<int32_t>(random() % h), 0, 0};
    clip.x2 = clip.x1 + static_cast<int32_t>(random() % (w - clip.x1));
    clip.y2 = clip.y1 + static_cast<int32_t>(random() % (h - clip.y1));
    if (random() % 3 == 0)
        clip = ZeRect{0, 0, w - 1, h - 1};
    return clip;
}

inline int32_t RandomIn(std::mt19937& random, int32_t lo, int32_t hi)
{
    return lo + static_cast<int32_t>(random() % static_cast<uint32_t>(hi - lo + 1));
}
} // namespace shapetest
