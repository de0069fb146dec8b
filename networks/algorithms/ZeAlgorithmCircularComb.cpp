// The circular comb and allpass rings and the serial tap feedback loop.
#include "networks/algorithms/ZeAlgorithmCircularComb.h"

#include "dsp/delays/ZeSampleDelay.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"
#include "networks/algorithms/ZeAlgorithmLines_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] Circular rings

ZeAlgorithmCircularComb::ZeAlgorithmCircularComb()
    : ZeAlgorithmCircularComb(Step::Comb, GainLaw::SquareRoot)
{
}

// The step chooses how a line combines with the input in LineStep, and the law how Initialize
// lowers a line's output gain as its decay gain rises.
ZeAlgorithmCircularComb::ZeAlgorithmCircularComb(Step step, GainLaw law)
    : m_step(step)
    , m_law(law)
{
}

ZeAlgorithmCircularComb::~ZeAlgorithmCircularComb() = default;

// In Initialize each line draws one delay, one coefficient and one gain from the context, hence
// the same addition to all three counts. Prepare and Initialize have to change together.
void ZeAlgorithmCircularComb::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    PrepareChildren(settings, counts);
    for (int32_t i = 0; i < 3; ++i)
        counts[i] += GetLineCount();
}

void ZeAlgorithmCircularComb::Release()
{
    ZeAlgorithmSerial::Release();
    // The line objects themselves stay in m_lines, and Initialize gives them a length again.
    for (auto& lines : m_lines)
        for (auto& line : lines)
            line->Free();
}

int32_t ZeAlgorithmCircularComb::GetLineLength(int32_t channel, int32_t line) const noexcept
{
    return m_lines[Index(channel)][Index(line)]->GetLength();
}

// The average way once through a line and its child, rounded toward zero. Lengths of 100 and 200
// with child delays of 0 and 10 give 310 / 2 = 155. The children between the lines do not count,
// and a channel that has not been initialised gives 0.
int32_t ZeAlgorithmCircularComb::GetDelay(int32_t channel)
{
    const int32_t n = GetLineCount();
    if (n == 0 || channel < 0 || Index(channel) >= m_lines.size())
        return 0;
    const auto& lines = m_lines[Index(channel)];
    const int32_t count = std::min(n, static_cast<int32_t>(lines.size()));
    if (count == 0)
        return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += lines[Index(i)]->GetLength() + GetChild(i)->GetDelay(channel);
    return static_cast<int32_t>(sum / count);
}

