// ZeVariationPlayer: draws, voice preparation, piecewise rendering, fades and the output loop.
#include "dsp/ZeVariationPlayer.h"

#include "dsp/ZeArrayResampling.h"
#include "dsp/ZeGainRamps.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeStereoKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

// Voices at least this long are rendered piece by piece while they play; shorter ones are rendered
// completely when they start.
constexpr int32_t kStreamingLength = 5000;
// The least a streaming voice renders at a time, unless its end comes first, so that small blocks
// don't render on every call.
constexpr int32_t kRenderAhead = 1024;

// Buffers grow but never shrink, so later cycles reuse the storage. Added samples are zero, which
// makes a channel that a variation lacks play as silence.
void EnsureChannels(std::vector<std::vector<float>>& channels, int32_t channelCount, int32_t length)
{
    if (static_cast<int32_t>(channels.size()) < channelCount)
        channels.resize(channelCount);
    for (int32_t c = 0; c < channelCount; ++c)
        if (static_cast<int32_t>(channels[c].size()) < length)
            channels[c].resize(length, 0.0f);
}

} // namespace

// Forgets the source without releasing its reference, so the caller must release it first. Length,
// crossfade and the sample buffers stay as they are.
void ZeVariationVoice::Reset() noexcept
{
    pan = 0.0f;
    gain = 1.0f;
    streaming = false;
    renderPosition = 0;
    renderMode = 0;
    fadeIn = 0;
    fadeOutStart = -1;
    fadeOutLength = 0;
    source = nullptr;
}

ZeVariationPlayer::~ZeVariationPlayer()
{
    // Streaming voices hold a reference of their own besides the one the variation list holds;
    // short voices have copied their samples and hold none.
    for (ZeVariationVoice& v : voices)
        if (v.streaming && v.source != nullptr)
            v.source->references.fetch_sub(1);
    for (ZeVariationSample* s : variations)
        s->references.fetch_sub(1);
}

// Advances the generator behind randomSeed and returns 15 bits, 0 to 32767. Each call moves the
// sequence on, so adding, removing or reordering draws changes every later choice.
uint32_t ZeVariationPlayer::Draw() noexcept
{
    *randomSeed = *randomSeed * 214013u + 2531011u;
    return (*randomSeed >> 16) & 32767u;
}

double ZeVariationPlayer::Uniform(const double (&range)[2]) noexcept
{
    // The remainder turns 32767 into 0, so the fraction runs from 0 to 32766/32767: the low end
    // can come up, while the high end is approached but not reached.
    return range[0] + (range[1] - range[0]) * (static_cast<double>(Draw() % 32767u) / 32767.0);
}

double ZeVariationPlayer::NextPitch() noexcept
{
    const double lo = pitchRange[0], hi = pitchRange[1];
    // A fixed pitch returns before the generator or the scale row moves on.
    if (std::abs(hi - lo) < 1e-10)
        return lo;
    if (scale == nullptr || scale->pickMode == 0 || scale->rowCount <= 0)
        return Uniform(pitchRange);
    // The row is taken before the counter advances, so with drawsPerRow = 3 the third draw still
    // uses the old row and the fourth the next one. After the last row it wraps to the first.
    const int32_t row = scaleRow;
    if (++scaleDraws >= scale->drawsPerRow)
    {
        scaleDraws = 0;
        scaleRow = (scaleRow + 1) % scale->rowCount;
    }
    // A row has 49 flags for the pitches -24 to 24, with pitch k at index k + 24.
    const uint8_t* allowed = scale->rows.data() + static_cast<size_t>(row) * 49;
    int32_t candidates[49];
    int32_t count = 0;
    const int32_t mode = scale->pickMode;
    if (mode < 4)
    {
        // The range's whole numbers index the row; a range beyond -24..24 is cut to it.
        const int32_t from = std::max(-24, static_cast<int32_t>(std::ceil(lo)));
        const int32_t to = std::min(24, static_cast<int32_t>(std::floor(hi)));
        for (int32_t k = from; k <= to; ++k)
            if (allowed[k + 24] != 0)
                candidates[count++] = k;
    }
    // Modes from 4 up ignore the range and arrive here with no candidates; lower modes come here
    // when the range holds no allowed pitch. Both then choose from the whole row.
    if (count == 0)
        for (int32_t k = -24; k <= 24; ++k)
            if (allowed[k + 24] != 0)
                candidates[count++] = k;
    // A row that allows nothing gives the middle of the range, which also keeps the remainder
    // below from dividing by zero.
    if (count == 0)
        return (lo + hi) / 2;
    // Candidates are in ascending order, so the first is the lowest and the last the highest.
    // Modes 1 and 4 pick at random and are the only ones here that consume a draw.
    switch (mode)
    {
    case 1:
    case 4: return candidates[Draw() % static_cast<uint32_t>(count)];
    case 3:
    case 6: return candidates[count - 1];
    default: return candidates[0];
    }
}

