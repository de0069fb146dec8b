// The node base, its shared helpers, the parameter reader, the prime table and context generation.
#include "networks/algorithms/ZeAlgorithmNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

// [SECTION] Node base

ZeAlgorithmNode::~ZeAlgorithmNode() = default;

bool ZeAlgorithmNode::AddProcessor(ZeAlgorithmNode*)
{
    return false;
}

void ZeAlgorithmNode::SetParameters(ZeString)
{
}

// Counting nothing suits a node whose Initialize takes no value from the context. An override has
// to add exactly what its Initialize draws, because the lists are sized from these sums and read
// in order.
void ZeAlgorithmNode::Prepare(const ZeAlgorithmNetworkSettings&, int32_t[3])
{
}

void ZeAlgorithmNode::Release()
{
}

double ZeAlgorithmNode::GetPower()
{
    return 1.0;
}

int32_t ZeAlgorithmNode::GetDelay(int32_t)
{
    return 0;
}

void ZeAlgorithmNode::Initialize(int32_t, ZeAlgorithmContext&)
{
}

bool ZeAlgorithmNode::ProcessChannels(float** in, float** out, int32_t samples, int32_t channels)
{
    for (int32_t i = 0; i < channels; ++i)
        Process(i, in[i], out[i], samples);
    return true;
}

