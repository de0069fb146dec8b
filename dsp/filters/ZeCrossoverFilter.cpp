// ZeCrossoverFilter: set-up of the section sets, the band paths in their three forms, and the
// two-chain section network.
#include "dsp/filters/ZeCrossoverFilter.h"

#include "kernels/ZeBiquadKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Splits a signal into bands with high-, low- and all-pass section sets, one of each per split
// frequency. Setup designs the sets, and the ProcessBand functions run those a band needs over a
// block, with histories that ZeCrossoverState keeps separately for each band. The streaming form
// passes a partly filtered remainder from band to band, so its bands must be called in ascending
// order with one state; the other two forms start each band from the input. The section chain pair
// at the end is independent of this and runs two interleaved chains of four sections.
constexpr double kPi = 3.14159265358979323846;

// A band path: the (section, state) pairs run in series by one cascade kernel call. Paths of a few
// bands fit the inline room; longer ones take a heap block once per call.
struct Path
{
    ZeAlignedArray<ZeBiquad*, 128> sections;
    ZeAlignedArray<ZeBiquadSectionState*, 128> states;

    // Stores pointers, not copies, so the state array must already have its final size: the
    // callers run SetBandCount before they build a path.
    void Add(ZeCrossoverSectionSet& set, ZeBiquadSectionState* group)
    {
        for (int32_t i = 0; i < set.sectionCount; ++i)
        {
            *sections.AddEmpty() = &set.sections[i];
            *states.AddEmpty() = &group[i];
        }
    }
    void Clear() noexcept
    {
        sections.ClearItems();
        states.ClearItems();
    }
};

// The whole path goes to the kernel in one call, so no buffer is needed between its sets.
void RunPath(Path& path, const float* src, float* dst, int32_t count) noexcept
{
    filterBiquadCascadeIndirectFloat(path.sections.Items(), path.states.Items(), path.sections.Count(), src, dst, count,
                                     0);
}

void RunPath(Path& path, const double* src, double* dst, int32_t count) noexcept
{
    filterBiquadCascadeIndirectDouble(path.sections.Items(), path.states.Items(), path.sections.Count(), src, dst,
                                      count, 0);
}

// One set over a block with its group's consecutive states.
void RunSet(ZeCrossoverSectionSet& set, ZeBiquadSectionState* group, const float* src, float* dst,
            int32_t count) noexcept
{
    filterBiquadCascadeFloat(set.sections, group, set.sectionCount, src, dst, count, 0);
}

void RunSet(ZeCrossoverSectionSet& set, ZeBiquadSectionState* group, const double* src, double* dst,
            int32_t count) noexcept
{
    filterBiquadCascadeDouble(set.sections, group, set.sectionCount, src, dst, count, 0);
}

// The scratch buffer that carries the remainder from one band to the next. Float and double have
// separate buffers, so all bands of a block must use the same sample type.
template <class T> T* Remainder(ZeCrossoverState& state, int32_t count);

template <> float* Remainder<float>(ZeCrossoverState& state, int32_t count)
{
    // Grows only when too small. Later bands of a block ask for the same count and so find the
    // samples the previous band left.
    if (state.remainder.Capacity() < count)
        state.remainder.SetCapacity(ZeCapacityFor(count, 0));
    return state.remainder.Items();
}

template <> double* Remainder<double>(ZeCrossoverState& state, int32_t count)
{
    if (state.remainderDouble.Capacity() < count)
        state.remainderDouble.SetCapacity(ZeCapacityFor(count, 0));
    return state.remainderDouble.Items();
}

template <class T> void Negate(T* data, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        data[i] = -data[i];
}

// Rows of a band's state groups: all-pass sets, the first copies of the high- and low-pass sets, their
// second copies, and the streaming remainder of orders 0 and 1.
enum Row : int32_t
{
    // The values are offsets from a band's first row, so each must stay below kRowsPerBand or it
    // would reach into the next band's groups.
    AllPassRow,
    FirstRow,
    SecondRow,
    RemainderRow,
};

