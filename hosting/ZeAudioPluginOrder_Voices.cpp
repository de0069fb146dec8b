// The active module of the list hosts, and their voices: the order plug-in's voices carry the
// order code they were built under, the selector's play through the module latched at their start.
#include "hosting/ZeAudioPluginOrder.h"

#include "hosting/ZeHosting_Internal.h"

#include <algorithm>
#include <cstring>

// Renders single voices through the list hosts' modules and tells which module is the active one.
// A voice's state is a block with member states by module index and one selection field, which the
// two hosts use differently: the order host keeps its permutation code there, the selector the
// index of the module chosen in StartVoice. Both test the field when they render, so a changed
// order ends the order host's running voices, while a changed selection leaves the selector's
// voices on their old module. Result 3 means that the voice is over.
ZeAudioPlugin* ZeAudioPluginOrder::GetActiveProcessor()
{
    const int32_t active = GetActiveIndex();
    if (active < 0 || active >= GetModuleCount())
        return nullptr;
    return &GetModule(m_permutation.positions[active]).GetPlugin();
}

std::unique_ptr<ZeVoiceState> ZeAudioPluginOrder::CreateVoiceState()
{
    std::unique_ptr<ZeVoiceState> state = ZeAudioPluginListBase::CreateVoiceState();
    // The cast relies on the base class returning a non-null ZeProcessorStateBlock. ProcessVoice
    // compares this code with the current one in every block.
    static_cast<ZeProcessorStateBlock&>(*state).selection = m_permutation.code;
    return state;
}

namespace
{
constexpr int32_t kVoicePointers = 64;
/// The samples of the voice chain's second buffer list, on the stack of the rendering thread.
constexpr int32_t kVoiceScratchSamples = 4096;

/// The first channels of the input list into the output list, or silence without an input.
void PassOrClear(float* const* inputs, float* const* outputs, int32_t channels, int32_t n) noexcept
{
    for (int32_t k = 0; k < channels; ++k)
    {
        float* to = outputs[k];
        const float* from = inputs != nullptr ? inputs[k] : nullptr;
        // When input and output are the same buffer the samples are already in place, and memcpy
        // must not be given overlapping ranges.
        if (to == nullptr || from == to)
            continue;
        if (from != nullptr)
            std::memcpy(to, from, sizeof(float) * static_cast<size_t>(n));
        else
            std::fill(to, to + n, 0.0f);
    }
}
} // namespace

int32_t ZeAudioPluginOrder::ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs,
                                         int32_t n, bool flag)
{
    ZeProcessorStateBlock* block = CurrentBlock(state);
    if (block == nullptr || block->selection != m_permutation.code)
        return 3;
    const int32_t c = GetActiveChannelCount();
    const int32_t s = std::max(1, GetStride());
    // The smallest of the three counts bounds the walk, so no step reads past the order or the
    // member states.
    const int32_t count = std::min({GetModuleCount(), m_permutation.count, block->GetMemberCount()});
    // The pointer arrays hold 64 entries for main and side-chain channels together, so a stride
    // above 32 cannot be chained and the input passes instead.
    if (count == 0 || 2 * s > kVoicePointers || c > s)
    {
        PassOrClear(inputs, outputs, c, n);
        return 0;
    }
    // The scratch is shared by the channels: 2 channels leave 2048 samples each, so a block of
    // 5000 samples is cut up. A single module needs no scratch and takes a block of any length.
    const int32_t piece = kVoiceScratchSamples / std::max(1, c);
    if (n > piece && count >= 2)
    {
        // Pieces no longer than the scratch, each through the whole chain.
        int32_t result = 0;
        // The lambda calls this method again with a length that fits, so the recursion is one
        // level deep. Once a piece returns 3, the later pieces are not rendered.
        ze::detail::ProcessInPieces(inputs, 2 * s, outputs, s, n, piece,
                                    [&](float** in, float** out, int32_t length)
                                    {
                                        if (result == 0)
                                            result = ProcessVoice(voice, state, in, out, length, flag);
                                    });
        return result;
    }
    alignas(32) float scratch[kVoiceScratchSamples];
    float* a[kVoicePointers] = {};
    float* b[kVoicePointers] = {};
    PrepareChainPointers(a, b, inputs, outputs, c, s, count, scratch, static_cast<size_t>(n));
    // The first module that runs reads the inputs and writes a, which is the outputs. After that
    // the two sets swap: the second reads a and writes b, the third reads b and writes a. The
    // inputs are never chosen as a target.
    float** in = inputs;
    float** out = a;
    float** lastWritten = nullptr;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = m_permutation.positions[k];
        if (index < 0 || index >= GetModuleCount() || index >= block->GetMemberCount())
            continue;
        Module& module = GetModule(index);
        ZeAudioPlugin& plugin = module.GetPlugin();
        // A skipped module leaves in and out untouched, so the next one reads what the last
        // running module wrote.
        if (!module.Enabled.IsOn() || plugin.IsBypassed())
            continue;
        // The module took over this plug-in's timing in the voice block (OnVoiceBlock).
        if (plugin.ProcessVoiceLocked(voice, &block->GetMember(index), in, out, n, flag) == 3)
            return 3;
        lastWritten = out;
        float** read = in;
        in = out;
        out = read == inputs ? b : read;
    }
    // An odd number of running modules ends in the outputs. An even number ends in the scratch and
    // is copied over; with none the input passes.
    if (lastWritten == nullptr)
        PassOrClear(inputs, outputs, c, n);
    else if (lastWritten != a)
        PassOrClear(lastWritten, outputs, c, n);
    return 0;
}

