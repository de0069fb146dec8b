// Helpers of the tree writers: the bytes of the names a writer has already written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ze::detail
{
/// The written bytes of the names a tree repeats, remembered by the address of the name object:
/// a name object stays unchanged while its tree is written, and interned names are shared by
/// every element or attribute of that name. Each name has two slots it may take, so that two
/// names whose addresses meet in one place (which changes from run to run with the addresses)
/// are both remembered rather than making each other's bytes again at every use.
template <class Byte> class WrittenNames
{
public:
    /// The bytes of one name (longer names are written each time).
    struct Slot
    {
        const void* key = nullptr;
        uint32_t size = 0;
        Byte bytes[52];
    };

    /// The slot that holds the name at this address, else the one it should take: the first of its
    /// two while that is free, else the second (the name first remembered there stays).
    Slot& For(const void* name) noexcept
    {
        const auto key = reinterpret_cast<uintptr_t>(name);
        Slot* const pair = m_slots + ((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits) & ~uint64_t(1));
        if (pair[0].key == name || pair[0].key == nullptr)
            return pair[0];
        return pair[1];
    }

private:
    static constexpr int kBits = 6;
    Slot m_slots[size_t(1) << kBits];
};
} // namespace ze::detail
