// The network driver.
#include "networks/algorithms/ZeAlgorithmNetwork.h"

#include "networks/algorithms/ZeAlgorithmParser.h"

ZeAlgorithmNetwork::ZeAlgorithmNetwork() = default;
ZeAlgorithmNetwork::~ZeAlgorithmNetwork() = default;

void ZeAlgorithmNetwork::Build(const ZeString& text, const ZeAlgorithmNetworkSettings& settings)
{
    Adopt(ZeAlgorithmParser::Parse(text, settings.channels), settings);
}

void ZeAlgorithmNetwork::Adopt(ZeAlgorithmNode* root, const ZeAlgorithmNetworkSettings& settings)
{
    m_root.reset(root);
    m_context.generated = false;
    m_channels = settings.channels;
    if (m_root)
        m_context.Generate(settings, m_root.get(), 0, nullptr);
    InitializeChannels(settings);
}

void ZeAlgorithmNetwork::InitializeChannels(const ZeAlgorithmNetworkSettings& settings)
{
    if (!m_root)
        return;
    for (int32_t c = 0; c < settings.channels; ++c)
    {
        // Every channel after the first draws its own lists (the channel is the argument), reusing
        // the first channel's counts so that each reads the same number of values.
        if (c > 0)
        {
            m_context.generated = false;
            m_context.Generate(settings, m_root.get(), c, &m_context);
        }
        m_context.settings.channels = settings.channels;
        m_root->Initialize(c, m_context);
    }
}

bool ZeAlgorithmNetwork::Update(const ZeAlgorithmNetworkSettings& settings, bool morph)
{
    m_channels = settings.channels;
    if (!m_root)
        return false;
    const bool changed = m_context.Generate(settings, m_root.get(), 0, morph ? &m_context : nullptr);
    InitializeChannels(settings);
    return changed;
}

void ZeAlgorithmNetwork::Process(float** in, float** out, int32_t samples)
{
    if (!m_root)
    {
        for (int32_t c = 0; c < m_channels; ++c)
            ze::detail::AlgorithmCopy(in[c], out[c], samples);
        return;
    }
    m_root->ProcessBlock(in, out, samples, m_channels);
}
