// ZeSignalShapeTables: the morph and step shapes computed from their formulas at first use.
#include "synthesis/ZeSignalShapeTables.h"

#include "core/text/format/ZeFormatter.h"
#include "kernels/ZePhaseShapeKernels.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{

constexpr int32_t N = ZeSignalShapeTables::kTableLength;
constexpr int32_t S = ZeSignalShapeTables::kStepLength;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

const char* const kMorphNames[ZeSignalShapeTables::kMorphCount] = {
    "Exponential",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine",     "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Rect-saw", "Saw",
    "Noise",          "Mess"};

const char* const kStepNames[ZeSignalShapeTables::kStepCount] = {
    "Default",         "Linear up",        "Linear down",       "Sqr up",          "Sqr down",        "4th up",
    "4th down",        "SqrRoot up",       "SqrRoot down",      "1/4th up",        "1/4th down",      "Sine up",
    "Sine down",       "Step left smooth", "Step right smooth", "Step left",       "Step right",      "Saw",
    "Saw down",        "Sine saw",         "Sine saw down",     "Wobble 1",        "Wobble 2",        "Wobble 3",
    "Wobble 4",        "Wobble 1",         "Wobble 2",          "Wobble 3",        "Wobble 4",        "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror",   "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
    "Wobble 4 mirror"};

struct Tables
{
    std::vector<float> morph = std::vector<float>(static_cast<size_t>(N) * ZeSignalShapeTables::kMorphCount);
    std::vector<float> hardSquare = std::vector<float>(N);
    std::vector<float> steps = std::vector<float>(static_cast<size_t>(S) * ZeSignalShapeTables::kStepCount);
    double wellKnown[4] = {-1.0, -1.0, -1.0, -1.0};
};

Tables* g_tables = nullptr;
std::once_flag g_once;

// Fills one period from its first quarter q(k), k = 1 ... 2048, by the sine's symmetries.
template <class Q> void FillQuarter(float* t, Q q)
{
    t[0] = 0.0f;
    t[N / 2] = 0.0f;
    for (int32_t k = 1; k <= N / 4; ++k)
    {
        const float v = static_cast<float>(q(k));
        t[k] = v;
        t[N / 2 - k] = v;
        t[N / 2 + k] = -v;
        t[N - k] = -v;
    }
}

double SinK(int32_t k) noexcept
{
    return std::sin(kTwoPi * k / N);
}

void BuildMorph(float* base)
{
    auto table = [base](int32_t i) { return base + static_cast<size_t>(i) * N; };
    FillQuarter(table(0), [](int32_t k) { return std::pow(k / 2048.0, 4.0); });
    FillQuarter(table(1), [](int32_t k) { return k / 2048.0; });
    FillQuarter(table(2), [](int32_t k) { return std::pow(SinK(k), 8.0); });
    FillQuarter(table(3), [](int32_t k) { return std::pow(SinK(k), 4.0); });
    FillQuarter(table(4), [](int32_t k) { return SinK(k) * SinK(k); });
    FillQuarter(table(5), [](int32_t k) { return SinK(k); });
    float* harmonics = table(6);
    float* more = table(7);
    float* dis = table(8);
    for (int32_t i = 0; i < N; ++i)
    {
        const double th = kTwoPi * i / N;
        harmonics[i] = static_cast<float>(0.5 * std::sin(th) + 0.3 * std::sin(2 * th) + 0.1 * std::sin(4 * th));
        more[i] = static_cast<float>(harmonics[i] + 0.05 * std::sin(8 * th) + 0.02 * std::sin(16 * th));
        dis[i] = static_cast<float>(0.3 * std::sin(th) +
                                    0.2 * (std::sin(1.1 * th) + std::sin(1.2 * th) + std::sin(1.3 * th)) +
                                    0.1 * std::sin(1.4 * th));
    }
    // The disharmonic shape does not close its period: fade both ends to 0 over 1024 samples.
    for (int32_t k = 0; k < 1024; ++k)
    {
        const double f = k / 1023.0;
        dis[k] = static_cast<float>(dis[k] * f);
        dis[N - 1 - k] = static_cast<float>(dis[N - 1 - k] * f);
    }
    FillQuarter(table(9), [](int32_t k) { return std::pow(SinK(k), 0.5); });
    FillQuarter(table(10), [](int32_t k) { return std::pow(SinK(k), 0.2); });
    float* rect = table(11);
    for (int32_t i = 0; i < N; ++i)
        rect[i] = i < N / 2 ? 1.0f : -1.0f;
    for (int32_t l = 0; l < 16; ++l)
    {
        const float v = static_cast<float>(l / 15.0);
        rect[l] = v;
        rect[N / 2 - 1 - l] = v;
        rect[N / 2 + l] = -v;
        rect[N - 1 - l] = -v;
    }
    float* rectSaw = table(12);
    float* saw = table(13);
    for (int32_t i = 0; i < N; ++i)
    {
        const double v = 2.0 - i / 2048.0;
        rectSaw[i] = static_cast<float>(v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v));
        saw[i] = static_cast<float>(1.0 - i / 4096.0);
    }
    float* noise = table(14);
    uint32_t c = 0;
    for (int32_t i = 0; i < N; ++i)
    {
        c = c * 214013u + 2531011u;
        const uint32_t r = ((c >> 16) & 32767u) % 32767u;
        noise[i] = static_cast<float>(r * 2.0 / 32767.0 - 1.0);
    }
    float* mess = table(15);
    for (int32_t i = 0; i < N; ++i)
    {
        const uint32_t v = (static_cast<uint32_t>(i) * 1111917978u) ^ 0xCCDD1122u;
        mess[i] = static_cast<float>((v % 1000000u) * 0.000002 - 1.0);
    }
}

