// Tests of the XML element tree: attributes and caches, sub-items, buffers, copies, walkers, bulk
// operations, entities and the stored forms in files.
#include "io/xml/ZeXMLElement.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/ZeTextPool.h"
#include "core/text/search/ZeSearchPattern.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElementPtr.h"
#include "io/xml/ZeXMLEntities.h"
#include "tests/io/ZeIoTestSupport.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
ZeString XMLElementU(const char16_t* text)
{
    return ZeString::FromUTF16(text);
}

std::string XMLElementUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

// Runs round five times (they warm the pools and the allocator's own bookkeeping), then rounds
// times more, and returns by how many bytes the heap in use grew over those.
template <class Round> int64_t HeapGrowthOver(int rounds, Round&& round)
{
    for (int i = 0; i < 5; ++i)
        round();
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < rounds; ++i)
        round();
    return static_cast<int64_t>(mallinfo2().uordblks) - static_cast<int64_t>(before);
}

// A root with sub-items A (holding A1) and B.
struct SmallTree
{
    ZeXMLElement root{ZeString("root")};
    ZeXMLElement* a;
    ZeXMLElement* a1;
    ZeXMLElement* b;
    SmallTree()
    {
        a = root.AddSubItem(ZeString("A"));
        a1 = a->AddSubItem(ZeString("A1"));
        b = root.AddSubItem(ZeString("B"));
    }
};
} // namespace

// ---- Attributes and caches ------------------------------------------------------------------------

TEST(ZeXMLElementTest, AttributeCacheFollowsTheLastLookup)
{
    ZeXMLElement e(ZeString("e"));
    e.SetAttribute("width", 5);
    ASSERT_TRUE(e.HasAttribute("WIDTH"));
    EXPECT_EQ(e.GetAttribute().ToInt(), 5);
    EXPECT_FALSE(e.HasAttribute("height"));
    ZeExpectFailure([&] { e.GetAttribute(); },
                    "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.", 0);

    // Removing the cached attribute resets the cache.
    ASSERT_TRUE(e.HasAttribute("width"));
    e.RemoveAttribute("width");
    EXPECT_EQ(e.GetAttributeCount(), 0);
    EXPECT_THROW(e.GetAttribute(), ZeException);
}

TEST(ZeXMLElementTest, AttributeListAssignmentCopiesEveryNodeInOrder)
{
    ZeXMLElement source{ZeString("source")};
    source.SetAttribute("Width", ZeVariant(int32_t(640)));
    source.SetAttribute("title", ZeVariant(ZeString("Main")));
    // A second node with the same name stays a node of its own.
    source.AppendAttribute(new ZeXMLAttribute(ZeHashedString("width"), ZeVariant(1.5)));
    ZeXMLAttributeList copy;
    copy.PushBack(new ZeXMLAttribute(ZeHashedString("old"), ZeVariant(int32_t(1))));

    copy = source.GetAttributeList();
    ASSERT_EQ(copy.GetCount(), 3);
    const ZeXMLAttribute* node = copy.GetHead();
    const ZeXMLAttribute* original = source.GetAttributeList().GetHead();
    for (; node != nullptr; node = node->GetNext(), original = original->GetNext())
    {
        EXPECT_NE(node, original);
        EXPECT_EQ(node->GetName().Text(), original->GetName().Text());
        EXPECT_EQ(node->GetName().Hash(), original->GetName().Hash());
        EXPECT_EQ(node->GetValue().GetType(), original->GetValue().GetType());
        EXPECT_EQ(node->GetValue().Compare(original->GetValue()), 0);
    }
    EXPECT_EQ(copy.GetTail()->GetValue().ToDouble(), 1.5);

    // The copy owns its nodes: changing the source leaves it alone.
    source.SetAttribute("title", ZeVariant(ZeString("Changed")));
    EXPECT_EQ(copy.GetHead()->GetNext()->GetValue().ToString(), ZeString("Main"));

    // Self-assignment keeps the nodes; an empty list empties the copy.
    const ZeXMLAttributeList& self = copy;
    copy = self;
    EXPECT_EQ(copy.GetCount(), 3);
    copy = ZeXMLAttributeList();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetTail(), nullptr);
}

TEST(ZeXMLElementTest, AttributeNamesIgnoreAsciiCaseButNotAccents)
{
    ZeXMLElement e(ZeString("e"));
    e.SetAttribute("width", 1);
    e.SetAttribute("Width", 2);
    ASSERT_EQ(e.GetAttributeCount(), 1);
    EXPECT_EQ(XMLElementUtf8(ZeString(e.GetFirstAttribute()->GetName().Text())), "width");
    EXPECT_EQ(e.GetFirstAttribute()->GetValue().ToInt(), 2);

    e.SetAttribute(ZeHashedString(XMLElementU(u"\u00C9cole")), 1);
    EXPECT_FALSE(e.HasAttribute(ZeHashedString(XMLElementU(u"ecole"))));
    EXPECT_TRUE(e.HasAttribute(ZeHashedString(XMLElementU(u"\u00C9COLE"))));

    // Sub-item names fold accents and ASCII case.
    e.AddSubItem(XMLElementU(u"\u00C9cole"));
    EXPECT_TRUE(e.HasSubItem(ZeString("ecole")));
}

TEST(ZeXMLElementTest, RequiredItemsAndDefaults)
{
    ZeXMLElement e(ZeString("e"));
    e.SetAttribute("a", 1.5);
    EXPECT_EQ(XMLElementUtf8(e.GetAttributeString("a", ZeString("x"))), "1.5");
    EXPECT_EQ(XMLElementUtf8(e.GetAttributeString("b", ZeString("x"))), "x");
    EXPECT_EQ(e.GetRequiredAttribute("A").ToDouble(), 1.5);
    ZeExpectFailure([&] { e.GetRequiredAttribute("missing"); }, "Could not find required attribute (missing).", 0);
    ZeExpectFailure([&] { e.GetRequiredSubItem(ZeString("kid")); }, "Could not find required subitem (kid).", 0);
    ZeExpectFailure([&] { e.GetSubItem(); },
                    "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.", 0);
}

// ---- Sub-items ------------------------------------------------------------------------------------

TEST(ZeXMLElementTest, SubItemLookupsAndRemoval)
{
    ZeXMLElement e(ZeString("e"));
    ZeXMLElement* first = e.AddSubItem(ZeString("item"));
    ZeXMLElement* second = e.AddSubItem(ZeString("Item"));
    e.AddSubItem(ZeString("other"));
    EXPECT_EQ(e.FindOrAddSubItem(ZeString("ITEM")), first);
    EXPECT_EQ(e.GetSubItemCount(), 3);
    EXPECT_EQ(e.CountSubItems(ZeString("item")), 2);
    EXPECT_EQ(first->GetParent(), &e);

    ZeArray<ZeXMLElement*> items;
    e.GetSubItems(ZeString("item"), items);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[0], first);
    EXPECT_EQ(items[1], second);

    ASSERT_TRUE(e.HasSubItem(ZeString("item")));
    EXPECT_EQ(e.GetSubItem(), first);
    e.RemoveSubItems(ZeString("item"));
    EXPECT_EQ(e.GetSubItemCount(), 1);
    EXPECT_THROW(e.GetSubItem(), ZeException);

    e.AddSubItem(ZeString("other"));
    e.EmptySubItemNames(ZeString("OTHER"));
    EXPECT_EQ(e.CountSubItems(ZeString()), 2);
    e.RemoveAllSubItems();
    EXPECT_EQ(e.GetFirstSubItem(), nullptr);
}

