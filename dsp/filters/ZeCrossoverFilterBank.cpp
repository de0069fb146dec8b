// ZeCrossoverFilterBank design and band responses.
#include "dsp/filters/ZeCrossoverFilterBank.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{

// Designs the sections of a band-splitting crossover and evaluates the complex response of each
// band. Design sizes the cascade lists and fills one high-pass, low-pass and all-pass cascade per
// crossover point. GetBandResponse then multiplies cascade responses according to the stored mode
// and band count, so Design has to run first.
void Resize(std::vector<std::unique_ptr<ZeCrossoverFilterBank::Cascade>>& cascades, int32_t n)
{
    while (static_cast<int32_t>(cascades.size()) > n)
        cascades.pop_back();
    while (static_cast<int32_t>(cascades.size()) < n)
        cascades.push_back(std::make_unique<ZeCrossoverFilterBank::Cascade>());
}

std::complex<double> Response(const ZeCrossoverFilterBank::Cascade& c, double omega) noexcept
{
    double re = 0, im = 0;
    c.GetResponse(omega, re, im);
    return {re, im};
}

} // namespace

void ZeCrossoverFilterBank::Cascade::GetResponse(double omega, double& re, double& im) const noexcept
{
    std::complex<double> h(1.0, 0.0);
    // The public count is clamped so the index stays inside the array; a count of 0 leaves the
    // response at 1.
    for (int32_t i = 0; i < std::clamp(count, 0, kCapacity); ++i)
    {
        double r = 0, m = 0;
        sections[i].GetResponse(omega, r, m);
        h *= std::complex<double>(r, m);
    }
    re = h.real();
    im = h.imag();
}

void ZeCrossoverFilterBank::Design(int32_t bands, const double* frequencies, double sampleRate, int32_t newMode)
{
    bands = std::clamp(bands, 1, kMaxBands);
    mode = std::clamp(newMode, 0, kMaxMode);
    bandCount = bands;
    const int32_t n = bands - 1;
    Resize(highPass, n);
    Resize(lowPass, n);
    // One entry more than there are points: the last is never set up here and GetBandResponse
    // never reads it.
    Resize(allPass, bands);
    for (int32_t i = 0; i < n; ++i)
    {
        const double f = frequencies[i];
        Cascade& hp = *highPass[i];
        Cascade& lp = *lowPass[i];
        Cascade& ap = *allPass[i];
        switch (mode)
        {
        case 0:
        case 1:
            hp.sections[0].Setup(mode == 0 ? ZeBiquad::HighPass6Bilinear : ZeBiquad::HighPass6Zero, 0, f, sampleRate,
                                 0.5);
            lp.sections[0].Setup(mode == 0 ? ZeBiquad::LowPass6Bilinear : ZeBiquad::LowPass6Zero, 0, f, sampleRate,
                                 0.5);
            hp.count = lp.count = 1;
            // Cascades are reused between designs and new ones start at 5, so the count must be
            // written in every mode.
            ap.count = 0;
            break;
        case 2:
            hp.sections[0].Setup(ZeBiquad::HighPass, 0, f, sampleRate, 0.5);
            lp.sections[0].Setup(ZeBiquad::LowPass, 0, f, sampleRate, 0.5);
            ap.sections[0].Setup(ZeBiquad::AllPass6, 0, f, sampleRate, 0.5);
            hp.count = lp.count = ap.count = 1;
            break;
        default:
        {
            // Butterworth sections of order 2k, largest Q first: 1 / (2 sin((2j + 1) pi / (4k))).
            const int32_t k = mode - 2;
            for (int32_t j = 0; j < k; ++j)
            {
                // Mode 4 gives k = 2 and Q = 1.307, then 0.541; mode 3 gives the single Q 0.707.
                const double q = 1.0 / (2.0 * std::sin((2 * j + 1) * 3.14159265358979323846 / (4.0 * k)));
                hp.sections[j].Setup(ZeBiquad::HighPass, 0, f, sampleRate, q);
                lp.sections[j].Setup(ZeBiquad::LowPass, 0, f, sampleRate, q);
                ap.sections[j].Setup(ZeBiquad::AllPass, 0, f, sampleRate, q);
            }
            hp.count = lp.count = ap.count = k;
            break;
        }
        }
    }
}

// With four bands, band 1 in mode 3 is highPass[0] squared, times lowPass[1] squared, times
// allPass[2]. band must not be negative.
void ZeCrossoverFilterBank::GetBandResponse(int32_t band, double omega, double& re, double& im) const noexcept
{
    const int32_t n = bandCount - 1;
    const int32_t times = mode >= 3 ? 2 : 1;
    std::complex<double> h(1.0, 0.0);
    // The top band has no low-pass: it takes the high-passes of all n points and skips both later
    // steps.
    for (int32_t i = 0; i < std::min(band, n); ++i)
    {
        const std::complex<double> r = Response(*highPass[i], omega);
        h *= mode == 2 ? -r : (times == 2 ? r * r : r);
    }
    if (band < n)
    {
        const std::complex<double> r = Response(*lowPass[band], omega);
        h *= times == 2 ? r * r : r;
    }
    // The first-order all-pass is -1 at 0 Hz while the pair's difference is +1 there, so mode 2
    // compensates with its negation.
    if (mode >= 2)
        for (int32_t i = band + 1; i < n; ++i)
            h *= mode == 2 ? -Response(*allPass[i], omega) : Response(*allPass[i], omega);
    re = h.real();
    im = h.imag();
}
