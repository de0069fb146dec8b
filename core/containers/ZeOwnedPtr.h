// ZeOwnedPtr: the single owning pointer field, and the hook that runs before it lets go.
#pragma once

#include "core/ZeAssert.h"

#include <cstddef>
#include <type_traits>

/// What a ZeOwnedPtr<T> does with its object just before letting go of it: `BeforeRelease` runs
/// while the owning field still holds the object; the field is then cleared and the object
/// deleted. The default does nothing. A family of classes that must shut down before deletion
/// specialises it beside its base class, constrained so that every derived class matches, e.g.
///
///     template <class T>
///         requires std::derived_from<T, ZeControl>
///     struct ZeOwnedPtrTraits<T>
///     {
///         static void BeforeRelease(T& control) noexcept { control.Close(); }
///     };
///
/// The specialisation must be visible wherever the owner's destructor is compiled.
template <class T> struct ZeOwnedPtrTraits
{
    static void BeforeRelease(T&) noexcept {}
};

/// An object field that owns one heap object, null when empty.
/// Letting go (destruction, `Reset`, assignment) runs the type's `BeforeRelease` hook, then sets
/// the field to null, and only then deletes the object, so the object's destructor that looks
/// back at its owner finds the field already empty. Deletion goes through the object's own
/// destructor (virtual for polymorphic classes) and its class's operator delete (pooled classes
/// return the memory to their pool).
/// Move-only; the pointer it hands out through `Get` stays owned by the field. Takes no lock.
template <class T> class ZeOwnedPtr
{
public:
    ZeOwnedPtr() noexcept = default;
    ZeOwnedPtr(std::nullptr_t) noexcept {}
    /// Takes ownership of object (may be null).
    explicit ZeOwnedPtr(T* object) noexcept
        : m_object(object)
    {
    }

    ZeOwnedPtr(ZeOwnedPtr&& other) noexcept
        : m_object(other.Detach())
    {
    }

    template <class U>
    requires std::is_convertible_v<U*, T*> ZeOwnedPtr(ZeOwnedPtr<U>&& other)
    noexcept
        : m_object(other.Detach())
    {
    }

    ZeOwnedPtr& operator=(ZeOwnedPtr&& other) noexcept
    {
        Reset(other.Detach());
        return *this;
    }

    template <class U>
    requires std::is_convertible_v<U*, T*> ZeOwnedPtr& operator=(ZeOwnedPtr<U>&& other) noexcept
    {
        Reset(other.Detach());
        return *this;
    }

    ZeOwnedPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    ZeOwnedPtr(const ZeOwnedPtr&) = delete;
    ZeOwnedPtr& operator=(const ZeOwnedPtr&) = delete;

    ~ZeOwnedPtr() { Reset(); }

    /// Lets go of the current object (hook, field null, delete), then takes ownership of object.
    void Reset(T* object = nullptr) noexcept
    {
        ZE_ASSERT((object == nullptr || object != m_object) && "ZeOwnedPtr::Reset: object is already owned here");
        if (T* old = m_object)
        {
            ZeOwnedPtrTraits<T>::BeforeRelease(*old);
            m_object = nullptr;
            delete old;
        }
        m_object = object;
    }

    /// Gives up ownership without deleting: the field becomes null and the caller owns the result.
    [[nodiscard]] T* Detach() noexcept
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept
    {
        ZE_ASSERT(m_object != nullptr && "ZeOwnedPtr: null dereference");
        return m_object;
    }
    T& operator*() const noexcept
    {
        ZE_ASSERT(m_object != nullptr && "ZeOwnedPtr: null dereference");
        return *m_object;
    }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
