/*
 * Cuts multichannel signals into overlapping windowed blocks, hands the spectra of all inputs to
 * OnSpectra together and overlap-adds the resynthesised results. Process works through pointer
 * tables that UpdateBlockSize fills, so a change of block size, channels, stride or signal counts
 * needs that call first. The fill level and the output read position survive between Process
 * calls, so a stream may arrive in pieces of arbitrary length. ProcessBuffers takes the same path
 * for whole recordings: it configures the object, pads the input by one block to flush the lag and
 * cuts that lag off the outputs.
 */
#include "audio/spectral/ZeMultiSpectralProcessor.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/ZeBlockVectors.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZePairKernels.h"

#include <algorithm>
#include <limits>

using ze::detail::AddFloats;
using ze::detail::CopyFloats;
using ze::detail::MoveFloats;
using ze::detail::MultiplyFloats;
using ze::detail::ResizeFloats;
using ze::detail::ZeroFloats;

ZeMultiSpectralProcessor::ZeMultiSpectralProcessor()
{
    m_fft.SetDivideInverse(true);
    m_fft.SetInverseScale(1.0f);
}

// The state is reset here just when the overlap or the window size changed, and before the storage
// is resized. A caller that needs silence in newly sized storage has to call Reset afterwards, as
// ProcessBuffers does.
void ZeMultiSpectralProcessor::UpdateBlockSize()
{
    const int32_t size = m_overlap.m_blockSize;
    if (size != 0)
    {
        const bool changed = m_overlap.Update();
        if (m_window.GetSize() != size)
        {
            m_window.Set(size, 2, true);
            Reset();
        }
        else if (changed)
            Reset();
    }
    // With a single signal on both sides the index i * m_stride + j reduces to j, so a wider
    // stride would add nothing but unused null entries.
    if (m_inputCount <= 1 && m_outputCount <= 1)
        m_stride = m_channels;
    // A stride below the channel count would make the entries of one signal run into the next
    // signal's and the last signal's past the end of its table.
    m_stride = std::max(m_stride, m_channels);

    const size_t inputEntries = static_cast<size_t>(m_inputCount) * static_cast<size_t>(m_stride);
    const size_t outputEntries = static_cast<size_t>(m_outputCount) * static_cast<size_t>(m_stride);
    // The tables are spaced by stride while the storage is packed by channel count. Two inputs of
    // 2 channels with a stride of 4 give 8 entries: 0, 1, 4 and 5 point at blocks and the others
    // stay null. Entry 5 is block 1 * 2 + 1 = 3 of the storage.
    m_inputs.assign(inputEntries, nullptr);
    m_inputSpectra.assign(inputEntries, nullptr);
    m_accumulators.assign(outputEntries, nullptr);
    m_outputSpectra.assign(outputEntries, nullptr);

    const int32_t inputFloats = m_inputCount * m_channels * size;
    ResizeFloats(m_inputStorage, inputFloats);
    ResizeFloats(m_inputSpectrumStorage, inputFloats);
    // Accumulators take two blocks per channel, because Process adds size floats at offset hop and
    // so reaches up to hop + size.
    ResizeFloats(m_accumulatorStorage, 2 * m_outputCount * m_channels * size);
    ResizeFloats(m_outputSpectrumStorage, m_outputCount * m_channels * size);
    for (int32_t i = 0; i < m_inputCount; ++i)
        for (int32_t j = 0; j < m_channels; ++j)
        {
            const int32_t offset = (i * m_channels + j) * size;
            m_inputs[static_cast<size_t>(i * m_stride + j)] = m_inputStorage.Items() + offset;
            m_inputSpectra[static_cast<size_t>(i * m_stride + j)] = m_inputSpectrumStorage.Items() + offset;
        }
    for (int32_t i = 0; i < m_outputCount; ++i)
        for (int32_t j = 0; j < m_channels; ++j)
        {
            const int32_t offset = (i * m_channels + j) * size;
            m_accumulators[static_cast<size_t>(i * m_stride + j)] = m_accumulatorStorage.Items() + 2 * offset;
            m_outputSpectra[static_cast<size_t>(i * m_stride + j)] = m_outputSpectrumStorage.Items() + offset;
        }
}

