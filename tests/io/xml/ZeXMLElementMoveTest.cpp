// Tests of moving sub-items: unlinking one without destroying it, and moving one to another place.
#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Joins the sub-items' names in list order, so one string comparison checks both which items are
// present and their sequence.
std::string Names(const ZeXMLElement& e)
{
    std::string out;
    for (ZeXMLElement* s = e.GetFirstSubItem(); s; s = s->GetNext())
        out += s->GetName().ToUTF8();
    return out;
}

// Adds one sub-item per character, so "abcd" gives four items whose one-letter names show their
// original positions.
void XMLElementMoveFill(ZeXMLElement& e, const char* names)
{
    for (const char* n = names; *n; ++n)
        e.AddSubItem(ZeString::FromUTF8(std::string(1, *n)));
}
} // namespace

TEST(ZeXMLElementMoveTest, MoveSubItemPlacesTheItemAtTheTargetPosition)
{
    struct Case
    {
        const char* name;
        int32_t from;
        int32_t to;
        const char* expected;
    };
    // The target index counts positions after the item is taken out: moving 0 to 2 leaves "bcd",
    // and a goes in at index 2, giving "bcad". Targets past the end append, and negative ones
    // insert at the front.
    const Case cases[] = {{"forwards", 0, 2, "bcad"},
                          {"backwards", 3, 1, "adbc"},
                          {"to the end", 1, 9, "acdb"},
                          {"below the start", 2, -1, "cabd"},
                          {"in place", 2, 2, "abcd"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e(ZeString("root"));
        XMLElementMoveFill(e, "abcd");
        e.MoveSubItem(c.from, c.to);
        EXPECT_EQ(Names(e), c.expected);
        EXPECT_EQ(e.GetSubItemCount(), 4);
    }
}

TEST(ZeXMLElementMoveTest, DetachedSubItemKeepsItsContentAndCanJoinAnotherParent)
{
    ZeXMLElement from(ZeString("from"));
    ZeXMLElement to(ZeString("to"));
    XMLElementMoveFill(from, "abc");
    ZeXMLElement* b = from.GetFirstSubItem()->GetNext();
    b->SetAttribute("name", ZeVariant(ZeString("kept")));
    b->AddSubItem(ZeString("child"));
    // The sub-item cache must forget the detached element.
    ASSERT_TRUE(from.HasSubItem(ZeString("b")));
    EXPECT_EQ(from.DetachSubItem(b), b);
    EXPECT_EQ(b->GetParent(), nullptr);
    // The successful lookup before the detach left b cached, so a stale cache would show up here.
    EXPECT_FALSE(from.HasSubItem(ZeString("b")));
    EXPECT_EQ(Names(from), "ac");
    // Between the detach and this call b belongs to no parent; appending links the same element,
    // not a copy, into the new tree.
    to.AppendSubItem(b);
    EXPECT_EQ(b->GetParent(), &to);
    EXPECT_EQ(b->GetAttributeString("name", ZeString()).ToUTF8(), "kept");
    EXPECT_EQ(b->GetSubItemCount(), 1);
}
