// The shared random generator, the graph colour table, the samples folder and the note frequency table.
#include "core/settings/ZeGlobalDefaults.h"

#include "core/files/ZeFile.h"
#include "platform/ZeClock.h"

#include <atomic>
#include <cmath>

namespace
{
std::atomic<uint64_t>& State() noexcept
{
    static std::atomic<uint64_t> state{ZeClock::MonotonicMilliseconds() & ZeRandom::kMask};
    return state;
}
} // namespace

uint32_t ZeRandom::Next() noexcept
{
    const uint64_t next = Step(State().load(std::memory_order_relaxed));
    State().store(next, std::memory_order_relaxed);
    return static_cast<uint32_t>(next >> 16);
}

uint64_t ZeRandom::GetState() noexcept
{
    return State().load(std::memory_order_relaxed);
}

void ZeRandom::SetState(uint64_t state) noexcept
{
    State().store(state & kMask, std::memory_order_relaxed);
}

const std::array<double, 128>& ZeNoteFrequencies() noexcept
{
    static const std::array<double, 128> table = []
    {
        std::array<double, 128> t{};
        for (int n = 0; n < 128; ++n)
            t[n] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        return t;
    }();
    return table;
}

const std::array<ZeColor, 10>& ZeGraphColorTable() noexcept
{
    static const std::array<ZeColor, 10> table = []
    {
        constexpr uint8_t kHues[10] = {192, 160, 128, 96, 64, 32, 255, 224, 192, 160};
        std::array<ZeColor, 10> t{};
        for (size_t i = 0; i < t.size(); ++i)
        {
            t[i].a = 255;
            t[i].SetHSV(kHues[i], 255, i % 2 == 0 ? 120 : 60);
        }
        return t;
    }();
    return table;
}

ZeString ZeDefaultSamplesFolder()
{
    // A program's own folder is not the user's to write in on Linux, so the "Samples" folder that
    // sits beside the programs folder elsewhere goes to the top of the user's own space instead.
    return ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile), "Samples");
}
