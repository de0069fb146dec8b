// The four-line feedback-delay networks and the reverbs built as rings of them.
#include "networks/algorithms/ZeAlgorithmFDN4.h"

#include "dsp/delays/ZeSampleDelay.h"
#include "kernels/ZeBiquadKernels.h"
#include "networks/algorithms/ZeAlgorithmKernels.h"
#include "networks/algorithms/ZeAlgorithmScratch_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] Four-line networks

ZeAlgorithmFDN4::ZeAlgorithmFDN4() = default;
ZeAlgorithmFDN4::~ZeAlgorithmFDN4() = default;

void ZeAlgorithmFDN4::Prepare(const ZeAlgorithmNetworkSettings&, int32_t counts[3])
{
    // Initialize takes one delay, one coefficient and one gain for each of the four lines; these
    // counts must match it.
    counts[0] += 4;
    counts[1] += 4;
    counts[2] += 4;
}

void ZeAlgorithmFDN4::Release()
{
    for (auto& group : m_lines)
        for (auto& line : group)
            line->Free();
}

// An unknown channel reports 0, but line must be 0 to 3, as it is not checked.
int32_t ZeAlgorithmFDN4::GetLineLength(int32_t channel, int32_t line) const noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_lines.size())
        return 0;
    return m_lines[static_cast<size_t>(channel)][static_cast<size_t>(line)]->GetLength();
}

// Mean of the four lengths, rounded down: 10, 11, 12 and 14 give 47 / 4 = 11.
int32_t ZeAlgorithmFDN4::GetDelay(int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_lines.size())
        return 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < 4; ++i)
        sum += GetLineLength(channel, i);
    return sum / 4;
}

void ZeAlgorithmFDN4::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    const size_t a = static_cast<size_t>(channel);
    // Creates the lines of any lower channel that does not exist yet, so m_lines has no gaps.
    while (m_lines.size() <= a)
    {
        std::array<std::unique_ptr<ZeSampleDelay>, 4> group;
        for (auto& line : group)
            line = std::make_unique<ZeSampleDelay>();
        m_lines.push_back(std::move(group));
    }
    if (m_chunk.size() <= a)
    {
        m_chunk.resize(a + 1, 1);
        m_inputGains.resize(a + 1, {});
        m_outputGains.resize(a + 1, {});
        m_feedbackGains.resize(a + 1, {});
    }
    int32_t chunk = kAlgorithmChunk;
    float inputSquares = 0.0f;
    float outputSquares = 0.0f;
    for (size_t i = 0; i < 4; ++i)
    {
        const int32_t n = context.NextDelay();
        // A chunk may not exceed the shortest line, because Process reads a whole chunk from the
        // lines before it writes one back.
        chunk = std::min(chunk, std::max(n, 1));
        const float t = ze::detail::AlgorithmDecayGain(n, context.decay);
        // The matrix entries are only 0, 1 and -1, so m_scale is folded into the feedback gain
        // together with the decay.
        m_feedbackGains[a][i] = m_scale * t;
        // A line that already has the wanted length is left as it is.
        if (m_lines[a][i]->GetLength() != std::max(n, 1))
            m_lines[a][i]->SetLengthTwoPointer(n);
        const float b = context.NextCoefficient();
        m_inputGains[a][i] = b;
        const float r = context.NextGain();
        const double td = t;
        // For t = 0.8 the square-root law gives 0.6r and the linear law 0.2r.
        if (m_law == GainLaw::SquareRoot)
            m_outputGains[a][i] = static_cast<float>(r / std::sqrt(std::max(0.01, 1.0 / (1.0 - td * td))));
        else
            m_outputGains[a][i] = r - r * std::fabs(t);
        // The sums use the drawn b and r, so the later scaling does not undo the decay law.
        inputSquares = std::fma(b, b, inputSquares);
        outputSquares = std::fma(r, r, outputSquares);
    }
    m_chunk[a] = chunk;
    // Gains that are all nearly 0 stay unscaled instead of being blown up by a division by almost
    // nothing. Otherwise the squares of the input gains end up with a sum of 1.
    if (inputSquares > 1e-5f)
    {
        const float scale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(inputSquares)));
        for (float& b : m_inputGains[a])
            b *= scale;
    }
    if (outputSquares > 1e-5f)
    {
        // The factor 2 brings the squares of the drawn output gains to a sum of 4, one per line:
        // four gains of 0.5 become 1 each before the decay law.
        const float scale = static_cast<float>(2.0 / std::sqrt(static_cast<double>(outputSquares)));
        for (float& c : m_outputGains[a])
            c *= scale;
    }
}

