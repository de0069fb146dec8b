// ZeBitmap copy kernels: stretched and rotated copies, box-blur passes and the horizontal mirror.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeBitmapRows.h"
#include "graphics/ZeBitmapStretch_Internal.h"
#include "graphics/ZeImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{

// Rounds a non-negative float below 2^23 to the nearest integer, ties to even: adding and removing
// 2^23 leaves no fraction bits, and the default rounding mode is to nearest even. Larger values are
// integers already. Unlike nearbyintf this needs no library call on a baseline x86-64 build.
inline float RoundEvenNonNegative(float v) noexcept
{
    constexpr float kShift = 8388608.0f; // 2^23
    return v < kShift ? (v + kShift) - kShift : v;
}

// The same for doubles below 2^52.
inline double RoundEvenNonNegative(double v) noexcept
{
    constexpr double kShift = 4503599627370496.0; // 2^52
    return v < kShift ? (v + kShift) - kShift : v;
}

// A double truncated towards zero into the int64 range that the clipping uses; not-a-number gives 0.
inline int64_t TruncateWide(double v) noexcept
{
    constexpr double kLimit = 4.0e18;
    if (!(v == v))
        return 0;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

inline int32_t Narrow(int64_t v) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The bilinear mix of SampleBilinear, repeated here so that the stretch loop inlines it: P weighted
// 255 - w and Q weighted w per byte, w = 0 and 255 exact, else (Q * w + P * (255 - w)) >> 8. The
// differential tests hold the two to the same bytes.
inline uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) noexcept
{
    // The ends are selected rather than branched to: within a row the weights vary from pixel to
    // pixel, and the selects compile to conditional moves. w is at most 255.
    const uint32_t iw = 255 - w;
    const uint32_t rb = (((q & 0x00FF00FFu) * w + (p & 0x00FF00FFu) * iw) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((q >> 8) & 0x00FF00FFu) * w + ((p >> 8) & 0x00FF00FFu) * iw)) & 0xFF00FF00u;
    const uint32_t mixed = rb | ag;
    const uint32_t end = w == 0 ? p : q;
    return w == 0 || w == 255 ? end : mixed;
}

// The bilinear cell of one coordinate as SampleBilinear finds it: the coordinate clamped into
// [0, count - 1], its cell start (at most count - 2) and the 8-bit weight of the fraction.
struct Cell
{
    int32_t start;
    uint32_t weight;
};

inline Cell BilinearCell(float v, int32_t count) noexcept
{
    const float last = static_cast<float>(count - 1);
    if (!(v >= 0.0f))
        v = 0.0f;
    else if (v > last)
        v = last;
    int32_t start = static_cast<int32_t>(v);
    if (start >= count - 1)
        start = count - 2;
    const float weight = RoundEvenNonNegative((v - static_cast<float>(start)) * 255.0f);
    return Cell{start, static_cast<uint32_t>(weight)};
}

// SampleBilinear of a true-colour source of at least 2 x 2 pixels, inlined.
inline uint32_t Bilinear(const uint32_t* pixels, int32_t width, int32_t height, float x, float y) noexcept
{
    const Cell column = BilinearCell(x, width);
    const Cell row = BilinearCell(y, height);
    const uint32_t* p = pixels + static_cast<int64_t>(row.start) * width + column.start;
    const uint32_t upper = Mix(p[0], p[1], column.weight);
    const uint32_t lower = Mix(p[width], p[width + 1], column.weight);
    return Mix(upper, lower, row.weight);
}

// The nearest source index of a coordinate: rounded to the nearest integer (ties to even) and kept
// inside 0..count - 1.
inline int32_t NearestIndex(float coordinate, int32_t count) noexcept
{
    if (!(coordinate > 0.0f))
        return 0;
    const float rounded = RoundEvenNonNegative(coordinate);
    return rounded >= static_cast<float>(count - 1) ? count - 1 : static_cast<int32_t>(rounded);
}

// alpha' = (alpha + 1) * opacity >> 8; opacity 255 leaves every alpha as it is.
inline uint32_t ScaleAlpha(uint32_t pixel, uint32_t opacity) noexcept
{
    if (opacity == 255)
        return pixel;
    const uint32_t alpha = (((pixel >> 24) + 1) * opacity) >> 8;
    return (pixel & 0x00FFFFFFu) | alpha << 24;
}

// ---- Box blur ----

// rint(sum * (1 / n)) in double precision, ties to even, as the running sums produce them.
inline uint8_t BlurOutput(int64_t sum, double inverse) noexcept
{
    const double value = RoundEvenNonNegative(static_cast<double>(sum) * inverse);
    return static_cast<uint8_t>(value >= 255.0 ? 255 : value);
}

