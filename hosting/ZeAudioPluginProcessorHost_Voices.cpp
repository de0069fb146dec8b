// The voice forwarding of the processor hosts: the host's voice events reach the sub-voices of the
// modules' plug-ins, each under that plug-in's set-up locks held shared, tried and never waited for.
#include "hosting/ZeAudioPluginProcessorHost.h"

#include <algorithm>

namespace
{
/// A module's two set-up locks held shared for a voice event. The audio thread never waits: a module
/// whose locks are busy (a set-up or an edit running) is left out of this event, while voices of the
/// module rendering on other threads hold them shared too and keep nobody out.
using ModuleVoiceLock = ZeAudioPlugin::VoiceLockHold;
} // namespace

ZeProcessorStateBlock::ZeProcessorStateBlock(ZeAudioPluginProcessorHost& owner, int32_t stamp)
    : ZeVoiceState(&owner)
    , m_owner(&owner)
    , m_stamp(stamp)
{
}

ZeProcessorStateBlock::~ZeProcessorStateBlock() = default;

void ZeProcessorStateBlock::Notify()
{
    for (const auto& member : m_members)
        member->Notify();
}

void ZeProcessorStateBlock::AddMember(std::unique_ptr<ZeVoiceState> state, ZeAudioPlugin* plugin)
{
    if (state == nullptr)
        state = std::make_unique<ZeVoiceState>(plugin);
    m_members.push_back(std::move(state));
}

std::unique_ptr<ZeProcessorStateBlock> ZeAudioPluginProcessorHost::NewStateBlock(int32_t stamp)
{
    return std::make_unique<ZeProcessorStateBlock>(*this, stamp);
}

std::unique_ptr<ZeVoiceState> ZeAudioPluginProcessorHost::CreateVoiceState()
{
    // A module in the middle of its set-up may change the shape of its voice state: the block then
    // carries a stale stamp, so that the voice is built again before it plays.
    const int32_t count = GetVoiceTargetCount();
    bool busy = false;
    for (int32_t i = 0; i < count && !busy; ++i)
    {
        ZeLock& first = GetVoiceTarget(i).GetPlugin().GetPluginLock();
        if (first.Lock(false, 0, false))
            first.Unlock(0);
        else
            busy = true;
    }
    const int32_t stamp = m_configurationStamp.load();
    std::unique_ptr<ZeProcessorStateBlock> block = NewStateBlock(busy ? stamp - 1 : stamp);
    for (int32_t i = 0; i < count; ++i)
    {
        ZeAudioPlugin& plugin = GetVoiceTarget(i).GetPlugin();
        block->AddMember(plugin.CreateVoiceState(), &plugin);
    }
    return block;
}

ZeProcessorStateBlock* ZeAudioPluginProcessorHost::CurrentBlock(ZeVoiceState* state) const noexcept
{
    auto* block = dynamic_cast<ZeProcessorStateBlock*>(state);
    if (block == nullptr || &block->GetOwner() != this || block->GetStamp() != m_configurationStamp.load())
        return nullptr;
    return block;
}

bool ZeAudioPluginProcessorHost::StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    ZeProcessorStateBlock* block = CurrentBlock(state);
    if (block == nullptr)
        return false;
    // A module busy with its set-up ends the start at once: false lets the caller start the voice
    // again later.
    const int32_t n = GetVoiceTargetCount();
    for (int32_t i = 0; i < n; ++i)
        if (!StartVoiceAt(voice, *block, i))
            return false;
    return true;
}

bool ZeAudioPluginProcessorHost::StartVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position)
{
    if (position < 0 || position >= state.GetMemberCount())
        return true;
    SubPlugin& record = GetVoiceTarget(position);
    ModuleVoiceLock lock(record.GetPlugin());
    if (!lock.IsHeld())
        return false;
    ZeVoiceState& sub = state.GetMember(position);
    sub.flags = 0;
    if (!AcceptsVoiceNote(position, voice, state))
        return true;
    sub.flags = ZeVoiceState::kSubVoiceActive;
    if (!record.ReceivesNotes)
        sub.flags |= ZeVoiceState::kSubVoiceReleased;
    if (!record.GetPlugin().StartVoice(voice, &sub))
        sub.flags &= static_cast<uint8_t>(~ZeVoiceState::kSubVoiceActive);
    return true;
}