// The rows are orthogonal with two non-zero entries each. Feedback does not read this table: it
// calls the kernel with 0 as its last argument, so a change here alone leaves the sound as it was.
float ZeAlgorithmFDN4::MatrixEntry(int32_t row, int32_t column) const noexcept
{
    static constexpr float kSparse[4][4] = {{0, 1, 1, 0}, {-1, 0, 0, -1}, {1, 0, 0, -1}, {0, 1, -1, 0}};
    return kSparse[row][column];
}

// Dense counterpart, with four entries of 1 or -1 in each orthogonal row; its Feedback passes 1 to
// the kernel.
float ZeAlgorithmFDN4D::MatrixEntry(int32_t row, int32_t column) const noexcept
{
    static constexpr float kDense[4][4] = {{-1, 1, -1, -1}, {-1, -1, 1, -1}, {-1, -1, -1, 1}, {1, -1, -1, -1}};
    return kDense[row][column];
}

void ZeAlgorithmFDN4::Feedback(int32_t channel, const float* input, float* y0, float* y1, float* y2, float* y3,
                               int32_t count)
{
    // The four buffers arrive holding the delayed signals and leave holding the new line inputs,
    // which WriteLines then stores.
    float* const y[4] = {y0, y1, y2, y3};
    algorithmFourLineFeedback(input, y, m_inputGains[static_cast<size_t>(channel)].data(),
                              m_feedbackGains[static_cast<size_t>(channel)].data(), count, 0);
}

void ZeAlgorithmFDN4D::Feedback(int32_t channel, const float* input, float* y0, float* y1, float* y2, float* y3,
                                int32_t count)
{
    float* const y[4] = {y0, y1, y2, y3};
    algorithmFourLineFeedback(input, y, InputGains(channel).data(), FeedbackGains(channel).data(), count, 1);
}

// Reads the lines and forms output and feedback, but writes nothing back. The caller must pass y0
// to y3, or another unit's signals, to WriteLines before it has read further than the shortest
// line. With accumulate the output is added to, so several units can share one buffer.
void ZeAlgorithmFDN4::ProcessCore(int32_t channel, const float* input, float* output, float* y0, float* y1, float* y2,
                                  float* y3, int32_t count, bool accumulate)
{
    auto& lines = m_lines[static_cast<size_t>(channel)];
    lines[0]->ReadBlock(y0, count);
    lines[1]->ReadBlock(y1, count);
    lines[2]->ReadBlock(y2, count);
    lines[3]->ReadBlock(y3, count);
    const float* const delayed[4] = {y0, y1, y2, y3};
    // Must come before Feedback, which replaces the delayed signals in the same buffers.
    algorithmFourLineOutput(delayed, m_outputGains[static_cast<size_t>(channel)].data(), output, count,
                            accumulate ? 1 : 0);
    Feedback(channel, input, y0, y1, y2, y3, count);
}

// Kept apart from ProcessCore so that the reverb engine can store one unit's signals in the lines
// of another.
void ZeAlgorithmFDN4::WriteLines(int32_t channel, const float* const y[4], int32_t n)
{
    auto& lines = m_lines[static_cast<size_t>(channel)];
    for (size_t i = 0; i < 4; ++i)
        lines[i]->WriteBlock(y[i], n);
}