double ZeVariationPlayer::NextPan() noexcept
{
    return Uniform(panRange);
}

double ZeVariationPlayer::NextLevel() noexcept
{
    return Uniform(levelRange);
}

void ZeVariationPlayer::Reset(int32_t channelCount)
{
    // The player is itself a sample: 64 silent samples without a crossfade, played when there is
    // no variation to choose.
    length = 64;
    crossfade = 0;
    channels.assign(std::max(channelCount, 0), std::vector<float>(64, 0.0f));
    for (ZeVariationSample* s : variations)
        s->references.fetch_sub(1);
    variations.clear();
    for (ZeVariationVoice& v : voices)
    {
        // The reference must go before v.Reset(), which clears the source pointer.
        if (v.streaming && v.source != nullptr)
            v.source->references.fetch_sub(1);
        v.Reset();
        v.length = 0;
        v.crossfade = 0;
    }
    current = &voices[0];
    next = &voices[1];
    currentPosition = 0;
    nextPosition = -1;
    scaleRow = 0;
    scaleDraws = 0;
    // StartNextVoice prepares the voice behind next, so the swap afterwards makes it the current
    // one. The crossfade of 0 set above makes it return before it touches the still empty current
    // voice.
    StartNextVoice(*this, channelCount);
    std::swap(current, next);
    currentPosition = 0;
    nextPosition = -1;
}

// Entry j of the position map belongs to voice sample start + j, so the map needs to cover just
// the piece being rendered.
void ZeVariationPlayer::Interpolate(ZeVariationVoice& voice, const ZeVariationSample& source, int32_t channelCount,
                                    int32_t start, int32_t count) noexcept
{
    // The position map holds source positions; every channel reads between its two neighbours.
    const int32_t last = std::max(source.length - 1, 0);
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const float* s = source.channels[c].data();
        float* out = voice.channels[c].data() + start;
        for (int32_t j = 0; j < count; ++j)
        {
            const float q = voice.positionMap[j];
            const int32_t k = std::clamp(static_cast<int32_t>(q), 0, last);
            const float b = s[std::min(k + 1, last)];
            out[j] = s[k] + (q - static_cast<float>(k)) * (b - s[k]);
        }
    }
}

