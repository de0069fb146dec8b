/*
 * Collects samples in m_input until m_fill reaches the block size, then windows a copy, transforms
 * it and calls the hooks, all inside the caller's Process call. The last overlap samples then move
 * to the front, so each further block needs just one hop of new input. ZeFFTBlockProcessor stops
 * at the spectrum; ZeSpectralProcessor transforms back and sums the blocks in m_accumulator. Set
 * the block size and call UpdateBlockSize before processing, since that sizes the window and
 * buffers.
 */
#include "dsp/spectral/ZeFFTBlockProcessor.h"

#include "dsp/ZeBlockVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ze::detail::AddFloats;
using ze::detail::CopyFloats;
using ze::detail::GrowFloats;
using ze::detail::MoveFloats;
using ze::detail::MultiplyFloats;
using ze::detail::ScaleFloats;
using ze::detail::ZeroFloats;

void ze::detail::PrepareResynthesis(ZeFFT& fft, const ZeSignalWindow& window, const ZeBlockOverlap& overlap,
                                    bool synthesisWindow)
{
    // Overlapped blocks add up to about D / hop times the signal, and the undivided inverse brings
    // a factor N; hop fraction / D cancels both. With N = 1024, ratio 0.75 and a window sum of 512
    // the gain is 1024 * 512 / 256 = 2048, and the scale is 0.25 / 512 = 1 / 2048.
    const double d = synthesisWindow ? window.GetSumOfSquares() : window.GetSum();
    // Set before SetSize, which reads the flag only while it rebuilds.
    fft.SetDivideInverse(false);
    fft.SetInverseScale(static_cast<float>(overlap.m_hopFraction / d));
    fft.SetSize(overlap.m_blockSize);
}

void ze::detail::Resynthesise(ZeFFT& fft, const ZeSignalWindow& window, float* work, int32_t size, bool synthesisWindow)
{
    fft.InverseInPlace(work);
    const float scale = fft.GetInverseScale();
    if (std::fabs(scale - 1.0) >= 1e-10)
        ScaleFloats(work, scale, size);
    if (synthesisWindow)
        MultiplyFloats(work, work, window.GetTable(), size);
}

bool ZeBlockOverlap::Update() noexcept
{
    const int32_t old = m_overlapSamples;
    const double wanted = std::trunc(m_blockSize * m_overlapRatio);
    // Size 1024 at ratio 0.875 gives 896, a hop of 128. The upper limit keeps the hop at 1 or
    // more, so the block loops advance; the outer max turns the -1 of an empty block into 0.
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
    // After a shrink, a fill above the new size would make take negative in Run. Capped, take is 0
    // and the block goes out at once.
    m_fill = std::min(m_fill, m_overlap.m_blockSize);
    m_window.Set(m_overlap.m_blockSize, 2, false);
    m_overlap.Update();
    GrowFloats(m_input, m_overlap.m_blockSize);
    GrowFloats(m_output, m_overlap.m_blockSize);
    // The transform and its work block are made here, so that no block allocates.
    m_fft.SetSize(m_overlap.m_blockSize);
}

void ZeFFTBlockProcessor::Reset()
{
    if (m_overlap.m_blockSize == 0)
        return;
    // Starts empty, so the first block waits for a full block of samples, not one hop.
    m_fill = 0;
    ZeroFloats(m_input);
    ZeroFloats(m_output);
}

void ZeFFTBlockProcessor::Process(const float* samples, int32_t count)
{
    Run(samples, count);
}

void ZeFFTBlockProcessor::ProcessSilence(int32_t count)
{
    Run(nullptr, count);
}

