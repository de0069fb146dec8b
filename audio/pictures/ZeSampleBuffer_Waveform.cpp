// ZeSampleBuffer::PaintWaveform: min–max spans per pixel for long ranges, anti-aliased lines for short ones.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/pictures/ZeWaveformPeaks.h"
#include "core/ZeException.h"
#include "drawing/ZeAntialiasedLines.h"
#include "graphics/ZeBitmap.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

// Lowest alpha a touched pixel ends with, shared by the spans and the anti-aliased lines so both
// drawing modes look equally solid.
constexpr uint8_t kAlphaFloor = 240;

// The value coordinate of a scaled value, truncated toward zero and kept inside the int range.
int32_t ValueCoordinate(double scaled, double max, double g) noexcept
{
    // max lands on 0 and min on the full size, one past the last pixel: with max 1, min -1 and 200
    // pixels, 1 gives 0, 0 gives 100 and -1 gives 200.
    const double c = (max - scaled) * g;
    // Written as a negated test so that NaN is caught here too; casting NaN or an out-of-range
    // double to int is undefined.
    if (!(c > -1e9))
        return -1000000000;
    if (c > 1e9)
        return 1000000000;
    return static_cast<int32_t>(c);
}

/// ZeBitmap::BlendPixel of colour at full extra alpha on count pixels step apart from pixel, each
/// pixel's alpha raised to the floor after its blend.
void BlendSpan(ZeColor colour, uint32_t* pixel, int64_t step, int32_t count) noexcept
{
    const uint32_t a = ((colour.a + 1u) * 255u) >> 8;
    const uint8_t channels[3] = {colour.b, colour.g, colour.r};
    for (int32_t n = 0; n < count; ++n, pixel += step)
    {
        uint8_t* p = reinterpret_cast<uint8_t*>(pixel);
        // A fully transparent pixel holds no colour worth mixing, so it takes the new one
        // undiluted.
        if (p[3] == 0)
        {
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = static_cast<uint8_t>(a);
        }
        else if (a != 0)
        {
            for (int32_t i = 0; i < 3; ++i)
            {
                // Even an opaque colour covers only half: 200 over 100 gives 150. The 255 case is
                // separate because the shift by 8 would turn that 150 into 149.
                const uint32_t mean = (channels[i] + p[i]) >> 1;
                p[i] = static_cast<uint8_t>(a == 255 ? mean : (mean * a + (255 - a) * p[i]) >> 8);
            }
        }
        p[3] = std::max(p[3], kAlphaFloor);
    }
}

} // namespace

// Scales 1 to 4 drop the sign, so PaintWaveform must treat spans that cross zero specially; other
// values pass x through unchanged.
float ZeSampleBuffer::WaveformScale(float x, int32_t scale) noexcept
{
    switch (scale)
    {
    case 1: return std::fabs(x);
    case 2: return x * x;
    case 3:
        // The factor is 1 / ln(10000), so the curve reaches 0 exactly at the 1e-4 cutoff, which
        // also keeps log away from zero; 0.01 gives 0.5.
        return std::fabs(x) >= 1e-4f ? static_cast<float>(1.0 + std::log(std::fabs(x)) * 0.10857362047581297) : 0.0f;
    case 4:
        return std::fabs(x) >= 1e-6f ? static_cast<float>(1.0 + std::log(std::fabs(x)) * 0.07238241365054197) : 0.0f;
    default: return x;
    }
}