// A false return means no output has been written, so the caller still has to produce the whole
// block itself.
bool ZeAlgorithmNode::ProcessEachChannel(float** in, float** out, int32_t samples, int32_t channels)
{
    if (m_mixesChannels)
        return false;
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Shared helpers

namespace ze::detail
{

void AlgorithmCopy(const float* in, float* out, int32_t samples) noexcept
{
    // The count test comes before the cast to size_t, where a negative count would turn into a
    // huge one. memmove allows partly overlapping buffers.
    if (in != out && samples > 0)
        std::memmove(out, in, static_cast<size_t>(samples) * sizeof(float));
}

int32_t AlgorithmDelayLength(float seconds, const ZeAlgorithmContext& context) noexcept
{
    const double rate = context.settings.fixedRate ? 48000.0 : context.settings.sampleRate;
    const double n = std::nearbyint(static_cast<double>(seconds) * rate);
    // The clamp keeps the cast within int32_t, since converting a larger double is undefined. A
    // negative time gives a negative length.
    return static_cast<int32_t>(std::clamp(n, -2147483647.0, 2147483647.0));
}

float AlgorithmDecayGain(int32_t length, double decay) noexcept
{
    // With decay at -6.9078 / 48000 (one second at 48000 Hz), a length of 4800 gives
    // exp(-0.69078), about 0.501, or 6 dB per pass. The minimum matters for negative lengths,
    // whose exponential would exceed 1.
    return std::min(1.0f, static_cast<float>(std::exp(static_cast<double>(length) * decay)));
}

double AlgorithmParameters::Real() const noexcept
{
    // "nan", "inf" and numbers beyond the doubles read as no number: the nodes' clamps cannot
    // bound a NaN, and every sample after it would be one.
    const double value = m_text.ToDouble();
    return std::isfinite(value) ? value : 0.0;
}

int32_t AlgorithmParameters::Integer() const noexcept
{
    // An optional '-' and decimal digits; the digits saturate rather than wrap.
    int32_t i = 0;
    bool negative = false;
    if (i < m_text.Length() && m_text[i] == u'-')
    {
        negative = true;
        ++i;
    }
    // Saturating after each digit keeps the next value * 10 + 9 well inside 64 bits. Reading stops
    // at the first other character, so "-12;5" gives -12 and "3.7" gives 3.
    int64_t value = 0;
    for (; i < m_text.Length() && m_text[i] >= u'0' && m_text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (m_text[i] - u'0'), 2147483647);
    return static_cast<int32_t>(negative ? -value : value);
}

ZeString AlgorithmParameters::Text() const
{
    const int32_t end = m_text.FindChar(u';');
    return end < 0 ? m_text : m_text.Mid(0, end);
}

bool AlgorithmParameters::Next()
{
    const int32_t at = m_text.FindChar(u';');
    if (at < 0)
        return false;
    // From "a;b" this leaves "b". From "a;" it leaves an empty text and the result is false,
    // whereas a text without ';' is left untouched by the return above.
    m_text.Delete(0, at + 1);
    return !m_text.IsEmpty();
}

bool AlgorithmParameters::TakeMarker(bool& empty)
{
    empty = false;
    // "c;0.5" is a marker and leaves "0.5"; "c" and "c;" are markers that leave nothing; "c5" is
    // ordinary text and stays as it is.
    if (m_text.IsEmpty() || m_text[0] != u'c' || (m_text.Length() > 1 && m_text[1] != u';'))
        return false;
    m_text.Delete(0, std::min(2, m_text.Length()));
    empty = m_text.IsEmpty();
    return true;
}

} // namespace ze::detail

// [SECTION] Primes

const int32_t* ZeAlgorithmPrimes() noexcept
{
    // A function-local static is initialised once even when threads race to the first call, and
    // the list is not changed afterwards, so the returned pointer stays valid for later callers.
    static const std::vector<int32_t> primes = []
    {
        // One more than the 10000th prime, 104729, so the sieve just reaches the full table.
        constexpr int32_t kLimit = 104730;
        std::vector<bool> composite(kLimit, false);
        std::vector<int32_t> list;
        list.reserve(10000);
        for (int32_t i = 2; i < kLimit && list.size() < 10000; ++i)
        {
            if (composite[static_cast<size_t>(i)])
                continue;
            list.push_back(i);
            // Smaller multiples of i were already struck out by smaller primes. The index is
            // 64-bit because i * i exceeds int32_t once i passes 46340.
            for (int64_t j = static_cast<int64_t>(i) * i; j < kLimit; j += i)
                composite[static_cast<size_t>(j)] = true;
        }
        return list;
    }();
    return primes.data();
}

// [SECTION] Context

namespace
{

constexpr uint64_t kMultiplier = 25214903917ull;
constexpr uint64_t kMask = (1ull << 48) - 1;

uint64_t Advance(uint64_t state) noexcept
{
    // The product may wrap at 64 bits without harm: 2^48 divides 2^64, so the low 48 bits kept by
    // the mask are still exact.
    return (state * kMultiplier + 11) & kMask;
}

// A draw of the generation: (state >> 16) mod (2^32 - 1).
uint32_t Draw(uint64_t& state) noexcept
{
    state = Advance(state);
    // The shift leaves 32 bits, so the modulo alters a single value, 4294967295, which becomes 0.
    // Scaling by 1 / 4294967295 therefore stays below 1.
    return static_cast<uint32_t>((state >> 16) % 4294967295ull);
}

bool Near(double a, double b) noexcept
{
    // The tolerance is absolute. A NaN is near nothing, not even itself, so such a setting always
    // counts as changed.
    return std::fabs(a - b) < 1e-10;
}

// A length snapped up to the table of primes (lengths of 10007 and more stay).
int32_t Snap(int64_t m) noexcept
{
    if (m >= 10007)
        return static_cast<int32_t>(std::min<int64_t>(m, 2147483647));
    // No prime lies between 9973 and 10007, so these lengths go straight to 10007 and the search
    // below can stay within the 1229 primes under 10000.
    if (m >= 9974)
        return 10007;
    if (m <= 2)
        return 2;
    const int32_t* primes = ZeAlgorithmPrimes();
    // The first prime not less than m: 8 becomes 11, while 11 stays 11. An entry is always found
    // because m is at most 9973 here.
    return *std::lower_bound(primes, primes + 1229, static_cast<int32_t>(m));
}

// Rewrites the first k x a values as every k-th value from 0, then from 1, and so on.
template <class T> void Deinterleave(T* values, int32_t count, int32_t k)
{
    if (k < 2)
        return;
    const int32_t a = count / k;
    if (a < 2)
        return;
    // The writes below overwrite values that are still to be read, hence the copy. With k = 3 and
    // seven values 0 to 6, a is 2 and the result is 0 3 1 4 2 5, with the seventh left in place.
    std::vector<T> copy(values, values + k * a);
    int32_t at = 0;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = i; j < k * a; j += k)
            values[at++] = copy[static_cast<size_t>(j)];
}

// Sorts by magnitude, signs travelling with their values. Mode 0 or less keeps the drawn order, 1
// to 4 sort ascending and 5 upwards descending; the sorted list is then dealt out with a stride of
// mode or mode - 4, where a stride of 1 changes nothing. Mode 3 is thus ascending with stride 3,
// and mode 7 descending with stride 3.
template <class T> void Order(T* values, int32_t count, int32_t mode)
{
    if (mode <= 0 || count <= 0)
        return;
    const auto magnitude = [](T v) { return std::fabs(static_cast<double>(v)); };
    if (mode >= 5)
    {
        std::stable_sort(values, values + count, [&](T a, T b) { return magnitude(a) > magnitude(b) + 1e-10; });
        Deinterleave(values, count, mode - 4);
    }
    else
    {
        std::stable_sort(values, values + count, [&](T a, T b) { return magnitude(a) + 1e-10 < magnitude(b); });
        Deinterleave(values, count, mode);
    }
}

void FillValues(ZeAlignedArray<float>& list, const ZeAlignedArray<float>* previous, double exponent, double smoothing,
                int32_t mode, uint32_t seed, uint32_t constant)
{
    const int32_t n = list.Count();
    if (n == 0)
        return;
    // With no smoothing weight the old values are taken over as they are, neither drawn nor sorted
    // again; places the old list did not have become 0.
    if (previous != nullptr && smoothing < 1e-10)
    {
        for (int32_t i = 0; i < n; ++i)
            list[i] = i < previous->Count() ? (*previous)[i] : 0.0f;
        return;
    }
    // The caller passes a different constant for coefficients and for gains, so that the two lists
    // differ although they share a seed.
    uint64_t state = static_cast<uint64_t>(seed ^ constant);
    // This is 2 to the power of exponent. An exponent of 0 leaves the draws uniform, and 1 squares
    // the magnitudes, so 0.5 becomes 0.25 and values crowd towards zero.
    const double p = std::exp(exponent * 0.6931471805599453);
    for (int32_t i = 0; i < n; ++i)
    {
        const uint32_t u = Draw(state);
        const double o = static_cast<double>(u) * 4.656612874161595e-10 - 1.0;
        // pow of a negative base with a fractional power is NaN, so the magnitude is raised and
        // the sign put back.
        const double v = o > 0 ? std::pow(o, p) : -std::pow(-o, p);
        list[i] = std::clamp(static_cast<float>(v), -1.0f, 1.0f);
    }
    Order(list.Items(), n, mode);
    // Blending follows the sorting, so each place mixes the new value of that rank with the old
    // value at the same index. A smoothing of 0.25 with new 0.8 and old 0.4 gives 0.5. The blended
    // list is not sorted again.
    if (previous != nullptr && smoothing < 0.9999999999)
        for (int32_t i = 0; i < n; ++i)
        {
            const double old = i < previous->Count() ? (*previous)[i] : 0.0;
            list[i] = static_cast<float>(smoothing * list[i] + (1.0 - smoothing) * old);
        }
}

// The channel count and the two caller-owned counters are left out, as they do not shape the
// generated lists. A new setting that does must be added here, or Generate will keep stale lists
// when it changes.
bool SameSettings(const ZeAlgorithmNetworkSettings& a, const ZeAlgorithmNetworkSettings& b) noexcept
{
    return a.regenerate == b.regenerate && a.seedByArgument == b.seedByArgument && a.fixedRate == b.fixedRate &&
           a.size == b.size && Near(a.reverbTime, b.reverbTime) && Near(a.sampleRate, b.sampleRate) &&
           Near(a.delayScale, b.delayScale) && a.seed == b.seed && Near(a.delayExponent, b.delayExponent) &&
           Near(a.coefficientExponent, b.coefficientExponent) && Near(a.gainExponent, b.gainExponent) &&
           Near(a.delaySmoothing, b.delaySmoothing) && Near(a.coefficientSmoothing, b.coefficientSmoothing) &&
           Near(a.gainSmoothing, b.gainSmoothing) && Near(a.shortestDelay, b.shortestDelay) &&
           Near(a.longestDelay, b.longestDelay) && a.delayMode == b.delayMode &&
           a.coefficientMode == b.coefficientMode && a.gainMode == b.gainMode && a.lowShelf == b.lowShelf &&
           a.highShelf == b.highShelf && Near(a.lowShelfFrequency, b.lowShelfFrequency) &&
           Near(a.highShelfFrequency, b.highShelfFrequency) && Near(a.lowShelfQ, b.lowShelfQ) &&
           Near(a.highShelfQ, b.highShelfQ) && Near(a.lowShelfGain, b.lowShelfGain) &&
           Near(a.highShelfGain, b.highShelfGain) && a.lowShelfInterval == b.lowShelfInterval &&
           a.highShelfInterval == b.highShelfInterval && Near(a.defaultPitchShift, b.defaultPitchShift);
}

template <class T> void Resize(ZeAlignedArray<T>& list, int32_t n)
{
    // Truncating first keeps the number of added copies from going negative.
    if (list.Count() > n)
        list.Truncate(n, false);
    list.Reserve(n);
    list.AddCopies(n - list.Count(), T());
}

} // namespace

