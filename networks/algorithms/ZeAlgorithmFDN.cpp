// The random-matrix feedback-delay networks.
#include "networks/algorithms/ZeAlgorithmFDN.h"

#include "dsp/delays/ZeSampleDelay.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "networks/algorithms/ZeAlgorithmLineKernels.h"
#include "networks/algorithms/ZeAlgorithmLines_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Builds and runs a feedback-delay network around a random orthogonal matrix. Prepare announces
// how many values the network takes from the context; Initialize then draws them channel by
// channel, and channel 0 also draws the matrix that the other channels share. Processing goes in
// chunks no longer than the shortest line: the lines are read, their weighted sum becomes the
// output, and the decayed signals pass through the matrix, gain the input and are written back.
// Draws come from one generator, so changing their order or number changes the values that follow.
constexpr double kTwoPi = 6.283185307179586;

// One step of the context's generator: the 32-bit draw s >> 16.
uint32_t Draw(ZeAlgorithmContext& context) noexcept
{
    return static_cast<uint32_t>(context.Step() >> 16);
}

// The draw mapped as RandomUniform does before scaling: 4294967295 reads as 0.
double Reduced(uint32_t x) noexcept
{
    // The result runs from 0 to 4294967294, so a division by 4294967295 gives 0 up to just under 1
    // in double.
    return static_cast<double>(x == 4294967295u ? 0u : x);
}

// Scales a row of gains by a factor computed in double and applied as float.
void ScaleRow(std::vector<float>& row, double factor) noexcept
{
    const float f = static_cast<float>(factor);
    for (float& v : row)
        v *= f;
}

} // namespace

// [SECTION] Permutation walk

ZeRandomPermutationWalk::ZeRandomPermutationWalk(int32_t n, ZeAlgorithmContext& context) noexcept
    : size(n)
{
    // A size of 1 or less takes nothing from the generator, so the number of draws depends on the
    // size.
    if (n <= 1)
        return;
    start = static_cast<int32_t>(Draw(context) % static_cast<uint32_t>(n));
    const int32_t* primes = ZeAlgorithmPrimes();
    // A prime modulus with a step that is not its multiple reaches every residue before repeating.
    // For n = 6 the modulus is 7; with start 2 and step 3 the walk gives 5, 1, 4, 0, 3, skips 6,
    // then gives 2.
    modulus = n > 104729 ? n : *std::lower_bound(primes, primes + 10000, n);
    step = primes[Draw(context) % 10000u];
    // A step that is a multiple of the modulus would stand still on one index and leave the matrix
    // singular; one step at a time visits every index too.
    if (step % modulus == 0)
        step = 1;
    value = start;
}

// Advances before it returns, so the start index comes out last in a cycle, not first.
int32_t ZeRandomPermutationWalk::Next() noexcept
{
    if (size <= 1)
        return 0;
    // The sum is formed in 64 bits so that a large value plus the step cannot overflow. With a
    // prime modulus only the few residues from size up to modulus - 1 are skipped.
    do
        value = static_cast<int32_t>((static_cast<int64_t>(value) + step) % modulus);
    while (value >= size);
    return value;
}

// [SECTION] Set-up

ZeAlgorithmFDN::ZeAlgorithmFDN()
    : ZeAlgorithmFDN(GainLaw::SquareRoot)
{
}

ZeAlgorithmFDN::ZeAlgorithmFDN(GainLaw law)
    : m_law(law)
{
}

// Defined here because the header only forward-declares ZeSampleDelay, and destroying the
// unique_ptr lines needs the full type.
ZeAlgorithmFDN::~ZeAlgorithmFDN() = default;

void ZeAlgorithmFDN::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    // A count of 0 becomes 1 and 300 becomes 256. Once it is given, Prepare and Initialize no
    // longer look at settings.size.
    m_lineCount = std::clamp(p.Integer(), 1, 256);
    m_lineCountGiven = true;
}

void ZeAlgorithmFDN::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    PrepareChildren(settings, counts);
    // Must follow the same rule as Initialize, which takes one delay, one coefficient and one gain
    // per line. m_lineCount itself is left unchanged here.
    const int32_t d = m_lineCountGiven ? m_lineCount : std::clamp(settings.size, 1, 256);
    for (int32_t i = 0; i < 3; ++i)
        counts[i] += d;
}

void ZeAlgorithmFDN::Release()
{
    ZeAlgorithmSerial::Release();
    for (auto& lines : m_lines)
        for (auto& line : lines)
            line->Free();
}

