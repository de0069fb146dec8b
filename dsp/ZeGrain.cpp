// Grains, the grain pool's recording, lists, snapshots and picking.
#include "dsp/ZeGrain.h"

#include <algorithm>
#include <chrono>

// The count is overwritten, not lowered, so a list that still names the grain has to forget it
// without a release, as Reset does with finished. Buffers that remain keep their size.
void ZeGrain::Clear(int32_t channelCount)
{
    length = 0;
    references.store(0);
    offset = 0;
    channels.resize(std::max(channelCount, 0));
    for (std::vector<float>& c : channels)
        std::fill(c.begin(), c.end(), 0.0f);
}

uint32_t NextGrainRandom(uint32_t& seed) noexcept
{
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Seed 0 becomes 2531011
    // and returns 38.
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFFu;
}

ZeGrainRecorderSettings::ZeGrainRecorderSettings()
    : pickSeed(static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count()))
{
}

void ZeGrainRecorderSettings::SetLength(int32_t length) noexcept
{
    // Length 1000 with randomness 0.5 gives 1250 and a crossfade of 312.
    const int32_t stretched = length + static_cast<int32_t>(0.5 * length * randomness);
    crossfade = static_cast<int32_t>(stretched * randomness * 0.5);
    // With both lengths equal, the draw in NewGrain has a span of 1 and adds nothing.
    minLength = maxLength = stretched;
}

void ZeGrainRecorderSettings::ResetSeed(bool keep) noexcept
{
    // From seed 0 the picks repeat the same sequence after each reset.
    if (!keep)
        pickSeed = 0;
}

void ZeGrainList::Release() noexcept
{
    // Nothing is deleted: a grain whose count reaches 0 becomes free for NewGrain.
    for (ZeGrain* g : m_grains)
        g->references.fetch_sub(1);
    m_grains.clear();
}

void ZeGrainSnapshot::Assign(const ZeGrainList& source)
{
    // The snapshot shares the pool's grains: it gives back its references instead of deleting them.
    Release();
    for (int32_t i = 0; i < source.Count(); ++i)
    {
        source[i]->references.fetch_add(1);
        m_grains.push_back(source[i]);
    }
}

void ZeGrainPool::NewGrain(const ZeGrainRecorderSettings& settings, int32_t channelCount)
{
    current = nullptr;
    // The first free grain is taken, so the pool grows only while all its grains are held.
    for (const std::unique_ptr<ZeGrain>& g : grains)
        if (g->references.load() <= 0)
        {
            current = g.get();
            break;
        }
    if (current == nullptr)
    {
        grains.push_back(std::make_unique<ZeGrain>());
        current = grains.back().get();
    }
    // This reference belongs to the recording. Record passes it on to finished when the grain is
    // full, and the Release at the start of the next Record gives it back.
    current->references.fetch_add(1);
    // Lengths 100 to 103 give a span of 4. The lower limit of 1 prevents a division by zero when
    // maxLength is below minLength.
    const uint32_t span = static_cast<uint32_t>(std::max(settings.maxLength - settings.minLength + 1, 1));
    current->length = static_cast<int32_t>(NextGrainRandom(lengthSeed) % span) + settings.minLength;
    current->crossfade = std::min(settings.crossfade, current->length / 2);
    current->channels.resize(std::max(channelCount, 0));
    for (std::vector<float>& c : current->channels)
        if (static_cast<int32_t>(c.size()) < current->length)
            c.resize(current->length, 0.0f);
}

void ZeGrainPool::Reset(ZeGrainRecorderSettings& settings, int32_t channelCount, bool keepSeed)
{
    if (!keepSeed)
        lengthSeed = 0;
    // This has to precede NewGrain, which copies the crossfade into the grain it starts.
    settings.crossfade = static_cast<int32_t>(settings.minLength * settings.randomness * 0.5);
    for (const std::unique_ptr<ZeGrain>& g : grains)
        g->Clear(channelCount);
    // The grains were cleared to no references: the list's are dropped with them.
    finished.Forget();
    NewGrain(settings, channelCount);
    position = 0;
}

