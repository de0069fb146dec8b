// ZeDelayLineSets: the multiband latency compensation's sets of delay lines, one set per band, with
// the clean-up that frees or keeps the lines and keeps or frees the outer block.
#pragma once

#include "dsp/delays/ZeSampleDelay.h"

#include <cstddef>
#include <memory>
#include <vector>

/// Sets of owned delay lines (one line per active channel and input bus in each set). Only the
/// first size() sets are in use; sets that a keeping Clear took out of use stay alive, lines and
/// samples included, and come back into use with the next Resize, so that bringing them back needs
/// no new storage. Changed on the control thread under the plug-in's set-up locks; the audio thread
/// only reads the sets in use.
class ZeDelayLineSets
{
public:
    using Set = std::vector<std::unique_ptr<ZeSampleDelay>>;

    ZeDelayLineSets() = default;
    ~ZeDelayLineSets() { Clear(false, true); }
    ZeDelayLineSets(const ZeDelayLineSets&) = delete;
    ZeDelayLineSets& operator=(const ZeDelayLineSets&) = delete;

    /// n sets in use: kept sets come back first, missing ones start empty, sets past n are deleted.
    void Resize(size_t n)
    {
        m_sets.resize(n);
        m_count = n;
    }

    /// Takes every set out of use (the count becomes 0). Unless keep is set every set is deleted,
    /// its lines and their samples with it; with keep they stay for the next Resize. With release
    /// the outer block is freed as well (kept sets then go too: nothing else owns them).
    void Clear(bool keep, bool release) noexcept
    {
        if (!keep || release)
        {
            if (release)
                std::vector<Set>().swap(m_sets);
            else
                m_sets.clear();
        }
        m_count = 0;
    }

    size_t size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    /// Sets alive, in use or kept.
    size_t GetKeptCount() const noexcept { return m_sets.size(); }
    size_t capacity() const noexcept { return m_sets.capacity(); }
    Set& operator[](size_t i) noexcept { return m_sets[i]; }
    const Set& operator[](size_t i) const noexcept { return m_sets[i]; }
    Set* begin() noexcept { return m_sets.data(); }
    Set* end() noexcept { return m_sets.data() + m_count; }

private:
    std::vector<Set> m_sets;
    size_t m_count = 0;
};
