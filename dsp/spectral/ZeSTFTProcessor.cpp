// ZeSTFTProcessor: buffering, analysis, the spectrum hook and overlap-add.
#include "dsp/spectral/ZeSTFTProcessor.h"

#include <algorithm>
#include <cmath>

// Turns sample streams, delivered in calls of arbitrary length, into overlapping windowed spectra
// and back. Prepare sizes the buffers and must run before Process. Process writes new samples to
// the tail of each input block while handing out the hop finished by the previous frame, and calls
// RunFrame when m_fill reaches m_hop. RunFrame transforms the inputs, lets the derived
// ProcessSpectrum fill the output spectra, and adds their inverses to accumulators whose first hop
// becomes the next ready samples.
void ZeSTFTProcessor::Prepare(int32_t blockSize, double overlap, int32_t inputGroups, int32_t outputGroups,
                              int32_t channels, int32_t channelStride)
{
    m_size = std::max(blockSize, 2);
    // The upper clamp keeps the hop at 1 or more; with a hop of 0 the loop in Process would not
    // advance.
    const int32_t overlapSamples = std::clamp(static_cast<int32_t>(m_size * overlap), 0, m_size - 1);
    m_hop = m_size - overlapSamples;
    m_inputs = std::max(inputGroups, 0) * std::max(channels, 0);
    m_outputs = std::max(outputGroups, 0) * std::max(channelStride, channels);
    m_fft.SetDivideInverse(true);
    m_fft.SetSize(m_size);
    m_window.resize(m_size);
    double sum = 0;
    for (int32_t i = 0; i < m_size; ++i)
    {
        m_window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * i / m_size));
        sum += m_window[i];
    }
    // With N = 2048 and an overlap of 0.75 the hop is 512 and the window sums to 1024, so the
    // scale is 0.5, which undoes the overlapping windows adding up to 2.
    m_scale = static_cast<float>(m_hop / sum);
    m_in.assign(m_inputs, std::vector<float>(m_size, 0.0f));
    m_inSpectra.assign(m_inputs, std::vector<float>(m_size, 0.0f));
    m_accumulators.assign(m_outputs, std::vector<float>(m_size, 0.0f));
    m_ready.assign(m_outputs, std::vector<float>(m_hop, 0.0f));
    m_outSpectra.assign(m_outputs, std::vector<float>(m_size, 0.0f));
    m_inPointers.resize(m_inputs);
    for (int32_t c = 0; c < m_inputs; ++c)
        m_inPointers[c] = m_inSpectra[c].data();
    m_outPointers.resize(m_outputs);
    for (int32_t c = 0; c < m_outputs; ++c)
        m_outPointers[c] = m_outSpectra[c].data();
    m_fill = 0;
}

void ZeSTFTProcessor::ResetBuffers() noexcept
{
    for (auto* group : {&m_in, &m_accumulators, &m_ready})
        for (std::vector<float>& v : *group)
            std::fill(v.begin(), v.end(), 0.0f);
    m_fill = 0;
}

void ZeSTFTProcessor::Process(const float* const* input, float* const* output, int32_t count)
{
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = std::min(count - done, m_hop - m_fill);
        // The inputs of this stretch are read before its outputs are written, so each channel may
        // be processed in place.
        for (int32_t c = 0; c < m_inputs; ++c)
            std::copy(input[c] + done, input[c] + done + n, m_in[c].data() + m_size - m_hop + m_fill);
        for (int32_t c = 0; c < m_outputs; ++c)
            std::copy(m_ready[c].data() + m_fill, m_ready[c].data() + m_fill + n, output[c] + done);
        m_fill += n;
        done += n;
        if (m_fill == m_hop)
        {
            RunFrame();
            m_fill = 0;
        }
    }
}

void ZeSTFTProcessor::RunFrame()
{
    for (int32_t c = 0; c < m_inputs; ++c)
    {
        float* block = m_in[c].data();
        float* spectrum = m_inSpectra[c].data();
        for (int32_t i = 0; i < m_size; ++i)
            spectrum[i] = block[i] * m_window[i];
        m_fft.ForwardInPlace(spectrum);
        std::copy(block + m_hop, block + m_size, block);
    }
    // Cleared every frame, so an output channel that ProcessSpectrum leaves alone yields silence.
    for (float* s : m_outPointers)
        std::fill(s, s + m_size, 0.0f);
    ProcessSpectrum(m_inPointers.data(), m_outPointers.data(), m_size);
    for (int32_t c = 0; c < m_outputs; ++c)
    {
        float* spectrum = m_outSpectra[c].data();
        m_fft.InverseInPlace(spectrum);
        float* acc = m_accumulators[c].data();
        for (int32_t i = 0; i < m_size; ++i)
            acc[i] += spectrum[i] * m_scale;
        // Later frames no longer reach the first hop samples, so these are final; the rest moves
        // down and the freed tail restarts at zero.
        std::copy(acc, acc + m_hop, m_ready[c].data());
        std::copy(acc + m_hop, acc + m_size, acc);
        std::fill(acc + m_size - m_hop, acc + m_size, 0.0f);
    }
}