uint64_t ZeAlgorithmContext::Step() noexcept
{
    randomState = Advance(randomState);
    return randomState;
}

double ZeAlgorithmContext::RandomUniform() noexcept
{
    const uint32_t x = static_cast<uint32_t>(Step() >> 16);
    const double u = x == 4294967295u ? 0.0 : static_cast<double>(x);
    return u * 2.3283064370807974e-10;
}

double ZeAlgorithmContext::RandomBipolar(double exponent) noexcept
{
    const uint32_t x = static_cast<uint32_t>(Step() >> 16);
    const double u = x == 4294967295u ? 0.0 : static_cast<double>(x);
    // b lies in [-1, 1). The exponent is used directly as the power here, unlike in FillValues,
    // which raises 2 to it first.
    const double b = std::fma(u, 4.656612874161595e-10, -1.0);
    return b > 0 ? std::pow(b, exponent) : -std::pow(-b, exponent);
}

int32_t ZeAlgorithmContext::NextDelay() noexcept
{
    // Values past the end (a tree changed since Prepare) repeat a safe length instead of reading out.
    if (delays.Count() == 0)
        return 2;
    const int32_t i = std::min(delayIndex, delays.Count() - 1);
    // The index keeps counting beyond the end, so PeekDelay reports 0 there while this method goes
    // on repeating the last length.
    ++delayIndex;
    return delays[i];
}

