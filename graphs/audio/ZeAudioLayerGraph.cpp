// ZeAudioLayerGraph: the picture's target, rendering and painting.
#include "graphs/audio/ZeAudioLayerGraph.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Draws the visible part of a sample buffer into a bitmap and blits that bitmap at every paint.
// SetData, UpdateTransform and a changed plot size make a render due; Paint then calls Render,
// which splits the work in two. PrepareRender reads the editor and the style, clears the dirty
// flag, sizes the picture and fills a RenderJob; RunRender draws from that job and must follow
// each PrepareRender that returned true. The waveform blocks and the sonogram's column cache
// outlive single renders, so ForgetSummaries has to run whenever the samples may have changed.
constexpr uint8_t kDurationTextAlignment = 2;
// Samples per pixel from which the waveform reads its spans from min–max blocks.
constexpr int64_t kPeakBlocksFrom = 256;

// The colour is made opaque because the graph's transparency is applied once, as the blit's alpha
// in Paint.
ZeColor WithHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    ZeColor c;
    c.SetHSV(hue, saturation, value);
    c.a = 255;
    return c;
}

// Turns a view fraction into a valid frame index. With 1000 frames, 0.5 gives 500, and 1.0 gives
// 1000, which is clamped to 999. An empty buffer gives 0: the inner max keeps the upper bound from
// falling below the lower one, which std::clamp requires.
int32_t FrameAt(int32_t length, double fraction) noexcept
{
    // A NaN would pass through std::clamp, and converting it to an integer is undefined, so
    // non-finite fractions become 0 first.
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return std::clamp(static_cast<int32_t>(length * f), 0, std::max(0, length - 1));
}
} // namespace

ZeAudioLayerGraph::ZeAudioLayerGraph()
{
    opacity = 0.75f;
    sonogramRenderer.cacheColumns = true;
}

ZeAudioLayerGraph::~ZeAudioLayerGraph() = default;

// A holder that points at a foreign bitmap makes this layer draw into that same bitmap. A holder
// using its own bitmap makes the layer use its own too, with the pixels copied over if there are
// any; the address test avoids copying a bitmap onto itself.
void ZeAudioLayerGraph::TakeTarget(const ZeBitmapHolder& holder)
{
    if (!holder.IsOwn())
        m_picture.inUse = holder.inUse;
    else
    {
        m_picture.inUse = &m_picture.own;
        if (holder.own.GetWidth() > 0 && &holder != &m_picture)
            m_picture.own.CopyFrom(holder.own);
    }
}

void ZeAudioLayerGraph::SetData(ZeSampleBuffer* newBuffer, const ZeBitmapHolder& holder)
{
    buffer = newBuffer;
    // The summaries go even if the pointer is the same as before, since the samples behind it may
    // have changed in place.
    ForgetSummaries();
    TakeTarget(holder);
    m_picture.inUse->Clear();
    layerFlags |= kDirty;
}

void ZeAudioLayerGraph::SetData(ZeGraphEditor* owner, ZeSampleBuffer* newBuffer, const ZeBitmapHolder& holder,
                                bool clear, bool keepSummaries)
{
    if (!owner)
    {
        SetData(newBuffer, holder);
        return;
    }
    // Compared before `buffer` is overwritten below. A caller's keepSummaries counts only for the
    // same pointer; a different buffer drops the summaries regardless.
    const bool sameSamples = keepSummaries && newBuffer == buffer;
    if (!sameSamples)
        ForgetSummaries();
    buffer = newBuffer;
    TakeTarget(holder);
    // With the same samples the picture keeps its pixels: the render it is due fills every one.
    if (clear && !sameSamples)
        m_picture.inUse->Clear();
    layerFlags |= kDirty;
    owner->Invalidate();
}

void ZeAudioLayerGraph::ForgetSummaries() noexcept
{
    m_peaks.Clear();
    sonogramRenderer.ClearColumnCache();
}

void ZeAudioLayerGraph::UpdateTransform(ZeGraphEditor& owner)
{
    (void)owner;
    layerFlags |= kDirty;
}

void ZeAudioLayerGraph::Render(ZeGraphEditor& owner, ZeDrawer& drawer)
{
    RenderJob job;
    if (PrepareRender(owner, drawer, job))
        RunRender(job);
}

bool ZeAudioLayerGraph::PrepareRender(ZeGraphEditor& owner, ZeDrawer& drawer, RenderJob& job)
{
    ZeBitmap& picture = *m_picture.inUse;
    const int32_t width = owner.plotRect.GetWidth();
    const int32_t height = owner.plotRect.GetHeight();
    // This exit comes before the dirty flag is cleared, so a render that was due stays due until
    // there is a buffer and a plot with an area.
    if (!buffer || width <= 0 || height <= 0)
    {
        picture.Clear();
        return false;
    }
    if (!(layerFlags & kDirty) && picture.GetWidth() == width && picture.GetHeight() == height)
        return false;
    // The flag is cleared here and not in RunRender: once this returns true, a job that is not run
    // leaves the picture as the transparent fill below.
    layerFlags &= static_cast<uint8_t>(~kDirty);
    ++renderCount;
    picture.SetSize(width, height);
    picture.Fill(ZeColor::FromRGBA(255, 255, 255, 0));

    ZeColor graphColor = GetColor(&owner, drawer);
    graphColor.a = 255;
    // A custom colour with alpha 0 counts as not set. The pair then takes two fixed hues at the
    // graph colour's brightness, raised to at least 64 so that a dark style colour still gives a
    // visible curve.
    if (customColor.a == 0)
    {
        uint8_t h = 0, s = 0, v = 0;
        graphColor.ToHSV(h, s, v);
        v = std::max<uint8_t>(v, 64);
        job.first = WithHSV(0, 255, v);
        job.second = WithHSV(96, 255, v);
    }
    else
    {
        job.first = customColor;
        job.first.a = 255;
        uint8_t h = 0, s = 0, v = 0;
        job.first.ToHSV(h, s, v);
        // The hue wraps within its byte: 230 + 40 = 270 becomes 14.
        job.second = WithHSV(static_cast<uint8_t>(h + 40), s, v);
    }

    job.picture = &picture;
    job.vertical = (layerFlags & kVertical) != 0;
    const int32_t n = buffer->GetLength();
    // In a vertical layer time runs along Y and values along X, so the two view ranges swap roles.
    // A time view of 0.25 to 0.5 over 48000 frames gives frames 12000 to 24000.
    const double timeStart = job.vertical ? owner.GetViewYStart() : owner.GetViewXStart();
    const double timeEnd = job.vertical ? owner.GetViewYEnd() : owner.GetViewXEnd();
    job.valueStart = job.vertical ? owner.GetViewXStart() : owner.GetViewYStart();
    job.valueEnd = job.vertical ? owner.GetViewXEnd() : owner.GetViewYEnd();
    job.firstFrame = FrameAt(n, timeStart);
    job.lastFrame = FrameAt(n, timeEnd);
    job.timeSize = job.vertical ? height : width;
    return true;
}