// Sets one channel's lines and gains. The children draw from the context first, then each line in
// turn takes delay, coefficient and gain; another order would hand the same numbers to other
// places and change the sound.
void ZeAlgorithmCircularComb::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmSerial::Initialize(channel, context);
    const int32_t n = GetLineCount();
    if (n == 0)
        return;
    const size_t a = Index(channel);
    // The per-channel arrays grow together and keep the entries of channels set up earlier.
    if (m_lines.size() <= a)
    {
        m_inputGains.resize(a + 1);
        m_outputGains.resize(a + 1);
        m_decayGains.resize(a + 1);
        m_lines.resize(a + 1);
        m_chunk.resize(a + 1, kAlgorithmChunk);
    }
    m_inputGains[a].assign(Index(n), 0.0f);
    m_outputGains[a].assign(Index(n), 0.0f);
    m_decayGains[a].assign(Index(n), 0.0f);
    auto& lines = m_lines[a];
    // Existing line objects are reused; missing ones are added and surplus ones dropped.
    while (lines.size() < Index(n))
        lines.push_back(std::make_unique<ZeSampleDelay>());
    lines.resize(Index(n));
    m_chunk[a] = kAlgorithmChunk;
    double b2 = 0.0;
    double c2 = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t length = context.NextDelay();
        // The chunk may not exceed the shortest line. Each line is read for a whole chunk before
        // it is written, so a longer chunk would ask for samples that are yet to be produced.
        // Lines of 40 and 100 samples limit it to 40 at most.
        m_chunk[a] = std::min(m_chunk[a], std::max(1, length));
        const float g = ze::detail::AlgorithmDecayGain(length, context.decay);
        m_decayGains[a][Index(i)] = g;
        lines[Index(i)]->SetLengthTwoPointer(std::max(1, length));
        const float b = context.NextCoefficient();
        m_inputGains[a][Index(i)] = b;
        const float c = context.NextGain();
        const double gd = g;
        double out = c;
        // 1 / (1 - g²) is the energy of a decaying train of echoes with gain g, so dividing by its
        // root evens out the loudness of long and short decays. For g = 0.6 this gives 0.8 c, and
        // the linear law gives 0.4 c. The floor of 0.01 matters only if g exceeds 1 in size, where
        // the quotient turns negative.
        if (m_law == GainLaw::SquareRoot)
            out = c / std::sqrt(std::max(0.01, 1.0 / (1.0 - gd * gd)));
        else if (m_law == GainLaw::Linear)
            out = c - c * std::fabs(gd);
        m_outputGains[a][Index(i)] = static_cast<float>(out);
        b2 += static_cast<double>(b * b);
        // Sums the drawn gains, not the lowered ones in out, so the scaling below does not undo
        // the gain law.
        c2 += static_cast<double>(c * c);
    }
    // Brings the input gains to a sum of squares of 1: gains of 3 and 4 become 0.6 and 0.8. The
    // output gains are scaled so that the drawn values would have a sum of squares of n. The floor
    // of 1e-10 avoids a division by zero when all draws are 0.
    const float bScale = static_cast<float>(1.0 / std::sqrt(std::max(1e-10, b2)));
    const float cScale = static_cast<float>(std::sqrt(n / std::max(1e-10, c2)));
    for (float& v : m_inputGains[a])
        v *= bScale;
    for (float& v : m_outputGains[a])
        v *= cScale;
    // The chunk common to all channels is known only when the last one is set up; until then 0
    // marks it as open.
    if (context.settings.channels == channel + 1)
        m_blockChunk = *std::min_element(m_chunk.begin(), m_chunk.begin() + channel + 1);
    else
        m_blockChunk = 0;
    // Four buffers per channel: d, o, f and x of ProcessBlock.
    ze::detail::ReserveLinesBlockBuffers(m_blockBuffers, m_blockPointers, 4,
                                         std::max(channel + 1, context.settings.channels));
}

// Combines one line's delayed samples in d with the input x and leaves in d what travels on. The
// comb does not touch o, and its callers add the output share after the child has run; the allpass
// adds its own share.
void ZeAlgorithmCircularComb::LineStep(int32_t channel, int32_t i, const float* x, float* d, float* o, int32_t n) const
{
    const size_t a = Index(channel);
    const float g = m_decayGains[a][Index(i)];
    const float b = m_inputGains[a][Index(i)];
    const float c = m_outputGains[a][Index(i)];
    if (m_step == Step::Comb)
    {
        // D = g D + b x: the product b x rounded, then one fused multiply-add.
        mixInPlaceFloat(d, x, n, g, b);
        return;
    }
    for (int32_t k = 0; k < n; ++k)
    {
        const float delayed = d[k];
        // The allpass pair. With b x = 1, g = 0.5 and a delayed sample of 0.4, w is 0.8 and the
        // output before c is 0.5 x 0.8 + 0.4 = 0.8.
        const float w = b * x[k] - g * delayed;
        d[k] = w;
        const float share = c * (g * w + delayed);
        // The first line overwrites o, which is not cleared beforehand.
        o[k] = i == 0 ? share : o[k] + share;
    }
}

