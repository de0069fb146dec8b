// ZeSlotValue and ZeTaggedSlots: objects and plain values attached under four-character tags.
#pragma once

#include "core/ZeAssert.h"
#include "core/ZeObject.h"

#include <cstdint>
#include <new>

/// Builds a four-character tag with the first character in the lowest byte: ZeMakeTag("ZBCP").
constexpr std::uint32_t ZeMakeTag(const char (&text)[5]) noexcept
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

/// What a slot value holds.
enum class ZeSlotMode : std::int32_t
{
    Empty = 0,
    Plain = 1,  ///< a pointer-sized plain value
    Object = 2, ///< an object pointer, owned or borrowed
};

enum class ZeSlotOwnership
{
    Borrowed,
    Owned,
};

/// One attachment: nothing, a plain pointer-sized value, or an object pointer that is owned or
/// borrowed. An owned object is deleted (through its virtual destructor) when the value lets go
/// of it: on `Clear`, on destruction, when it is assigned over. Handing a value to a table moves
/// the ownership into the table and leaves the caller a borrowed copy of the pointer.
/// Move-only; takes no lock.
class ZeSlotValue
{
public:
    ZeSlotValue() noexcept = default;

    static ZeSlotValue Plain(std::intptr_t value) noexcept
    {
        ZeSlotValue result;
        result.m_mode = ZeSlotMode::Plain;
        result.m_plain = value;
        return result;
    }

    /// With ZeSlotOwnership::Owned the value takes ownership of object (a heap object).
    static ZeSlotValue Object(ZeObject* object, ZeSlotOwnership ownership) noexcept
    {
        ZeSlotValue result;
        result.m_mode = ZeSlotMode::Object;
        result.m_object = object;
        result.m_owned = ownership == ZeSlotOwnership::Owned;
        return result;
    }

    ZeSlotValue(ZeSlotValue&& other) noexcept
    {
        TakeOver(other);
        other.Forget();
    }
    ZeSlotValue& operator=(ZeSlotValue&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            TakeOver(other);
            other.Forget();
        }
        return *this;
    }
    ZeSlotValue(const ZeSlotValue&) = delete;
    ZeSlotValue& operator=(const ZeSlotValue&) = delete;

    ~ZeSlotValue() { Clear(); }

    ZeSlotMode GetMode() const noexcept { return m_mode; }
    /// The plain value; 0 unless the mode is Plain.
    std::intptr_t GetPlain() const noexcept { return m_plain; }
    /// The object; null unless the mode is Object. An owned object stays owned by this value.
    ZeObject* GetObject() const noexcept { return m_object; }
    bool IsOwned() const noexcept { return m_owned; }

    /// Becomes empty; an owned object is deleted after the value has been emptied.
    void Clear() noexcept
    {
        ZeObject* owned = m_mode == ZeSlotMode::Object && m_owned ? m_object : nullptr;
        Forget();
        delete owned;
    }

private:
    template <int N> friend class ZeTaggedSlots;

    // Copies every field of other, ownership included, and leaves other borrowing the same thing.
    void TakeOver(ZeSlotValue& other) noexcept
    {
        m_mode = other.m_mode;
        m_plain = other.m_plain;
        m_object = other.m_object;
        m_owned = other.m_owned;
        other.m_owned = false;
    }

    void Forget() noexcept
    {
        m_mode = ZeSlotMode::Empty;
        m_plain = 0;
        m_object = nullptr;
        m_owned = false;
    }

    ZeSlotMode m_mode = ZeSlotMode::Empty;
    std::intptr_t m_plain = 0;
    ZeObject* m_object = nullptr;
    bool m_owned = false;
};

/// A fixed table of N slots (N a power of two) that attaches objects and plain values to its
/// owner under four-character tags (see ZeMakeTag). A tag may be used by several slots; tag 0 is
/// an ordinary tag. Lookups probe from the tag's home slot (the XOR of its four bytes, low bits)
/// forward with wrap-around. `Find` visits every slot once and does not stop at free ones, so
/// freeing one slot never hides another.
/// The table owns the objects inserted as owned and deletes them on `Free`, `Reset` and
/// destruction, each after its slot has been freed. Not copyable; takes no lock.
/// The slots take heap memory on the first insertion only: every control carries a table and few
/// controls ever attach anything, so an unused table costs one pointer. A table whose slots cannot
/// be allocated refuses the insertion as a full one does.
template <int N> class ZeTaggedSlots
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "ZeTaggedSlots needs a power-of-two slot count");

