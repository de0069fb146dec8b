// ZeCrossoverFilter: band splitting with high-pass, low-pass and all-pass section sets, in streaming,
// from-input and magnitude forms; the two-chain section network.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/filters/ZeBiquad.h"

#include <cstdint>
#include <memory>

/// Up to five sections applied in series, with the number in use.
struct ZeCrossoverSectionSet
{
    static constexpr int32_t kCapacity = 5;
    ZeBiquad sections[kCapacity];
    int32_t sectionCount = 0;
};

/// The running state of one channel and one use of a crossover: a group of five section states for
/// every application of a section set in every band path (four rows per band, one column per
/// crossover point), and the partly filtered input that the streaming form carries from band to
/// band. Owned by the caller; SetBandCount sizes and zeroes it. Growth throws std::bad_alloc.
struct ZeCrossoverState
{
    static constexpr int32_t kRowsPerBand = 4;
    ZeAlignedArray<ZeBiquadSectionState, 144 * ZeCrossoverSectionSet::kCapacity> states;
    int32_t bandCount = 0;
    ZeAlignedArray<float> remainder;
    ZeAlignedArray<double> remainderDouble;

    /// Makes room for the groups of bandCount bands; a new count zeroes every state.
    void SetBandCount(int32_t bandCount);
    /// At set-up: makes the streaming remainders (float and double) hold blocks of up to longestBlock
    /// samples, so that no such block grows them.
    void ReserveBlock(int32_t longestBlock);
    /// Zeroes every section state (the stream starts from silence).
    void Clear() noexcept;
    /// The five states of the group at row, column.
    ZeBiquadSectionState* Group(int32_t row, int32_t column) noexcept;
};

/// Splits a signal into bandCount bands at bandCount - 1 ascending frequencies. Orders: 0 one
/// first-order section per point; 1 the complementary first-order pair (the bands add up to the
/// input); 2 one second-order section per set (odd bands negated, first-order all-passes); 3 and
/// above order - 2 Butterworth sections per set, each set applied twice (Linkwitz-Riley bands whose
/// sum is an all-pass of the input).
///
/// Set-up on the owner's thread; processing on one audio thread per state. Setup throws
/// "Invalid filter type." only through a broken table; processing never throws, except that a
/// state growing its storage may throw std::bad_alloc.
class ZeCrossoverFilter
{
public:
    int32_t bandCount = 0;
    int32_t order = 0;
    std::unique_ptr<ZeCrossoverSectionSet[]> highPassSets;
    std::unique_ptr<ZeCrossoverSectionSet[]> lowPassSets;
    std::unique_ptr<ZeCrossoverSectionSet[]> allPassSets;

    /// bandCount bands (at least 1) split at frequencies[0 .. bandCount - 2].
    void Setup(int32_t bandCount, const double* frequencies, double sampleRate, int32_t order);

    /// Streaming form: call for bands 0, 1, 2, ... in order with the same input block; the state
    /// carries the shared high-pass or all-pass work from one band to the next.
    void ProcessBand(ZeCrossoverState& state, int32_t band, const float* input, float* output, int32_t count);
    void ProcessBandDouble(ZeCrossoverState& state, int32_t band, const double* input, double* output, int32_t count);
    /// Band a from the input alone (its impulse response, for example).
    void ProcessBandFromInput(ZeCrossoverState& state, int32_t band, const float* input, float* output, int32_t count);
    void ProcessBandFromInputDouble(ZeCrossoverState& state, int32_t band, const double* input, double* output,
                                    int32_t count);
    /// As the from-input form without the all-pass sets, which do not change the magnitude.
    void ProcessBandMagnitude(ZeCrossoverState& state, int32_t band, const float* input, float* output, int32_t count);
    void ProcessBandMagnitudeDouble(ZeCrossoverState& state, int32_t band, const double* input, double* output,
                                    int32_t count);

private:
    enum class Form
    {
        FromInput,
        Magnitude,
    };
    template <class T> void Streaming(ZeCrossoverState& state, int32_t band, const T* input, T* output, int32_t count);
    template <class T>
    void Whole(ZeCrossoverState& state, int32_t band, const T* input, T* output, int32_t count, Form form);
};

/// Two chains of four sections fed by one input: chain B (sections and states 1, 3, 5, 7) into
/// outputB, which may not alias the input, then chain A (0, 2, 4, 6) into outputA, which may.
void RunSectionChainPair(ZeBiquad* sections, ZeBiquadSectionState* states, const float* input, float* outputA,
                         float* outputB, int32_t count) noexcept;
/// One sample through both chains in double precision (chain A's values pass through the float
/// sample between sections), each section output limited to ±100000: the sample receives chain
/// A's output, chain B's is returned.
double RunSectionChainPairSample(ZeBiquad* sections, ZeBiquadSectionState* states, float& sample) noexcept;