void ZeAlgorithmCircularComb::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const int32_t lineCount = GetLineCount();
    if (lineCount == 0 || Index(channel) >= m_lines.size())
    {
        ze::detail::AlgorithmCopy(in, out, samples);
        return;
    }
    const size_t a = Index(channel);
    auto& lines = m_lines[a];
    const int32_t lineTotal = std::min(lineCount, static_cast<int32_t>(lines.size()));
    const int32_t chunk = std::max(1, m_chunk[a]);
    float d[kAlgorithmChunk];
    float o[kAlgorithmChunk];
    float f[kAlgorithmChunk];
    float x[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t m = std::min(chunk, samples - done);
        std::memcpy(x, in + done, static_cast<size_t>(m) * sizeof(float));
        for (int32_t i = 0; i < lineTotal; ++i)
        {
            lines[Index(i)]->ReadBlock(d, m);
            // The comb mixes in the input before the line's child, so the child treats the input
            // too. The allpass lets the child work on the delayed signal alone and mixes
            // afterwards.
            if (m_step == Step::Comb)
            {
                LineStep(channel, i, x, d, o, m);
                // f still holds the previous line's result here. It has to be written before the
                // call at the end of this pass fills f with this line's own.
                if (i > 0)
                    lines[Index(i)]->WriteBlock(f, m);
                GetChild(i)->Process(channel, d, d, m);
                const float c = m_outputGains[a][Index(i)];
                if (i == 0)
                    ze::detail::LinesScale(o, d, c, m);
                else
                    addScaledFloat(o, d, m, c);
            }
            else
            {
                if (i > 0)
                    lines[Index(i)]->WriteBlock(f, m);
                GetChild(i)->Process(channel, d, d, m);
                LineStep(channel, i, x, d, o, m);
            }
            GetChild(lineCount + i)->Process(channel, d, f, m);
        }
        // Closes the ring with the last line's result, which is known only now. With a single line
        // that is its own output.
        lines[0]->WriteBlock(f, m);
        std::memcpy(out + done, o, static_cast<size_t>(m) * sizeof(float));
        done += m;
    }
}

// The same ring for all channels in step, so that each child receives all channels in one call. If
// ProcessEachChannel reports that it has done the block, nothing more happens here.
bool ZeAlgorithmCircularComb::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    const int32_t lineCount = GetLineCount();
    if (lineCount == 0 || m_lines.size() < Index(channels))
    {
        for (int32_t c = 0; c < channels; ++c)
            ze::detail::AlgorithmCopy(in[c], out[c], samples);
        return false;
    }
    // The pointer table holds four runs of channels entries, one run per buffer kind.
    float** d = ze::detail::LinesBlockBuffers(m_blockBuffers, m_blockPointers, 4, channels);
    float** o = d + channels;
    float** f = o + channels;
    float** x = f + channels;
    // All channels advance by one common chunk, as the children get a single sample count for all
    // of them.
    const int32_t chunk = ze::detail::LinesBlockChunk(m_chunk, m_blockChunk, channels);
    for (int32_t done = 0; done < samples;)
    {
        const int32_t m = std::min(chunk, samples - done);
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(x[c], in[c] + done, static_cast<size_t>(m) * sizeof(float));
        for (int32_t i = 0; i < lineCount; ++i)
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                ZeSampleDelay& line = *m_lines[Index(c)][Index(i)];
                line.ReadBlock(d[c], m);
                if (m_step == Step::Comb)
                    LineStep(c, i, x[c], d[c], o[c], m);
                // As in Process, f has to reach this line before the second child overwrites it.
                if (i > 0)
                    line.WriteBlock(f[c], m);
            }
            GetChild(i)->ProcessBlock(d, d, m, channels);
            for (int32_t c = 0; c < channels; ++c)
            {
                if (m_step == Step::Comb)
                {
                    const float gain = m_outputGains[Index(c)][Index(i)];
                    if (i == 0)
                        ze::detail::LinesScale(o[c], d[c], gain, m);
                    else
                        addScaledFloat(o[c], d[c], m, gain);
                }
                else
                    LineStep(c, i, x[c], d[c], o[c], m);
            }
            GetChild(lineCount + i)->ProcessBlock(d, f, m, channels);
        }
        for (int32_t c = 0; c < channels; ++c)
        {
            m_lines[Index(c)][0]->WriteBlock(f[c], m);
            std::memcpy(out[c] + done, o[c], static_cast<size_t>(m) * sizeof(float));
        }
        done += m;
    }
    return false;
}