int32_t ZeAlgorithmFDN::GetLineLength(int32_t channel, int32_t line) const noexcept
{
    return m_lines[Index(channel)][Index(line)]->GetLength();
}

// Mean line length, rounded down, or 0 for a channel that has no lines yet. Lengths 100, 150 and
// 201 give 451 / 3 = 150.
int32_t ZeAlgorithmFDN::GetDelay(int32_t channel)
{
    if (channel < 0 || Index(channel) >= m_lines.size() || m_lines[Index(channel)].empty())
        return 0;
    int64_t sum = 0;
    for (auto& line : m_lines[Index(channel)])
        sum += line->GetLength();
    return static_cast<int32_t>(sum / static_cast<int64_t>(m_lines[Index(channel)].size()));
}

void ZeAlgorithmFDN::RandomOrthogonal(float* matrix, int32_t d, ZeAlgorithmContext& context)
{
    const size_t cells = static_cast<size_t>(d) * static_cast<size_t>(d);
    // The lowest bit of the draw picks the form: odd gives Givens pairs, even a Householder
    // reflection. The two use different numbers of draws: for d = 4, this one plus six, or this
    // one plus four.
    if ((Draw(context) & 1u) != 0)
    {
        // Givens pairs: rotations on disjoint row pairs and column pairs of a permutation.
        std::fill(matrix, matrix + cells, 0.0f);
        // Each walk yields an index once, so a row or a column belongs to one pair only. That
        // keeps the 2 x 2 rotations from overlapping and the whole matrix orthogonal.
        ZeRandomPermutationWalk rows(d, context);
        ZeRandomPermutationWalk columns(d, context);
        for (int32_t i = 0; i < d / 2; ++i)
        {
            const int32_t r1 = rows.Next();
            const int32_t r2 = rows.Next();
            const int32_t c1 = columns.Next();
            const int32_t c2 = columns.Next();
            const float theta = static_cast<float>(Reduced(Draw(context)) * (kTwoPi / 4294967295.0));
            const float s = std::sin(theta);
            const float co = std::cos(theta);
            matrix[r1 * d + c1] = co;
            matrix[r1 * d + c2] = -s;
            matrix[r2 * d + c1] = s;
            matrix[r2 * d + c2] = co;
        }
        // An odd size leaves one row and one column unpaired. For d = 5 two rotations cover four
        // rows, and the fifth gets a single 1.
        if (d % 2 != 0)
        {
            const int32_t r = rows.Next();
            const int32_t c = columns.Next();
            matrix[r * d + c] = 1.0f;
        }
        return;
    }
    // Householder reflection I - 2 v v^T of a random unit vector.
    std::vector<float> v(static_cast<size_t>(d));
    double sum = 0.0;
    for (int32_t i = 0; i < d; ++i)
    {
        const double value = Reduced(Draw(context)) * (2.0 / 4294967295.0) - 1.0;
        v[static_cast<size_t>(i)] = static_cast<float>(value);
        sum += value * value;
    }
    // The floor keeps the division finite if every drawn value is close to 0.
    const float scale = static_cast<float>(1.0 / std::sqrt(std::max(1e-10, sum)));
    for (float& x : v)
        x *= scale;
    // Writes -2 v v^T first; the loop after it adds the identity. For v = (0.6, 0.8) the rows
    // become (0.28, -0.96) and (-0.96, -0.28), each of length 1.
    for (int32_t j = 0; j < d; ++j)
        for (int32_t k = 0; k < d; ++k)
            matrix[j * d + k] = -2.0f * v[static_cast<size_t>(j)] * v[static_cast<size_t>(k)];
    for (int32_t j = 0; j < d; ++j)
        matrix[j * d + j] += 1.0f;
}