TEST(ZeXMLElementTest, SearchesByAttributeAndValue)
{
    ZeXMLElement e(ZeString("e"));
    ZeXMLElement* one = e.AddSubItem(ZeString("p"));
    one->SetAttribute("id", 1);
    ZeXMLElement* two = e.AddSubItem(ZeString("p"));
    two->SetAttribute("id", ZeString("2"));
    EXPECT_EQ(e.FindSubItemByAttribute(ZeString("p"), ZeString("ID"), 2), two);
    // Every examined sub-item keeps its cache on the attribute.
    EXPECT_EQ(one->GetAttribute().ToInt(), 1);
    EXPECT_EQ(e.FindSubItemByAttribute(ZeString("p"), ZeString("id"), 3), nullptr);
    ZeXMLElement* three = e.FindOrAddSubItemByAttribute(ZeString("p"), ZeString("id"), 3);
    EXPECT_EQ(three->GetRequiredAttribute("id").ToInt(), 3);
    EXPECT_EQ(e.GetSubItemCount(), 3);

    ZeXMLElement* v = e.FindOrAddSubItemByValue(ZeString("v"), ZeString("blue"));
    EXPECT_EQ(XMLElementUtf8(v->GetValue().ToString()), "blue");
    EXPECT_EQ(e.FindOrAddSubItemByValue(ZeString("v"), ZeString("blue")), v);
    EXPECT_EQ(e.FindSubItemByValue(ZeString("v"), ZeString("red")), nullptr);
}

TEST(ZeXMLElementTest, RecursiveSearchIsPreOrderAndCaches)
{
    SmallTree t;
    t.b->AddSubItem(ZeString("A1"));
    ASSERT_TRUE(t.root.HasSubItemRecursive(ZeString("a1")));
    EXPECT_EQ(t.root.GetSubItem(), t.a1);
    EXPECT_FALSE(t.root.HasSubItemRecursive(ZeString("zz")));
    EXPECT_THROW(t.root.GetSubItem(), ZeException);
    EXPECT_EQ(t.root.CountSubItemsRecursive(ZeString("a1")), 2);
    ZeArray<ZeXMLElement*> all;
    t.root.GetSubItemsRecursive(ZeString("A1"), all);
    ASSERT_EQ(all.Count(), 2);
    EXPECT_EQ(all[0], t.a1);
}

// ---- Whole-element operations ---------------------------------------------------------------------

TEST(ZeXMLElementTest, ClearKeepsNameAndLinksAndDropsFlags)
{
    SmallTree t;
    t.root.SetFlags(0x07);
    t.root.SetValue(ZeString("v"));
    t.root.SetAttribute("a", 1);
    t.root.Clear();
    EXPECT_EQ(XMLElementUtf8(t.root.GetName()), "root");
    EXPECT_EQ(t.root.GetFlags(), 0x04);
    EXPECT_TRUE(t.root.GetValue().IsEmpty());
    EXPECT_EQ(t.root.GetValue().GetType(), ZeVariantType::Text);
    EXPECT_EQ(t.root.GetAttributeCount(), 0);
    EXPECT_EQ(t.root.GetSubItemCount(), 0);
}

TEST(ZeXMLElementTest, AssignCopiesDeepAndKeepsLinks)
{
    SmallTree source;
    source.a1->SetAttribute("x", ZeString("deep"));
    uint8_t bytes[4] = {1, 2, 3, 4};
    source.b->SetBuffer(bytes, 4, false);

    SmallTree target;
    ZeXMLElement* dest = target.a;
    ZeXMLElement* const next = dest->GetNext();
    dest->SetFlags(3);
    dest->Assign(source.root);
    EXPECT_EQ(dest->GetParent(), &target.root);
    EXPECT_EQ(dest->GetNext(), next);
    EXPECT_EQ(dest->GetFlags(), 0);
    EXPECT_EQ(dest->Compare(source.root), 0);

    // Nothing is shared: changing the source leaves the copy alone.
    source.a1->SetAttribute("x", ZeString("changed"));
    bytes[0] = 9;
    source.b->SetBuffer(bytes, 4, false);
    ZeXMLElement* copiedA1 = dest->GetFirstSubItem()->GetFirstSubItem();
    EXPECT_EQ(copiedA1->GetParent(), dest->GetFirstSubItem());
    EXPECT_EQ(XMLElementUtf8(copiedA1->GetAttributeString("x", ZeString())), "deep");
    uint8_t out[4] = {};
    EXPECT_EQ(dest->GetLastSubItem()->GetBuffer(out, 4, false, 0), 4);
    EXPECT_EQ(out[0], 1);
}

TEST(ZeXMLElementTest, CompareOrdersSubItemsButNotAttributes)
{
    const auto build = [](ZeXMLElement& e, bool swapAttributes, bool swapItems, int value)
    {
        e.SetName(ZeString("r"));
        if (swapAttributes)
        {
            e.SetAttribute("b", 2);
            e.SetAttribute("a", value);
        }
        else
        {
            e.SetAttribute("a", value);
            e.SetAttribute("b", 2);
        }
        e.AddSubItem(ZeString(swapItems ? "y" : "x"));
        e.AddSubItem(ZeString(swapItems ? "x" : "y"));
    };
    ZeXMLElement base, attributesSwapped, itemsSwapped, valueChanged;
    build(base, false, false, 1);
    build(attributesSwapped, true, false, 1);
    build(itemsSwapped, false, true, 1);
    build(valueChanged, false, false, 7);
    EXPECT_EQ(base.Compare(attributesSwapped), 0);
    EXPECT_NE(base.Compare(itemsSwapped), 0);
    EXPECT_NE(base.Compare(valueChanged), 0);
}

// An element that repeats an attribute name (as XML of other programs may): a tree equals itself and
// its copy, and the n-th value of a name is compared with the n-th value of that name.
TEST(ZeXMLElementTest, CompareMatchesRepeatedAttributeNamesInTurn)
{
    const auto build = [](ZeXMLElement& e, const char* first, const char* second, bool otherFirst)
    {
        e.SetName(ZeString("r"));
        if (otherFirst)
            e.AppendAttribute(new ZeXMLAttribute(ZeHashedString("z"), ZeVariant(ZeString("0"))));
        e.AppendAttribute(new ZeXMLAttribute(ZeHashedString("a"), ZeVariant(ZeString::FromLatin1(first))));
        e.AppendAttribute(new ZeXMLAttribute(ZeHashedString("A"), ZeVariant(ZeString::FromLatin1(second))));
        if (!otherFirst)
            e.AppendAttribute(new ZeXMLAttribute(ZeHashedString("z"), ZeVariant(ZeString("0"))));
        e.AddSubItem(ZeString("k"))->AppendAttribute(new ZeXMLAttribute(ZeHashedString("v"), ZeVariant(1)));
    };
    ZeXMLElement tree, copy, reordered, swapped, changed;
    build(tree, "1", "2", false);
    build(copy, "1", "2", false);
    build(reordered, "1", "2", true);
    build(swapped, "2", "1", false);
    build(changed, "1", "3", true);
    EXPECT_EQ(tree.Compare(tree), 0);
    EXPECT_EQ(tree.Compare(copy), 0);
    EXPECT_EQ(tree.Compare(reordered), 0);
    EXPECT_EQ(reordered.Compare(tree), 0);
    EXPECT_NE(tree.Compare(swapped), 0);
    EXPECT_NE(tree.Compare(changed), 0);
    EXPECT_NE(changed.Compare(tree), 0);
    ZeXMLElement loaded;
    ZeMemoryStream stream;
    const char text[] = "<r a=\"1\" a=\"2\"><k/></r>";
    stream.Write(text, static_cast<int64_t>(sizeof text - 1));
    stream.Seek(0, ZeSeekOrigin::Begin);
    loaded.LoadXML(stream);
    ASSERT_EQ(loaded.GetAttributeCount(), 2);
    EXPECT_EQ(loaded.Compare(loaded), 0);
}

TEST(ZeXMLElementTest, MergeSetsAttributesAndAppendsCopies)
{
    ZeXMLElement target(ZeString("t"));
    target.SetAttribute("a", 1);
    target.AddSubItem(ZeString("mine"));
    ZeXMLElement source(ZeString("s"));
    source.SetAttribute("A", 2);
    source.SetAttribute("b", 3);
    source.AddSubItem(ZeString("theirs"))->AddSubItem(ZeString("deep"));
    target.Merge(source);
    EXPECT_EQ(XMLElementUtf8(target.GetName()), "t");
    EXPECT_EQ(target.GetAttributeCount(), 2);
    EXPECT_EQ(target.GetRequiredAttribute("a").ToInt(), 2);
    ASSERT_EQ(target.GetSubItemCount(), 2);
    EXPECT_EQ(XMLElementUtf8(target.GetLastSubItem()->GetName()), "theirs");
    EXPECT_EQ(target.GetLastSubItem()->GetSubItemCount(), 1);
}

