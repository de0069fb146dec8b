// Segment rendering over sample buffers: the region of a recording rebuilt from a list of
// window-length stretches (see dsp/envelopes/ZeSegmentRendering.h for the three ways of rendering).
#pragma once

#include <cstdint>

class ZeSampleBuffer;
struct ZeSegmentPlan;

// Each operation clears the target and gives it the source's channels, length and rate, then
// writes the source unchanged outside the plan's region and the rebuilt region inside it. The
// plan's index list is consumed (emptied and freed) whatever the outcome. A window or hop below 1
// returns false and leaves the target cleared. The source may be the target; 16-bit sources are
// read as floats.

/// Overlap-adds the stretches as they are, cross-fading with the source at both region edges.
bool RenderSegmentsOverlapAdd(ZeSampleBuffer& target, const ZeSampleBuffer& source, int32_t windowLength, int32_t hop,
                              ZeSegmentPlan& plan);
/// Uses the plan's window and hop and continues each run of one repeated index by linear
/// prediction; an index of -1 leaves a gap.
bool RenderSegmentsWithExtension(ZeSampleBuffer& target, const ZeSampleBuffer& source, ZeSegmentPlan& plan);
/// Moves each stretch by up to maxShift samples (-1: half a hop) so that consecutive stretches
/// fit together best; false (the region left silent) when the list cannot be aligned.
bool RenderSegmentsAligned(ZeSampleBuffer& target, const ZeSampleBuffer& source, int32_t windowLength, int32_t hop,
                           int32_t maxShift, ZeSegmentPlan& plan);
