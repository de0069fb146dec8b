// Segment rendering: rebuilding a region of a recording from a list of window-length stretches,
// overlap-added plainly, with runs continued by linear prediction, or shifted to fit together best.
#pragma once

#include "dsp/spectral/ZeFFT.h"

#include <cstdint>
#include <vector>

/// What to render: the region [regionStart, regionEnd) of the source is rebuilt from stretches of
/// windowLength samples that start at index x hop inside the region, overlap-added in list order at
/// hop spacing. The rendering operations consume the index list (empty it and free its storage).
struct ZeSegmentPlan
{
    /// Used by RenderSegmentsWithExtension; the other operations take them as arguments.
    int32_t windowLength = 0;
    int32_t hop = 0;
    int32_t regionStart = 0;
    int32_t regionEnd = 0;
    /// Stretch numbers; -1 is a gap for RenderSegmentsWithExtension.
    std::vector<int32_t> indices;
};

/// The channels of a recording (not owned), all of `length` samples.
struct ZeSegmentSource
{
    const float* const* channels = nullptr;
    int32_t length = 0;
    double sampleRate = 0;
    int32_t channelCount = 0;
};

/// Finds, for each stretch of a plan, a start within a small radius of its nominal place so that
/// consecutive stretches overlap with the best cross-correlation: a dynamic-programming search over
/// the candidates of all stretches. Owns its tables, work arrays and FFT; one thread at a time;
/// std::bad_alloc only.
class ZeSegmentAligner
{
public:
    /// step = max(1, min(n, hop)); radius = step / 2, at most maxShift unless that is -1; the FFT
    /// spans one stretch's candidate tails.
    void Setup(int32_t windowLength, int32_t hop, int32_t maxShift);
    /// Fills positions with one start per index (in the region's samples). False for an empty list;
    /// fewer than four indices keep their nominal places.
    bool Align(const float* region, const std::vector<int32_t>& indices, std::vector<int32_t>& positions);

    int32_t GetRadius() const noexcept { return m_radius; }
    int32_t GetFFTSize() const noexcept { return m_fftSize; }

private:
    int32_t m_windowLength = 0;
    int32_t m_step = 1;
    int32_t m_radius = 0;
    int32_t m_overlap = 0;
    int32_t m_fftSize = 0;
    std::vector<float> m_scores;
    std::vector<int32_t> m_back;
    std::vector<float> m_workA;
    std::vector<float> m_workB;
    ZeFFT m_fft;
};

/// Sets an aligner up, aligns and frees it.
bool AlignSegments(const float* region, int32_t windowLength, int32_t hop, int32_t maxShift,
                   const std::vector<int32_t>& indices, std::vector<int32_t>& positions);

// The three operations write every channel of target (source.channelCount channels of
// source.length samples, sized by the caller; the sample buffer's own form sits with the sample
// buffer): the source unchanged outside the region, the rebuilt region inside it. They return false,
// with the target zeroed, for a window or hop below 1. Stretches read outside the source read zeros,
// and nothing is written outside the region.

/// Overlap-adds the stretches as they are, cross-fading with the source at both region edges.
bool RenderSegmentsOverlapAdd(float* const* target, const ZeSegmentSource& source, int32_t windowLength, int32_t hop,
                              ZeSegmentPlan& plan);
/// As RenderSegmentsOverlapAdd with the plan's window and hop, replacing each run of one repeated
/// index by a continuation through ZeSegmentExtender; -1 leaves a gap.
bool RenderSegmentsWithExtension(float* const* target, const ZeSegmentSource& source, ZeSegmentPlan& plan);
/// As RenderSegmentsOverlapAdd after moving each stretch by up to maxShift samples (-1: half a hop)
/// so that consecutive stretches fit together best.
bool RenderSegmentsAligned(float* const* target, const ZeSegmentSource& source, int32_t windowLength, int32_t hop,
                           int32_t maxShift, ZeSegmentPlan& plan);