TEST(ZeXMLElementTest, RootFlagIsSeenFromEveryElement)
{
    SmallTree t;
    EXPECT_EQ(t.a1->GetRootFlag(), 0);
    t.root.SetFlags(ZeXMLElement::kRootFlag);
    EXPECT_EQ(t.a1->GetRootFlag(), 255);
    EXPECT_EQ(t.root.GetRootFlag(), 255);
}

TEST(ZeXMLElementTest, DestroyedElementsGoBackToTheirPool)
{
    // The pool hands out the last freed block first, so a destroyed subtree's blocks come back.
    auto* first = new ZeXMLElement(ZeString("x"));
    delete first;
    auto* second = new ZeXMLElement(ZeString("y"));
    EXPECT_EQ(second, first);
    delete second;

    ZeXMLElement e;
    e.SetAttribute("a", 1);
    const ZeXMLAttribute* attribute = e.GetFirstAttribute();
    e.RemoveAttribute("a");
    e.SetAttribute("b", 2);
    EXPECT_EQ(e.GetFirstAttribute(), attribute);
}

// Nodes freed on one thread and reused on another, and kept by threads that end: trees built on
// some threads and destroyed on others stay whole and come back identical.
TEST(ZeXMLElementTest, TreesMoveBetweenThreads)
{
    const auto build = []
    {
        auto* root = new ZeXMLElement(ZeString("r"));
        for (int i = 0; i < 3000; ++i)
        {
            ZeXMLElement* e = root->AddSubItem(ZeString("e"));
            e->SetAttribute("i", i);
            e->SetAttribute("t", ZeVariant(ZeString("text")));
        }
        return root;
    };
    std::unique_ptr<ZeXMLElement> reference(build());
    std::vector<std::unique_ptr<ZeXMLElement>> trees(8);
    {
        std::vector<std::thread> builders;
        for (int t = 0; t < 4; ++t)
            builders.emplace_back(
                [&, t]
                {
                    // Build two, destroy one here and build again from the freed nodes.
                    std::unique_ptr<ZeXMLElement> scratch(build());
                    trees[2 * t].reset(build());
                    scratch.reset();
                    trees[2 * t + 1].reset(build());
                });
        for (std::thread& b : builders)
            b.join();
    }
    {
        // Half the trees are destroyed on other threads, then those threads end.
        std::vector<std::thread> destroyers;
        for (int t = 0; t < 4; ++t)
            destroyers.emplace_back([&, t] { trees[2 * t].reset(); });
        for (std::thread& d : destroyers)
            d.join();
    }
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ(trees[2 * t + 1]->Compare(*reference), 0);
        trees[2 * t].reset(build());
        EXPECT_EQ(trees[2 * t]->Compare(*reference), 0);
    }
}

namespace
{
/// Builds a tree of count elements (the root and its descendants, nested a few levels) on the
/// heap, each with an attribute, and collects where its elements lie.
std::unique_ptr<ZeXMLElement> BuildCounted(int count, std::set<const void*>* where)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("r"));
    ZeXMLElement* parent = root.get();
    for (int i = 1; i < count; ++i)
    {
        ZeXMLElement* e = parent->AddSubItem(ZeString("e"));
        e->SetAttribute("i", i);
        if (where != nullptr)
            where->insert(e);
        parent = i % 7 == 0 ? root.get() : e;
    }
    if (where != nullptr)
        where->insert(root.get());
    return root;
}
} // namespace

// A thread keeps the nodes it frees; when it ends they go back to the pools, and the next thread
// to build a tree gets exactly those nodes back (also when the tree was built on a third thread).
TEST(ZeXMLElementTest, NodesKeptByAnEndedThreadServeTheNextThread)
{
    constexpr int kCount = 2000;
    for (const bool destroyElsewhere : {false, true})
    {
        SCOPED_TRACE(destroyElsewhere ? "built and destroyed on two threads" : "built and destroyed on one thread");
        std::set<const void*> freed;
        std::unique_ptr<ZeXMLElement> tree;
        std::thread([&] { tree = BuildCounted(kCount, &freed); }).join();
        ASSERT_EQ(freed.size(), size_t(kCount));
        if (destroyElsewhere)
            std::thread([&] { tree.reset(); }).join();
        else
        {
            std::set<const void*> scratchNodes;
            // Built, destroyed and built again on one thread: its own freed nodes come back.
            std::thread(
                [&]
                {
                    tree.reset();
                    freed.clear();
                    auto again = BuildCounted(kCount, &freed);
                    std::unique_ptr<ZeXMLElement> scratch = BuildCounted(kCount, &scratchNodes);
                    scratch.reset();
                    again.reset();
                })
                .join();
        }
        std::set<const void*> reused;
        std::unique_ptr<ZeXMLElement> next;
        std::thread([&] { next = BuildCounted(kCount, &reused); }).join();
        ASSERT_EQ(reused.size(), size_t(kCount));
        int foreign = 0;
        for (const void* node : reused)
            foreign += freed.count(node) == 0 ? 1 : 0;
        EXPECT_EQ(foreign, 0);
        EXPECT_EQ(next->Compare(*BuildCounted(kCount, nullptr)), 0);
    }
}

namespace
{
/// An attached object that counts how many of its kind are alive.
class CountedObject final : public ZeObject
{
public:
    explicit CountedObject(int& alive) noexcept
        : m_alive(alive)
    {
        ++m_alive;
    }
    ~CountedObject() override { --m_alive; }

private:
    int& m_alive;
};
} // namespace

// Destroying, clearing or emptying a tree deletes every owned attached object in it and none that
// is only borrowed, at every level.
TEST(ZeXMLElementTest, TakingATreeApartDeletesItsOwnedObjects)
{
    int alive = 0;
    CountedObject borrowed(alive);
    const auto build = [&]
    {
        auto root = std::make_unique<ZeXMLElement>(ZeString("r"));
        for (int i = 0; i < 3; ++i)
        {
            ZeXMLElement* e = root->AddSubItem(ZeString("e"));
            e->AttachObject(new CountedObject(alive), true);
            e->SetAttribute("a", i);
            ZeXMLElement* leaf = e->AddSubItem(ZeString("leaf"));
            leaf->AttachObject(i == 1 ? static_cast<ZeObject*>(&borrowed) : new CountedObject(alive), i != 1);
            leaf->AddSubItem(ZeString("deeper"))->AttachObject(new CountedObject(alive), true);
        }
        return root;
    };
    std::unique_ptr<ZeXMLElement> tree = build();
    EXPECT_EQ(alive, 1 + 8);
    tree.reset();
    EXPECT_EQ(alive, 1);

    tree = build();
    tree->AttachObject(new CountedObject(alive), true);
    tree->Clear();
    EXPECT_EQ(alive, 2); // Clear keeps the element's own object
    EXPECT_EQ(tree->GetSubItemCount(), 0);
    EXPECT_EQ(tree->GetAttributeCount(), 0);
    tree->SetAttribute("x", 1);
    tree->AddSubItem(ZeString("again"))->AttachObject(new CountedObject(alive), true);
    EXPECT_EQ(tree->GetSubItemCount(), 1);
    tree->RemoveAllSubItems();
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(tree->GetFirstSubItem(), nullptr);
    EXPECT_EQ(tree->GetAttributeCount(), 1);
    tree.reset();
    EXPECT_EQ(alive, 1);
}

