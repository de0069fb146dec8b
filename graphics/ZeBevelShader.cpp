// ZeBevelShader, ZeGradientBevelShader, ZeLinearGradient: colours of bevel pixels and the gradient.
#include "graphics/ZeBevelShader.h"

#include "graphics/ZeBitmap.h"
#include "graphics/ZeOverlayOp.h"

#include <algorithm>
#include <cmath>

namespace
{

// A fraction outside 0 to 1 ends at 0 or 255, so a curve that overshoots cannot push Mix out of
// range. 0.5 gives 127.5, rounded to the even 128.
int32_t Weight(double fraction) noexcept
{
    return ZeLinearGradient::RoundWeight(fraction);
}

// Q when k = 255, P when k = 0, else (Q x k + P x (255 - k)) >> 8 for each of B, G, R and A.
ZeColor Mix(ZeColor p, ZeColor q, int32_t k) noexcept
{
    // The shift divides by 256 while the weights add up to 255, so without these two exits a full
    // weight would turn 255 into 254.
    if (k == 255)
        return q;
    if (k == 0)
        return p;
    const auto channel = [k](uint8_t a, uint8_t b) { return static_cast<uint8_t>((b * k + a * (255 - k)) >> 8); };
    ZeColor result;
    result.b = channel(p.b, q.b);
    result.g = channel(p.g, q.g);
    result.r = channel(p.r, q.r);
    result.a = channel(p.a, q.a);
    return result;
}

// Shadow mixed toward highlight by the light curve at the unit normal (nx, ny).
template <typename Shader> ZeColor Lit(const Shader& shader, float nx, float ny)
{
    // With unit vectors the dot product of -1 to 1 becomes a curve argument of 0 to 1; a zero
    // normal gives 0.5.
    const double light = shader.lightCurve(0.5 + 0.5 * (nx * shader.lightX + ny * shader.lightY));
    return Mix(shader.shadow, shader.highlight, Weight(light));
}

// The plateau's weight at distance d inside the bevel (d below bevel width + 2).
template <typename Shader> int32_t ProfileWeight(const Shader& shader, float d)
{
    double w;
    if (d > shader.bevelWidth)
    {
        // A fade over the two pixels inside the bevel.
        const double k = 1.0 - (d - shader.bevelWidth) * 0.5;
        const double j = shader.profileCurve(1.0);
        // Runs from the curve's end value j at the bevel width to 1 two pixels further, so the
        // plateau joins without a step. Width 10, j = 0.6 and d = 11 give k = 0.5 and w = 0.8,
        // weight 204.
        w = std::clamp(1.0 - (k - k * j), 0.0, 1.0);
    }
    else
    {
        w = shader.profileCurve(std::max(d, 0.0f) * shader.profileScale);
    }
    return Weight(w);
}

template <typename Shader>
ZeColor Shade(const Shader& shader, ZeColor plateau, int32_t x, int32_t y, const ZeRoundRectShape& shape)
{
    const float d = static_cast<float>(shape.GetEdgeDistance(x, y));
    // Leaving here keeps the curve calls to bevel pixels.
    if (d >= shader.bevelWidth + 2.0f)
        return plateau;
    float nx, ny;
    shape.GetOutwardVector(x, y, nx, ny);
    const float length = std::sqrt(nx * nx + ny * ny);
    // A zero vector stays (0, 0) instead of being divided into NaN.
    if (length > 0.0f)
    {
        nx /= length;
        ny /= length;
    }
    const ZeColor lit = Lit(shader, nx, ny);
    return Mix(lit, plateau, ProfileWeight(shader, d));
}

void BlendShaded(ZeBitmap& target, int32_t x, int32_t y, ZeColor c, uint8_t opacity, uint8_t coverage) noexcept
{
    // The + 1 lets a factor of 255 pass the other unchanged: opacity 127 with coverage 255 gives
    // 127.
    const uint32_t scaled = ((opacity + 1u) * coverage) >> 8;
    const uint32_t a = ((c.a + 1u) * scaled) >> 8;
    uint32_t& pixel = target.GetRow(y)[x];
    pixel = ZeOverlayOp::Blend(pixel, c.ToUInt32(), a);
}

} // namespace

ZeColor ZeLinearGradient::GetMix(int32_t weight) const noexcept
{
    return Mix(first, second, weight);
}

// Gives fills that keep the lit colour and the profile weight the same rounding as Shade.
ZeColor ZeMixBevelColor(ZeColor lit, ZeColor plateau, int32_t weight) noexcept
{
    return Mix(lit, plateau, weight);
}

ZeColor ZeBevelShader::GetLitColor(float nx, float ny) const
{
    return Lit(*this, nx, ny);
}

int32_t ZeBevelShader::GetProfileWeight(float d) const
{
    return ProfileWeight(*this, d);
}

ZeColor ZeGradientBevelShader::GetLitColor(float nx, float ny) const
{
    return Lit(*this, nx, ny);
}

int32_t ZeGradientBevelShader::GetProfileWeight(float d) const
{
    return ProfileWeight(*this, d);
}

ZeColor ZeBevelShader::GetColor(int32_t x, int32_t y, const ZeRoundRectShape& shape) const
{
    return Shade(*this, plateau, x, y, shape);
}

void ZeBevelShader::BlendCoverage(ZeBitmap& target, int32_t x, int32_t y, uint8_t coverage,
                                  const ZeRoundRectShape& shape) const
{
    BlendShaded(target, x, y, GetColor(x, y, shape), opacity, coverage);
}

ZeColor ZeGradientBevelShader::GetColor(int32_t x, int32_t y, const ZeRoundRectShape& shape) const
{
    // The gradient is worked out first for every pixel, since Shade needs it as the plateau on
    // both sides of the bevel's end.
    return Shade(*this, gradient.GetColor(x, y), x, y, shape);
}

void ZeGradientBevelShader::BlendCoverage(ZeBitmap& target, int32_t x, int32_t y, uint8_t coverage,
                                          const ZeRoundRectShape& shape) const
{
    BlendShaded(target, x, y, GetColor(x, y, shape), opacity, coverage);
}