// Box-blurs one line of count samples of Channels bytes each, spaced step bytes apart, from source
// to target. The window of position k is k - radius .. k + radius with indices clamped to the line,
// so any line length works: the running sum starts as the window of position -1 and each step adds
// the entering sample and drops the leaving one.
template <int Channels>
void BlurLine(const uint8_t* source, uint8_t* target, int64_t count, int64_t step, int64_t radius,
              double inverse) noexcept
{
    int64_t sums[Channels];
    const uint8_t* first = source;
    const uint8_t* last = source + (count - 1) * step;
    // Window of position -1: indices -radius-1 .. radius-1, that is radius + 1 copies of the first
    // sample, the samples 0 .. radius-1 that exist, and copies of the last for the rest.
    const int64_t present = std::min(radius, count);
    for (int c = 0; c < Channels; ++c)
    {
        int64_t sum = (radius + 1) * first[c] + (radius - present) * last[c];
        uint32_t inner = 0;
        // At most 2^24 samples per block, so a 32-bit partial sum cannot overflow.
        for (int64_t j = 0; j < present;)
        {
            const int64_t end = std::min(present, j + (int64_t{1} << 24));
            inner = 0;
            for (; j < end; ++j)
                inner += source[j * step + c];
            sum += inner;
        }
        sums[c] = sum;
    }
    for (int64_t k = 0; k < count; ++k)
    {
        const int64_t enter = std::min(k + radius, count - 1);
        const int64_t leave = std::max<int64_t>(k - radius - 1, 0);
        const uint8_t* in = source + enter * step;
        const uint8_t* out = source + leave * step;
        uint8_t* to = target + k * step;
        for (int c = 0; c < Channels; ++c)
        {
            sums[c] += in[c] - out[c];
            to[c] = BlurOutput(sums[c], inverse);
        }
    }
}

template <int Channels>
void BlurRows(const uint8_t* source, uint8_t* target, int32_t width, int32_t height, int32_t radius) noexcept
{
    const int64_t rowBytes = static_cast<int64_t>(width) * Channels;
    if (radius <= 0)
    {
        std::memcpy(target, source, static_cast<size_t>(rowBytes * height));
        return;
    }
    const double inverse = 1.0 / (2.0 * radius + 1.0);
    for (int32_t y = 0; y < height; ++y)
        BlurLine<Channels>(source + y * rowBytes, target + y * rowBytes, width, Channels, radius, inverse);
}

// The vertical pass walks strips of columns down the image with the strip's running sums on the
// stack, so that it reads whole rows (cache-friendly) and allocates nothing.
template <int Channels>
void BlurColumns(const uint8_t* source, uint8_t* target, int32_t width, int32_t height, int32_t radius) noexcept
{
    const int64_t rowBytes = static_cast<int64_t>(width) * Channels;
    if (radius <= 0)
    {
        std::memcpy(target, source, static_cast<size_t>(rowBytes * height));
        return;
    }
    const double inverse = 1.0 / (2.0 * radius + 1.0);
    constexpr int64_t kStripBytes = 256;
    const int64_t r = radius;
    const int64_t count = height;
    const int64_t present = std::min(r, count);
    int64_t sums[kStripBytes];
    for (int64_t x0 = 0; x0 < rowBytes; x0 += kStripBytes)
    {
        const int64_t n = std::min(kStripBytes, rowBytes - x0);
        const uint8_t* first = source + x0;
        const uint8_t* last = source + (count - 1) * rowBytes + x0;
        for (int64_t i = 0; i < n; ++i)
            sums[i] = (r + 1) * first[i] + (r - present) * last[i];
        for (int64_t j = 0; j < present; ++j)
        {
            const uint8_t* row = source + j * rowBytes + x0;
            for (int64_t i = 0; i < n; ++i)
                sums[i] += row[i];
        }
        for (int64_t k = 0; k < count; ++k)
        {
            const uint8_t* in = source + std::min(k + r, count - 1) * rowBytes + x0;
            const uint8_t* out = source + std::max<int64_t>(k - r - 1, 0) * rowBytes + x0;
            uint8_t* to = target + k * rowBytes + x0;
            for (int64_t i = 0; i < n; ++i)
            {
                sums[i] += in[i] - out[i];
                to[i] = BlurOutput(sums[i], inverse);
            }
        }
    }
}

