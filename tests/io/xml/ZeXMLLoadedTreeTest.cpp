// Tests of loaded trees after edits: elements and attributes moved out of a loaded tree outlive it,
// edits of every kind leave the tree as a tree built in code would be, and attached objects are
// destroyed with the tree.
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace
{
/// A tree of wide and long texts, entities and numbers: 600 groups of five items of four
/// attributes, which the readers spread over more than one node block.
std::unique_ptr<ZeXMLElement> XMLLoadedTreeBuildSample()
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("sample"));
    root->SetAttribute("version", ZeVariant(int32_t(2)));
    // Item numbers run on across the groups: n = g * 5 + i goes from 0 to 2999, so the first item
    // of group 10 holds 50. A test below relies on that number.
    for (int g = 0; g < 600; ++g)
    {
        ZeXMLElement* group = root->AddSubItem(ZeString("group"));
        group->SetAttribute("id", ZeVariant(ZeString::FromUTF8("g" + std::to_string(g))));
        for (int i = 0; i < 5; ++i)
        {
            ZeXMLElement* item = group->AddSubItem(ZeString("item"));
            item->SetAttribute("n", ZeVariant(int32_t(g * 5 + i)));
            // Multiples of a quarter are exact in binary, so no rounding enters here: group 2,
            // item 3 gives 0.75 - 2 = -1.25.
            item->SetAttribute("gain", ZeVariant(0.25 * i - g));
            item->SetAttribute("text",
                               ZeVariant(ZeString::FromUTF8("a & b <" + std::to_string(i) + "> \xc3\xa9t\xc3\xa9")));
            // The texts grow from 40 to 160 characters in steps of 30, one letter per item: 40
            // times 'a' up to 160 times 'e'.
            item->SetAttribute("long", ZeVariant(ZeString::FromUTF8(std::string(40 + i * 30, char('a' + i)))));
            item->SetValue(ZeString::FromUTF8("value " + std::to_string(g) + "." + std::to_string(i)));
        }
    }
    return root;
}

const ZeXMLElement& Sample()
{
    // Built on first use and shared by the tests of this process. Initialisation of a local static
    // is thread-safe, which matters because one test calls LoadSample from a second thread. It is
    // const: tests that edit work on a loaded tree or on CopySample.
    static const std::unique_ptr<ZeXMLElement> sample = XMLLoadedTreeBuildSample();
    return *sample;
}

/// The sample stored as XML text (xml) or as ZBL, loaded into a new root.
std::unique_ptr<ZeXMLElement> LoadSample(bool xml)
{
    // The switch is static, not a setting of one element, so it must be set before the save and
    // put back after it; otherwise later saves would go on writing XML text.
    ZeXMLElement::SetDisableZBL(xml);
    ZeMemoryStream stored;
    Sample().SaveToStream(stored, false);
    ZeXMLElement::SetDisableZBL(false);
    // Saving leaves the position behind the last byte written, and loading reads from the current
    // position, so the stream has to be rewound in between.
    stored.Seek(0, ZeSeekOrigin::Begin);
    auto root = std::make_unique<ZeXMLElement>();
    root->LoadFromStream(stored);
    return root;
}

/// The same tree built in code (pool nodes only).
std::unique_ptr<ZeXMLElement> CopySample()
{
    auto copy = std::make_unique<ZeXMLElement>();
    copy->Assign(Sample());
    return copy;
}

// Walks the sibling list from the first sub-item, so the index counts from 0 and follows the
// present order: after a removal or a move the same index can name another group. There is no
// bounds check; the index must be below the number of sub-items.
ZeXMLElement* XMLLoadedTreeGroupAt(const ZeXMLElement& root, int index)
{
    ZeXMLElement* e = root.GetFirstSubItem();
    for (int i = 0; i < index; ++i)
        e = e->GetNext();
    return e;
}

// Adds one to the caller's counter when destroyed, which lets a test tell zero, one and repeated
// destructions apart. It holds only a reference, so the counter must outlive the object.
struct Counted final : ZeObject
{
    explicit Counted(int& count) noexcept
        : count(count)
    {
    }
    ~Counted() override { ++count; }
    int& count;
};
} // namespace

TEST(ZeXMLLoadedTreeTest, LoadedTreesEqualTheTreeTheyWereSavedFrom)
{
    for (const bool xml : {true, false})
    {
        SCOPED_TRACE(xml ? "XML text" : "ZBL");
        const std::unique_ptr<ZeXMLElement> loaded = LoadSample(xml);
        // Values read from XML text come back as texts while the sample holds numbers, so this
        // also expects Compare to take the text "2" and the number 2 as equal.
        EXPECT_EQ(loaded->Compare(Sample()), 0);
    }
}