// Prepares the voice behind next from the chosen sample: draws pitch, pan and level in that order,
// renders a short voice at once or sets up a streaming one, then fades it in and the current voice
// out. currentPosition must already stand where the crossfade begins.
void ZeVariationPlayer::StartNextVoice(ZeVariationSample& chosen, int32_t channelCount)
{
    // A variation without samples would stop the player from advancing: its silence plays instead.
    ZeVariationSample& source = chosen.length >= 1 ? chosen : *this;
    ZeVariationVoice& v = *next;
    // The voice may still hold the source of its previous turn; that reference is released before
    // the pointer is replaced.
    if (v.streaming)
    {
        if (v.source != nullptr)
            v.source->references.fetch_sub(1);
        v.source = nullptr;
        v.fadeOutStart = -1;
    }
    v.renderPosition = 0;
    v.renderMode = -1;
    v.fadeIn = 0;
    v.fadeOutStart = -1;

    const double p = NextPitch();
    const double pan = Uniform(panRange);
    const double level = Uniform(levelRange);
    // A pitch of 12 gives a ratio of about 2 and so about half the source's length; the crossfade
    // shrinks by the same ratio.
    const double ratio = std::exp(p * 0.057762265046662105);
    const bool unpitched = std::abs(p) < 1e-10;
    const int32_t S = source.length;
    // A voice keeps at least one sample and a crossfade of at most half its length, so that every
    // cycle advances, whatever the variation's lengths and pitch.
    const int32_t L = std::max(1, unpitched ? S : static_cast<int32_t>(S * (1.0 / ratio)));
    v.length = L;
    v.crossfade =
        std::clamp(unpitched ? source.crossfade : static_cast<int32_t>(source.crossfade * (1.0 / ratio)), 0, L / 2);
    v.streaming = L >= kStreamingLength;
    // The source is widened too, because the rendering below reads channelCount channels of S
    // samples from it whatever it came with.
    EnsureChannels(source.channels, channelCount, S);
    EnsureChannels(v.channels, channelCount, L);
    const bool holdSource = v.streaming;

    if (envelopeMode > 0 && envelopes != nullptr)
    {
        // Mode 1 draws one of the 16 envelopes; mode 2 selects envelope 0, mode 3 envelope 1 and
        // so on, held to 15 at most.
        const int32_t index = envelopeMode == 1 ? static_cast<int32_t>(Draw() & 15u) : envelopeMode - 2;
        const ZeEnvelope& e = envelopes[std::clamp(index, 0, 15)];
        v.envelope.Build(e, false, true);
        if (v.streaming)
        {
            v.renderMode = 0;
        }
        else if (L > 0)
        {
            v.positionMap.resize(L);
            v.envelope.Render(v.positionMap.data(), e.minX, (e.maxX - e.minX) / L, L);
            // Positions end at S - 2, which leaves a right-hand neighbour for the interpolation.
            // The pitch still sets the voice's length here, while the envelope decides which
            // source samples are heard.
            const float scaleToSource = static_cast<float>(std::max(S - 2, 0));
            clampFloat(v.positionMap.data(), v.positionMap.data(), L, 0.0f, 1.0f);
            for (float& q : v.positionMap)
                q *= scaleToSource;
            Interpolate(v, source, channelCount, 0, L);
        }
    }
    else if (unpitched)
    {
        if (v.streaming)
            v.renderMode = 1;
        else
            for (int32_t c = 0; c < channelCount; ++c)
                std::copy(source.channels[c].begin(), source.channels[c].begin() + L, v.channels[c].begin());
    }
    else
    {
        // Streaming voices are resampled linearly in RenderVoice; short ones get the cubic
        // resampler here.
        if (v.streaming)
            v.renderMode = 2;
        else if (L > 0 && S > 0)
            for (int32_t c = 0; c < channelCount; ++c)
                ResampleCubic(v.channels[c].data(), L, source.channels[c].data(), S);
    }
    // A streaming voice reads its source in later blocks, when AcceptPending may already have
    // dropped it from the list, so it takes a reference of its own.
    if (holdSource)
    {
        source.references.fetch_add(1);
        v.source = &source;
    }
    v.pan = static_cast<float>(pan);
    // A level of 0 gives a gain of 1, and a level of 20 a gain of about 10.
    v.gain = static_cast<float>(std::exp(level * 0.11512925464970228));

    const int32_t c = v.crossfade;
    if (c < 1)
        return;
    ZeVariationVoice& cur = *current;
    // The fade can't outlast what is left of the current voice, so the ramps stay inside its
    // buffer.
    const int32_t F = std::max(0, std::min(c, cur.length - currentPosition));
    v.fadeIn = F;
    // Five samples get the gains 0, 0.25, 0.5, 0.75 and 1. A single sample is left alone, since
    // the step would divide by zero.
    if (!v.streaming && channelCount > 0 && F > 1)
        for (int32_t ch = 0; ch < channelCount; ++ch)
            ApplyGainRamp(v.channels[ch].data(), v.channels[ch].data(), F, 0.0, 1.0 / (F - 1));
    // A streaming voice may be rendered beyond currentPosition already. That part is faded here,
    // and RenderVoice fades the rest from the two fields as it renders it.
    if (cur.streaming)
    {
        cur.fadeOutStart = currentPosition;
        cur.fadeOutLength = F;
        ApplyFadeOut(cur, channelCount, currentPosition, cur.renderPosition - currentPosition);
    }
    else if (F == 1)
    {
        for (int32_t ch = 0; ch < channelCount; ++ch)
            cur.channels[ch][currentPosition] = 0.0f;
    }
    else if (F > 1)
    {
        for (int32_t ch = 0; ch < channelCount; ++ch)
        {
            float* x = cur.channels[ch].data() + currentPosition;
            ApplyGainRamp(x, x, F, 1.0, -1.0 / (F - 1));
        }
    }
}