namespace
{
/// Every element and attribute node of a tree.
void CollectNodes(ZeXMLElement& root, std::set<const void*>& nodes)
{
    ZeXMLTreeIterator walk(root);
    while (walk.Next())
    {
        nodes.insert(walk.GetCurrent());
        for (const ZeXMLAttribute* a = walk.GetCurrent()->GetFirstAttribute(); a != nullptr; a = a->GetNext())
            nodes.insert(a);
    }
}

/// A tree of count elements, each with one attribute, nested a few levels.
std::unique_ptr<ZeXMLElement> BuildWithAttributes(int count)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("r"));
    root->SetAttribute("i", 0);
    ZeXMLElement* parent = root.get();
    for (int i = 1; i < count; ++i)
    {
        ZeXMLElement* e = parent->AddSubItem(ZeString("e"));
        e->SetAttribute("i", i);
        parent = i % 5 == 0 ? root.get() : e;
    }
    return root;
}

/// An attached object that owns a tree of its own, destroyed with it.
class TreeHolder final : public ZeObject
{
public:
    explicit TreeHolder(std::unique_ptr<ZeXMLElement> tree) noexcept
        : m_tree(std::move(tree))
    {
    }

private:
    std::unique_ptr<ZeXMLElement> m_tree;
};
} // namespace

// An attached object deleted while its tree is taken apart may destroy a tree of its own (more
// nodes than a thread keeps in one chain): every node of both trees comes back exactly once, to the
// next thread once the destroying thread has ended.
TEST(ZeXMLElementTest, AnAttachedObjectMayDestroyATreeOfItsOwn)
{
    std::set<const void*> freed;
    constexpr int kHolders = 6;
    constexpr int kElements = 1000 + 300 * kHolders;
    std::thread(
        [&]
        {
            std::unique_ptr<ZeXMLElement> tree = BuildWithAttributes(1000);
            int seen = 0;
            ZeXMLTreeIterator walk(*tree);
            while (walk.Next())
            {
                if (walk.GetCurrent() == tree.get() || ++seen % 150 != 0)
                    continue;
                std::unique_ptr<ZeXMLElement> own = BuildWithAttributes(300);
                CollectNodes(*own, freed);
                walk.GetCurrent()->AttachObject(new TreeHolder(std::move(own)), true);
            }
            CollectNodes(*tree, freed);
            tree.reset();
        })
        .join();
    ASSERT_EQ(freed.size(), size_t(2 * kElements));
    std::thread(
        [&]
        {
            std::unique_ptr<ZeXMLElement> next = BuildWithAttributes(kElements);
            std::set<const void*> reused;
            CollectNodes(*next, reused);
            EXPECT_EQ(reused.size(), freed.size());
            EXPECT_TRUE(reused == freed);
            EXPECT_EQ(next->Compare(*BuildWithAttributes(kElements)), 0);
        })
        .join();
}

// Destroying a tree gives back everything its elements and attributes own on the heap: names too
// long to share, long texts and buffers, at every level.
TEST(ZeXMLElementTest, DestroyingATreeKeepsNothingOnTheHeap)
{
    std::string longText(200, 'n');
    const ZeString longName = ZeString::FromLatin1(longText.c_str());
    const auto buildAndDestroy = [&]
    {
        ZeXMLElement root(ZeString("r"));
        for (int i = 0; i < 40; ++i)
        {
            ZeXMLElement* e = root.AddSubItem(longName);
            e->SetAttribute(ZeHashedString(longName), ZeVariant(longName));
            e->SetValue(ZeVariant(ZeString::FromLatin1(longText.c_str())));
            ZeXMLElement* leaf = e->AddSubItem(ZeString("leaf"));
            leaf->SetBuffer(longText.data(), static_cast<int64_t>(longText.size()), false);
            leaf->SetAttribute("wide", ZeVariant(ZeString::FromUTF16(u"\u00C9l\u00E9ment with a long wide text")));
        }
    };
    // One round holds well over 20 KB, and the smallest part leaked per element would add 8 KB a
    // round, 400 KB over the rounds; a few KB is what the allocator's and the pools' own
    // bookkeeping may take once, depending on what the tests before this one left.
    EXPECT_LT(HeapGrowthOver(50, buildAndDestroy), 16 * 1024);
}

// Long texts of a tree lie in pool blocks, given back block by block when the tree dies: texts from
// several fillers and threads, interleaved element by element, and copies that outlive the tree.
TEST(ZeXMLElementTest, DestroyingATreeGivesBackTextsOfInterleavedPoolBlocks)
{
    const auto text = [](int i) { return "a pooled text, longer than fits inline, number " + std::to_string(i); };
    constexpr int kElements = 300;
    // Texts made on another thread by its own filler, which lets go of its block when it ends.
    std::vector<ZeVariant> fromThread;
    std::thread(
        [&]
        {
            for (int i = 0; i < 2 * kElements; ++i)
            {
                const std::string t = text(i);
                fromThread.push_back(
                    ZeVariant::FromLatin1(t.data(), static_cast<int32_t>(t.size()), ZeTextPool::ForThread()));
            }
        })
        .join();
    ZeTextPool first;
    ZeTextPool second;
    const auto value = [&](int i, int source)
    {
        if (source == 2)
            return fromThread[static_cast<size_t>(i)];
        const std::string t = text(i);
        return ZeVariant::FromLatin1(t.data(), static_cast<int32_t>(t.size()), source == 0 ? first : second);
    };
    std::vector<std::pair<int, ZeVariant>> kept;
    {
        ZeXMLElement root(ZeString("root"));
        ZeXMLElement* group = nullptr;
        for (int i = 0; i < kElements; ++i)
        {
            if (i % 10 == 0)
                group = root.AddSubItem(ZeString("group"));
            ZeXMLElement* e = group->AddSubItem(ZeString("item"));
            e->SetValue(value(i, i % 3));
            e->SetAttribute("a", value(kElements + i, (i / 2) % 3));
            e->SetAttribute("b", ZeVariant(int32_t(i)));
            if (i % 7 == 0)
                kept.emplace_back(i, e->GetValue());
        }
        fromThread.clear();
        EXPECT_EQ(root.GetSubItemCount(), kElements / 10);
    }
    for (const auto& [i, v] : kept)
        EXPECT_EQ(XMLElementUtf8(v.ToString()), text(i));
    // The fillers start their blocks again over the dead texts and keep the copies whole.
    std::vector<ZeVariant> again;
    for (int i = 0; i < 2 * kElements; ++i)
        again.push_back(value(i, i % 2));
    for (const auto& [i, v] : kept)
        EXPECT_EQ(XMLElementUtf8(v.ToString()), text(i));
    for (int i = 0; i < 2 * kElements; ++i)
        EXPECT_EQ(XMLElementUtf8(again[static_cast<size_t>(i)].ToString()), text(i));
}

// Loading and destroying a tree of long texts again and again keeps the heap where it was.
TEST(ZeXMLElementTest, LoadingAndDestroyingTreesOfPooledTextsKeepsTheHeapLevel)
{
    std::string document = "<root>";
    for (int i = 0; i < 400; ++i)
        document += "<e a=\"a long attribute value that goes to the pool " + std::to_string(i) +
                    "\">an element value long enough for the pool " + std::to_string(i) + "</e>";
    document += "</root>";
    const auto loadAndDestroy = [&]
    {
        std::string bytes = document;
        ZeMemoryStream memory;
        memory.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZeXMLElement e;
        e.LoadXML(memory);
        ASSERT_EQ(e.GetSubItemCount(), 400);
    };
    // One round holds about 40 KB of pooled texts: blocks kept alive would show many times over.
    EXPECT_LT(HeapGrowthOver(100, loadAndDestroy), 1024);
}

