// A driver that builds a network from its text and runs it: parse, prepare, context, initialise, process.
#pragma once

#include "networks/algorithms/ZeAlgorithmNode.h"

#include <memory>

namespace ze::detail
{
class AlgorithmScratchArena;
} // namespace ze::detail

/// Owns a network tree and its context and runs the life of the tree in order: the parse, Prepare
/// and the context (Generate), Initialize channel by channel (the context rewound for each channel
/// with the channel number as the argument, so channels get decorrelated lists), then blocks.
/// Build throws the parser's ZeException and keeps the previous network then. A tree whose lines
/// would hold more than kMaxDelaySamples samples over all channels is refused the same way
/// (Build, Adopt and Update), before any line is made. One thread at a time.
class ZeAlgorithmNetwork
{
public:
    static constexpr int64_t kMaxDelaySamples = int64_t(1) << 25;

    ZeAlgorithmNetwork();
    ~ZeAlgorithmNetwork();

    /// Parses text for settings.channels channels and initialises every channel.
    void Build(const ZeString& text, const ZeAlgorithmNetworkSettings& settings);
    /// Takes a tree built elsewhere (owned from now on) and initialises it.
    void Adopt(ZeAlgorithmNode* root, const ZeAlgorithmNetworkSettings& settings);
    /// New settings for the same tree: a new context (morphed from the old one when morph is set),
    /// then every channel again. Returns whether the context changed.
    bool Update(const ZeAlgorithmNetworkSettings& settings, bool morph);

    /// Runs every channel's block; in[i] and out[i] may be the same buffer. Without a tree the
    /// input is copied. A call longer than one chunk (kAlgorithmChunk) runs chunk by chunk.
    void Process(float** in, float** out, int32_t samples);

    ZeAlgorithmNode* GetRoot() const noexcept { return m_root.get(); }
    ZeAlgorithmContext& GetContext() noexcept { return m_context; }
    int32_t GetChannels() const noexcept { return m_channels; }

private:
    void InitializeChannels(const ZeAlgorithmNetworkSettings& settings);

    std::unique_ptr<ZeAlgorithmNode> m_root;
    ZeAlgorithmContext m_context;
    int32_t m_channels = 0;
    /// The channel pointers of one chunk of a longer call, inputs then outputs.
    std::vector<float*> m_pieces;
    /// The nodes' block scratch, made with the channels so that no block allocates.
    std::unique_ptr<ze::detail::AlgorithmScratchArena> m_scratch;
};
