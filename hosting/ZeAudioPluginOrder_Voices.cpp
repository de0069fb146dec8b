// The active module of the list hosts, and their voices: the order plug-in's voices carry the
// order code they were built under, the selector's play through the module latched at their start.
#include "hosting/ZeAudioPluginOrder.h"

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
    static_cast<ZeProcessorStateBlock&>(*state).selection = m_permutation.code;
    return state;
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
    block->selection = selected;
    return StartVoiceAt(voice, *block, selected);
}

namespace
{
/// The block of a current voice with a latched module inside the list; null otherwise.
ZeProcessorStateBlock* LatchedBlock(ZeAudioPluginSelector& host, ZeVoiceState* state)
{
    ZeProcessorStateBlock* block = host.CurrentBlock(state);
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