TEST(ZeXMLLoadedTreeTest, AnElementMovedToAnotherTreeOutlivesTheTreeItCameFrom)
{
    for (const bool xml : {true, false})
    {
        SCOPED_TRACE(xml ? "XML text" : "ZBL");
        std::unique_ptr<ZeXMLElement> source = LoadSample(xml);
        std::unique_ptr<ZeXMLElement> target = LoadSample(xml);
        // One from the first block and one from a later one.
        ZeXMLElement* early = source->DetachSubItem(XMLLoadedTreeGroupAt(*source, 3));
        // Group 3 has already left the list, so every later group has moved down by one: index 500
        // now reaches the group that was built as 501. The comparison below uses 501 for that
        // reason.
        ZeXMLElement* late = source->DetachSubItem(XMLLoadedTreeGroupAt(*source, 500));
        target->AppendSubItem(early);
        target->AppendSubItem(late);
        // The source goes before anything is compared, so the two moved groups are read when
        // nothing of their first tree is left to hold them up.
        source.reset();

        EXPECT_EQ(early->Compare(*XMLLoadedTreeGroupAt(Sample(), 3)), 0);
        EXPECT_EQ(late->Compare(*XMLLoadedTreeGroupAt(Sample(), 501)), 0);
        // Still usable as any element: edited, partly destroyed, then destroyed with its tree.
        late->GetFirstSubItem()->SetAttribute("text", ZeVariant(ZeString("changed")));
        late->RemoveSubItem(late->GetLastSubItem());
        early->AddSubItem(ZeString("added"))->SetValue(ZeString("new"));
        // Each group starts with five items: late lost one and early gained one. The target has
        // its own 600 groups and the two appended ones.
        EXPECT_EQ(late->GetSubItemCount(), 4);
        EXPECT_EQ(early->GetSubItemCount(), 6);
        EXPECT_EQ(target->GetSubItemCount(), 602);
        target.reset();
    }
}

TEST(ZeXMLLoadedTreeTest, DetachedElementsAndTakenAttributesOutliveTheirTree)
{
    std::unique_ptr<ZeXMLElement> source = LoadSample(true);
    ZeXMLElement* kept = source->DetachSubItem(XMLLoadedTreeGroupAt(*source, 599));
    // Group 599 was the last one, so detaching it did not shift index 10.
    ZeXMLElement* item = XMLLoadedTreeGroupAt(*source, 10)->GetFirstSubItem();
    // The first attribute set on an item is "n", and for this item it is 10 * 5 + 0 = 50. Once
    // taken, the attribute belongs to the test until AppendAttribute hands it to another element.
    ZeXMLAttribute* taken = item->TakeFirstAttribute();
    source.reset();

    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->Compare(*XMLLoadedTreeGroupAt(Sample(), 599)), 0);
    EXPECT_EQ(taken->GetName().Text(), ZeString("n"));
    EXPECT_EQ(taken->GetValue().ToInt(), 50);
    kept->AppendAttribute(taken);
    // A group is built with "id" alone, so "n" can only be the appended attribute. Were it
    // missing, the empty default would come back and the check would fail.
    EXPECT_EQ(kept->GetAttributeString("n", ZeString()), ZeString("50"));
    // A detached element has no parent to destroy it, so the test does. The appended attribute
    // goes with it and must not be deleted separately.
    delete kept;
}