void ZeMultiSpectralProcessor::Reset()
{
    if (m_overlap.m_blockSize == 0)
        return;
    m_overlap.Update();
    // Counting the overlap as already received, as zeros, completes the first block after one hop
    // of input. With a block of 8 and an overlap of 4 it is four zeros followed by the first four
    // samples.
    m_fill = m_overlap.m_overlapSamples;
    m_outputPosition = 0;
    ZeroFloats(m_inputStorage);
    ZeroFloats(m_accumulatorStorage);
}

void ZeMultiSpectralProcessor::Start()
{
    ze::detail::PrepareResynthesis(m_fft, m_window, m_overlap, m_synthesisWindow);
}

// Between calls m_outputPosition equals m_fill minus the overlap, a value from 0 to hop - 1. When
// a block is partly filled on entry, output is written ahead of the input read so far, so the
// outputs must not share memory with the inputs.
void ZeMultiSpectralProcessor::Process(float* const* inputs, float* const* outputs, int32_t count)
{
    Start();
    const int32_t size = m_overlap.m_blockSize;
    const int32_t overlap = m_overlap.m_overlapSamples;
    const int32_t hop = size - overlap;
    if (size <= 0)
        return; // no block size set: nothing to cut blocks from (the loop would never advance)
    const float* window = m_window.GetTable();
    int32_t remaining = count, owed = count, inputOffset = 0, outputOffset = 0;
    while (remaining > 0)
    {
        const int32_t take = std::min(remaining, size - m_fill);
        for (int32_t i = 0; i < m_inputCount; ++i)
            for (int32_t j = 0; j < m_channels; ++j)
            {
                const size_t k = static_cast<size_t>(i * m_stride + j);
                CopyFloats(m_inputs[k] + m_fill, inputs[k] + inputOffset, take);
            }
        m_fill += take;
        inputOffset += take;
        remaining -= take;
        if (m_fill < size)
            break;

        for (int32_t i = 0; i < m_inputCount; ++i)
            for (int32_t j = 0; j < m_channels; ++j)
            {
                const size_t k = static_cast<size_t>(i * m_stride + j);
                // The windowed product goes into the spectrum buffer and m_inputs stays
                // unwindowed, since its last overlap samples return in the next block at another
                // place under the window.
                MultiplyFloats(m_inputSpectra[k], m_inputs[k], window, size);
                m_fft.ForwardInPlace(m_inputSpectra[k]);
            }
        // The output spectra are turned back into samples in place further down, so they hold old
        // samples here, not the last spectra. An override has to write them in full for each
        // block.
        OnSpectra(m_inputSpectra.data(), m_outputSpectra.data(), size);

        // c is less than hop when the call ends inside a hop. Take a block of 8, a hop of 4 and
        // calls of 3 samples: the first call completes no block, reads accumulator samples 0 to 2
        // and leaves position 3. The second completes one, reads 3 to 5 and shifts by 4, so the
        // position becomes 3 + 3 - 4 = 2.
        const int32_t c = std::min(hop, owed);
        if (outputs)
            for (int32_t i = 0; i < m_outputCount; ++i)
                for (int32_t j = 0; j < m_channels; ++j)
                {
                    const size_t k = static_cast<size_t>(i * m_stride + j);
                    float* work = m_outputSpectra[k];
                    float* acc = m_accumulators[k];
                    ze::detail::Resynthesise(m_fft, m_window, work, size, m_synthesisWindow);
                    // Adding at hop produces the lag of one block: the first sample received sits
                    // at overlap within its block and lands at hop + overlap = size. After this
                    // addition the samples below 2 * hop are final, and the copy that follows
                    // reads no further.
                    AddFloats(acc + hop, work, size);
                    CopyFloats(outputs[k] + outputOffset, acc + m_outputPosition, c);
                    MoveFloats(acc, acc + hop, size + overlap);
                    // The hop freed by the shift must be silent, or later blocks would add onto
                    // stale samples.
                    ZeroFloats(acc + size + overlap, hop);
                }
        for (int32_t i = 0; i < m_inputCount; ++i)
            for (int32_t j = 0; j < m_channels; ++j)
            {
                float* block = m_inputs[static_cast<size_t>(i * m_stride + j)];
                MoveFloats(block, block + size - overlap, overlap);
            }
        m_outputPosition += c - hop;
        outputOffset += c;
        owed -= c;
        m_fill = overlap;
    }
    // The samples still owed lie in the first hop of the accumulators, which later blocks no
    // longer touch. The position advances even without outputs, to stay in step with m_fill.
    if (owed > 0)
    {
        if (outputs)
            for (int32_t i = 0; i < m_outputCount; ++i)
                for (int32_t j = 0; j < m_channels; ++j)
                {
                    const size_t k = static_cast<size_t>(i * m_stride + j);
                    CopyFloats(outputs[k] + outputOffset, m_accumulators[k] + m_outputPosition, owed);
                }
        m_outputPosition += owed;
    }
}

