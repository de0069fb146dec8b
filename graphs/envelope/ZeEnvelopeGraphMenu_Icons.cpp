// ZeEnvelopeGraphMenu: the pictures of the 13 curvature types drawn into alpha masks.
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Drawing position and the lines that moves add, in mask pixels (y grows downwards).
class IconPen
{
public:
    explicit IconPen(ZeAlphaMask& mask) noexcept
        : m_mask(mask)
    {
    }
    void MoveTo(double x, double y) noexcept
    {
        if (std::fabs(x - m_x) >= 1e-10 || std::fabs(y - m_y) >= 1e-10)
            m_mask.AddLine(ZePointD{m_x, m_y}, ZePointD{x, y}, 255);
        m_x = x;
        m_y = y;
    }

private:
    ZeAlphaMask& m_mask;
    // Every picture starts at the lower left corner of the 42-pixel square, (3, 45), so the first
    // move already draws a line.
    double m_x = 3;
    double m_y = 45;
};

// The two halves of the "Double" types, each a curve from (0, 0) to (1, 1) scaled into its half.
double Halves(double t, double (*shape)(double, double), double lowK, double highK)
{
    // Both halves meet at 0.5, since the shapes give 0 at 0 and 1 at 1; the second half takes t =
    // 0.5.
    if (t < 0.5)
        return 0.5 * shape(2 * t, lowK);
    return 0.5 + 0.5 * shape(2 * t - 1, highK);
}

double Polynomial(double u, double k)
{
    if (k > 0)
        return k * std::pow(u, 4) + (1 - k) * u;
    // For k <= 0 this is the k > 0 curve of -k turned about (0.5, 0.5); the coefficients still add
    // up to 1.
    return k * std::pow(u, 4) - 4 * k * std::pow(u, 3) + 6 * k * u * u + (1 - 3 * k) * u;
}

double Superellipse(double u, double k)
{
    // The exponent makes the curve pass through (0.5 + 0.5k, 0.5 - 0.5k): k = 0.8 gives p of about
    // 6.58 and the point (0.9, 0.1). The floors keep k = -1 from taking log(0) and k = 1 from
    // dividing by 0.
    const double p = std::numbers::ln2 / std::max(1e-10, -std::log(std::max(1e-10, 0.5 + 0.5 * k)));
    return 1 - std::pow(std::max(0.0, 1 - std::pow(u, p)), 1 / p);
}

double Shape(int32_t type, double t)
{
    constexpr double kA = 14.879731724872837;
    constexpr double kInverseA = 0.06720551273974976;
    switch (type)
    {
    case 0: return t * t;
    case 1: return std::pow(t, 4);
    case 2: return 1 - std::pow(std::max(0.0, 1 - std::pow(t, kA)), kInverseA);
    case 3:
    {
        const double s = 1 - std::sqrt(1 - t);
        return 1.2 * s - 0.2 * s * s;
    }
    case 4: return Halves(t, Polynomial, 0.9, -0.9);
    case 5: return Halves(t, Superellipse, 0.8, -0.8);
    case 6:
    case 7: return 3 * t * t * t - 4 * t * t + 2 * t;
    case 10: return t * 3 - std::floor(t * 3);
    // Two and a half triangle waves: peaks at t = 0.2, 0.6 and 1.
    case 11: return 1 - std::fabs(2 * (2.5 * t - std::floor(2.5 * t)) - 1);
    case 12: return 0.5 * std::sin(5 * std::numbers::pi * t - std::numbers::pi / 2) + 0.5;
    default: return t;
    }
}
} // namespace

void ZeEnvelopeGraphMenu::DrawCurvatureIcon(ZeAlphaMask& mask, int32_t type)
{
    mask.SetSize(kIconSize, kIconSize);
    mask.Fill(0);
    IconPen pen(mask);
    // Types 8 and 9 are drawn corner by corner, as sampling once per pixel column would slant
    // their upright edges.
    if (type == 8)
    {
        const double stairs[][2] = {{13.5, 45},    {13.5, 31.14}, {24, 31.14}, {24, 17.28},
                                    {34.5, 17.28}, {34.5, 3},     {45, 3}};
        for (const auto& p : stairs)
            pen.MoveTo(p[0], p[1]);
        return;
    }
    if (type == 9)
    {
        const double pulses[][2] = {{3, 3},    {13.5, 3},  {13.5, 45}, {24, 45}, {24, 3},
                                    {34.5, 3}, {34.5, 45}, {45, 45},   {45, 3}};
        for (const auto& p : pulses)
            pen.MoveTo(p[0], p[1]);
        return;
    }
    const bool handle = type == 0 || type == 1 || type == 2 || type == 4 || type == 5;
    for (int32_t k = 1; k <= 41; ++k)
    {
        // t stays below 1, so the curve stops at x = 44; k = 21 is the middle, t = 0.5 at x = 24.
        const double t = k / 42.0;
        const double x = k + 3;
        const double y = 45 - 42 * Shape(type, t);
        pen.MoveTo(x, y);
        if (handle && k == 21)
            mask.FillCircle(ZePoint{static_cast<int32_t>(x), static_cast<int32_t>(y)}, 2, 255);
    }
    // This curve is still at about 0.08 (y near 41.7) at the last sample, so its steep rise to the
    // corner needs its own line.
    if (type == 2)
        pen.MoveTo(45, 3);
    if (type == 3)
        mask.FillCircle(ZePoint{45, 37}, 2, 255);
}