// Makes sure a streaming voice is rendered up to start + count, continuing from renderPosition
// rather than from start. With blocks of 256 samples the first call renders 1024 and the next
// three return at once. Short voices return immediately, being complete.
void ZeVariationPlayer::RenderVoice(ZeVariationVoice& v, int32_t channelCount, int32_t start, int32_t count) noexcept
{
    if (!v.streaming || v.source == nullptr)
        return;
    const int32_t c = v.renderPosition;
    if (c >= start + count)
        return;
    const int32_t len = std::min(std::max(count, kRenderAhead), v.length - c);
    if (len <= 0)
        return;
    v.renderPosition = c + len;
    const ZeVariationSample& s = *v.source;
    const int32_t S = s.length;
    const int32_t L = v.length;
    switch (v.renderMode)
    {
    case 0:
        if (static_cast<int32_t>(v.positionMap.size()) < len)
            v.positionMap.resize(len);
        v.envelope.Render(v.positionMap.data(), static_cast<double>(c) / L, 1.0 / L, len);
        clampFloat(v.positionMap.data(), v.positionMap.data(), len, 0.0f, 1.0f);
        for (int32_t i = 0; i < len; ++i)
            v.positionMap[i] *= static_cast<float>(std::max(S - 2, 0));
        Interpolate(v, s, channelCount, c, len);
        break;
    case 1:
        // An unpitched voice is as long as its source, so positions match one to one.
        for (int32_t ch = 0; ch < channelCount; ++ch)
            std::copy(s.channels[ch].begin() + c, s.channels[ch].begin() + c + len, v.channels[ch].begin() + c);
        break;
    case 2:
    {
        // The last voice sample lands on source position S - 2: with S = 10002 and L = 5001 the
        // step is 2 and sample 5000 reads position 10000. Multiplying j by the step, rather than
        // adding it up, lets pieces join without drift.
        const double step = L > 1 ? static_cast<double>(S - 2) / (L - 1) : 0.0;
        for (int32_t ch = 0; ch < channelCount; ++ch)
        {
            const float* x = s.channels[ch].data();
            float* y = v.channels[ch].data();
            for (int32_t j = c; j < c + len; ++j)
            {
                const double q = j * step;
                const int32_t k = static_cast<int32_t>(q);
                y[j] = static_cast<float>(x[k] + (q - k) * (x[std::min(k + 1, S - 1)] - x[k]));
            }
        }
        break;
    }
    default: break;
    }
    // Fades in the part of this piece that lies below F. Gains are k / F, so F = 4 gives 0, 0.25,
    // 0.5 and 0.75. Samples are rendered once, so none is faded twice.
    const int32_t F = v.fadeIn;
    if (v.crossfade > 0 && c < F)
        for (int32_t ch = 0; ch < channelCount; ++ch)
            for (int32_t k = c; k < std::min(c + len, F); ++k)
                v.channels[ch][k] *= static_cast<float>(k) / static_cast<float>(F);
    if (v.fadeOutStart >= 0)
        ApplyFadeOut(v, channelCount, c, len);
}

void ZeVariationPlayer::ApplyFadeOut(ZeVariationVoice& v, int32_t channelCount, int32_t start, int32_t length) noexcept
{
    // s and e are the fade's start and end counted from the start of this piece; s is negative
    // when the fade began in an earlier piece.
    const int32_t s = v.fadeOutStart - start;
    const int32_t e = s + v.fadeOutLength;
    if (length <= 0 || e <= s)
        return;
    for (int32_t ch = 0; ch < channelCount; ++ch)
    {
        float* x = v.channels[ch].data() + start;
        // The fade ended before this piece, which is therefore silent.
        if (e < 0)
        {
            std::fill(x, x + length, 0.0f);
            continue;
        }
        if (s >= length)
            continue;
        const double z = 1.0 / std::max(v.fadeOutLength, 1);
        const int32_t g = std::clamp(s, 0, length - 1);
        const int32_t h = std::clamp(e, 0, length - 1);
        // d counts the fade samples that passed before this piece. A fade of 50 from position 100,
        // seen by a piece of 10 at 120, has d = 20 and runs from 0.6 to 0.42.
        const int32_t d = std::max(0, -s);
        ApplyLinearRamp(x + g, h - g + 1, 1.0 - d * z, 1.0 - (d + h - g) * z);
        std::fill(x + h + 1, x + length, 0.0f);
    }
}

// Moves queued variations into the list. A limit of INT_MAX takes them all; otherwise the scan
// stops at the first entry due after limit, so the queue must be ordered by dueOffset.
void ZeVariationPlayer::AcceptPending(std::vector<ZeVariationSample*>& queue, int32_t limit)
{
    int32_t due = static_cast<int32_t>(queue.size());
    if (limit != INT_MAX)
    {
        due = 0;
        while (due < static_cast<int32_t>(queue.size()) && queue[due]->dueOffset <= limit)
            ++due;
    }
    if (due == 0)
        return;
    const int32_t listCount = static_cast<int32_t>(variations.size());
    const int32_t drop = std::min(listCount, listCount - keepCount + static_cast<int32_t>(queue.size()));
    if (drop > 0)
    {
        for (int32_t i = 0; i < drop; ++i)
            variations[i]->references.fetch_sub(1);
        variations.erase(variations.begin(), variations.begin() + drop);
    }
    for (int32_t i = 0; i < std::min(due, keepCount); ++i)
    {
        // The list takes its own reference per entry; the loop above, Reset and the destructor
        // release it.
        queue[i]->references.fetch_add(1);
        variations.push_back(queue[i]);
    }
    queue.erase(queue.begin(), queue.begin() + due);
}