// A stored tree read back builds its text attributes and sub-items the quick way where it can and
// the general way where it cannot: texts on either side of the inline room and of the two-move
// copy, texts too long for the pool, names too long to be shared, pool blocks that fill up and
// thread caches that run dry in the middle of the load. Every text comes back whole, and loading
// and destroying the tree again and again keeps the heap where it was.
TEST(ZeXMLElementTest, StoredTextAttributesOfEveryKindLoadWholeAndDieWithoutALeak)
{
    const int32_t lengths[] = {
        0, 1, 7, 8, 15, 16, 23, 24, 25, 31, 32, 33, 64, ZeTextPool::kLongestPooled, ZeTextPool::kLongestPooled + 1};
    const auto text = [](int32_t length, int seed)
    {
        std::string bytes(static_cast<size_t>(length), ' ');
        for (int32_t i = 0; i < length; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(0x21 + (i * 5 + seed * 11) % 0x5D);
        return bytes;
    };
    const std::string longName(200, 'n'); // longer than any shared name
    // About 600 elements of 17 attributes: several pool blocks and node cache refills.
    constexpr int kElements = 600;
    ZeXMLElement tree(ZeString("root"));
    for (int i = 0; i < kElements; ++i)
    {
        ZeXMLElement* e = tree.AddSubItem(ZeString::FromLatin1(i % 50 == 7 ? longName.c_str() : "entry"));
        for (size_t k = 0; k < std::size(lengths); ++k)
        {
            // The longest texts only now and then, so that the tree stays small.
            if (lengths[k] > 64 && i % 40 != 0)
                continue;
            const std::string t = text(lengths[k], i + static_cast<int>(k));
            e->SetAttribute(ZeString::FromLatin1(("a" + std::to_string(k)).c_str()),
                            ZeVariant::FromLatin1(t.data(), static_cast<int32_t>(t.size())));
        }
        e->SetAttribute(ZeString::FromLatin1((longName + "x").c_str()), ZeVariant(ZeString("owned name")));
        e->SetAttribute("number", ZeVariant(int32_t(i)));
    }
    ZeMemoryStream stored;
    tree.SaveToStream(stored, false);
    const auto load = [&](ZeXMLElement& loaded)
    {
        ZeMemoryStream reader;
        reader.AttachBuffer(stored.GetData(), stored.GetSize());
        loaded.LoadFromStream(reader);
    };
    {
        ZeXMLElement loaded;
        load(loaded);
        ASSERT_EQ(loaded.Compare(tree), 0);
        int i = 0;
        for (const ZeXMLElement* e = loaded.GetFirstSubItem(); e != nullptr; e = e->GetNext(), ++i)
        {
            ASSERT_EQ(XMLElementUtf8(e->GetName()), i % 50 == 7 ? longName : "entry");
            for (size_t k = 0; k < std::size(lengths); ++k)
            {
                if (lengths[k] > 64 && i % 40 != 0)
                    continue;
                const ZeXMLAttribute* a = e->FindAttribute(ZeString::FromLatin1(("a" + std::to_string(k)).c_str()));
                ASSERT_NE(a, nullptr);
                const ZeTextRef ref = a->GetValue().GetTextRef();
                ASSERT_NE(ref.narrow, nullptr);
                ASSERT_EQ(std::string(ref.narrow, static_cast<size_t>(ref.length)),
                          text(lengths[k], i + static_cast<int>(k)));
                EXPECT_EQ(ref.narrow[ref.length], 0);
            }
            EXPECT_EQ(XMLElementUtf8(e->GetAttributeString(ZeString::FromLatin1((longName + "x").c_str()), ZeString())),
                      "owned name");
        }
        ASSERT_EQ(i, kElements);
    }
    const auto loadAndDestroy = [&]
    {
        ZeXMLElement loaded;
        load(loaded);
        ASSERT_EQ(loaded.GetSubItemCount(), kElements);
    };
    // One round holds well over 100 KB, with owned names and texts of their own blocks: a leak of
    // any part would show many times over.
    EXPECT_LT(HeapGrowthOver(30, loadAndDestroy), 1024);
}

// ---- Buffers --------------------------------------------------------------------------------------

TEST(ZeXMLElementTest, GetBufferModes)
{
    ZeXMLElement e;
    uint8_t data[10];
    for (int i = 0; i < 10; ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    e.SetBuffer(data, 10, false);

    uint8_t block[16];
    std::memset(block, 0xEE, sizeof block);
    ZeExpectFailure([&] { e.GetBuffer(block, 16, false, 0); }, "Value doesn't have correct format.", 0);

    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(e.GetBuffer(block, 16, false, 1), 10);
    EXPECT_EQ(block[9], 10);
    EXPECT_EQ(block[10], 0xEE);
    EXPECT_EQ(block[15], 0xEE);

    EXPECT_EQ(e.GetBuffer(block, 16, false, 2), 10);
    EXPECT_EQ(block[10], 0);
    EXPECT_EQ(block[15], 0);

    EXPECT_EQ(e.GetBuffer(block, 4, false, 0), 4);
    EXPECT_EQ(block[3], 4);
}

TEST(ZeXMLElementTest, EmptyAndDamagedBuffers)
{
    ZeXMLElement e;
    uint8_t data[1] = {7};
    e.SetBuffer(data, 0, false);
    EXPECT_EQ(e.GetValue().GetType(), ZeVariantType::Text);
    uint8_t block[8];
    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(e.GetBuffer(block, 8, false, 2), 0);
    EXPECT_EQ(block[7], 0);

    // A number is no buffer: mode 0 passes the failure on, other modes zero the block.
    e.SetValue(5);
    EXPECT_THROW(e.GetBuffer(block, 8, false, 0), ZeException);
    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(e.GetBuffer(block, 8, false, 1), 0);
    EXPECT_EQ(block[0], 0);
}

TEST(ZeXMLElementTest, BuffersThroughStreamsAndTextForms)
{
    const std::string payload(300, 'q');
    ZeXMLElement e;
    ZeTestMemoryReader source("xx" + payload);
    source.Seek(2, ZeSeekOrigin::Begin);
    e.SetBufferFromStream(source, true);
    EXPECT_TRUE(e.GetValue().IsCompressed());

    ZeMemoryStream out;
    e.GetBufferToStream(out, false);
    EXPECT_EQ(out.GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetData()), static_cast<size_t>(out.GetSize())), "xx" + payload);

    // The text form of a compressed buffer gives the bytes back only with the compressed flag.
    ZeXMLElement text;
    text.SetValue(e.GetValue().ToString());
    ZeMemoryStream unpacked, packed;
    text.GetBufferToStream(unpacked, true);
    text.GetBufferToStream(packed, false);
    EXPECT_EQ(unpacked.GetSize(), 302);
    EXPECT_NE(packed.GetSize(), 302);

    // Without "$" a text is hexadecimal pairs.
    text.SetValue(ZeString("41424344"));
    uint8_t block[4];
    EXPECT_EQ(text.GetBuffer(block, 4, false, 0), 4);
    EXPECT_EQ(std::memcmp(block, "ABCD", 4), 0);
}

// ---- Walkers --------------------------------------------------------------------------------------

TEST(ZeXMLElementTest, TreeIteratorWalksPreOrder)
{
    ZeXMLElement single(ZeString("only"));
    ZeXMLTreeIterator one(single);
    EXPECT_EQ(one.GetDepth(), 1);
    ASSERT_TRUE(one.Next());
    EXPECT_EQ(one.GetCurrent(), &single);
    EXPECT_FALSE(one.Next());
    EXPECT_EQ(one.GetCurrent(), nullptr);

    SmallTree t;
    std::string order;
    for (ZeXMLTreeIterator it(t.root); it.Next();)
        order += XMLElementUtf8(it.GetCurrent()->GetName()) + " ";
    EXPECT_EQ(order, "root A A1 B ");
}

TEST(ZeXMLElementTest, TreeIteratorContinuesWithReplacedSubItems)
{
    SmallTree t;
    ZeXMLTreeIterator it(t.root);
    ASSERT_TRUE(it.Next());
    ASSERT_TRUE(it.Next());
    ASSERT_EQ(it.GetCurrent(), t.a);
    t.a->RemoveAllSubItems();
    t.a->AddSubItem(ZeString("N1"));
    t.a->AddSubItem(ZeString("N2"));
    it.RestartSubItems();
    std::string order;
    while (it.Next())
        order += XMLElementUtf8(it.GetCurrent()->GetName()) + " ";
    EXPECT_EQ(order, "N1 N2 B ");
}

