/*
 * Adapts the segment renderers, which work on plain channel arrays, to whole sample buffers. The
 * three public functions differ in their validity test and in the renderer they pass as a lambda;
 * RenderIntoBuffer does the shared work of copying the source where needed, formatting the target
 * and building the channel tables. The inner calls resolve to the overloads taking channel
 * pointers and a ZeSegmentSource, so they do not recurse.
 */
#include "audio/spectral/ZeSampleBufferSegments.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "dsp/envelopes/ZeSegmentRendering.h"

#include <vector>

namespace
{
/// The frame around the channel-array operations: a float view of the source (a copy when it is
/// the target or holds 16-bit samples), the target cleared and formatted like it.
template <class Render>
bool RenderIntoBuffer(ZeSampleBuffer& target, const ZeSampleBuffer& source, bool valid, ZeSegmentPlan& plan,
                      Render render)
{
    ZeSampleBuffer copy;
    const ZeSampleBuffer* from = &source;
    // The copy has to be made before the target is converted and cleared, which would destroy the
    // samples when both are the same buffer. A separate float source is read in place.
    if (valid && (&source == &target || source.Is16Bit()))
    {
        copy = source;
        if (copy.Is16Bit())
            copy.ConvertToFloat(nullptr, 1.0f);
        from = &copy;
    }
    target.ConvertToFloat(nullptr, 1.0f); // a 16-bit target becomes a float one
    target.Clear();
    if (!valid)
    {
        // The renderer is not called on this path, so the index list is emptied and its memory
        // released here.
        plan.indices.clear();
        plan.indices.shrink_to_fit();
        return false;
    }
    const int32_t channels = from->GetChannelCount();
    target.SetFormat(channels, from->GetSampleRate(), from->GetLength(), true);
    std::vector<const float*> in(static_cast<size_t>(channels));
    std::vector<float*> out(static_cast<size_t>(channels));
    for (int32_t c = 0; c < channels; ++c)
    {
        in[static_cast<size_t>(c)] = from->GetChannel(c);
        out[static_cast<size_t>(c)] = target.GetChannel(c);
    }
    // The view points into local tables and possibly the local copy, so it is valid just for the
    // duration of the render call.
    ZeSegmentSource view;
    view.channels = in.data();
    view.length = from->GetLength();
    view.sampleRate = from->GetSampleRate();
    view.channelCount = channels;
    return render(out.data(), view);
}
} // namespace

bool RenderSegmentsOverlapAdd(ZeSampleBuffer& target, const ZeSampleBuffer& source, int32_t windowLength, int32_t hop,
                              ZeSegmentPlan& plan)
{
    return RenderIntoBuffer(target, source, windowLength >= 1 && hop >= 1, plan,
                            [&](float* const* out, const ZeSegmentSource& view)
                            { return RenderSegmentsOverlapAdd(out, view, windowLength, hop, plan); });
}

bool RenderSegmentsWithExtension(ZeSampleBuffer& target, const ZeSampleBuffer& source, ZeSegmentPlan& plan)
{
    // Window and hop come from the plan here, so the plan's own fields are tested.
    return RenderIntoBuffer(target, source, plan.windowLength >= 1 && plan.hop >= 1, plan,
                            [&](float* const* out, const ZeSegmentSource& view)
                            { return RenderSegmentsWithExtension(out, view, plan); });
}

bool RenderSegmentsAligned(ZeSampleBuffer& target, const ZeSampleBuffer& source, int32_t windowLength, int32_t hop,
                           int32_t maxShift, ZeSegmentPlan& plan)
{
    // maxShift goes to the renderer unchecked, since negative values have a meaning there.
    return RenderIntoBuffer(target, source, windowLength >= 1 && hop >= 1, plan,
                            [&](float* const* out, const ZeSegmentSource& view)
                            { return RenderSegmentsAligned(out, view, windowLength, hop, maxShift, plan); });
}