TEST(ZeXMLLoadedTreeTest, EditedLoadedTreesMatchTreesBuiltInCodeWithTheSameEdits)
{
    // An edit is run once on the loaded tree and once on the built one, so it must depend on
    // nothing but the root it is given.
    struct Case
    {
        const char* name;
        std::function<void(ZeXMLElement&)> edit;
    };
    // The indexes reach both ends of the list, as with 4 and 590. Where an edit detaches one group
    // and appends it to another, the receiver has the lower index, so the detaching does not shift
    // it. Moving the attribute leaves group 2 with two "id" attributes, "g2" and then "g3", and
    // group 3 with none.
    const Case cases[] = {
        {"remove a sub-item", [](ZeXMLElement& r) { r.RemoveSubItem(XMLLoadedTreeGroupAt(r, 7)); }},
        {"remove an attribute",
         [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 8)->GetFirstSubItem()->RemoveAttribute("gain"); }},
        {"clear a sub-item", [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 9)->Clear(); }},
        {"remove all sub-items of one", [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 590)->RemoveAllSubItems(); }},
        {"add a sub-item",
         [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 4)->AddSubItem(ZeString("extra"))->SetValue(ZeString("x")); }},
        {"add an attribute",
         [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 4)->SetAttribute("added", ZeVariant(int32_t(1))); }},
        {"move a sub-item", [](ZeXMLElement& r) { r.MoveSubItem(2, 550); }},
        {"move a sub-item to another parent", [](ZeXMLElement& r)
         { XMLLoadedTreeGroupAt(r, 1)->AppendSubItem(r.DetachSubItem(XMLLoadedTreeGroupAt(r, 520))); }},
        {"move an attribute to another element", [](ZeXMLElement& r)
         { XMLLoadedTreeGroupAt(r, 2)->AppendAttribute(XMLLoadedTreeGroupAt(r, 3)->TakeFirstAttribute()); }},
        {"assign a sub-item", [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 5)->Assign(*XMLLoadedTreeGroupAt(r, 6)); }},
        {"rename and revalue",
         [](ZeXMLElement& r)
         {
             XMLLoadedTreeGroupAt(r, 11)->SetName(ZeString::FromUTF8(std::string(200, 'n')));
             XMLLoadedTreeGroupAt(r, 11)->GetFirstSubItem()->GetValue() =
                 ZeVariant(ZeString::FromUTF8(std::string(5000, 'v')));
         }},
        {"sort the sub-items", [](ZeXMLElement& r) { r.SortSubItems(ZeString("id")); }},
        {"inherit an attribute",
         [](ZeXMLElement& r) { XMLLoadedTreeGroupAt(r, 12)->InheritAttribute(ZeString("mark"), ZeString("m")); }},
        {"clear the root", [](ZeXMLElement& r) { r.Clear(); }},
    };
    for (const bool xml : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (xml ? " (XML text)" : " (ZBL)"));
            // Both trees are made anew for each case, so no edit sees the traces of an earlier
            // one.
            std::unique_ptr<ZeXMLElement> loaded = LoadSample(xml);
            std::unique_ptr<ZeXMLElement> built = CopySample();
            c.edit(*loaded);
            c.edit(*built);
            EXPECT_EQ(loaded->Compare(*built), 0);
            // A second edit after the first, then both trees go.
            loaded->FindOrAddSubItem(ZeString("group"))->SetAttribute("after", ZeVariant(int32_t(3)));
            // After "clear the root" no group is left and the call adds one; in the other cases it
            // finds a group that is there. Both trees must take the same way.
            built->FindOrAddSubItem(ZeString("group"))->SetAttribute("after", ZeVariant(int32_t(3)));
            EXPECT_EQ(loaded->Compare(*built), 0);
        }
}

TEST(ZeXMLLoadedTreeTest, ReloadingAndClearingARootReplacesItsTree)
{
    std::unique_ptr<ZeXMLElement> root = LoadSample(true);
    ZeXMLElement* moved = root->DetachSubItem(XMLLoadedTreeGroupAt(*root, 0));
    // The second load clears the first tree; the element taken from it stays whole.
    ZeXMLElement::SetDisableZBL(true);
    ZeMemoryStream stored;
    Sample().SaveToStream(stored, false);
    ZeXMLElement::SetDisableZBL(false);
    stored.Seek(0, ZeSeekOrigin::Begin);
    root->LoadFromStream(stored);
    // The first tree had 599 groups left after the detaching. Had the load added to them instead
    // of replacing them, the root would not equal the sample.
    EXPECT_EQ(root->Compare(Sample()), 0);
    EXPECT_EQ(moved->Compare(*Sample().GetFirstSubItem()), 0);
    root->AppendSubItem(moved);
    // The appended group belongs to the root again and is destroyed by Clear, so the pointer
    // "moved" must not be used after this line.
    root->Clear();
    EXPECT_EQ(root->GetSubItemCount(), 0);
    EXPECT_EQ(root->GetAttributeCount(), 0);
}