namespace
{
enum class VoiceEvent : uint8_t
{
    NoteOff,
    Release,
    Retrigger,
    End
};

void ForwardVoiceEvent(ZeAudioPluginWithFX::SubPlugin& record, const ZeVoiceNote& voice, ZeVoiceState& sub,
                       VoiceEvent event)
{
    ModuleVoiceLock lock(record.GetPlugin());
    if (!lock.IsHeld() || !sub.IsSubVoiceActive())
        return;
    ZeAudioPlugin& plugin = record.GetPlugin();
    switch (event)
    {
    case VoiceEvent::NoteOff: plugin.NoteOffVoice(voice, &sub); break;
    case VoiceEvent::Release:
        sub.flags |= ZeVoiceState::kSubVoiceReleased;
        plugin.ReleaseVoice(voice, &sub);
        break;
    case VoiceEvent::Retrigger: plugin.RetriggerVoice(voice, &sub); break;
    case VoiceEvent::End: plugin.EndVoice(voice, &sub); break;
    }
}

template <class Host> void ForwardToAll(Host& host, const ZeVoiceNote& voice, ZeVoiceState* state, VoiceEvent event)
{
    ZeProcessorStateBlock* block = host.CurrentBlock(state);
    if (block == nullptr)
        return;
    const int32_t n = std::min(host.GetVoiceTargetCount(), block->GetMemberCount());
    for (int32_t i = 0; i < n; ++i)
        ForwardVoiceEvent(host.GetVoiceTarget(i), voice, block->GetMember(i), event);
}
} // namespace

void ZeAudioPluginProcessorHost::NoteOffVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    ForwardToAll(*this, voice, state, VoiceEvent::NoteOff);
}

void ZeAudioPluginProcessorHost::ReleaseVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    ForwardToAll(*this, voice, state, VoiceEvent::Release);
}

void ZeAudioPluginProcessorHost::RetriggerVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    ForwardToAll(*this, voice, state, VoiceEvent::Retrigger);
}

void ZeAudioPluginProcessorHost::EndVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    ForwardToAll(*this, voice, state, VoiceEvent::End);
}

void ZeAudioPluginProcessorHost::NoteOffVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state,
                                                int32_t position)
{
    if (position >= 0 && position < state.GetMemberCount())
        ForwardVoiceEvent(GetVoiceTarget(position), voice, state.GetMember(position), VoiceEvent::NoteOff);
}

void ZeAudioPluginProcessorHost::ReleaseVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state,
                                                int32_t position)
{
    if (position >= 0 && position < state.GetMemberCount())
        ForwardVoiceEvent(GetVoiceTarget(position), voice, state.GetMember(position), VoiceEvent::Release);
}

void ZeAudioPluginProcessorHost::RetriggerVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state,
                                                  int32_t position)
{
    if (position >= 0 && position < state.GetMemberCount())
        ForwardVoiceEvent(GetVoiceTarget(position), voice, state.GetMember(position), VoiceEvent::Retrigger);
}

void ZeAudioPluginProcessorHost::EndVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position)
{
    if (position >= 0 && position < state.GetMemberCount())
        ForwardVoiceEvent(GetVoiceTarget(position), voice, state.GetMember(position), VoiceEvent::End);
}

void ZeAudioPluginProcessorHost::OnVoiceBlock(int32_t n)
{
    ZeAudioPluginWithFX::OnVoiceBlock(n);
    const int32_t count = GetVoiceTargetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // The modules take over this host's timing here, once for all the block's voices and before
        // any of them renders: voices rendered at once on several threads then only read a module's
        // time record, which no thread writes while they run.
        ZeAudioPlugin& plugin = GetVoiceTarget(i).GetPlugin();
        ZeAudioPlugin::TakeOverTiming(plugin, GetTimeInfo());
        plugin.OnVoiceBlock(n);
    }
}

void ZeAudioPluginProcessorHost::NotifySubPlugins(intptr_t value, ZeEventReceiver* /*record*/)
{
    for (int32_t i = 0; i < GetSubPluginCount(); ++i)
        GetSubPlugin(i).GetPlugin().NotifySubPlugins(value, &GetSubPlugin(i));
}