TEST(ZeXMLElementTest, SubItemIterator)
{
    ZeXMLElement e;
    for (const char* name : {"x", "y", "x", "xy"})
        e.AddSubItem(ZeString::FromLatin1(name));

    ZeXMLSubItemIterator it;
    it.Start(e, ZeString("nothing"));
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetCurrent(), nullptr);

    it.Start(e, ZeString("X"));
    int count = 0;
    while (it.Next())
        ++count;
    EXPECT_EQ(count, 2);

    it.Start(e, ZeString("x"));
    count = 0;
    while (it.NextWithPrefix())
        ++count;
    EXPECT_EQ(count, 3);

    // Removing while walking: the sibling that followed is examined next.
    it.Start(e, ZeString("x"));
    while (it.Next())
        it.RemoveCurrent();
    EXPECT_EQ(e.GetSubItemCount(), 2);
    EXPECT_EQ(XMLElementUtf8(e.GetFirstSubItem()->GetName()), "y");
}

// ---- Bulk operations ------------------------------------------------------------------------------

TEST(ZeXMLElementTest, SortSubItemsIsStable)
{
    ZeXMLElement e;
    const char* keys[] = {"b", "A", "a", "c", "B"};
    for (int i = 0; i < 5; ++i)
    {
        ZeXMLElement* item = e.AddSubItem(ZeString::FromInteger(i));
        item->SetAttribute("key", ZeString::FromLatin1(keys[i]));
    }
    e.AddSubItem(ZeString("nokey"));
    e.SortSubItems(ZeString("key"));
    std::string order;
    for (const ZeXMLElement& item : e.GetSubItemList())
        order += XMLElementUtf8(item.GetName()) + " ";
    EXPECT_EQ(order, "nokey 1 2 0 4 3 ");
    EXPECT_EQ(e.GetLastSubItem()->GetNext(), nullptr);
    EXPECT_EQ(e.GetFirstSubItem()->GetPrev(), nullptr);
}

TEST(ZeXMLElementTest, InheritAttributes)
{
    SmallTree t;
    t.root.SetAttribute("top", 1);
    t.a->SetAttribute("mid", ZeString("m"));
    t.a1->SetAttribute("mid", ZeString("own"));
    t.root.InheritAttributes(false);
    EXPECT_FALSE(t.b->HasAttribute("top"));
    EXPECT_EQ(XMLElementUtf8(t.a1->GetAttributeString("mid", ZeString())), "own");

    t.root.InheritAttributes(true);
    EXPECT_EQ(XMLElementUtf8(t.a1->GetAttributeString("top", ZeString())), "1");
    EXPECT_EQ(t.a1->GetRequiredAttribute("top").GetType(), ZeVariantType::Text);
    EXPECT_TRUE(t.b->HasAttribute("top"));
}

TEST(ZeXMLElementTest, NameTransformations)
{
    ZeXMLElement e(ZeString("Root"));
    e.SetAttribute("Big", 1);
    e.AddSubItem(ZeString("Kid"));
    e.MakeNamesLower();
    EXPECT_EQ(XMLElementUtf8(e.GetName()), "root");
    EXPECT_TRUE(e.HasAttribute("big"));
    EXPECT_EQ(XMLElementUtf8(ZeString(e.GetFirstAttribute()->GetName().Text())), "big");
    EXPECT_EQ(XMLElementUtf8(e.GetFirstSubItem()->GetName()), "kid");

    ZeXMLElement p(ZeString("p"));
    p.SetAttribute("width", 1);
    p.SetAttribute("hv_width", 2);
    p.SetAttribute("hv_", 3);
    p.AddSubItem(ZeString("hv_item"));
    p.AddSubItem(ZeString("item"));
    p.StripNamePrefix(ZeString("HV_"));
    EXPECT_EQ(p.GetAttributeCount(), 1);
    EXPECT_EQ(p.GetRequiredAttribute("width").ToInt(), 2);
    EXPECT_EQ(p.GetSubItemCount(), 1);
    EXPECT_EQ(XMLElementUtf8(p.GetFirstSubItem()->GetName()), "item");
}

TEST(ZeXMLElementTest, GroupPrefixed)
{
    ZeXMLElement e(ZeString("e"));
    e.SetAttribute("hv_a", 1);
    e.SetAttribute("b", 2);
    e.AddSubItem(ZeString("hv_kid"))->AddSubItem(ZeString("deep"));
    e.GroupPrefixed(ZeString("hv_"), ZeString("group"), false);
    ZeXMLElement* group = e.GetLastSubItem();
    EXPECT_EQ(XMLElementUtf8(group->GetName()), "group");
    EXPECT_EQ(group->GetAttributeCount(), 1);
    EXPECT_EQ(group->GetRequiredAttribute("a").ToInt(), 1);
    ASSERT_EQ(group->GetSubItemCount(), 1);
    EXPECT_EQ(XMLElementUtf8(group->GetFirstSubItem()->GetName()), "kid");
    EXPECT_EQ(group->GetFirstSubItem()->GetSubItemCount(), 1);

    ZeXMLElement before;
    before.Assign(e);
    e.GroupPrefixed(ZeString("hv_"), ZeString("GROUP"), true);
    EXPECT_EQ(e.Compare(before), 0);
}

TEST(ZeXMLElementTest, CountsWithFilters)
{
    ZeXMLElement e;
    const char* pairs[][2] = {{"Piano", "Soft"}, {"Organ", "Loud"}, {"Grand piano", "Bright"}};
    for (const auto& pair : pairs)
    {
        ZeXMLElement* p = e.AddSubItem(ZeString("preset"))->AddSubItem(ZeString("preset"));
        p->SetAttribute("name", ZeString::FromLatin1(pair[0]));
        p->SetAttribute("tag", ZeString::FromLatin1(pair[1]));
    }
    ZeSearchFilter piano, loud;
    piano.Parse(ZeString("piano"));
    loud.Parse(ZeString("loud"));
    EXPECT_EQ(e.CountMatchingRecursive(ZeString("preset"), ZeString("name"), piano), 2);
    // The outer presets have no name: the empty text matches only an empty filter.
    EXPECT_EQ(e.CountMatchingRecursive(ZeString("preset"), ZeString("name"), ZeSearchFilter()), 6);
    EXPECT_EQ(e.CountMatchingPairRecursive(ZeString("preset"), ZeString("name"), ZeString("tag"), loud), 1);
    EXPECT_EQ(e.CountMatchingEitherRecursive(ZeString("preset"), ZeString("name"), piano, ZeString("tag"), loud), 3);
}

TEST(ZeXMLElementTest, RemoveDuplicateSubItems)
{
    ZeXMLElement e;
    for (const char* name : {"a", "b", "A", "c", "b"})
        e.AddSubItem(ZeString::FromLatin1(name));
    e.RemoveDuplicateSubItems();
    std::string order;
    for (const ZeXMLElement& item : e.GetSubItemList())
        order += XMLElementUtf8(item.GetName());
    EXPECT_EQ(order, "abc");
}

TEST(ZeXMLElementTest, RandomCombine)
{
    // An empty source costs one draw and changes at most the value.
    ZeXMLElement target(ZeString("t"));
    target.AddSubItem(ZeString("keep"));
    ZeXMLElement empty;
    ZeGlobalRandom::SetState(12345);
    const uint64_t expected = ZeGlobalRandom::Advance(12345);
    target.RandomCombine(empty, true);
    EXPECT_EQ(ZeGlobalRandom::GetState(), expected);
    EXPECT_EQ(target.GetSubItemCount(), 1);

    // The source is consumed: every matched sub-item is taken out of it.
    ZeXMLElement source(ZeString("s"));
    source.AddSubItem(ZeString("keep"))->SetAttribute("x", 1);
    source.AddSubItem(ZeString("extra"));
    source.SetAttribute("a", 1);
    target.RandomCombine(source, true);
    EXPECT_EQ(source.CountSubItems(ZeString("keep")), 0);
    EXPECT_EQ(target.CountSubItems(ZeString("keep")), 1);
}

// ---- Entities and names ---------------------------------------------------------------------------

