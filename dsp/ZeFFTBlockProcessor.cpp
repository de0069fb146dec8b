/*
 * Cuts a sample stream of arbitrary call lengths into overlapping blocks, windows each one and
 * transforms it, passing the buffer to hooks between the steps. ZeBlockOverlap turns the overlap
 * ratio into a sample count. ZeFFTBlockProcessor stops at the spectrum, while ZeSpectralProcessor
 * transforms back and overlap-adds the blocks into an output stream. In both, m_fill counts the
 * samples waiting in m_input and carries over between calls. The block size must be set and
 * UpdateBlockSize called before samples are processed.
 */
#include "dsp/ZeFFTBlockProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// Grows the array to n values (new ones zero); never shrinks.
void GrowTo(ZeAlignedArray<float>& a, int32_t n)
{
    if (a.Count() >= n)
        return;
    a.Reserve(n);
    while (a.Count() < n)
        *a.AddEmpty() = 0.0f;
}

void Zero(ZeAlignedArray<float>& a)
{
    if (a.Count() > 0)
        std::memset(a.Items(), 0, sizeof(float) * static_cast<size_t>(a.Count()));
}

// out may be one of the inputs, as in the synthesis windowing of TransformBlock.
void Multiply(float* out, const float* a, const float* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void AddTo(float* acc, const float* in, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        acc[i] += in[i];
}

void MoveFloats(float* dst, const float* src, int32_t n)
{
    // The ranges overlap once the overlap exceeds half a block: with 768 of 1024, values 256 to
    // 1023 move to 0 to 767.
    if (n > 0)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
}
} // namespace

bool ZeBlockOverlap::Update() noexcept
{
    const int32_t old = m_overlapSamples;
    const double wanted = std::trunc(m_blockSize * m_overlapRatio);
    // The limit of blockSize - 1 keeps the hop at 1 or more, so each block uses up new samples.
    // 1024 at ratio 0.75 gives 768; ratio 1 gives 1023.
    m_overlapSamples = static_cast<int32_t>(std::max(0.0, std::min(static_cast<double>(m_blockSize - 1), wanted)));
    m_actualOverlap = m_blockSize > 0 ? static_cast<double>(m_overlapSamples) / m_blockSize : 0.0;
    m_hopFraction = 1.0 - m_overlapRatio;
    return m_overlapSamples != old;
}

ZeFFTBlockProcessor::ZeFFTBlockProcessor()
{
    m_window.Set(0, 2, false);
}

void ZeFFTBlockProcessor::UpdateBlockSize()
{
    // Keeps size - m_fill in Run from going negative after a shrink. If m_fill then equals the
    // size, the next Run takes nothing at first and processes a block at once.
    m_fill = std::min(m_fill, m_overlap.m_blockSize);
    m_window.Set(m_overlap.m_blockSize, 2, false);
    m_overlap.Update();
    GrowTo(m_input, m_overlap.m_blockSize);
    GrowTo(m_output, m_overlap.m_blockSize);
}

void ZeFFTBlockProcessor::Reset()
{
    if (m_overlap.m_blockSize == 0)
        return;
    // The first block then needs a full block of samples, whereas ZeSpectralProcessor starts with
    // the overlap filled by zeros.
    m_fill = 0;
    Zero(m_input);
    Zero(m_output);
}

void ZeFFTBlockProcessor::Process(const float* samples, int32_t count)
{
    Run(samples, count);
}

void ZeFFTBlockProcessor::ProcessSilence(int32_t count)
{
    Run(nullptr, count);
}

void ZeFFTBlockProcessor::Run(const float* samples, int32_t count)
{
    const int32_t size = m_overlap.m_blockSize;
    m_fft.SetSize(size);
    // With size 1024, overlap 768 and an empty buffer, 1500 samples complete two blocks (1024,
    // then 256 more) and leave m_fill at 988.
    while (count > 0)
    {
        const int32_t take = std::min(count, size - m_fill);
        if (samples)
        {
            std::memcpy(m_input.Items() + m_fill, samples, sizeof(float) * static_cast<size_t>(take));
            samples += take;
        }
        else
            std::memset(m_input.Items() + m_fill, 0, sizeof(float) * static_cast<size_t>(take));
        m_fill += take;
        count -= take;
        if (m_fill < size)
            break;
        OnBlock(size, m_input.Items());
        // The product goes to m_output because the end of m_input, still unwindowed, begins the
        // next block.
        Multiply(m_output.Items(), m_input.Items(), m_window.GetTable(), size);
        OnWindowedBlock(size, m_output.Items());
        m_fft.ForwardInPlace(m_output.Items());
        OnSpectrum(size, m_output.Items());
        const int32_t overlap = m_overlap.m_overlapSamples;
        MoveFloats(m_input.Items(), m_input.Items() + size - overlap, overlap);
        m_fill = overlap;
    }
}

ZeSpectralProcessor::ZeSpectralProcessor()
{
    m_fft.SetDivideInverse(true);
    m_fft.SetInverseScale(1.0f);
}

void ZeSpectralProcessor::UpdateBlockSize()
{
    if (m_overlap.m_blockSize == 0)
        return;
    // Runs before the size test so that a changed overlap is noticed; if neither size nor overlap
    // count changed, the gathered audio is kept.
    const bool changed = m_overlap.Update();
    if (m_window.GetSize() != m_overlap.m_blockSize)
    {
        m_window.Set(m_overlap.m_blockSize, 2, true);
        Reset();
    }
    else if (changed)
        Reset();
}