void ZeAlgorithmFDN::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmSerial::Initialize(channel, context);
    if (!m_lineCountGiven)
        m_lineCount = std::clamp(context.settings.size, 1, 256);
    const int32_t d = m_lineCount;
    const size_t a = Index(channel);
    // The per-channel vectors grow together, so the size of m_lines stands for all of them.
    if (m_lines.size() <= a)
    {
        m_lines.resize(a + 1);
        m_chunk.resize(a + 1, kAlgorithmChunk);
        m_inputGains.resize(a + 1);
        m_outputGains.resize(a + 1);
        m_decayGains.resize(a + 1);
    }
    // Starts again at the upper limit, because the loop below can only lower it.
    m_chunk[a] = kAlgorithmChunk;
    auto& lines = m_lines[a];
    while (lines.size() < static_cast<size_t>(d))
        lines.push_back(std::make_unique<ZeSampleDelay>());
    lines.resize(static_cast<size_t>(d));
    m_inputGains[a].assign(static_cast<size_t>(d), 0.0f);
    m_outputGains[a].assign(static_cast<size_t>(d), 0.0f);
    m_decayGains[a].assign(static_cast<size_t>(d), 0.0f);
    // Every channel's rows and the block form's buffers are made here, for the network's channels,
    // so that no block allocates.
    const int32_t channels = std::max(channel + 1, context.settings.channels);
    if (m_scratch.size() < static_cast<size_t>(channels))
        m_scratch.resize(static_cast<size_t>(channels));
    for (auto& rows : m_scratch)
        rows.resize(static_cast<size_t>(d) * kAlgorithmChunk);
    ze::detail::ReserveLinesBlockBuffers(m_blockBuffers, m_blockPointers, 2, channels);
    m_matrix.resize(static_cast<size_t>(d) * static_cast<size_t>(d));

    double b2 = 0.0;
    double c2 = 0.0;
    for (int32_t i = 0; i < d; ++i)
    {
        const int32_t length = context.NextDelay();
        // A non-positive length still makes a line of one sample, so chunks never stall.
        m_chunk[a] = std::min(m_chunk[a], std::max(1, length));
        // The gain uses the drawn length, while the line itself is at least one sample long.
        const float g = ze::detail::AlgorithmDecayGain(length, context.decay);
        m_decayGains[a][Index(i)] = g;
        lines[Index(i)]->SetLengthTwoPointer(std::max(1, length));
        const float b = context.NextCoefficient();
        m_inputGains[a][Index(i)] = b;
        const float c = context.NextGain();
        const double gd = g;
        // For g = 0.6 the square-root law gives c / 1.25 = 0.8c and the linear law 0.4c. The floor
        // of 0.01 only matters when |g| exceeds 1 and the quotient turns negative.
        const double out =
            m_law == GainLaw::SquareRoot ? c / std::sqrt(std::max(0.01, 1.0 / (1.0 - gd * gd))) : c - c * std::fabs(gd);
        m_outputGains[a][Index(i)] = static_cast<float>(out);
        b2 += static_cast<double>(b * b);
        // Sums the drawn gains, not the ones after the law, so the scaling below does not cancel
        // the effect of the decay.
        c2 += static_cast<double>(c * c);
    }
    // Brings the squares of the input gains to a sum of 1: four gains of 1 are scaled by 0.5.
    ScaleRow(m_inputGains[a], 1.0 / std::sqrt(std::max(1e-10, b2)));
    // Brings the squares of the drawn output gains to a sum of d: four gains of 0.5 are scaled by
    // 2.
    ScaleRow(m_outputGains[a], std::sqrt(d / std::max(1e-10, c2)));

    if (channel == 0)
    {
        // m = 0, 1 or 2 gives a product of one, two or three random matrices. A product of
        // orthogonal matrices is orthogonal too, so the feedback keeps its energy before the decay
        // gains.
        const uint32_t m = Draw(context) % 3u;
        if (m == 0)
            RandomOrthogonal(m_matrix.data(), d, context);
        else
        {
            const size_t cells = m_matrix.size();
            std::vector<float> first(cells);
            std::vector<float> second(cells);
            RandomOrthogonal(first.data(), d, context);
            RandomOrthogonal(second.data(), d, context);
            multiplySquareMatricesFloat(m_matrix.data(), first.data(), second.data(), d);
            for (uint32_t more = 1; more < m; ++more)
            {
                // The kernel writes into m_matrix, so the product so far is copied out to serve as
                // a factor.
                first = m_matrix;
                RandomOrthogonal(second.data(), d, context);
                multiplySquareMatricesFloat(m_matrix.data(), first.data(), second.data(), d);
            }
        }
    }
    // The shared chunk is known only once the last channel has its own; chunks of 20 and 12 give
    // 12. Channels must therefore be initialised in ascending order.
    if (context.settings.channels == channel + 1)
        m_blockChunk = *std::min_element(m_chunk.begin(), m_chunk.begin() + channel + 1);
    else
        m_blockChunk = 0;
}

// [SECTION] Processing

