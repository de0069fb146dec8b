// Helpers shared by the sources of ZeAudioPluginBase.
#pragma once

#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ze::detail
{
/// Set on a thread once it has run a plug-in's block: an audio thread. A host value it sets with a
/// call of its own between blocks then takes the ways of a value inside a block (a change post
/// waits for the global queue instead of taking the global event lock).
inline thread_local bool t_runsPluginBlocks = false;
/// The most MIDI events a plug-in's block queue holds: a queue past it is emptied before the next
/// event goes in. Room for one more is made when the plug-in is made, so the audio thread that
/// schedules the events never grows the queue.
constexpr size_t kMIDIQueueLimit = 1024;
/// Host-parameter ids are 8-bit texts: the Latin-1 bytes of a text, and the text of such bytes.
std::string Narrow(const ZeString& text);
/// True when the names match as an element matches attribute names (hash, then the text without
/// case and accents); the same units, the common case, are compared first and cost least.
inline bool SameNames(const ZeHashedString& a, const ZeHashedString& b) noexcept
{
    if (a.Hash() != b.Hash())
        return false;
    const ZeTextRef x = a.Text().Ref();
    const ZeTextRef y = b.Text().Ref();
    if (x.length == y.length)
    {
        const size_t n = static_cast<size_t>(x.length);
        if (x.wide != nullptr && y.wide != nullptr && std::memcmp(x.wide, y.wide, n * sizeof(char16_t)) == 0)
            return true;
        if (x.narrow != nullptr && y.narrow != nullptr && std::memcmp(x.narrow, y.narrow, n) == 0)
            return true;
        if ((x.narrow != nullptr) != (y.narrow != nullptr))
        {
            const char* narrow = x.narrow != nullptr ? x.narrow : y.narrow;
            const char16_t* wide = x.narrow != nullptr ? y.wide : x.wide;
            size_t i = 0;
            while (i < n && static_cast<unsigned char>(narrow[i]) == wide[i])
                ++i;
            if (i == n)
                return true;
        }
    }
    return a.Matches(b.Hash(), b.Text());
}
/// The slot of a name's hash in a table of 2^bits slots (1 to 32 bits): the top bits of a
/// Fibonacci product, which every bit of the hash reaches.
inline size_t NameSlot(uint32_t hash, int32_t bits) noexcept
{
    return static_cast<size_t>(static_cast<uint32_t>(hash * 0x9E3779B9u) >> (32 - bits));
}
/// True when Narrow(text) would give narrow (nothing is made).
bool SameAsNarrow(const ZeString& text, const std::string& narrow) noexcept;
ZeString Widen(const std::string& text);
/// The balance kernel: gain g and balance b (-1..1) move by their steps after every sample; b >= 0
/// moves the left into the right, b < 0 the right into the left. A law factor c other than 1
/// multiplies all four coefficients by 1 + |b| (c - 1). Outputs are accumulated when add is set.
void BalanceKernel(double g, double gStep, double b, double bStep, double c, const float* srcL, const float* srcR,
                   float* dstL, float* dstR, int32_t n, bool add) noexcept;

} // namespace ze::detail
