// Tests of ZeTaggedSlots and ZeSlotValue: probing, ownership and the full table.
#include "core/containers/ZeTaggedSlots.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

// Counts its deletions; can run a check while it is being deleted.
struct TaggedSlotsCounted : ZeObject
{
    explicit TaggedSlotsCounted(int& deaths)
        : deaths(deaths)
    {
    }
    ~TaggedSlotsCounted() override
    {
        // The count rises before the check runs, so a check sees this deletion already counted.
        ++deaths;
        if (onDelete)
            onDelete();
    }

    int& deaths;
    std::function<void()> onDelete;
};

using Slots16 = ZeTaggedSlots<16>;
using Slots8 = ZeTaggedSlots<8>;

} // namespace

TEST(ZeTaggedSlotsTest, TagsAndHomeSlots)
{
    // The first character lands in the lowest byte: 'Z' is 0x5A and ends the number, 'P' is 0x50
    // and leads it.
    static_assert(ZeMakeTag("ZBCP") == 0x5043425Au);
    struct Case
    {
        const char* name;
        std::uint32_t tag;
        int home16;
        int home8;
    };
    // The home slot is the XOR of the four bytes: for "ZBCP" 0x5A ^ 0x42 ^ 0x43 ^ 0x50 = 0x0B.
    const Case cases[] = {
        {"ZBCP", ZeMakeTag("ZBCP"), 11, 3},
        {"tag 0", 0, 0, 0},
        {"W3WD", ZeMakeTag("W3WD"), (0x57 ^ 0x33 ^ 0x57 ^ 0x44) & 15, (0x57 ^ 0x33 ^ 0x57 ^ 0x44) & 7},
        {"high bytes only", 0xFF000000u, 15, 7},
        {"bytes cancel", 0x01010101u, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table size masks the XOR: 0x0B is 11 in 16 slots, and 11 & 7 = 3 in 8 slots. For
        // "W3WD" the two 0x57 bytes cancel, 0x33 ^ 0x44 = 0x77 remains, and both masks give 7.
        EXPECT_EQ(Slots16::HomeSlot(c.tag), c.home16);
        EXPECT_EQ(Slots8::HomeSlot(c.tag), c.home8);
    }
}

TEST(ZeTaggedSlotsTest, NewTableIsAllFreeAndEmpty)
{
    const Slots16 slots;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(slots.GetTag(i), Slots16::kFreeTag);
        EXPECT_EQ(slots.GetValue(i).GetMode(), ZeSlotMode::Empty);
    }
    // Tag 0 is an ordinary tag that can be inserted, so an empty table must not report it as
    // present.
    EXPECT_EQ(slots.Find(0), -1);
    // Freeing and resetting a table that never held anything changes nothing.
    Slots16 unused;
    unused.Free(3);
    unused.Reset();
    EXPECT_EQ(unused.GetTag(3), Slots16::kFreeTag);
    EXPECT_EQ(unused.Find(0), -1);
}

TEST(ZeTaggedSlotsTest, InsertProbesToTheFirstFreeSlotAndKeepsDuplicates)
{
    Slots16 slots;
    EXPECT_EQ(slots.Insert(0, ZeSlotValue::Plain(10)), 0);
    // The same tag is stored a second time rather than replacing the first value. Find then
    // returns the earlier slot of the probe, so the value 10 is the one a lookup reaches.
    EXPECT_EQ(slots.Insert(0, ZeSlotValue::Plain(20)), 1);
    EXPECT_EQ(slots.Find(0), 0);
    EXPECT_EQ(slots.GetValue(0).GetPlain(), 10);
    EXPECT_EQ(slots.GetValue(1).GetPlain(), 20);

    const std::uint32_t zbcp = ZeMakeTag("ZBCP");
    EXPECT_EQ(slots.Insert(zbcp, ZeSlotValue::Plain(1)), 11);
    EXPECT_EQ(slots.Insert(zbcp, ZeSlotValue::Plain(2)), 12);
    EXPECT_EQ(slots.Find(zbcp), 11);
    EXPECT_EQ(slots.GetTag(12), zbcp);
}