// Rows y1..lastRow of a stretched copy, with Sample(x coordinate, y coordinate, row index) giving
// each written pixel. Source points follow the stated formula sx1 + i * dx per column (a product
// rather than a running sum, so no rounding error builds up along a row).
template <typename T, typename Sample>
void StretchRows(T* target, int32_t targetWidth, const ze::detail::BitmapStretchSpan& span, Sample&& sample) noexcept
{
    for (int32_t y = span.y1; y <= span.lastRow; ++y)
    {
        const float sy = span.sy1 + static_cast<float>(y - span.y1) * span.dy;
        T* row = target + static_cast<int64_t>(y) * targetWidth;
        sample.BeginRow(sy);
        for (int32_t x = span.x1; x <= span.x2; ++x)
            row[x] = sample(span.sx1 + static_cast<float>(x - span.x1) * span.dx);
    }
}

} // namespace

// ---- Stretch clipping ----

bool ze::detail::ClipBitmapStretch(ZeRect& destination, const ZeRect& clip, int32_t sourceWidth, int32_t sourceHeight,
                                   float sx1, float sy1, float sx2, float sy2, BitmapStretchSpan& span) noexcept
{
    if (destination.x2 < destination.x1 || destination.y2 < destination.y1 || sx1 > sx2 || sy1 > sy2)
        return false;
    if (!std::isfinite(sx1) || !std::isfinite(sy1) || !std::isfinite(sx2) || !std::isfinite(sy2))
        return false;
    if (sourceWidth <= 0 || sourceHeight <= 0 || clip.IsEmpty())
        return false;

    int64_t x1 = destination.x1;
    int64_t y1 = destination.y1;
    int64_t x2 = destination.x2;
    const int64_t y2 = destination.y2;
    const float dx = x2 == x1 ? 0.0f : (sx2 - sx1) / static_cast<float>(x2 - x1);
    const float dy = y2 == y1 ? 0.0f : (sy2 - sy1) / static_cast<float>(y2 - y1);
    const float ix = dx == 0.0f ? 0.0f : 1.0f / dx;
    const float iy = dy == 0.0f ? 0.0f : 1.0f / dy;

    // Columns and rows cut on the left and at the top move the source start along.
    if (x1 < clip.x1)
    {
        sx1 += dx * static_cast<float>(clip.x1 - x1);
        x1 = clip.x1;
    }
    if (y1 < clip.y1)
    {
        sy1 += dy * static_cast<float>(clip.y1 - y1);
        y1 = clip.y1;
    }
    // A negative source start skips the destination pixels before source column 0.
    if (sx1 < 0.0f)
    {
        x1 += TruncateWide(static_cast<double>(-sx1) * ix);
        sx1 = 0.0f;
    }
    if (sy1 < 0.0f)
    {
        y1 += TruncateWide(static_cast<double>(-sy1) * iy);
        sy1 = 0.0f;
    }
    if (x2 > clip.x2)
    {
        sx2 -= dx * static_cast<float>(x2 - clip.x2);
        x2 = clip.x2;
    }
    int64_t lastRow = y2;
    if (y2 > clip.y2)
    {
        sy2 -= dy * static_cast<float>(y2 - clip.y2);
        lastRow = clip.y2;
    }
    // A source end at or past the source's size stops at the last column or row it reaches.
    if (sx2 >= static_cast<float>(sourceWidth))
        x2 = x1 + TruncateWide((static_cast<double>(sourceWidth) - 1.0 - sx1) * ix);
    if (sy2 >= static_cast<float>(sourceHeight))
        lastRow = y1 + TruncateWide((static_cast<double>(sourceHeight) - 1.0 - sy1) * iy);
    else
        lastRow = std::min<int64_t>(y2, clip.y2);

    // The source-end rules only ever shorten the span in exact arithmetic; the bound keeps float
    // rounding from carrying it past the clip rectangle.
    x2 = std::min<int64_t>(x2, clip.x2);
    lastRow = std::min<int64_t>(lastRow, clip.y2);

    destination.x1 = Narrow(x1);
    destination.y1 = Narrow(y1);
    destination.x2 = Narrow(x2);
    if (x2 < x1 || lastRow < y1)
        return false;

    span.x1 = static_cast<int32_t>(x1);
    span.y1 = static_cast<int32_t>(y1);
    span.x2 = static_cast<int32_t>(x2);
    span.lastRow = static_cast<int32_t>(lastRow);
    span.sx1 = sx1;
    span.sy1 = sy1;
    span.dx = dx;
    span.dy = dy;
    return true;
}

// ---- ZeBitmap kernels ----

