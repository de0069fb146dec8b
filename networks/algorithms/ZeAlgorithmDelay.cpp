// The delay, comb and allpass leaves and the nested loops with sub-networks.
#include "networks/algorithms/ZeAlgorithmDelay.h"

#include "dsp/delays/ZeSampleDelay.h"
#include "networks/algorithms/ZeAlgorithmKernels.h"
#include "networks/algorithms/ZeAlgorithmScratch_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ze::detail::AlgorithmCopy;

namespace
{

enum class CombLaw
{
    SquareRoot,
    Linear
};

// The comb steps of Initialize: a decay gain over the loop length with a random sign, scaled by the
// coefficient when the node had a parameter text, and the output gain with a random sign.
void CombGains(int32_t loopLength, ZeAlgorithmContext& context, bool scaling, bool coefficientGiven, float coefficient,
               CombLaw law, float& fb, float& g)
{
    const int32_t length = std::max(loopLength, 1);
    fb = ze::detail::AlgorithmDecayGain(length, context.decay);
    if (context.RandomSign())
        fb = -fb;
    if (scaling)
        fb *= coefficientGiven ? coefficient : context.NextCoefficient();
    if (law == CombLaw::SquareRoot)
    {
        const float rest = 1.0f - fb * fb;
        g = static_cast<float>(1.0 / std::sqrt(std::max(1e-10, 1.0 / static_cast<double>(rest))));
        if (rest <= 0.0f)
            g = 0.0f;
    }
    else
        g = 1.0f - std::fabs(fb);
    if (context.RandomSign())
        g = -g;
}

float AllpassCoefficient(int32_t length, ZeAlgorithmContext& context, bool given, float coefficient)
{
    const float base = ze::detail::AlgorithmDecayGain(length, context.decay);
    const float c = given ? coefficient : context.NextCoefficient() * (2.0f / 3.0f);
    return c * base;
}

// The longest chunk of a loop: never longer than the line, so that every delayed sample read in a
// chunk was written before it began.
int32_t ChunkFor(const ZeSampleDelay& line, int32_t remaining) noexcept
{
    return std::min({line.GetLength(), remaining, kAlgorithmChunk});
}

} // namespace

// [SECTION] Delay

ZeAlgorithmDelay::ZeAlgorithmDelay() = default;
ZeAlgorithmDelay::~ZeAlgorithmDelay() = default;

void ZeAlgorithmDelay::GrowTo(std::vector<float>& array, int32_t channel)
{
    if (array.size() <= static_cast<size_t>(channel))
        array.resize(static_cast<size_t>(channel) + 1, 0.0f);
}

void ZeAlgorithmDelay::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    const float t = std::min(60.0f, static_cast<float>(p.Real()) * 0.001f);
    m_delayTime = t;
    m_delayGiven = t > 1e-10f;
}

void ZeAlgorithmDelay::ReadCoefficientAndDelay(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_coefficient = static_cast<float>(std::clamp(p.Real(), -1.0, 1.0));
    m_coefficientGiven = std::fabs(m_coefficient) >= 1e-10f;
    if (!p.Next())
        return;
    const float t = std::min(60.0f, static_cast<float>(p.Real()) * 0.001f);
    m_delayTime = t;
    m_delayGiven = t > 1e-10f;
}

void ZeAlgorithmDelay::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    if (!m_delayGiven)
        counts[2] += 1;
    else if (settings.givenDelaySamples != nullptr)
    {
        // The length Initialize will give the line (AlgorithmDelayLength at the settings' rate).
        const double rate = settings.fixedRate ? 48000.0 : settings.sampleRate;
        *settings.givenDelaySamples += static_cast<int64_t>(
            std::clamp(std::nearbyint(static_cast<double>(m_delayTime) * rate), 0.0, 2147483647.0));
    }
}

void ZeAlgorithmDelay::Release()
{
    for (auto& line : m_lines)
        line->Free();
}

int32_t ZeAlgorithmDelay::GetDelay(int32_t channel)
{
    if (channel < 0 || channel >= GetChannelCount())
        return 0;
    return m_lines[static_cast<size_t>(channel)]->GetLength();
}

void ZeAlgorithmDelay::InitializeLine(int32_t channel, ZeAlgorithmContext& context)
{
    while (m_lines.size() <= static_cast<size_t>(channel))
        m_lines.push_back(std::make_unique<ZeSampleDelay>());
    const int32_t n = m_delayGiven ? ze::detail::AlgorithmDelayLength(m_delayTime, context) : context.NextDelay();
    m_lines[static_cast<size_t>(channel)]->SetDelay(n);
}