TEST(ZeTaggedSlotsTest, InsertWrapsAroundTheEnd)
{
    Slots8 slots;
    const std::uint32_t tag = 0x07; // home slot 7, the last one
    EXPECT_EQ(slots.Insert(tag, ZeSlotValue::Plain(1)), 7);
    EXPECT_EQ(slots.Insert(tag, ZeSlotValue::Plain(2)), 0);
    // Tag 0 has home slot 0, which the wrapped entry already holds, so it moves on to slot 1.
    EXPECT_EQ(slots.Insert(0, ZeSlotValue::Plain(3)), 1);
    EXPECT_EQ(slots.Find(0), 1);
}

TEST(ZeTaggedSlotsTest, FindLooksPastFreeSlotsAndVisitsEverySlotOnce)
{
    Slots16 slots;
    const std::uint32_t first = 0x03;  // home 3
    const std::uint32_t second = 0x13; // home 0x13 & 15 = 3 as well
    ASSERT_EQ(slots.Insert(first, ZeSlotValue::Plain(1)), 3);
    ASSERT_EQ(slots.Insert(second, ZeSlotValue::Plain(2)), 4);
    // Freeing leaves a gap in the probe path of the second tag. A search that stopped at the first
    // free slot would miss the entry in slot 4.
    slots.Free(3);
    EXPECT_EQ(slots.Find(second), 4); // beyond the now free home slot
    EXPECT_EQ(slots.Find(first), -1);

    // A full table without the tag: every slot is visited and the search still ends.
    for (int i = 0; i < 15; ++i)
        ASSERT_GE(slots.Insert(0x21, ZeSlotValue::Plain(i)), 0);
    // Slot 4 was the one slot still in use, so the fifteen inserts above fill the table. With no
    // free slot left, the search can end only by counting the slots it has visited.
    EXPECT_EQ(slots.Find(ZeMakeTag("PIBS")), -1);
    EXPECT_EQ(slots.Find(second), 4);
}