// Copies or adds count samples from position in the voice to offset in the outputs, with the
// voice's gain. Pan takes effect for two channels; other layouts ignore it.
void ZeVariationPlayer::Write(const ZeVariationVoice& v, int32_t position, float* const* outputs, int32_t offset,
                              int32_t count, int32_t channelCount, bool add) const noexcept
{
    if (count <= 0)
        return;
    const float g = v.gain;
    if (channelCount == 2 && std::abs(v.pan) > 1e-8f)
    {
        // Panning moves part of one side into the other: pan p > 0 keeps (1 - p) of the left on the
        // left and adds p of it to the right; p < 0 does the same from the right.
        panStereoFloat(outputs[0] + offset, outputs[1] + offset, v.channels[0].data() + position,
                       v.channels[1].data() + position, count, g, v.pan, add ? 1 : 0, nullptr);
        return;
    }
    const bool unity = std::abs(g - 1.0f) < 1e-10f;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const float* x = v.channels[c].data() + position;
        float* y = outputs[c] + offset;
        if (add)
        {
            if (unity)
                for (int32_t i = 0; i < count; ++i)
                    y[i] += x[i];
            else
                addScaledFloat(y, x, count, g);
        }
        else if (unity)
            std::copy(x, x + count, y);
        else
            for (int32_t i = 0; i < count; ++i)
                y[i] = g * x[i];
    }
}

// Alternates two phases until the block is full: the current voice alone while nextPosition is
// negative, then the crossfade into the next. A voice of 100 samples whose own and following
// crossfades are 20 plays alone up to 80, overlaps for 20 and hands over to the next voice at its
// sample 20.
void ZeVariationPlayer::Process(std::vector<ZeVariationSample*>& queue, float* const* outputs, int32_t n,
                                int32_t channelCount)
{
    if (length < 1)
        Reset(channelCount);
    int32_t off = 0;
    int32_t remaining = n;
    while (remaining > 0)
    {
        if (nextPosition < 0)
        {
            const int32_t end = current->length - current->crossfade;
            const int32_t m = std::min(remaining, end - currentPosition);
            if (m > 0)
            {
                RenderVoice(*current, channelCount, currentPosition, m);
                Write(*current, currentPosition, outputs, off, m, channelCount, false);
                currentPosition += m;
                off += m;
                remaining -= m;
            }
            // The next voice is chosen just as the crossfade begins, so variations due by this
            // offset can already be picked. With an empty list the player's own silence is the
            // source, and no draw is made for the choice.
            if (currentPosition >= end)
            {
                AcceptPending(queue, off);
                ZeVariationSample* source = this;
                if (!variations.empty())
                    source = variations[Draw() % static_cast<uint32_t>(variations.size())];
                StartNextVoice(*source, channelCount);
                nextPosition = 0;
            }
            continue;
        }
        const int32_t k = std::min(remaining, next->crossfade - nextPosition);
        if (k > 0)
        {
            // The next voice's crossfade may be longer than what the current one has left, so m
            // can be smaller than k.
            const int32_t m = std::min(k, std::max(0, current->length - currentPosition));
            if (m > 0)
            {
                RenderVoice(*current, channelCount, currentPosition, m);
                Write(*current, currentPosition, outputs, off, m, channelCount, false);
                currentPosition += m;
            }
            // The next voice is added rather than copied, so outputs past the current voice's end
            // must be cleared first.
            for (int32_t c = 0; c < channelCount; ++c)
                std::fill(outputs[c] + off + m, outputs[c] + off + k, 0.0f);
            RenderVoice(*next, channelCount, nextPosition, k);
            Write(*next, nextPosition, outputs, off, k, channelCount, true);
            nextPosition += k;
            off += k;
            remaining -= k;
        }
        if (nextPosition >= next->crossfade)
        {
            // The new current voice continues behind the samples already heard in the crossfade.
            // Without a crossfade k is 0 and the swap comes at once.
            std::swap(current, next);
            currentPosition = nextPosition;
            nextPosition = -1;
        }
    }
    // Due offsets were compared with positions in this block, so whatever is still queued is
    // accepted at its end.
    AcceptPending(queue, INT_MAX);
}