void ZeAlgorithmDelay::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    InitializeLine(channel, context);
}

void ZeAlgorithmDelay::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    if (samples > 0)
        m_lines[static_cast<size_t>(channel)]->Process(in, out, samples);
}

bool ZeAlgorithmDelay::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        ZeAlgorithmDelay::Process(c, in[c], out[c], samples);
    return true;
}

// [SECTION] Comb kinds

void ZeAlgorithmComb::SetParameters(ZeString text)
{
    m_feedbackScaling = true;
    ReadCoefficientAndDelay(std::move(text));
}

void ZeAlgorithmComb::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    ZeAlgorithmDelay::Prepare(settings, counts);
    if (m_feedbackScaling && !m_coefficientGiven)
        counts[0] += 1;
}

void ZeAlgorithmComb::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    InitializeLine(channel, context);
    GrowTo(m_feedback, channel);
    GrowTo(m_outputGain, channel);
    const size_t c = static_cast<size_t>(channel);
    CombGains(GetDelay(channel), context, m_feedbackScaling, m_coefficientGiven, m_coefficient,
              m_law == GainLaw::SquareRoot ? CombLaw::SquareRoot : CombLaw::Linear, m_feedback[c], m_outputGain[c]);
}

void ZeAlgorithmComb::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    ZeSampleDelay& line = *m_lines[static_cast<size_t>(channel)];
    const float fb = m_feedback[static_cast<size_t>(channel)];
    const float g = m_outputGain[static_cast<size_t>(channel)];
    float d[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = ChunkFor(line, samples - done);
        line.Read(d, n);
        const float* x = in + done;
        float* y = out + done;
        if (m_tap == Tap::Delayed)
            algorithmCombDelayed(x, y, d, n, fb, g);
        else
            algorithmCombLineInput(x, y, d, n, fb, g);
        line.Write(d, n);
        done += n;
    }
}

bool ZeAlgorithmComb::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Allpass

void ZeAlgorithmAllpass::SetParameters(ZeString text)
{
    ReadCoefficientAndDelay(std::move(text));
}

void ZeAlgorithmAllpass::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    ZeAlgorithmDelay::Prepare(settings, counts);
    if (!m_coefficientGiven)
        counts[0] += 1;
}

int32_t ZeAlgorithmAllpass::GetDelay(int32_t)
{
    return 0;
}

void ZeAlgorithmAllpass::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    InitializeLine(channel, context);
    GrowTo(m_feedback, channel);
    const int32_t length = m_lines[static_cast<size_t>(channel)]->GetLength();
    m_feedback[static_cast<size_t>(channel)] = AllpassCoefficient(length, context, m_coefficientGiven, m_coefficient);
}

void ZeAlgorithmAllpass::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    ZeSampleDelay& line = *m_lines[static_cast<size_t>(channel)];
    const float a = m_feedback[static_cast<size_t>(channel)];
    float d[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = ChunkFor(line, samples - done);
        line.Read(d, n);
        const float* x = in + done;
        float* y = out + done;
        algorithmAllpass(x, y, d, d, n, a);
        line.Write(d, n);
        done += n;
    }
}

bool ZeAlgorithmAllpass::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    return ProcessChannels(in, out, samples, channels);
}

// [SECTION] Nested delay base

ZeAlgorithmNestedDelay::~ZeAlgorithmNestedDelay() = default;

bool ZeAlgorithmNestedDelay::AddProcessor(ZeAlgorithmNode* child)
{
    m_children.emplace_back(child);
    return true;
}

void ZeAlgorithmNestedDelay::PrepareChildren(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    for (auto& child : m_children)
    {
        child->Prepare(settings, counts);
        if (child->MixesChannels())
            m_mixesChannels = true;
    }
}

void ZeAlgorithmNestedDelay::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    ZeAlgorithmDelay::Prepare(settings, counts);
    PrepareChildren(settings, counts);
}

void ZeAlgorithmNestedDelay::Release()
{
    ZeAlgorithmDelay::Release();
    for (auto& child : m_children)
        child->Release();
}

void ZeAlgorithmNestedDelay::InitializeNestedLine(int32_t channel, ZeAlgorithmContext& context)
{
    while (m_lines.size() <= static_cast<size_t>(channel))
        m_lines.push_back(std::make_unique<ZeSampleDelay>());
    const int32_t n = m_delayGiven ? ze::detail::AlgorithmDelayLength(m_delayTime, context) : context.NextDelay();
    m_lines[static_cast<size_t>(channel)]->SetLengthTwoPointer(n);
}