void BuildSteps(float* base)
{
    auto table = [base](int32_t i) { return base + static_cast<size_t>(i) * S; };
    auto fill = [&](int32_t type, auto f)
    {
        float* t = table(type);
        for (int32_t i = 0; i < S; ++i)
            t[i] = static_cast<float>(f(i, i / 1023.0));
    };
    auto reverse = [&](int32_t type, int32_t from)
    {
        const float* src = table(from);
        float* t = table(type);
        for (int32_t i = 0; i < S; ++i)
            t[i] = src[S - 1 - i];
    };
    auto frac = [](double x) { return x - std::floor(x); };
    fill(0, [](int32_t, double) { return 1.0; });
    fill(1, [](int32_t, double x) { return x; });
    reverse(2, 1);
    fill(3, [](int32_t, double x) { return x * x; });
    reverse(4, 3);
    fill(5, [](int32_t, double x) { return std::pow(x, 4.0); });
    reverse(6, 5);
    fill(7, [](int32_t, double x) { return std::pow(x, 0.5); });
    reverse(8, 7);
    fill(9, [](int32_t, double x) { return std::pow(x, 0.25); });
    reverse(10, 9);
    fill(11, [](int32_t, double x) { return (1.0 - std::cos(kPi * x)) / 2.0; });
    reverse(12, 11);
    fill(13, [](int32_t, double x) { return std::pow((1.0 + std::sin(kPi * x)) / 2.0, 8.0); });
    reverse(14, 13);
    fill(15, [](int32_t i, double) { return i <= 511 ? 0.0 : 1.0; });
    reverse(16, 15);
    fill(17, [](int32_t i, double) { return 1.0 - std::fabs(2.0 * i / 1023.0 - 1.0); });
    fill(18, [](int32_t i, double) { return std::fabs(2.0 * i / 1023.0 - 1.0); });
    fill(19, [](int32_t, double x) { return (1.0 - std::cos(kTwoPi * x)) / 2.0; });
    fill(20, [](int32_t, double x) { return 1.0 - (1.0 - std::cos(kTwoPi * x)) / 2.0; });
    for (int32_t w = 0; w < 2; ++w)
    {
        const double e = w == 0 ? 1.6 : 0.625;
        const int32_t first = 21 + 4 * w;
        fill(first, [e](int32_t, double x) { return std::pow(x, e); });
        for (int32_t m = 2; m <= 4; ++m)
            fill(first + m - 1, [e, m, frac](int32_t, double x) { return std::pow(frac(m * x), e) * (0.8 + 0.2 * x); });
        for (int32_t m = 0; m < 4; ++m)
            reverse(29 + 4 * w + m, first + m);
    }
}

void BuildAll()
{
    auto* t = new Tables;
    BuildMorph(t->morph.data());
    for (int32_t i = 0; i < N; ++i)
        t->hardSquare[static_cast<size_t>(i)] = i < N / 2 ? 1.0f : -1.0f;
    BuildSteps(t->steps.data());
    t->wellKnown[0] = ZeSignalShapeTables::kSinePosition;
    t->wellKnown[1] = ZeSignalShapeTables::kSawPosition;
    t->wellKnown[2] = ZeSignalShapeTables::kRectanglePosition;
    t->wellKnown[3] = ZeSignalShapeTables::kTrianglePosition;
    g_tables = t;
}

} // namespace

void ZeSignalShapeTables::Build()
{
    std::call_once(g_once, BuildAll);
}

bool ZeSignalShapeTables::IsBuilt() noexcept
{
    return g_tables != nullptr;
}

const float* ZeSignalShapeTables::GetMorphTable(int32_t index) noexcept
{
    return g_tables->morph.data() + static_cast<size_t>(index) * N;
}