void ZeGrainPool::Record(const ZeGrainRecorderSettings& settings, const float* const* inputs, int32_t n,
                         int32_t channelCount, int32_t cutLength)
{
    // Grains finished by the previous call lose the list's reference here; a player that still
    // needs them must hold a snapshot.
    finished.Release();
    int32_t consumed = 0;
    while (n > 0)
    {
        ZeGrain* g = current;
        int32_t e = std::max(0, std::min(n, g->length - position));
        // The cut is considered once per call, whether it is carried out or ignored. At position
        // 10 a cut of 4 would leave 14 samples and is ignored, while a cut of 6 ends the grain at
        // 16.
        if (cutLength > 0 && e >= cutLength)
        {
            // A cut that would leave fewer than 16 samples in the grain is ignored.
            if (position + cutLength >= 16)
            {
                g->length = position + cutLength;
                e = cutLength;
                g->crossfade = std::min(settings.crossfade, g->length / 2);
            }
            cutLength = -1;
        }
        g->channels.resize(std::max(channelCount, 0));
        for (int32_t c = 0; c < channelCount; ++c)
        {
            std::vector<float>& buffer = g->channels[c];
            if (static_cast<int32_t>(buffer.size()) < position + e)
                buffer.resize(position + e, 0.0f);
            std::copy(inputs[c] + consumed, inputs[c] + consumed + e, buffer.begin() + position);
        }
        // The offset is where this stretch begins in the call's input; for a finished grain it is
        // replaced below by the index just past its last sample.
        g->offset = consumed;
        position += e;
        consumed += e;
        n -= e;
        if (position < g->length)
        {
            // Applies when the settings have become much shorter during a recording. With
            // maxLength 1000, a grain of 10240 is cut to 1000, or to 3001 if 3000 samples are
            // already in; the length stays above position.
            if (g->length >= 4 * settings.maxLength)
            {
                g->length = std::max(settings.maxLength, position + 1);
                g->crossfade = std::min(settings.crossfade, g->length / 2);
            }
            // A grain that is not yet full has taken all the input, so n is 0 and the loop ends.
            continue;
        }
        finished.Append(g);
        g->offset = consumed;
        // g keeps its reference, now held for finished, so NewGrain cannot return the same grain.
        NewGrain(settings, channelCount);
        // Every grain takes at least one new sample, or the input would never be used up: a grain
        // of no length gets one sample, and an overlap that would fill the new grain (grain lengths
        // of 0, or a randomness of 2 and above) is kept one sample short of it.
        current->length = std::max(current->length, 1);
        const int32_t overlap = std::min({settings.crossfade, g->length, current->length - 1});
        // The overlap counts as recorded: a grain of 1000 with an overlap of 250 takes 750 new
        // samples.
        position = overlap;
        for (int32_t c = 0; c < channelCount; ++c)
        {
            std::vector<float>& target = current->channels[c];
            if (static_cast<int32_t>(target.size()) < overlap)
                target.resize(overlap, 0.0f);
            std::copy(g->channels[c].begin() + (g->length - overlap), g->channels[c].begin() + g->length,
                      target.begin());
        }
    }
}

void PickGrains(ZeGrainRecorderSettings& settings, const ZeGrainList& listA, const ZeGrainList& listB,
                ZeGrainList& output, double probability)
{
    for (int32_t i = 0; i < listA.Count(); ++i)
    {
        // The remainder maps a draw of 32767 to 0, which keeps r below 1: probability 0 takes
        // listA throughout and probability 1 listB. listB needs at least as many grains as listA.
        const double r = static_cast<double>(NextGrainRandom(settings.pickSeed) % 32767u) / 32767.0;
        output.Append(r >= probability ? listA[i] : listB[i]);
    }
}
