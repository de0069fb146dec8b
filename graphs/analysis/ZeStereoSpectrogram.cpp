/*
 * Turns the analysed points of one channel into a colour picture and draws the crest density over
 * it. Each point value picks a place on a ramp from black over blue and green to red, and the
 * curve is drawn last so that it lies on top of the colours.
 */
#include "graphs/analysis/ZeStereoSpectrogram.h"

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "drawing/ZeAntialiasedLines.h"
#include "graphics/ZeBitmap.h"
#include "networks/analysis/ZeStereoFeatureExtractor.h"

#include <algorithm>
#include <cmath>

void ZeRenderStereoSpectrogram(const ZeStereoFeatures& features, int32_t channel, ZeBitmap& bitmap)
{
    bitmap.SetSize(features.activeFrames, ZeStereoFeatureFrame::kPoints);
    if (features.activeFrames < 1)
        return;
    bitmap.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    static constexpr ZeColor kStops[4] = {ZeColor::FromRGBA(0, 0, 0, 255), ZeColor::FromRGBA(0, 0, 255, 255),
                                          ZeColor::FromRGBA(0, 255, 0, 255), ZeColor::FromRGBA(255, 0, 0, 255)};
    const auto& frames = features.channels[channel].frames;
    const int32_t columns = std::min(features.activeFrames, static_cast<int32_t>(frames.size()));
    uint32_t* pixels = bitmap.GetPixels();
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < ZeStereoFeatureFrame::kPoints; ++j)
        {
            const float v = frames[i]->points[ZeStereoFeatureFrame::kPoints - 1 - j];
            // The squared value spans three ramp segments: 0.25 gives f = 0.25, a quarter of the
            // way from black to blue, 0.5 gives exactly blue, and from about 0.87 upwards the
            // colour stays red.
            const float f = std::max(std::min(4.0f * v * v, 3.0f), 0.0f);
            // f = 3 has to stay in segment 2, where l becomes 255, because kStops[g + 1] may not
            // pass the last stop.
            const int32_t g = std::min(static_cast<int32_t>(f), 2);
            const int32_t l = static_cast<int32_t>(std::lround((f - g) * 255.0f));
            ZeColor c = kStops[g];
            // The blend shifts by 8 instead of dividing by 255, so a full component would come out
            // as 254; the pure stops are taken as they are.
            if (l == 255)
                c = kStops[g + 1];
            else if (l > 0)
            {
                const ZeColor& p = kStops[g];
                const ZeColor& q = kStops[g + 1];
                c.b = static_cast<uint8_t>(((255 - l) * p.b + l * q.b) >> 8);
                c.g = static_cast<uint8_t>(((255 - l) * p.g + l * q.g) >> 8);
                c.r = static_cast<uint8_t>(((255 - l) * p.r + l * q.r) >> 8);
                c.a = static_cast<uint8_t>(((255 - l) * p.a + l * q.a) >> 8);
            }
            pixels[static_cast<size_t>(j) * features.activeFrames + i] = c.ToUInt32();
        }
    ZeArray<ZePointD> curve;
    for (int32_t i = 0; i < columns; ++i)
        curve.Add(ZePointD{double(i), 512.0 - 512.0 * std::clamp(frames[i]->crestDensity, 0.0, 1.0)});
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255, 255);
    for (int32_t dy = -1; dy <= 1; ++dy)
        DrawSplatPolyline(bitmap, curve, ZePoint{0, dy}, white);
}