void ZeAlgorithmNestedDelay::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    for (auto& child : m_children)
        child->Initialize(channel, context);
    InitializeNestedLine(channel, context);
}

void ZeAlgorithmNestedDelay::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    m_lines[static_cast<size_t>(channel)]->ProcessTwoPointer(in, out, samples);
}

bool ZeAlgorithmNestedDelay::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        ZeAlgorithmNestedDelay::Process(c, in[c], out[c], samples);
    return true;
}

void ZeAlgorithmNestedDelay::RunChildren(int32_t channel, const float* in, float* out, int32_t n)
{
    if (m_children.empty())
    {
        AlgorithmCopy(in, out, n);
        return;
    }
    m_children[0]->Process(channel, in, out, n);
    for (size_t i = 1; i < m_children.size(); ++i)
        m_children[i]->Process(channel, out, out, n);
}

void ZeAlgorithmNestedDelay::RunChildrenBlock(float** in, float** out, int32_t n, int32_t channels)
{
    if (m_children.empty())
    {
        for (int32_t c = 0; c < channels; ++c)
            AlgorithmCopy(in[c], out[c], n);
        return;
    }
    m_children[0]->ProcessBlock(in, out, n, channels);
    for (size_t i = 1; i < m_children.size(); ++i)
        m_children[i]->ProcessBlock(out, out, n, channels);
}

// [SECTION] Nested combs

void ZeAlgorithmCombNBase::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    ZeAlgorithmDelay::Prepare(settings, counts);
    if (m_feedbackScaling && !m_coefficientGiven)
        counts[0] += 1;
    PrepareChildren(settings, counts);
}

int32_t ZeAlgorithmCombNBase::GetDelay(int32_t channel)
{
    int32_t sum = ZeAlgorithmDelay::GetDelay(channel);
    for (auto& child : m_children)
        sum += child->GetDelay(channel);
    return sum;
}

void ZeAlgorithmCombNBase::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    RunChildren(channel, in, out, samples);
}

bool ZeAlgorithmCombNBase::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    RunChildrenBlock(in, out, samples, channels);
    return false;
}

void ZeAlgorithmCombNCore::SetParameters(ZeString text)
{
    m_feedbackScaling = true;
    ReadCoefficientAndDelay(std::move(text));
}

void ZeAlgorithmCombNCore::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmNestedDelay::Initialize(channel, context);
    GrowTo(m_feedback, channel);
    GrowTo(m_outputGain, channel);
    const size_t c = static_cast<size_t>(channel);
    CombGains(GetDelay(channel), context, m_feedbackScaling, m_coefficientGiven, m_coefficient,
              m_law == GainLaw::SquareRoot ? CombLaw::SquareRoot : CombLaw::Linear, m_feedback[c], m_outputGain[c]);
}

void ZeAlgorithmCombNCore::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    ZeSampleDelay& line = *m_lines[static_cast<size_t>(channel)];
    const float fb = m_feedback[static_cast<size_t>(channel)];
    const float g = m_outputGain[static_cast<size_t>(channel)];
    float d[kAlgorithmChunk];
    float e[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = ChunkFor(line, samples - done);
        line.ReadBlock(d, n);
        const float* x = in + done;
        float* y = out + done;
        switch (m_arrangement)
        {
        case Arrangement::Feedback: RunChildren(channel, d, e, n); break;
        case Arrangement::Shared:
            for (auto& child : m_children)
                child->Process(channel, d, d, n);
            break;
        case Arrangement::FirstShared:
            if (!m_children.empty())
                m_children[0]->Process(channel, d, d, n);
            if (m_children.size() < 2)
                std::memcpy(e, d, static_cast<size_t>(n) * sizeof(float));
            else
            {
                m_children[1]->Process(channel, d, e, n);
                for (size_t i = 2; i < m_children.size(); ++i)
                    m_children[i]->Process(channel, e, e, n);
            }
            break;
        }
        if (m_arrangement == Arrangement::Shared)
        {
            algorithmCombLineInput(x, y, d, n, fb, g);
            line.WriteBlock(d, n);
        }
        else
        {
            algorithmCombSeparate(x, y, d, e, n, fb, g);
            line.WriteBlock(e, n);
        }
        done += n;
    }
}

