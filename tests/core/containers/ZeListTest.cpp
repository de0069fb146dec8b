// Tests of ZeList: linking, unlinking with and without keep, clearing and moving nodes.
#include "core/containers/ZeList.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

struct Node : ZeListNode<Node>
{
    Node(int value, int& deaths)
        : value(value)
        , deaths(deaths)
    {
    }
    ~Node() { ++deaths; }

    int value;
    int& deaths;
};

using List = ZeList<Node>;

// The values from head to tail; checks on the way that the links agree in both directions and
// with the head, tail and count.
std::vector<int> Walk(const List& list)
{
    std::vector<int> values;
    const Node* prev = nullptr;
    for (const Node& node : list)
    {
        EXPECT_EQ(node.GetPrev(), prev);
        values.push_back(node.value);
        prev = &node;
    }
    EXPECT_EQ(list.GetTail(), prev);
    EXPECT_EQ(list.GetHead() == nullptr, list.GetTail() == nullptr);
    EXPECT_EQ(static_cast<size_t>(list.GetCount()), values.size());
    EXPECT_EQ(list.IsEmpty(), values.empty());
    return values;
}

class ZeListTest : public ::testing::Test
{
protected:
    // Fills the list with nodes holding 1..count and returns them in order.
    std::vector<Node*> Fill(int count)
    {
        std::vector<Node*> nodes;
        for (int i = 1; i <= count; ++i)
        {
            nodes.push_back(new Node(i, m_deaths));
            m_list.PushBack(nodes.back());
        }
        return nodes;
    }

    int m_deaths = 0;
    List m_list;
};

} // namespace

TEST_F(ZeListTest, PushBackLinksInOrder)
{
    EXPECT_EQ(Walk(m_list), std::vector<int>{});
    const auto nodes = Fill(3);
    EXPECT_EQ(Walk(m_list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_list.GetHead(), nodes[0]);
    EXPECT_EQ(nodes[0]->GetPrev(), nullptr);
    EXPECT_EQ(nodes[2]->GetNext(), nullptr);
}

TEST_F(ZeListTest, PushBackFreshLinksNewNodesAsPushBackDoes)
{
    // New nodes appended to an empty list and to a filled one, mixed with PushBack; then unlinked
    // again, which only works when their links are right.
    auto* first = new Node(1, m_deaths);
    m_list.PushBackFresh(first);
    EXPECT_EQ(Walk(m_list), std::vector<int>{1});
    EXPECT_EQ(first->GetNext(), nullptr);
    m_list.PushBack(new Node(2, m_deaths));
    auto* third = new Node(3, m_deaths);
    m_list.PushBackFresh(third);
    EXPECT_EQ(Walk(m_list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(third->GetPrev(), first->GetNext());
    m_list.Remove(third, false);
    m_list.Remove(first, false);
    EXPECT_EQ(Walk(m_list), std::vector<int>{2});
    EXPECT_EQ(m_deaths, 2);
}

TEST_F(ZeListTest, RemoveUnlinksFromEveryPosition)
{
    struct Case
    {
        const char* name;
        int size;
        int removed; // index of the removed node
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {"only node", 1, 0, {}},
        {"head", 3, 0, {2, 3}},
        {"middle", 3, 1, {1, 3}},
        {"tail: predecessor becomes tail", 3, 2, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_deaths = 0;
        const auto nodes = Fill(c.size);
        Node* const removed = nodes[c.removed];

        m_list.Remove(removed, true);
        const std::unique_ptr<Node> owned(removed); // kept: the test owns it now
        EXPECT_EQ(removed->GetPrev(), nullptr);
        EXPECT_EQ(removed->GetNext(), nullptr);
        EXPECT_EQ(Walk(m_list), c.remaining);
        if (m_list.GetTail() != nullptr)
        {
            EXPECT_EQ(m_list.GetTail()->GetNext(), nullptr);
        }
        EXPECT_EQ(m_deaths, 0);

        m_list.Clear();
    }
}

TEST_F(ZeListTest, RemoveWithoutKeepDeletesTheNode)
{
    const auto nodes = Fill(2);
    m_list.Remove(nodes[1], false);
    EXPECT_EQ(m_deaths, 1);
    EXPECT_EQ(Walk(m_list), std::vector<int>{1});
    EXPECT_EQ(m_list.GetTail(), nodes[0]);
}

TEST_F(ZeListTest, ClearWithKeepUnlinksButKeepsTheNodes)
{
    const auto nodes = Fill(3);
    m_list.Clear(true);
    EXPECT_EQ(Walk(m_list), std::vector<int>{});
    EXPECT_EQ(m_deaths, 0);
    for (Node* node : nodes)
    {
        const std::unique_ptr<Node> owned(node);
        EXPECT_EQ(node->GetPrev(), nullptr);
        EXPECT_EQ(node->GetNext(), nullptr);
    }
    EXPECT_EQ(m_deaths, 3);
}

TEST_F(ZeListTest, ClearAndDestructionDeleteTheNodes)
{
    Fill(3);
    m_list.Clear();
    EXPECT_EQ(m_deaths, 3);
    EXPECT_EQ(Walk(m_list), std::vector<int>{});

    Fill(2); // the list is still usable after clearing
    EXPECT_EQ(Walk(m_list), (std::vector<int>{1, 2}));
    {
        List other(std::move(m_list));
        EXPECT_TRUE(m_list.IsEmpty());
        EXPECT_EQ(Walk(other), (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(m_deaths, 5);
}

TEST_F(ZeListTest, KeptNodeMovesToAnotherList)
{
    const auto nodes = Fill(3);
    List other;
    m_list.Remove(nodes[1], true);
    other.PushBack(nodes[1]);
    EXPECT_EQ(Walk(m_list), (std::vector<int>{1, 3}));
    EXPECT_EQ(Walk(other), std::vector<int>{2});

    other = std::move(m_list); // deletes node 2, takes 1 and 3
    EXPECT_EQ(m_deaths, 1);
    EXPECT_EQ(Walk(other), (std::vector<int>{1, 3}));
    EXPECT_EQ(Walk(m_list), std::vector<int>{});
}
