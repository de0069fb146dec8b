// ZE_ASSERT: checks of programmer errors, on in Debug and CI builds.
#pragma once

namespace ze::detail
{
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line) noexcept;
}

#if defined(ZE_ENABLE_ASSERTS)
#define ZE_ASSERT(condition)                                                                                           \
    ((condition) ? static_cast<void>(0) : ::ze::detail::AssertFailed(#condition, __FILE__, __LINE__))
#else
#define ZE_ASSERT(condition) static_cast<void>(0)
#endif
