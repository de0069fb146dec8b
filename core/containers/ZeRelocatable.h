// The trait that lets containers move items as bytes.
#pragma once

#include <type_traits>

/// True for types whose objects may be moved to another address by copying their bytes (and the
/// old bytes forgotten without running the destructor): no member points into the object itself.
/// Containers relocate such items with memcpy/realloc; others are moved one by one.
/// Specialise it beside a class that qualifies.
template <class T> struct ZeIsTriviallyRelocatable : std::is_trivially_copyable<T>
{
};

template <class T> inline constexpr bool kZeIsTriviallyRelocatable = ZeIsTriviallyRelocatable<T>::value;