void ZeBitmap::StretchCopy(ZeRect& destination, const ZeBitmap& source, float sx1, float sy1, float sx2, float sy2,
                           ZeColor color, int32_t quality) noexcept
{
    // A bitmap stretched onto itself would read pixels it has already written: refused.
    if (m_paletteMode || IsEmpty() || &source == this)
        return;
    ze::detail::BitmapStretchSpan span;
    if (!ze::detail::ClipBitmapStretch(destination, GetClipRect(), source.GetWidth(), source.GetHeight(), sx1, sy1, sx2,
                                       sy2, span))
        return;

    const uint32_t opacity = color.a;
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    const bool nearest = (quality != kQualityBilinear && quality != kQualityBicubic) || width < 2 || height < 2;
    uint32_t* target = GetPixels();

    if (nearest)
    {
        struct NearestSample
        {
            const ZeBitmap& source;
            int32_t width;
            int32_t height;
            uint32_t opacity;
            int32_t row = 0;
            void BeginRow(float sy) { row = NearestIndex(sy, height); }
            uint32_t operator()(float sx) const
            {
                return ScaleAlpha(source.PixelWord(NearestIndex(sx, width), row), opacity);
            }
        };
        StretchRows(target, GetWidth(), span, NearestSample{source, width, height, opacity});
    }
    else if (quality == kQualityBilinear && !source.m_paletteMode)
    {
        // SampleBilinear of a true-colour source of at least 2 x 2 pixels, a strip of columns at a
        // time: each source row's horizontal mixes are made once per strip (the same bytes as pixel
        // by pixel), then the opacity.
        const uint32_t* pixels = source.GetPixels();
        const int64_t targetWidth = GetWidth();
        for (int32_t x0 = span.x1; x0 <= span.x2; x0 += ZeBilinearStrip::kColumns)
        {
            const int32_t count = std::min(ZeBilinearStrip::kColumns, span.x2 - x0 + 1);
            ZeBilinearStrip strip(pixels, width, width, height, span.sx1, span.dx, x0 - span.x1, count);
            for (int32_t y = span.y1; y <= span.lastRow; ++y)
            {
                uint32_t* out = target + y * targetWidth + x0;
                const uint32_t* samples = strip.Sample(span.sy1 + static_cast<float>(y - span.y1) * span.dy, out);
                if (samples != out)
                    std::memcpy(out, samples, static_cast<size_t>(count) * sizeof(uint32_t));
                if (opacity != 255)
                    for (int32_t i = 0; i < count; ++i)
                        out[i] = ScaleAlpha(out[i], opacity);
            }
        }
    }
    else if (quality == kQualityBicubic && !source.m_paletteMode)
    {
        // SampleBicubic a row at a time through the vector row sampler, then the opacity.
        const uint32_t* pixels = source.GetPixels();
        const int64_t targetWidth = GetWidth();
        const int32_t count = span.x2 - span.x1 + 1;
        for (int32_t y = span.y1; y <= span.lastRow; ++y)
        {
            uint32_t* out = target + y * targetWidth + span.x1;
            bicubicRow(out, count, pixels, width, width, height, span.sx1, span.dx, 0,
                       span.sy1 + static_cast<float>(y - span.y1) * span.dy);
            if (opacity != 255)
                for (int32_t i = 0; i < count; ++i)
                    out[i] = ScaleAlpha(out[i], opacity);
        }
    }
    else
    {
        struct FilterSample
        {
            const ZeBitmap& source;
            bool bicubic;
            uint32_t opacity;
            float sy = 0.0f;
            void BeginRow(float y) { sy = y; }
            uint32_t operator()(float sx) const
            {
                const ZeColor c = bicubic ? source.SampleBicubic(sx, sy) : source.SampleBilinear(sx, sy);
                return ScaleAlpha(c.ToUInt32(), opacity);
            }
        };
        StretchRows(target, GetWidth(), span, FilterSample{source, quality == kQualityBicubic, opacity});
    }
    SetModified();
}

