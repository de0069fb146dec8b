// Tests of small members of the core: capitalised names, checked array moves and list moves.
#include "core/containers/ZeArray.h"
#include "core/containers/ZeList.h"
#include "core/text/ZeString.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The table fixes three rules. Outer blanks go, so three blanks become an empty text. The first
// letter is raised. The rest is lowered only when the text has no lower-case letter: "A2 BASS"
// becomes "A2 bass", while "McIntosh" keeps its inner capital.
TEST(ZeSmallMembers, CapitalizedNames)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"   ", ""},
        {"  bright pad ", "Bright pad"},
        {"BRIGHT PAD", "Bright pad"},
        {"mixed Case Name", "Mixed Case Name"},
        {"A2 BASS", "A2 bass"},
        {"x", "X"},
        {"McIntosh", "McIntosh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeString::FromUTF8(c.text).Capitalized().ToUTF8(), c.expected) << c.text;
}

TEST(ZeSmallMembers, CheckedArrayMoves)
{
    ZeArray<ZeString> names;
    for (const char* n : {"a", "b", "c"})
        names.Add(ZeString::FromUTF8(n));
    auto text = [&]()
    {
        std::string out;
        for (int32_t i = 0; i < names.Count(); ++i)
            out += names[i].ToUTF8();
        return out;
    };
    // A source index outside 0 to 2 makes the move do nothing.
    names.MoveChecked(-1, 1);
    names.MoveChecked(3, 0);
    EXPECT_EQ(text(), "abc");
    // A target past the end is clamped to the last place, so "a" goes behind "c".
    names.MoveChecked(0, 9);
    EXPECT_EQ(text(), "bca");
    names.Move(2, 0);
    EXPECT_EQ(text(), "abc");
}

struct Item : ZeListNode<Item>
{
    explicit Item(char c)
        : name(c)
    {
    }
    char name;
};

TEST(ZeSmallMembers, ListMoves)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        const char* expected;
    };
    // The target is the item's index after the move: 0 to 2 takes "a" out of "abcd" and puts it
    // third, giving "bcad". Targets 9 and -5 are clamped to the two ends.
    const Case cases[] = {{3, 0, "dabc"}, {0, 9, "bcda"}, {0, 2, "bcad"},
                          {3, 1, "adbc"}, {1, 1, "abcd"}, {2, -5, "cabd"}};
    for (const Case& c : cases)
    {
        ZeList<Item> list;
        for (char ch : std::string("abcd"))
            list.PushBack(new Item(ch));
        list.Move(c.from, c.to);
        std::string out;
        std::string back;
        for (Item* i = list.GetHead(); i; i = i->GetNext())
            out += i->name;
        // Walking from the tail and inserting at the front rebuilds the same text, so a wrong
        // backward link shows even when the forward links are right.
        for (Item* i = list.GetTail(); i; i = i->GetPrev())
            back.insert(back.begin(), i->name);
        EXPECT_EQ(out, c.expected) << c.from << " to " << c.to;
        EXPECT_EQ(back, c.expected);
        EXPECT_EQ(list.GetCount(), 4);
        list.Clear();
    }
}
} // namespace
