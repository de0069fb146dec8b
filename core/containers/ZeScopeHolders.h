// ZeValueRestorer and ZeScopeExit: scope holders that undo a change or notify when a scope ends.
#pragma once

#include <type_traits>
#include <utility>

/// Saves a variable's value and writes it back when the scope ends, also when an exception
/// leaves it; Dismiss keeps the value the scope left. The variable must outlive the holder.
/// Owning holders are std::unique_ptr (plain, class and virtual deletion alike) and ZeOwnedPtr.
/// Thread: the variable's. Never throws where T's copy and move do not.
template <class T> class ZeValueRestorer
{
public:
    explicit ZeValueRestorer(T& variable)
        : m_variable(&variable)
        , m_saved(variable)
    {
    }
    /// Saves the variable's value, then sets it to value.
    ZeValueRestorer(T& variable, T value)
        : ZeValueRestorer(variable)
    {
        variable = std::move(value);
    }
    ~ZeValueRestorer()
    {
        if (m_variable)
            *m_variable = std::move(m_saved);
    }
    ZeValueRestorer(const ZeValueRestorer&) = delete;
    ZeValueRestorer& operator=(const ZeValueRestorer&) = delete;

    void Dismiss() noexcept { m_variable = nullptr; }

private:
    T* m_variable;
    T m_saved;
};

/// Runs an action when the scope ends, also when an exception leaves it (a notification owed to
/// a callback, a release that no holder class covers); Dismiss cancels it. The action must not
/// throw. Thread: the scope's.
template <class F> class ZeScopeExit
{
public:
    explicit ZeScopeExit(F action) noexcept(std::is_nothrow_move_constructible_v<F>)
        : m_action(std::move(action))
    {
    }
    ~ZeScopeExit()
    {
        if (m_armed)
            m_action();
    }
    ZeScopeExit(const ZeScopeExit&) = delete;
    ZeScopeExit& operator=(const ZeScopeExit&) = delete;

    void Dismiss() noexcept { m_armed = false; }

private:
    F m_action;
    bool m_armed = true;
};