void ZeBitmap::RotatedCopy(ZeRect& destination, const ZeBitmap& source, float sx1, float sy1, float sx2, float sy2,
                           float angle, ZeColor color) noexcept
{
    if (m_paletteMode || IsEmpty() || source.IsEmpty() || &source == this || destination.IsEmpty())
        return;
    if (!std::isfinite(sx1) || !std::isfinite(sy1) || !std::isfinite(sx2) || !std::isfinite(sy2) ||
        !std::isfinite(angle))
        return;

    // Steps from the rectangle as given; a one-pixel-wide or -high rectangle has step 0 rather than
    // a division by zero.
    const int64_t originX = destination.x1;
    const int64_t originY = destination.y1;
    const int64_t spanX = static_cast<int64_t>(destination.x2) - destination.x1;
    const int64_t spanY = static_cast<int64_t>(destination.y2) - destination.y1;
    const float dx = spanX == 0 ? 0.0f : (sx2 - sx1) / static_cast<float>(spanX);
    const float dy = spanY == 0 ? 0.0f : (sy2 - sy1) / static_cast<float>(spanY);
    const float cx = (sx1 + sx2) / 2.0f;
    const float cy = (sy1 + sy2) / 2.0f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);

    if (ClipRect(destination))
        return;

    const uint32_t opacity = color.a;
    const int32_t width = GetWidth();
    uint32_t* pixels = GetPixels();
    const int32_t sourceWidth = source.GetWidth();
    const int32_t sourceHeight = source.GetHeight();
    const uint32_t* in = source.GetPixels();
    const bool inlineSample = in != nullptr && sourceWidth >= 2 && sourceHeight >= 2;
    if (inlineSample && static_cast<int64_t>(sourceWidth) * sourceHeight < (int64_t{1} << 31))
    {
        // The source points of a row piece, then all their samples at once through the vector
        // sampler; the points inside the source rectangle are written. The same bytes as pixel by pixel.
        constexpr int32_t kPiece = 256;
        float xs[kPiece], ys[kPiece];
        uint32_t samples[kPiece];
        for (int32_t y = destination.y1; y <= destination.y2; ++y)
        {
            const float v = sy1 + static_cast<float>(y - originY) * dy - cy;
            uint32_t* row = pixels + static_cast<int64_t>(y) * width;
            for (int32_t x0 = destination.x1; x0 <= destination.x2; x0 += kPiece)
            {
                const int32_t n = std::min(kPiece, destination.x2 - x0 + 1);
                for (int32_t i = 0; i < n; ++i)
                {
                    const float u = sx1 + static_cast<float>(x0 + i - originX) * dx - cx;
                    xs[i] = u * c - v * s + cx;
                    ys[i] = u * s + v * c + cy;
                }
                bilinearPoints(samples, n, xs, ys, in, sourceWidth, sourceWidth, sourceHeight);
                for (int32_t i = 0; i < n; ++i)
                    if (xs[i] >= sx1 && xs[i] <= sx2 && ys[i] >= sy1 && ys[i] <= sy2)
                        row[x0 + i] = ScaleAlpha(samples[i], opacity);
            }
        }
        SetModified();
        return;
    }
    for (int32_t y = destination.y1; y <= destination.y2; ++y)
    {
        const float v = sy1 + static_cast<float>(y - originY) * dy - cy;
        uint32_t* row = pixels + static_cast<int64_t>(y) * width;
        for (int32_t x = destination.x1; x <= destination.x2; ++x)
        {
            const float u = sx1 + static_cast<float>(x - originX) * dx - cx;
            const float px = u * c - v * s + cx;
            const float py = u * s + v * c + cy;
            if (px >= sx1 && px <= sx2 && py >= sy1 && py <= sy2)
                row[x] = ScaleAlpha(inlineSample ? Bilinear(in, sourceWidth, sourceHeight, px, py)
                                                 : source.SampleBilinear(px, py).ToUInt32(),
                                    opacity);
        }
    }
    SetModified();
}

void ZeBitmap::BoxBlurH(ZeBitmap& destination, int32_t radius) const noexcept
{
    if (&destination == this || m_paletteMode || destination.m_paletteMode || IsEmpty() ||
        destination.GetWidth() != GetWidth() || destination.GetHeight() != GetHeight())
        return;
    BlurRows<4>(m_storage.get(), destination.m_storage.get(), GetWidth(), GetHeight(), radius);
    destination.SetModified();
}

void ZeBitmap::BoxBlurV(ZeBitmap& destination, int32_t radius) const noexcept
{
    if (&destination == this || m_paletteMode || destination.m_paletteMode || IsEmpty() ||
        destination.GetWidth() != GetWidth() || destination.GetHeight() != GetHeight())
        return;
    BlurColumns<4>(m_storage.get(), destination.m_storage.get(), GetWidth(), GetHeight(), radius);
    destination.SetModified();
}

void ZeBitmap::MirrorHorizontally() noexcept
{
    if (IsEmpty())
        return;
    const int32_t width = GetWidth();
    for (int32_t y = 0; y < GetHeight(); ++y)
    {
        if (m_paletteMode)
        {
            uint8_t* row = GetIndexPlane() + static_cast<int64_t>(y) * width;
            std::reverse(row, row + width);
        }
        else
        {
            uint32_t* row = GetRow(y);
            std::reverse(row, row + width);
        }
    }
    SetModified();
}