float ZeAlgorithmContext::NextCoefficient() noexcept
{
    if (coefficients.Count() == 0)
        return 0.0f;
    const int32_t i = std::min(coefficientIndex, coefficients.Count() - 1);
    ++coefficientIndex;
    return coefficients[i];
}

float ZeAlgorithmContext::NextGain() noexcept
{
    if (gains.Count() == 0)
        return 0.0f;
    const int32_t i = std::min(gainIndex, gains.Count() - 1);
    ++gainIndex;
    return gains[i];
}

int32_t ZeAlgorithmContext::PeekDelay(int32_t offset) const noexcept
{
    const int32_t i = delayIndex + offset;
    return i >= 0 && i < delays.Count() ? delays[i] : 0;
}

bool ZeAlgorithmContext::Generate(const ZeAlgorithmNetworkSettings& newSettings, ZeAlgorithmNode* root,
                                  int32_t argument, const ZeAlgorithmContext* previous)
{
    // The read indexes and the random state are renewed before the unchanged test, so even a call
    // that returns false lets Initialize read the lists from their start.
    delayIndex = 0;
    coefficientIndex = 0;
    gainIndex = 0;
    // seedByArgument governs the random state alone; the three lists mix the argument into their
    // seed in any case.
    const int32_t mixedSeed = newSettings.seedByArgument ? (newSettings.seed ^ argument) : newSettings.seed;
    randomState = static_cast<uint64_t>(static_cast<int64_t>(mixedSeed)) ^ 0xAAAAAAAull;

    int32_t newCounts[3] = {0, 0, 0};
    // With a previous context the tree is not asked again, so its counts must come from a tree
    // that draws the same number of values.
    if (previous != nullptr)
        std::copy(previous->counts, previous->counts + 3, newCounts);
    else if (root != nullptr)
        root->Prepare(newSettings, newCounts);

    // The argument takes no part in this test. A caller that wants the lists of another channel
    // clears generated first, as InitializeChannels and CheckBudget do.
    if (generated && SameSettings(settings, newSettings) && delays.Count() == newCounts[2] &&
        coefficients.Count() == newCounts[0] && gains.Count() == newCounts[1])
    {
        // SameSettings ignores the channel count, so it is carried over separately.
        settings.channels = newSettings.channels;
        return false;
    }

    // The previous lists are read while these are rewritten, so work on copies when previous is this.
    ZeAlignedArray<int32_t> oldDelays;
    ZeAlignedArray<float> oldCoefficients;
    ZeAlignedArray<float> oldGains;
    if (previous != nullptr)
    {
        for (int32_t v : previous->delays)
            oldDelays.Add(v);
        for (float v : previous->coefficients)
            oldCoefficients.Add(v);
        for (float v : previous->gains)
            oldGains.Add(v);
    }
    std::copy(newCounts, newCounts + 3, counts);
    settings = newSettings;
    Resize(delays, counts[2]);
    Resize(coefficients, counts[0]);
    Resize(gains, counts[1]);

    const uint32_t seed = static_cast<uint32_t>(newSettings.seed) ^ static_cast<uint32_t>(argument);
    FillValues(coefficients, previous ? &oldCoefficients : nullptr, settings.coefficientExponent,
               settings.coefficientSmoothing, settings.coefficientMode, seed, 0x7777777u);
    FillValues(gains, previous ? &oldGains : nullptr, settings.gainExponent, settings.gainSmoothing, settings.gainMode,
               seed, 0x3333333u);

    const int32_t n = delays.Count();
    // Squaring makes delays follow the smoothing more slowly than coefficients and gains do: 0.5
    // gives a weight of 0.25.
    const double s = settings.delaySmoothing * settings.delaySmoothing;
    const int32_t* primes = ZeAlgorithmPrimes();
    uint64_t state = seed;
    // Lengths are drawn afresh when regenerate is set, when there is nothing to morph from, or at
    // full smoothing. Otherwise the old lengths are varied in the last branch.
    if (n > 0 && (settings.regenerate || previous == nullptr || s >= 0.9999999999))
    {
        // The fractions refer to the 1229 primes below 10000: 0.1 gives index 122 and 0.5 gives
        // 614. The clamp bounds fractions outside 0 to 1 to the table of 10000.
        const int32_t low = std::clamp(static_cast<int32_t>(1229 * settings.shortestDelay), 0, 9999);
        const int32_t high = std::clamp(static_cast<int32_t>(1229 * settings.longestDelay), 0, 9999);
        const double rate = settings.fixedRate ? 48000.0 : settings.sampleRate;
        // At 48000 Hz this is 2 x delayScale + 0.05, so the default scale of 0.475 gives exactly
        // the drawn primes. At 96000 Hz the same scale gives 2, which keeps the delay times about
        // equal.
        double q = (settings.delayScale * 4.1666666666666665e-05 + 1.0416666666666667e-06) * rate;
        // Rounding noise is removed so that the exact comparison in the loop can skip the scaling.
        if (std::fabs(q - 1.0) < 1e-10)
            q = 1.0;
        const double power = std::exp(settings.delayExponent * 0.6931471805599453);
        // Each draw moves up to the next prime that no earlier length equals (the last prime when
        // every one above is taken). nextFree[j] leads towards the first such index from j on: an
        // index whose prime a length took points past itself, and each look-up shortens the paths
        // it walks, so a draw costs no walk over the taken primes (with more lines than primes,
        // that walk made a text of a few characters take seconds to refuse).
        std::vector<int32_t> nextFree(10000);
        for (int32_t j = 0; j < 10000; ++j)
            nextFree[static_cast<size_t>(j)] = j;
        const auto firstFree = [&nextFree](int32_t j) noexcept
        {
            int32_t root = j;
            while (nextFree[static_cast<size_t>(root)] != root)
                root = nextFree[static_cast<size_t>(root)];
            // Points every index on the walked path straight at the free one. With 5 leading to 6
            // and 6 to 7, a look-up of 5 returns 7 and leaves 5 and 6 both pointing to 7.
            while (nextFree[static_cast<size_t>(j)] != root)
                j = std::exchange(nextFree[static_cast<size_t>(j)], root);
            return root;
        };
        for (int32_t i = 0; i < n; ++i)
        {
            const uint32_t u = Draw(state);
            const double r = std::pow(u * 2.3283064370807974e-10, power);
            // With indexes 122 to 614, r = 0.5 asks for 122 + 246 = 368. The look-up may move past
            // the upper index when the primes there are taken.
            const int32_t j =
                firstFree(std::clamp(low + static_cast<int32_t>(std::nearbyint(r * (high - low))), 0, 9999));
            int32_t m = primes[j];
            if (q != 1.0)
                m = Snap(static_cast<int64_t>(std::nearbyint(m * q)));
            delays[i] = m;
            // The length takes the prime it equals, if any (a scaled length may equal none, or
            // another prime than the one drawn); the last prime always stays free.
            const int32_t* at = std::lower_bound(primes, primes + 9999, m);
            // Excluding the last index from the search keeps the stored index + 1 at 9999 or
            // below, so a walk always ends inside nextFree.
            if (at != primes + 9999 && *at == m)
                nextFree[static_cast<size_t>(at - primes)] = static_cast<int32_t>(at - primes) + 1;
        }
        Order(delays.Items(), n, settings.delayMode);
        if (previous != nullptr && s < 0.9999999999)
            for (int32_t i = 0; i < n; ++i)
            {
                // A line without an old length blends with itself and so keeps its new one.
                const double old = i < oldDelays.Count() ? oldDelays[i] : delays[i];
                // A blend is rarely prime, so it is snapped again: weight 0.25, new 1009 and old
                // 601 give 703, which becomes 709. This step does not check whether two lines end
                // up equal.
                delays[i] = Snap(static_cast<int64_t>(std::nearbyint(s * delays[i] + (1.0 - s) * old)));
            }
    }
    else if (n > 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const uint32_t u = Draw(state);
            // The draw is scaled to between -ln 2 and ln 2, so the factor lies between 2^-s and
            // 2^s: about 0.84 to 1.19 for s = 0.25. With s = 0 it is 1 and prime lengths stay as
            // they were.
            const double factor = std::exp((u * 3.2277180846842527e-10 - 0.6931471805599453) * s);
            const double old = i < oldDelays.Count() ? oldDelays[i] : 2;
            delays[i] = Snap(static_cast<int64_t>(std::nearbyint(factor * old)));
        }
    }
    // The lower bound of 1 prevents a division by zero for a zero rate or reverb time. The early
    // return can keep the old decay because SameSettings compares both.
    decay = -6.907755278982137 / std::max(1.0, settings.sampleRate * settings.reverbTime);
    generated = true;
    return true;
}
