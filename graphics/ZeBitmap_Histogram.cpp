// ZeBitmap histogram members: computing, painting one channel as bars, applying level tables.
#include "graphics/ZeBitmap.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "graphics/ZeHistogram.h"

#include <algorithm>
#include <cmath>

namespace
{

// Counts how often each channel value occurs, draws one channel's counts as bars, and maps pixel
// values through lookup tables. ComputeHistogram reads either mode, gathers bins and running
// totals in one pass and lets Finish derive the summary figures. PaintHistogram then depends on
// two of those, meanCount and largestCount, for its bar scale, so a channel must be finished
// before it is painted. ApplyLevels is independent of both and edits the palette or the pixels in
// place.
struct ChannelTotals
{
    int64_t sum = 0;
    // The extremes start crossed over, so the first value added replaces both.
    int32_t smallest = 255;
    int32_t largest = 0;

    void Add(int32_t v) noexcept
    {
        sum += v;
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
};

// Derives the summary figures from filled bins. The value channel comes without totals, so its
// smallest, largest and mean values stay as initialised.
void Finish(ZeHistogramChannel& channel, const ChannelTotals* totals, int64_t pixels) noexcept
{
    int64_t sum = 0;
    for (const int64_t count : channel.counts)
    {
        sum += count;
        channel.largestCount = std::max(channel.largestCount, count);
    }
    // This is the average number of pixels per bin, rounded down: 10000 pixels give 39. It is not
    // the average channel value, which is meanValue.
    channel.meanCount = sum / 256;
    if (totals != nullptr)
    {
        channel.smallestValue = static_cast<uint8_t>(totals->smallest);
        channel.largestValue = static_cast<uint8_t>(totals->largest);
        // The divisor is at least 1, so an image without pixels does not divide by zero.
        channel.meanValue = static_cast<uint8_t>(totals->sum / std::max<int64_t>(pixels, 1));
    }
}

} // namespace

void ZeBitmap::ComputeHistogram(ZeHistogram& histogram) const noexcept
{
    histogram = ZeHistogram{};
    ChannelTotals red, green, blue;
    const int64_t count = static_cast<int64_t>(GetWidth()) * GetHeight();
    const uint32_t* pixels = GetPixels();
    const ZeColor* palette = GetPalette();
    const uint8_t* indexes = GetIndexPlane();
    for (int64_t i = 0; i < count; ++i)
    {
        // A palette pointer decides the mode: indices are looked up there, otherwise the word is
        // read directly. Alpha is ignored, so transparent pixels count as well.
        const uint32_t word = palette != nullptr ? palette[indexes[i]].ToUInt32() : pixels[i];
        const int32_t r = (word >> 16) & 255;
        const int32_t g = (word >> 8) & 255;
        const int32_t b = word & 255;
        ++histogram.red.counts[r];
        ++histogram.green.counts[g];
        ++histogram.blue.counts[b];
        // The value bin is the brightest of the three channels: (10, 200, 30) counts under 200.
        ++histogram.value.counts[std::max({r, g, b})];
        red.Add(r);
        green.Add(g);
        blue.Add(b);
    }
    Finish(histogram.red, &red, count);
    Finish(histogram.green, &green, count);
    Finish(histogram.blue, &blue, count);
    Finish(histogram.value, nullptr, count);
}

void ZeBitmap::PaintHistogram(const ZeHistogramChannel& channel, ZeBitmap& target, const ZeRect& rect,
                              ZeColor color) noexcept
{
    // A rectangle narrower than two pixels would divide by zero below: nothing is drawn.
    if (channel.largestCount <= 0 || rect.x2 <= rect.x1 || target.IsPaletteMode() || target.IsEmpty())
        return;
    const ZeRect& clip = target.GetClipRect();
    const int64_t span = static_cast<int64_t>(rect.x2) - rect.x1;
    // The bar scale; with fewer than 256 pixels the mean count is 0, and the largest count takes its place.
    int64_t scale = std::min(4 * channel.meanCount, channel.largestCount);
    // With 4 * meanCount as the scale, one dominant bin does not flatten the rest. Bars above the
    // scale rise past rect.y1 and are stopped only by the clip rectangle.
    if (scale <= 0)
        scale = channel.largestCount;
    const uint32_t u = color.a;
    const uint32_t rgb = color.ToUInt32() & 0x00FFFFFFu;
    int64_t previousLast = 0;
    for (int64_t i = 0; i <= span; ++i)
    {
        // Spreads the 256 bins over the columns. With span 99, column 1 ends at 255 / 99 = 2 and
        // averages bins 0 to 2; column 2 ends at 5 and averages bins 2 to 5. From span 255 upwards
        // each column shows a single bin.
        const int64_t last = i * 255 / span;
        const int64_t first = previousLast;
        previousLast = last;
        int64_t g;
        if (first < last - 1)
        {
            int64_t sum = 0;
            for (int64_t v = first; v <= last; ++v)
                sum += channel.counts[v];
            g = sum / (last - first + 1);
        }
        else
        {
            g = channel.counts[last];
        }
        const int64_t x = rect.x1 + i;
        // Skipped only after previousLast has advanced, so clipping does not alter the bars that
        // remain visible.
        if (x < clip.x1 || x > clip.x2)
            continue;
        const double height =
            std::trunc(static_cast<double>(g) * static_cast<double>(rect.y2 - rect.y1) / static_cast<double>(scale));
        // A count of 10 at scale 40 over a height difference of 100 gives 25, so the bar runs from
        // rect.y2 - 25 to rect.y2. The clamp keeps the conversion to an integer defined.
        const int64_t top = static_cast<int64_t>(rect.y2) - static_cast<int64_t>(std::clamp(height, -4.0e9, 4.0e9));
        // The bottom row belongs to the bar, so even a count of 0 paints one pixel. Ordering top
        // and rect.y2 also covers an upside-down rectangle, whose bars grow downwards.
        const int64_t y1 = std::max<int64_t>(std::min<int64_t>(top, rect.y2), clip.y1);
        const int64_t y2 = std::min<int64_t>(std::max<int64_t>(top, rect.y2), clip.y2);
        for (int64_t y = y1; y <= y2; ++y)
        {
            uint32_t& p = target.GetRow(static_cast<int32_t>(y))[x];
            const uint32_t pa = p >> 24;
            // A transparent pixel has no colour worth mixing and takes the bar's colour and alpha
            // as they are.
            if (pa == 0)
            {
                p = rgb | u << 24;
                continue;
            }
            // Alphas add up to at most 255: 100 and 200 give 255.
            const uint32_t alpha = std::min<uint32_t>(pa + u, 255);
            uint32_t colour = p & 0x00FFFFFFu;
            if (u == 255)
            {
                colour = rgb;
            }
            else if (u != 0)
            {
                colour = 0;
                for (int32_t shift = 0; shift <= 16; shift += 8)
                {
                    const uint32_t pc = (p >> shift) & 255;
                    const uint32_t kc = (rgb >> shift) & 255;
                    colour |= ((pc * (255 - u) + kc * u) >> 8) << shift;
                }
            }
            p = colour | alpha << 24;
        }
    }
    target.SetModified();
}

// Maps the channels through three 256-byte tables laid out red, green, blue. In palette mode only
// the palette entries change, and dither has no effect; alpha is kept in both modes.
void ZeBitmap::ApplyLevels(const uint8_t (&tables)[768], int32_t dither) noexcept
{
    const uint8_t* red = tables;
    const uint8_t* green = tables + 256;
    const uint8_t* blue = tables + 512;
    if (ZeColor* palette = GetPalette())
    {
        for (int32_t i = 0; i < 256; ++i)
        {
            palette[i].r = red[palette[i].r];
            palette[i].g = green[palette[i].g];
            palette[i].b = blue[palette[i].b];
        }
    }
    else
    {
        uint32_t* pixels = GetPixels();
        const int64_t count = static_cast<int64_t>(GetWidth()) * GetHeight();
        const int64_t n = std::max(dither, 0);
        int64_t d = 0;
        for (int64_t i = 0; i < count; ++i)
        {
            const uint32_t p = pixels[i];
            // The offset is added after the lookup, so the table index stays within 0 to 255 and
            // only the result needs clamping. All three channels share one offset.
            const int64_t r = std::clamp<int64_t>(d + red[(p >> 16) & 255], 0, 255);
            const int64_t g = std::clamp<int64_t>(d + green[(p >> 8) & 255], 0, 255);
            const int64_t b = std::clamp<int64_t>(d + blue[p & 255], 0, 255);
            pixels[i] = (p & 0xFF000000u) | static_cast<uint32_t>(r << 16 | g << 8 | b);
            // Draws the offset for the next pixel, so the first one gets none. A dither of 2 gives
            // Next() % 5 - 2, that is -2 to 2; with 0 no random number is consumed.
            if (n > 0)
                d = static_cast<int64_t>(ZeGlobalRandom::Next() % static_cast<uint64_t>(2 * n + 1)) - n;
        }
    }
    SetModified();
}
