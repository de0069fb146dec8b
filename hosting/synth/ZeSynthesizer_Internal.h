// The render task of ZeSynthesizer, shared by its source files.
#pragma once

#include "hosting/synth/ZeSynthesizer.h"

#include <atomic>

/// One voice's render on the worker pool: the voice's sub-block, then its mix in voice order.
class ZeSynthesizer::RenderTask final : public ZeTask
{
public:
    explicit RenderTask(ZeSynthesizer& owner) noexcept
        : m_owner(owner)
    {
    }
    void Execute(ZeThreadPool*, ZeThreadPool::Worker* worker) override
    {
        m_owner.RenderVoice(*voice, length, true);
        m_rendered.store(1, std::memory_order_release);
        m_owner.DrainMix(worker != nullptr);
    }
    bool IsRendered() const noexcept { return m_rendered.load(std::memory_order_acquire) != 0; }
    void Arm(ZeSynthesizerVoice* v, int32_t n) noexcept
    {
        voice = v;
        length = n;
        m_rendered.store(0, std::memory_order_relaxed);
    }

    ZeSynthesizerVoice* voice = nullptr;
    int32_t length = 0;

private:
    ZeSynthesizer& m_owner;
    std::atomic<int32_t> m_rendered{0};
};