// Overlays the channels on the same area, later ones on top. The range first to last is inclusive
// and must lie inside the buffer, and max must differ from min because the pixel scale divides by
// their difference.
void ZeSampleBuffer::PaintWaveform(ZeBitmap& bitmap, bool vertical, int32_t first, int32_t last, double min, double max,
                                   ZeColor colourEven, ZeColor colourOdd, int32_t scale,
                                   const ZeWaveformPeaks* peaks) const
{
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || bitmap.GetPixels() == nullptr)
        throw ZeException("", "Bitmap is not initialized.");
    if (m_length <= 0 || last < first)
        return;
    const int32_t timeSize = vertical ? bitmap.GetHeight() : bitmap.GetWidth();
    const int32_t valueSize = vertical ? bitmap.GetWidth() : bitmap.GetHeight();
    const int64_t count = static_cast<int64_t>(last) - first + 1;
    const double g = valueSize / (max - min);
    const ZeRect clip = bitmap.GetClipRect();
    const int32_t timeClipLow = vertical ? clip.y1 : clip.x1;
    const int32_t timeClipHigh = vertical ? clip.y2 : clip.x2;
    const int32_t valueClipLow = vertical ? clip.x1 : clip.y1;
    const int32_t valueClipHigh = vertical ? clip.x2 : clip.y2;
    auto coordinate = [&](float v) { return ValueCoordinate(WaveformScale(v, scale), max, g); };
    // Peaks built for another buffer are ignored, and the samples are scanned directly instead.
    const bool usePeaks = peaks && peaks->IsBuiltFor(*this);

    for (int32_t c = 0; c < m_channels; ++c)
    {
        const float* samples = GetChannel(c) + first;
        const ZeColor colour = (c & 1) ? colourOdd : colourEven;
        const ZeAntialiasedLineColor lineColour{colour, kAlphaFloor};
        if (count > timeSize)
        {
            int64_t k = 0;
            float previousLow = 0.0f, previousHigh = 0.0f;
            for (int32_t p = 0; p < timeSize; ++p)
            {
                // Exclusive end of this pixel's samples. Ten samples on four pixels end at 2, 5, 7
                // and 10, so none is skipped or read twice; the product needs 64 bits.
                const int64_t n = (static_cast<int64_t>(p) + 1) * count / timeSize;
                float lo = 0.0f, hi = 0.0f;
                if (n > k && usePeaks)
                    peaks->GetRange(c, first + k, first + n, lo, hi);
                else if (n > k)
                    minMaxFloat(samples + k, static_cast<int32_t>(n - k), &lo, &hi);
                k = n;
                lo = std::max(lo, -1.0f);
                hi = std::min(hi, 1.0f);
                // Each span reaches the neighbouring one, so steep signals draw without gaps.
                const float joinedLow = std::min(lo, previousHigh);
                // previousLow still belongs to the pixel before. After 0.1 to 0.3, a span of 0.6
                // to 0.8 becomes 0.3 to 0.8. The zero start values make the first span touch zero.
                const float joinedHigh = std::max(hi, previousLow);
                previousLow = joinedLow;
                previousHigh = joinedHigh;
                int32_t end1, end2;
                // A rectified span crossing zero contains magnitude 0, which its two ends alone
                // would miss: -0.5 to 0.2 is drawn from 0.5 down to the last pixel.
                if (scale != 0 && joinedLow < 0.0f && joinedHigh > 0.0f)
                {
                    end1 = coordinate(std::max(-joinedLow, joinedHigh));
                    end2 = valueSize - 1;
                }
                else
                {
                    end1 = coordinate(joinedHigh);
                    end2 = coordinate(joinedLow);
                }
                // Vertical drawing runs time from the bottom up.
                const int32_t time = vertical ? timeSize - 1 - p : p;
                // Skipped only after the join state is updated, so the first visible pixel still
                // connects to its clipped neighbour.
                if (time < timeClipLow || time > timeClipHigh)
                    continue;
                // The ends may come in either order, since rectifying a negative span reverses
                // them.
                const int32_t from = std::max(std::min(end1, end2), valueClipLow);
                const int32_t to = std::min(std::max(end1, end2), valueClipHigh);
                if (from <= to)
                {
                    const int64_t width = bitmap.GetWidth();
                    uint32_t* start =
                        vertical ? bitmap.GetPixels() + time * width + from : bitmap.GetPixels() + from * width + time;
                    BlendSpan(colour, start, vertical ? 1 : width, to - from + 1);
                }
            }
        }
        else if (count == 1)
        {
            // A lone sample becomes a level line; the branch below would divide by count - 1,
            // which is zero here.
            const int32_t v = coordinate(samples[0]);
            if (vertical)
                DrawAntialiasedLine(bitmap, ZePoint{v, 0}, ZePoint{v, timeSize}, lineColour);
            else
                DrawAntialiasedLine(bitmap, ZePoint{0, v}, ZePoint{timeSize, v}, lineColour);
        }
        else
        {
            // The pen starts at mid-height, so the first line leads from there to the first
            // sample.
            ZePoint pen = vertical ? ZePoint{valueSize / 2, timeSize - 1} : ZePoint{0, valueSize / 2};
            for (int64_t i = 0; i < count; ++i)
            {
                const int32_t v = coordinate(samples[i]);
                ZePoint point;
                // Spreads the samples edge to edge: five over 100 pixels fall at 0, 25, 50, 75 and
                // 100, mirrored when vertical.
                if (vertical)
                    point = ZePoint{v, static_cast<int32_t>((count - 1 - i) * timeSize / (count - 1))};
                else
                    point = ZePoint{static_cast<int32_t>(i * timeSize / (count - 1)), v};
                if (point.x == pen.x && point.y == pen.y)
                    continue;
                DrawAntialiasedLine(bitmap, pen, point, lineColour);
                pen = point;
            }
            bitmap.SetPen(pen);
        }
    }
}