int32_t ZeAudioPluginSelector::ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs,
                                            float** outputs, int32_t n, bool flag)
{
    ZeProcessorStateBlock* block = CurrentBlock(state);
    // The list may have shrunk since the voice started, so the latched index is checked again
    // before it is used.
    if (block == nullptr || block->selection < 0 || block->selection >= GetModuleCount() ||
        block->selection >= block->GetMemberCount())
        return 3;
    Module& module = GetModule(block->selection);
    ZeAudioPlugin& plugin = module.GetPlugin();
    if (module.Enabled.IsOn() && !plugin.IsBypassed())
    {
        // The module took over this plug-in's timing in the voice block (OnVoiceBlock).
        return plugin.ProcessVoiceLocked(voice, &block->GetMember(block->selection), inputs, outputs, n, flag) == 3 ? 3
                                                                                                                    : 0;
    }
    // A module that is off or bypassed does not end the voice: 0 keeps it alive, and it sounds
    // again when the module is switched back on.
    PassOrClear(inputs, outputs, GetActiveChannelCount(), n);
    return 0;
}

int32_t ZeAudioPluginSelector::GetActiveIndex()
{
    return GetModuleCount() == 0 ? 0 : GetSelected();
}

ZeAudioPlugin* ZeAudioPluginSelector::GetActiveProcessor()
{
    if (GetModuleCount() == 0)
        return nullptr;
    return &GetModule(GetActiveIndex()).GetPlugin();
}

bool ZeAudioPluginSelector::StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    ZeProcessorStateBlock* block = CurrentBlock(state);
    if (block == nullptr || GetModuleCount() == 0)
        return false;
    const int32_t selected = GetSelected();
    // The selection is read once and latched before the module starts, so the later events and the
    // rendering address the same module even if the parameter moves meanwhile.
    block->selection = selected;
    return StartVoiceAt(voice, *block, selected);
}

namespace
{
/// The block of a current voice with a latched module inside the list; null otherwise.
ZeProcessorStateBlock* LatchedBlock(ZeAudioPluginSelector& host, ZeVoiceState* state)
{
    ZeProcessorStateBlock* block = host.CurrentBlock(state);
    // A null result makes the four event methods below drop the event without a report.
    if (block == nullptr || block->selection < 0 || block->selection >= host.GetModuleCount())
        return nullptr;
    return block;
}
} // namespace

void ZeAudioPluginSelector::NoteOffVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    if (ZeProcessorStateBlock* block = LatchedBlock(*this, state))
        NoteOffVoiceAt(voice, *block, block->selection);
}

void ZeAudioPluginSelector::ReleaseVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    if (ZeProcessorStateBlock* block = LatchedBlock(*this, state))
        ReleaseVoiceAt(voice, *block, block->selection);
}

void ZeAudioPluginSelector::RetriggerVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    if (ZeProcessorStateBlock* block = LatchedBlock(*this, state))
        RetriggerVoiceAt(voice, *block, block->selection);
}

void ZeAudioPluginSelector::EndVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    if (ZeProcessorStateBlock* block = LatchedBlock(*this, state))
        EndVoiceAt(voice, *block, block->selection);
}