const char* ZeSignalShapeTables::GetMorphName(int32_t index) noexcept
{
    return index >= 0 && index < kMorphCount ? kMorphNames[index] : "";
}

const float* ZeSignalShapeTables::GetHardSquare() noexcept
{
    return g_tables->hardSquare.data();
}

const float* ZeSignalShapeTables::GetStepTable(int32_t type) noexcept
{
    return g_tables->steps.data() + static_cast<size_t>(type) * S;
}

const char* ZeSignalShapeTables::GetStepName(int32_t type) noexcept
{
    return type >= 0 && type < kStepCount ? kStepNames[type] : "";
}

double ZeSignalShapeTables::GetWellKnownPosition(int32_t which) noexcept
{
    if (g_tables == nullptr || which < 0 || which > 3)
        return -1.0;
    return g_tables->wellKnown[which];
}

void ZeSignalShapeTables::SplitPosition(double position, int32_t& index, double& fraction) noexcept
{
    if (!(position > 0.0))
        position = 0.0;
    if (position >= 15.0)
    {
        index = 14;
        fraction = 1.0;
        return;
    }
    index = static_cast<int32_t>(position);
    fraction = position - index;
}

ZeString ZeSignalShapeTables::FormatPosition(double position)
{
    int32_t index = 0;
    double fraction = 0.0;
    SplitPosition(position, index, fraction);
    const int64_t c = static_cast<int64_t>(std::rint(fraction * 100.0));
    if (c == 0)
        return ZeString::FromUTF8(kMorphNames[index]);
    if (c == 100)
        return ZeString::FromUTF8(kMorphNames[index + 1]);
    return ZeFormatter(ZeString::FromUTF8("{0}% {1}, {2}% {3}"))
        .AddInteger(100 - c)
        .AddString(ZeString::FromUTF8(kMorphNames[index]))
        .AddInteger(c)
        .AddString(ZeString::FromUTF8(kMorphNames[index + 1]));
}

namespace
{

// The four forms of one shape over its float and double phase kernels.
template <auto& FloatKernel, auto& DoubleKernel> struct ShapeForms
{
    static double ScalarDouble(double phase)
    {
        double out = 0.0;
        DoubleKernel(&phase, &out, 1);
        return out;
    }
    static float ScalarFloat(float phase)
    {
        float out = 0.0f;
        FloatKernel(&phase, &out, 1);
        return out;
    }
    static void VectorDouble(float* out, const double* phases, int32_t count)
    {
        double block[256];
        for (int32_t start = 0; start < count; start += 256)
        {
            const int32_t n = std::min<int32_t>(256, count - start);
            DoubleKernel(phases + start, block, n);
            for (int32_t i = 0; i < n; ++i)
                out[start + i] = static_cast<float>(block[i]);
        }
    }
    static void VectorFloat(float* out, const float* phases, int32_t count) { FloatKernel(phases, out, count); }
    static constexpr ZeSignalShapeFunctions kForms{&ScalarDouble, &ScalarFloat, &VectorDouble, &VectorFloat};
};

const ZeSignalShapeFunctions kShapeForms[12] = {
    ShapeForms<evaluateSinePhaseFloat, evaluateSinePhaseDouble>::kForms,
    ShapeForms<evaluateTwoPartialPhaseFloat, evaluateTwoPartialPhaseDouble>::kForms,
    ShapeForms<evaluateThreePartialPhaseFloat, evaluateThreePartialPhaseDouble>::kForms,
    ShapeForms<evaluateSineSquaredPhaseFloat, evaluateSineSquaredPhaseDouble>::kForms,
    ShapeForms<evaluateSaturatedSinePhaseFloat, evaluateSaturatedSinePhaseDouble>::kForms,
    ShapeForms<evaluateRoundedSquarePhaseFloat, evaluateRoundedSquarePhaseDouble>::kForms,
    ShapeForms<evaluateTrianglePhaseFloat, evaluateTrianglePhaseDouble>::kForms,
    ShapeForms<evaluateSineRootPhaseFloat, evaluateSineRootPhaseDouble>::kForms,
    ShapeForms<evaluateSkewedVPhaseFloat, evaluateSkewedVPhaseDouble>::kForms,
    ShapeForms<evaluateHalfSinePhaseFloat, evaluateHalfSinePhaseDouble>::kForms,
    ShapeForms<evaluateSquarePhaseFloat, evaluateSquarePhaseDouble>::kForms,
    ShapeForms<evaluateSawPhaseFloat, evaluateSawPhaseDouble>::kForms,
};

} // namespace

void SelectShapeFunctions(int32_t index, ZeSignalShapeFunctions& functions) noexcept
{
    functions = index >= 0 && index < 12 ? kShapeForms[index] : ZeSignalShapeFunctions{};
}
