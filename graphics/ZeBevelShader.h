// ZeBevelShader, ZeGradientBevelShader, ZeLinearGradient: per-pixel shading of bevelled rounded rectangles.
#pragma once

#include "core/ZeColor.h"
#include "graphics/ZeRoundRectShape.h"

#include <cstdint>
#include <functional>

class ZeBitmap;

/// A curve evaluated at a value from 0 to 1 (the editor binds its envelope curves here).
using ZeShadingCurve = std::function<double(double)>;

/// A linear gradient from (x0, y0) along (kx, ky): t = (p - origin) . k, cut to 0 below 0 and to 1
/// at limit and above, scaled by scale in between; the colour is first mixed toward second by
/// rint(t x 255). The editor sets limit = kx² + ky² and scale = 1 / limit. A plain value.
struct ZeLinearGradient
{
    double x0 = 0.0;
    double y0 = 0.0;
    ZeColor first;
    ZeColor second;
    double scale = 0.0;
    double limit = 0.0;
    double kx = 0.0;
    double ky = 0.0;

    ZeColor GetColor(double x, double y) const noexcept { return GetMix(GetWeight(x, y)); }
    /// The mixing weight of point (x, y), 0 (first) to 255 (second).
    int32_t GetWeight(double x, double y) const noexcept { return GetWeightAt(GetRowTerm(y) + (x - x0) * kx); }
    /// (y - y0) x ky: the part of t that stays the same along a row.
    double GetRowTerm(double y) const noexcept { return (y - y0) * ky; }
    /// The weight of t (cut and scaled as above).
    int32_t GetWeightAt(double t) const noexcept
    {
        if (t >= limit)
            return 255;
        return t >= 0.0 ? RoundWeight(t * scale) : 0;
    }
    /// first mixed toward second by the weight.
    ZeColor GetMix(int32_t weight) const noexcept;

    /// A fraction 0-1 as a mixing weight: rint(f x 255) (halves to even), kept within 0-255
    /// whatever the fraction. Without a library call or a branch per pixel: adding and taking away
    /// 1.5 x 2^52 rounds a value below 2^51 to a whole number, halves to even.
    static int32_t RoundWeight(double fraction) noexcept
    {
        constexpr double kRounder = 6755399441055744.0;
        const double w = fraction * 255.0;
        const double inRange = w > 0.0 ? (w < 255.0 ? w : 255.0) : 0.0;
        return static_cast<int32_t>((inRange + kRounder) - kRounder);
    }
};

/// Shades a rounded rectangle with a bevel lit from one direction and a plateau of one colour:
/// inside the bevel the light curve (evaluated on the outward normal against the light direction)
/// mixes shadow toward highlight, and the profile curve (evaluated on the distance to the border x
/// profile scale) mixes that toward the plateau; beyond bevel width + 2 the pixel is the plateau.
/// The curves must be set (they are called for every bevel pixel). Not owned data; one thread at a
/// time; nothing throws unless a curve does.
struct ZeBevelShader
{
    ZeColor shadow;
    ZeColor highlight;
    ZeColor plateau;
    ZeShadingCurve lightCurve;
    ZeShadingCurve profileCurve;
    float bevelWidth = 0.0f;
    /// 1 / bevel width as the editor sets it (0 for width 0).
    float profileScale = 0.0f;
    double lightX = 0.0;
    double lightY = 0.0;
    /// Weight of a second, identical normal: no effect on the result.
    float smoothingWidth = 0.0f;
    uint8_t opacity = 255;

    /// The shaded colour of pixel (x, y) of shape.
    ZeColor GetColor(int32_t x, int32_t y, const ZeRoundRectShape& shape) const;
    /// Lays the shaded colour over target's pixel (x, y) with its alpha scaled by the opacity and by
    /// coverage. (x, y) must lie inside the target.
    void BlendCoverage(ZeBitmap& target, int32_t x, int32_t y, uint8_t coverage, const ZeRoundRectShape& shape) const;
    /// The two halves of GetColor inside the bevel, for fills that work them out once per side and
    /// per distance: shadow mixed toward highlight for the unit normal (nx, ny), and the weight
    /// (0-255) of the plateau at distance d (below bevel width + 2) from the border.
    ZeColor GetLitColor(float nx, float ny) const;
    int32_t GetProfileWeight(float d) const;
};

/// ZeBevelShader with a linear gradient as the plateau.
struct ZeGradientBevelShader
{
    ZeColor shadow;
    ZeColor highlight;
    ZeLinearGradient gradient;
    ZeShadingCurve lightCurve;
    ZeShadingCurve profileCurve;
    float bevelWidth = 0.0f;
    float profileScale = 0.0f;
    double lightX = 0.0;
    double lightY = 0.0;
    float smoothingWidth = 0.0f;
    uint8_t opacity = 255;

    ZeColor GetColor(int32_t x, int32_t y, const ZeRoundRectShape& shape) const;
    void BlendCoverage(ZeBitmap& target, int32_t x, int32_t y, uint8_t coverage, const ZeRoundRectShape& shape) const;
    ZeColor GetLitColor(float nx, float ny) const;
    int32_t GetProfileWeight(float d) const;
};

/// lit mixed toward plateau by the weight (0 lit, 255 plateau), as the shaders mix bevel pixels.
ZeColor ZeMixBevelColor(ZeColor lit, ZeColor plateau, int32_t weight) noexcept;