void ZeAudioLayerGraph::RunRender(const RenderJob& job)
{
    ZeBitmap& picture = *job.picture;
    const int32_t n = buffer->GetLength();
    const ZeSampleBuffer* shown = buffer;
    ZeSampleBuffer single;
    if (channel >= 0)
    {
        if (channel >= buffer->GetChannelCount() || !buffer->GetChannel(channel))
        {
            picture.Clear();
            return;
        }
        float* samples = const_cast<float*>(buffer->GetChannel(channel));
        // Wraps the one channel as a mono buffer, so both drawing paths below handle it like any
        // other. The channel's memory still belongs to `buffer`, hence the Detach before `single`
        // is destroyed.
        single.AttachExternal(&samples, 1, n, 0);
        single.SetSampleRate(buffer->GetSampleRate());
        shown = &single;
    }
    if (layerFlags & kSonogram)
    {
        sonogramRenderer.vertical = job.vertical;
        sonogramRenderer.startSample = job.firstFrame;
        sonogramRenderer.endSample = job.lastFrame;
        sonogramRenderer.frequencyFrom = job.valueStart;
        sonogramRenderer.frequencyTo = job.valueEnd;
        sonogramRenderer.minLevel = sonogramFloor;
        sonogramRenderer.maxLevel = sonogramCeiling;
        sonogramRenderer.Render(*shown, picture);
    }
    else
    {
        const bool signedScale = valueScale == 0;
        // The signed waveform stretches the 0..1 view to -1..1: a view of 0.25 to 0.75 shows
        // amplitudes -0.5 to 0.5. The level scales use the view as it is.
        const double minimum = signedScale ? 2.0 * job.valueStart - 1.0 : job.valueStart;
        const double maximum = signedScale ? 2.0 * job.valueEnd - 1.0 : job.valueEnd;
        // Long ranges take their min–max spans from blocks built once per buffer.
        if (static_cast<int64_t>(job.lastFrame) - job.firstFrame + 1 >=
                kPeakBlocksFrom * static_cast<int64_t>(job.timeSize) &&
            !m_peaks.IsBuiltFor(*shown))
            m_peaks.Build(*shown);
        shown->PaintWaveform(picture, job.vertical, job.firstFrame, job.lastFrame, minimum, maximum, job.first,
                             job.second, valueScale, &m_peaks);
    }
    if (channel >= 0)
        single.Detach();
}

ZeString ZeAudioLayerGraph::FormatDuration(int32_t length, double sampleRate)
{
    // Rounded to whole milliseconds: 66150 frames at 44100 Hz give 1500, split below into 1 and
    // 500. A rate of zero or less gives 0 instead of a division by zero.
    const auto ms = sampleRate > 0.0 ? static_cast<int64_t>(std::llround(length * 1000.0 / sampleRate)) : 0;
    return ZeFormatter(ZeString("{0}.{1;03}")).AddInteger(ms / 1000).AddInteger(ms % 1000);
}

void ZeAudioLayerGraph::Paint(ZeGraphEditor& owner, ZeDrawer& drawer)
{
    if (!buffer)
        return;
    Render(owner, drawer);
    ZeBitmap& picture = *m_picture.inUse;
    const int32_t w = picture.GetWidth();
    const int32_t h = picture.GetHeight();
    const uint8_t alpha = GetColor(&owner, drawer).a;
    // The picture is rendered at the plot's size; only a plot that changed since is stretched.
    if (w == owner.plotRect.GetWidth() && h == owner.plotRect.GetHeight() && w > 0 && h > 0)
        drawer.BitBlt(owner.plotRect, picture, ZePoint{0, 0}, alpha, BlendMode::AlphaBlend);
    else if (w > 0 && h > 0)
        drawer.StretchBlt(owner.plotRect, picture, ZeRect::FromSize(w, h), alpha, BlendMode::AlphaBlend);
    if ((layerFlags & kShowDuration) && buffer->GetSampleRate() > 0.0)
    {
        const ZeString text = FormatDuration(buffer->GetLength(), buffer->GetSampleRate());
        if (ZeFont* font = drawer.GetStyleFont(fontIndex))
        {
            ZeColor c = GetColor(&owner, drawer);
            c.a = 255;
            drawer.AlignedTextOut(*font, owner.plotRect, text, kDurationTextAlignment, c, BlendMode::AlphaBlend);
        }
    }
}