bool ZeAlgorithmCombNCore::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    int32_t chunk = kAlgorithmChunk;
    for (int32_t c = 0; c < channels; ++c)
        chunk = std::min(chunk, m_lines[static_cast<size_t>(c)]->GetLength());
    ze::detail::AlgorithmScratch scratch;
    float** d = scratch.Get(channels, 2);
    float** e = d + channels;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(chunk, samples - done);
        for (int32_t c = 0; c < channels; ++c)
            m_lines[static_cast<size_t>(c)]->ReadBlock(d[c], n);
        switch (m_arrangement)
        {
        case Arrangement::Feedback: RunChildrenBlock(d, e, n, channels); break;
        case Arrangement::Shared:
            for (auto& child : m_children)
                child->ProcessBlock(d, d, n, channels);
            break;
        case Arrangement::FirstShared:
            if (!m_children.empty())
                m_children[0]->ProcessBlock(d, d, n, channels);
            if (m_children.size() < 2)
                for (int32_t c = 0; c < channels; ++c)
                    std::memcpy(e[c], d[c], static_cast<size_t>(n) * sizeof(float));
            else
            {
                m_children[1]->ProcessBlock(d, e, n, channels);
                for (size_t i = 2; i < m_children.size(); ++i)
                    m_children[i]->ProcessBlock(e, e, n, channels);
            }
            break;
        }
        for (int32_t c = 0; c < channels; ++c)
        {
            const float fb = m_feedback[static_cast<size_t>(c)];
            const float g = m_outputGain[static_cast<size_t>(c)];
            const float* x = in[c] + done;
            float* y = out[c] + done;
            if (m_arrangement == Arrangement::Shared)
            {
                algorithmCombLineInput(x, y, d[c], n, fb, g);
                m_lines[static_cast<size_t>(c)]->WriteBlock(d[c], n);
            }
            else
            {
                algorithmCombSeparate(x, y, d[c], e[c], n, fb, g);
                m_lines[static_cast<size_t>(c)]->WriteBlock(e[c], n);
            }
        }
        done += n;
    }
    return false;
}

// [SECTION] Nested allpass

int32_t ZeAlgorithmAllpassNBase::GetDelay(int32_t)
{
    return 0;
}

void ZeAlgorithmAllpassNBase::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    RunChildren(channel, in, out, samples);
}

bool ZeAlgorithmAllpassNBase::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    RunChildrenBlock(in, out, samples, channels);
    return false;
}

void ZeAlgorithmAllpassN::SetParameters(ZeString text)
{
    ReadCoefficientAndDelay(std::move(text));
}

void ZeAlgorithmAllpassN::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    ZeAlgorithmDelay::Prepare(settings, counts);
    if (!m_coefficientGiven)
        counts[0] += 1;
    PrepareChildren(settings, counts);
}

void ZeAlgorithmAllpassN::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmNestedDelay::Initialize(channel, context);
    GrowTo(m_feedback, channel);
    const int32_t length = m_lines[static_cast<size_t>(channel)]->GetLength();
    m_feedback[static_cast<size_t>(channel)] = AllpassCoefficient(length, context, m_coefficientGiven, m_coefficient);
}

void ZeAlgorithmAllpassN::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    ZeSampleDelay& line = *m_lines[static_cast<size_t>(channel)];
    const float a = m_feedback[static_cast<size_t>(channel)];
    float d[kAlgorithmChunk];
    float w[kAlgorithmChunk];
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = ChunkFor(line, samples - done);
        line.ReadBlock(d, n);
        for (auto& child : m_children)
            child->Process(channel, d, d, n);
        const float* x = in + done;
        float* y = out + done;
        algorithmAllpass(x, y, d, w, n, a);
        line.WriteBlock(w, n);
        done += n;
    }
}

bool ZeAlgorithmAllpassN::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    int32_t chunk = kAlgorithmChunk;
    for (int32_t c = 0; c < channels; ++c)
        chunk = std::min(chunk, m_lines[static_cast<size_t>(c)]->GetLength());
    ze::detail::AlgorithmScratch scratch;
    float** d = scratch.Get(channels, 2);
    float** wBuffers = d + channels;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(chunk, samples - done);
        for (int32_t c = 0; c < channels; ++c)
            m_lines[static_cast<size_t>(c)]->ReadBlock(d[c], n);
        for (auto& child : m_children)
            child->ProcessBlock(d, d, n, channels);
        for (int32_t c = 0; c < channels; ++c)
        {
            const float a = m_feedback[static_cast<size_t>(c)];
            const float* x = in[c] + done;
            float* y = out[c] + done;
            float* dc = d[c];
            float* w = wBuffers[c];
            algorithmAllpass(x, y, dc, w, n, a);
            m_lines[static_cast<size_t>(c)]->WriteBlock(w, n);
        }
        done += n;
    }
    return false;
}