TEST(ZeXMLElementTest, EntitiesEscapeAndUnescape)
{
    ZeXMLEntities cached;
    cached.BuildCache();
    const ZeXMLEntities& shared = ZeXMLEntities::GetShared();
    const ZeString text = XMLElementU(u"a&b<c>d'e\"f\ng\u0100");
    for (const ZeXMLEntities* table : {static_cast<const ZeXMLEntities*>(&cached), &shared})
    {
        EXPECT_EQ(XMLElementUtf8(table->Escape(text)),
                  XMLElementUtf8(XMLElementU(u"a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g\u0100")));
        EXPECT_EQ(XMLElementUtf8(table->Unescape(table->Escape(text))), XMLElementUtf8(text));
        EXPECT_TRUE(table->Escape(ZeString()).IsEmpty());
    }
    EXPECT_EQ(XMLElementUtf8(EscapeXMLText(ZeString("<"))), "&lt;");

    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;lt;", "&lt;"}, {"&AMP;", "&"},         {"&Quot;x", "\"x"},   {"&zz;", "&zz;"},
        {"&#65;", "A"},       {"&#10;", "\n"},        {"&ltx", "<"},        {"&lt", "<"},
        {"&", "&"},           {"a&b", "a&b"},         {"&&amp;", "&&"},     {"&apos;&gt;", "'>"},
        {"&#101;", "e"},      {"&#x65;&#X65;", "ee"}, {"&#101x", "&#101x"}, {"&#10x", "\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(XMLElementUtf8(shared.Unescape(ZeString::FromLatin1(c.in))), c.out);
    }
}

TEST(ZeXMLElementTest, NameEscapesReadBack)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* written;
    } cases[] = {
        {u"plain_Name-1.x:y", u"plain_Name-1.x:y"},
        {u"my item", u"my_x0020_item"},
        {u"1st", u"_x0031_st"},
        {u"?", u"_x003F_"},
        {u"a=b/c", u"a_x003D_b_x002F_c"},
        {u"a_x0041_b", u"a_x005F_x0041_b"},
        {u"\u00E9t\u00E9", u"\u00E9t\u00E9"},
        {u"x\uFEFF", u"x_xFEFF_"},
        {u"\U00010000z", u"\U00010000z"},
        {u"a&b", u"a_x0026_b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(XMLElementUtf8(XMLElementU(c.name)));
        EXPECT_EQ(XMLElementUtf8(ZeXMLEscapeName(XMLElementU(c.name))), XMLElementUtf8(XMLElementU(c.written)));
        EXPECT_EQ(XMLElementUtf8(ZeXMLUnescapeName(ZeXMLEscapeName(XMLElementU(c.name)))),
                  XMLElementUtf8(XMLElementU(c.name)));
    }
}

// ---- Stored forms in files ------------------------------------------------------------------------

TEST(ZeXMLElementTest, SaveToFileAndLoadBack)
{
    ZeTestFolder folder;
    ZeXMLElement tree(ZeString("settings"));
    tree.SetAttribute("FPS", 50);
    tree.AddSubItem(ZeString("window"))->SetValue(ZeString("main view"));
    for (bool compress : {false, true})
    {
        SCOPED_TRACE(compress);
        tree.SaveToFile(folder.ZePath("s.xml"), compress);
        ZeXMLElement loaded;
        loaded.LoadFromFile(folder.ZePath("s.xml"));
        EXPECT_EQ(XMLElementUtf8(loaded.GetName()), "settings");
        EXPECT_EQ(loaded.GetRequiredAttribute("fps").ToInt(), 50);
        EXPECT_EQ(XMLElementUtf8(loaded.GetRequiredSubItem(ZeString("window"))->GetValue().ToString()), "main view");
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"s.xml"});
}

TEST(ZeXMLElementTest, FailedSaveKeepsTheOldFile)
{
    // XML text refuses empty names (the ZBL form stores them).
    struct XMLForm
    {
        XMLForm() { ZeXMLElement::SetDisableZBL(true); }
        ~XMLForm() { ZeXMLElement::SetDisableZBL(false); }
    } xmlForm;
    ZeTestFolder folder;
    const std::string old = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<old/>\n";
    ZeWriteTestFile(folder.Path("s.xml"), old);
    ZeXMLElement tree(ZeString("new"));
    tree.AddSubItem(ZeString());
    ZeExpectFailure([&] { tree.SaveToFile(folder.ZePath("s.xml"), false); }, "XML entity cannot have empty name.", 0);
    EXPECT_EQ(ZeReadTestFile(folder.Path("s.xml")), old);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"s.xml"});
}

TEST(ZeXMLElementTest, LoadingRefusesMissingFilesAndUnknownData)
{
    ZeTestFolder folder;
    ZeXMLElement e(ZeString("keep"));
    try
    {
        e.LoadFromFile(folder.ZePath("missing.xml"));
        ADD_FAILURE() << "a missing file loaded";
    }
    catch (const ZeException& ex)
    {
        EXPECT_EQ(ex.GetCode(), 257);
        EXPECT_NE(XMLElementUtf8(ex.GetMessage()).find("could not be opened"), std::string::npos);
    }

    // Data that is no stored tree is an error, never an empty tree.
    for (const std::string& bytes :
         {std::string(), std::string("hello\n"), std::string("\x01\x02\x03", 3), std::string("<!-- nothing -->")})
    {
        ZeTestMemoryReader stream(bytes);
        EXPECT_THROW(e.LoadFromStream(stream), ZeException);
    }
}

// ---- Store convention -----------------------------------------------------------------------------

namespace
{
// A Store routine in the framework's style: one routine both ways, defaults left out of the file.
struct Window
{
    int32_t width = 640;
    ZeString title{"untitled"};

    void Store(ZeStoreContext& context)
    {
        ZeXMLElement& e = *context.element;
        if (context.IsSaving())
        {
            if (width != 640)
                e.SetAttribute("Width", width);
            else
                e.RemoveAttribute("Width");
            e.FindOrAddSubItem(ZeString("Title"))->SetValue(title);
            return;
        }
        if (e.HasAttribute("Width"))
            width = e.GetAttribute().ToInt();
        if (e.HasSubItem(ZeString("Title")))
            title = e.GetSubItem()->GetValue().ToString();
    }
};
} // namespace

TEST(ZeXMLElementTest, StoreContextLoadsAndSavesWithOneRoutine)
{
    ZeXMLElement element(ZeString("window"));
    Window saved;
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    saved.Store(save);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    saved.width = 800;
    saved.title = ZeString("Main");
    saved.Store(save);
    EXPECT_EQ(element.GetAttributeCount(), 1);

    Window loaded;
    ZeStoreContext load{0, &element};
    EXPECT_FALSE(load.IsSaving());
    loaded.Store(load);
    EXPECT_EQ(loaded.width, 800);
    EXPECT_EQ(XMLElementUtf8(loaded.title), "Main");
}

TEST(ZeXMLElementTest, TreesOfAnyDepthAreCopiedComparedSavedAndDestroyed)
{
    // Far deeper than the readers accept, as code may build it: every walk here must get by
    // without a stack frame per level.
    constexpr int kLevels = 200000;
    ZeXMLElement* deep = new ZeXMLElement(ZeString("root"));
    ZeXMLElement* last = deep;
    for (int i = 0; i < kLevels; ++i)
        last = last->AddSubItem(ZeString("n"));
    last->SetValue(ZeString("bottom"));
    deep->AddSubItem(ZeString("after"));

    ZeXMLElement copy;
    copy.Assign(*deep);
    EXPECT_EQ(copy.Compare(*deep), 0);
    ZeXMLElement* copied = copy.GetFirstSubItem();
    while (copied->GetFirstSubItem() != nullptr)
        copied = copied->GetFirstSubItem();
    EXPECT_EQ(XMLElementUtf8(copied->GetValue().ToString()), "bottom");
    EXPECT_EQ(XMLElementUtf8(copy.GetLastSubItem()->GetName()), "after");
    copied->SetValue(ZeString("changed"));
    EXPECT_NE(copy.Compare(*deep), 0);

    // The recursive search walks the whole depth before it reaches the sub-item after it.
    ASSERT_TRUE(deep->HasSubItemRecursive(ZeString("after")));
    EXPECT_EQ(deep->GetSubItem(), deep->GetLastSubItem());
    EXPECT_FALSE(deep->HasSubItemRecursive(ZeString("missing")));

    ZeMemoryStream stored;
    ZeExpectFailure([&] { deep->SaveToStream(stored, false); }, "XML tree is nested too deeply.", 0);
    ZeExpectFailure([&] { deep->SaveXML(stored, false, false); }, "XML tree is nested too deeply.", 0);
    EXPECT_EQ(stored.GetSize(), 0);

    ZeXMLElement merged(ZeString("m"));
    merged.Merge(*deep);
    merged.RemoveAllSubItems();
    copy.Clear();
    delete deep;
}