void ZeAlgorithmFDN4::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const int32_t chunk = m_chunk[static_cast<size_t>(channel)];
    float copy[kAlgorithmChunk];
    float y[4][kAlgorithmChunk];
    const float* const lines[4] = {y[0], y[1], y[2], y[3]};
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(chunk, samples - done);
        const float* x = in + done;
        // ProcessCore writes the output before Feedback reads the input, so processing in place
        // needs a copy of the input.
        if (in == out)
        {
            std::memcpy(copy, x, static_cast<size_t>(n) * sizeof(float));
            x = copy;
        }
        ProcessCore(channel, x, out + done, y[0], y[1], y[2], y[3], n, false);
        WriteLines(channel, lines, n);
        done += n;
    }
}

bool ZeAlgorithmFDN4::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Reverb engine

ZeAlgorithmReverbEngine::~ZeAlgorithmReverbEngine() = default;

// Units that already exist are kept, surplus ones are dropped from the end, and a negative count
// is taken as 0.
void ZeAlgorithmReverbEngine::ResizeUnits(int32_t n)
{
    n = std::max(n, 0);
    while (static_cast<int32_t>(m_units.size()) < n)
    {
        if (m_dense == Dense::Yes)
            m_units.push_back(std::make_unique<ZeAlgorithmFDN4D>());
        else
            m_units.push_back(std::make_unique<ZeAlgorithmFDN4>());
    }
    m_units.resize(static_cast<size_t>(n));
}

void ZeAlgorithmReverbEngine::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    // Pending samples are written back while the units they belong to still exist.
    FlushAll();
    // A reverb of no units would make no progress: one unit is the least.
    ResizeUnits(std::max(1, settings.size));
    // Each unit adds 4 to each count, so a size of 8 asks for 32 values of each kind.
    for (auto& unit : m_units)
        unit->Prepare(settings, counts);
}

void ZeAlgorithmReverbEngine::Release()
{
    // Pending samples are dropped, not flushed; the segments keep their size and are set to 0.
    std::fill(m_fill.begin(), m_fill.end(), 0);
    for (auto& unit : m_units)
        unit->Release();
    for (auto& segment : m_segments)
        std::fill(segment.begin(), segment.end(), 0.0f);
}

int32_t ZeAlgorithmReverbEngine::GetDelay(int32_t channel)
{
    if (m_units.empty())
        return 0;
    int32_t sum = 0;
    for (auto& unit : m_units)
        sum += unit->GetDelay(channel);
    return sum / static_cast<int32_t>(m_units.size());
}

void ZeAlgorithmReverbEngine::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    // Channel 0 opens a new set-up. Samples still pending must be flushed with the old unit count
    // and segment length, before both change below.
    if (channel == 0)
        FlushAll();
    const size_t a = static_cast<size_t>(channel);
    if (m_segments.size() <= a)
    {
        m_segments.resize(a + 1);
        m_fill.resize(a + 1, 0);
        m_blockLength.resize(a + 1, 1);
    }
    std::fill(m_fill.begin(), m_fill.end(), 0);
    m_channels = context.settings.channels;
    m_unitCount = std::max(1, context.settings.size);
    int32_t block = 2147483647;
    // Looks ahead at the delays that the units are about to take. The block is the shortest of
    // them all, because every unit reads up to a whole block from its lines before FlushChannel or
    // FlushAll writes anything back.
    for (int32_t i = 0; i < 4 * m_unitCount; ++i)
        block = std::min(block, std::max(1, context.PeekDelay(i)));
    m_blockLength[a] = block;
    ResizeUnits(m_unitCount);
    // Each unit's input gains have squares that sum to 1, so this factor keeps the sum over all
    // units at 1; four units get 0.5. Unit set-up rewrites the gains first, so repeated set-ups do
    // not shrink them further.
    const float scale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(m_unitCount)));
    for (auto& unit : m_units)
    {
        unit->Initialize(channel, context);
        for (float& b : unit->InputGains(channel))
            b *= scale;
    }
    // The channel's segments take their length here, so that the first block allocates nothing.
    Segment(channel, 0, 0, block);
    // The block form of a node that mixes channels runs every channel with the shortest block:
    // once the last channel is known, every channel's segments take that length instead.
    if (m_owner.MixesChannels() && channel + 1 == m_channels)
    {
        const int32_t shortest = *std::min_element(m_blockLength.begin(), m_blockLength.begin() + channel + 1);
        for (int32_t c = 0; c <= channel; ++c)
            Segment(c, 0, 0, shortest);
    }
}

