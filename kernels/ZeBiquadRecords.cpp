// Biquad section records as the filter kernels see them: construction, the coefficient formulas of
// the sixteen section types, responses and plain block processing, the pair service and the pair's
// lane table, rebuilt under a lock that is only tried.
#include "kernels/ZeBiquadRecords.h"

#include "core/ZeException.h"
#include "kernels/ZeBiquadKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Turns a filter type, frequency, gain and quality factor into the five coefficients of a
// recursive section, then runs blocks through them or evaluates their response. Setup finishes the
// first-order types itself and leaves the others to SetupSecondOrder, which works from the terms
// Setup has stored. New coefficients raise changed, which marks lane tables and the combined pair
// as out of date. GetCascade brings the pair up to date, and PrepareIfChanged builds the pair's
// table when a filter asks for it.
constexpr double kPi = 3.14159265358979323846;

// A square root that gives 0 when its argument is not greater than 0.
double SafeSqrt(double value) noexcept
{
    // NaN fails the comparison too, so it gives 0 as well.
    return value > 0 ? std::sqrt(value) : 0;
}

// The state order is x1, x2, y1, y2, not that of ZeBiquadSectionState. Each input is read before
// its output is written, so in may equal out; n <= 0 leaves the state unchanged.
template <class T> void RunSection(const ZeBiquad& s, double state[4], const T* in, T* out, int32_t n) noexcept
{
    double x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 + s.c1 * y1 + s.c2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        // The feedback keeps the double, not the value rounded to T, so float rounding does not
        // build up in the loop.
        y1 = y;
        out[i] = static_cast<T>(y);
    }
    state[0] = x1, state[1] = x2, state[2] = y1, state[3] = y2;
}
} // namespace

ZeBiquad::ZeBiquad() = default;
// Defined here, where ZeBiquadPair is complete, since destroying the unique_ptr needs the whole
// type.
ZeBiquad::~ZeBiquad() = default;

// Leaves frequency and sampleRate alone, so GetMagnitude goes on mapping Hz by the rate of the
// last Setup.
void ZeBiquad::SetCoefficients(double nb0, double nc1, double nb1, double nc2, double nb2) noexcept
{
    b0 = nb0;
    c1 = nc1;
    b1 = nb1;
    c2 = nc2;
    b2 = nb2;
    changed = 1;
}

void ZeBiquad::Setup(int32_t newType, double gainDb, double newFrequency, double newSampleRate, double newQ)
{
    type = newType;
    frequency = newFrequency;
    sampleRate = newSampleRate;
    q = newQ;
    // Radians per sample: 12000 Hz at a rate of 48000 gives about 1.5708.
    w = newFrequency * 6.283185307179586 / newSampleRate;
    const double x = std::exp(-w);
    const double m = 0.13015964383300485;
    const double k = 0.8848307453347383;
    switch (newType)
    {
    case LowPass6: b0 = 1 - x, c1 = x, b1 = c2 = b2 = 0; break;
    case HighPass6: b0 = (1 + x) / 2, b1 = -(1 + x) / 2, c1 = x, c2 = b2 = 0; break;
    case AllPass6: b0 = x, b1 = -1, c1 = x, c2 = b2 = 0; break;
    case LowPass6Zero: b0 = k * (1 - x), b1 = m * k * (1 - x), c1 = x, c2 = b2 = 0; break;
    // This is 1 minus the LowPass6Zero response over the same denominator, so the two outputs add
    // up to the input.
    case HighPass6Zero: b0 = 1 - k * (1 - x), b1 = -x - m * k * (1 - x), c1 = x, c2 = b2 = 0; break;
    case LowPass6Bilinear:
    case HighPass6Bilinear:
    {
        const double s = std::sin(w), c = std::cos(w), d = 1 + s + c;
        if (newType == LowPass6Bilinear)
            b0 = b1 = s / d;
        else
            b0 = (1 + c) / d, b1 = -(1 + c) / d;
        c1 = (1 + c - s) / d;
        c2 = b2 = 0;
        break;
    }
    // Unknown types land here as well; SetupSecondOrder throws for them when type and the settings
    // are already stored but the coefficients are still the old ones.
    default:
        cosW = std::cos(w);
        alpha = std::sin(w) * (0.5 / newQ);
        gain = gainDb;
        // 12 dB gives A of about 1.995; Peak then reaches A² = 3.98 at its centre.
        SetupSecondOrder(std::exp(gainDb * 0.05756462732485114));
        return;
    }
    changed = 1;
}

