// The render task of ZeSynthesizer, shared by its source files.
#pragma once

#include "hosting/instruments/ZeSynthesizer.h"

#include <atomic>

/// A renderer of the pool: it claims the voices of the sub-block a batch at a time (the audio
/// thread claims with it) and renders them; the audio thread mixes the batches in order.
class ZeSynthesizer::RenderTask final : public ZeTask
{
public:
    explicit RenderTask(ZeSynthesizer& owner) noexcept
        : m_owner(owner)
    {
    }
    void Execute(ZeThreadPool*, ZeThreadPool::Worker* worker) override { m_owner.ClaimAndRender(worker); }

private:
    ZeSynthesizer& m_owner;
};