float* ZeAlgorithmReverbEngine::Segment(int32_t channel, int32_t unit, int32_t k, int32_t length)
{
    ZeAlignedArray<float>& segment = m_segments[static_cast<size_t>(channel)];
    const int32_t need = 4 * m_unitCount * length;
    if (segment.Count() != need)
    {
        if (segment.Count() > need)
            segment.Truncate(need, false);
        else
        {
            segment.Reserve(need);
            segment.AddCopies(need - segment.Count(), 0.0f);
        }
    }
    return segment.Items() + static_cast<size_t>(4 * unit + k) * static_cast<size_t>(length);
}

void ZeAlgorithmReverbEngine::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    // Tells FlushAll that each channel now keeps its own fill count.
    m_mode = 1;
    const size_t a = static_cast<size_t>(channel);
    const int32_t block = m_blockLength[a];
    float copy[kAlgorithmChunk];
    while (samples > 0)
    {
        const int32_t f = m_fill[a];
        // Limited by the samples left, the room in the segment and the copy buffer. With a block
        // of 100 and 90 filled, at most 10 samples go in before the flush.
        const int32_t m = std::min({samples, block - f, kAlgorithmChunk});
        const float* x = in;
        if (in == out)
        {
            std::memcpy(copy, in, static_cast<size_t>(m) * sizeof(float));
            x = copy;
        }
        m_fill[a] = f + m;
        // All units get the same input; unit 0 overwrites the output and the others add to it.
        // Only the first Segment call to run can resize the array, so the four pointers stay valid
        // together.
        for (int32_t u = 0; u < m_unitCount; ++u)
            m_units[static_cast<size_t>(u)]->ProcessCore(
                channel, x, out, Segment(channel, u, 0, block) + f, Segment(channel, u, 1, block) + f,
                Segment(channel, u, 2, block) + f, Segment(channel, u, 3, block) + f, m, u > 0);
        if (m_fill[a] >= block)
            FlushChannel(channel);
        samples -= m;
        in += m;
        out += m;
    }
}

// Writes the pending samples of one channel to the lines and empties its segments. Does nothing
// for an unknown channel or one without pending samples.
void ZeAlgorithmReverbEngine::FlushChannel(int32_t channel)
{
    const size_t a = static_cast<size_t>(channel);
    if (a >= m_fill.size() || m_fill[a] <= 0 || m_unitCount <= 0)
        return;
    const int32_t n = m_fill[a];
    // The segment length is worked out from the array itself, so it holds for a channel's own
    // block as well as for the shortest one.
    const int32_t length = m_segments[a].Count() / (4 * m_unitCount);
    float* base = m_segments[a].Items();
    for (int32_t i = 0; i < m_unitCount; ++i)
    {
        // Closes the ring: unit i stores the signals of unit i + 1, and the last stores those of
        // unit 0. With three units the sources are 1, 2, 0; a single unit feeds itself.
        const int32_t h = (i + 1) % m_unitCount;
        const float* lines[4];
        for (int32_t k = 0; k < 4; ++k)
        {
            float* segment = base + static_cast<size_t>(4 * h + k) * static_cast<size_t>(length);
            // The hook changes the samples in place before they are stored, once per line and
            // flush. Only the first n samples are pending.
            if (processLine)
                processLine(channel, 4 * h + k, segment, n);
            lines[k] = segment;
        }
        m_units[static_cast<size_t>(i)]->WriteLines(channel, lines, n);
    }
    m_fill[a] = 0;
}

