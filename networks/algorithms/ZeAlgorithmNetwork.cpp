// The network driver.
#include "networks/algorithms/ZeAlgorithmNetwork.h"

#include "core/ZeException.h"
#include "networks/algorithms/ZeAlgorithmParser.h"
#include "networks/algorithms/ZeAlgorithmScratch_Internal.h"
#include "networks/algorithms/ZeAlgorithmSerial.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace
{
/// Nodes on the longest path from node down to a leaf, node included.
int32_t TreeHeight(const ZeAlgorithmNode* node)
{
    int32_t below = 0;
    if (const auto* serial = dynamic_cast<const ZeAlgorithmSerial*>(node))
        for (int32_t i = 0; i < serial->GetChildCount(); ++i)
            below = std::max(below, TreeHeight(serial->GetChild(i)));
    return below + 1;
}

// The most scratch buffers per channel that one node's block form takes at a time, and how many
// scratch levels one node may hold at once (a node whose block form calls another of its own).
constexpr int32_t kScratchBuffersPerLevel = 4;
constexpr int32_t kScratchLevelsPerNode = 2;

[[noreturn]] void FailBudget()
{
    throw ZeException(ZeString(),
                      ZeString("The algorithm would need more than 33554432 samples of delay lines; it cannot be "
                               "accepted."),
                      0);
}

[[noreturn]] void FailBufferBudget()
{
    throw ZeException(ZeString(),
                      ZeString("The algorithm would need more than 33554432 samples of processing buffers; it cannot "
                               "be accepted."),
                      0);
}

// Refuses a tree whose set-up would take more delay memory than the budget, before any line is
// made: the values every channel will draw are generated into a scratch context exactly as the
// set-up draws them (previous standing for the context the set-up morphs from), and their lengths
// summed. A few nodes can ask for thousands of lines ("100p[100c]"), each up to 100000 samples.
void CheckBudget(ZeAlgorithmNode* root, const ZeAlgorithmNetworkSettings& settings, const ZeAlgorithmContext* previous)
{
    constexpr int64_t budget = ZeAlgorithmNetwork::kMaxDelaySamples;
    const int64_t channels = std::max<int32_t>(1, settings.channels);
    // Prepare counts the generated values and sums the lines whose length the text gives.
    int64_t given = 0;
    ZeAlgorithmNetworkSettings counting = settings;
    counting.givenDelaySamples = &given;
    // And the buffers other nodes size from their parameters (spectral blocks, windows, responses).
    int64_t buffers = 0;
    counting.bufferSamples = &buffers;
    int32_t counts[3] = {0, 0, 0};
    root->Prepare(counting, counts);
    if (previous != nullptr)
        std::copy(previous->counts, previous->counts + 3, counts);
    if (given > budget / channels)
        FailBudget();
    if (buffers > budget / channels)
        FailBufferBudget();
    // Every line holds at least two samples; the value lists themselves stay small.
    if (static_cast<int64_t>(counts[2]) * 2 * channels > budget || counts[0] > budget || counts[1] > budget)
        FailBudget();
    auto scratch = std::make_unique<ZeAlgorithmContext>();
    int64_t total = given * channels;
    for (int32_t c = 0; c < channels; ++c)
    {
        scratch->Generate(settings, root, c, c > 0 ? scratch.get() : previous);
        scratch->generated = false;
        for (int32_t length : scratch->delays)
            total += std::max<int32_t>(length, 0);
        if (total > budget)
            FailBudget();
    }
}
} // namespace

ZeAlgorithmNetwork::ZeAlgorithmNetwork() = default;
ZeAlgorithmNetwork::~ZeAlgorithmNetwork() = default;

void ZeAlgorithmNetwork::Build(const ZeString& text, const ZeAlgorithmNetworkSettings& settings)
{
    Adopt(ZeAlgorithmParser::Parse(text, settings.channels), settings);
}

void ZeAlgorithmNetwork::Adopt(ZeAlgorithmNode* root, const ZeAlgorithmNetworkSettings& settings)
{
    std::unique_ptr<ZeAlgorithmNode> tree(root);
    if (tree)
        CheckBudget(tree.get(), settings, nullptr);
    m_root = std::move(tree);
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
    m_pieces.resize(2 * static_cast<size_t>(std::max(settings.channels, 0)));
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
    if (!m_scratch)
        m_scratch = std::make_unique<ze::detail::AlgorithmScratchArena>();
    m_scratch->Reserve(kScratchLevelsPerNode * TreeHeight(m_root.get()), settings.channels, kScratchBuffersPerLevel);
}

bool ZeAlgorithmNetwork::Update(const ZeAlgorithmNetworkSettings& settings, bool morph)
{
    if (m_root)
        CheckBudget(m_root.get(), settings, morph ? &m_context : nullptr);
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
    std::optional<ze::detail::AlgorithmScratchArena::Use> scratch;
    if (m_scratch)
        scratch.emplace(*m_scratch);
    // The nodes take calls of at most one chunk: their scratch room is one chunk long, and a
    // linked node hands its first channel's values of a call to the other channels.
    if (samples <= kAlgorithmChunk)
    {
        m_root->ProcessBlock(in, out, samples, m_channels);
        return;
    }
    float** pieceIn = m_pieces.data();
    float** pieceOut = pieceIn + m_channels;
    for (int32_t done = 0; done < samples; done += kAlgorithmChunk)
    {
        for (int32_t c = 0; c < m_channels; ++c)
        {
            pieceIn[c] = in[c] + done;
            pieceOut[c] = out[c] + done;
        }
        m_root->ProcessBlock(pieceIn, pieceOut, std::min(kAlgorithmChunk, samples - done), m_channels);
    }
}