void ZeMultiSpectralProcessor::ProcessBuffers(ZeSampleBuffer* const* inputs, int32_t inputCount, const int32_t* first,
                                              const int32_t* last, ZeSampleBuffer* const* outputs, int32_t outputCount,
                                              int32_t blockSize)
{
    if (inputCount <= 0)
        return;
    const double rate = inputs[0]->GetSampleRate();
    std::vector<int32_t> starts(static_cast<size_t>(inputCount)), ends(static_cast<size_t>(inputCount));
    int64_t sectionLength = 0;
    int32_t channels = 0;
    for (int32_t i = 0; i < inputCount; ++i)
    {
        ZeSampleBuffer& input = *inputs[i];
        if (i > 0)
            input.ChangeSampleRate(rate, true, false);
        // Clamped against the length after the conversion: a buffer converted to a lower rate is
        // shorter, and its old last frame would lie past its end.
        starts[static_cast<size_t>(i)] = std::max(first[i], 0);
        ends[static_cast<size_t>(i)] = std::min(last[i], input.GetLength() - 1);
        sectionLength = std::max<int64_t>(sectionLength,
                                          int64_t{ends[static_cast<size_t>(i)]} - starts[static_cast<size_t>(i)] + 1);
        channels = std::max(channels, input.GetChannelCount());
    }

    const int32_t size = ScaleBlockSizeToSampleRate(blockSize, rate);
    // The extra block pushes the lagging tail out. A section of 10000 frames with a block of 2048
    // is run as 12048 frames, and removing 2048 from the start of the outputs leaves 10000.
    const int64_t frames = sectionLength + size;
    const int64_t rows = int64_t{inputCount} * channels;
    // The tests use 64 bits because the matrix size and the products in UpdateBlockSize are
    // 32-bit. As frames is at least size, the second test also covers the input storage; the
    // factor 2 in the third is the double length of the accumulators.
    if (frames > std::numeric_limits<int32_t>::max() || rows * frames > std::numeric_limits<int32_t>::max() ||
        int64_t{outputCount} * channels * size * 2 > std::numeric_limits<int32_t>::max())
        throw ZeException("", "Out of memory.");
    const int32_t length = static_cast<int32_t>(frames);

    m_channels = channels;
    m_stride = channels;
    m_inputCount = inputCount;
    m_outputCount = outputCount;
    m_overlap.m_blockSize = size;
    // This runs once per object, so an owner's later change to m_synthesisWindow outlasts further
    // calls.
    if (!m_buffersPrepared)
    {
        m_buffersPrepared = true;
        m_synthesisWindow = true;
        Reset();
    }
    UpdateBlockSize();
    Reset();

    // The sections are copied into rows of a separate matrix before the outputs are formatted, so
    // an output buffer may also be one of the inputs.
    ZeAlignedArray<float> matrix;
    ResizeFloats(matrix, static_cast<int32_t>(rows * frames));
    std::vector<float*> rowTable(static_cast<size_t>(rows), nullptr);
    for (int32_t i = 0; i < inputCount; ++i)
    {
        const ZeSampleBuffer& input = *inputs[i];
        const int32_t inputChannels = input.GetChannelCount();
        const int32_t start = starts[static_cast<size_t>(i)];
        const int32_t count = ends[static_cast<size_t>(i)] - start + 1;
        for (int32_t j = 0; j < channels; ++j)
        {
            float* row = matrix.Items() + (int64_t{i} * channels + j) * frames;
            rowTable[static_cast<size_t>(i * channels + j)] = row;
            // Inputs with fewer channels are repeated cyclically: a mono input feeds each row of
            // its signal, and a stereo one fills four rows as 0, 1, 0, 1.
            if (inputChannels > 0)
                CopyFloats(row, input.GetChannel(j % inputChannels) + start, count);
        }
    }

    std::vector<float*> outputTable(static_cast<size_t>(int64_t{outputCount} * channels), nullptr);
    for (int32_t o = 0; o < outputCount; ++o)
    {
        outputs[o]->SetFormat(channels, rate, length, true);
        // Channel pointers are fetched after SetFormat, which can replace the sample memory.
        for (int32_t j = 0; j < channels; ++j)
            outputTable[static_cast<size_t>(o * channels + j)] = outputs[o]->GetChannel(j);
    }
    Process(rowTable.data(), outputTable.data(), length);
    for (int32_t o = 0; o < outputCount; ++o)
        outputs[o]->RemoveFromStart(size);
}