// ---- Names ----------------------------------------------------------------------------------------

// Names are shared between elements when the name table takes them and kept by the element
// otherwise (long names, names beyond the table's capacity); every way of naming, renaming and
// copying keeps the exact text, case included.
TEST(ZeXMLElementTest, NamesKeepTheirTextWhetherSharedOrOwned)
{
    ZeString longName;
    for (int i = 0; i < 300; ++i)
        longName.AppendChar(static_cast<char16_t>(u'a' + i % 26));
    const ZeString wide = ZeString::FromUTF16(u"\u00C9l\u00E9ment");
    for (const ZeString& name : {ZeString("Panel"), ZeString("panel"), longName, wide})
    {
        ZeXMLElement root(name);
        EXPECT_TRUE(root.GetName() == name);
        ZeXMLElement* child = root.AddSubItem(name);
        child->SetName(child->GetName()); // renaming to its own name
        EXPECT_TRUE(child->GetName() == name);
        ZeXMLElement copy;
        copy.Assign(root);
        EXPECT_TRUE(copy.GetName() == name);
        EXPECT_TRUE(copy.GetFirstSubItem()->GetName() == name);
        EXPECT_EQ(copy.Compare(root), 0);
        copy.SetName(ZeString());
        EXPECT_TRUE(copy.GetName().IsEmpty());
    }
    EXPECT_FALSE(ZeXMLElement(ZeString("Panel")).GetName() == ZeString("panel"));

    // Many distinct names: the table fills up, later names are owned, all stay exact.
    ZeXMLElement root(ZeString("root"));
    for (int i = 0; i < 20000; ++i)
        root.AddSubItem(ZeString::FromLatin1(("distinct-name-" + std::to_string(i)).c_str()));
    int i = 0;
    for (const ZeXMLElement& e : root.GetSubItemList())
        EXPECT_TRUE(e.GetName() == ZeString::FromLatin1(("distinct-name-" + std::to_string(i++)).c_str()));
    ZeXMLElement lowered;
    lowered.Assign(root);
    lowered.AddSubItem(longName)->SetName(ZeString("MiXeD"));
    lowered.MakeNamesLower();
    EXPECT_TRUE(lowered.GetLastSubItem()->GetName() == ZeString("mixed"));
    EXPECT_TRUE(lowered.GetFirstSubItem()->GetName() == ZeString("distinct-name-0"));
}

TEST(ZeXMLElementTest, AttributeNamesKeepTheirTextWhetherSharedOrOwned)
{
    ZeString longName;
    for (int i = 0; i < 300; ++i)
        longName.AppendChar(static_cast<char16_t>(u'a' + i % 26));
    const ZeString wide = ZeString::FromUTF16(u"\u0394x\u00E9");
    for (const ZeString& name : {ZeString("Gain"), ZeString("gain"), longName, wide, ZeString()})
    {
        SCOPED_TRACE(XMLElementUtf8(name).substr(0, 8));
        auto source = std::make_unique<ZeXMLElement>(ZeString("e"));
        {
            // The name's text dies before the attributes that were given it.
            const ZeString temporary = name.LiteralData() ? ZeString::FromLatin1(name.LiteralData())
                                                          : ZeString::FromUTF16(name.WideData(), name.Length());
            source->SetAttribute(ZeHashedString(temporary), 7);
        }
        ZeXMLElement copy;
        copy.Assign(*source);
        ZeXMLAttributeList list;
        list = source->GetAttributeList();
        source.reset();
        EXPECT_TRUE(ZeString(copy.GetFirstAttribute()->GetName().Text()) == name);
        EXPECT_TRUE(ZeString(list.GetHead()->GetName().Text()) == name);
        EXPECT_EQ(copy.GetFirstAttribute()->GetName(), ZeHashedString(name));
        EXPECT_TRUE(copy.HasAttribute(ZeHashedString(name)));

        // Renaming one attribute leaves every other attribute of the old name as it was, also
        // when it renames to its own name.
        copy.GetFirstAttribute()->SetName(ZeString(copy.GetFirstAttribute()->GetName().Text()));
        EXPECT_TRUE(ZeString(copy.GetFirstAttribute()->GetName().Text()) == name);
        ZeString renamed = longName;
        renamed.Append(ZeString("-renamed"));
        list.GetHead()->SetName(renamed);
        EXPECT_TRUE(ZeString(copy.GetFirstAttribute()->GetName().Text()) == name);
        EXPECT_TRUE(list.GetHead()->GetName() == ZeHashedString(renamed));
    }
    EXPECT_FALSE(ZeHashedString(ZeString("Gain")).Text() == ZeHashedString(ZeString("gain")).Text());

    // Many distinct names: the shared names fill up, later ones are owned, all stay exact.
    ZeXMLElement root(ZeString("root"));
    for (int i = 0; i < 20000; ++i)
        root.SetAttribute(ZeHashedString(ZeString::FromLatin1(("attribute-" + std::to_string(i)).c_str())), i);
    ZeXMLElement copy;
    copy.Assign(root);
    int i = 0;
    for (const ZeXMLAttribute& a : copy.GetAttributeList())
    {
        EXPECT_TRUE(ZeString(a.GetName().Text()) == ZeString::FromLatin1(("attribute-" + std::to_string(i)).c_str()));
        EXPECT_EQ(a.GetValue().ToInt(), i++);
    }
    EXPECT_EQ(i, 20000);
}

TEST(ZeXMLElementPtrTest, AnEmptyElementIsDroppedAtTheEndOfItsScope)
{
    ZeXMLElement root(ZeString("Root"));
    root.AddSubItem(ZeString("Before"))->SetAttribute("a", 1);
    {
        ZeXMLElementPtr empty(root.AddSubItem(ZeString("Empty")));
        ZeXMLElementPtr withAttribute(root.AddSubItem(ZeString("Attribute")));
        withAttribute->SetAttribute("width", 5);
        ZeXMLElementPtr withChild(root.AddSubItem(ZeString("Parent")));
        ZeXMLElementPtr child(withChild->AddSubItem(ZeString("Child")));
        child->SetAttribute("x", 2);
        EXPECT_EQ(root.GetSubItemCount(), 4);
    }
    ASSERT_EQ(root.GetSubItemCount(), 3);
    EXPECT_EQ(root.FindSubItem(ZeString("Empty")), nullptr);
    EXPECT_NE(root.FindSubItem(ZeString("Attribute")), nullptr) << "an element with an attribute survives";
    ASSERT_NE(root.FindSubItem(ZeString("Parent")), nullptr);
    EXPECT_EQ(root.FindSubItem(ZeString("Parent"))->GetSubItemCount(), 1);
    // The neighbours are linked again around a dropped element in the middle.
    {
        ZeXMLElementPtr middle(root.FindSubItem(ZeString("Attribute")));
        middle->RemoveAttribute(ZeHashedString(ZeString("width")));
    }
    ASSERT_EQ(root.GetSubItemCount(), 2);
    EXPECT_EQ(root.GetFirstSubItem()->GetName(), "Before");
    EXPECT_EQ(root.GetFirstSubItem()->GetNext()->GetName(), "Parent");
    // Without a parent an empty pool element is destroyed; a handle reset early is empty.
    ZeXMLElementPtr loose(new ZeXMLElement(ZeString("Loose")));
    loose.Reset();
    EXPECT_EQ(loose.Get(), nullptr);
}
