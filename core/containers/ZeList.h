// ZeList: the intrusive doubly linked list, and ZeListNode, the links its nodes carry.
#pragma once

#include "core/ZeAssert.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>

template <class T> class ZeList;

/// The two links of a ZeList node. A node class derives from ZeListNode<itself>; a node is in at
/// most one list at a time, and an unlinked node has both links null. Copying a node copies its
/// payload only, never its links.
template <class T> class ZeListNode
{
public:
    /// The previous node, null for the first (or an unlinked) node.
    T* GetPrev() const noexcept { return m_prev; }
    /// The next node, null for the last (or an unlinked) node.
    T* GetNext() const noexcept { return m_next; }

protected:
    ZeListNode() noexcept = default;
    ZeListNode(const ZeListNode&) noexcept {}
    ZeListNode& operator=(const ZeListNode&) noexcept { return *this; }
    ~ZeListNode() = default;

private:
    friend class ZeList<T>;

    T* m_prev = nullptr;
    T* m_next = nullptr;
};

/// An intrusive doubly linked list of heap nodes of type T (T derives from ZeListNode<T>). The
/// list stores no memory of its own: adding and unlinking only rewrite links, so nodes move
/// between lists without allocating.
/// Ownership: the list owns its nodes. Removing or clearing without keep deletes them (through
/// T's destructor and T's operator delete, which gives pooled nodes back to their pool); with keep
/// the caller takes the unlinked nodes over. The destructor deletes the nodes still linked.
/// Movable; copy-assignable only for node classes that clone themselves; takes no lock (the owner
/// guards it).
template <class T> class ZeList
{
public:
    ZeList() noexcept = default;
    ZeList(const ZeList&) = delete;

    /// Replaces this list's nodes by copies of other's, in order, for node classes that copy
    /// themselves (`static T* CloneNode(const T&)`). The copies are made before anything is
    /// deleted, so a copy that throws leaves this list as it was.
    ZeList& operator=(const ZeList& other) requires requires(const T& node)
    {
        {
            T::CloneNode(node)
            } -> std::same_as<T*>;
    }
    {
        if (this == &other)
            return *this;
        ZeList copies;
        for (const T* node = other.m_head; node != nullptr; node = node->ZeListNode<T>::m_next)
            copies.PushBack(T::CloneNode(*node));
        *this = std::move(copies);
        return *this;
    }

    /// Takes over other's nodes; other is left empty.
    ZeList(ZeList&& other) noexcept
        : m_head(other.m_head)
        , m_tail(other.m_tail)
        , m_count(other.m_count)
    {
        other.Forget();
    }

    /// Deletes this list's nodes, then takes over other's; other is left empty.
    ZeList& operator=(ZeList&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            m_head = other.m_head;
            m_tail = other.m_tail;
            m_count = other.m_count;
            other.Forget();
        }
        return *this;
    }

    ~ZeList() { Clear(); }

    T* GetHead() const noexcept { return m_head; }
    T* GetTail() const noexcept { return m_tail; }
    std::int32_t GetCount() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }

    /// Appends an unlinked node as the new tail; the list takes ownership of it.
    void PushBack(T* node) noexcept
    {
        ZE_ASSERT(node != nullptr && "ZeList::PushBack: null node");
        ZE_ASSERT(IsUnlinked(node) && "ZeList::PushBack: node is already in a list");
        PushBackFresh(node);
    }

    /// PushBack for a node its caller has just made, which cannot be in any list yet: the check
    /// that it is unlinked (a reload of both links, after whatever built the node) is left out.
    void PushBackFresh(T* node) noexcept
    {
        // The tail is read once: the stores into the node could otherwise be taken to change it.
        T* const tail = m_tail;
        node->ZeListNode<T>::m_prev = tail;
        node->ZeListNode<T>::m_next = nullptr;
        LinkBehind(node, tail);
    }

    /// The list's side of PushBackFresh, for a node its caller has just made and whose links it
    /// has already set to tail and null (in one store where it builds the node): tail is the
    /// list's tail, read before the node was built.
    void LinkBehind(T* node, T* tail) noexcept
    {
        if (tail != nullptr)
            tail->ZeListNode<T>::m_next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
    }

    /// Unlinks a node of this list and nulls its links. Without keep the node is then deleted;
    /// with keep the caller owns it.
    void Remove(T* node, bool keep) noexcept
    {
        ZE_ASSERT(node != nullptr && "ZeList::Remove: null node");
        ZE_ASSERT(m_count > 0 && "ZeList::Remove: list is empty");
        T* const prev = node->ZeListNode<T>::m_prev;
        T* const next = node->ZeListNode<T>::m_next;
        ZE_ASSERT((prev != nullptr || m_head == node) && "ZeList::Remove: node is not in this list");
        if (prev != nullptr)
            prev->ZeListNode<T>::m_next = next;
        else
            m_head = next;
        if (next != nullptr)
            next->ZeListNode<T>::m_prev = prev;
        else
            m_tail = prev;
        --m_count;
        node->ZeListNode<T>::m_prev = nullptr;
        node->ZeListNode<T>::m_next = nullptr;
        if (!keep)
            delete node;
    }

    /// Moves the node at index from (counted from the head; it must exist) to index to: to at 0 or
    /// below makes it the head, to past the others appends it; nothing with fewer than two nodes or
    /// when from equals to.
    void Move(std::int32_t from, std::int32_t to) noexcept
    {
        if (m_count < 2 || from == to || from < 0 || from >= m_count)
            return;
        T* node = m_head;
        for (std::int32_t i = 0; i < from; ++i)
            node = node->ZeListNode<T>::m_next;
        Remove(node, true);
        if (to <= 0)
        {
            node->ZeListNode<T>::m_next = m_head;
            m_head->ZeListNode<T>::m_prev = node;
            m_head = node;
            ++m_count;
            return;
        }
        if (to >= m_count)
        {
            PushBackFresh(node);
            return;
        }
        T* before = m_head;
        for (std::int32_t i = 0; i < to; ++i)
            before = before->ZeListNode<T>::m_next;
        T* const prev = before->ZeListNode<T>::m_prev;
        node->ZeListNode<T>::m_prev = prev;
        node->ZeListNode<T>::m_next = before;
        prev->ZeListNode<T>::m_next = node;
        before->ZeListNode<T>::m_prev = node;
        ++m_count;
    }

    /// Empties the list from the head. Without keep every node is deleted; with keep every node
    /// is only unlinked (links null) and the caller owns them.
    void Clear(bool keep = false) noexcept
    {
        T* node = m_head;
        Forget();
        while (node != nullptr)
        {
            // Read the link first: the node may be deleted below.
            T* const next = node->ZeListNode<T>::m_next;
            node->ZeListNode<T>::m_prev = nullptr;
            node->ZeListNode<T>::m_next = nullptr;
            if (!keep)
                delete node;
            node = next;
        }
    }

    /// Empties the list without touching its nodes, which keep their links: for a caller that
    /// destroys every node apart (a whole subtree), so that none is unlinked one by one.
    void Forget() noexcept
    {
        m_head = nullptr;
        m_tail = nullptr;
        m_count = 0;
    }

    /// Forward iteration over the nodes; unlinking the current node invalidates the iterator, so
    /// a loop that removes walks with GetNext() read beforehand.
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        Iterator() noexcept = default;
        explicit Iterator(T* node) noexcept
            : m_node(node)
        {
        }
        T& operator*() const noexcept { return *m_node; }
        T* operator->() const noexcept { return m_node; }
        Iterator& operator++() noexcept
        {
            m_node = m_node->GetNext();
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator&) const noexcept = default;

    private:
        T* m_node = nullptr;
    };

    Iterator begin() const noexcept { return Iterator(m_head); }
    Iterator end() const noexcept { return Iterator(); }

private:
    bool IsUnlinked(const T* node) const noexcept
    {
        return node->ZeListNode<T>::m_prev == nullptr && node->ZeListNode<T>::m_next == nullptr && node != m_head;
    }

    T* m_head = nullptr;
    T* m_tail = nullptr;
    std::int32_t m_count = 0;
};