TEST(ZeXMLLoadedTreeTest, ObjectsAttachedToLoadedElementsGoWithTheTree)
{
    int destroyed = 0;
    int notOwnedDestroyed = 0;
    // Declared outside the inner block, so it is still alive when the counters are checked; its
    // counter could only be 1 by then if the tree had destroyed it.
    Counted notOwned(notOwnedDestroyed);
    {
        std::unique_ptr<ZeXMLElement> root = LoadSample(false);
        // True hands the object to the element, which then deletes it. One owner is an item deep
        // in an early group, the other a late group itself, so destroying the tree has to find
        // both.
        XMLLoadedTreeGroupAt(*root, 1)->GetFirstSubItem()->AttachObject(new Counted(destroyed), true);
        XMLLoadedTreeGroupAt(*root, 580)->AttachObject(new Counted(destroyed), true);
        XMLLoadedTreeGroupAt(*root, 2)->AttachObject(&notOwned, false);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(notOwnedDestroyed, 0);
}

TEST(ZeXMLLoadedTreeTest, AnElementMovedBetweenThreadsOutlivesTheTreeOfTheThreadThatLoadedIt)
{
    ZeXMLElement* moved = nullptr;
    std::thread loader(
        [&moved]
        {
            // The source is destroyed when the lambda returns, still on the loading thread. The
            // group must be detached before that.
            std::unique_ptr<ZeXMLElement> source = LoadSample(true);
            moved = source->DetachSubItem(XMLLoadedTreeGroupAt(*source, 550));
        });
    // After the join the write to "moved" is visible here, and the thread that loaded the element
    // has ended, so whatever it kept for itself is gone too.
    loader.join();
    std::unique_ptr<ZeXMLElement> target = LoadSample(false);
    target->AppendSubItem(moved);
    EXPECT_EQ(moved->Compare(*XMLLoadedTreeGroupAt(Sample(), 550)), 0);
    target.reset();
}

// A loaded root takes its node blocks' record from the root destroyed before it on the thread:
// whatever the one before carried (an attached object, an index of its attributes, edits), the
// next root loaded starts with none of it.
TEST(ZeXMLLoadedTreeTest, ARootLoadedAfterAnotherWasDestroyedKeepsNothingOfIt)
{
    int destroyed = 0;
    int notOwnedDestroyed = 0;
    Counted notOwned(notOwnedDestroyed);
    const auto indexAttributes = [](ZeXMLElement& root)
    {
        for (int i = 0; i < 40; ++i)
            root.SetAttribute(ZeString::FromUTF8("a" + std::to_string(i)), ZeVariant(int32_t(i)));
        // The same lookup runs several times, so the answer has to stay the same whether it comes
        // from a search or from an index made in the meantime.
        for (int pass = 0; pass < 4; ++pass)
            EXPECT_EQ(root.GetAttributeString(ZeString("a39"), ZeString()), ZeString("39"));
    };
    struct Case
    {
        const char* name;
        std::function<void(ZeXMLElement&)> carry;
    };
    const Case cases[] = {
        {"its tree alone", [](ZeXMLElement&) {}},
        {"an owned object", [&destroyed](ZeXMLElement& r) { r.AttachObject(new Counted(destroyed), true); }},
        {"an object it does not own", [&notOwned](ZeXMLElement& r) { r.AttachObject(&notOwned, false); }},
        {"an index of its attributes", indexAttributes},
        {"an edited tree", [](ZeXMLElement& r) { r.RemoveSubItem(XMLLoadedTreeGroupAt(r, 4)); }},
    };
    for (const bool destroyOnAnotherThread : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (destroyOnAnotherThread ? ", destroyed on another thread" : ""));
            // The cases share this counter, so it starts from zero in each round.
            destroyed = 0;
            std::unique_ptr<ZeXMLElement> first = LoadSample(true);
            c.carry(*first);
            // The join comes at once, so the first root is gone before the next load in both
            // branches. On the other thread it is destroyed away from the thread that loads the
            // next root.
            if (destroyOnAnotherThread)
                std::thread([&first] { first.reset(); }).join();
            else
                first.reset();
            // The name is a char pointer; comparing it with a std::string compares the characters,
            // not the addresses.
            EXPECT_EQ(destroyed, c.name == std::string("an owned object") ? 1 : 0);

            std::unique_ptr<ZeXMLElement> next = LoadSample(true);
            EXPECT_EQ(next->GetAttachedObject(), nullptr);
            EXPECT_EQ(next->Compare(Sample()), 0);
            // Its own index finds its own attributes.
            next->RemoveAttribute("version");
            // The names are those of the first root but the values start at 100, so an index left
            // over from it would show itself by giving 39 instead of 139.
            for (int i = 0; i < 40; ++i)
                next->SetAttribute(ZeString::FromUTF8("a" + std::to_string(i)), ZeVariant(int32_t(100 + i)));
            for (int pass = 0; pass < 4; ++pass)
                EXPECT_EQ(next->GetAttributeString(ZeString("a39"), ZeString()), ZeString("139"));
            next.reset();
            // The count must not have moved since the first root went: a second destruction would
            // mean that the next root had taken over the owned object.
            EXPECT_EQ(destroyed, c.name == std::string("an owned object") ? 1 : 0);
        }
    EXPECT_EQ(notOwnedDestroyed, 0);
}