void ZeAlgorithmReverbEngine::FlushAll()
{
    // After Process each channel has its own fill count. After the mixing form of ProcessBlock,
    // m_fill[0] alone counts for all channels, and their segments share one length.
    if (m_mode == 1)
    {
        for (int32_t c = 0; c < m_channels; ++c)
            FlushChannel(c);
        return;
    }
    if (m_fill.empty() || m_fill[0] < 1 || m_unitCount <= 0)
        return;
    const int32_t n = m_fill[0];
    const int32_t channels = std::min(m_channels, static_cast<int32_t>(m_segments.size()));
    const int32_t length = m_segments[0].Count() / (4 * m_unitCount);
    ze::detail::AlgorithmScratch scratch;
    float** pointers = scratch.Get(channels, 0);
    for (int32_t i = 0; i < m_unitCount; ++i)
    {
        const int32_t h = (i + 1) % m_unitCount;
        for (int32_t k = 0; k < 4; ++k)
        {
            // Collects one line from every channel, so that the hook can mix channels before any
            // of them is stored.
            for (int32_t c = 0; c < channels; ++c)
                pointers[c] = m_segments[static_cast<size_t>(c)].Items() +
                              static_cast<size_t>(4 * h + k) * static_cast<size_t>(length);
            if (processLineBlock)
                processLineBlock(4 * h + k, pointers, n, channels);
        }
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* lines[4];
            for (int32_t k = 0; k < 4; ++k)
                lines[k] = m_segments[static_cast<size_t>(c)].Items() +
                           static_cast<size_t>(4 * h + k) * static_cast<size_t>(length);
            m_units[static_cast<size_t>(i)]->WriteLines(c, lines, n);
        }
    }
    m_fill[0] = 0;
}

void ZeAlgorithmReverbEngine::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    // Without mixing, the channels run one after another, each with its own block length, and
    // Process switches the mode to 1.
    if (!m_owner.MixesChannels())
    {
        for (int32_t c = 0; c < channels; ++c)
            Process(c, in[c], out[c], samples);
        return;
    }
    m_mode = 0;
    int32_t block = 2147483647;
    // All channels advance together, so the shortest block applies: blocks of 120 and 90 give 90.
    // A longer one would read past what the second channel's lines hold.
    for (int32_t c = 0; c < channels; ++c)
        block = std::min(block, m_blockLength[static_cast<size_t>(c)]);
    // Input copies for the channels processed in place (each channel decides for itself).
    ze::detail::AlgorithmScratch scratch;
    float** copies = scratch.Get(channels, 1);
    int32_t done = 0;
    while (samples > 0)
    {
        const int32_t f = m_fill[0];
        const int32_t m = std::min({samples, block - f, kAlgorithmChunk});
        // Advanced once for all channels; the loop below still writes at the old position f.
        m_fill[0] = f + m;
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* x = in[c] + done;
            float* y = out[c] + done;
            if (in[c] == out[c])
            {
                float* copy = copies[c];
                std::memcpy(copy, x, static_cast<size_t>(m) * sizeof(float));
                x = copy;
            }
            for (int32_t u = 0; u < m_unitCount; ++u)
                m_units[static_cast<size_t>(u)]->ProcessCore(c, x, y, Segment(c, u, 0, block) + f,
                                                             Segment(c, u, 1, block) + f, Segment(c, u, 2, block) + f,
                                                             Segment(c, u, 3, block) + f, m, u > 0);
        }
        samples -= m;
        done += m;
        // The flush waits until every channel has filled its segments, as it stores all channels
        // at once.
        if (m_fill[0] >= block)
            FlushAll();
    }
}

