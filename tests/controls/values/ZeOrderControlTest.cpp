// Tests of the order permutation and the order control: ranks, moves, stored ranks, the binding
// mirror, refused ranks and counts, drags that reorder, and switching elements through the seams.
#include "controls/values/ZeOrderControl.h"

#include "bindings/ZeValueBinding.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

std::vector<int32_t> Items(const ZeOrderPermutation& p)
{
    return std::vector<int32_t>(p.items, p.items + p.count);
}

// Works in both directions on the same cases: SetRank turns a rank into items, and Encode must
// rebuild that rank from the items alone.
TEST(ZeOrderPermutation, RanksDecodeAndEncodeAsTheFactorialDigits)
{
    struct Case
    {
        int32_t rank;
        std::vector<int32_t> items;
    };
    // A rank of three elements splits into a 2! digit and a 1! digit: 3 is 1*2 + 1, 4 is 2*2 + 0
    // and 5 is 2*2 + 1. In these rows the 2! digit settles the last item: 0 leaves 2 there, 1 puts
    // 1 there and 2 puts 0 there.
    const Case cases[] = {{0, {0, 1, 2}}, {1, {1, 0, 2}}, {3, {0, 2, 1}}, {4, {1, 2, 0}}, {5, {2, 1, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rank);
        ZeOrderPermutation p;
        p.Reset(3);
        ASSERT_TRUE(p.SetRank(c.rank));
        EXPECT_EQ(Items(p), c.items);
        // The rank is spoiled first; otherwise the check would pass even if Encode did nothing.
        p.rank = -7;
        p.Encode();
        EXPECT_EQ(p.rank, c.rank);
    }
    // Every order of five elements survives the round trip.
    ZeOrderPermutation p;
    p.Reset(5);
    // Five elements have 5! = 120 orders, so the ranks 0 to 119 cover each of them once.
    for (int32_t r = 0; r < 120; ++r)
    {
        p.SetRank(r);
        p.Encode();
        ASSERT_EQ(p.rank, r);
    }
}

TEST(ZeOrderPermutation, MovesRemovalsAndRefusedInput)
{
    ZeOrderPermutation p;
    p.Reset(3);
    // The item at 0 is taken out and put back at 2, and the items between move down one place: {0,
    // 1, 2} becomes {1, 2, 0}. Move also updates the rank, since no Encode call stands before the
    // check for 4.
    p.Move(0, 2);
    EXPECT_EQ(Items(p), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(p.rank, 4);
    p.Append();
    EXPECT_EQ(Items(p), (std::vector<int32_t>{1, 2, 0, 3}));
    // The items left are renumbered so that they stay a permutation of 0 to count - 1: the 3 that
    // Append added becomes 2.
    p.Remove(1);
    EXPECT_EQ(Items(p), (std::vector<int32_t>{1, 0, 2}));

    // A count outside 0..12 or a rank outside 0..479001599 is refused and the order stays.
    const std::vector<int32_t> before = Items(p);
    // 12! is 479001600 and fits in an int32_t, while 13! is 6227020800 and does not, so twelve
    // elements are the most a 32-bit rank can number.
    p.Reset(13);
    p.Reset(-1);
    EXPECT_FALSE(p.SetRank(479001600));
    EXPECT_FALSE(p.SetRank(-1));
    EXPECT_EQ(Items(p), before);
    EXPECT_EQ(p.count, 3);
}

TEST(ZeOrderPermutation, TheRankIsStoredOnlyWhenNotZeroAndBadRanksAreRefused)
{
    ZeOrderPermutation p;
    p.Reset(3);
    ZeXMLElement element;
    ZeStoreContext save;
    save.flags = ZeStoreContext::kSaving;
    save.element = &element;
    // The order is still the identity with rank 0, so no attribute is written. Loading relies on
    // this, because a missing attribute reads back as the identity.
    p.Store(save, ZeString("order"));
    EXPECT_EQ(element.GetFirstAttribute(), nullptr);
    p.SetRank(5);
    p.Store(save, ZeString("order"));
    ZeStoreContext load;
    load.element = &element;
    ZeOrderPermutation q;
    // The count is set before loading, so that the stored rank 5 has three elements to arrange.
    q.Reset(3);
    q.Store(load, ZeString("order"));
    EXPECT_EQ(Items(q), (std::vector<int32_t>{2, 1, 0}));

    struct Case
    {
        const char* name;
        const char* text;
    };
    // The last text does not fit in 32 bits. Cut down to them it would be 1215752191, which is
    // still above the last rank, so it is refused either way.
    for (const Case& c : {Case{"too large", "479001600"}, Case{"negative", "-3"}, Case{"far too large", "99999999999"}})
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement bad;
        bad.SetAttribute(ZeHashedString(ZeString("order")), ZeVariant(ZeString::FromUTF8(c.text)));
        load.element = &bad;
        q.Store(load, ZeString("order"));
        // A refused rank keeps the order q had, unlike a missing attribute, which resets it.
        EXPECT_EQ(Items(q), (std::vector<int32_t>{2, 1, 0}));
    }
    // Without the attribute the order is the identity.
    ZeXMLElement empty;
    load.element = &empty;
    q.Store(load, ZeString("order"));
    EXPECT_EQ(Items(q), (std::vector<int32_t>{0, 1, 2}));
}

TEST(ZeOrderControl, TheBindingMirrorsEveryRankExactly)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    double mirror = 0.0;
    ZeValueBindingDouble binding(ZeValueRef<double>(&mirror), 0.0, 1.0);
    ZeOrderControl* control = ZeOrderControl::ZeOrderControl_Bound(window.get(), ZeString("O"), &binding);
    control->GetPermutation().Reset(12);
    // The ranks sit at both ends, around the middle and at an arbitrary place. Neighbours such as
    // 479001598 and 479001599 lie about 2e-9 apart on the 0 to 1 scale, which a double can
    // separate and a float could not.
    for (int64_t r : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{239500799}, int64_t{479001598}, int64_t{479001599},
                      int64_t{123456789}})
    {
        SCOPED_TRACE(r);
        control->GetPermutation().SetRank(r);
        control->SyncToBinding();
        // Clearing the rank between the two syncs makes sure that the value read back comes from
        // the binding.
        control->GetPermutation().SetRank(0);
        control->SyncFromBinding();
        EXPECT_EQ(control->GetPermutation().rank, r);
    }
    // A binding value of 1 is the last rank: for three elements (2, 1, 0).
    control->GetPermutation().Reset(3);
    mirror = 1.0;
    control->SyncFromBinding();
    // The rank is kept whole and not reduced to the 3! = 6 orders in use. As 479001600 is
    // divisible by 6, the remainder of 479001599 is 5, the rank of (2, 1, 0).
    EXPECT_EQ(control->GetPermutation().rank, 479001599);
    EXPECT_EQ(Items(control->GetPermutation()), (std::vector<int32_t>{2, 1, 0}));
}