// Null samples stand for silence: zeros go through the same path, so the hooks still run.
void ZeFFTBlockProcessor::Run(const float* samples, int32_t count)
{
    const int32_t size = m_overlap.m_blockSize;
    // Nothing unless the size was changed without UpdateBlockSize.
    m_fft.SetSize(size);
    while (count > 0)
    {
        const int32_t take = std::min(count, size - m_fill);
        if (samples)
        {
            CopyFloats(m_input.Items() + m_fill, samples, take);
            samples += take;
        }
        else
            ZeroFloats(m_input.Items() + m_fill, take);
        m_fill += take;
        count -= take;
        if (m_fill < size)
            break;
        OnBlock(size, m_input.Items());
        // The window is applied into m_output because the tail of m_input must stay unwindowed for
        // the next block.
        MultiplyFloats(m_output.Items(), m_input.Items(), m_window.GetTable(), size);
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
    // These settings last until Start, which turns dividing off and sets its own scale.
    m_fft.SetDivideInverse(true);
    m_fft.SetInverseScale(1.0f);
}

void ZeSpectralProcessor::UpdateBlockSize()
{
    if (m_overlap.m_blockSize == 0)
        return;
    const bool changed = m_overlap.Update();
    if (m_window.GetSize() != m_overlap.m_blockSize)
    {
        // The window comes before Reset, whose Start reads the window's sums for the scale.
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
    // The zeroed input counts as overlap samples already received, so the first block is made
    // after one hop.
    m_fill = m_overlap.m_overlapSamples;
    m_outputPosition = 0;
    GrowFloats(m_input, size);
    // Process adds a block at offset hop, so it reaches up to hop + size, at most twice the size.
    GrowFloats(m_accumulator, 2 * size);
    GrowFloats(m_work, size);
    ZeroFloats(m_input);
    ZeroFloats(m_accumulator);
    ZeroFloats(m_work);
    // The transform of the block size is made here rather than at the first block.
    Start();
}

// Restarts the positions but, unlike Reset, clears no buffer: old input and accumulator contents
// carry into what follows.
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
    MultiplyFloats(target, source, m_window.GetTable(), m_overlap.m_blockSize);
}

// Runs at the start of each processing call, so a changed synthesis flag or hop fraction takes
// effect there; with the size unchanged nothing is rebuilt.
void ZeSpectralProcessor::Start()
{
    ze::detail::PrepareResynthesis(m_fft, m_window, m_overlap, m_synthesisWindow);
}

// Leaves the finished block in m_work for the caller to add up. Changes that OnWindowedBlock or
// OnSpectrum make to work reach the output.
void ZeSpectralProcessor::TransformBlock()
{
    const int32_t size = m_overlap.m_blockSize;
    float* work = m_work.Items();
    OnBlock(size, m_input.Items());
    MultiplyFloats(work, m_input.Items(), m_window.GetTable(), size);
    OnWindowedBlock(size, work);
    m_fft.ForwardInPlace(work);
    OnSpectrum(size, work);
    ze::detail::Resynthesise(m_fft, m_window, work, size, m_synthesisWindow);
}

void ZeSpectralProcessor::ProcessPush(const float* samples, int32_t count)
{
    Start();
    const int32_t size = m_overlap.m_blockSize;
    while (count > 0)
    {
        const int32_t take = std::min(count, size - m_fill);
        CopyFloats(m_input.Items() + m_fill, samples, take);
        samples += take;
        m_fill += take;
        count -= take;
        if (m_fill < size)
            break;
        TransformBlock();
        const int32_t overlap = m_overlap.m_overlapSamples, hop = size - overlap;
        float* acc = m_accumulator.Items();
        AddFloats(acc, m_work.Items(), size);
        // No later block reaches the first hop samples, so they are final and can go out before
        // the shift.
        OnOutput(acc, hop);
        MoveFloats(acc, acc + hop, overlap);
        ZeroFloats(acc + overlap, size - overlap);
        MoveFloats(m_input.Items(), m_input.Items() + size - overlap, overlap);
        m_fill = overlap;
    }
}

// Output must not share memory with input: a call that starts partway through a hop writes ahead
// of what it has read.
void ZeSpectralProcessor::Process(const float* input, float* output, int32_t count)
{
    Start();
    const int32_t size = m_overlap.m_blockSize;
    int32_t owed = count;
    while (count > 0)
    {
        const int32_t take = std::min(count, size - m_fill);
        CopyFloats(m_input.Items() + m_fill, input, take);
        input += take;
        m_fill += take;
        count -= take;
        if (m_fill < size)
            break;
        TransformBlock();
        const int32_t overlap = m_overlap.m_overlapSamples, hop = size - overlap;
        float* acc = m_accumulator.Items();
        // Added one hop in, because the samples before it are already complete and may be partly
        // written out.
        AddFloats(acc + hop, m_work.Items(), size);
        const int32_t c = std::min(hop, owed);
        CopyFloats(output, acc + m_outputPosition, c);
        output += c;
        owed -= c;
        // Counts the samples already written from the front of the accumulator, less the hop about
        // to be shifted out. With hop 2, a call of 3 from a fresh start writes 2 here and 1 below,
        // leaving position 1.
        m_outputPosition += c - hop;
        MoveFloats(acc, acc + hop, size + overlap);
        ZeroFloats(acc + size + overlap, size - overlap);
        MoveFloats(m_input.Items(), m_input.Items() + size - overlap, overlap);
        m_fill = overlap;
    }
    // Input that completes no block still gets its output now, from samples finished by earlier
    // blocks.
    if (owed > 0)
    {
        CopyFloats(output, m_accumulator.Items() + m_outputPosition, owed);
        m_outputPosition += owed;
    }
}
