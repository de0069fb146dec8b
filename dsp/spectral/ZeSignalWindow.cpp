/*
 * Computes window tables for block processing together with the sums of their values and squares.
 * Set filters out repeated requests and passes the others to Build, which resizes the stored
 * table, fills it by type, optionally rewrites its first half and then measures the final values.
 * The Kaiser case draws on BesselI0, while FillHannWindow works apart from the class on a caller's
 * buffer.
 */
#include "dsp/spectral/ZeSignalWindow.h"

#include "core/ZeException.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>

double BesselI0(double x) noexcept
{
    const double half = 0.5 * x;
    double sum = 1.0;
    double term = 1.0; // (x/2)^k / k!
    for (int k = 1; k <= 25; ++k)
    {
        // Each pass derives the term from the one before, so no factorial is formed: for x = 2 the
        // terms run 1, 0.5, 0.1667 and their squares add up to about 2.28.
        term *= half / k;
        const double squared = term * term;
        sum += squared;
        if (squared < 1e-8 * sum)
            break;
    }
    return sum;
}

void ZeSignalWindow::Set(int32_t size, int32_t type, bool complement)
{
    // The Kaiser attenuation is not compared either: a new value takes effect at the next Build.
    if (size != m_size || type != m_type)
        Build(size, type, complement);
}

void ZeSignalWindow::Build(int32_t size, int32_t type, bool complement)
{
    m_sum = 0.0f;
    m_type = type;
    m_size = size;
    // A negative size gives an empty table, though m_size keeps the number passed in.
    const int32_t n = size > 0 ? size : 0;
    if (m_table.Count() > n)
        m_table.Truncate(n, true);
    else
    {
        m_table.Reserve(n);
        while (m_table.Count() < n)
            *m_table.AddEmpty() = 1.0f;
    }
    if (n >= 1)
    {
        if (type < 0 || type > 8)
            throw ZeException("", "Unknown signal window type.");
        float* w = m_table.Items();
        const double kPi = 3.14159265358979323846;
        // Dividing by n - 1 makes types 1 to 7 symmetric with both end points included; it is zero
        // for n = 1, hence the guards in the cases.
        const double last = n - 1;
        for (int32_t i = 0; i < n; ++i)
        {
            double v = 1.0;
            switch (type)
            {
            case 1: v = n > 1 ? 0.53836 - 0.46164 * std::cos(2.0 * kPi * i / last) : 1.0; break;
            // The Hann, Blackman and Bartlett windows need three points; below that they stay at one.
            case 2: v = n >= 3 ? 0.5 - 0.5 * std::cos(2.0 * kPi * i / last) : 1.0; break;
            case 3:
                v = n >= 3 ? 0.42 - 0.5 * std::cos(2.0 * kPi * i / last) + 0.08 * std::cos(4.0 * kPi * i / last) : 1.0;
                break;
            case 4: v = n > 1 ? std::sin(kPi * i / last) : 1.0; break;
            case 5:
            {
                // m runs from -1 to 1, so the ends drop only to sin(1) = 0.841; near m = 0 the
                // quotient is replaced by its limit.
                const double m = n > 1 ? 2.0 * i / last - 1.0 : 0.0;
                v = std::fabs(m) < 1e-10 ? 1.0 : std::sin(m) / m;
                break;
            }
            case 6: v = n >= 3 ? 1.0 - std::fabs(2.0 * i / last - 1.0) : 1.0; break;
            case 7:
            {
                const double c = 0.5 * last;
                const double t = c > 0.0 ? 2.5 * (i - c) / c : 0.0;
                v = std::exp(-0.5 * t * t);
                break;
            }
            case 8:
            {
                const double a = m_kaiserAttenuation;
                const double beta = a >= 20.0 ? 0.1102 * (a - 8.7) : 0.0;
                // Centred on n / 2 rather than (n - 1) / 2: r starts at -1 and ends at 1 - 2 / n.
                const double r = 2.0 * (i - 0.5 * n) / n;
                v = BesselI0(beta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / BesselI0(beta);
                break;
            }
            default: break;
            }
            w[i] = static_cast<float>(v);
        }
        // Only the first half changes. A Hann table of 4 goes from 0, 0.75, 0.75, 0 to 0.25, 1,
        // 0.75, 0, so entries 0 and 2, and 1 and 3, add up to one.
        if (complement)
            for (int32_t i = 0; i < n / 2; ++i)
                w[i] = 1.0f - w[i + n / 2];
    }
    const float* w = m_table.Items();
    // The table with itself, a piece at a time widened to double, where the square of a float is
    // exact: only the additions round, in double, so the sum rounded to float is the exact dot
    // product rounded but for sums that lie right at the midpoint between two floats.
    double squares = 0.0;
    constexpr int32_t kPiece = 256;
    double wide[kPiece];
    for (int32_t at = 0; at < n; at += kPiece)
    {
        const int32_t m = std::min(kPiece, n - at);
        convertScaleFloatToDouble(wide, w + at, m, 1.0);
        squares += sumAbsProductsDouble(wide, wide, m);
    }
    m_sum = static_cast<float>(sumFloat(w, n));
    m_sumOfSquares = static_cast<float>(squares);
}

void FillHannWindow(float* w, int32_t n) noexcept
{
    const double step = 2.0 * 3.14159265358979323846 / n;
    // For n = 4 this gives 0.5, 1, 0.5, 0.
    for (int32_t k = 0; k < n; ++k)
        w[k] = static_cast<float>(0.5 - 0.5 * std::cos(step * (k + 1)));
}
