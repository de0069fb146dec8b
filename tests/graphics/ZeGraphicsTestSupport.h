// Helpers shared by the raster tests: small bitmaps from word tables and an object that counts deletions.
#pragma once

#include "core/ZeObject.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace ze::test
{

/// A true-colour bitmap of width x height whose pixels are the given 0xAARRGGBB words, row by row.
inline ZeBitmap MakeBitmap(int32_t width, int32_t height, const std::vector<uint32_t>& words)
{
    ZeBitmap bitmap(width, height);
    EXPECT_EQ(words.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < words.size(); ++i)
        bitmap.GetPixels()[i] = words[i];
    bitmap.ClearModified();
    return bitmap;
}

/// The pixels of a true-colour bitmap as words, row by row.
inline std::vector<uint32_t> Words(const ZeBitmap& bitmap)
{
    const uint32_t* pixels = bitmap.GetPixels();
    if (pixels == nullptr)
        return {};
    return std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
}

/// Counts its own deletions.
struct CountedObject : ZeObject
{
    explicit CountedObject(int& deaths)
        : deaths(deaths)
    {
    }
    ~CountedObject() override { ++deaths; }
    int& deaths;
};

} // namespace ze::test
