/*
 * Filters channels in the time domain with one circular history per channel, written backwards so
 * that the taps line up with samples from newest to oldest. Setup sizes the taps, histories and
 * gains, LoadResponses fills the taps, and NormalizeGains may then derive the gains. Process
 * carries the histories and the shared write position from block to block until Reset, Setup with
 * new sizes or Clear empties them.
 */
#include "audio/impulse/ZeFIRFilter.h"

#include "audio/buffer/ZeSampleBuffer.h"

#include <algorithm>
#include <cmath>

void ZeFIRFilter::Clear() noexcept
{
    m_responses.clear();
    m_histories.clear();
    m_gains.clear();
    m_responseCount = 0;
    m_historyCount = 0;
    m_length = 0;
    m_writePosition = 0;
    m_clean = true;
}

void ZeFIRFilter::Setup(int32_t responses, int32_t length, int32_t histories)
{
    histories = std::max(responses, histories);
    // LoadResponses also passes here: at unchanged sizes it overwrites the taps but keeps the
    // earlier gains, until NormalizeGains or SetGain replaces them.
    if (length == m_length && responses == m_responseCount && histories == m_historyCount)
        return;
    const size_t n = static_cast<size_t>(std::max(length, 0));
    m_responses.assign(static_cast<size_t>(std::max(responses, 0)), std::vector<float>(n, 0.0f));
    m_histories.assign(static_cast<size_t>(std::max(histories, 0)), std::vector<float>(n, 0.0f));
    m_gains.assign(static_cast<size_t>(std::max(responses, 0)), 1.0f);
    m_writePosition = 0;
    m_responseCount = responses;
    m_historyCount = histories;
    m_length = length;
    m_clean = true;
}

void ZeFIRFilter::LoadResponses(const ZeSampleBuffer& buffer, int32_t histories)
{
    Setup(buffer.GetChannelCount(), buffer.GetLength(), histories);
    const int32_t n = m_length;
    for (int32_t c = 0; c < m_responseCount; ++c)
    {
        const float* samples = buffer.GetChannel(c);
        for (int32_t j = 0; j < n; ++j)
            m_responses[c][j] = samples[n - 1 - j];
    }
}

void ZeFIRFilter::NormalizeGains()
{
    for (int32_t r = 0; r < m_responseCount; ++r)
    {
        double sum = 0.0;
        for (float tap : m_responses[r])
            sum += std::fabs(tap);
        // Dividing by the absolute sum keeps the output peak within the input peak: taps 1, -2, 1
        // sum to 4 and get the gain 0.25.
        m_gains[r] = std::fabs(sum) >= 1e-10 ? static_cast<float>(1.0 / std::fabs(sum)) : 1.0f;
    }
}

void ZeFIRFilter::Process(const ZeSampleBuffer& input, ZeSampleBuffer& output)
{
    m_clean = false;
    const int32_t channels = input.GetChannelCount();
    const int32_t count = input.GetLength();
    if (channels <= 0 || m_responseCount <= 0 || m_length <= 0)
    {
        // The output is left as it was.
        m_writePosition = 0;
        return;
    }
    const int32_t n = m_length;
    int32_t end = m_writePosition;
    for (int32_t c = 0; c < channels && c < m_historyCount; ++c)
    {
        // With 2 responses, channels 0, 1, 2, 3 use responses 0, 1, 0, 1.
        const int32_t k = c % m_responseCount;
        const float g = m_gains[k];
        const float* taps = m_responses[k].data();
        float* history = m_histories[c].data();
        const float* in = input.GetChannel(c);
        float* out = output.GetChannel(c);
        int32_t p = m_writePosition;
        for (int32_t t = 0; t < count; ++t)
        {
            // The input sample is stored before out[t] is written, which lets input and output be
            // the same buffer.
            history[p] = in[t];
            // The newest sample sits at p, older ones at p + 1, p + 2, ... (wrapping).
            float y = 0.0f;
            // Splitting at the wrap avoids a modulo per tap: with n = 4 and p = 3, the first loop
            // reads history[3] and the second history[0] to history[2].
            const int32_t first = n - p;
            for (int32_t j = 0; j < first; ++j)
                y += history[p + j] * taps[j];
            for (int32_t j = first; j < n; ++j)
                y += history[p + j - n] * taps[j];
            out[t] = y * g;
            p = p == 0 ? n - 1 : p - 1;
        }
        // The channels start at the same position and advance by the same count, so one end
        // position serves them.
        end = p;
    }
    m_writePosition = end;
}

void ZeFIRFilter::Reset() noexcept
{
    if (m_clean)
        return;
    for (auto& history : m_histories)
        std::fill(history.begin(), history.end(), 0.0f);
    m_clean = true;
}
