// ZeRefCounted and ZeRefPtr: intrusive reference counting for large shared objects.
#pragma once

#include "core/ZeAssert.h"
#include "core/ZeObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

/// Base of large objects that several owners share (bitmaps, fonts, style images). An object
/// starts with a count of 0; each ZeRefPtr that points at it holds one reference, and the release
/// of the last reference deletes it through its virtual destructor. An object may instead live by
/// value or under one plain owner as long as no ZeRefPtr ever points at it.
/// Copies start with a count of 0 of their own; assignment leaves the count alone.
/// The count is atomic, so references may be taken and dropped on any thread; the object itself
/// is guarded by its users.
class ZeRefCounted : public ZeObject
{
public:
    void AddRef() const noexcept { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    /// Drops one reference; the last one deletes the object.
    void Release() const noexcept
    {
        const int32_t before = m_refCount.fetch_sub(1, std::memory_order_acq_rel);
        ZE_ASSERT(before > 0 && "ZeRefCounted::Release: no reference left to release");
        if (before == 1)
            delete this;
    }
    /// The number of references held now (for diagnostics and tests).
    int32_t GetRefCount() const noexcept { return m_refCount.load(std::memory_order_relaxed); }

protected:
    ZeRefCounted() noexcept = default;
    ZeRefCounted(const ZeRefCounted&) noexcept
        : ZeObject()
    {
    }
    ZeRefCounted& operator=(const ZeRefCounted&) noexcept { return *this; }
    ~ZeRefCounted() override
    {
        ZE_ASSERT(m_refCount.load(std::memory_order_relaxed) == 0 &&
                  "ZeRefCounted: an object is destroyed while references to it are held");
    }

private:
    mutable std::atomic<int32_t> m_refCount{0};
};

/// A shared reference to a ZeRefCounted object (or null). Copying adds a reference, destruction
/// and reset drop one. Holds the object alive; never owns an object that lives by value.
template <class T> class ZeRefPtr
{
public:
    ZeRefPtr() noexcept = default;
    ZeRefPtr(std::nullptr_t) noexcept {}
    /// Takes a new reference to object (may be null).
    explicit ZeRefPtr(T* object) noexcept
        : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ZeRefPtr(const ZeRefPtr& other) noexcept
        : ZeRefPtr(other.m_object)
    {
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> ZeRefPtr(const ZeRefPtr<U>& other)
    noexcept
        : ZeRefPtr(other.Get())
    {
    }
    ZeRefPtr(ZeRefPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    ~ZeRefPtr()
    {
        if (m_object)
            m_object->Release();
    }

    ZeRefPtr& operator=(const ZeRefPtr& other) noexcept
    {
        Reset(other.m_object);
        return *this;
    }
    ZeRefPtr& operator=(ZeRefPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    ZeRefPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    /// Points at object (a new reference), dropping the previous one afterwards.
    void Reset(T* object = nullptr) noexcept
    {
        if (object)
            object->AddRef();
        T* old = std::exchange(m_object, object);
        if (old)
            old->Release();
    }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept
    {
        ZE_ASSERT(m_object != nullptr && "ZeRefPtr: null dereference");
        return m_object;
    }
    T& operator*() const noexcept
    {
        ZE_ASSERT(m_object != nullptr && "ZeRefPtr: null dereference");
        return *m_object;
    }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool operator==(const ZeRefPtr& other) const noexcept { return m_object == other.m_object; }

private:
    T* m_object = nullptr;
};

/// Makes a new object and the first reference to it.
template <class T, class... Args> ZeRefPtr<T> ZeMakeRef(Args&&... args)
{
    return ZeRefPtr<T>(new T(std::forward<Args>(args)...));
}