// The splitting part of band a's path for orders 2 and above: HP(a - 1), then LP(a) … LP(n - 2);
// from order 3 on each set twice, the second copy with its own states.
void AddSplitPath(ZeCrossoverFilter& filter, ZeCrossoverState& state, Path& path, int32_t a)
{
    // Adding the copy number to FirstRow relies on SecondRow following it directly. The high-pass
    // uses column a - 1 and the low-passes use columns from a on, so no two sets share a history.
    // With four bands and order 4, band 2 runs HP(1) twice, then LP(2) twice.
    const int32_t base = a * ZeCrossoverState::kRowsPerBand;
    const int32_t copies = filter.order >= 3 ? 2 : 1;
    for (int32_t copy = 0; copy < copies; ++copy)
        if (a >= 1)
            path.Add(filter.highPassSets[a - 1], state.Group(base + FirstRow + copy, a - 1));
    for (int32_t k = a; k <= filter.bandCount - 2; ++k)
        for (int32_t copy = 0; copy < copies; ++copy)
            path.Add(filter.lowPassSets[k], state.Group(base + FirstRow + copy, k));
}

} // namespace

// Sizes the histories for rows x bands x columns x sections. Streaming and Whole call this on
// every block, so an unchanged count must return early to keep the histories; a changed count
// restarts them all from zero.
void ZeCrossoverState::SetBandCount(int32_t count)
{
    count = std::max(count, 0);
    const int32_t needed = kRowsPerBand * count * count * ZeCrossoverSectionSet::kCapacity;
    if (count == bandCount && states.Count() == needed)
        return;
    states.ClearItems();
    if (states.Capacity() < needed)
        states.SetCapacity(needed);
    for (int32_t i = 0; i < needed; ++i)
        *states.AddEmpty() = ZeBiquadSectionState{};
    // Set only after the array is filled: if reserving throws, the emptied array makes the next
    // call build it again.
    bandCount = count;
}

// Growing both buffers ahead of time means that streaming blocks up to this length need not grow
// them.
void ZeCrossoverState::ReserveBlock(int32_t longestBlock)
{
    Remainder<float>(*this, longestBlock);
    Remainder<double>(*this, longestBlock);
}

void ZeCrossoverState::Clear() noexcept
{
    for (ZeBiquadSectionState& s : states)
        s = ZeBiquadSectionState{};
}

// Finds a group in the flat array, one row after another. With three bands, row 5 and column 1
// give group 5 x 3 + 1 = 16. It uses the state's own band count, so SetBandCount must have run.
ZeBiquadSectionState* ZeCrossoverState::Group(int32_t row, int32_t column) noexcept
{
    return states.Items() + (static_cast<int64_t>(row) * bandCount + column) * ZeCrossoverSectionSet::kCapacity;
}

// Designs the sets for newBandCount - 1 frequencies. Everything is built in new arrays and moved
// into the members at the end, so a failed allocation leaves the previous filter whole. Histories
// in existing states are not reset.
void ZeCrossoverFilter::Setup(int32_t newBandCount, const double* frequencies, double sampleRate, int32_t newOrder)
{
    newBandCount = std::max(newBandCount, 1);
    newOrder = std::max(newOrder, 0);
    const int32_t points = newBandCount - 1;
    auto highs = std::make_unique<ZeCrossoverSectionSet[]>(static_cast<size_t>(std::max(points, 1)));
    auto lows = std::make_unique<ZeCrossoverSectionSet[]>(static_cast<size_t>(std::max(points, 1)));
    auto alls = std::make_unique<ZeCrossoverSectionSet[]>(static_cast<size_t>(newBandCount));
    // Butterworth sections for the Linkwitz-Riley orders, largest Q first: each set applied twice squares
    // the Butterworth response, whose low- and high-pass squares add up to the all-pass of the same poles.
    const int32_t sections = newOrder >= 3 ? std::min(newOrder - 2, ZeCrossoverSectionSet::kCapacity) : 1;
    for (int32_t k = 0; k < points; ++k)
    {
        const double f = frequencies[k];
        for (int32_t i = 0; i < sections; ++i)
        {
            double q = 0.5; // order 2: the square of a first-order pair, whose difference is an all-pass
            // For order 4 the two Q values are 1.307 and 0.541; for order 3 the single one is
            // 0.707.
            if (newOrder >= 3)
                q = 1 / (2 * std::sin((2 * i + 1) * kPi / (4 * sections)));
            switch (newOrder)
            {
            // Orders 0 and 1 design no all-pass, and the processing functions do not read those
            // sets for these orders.
            case 0:
                highs[k].sections[i].Setup(ZeBiquad::HighPass6Bilinear, 0, f, sampleRate, q);
                lows[k].sections[i].Setup(ZeBiquad::LowPass6Bilinear, 0, f, sampleRate, q);
                break;
            case 1:
                highs[k].sections[i].Setup(ZeBiquad::HighPass6Zero, 0, f, sampleRate, q);
                lows[k].sections[i].Setup(ZeBiquad::LowPass6Zero, 0, f, sampleRate, q);
                break;
            default:
                highs[k].sections[i].Setup(ZeBiquad::HighPass, 0, f, sampleRate, q);
                lows[k].sections[i].Setup(ZeBiquad::LowPass, 0, f, sampleRate, q);
                // The all-pass has to match the sum of the split bands: first order for order 2,
                // and for higher orders second-order sections with the same frequency and Q as the
                // low- and high-pass.
                alls[k].sections[i].Setup(newOrder == 2 ? ZeBiquad::AllPass6 : ZeBiquad::AllPass, 0, f, sampleRate, q);
                alls[k].sectionCount = sections;
                break;
            }
        }
        highs[k].sectionCount = lows[k].sectionCount = sections;
    }
    highPassSets = std::move(highs);
    lowPassSets = std::move(lows);
    allPassSets = std::move(alls);
    bandCount = newBandCount;
    order = newOrder;
}