// [SECTION] Shelving filters

void ZeAlgorithmReverbShelves::Initialize(int32_t channel, const ZeAlgorithmContext& context, int32_t lines)
{
    const ZeAlgorithmNetworkSettings& s = context.settings;
    // The coefficients are shared by all channels and set with channel 0, while each channel and
    // line has a filter state of its own.
    if (channel == 0)
    {
        lowShelfOn = s.lowShelf;
        if (lowShelfOn)
        {
            lowShelf.Setup(ZeBiquad::LowShelf, s.lowShelfGain, s.lowShelfFrequency, s.sampleRate, s.lowShelfQ);
            // An interval below 1 would divide by zero: it counts as every line.
            lowShelfInterval = std::max(1, s.lowShelfInterval);
        }
        highShelfOn = s.highShelf;
        if (highShelfOn)
        {
            highShelf.Setup(ZeBiquad::HighShelf, s.highShelfGain, s.highShelfFrequency, s.sampleRate, s.highShelfQ);
            highShelfInterval = std::max(1, s.highShelfInterval);
        }
    }
    const size_t a = static_cast<size_t>(channel);
    if (m_lowStates.size() <= a)
    {
        m_lowStates.resize(a + 1);
        m_highStates.resize(a + 1);
    }
    // New states start cleared; states that already exist keep their values until Release.
    m_lowStates[a].resize(static_cast<size_t>(lines), ZeBiquadSectionState{});
    m_highStates[a].resize(static_cast<size_t>(lines), ZeBiquadSectionState{});
}

void ZeAlgorithmReverbShelves::Release()
{
    for (auto& channel : m_lowStates)
        std::fill(channel.begin(), channel.end(), ZeBiquadSectionState{});
    for (auto& channel : m_highStates)
        std::fill(channel.begin(), channel.end(), ZeBiquadSectionState{});
}

void ZeAlgorithmReverbShelves::ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n)
{
    const size_t a = static_cast<size_t>(channel);
    const size_t l = static_cast<size_t>(line);
    if (lowShelfOn && line % lowShelfInterval == 0 && a < m_lowStates.size() && l < m_lowStates[a].size())
        filterBiquadFloat(&lowShelf, &m_lowStates[a][l], samples, samples, n);
    if (highShelfOn && line % highShelfInterval == 0 && a < m_highStates.size() && l < m_highStates[a].size())
        filterBiquadFloat(&highShelf, &m_highStates[a][l], samples, samples, n);
}

// [SECTION] Reverb kinds

ZeAlgorithmReverbCore::ZeAlgorithmReverbCore(ZeAlgorithmReverbEngine::Dense dense)
    : m_engine(*this, dense)
{
    // The engine calls these hooks during a flush. They hold this, so the object must stay at its
    // address for as long as the engine can run.
    m_engine.processLine = [this](int32_t channel, int32_t line, float* samples, int32_t n)
    { ProcessLine(channel, line, samples, n); };
    m_engine.processLineBlock = [this](int32_t line, float** samples, int32_t n, int32_t channels)
    { ProcessLineBlock(line, samples, n, channels); };
}

void ZeAlgorithmReverbCore::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    m_engine.Prepare(settings, counts);
}

void ZeAlgorithmReverbCore::Release()
{
    m_engine.Release();
}

int32_t ZeAlgorithmReverbCore::GetDelay(int32_t channel)
{
    return m_engine.GetDelay(channel);
}

void ZeAlgorithmReverbCore::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    m_engine.Initialize(channel, context);
}

void ZeAlgorithmReverbCore::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    m_engine.Process(channel, in, out, samples);
}

bool ZeAlgorithmReverbCore::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    m_engine.ProcessBlock(in, out, samples, channels);
    // True means that the channels were processed independently of one another.
    return !m_mixesChannels;
}