void ZeSpectralProcessor::Reset()
{
    const int32_t size = m_overlap.m_blockSize;
    if (size == 0)
        return;
    m_overlap.Update();
    // Counting the overlap as already filled makes the first block complete after one hop.
    m_fill = m_overlap.m_overlapSamples;
    m_outputPosition = 0;
    GrowTo(m_input, size);
    // Process adds a block at offset hop, which reaches 2 * size when the overlap is 0.
    GrowTo(m_accumulator, 2 * size);
    GrowTo(m_work, size);
    Zero(m_input);
    Zero(m_accumulator);
    Zero(m_work);
}

// Restarts the positions as Reset does, but leaves the buffer contents in place.
void ZeSpectralProcessor::Rewind()
{
    if (m_overlap.m_blockSize == 0)
        return;
    m_overlap.Update();
    m_fill = m_overlap.m_overlapSamples;
    m_outputPosition = 0;
}

void ZeSpectralProcessor::ApplyWindow(const float* source, float* target) const
{
    Multiply(target, source, m_window.GetTable(), m_overlap.m_blockSize);
}

void ZeSpectralProcessor::Start()
{
    const double d = m_synthesisWindow ? m_window.GetSumOfSquares() : m_window.GetSum();
    m_fft.SetDivideInverse(false);
    // Gives overlap-add unity gain with an undivided inverse. For size 1024, hop 256 and a window
    // sum of 512, the windows add up to 2 and the inverse multiplies by 1024; 0.25 / 512 cancels
    // that 2048. With a synthesis window the window acts twice, hence the sum of squares.
    m_fft.SetInverseScale(static_cast<float>(m_overlap.m_hopFraction / d));
    m_fft.SetSize(m_overlap.m_blockSize);
}

void ZeSpectralProcessor::TransformBlock()
{
    const int32_t size = m_overlap.m_blockSize;
    float* work = m_work.Items();
    OnBlock(size, m_input.Items());
    Multiply(work, m_input.Items(), m_window.GetTable(), size);
    OnWindowedBlock(size, work);
    m_fft.ForwardInPlace(work);
    OnSpectrum(size, work);
    m_fft.InverseInPlace(work);
    const float scale = m_fft.GetInverseScale();
    if (std::fabs(scale - 1.0) >= 1e-10)
        for (int32_t i = 0; i < size; ++i)
            work[i] *= scale;
    if (m_synthesisWindow)
        Multiply(work, work, m_window.GetTable(), size);
}

void ZeSpectralProcessor::ProcessPush(const float* samples, int32_t count)
{
    Start();
    const int32_t size = m_overlap.m_blockSize;
    while (count > 0)
    {
        const int32_t take = std::min(count, size - m_fill);
        std::memcpy(m_input.Items() + m_fill, samples, sizeof(float) * static_cast<size_t>(take));
        samples += take;
        m_fill += take;
        count -= take;
        if (m_fill < size)
            break;
        TransformBlock();
        const int32_t overlap = m_overlap.m_overlapSamples, hop = size - overlap;
        float* acc = m_accumulator.Items();
        AddTo(acc, m_work.Items(), size);
        // The next block starts one hop later, so the first hop values are final.
        OnOutput(acc, hop);
        MoveFloats(acc, acc + hop, overlap);
        std::memset(acc + overlap, 0, sizeof(float) * static_cast<size_t>(size - overlap));
        MoveFloats(m_input.Items(), m_input.Items() + size - overlap, overlap);
        m_fill = overlap;
    }
}

// Returns as many samples as it takes, delayed by one block size. Between calls m_outputPosition
// equals m_fill minus the overlap. input and output must not overlap: after a partial block, a hop
// may be written where fewer samples have been read.
void ZeSpectralProcessor::Process(const float* input, float* output, int32_t count)
{
    Start();
    const int32_t size = m_overlap.m_blockSize;
    int32_t owed = count;
    while (count > 0)
    {
        const int32_t take = std::min(count, size - m_fill);
        std::memcpy(m_input.Items() + m_fill, input, sizeof(float) * static_cast<size_t>(take));
        input += take;
        m_fill += take;
        count -= take;
        if (m_fill < size)
            break;
        TransformBlock();
        const int32_t overlap = m_overlap.m_overlapSamples, hop = size - overlap;
        float* acc = m_accumulator.Items();
        // Adding at hop leaves the slots before it final between blocks, so the tail below can be
        // served without a new block.
        AddTo(acc + hop, m_work.Items(), size);
        const int32_t c = std::min(hop, owed);
        std::memcpy(output, acc + m_outputPosition, sizeof(float) * static_cast<size_t>(c));
        output += c;
        owed -= c;
        // The contents move down by hop next, so the read position moves with them; a full hop
        // leaves it unchanged.
        m_outputPosition += c - hop;
        MoveFloats(acc, acc + hop, size + overlap);
        std::memset(acc + size + overlap, 0, sizeof(float) * static_cast<size_t>(size - overlap));
        MoveFloats(m_input.Items(), m_input.Items() + size - overlap, overlap);
        m_fill = overlap;
    }
    if (owed > 0)
    {
        std::memcpy(output, m_accumulator.Items() + m_outputPosition, sizeof(float) * static_cast<size_t>(owed));
        m_outputPosition += owed;
    }
}