public:
    /// The tag of a free slot.
    static constexpr std::uint32_t kFreeTag = 0xFFFFFFFFu;
    static constexpr int kSlotCount = N;

    ZeTaggedSlots() noexcept = default;
    ZeTaggedSlots(const ZeTaggedSlots&) = delete;
    ZeTaggedSlots& operator=(const ZeTaggedSlots&) = delete;
    ~ZeTaggedSlots()
    {
        Reset();
        delete[] m_slots;
    }

    /// The slot where probing for tag starts.
    static constexpr int HomeSlot(std::uint32_t tag) noexcept
    {
        return static_cast<int>((tag ^ tag >> 8 ^ tag >> 16 ^ tag >> 24) & static_cast<std::uint32_t>(N - 1));
    }

    /// Puts value into the first free slot from tag's home slot and returns that slot; an equal
    /// tag already present is not replaced. The table takes over value's ownership: value keeps
    /// its pointer but no longer owns it. A full table refuses with -1 and leaves value as it was.
    int Insert(std::uint32_t tag, ZeSlotValue& value) noexcept
    {
        ZE_ASSERT(tag != kFreeTag && "ZeTaggedSlots::Insert: the free tag cannot be inserted");
        if (m_slots == nullptr)
        {
            m_slots = new (std::nothrow) Slot[N];
            if (m_slots == nullptr)
                return -1;
        }
        const int slot = FirstFree(HomeSlot(tag));
        if (slot < 0)
            return -1;
        m_slots[slot].tag = tag;
        m_slots[slot].value.Clear();
        m_slots[slot].value.TakeOver(value);
        return slot;
    }
    /// Takes a temporary; when refused, the temporary deletes an object it owned.
    int Insert(std::uint32_t tag, ZeSlotValue&& value) noexcept { return Insert(tag, value); }

    /// The first slot carrying tag in probe order from its home slot, or -1.
    int Find(std::uint32_t tag) const noexcept
    {
        if (m_slots == nullptr)
            return -1;
        const int home = HomeSlot(tag);
        int slot = home;
        do
        {
            if (m_slots[slot].tag == tag)
                return slot;
            slot = (slot + 1) & (N - 1);
        } while (slot != home);
        return -1;
    }

    /// Frees one slot: its tag becomes free and its value empty, then an owned object is deleted.
    void Free(int slot) noexcept
    {
        ZE_ASSERT(slot >= 0 && slot < N && "ZeTaggedSlots::Free: slot out of range");
        if (m_slots == nullptr)
            return;
        m_slots[slot].tag = kFreeTag;
        m_slots[slot].value.Clear();
    }

    /// Frees every slot in use, deleting the owned objects.
    void Reset() noexcept
    {
        if (m_slots == nullptr)
            return;
        for (int slot = 0; slot < N; ++slot)
        {
            if (m_slots[slot].tag != kFreeTag)
                Free(slot);
        }
    }

    /// The tag of a slot; kFreeTag when free.
    std::uint32_t GetTag(int slot) const noexcept
    {
        ZE_ASSERT(slot >= 0 && slot < N && "ZeTaggedSlots::GetTag: slot out of range");
        return m_slots == nullptr ? kFreeTag : m_slots[slot].tag;
    }

    /// The value of a slot; an owned object stays owned by the table.
    const ZeSlotValue& GetValue(int slot) const noexcept
    {
        ZE_ASSERT(slot >= 0 && slot < N && "ZeTaggedSlots::GetValue: slot out of range");
        if (m_slots == nullptr)
        {
            static const ZeSlotValue s_empty;
            return s_empty;
        }
        return m_slots[slot].value;
    }

private:
    struct Slot
    {
        std::uint32_t tag = kFreeTag;
        ZeSlotValue value;
    };

    int FirstFree(int home) const noexcept
    {
        int slot = home;
        do
        {
            if (m_slots[slot].tag == kFreeTag)
                return slot;
            slot = (slot + 1) & (N - 1);
        } while (slot != home);
        return -1;
    }

    Slot* m_slots = nullptr;
};
