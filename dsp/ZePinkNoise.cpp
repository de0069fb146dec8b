// Pink noise and the band-limited read.
#include "dsp/ZePinkNoise.h"

#include <cmath>

namespace
{

constexpr double kCutoff = 0.8314723729548406;
constexpr double kWindowHalfLength = 19.3;
constexpr double kWindowBeta = 10.15;

double KaiserI0(double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    for (int32_t k = 1; k < 200; ++k)
    {
        const double t = x / (2.0 * k);
        term *= t * t;
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

void BuildTable(double* table) noexcept
{
    const double norm = KaiserI0(kWindowBeta);
    for (int32_t i = 0; i < kBandLimitedTableSize - 1; ++i)
    {
        const double d = i / 128.0;
        const double r = d / kWindowHalfLength;
        const double w = KaiserI0(kWindowBeta * std::sqrt(1.0 - r * r)) / norm;
        const double x = M_PI * kCutoff * d;
        const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
        table[i] = kCutoff * sinc * w;
    }
    // The last entry, and one beyond it so that the linear step never reads past the end, are 0.
    table[kBandLimitedTableSize - 1] = 0.0;
    table[kBandLimitedTableSize] = 0.0;
}

// Built while the library loads, never on first use: the first band-limited read may come on the
// audio thread, which must neither allocate nor wait on a first-use guard there.
double g_bandLimitedTable[kBandLimitedTableSize + 1];
const bool g_bandLimitedTableBuilt = (BuildTable(g_bandLimitedTable), true);

inline double Lookup(const double* table, double scaled) noexcept
{
    const int32_t i = static_cast<int32_t>(scaled);
    const double f = scaled - i;
    return table[i] + f * (table[i + 1] - table[i]);
}

} // namespace

void GeneratePinkNoise(ZePinkNoiseState& s, float* out, int32_t count) noexcept
{
    uint64_t seed = s.seed;
    for (int32_t i = 0; i < count; ++i)
    {
        seed = (seed * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        const uint64_t r = (seed >> 16) % 4294967295ull;
        const double w = static_cast<double>(r) * (1.0 / 2147483648.0) - 1.0;
        s.b0 = 0.99886 * s.b0 + 0.0555179 * w;
        s.b1 = 0.99332 * s.b1 + 0.0750759 * w;
        s.b2 = 0.969 * s.b2 + 0.153852 * w;
        s.b3 = 0.8665 * s.b3 + 0.3104856 * w;
        s.b4 = 0.55 * s.b4 + 0.5329522 * w;
        s.b5 = -0.7616 * s.b5 - 0.016898 * w;
        const double b6 = 0.115926 * w;
        const double sum = s.b0 + s.b1 + s.b2 + s.b3 + s.b4 + s.b5 + b6 + 0.5362 * w;
        s.b6 = b6;
        out[i] = static_cast<float>(0.1412537544622754 * sum);
    }
    s.seed = seed;
}

const double* BandLimitedKernelTable() noexcept
{
    return g_bandLimitedTable;
}

double BandLimitedKernel(double distance) noexcept
{
    const double scaled = std::fabs(distance) * 128.0;
    if (!(scaled < kBandLimitedTableSize - 1))
        return 0.0;
    return Lookup(BandLimitedKernelTable(), scaled);
}

float ReadBandLimitedSample(const float* samples, double fraction) noexcept
{
    const double* table = BandLimitedKernelTable();
    const double x = 128.0 * fraction;
    const double mirrored = 128.0 - x;
    const float* centre = samples + 18;
    double sum = Lookup(table, x) * centre[0];
    for (int32_t k = 1; k <= 18; ++k)
    {
        // Distances k + x and k - x: the table steps are 128 entries per sample.
        sum += Lookup(table, x + 128.0 * k) * centre[-k];
        sum += Lookup(table, mirrored + 128.0 * (k - 1)) * centre[k];
    }
    return static_cast<float>(sum);
}

int32_t BandLimitedReachForRatio(double ratio) noexcept
{
    if (!(ratio > 1.0))
        return 18;
    return static_cast<int32_t>(std::ceil(19.24 * ratio)) + 1;
}

float ReadBandLimitedSampleAtRatio(const float* centre, double fraction, double ratio) noexcept
{
    if (!(ratio > 1.0))
        return ReadBandLimitedSample(centre - 18, fraction);
    const double* table = BandLimitedKernelTable();
    const int32_t reach = BandLimitedReachForRatio(ratio);
    // The kernel stretched by the ratio: table positions advance 128 / ratio per input sample.
    const double perSample = 128.0 / ratio;
    const double limit = kBandLimitedTableSize - 1;
    double sum = 0.0;
    double left = fraction * perSample;
    double right = (1.0 - fraction) * perSample;
    for (int32_t k = 0; k <= reach && left < limit; ++k, left += perSample)
        sum += Lookup(table, left) * centre[-k];
    for (int32_t k = 1; k <= reach && right < limit; ++k, right += perSample)
        sum += Lookup(table, right) * centre[k];
    return static_cast<float>(sum / ratio);
}