void ZeBiquad::SetupSecondOrder(double A)
{
    changed = 1;
    const double c = cosW;
    double nb0, nb1, nb2, a0, a1, a2;
    const double sA = std::sqrt(A);
    // Near 0 dB, GB approaches 1 and the division by 1 - GB below breaks down, so Peak's formula
    // takes over; at A = 1 its numerator equals its denominator and the input passes unchanged.
    // Only row changes, type stays.
    int32_t row = type;
    if (row == PeakAnalog && std::abs(A - 1) <= 1e-5)
        row = Peak;
    switch (row)
    {
    case Peak:
        nb0 = 1 + alpha * A, nb1 = -2 * c, nb2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
        break;
    case PeakAnalog:
    {
        const double G = A * A;
        const double P = 9.869604401089358;
        const double w2 = w * w;
        const double q2 = q * q;
        const double G1 = SafeSqrt(((w2 - P) * (w2 - P) + G * P * w2 / q2) / ((w2 - P) * (w2 - P) + P * w2 / (q2 * G)));
        const double GB = std::max(G * G1, 0.0);
        // Keeps the differences above 0, since F, G00 and F11 are divisors further down.
        const double e = 1e-8;
        const double G2 = G * G;
        const double F = std::abs(G2 - GB) + e;
        const double G00 = std::abs(G2 - 1) + e;
        const double F00 = std::abs(GB - 1) + e;
        const double G01 = std::abs(G2 - G1) + e;
        const double G11 = std::abs(G2 - G1 * G1) + e;
        const double F01 = std::abs(GB - G1) + e;
        const double F11 = std::abs(GB - G1 * G1) + e;
        const double t = std::tan(w / 2);
        const double W2 = t * t * SafeSqrt(G11 / G00);
        const double dw = (w / (q * A)) * SafeSqrt((GB - G2) / (1 - GB));
        const double DW = std::tan(dw / 2) * (1 + SafeSqrt(F00 / F11) * W2);
        const double C = F11 * DW * DW - 2 * W2 * (F01 - SafeSqrt(F00 * F11));
        const double D = 2 * W2 * (G01 - SafeSqrt(G00 * G11));
        const double Aq = SafeSqrt((C + D) / F);
        const double Bq = SafeSqrt((G2 * C + GB * D) / F);
        // Added up, numerator and denominator both give 4·W2, so the gain at DC is 1; with the
        // middle term negated they give 4·G1 and 4, so the gain at half the sample rate is G1.
        nb0 = G1 + W2 + Bq, nb1 = -2 * (G1 - W2), nb2 = G1 - Bq + W2;
        a0 = 1 + W2 + Aq, a1 = -2 * (1 - W2), a2 = 1 + W2 - Aq;
        break;
    }
    // The gain is A² at DC and 1 at half the sample rate.
    case LowShelf:
        nb0 = A * ((A + 1) - (A - 1) * c + 2 * sA * alpha);
        nb1 = 2 * A * ((A - 1) - (A + 1) * c);
        nb2 = A * ((A + 1) - (A - 1) * c - 2 * sA * alpha);
        a0 = (A + 1) + (A - 1) * c + 2 * sA * alpha;
        a1 = -2 * ((A - 1) + (A + 1) * c);
        a2 = (A + 1) + (A - 1) * c - 2 * sA * alpha;
        break;
    // LowShelf with c negated and the signs of nb1 and a1 flipped, which swaps the two ends of the
    // spectrum.
    case HighShelf:
        nb0 = A * ((A + 1) + (A - 1) * c + 2 * sA * alpha);
        nb1 = -2 * A * ((A - 1) + (A + 1) * c);
        nb2 = A * ((A + 1) + (A - 1) * c - 2 * sA * alpha);
        a0 = (A + 1) - (A - 1) * c + 2 * sA * alpha;
        a1 = 2 * ((A - 1) - (A + 1) * c);
        a2 = (A + 1) - (A - 1) * c - 2 * sA * alpha;
        break;
    // From here on the cases ignore A. With w = pi/2 and q = 0.5, c is 0 and alpha 1: b0, b1, b2
    // become 0.25, 0.5, 0.25 and the feedback vanishes.
    case LowPass:
        nb0 = (1 - c) / 2, nb1 = 1 - c, nb2 = (1 - c) / 2;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case HighPass:
        nb0 = (1 + c) / 2, nb1 = -(1 + c), nb2 = (1 + c) / 2;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case BandPass:
        nb0 = alpha, nb1 = 0, nb2 = -alpha;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case Notch:
        nb0 = 1, nb1 = -2 * c, nb2 = 1;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    // The numerator is the denominator in reverse order, which makes the magnitude 1 at every
    // frequency.
    case AllPass:
        nb0 = 1 - alpha, nb1 = -2 * c, nb2 = 1 + alpha;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    default: throw ZeException(ZeString(), ZeString("Invalid filter type."), 2);
    }
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    // The sign flips because the recurrence adds its feedback terms.
    c1 = -a1 / a0;
    c2 = -a2 / a0;
}