// Computes one band and advances the remainder that the next band reads. The input must stay
// unchanged until band 1 has run for orders 0 and 1, and until band 2 for higher orders; after
// that only the remainder is read.
template <class T>
void ZeCrossoverFilter::Streaming(ZeCrossoverState& state, int32_t a, const T* input, T* output, int32_t count)
{
    const int32_t n = bandCount;
    if (a < 0 || a >= n || count <= 0)
        return;
    state.SetBandCount(n);
    const int32_t base = a * ZeCrossoverState::kRowsPerBand;
    const T* bandInput = input;
    if (order <= 1)
    {
        if (a > 0)
        {
            T* remainder = Remainder<T>(state, count);
            // Band 1 starts the remainder from the input and later bands filter it in place, so at
            // band a it has passed HP(0) to HP(a - 1), each run once per block.
            RunSet(highPassSets[a - 1], state.Group(base + RemainderRow, a - 1), a == 1 ? input : remainder, remainder,
                   count);
            bandInput = remainder;
        }
        // The last band has no split point above it, so the remainder itself is its output.
        if (a < n - 1)
            RunSet(lowPassSets[a], state.Group(base + FirstRow, a), bandInput, output, count);
        else if (bandInput != output)
            std::memmove(output, bandInput, static_cast<size_t>(count) * sizeof(T));
        return;
    }
    // Bands 0 and 1 need no all-pass. Band 2 starts the remainder with AP(0) and band 3 adds
    // AP(1), which gives each band the phase of the splits below its own high-pass.
    if (a >= 2)
    {
        T* remainder = Remainder<T>(state, count);
        RunSet(allPassSets[a - 2], state.Group(base + AllPassRow, a - 2), a == 2 ? input : remainder, remainder, count);
        bandInput = remainder;
    }
    Path path;
    AddSplitPath(*this, state, path, a);
    RunPath(path, bandInput, output, count);
    // For order 2 the all-pass is the difference of the low- and high-pass squares, so every other
    // band changes sign for a plain sum to give that difference.
    if (order == 2 && (a & 1))
        Negate(output, count);
}

// Computes one band directly from the input without the remainder, so bands can be called in any
// order or singly, at the cost of repeating the lower filters for each band. From order 2 on it
// uses the same split histories as Streaming, so a state should serve one form only.
template <class T>
void ZeCrossoverFilter::Whole(ZeCrossoverState& state, int32_t a, const T* input, T* output, int32_t count, Form form)
{
    const int32_t n = bandCount;
    if (a < 0 || a >= n || count <= 0)
        return;
    state.SetBandCount(n);
    const int32_t base = a * ZeCrossoverState::kRowsPerBand;
    Path path;
    if (order <= 1)
    {
        // The high-passes of all lower splits are repeated here with histories of this band's own.
        // The low-pass uses SecondRow, and the form makes no difference for these orders.
        for (int32_t k = 0; k < a; ++k)
            path.Add(highPassSets[k], state.Group(base + FirstRow, k));
        if (a < n - 1)
            path.Add(lowPassSets[a], state.Group(base + SecondRow, a));
        RunPath(path, input, output, count);
        return;
    }
    // Leaving the all-passes out changes only the phase of the band, not its magnitude, which is
    // why the magnitude form can skip them.
    if (form == Form::FromInput)
        for (int32_t k = 0; k <= a - 2; ++k)
            path.Add(allPassSets[k], state.Group(base + AllPassRow, k));
    AddSplitPath(*this, state, path, a);
    RunPath(path, input, output, count);
    if (order == 2 && (a & 1))
        Negate(output, count);
}