// By default a line goes round the ring unchanged.
void ZeAlgorithmReverbCore::ProcessLine(int32_t, int32_t, float*, int32_t)
{
}

void ZeAlgorithmReverbCore::ProcessLineBlock(int32_t, float**, int32_t, int32_t)
{
}

void ZeAlgorithmReverb::Release()
{
    ZeAlgorithmReverbCore::Release();
    m_shelves.Release();
}

void ZeAlgorithmReverb::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    // The engine goes first for two reasons: with channel 0 it flushes pending samples through the
    // shelves as they were, and it sets the unit count that fixes the number of filter states.
    ZeAlgorithmReverbCore::Initialize(channel, context);
    m_shelves.Initialize(channel, context, 4 * m_engine.GetUnitCount());
}

void ZeAlgorithmReverb::ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n)
{
    m_shelves.ProcessLine(channel, line, samples, n);
}

void ZeAlgorithmReverb::ProcessLineBlock(int32_t line, float** samples, int32_t n, int32_t channels)
{
    // Shelves never mix channels, so the block form filters one channel after another with its own
    // state.
    for (int32_t c = 0; c < channels; ++c)
        m_shelves.ProcessLine(c, line, samples[c], n);
}

ZeAlgorithmReverbP::ZeAlgorithmReverbP(ZeAlgorithmReverbEngine::Dense dense)
    : m_engine(*this, dense)
{
    m_engine.processLine = [this](int32_t channel, int32_t line, float* samples, int32_t n)
    { ProcessLine(channel, line, samples, n); };
    m_engine.processLineBlock = [this](int32_t line, float** samples, int32_t n, int32_t channels)
    { ProcessLineBlock(line, samples, n, channels); };
}

void ZeAlgorithmReverbP::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    // The engine flushes pending samples here, and its hooks run the children, so this comes
    // before the children are prepared.
    m_engine.Prepare(settings, counts);
    PrepareChildren(settings, counts);
}

void ZeAlgorithmReverbP::Release()
{
    ZeAlgorithmSerial::Release();
    // The engine drops its pending samples, so no hook runs a child that has already been
    // released.
    m_engine.Release();
    m_shelves.Release();
}

int32_t ZeAlgorithmReverbP::GetDelay(int32_t channel)
{
    // Only the engine's lines count; any delay inside the children is left out.
    return m_engine.GetDelay(channel);
}

void ZeAlgorithmReverbP::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    // The base class and the engine are handed the same context, so swapping these calls can give
    // the units other values. The shelves come last because they need the unit count.
    ZeAlgorithmSerial::Initialize(channel, context);
    m_engine.Initialize(channel, context);
    m_shelves.Initialize(channel, context, 4 * m_engine.GetUnitCount());
}

void ZeAlgorithmReverbP::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    m_engine.Process(channel, in, out, samples);
}

bool ZeAlgorithmReverbP::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    m_engine.ProcessBlock(in, out, samples, channels);
    return !m_mixesChannels;
}

void ZeAlgorithmReverbP::ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n)
{
    m_shelves.ProcessLine(channel, line, samples, n);
    // Children are numbered across units as 4 * unit + line. With two units and five children,
    // unit 0's four lines and the first line of unit 1 get one; the other lines are only filtered.
    if (line < GetChildCount())
        GetChild(line)->Process(channel, samples, samples, n);
}

void ZeAlgorithmReverbP::ProcessLineBlock(int32_t line, float** samples, int32_t n, int32_t channels)
{
    // Every channel is filtered before the child runs, because the child receives all channels in
    // one call and may mix them.
    for (int32_t c = 0; c < channels; ++c)
        m_shelves.ProcessLine(c, line, samples[c], n);
    if (line < GetChildCount())
        GetChild(line)->ProcessBlock(samples, samples, n, channels);
}