namespace
{
/// The most bins the splitter works on at once, in scratch on the stack; larger blocks go piece by
/// piece (every bin is worked out on its own), so that the audio thread neither allocates nor waits
/// for a lock.
constexpr int32_t kBinPiece = 1024;
} // namespace

void ZeSpectralSplitter::OnSpectra(float* const* inputs, float* const* outputs, int32_t size)
{
    if (m_inputCount < 2 || m_outputCount < 2)
        return;
    const int32_t half = size / 2;
    const float floor = static_cast<float>(m_floor);
    alignas(32) float a[kBinPiece];
    alignas(32) float gains[kBinPiece];
    for (int32_t c = 0; c < m_channels; ++c)
        for (int32_t first = 0; first < half; first += kBinPiece)
        {
            // A block of 4096 floats has 2048 bins and takes two pieces; the second starts at bin
            // 1024, which is float 2048 because a bin is a pair.
            const int32_t bins = std::min(kBinPiece, half - first);
            const float* in = inputs[c] + 2 * first;
            magnitudesOfPairsFloat(a, in, bins);
            // gains first receives the magnitudes of the second signal and is then overwritten bin
            // by bin with the gain.
            magnitudesOfPairsFloat(gains, inputs[c + m_stride] + 2 * first, bins);
            for (int32_t k = 0; k < bins; ++k)
            {
                const float magnitude = std::max(a[k], floor);
                // Magnitudes 1 and 0.25 give g = 0.75. If the second signal is at least as strong
                // as the first, g falls to floor / magnitude, close to 0 for a loud bin. With a
                // floor of 0 or more g stays within 0 to 1, so the two shares add up to the first
                // input.
                const float g = std::max(a[k] - gains[k], floor);
                // With a floor of 0 a silent bin would give 0/0; its share is then nothing.
                gains[k] = magnitude > 0.0f ? g / magnitude : 0.0f;
            }
            multiplyPairsByGainsFloat(outputs[c + m_stride] + 2 * first, in, gains, bins);
            // The second output has to be written before this step, which replaces g by 1 - g in
            // the same array.
            complementInPlaceFloat(gains, bins);
            multiplyPairsByGainsFloat(outputs[c] + 2 * first, in, gains, bins);
        }
}