void ZeCrossoverFilter::ProcessBand(ZeCrossoverState& state, int32_t band, const float* input, float* output,
                                    int32_t count)
{
    Streaming(state, band, input, output, count);
}

void ZeCrossoverFilter::ProcessBandDouble(ZeCrossoverState& state, int32_t band, const double* input, double* output,
                                          int32_t count)
{
    Streaming(state, band, input, output, count);
}

void ZeCrossoverFilter::ProcessBandFromInput(ZeCrossoverState& state, int32_t band, const float* input, float* output,
                                             int32_t count)
{
    Whole(state, band, input, output, count, Form::FromInput);
}

void ZeCrossoverFilter::ProcessBandFromInputDouble(ZeCrossoverState& state, int32_t band, const double* input,
                                                   double* output, int32_t count)
{
    Whole(state, band, input, output, count, Form::FromInput);
}

void ZeCrossoverFilter::ProcessBandMagnitude(ZeCrossoverState& state, int32_t band, const float* input, float* output,
                                             int32_t count)
{
    Whole(state, band, input, output, count, Form::Magnitude);
}

void ZeCrossoverFilter::ProcessBandMagnitudeDouble(ZeCrossoverState& state, int32_t band, const double* input,
                                                   double* output, int32_t count)
{
    Whole(state, band, input, output, count, Form::Magnitude);
}

// Runs sections 1, 3, 5, 7 into outputB and 0, 2, 4, 6 into outputA, so both arrays need eight
// entries. The input is read again after outputB is written, so outputB must not share its buffer.
void RunSectionChainPair(ZeBiquad* sections, ZeBiquadSectionState* states, const float* input, float* outputA,
                         float* outputB, int32_t count) noexcept
{
    filterBiquadFloat(&sections[1], &states[1], input, outputB, count);
    for (int32_t i = 3; i < 8; i += 2)
        filterBiquadFloat(&sections[i], &states[i], outputB, outputB, count);
    filterBiquadFloat(&sections[0], &states[0], input, outputA, count);
    for (int32_t i = 2; i < 8; i += 2)
        filterBiquadFloat(&sections[i], &states[i], outputA, outputA, count);
}

namespace
{

double SectionSample(const ZeBiquad& s, ZeBiquadSectionState& state, double u) noexcept
{
    // The feedback terms are added, so c1 and c2 already carry their sign.
    double y = s.b0 * u + s.b1 * state.x1 + s.b2 * state.x2 + s.c1 * state.y1 + s.c2 * state.y2;
    // The limited value is also what enters the history, so a growing output cannot build up
    // through the feedback.
    y = std::clamp(y, -100000.0, 100000.0);
    // The older values must move first, or both places would hold the newest sample.
    state.x2 = state.x1;
    state.x1 = u;
    state.y2 = state.y1;
    state.y1 = y;
    return y;
}

} // namespace

// The one-sample counterpart of RunSectionChainPair: the even chain's result replaces sample and
// the odd chain's is returned. The even chain is rounded to float after each section, while the
// odd chain stays in double.
double RunSectionChainPairSample(ZeBiquad* sections, ZeBiquadSectionState* states, float& sample) noexcept
{
    double b = sample;
    for (int32_t i = 1; i < 8; i += 2)
        b = SectionSample(sections[i], states[i], b);
    float a = sample;
    for (int32_t i = 0; i < 8; i += 2)
        a = static_cast<float>(SectionSample(sections[i], states[i], a));
    // Written last because both chains start from the original sample.
    sample = a;
    return b;
}