TEST(ZeTaggedSlotsTest, ResetDeletesOnlyOwnedObjects)
{
    struct Case
    {
        const char* name;
        bool object;
        ZeSlotOwnership ownership;
        int deathsOnReset;
    };
    const Case cases[] = {
        {"owned object", true, ZeSlotOwnership::Owned, 1},
        {"borrowed object", true, ZeSlotOwnership::Borrowed, 0},
        {"plain value", false, ZeSlotOwnership::Borrowed, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int deaths = 0;
        // It is declared before the table so that it outlives the borrowed pointer stored there.
        // Its own deletion is counted too, but after the checks of this round.
        TaggedSlotsCounted kept(deaths); // the object borrowed in the borrowed case
        Slots8 slots;
        ZeSlotValue value = ZeSlotValue::Plain(42);
        if (c.object)
        {
            ZeObject* object = c.ownership == ZeSlotOwnership::Owned ? new TaggedSlotsCounted(deaths) : &kept;
            value = ZeSlotValue::Object(object, c.ownership);
        }
        // The value is passed as a named variable, so in the owned case it gives up its ownership
        // here. Otherwise the object would be deleted once by Reset and again by the value.
        const int slot = slots.Insert(ZeMakeTag("ZbIC"), value);
        ASSERT_GE(slot, 0);
        slots.Reset();
        EXPECT_EQ(deaths, c.deathsOnReset);
        EXPECT_EQ(slots.GetTag(slot), Slots8::kFreeTag);
        EXPECT_EQ(slots.GetValue(slot).GetMode(), ZeSlotMode::Empty);
        EXPECT_EQ(slots.Find(ZeMakeTag("ZbIC")), -1);
    }
}

TEST(ZeTaggedSlotsTest, InsertTakesOverTheCallersOwnership)
{
    int deaths = 0;
    TaggedSlotsCounted* object = new TaggedSlotsCounted(deaths);
    {
        Slots16 slots;
        {
            ZeSlotValue value = ZeSlotValue::Object(object, ZeSlotOwnership::Owned);
            ASSERT_EQ(slots.Insert(ZeMakeTag("W3WD"), value), Slots16::HomeSlot(ZeMakeTag("W3WD")));
            // Ownership is a flag apart from the pointer: Insert clears the flag in the caller's
            // value but leaves its pointer, which stays usable while the table holds the object.
            EXPECT_FALSE(value.IsOwned());
            EXPECT_EQ(value.GetObject(), object); // the caller still sees the object
            EXPECT_TRUE(slots.GetValue(slots.Find(ZeMakeTag("W3WD"))).IsOwned());
        } // releasing the caller's value deletes nothing
        EXPECT_EQ(deaths, 0);
    } // the table's destructor does
    EXPECT_EQ(deaths, 1);
}

TEST(ZeTaggedSlotsTest, FreeEmptiesTheSlotBeforeDeletingItsObject)
{
    int deaths = 0;
    Slots16 slots;
    const std::uint32_t tag = ZeMakeTag("CCDE");
    auto* object = new TaggedSlotsCounted(deaths);
    // The check runs inside the object's destructor. Find returns -1 there only if the slot was
    // emptied first, so code reached from a destructor cannot find the dying object in the table.
    object->onDelete = [&] { EXPECT_EQ(slots.Find(tag), -1); };
    const int slot = slots.Insert(tag, ZeSlotValue::Object(object, ZeSlotOwnership::Owned));
    // The bytes of "CCDE" XOR to 0x43 ^ 0x43 ^ 0x44 ^ 0x45 = 1, so the object sits in slot 1 and
    // this value in slot 0 beside it. Freeing must leave the neighbour as it is.
    slots.Insert(0, ZeSlotValue::Plain(7));

    slots.Free(slot);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(slots.GetValue(slot).GetMode(), ZeSlotMode::Empty);
    EXPECT_EQ(slots.GetValue(slots.Find(0)).GetPlain(), 7);
}

TEST(ZeTaggedSlotsTest, FullTableRefusesAndTheCallerKeepsItsValue)
{
    int deaths = 0;
    Slots8 slots;
    // Tag 0 starts at slot 0 each time and finds i slots taken, so value i lands in slot i.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(slots.Insert(0, ZeSlotValue::Plain(i)), i);

    {
        ZeSlotValue value = ZeSlotValue::Object(new TaggedSlotsCounted(deaths), ZeSlotOwnership::Owned);
        // The refusal is reported by -1 and must come before any transfer. If ownership moved
        // first, the object would be lost or deleted while the caller still points to it.
        EXPECT_EQ(slots.Insert(ZeMakeTag("ZBCP"), value), -1);
        EXPECT_TRUE(value.IsOwned());
        EXPECT_EQ(value.GetMode(), ZeSlotMode::Object);
        EXPECT_EQ(slots.Find(ZeMakeTag("ZBCP")), -1);
        EXPECT_EQ(deaths, 0);
    } // still the caller's: deleted with its value
    EXPECT_EQ(deaths, 1);

    // A refused temporary deletes what it owned.
    EXPECT_EQ(slots.Insert(1, ZeSlotValue::Object(new TaggedSlotsCounted(deaths), ZeSlotOwnership::Owned)), -1);
    // The temporary dies at the end of the statement above, so its object is already counted here.
    EXPECT_EQ(deaths, 2);
    // Neither refused insert may have overwritten a slot.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slots.GetValue(i).GetPlain(), i);
}

TEST(ZeTaggedSlotsTest, SlotValueMovesOwnership)
{
    int deaths = 0;
    ZeSlotValue first = ZeSlotValue::Object(new TaggedSlotsCounted(deaths), ZeSlotOwnership::Owned);
    ZeSlotValue second(std::move(first));
    // A moved-from value becomes wholly Empty, unlike a value handed to Insert, which keeps
    // showing its object.
    EXPECT_EQ(first.GetMode(), ZeSlotMode::Empty);
    EXPECT_TRUE(second.IsOwned());

    ZeSlotValue third = ZeSlotValue::Object(new TaggedSlotsCounted(deaths), ZeSlotOwnership::Owned);
    // The assignment frees the target's object before the test goes on and passes the other one
    // along without deleting it, so the count is 1 and not 2.
    third = std::move(second); // deletes the object third owned
    EXPECT_EQ(deaths, 1);
    third.Clear();
    EXPECT_EQ(deaths, 2);
    // Clear drops the pointer as well as the ownership, so no dangling address can be read from
    // the value.
    EXPECT_EQ(third.GetObject(), nullptr);
}