// Stands in for a parameter that is on at the start. It takes the new value and counts
// notifications, insisting that each is marked as edited and posted.
struct FakeSwitch final : ZeOrderSwitch
{
    double value = 1.0;
    int32_t notified = 0;
    double GetValue() override { return value; }
    void SetValueFromUserInterface(double v) override { value = v; }
    void NotifyChange(bool edited, bool, bool post) override
    {
        EXPECT_TRUE(edited);
        EXPECT_TRUE(post);
        ++notified;
    }
};

// Logs the calls in order with their two flags as digits, so a test can check the sequence as well
// as the arguments.
struct FakeTarget final : ZeOrderRefreshTarget
{
    std::vector<std::string> calls;
    void ActualiseMultiParameters(bool layout, bool values) override
    {
        calls.push_back(std::string("actualise ") + (layout ? "1" : "0") + (values ? "1" : "0"));
    }
    void Refresh() override { calls.push_back("refresh"); }
};

// Three items over a permutation that the test owns and can read directly. The window is declared
// after the scope and is therefore destroyed before it.
struct OrderControlRow
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeOrderPermutation permutation;
    ZeOrderControl* control;

    OrderControlRow()
    {
        permutation.Reset(3);
        control = new ZeOrderControl(window.get(), ZeString("O"), &permutation);
        for (const char* t : {"A", "B", "C"})
            control->AddItem(ZeContentPtr(ZeString::FromUTF8(t), 24), ZeColor::FromRGBA(200, 60, 60, 255));
        control->spacing = 0;
        // Edges are inclusive, so the row is 300 pixels wide. With no spacing each item gets 100:
        // 0 to 99, 100 to 199 and 200 to 299.
        control->clientRect = ZeRect{0, 0, 299, 29};
        control->LayoutItems();
    }
};

TEST(ZeOrderControl, ADragAcrossTwoItemsFiresTheOrderEventTwice)
{
    OrderControlRow row;
    int32_t orders = 0;
    row.control->OrderEvent.AddHandler(row.control, [&](ZeControlEventArgs&) { ++orders; });
    EXPECT_EQ(row.control->ItemAt(ZePoint{150, 5}), 1);
    Send(*row.control, Message(ZeControlMessage::LeftDown, 20, 10));
    EXPECT_EQ(row.control->GetSelection(), 0);
    row.control->flags.leftPressed = true;
    // The pointer starts in the first item, crosses the second and ends in the third. The element
    // moves one place at a time, {0, 1, 2} to {1, 0, 2} to {1, 2, 0}, which gives two events for
    // four mouse moves.
    for (int32_t x : {60, 120, 180, 250})
    {
        // The item rectangles are brought up to date before each move, as the order may have
        // changed with the one before.
        row.control->LayoutItems();
        Send(*row.control, Message(ZeControlMessage::MouseMove, x, 10));
    }
    EXPECT_EQ(orders, 2);
    EXPECT_EQ(Items(row.permutation), (std::vector<int32_t>{1, 2, 0}));
    // The selection follows the dragged element to its new place instead of staying at index 0.
    EXPECT_EQ(row.control->GetSelection(), 2);
    Send(*row.control, Message(ZeControlMessage::LeftUp, 250, 10));
    EXPECT_EQ(row.control->dragPosition, -1);
}

TEST(ZeOrderControl, DoubleClicksSwitchElementsThroughTheirParameters)
{
    OrderControlRow row;
    FakeSwitch on;
    FakeTarget target;
    // Two entries for three items give the three situations tested here: a switch, a null entry
    // and an index past the end of the list.
    row.control->switches = {&on, nullptr};
    row.control->refreshTarget = &target;
    // Element 0: switched off, notified, the target refreshed.
    Send(*row.control, Message(ZeControlMessage::LeftDoubleClick, 20, 10));
    EXPECT_EQ(on.value, 0.0);
    EXPECT_EQ(on.notified, 1);
    EXPECT_FALSE(row.control->IsItemEnabled(0));
    // The values are actualised without the layout, and the refresh comes after that.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"actualise 01", "refresh"}));
    // Element 1 has a null switch: nothing changes, it stays on.
    Send(*row.control, Message(ZeControlMessage::LeftDoubleClick, 150, 10));
    EXPECT_TRUE(row.control->IsItemEnabled(1));
    // Element 2 lies beyond the switch list: the double click acts as a press.
    Send(*row.control, Message(ZeControlMessage::LeftDoubleClick, 250, 10));
    EXPECT_EQ(row.control->GetSelection(), 2);
    EXPECT_GE(row.control->dragPosition, 0);
}
} // namespace
