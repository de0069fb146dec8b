// ZeOwnedNodeArray: an ordered array of nodes that it owns and deletes through a deleter, with the
// clean-up that can forget the nodes instead of deleting them and keep or free its block.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/// Owns its nodes (each deleted with Deleter when the array is cleared or destroyed) and keeps them
/// in the order they were added. Clear's keep flag only forgets the entries, leaving the nodes to
/// whoever else holds them; its release flag also frees the block, so that a large array leaves
/// nothing behind. Not thread-safe: its owner serialises every change.
template <typename Node, typename Deleter = std::default_delete<Node>> class ZeOwnedNodeArray
{
public:
    ZeOwnedNodeArray() = default;
    ~ZeOwnedNodeArray() { Clear(false, true); }
    ZeOwnedNodeArray(const ZeOwnedNodeArray&) = delete;
    ZeOwnedNodeArray& operator=(const ZeOwnedNodeArray&) = delete;

    /// Takes the node over at the end.
    void Add(std::unique_ptr<Node, Deleter> node)
    {
        m_nodes.reserve(m_nodes.size() + 1);
        m_nodes.push_back(node.release());
    }

    /// Every node is deleted unless keep is set, and its entry becomes null; with release the block
    /// is freed (the capacity becomes 0); the count becomes 0.
    void Clear(bool keep, bool release) noexcept
    {
        for (Node*& node : m_nodes)
        {
            if (!keep && node != nullptr)
                Deleter()(node);
            node = nullptr;
        }
        m_nodes.clear();
        if (release)
            std::vector<Node*>().swap(m_nodes);
    }

    size_t size() const noexcept { return m_nodes.size(); }
    bool empty() const noexcept { return m_nodes.empty(); }
    size_t capacity() const noexcept { return m_nodes.capacity(); }
    Node* operator[](size_t i) const noexcept { return m_nodes[i]; }
    Node* const* begin() const noexcept { return m_nodes.data(); }
    Node* const* end() const noexcept { return m_nodes.data() + m_nodes.size(); }

private:
    std::vector<Node*> m_nodes;
};