// [SECTION] Serial tap feedback

void ZeAlgorithmSerialTapFB::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    bool empty = false;
    // With the marker, Initialize draws the tap gains from the context. If nothing follows the
    // marker, there is no text left to read.
    m_tapsFromContext = p.TakeMarker(empty);
    if (m_tapsFromContext && empty)
        return;
    const ZeString rest = p.Rest();
    ZeAlgorithmCombN::SetParameters(rest);
    // The same text is read a second time: the comb takes its parameters from it, and here every
    // number in it becomes a tap gain, limited to ±100. The loop tests at its end, so at least one
    // gain is stored.
    ze::detail::AlgorithmParameters taps(rest);
    do
        m_tapList.push_back(static_cast<float>(std::clamp(taps.Real(), -100.0, 100.0)));
    while (taps.Next());
}

void ZeAlgorithmSerialTapFB::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    ZeAlgorithmCombNBase::Prepare(settings, counts);
    // One coefficient per child, matching the draws in Initialize.
    if (m_tapsFromContext)
        counts[0] += GetChildCount();
}

// Gives each child a tap gain: from the context if the marker was set, else from the list, else a
// random one for children beyond the list's end. Two listed gains and four children thus make two
// random draws.
void ZeAlgorithmSerialTapFB::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmCombN::Initialize(channel, context);
    const size_t a = static_cast<size_t>(channel);
    const int32_t c = GetChildCount();
    if (m_tapGains.size() <= a)
    {
        m_tapGains.resize(a + 1);
        m_tapNormalisation.resize(a + 1, 1.0f);
    }
    std::vector<float>& row = m_tapGains[a];
    row.assign(static_cast<size_t>(c), 0.0f);
    double sum = 0.0;
    for (int32_t i = 0; i < c; ++i)
    {
        float w;
        if (m_tapsFromContext)
            w = context.NextCoefficient();
        else if (static_cast<size_t>(i) < m_tapList.size())
            w = m_tapList[static_cast<size_t>(i)];
        else
            w = static_cast<float>(context.RandomBipolar(0.3));
        row[static_cast<size_t>(i)] = w;
        sum += static_cast<double>(w * w) * m_children[static_cast<size_t>(i)]->GetPower();
    }
    // Levels the taps by the root of their summed power. Gains of 3 and 4 on children of power 1
    // give 1 / 5 = 0.2. The floor limits the factor to 10000 when all gains are near zero.
    m_tapNormalisation[a] = static_cast<float>(1.0 / std::max(0.0001, std::sqrt(sum)));
    ze::detail::ReserveLinesBlockBuffers(m_blockBuffers, m_blockPointers, 2,
                                         std::max(channel + 1, context.settings.channels));
}

// Sends d through the children one after another and collects the weighted taps in w. With three
// children, taps follow children 0 and 1, and child 2 acts only on the signal going back. A single
// child serves as tap and loop at once. On return d is the signal to feed back.
void ZeAlgorithmSerialTapFB::RunTaps(int32_t channel, float* d, float* w, int32_t n)
{
    const int32_t c = GetChildCount();
    const int32_t taps = c >= 2 ? c - 1 : 1;
    const std::vector<float>& row = m_tapGains[static_cast<size_t>(channel)];
    for (int32_t i = 0; i < taps; ++i)
    {
        m_children[static_cast<size_t>(i)]->Process(channel, d, d, n);
        if (i == 0)
            ze::detail::LinesScale(w, d, row[0], n);
        else
            addScaledFloat(w, d, n, row[static_cast<size_t>(i)]);
    }
    if (c > 1)
        m_children[static_cast<size_t>(c - 1)]->Process(channel, d, d, n);
}