void ZeBiquad::GetResponse(double omega, double& re, double& im) const noexcept
{
    // H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - c1 z^-1 - c2 z^-2) at z = e^(i omega).
    const double c = std::cos(omega), s = std::sin(omega), cc = std::cos(2 * omega), ss = std::sin(2 * omega);
    const double nr = b0 + b1 * c + b2 * cc, ni = -(b1 * s + b2 * ss);
    const double dr = 1 - c1 * c - c2 * cc, di = c1 * s + c2 * ss;
    const double d = dr * dr + di * di;
    // Numerator times the conjugate of the denominator, over the denominator's squared magnitude.
    re = (nr * dr + ni * di) / d;
    im = (ni * dr - nr * di) / d;
}

double ZeBiquad::GetMagnitude(double frequencyHz) const noexcept
{
    double re, im;
    GetResponse(2 * kPi * frequencyHz / sampleRate, re, im);
    return std::hypot(re, im);
}

void ZeBiquad::Process(double state[4], const float* in, float* out, int32_t n) const noexcept
{
    RunSection(*this, state, in, out, n);
}

void ZeBiquad::ProcessDouble(double state[4], const double* in, double* out, int32_t n) const noexcept
{
    RunSection(*this, state, in, out, n);
}

ZeBiquadPair* ZeBiquad::GetCascade(ZeBiquad* second, ZeBiquadSectionState* firstState,
                                   ZeBiquadSectionState* secondState) noexcept
{
    // The change flags also drive the sections' own lane tables, and a section run on its own
    // clears its flag; the pair therefore also checks what it was combined from.
    const double from[10] = {b0, c1, b1, c2, b2, second->b0, second->c1, second->b1, second->c2, second->b2};
    if (cascade != nullptr && changed == 0 && second->changed == 0 && cascade->combinedWith == second &&
        std::memcmp(from, cascade->combinedFrom, sizeof from) == 0)
        return cascade.get();
    if (cascade == nullptr)
    {
        // The kernels that ask run without exceptions: without memory for the record they run the
        // two sections one by one.
        cascade.reset(new (std::nothrow) ZeBiquadPair());
        if (cascade == nullptr)
            return nullptr;
        // A new pair starts from silence: the two histories now mean the pair's four inputs and outputs.
        if (firstState != nullptr)
            *firstState = ZeBiquadSectionState{};
        if (secondState != nullptr)
            *secondState = ZeBiquadSectionState{};
    }
    // Besides building the tables, these calls clear both change flags; otherwise the early return
    // above would never be taken. A pair that already existed keeps its history through the
    // recombination.
    if (blockMatrix == nullptr || changed != 0)
        prepareBiquadLanes(this);
    if (second->blockMatrix == nullptr || second->changed != 0)
        prepareBiquadLanes(second);
    // Marks the pair changed, so its own table is rebuilt at the next PrepareIfChanged and not
    // here.
    combineBiquadPair(cascade.get(), this, second);
    cascade->combinedWith = second;
    std::memcpy(cascade->combinedFrom, from, sizeof from);
    return cascade.get();
}

const double* ZeBiquadPair::PrepareIfChanged(void (*fill)(const ZeBiquadPair* pair, double* table) noexcept,
                                             double* scratch) noexcept
{
    if (!lock.TryLockInline())
    {
        // Another thread checks or rebuilds the shared table: a table of this call's own, built from
        // the coefficients that both read, gives the same numbers without waiting for it.
        fill(this, scratch);
        return scratch;
    }
    if (changed != 0)
    {
        // Flag, pointer and table change under one hold of the lock, so the next thread to get it
        // finds them in agreement.
        changed = 0;
        blockMatrix = blockMatrixStorage;
        fill(this, blockMatrixStorage);
    }
    const double* table = blockMatrix;
    // Released by hand, which relies on fill being noexcept. The table is read after this point,
    // so the coefficients must not change while a thread filters.
    lock.UnlockInline();
    return table;
}