void ZeAlgorithmFDN::ReadAndMix(int32_t channel, float* rows, float* y, int32_t n)
{
    const size_t a = Index(channel);
    auto& lines = m_lines[a];
    const int32_t d = static_cast<int32_t>(lines.size());
    for (int32_t i = 0; i < d; ++i)
        lines[Index(i)]->ReadBlock(rows + i * n, n);
    // The output is taken before the decay gains are applied; afterwards rows holds the decayed
    // signals that LineInput expects. Rows are packed n apart, so a shorter last chunk also has a
    // smaller stride.
    algorithmLinesWeightedSum(y, rows, n, m_outputGains[a].data(), d, n);
    const std::vector<float>& g = m_decayGains[a];
    for (int32_t i = 0; i < d; ++i)
    {
        float* row = rows + i * n;
        scaleConvertFloatToFloat(row, row, n, g[Index(i)]);
    }
}

void ZeAlgorithmFDN::LineInput(int32_t channel, int32_t j, const float* rows, const float* x, float* w, int32_t n) const
{
    const int32_t d = static_cast<int32_t>(m_lines[Index(channel)].size());
    const float* row = m_matrix.data() + static_cast<size_t>(j) * static_cast<size_t>(d);
    algorithmLinesMatrixRow(w, x, m_inputGains[Index(channel)][Index(j)], rows, n, row, d, n);
}

void ZeAlgorithmFDN::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    const size_t a = Index(channel);
    auto& lines = m_lines[a];
    const int32_t d = static_cast<int32_t>(lines.size());
    if (d == 0)
    {
        ze::detail::AlgorithmCopy(in, out, samples);
        return;
    }
    // One scratch row set serves any channel here, since its contents matter only within a chunk.
    float* rows = m_scratch[0].data();
    const int32_t chunk = std::max(1, m_chunk[a]);
    float x[kAlgorithmChunk];
    float w[kAlgorithmChunk];
    const int32_t children = GetChildCount();
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(chunk, samples - done);
        // The copy is needed when in and out are the same buffer: ReadAndMix writes the output
        // before LineInput reads the input.
        std::memcpy(x, in + done, static_cast<size_t>(n) * sizeof(float));
        ReadAndMix(channel, rows, out + done, n);
        for (int32_t j = 0; j < d; ++j)
        {
            LineInput(channel, j, rows, x, w, n);
            // Child j works in place on the signal about to enter line j; lines without a child
            // are written directly.
            if (j < children)
                GetChild(j)->Process(channel, w, w, n);
            lines[Index(j)]->WriteBlock(w, n);
        }
        done += n;
    }
}

bool ZeAlgorithmFDN::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    const int32_t d = m_lineCount;
    if (m_scratch.size() < static_cast<size_t>(channels))
        m_scratch.resize(static_cast<size_t>(channels));
    for (auto& buffer : m_scratch)
        buffer.resize(static_cast<size_t>(d) * kAlgorithmChunk);
    const int32_t chunk = ze::detail::LinesBlockChunk(m_chunk, m_blockChunk, channels);
    // Input copies and line inputs of every channel; grown once and kept.
    float** xp = ze::detail::LinesBlockBuffers(m_blockBuffers, m_blockPointers, 2, channels);
    // The first channels pointers are the input copies, addressed from xs in steps of
    // kAlgorithmChunk; the next channels pointers hold the line inputs.
    float* xs = xp[0];
    float** wp = xp + channels;
    const int32_t children = GetChildCount();
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(chunk, samples - done);
        for (int32_t c = 0; c < channels; ++c)
        {
            float* x = xs + static_cast<size_t>(c) * kAlgorithmChunk;
            std::memcpy(x, in[c] + done, static_cast<size_t>(n) * sizeof(float));
            ReadAndMix(c, m_scratch[Index(c)].data(), out[c] + done, n);
        }
        // Lines form the outer loop so that child j receives its line from all channels in one
        // call and can mix them.
        for (int32_t j = 0; j < d; ++j)
        {
            for (int32_t c = 0; c < channels; ++c)
                LineInput(c, j, m_scratch[Index(c)].data(), xs + static_cast<size_t>(c) * kAlgorithmChunk, wp[c], n);
            if (j < children)
                GetChild(j)->ProcessBlock(wp, wp, n, channels);
            for (int32_t c = 0; c < channels; ++c)
                m_lines[Index(c)][Index(j)]->WriteBlock(wp[c], n);
        }
        done += n;
    }
    return false;
}