void ZeAlgorithmSerialTapFB::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    // Without children there are no taps, so the output is silence, not the input.
    if (GetChildCount() == 0)
    {
        if (samples > 0)
            std::fill(out, out + samples, 0.0f);
        return;
    }
    const size_t a = static_cast<size_t>(channel);
    ZeSampleDelay& line = *m_lines[a];
    const float fb = m_feedback[a];
    const float gain = m_tapNormalisation[a] * m_outputGain[a];
    float d[kAlgorithmChunk];
    float w[kAlgorithmChunk];
    // No longer than the line, since a chunk is read completely before its replacement is written.
    const int32_t chunk = std::max(1, std::min(line.GetLength(), kAlgorithmChunk));
    for (int32_t done = 0; done < samples;)
    {
        const int32_t m = std::min(chunk, samples - done);
        line.ReadBlock(d, m);
        RunTaps(channel, d, w, m);
        // The input joins after the taps were taken, so it is first heard one line length later.
        // It is read before the matching part of out is written, which allows processing in place.
        const float* x = in + done;
        for (int32_t k = 0; k < m; ++k)
            d[k] = std::fma(fb, d[k], x[k]);
        line.WriteBlock(d, m);
        ze::detail::LinesScale(out + done, w, gain, m);
        done += m;
    }
}

bool ZeAlgorithmSerialTapFB::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    const int32_t c = GetChildCount();
    if (c == 0)
    {
        for (int32_t ch = 0; ch < channels; ++ch)
            if (samples > 0)
                std::fill(out[ch], out[ch] + samples, 0.0f);
        return false;
    }
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    // The shortest line of all channels sets the common chunk, because the children run on all
    // channels at once.
    int32_t chunk = kAlgorithmChunk;
    for (int32_t ch = 0; ch < channels; ++ch)
        chunk = std::min(chunk, m_lines[static_cast<size_t>(ch)]->GetLength());
    chunk = std::max(1, chunk);
    float** d = ze::detail::LinesBlockBuffers(m_blockBuffers, m_blockPointers, 2, channels);
    float** w = d + channels;
    const int32_t taps = c >= 2 ? c - 1 : 1;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t m = std::min(chunk, samples - done);
        for (int32_t ch = 0; ch < channels; ++ch)
            m_lines[static_cast<size_t>(ch)]->ReadBlock(d[ch], m);
        // The tap order of RunTaps, with each child called once for all channels; a change to one
        // belongs in the other.
        for (int32_t i = 0; i < taps; ++i)
        {
            m_children[static_cast<size_t>(i)]->ProcessBlock(d, d, m, channels);
            for (int32_t ch = 0; ch < channels; ++ch)
            {
                const float tap = m_tapGains[static_cast<size_t>(ch)][static_cast<size_t>(i)];
                if (i == 0)
                    ze::detail::LinesScale(w[ch], d[ch], tap, m);
                else
                    addScaledFloat(w[ch], d[ch], m, tap);
            }
        }
        if (c > 1)
            m_children[static_cast<size_t>(c - 1)]->ProcessBlock(d, d, m, channels);
        // Only after the last child has run on d is the loop closed, separately for each channel
        // with its own feedback and gains.
        for (int32_t ch = 0; ch < channels; ++ch)
        {
            const size_t a = static_cast<size_t>(ch);
            const float fb = m_feedback[a];
            const float* x = in[ch] + done;
            for (int32_t k = 0; k < m; ++k)
                d[ch][k] = std::fma(fb, d[ch][k], x[k]);
            m_lines[a]->WriteBlock(d[ch], m);
            ze::detail::LinesScale(out[ch] + done, w[ch], m_tapNormalisation[a] * m_outputGain[a], m);
        }
        done += m;
    }
    return false;
}
